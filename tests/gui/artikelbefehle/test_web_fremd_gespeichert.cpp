// The main window's edit windows against what another window or process stored while they
// were open: the master-data dialog and the source window save what the user changed there,
// ask where a value was changed on both sides, and stay open with the input when their record
// was deleted meanwhile.
#include "basis/fehler.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/webtest.h"
#include "db/datenbank.h"
#include "db/wert.h"
#include "mainwindow/hauptfenster.h"
#include "picker/artikeldialog.h"
#include "stammdaten_dialoge/stammdatendialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

template <typename T>
T* teil(const QObject& wurzel, const char* name) {
    auto* w = wurzel.findChild<T*>(QString::fromLatin1(name));
    if (!w) qFatal("widget %s missing", name);
    return w;
}

// Two sources of "K-1", named "Kaffee", at 19 % and 10,49, each with a placed price.
QList<qint64> anlegen(db::Datenbank& d) {
    QList<qint64> ids;
    for (const char* url : {"https://www.shop-a.test/p/1", "https://www.shop-b.test/p/1"}) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("K-1");
        neu.bezeichnung = s("Kaffee");
        neu.url = s(url);
        neu.eigener_preis = db::Wert(10.49);
        neu.mwst_satz = db::Wert(19.0);
        neu.felder = basis::Json::array({basis::Json{{"name", "Preis"}, {"selektor", ".preis"}, {"ist_preis", true}}});
        ids << d.artikel_anlegen(neu);
    }
    return ids;
}

void speichern(QDialog& d) { d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click(); }

}  // namespace

class TestWebFremdGespeichert : public QObject {
    Q_OBJECT

    // "Bearbeiten" on the list's first row, freshly loaded.
    static void erste_zeile_bearbeiten(Hauptfenster& fenster) {
        fenster.tabelle_laden();
        auto* tabelle = teil<QTableWidget>(fenster, "tabelle");
        tabelle->selectRow(0);
        auto* bearbeiten = teil<QPushButton>(fenster, "btn_bearbeiten");
        bearbeiten->setEnabled(true);
        bearbeiten->click();
    }

    // The master-data dialog of the only group row, opened as the user does.
    static QPointer<stammdaten_dialoge::StammdatenDialog> stammdaten_oeffnen(Hauptfenster& fenster) {
        erste_zeile_bearbeiten(fenster);
        const auto dialoge = fenster.findChildren<stammdaten_dialoge::StammdatenDialog*>();
        return dialoge.size() == 1 ? dialoge.first() : nullptr;
    }

    // The source window of the first source row in the single view.
    static QPointer<picker::ArtikelDialog> quelle_oeffnen(Hauptfenster& fenster) {
        auto* ansicht = teil<QComboBox>(fenster, "ansichtswahl");
        ansicht->setCurrentIndex(ansicht->findData(s("einzeln")));
        erste_zeile_bearbeiten(fenster);
        const auto dialoge = fenster.findChildren<picker::ArtikelDialog*>();
        return dialoge.size() == 1 ? dialoge.first() : nullptr;
    }

private slots:
    // While "Stammdaten bearbeiten" is open: the bulk change sets 7 % and a second window (a
    // connection of its own) saves 11,99; the user adds a word to the name and saves. Both stay.
    void stammdaten_fremdes_bleibt() {
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        Hauptfenster fenster(true);
        const QList<qint64> ids = anlegen(*fenster.db);
        QPointer<stammdaten_dialoge::StammdatenDialog> dialog = stammdaten_oeffnen(fenster);
        QVERIFY(dialog);
        fenster.db->preisangaben_gruppen_setzen({s("K-1")}, QString(), db::Wert(7.0));
        db::Datenbank(fenster.db->pfad).eigenen_preis_setzen(ids, 11.99);
        teil<QLineEdit>(*dialog, "bezeichnung")->setText(s("Kaffee mild"));
        speichern(*dialog);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(antworten.gefragt().size(), 0);
        for (const qint64 id : ids) {
            const db::Zeile z = *fenster.db->artikel(id);
            QCOMPARE(db::als_text(z[u"bezeichnung"]), s("Kaffee mild"));
            QCOMPARE(db::als_zahl(z[u"mwst_satz"]), std::optional<double>(7.0));
            QCOMPARE(db::als_zahl(z[u"eigener_preis"]), std::optional<double>(11.99));
        }
        QCOMPARE(teil<QLabel>(fenster, "meldung")->text(), s("Stammdaten für 2 Händlerquellen gespeichert."));
    }

