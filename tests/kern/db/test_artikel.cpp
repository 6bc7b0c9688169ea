// Article sources and their field lists: reads, grouping by own number, creating with the
// group's master data, field-list rewrites that keep readings, reset, delete, the short
// field values, the field layout of a domain and the confirmation of a product basis.

#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/text.h"
#include "db/datenbank.h"
#include "db/zeilen.h"

#include "bib/datenordner.h"
#include "bib/werte.h"

#include <QtTest>

#include <memory>

using basis::Json;
using db::Datenbank;
using db::Wert;

namespace {

// Decodes as UTF-8 so that literals with umlauts or typographic quotes, such as "Ärger" or the
// expected error text, compare equal to what the store returns.
QString s(const char* t) { return QString::fromUtf8(t); }
// JSON written with single quotes, for readable literals.
QString q(const char* t) { return s(t).replace(u'\'', u'"'); }

// Leaves out selektor_alt on purpose of the tests below: a missing key makes felder_ersetzen take
// over stored alternatives, while an explicit empty list clears them.
Json feld(const char* name, const char* selektor, bool preis = false) {
    return Json{{"name", name}, {"selektor", selektor}, {"ist_preis", preis}};
}

}  // namespace

// Qt Test calls init and cleanup around each test function and each data row, so a test starts
// with an empty database and can count rows in whole tables. A test that needs several sources has
// to create them itself.
class TestArtikel : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Declared after ordner, so it is also destroyed before it: the database file lies in that
    // folder and has to be closed first.
    std::unique_ptr<Datenbank> db;

    // A null felder, the default here, asks for the default field list (Preis, then Produktbild);
    // an array is taken as the list itself. The title is fixed to "Artikel", so a test that looks
    // at inherited titles fills a NeuerArtikel of its own.
    qint64 anlegen(const QString& nummer, const QString& url = s("https://shop.de/p"), Json felder = nullptr) {
        Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = nummer;
        neu.bezeichnung = s("Artikel");
        neu.url = url;
        neu.felder = std::move(felder);
        return db->artikel_anlegen(neu);
    }
    // The id must belong to a stored source, because the result of artikel is dereferenced without
    // a check. Reading goes through the test's own connection and so also sees writes that are not
    // committed yet.
    Wert spalte(qint64 id, const char* name) { return (*db->artikel(id))[name]; }
    // name|selektor|selektor_alt|ist_preis|letzter_wert|letzter_status per field, in order.
    QStringList feldbild(qint64 id) {
        // The reading goes through beschreibung, which puts text in quotes and writes NULL for a
        // missing value. "Preis|.p||1|NULL|neu" is therefore a field never read, while '1,50' in
        // the fifth place is a stored text.
        QStringList bild;
        for (const db::Zeile& f : db->felder(id))
            bild << QStringList{db::als_text(f[u"name"]), db::als_text(f[u"selektor"]), db::als_text(f[u"selektor_alt"]),
                                db::als_text(f[u"ist_preis"]), db::beschreibung(f[u"letzter_wert"]),
                                db::als_text(f[u"letzter_status"])}
                        .join(u'|');
        return bild;
    }
    // Fakes a finished reading by writing the columns directly. The numbers are fixed whatever
    // wert says: lesen(id, "Preis", "3") still stores 1.5 as letzte_zahl. The previous value and
    // number are filled as well, so that a test can see them being cleared. The commit keeps the
    // reading out of a later rollback.
    void lesen(qint64 id, const char* name, const char* wert) {
        db->con.ausfuehren(u"UPDATE feld SET letzter_wert = ?, letzte_zahl = 1.5, vorheriger_wert = 'v', "
                           u"vorherige_zahl = 2, letzter_status = 'ok' WHERE artikel_id = ? AND name = ?",
                           {s(wert), id, s(name)});
        db->con.commit();
    }

