// Retailer entries and their search templates: saving a template keeps the retailer's display
// name and flags, setting an entry changes single columns only, a failed setting leaves no
// half entry, the listings' byte order, and deleting an entry leaves the other records of the
// retailer alone.

#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "db/zeilen.h"

#include "bib/datenordner.h"
#include "bib/werte.h"

#include <QtTest>

#include <memory>

using basis::Json;
using db::Datenbank;
using db::Wert;

// QTest keeps each data column in a QVariant, so Json must be a known metatype before
// addColumn<Json> and QFETCH(Json, ...) compile. The macro specialises a Qt template and therefore
// has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(basis::Json)

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// Compared with Zeile::spalten() as a list, so the order counts as well as the names. The
// single-change test also loops over it, so a column added here is checked there too.
const QStringList SPALTEN = {s("domain"),           s("anzeige_name"),   s("gross"),
                             s("eigen"),            s("im_vergleich"),   s("such_art"),
                             s("suchfeld_selektor"), s("such_url"),       s("treffer_selektor"),
                             s("titel_selektor"),   s("preis_selektor"), s("link_selektor"),
                             s("marke_selektor"),   s("nummer_selektor"), s("geaendert_am")};

// The template columns that fall back to the empty text when a save leaves them out. such_art is
// not among them because its fallback is "url".
const QStringList SELEKTOREN = {s("suchfeld_selektor"), s("treffer_selektor"), s("titel_selektor"),
                                s("preis_selektor"),    s("link_selektor"),    s("marke_selektor"),
                                s("nummer_selektor")};

// A template as the search set-up dialog saves it: all nine keys.
Json volle_vorlage() {
    // No value here equals its column's fallback: such_art is "feld" and not "url", and no
    // selector is empty. A later save that resets a column, or fails to, is therefore visible in
    // the row.
    return Json{{"such_url", "https://www.shop-a.test/suche?q={suche}"},
                {"such_art", "feld"},
                {"suchfeld_selektor", "#q"},
                {"treffer_selektor", ".karte"},
                {"titel_selektor", "h3"},
                {"preis_selektor", ".preis"},
                {"link_selektor", "a"},
                {"marke_selektor", ".marke"},
                {"nummer_selektor", ".nr"}};
}

// Keeps the row order, so one list comparison checks both which entries a listing returns and how
// it sorts them.
QStringList domains(const std::vector<db::Zeile>& zeilen) {
    QStringList liste;
    for (const db::Zeile& z : zeilen) liste << db::als_text(z["domain"]);
    return liste;
}

}  // namespace

