// The article dialog's duplicate check before saving: when it asks, what it says, which
// buttons it offers with which default, and what each answer does to the dialog.
#include "picker/artikeldialog.h"

#include "basis/json.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/fragehaken.h"
#include "bib/webtest.h"
#include "db/datenbank.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace picker {

namespace {

// Passes every prompt to the scripted answers and keeps the last box with own buttons, so
// the test sees its default button and roles.
struct Mitschrift {
    // The reference to the scripted answers is handed on to the hook object, so the Antworten
    // object must outlive this one. The tests declare it first, which makes it go last.
    explicit Mitschrift(testbib::Antworten& a) : haken(a) {
        // The box is copied, because the reference belongs to the caller and the test reads the
        // box after the check has returned. The lambda holds this object's address, so a
        // Mitschrift must stay where it was created and not be copied or moved.
        haken.vorher = [this](QWidget*, const rueckfrage::Meldung& m) { letzte = m; };
    }
    testbib::Fragehaken haken;
    std::optional<rueckfrage::Meldung> letzte;
};

// The expected texts contain umlauts and typographic quotes, so the literals are decoded as UTF-8
// explicitly.
QString s(const char* text) { return QString::fromUtf8(text); }

}  // namespace

// Each test stores sources with anlegen(), fills a dialog with dialog(), queues the index of the
// button to press and then calls the check directly. The check's return value says whether the
// save goes on; the dialog's springe_zu, aktualisiere_id and result code tell what was chosen
// instead.
class TestArtikeldialogDuplikat : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Declared after the folder that holds its file, so it is destroyed before the folder even
    // without cleanup().
    std::unique_ptr<db::Datenbank> datenbank;

    // Stores a source with a number and an address and leaves everything else at its default. The
    // returned id is what the tests expect in springe_zu or aktualisiere_id.
    qint64 anlegen(const QString& nummer, const QString& url) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = nummer;
        neu.url = url;
        return datenbank->artikel_anlegen(neu);
    }
    // Builds the dialog and writes both entries into its fields as a user would have typed them.
    // The dialog gets a plain pointer to the database, so it must go first; the tests keep it in a
    // local variable, which ends before cleanup() runs.
    std::unique_ptr<ArtikelDialog> dialog(const QString& nummer, const QString& url, bool mit_db = true) {
        ArtikelDialog::Vorgaben v;
        v.dunkel = false;
        v.datenbank = mit_db ? datenbank.get() : nullptr;
        auto d = std::make_unique<ArtikelDialog>(v);
        d->feld_nummer->setText(nummer);
        d->feld_url->setText(url);
        return d;
    }
    // Keeps the order of the buttons, because the position is also the number a scripted answer
    // uses to press one.
    static QStringList knopftexte(const rueckfrage::Meldung& m) {
        QStringList texte;
        for (const auto& k : m.eigene_knoepfe) texte << k.text;
        return texte;
    }