private slots:
    // The folder object has to exist first, as the path of the database is taken from it.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<Datenbank>(ordner->datei(s("roaming/test.db")));
    }
    // Runs after a failed check too, since a failing QCOMPARE only returns from the test function.
    // The database goes before the folder that holds its file.
    void cleanup() {
        db.reset();
        ordner.reset();
    }

    // Asking for an id that does not exist is no error: artikel yields an empty result and felder
    // an empty list.
    void leerer_bestand() {
        QCOMPARE(db->anzahl_gruppen(), 0);
        QCOMPARE(db->anzahl_artikel(), 0);
        QVERIFY(db->alle_artikel().empty());
        QVERIFY(db->alle_bereiche().isEmpty());
        QVERIFY(!db->artikel(1));
        QVERIFY(db->felder(1).empty());
    }

    // One key for own numbers: blanks at the ends and full case folding.
    void gruppierung_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("gleich");
        QTest::newRow("Leerzeichen und Gross") << s(" ab-1 ") << s("AB-1") << true;
        QTest::newRow("Umlaut") << s("Ärger") << s("ärger") << true;
        // The no-break space counts as a blank at the end just like the tab, so both forms reduce
        // to "x1".
        QTest::newRow("Tab und geschuetztes Leerzeichen") << s("x1\t") << s("\u00a0x1") << true;
        // Only blanks at the ends are dropped; one inside the number keeps "a 1" and "a1" apart.
        QTest::newRow("Leerzeichen innen") << s("a 1") << s("a1") << false;
        QTest::newRow("andere Nummer") << s("A1") << s("A2") << false;
    }
    void gruppierung() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, gleich);
        const qint64 id_a = anlegen(a);
        // Created directly: artikel_anlegen trims, the grouping must hold for any stored form.
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES (?, 'u')", {b});
        // Has to be read straight after the insert, because another insert on this connection
        // would change the last id.
        const qint64 id_b = db->con.letzte_id();
        db->con.commit();
        QCOMPARE(db->anzahl_artikel(), 2);
        QCOMPARE(db->anzahl_gruppen(), gleich ? 1 : 2);
        QCOMPARE(db->quellen_der_nummer(b).size(), gleich ? 2u : 1u);
        // Holds in both cases: the first source is either alone in its group or the earlier of the
        // two.
        QCOMPARE(db::als_ganz(db->quellen_der_nummer(a).front()[u"id"]), id_a);
        // With the source itself excluded, a hit can only be the other one, so a result exists
        // exactly when both numbers share a group. The next check asks the same from the other
        // side.
        QCOMPARE(db->artikel_nach_nummer(a, id_a).has_value(), gleich);
        QCOMPARE(db->artikel_nach_nummer(b, id_b).has_value(), gleich);
    }

    void nummer_abfragen() {
        const qint64 a1 = anlegen(s("A"));
        // "a" falls into the group of "A", which gives that group two sources while "B" has one.
        const qint64 a2 = anlegen(s("a"));
        const qint64 b = anlegen(s("B"));
        // Neither a null nor an empty number matches a source; blank numbers do not form a group
        // that can be looked up.
        QVERIFY(!db->artikel_nach_nummer(QString()));
        QVERIFY(db->quellen_der_nummer(s("")).empty());
        // Only source of its group excluded: nothing left.
        QVERIFY(!db->artikel_nach_nummer(s("b"), b));
        // An excluded id of 0 excludes nothing here, so the only source of "B" is found again.
        QVERIFY(db->artikel_nach_nummer(s("b"), 0));
        // Excluding a source of another group leaves the whole group.
        const auto quellen = db->quellen_der_nummer(s(" A "), b);
        QCOMPARE(quellen.size(), 2u);
        QCOMPARE(db::als_ganz(quellen[0][u"id"]), a1);
        QCOMPARE(db::als_ganz(quellen[1][u"id"]), a2);
        // Leaving out a1 keeps a2, the other source of the same group.
        QCOMPARE(db->quellen_der_nummer(s("A"), a1).size(), 1u);
    }

    void reihenfolge_und_bereiche() {
        const qint64 z = anlegen(s("z"), s("https://b.de"));
        const qint64 a_gross = anlegen(s("A"), s("https://B.de"));
        const qint64 a_klein = anlegen(s("a"), s("https://a.de"));
        const qint64 vorn = anlegen(s("zz"));
        // The leading blank in " Obst" is stored as given, because artikel_aktualisieren does not
        // trim. The area lists below depend on that.
        db->artikel_aktualisieren(vorn, {{s("sortierung"), qint64(-1)}, {s("bereich"), s(" Obst")}});
        db->artikel_aktualisieren(z, {{s("bereich"), s("Obst")}});
        db->artikel_aktualisieren(a_gross, {{s("bereich"), s("obst")}});
        db->artikel_aktualisieren(a_klein, {{s("bereich"), s("")}});
        QList<qint64> ids;
        for (const db::Zeile& r : db->alle_artikel()) ids << *db::als_ganz(r[u"id"]);
        // vorn has the last number, "zz", but its sortierung of -1 puts it in front of the rest.
        // a_klein comes before a_gross although it shares the number key and was created later, so
        // the order of creation does not settle that tie.
        QCOMPARE(ids, (QList<qint64>{vorn, a_klein, a_gross, z}));
        // Areas are told apart by their exact text, so three spellings give three entries, ordered
        // by character code: blank, then "O", then "o". The empty area of a_klein is left out.
        // That "obst" is still there also shows that changing a_klein did not touch the other
        // source of its group.
        QCOMPARE(db->alle_bereiche(), (QStringList{s(" Obst"), s("Obst"), s("obst")}));
    }

    void wert_mit_standard() {
        const qint64 id = anlegen(s("A"));
        // Not committed, which is enough here: the row is read back over the same connection.
        db->con.ausfuehren(u"UPDATE artikel SET marke = NULL WHERE id = ?", {id});
        const db::Zeile zeile = *db->artikel(id);
        // The fallback applies to a missing column and to NULL, but not to a stored empty text or
        // a stored 0: ean stays "" and geaendert stays 0 instead of becoming 5. Without a
        // fallback, NULL stays an empty Wert.
        QCOMPARE(db::wert_oder(zeile, u"gibt_es_nicht", s("x")), Wert(s("x")));
        QCOMPARE(db::wert_oder(zeile, u"ean", s("x")), Wert(s("")));
        QCOMPARE(db::wert_oder(zeile, u"marke", s("x")), Wert(s("x")));
        QCOMPARE(db::wert_oder(zeile, u"marke"), Wert());
        QCOMPARE(db::wert_oder(zeile, u"geaendert", qint64(5)), Wert(qint64(0)));
        QCOMPARE(db::text_oder(zeile, u"gibt_es_nicht", s("d")), s("d"));
        QCOMPARE(db::ganz_oder(zeile, u"aktiv", 7), 1);
    }

    // Creating cleans up its input, unlike artikel_aktualisieren, which stores text as it comes.
    // The note is the exception among the texts set here: its outer blanks are kept.
    void anlegen_normalisiert() {
        Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s(" \tN-1\n");
        neu.bezeichnung = s("  Apfel ");
        neu.url = s(" https://shop.de/apfel ");
        neu.bereich = s(" Obst ");
        neu.browserprofil = s("");
        neu.notiz = s("  bleibt  ");
        neu.ean = s(" 4001 ");
        // A factor of 0 is replaced by 1, whereas a tax rate of 0 is a real rate and stays 0. Only
        // a missing rate, tested with the second source below, becomes 19.
        neu.faktor = 0.0;
        neu.mwst_satz = 0.0;
        // The spelling counts: "Netto" is not recognised and falls back to "brutto", while "netto"
        // in lower case is kept, as the group test further down shows. The empty source basis
        // becomes "auto".
        neu.vk_preisbasis = s("Netto");
        neu.quell_preisbasis = s("");
        neu.wichtig = true;
        neu.eigener_preis = 2.5;
        const qint64 id = db->artikel_anlegen(neu);
        QCOMPARE(spalte(id, "eigene_nummer"), Wert(s("N-1")));
        QCOMPARE(spalte(id, "bezeichnung"), Wert(s("Apfel")));
        QCOMPARE(spalte(id, "url"), Wert(s("https://shop.de/apfel")));
        QCOMPARE(spalte(id, "bereich"), Wert(s("Obst")));
        QCOMPARE(spalte(id, "browserprofil"), Wert(s("Standard")));
        QCOMPARE(spalte(id, "notiz"), Wert(s("  bleibt  ")));
        QCOMPARE(spalte(id, "ean"), Wert(s("4001")));
        QCOMPARE(spalte(id, "marke"), Wert(s("")));
        QCOMPARE(spalte(id, "faktor"), Wert(1.0));
        QCOMPARE(spalte(id, "mwst_satz"), Wert(0.0));
        QCOMPARE(spalte(id, "vk_preisbasis"), Wert(s("brutto")));
        QCOMPARE(spalte(id, "quell_preisbasis"), Wert(s("auto")));
        QCOMPARE(spalte(id, "wichtig"), Wert(qint64(1)));
        QCOMPARE(spalte(id, "eigener_preis"), Wert(2.5));
        QCOMPARE(spalte(id, "letzter_status"), Wert(s("neu")));
        QCOMPARE(spalte(id, "mwst_auto"), Wert(qint64(1)));
        QCOMPARE(spalte(id, "letzte_aktionsart"), Wert(s("regulaer")));
        // Default field list: the price field, then the image field.
        QCOMPARE(feldbild(id), (QStringList{s("Preis|||1|NULL|neu"), s("Produktbild|@image|[]|0|NULL|neu")}));
        // artikel_anlegen commits on its own, so no transaction may be left open for the caller.
        QVERIFY(!db->con.in_transaktion());

        // A new number is needed here. Under "N-1" the second source would join the existing group
        // and take over its tax rate of 0, and the default of 19 would not show.
        neu.eigene_nummer = s("N-2");
        neu.mwst_satz = Wert();
        // A number given as text is converted, with a point as decimal sign: "0.5" is stored as
        // 0.5.
        neu.faktor = s("0.5");
        const qint64 zwei = db->artikel_anlegen(neu);
        QCOMPARE(spalte(zwei, "mwst_satz"), Wert(19.0));
        QCOMPARE(spalte(zwei, "faktor"), Wert(0.5));
    }

    void anlegen_ungueltige_zahl_schreibt_nichts_data() {
        // Chooses which of the two numbers gets the unreadable text "zwei"; the other keeps its
        // default.
        QTest::addColumn<bool>("faktor");
        QTest::newRow("Faktor") << true;
        QTest::newRow("MwSt") << false;
    }
    void anlegen_ungueltige_zahl_schreibt_nichts() {
        QFETCH(bool, faktor);
        Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("X");
        neu.url = s("u");
        (faktor ? neu.faktor : neu.mwst_satz) = s("zwei");
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, db->artikel_anlegen(neu));
        // Commits on purpose after the failure: if the failed call had left an insert pending,
        // this would make it durable and the count would be 1.
        db->con.commit();
        QCOMPARE(db->anzahl_artikel(), 0);
    }

    // A source's address is a web page: one without a scheme is kept as typed (the run
    // reads it as https), one with another scheme is refused on creating and on changing.
    void adresse_beim_speichern_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("erlaubt");
        QTest::newRow("ohne Schema") << s("www.shop.de/p/1") << true;
        // The part before the colon looks like a scheme but is a host followed by a port, so the
        // address has to pass.
        QTest::newRow("Host mit Port") << s("shop.de:8443/p") << true;
        QTest::newRow("https gross") << s("HTTPS://www.shop.de/p") << true;
        QTest::newRow("http") << s("http://www.shop.de/p") << true;
        QTest::newRow("Datei") << s("file:///etc/passwd") << false;
        // Neither the leading blank nor the capitals may hide the scheme from the check.
        QTest::newRow("Datei gross") << s(" FILE:///x") << false;
        QTest::newRow("eigenes Schema") << s("kelvarotest://x") << false;
        QTest::newRow("Skript") << s("javascript:alert(1)") << false;
        // The right scheme alone is not enough; an address without a host is refused as well.
        QTest::newRow("ohne Host") << s("https:///pfad") << false;
    }
    void adresse_beim_speichern() {
        QFETCH(QString, url);
        QFETCH(bool, erlaubt);
        // This source takes the changes and "B" is the one to be created, so each row tests both
        // ways of storing an address.
        const qint64 alt = anlegen(s("A"), s("https://shop.de/alt"));
        if (erlaubt) {
            const qint64 id = anlegen(s("B"), url);
            // Creating stores the trimmed address, changing stores the text as given; hence the
            // two different expected values.
            QCOMPARE(spalte(id, "url"), Wert(basis::trimmen(url)));
            db->artikel_aktualisieren(alt, {{s("url"), url}});
            QCOMPARE(spalte(alt, "url"), Wert(url));
            return;
        }
        try {
            anlegen(s("B"), url);
            QFAIL("stored");
        } catch (const basis::Eingabefehler& f) {
            QCOMPARE(f.meldung(), s("Die Adresse „%1“ ist keine Webadresse. Erlaubt sind nur http- und https-Adressen.")
                                      .arg(basis::trimmen(url)));
        }
        // A harmless title is sent along with the refused address. The change has to fail as a
        // whole, so after the commit below both address and title must still be the old ones.
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler,
                                 db->artikel_aktualisieren(alt, {{s("url"), url}, {s("bezeichnung"), s("neu")}}));
        db->con.commit();
        QCOMPARE(db->anzahl_artikel(), 1);
        QCOMPARE(spalte(alt, "url"), Wert(s("https://shop.de/alt")));
        QCOMPARE(spalte(alt, "bezeichnung"), Wert(s("Artikel")));
    }

    // A failing field list leaves no source behind, even after a later commit.
    void anlegen_mit_kaputter_feldliste_bleibt_ungeschehen() {
        // The first entry is valid and only the second lacks a name, so a list that is wrong
        // further on must also take the source itself down with it.
        Json liste = Json::array({feld("Preis", ".p", true), Json{{"selektor", ".x"}}});
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, anlegen(s("X"), s("u"), liste));
        // No lock stays behind: a second connection writes at once.
        QVERIFY(!db->con.in_transaktion());
        {
            db::Optionen o;
            // Keeps the wait for a lock short, so that a lock left behind shows up quickly as a
            // failed write.
            o.wartezeit_ms = 100;
            db::Verbindung andere(db->con.pfad(), o);
            andere.ausfuehren(u"INSERT INTO einstellungen (schluessel, wert) VALUES ('zweite', '1')");
            andere.commit();
        }
        // This call commits on its own; an insert still pending from the failed creation would
        // become durable with it, and the two counts below would show it.
        db->einstellung_setzen(s("irgendwas"), s("1"));
        QCOMPARE(db->anzahl_artikel(), 0);
        QCOMPARE(db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM feld")), 0);
    }

    void anlegen_in_bestehender_gruppe() {
        Datenbank::NeuerArtikel erst;
        // Sets values that differ from those of the second source, so each check below tells
        // whether the group's value or the caller's was stored. Only the image address is left
        // empty, for the case where the group has nothing to pass on.
        erst.eigene_nummer = s("G-1");
        erst.bezeichnung = s("Gruppe");
        erst.url = s("https://a.de");
        erst.bereich = s("Obst");
        erst.eigener_preis = 3.0;
        erst.vk_preisbasis = s("netto");
        erst.mwst_satz = 7.0;
        erst.notiz = s("N");
        erst.ean = s("E");
        erst.marke = s("M");
        erst.hersteller_nr = s("H");
        erst.inhalt = s("500 g");
        erst.wichtig = true;
        erst.bild_url = s("");
        db->artikel_anlegen(erst);

        Datenbank::NeuerArtikel zweit;
        // Joins "G-1" after trimming and case folding. The group supplies the master data but not
        // the spelling of the number: the row stores "g-1", the caller's own text without the
        // blanks.
        zweit.eigene_nummer = s("  g-1 ");
        zweit.bezeichnung = s("anders");
        zweit.url = s("https://b.de");
        zweit.bereich = s("Gemüse");
        zweit.eigener_preis = 9.0;
        zweit.mwst_satz = 19.0;
        zweit.bild_url = s("https://b.de/bild.jpg");
        // The factor and the price basis of the source describe this one shop page, so they are
        // not taken from the group.
        zweit.faktor = 0.5;
        zweit.quell_preisbasis = s("netto");
        const qint64 id = db->artikel_anlegen(zweit);
        QCOMPARE(spalte(id, "eigene_nummer"), Wert(s("g-1")));
        QCOMPARE(spalte(id, "bezeichnung"), Wert(s("Gruppe")));
        QCOMPARE(spalte(id, "bereich"), Wert(s("Obst")));
        QCOMPARE(spalte(id, "eigener_preis"), Wert(3.0));
        QCOMPARE(spalte(id, "vk_preisbasis"), Wert(s("netto")));
        QCOMPARE(spalte(id, "mwst_satz"), Wert(7.0));
        QCOMPARE(spalte(id, "notiz"), Wert(s("N")));
        QCOMPARE(spalte(id, "ean"), Wert(s("E")));
        QCOMPARE(spalte(id, "marke"), Wert(s("M")));
        QCOMPARE(spalte(id, "hersteller_nr"), Wert(s("H")));
        QCOMPARE(spalte(id, "inhalt"), Wert(s("500 g")));
        QCOMPARE(spalte(id, "wichtig"), Wert(qint64(1)));
        // The group has no image: the caller's stays. Source settings are the caller's.
        QCOMPARE(spalte(id, "bild_url"), Wert(s("https://b.de/bild.jpg")));
        QCOMPARE(spalte(id, "url"), Wert(s("https://b.de")));
        QCOMPARE(spalte(id, "faktor"), Wert(0.5));
        QCOMPARE(spalte(id, "quell_preisbasis"), Wert(s("netto")));

        // Now the group has an image address: it wins over the caller's.
        zweit.bild_url = s("https://c.de/anders.jpg");
        const qint64 drei = db->artikel_anlegen(zweit);
        QCOMPARE(spalte(drei, "bild_url"), Wert(s("https://b.de/bild.jpg")));
    }

    // A reading survives a rewrite only if name and selector are both unchanged. Here Preis keeps
    // both, Marke changes its selector and Titel its name.
    void felder_ersetzen_behaelt_lesungen() {
        const qint64 id = anlegen(s("A"), s("u"),
                                  Json::array({feld("Preis", ".p", true), feld("Marke", ".m"), feld("Titel", ".t")}));
        // Not committed here; the commit inside lesen takes it along.
        db->con.ausfuehren(u"UPDATE feld SET selektor_alt = '[\".q\"]' WHERE name = 'Preis'");
        lesen(id, "Preis", "1,50");
        lesen(id, "Marke", "Acme");
        lesen(id, "Titel", "Apfel");

        // Unchanged list, new order; Preis without alternatives takes over the stored ones,
        // Titel renamed and Marke with a new selector start anew.
        db->felder_ersetzen(id, Json::array({feld("Marke", ".m2"), feld("Preis", ".p", true), feld("Name", ".t")}));
        // Preis moves from first to second place and keeps '1,50' and its status. Marke and Name
        // are back to NULL and "neu". The image field was not in the new list and is added at the
        // end.
        QCOMPARE(feldbild(id), (QStringList{s("Marke|.m2||0|NULL|neu"), s("Preis|.p|[\".q\"]|1|'1,50'|ok"),
                                            s("Name|.t||0|NULL|neu"), s("Produktbild|@image|[]|0|NULL|neu")}));
        // The previous value and number are cleared even for Preis, whose current reading stays;
        // lesen had set them to 'v' and 2.
        for (const db::Zeile& f : db->felder(id)) {
            QCOMPARE(f[u"vorheriger_wert"], Wert());
            QCOMPARE(f[u"vorherige_zahl"], Wert());
        }
        // Index 1 is the new place of Preis, and sortierung holds the same position, counted from
        // 0.
        const db::Zeile preis = db->felder(id)[1];
        QCOMPARE(preis[u"letzte_zahl"], Wert(1.5));
        QCOMPARE(preis[u"sortierung"], Wert(qint64(1)));
    }

    void alternative_selektoren_data() {
        QTest::addColumn<QString>("eintrag");  // JSON of the entry
        QTest::addColumn<QString>("erwartet");
        // A list is stored as JSON text with a blank after the comma and with the umlaut written
        // out, not escaped.
        QTest::newRow("Liste") << q("{'name':'Preis','selektor':'.p','selektor_alt':['.a','.ä']}")
                               << q("['.a', '.ä']");
        // An explicit empty list means that there are no alternatives, so it replaces the stored
        // ones; null, an empty text or a missing key keeps them.
        QTest::newRow("leere Liste") << q("{'name':'Preis','selektor':'.p','selektor_alt':[]}") << s("[]");
        // Uses s instead of q because the value is itself JSON text with escaped quotes inside a
        // JSON string.
        QTest::newRow("Text") << s("{\"name\":\"Preis\",\"selektor\":\".p\",\"selektor_alt\":\"[\\\".z\\\"]\"}")
                              << q("['.z']");
        QTest::newRow("leerer Text uebernimmt") << q("{'name':'Preis','selektor':'.p','selektor_alt':''}")
                                                << q("['.alt']");
        QTest::newRow("null uebernimmt") << q("{'name':'Preis','selektor':'.p','selektor_alt':null}")
                                         << q("['.alt']");
        QTest::newRow("fehlt uebernimmt") << q("{'name':'Preis','selektor':'.p'}") << q("['.alt']");
        // Stored alternatives belong to the old selector. With ".x" in place of ".p" they are
        // dropped, and the column ends up empty instead of holding "[]".
        QTest::newRow("anderer Selektor faengt neu an") << q("{'name':'Preis','selektor':'.x'}") << s("");
        // The image field is recognised by its name, whatever the case and outer blanks. Without
        // the key it gets an empty list here, while the empty text in the next row takes over the
        // stored one.
        QTest::newRow("Bildfeld ohne Schluessel") << q("{'name':' produktBILD ','selektor':''}") << s("[]");
        QTest::newRow("Bildfeld leerer Text uebernimmt")
            << q("{'name':'Produktbild','selektor':'@image','selektor_alt':''}") << q("['.bild']");
    }
    void alternative_selektoren() {
        QFETCH(QString, eintrag);
        QFETCH(QString, erwartet);
        const qint64 id = anlegen(s("A"), s("u"), Json::array({feld("Preis", ".p", true)}));
        // Both stored fields get alternatives of their own, so a value taken over can be told from
        // an empty one and from that of the wrong field.
        db->con.ausfuehren(u"UPDATE feld SET selektor_alt = '[\".alt\"]' WHERE name = 'Preis'");
        db->con.ausfuehren(u"UPDATE feld SET selektor_alt = '[\".bild\"]' WHERE name = 'Produktbild'");
        db->con.commit();
        const Json e = basis::json_lesen(eintrag.toStdString());
        db->felder_ersetzen(id, Json::array({e}));
        const auto zeilen = db->felder(id);
        // felder_ersetzen adds an image field to a list without one, so a price entry yields two
        // rows and the one not reading "@image" is wanted. An image entry yields only the image
        // field; the search then finds nothing and the first row is used.
        const auto treffer = std::find_if(zeilen.begin(), zeilen.end(),
                                          [&](const db::Zeile& z) { return db::als_text(z[u"selektor"]) != u"@image"; });
        const db::Zeile& z = (treffer != zeilen.end()) ? *treffer : zeilen.front();
        QCOMPARE(db::als_text(z[u"selektor_alt"]), erwartet);
    }

    void bildfeld_und_leere_listen() {
        const qint64 id = anlegen(s("A"));
        // The given image entry keeps its place at the front, but its content is normalised: the
        // name becomes "Produktbild", the selector "@image", and the price mark of 1 is reset to
        // 0. No second image field is added.
        db->felder_ersetzen(id, Json::array({Json{{"name", " produktbild "}, {"selektor", ""}, {"ist_preis", 1}},
                                             feld("Preis", ".p", true)}));
        QCOMPARE(feldbild(id), (QStringList{s("Produktbild|@image|[]|0|NULL|neu"), s("Preis|.p||1|NULL|neu")}));
        db->felder_ersetzen(id, Json::array());
        QCOMPARE(feldbild(id), (QStringList{s("Produktbild|@image|[]|0|NULL|neu")}));
        // Brings the list back to two fields, so that the next two updates can be seen to keep or
        // to shorten it.
        db->felder_ersetzen(id, Json::array({feld("Preis", ".p", true)}));
        // Without a field list nothing changes; an empty one leaves only the image field.
        db->artikel_aktualisieren(id, {{s("notiz"), s("x")}});
        QCOMPARE(db->felder(id).size(), 2u);
        // The empty column map changes no column; the field list is rewritten all the same,
        // because it was passed.
        db->artikel_aktualisieren(id, {}, Json::array());
        QCOMPARE(feldbild(id), (QStringList{s("Produktbild|@image|[]|0|NULL|neu")}));
    }

    void felder_ersetzen_ohne_namen_laesst_alte_liste() {
        const qint64 id = anlegen(s("A"), s("u"), Json::array({feld("Preis", ".p", true)}));
        lesen(id, "Preis", "2");
        const QStringList vorher = feldbild(id);
        // The valid entry "Neu" comes first, so a rewrite that stored entries one by one without
        // undoing them would leave a trace after the commit below.
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler,
                                 db->felder_ersetzen(id, Json::array({feld("Neu", ".n"), Json{{"selektor", ".x"}}})));
        db->con.commit();
        QCOMPARE(feldbild(id), vorher);
        // A source that does not exist fails on the foreign key and leaves nothing either.
        QVERIFY_THROWS_EXCEPTION(db::SqlFehler, db->felder_ersetzen(999, Json::array({feld("Preis", ".p")})));
        db->con.commit();
        // The price and the image field of the existing source; nothing was stored for 999.
        QCOMPARE(db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM feld")), 1 + 1);
    }

    void felder_ersetzen_ohne_sichern() {
        const qint64 id = anlegen(s("A"));
        // With false the caller decides about the end of the transaction. The rewrite stays
        // pending, and the rollback below brings back the default list that starts with Preis.
        db->felder_ersetzen(id, Json::array({feld("Neu", ".n")}), false);
        QVERIFY(db->con.in_transaktion());
        QCOMPARE(db->felder(id).size(), 2u);  // the own connection sees the pending change
        db->con.rollback();
        QCOMPARE(db::als_text(db->felder(id).front()[u"name"]), s("Preis"));
    }

    void aktualisieren() {
        const qint64 id = anlegen(s("A"));
        const qint64 anderer = anlegen(s("A"));
        // Neither column may be changed this way. Both are dropped silently, and as nothing is
        // left to write, no transaction stays open.
        db->artikel_aktualisieren(id, {{s("letzter_preis"), 5.0}, {s("mwst_auto"), qint64(0)}});
        QCOMPARE(spalte(id, "letzter_preis"), Wert());
        QCOMPARE(spalte(id, "mwst_auto"), Wert(qint64(1)));
        QVERIFY(!db->con.in_transaktion());
        // Allowed columns are written even if an unknown one is among them, which is skipped. The
        // texts keep their blanks, in contrast to artikel_anlegen.
        db->artikel_aktualisieren(id, {{s("eigene_nummer"), s(" B ")}, {s("bezeichnung"), s(" roh ")},
                                       {s("gibt_es_nicht"), s("x")}, {s("aktiv"), qint64(0)}});
        QCOMPARE(spalte(id, "eigene_nummer"), Wert(s(" B ")));
        QCOMPARE(spalte(id, "bezeichnung"), Wert(s(" roh ")));
        QCOMPARE(spalte(id, "aktiv"), Wert(qint64(0)));
        // The change applies to this source only, although both had the number "A" before. With
        // the new number " B " the two no longer form one group, which gives the count of 2.
        QCOMPARE(spalte(anderer, "bezeichnung"), Wert(s("Artikel")));
        QCOMPARE(db->anzahl_gruppen(), 2);
    }

    void zuruecksetzen() {
        const qint64 id = anlegen(s("A"), s("u"), Json::array({feld("Preis", ".p", true)}));
        const qint64 anderer = anlegen(s("B"));
        lesen(id, "Preis", "3");
        // Both sources get the same rows in each table, so a deletion that ignored the source
        // would be noticed.
        for (qint64 a : {id, anderer}) {
            db->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis) VALUES (?, 't', 1)", {a});
            db->con.ausfuehren(u"INSERT INTO produkt_snapshot (artikel_id, zeitpunkt, zuletzt_gesehen) VALUES (?, 't', 't')",
                               {a});
            db->con.ausfuehren(u"INSERT INTO produkt_ereignis (artikel_id, zeitpunkt, art, schwere, schluessel, titel) "
                               u"VALUES (?, 't', 'a', 's', 'k', 'T')",
                               {a});
            db->con.ausfuehren(u"INSERT INTO preisbeleg (artikel_id, zeitpunkt, alter_preis, neuer_preis, "
                               u"aenderung_prozent) VALUES (?, 't', 1, 2, 100)",
                               {a});
        }
        // Has no condition and so sets both sources; the other one shows afterwards that it was
        // left alone.
        db->con.ausfuehren(u"UPDATE artikel SET letzter_preis = 3, letzter_status = 'ok', geaendert = 1, "
                           u"letzte_aktion = 1, letzter_produkthinweis = 'h', letzte_aktionsart = 'aktion', "
                           u"bild_url = 'b', vorlage_name = 'v'");
        db->con.commit();
        db->artikel_daten_zuruecksetzen(id);
        QVERIFY(!db->con.in_transaktion());
        for (const char* tabelle : {"verlauf", "produkt_snapshot", "produkt_ereignis", "preisbeleg"}) {
            const QString sql = QStringLiteral("SELECT artikel_id FROM %1").arg(QString::fromLatin1(tabelle));
            const auto zeilen = db->con.abfrage(sql);
            QCOMPARE(zeilen.size(), 1u);
            QCOMPARE(zeilen[0][0], Wert(anderer));
        }
        QCOMPARE(spalte(id, "letzter_preis"), Wert());
        QCOMPARE(spalte(id, "letzter_status"), Wert(s("neu")));
        QCOMPARE(spalte(id, "geaendert"), Wert(qint64(0)));
        QCOMPARE(spalte(id, "letzter_produkthinweis"), Wert(s("")));
        QCOMPARE(spalte(id, "letzte_aktionsart"), Wert(s("regulaer")));
        // The reset does not cover every column set above: letzte_aktion, the image address and
        // the layout name keep their values, although letzte_aktionsart goes back to "regulaer".
        QCOMPARE(spalte(id, "letzte_aktion"), Wert(qint64(1)));
        QCOMPARE(spalte(id, "bild_url"), Wert(s("b")));
        QCOMPARE(spalte(id, "vorlage_name"), Wert(s("v")));
        // The fields themselves with their selectors stay; only the reading and its status start
        // anew.
        QCOMPARE(feldbild(id), (QStringList{s("Preis|.p||1|NULL|neu"), s("Produktbild|@image|[]|0|NULL|neu")}));
        QCOMPARE(spalte(anderer, "letzter_status"), Wert(s("ok")));
        db->artikel_daten_zuruecksetzen(12345);  // no source: nothing happens
    }

    void loeschen() {
        const qint64 id = anlegen(s("A"));
        const qint64 bleibt = anlegen(s("B"));
        db->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt) VALUES (?, 't')", {id});
        db->con.ausfuehren(u"INSERT INTO produkt_snapshot (artikel_id, zeitpunkt, zuletzt_gesehen) VALUES (?, 't', 't')", {id});
        // These two tables are keyed by the own number, not by a source id. They belong to the
        // article as a whole and therefore survive the deletion of its source, as the counts of 1
        // below show.
        db->con.ausfuehren(u"INSERT INTO vk_verlauf (eigene_nummer, zeitpunkt, vk) VALUES ('A', 't', 1)");
        db->con.ausfuehren(u"INSERT INTO eigene_staffel (eigene_nummer, ab_menge, preis) VALUES ('A', 10, 1)");
        db->con.commit();
        db->artikel_loeschen(id);
        QVERIFY(!db->artikel(id));
        QVERIFY(db->artikel(bleibt));
        QVERIFY(db->felder(id).empty());
        QCOMPARE(db->felder(bleibt).size(), 2u);
        QCOMPARE(db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM verlauf")), 0);
        QCOMPARE(db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM produkt_snapshot")), 0);
        QCOMPARE(db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM vk_verlauf")), 1);
        QCOMPARE(db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM eigene_staffel")), 1);
        // A new source of the number starts a new group with the caller's master data.
        Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("A");
        neu.bezeichnung = s("neu");
        neu.url = s("u");
        QCOMPARE(db::als_text(spalte(db->artikel_anlegen(neu), "bezeichnung")), s("neu"));
        // Deleting an id that does not exist is no error and leaves no transaction open.
        db->artikel_loeschen(999);
        QVERIFY(!db->con.in_transaktion());
    }

    void felder_kurz() {
        const qint64 a = anlegen(s("A"), s("u"), Json::array({feld("Verfügbarkeit", ".v"), feld("Staffelpreis", ".s")}));
        const qint64 b = anlegen(s("B"), s("u"), Json::array({feld("Verfügbarkeit", ".v")}));
        lesen(a, "Verfügbarkeit", "lieferbar");
        // An empty reading counts as none: the source a gets one entry in the result, not two.
        lesen(a, "Staffelpreis", "");
        lesen(b, "Verfügbarkeit", "aus");
        QVERIFY(db->_felder_kurz({}).empty());
        // No field is called Staffelmenge; such a name is simply without effect. The result maps a
        // source id to its values by field name.
        const auto kurz = db->_felder_kurz({s("Verfügbarkeit"), s("Staffelpreis"), s("Staffelmenge")});
        QCOMPARE(kurz.size(), 2u);
        QCOMPARE(kurz.at(a).size(), 1u);
        QCOMPARE(kurz.at(a).at(s("Verfügbarkeit")), s("lieferbar"));
        QCOMPARE(kurz.at(b).at(s("Verfügbarkeit")), s("aus"));
        // Field names are matched exactly, so neither spelling finds "Verfügbarkeit". This differs
        // from the own numbers, where case does not matter.
        QVERIFY(db->_felder_kurz({s("VERFÜGBARKEIT"), s("verfügbarkeit")}).empty());
    }

    void domain_und_vorlage() {
        QVERIFY(db->artikel_mit_domain(s("")).empty());
        QVERIFY(db->vorlage_fuer_domain(s("")).is_null());
        const qint64 nur_bild = anlegen(s("A"), s("https://www.shop.de/1"), Json::array({feld("Produktbild", "@image")}));
        const qint64 leer = anlegen(s("B"), s("https://shop.de/2"), Json::array({feld("Preis", "  ", true)}));
        anlegen(s("C"), s("https://anders.de/3"), Json::array({feld("Preis", ".fremd", true)}));
        QCOMPARE(db->artikel_mit_domain(s("shop.de")).size(), 2u);
        QVERIFY(db->vorlage_fuer_domain(s("shop.de")).is_null());

        const qint64 spaet = anlegen(s("Z"), s("https://shop.de/4"), Json::array({feld("Preis", ".spaet", true)}));
        const qint64 hoch = anlegen(s("A0"), s("https://shop.de/5"), Json::array({feld("Preis", ".hoch", true)}));
        // With equal sortierung, "Z" is preferred to "A0", although that one was created later.
        // Raising the sortierung of hoch to 1 makes it the chosen layout and puts it last in the
        // list of the domain.
        QCOMPARE(db->vorlage_fuer_domain(s("shop.de"))[0]["selektor"], ".spaet");
        db->artikel_aktualisieren(hoch, {{s("sortierung"), qint64(1)}});
        const Json vorlage = db->vorlage_fuer_domain(s("shop.de"));
        // Compared as text, so the order of the keys is fixed as well. The layout carries name,
        // selector and price mark as a boolean, but no readings and no alternative selectors.
        QCOMPARE(QString::fromStdString(basis::json_text(vorlage, basis::JsonStil::kompakt)),
                 q("[{'name':'Preis','selektor':'.hoch','ist_preis':true},"
                   "{'name':'Produktbild','selektor':'@image','ist_preis':false}]"));
        QList<qint64> ids;
        for (const db::Zeile& z : db->artikel_mit_domain(s("shop.de"))) ids << *db::als_ganz(z[u"id"]);
        QCOMPARE(ids, (QList<qint64>{nur_bild, leer, spaet, hoch}));
    }

    void produktbasis() {
        Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("A");
        neu.bezeichnung = s("Apfel");
        neu.url = s("u");
        // An article number of this kind takes precedence as proof, which is why the snapshot
        // names "EAN/GTIN" below, although title and content are known too.
        neu.ean = s("4001234");
        neu.inhalt = s("1 kg");
        const qint64 id = db->artikel_anlegen(neu);
        const qint64 anderer = anlegen(s("B"));
        // Both sources get an open event and, in the update that follows, the same hint; only
        // those of the confirmed source may be settled.
        for (qint64 a : {id, anderer})
            db->con.ausfuehren(u"INSERT INTO produkt_ereignis (artikel_id, zeitpunkt, art, schwere, schluessel, titel) "
                               u"VALUES (?, 't', 'a', 's', 'k', 'T')",
                               {a});
        db->con.ausfuehren(u"UPDATE artikel SET letzter_preis = 2.5, letzter_produkthinweis = 'prüfen'");
        db->con.commit();
        db->produktbasis_bestaetigen(id);
        QVERIFY(!db->con.in_transaktion());
        const auto snap = db->con.abfrage(u"SELECT * FROM produkt_snapshot");
        QCOMPARE(snap.size(), 1u);
        QCOMPARE(snap[0][u"artikel_id"], Wert(id));
        QCOMPARE(snap[0][u"ean"], Wert(s("4001234")));
        QCOMPARE(snap[0][u"inhalt"], Wert(s("1 kg")));
        QCOMPARE(snap[0][u"bezeichnung"], Wert(s("Apfel")));
        QCOMPARE(snap[0][u"haendler_nr"], Wert(s("")));
        QCOMPARE(snap[0][u"nachweis"], Wert(s("EAN/GTIN")));
        QCOMPARE(snap[0][u"preis"], Wert(2.5));
        QCOMPARE(snap[0][u"bestaetigt"], Wert(qint64(1)));
        // A confirmed basis was first and last seen at the same moment. The 19 characters are a
        // date and time down to the second: 10 for the date, 1 between them, 8 for the time.
        QCOMPARE(snap[0][u"zeitpunkt"], snap[0][u"zuletzt_gesehen"]);
        QCOMPARE(db::als_text(snap[0][u"zeitpunkt"]).size(), 19);
        QCOMPARE(db->con.wert(u"SELECT erledigt FROM produkt_ereignis WHERE artikel_id = ?", {id}), Wert(qint64(1)));
        QCOMPARE(db->con.wert(u"SELECT erledigt FROM produkt_ereignis WHERE artikel_id = ?", {anderer}), Wert(qint64(0)));
        QCOMPARE(spalte(id, "letzter_produkthinweis"), Wert(s("")));
        QCOMPARE(spalte(anderer, "letzter_produkthinweis"), Wert(s("prüfen")));
        // Without such a source no snapshot is written, so the count stays at 1.
        db->produktbasis_bestaetigen(999);
        QCOMPARE(db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM produkt_snapshot")), 1);
    }

    void nachweis_ohne_kennung_data() {
        QTest::addColumn<QString>("marke");
        QTest::addColumn<QString>("inhalt");
        QTest::addColumn<QString>("hersteller");
        QTest::addColumn<QString>("grund");
        // The rows leave out the EAN, so the proof has to come from something weaker. A
        // manufacturer number is enough by itself, even with brand and content empty.
        QTest::newRow("Herstellernummer") << s("") << s("") << s(" HX 1 ") << s("Herstellernummer");
        QTest::newRow("Merkmale") << s("Acme") << s("500 g") << s("") << s("Marke + Bezeichnung + Inhalt");
        // "1,5 l" is readable with its decimal comma. Without a brand, title and content still
        // make a proof.
        QTest::newRow("ohne Marke") << s("") << s("1,5 l") << s("") << s("Bezeichnung + Inhalt");
        // "groß" contains no quantity, and brand and title alone do not identify a product, so no
        // proof is named.
        QTest::newRow("Inhalt unlesbar") << s("Acme") << s("groß") << s("") << s("keine eindeutige Produktkennung");
    }
    void nachweis_ohne_kennung() {
        QFETCH(QString, marke);
        QFETCH(QString, inhalt);
        QFETCH(QString, hersteller);
        QFETCH(QString, grund);
        Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("A");
        neu.bezeichnung = s("Apfel");
        neu.url = s("u");
        neu.marke = marke;
        neu.inhalt = inhalt;
        neu.hersteller_nr = hersteller;
        const qint64 id = db->artikel_anlegen(neu);
        db->produktbasis_bestaetigen(id);
        // Needs no condition, as the test creates a single source and so a single snapshot.
        QCOMPARE(db->con.wert(u"SELECT nachweis FROM produkt_snapshot"), Wert(grund));
    }
};

// Uses a main function without a GUI application, so the tests run without a display.
QTEST_GUILESS_MAIN(TestArtikel)
#include "test_artikel.moc"
