// The actions on a selected hit in the comparison window: taking it over as a source of the
// own article, making a new own article of it, rejecting it and opening it in the browser;
// what each writes to the store, asks and reports.
#include "marktvergleich/marktvergleich_dialog.h"
#include "dialoghilfe.h"

#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "db/zeilen.h"
#include "haendler/markt.h"
#include "marktlauf/lauf.h"
#include "sprache/sprache.h"

#include <QLabel>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace marktvergleich {

using sprache::t;

namespace {

// Decodes the literal as UTF-8 whatever the locale is, so texts with umlauts or German quotation
// marks can be compared with what the window shows.
QString s(const char* text) { return QString::fromUtf8(text); }

// Stands for a cancelled input in the rows of neuer_artikel. It is turned into std::nullopt before
// it is queued as an answer, so the window never receives this text; a blank input is a separate
// row.
const QString ABBRUCH = QStringLiteral("<abbruch>");
const QString NUMMER = QStringLiteral("A-100");
// Lies on a domain that none of the hits uses, so this first source of A-100 can never be the
// reason for the question "Schon vorhanden".
const QString EIGENE_URL = QStringLiteral("https://www.eigen.test/p/kaffee");

// A hit record as a market run delivers it.
marktlauf::Treffer fund(const QString& url, const QString& domain, const QString& titel = s("Röstkaffee Bohne 1 kg"),
                        int punkte = 80) {
    basis::Json satz = basis::Json::object();
    // A null string leaves the key out altogether instead of storing an empty text; the rows
    // without an address or domain depend on that.
    if (!url.isNull()) satz["url"] = url.toStdString();
    if (!domain.isNull()) satz["domain"] = domain.toStdString();
    satz["titel"] = titel.toStdString();
    satz["punkte"] = punkte;
    satz["ean"] = "4000000000017";
    satz["marke"] = "Röstwerk";
    // Padded on purpose: neuer_artikel expects "RW-1" both as the suggested number and as the
    // stored manufacturer number, so the window has to trim it.
    satz["artikelnummer"] = "  RW-1  ";
    // The tests hold the returned handle as const, yet the record behind it can still change. That
    // is how they see the marks an action leaves on a hit.
    return marktlauf::treffer(std::move(satz));
}

// Gives a null string for an empty handle, a missing key and a value that is not text, so
// comparing with QString() means "no such mark". contains() is asked first because indexing a
// missing key of a mutable JSON object would insert it and change the record under test.
QString text_von(const marktlauf::Treffer& h, const char* name) {
    return h && h->contains(name) && (*h)[name].is_string() ? QString::fromStdString((*h)[name].get<std::string>())
                                                             : QString();
}

}  // namespace

