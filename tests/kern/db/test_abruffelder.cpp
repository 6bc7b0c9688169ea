// The fields a source is read with and the template variants of a retailer domain: the
// standard fields a source without a price field gets, the stored slim form of a variant,
// saving over an existing variant, the shop template carried along, the listing with its use
// counts, and the template assignment of a source.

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

namespace {

// Decodes as UTF-8 so that umlauts in the literals survive. An empty literal gives an empty but
// non-null string, which quelle() tells apart from QString().
QString s(const char* t) { return QString::fromUtf8(t); }

Json j(const char* text) { return basis::json_lesen(text); }

}  // namespace

// QtTest runs init() and cleanup() around each test slot and around each data row, so a slot sees
// only the rows it wrote itself and may count whole tables.
class TestAbruffelder : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Stands in for the running time while it lives, so tests can compare exact timestamps and
    // move on with vorspulen().
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<Datenbank> db;

    // A null vorlage is stored as SQL NULL (no assignment), while an empty one is stored as empty
    // text; the variant counts below are tested with both. The id is read right after the insert,
    // before anything else can write a row.
    qint64 quelle(const QString& url, const QString& vorlage = QString()) {
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, vorlage_name) VALUES ('A', ?, ?)",
                           {url, vorlage.isNull() ? Wert() : Wert(vorlage)});
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    // Writes the row directly, without the rules of the code under test, so a field may be called
    // "Preis" and still carry no price flag.
    void feld(qint64 artikel, const QString& name, bool preis, qint64 sortierung, const QString& selektor = s(".x")) {
        db->con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis, sortierung) VALUES (?, ?, ?, ?, ?)",
                           {artikel, name, selektor, qint64(preis ? 1 : 0), sortierung});
        db->con.commit();
    }
    // Gives -1 when the query yields no whole number, a value no COUNT(*) can have, so a failed
    // read never passes as an expected 0.
    qint64 zahl(const char* sql) { return db::als_ganz(db->con.wert(QString::fromUtf8(sql))).value_or(-1); }
    db::Zeile variante(const QString& domain, const QString& name) {
        const auto z = db->con.erste(u"SELECT * FROM vorlage_variante WHERE domain = ? AND name = ?", {domain, name});
        // QVERIFY and QCOMPARE leave a function with a bare return, which a helper returning a
        // value cannot use; a missing row therefore ends the whole test program.
        if (!z) qFatal("variant missing");
        return *z;
    }
    Wert shopvorlage(const QString& domain) {
        return db->con.wert(u"SELECT felder_json FROM shop_vorlage WHERE domain = ?", {domain});
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        // Start time for every expected timestamp: 08:00:05 plus whatever a test adds with
        // vorspulen(). It has to be set before the database is opened and used.
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 3, 1), QTime(8, 0, 5)));
        db = std::make_unique<Datenbank>();
    }
    void cleanup() {
        // Torn down in reverse order of init(): the database is closed while its folder still
        // exists.
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    // --- Fields to read

    void abruffelder_mit_preisfeld_unveraendert() {
        // The price field is called "Staffelpreis", not "Preis": the flag decides that nothing is
        // added. The rows are inserted with positions 4 and 1, so insertion order would show up as
        // a wrong result.
        const qint64 a = quelle(s("https://www.shop-a.test/p"));
        feld(a, s("Staffelpreis"), true, 4);
        feld(a, s("Grundpreis"), false, 1);
        const Json felder = db->abruffelder_ergaenzen(a);
        QCOMPARE(felder.size(), size_t(2));
        // Stored order, every column.
        QCOMPARE(felder[0]["name"], Json("Grundpreis"));
        QCOMPARE(felder[1]["name"], Json("Staffelpreis"));
        for (const char* k : {"id", "artikel_id", "name", "selektor", "selektor_alt", "ist_preis", "sortierung",
                              "letzter_wert", "letzte_zahl", "letzter_status"})
            QVERIFY2(felder[0].contains(k), k);
        QCOMPARE(zahl("SELECT COUNT(*) FROM feld"), qint64(2));
    }

    // Each row names the fields a source already has, all without the price flag, and the standard
    // fields that must be added, in the order they are expected.
    void abruffelder_ergaenzt_standardfelder_data() {
        QTest::addColumn<QStringList>("vorhanden");  // names of non-price fields
        QTest::addColumn<QStringList>("neu");
        QTest::newRow("keine felder") << QStringList{} << QStringList{s("Preis"), s("Bezeichnung beim Händler")};
        QTest::newRow("nur bild") << QStringList{s("Produktbild")}
                                  << QStringList{s("Preis"), s("Bezeichnung beim Händler")};
        // A name present in any case (also ä/Ä) is not added again, even when it is no price.
        QTest::newRow("preis ohne preisflag") << QStringList{s("PREIS")}
                                              << QStringList{s("Bezeichnung beim Händler")};
        // The Ä needs case folding beyond ASCII; a comparison that folds only A to Z would add the
        // designation a second time.
        QTest::newRow("bezeichnung in grossbuchstaben") << QStringList{s("BEZEICHNUNG BEIM HÄNDLER")}
                                                        << QStringList{s("Preis")};
        // Still no field with the price flag, yet nothing is added because both names are taken.
        QTest::newRow("beide da") << QStringList{s("preis"), s("bezeichnung beim händler")} << QStringList{};
    }
    void abruffelder_ergaenzt_standardfelder() {
        QFETCH(QStringList, vorhanden);
        QFETCH(QStringList, neu);
        const qint64 a = quelle(s("https://www.shop-a.test/p"));
        // Positions start at 3 rather than 0, so that the field count and the highest position
        // differ. With two fields they are 3 and 4, and a new position taken from the count would
        // be 2 and fail the check below.
        qint64 stelle = 3;
        for (const QString& n : vorhanden) feld(a, n, false, stelle++);
        const qint64 vorher_hoechste = stelle - 1;

        const Json felder = db->abruffelder_ergaenzen(a);
        // Written durably, not left for a later commit.
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(felder.size(), size_t(vorhanden.size() + neu.size()));
        for (qsizetype i = 0; i < neu.size(); ++i) {
            // Added fields come after the existing ones: with one present field, the first new one
            // is at index 1.
            const Json& f = felder[size_t(vorhanden.size() + i)];
            QCOMPARE(QString::fromStdString(f["name"].get<std::string>()), neu[i]);
            const bool preis = neu[i] == u"Preis";
            QCOMPARE(f["selektor"], Json(preis ? "@price" : "@name"));
            QCOMPARE(f["ist_preis"], Json(preis ? 1 : 0));
            QCOMPARE(f["selektor_alt"], Json(""));
            QCOMPARE(f["letzter_status"], Json("neu"));
            // Without earlier fields any position from 0 up is fine; otherwise it must lie above
            // the highest one used before.
            QVERIFY(f["sortierung"].get<qint64>() > (vorhanden.isEmpty() ? -1 : vorher_hoechste));
        }
        // The second call finds what the first wrote and adds nothing more.
        QCOMPARE(db->abruffelder_ergaenzen(a).size(), felder.size());

        // The completion of many sources at once writes the same fields, once per source
        // whatever the list names it twice, and leaves nothing uncommitted.
        const qint64 b = quelle(s("https://www.shop-a.test/q"));
        stelle = 3;
        for (const QString& n : vorhanden) feld(b, n, false, stelle++);
        const qint64 c = quelle(s("https://www.shop-a.test/r"));
        feld(c, s("Preis"), true, 0);
        // Four cases in one list: b needs completing, c already has a price field, b comes a
        // second time, and 4711 is an id no source has, which must neither throw nor stop the
        // rest.
        db->abruffelder_ergaenzen(std::vector<qint64>{b, c, b, 4711});
        QVERIFY(!db->con.in_transaktion());
        // b started with the same fields and positions as a, so both results must match; a second
        // round for the repeated id would show as a larger size.
        Json von_b = db->abruffelder_ergaenzen(b);
        QCOMPARE(von_b.size(), felder.size());
        for (size_t i = 0; i < felder.size(); ++i) {
            // The columns id and artikel_id are left out, since they differ between two sources by
            // nature.
            for (const char* spalte : {"name", "selektor", "ist_preis", "selektor_alt", "letzter_status", "sortierung"})
                QCOMPARE(von_b[i].value(spalte, Json()), felder[i].value(spalte, Json()));
        }
        QCOMPARE(db->felder(c).size(), size_t(1));
    }

    // The additions must land under the id that was asked for: a grows from none to two fields, b
    // keeps its single one.
    void abruffelder_andere_quelle_unberuehrt() {
        const qint64 a = quelle(s("https://www.shop-a.test/p"));
        const qint64 b = quelle(s("https://www.shop-a.test/q"));
        feld(b, s("Preis"), true, 0);
        db->abruffelder_ergaenzen(a);
        QCOMPARE(db->felder(b).size(), size_t(1));
        QCOMPARE(db->felder(a).size(), size_t(2));
    }

    // --- Saving a variant

    void speichern_ohne_domain_oder_felder_schreibt_nichts_data() {
        // Each row lacks one precondition for saving: a domain, or a list with at least one field.
        // JSON null is treated like the empty list and does not throw.
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("felder");
        QTest::newRow("leere domain") << QString() << s("[{\"name\": \"Preis\"}]");
        QTest::newRow("leere liste") << s("shop-a.test") << s("[]");
        QTest::newRow("keine liste") << s("shop-a.test") << s("null");
    }
    void speichern_ohne_domain_oder_felder_schreibt_nichts() {
        QFETCH(QString, domain);
        QFETCH(QString, felder);
        // The empty return value tells the caller that nothing was saved; a successful save
        // returns the stored name, which is never empty because blanks become "Standard".
        QCOMPARE(db->variante_speichern(domain, s("X"), basis::json_lesen(felder.toStdString())), QString());
        QCOMPARE(zahl("SELECT COUNT(*) FROM vorlage_variante"), qint64(0));
        QCOMPARE(zahl("SELECT COUNT(*) FROM shop_vorlage"), qint64(0));
    }

    // The name is trimmed first and only then checked for being empty, so blanks and a tab end up
    // as "Standard" just like no name at all.
    void speichern_name_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("gespeichert");
        QTest::newRow("nichts") << QString() << s("Standard");
        QTest::newRow("nur blanks") << s("  \t ") << s("Standard");
        QTest::newRow("mit blanks") << s("  Staffel A ") << s("Staffel A");
        QTest::newRow("unveraendert") << s("Einzelpreis") << s("Einzelpreis");
    }
    void speichern_name() {
        QFETCH(QString, name);
        QFETCH(QString, gespeichert);
        // The caller needs the returned name, as it can differ from the one passed in; looking the
        // row up by it shows that both agree.
        QCOMPARE(db->variante_speichern(s("shop-a.test"), name, j("[{\"name\": \"Preis\", \"ist_preis\": true}]")),
                 gespeichert);
        QCOMPARE(db::als_text(variante(s("shop-a.test"), gespeichert)["name"]), gespeichert);
    }

    // The stored text: four keys per field in their order, fall-backs as a list, the image
    // field appended, umlauts as they are, comma-blank and colon-blank as separators.
    void speichern_schlanke_form() {
        // Each of the four fields brings another input form. The first looks like a database row:
        // its fall-backs are a list packed in a string that must be unpacked, and id, wert and
        // sortierung must be dropped.
        Json felder = Json::array();
        felder.push_back(Json{{"id", 7}, {"name", "Verfügbarkeit"}, {"selektor", ".lager"},
                              {"selektor_alt", "[\".a\", \".b\"]"}, {"ist_preis", 0}, {"wert", "auf Lager"},
                              {"sortierung", 3}});
        // No selector gives an empty one, and fall-backs that are not readable JSON give an empty
        // list instead of an error.
        felder.push_back(j("{\"name\": \"Preis\", \"selektor_alt\": \"kein json\", \"ist_preis\": 1}"));
        // Any non-empty text such as "ja" counts as a set price flag, and empty fall-back text
        // becomes an empty list.
        felder.push_back(j("{\"name\": \"Grundpreis\", \"selektor\": \"#g\", \"selektor_alt\": \"\", \"ist_preis\": \"ja\"}"));
        // Fall-backs that are already a list are taken over as they are, and a missing price flag
        // is stored as false.
        felder.push_back(j("{\"name\": \"Inhalt\", \"selektor\": \"#i\", \"selektor_alt\": [\"#j\"]}"));
        db->variante_speichern(s("shop-a.test"), s("V"), felder);
        const QString erwartet = s(
            "[{\"name\": \"Verfügbarkeit\", \"selektor\": \".lager\", \"selektor_alt\": [\".a\", \".b\"], \"ist_preis\": false}, "
            "{\"name\": \"Preis\", \"selektor\": \"\", \"selektor_alt\": [], \"ist_preis\": true}, "
            "{\"name\": \"Grundpreis\", \"selektor\": \"#g\", \"selektor_alt\": [], \"ist_preis\": true}, "
            "{\"name\": \"Inhalt\", \"selektor\": \"#i\", \"selektor_alt\": [\"#j\"], \"ist_preis\": false}, "
            "{\"name\": \"Produktbild\", \"selektor\": \"@image\", \"selektor_alt\": [], \"ist_preis\": false}]");
        // Compared as text and not as parsed JSON, because key order, separators and unescaped
        // umlauts are part of what is checked.
        QCOMPARE(db::als_text(variante(s("shop-a.test"), s("V"))["felder_json"]), erwartet);
        // The shop template gets the same text.
        QCOMPARE(shopvorlage(s("shop-a.test")), Wert(erwartet));
    }

    // An image field the caller supplies is recognised despite blanks and case, and brought to its
    // fixed form: proper name, "@image" for a blank selector, no price flag even though true was
    // passed.
    void speichern_bildfeld_normalisiert() {
        db->variante_speichern(s("shop-a.test"), s("V"),
                               j("[{\"name\": \" produktBILD \", \"selektor\": \" \", \"ist_preis\": true}, {\"name\": \"Preis\"}]"));
        const Json gelesen = basis::json_lesen(db::als_text(variante(s("shop-a.test"), s("V"))["felder_json"]).toStdString());
        // Two fields, not three: as the list already has an image field, none is appended. It also
        // keeps its place at the front.
        QCOMPARE(gelesen.size(), size_t(2));
        QCOMPARE(gelesen[0], j("{\"name\": \"Produktbild\", \"selektor\": \"@image\", \"selektor_alt\": [], \"ist_preis\": false}"));
    }

    // The first field is valid and the nameless one comes second, so the empty tables show that a
    // save is all or nothing, for the variant and the shop template alike.
    void speichern_feld_ohne_namen_schreibt_nichts() {
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler,
                                 db->variante_speichern(s("shop-a.test"), s("V"),
                                                        j("[{\"name\": \"Preis\"}, {\"selektor\": \".x\"}]")));
        QCOMPARE(zahl("SELECT COUNT(*) FROM vorlage_variante"), qint64(0));
        QCOMPARE(zahl("SELECT COUNT(*) FROM shop_vorlage"), qint64(0));
    }

    // Without a given kind it is derived from the field names, ignoring case; null and empty text
    // both mean "not given".
    void speichern_art_data() {
        QTest::addColumn<QString>("felder");
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("gespeichert");
        QTest::newRow("staffelmenge erkannt") << s("[{\"name\": \"Preis\"}, {\"name\": \"Staffelmenge\"}]") << QString()
                                              << s("staffel");
        QTest::newRow("gross geschrieben") << s("[{\"name\": \"STAFFELPREIS\"}]") << QString() << s("staffel");
        QTest::newRow("einzelpreis") << s("[{\"name\": \"Preis\"}]") << s("") << s("einzel");
        // The field name alone would give "staffel", as in the rows above; a kind named by the
        // caller wins.
        QTest::newRow("gegebene art gilt") << s("[{\"name\": \"Staffelpreis\"}]") << s("einzel") << s("einzel");
    }
    void speichern_art() {
        QFETCH(QString, felder);
        QFETCH(QString, art);
        QFETCH(QString, gespeichert);
        db->variante_speichern(s("shop-a.test"), s("V"), basis::json_lesen(felder.toStdString()), art);
        QCOMPARE(db::als_text(variante(s("shop-a.test"), s("V"))["art"]), gespeichert);
    }

    void speichern_ersetzt_gleichen_namen() {
        const QString d = s("shop-a.test");
        const Json herkunft = j("{\"id\": 11, \"eigene_nummer\": \"A-11\", \"url\": \"https://www.shop-a.test/11\"}");
        db->variante_speichern(d, s("V"), j("[{\"name\": \"Preis\"}]"), QString(), herkunft);
        const db::Zeile erst = variante(d, s("V"));
        QCOMPARE(db::als_text(erst["angelegt_am"]), s("2026-03-01T08:00:05"));

        // Sixty seconds in milliseconds: 08:00:05 becomes 08:01:05, which separates the time of
        // change from the time of creation.
        uhr->vorspulen(60'000);
        // Without origin: the earlier one stays.
        db->variante_speichern(d, s("V"), j("[{\"name\": \"Staffelpreis\"}]"));
        db::Zeile z = variante(d, s("V"));
        QCOMPARE(zahl("SELECT COUNT(*) FROM vorlage_variante"), qint64(1));
        // The same id and creation time mean that the existing row is updated, not deleted and
        // inserted anew, so references to the id stay valid.
        QCOMPARE(z["id"], erst["id"]);
        QCOMPARE(z["angelegt_am"], erst["angelegt_am"]);
        QCOMPARE(db::als_text(z["geaendert_am"]), s("2026-03-01T08:01:05"));
        // The kind is worked out again from the new fields, since this save named none; the
        // earlier "einzel" does not stick the way the origin does.
        QCOMPARE(db::als_text(z["art"]), s("staffel"));
        QVERIFY(db::als_text(z["felder_json"]).contains(u"Staffelpreis"));
        QCOMPARE(z["herkunft_id"], Wert(qint64(11)));
        QCOMPARE(z["herkunft_nr"], Wert(s("A-11")));
        QCOMPARE(z["herkunft_url"], Wert(s("https://www.shop-a.test/11")));

        // An origin with an empty number: new id and address, the old number.
        db->variante_speichern(d, s("V"), j("[{\"name\": \"Preis\"}]"), QString(),
                               j("{\"id\": 12, \"eigene_nummer\": \"\", \"url\": \"https://www.shop-a.test/12\"}"));
        // The origin is merged part by part: 11 becomes 12 and the address changes, but an empty
        // number does not overwrite "A-11".
        z = variante(d, s("V"));
        QCOMPARE(z["herkunft_id"], Wert(qint64(12)));
        QCOMPARE(z["herkunft_nr"], Wert(s("A-11")));
        QCOMPARE(z["herkunft_url"], Wert(s("https://www.shop-a.test/12")));

        // An origin record lacking keys counts as no origin for them.
        db->variante_speichern(d, s("V"), j("[{\"name\": \"Preis\"}]"), QString(), j("{}"));
        // The empty record changes nothing, so the values of the second origin remain, not those
        // of the first.
        z = variante(d, s("V"));
        QCOMPARE(z["herkunft_id"], Wert(qint64(12)));
        QCOMPARE(z["herkunft_url"], Wert(s("https://www.shop-a.test/12")));
    }

    // A new variant has no earlier origin to fall back on: the id is NULL, while number and
    // address are empty text, so readers must expect both forms.
    void speichern_ohne_herkunft_neu() {
        db->variante_speichern(s("shop-a.test"), s("V"), j("[{\"name\": \"Preis\"}]"));
        const db::Zeile z = variante(s("shop-a.test"), s("V"));
        QCOMPARE(z["herkunft_id"], Wert());
        QCOMPARE(z["herkunft_nr"], Wert(s("")));
        QCOMPARE(z["herkunft_url"], Wert(s("")));
    }

    // Variant names are told apart by case, unlike the field names above; a lookup that ignores
    // case would let the second save overwrite the first.
    void speichern_gross_klein_getrennt() {
        db->variante_speichern(s("shop-a.test"), s("Staffel"), j("[{\"name\": \"Preis\"}]"));
        db->variante_speichern(s("shop-a.test"), s("staffel"), j("[{\"name\": \"Preis\"}]"));
        QCOMPARE(zahl("SELECT COUNT(*) FROM vorlage_variante"), qint64(2));
    }

    void speichern_shopvorlage() {
        const QString d = s("shop-a.test");
        db->variante_speichern(d, s("A"), j("[{\"name\": \"Preis\"}]"));
        const Wert erste = shopvorlage(d);
        QCOMPARE(erste, variante(d, s("A"))["felder_json"]);
        QCOMPARE(db->con.wert(u"SELECT geaendert_am FROM shop_vorlage WHERE domain = ?", {d}),
                 Wert(s("2026-03-01T08:00:05")));

        // Not carried along: the shop template keeps what it had.
        uhr->vorspulen(1000);
        // The last argument switches off the carrying along; nullopt before it only fills the
        // place of the origin.
        db->variante_speichern(d, s("B"), j("[{\"name\": \"Staffelpreis\"}]"), QString(), std::nullopt, false);
        QCOMPARE(shopvorlage(d), erste);
        // The clock already stands at 08:00:06, so the old time shows that the row was not touched
        // at all, not just rewritten with equal content.
        QCOMPARE(db->con.wert(u"SELECT geaendert_am FROM shop_vorlage WHERE domain = ?", {d}),
                 Wert(s("2026-03-01T08:00:05")));

        // Carried along again: one row, replaced.
        db->variante_speichern(d, s("B"), j("[{\"name\": \"Staffelpreis\"}]"));
        // There is one shop template per domain, whichever variant was saved last: it now holds
        // the fields of B instead of A.
        QCOMPARE(zahl("SELECT COUNT(*) FROM shop_vorlage"), qint64(1));
        QCOMPARE(shopvorlage(d), variante(d, s("B"))["felder_json"]);
        QCOMPARE(db->con.wert(u"SELECT geaendert_am FROM shop_vorlage WHERE domain = ?", {d}),
                 Wert(s("2026-03-01T08:00:06")));
        QVERIFY(!db->con.in_transaktion());
    }

    // --- Listing the variants

    void varianten_leere_domain() {
        // A variant has to exist, or the empty results below would prove nothing: neither an empty
        // nor a foreign domain may return it.
        db->variante_speichern(s("shop-a.test"), s("A"), j("[{\"name\": \"Preis\"}]"));
        QCOMPARE(db->varianten(QString()), Json::array());
        QCOMPARE(db->varianten(s("shop-b.test")), Json::array());
    }

    // Saved as b, B, a, so the expected order B, a, b matches neither insertion order nor a sort
    // that ignores case.
    void varianten_liste() {
        const QString d = s("shop-a.test");
        db->variante_speichern(d, s("b"), j("[{\"name\": \"Preis\"}]"));
        db->variante_speichern(d, s("B"), j("[{\"name\": \"Staffelpreis\"}]"));
        db->variante_speichern(d, s("a"), j("[{\"name\": \"Preis\"}]"));
        db->variante_speichern(s("shop-b.test"), s("a"), j("[{\"name\": \"Preis\"}]"));
        quelle(s("https://www.shop-a.test/1"), s("B"));
        quelle(s("https://shop-a.test/2"), s("B"));
        quelle(s("https://www.shop-a.test/3"), s("b"));
        quelle(s("https://www.shop-a.test/4"), s("A"));   // differs only in case: counts for no variant
        quelle(s("https://www.shop-a.test/5"));           // no assignment (NULL)
        quelle(s("https://www.shop-b.test/6"), s("a"));   // another domain

        const Json liste = db->varianten(d);
        QCOMPARE(liste.size(), size_t(3));
        // Code point order: capitals first.
        QCOMPARE(liste[0]["name"], Json("B"));
        QCOMPARE(liste[1]["name"], Json("a"));
        QCOMPARE(liste[2]["name"], Json("b"));
        // B has the sources 1 and 2, b has source 3. The variant a has none: the one source
        // assigned to "a" belongs to shop-b.test. Unused variants stay in the list with 0.
        QCOMPARE(liste[0]["artikel"], Json(2));
        QCOMPARE(liste[1]["artikel"], Json(0));
        QCOMPARE(liste[2]["artikel"], Json(1));
        // Besides the stored columns, each entry carries "felder", the parsed form of felder_json,
        // and "artikel", the use count.
        for (const char* k : {"id", "domain", "name", "art", "felder_json", "herkunft_id", "herkunft_nr", "herkunft_url",
                              "angelegt_am", "geaendert_am", "felder", "artikel"})
            QVERIFY2(liste[0].contains(k), k);
        QCOMPARE(liste[0]["art"], Json("staffel"));
        // Read back with the image field completed (it gains the empty value).
        QCOMPARE(liste[0]["felder"],
                 j("[{\"name\": \"Staffelpreis\", \"selektor\": \"\", \"selektor_alt\": [], \"ist_preis\": false}, "
                   "{\"name\": \"Produktbild\", \"selektor\": \"@image\", \"selektor_alt\": [], \"ist_preis\": false, \"wert\": \"\"}]"));
    }

    void varianten_unlesbare_felder() {
        const QString d = s("shop-a.test");
        // Inserted directly, since variante_speichern() writes only well-formed lists. "[{" is no
        // valid JSON; "42" is valid but no list, so a check for parse errors alone would let it
        // through.
        db->con.ausfuehren(u"INSERT INTO vorlage_variante (domain, name, felder_json) VALUES (?, 'kaputt', '[{')", {d});
        db->con.ausfuehren(u"INSERT INTO vorlage_variante (domain, name, felder_json) VALUES (?, 'zahl', '42')", {d});
        db->con.commit();
        const Json liste = db->varianten(d);
        QCOMPARE(liste.size(), size_t(2));
        // One unreadable variant must not break the listing: both entries stay and just have no
        // fields.
        QCOMPARE(liste[0]["felder"], Json::array());
        QCOMPARE(liste[1]["felder"], Json::array());
    }

    // A source without an assignment counts as carrying the empty name.
    void varianten_leerer_name_zaehlt_ohne_zuordnung() {
        const QString d = s("shop-a.test");
        // Inserted directly because variante_speichern() would turn the empty name into
        // "Standard".
        db->con.ausfuehren(u"INSERT INTO vorlage_variante (domain, name, felder_json) VALUES (?, '', '[]')", {d});
        db->con.commit();
        quelle(s("https://www.shop-a.test/1"));       // NULL
        quelle(s("https://www.shop-a.test/2"), s("")); // empty
        quelle(s("https://www.shop-a.test/3"), s("X"));
        const Json liste = db->varianten(d);
        QCOMPARE(liste.size(), size_t(1));
        // The sources with NULL and with empty text count together, 1 + 1 = 2; the one assigned to
        // "X" does not.
        QCOMPARE(liste[0]["artikel"], Json(2));
    }

    // --- Template assignment of a source

    void variante_merken() {
        // Starts with an assignment, so the calls below have to replace a name rather than fill an
        // empty column.
        const qint64 a = quelle(s("https://www.shop-a.test/1"), s("alt"));
        // Confirmed unless the caller says otherwise.
        db->artikel_variante_merken(a, s("Staffelpreis"));
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(db->con.wert(u"SELECT vorlage_name FROM artikel WHERE id = ?", {a}), Wert(s("Staffelpreis")));
        // A confirmed assignment is marked by the time it was made, taken from the test clock.
        QCOMPARE(db->con.wert(u"SELECT vorlage_geprueft FROM artikel WHERE id = ?", {a}), Wert(s("2026-03-01T08:00:05")));

        db->artikel_variante_merken(a, s("Einzelpreis"), false);
        QCOMPARE(db->con.wert(u"SELECT vorlage_name FROM artikel WHERE id = ?", {a}), Wert(s("Einzelpreis")));
        // An unconfirmed assignment clears the earlier time, so a new template does not inherit
        // the confirmation of the old one. The cleared value is empty text, not NULL.
        QCOMPARE(db->con.wert(u"SELECT vorlage_geprueft FROM artikel WHERE id = ?", {a}), Wert(s("")));

        db->artikel_variante_merken(a, QString(), true);
        // A null name removes the assignment and is stored as empty text; varianten() counts that
        // the same as NULL.
        QCOMPARE(db->con.wert(u"SELECT vorlage_name FROM artikel WHERE id = ?", {a}), Wert(s("")));
    }
};

// Runs the slots without a GUI application, so no display is needed. The moc include has to follow
// because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestAbruffelder)
#include "test_abruffelder.moc"