private slots:
    // Qt Test calls this before each test function and before each data row, so ids, counts and
    // shops of one case never reach the next.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        datenbank = std::make_unique<db::Datenbank>(ordner->datei(s("roaming/test.db")));
    }
    // The database goes first because its file lies inside the folder.
    void cleanup() {
        datenbank.reset();
        ordner.reset();
    }

    // The cases that let the save go on without a question.
    void ohne_frage_data() {
        QTest::addColumn<bool>("mit_db");
        QTest::addColumn<bool>("bearbeiten");
        QTest::addColumn<bool>("weitere");
        QTest::addColumn<QString>("nummer");
        QTest::addColumn<QString>("url");
        // Number and shop would match a stored source, so the absent database alone keeps the
        // check silent here.
        QTest::newRow("ohne datenbank") << false << false << false << s("4711") << s("https://www.shop-a.test/x");
        // Number and address of this row are not used: the dialog is built from the stored article
        // instead.
        QTest::newRow("quelle bearbeiten") << true << true << false << s("4711") << s("https://www.shop-a.test/x");
        QTest::newRow("neue nummer") << true << false << false << s("4712") << s("https://www.shop-a.test/x");
        QTest::newRow("leere nummer") << true << false << false << s("  ") << s("https://www.shop-a.test/x");
        // The number is stored for shop-a and shop-b, but shop-c is new. In further-source mode
        // that needs no question, while the same situation without the mode does ask.
        QTest::newRow("weitere quelle anderer shop") << true << false << true << s("4711") << s("https://www.shop-c.test/x");
    }
    void ohne_frage() {
        QFETCH(bool, mit_db);
        QFETCH(bool, bearbeiten);
        QFETCH(bool, weitere);
        QFETCH(QString, nummer);
        QFETCH(QString, url);
        // Two shops already hold the number, so a row that stays silent does so for its own reason
        // and not for want of a match.
        const qint64 a = anlegen(s("4711"), s("https://www.shop-a.test/p"));
        anlegen(s("4711"), s("https://www.shop-b.test/p"));
        testbib::Antworten antworten;
        std::unique_ptr<ArtikelDialog> d;
        // Editing needs the stored article and the source-only flag in the defaults before the
        // dialog is constructed, which the helper does not offer.
        if (bearbeiten) {
            ArtikelDialog::Vorgaben v;
            v.dunkel = false;
            v.datenbank = datenbank.get();
            v.artikel = datenbank->artikel(a);
            v.nur_quelle = true;
            d = std::make_unique<ArtikelDialog>(v);
        } else {
            d = dialog(nummer, url, mit_db);
        }
        d->weitere_quelle = weitere;
        QVERIFY(d->_duplikat_pruefen());
        // No answer was queued; the empty log shows that no box was opened, not that one was
        // opened and answered.
        QVERIFY(antworten.gefragt().isEmpty());
        QVERIFY(!d->springe_zu && !d->aktualisiere_id);
    }

    // Another shop only: the new-competitor text, three buttons, adding is the default.
    void neuer_wettbewerber() {
        anlegen(s("4711"), s("https://www.shop-b.test/p"));
        anlegen(s("4711"), s("https://shop-a.test/p"));
        // A source without an address counts towards the three sources of the text but adds no
        // name to the list of shops, which therefore shows two.
        anlegen(s("4711"), QString());
        testbib::Antworten antworten;
        Mitschrift mitschrift(antworten);
        // The blanks around the number must neither hide the match nor show up in the message,
        // which quotes it trimmed.
        auto d = dialog(s("  4711 "), s("https://www.shop-c.test/neu"));
        antworten.knopf_nummer(0);
        QVERIFY(d->_duplikat_pruefen());
        QVERIFY(mitschrift.letzte);
        const auto& m = *mitschrift.letzte;
        QCOMPARE(m.titel, s("Nummer bereits vorhanden"));
        QCOMPARE(m.art, rueckfrage::Art::frage);
        QCOMPARE(m.text, s("Zur Nummer „4711“ gibt es bereits 3 Quellen."));
        QCOMPARE(m.informativ, s("Bisher: shop-a.test, shop-b.test\n\nMit shop-c.test kommt ein weiterer Wettbewerber "
                                 "dazu. In der Übersicht erscheinen sie zusammen als ein Artikel mit mehreren Quellen."));
        QCOMPARE(knopftexte(m), (QStringList{s("Als weitere Quelle anlegen"), s("Vorhandene Quelle öffnen"), s("Zurück")}));
        QCOMPARE(m.eigene_knoepfe[0].rolle, QMessageBox::AcceptRole);
        QCOMPARE(m.eigene_knoepfe[1].rolle, QMessageBox::ActionRole);
        QCOMPARE(m.eigene_knoepfe[2].rolle, QMessageBox::RejectRole);
        QCOMPARE(m.eigene_vorgabe, 0);
    }

    // The same shop (another host label, other letter case): four buttons, the default does
    // not overwrite; updating takes the lowest id of that shop.
    void gleicher_shop_aktualisieren() {
        // Its number and host differ in letter case from what is entered below. The third source
        // belongs to the same shop too, through the host label "m.", but has a higher id.
        const qint64 erst = anlegen(s("AB-1"), s("https://WWW.Shop-A.test/alt"));
        anlegen(s("ab-1"), s("https://www.shop-b.test/p"));
        anlegen(s("ab-1"), s("https://m.shop-a.test/zweit"));
        testbib::Antworten antworten;
        Mitschrift mitschrift(antworten);
        auto d = dialog(s("ab-1"), s("https://shop-a.test/neu"));
        // Watches that the check itself closes the dialog when the answer is to update.
        QSignalSpy beendet(d.get(), &QDialog::finished);
        antworten.knopf_nummer(0);
        // False, because the dialog has already ended with its own result code and the ordinary
        // save must not follow.
        QVERIFY(!d->_duplikat_pruefen());
        const auto& m = *mitschrift.letzte;
        QCOMPARE(knopftexte(m), (QStringList{s("Diese Quelle aktualisieren"), s("Als weitere Quelle anlegen"),
                                             s("Vorhandene Quelle öffnen"), s("Zurück")}));
        QCOMPARE(m.eigene_knoepfe[0].rolle, QMessageBox::AcceptRole);
        QCOMPARE(m.eigene_vorgabe, 3);
        QVERIFY(m.informativ.startsWith(s("Bisher: shop-a.test, shop-b.test\n\nFür shop-a.test gibt es diese Quelle schon.")));
        QCOMPARE(d->aktualisiere_id, std::optional<qint64>(erst));
        QVERIFY(!d->springe_zu);
        QCOMPARE(beendet.count(), 1);
        QCOMPARE(d->result(), ArtikelDialog::ERGEBNIS_AKTUALISIEREN);
    }

    // Further-source mode still asks when the shop already has a source of the number.
    void weitere_quelle_gleicher_shop() {
        anlegen(s("4711"), s("https://www.shop-a.test/p"));
        testbib::Antworten antworten;
        auto d = dialog(s("4711"), s("https://www.shop-a.test/q"));
        d->weitere_quelle = true;
        // With the same shop the update button comes first, so adding a further source is button 1
        // here and not 0.
        antworten.knopf_nummer(1);
        QVERIFY(d->_duplikat_pruefen());
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt()[0].knoepfe.size(), 4);
    }

    // An address without a host and a stored source without an address are not the same shop.
    void adresse_ohne_shop() {
        anlegen(s("4711"), QString());
        testbib::Antworten antworten;
        auto d = dialog(s("4711"), s("https://"));
        // Button 0 adds a source in the three-button box. If two empty shop names were taken as
        // equal, it would be the update button and the check would return false.
        antworten.knopf_nummer(0);
        QVERIFY(d->_duplikat_pruefen());
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt()[0].knoepfe.size(), 3);
        // With no shop name to list, nothing stands between "Bisher: " and the line break.
        QVERIFY(antworten.gefragt()[0].informativ.startsWith(s("Bisher: \n\nMit ")));
    }

    // Opening the existing source ends the dialog with the jump result and the id to jump to; no
    // update is noted beside it.
    void vorhandene_oeffnen() {
        const qint64 a = anlegen(s("4711"), s("https://www.shop-a.test/p"));
        testbib::Antworten antworten;
        auto d = dialog(s("4711"), s("https://www.shop-a.test/q"));
        // The same shop gives four buttons, in which opening the existing source is number 2.
        antworten.knopf_nummer(2);
        QVERIFY(!d->_duplikat_pruefen());
        QCOMPARE(d->springe_zu, std::optional<qint64>(a));
        QVERIFY(!d->aktualisiere_id);
        QCOMPARE(d->result(), ArtikelDialog::ERGEBNIS_SPRINGEN);
    }

    // Three ways to leave the box that must have the same effect. The -2 is a marker of this test
    // for queueing no answer; 2 and -1 are passed on as they are.
    void zurueck_data() {
        QTest::addColumn<int>("nummer");
        QTest::newRow("zurueck") << 2;
        QTest::newRow("escape") << -2;  // unanswered: Escape takes the reject button
        QTest::newRow("geschlossen") << -1;
    }
    void zurueck() {
        QFETCH(int, nummer);
        anlegen(s("4711"), s("https://www.shop-b.test/p"));
        testbib::Antworten antworten;
        auto d = dialog(s("4711"), s("https://www.shop-a.test/q"));
        // Focus can only be observed in a window that is really on the screen, so the test waits
        // until it is exposed.
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        // The focus starts in the other field, so finding it in the number field later proves that
        // the check moved it.
        d->feld_url->setFocus();
        if (nummer != -2) antworten.knopf_nummer(nummer);
        QSignalSpy beendet(d.get(), &QDialog::finished);
        QVERIFY(!d->_duplikat_pruefen());
        // Going back keeps the dialog open, so it must not have finished.
        QCOMPARE(beendet.count(), 0);
        // The focus may change only once events are handled, hence the repeated attempt instead of
        // a single look.
        QTRY_VERIFY(d->feld_nummer->hasFocus());
        QCOMPARE(d->feld_nummer->selectedText(), s("4711"));
        QVERIFY(!d->springe_zu && !d->aktualisiere_id);
    }

    // Own numbers are the same under the store's key: trimmed and fully case-folded.
    void nummernvergleich_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QString>("eingegeben");
        QTest::addColumn<bool>("gleich");
        QTest::newRow("ascii") << s("AB-1") << s("ab-1") << true;
        QTest::newRow("umlaut") << s("ÄB-1") << s("äb-1") << true;
        // Full folding turns "ß" into "ss", so both sides become "strasse". Plain lower-casing
        // would leave them different.
        QTest::newRow("eszett") << s("STRASSE") << s("straße") << true;
        QTest::newRow("anders") << s("AB-1") << s("AB-2") << false;
    }
    // The check returns true for every row: equal numbers are answered with "add as a further
    // source", different ones are not asked about. The number of boxes therefore decides whether
    // the two were taken as equal.
    void nummernvergleich() {
        QFETCH(QString, gespeichert);
        QFETCH(QString, eingegeben);
        QFETCH(bool, gleich);
        anlegen(gespeichert, s("https://www.shop-b.test/p"));
        testbib::Antworten antworten;
        auto d = dialog(eingegeben, s("https://www.shop-a.test/q"));
        antworten.knopf_nummer(0);
        QVERIFY(d->_duplikat_pruefen());
        QCOMPARE(antworten.gefragt().size(), gleich ? 1 : 0);
    }

    // Saving runs the check after the required entries and ends with the check's result.
    void speichern_mit_pruefung() {
        anlegen(s("4711"), s("https://www.shop-a.test/p"));
        testbib::Antworten antworten;
        auto d = dialog(s("4711"), s("https://www.shop-a.test/q"));
        QSignalSpy beendet(d.get(), &QDialog::finished);
        antworten.knopf_nummer(0);
        d->pruefen_und_schliessen();
        // One box in all: the required entries were complete and raised none of their own.
        QCOMPARE(antworten.gefragt().size(), 1);
        // The dialog finishes once. A second closing after the check's own would show here and
        // could replace the update result.
        QCOMPARE(beendet.count(), 1);
        QCOMPARE(d->result(), ArtikelDialog::ERGEBNIS_AKTUALISIEREN);
        QCOMPARE(d->werte()["eigene_nummer"], basis::Json("4711"));
    }
};

}  // namespace picker

// The class has Q_OBJECT and is declared in this source file, so the moc output has to be included
// after it.
KELVARO_WEBTEST_MAIN(picker::TestArtikeldialogDuplikat)
#include "test_artikeldialog_duplikat.moc"