// Each test gets its own data folder, test clock and database from init(). The tests write through
// the Datenbank methods and read back through eintrag() or plain SQL; since the clock moves by
// vorspulen(), the time stamps can be compared to the second.
class TestShopsuche : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    // Declared last, so that even without cleanup() it would be destroyed before the clock and the
    // folder.
    std::unique_ptr<Datenbank> db;

    // Ends the whole test program when the entry is missing, because QVERIFY contains a plain
    // return and cannot be used in a function with a result. Tests that expect no entry call
    // suchvorlage_holen() themselves.
    db::Zeile eintrag(const QString& domain) {
        const auto z = db->suchvorlage_holen(domain);
        if (!z) qFatal("entry missing");
        return *z;
    }
    // A result that is no integer becomes -1, which no COUNT(*) can give, so the comparison fails
    // instead of passing by chance.
    qint64 zahl(const char* sql) { return db::als_ganz(db->con.wert(QString::fromUtf8(sql))).value_or(-1); }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        // The expected geaendert_am texts are derived from this start time; changing it means
        // changing them in several tests.
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 3, 1), QTime(8, 0, 5)));
        db = std::make_unique<Datenbank>();
    }
    void cleanup() {
        // The reverse of init(): the database goes first, while its clock and folder still exist.
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    // --- Search templates

    void speichern_neu_mit_allen_schluesseln() {
        Json werte = volle_vorlage();
        werte["anzeige_name"] = "nicht aus der Vorlage";  // not a template key: ignored
        // The column's default is 0, so a 1 taken over from the template would show in the check
        // of "eigen" below.
        werte["eigen"] = 1;
        QVERIFY(db->suchvorlage_speichern(s("shop-a.test"), werte));
        // The save must have ended its own transaction; the caller does not commit.
        QVERIFY(!db->con.in_transaktion());

        const db::Zeile z = eintrag(s("shop-a.test"));
        QCOMPARE(z.spalten(), SPALTEN);
        QCOMPARE(z["such_url"], Wert(s("https://www.shop-a.test/suche?q={suche}")));
        QCOMPARE(z["such_art"], Wert(s("feld")));
        QCOMPARE(z["suchfeld_selektor"], Wert(s("#q")));
        QCOMPARE(z["treffer_selektor"], Wert(s(".karte")));
        QCOMPARE(z["nummer_selektor"], Wert(s(".nr")));
        QCOMPARE(z["geaendert_am"], Wert(s("2026-03-01T08:00:05")));
        // A new entry starts with the table's defaults for name and flags.
        QCOMPARE(z["anzeige_name"], Wert(s("")));
        QCOMPARE(z["gross"], Wert(qint64(0)));
        QCOMPARE(z["eigen"], Wert(qint64(0)));
        QCOMPARE(z["im_vergleich"], Wert(qint64(1)));
        QCOMPARE(db->suchvorlage_holen(s("shop-b.test")).has_value(), false);
    }

    void speichern_ersetzt_vorlage_und_behaelt_haendlerangaben() {
        // Both flags are set against their defaults (eigen 0, im_vergleich 1), so a save that
        // recreated the row with default values would be noticed.
        QVERIFY(db->haendler_setzen(s("shop-a.test"), {.name = s("Shop A"), .eigen = true, .im_vergleich = false}));
        QVERIFY(db->suchvorlage_speichern(s("shop-a.test"), volle_vorlage()));
        // 61 seconds after 08:00:05 is 08:01:06, the stamp expected from the second save.
        uhr->vorspulen(61'000);
        // Only the address: every other template value goes back to its default.
        QVERIFY(db->suchvorlage_speichern(s("shop-a.test"), {{"such_url", "https://shop-a.test/s/{suche}"}}));

        const db::Zeile z = eintrag(s("shop-a.test"));
        QCOMPARE(z["such_url"], Wert(s("https://shop-a.test/s/{suche}")));
        QCOMPARE(z["such_art"], Wert(s("url")));
        for (const QString& spalte : SELEKTOREN) QCOMPARE(z[spalte], Wert(s("")));
        QCOMPARE(z["geaendert_am"], Wert(s("2026-03-01T08:01:06")));
        QCOMPARE(z["anzeige_name"], Wert(s("Shop A")));
        QCOMPARE(z["eigen"], Wert(qint64(1)));
        QCOMPARE(z["im_vergleich"], Wert(qint64(0)));
        // The domain was written three times, yet there is one row: a save replaces the template
        // within the existing entry.
        QCOMPARE(zahl("SELECT COUNT(*) FROM shop_suche"), qint64(1));
    }

    void speichern_ohne_werte_und_ohne_adresse() {
        // Null stands for no keys; the address then is the empty text, not NULL.
        QVERIFY(db->suchvorlage_speichern(s("shop-a.test"), nullptr));
        const db::Zeile z = eintrag(s("shop-a.test"));
        QCOMPARE(z["such_url"], Wert(s("")));
        QCOMPARE(z["such_art"], Wert(s("url")));
    }

    void leere_domain_schreibt_nichts_data() {
        QTest::addColumn<QString>("domain");
        QTest::newRow("leer") << s("");
        // A default-constructed QString is null as well as empty; both kinds must be refused.
        QTest::newRow("nichts") << QString();
    }
    void leere_domain_schreibt_nichts() {
        QFETCH(QString, domain);
        // The refusal is reported by the return value false, not by an exception, and it comes
        // before any row is written.
        QVERIFY(!db->suchvorlage_speichern(domain, volle_vorlage()));
        QVERIFY(!db->haendler_setzen(domain, {.name = s("X"), .eigen = true}));
        QVERIFY(!db->haendler_setzen(domain));
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(zahl("SELECT COUNT(*) FROM shop_suche"), qint64(0));
    }

    void falsche_werte_schreiben_nichts_data() {
        QTest::addColumn<Json>("werte");
        QTest::addColumn<bool>("sqlfehler");  // else basis::Eingabefehler
        // The address column is NOT NULL: the database refuses.
        QTest::newRow("adresse null") << Json{{"such_url", nullptr}} << true;
        // The address is valid in this row, so the refusal can only come from the array given
        // where a text belongs.
        QTest::newRow("liste als selektor") << Json{{"such_url", "x"}, {"titel_selektor", Json::array({"h3"})}}
                                            << false;
        QTest::newRow("objekt als art") << Json{{"such_url", "x"}, {"such_art", Json::object()}} << false;
        QTest::newRow("liste statt vorlage") << Json::array({"x"}) << false;
    }
    // A good template is stored first; each faulty save must then throw the expected kind of error
    // and leave that row as it was.
    void falsche_werte_schreiben_nichts() {
        QFETCH(Json, werte);
        QFETCH(bool, sqlfehler);
        QVERIFY(db->suchvorlage_speichern(s("shop-a.test"), volle_vorlage()));
        const db::Zeile vorher = eintrag(s("shop-a.test"));
        // With the clock moved on, even a save that got no further than the time stamp would make
        // the row differ from `vorher`.
        uhr->vorspulen(5'000);
        bool geworfen = false;
        try {
            db->suchvorlage_speichern(s("shop-a.test"), werte);
        } catch (const db::SqlFehler& f) {
            // Only the error kind named by the data row counts. A constraint error in a row that
            // expects Eingabefehler leaves geworfen false, and so does the reverse case.
            geworfen = sqlfehler && f.ist_constraint();
        } catch (const basis::Eingabefehler&) {
            geworfen = !sqlfehler;
        }
        QVERIFY(geworfen);
        QVERIFY(!db->con.in_transaktion());
        db->con.commit();  // whatever a failed save left open must not become durable
        QVERIFY(eintrag(s("shop-a.test")).werte() == vorher.werte());
        // The domain is checked before the values: the same faulty values that threw above give a
        // plain false here.
        QVERIFY(!db->suchvorlage_speichern(s(""), werte));
    }

    // --- Setting retailer entries

    void haendler_setzen_neu_ohne_adresse() {
        // im_vergleich is not given and so takes the table's default 1, while the explicit false
        // for eigen is stored as 0.
        QVERIFY(db->haendler_setzen(s("shop-a.test"), {.gross = true, .eigen = false}));
        QVERIFY(!db->con.in_transaktion());
        const db::Zeile z = eintrag(s("shop-a.test"));
        QCOMPARE(z["such_url"], Wert(s("")));
        QCOMPARE(z["such_art"], Wert(s("url")));
        QCOMPARE(z["anzeige_name"], Wert(s("")));
        QCOMPARE(z["gross"], Wert(qint64(1)));
        QCOMPARE(z["eigen"], Wert(qint64(0)));
        QCOMPARE(z["im_vergleich"], Wert(qint64(1)));
        QCOMPARE(z["geaendert_am"], Wert(s("2026-03-01T08:00:05")));
    }

    void haendler_setzen_eigener_haendler() {
        // As the onboarding adds an own retailer; the name is stored untrimmed.
        QVERIFY(db->haendler_setzen(s("mein-laden.test"), {.name = s(" Mein Laden "),
                                                           .such_url = s("https://mein-laden.test/?s={suche}"),
                                                           .eigen = true,
                                                           .im_vergleich = true}));
        const db::Zeile z = eintrag(s("mein-laden.test"));
        QCOMPARE(z["anzeige_name"], Wert(s(" Mein Laden ")));
        QCOMPARE(z["such_url"], Wert(s("https://mein-laden.test/?s={suche}")));
        QCOMPARE(z["eigen"], Wert(qint64(1)));
        QCOMPARE(z["im_vergleich"], Wert(qint64(1)));
        QCOMPARE(z["gross"], Wert(qint64(0)));
    }

    void haendler_setzen_flaggen_data() {
        QTest::addColumn<QString>("spalte");
        QTest::addColumn<Json>("wert");
        QTest::addColumn<qint64>("erwartet");  // 7: the stored value stays
        for (const char* spalte : {"gross", "eigen", "im_vergleich"}) {
            const QString sp = s(spalte);
            // Names the row and fills its first column, so each call below adds just the value and
            // the expected result. These need the exact column types, hence qint64(0) and not 0.
            // Three flags with eight cases make 24 rows.
            const auto zeile = [&](const char* fall) -> QTestData& {
                return QTest::addRow("%s %s", spalte, fall) << sp;
            };
            zeile("false") << Json(false) << qint64(0);
            zeile("true") << Json(true) << qint64(1);
            // Null means "not given", unlike false, which overwrites the stored value with 0.
            zeile("null") << Json(nullptr) << qint64(7);
            zeile("text 0") << Json("0") << qint64(1);  // a non-empty text counts as true
            zeile("leerer text") << Json("") << qint64(0);
            zeile("zahl 0") << Json(0) << qint64(0);
            zeile("zahl 2") << Json(2) << qint64(1);
            // Guards against cutting the number down to an integer first, which would turn 0.5
            // into 0.
            zeile("zahl 0.5") << Json(0.5) << qint64(1);
        }
    }
    void haendler_setzen_flaggen() {
        QFETCH(QString, spalte);
        QFETCH(Json, wert);
        QFETCH(qint64, erwartet);
        QVERIFY(db->haendler_setzen(s("shop-a.test")));
        // No conversion yields 7, since flags are written as 0 or 1. A 7 found afterwards proves
        // that the column was not written at all.
        db->con.ausfuehren(u"UPDATE shop_suche SET gross = 7, eigen = 7, im_vergleich = 7");
        db->con.commit();
        // The conditional expression below yields a reference to one member, so exactly one flag
        // is set and the other two stay "not given".
        db::Datenbank::Haendlerangaben angaben;
        (spalte == u"gross" ? angaben.gross : spalte == u"eigen" ? angaben.eigen : angaben.im_vergleich) = wert;
        QVERIFY(db->haendler_setzen(s("shop-a.test"), angaben));
        const db::Zeile z = eintrag(s("shop-a.test"));
        QCOMPARE(z[spalte], Wert(erwartet));
        // The other two flags are untouched.
        for (const char* andere : {"gross", "eigen", "im_vergleich"})
            if (spalte != QLatin1String(andere)) QCOMPARE(z[andere], Wert(qint64(7)));
    }

    void haendler_setzen_aendert_nur_adresse_und_name() {
        QVERIFY(db->suchvorlage_speichern(s("shop-a.test"), volle_vorlage()));
        QVERIFY(db->haendler_setzen(s("shop-a.test"), {.name = s("Shop A")}));
        const db::Zeile vorher = eintrag(s("shop-a.test"));
        // One hour on, a fresh stamp would read 09:00:05. The unchanged 08:00:05 at the end shows
        // that haendler_setzen() does not touch geaendert_am of an existing entry.
        uhr->vorspulen(3'600'000);

        // Empty name and empty address leave both alone.
        QVERIFY(db->haendler_setzen(s("shop-a.test"), {.name = s(""), .such_url = s("")}));
        // Compares the whole row, time stamp included, so a call without effective values must not
        // change a single column.
        QVERIFY(eintrag(s("shop-a.test")).werte() == vorher.werte());

        // A new address on an entry set up for the search field changes only the address.
        QVERIFY(db->haendler_setzen(s("shop-a.test"), {.such_url = s("https://www.shop-a.test/neu?q={suche}")}));
        const db::Zeile z = eintrag(s("shop-a.test"));
        QCOMPARE(z["such_url"], Wert(s("https://www.shop-a.test/neu?q={suche}")));
        for (const QString& spalte : SPALTEN)
            if (spalte != u"such_url") QCOMPARE(z[spalte], vorher[spalte]);
        QCOMPARE(z["such_art"], Wert(s("feld")));
        QCOMPARE(z["geaendert_am"], Wert(s("2026-03-01T08:00:05")));
    }

    void haendler_setzen_scheitert_ohne_halben_eintrag() {
        // A later column update fails after the entry was created: nothing of it stays.
        db->con.ausfuehren(u"CREATE TRIGGER eigen_sperre BEFORE UPDATE OF eigen ON shop_suche "
                           u"BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
        // The trigger fires on updates of eigen and not on inserts, so the entry can be created
        // before the call fails. Both steps must share one transaction for the rollback to remove
        // the row.
        QVERIFY_THROWS_EXCEPTION(db::SqlFehler,
                                 db->haendler_setzen(s("shop-a.test"), {.name = s("Shop A"), .eigen = true}));
        QVERIFY(!db->con.in_transaktion());
        // If the failed call had left its insert pending, this commit would make it permanent and
        // the next check would find it.
        db->con.commit();
        QCOMPARE(db->suchvorlage_holen(s("shop-a.test")).has_value(), false);
    }

    // --- Listings

    void haendler_liste_reihenfolge() {
        // Own retailers come first, then the name decides, or the domain if there is none,
        // compared byte by byte. So "Zoo" precedes "b-eigen.test" (Z is 0x5A, b is 0x62), and
        // "Zebra" precedes "aaa klein". "Ärger" starts with byte 0xC3 and follows all ASCII names.
        QVERIFY(db->haendler_setzen(s("aldi.test"), {.name = s("Aldi")}));
        QVERIFY(db->haendler_setzen(s("klein.test"), {.name = s("aaa klein")}));
        QVERIFY(db->haendler_setzen(s("zebra.test"), {.name = s("Zebra")}));
        QVERIFY(db->haendler_setzen(s("m-ohne-name.test")));  // sorts by its domain
        QVERIFY(db->haendler_setzen(s("umlaut.test"), {.name = s("Ärger")}));  // beyond ASCII: last
        QVERIFY(db->haendler_setzen(s("zoo.test"), {.name = s("Zoo"), .eigen = true}));
        QVERIFY(db->haendler_setzen(s("b-eigen.test"), {.eigen = 1}));
        QCOMPARE(domains(db->haendler_liste()),
                 (QStringList{s("zoo.test"), s("b-eigen.test"), s("aldi.test"), s("zebra.test"), s("klein.test"),
                              s("m-ohne-name.test"), s("umlaut.test")}));
        QCOMPARE(db->haendler_liste().front().spalten(), SPALTEN);
    }

    void suchvorlagen_nach_domain() {
        // "B.test" and "b.test" must remain two entries, as the domain is compared with regard to
        // case. By bytes, B (0x42) sorts before a (0x61), and ä (0xC3) comes last.
        for (const char* d : {"b.test", "B.test", "a.test", "ä.test"})
            QVERIFY(db->suchvorlage_speichern(s(d), {{"such_url", std::string(d)}}));
        const auto liste = db->suchvorlagen();
        QCOMPARE(domains(liste), (QStringList{s("B.test"), s("a.test"), s("b.test"), s("ä.test")}));
        QCOMPARE(liste.front().spalten(), SPALTEN);
        QCOMPARE(liste.front()["such_url"], Wert(s("B.test")));
    }

    // --- Deleting

    void loeschen_data() {
        // Both delete methods must behave alike, so one test body runs once for each.
        QTest::addColumn<bool>("nur_suchvorlage");
        QTest::newRow("haendler_loeschen") << false;
        QTest::newRow("suchvorlage_loeschen") << true;
    }
    void loeschen() {
        QFETCH(bool, nur_suchvorlage);
        QVERIFY(db->haendler_setzen(s("shop-a.test"), {.name = s("Shop A"), .eigen = true}));
        QVERIFY(db->suchvorlage_speichern(s("shop-a.test"), volle_vorlage()));
        QVERIFY(db->haendler_setzen(s("shop-b.test"), {.name = s("Shop B")}));
        // This record and the match decision below belong to the same domain but lie outside
        // shop_suche; both must survive the deletion.
        db->con.ausfuehren(u"INSERT INTO shop_vorlage (domain, felder_json) VALUES ('shop-a.test', '[]')");
        db->con.commit();
        db->match_merken(s("A-1"), s("shop-a.test"), s("https://www.shop-a.test/p/1"), s("abgelehnt"));

        const auto loeschen = [&](const QString& d) {
            nur_suchvorlage ? db->suchvorlage_loeschen(d) : db->haendler_loeschen(d);
        };
        loeschen(s("shop-a.test"));
        QVERIFY(!db->con.in_transaktion());
        // Display name and flags go with the template: the whole row is gone.
        QCOMPARE(db->suchvorlage_holen(s("shop-a.test")).has_value(), false);
        QCOMPARE(domains(db->haendler_liste()), QStringList{s("shop-b.test")});
        QCOMPARE(zahl("SELECT COUNT(*) FROM shop_vorlage"), qint64(1));
        QCOMPARE(db->match_entscheidungen(s("A-1"), s("shop-a.test")).size(), 1);
        // A domain without an entry is no error.
        loeschen(s("unbekannt.test"));
        loeschen(QString());
        // The entry of shop-b.test is the one left: neither the unknown nor the null domain
        // removed anything.
        QCOMPARE(zahl("SELECT COUNT(*) FROM shop_suche"), qint64(1));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestShopsuche)
#include "test_shopsuche.moc"