// Each test, and each data row, runs between its own init and cleanup, so every count starts from
// a fresh database. A test builds the window with dialog(), selects a hit with waehlen(), sets a
// known status text, queues the answers and calls one action. It then compares the store, the hit
// record, the window's counters and the questions recorded. The tests reach into the window's
// internal members, so renaming those breaks them.
class TestMarktvergleichUebernehmen : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // The window is given a reference to this object, so it has to outlive every window; the
    // windows are locals of the test functions and are gone before cleanup runs.
    std::unique_ptr<db::Datenbank> datenbank;
    // Answers the questions with what a test queued beforehand, and records each question asked
    // and each address opened.
    std::unique_ptr<testbib::Antworten> antworten;

    // Returns the id of the new source. Calling it again with the same number adds a further
    // source to that number, which is how the tests prepare a duplicate. The area, browser profile
    // and name set here are the values uebernehmen later looks for in the source that was taken
    // over.
    qint64 quelle(const QString& nummer, const QString& url, const QString& bezeichnung = s("Kaffee Hausmarke")) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = nummer;
        neu.bezeichnung = bezeichnung;
        neu.url = url;
        neu.bereich = s("Kaffee");
        neu.browserprofil = s("Einkauf");
        neu.inhalt = s("1 kg");
        return datenbank->artikel_anlegen(neu);
    }
    // The window for the own article A-100 (one source at its own retailer), or for a free
    // search.
    std::unique_ptr<MarktvergleichDialog> dialog(bool mit_artikel = true) {
        std::optional<db::Zeile> artikel;
        // Creates the article as a side effect, so A-100 already has one source once the window
        // exists. Counts for a before-and-after comparison must therefore be taken after dialog(),
        // and a second call would add another source.
        if (mit_artikel) artikel = datenbank->artikel(quelle(NUMMER, EIGENE_URL));
        return std::make_unique<MarktvergleichDialog>(*datenbank, nullptr, std::move(artikel), false,
                                                      MarktvergleichDialog::Beschriftung{}, QString(),
                                                      MarktvergleichDialog::Suchfunktion{}, testhilfe::sofort());
    }
    // Shows `treffer` (with the hits already there) and selects its row.
    static void waehlen(MarktvergleichDialog& d, const marktlauf::Treffer& treffer) {
        // Adds the hit only if it is not listed yet, so zweimal_uebernehmen_fragt_beim_zweiten_mal
        // can select the same hit twice without doubling it.
        if (std::find(d.alle_treffer.begin(), d.alle_treffer.end(), treffer) == d.alle_treffer.end())
            d.alle_treffer.push_back(treffer);
        d._tabelle_fuellen();
        const int zeilen = int(d.alle_treffer.size());
        // Selecting needs a cell to exist: selectRow does nothing for a row outside the table or
        // in a table without columns. These two lines guarantee one row per hit and at least one
        // column.
        if (d.tabelle->rowCount() < zeilen) d.tabelle->setRowCount(zeilen);
        if (d.tabelle->columnCount() < 1) d.tabelle->setColumnCount(1);
        d.tabelle->clearSelection();
        // Takes the position in alle_treffer as the table row, which holds only while the table
        // shows the hits in list order. The comparison below checks that the window resolves the
        // row to the same hit.
        const int i = int(std::find(d.alle_treffer.begin(), d.alle_treffer.end(), treffer) - d.alle_treffer.begin());
        d.tabelle->selectRow(i);
        // By default a failed comparison marks the test as failed but returns only from this
        // helper; the calling test still runs on.
        QCOMPARE(d._gewaehlter_treffer(), treffer);
    }
    int quellen(const QString& nummer) { return int(datenbank->quellen_der_nummer(nummer).size()); }
    // The fallback "<keine>" keeps a missing decision apart from one stored with an empty text. A
    // decision is looked up by number and domain first, then by address.
    QString entscheidung(const QString& nummer, const QString& domain, const QString& url) {
        return datenbank->match_entscheidungen(nummer, domain).value(url, s("<keine>"));
    }
    // Counts across all numbers and domains, so a decision stored under an unexpected key shows up
    // as well, which entscheidung() alone would miss.
    qint64 entscheidungen() { return std::get<qint64>(datenbank->con.wert(u"SELECT COUNT(*) FROM match_entscheidung")); }
    // Keeps the order in which the store returns the fields; vorlage compares the names as an
    // ordered list.
    QStringList feldnamen(qint64 id) {
        QStringList namen;
        for (const db::Zeile& f : datenbank->felder(id)) namen << db::text_oder(f, u"name");
        return namen;
    }
    QStringList titel() const { return testhilfe::titel(*antworten); }

