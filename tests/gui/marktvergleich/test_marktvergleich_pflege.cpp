// Retailer upkeep in the comparison window: adding a retailer by its search address,
// removing one, opening a retailer in the shop window and handing retailers to the set-up
// wizard, each with the prompts it asks and what it stores.
#include "marktvergleich/assistent.h"
#include "marktvergleich/marktvergleich_dialog.h"
#include "dialoghilfe.h"

#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "db/wert.h"
#include "haendler/katalog.h"
#include "haendler/markt.h"
#include "sprache/sprache.h"
#include "vokabular/vokabular.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QPointer>
#include <QtTest>

#include <memory>

namespace marktvergleich {

using sprache::t;

namespace {

// UTF-8 has to be named here because the literals carry umlauts and dashes, as in "Käse" or
// "Großhandel?".
QString s(const char* text) { return QString::fromUtf8(text); }

// Marker for a cancelled prompt. The data tables have plain QString columns, which cannot hold "no
// answer", and an empty text is a case of its own: OK pressed on an empty input.
const QString ABBRUCH = QStringLiteral("<abbruch>");

// Turns a table cell into what the answering service expects: nullopt stands for a cancelled
// input, while other text, including an empty or blank one, is typed in as it is.
std::optional<QString> antwort(const QString& text) {
    if (text == ABBRUCH) return std::nullopt;
    return text;
}

// An article row whose pages open in `profil`.
db::Zeile artikel_in(const QString& profil) {
    // Names and values belong together by position: id is 1 and browserprofil is the given text.
    // Both lists must keep the same length and order.
    return db::Zeile(std::make_shared<const QStringList>(QStringList{s("id"), s("browserprofil")}),
                     std::vector<db::Wert>{db::Wert(qint64(1)), db::Wert(profil)});
}

// Looks the box up by domain at the moment of the call. Tests call it again after adding or
// removing instead of keeping the pointer, because the window rebuilds its boxes then.
QCheckBox* box(MarktvergleichDialog& d, const QString& domain) {
    for (const auto& [k, kreuz] : d.kreuze)
        if (k == domain) return kreuz;
    return nullptr;
}

// Keeps the order in which the window holds its boxes, so a comparison with a list checks order as
// well as content.
QStringList domains(const MarktvergleichDialog& d) {
    QStringList liste;
    for (const auto& [k, kreuz] : d.kreuze) liste << k;
    return liste;
}

// Records what the wizard was started with and answers with a fixed result.
struct Assistentprobe {
    // Counted rather than flagged, so that a wizard started twice fails the test as well as one
    // that is not started.
    int aufrufe = 0;
    QStringList domains;
    QWidget* eltern = nullptr;
    QString profil;
    QString begriff;
    bool dunkel = false;
    // Stays false unless the order brought a usable caption function; the factory calls that
    // function once to try it.
    bool mit_beschriftung = false;
    db::Datenbank* datenbank = nullptr;
};

}  // namespace

// The fixture behind the private slots. QtTest runs init() and cleanup() around each test function
// and each data row, so a row starts with its own folder, database and answer service and sees
// nothing stored by the row before. Tests mostly set up retailers, queue answers, build a window
// with dialog(), call one of its methods directly and then compare prompts, table content, boxes
// and status line.
class TestMarktvergleichPflege : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // The database file lies inside the folder held by ordner, so this has to be closed before the
    // folder goes.
    std::unique_ptr<db::Datenbank> datenbank;
    // Answers the modal prompts from a queue filled beforehand and records what was asked. Without
    // it a prompt would wait for a user and the test would hang.
    std::unique_ptr<testbib::Antworten> antworten;