    // Both changed the name: the question comes before anything is written; "back" keeps the
    // dialog open with the input, a second save with "mine" writes it.
    void stammdaten_beide_geaendert() {
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        Hauptfenster fenster(true);
        anlegen(*fenster.db);
        QPointer<stammdaten_dialoge::StammdatenDialog> dialog = stammdaten_oeffnen(fenster);
        QVERIFY(dialog);
        db::Datenbank(fenster.db->pfad).gruppen_stammdaten_aendern(s("K-1"), {{s("bezeichnung"), db::Wert(s("Espresso"))}});
        teil<QLineEdit>(*dialog, "bezeichnung")->setText(s("Kaffee mild"));
        antworten.knopf_nummer(2);
        speichern(*dialog);
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt()[0].titel, s("Inzwischen anders gespeichert"));
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(teil<QLineEdit>(*dialog, "bezeichnung")->text(), s("Kaffee mild"));
        QCOMPARE(fenster.db->gruppen_stammdaten(s("K-1"))->bezeichnung, s("Espresso"));
        QVERIFY(!teil<QPushButton>(fenster, "btn_zurueck")->isEnabled());
        antworten.knopf_nummer(0);
        speichern(*dialog);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(fenster.db->gruppen_stammdaten(s("K-1"))->bezeichnung, s("Kaffee mild"));
    }

    // Another window deleted the article: the save says so, the dialog stays open with what
    // was typed, the undo button stays off and no line counts 0 sources.
    void stammdaten_geloescht() {
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        Hauptfenster fenster(true);
        const QList<qint64> ids = anlegen(*fenster.db);
        QPointer<stammdaten_dialoge::StammdatenDialog> dialog = stammdaten_oeffnen(fenster);
        QVERIFY(dialog);
        {
            db::Datenbank zweite(fenster.db->pfad);
            for (const qint64 id : ids) zweite.artikel_loeschen(id);
        }
        teil<QLineEdit>(*dialog, "bezeichnung")->setText(s("Kaffee mild"));
        speichern(*dialog);
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt()[0].titel, s("Nicht mehr vorhanden"));
        QVERIFY(antworten.gefragt()[0].text.startsWith(s("Der Artikel „K-1“ ist nicht mehr vorhanden")));
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(teil<QLineEdit>(*dialog, "bezeichnung")->text(), s("Kaffee mild"));
        QVERIFY(!teil<QPushButton>(fenster, "btn_zurueck")->isEnabled());
        QVERIFY(!teil<QLabel>(fenster, "meldung")->text().contains(s("0 Händlerquellen")));
        QCOMPARE(fenster.db->anzahl_artikel(), qint64(0));
    }

    // While the source window is open a second window moves the source's address and the
    // bulk change sets 7 %; the user changes the conversion and saves: address and VAT stay.
    void quelle_fremdes_bleibt() {
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        Hauptfenster fenster(true);
        const QList<qint64> ids = anlegen(*fenster.db);
        QPointer<picker::ArtikelDialog> dialog = quelle_oeffnen(fenster);
        QVERIFY(dialog);
        QVERIFY(dialog->artikel_id);
        const qint64 id = *dialog->artikel_id;
        db::Datenbank(fenster.db->pfad).artikel_aktualisieren(id, {{s("url"), db::Wert(s("https://www.shop-a.test/p/9"))}});
        fenster.db->preisangaben_gruppen_setzen({s("K-1")}, QString(), db::Wert(7.0));
        dialog->feld_faktor->setText(s("2"));
        dialog->pruefen_und_schliessen();
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(antworten.gefragt().size(), 0);
        const db::Zeile z = *fenster.db->artikel(id);
        QCOMPARE(db::als_text(z[u"url"]), s("https://www.shop-a.test/p/9"));
        QCOMPARE(db::als_zahl(z[u"mwst_satz"]), std::optional<double>(7.0));
        QCOMPARE(db::als_zahl(z[u"faktor"]), std::optional<double>(2.0));
        QCOMPARE(ids.contains(id), true);
    }

    // Both changed the address: asked before the write. Another window deleted the source:
    // said in words, the window stays open with the typed address, no database error.
    void quelle_beide_geaendert_dann_geloescht() {
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        QStringList gemeldet;
        basis::fehlermelder_setzen([&](const QString&, const QString& meldung) { gemeldet << meldung; });
        Hauptfenster fenster(true);
        anlegen(*fenster.db);
        QPointer<picker::ArtikelDialog> dialog = quelle_oeffnen(fenster);
        QVERIFY(dialog && dialog->artikel_id);
        const qint64 id = *dialog->artikel_id;
        db::Datenbank zweite(fenster.db->pfad);
        zweite.artikel_aktualisieren(id, {{s("url"), db::Wert(s("https://www.shop-a.test/p/9"))}});
        dialog->feld_url->setText(s("https://www.shop-a.test/p/2"));
        antworten.knopf_nummer(2);
        dialog->pruefen_und_schliessen();
        QCOMPARE(antworten.gefragt().size(), 1);
        QVERIFY2(antworten.gefragt()[0].text.contains(
                     s("• Adresse: hier „https://www.shop-a.test/p/2“, gespeichert „https://www.shop-a.test/p/9“")),
                 qPrintable(antworten.gefragt()[0].text));
        QVERIFY(dialog && dialog->isVisible());

        zweite.artikel_loeschen(id);
        dialog->pruefen_und_schliessen();
        QCOMPARE(antworten.gefragt().size(), 2);
        QCOMPARE(antworten.gefragt()[1].titel, s("Nicht mehr vorhanden"));
        QVERIFY(antworten.gefragt()[1].text.startsWith(s("Diese Händlerquelle ist nicht mehr vorhanden")));
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->feld_url->text(), s("https://www.shop-a.test/p/2"));
        QVERIFY2(gemeldet.isEmpty(), qPrintable(gemeldet.join(u'\n')));
        QVERIFY(!teil<QPushButton>(fenster, "btn_zurueck")->isEnabled());
        basis::fehlermelder_setzen({});
    }
};

KELVARO_WEBTEST_MAIN(TestWebFremdGespeichert)
#include "test_web_fremd_gespeichert.moc"