private slots:
    // The folder comes first because the database file is created inside it.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        datenbank = std::make_unique<db::Datenbank>(ordner->datei(s("roaming/test.db")));
        antworten = std::make_unique<testbib::Antworten>();
        // The window's seeding adds no retailers: names are the domains themselves.
        testhilfe::ohne_grundstock(*datenbank);
    }
    // Releases in the reverse order of init, so the database is closed while the folder holding
    // its file still exists.
    void cleanup() {
        antworten.reset();
        datenbank.reset();
        ordner.reset();
    }

    // Fills the list directly instead of through waehlen(), so a hit is there but no row is
    // selected. All four actions then have to return without a question, a write or a message.
    void ohne_auswahl_geschieht_nichts() {
        auto d = dialog();
        d->alle_treffer = {fund(s("https://www.laden.test/p/1"), s("laden.test"))};
        // A known text as a marker: if it is still there afterwards, the action reported nothing.
        // The other tests use "vorher" the same way.
        d->_melden(s("vorher"));
        const int vorher = quellen(NUMMER);
        d->treffer_oeffnen();
        d->treffer_uebernehmen();
        d->als_neuen_artikel();
        d->treffer_ablehnen();
        QCOMPARE(d->status->text(), s("vorher"));
        QCOMPARE(quellen(NUMMER), vorher);
        QCOMPARE(entscheidungen(), 0);
        QCOMPARE(d->alle_treffer.size(), std::size_t(1));
        QVERIFY(antworten->gefragt().isEmpty());
        QVERIFY(antworten->geoeffnet().isEmpty());
    }

    // ---- Taking over as a further source ----------------------------------------------------

    void uebernehmen_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("domain");            // the hit's recorded domain
        QTest::addColumn<QString>("vorhanden");         // a further source of A-100, empty for none
        QTest::addColumn<int>("antwort");               // answer to "Schon vorhanden"
        QTest::addColumn<bool>("frage");                // whether that question comes
        QTest::addColumn<QString>("haendler");          // retailer of the new source, empty: none made
        QTest::addColumn<QString>("meldung_enthaelt");  // text the status line contains

        const int ja = QMessageBox::Yes, nein = QMessageBox::No;
        // The queued answer is No, so a question asked here by mistake would also stop the source
        // from being made. A-100 has sources at eigen.test and markt.test, neither of them the
        // hit's retailer.
        QTest::newRow("andere domain: ohne frage")
            << s("https://www.laden.test/p/1") << s("laden.test") << s("https://www.markt.test/p/9") << nein << false
            << s("laden.test") << s("Als Wettbewerbsquelle bei laden.test angelegt");
        QTest::newRow("dublette, nein") << s("https://www.laden.test/p/1") << s("laden.test")
                                        << s("https://laden.test/p/alt") << nein << true << QString() << s("vorher");
        QTest::newRow("dublette, ja") << s("https://www.laden.test/p/1") << s("laden.test")
                                      << s("https://laden.test/p/alt") << ja << true << s("laden.test")
                                      << s("angelegt");
        // Without a recorded domain the retailer is derived from the address: shop.laden.test
        // becomes laden.test, so the subdomain is dropped.
        QTest::newRow("ohne domain: aus der adresse")
            << s("https://shop.laden.test/p/1") << QString() << QString() << nein << false << s("laden.test")
            << s("angelegt");
        // A web-search hit: the searched retailer is recorded, the page lies elsewhere.
        QTest::newRow("websuche: andere domain als die adresse")
            << s("https://www.fremd.test/p/1") << s("laden.test") << s("https://laden.test/p/alt") << nein << false
            << s("fremd.test") << s("bei fremd.test angelegt");
        // A hit without an address is passed over silently and the marker stays, whereas the two
        // rows below, with an address that is not http or https, must report it.
        QTest::newRow("ohne adresse") << QString() << s("laden.test") << QString() << nein << false << QString()
                                      << s("vorher");
        QTest::newRow("ftp-adresse") << s("ftp://laden.test/p/1") << s("laden.test") << QString() << nein << false
                                     << QString() << s("keine Webadresse");
        QTest::newRow("javascript-adresse") << s("javascript:alert(1)") << s("laden.test") << QString() << nein
                                            << false << QString() << s("keine Webadresse");
    }
    void uebernehmen() {
        QFETCH(QString, url);
        QFETCH(QString, domain);
        QFETCH(QString, vorhanden);
        QFETCH(int, antwort);
        QFETCH(bool, frage);
        QFETCH(QString, haendler);
        QFETCH(QString, meldung_enthaelt);

        auto d = dialog();
        // Added after the window was built, so the duplicate is found only if the window asks the
        // store at the time of the action and not from what it loaded at the start.
        if (!vorhanden.isEmpty()) quelle(NUMMER, vorhanden);
        const int vorher = quellen(NUMMER);
        const marktlauf::Treffer h = fund(url, domain);
        waehlen(*d, h);
        // Set after the selection, as the last step that touches the status, so any other text
        // found later comes from the action itself.
        d->_melden(s("vorher"));
        // Queued in every row, even where no question is expected; there it simply stays unused.
        antworten->knopf(QMessageBox::StandardButton(antwort));

        d->treffer_uebernehmen();

        QCOMPARE(titel().contains(s("Schon vorhanden")), frage);
        if (frage) {
            const auto& g = antworten->gefragt().front();
            QCOMPARE(g.text, s("Für A-100 gibt es bereits eine Quelle bei laden.test.\n\nTrotzdem eine weitere anlegen?"));
        }
        QVERIFY2(d->status->text().contains(meldung_enthaelt), qPrintable(d->status->text()));
        // An empty retailer means the action ended early. Then nothing may have changed: no
        // source, no decision, the counter and the new id still 0, and the hit unmarked.
        if (haendler.isEmpty()) {
            QCOMPARE(quellen(NUMMER), vorher);
            QCOMPARE(entscheidungen(), 0);
            QCOMPARE(d->uebernommen, 0);
            QCOMPARE(d->_neue_quelle, 0);
            QCOMPARE(text_von(h, "entscheidung"), QString());
            return;
        }
        QCOMPARE(quellen(NUMMER), vorher + 1);
        // Read back from the store by the id the window remembers, so this also proves that
        // _neue_quelle points to the row just written.
        const std::optional<db::Zeile> neu = datenbank->artikel(d->_neue_quelle);
        QVERIFY(neu);
        QCOMPARE(db::text_oder(*neu, u"url"), url);
        QCOMPARE(db::text_oder(*neu, u"eigene_nummer"), NUMMER);
        // The new source joins the own article with its master data and profile.
        QCOMPARE(db::text_oder(*neu, u"bezeichnung"), s("Kaffee Hausmarke"));
        QCOMPARE(db::text_oder(*neu, u"bereich"), s("Kaffee"));
        QCOMPARE(db::text_oder(*neu, u"browserprofil"), s("Einkauf"));
        // The decision is filed under the domain of the address, not the one recorded in the hit.
        // In the web-search row the key is fremd.test although the hit says laden.test; the count
        // of 1 below rules out a second entry under laden.test.
        QCOMPARE(entscheidung(NUMMER, haendler, url), s("bestaetigt"));
        QCOMPARE(entscheidungen(), 1);
        QCOMPARE(d->uebernommen, 1);
        // Besides the store, the record in memory is marked too, so the list knows of the
        // confirmation without a new query.
        QCOMPARE(text_von(h, "entscheidung"), s("bestaetigt"));
        // The hit stays in the list, and the status names the own article.
        QCOMPARE(d->alle_treffer.size(), std::size_t(1));
        QVERIFY2(d->status->text().startsWith(s("Artikel A-100 „Kaffee Hausmarke“: ")), qPrintable(d->status->text()));
    }

    // No article is created by dialog(false), so the table has to stay completely empty rather
    // than merely unchanged.
    void uebernehmen_ohne_artikel_geschieht_nichts() {
        auto d = dialog(false);
        const marktlauf::Treffer h = fund(s("https://www.laden.test/p/1"), s("laden.test"));
        waehlen(*d, h);
        d->treffer_uebernehmen();
        QCOMPARE(std::get<qint64>(datenbank->con.wert(u"SELECT COUNT(*) FROM artikel")), 0);
        QCOMPARE(entscheidungen(), 0);
        QCOMPARE(d->uebernommen, 0);
    }

    // The first call finds only the source at eigen.test and asks nothing. It adds laden.test, so
    // the second call has to ask. With No the total stays at 2 sources, the first one and the one
    // taken over, and the counter at 1.
    void zweimal_uebernehmen_fragt_beim_zweiten_mal() {
        auto d = dialog();
        const marktlauf::Treffer h = fund(s("https://www.laden.test/p/1"), s("laden.test"));
        waehlen(*d, h);
        d->treffer_uebernehmen();
        QVERIFY(antworten->gefragt().isEmpty());
        waehlen(*d, h);
        d->treffer_uebernehmen();  // unanswered: No
        QCOMPARE(titel(), QStringList{s("Schon vorhanden")});
        QCOMPARE(quellen(NUMMER), 2);
        QCOMPARE(d->uebernommen, 1);
    }

    // The field list: the retailer's shop template, else the layout of a set-up source there,
    // else the single price field; the message says which.
    void vorlage_data() {
        QTest::addColumn<bool>("shopvorlage");
        QTest::addColumn<bool>("eingerichtete_quelle");
        QTest::addColumn<QStringList>("felder");
        QTest::addColumn<QString>("farbe");

        // Both origins are present here with different second fields. Getting "Grundpreis" and not
        // "Streichpreis" proves that the shop template goes before the layout of an existing
        // source.
        QTest::newRow("shop-vorlage") << true << true << QStringList{s("Preis"), s("Grundpreis")} << s("gut");
        QTest::newRow("aufbau einer quelle") << false << true << QStringList{s("Preis"), s("Streichpreis")} << s("gut");
        QTest::newRow("keine") << false << false << QStringList{s("Preis")} << s("warnung");
    }
    void vorlage() {
        QFETCH(bool, shopvorlage);
        QFETCH(bool, eingerichtete_quelle);
        QFETCH(QStringList, felder);
        QFETCH(QString, farbe);

        const QString domain = s("laden.test");
        if (shopvorlage) {
            basis::Json liste = basis::Json::array();
            liste.push_back({{"name", "Preis"}, {"selektor", ".preis"}, {"ist_preis", true}});
            liste.push_back({{"name", "Grundpreis"}, {"selektor", ".grund"}, {"ist_preis", false}});
            datenbank->vorlage_speichern(domain, liste);
        }
        // The source belongs to another number, B-7, so its layout can be reused for A-100 while
        // the duplicate question, which looks only at the sources of A-100, does not come.
        if (eingerichtete_quelle) {
            db::Datenbank::NeuerArtikel andere;
            andere.eigene_nummer = s("B-7");
            andere.bezeichnung = s("Tee");
            andere.url = s("https://www.laden.test/p/tee");
            andere.felder = basis::Json::array();
            andere.felder.push_back({{"name", "Preis"}, {"selektor", ".p"}, {"ist_preis", true}});
            andere.felder.push_back({{"name", "Streichpreis"}, {"selektor", ".alt"}, {"ist_preis", false}});
            datenbank->artikel_anlegen(andere);
        }
        auto d = dialog();
        waehlen(*d, fund(s("https://www.laden.test/p/1"), domain));
        d->treffer_uebernehmen();

        QVERIFY(d->_neue_quelle > 0);
        QStringList namen = feldnamen(d->_neue_quelle);
        namen.removeAll(db::PRODUKTBILD_NAME);  // every field list holds it
        QCOMPARE(namen, felder);
        QVERIFY(d->status->styleSheet().contains(d->_farbe_fuer(farbe)));
        // The message speaks of a template taken over only in the two green cases; with the single
        // price field it has to be the warning colour and a different text.
        QCOMPARE(d->status->text().contains(s("Vorlage wurde übernommen")), farbe == s("gut"));
    }

    // Source and decision stand or fall together: a failing decision takes the source back.
    void speicherfehler_rollt_beides_zurueck_data() {
        QTest::addColumn<bool>("neuer_artikel");
        QTest::newRow("als quelle") << false;
        QTest::newRow("als neuer artikel") << true;
    }
    void speicherfehler_rollt_beides_zurueck() {
        QFETCH(bool, neuer_artikel);
        auto d = dialog();
        // RAISE(ABORT) undoes only the failing statement; SQLite keeps the transaction and the
        // rows inserted earlier in it. The source therefore disappears only if the action itself
        // rolls back.
        datenbank->con.ausfuehren(
            u"CREATE TRIGGER kaputt BEFORE INSERT ON match_entscheidung BEGIN SELECT RAISE(ABORT, 'voll'); END");
        // Creating a trigger is part of a transaction in SQLite. Without this commit the rollback
        // under test could remove the trigger as well.
        datenbank->con.commit();
        const qint64 vorher = std::get<qint64>(datenbank->con.wert(u"SELECT COUNT(*) FROM artikel"));
        // The fields are counted separately, since a source also brings rows in this table and
        // they must go with it.
        const qint64 felder_vorher = std::get<qint64>(datenbank->con.wert(u"SELECT COUNT(*) FROM feld"));
        const marktlauf::Treffer h = fund(s("https://www.laden.test/p/1"), s("laden.test"));
        waehlen(*d, h);
        d->_melden(s("vorher"));
        // Read only by the row that makes a new article, which asks for a number first; taking
        // over as a source asks for no text.
        antworten->text(s("N-5"));
        QVERIFY_THROWS_EXCEPTION(std::exception, neuer_artikel ? d->als_neuen_artikel() : d->treffer_uebernehmen());
        // Equal counts alone would not be enough: a transaction left open would swallow or mix in
        // later writes on the same connection.
        QVERIFY(!datenbank->con.in_transaktion());
        QCOMPARE(std::get<qint64>(datenbank->con.wert(u"SELECT COUNT(*) FROM artikel")), vorher);
        QCOMPARE(std::get<qint64>(datenbank->con.wert(u"SELECT COUNT(*) FROM feld")), felder_vorher);
        QCOMPARE(entscheidungen(), 0);
        QCOMPARE(d->uebernommen, 0);
        // The marks in memory must follow the store, so neither the hit, the counter nor the
        // status may claim a success.
        QCOMPARE(text_von(h, "entscheidung"), QString());
        QCOMPARE(d->status->text(), s("vorher"));
    }

    // ---- New own article --------------------------------------------------------------------

    void neuer_artikel_data() {
        QTest::addColumn<bool>("mit_artikel");
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<QString>("vorhanden");    // a source of the number N-5 beforehand
        QTest::addColumn<int>("antwort");          // answer to "Schon vorhanden"
        QTest::addColumn<QString>("nummer");       // the number the source is made under, empty: none
        QTest::addColumn<bool>("frage");

        const int ja = QMessageBox::Yes, nein = QMessageBox::No;
        QTest::newRow("abgebrochen") << true << ABBRUCH << QString() << nein << QString() << false;
        // Only blanks count as no number once trimmed, with the same result as cancelling.
        QTest::newRow("leer") << true << s("   ") << QString() << nein << QString() << false;
        QTest::newRow("neue nummer, getrimmt") << true << s("  N-5 \t") << QString() << nein << s("N-5") << false;
        QTest::newRow("ohne artikel im fenster") << false << s("N-5") << QString() << nein << s("N-5") << false;
        // Typed in lower case although the store has "N-5". The source must still join the
        // existing number, so the count for "N-5" goes from 1 to 2. Its source is at markt.test,
        // so no question follows.
        QTest::newRow("vergeben, andere domain") << true << s("n-5") << s("https://markt.test/p/x") << nein << s("n-5")
                                                 << false;
        QTest::newRow("vergeben, gleiche domain, nein")
            << true << s("N-5") << s("https://laden.test/p/x") << nein << QString() << true;
        QTest::newRow("vergeben, gleiche domain, ja")
            << true << s("N-5") << s("https://laden.test/p/x") << ja << s("N-5") << true;
    }
    void neuer_artikel() {
        QFETCH(bool, mit_artikel);
        QFETCH(QString, eingabe);
        QFETCH(QString, vorhanden);
        QFETCH(int, antwort);
        QFETCH(QString, nummer);
        QFETCH(bool, frage);

        auto d = dialog(mit_artikel);
        // Named "Bestand" so that the name of the new source tells whether it came from the
        // existing article or from the title of the hit.
        if (!vorhanden.isEmpty()) quelle(s("N-5"), vorhanden, s("Bestand"));
        const int vorher = quellen(s("N-5"));
        // Long enough to reach both cuts: the question shows 70 characters, six repeats of 11 and
        // "Röst"; the stored name takes 160, fourteen repeats and "Röstka".
        const QString langer_titel = QString(s("Röstkaffee ")).repeated(20);  // 220 characters
        const marktlauf::Treffer h = fund(s("https://www.laden.test/p/1"), s("laden.test"), langer_titel);
        waehlen(*d, h);
        d->_melden(s("vorher"));
        // std::nullopt plays the cancelled input box, which is different from confirming an empty
        // text.
        antworten->text(eingabe == ABBRUCH ? std::nullopt : std::optional<QString>(eingabe));
        antworten->knopf(QMessageBox::StandardButton(antwort));

        d->als_neuen_artikel();

        // The number is asked for in every row and before any duplicate question, so it is always
        // the first entry.
        const auto& eingabe_frage = antworten->gefragt().front();
        QCOMPARE(eingabe_frage.art, s("eingabe"));
        QCOMPARE(eingabe_frage.titel, s("Als neuen Artikel anlegen"));
        QCOMPARE(eingabe_frage.vorgabe, s("RW-1"));
        QVERIFY(eingabe_frage.text.contains(s("\n   ") + langer_titel.left(70) + s("\n   bei laden.test\n")));
        QCOMPARE(titel().contains(s("Schon vorhanden")), frage);

        if (nummer.isEmpty()) {
            QCOMPARE(quellen(s("N-5")), vorher);
            QCOMPARE(entscheidungen(), 0);
            QCOMPARE(d->uebernommen, 0);
            QCOMPARE(d->status->text(), s("vorher"));
            return;
        }
        QCOMPARE(quellen(s("N-5")), vorher + 1);
        const std::optional<db::Zeile> neu = datenbank->artikel(d->_neue_quelle);
        QVERIFY(neu);
        QCOMPARE(db::text_oder(*neu, u"url"), s("https://www.laden.test/p/1"));
        // Compared without regard to case, because for "n-5" the test leaves open which of the two
        // spellings the new source carries.
        QCOMPARE(db::text_oder(*neu, u"eigene_nummer").toLower(), nummer.toLower());
        // A number that exists takes that article's master data; a new one the hit's.
        QCOMPARE(db::text_oder(*neu, u"bezeichnung"), vorhanden.isEmpty() ? langer_titel.left(160).trimmed() : s("Bestand"));
        // Checked only for a new number: the existing article was made by quelle(), which sets
        // neither of these two values.
        if (vorhanden.isEmpty()) {
            QCOMPARE(db::text_oder(*neu, u"hersteller_nr"), s("RW-1"));
            QCOMPARE(db::text_oder(*neu, u"ean"), s("4000000000017"));
        }
        QCOMPARE(entscheidung(nummer, s("laden.test"), s("https://www.laden.test/p/1")), s("bestaetigt"));
        QCOMPARE(d->uebernommen, 1);
        QCOMPARE(text_von(h, "entscheidung"), s("bestaetigt"));
        // Names the number as it was typed and trimmed. No template is stored in this test, and
        // the source that quelle() makes at laden.test has no field list of its own, so the same
        // text is expected in every row that succeeds.
        QCOMPARE(d->status->text(), t("Artikel {nummer} angelegt. Für {shop} gibt es noch keine Vorlage – den neuen "
                                      "Artikel einmal öffnen und „Felder automatisch erkennen“ drücken.",
                                      {{u"nummer", nummer}, {u"shop", s("laden.test")}}));
    }

    // ---- Rejecting --------------------------------------------------------------------------

    void ablehnen_data() {
        QTest::addColumn<bool>("mit_artikel");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("schluessel");  // domain of the stored decision, empty: none stored

        QTest::newRow("mit artikel") << true << s("https://www.laden.test/p/1") << s("laden.test") << s("laden.test");
        // As when taking over, the domain of the address wins over the recorded one, so confirming
        // and rejecting the same hit use the same key.
        QTest::newRow("websuche: domain der adresse")
            << true << s("https://www.fremd.test/p/1") << s("laden.test") << s("fremd.test");
        QTest::newRow("ohne domain: aus der adresse") << true << s("https://www.laden.test/p/1") << QString()
                                                      << s("laden.test");
        // Without an address the recorded domain is the key, and the decision is stored under an
        // empty address.
        QTest::newRow("ohne adresse") << true << QString() << s("laden.test") << s("laden.test");
        // With neither value, or without an own article as in the next row, there is no key to
        // store under; the hit is only hidden for this round.
        QTest::newRow("weder adresse noch domain") << true << QString() << QString() << QString();
        QTest::newRow("ohne artikel") << false << s("https://www.laden.test/p/1") << s("laden.test") << QString();
    }
    void ablehnen() {
        QFETCH(bool, mit_artikel);
        QFETCH(QString, url);
        QFETCH(QString, domain);
        QFETCH(QString, schluessel);

        auto d = dialog(mit_artikel);
        const marktlauf::Treffer anderer = fund(s("https://www.markt.test/p/2"), s("markt.test"), s("Grüner Tee 100 g"));
        const marktlauf::Treffer h = fund(url, domain);
        // Only the other hit is listed at first; waehlen() appends the second, which gives the
        // same two hits in the same order as the raw list.
        d->alle_treffer = {anderer};
        d->_roh_treffer = {anderer, h};
        waehlen(*d, h);

        d->treffer_ablehnen();

        QCOMPARE(d->alle_treffer, marktlauf::Trefferliste{anderer});
        QCOMPARE(d->_abgelehnte, marktlauf::Trefferliste{h});
        // The raw list keeps the rejected hit; it leaves only the shown list and is noted in
        // _abgelehnte.
        QCOMPARE(d->_roh_treffer.size(), std::size_t(2));
        // Nothing may be selected afterwards. Otherwise the row that moved up would be selected
        // and a repeated call would reject a hit nobody chose.
        QVERIFY(!d->_gewaehlter_treffer());
        QVERIFY(d->tabelle->selectedRanges().isEmpty());
        QVERIFY(d->status->styleSheet().contains(d->_farbe_fuer(s("neutral"))));
        if (schluessel.isEmpty()) {
            QCOMPARE(entscheidungen(), 0);
            QCOMPARE(d->status->text(), t("Für diese Suchrunde ausgeblendet."));
            return;
        }
        QCOMPARE(entscheidungen(), 1);
        QCOMPARE(entscheidung(NUMMER, schluessel, url), s("abgelehnt"));
        QCOMPARE(d->status->text(), t("Gemerkt – dieser Treffer wird für diesen Artikel nicht wieder vorgeschlagen."));
    }

    // Look-alikes of rejected hits sink to 30 points with the reason once, confirmed ones keep
    // theirs; the shared records themselves change, and the list is sorted anew.
    void ablehnen_drueckt_aehnliche() {
        auto d = dialog();
        // The same title for four hits makes them look alike; only the retailer, the points and
        // the mark differ.
        const QString titel = s("Röstwerk Kaffee Crema ganze Bohne 1 kg");
        const marktlauf::Treffer a = fund(s("https://www.a.test/p/1"), s("a.test"), titel, 90);
        const marktlauf::Treffer b = fund(s("https://www.b.test/p/1"), s("b.test"), titel, 85);
        const marktlauf::Treffer c = fund(s("https://www.c.test/p/1"), s("c.test"), titel, 80);
        const marktlauf::Treffer bestaetigt = fund(s("https://www.e.test/p/1"), s("e.test"), titel, 70);
        (*bestaetigt)["entscheidung"] = "bestaetigt";
        // Its 40 points lie below c's 80 but above the 30 that c sinks to, so c has to move from
        // before this hit to behind it, which shows that the list was sorted again.
        const marktlauf::Treffer anders = fund(s("https://www.f.test/p/1"), s("f.test"), s("Grüner Tee lose 100 g"), 40);
        d->alle_treffer = {a, b, c, bestaetigt, anders};
        d->_roh_treffer = d->alle_treffer;

        waehlen(*d, a);
        d->treffer_ablehnen();
        waehlen(*d, b);
        d->treffer_ablehnen();

        // Traced: a and b are gone, the confirmed hit keeps 70, the tea keeps 40 and c falls from
        // 80 to 30, which gives exactly this order.
        QCOMPARE(d->alle_treffer, (marktlauf::Trefferliste{bestaetigt, anders, c}));
        QCOMPARE((*c)["punkte"].get<int>(), 30);
        // c resembles both rejected hits, so the marking can reach it twice; the reason must still
        // be listed once.
        int gruende = 0;
        for (const auto& g : (*c)["gruende"])
            if (g == "ähnelt einem abgelehnten Treffer") ++gruende;
        QCOMPARE(gruende, 1);
        // No such helper key may remain on the record after the action.
        QVERIFY(!c->contains("_stelle_vor_ablehnung"));
        QCOMPARE((*bestaetigt)["punkte"].get<int>(), 70);
        QCOMPARE((*anders)["punkte"].get<int>(), 40);
        // The raw list holds the same records, so it sees the marks too.
        QCOMPARE((*d->_roh_treffer[2])["punkte"].get<int>(), 30);
        // Only the two rejections are stored. That c sank is a matter of the list and leaves no
        // decision behind.
        QCOMPARE(entscheidungen(), 2);
    }

    void nochmals_ablehnen_ersetzt_die_entscheidung() {
        auto d = dialog();
        const QString url = s("https://www.laden.test/p/1");
        // An earlier confirmation under the same number, domain and address. The rejection has to
        // overwrite it, so the count stays at 1 instead of growing to 2.
        datenbank->match_merken(NUMMER, s("laden.test"), url, s("bestaetigt"), s("alt"), 10);
        waehlen(*d, fund(url, s("laden.test")));
        d->treffer_ablehnen();
        QCOMPARE(entscheidungen(), 1);
        QCOMPARE(entscheidung(NUMMER, s("laden.test"), url), s("abgelehnt"));
    }

    // ---- Opening ----------------------------------------------------------------------------

    void oeffnen_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("geoeffnet");
        QTest::addColumn<bool>("warnung");

        QTest::newRow("https") << s("https://www.laden.test/p/1?farbe=rot") << true << false;
        QTest::newRow("http") << s("http://laden.test/p/1") << true << false;
        // A missing address does nothing at all, while an address with another scheme is refused
        // with a message; hence the separate columns for opening and warning.
        QTest::newRow("leer") << QString() << false << false;
        QTest::newRow("javascript") << s("javascript:alert(1)") << false << true;
        QTest::newRow("file") << s("file:///etc/passwd") << false << true;
    }
    void oeffnen() {
        QFETCH(QString, url);
        QFETCH(bool, geoeffnet);
        QFETCH(bool, warnung);

        // Built without an own article, since opening a page must not depend on one.
        auto d = dialog(false);
        waehlen(*d, fund(url, s("laden.test")));
        d->_melden(s("vorher"));
        d->treffer_oeffnen();
        QCOMPARE(antworten->geoeffnet().size(), geoeffnet ? 1 : 0);
        // Compares the whole address, so the query part "?farbe=rot" of the first row must arrive
        // unchanged.
        if (geoeffnet) QCOMPARE(antworten->geoeffnet().front().toString(), url);
        QCOMPARE(d->status->text() != s("vorher"), warnung);
        QVERIFY(antworten->gefragt().isEmpty());
        QCOMPARE(entscheidungen(), 0);
    }
};

}  // namespace marktvergleich

// Supplies main() for this test program. The class with Q_OBJECT is declared in a .cpp, so the moc
// output has to be included after it, or its meta-object code is missing when linking.
QTEST_MAIN(marktvergleich::TestMarktvergleichUebernehmen)
#include "test_marktvergleich_uebernehmen.moc"