    // Builds a window without parent, caption function or search function. It works on the
    // fixture's own database object, so it must be gone before cleanup() resets that. The tests
    // see to this by holding it in a local variable or by having it deleted during the test.
    std::unique_ptr<MarktvergleichDialog> dialog(std::optional<db::Zeile> a = std::nullopt, bool dunkel = false) {
        return std::make_unique<MarktvergleichDialog>(*datenbank, nullptr, std::move(a), dunkel,
                                                      MarktvergleichDialog::Beschriftung{}, QString(),
                                                      MarktvergleichDialog::Suchfunktion{}, testhilfe::sofort());
    }
    // A user-made retailer with its search address.
    void haendler(const QString& domain, const QString& name, const QString& url, bool im_vergleich = true,
                  bool gross = false) {
        // Stores the retailer through the database, past the window and its prompts. That allows
        // states the add dialog would not produce, such as a retailer that is left out of the
        // comparison.
        db::Datenbank::Haendlerangaben a;
        a.name = name;
        a.such_url = url;
        a.gross = gross;
        a.eigen = true;
        a.im_vergleich = im_vergleich;
        // QVERIFY leaves the function with a plain return on failure, which is why this helper has
        // to return void.
        QVERIFY(datenbank->haendler_setzen(domain, a));
    }
    // Counts the rows of the table itself, so a retailer that was stored without getting a box
    // would show up too.
    qint64 haendlerzahl() { return std::get<qint64>(datenbank->con.wert(u"SELECT COUNT(*) FROM shop_suche")); }
    QString spalte(const QString& domain, const char* name) {
        const auto zeile = datenbank->suchvorlage_holen(domain);
        // The marker keeps a missing row apart from a row whose column is empty. Values come back
        // as text, so flags are compared with "1" and "0".
        return zeile ? db::als_text(zeile->wert(QLatin1String(name))) : QStringLiteral("<keine>");
    }
    QStringList titel() const { return testhilfe::titel(*antworten); }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        // The folder must exist first, since the database file is created below it.
        datenbank = std::make_unique<db::Datenbank>(ordner->datei(s("roaming/test.db")));
        antworten = std::make_unique<testbib::Antworten>();
        // The wizard factory is set through a free function and outlives a single test. Starting
        // without one is what assistent_noch_nicht_gebaut() relies on.
        assistent_fabrik_setzen({});
        // The tests count rows and compare whole domain lists. Three retailers added must give a
        // count of 3, so nothing else may be in the table.
        testhilfe::ohne_grundstock(*datenbank);
    }
    void cleanup() {
        // Factories set by a test may hold references to its locals, such as the probe in
        // assistent_auftrag(). They have to be dropped before another test can start the wizard.
        assistent_fabrik_setzen({});
        // Taken down in the reverse order of init(), with the database closed before its folder
        // disappears.
        antworten.reset();
        datenbank.reset();
        ordner.reset();
    }

    // ---- Adding -------------------------------------------------------------------------

    void hinzufuegen_data() {
        // An empty domain means nothing may be stored. In that case abweisung tells a refusal with
        // a box from a silent end. The column types must match the QFETCH lines in hinzufuegen().
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("name");          // answer to the name input
        QTest::addColumn<bool>("gross_ja");         // answer to the wholesale question
        QTest::addColumn<QString>("abweisung");     // title of the refusing box, empty for none
        QTest::addColumn<QString>("domain");        // stored retailer, empty when nothing is stored
        QTest::addColumn<QString>("such_url");
        QTest::addColumn<QString>("gespeicherter_name");

        const QString ok = s("https://www.laden-neu.test/suche?q={suche}");
        QTest::newRow("abgebrochen") << ABBRUCH << QString() << false << QString() << QString() << QString() << QString();
        // Blanks count as an empty input, which ends like a cancel and without a refusing box.
        QTest::newRow("leer") << s("   ") << QString() << false << QString() << QString() << QString() << QString();
        // Pressing OK on the untouched prefill. It has neither placeholder nor host, and the
        // missing placeholder is what gets reported, so that check comes before the one for the
        // host.
        QTest::newRow("nur vorgabe") << s("https://") << QString() << false << s("Platzhalter fehlt") << QString()
                                     << QString() << QString();
        QTest::newRow("ohne platzhalter") << s("https://www.laden-neu.test/suche?q=milch") << QString() << false
                                          << s("Platzhalter fehlt") << QString() << QString() << QString();
        QTest::newRow("ohne host") << s("/suche?q={suche}") << QString() << false << s("Adresse unklar") << QString()
                                   << QString() << QString();
        // The host could be read here, but an address with a user name in front of it is refused
        // all the same.
        QTest::newRow("nutzerangabe im host") << s("https://nutzer@laden-neu.test/?q={suche}") << QString() << false
                                              << s("Adresse unklar") << QString() << QString() << QString();
        QTest::newRow("ftp") << s("ftp://www.laden-neu.test/suche?q={suche}") << QString() << false
                             << s("Keine Webadresse") << QString() << QString() << QString();
        // The placeholder is put in a trailing comment so that the address passes the placeholder
        // check and is turned down for its scheme.
        QTest::newRow("javascript") << s("javascript:alert(1)//{suche}") << QString() << false
                                    << s("Keine Webadresse") << QString() << QString() << QString();
        // This address has no host either, yet the refusal names the scheme. The scheme is
        // therefore judged before the host.
        QTest::newRow("file") << s("file:///etc/{suche}") << QString() << false << s("Keine Webadresse") << QString()
                              << QString() << QString();
        QTest::newRow("ohne schema") << s("www.laden-neu.test/suche?q={suche}") << s("Laden Neu") << false << QString()
                                     << s("laden-neu.test") << ok << s("Laden Neu");
        // Blanks and the tab go from both ends of the address and the name. The scheme is accepted
        // regardless of case and stored as typed, not rewritten in lower case.
        QTest::newRow("getrimmt, schema wie getippt")
            << s("  HTTPS://www.laden-neu.test/p/{suche}/liste \t") << s("  Laden Neu  ") << true << QString()
            << s("laden-neu.test") << s("HTTPS://www.laden-neu.test/p/{suche}/liste") << s("Laden Neu");
        // A blank name is no cancel: the retailer is stored, with its domain as the name.
        QTest::newRow("leerer name") << ok << s("   ") << false << QString() << s("laden-neu.test") << ok
                                     << s("laden-neu.test");
        // The address was fine, but cancelling the second prompt drops the whole entry. Nothing
        // may be stored before the questions are through.
        QTest::newRow("name abgebrochen") << ok << ABBRUCH << false << QString() << QString() << QString() << QString();
    }
    void hinzufuegen() {
        QFETCH(QString, adresse);
        QFETCH(QString, name);
        QFETCH(bool, gross_ja);
        QFETCH(QString, abweisung);
        QFETCH(QString, domain);
        QFETCH(QString, such_url);
        QFETCH(QString, gespeicherter_name);

        // A retailer the user ticked although it is not ticked by default: the tick survives.
        haendler(s("laden-alt.test"), s("Laden Alt"), s("https://laden-alt.test/?s={suche}"), false);
        // The box starts unticked because the retailer was stored with im_vergleich = false. A
        // tick still there after adding can then only come from the user's choice and not from the
        // database.
        auto d = dialog();
        box(*d, s("laden-alt.test"))->setChecked(true);
        const QString status_vorher = d->status->text();
        const qint64 vorher = haendlerzahl();

        // The prompts open inside haendler_hinzufuegen(), so their answers must be queued before
        // the call. Rows that end early do not get as far as the name or the wholesale question.
        antworten->text(antwort(adresse));
        antworten->text(antwort(name));
        antworten->knopf(gross_ja ? QMessageBox::Yes : QMessageBox::No);
        d->haendler_hinzufuegen();

        const auto& gefragt = antworten->gefragt();
        QVERIFY(!gefragt.isEmpty());
        QCOMPARE(gefragt.front().titel, t("Händler hinzufügen"));
        QCOMPARE(gefragt.front().vorgabe, s("https://"));
        // The prompt has to show an example with the placeholder, since an address without it is
        // refused.
        QVERIFY(gefragt.front().text.contains(s("www.beispiel-shop.example/suche?q={suche}")));

        if (domain.isEmpty()) {
            QCOMPARE(haendlerzahl(), vorher);
            QCOMPARE(d->status->text(), status_vorher);
            // Cancelling the address leaves one prompt, cancelling the name leaves two. All of
            // them must be inputs, because a message box would mean the user was told off for
            // cancelling.
            if (abweisung.isEmpty()) {
                // Cancelled or empty: ends without a message.
                QVERIFY(gefragt.size() <= 2);
                for (const auto& g : gefragt) QCOMPARE(g.art, s("eingabe"));
            } else {
                // The address input and the refusing box, nothing more: after a refusal the name
                // is not asked for.
                QCOMPARE(gefragt.size(), 2);
                QCOMPARE(gefragt.at(1).titel, t(abweisung.toUtf8().constData()));
            }
            return;
        }
        // Compares the whole list, so order and number of prompts count. A new retailer gets no
        // "Schon vorhanden" notice as a fourth.
        QCOMPARE(titel(), (QStringList{t("Händler hinzufügen"), t("Name des Händlers"), t("Großhandel?")}));
        QCOMPARE(gefragt.at(1).vorgabe, haendler::anzeigename(domain));
        // The question uses the cleaned-up name. For the input "  Laden Neu  " it must contain
        // "Laden Neu", and for a blank one the domain.
        QVERIFY(gefragt.at(2).text.contains(gespeicherter_name));
        QCOMPARE(haendlerzahl(), vorher + 1);
        QCOMPARE(spalte(domain, "such_url"), such_url);
        QCOMPARE(spalte(domain, "anzeige_name"), gespeicherter_name);
        QCOMPARE(spalte(domain, "gross"), gross_ja ? s("1") : s("0"));
        QCOMPARE(spalte(domain, "eigen"), s("1"));
        QCOMPARE(spalte(domain, "im_vergleich"), s("1"));
        QVERIFY(box(*d, domain));
        // The new retailer is ticked straight away, so the next search includes it as the status
        // line promises.
        QVERIFY(box(*d, domain)->isChecked());
        QVERIFY(box(*d, s("laden-alt.test"))->isChecked());
        QCOMPARE(d->status->text(), t("{name} aufgenommen. Beim nächsten Suchen ist er dabei.",
                                      {{u"name", gespeicherter_name}}));
    }

    void grosshandel_ohne_antwort_ist_nein() {
        // The wholesale question's default is No: closing the box stores a retail retailer.
        haendler(s("laden-neu.test"), s("Laden Neu"), s("https://laden-neu.test/?s={suche}"), true, true);
        auto d = dialog();
        // The retailer is already stored as wholesale, so the "0" checked below must have been
        // written by this run. Only the two inputs get an answer; no button is queued for the
        // boxes.
        antworten->text(s("https://laden-neu.test/?s={suche}"));
        antworten->text(s("Laden Neu"));
        d->haendler_hinzufuegen();
        QCOMPARE(antworten->unbeantwortet(), 2);  // the wholesale question and the notice
        QCOMPARE(spalte(s("laden-neu.test"), "gross"), s("0"));
    }

    void vorhandener_haendler() {
        // A catalogue-made entry with its own name, wholesale and out of the comparison.
        haendler(s("laden-a.test"), s("Alter Name"), s("https://www.laden-a.test/alt?q={suche}"), false, true);
        // haendler() stores eigen = 1, so the row is turned into a catalogue entry by hand.
        // Otherwise the check further down that eigen becomes 1 would prove nothing.
        datenbank->con.ausfuehren(u"UPDATE shop_suche SET eigen = 0 WHERE domain = ?", {s("laden-a.test")});
        datenbank->con.commit();
        haendler(s("laden-b.test"), s("Laden B"), s("https://laden-b.test/?q={suche}"), false);
        auto d = dialog();
        // Ticked by hand against its stored default, to show that updating another retailer does
        // not reset the user's choice.
        box(*d, s("laden-b.test"))->setChecked(true);

        // Cancelling the name leaves the entry as it was, and nothing claims it was updated.
        antworten->text(s("https://www.laden-a.test/neu?q={suche}"));
        // The address is accepted and the name cancelled. The old search address must survive,
        // which shows that it is not written right after the first prompt.
        antworten->text(std::nullopt);
        d->haendler_hinzufuegen();
        QCOMPARE(titel(), (QStringList{t("Händler hinzufügen"), t("Name des Händlers")}));
        QCOMPARE(spalte(s("laden-a.test"), "such_url"), s("https://www.laden-a.test/alt?q={suche}"));

        antworten.reset();  // the old service must go before the new one installs itself
        antworten = std::make_unique<testbib::Antworten>();
        antworten->text(s("https://www.laden-a.test/neu?q={suche}"));
        antworten->text(s("Laden A"));
        antworten->knopf(QMessageBox::No);
        // Answers the closing notice, which comes up as the fourth prompt after address, name and
        // wholesale question.
        antworten->knopf(QMessageBox::Ok);
        const qint64 vorher = haendlerzahl();
        d->haendler_hinzufuegen();

        // The notice comes after the questions, when the address really is stored.
        QCOMPARE(titel(), (QStringList{t("Händler hinzufügen"), t("Name des Händlers"), t("Großhandel?"),
                                       t("Schon vorhanden")}));
        // The prefill is the name derived from the domain, not the stored "Alter Name".
        QCOMPARE(antworten->gefragt().at(1).vorgabe, haendler::anzeigename(s("laden-a.test")));
        QCOMPARE(antworten->gefragt().at(3).text,
                 t("{domain} steht bereits in der Liste. Die Suchadresse wurde aktualisiert.",
                   {{u"domain", s("laden-a.test")}}));
        QCOMPARE(haendlerzahl(), vorher);
        QCOMPARE(spalte(s("laden-a.test"), "such_url"), s("https://www.laden-a.test/neu?q={suche}"));
        QCOMPARE(spalte(s("laden-a.test"), "anzeige_name"), s("Laden A"));
        QCOMPARE(spalte(s("laden-a.test"), "gross"), s("0"));
        // Entering a catalogue retailer by hand makes it the user's own. It also puts it into the
        // comparison, although it was stored with im_vergleich = false.
        QCOMPARE(spalte(s("laden-a.test"), "eigen"), s("1"));
        QCOMPARE(spalte(s("laden-a.test"), "im_vergleich"), s("1"));
        QVERIFY(box(*d, s("laden-a.test"))->isChecked());
        QVERIFY(box(*d, s("laden-b.test"))->isChecked());
        // Compares the start only, since a caption may carry marks after the name.
        QVERIFY(box(*d, s("laden-a.test"))->text().startsWith(s("Laden A")));
        QCOMPARE(d->status->text(),
                 t("{name} aufgenommen. Beim nächsten Suchen ist er dabei.", {{u"name", s("Laden A")}}));
    }

    // ---- Removing -----------------------------------------------------------------------

    void entfernen_falsche_auswahl_data() {
        // The ticked domains are listed in the window's order, because they are later compared
        // with _angekreuzt() as a list.
        QTest::addColumn<QStringList>("angekreuzt");
        QTest::newRow("keiner") << QStringList{};
        QTest::newRow("zwei") << QStringList{s("laden-a.test"), s("laden-c.test")};
        QTest::newRow("alle") << QStringList{s("laden-a.test"), s("laden-b.test"), s("laden-c.test")};
    }
    void entfernen_falsche_auswahl() {
        QFETCH(QStringList, angekreuzt);
        haendler(s("laden-a.test"), s("Laden A"), s("https://laden-a.test/?q={suche}"));
        haendler(s("laden-b.test"), s("Laden B"), s("https://laden-b.test/?q={suche}"));
        haendler(s("laden-c.test"), s("Laden C"), s("https://laden-c.test/?q={suche}"));
        auto d = dialog();
        // Sets each box explicitly, on or off. The three retailers are ticked by default, so
        // merely ticking the wanted ones would leave the others on.
        for (const auto& [k, kreuz] : d->kreuze) kreuz->setChecked(angekreuzt.contains(k));
        d->haendler_entfernen();
        // With none or several ticked there is nothing clear to ask about. The hint goes to the
        // status line, and ticks and table stay as they are.
        QVERIFY(antworten->gefragt().isEmpty());
        QCOMPARE(haendlerzahl(), 3);
        QCOMPARE(d->status->text(), t("Zum Entfernen bitte genau einen Händler ankreuzen – nur diesen einen."));
        QCOMPARE(d->_angekreuzt(), angekreuzt);
    }

    void entfernen() {
        haendler(s("laden-a.test"), s("Laden A"), s("https://laden-a.test/?q={suche}"), true);
        haendler(s("laden-b.test"), s("Laden B"), s("https://laden-b.test/?q={suche}"), false, true);
        haendler(s("laden-c.test"), s("Laden C"), s("https://laden-c.test/?q={suche}"), false);
        auto d = dialog();
        // The user's ticks of the moment: only the wholesale one, whose caption carries marks.
        for (const auto& [k, kreuz] : d->kreuze) kreuz->setChecked(k == s("laden-b.test"));
        // The caption goes on with spaces and marks after the name. The question and the status
        // line must still say plain "Laden B", so the name cannot simply be the caption.
        QVERIFY(box(*d, s("laden-b.test"))->text().startsWith(s("Laden B   ")));

        antworten->knopf(QMessageBox::No);
        d->haendler_entfernen();
        QCOMPARE(titel(), QStringList{t("Händler entfernen")});
        QCOMPARE(antworten->gefragt().front().text,
                 t("{name} aus dem Marktvergleich nehmen?\n\nArtikel dieses Händlers bleiben unberührt – hier geht es "
                   "nur um die Suche. Mitgelieferte Händler kommen beim nächsten Start wieder.",
                   {{u"name", s("Laden B")}}));
        QCOMPARE(haendlerzahl(), 3);
        QCOMPARE(domains(*d), (QStringList{s("laden-a.test"), s("laden-b.test"), s("laden-c.test")}));

        // Closing the question counts as No.
        d->haendler_entfernen();
        QCOMPARE(haendlerzahl(), 3);

        antworten->knopf(QMessageBox::Yes);
        d->haendler_entfernen();
        QCOMPARE(haendlerzahl(), 2);
        QVERIFY(!datenbank->suchvorlage_holen(s("laden-b.test")));
        // The box goes together with the row, and the remaining two keep their order.
        QCOMPARE(domains(*d), (QStringList{s("laden-a.test"), s("laden-c.test")}));
        // Back to the stored default ticks.
        QVERIFY(box(*d, s("laden-a.test"))->isChecked());
        // Unlike adding, removing does not carry the ticks over. Laden A had been unticked by hand
        // and is ticked again, because it is stored with im_vergleich = true, while Laden C is
        // stored with false and stays off.
        QVERIFY(!box(*d, s("laden-c.test"))->isChecked());
        QCOMPARE(d->status->text(), t("{name} entfernt.", {{u"name", s("Laden B")}}));
    }

    void mitgelieferter_haendler_bleibt_im_fenster_entfernt() {
        const std::vector<haendler::Haendler> food = haendler::vorschlag(s("food"), s("DE"));
        // Two suggestions are needed: one to remove and one that stays in the list.
        QVERIFY(food.size() >= 2);
        const QString weg = food.at(0).domain;
        // Runs the end of the first set-up with these two domains, so the window starts with
        // retailers that come from the catalogue and not from haendler().
        haendler::onboarding_abschliessen(*datenbank, s("DE"), s("food"), {weg, food.at(1).domain});
        auto d = dialog();
        QVERIFY(box(*d, weg));
        for (const auto& [k, kreuz] : d->kreuze) kreuz->setChecked(k == weg);

        antworten->knopf(QMessageBox::Yes);
        d->haendler_entfernen();
        QVERIFY(!datenbank->suchvorlage_holen(weg));
        QVERIFY(!box(*d, weg));
        QCOMPARE(d->status->text(), t("{name} entfernt.", {{u"name", haendler::anzeigename(weg)}}));
        // Later rebuilds of this window do not seed it back.
        d->_haendler_aufbauen();
        // The rebuild is called by hand. A removed built-in retailer has to stay away for as long
        // as this window lives, in the boxes and in the table.
        QVERIFY(!box(*d, weg));
        QVERIFY(!datenbank->suchvorlage_holen(weg));

        // As the question says: the next opening brings the built-in retailer back.
        auto naechstes = dialog();
        // A second window on the same database, with the first still open, is enough to count as
        // the next opening. What was removed is thus remembered by the window and not in the
        // database.
        QVERIFY(box(*naechstes, weg));
    }

    // ---- Shop window --------------------------------------------------------------------

    void shop_oeffnen_data() {
        // An empty template and "<keine>" differ: the first stores a row without search address,
        // the second stores no row.
        QTest::addColumn<QString>("vorlage");  // "<keine>": no stored entry
        QTest::addColumn<QString>("begriff");
        QTest::addColumn<QString>("start");    // empty: nothing opens

        const QString vorlage = s("https://www.laden-a.test/suche?q={suche}");
        QTest::newRow("begriff") << vorlage << s("Eis") << s("https://www.laden-a.test/suche?q=Eis");
        QTest::newRow("begriff getrimmt") << vorlage << s("  Eis  ") << s("https://www.laden-a.test/suche?q=Eis");
        // The term is encoded as a query value: blanks become +, & becomes %26 and # becomes %23,
        // so "#1" ends up as %231. Unencoded, & would start a new parameter and # would cut the
        // rest off as a fragment.
        QTest::newRow("kodiert") << vorlage << s("Eis & Sahne #1")
                                 << s("https://www.laden-a.test/suche?q=Eis+%26+Sahne+%231");
        QTest::newRow("umlaut") << vorlage << s("Käse") << s("https://www.laden-a.test/suche?q=K%C3%A4se");
        // A blank term is replaced by "test", so the shop still opens on a results page.
        QTest::newRow("leerer begriff") << vorlage << s("   ") << s("https://www.laden-a.test/suche?q=test");
        QTest::newRow("zweimal im pfad") << s("https://www.laden-a.test/s/{suche}/{suche}") << s("Eis")
                                         << s("https://www.laden-a.test/s/Eis/Eis");
        // Without a placeholder the stored address opens unchanged and the term is ignored. Adding
        // would refuse such an address, opening does not.
        QTest::newRow("ohne platzhalter") << s("https://www.laden-a.test/alles") << s("Eis")
                                          << s("https://www.laden-a.test/alles");
        QTest::newRow("ohne schema gespeichert") << s("www.laden-a.test/suche?q={suche}") << s("Eis")
                                                 << s("https://www.laden-a.test/suche?q=Eis");
        QTest::newRow("leere vorlage") << QString() << s("Eis") << s("https://www.laden-a.test/");
        QTest::newRow("kein eintrag") << s("<keine>") << s("Eis") << s("https://www.laden-a.test/");
        // The database stores such a value without objection, so the scheme has to be checked
        // again when the shop is opened.
        QTest::newRow("javascript") << s("javascript:alert(1)") << s("Eis") << QString();
        QTest::newRow("file") << s("file:///etc/passwd?{suche}") << s("Eis") << QString();
    }
    void shop_oeffnen() {
        QFETCH(QString, vorlage);
        QFETCH(QString, begriff);
        QFETCH(QString, start);
        if (vorlage != s("<keine>")) {
            db::Datenbank::Haendlerangaben a;
            // For the empty template such_url is left unset. The comparison below then confirms
            // that the column reads as empty text.
            if (!vorlage.isEmpty()) a.such_url = vorlage;
            QVERIFY(datenbank->haendler_setzen(s("laden-a.test"), a));
            QCOMPARE(spalte(s("laden-a.test"), "such_url"), vorlage);
        }
        // The test clock records timers registered while it exists, so it is created before the
        // window. At the end it shows that no search was scheduled.
        basis::TestUhr uhr;
        auto d = dialog(artikel_in(s("Filiale Nord")));
        d->feld_begriff->setText(begriff);
        QStringList geoeffnet;
        // Writes address and profile into one list. A second opening would make it longer, so the
        // comparison below also proves that the shop was opened once.
        d->shopfenster_setzen([&](const QString& adresse, const QString& profil) { geoeffnet << adresse << profil; });

        QListWidgetItem eintrag;
        // The entry carries its data as a map under Qt::UserRole, and the domain in it decides
        // which retailer is opened.
        eintrag.setData(Qt::UserRole, QVariantMap{{s("domain"), s("laden-a.test")}, {s("grund"), s("Cookie-Hinweis")}});
        d->_shop_einrichten(&eintrag);

        if (start.isEmpty()) {
            QVERIFY(geoeffnet.isEmpty());
            // The refusal must name the retailer, so the user knows which stored address is meant.
            QCOMPARE(d->status->text(),
                     t("Die gespeicherte Suchadresse von {name} ist keine Webadresse und wird nicht geöffnet.",
                       {{u"name", haendler::haendlername(*datenbank, s("laden-a.test"))}}));
            return;
        }
        // The article's profile, where the searches and the wizard work too.
        QCOMPARE(geoeffnet, (QStringList{start, s("Filiale Nord")}));
        // The shop function returns at once here, which the window takes as the shop having been
        // closed again. It then advises a new search instead of starting one.
        QCOMPARE(d->status->text(), t("Händler geschlossen. Jetzt erneut suchen – wenn der Hinweis bestätigt oder die "
                                      "Anmeldung erledigt wurde, sollte es nun klappen."));
        // No search of its own.
        QVERIFY(uhr.registrierte().isEmpty());
    }

    void shop_oeffnen_ohne_domain() {
        auto d = dialog();
        int geoeffnet = 0;
        d->shopfenster_setzen([&](const QString&, const QString&) { ++geoeffnet; });
        const QString vorher = d->status->text();
        QListWidgetItem leer;
        QListWidgetItem ohne_domain;
        ohne_domain.setData(Qt::UserRole, QVariantMap{{s("grund"), s("x")}});
        QListWidgetItem leere_domain;
        leere_domain.setData(Qt::UserRole, QVariantMap{{s("domain"), QString()}});
        // Four ways to have no domain: no entry, an entry without data, a map without the key and
        // a key with empty text. The cast gives the null pointer the same type as the others,
        // without which the list type could not be deduced.
        for (QListWidgetItem* e : {static_cast<QListWidgetItem*>(nullptr), &leer, &ohne_domain, &leere_domain})
            d->_shop_einrichten(e);
        QCOMPARE(geoeffnet, 0);
        QCOMPARE(d->status->text(), vorher);
        QVERIFY(antworten->gefragt().isEmpty());
    }

    void shop_oeffnen_ohne_artikel_im_standardprofil() {
        auto d = dialog();
        QString profil;
        d->shopfenster_setzen([&](const QString&, const QString& p) { profil = p; });
        QListWidgetItem eintrag;
        eintrag.setData(Qt::UserRole, QVariantMap{{s("domain"), s("laden-a.test")}});
        d->_shop_einrichten(&eintrag);
        // No article means no profile of its own, so the shop opens in "Standard". The retailer is
        // not stored either, which does not stop it from opening.
        QCOMPARE(profil, s("Standard"));
    }

    // ---- Set-up wizard ------------------------------------------------------------------

    void assistent_auftrag_data() {
        QTest::addColumn<QString>("begriff");
        QTest::addColumn<bool>("dunkel");
        QTest::addColumn<QString>("profil");  // empty: no article
        QTest::addColumn<QString>("erwarteter_begriff");
        QTest::addColumn<QString>("erwartetes_profil");
        QTest::newRow("begriff, hell, artikel") << s("  Eis ") << false << s("Filiale Nord") << s("Eis")
                                                << s("Filiale Nord");
        // A blank term becomes "milch" for the wizard, whereas opening a shop uses "test" for it.
        QTest::newRow("leer, dunkel, ohne artikel") << s("   ") << true << QString() << s("milch") << s("Standard");
    }
    void assistent_auftrag() {
        QFETCH(QString, begriff);
        QFETCH(bool, dunkel);
        QFETCH(QString, profil);
        QFETCH(QString, erwarteter_begriff);
        QFETCH(QString, erwartetes_profil);
        Assistentprobe probe;
        assistent_fabrik_setzen([&probe](const Assistentauftrag& a) -> std::optional<QStringList> {
            ++probe.aufrufe;
            probe.domains = a.domains;
            probe.eltern = a.eltern;
            probe.profil = a.profil;
            probe.begriff = a.begriff;
            probe.dunkel = a.dunkel;
            probe.datenbank = &a.db;
            probe.mit_beschriftung = bool(a.beschriftung);
            // Calls the caption function while the window is alive, to show that it can be used
            // and not merely that it is set. The result belongs to the caller and is deleted at
            // once.
            if (a.beschriftung) delete a.beschriftung(s("x"), s("feldname"));
            // An empty list ends the run without ticks or a restart; this test looks at the order
            // alone.
            return QStringList{};
        });
        basis::TestUhr uhr;
        auto d = dialog(profil.isEmpty() ? std::nullopt : std::optional<db::Zeile>(artikel_in(profil)), dunkel);
        d->feld_begriff->setText(begriff);
        // Given in reverse alphabetical order, so a sorted or rearranged list would be noticed
        // below.
        d->shops_einrichten({s("z.test"), s("a.test")});
        QCOMPARE(probe.aufrufe, 1);
        QCOMPARE(probe.domains, (QStringList{s("z.test"), s("a.test")}));
        // QCOMPARE wants the same type on both sides, hence the cast of the dialog pointer to
        // QWidget.
        QCOMPARE(probe.eltern, static_cast<QWidget*>(d.get()));
        QCOMPARE(probe.datenbank, datenbank.get());
        QCOMPARE(probe.profil, erwartetes_profil);
        QCOMPARE(probe.begriff, erwarteter_begriff);
        QCOMPARE(probe.dunkel, dunkel);
        QVERIFY(probe.mit_beschriftung);
    }

    void assistent_richtet_ein() {
        haendler(s("laden-a.test"), s("Laden A"), s("https://laden-a.test/?q={suche}"), false);
        haendler(s("laden-b.test"), s("Laden B"), s("https://laden-b.test/?q={suche}"), false);
        haendler(s("laden-c.test"), s("Laden C"), s("https://laden-c.test/?q={suche}"), false);
        haendler(s("laden-d.test"), s("Laden D"), s("https://laden-d.test/?q={suche}"), true);
        // The result names C before B. The message follows this order, "Laden C, Laden B", while
        // _angekreuzt() below follows the order of the window.
        assistent_fabrik_setzen([](const Assistentauftrag&) -> std::optional<QStringList> {
            return QStringList{s("laden-c.test"), s("laden-b.test")};
        });
        basis::TestUhr uhr;
        auto d = dialog();
        // A term to search for: the restart reaches the search, which has no market run here.
        d->feld_begriff->setText(s("Milch"));
        // The user's own choice of the moment: A ticked, D (ticked by default) not.
        box(*d, s("laden-a.test"))->setChecked(true);
        // Unticked against its stored default. If the ticks were reloaded from the database, D
        // would come back on and A would go off.
        box(*d, s("laden-d.test"))->setChecked(false);
        d->shops_einrichten({s("laden-b.test"), s("laden-c.test")});

        // A is kept from the user's choice, B and C are added by the wizard, and D stays off.
        QCOMPARE(d->_angekreuzt(), (QStringList{s("laden-a.test"), s("laden-b.test"), s("laden-c.test")}));
        QCOMPARE(d->_frisch_eingerichtet, (QSet<QString>{s("laden-b.test"), s("laden-c.test")}));
        const QString meldung = t("Eingerichtet: {namen}. Suche wird direkt erneut gestartet …",
                                  {{u"namen", s("Laden C, Laden B")}});
        QCOMPARE(d->status->text(), meldung);

        // One restart, 300 ms later.
        QCOMPARE(uhr.registrierte(), QList<int>{300});
        // At 299 ms the message must still stand; the one millisecond after that fires the timer
        // and the status line changes.
        uhr.vorspulen(299);
        QCOMPARE(d->status->text(), meldung);
        uhr.vorspulen(1);
        QCOMPARE(d->status->text(), vokabular::noch_nicht_gebaut_text(t("Suchen")));
        // The timer must not repeat: after the one restart nothing is left waiting.
        QCOMPARE(uhr.offene(), 0);

        // A second run adds to what was set up before.
        assistent_fabrik_setzen([](const Assistentauftrag&) -> std::optional<QStringList> {
            return QStringList{s("laden-d.test")};
        });
        d->shops_einrichten({s("laden-d.test")});
        // The set grows across runs: B and C from the first, D from the second.
        QCOMPARE(d->_frisch_eingerichtet,
                 (QSet<QString>{s("laden-b.test"), s("laden-c.test"), s("laden-d.test")}));
        QVERIFY(box(*d, s("laden-d.test"))->isChecked());
    }

    void assistent_waehrend_suche() {
        haendler(s("laden-a.test"), s("Laden A"), s("https://laden-a.test/?q={suche}"), false);
        assistent_fabrik_setzen([](const Assistentauftrag&) -> std::optional<QStringList> {
            return QStringList{s("laden-a.test")};
        });
        basis::TestUhr uhr;
        auto d = dialog();
        // A search that went on while the wizard was open.
        d->_browser_aktiv = true;
        d->shops_einrichten({s("laden-a.test")});
        QCOMPARE(d->status->text(), t("Eingerichtet: {namen}. Suche wird direkt erneut gestartet …",
                                      {{u"namen", s("Laden A")}}));
        QVERIFY(box(*d, s("laden-a.test"))->isChecked());
        QVERIFY(uhr.registrierte().isEmpty());
    }

    void assistent_richtet_nichts_ein() {
        haendler(s("laden-a.test"), s("Laden A"), s("https://laden-a.test/?q={suche}"), true);
        haendler(s("laden-b.test"), s("Laden B"), s("https://laden-b.test/?q={suche}"), true);
        assistent_fabrik_setzen([](const Assistentauftrag&) -> std::optional<QStringList> { return QStringList{}; });
        basis::TestUhr uhr;
        auto d = dialog();
        // Unticked against its default. A run without result must not touch the ticks, so A stays
        // off and B stays on.
        box(*d, s("laden-a.test"))->setChecked(false);
        d->shops_einrichten({s("laden-a.test")});
        QCOMPARE(d->status->text(), t("Es wurde nichts eingerichtet."));
        QCOMPARE(d->_angekreuzt(), QStringList{s("laden-b.test")});
        QVERIFY(d->_frisch_eingerichtet.isEmpty());
        QVERIFY(uhr.registrierte().isEmpty());
    }

    void assistent_domain_ohne_box() {
        haendler(s("laden-a.test"), s("Laden A"), s("https://laden-a.test/?q={suche}"), false);
        assistent_fabrik_setzen([](const Assistentauftrag&) -> std::optional<QStringList> {
            // The first domain has no stored retailer and so no box to tick. It is still
            // remembered as set up, and the message shows its bare domain because it has no stored
            // name.
            return QStringList{s("fremd.test"), s("laden-a.test")};
        });
        basis::TestUhr uhr;
        auto d = dialog();
        d->shops_einrichten({s("fremd.test"), s("laden-a.test")});
        QCOMPARE(domains(*d), QStringList{s("laden-a.test")});
        QCOMPARE(d->_angekreuzt(), QStringList{s("laden-a.test")});
        QCOMPARE(d->_frisch_eingerichtet, (QSet<QString>{s("fremd.test"), s("laden-a.test")}));
        QCOMPARE(d->status->text(), t("Eingerichtet: {namen}. Suche wird direkt erneut gestartet …",
                                      {{u"namen", s("fremd.test, Laden A")}}));
    }

    void assistent_noch_nicht_gebaut() {
        haendler(s("laden-a.test"), s("Laden A"), s("https://laden-a.test/?q={suche}"), false);
        basis::TestUhr uhr;
        auto d = dialog();
        // init() cleared the factory, so there is no wizard to start. The status line says so, and
        // neither ticks, set nor timers change.
        d->shops_einrichten({s("laden-a.test")});
        QCOMPARE(d->status->text(), vokabular::noch_nicht_gebaut_text(t("Händler einrichten")));
        QVERIFY(!box(*d, s("laden-a.test"))->isChecked());
        QVERIFY(d->_frisch_eingerichtet.isEmpty());
        QVERIFY(uhr.registrierte().isEmpty());
    }

    void fenster_geschlossen_waehrend_uebergabe() {
        // The window is gone when the modal window returns (its parent closed meanwhile):
        // nothing may touch it afterwards.
        haendler(s("laden-a.test"), s("Laden A"), s("https://laden-a.test/?q={suche}"), false);
        basis::TestUhr uhr;
        // The window is deleted from inside the call, so a unique_ptr would delete it a second
        // time. The QPointer does not own it and turns null once the object is destroyed, which is
        // what gets checked afterwards.
        QPointer<MarktvergleichDialog> d = dialog().release();
        assistent_fabrik_setzen([](const Assistentauftrag& a) -> std::optional<QStringList> {
            // The order's parent is the comparison window itself, so this destroys it while
            // shops_einrichten() is still running. The result names a domain on purpose, since
            // that is the path which would tick boxes and schedule a restart.
            delete a.eltern;
            return QStringList{s("laden-a.test")};
        });
        d->shops_einrichten({s("laden-a.test")});
        QVERIFY(!d);
        // No restart may be left waiting for a window that no longer exists.
        QCOMPARE(uhr.offene(), 0);

        QPointer<MarktvergleichDialog> zweiter = dialog().release();
        // The same for the shop window: it goes away during the handover, so _shop_einrichten()
        // must not write its closing status line afterwards.
        zweiter->shopfenster_setzen([&zweiter](const QString&, const QString&) { delete zweiter.data(); });
        QListWidgetItem eintrag;
        eintrag.setData(Qt::UserRole, QVariantMap{{s("domain"), s("laden-a.test")}});
        zweiter->_shop_einrichten(&eintrag);
        QVERIFY(!zweiter);
    }
};

}  // namespace marktvergleich

// Supplies main() with an application object, which the widgets need. The class name is qualified
// because this stands outside the namespace, and the moc include after it is needed because the
// Q_OBJECT class is declared in a source file.
QTEST_MAIN(marktvergleich::TestMarktvergleichPflege)
#include "test_marktvergleich_pflege.moc"
