// The template store of a retailer domain: the shop template in its slim stored form and
// the page kind, the variants deleted and renamed with the sources' bindings kept in step,
// the sources grouped by domain and the price proof of a profile, the set-up state and the
// per-domain overview, and applying the shop template to a domain's sources.

#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "db/feldliste.h"
#include "db/stammdatengrenzen.h"
#include "db/zeilen.h"

#include "bib/datenordner.h"
#include "bib/werte.h"

#include <QtTest>

#include <memory>

using basis::Json;
using db::Datenbank;
using db::Wert;
using db::Zeile;

namespace {

// Decodes as UTF-8, which the umlauts in messages and field names need. It yields an empty text
// for "", while some tests pass QString() where a domain is absent altogether.
QString s(const char* t) { return QString::fromUtf8(t); }

// Turns a literal into a Json value for calls that take or return records. Text that is meant to
// be damaged does not come through here; those tests write it straight into the table.
Json j(const char* text) { return basis::json_lesen(text); }

// Expects a JSON string: get throws for null or a number, so a record with a missing name ends the
// test instead of comparing as empty text.
QString text(const Json& wert) { return QString::fromStdString(wert.get<std::string>()); }

// A source row to insert: address, binding, profile and whether it is active.
struct Quelle {
    // The pointers are not owned and refer to string literals in the callers. The struct is filled
    // by position, so the order of the fields is part of every call; reordering them would put a
    // binding into the profile column without any compile error.
    const char* url;
    const char* vorlage = "";
    // Time of the confirmation of the binding; an empty text stands for a binding that is named
    // but not confirmed.
    const char* geprueft = "";
    const char* profil = "Standard";
    // Bound as a number to match the column. One source in artikel_mit_domain is inserted with 0
    // to show that inactive sources are still listed and counted.
    qint64 aktiv = 1;
};

}  // namespace

// Each slot, and each data row of it, starts with a new data folder, a clock standing at
// 2026-03-01T08:00:05 and a new database, so expected counts and times can be written as
// constants. Helpers that write commit at once; a later check of in_transaktion therefore speaks
// about the call under test and not about its preparation. Reads go either through the raw column,
// where the stored bytes matter, or through the methods of Datenbank.
class TestVorlagen : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Moves only when a test calls vorspulen, which takes milliseconds: 61000 turns 08:00:05 into
    // 08:01:06. Times written by the database calls can so be compared to the second.
    std::unique_ptr<basis::TestUhr> uhr;
    // Declared last, so it would also be destroyed before the clock and the folder if cleanup did
    // not do it explicitly.
    std::unique_ptr<Datenbank> db;

    // Inserts one source and returns its id. The commit also ends a transaction the test may have
    // open, so a write that is meant to stay pending has to come after the last call of this
    // helper.
    qint64 quelle(const Quelle& q) {
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, vorlage_name, vorlage_geprueft, browserprofil, "
                           u"aktiv) VALUES ('A', ?, ?, ?, ?, ?)",
                           {s(q.url), s(q.vorlage), s(q.geprueft), s(q.profil), q.aktiv});
        // Read before anything else is inserted, since it names the latest insert of the
        // connection.
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    // The selector is a Wert and not a text so that a test can store NULL with Wert() as well as
    // an empty or blank text; the set-up rules are tested with these kinds separately. The flag is
    // written as 1 or 0. Like quelle, it commits.
    void feld(qint64 artikel, const QString& name, const Wert& selektor, qint64 sortierung = 0, bool preis = false) {
        db->con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis, sortierung) VALUES (?, ?, ?, ?, ?)",
                           {artikel, name, selektor, qint64(preis ? 1 : 0), sortierung});
        db->con.commit();
    }
    Wert spalte(const char* sql, const std::vector<Wert>& parameter = {}) {
        return db->con.wert(QString::fromUtf8(sql), parameter);
    }
    // A NULL or a value that is no whole number becomes -1, which no count can be, so it cannot
    // pass for an expected 0.
    qint64 zahl(const char* sql, const std::vector<Wert>& parameter = {}) {
        return db::als_ganz(spalte(sql, parameter)).value_or(-1);
    }
    // Gives the text as stored, unparsed. Comparing two results of it therefore also notices a
    // change in spacing or key order that a comparison of parsed lists would miss.
    Wert shopvorlage(const QString& domain) {
        return db->con.wert(u"SELECT felder_json FROM shop_vorlage WHERE domain = ?", {domain});
    }
    // A column name cannot be bound as a parameter, so it is put into the statement as text; pass
    // fixed names only. The id is bound as usual.
    Wert bindung(qint64 artikel, const char* spalte_) {
        return db->con.wert(QStringLiteral("SELECT %1 FROM artikel WHERE id = ?").arg(QLatin1String(spalte_)), {artikel});
    }
    // Keeps the order in which felder returns the rows, so a comparison with a list checks the
    // sequence of the fields along with their names.
    QStringList feldnamen(qint64 artikel) {
        QStringList namen;
        for (const Zeile& f : db->felder(artikel)) namen << db::als_text(f[u"name"]);
        return namen;
    }

private slots:
    // The folder and the clock must stand before the database is constructed, because it is given
    // neither as an argument and has to find them in place.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 3, 1), QTime(8, 0, 5)));
        db = std::make_unique<Datenbank>();
    }
    // Takes things down in the reverse order of init, so the database is gone before its clock and
    // its folder are.
    void cleanup() {
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    // --- The shop template and its slim form

    // A template's stored text holds no more than a restore takes: one at the cap is stored,
    // one past it is refused with its domain, as template and as variant, and what was
    // stored before stays.
    void vorlage_an_der_grenze() {
        // Builds a list with one price field whose selector has n characters. The letter x needs
        // no escape in JSON, so one more character in the selector is exactly one more in the
        // stored text.
        const auto felder = [](qsizetype n) {
            return Json::array({Json{{"name", "Preis"}, {"selektor", std::string(size_t(n), 'x')}, {"ist_preis", true}}});
        };
        // Measures the fixed part of the text with an empty selector. The rest up to the limit is
        // then filled: were the fixed part 150 characters, the selector would get 1048576 - 150 =
        // 1048426 and the stored text would be exactly at the limit.
        db->vorlage_speichern(s("a.test"), felder(0));
        const qsizetype ohne = db::als_text(shopvorlage(s("a.test"))).size();
        const qsizetype passt = db::LANGTEXT_HOECHSTENS - ohne;
        db->vorlage_speichern(s("a.test"), felder(passt));
        QCOMPARE(db::als_text(shopvorlage(s("a.test"))).size(), qsizetype(db::LANGTEXT_HOECHSTENS));
        const QString meldung =
            s("Die Vorlage für a.test ist länger als 1.048.576 Zeichen und wird nicht gespeichert.");
        // Just one character above the length accepted before. An exception of another type is not
        // caught here and fails the test, so the kind of the error is checked as well as its
        // message.
        try {
            db->vorlage_speichern(s("a.test"), felder(passt + 1));
            QFAIL("nicht abgewiesen");
        } catch (const basis::Eingabefehler& f) {
            QCOMPARE(f.meldung(), meldung);
        }
        QCOMPARE(db::als_text(shopvorlage(s("a.test"))).size(), qsizetype(db::LANGTEXT_HOECHSTENS));
        // The message for a variant names the domain and not the variant, so the same expected
        // text serves for both calls.
        try {
            db->variante_speichern(s("a.test"), s("Lang"), felder(passt + 1));
            QFAIL("nicht abgewiesen");
        } catch (const basis::Eingabefehler& f) {
            QCOMPARE(f.meldung(), meldung);
        }
        QCOMPARE(zahl("SELECT COUNT(*) FROM vorlage_variante WHERE name = 'Lang'"), 0);
    }

    // The exact stored bytes: four keys per field in their order, fall-backs decoded into a
    // list, an image field in other case renamed and no price, umlauts raw, ", " and ": ".
    void vorlage_goldene_bytes() {
        // The first field comes with its keys in another order, two extra keys, a number as flag
        // and its fall-backs as JSON inside a text; none of this may show in the result, where the
        // flag is true and the fall-backs are a real list.
        Json felder = Json::array();
        felder.push_back(Json{{"wert", "3,99 €"}, {"ist_preis", 1}, {"selektor_alt", "[\".b\", \"[data-p=1]\"]"},
                              {"selektor", ".preis"}, {"name", "Preis"}, {"id", 4}});
        // Covers an absent flag, which is stored as false, and a fall-back text that is no JSON,
        // which becomes an empty list rather than an error.
        felder.push_back(j(R"({"name": "Verfügbarkeit", "selektor": "@availability", "selektor_alt": "kein json"})"));
        // The name is trimmed and takes its standard spelling, the blank selector becomes @image,
        // and the flag is dropped although it was true. Fall-backs that are already a list are
        // kept as they are.
        felder.push_back(j(R"({"name": " produktBILD ", "selektor": " ", "ist_preis": true, "selektor_alt": [".bild"]})"));
        felder.push_back(j(R"({"name": "Grundpreis", "selektor_alt": "", "ist_preis": 0})"));
        db->vorlage_speichern(s("shop-a.test"), felder);
        // Adjacent literals are joined by the compiler, so the blank after the comma at the end of
        // each part belongs to the expected bytes and must not be trimmed away.
        const QString erwartet = s(
            R"([{"name": "Preis", "selektor": ".preis", "selektor_alt": [".b", "[data-p=1]"], "ist_preis": true}, )"
            R"({"name": "Verfügbarkeit", "selektor": "@availability", "selektor_alt": [], "ist_preis": false}, )"
            R"({"name": "Produktbild", "selektor": "@image", "selektor_alt": [".bild"], "ist_preis": false}, )"
            R"({"name": "Grundpreis", "selektor": "", "selektor_alt": [], "ist_preis": false}])");
        QCOMPARE(shopvorlage(s("shop-a.test")), Wert(erwartet));
        QCOMPARE(spalte("SELECT geaendert_am FROM shop_vorlage"), Wert(s("2026-03-01T08:00:05")));
        // The call has committed by itself; the caller does not need to.
        QVERIFY(!db->con.in_transaktion());
    }

    // Rows of table `feld` lose their other columns; the image field is appended last.
    void vorlage_aus_feldzeilen() {
        // Hands table rows instead of Json to the slimming step, so the number 1 in ist_preis must
        // come out as true and the fall-back text as a list. The update has no condition because
        // this database holds a single field.
        const qint64 a = quelle({"https://www.shop-a.test/1"});
        feld(a, s("Preis"), s(".p"), 0, true);
        db->con.ausfuehren(u"UPDATE feld SET selektor_alt = '[\".q\"]', letzter_wert = '1,00'");
        db->con.commit();
        const Json schlank = Datenbank::_schlank(db->felder(a));
        // Compared as text in the style with raw umlauts and a blank after comma and colon, so the
        // key order counts too.
        QCOMPARE(basis::json_qtext(schlank, basis::JsonStil::python_roh),
                 s(R"([{"name": "Preis", "selektor": ".p", "selektor_alt": [".q"], "ist_preis": true}, )"
                   R"({"name": "Produktbild", "selektor": "@image", "selektor_alt": [], "ist_preis": false}])"));
    }

    // The field lists travel as text and are parsed in the test, so the last row passes a JSON
    // null and not the word. Each row lacks one thing needed for saving: the domain or the fields.
    void vorlage_speichern_schreibt_nichts_data() {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("felder");
        QTest::newRow("leere domain") << QString() << s(R"([{"name": "Staffelpreis"}])");
        QTest::newRow("leere liste") << s("shop-a.test") << s("[]");
        QTest::newRow("nichts") << s("shop-a.test") << s("null");
    }
    void vorlage_speichern_schreibt_nichts() {
        QFETCH(QString, domain);
        QFETCH(QString, felder);
        db->vorlage_speichern(s("shop-a.test"), j(R"([{"name": "Preis"}])"));
        const Wert vorher = shopvorlage(s("shop-a.test"));
        // Without this step a second write would carry the same time as the first and stay
        // unnoticed; with it an unwanted write would leave 08:00:10.
        uhr->vorspulen(5000);
        db->vorlage_speichern(domain, basis::json_lesen(felder.toStdString()));
        QCOMPARE(zahl("SELECT COUNT(*) FROM shop_vorlage"), qint64(1));
        QCOMPARE(shopvorlage(s("shop-a.test")), vorher);
        QCOMPARE(spalte("SELECT geaendert_am FROM shop_vorlage"), Wert(s("2026-03-01T08:00:05")));
    }

    // An entry without a name fails before the first write: the earlier template stays.
    void vorlage_feld_ohne_namen() {
        db->vorlage_speichern(s("shop-a.test"), j(R"([{"name": "Preis"}])"));
        const Wert vorher = shopvorlage(s("shop-a.test"));
        // The first entry is valid and the second has no name, so the list is refused as a whole
        // rather than saved up to the faulty entry.
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler,
                                 db->vorlage_speichern(s("shop-a.test"), j(R"([{"name": "Neu"}, {"selektor": ".x"}])")));
        QCOMPARE(shopvorlage(s("shop-a.test")), vorher);
        QVERIFY(!db->con.in_transaktion());
    }

    // Saving again replaces the row of the domain. The clock moves by 61 seconds in between, so
    // the new time also shows that the replacement updates it.
    void vorlage_zweimal_eine_zeile() {
        db->vorlage_speichern(s("shop-a.test"), j(R"([{"name": "Preis"}])"));
        uhr->vorspulen(61000);
        db->vorlage_speichern(s("shop-a.test"), j(R"([{"name": "Staffelpreis"}])"));
        QCOMPARE(zahl("SELECT COUNT(*) FROM shop_vorlage"), qint64(1));
        QVERIFY(db::als_text(shopvorlage(s("shop-a.test"))).contains(u"Staffelpreis"));
        QCOMPARE(spalte("SELECT geaendert_am FROM shop_vorlage"), Wert(s("2026-03-01T08:01:06")));
    }

    void art_erkennen_data() {
        QTest::addColumn<QString>("felder");
        QTest::addColumn<QString>("art");
        // One tier name is enough, even next to a plain price field, so the check for tiers takes
        // precedence over the single price.
        QTest::newRow("staffelpreis") << s(R"([{"name": "Preis"}, {"name": "Staffelpreis"}])") << s("staffel");
        QTest::newRow("mengenpreis gross") << s(R"([{"name": "MENGENPREIS"}])") << s("staffel");
        QTest::newRow("bulk") << s(R"([{"name": "Bulk price"}])") << s("staffel");
        // The words are searched inside the text and not as whole words: "Sortiert" contains
        // "tier" and counts, which a change to word matching would alter.
        QTest::newRow("tier im wort") << s(R"([{"name": "Sortiert"}])") << s("staffel");
        // The blank that joins two names is part of the text searched.
        QTest::newRow("ab menge ueber zwei namen") << s(R"([{"name": "ab"}, {"name": "Menge"}])") << s("staffel");
        QTest::newRow("nur preis") << s(R"([{"name": "Preis"}])") << s("einzel");
        QTest::newRow("leer") << s("[]") << s("unbekannt");
        QTest::newRow("nichts") << s("null") << s("unbekannt");
        // With one nameless field the joined text is empty, which reads as unknown. With two, as
        // in the next row, it is a single blank and thus not empty, so the result is a single
        // price.
        QTest::newRow("ein feld ohne namen") << s(R"([{"selektor": ".x"}])") << s("unbekannt");
        QTest::newRow("zwei felder ohne namen") << s(R"([{"name": null}, {"name": ""}])") << s("einzel");
    }
    void art_erkennen() {
        QFETCH(QString, felder);
        QFETCH(QString, art);
        QCOMPARE(Datenbank::art_erkennen(basis::json_lesen(felder.toStdString())), art);
    }

    // What was stored reads back with the image field; damaged text of any shape reads as
    // no template, in the listing as an empty field list, instead of failing the reader.
    void vorlage_holen_und_liste_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<bool>("lesbar");
        QTest::newRow("liste") << s(R"([{"name": "Preis", "selektor": "", "selektor_alt": [], "ist_preis": true}])")
                               << true;
        // The unreadable rows differ in kind: broken JSON, valid JSON that is no list, and a list
        // with one entry that is no object. That one entry makes the whole list unusable; the good
        // one beside it is not rescued.
        QTest::newRow("unlesbar") << s("[{") << false;
        QTest::newRow("zahl") << s("42") << false;
        QTest::newRow("objekt") << s(R"({"name": "Preis"})") << false;
        QTest::newRow("eintrag kein objekt") << s(R"([{"name": "Preis"}, 3])") << false;
    }
    void vorlage_holen_und_liste() {
        QFETCH(QString, gespeichert);
        QFETCH(bool, lesbar);
        // Written directly, because saving through the store would build its own text and never
        // leave a damaged one.
        db->con.ausfuehren(u"INSERT INTO shop_vorlage (domain, felder_json, geaendert_am) VALUES ('shop-a.test', ?, 'x')",
                           {gespeichert});
        db->con.commit();
        const std::optional<Json> vorlage = db->vorlage_holen(s("shop-a.test"));
        const Json liste = db->alle_vorlagen();
        QCOMPARE(liste.size(), size_t(1));
        // A damaged template still has its line in the listing, so its domain does not vanish from
        // view. The test ends here, as there is no list to look into.
        if (!lesbar) {
            QVERIFY(!vorlage);
            QCOMPARE(liste[0]["felder"], Json::array());
            return;
        }
        QVERIFY(vorlage);
        // One field was stored and two come back: the image field is added on reading. Its record
        // carries an empty wert in addition to the four stored keys.
        QCOMPARE(vorlage->size(), size_t(2));
        QCOMPARE((*vorlage)[1],
                 j(R"({"name": "Produktbild", "selektor": "@image", "selektor_alt": [], "ist_preis": false, "wert": ""})"));
        QCOMPARE(liste[0]["felder"], *vorlage);
    }

    void vorlage_holen_ohne_vorlage() {
        QVERIFY(!db->vorlage_holen(s("shop-a.test")));
        QVERIFY(!db->vorlage_holen(QString()));
    }

    // Code point order of the domains, every column, and the sources per domain (0 for a
    // domain without sources; sub-hosts count for their domain).
    void alle_vorlagen_liste() {
        // Saved in an order that is not the expected one, so the insertion order cannot pass for
        // sorting. By code point 9 comes before S and S before s.
        for (const char* d : {"shop-b.test", "Shop-c.test", "9shop.test", "shop-a.test"})
            db->vorlage_speichern(s(d), j(R"([{"name": "Preis"}])"));
        quelle({"https://www.shop-a.test/1"});
        quelle({"https://angebote.shop-a.test/2"});
        quelle({"https://www.shop-b.test/3"});
        const Json liste = db->alle_vorlagen();
        QCOMPARE(liste.size(), size_t(4));
        QStringList domains;
        for (const Json& satz : liste) domains << text(satz["domain"]);
        QCOMPARE(domains, (QStringList{s("9shop.test"), s("Shop-c.test"), s("shop-a.test"), s("shop-b.test")}));
        // The index is the place after sorting: 2 is shop-a.test, whose two sources sit on
        // different hosts, and 1 is Shop-c.test, which has none.
        QCOMPARE(liste[2]["artikel"], Json(2));
        QCOMPARE(liste[3]["artikel"], Json(1));
        QCOMPARE(liste[1]["artikel"], Json(0));
        QStringList schluessel;
        for (const auto& [k, v] : liste[0].items()) schluessel << QString::fromStdString(k);
        // The keys are compared in the order of the record, which is not alphabetical, so the Json
        // type has to keep the order of insertion.
        QCOMPARE(schluessel, (QStringList{s("domain"), s("felder_json"), s("geaendert_am"), s("artikel"), s("felder")}));
    }

    // Saving a variant with the default arguments also writes the shop template of the domain, so
    // there is a row here for the deletion to remove.
    void vorlage_loeschen_behaelt_varianten() {
        db->variante_speichern(s("shop-a.test"), s("V"), j(R"([{"name": "Preis"}])"));
        db->vorlage_loeschen(s("shop-a.test"));
        QCOMPARE(zahl("SELECT COUNT(*) FROM shop_vorlage"), qint64(0));
        QCOMPARE(zahl("SELECT COUNT(*) FROM vorlage_variante"), qint64(1));
        QVERIFY(!db->con.in_transaktion());
    }

    // --- Variants: reading, deleting, renaming

    void variante_holen() {
        db->variante_speichern(s("shop-a.test"), s("V"), j(R"([{"name": "Preis", "selektor": ".p"}])"));
        // The broken variant has to go in by hand; the row is valid for the table, and only
        // reading its list fails.
        db->con.ausfuehren(u"INSERT INTO vorlage_variante (domain, name, felder_json) VALUES ('shop-a.test', 'kaputt', '[')");
        db->con.commit();
        const std::optional<Json> felder = db->variante_holen(s("shop-a.test"), s("V"));
        QVERIFY(felder);
        QCOMPARE(felder->size(), size_t(2));
        QCOMPARE((*felder)[0]["selektor"], Json(".p"));
        // Names are matched exactly, so another case finds nothing. The next lines do the same for
        // a damaged list and for a domain that does not own the variant; each gives an empty
        // result and no exception.
        QVERIFY(!db->variante_holen(s("shop-a.test"), s("v")));
        QVERIFY(!db->variante_holen(s("shop-a.test"), s("kaputt")));
        QVERIFY(!db->variante_holen(s("shop-b.test"), s("V")));
    }

    // Deleting one of two variants: its sources are unbound (others and other domains stay),
    // the existing shop template gets the field list of the variant changed last.
    void variante_loeschen_eine_von_zweien() {
        const QString d = s("shop-a.test");
        // Neu is saved first and changed again after Alt, so neither the order of creation nor the
        // alphabet leads to the expected successor, only the time of change.
        db->variante_speichern(d, s("Neu"), j(R"([{"name": "Staffelpreis"}])"));
        uhr->vorspulen(1000);
        db->variante_speichern(d, s("Alt"), j(R"([{"name": "Preis"}])"));
        uhr->vorspulen(1000);
        // The false at the end leaves the shop template alone. It still holds the list of Alt from
        // 08:00:06, so a later match with Neu can only come from the deletion.
        db->variante_speichern(d, s("Neu"), j(R"([{"name": "Staffelmenge"}])"), QString(), std::nullopt, false);
        db->variante_speichern(d, s("Drei"), j(R"([{"name": "Inhalt"}])"), QString(), std::nullopt, false);
        uhr->vorspulen(1000);
        // Neu and Drei were both saved at 08:00:07. Setting Drei back makes Neu the newest without
        // a tie, although Drei has the larger id.
        db->con.ausfuehren(u"UPDATE vorlage_variante SET geaendert_am = '2026-03-01T08:00:00' WHERE name = 'Drei'");
        db->con.commit();
        const qint64 a = quelle({"https://www.shop-a.test/1", "Alt", "2026-02-01T10:00:00"});
        const qint64 b = quelle({"https://www.shop-a.test/2", "Neu", "2026-02-01T10:00:00"});
        const qint64 c = quelle({"https://www.shop-b.test/3", "Alt", "2026-02-01T10:00:00"});
        // Bound to the name in lower case, which is not the deleted variant, so its binding has to
        // survive.
        const qint64 e = quelle({"https://www.shop-a.test/4", "alt", "2026-02-01T10:00:00"});

        QVERIFY(db->variante_loeschen(d, s("Alt")));
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(zahl("SELECT COUNT(*) FROM vorlage_variante WHERE domain = ?", {d}), qint64(2));
        QCOMPARE(bindung(a, "vorlage_name"), Wert(s("")));
        QCOMPARE(bindung(a, "vorlage_geprueft"), Wert(s("")));
        QCOMPARE(bindung(b, "vorlage_name"), Wert(s("Neu")));
        QCOMPARE(bindung(c, "vorlage_name"), Wert(s("Alt")));
        QCOMPARE(bindung(e, "vorlage_name"), Wert(s("alt")));
        QCOMPARE(shopvorlage(d), db->con.wert(u"SELECT felder_json FROM vorlage_variante WHERE name = 'Neu'"));
        // The clock stood at 08:00:08 at the deletion, so the template has the time of the
        // takeover and not the 08:00:07 of the variant it was taken from.
        QCOMPARE(spalte("SELECT geaendert_am FROM shop_vorlage"), Wert(s("2026-03-01T08:00:08")));
    }

    // With the last variant the shop template goes as well. The second half starts without one,
    // because saving with false creates none, and the deletion must not bring one into being.
    void variante_loeschen_letzte_und_ohne_shopvorlage() {
        const QString d = s("shop-a.test");
        db->variante_speichern(d, s("A"), j(R"([{"name": "Preis"}])"));
        QVERIFY(db->variante_loeschen(d, s("A")));
        QCOMPARE(zahl("SELECT COUNT(*) FROM shop_vorlage"), qint64(0));

        // Without a shop template none is made from the remaining variant.
        db->variante_speichern(d, s("A"), j(R"([{"name": "Preis"}])"), QString(), std::nullopt, false);
        db->variante_speichern(d, s("B"), j(R"([{"name": "Preis"}])"), QString(), std::nullopt, false);
        QVERIFY(db->variante_loeschen(d, s("A")));
        QCOMPARE(zahl("SELECT COUNT(*) FROM shop_vorlage"), qint64(0));
        QCOMPARE(zahl("SELECT COUNT(*) FROM vorlage_variante"), qint64(1));
    }

    // A name the domain has no variant of changes nothing and says so: the sources keep it,
    // the shop template keeps its list (also for a domain without any variant).
    void variante_loeschen_unbekannt() {
        const QString d = s("shop-a.test");
        db->variante_speichern(d, s("A"), j(R"([{"name": "Preis"}])"));
        db->variante_speichern(d, s("B"), j(R"([{"name": "Staffelpreis"}])"), QString(), std::nullopt, false);
        db->vorlage_speichern(s("shop-b.test"), j(R"([{"name": "Preis"}])"));
        // Bound to a name for which there is no variant. A deletion that unbound sources before
        // looking for the variant would clear this one.
        const qint64 a = quelle({"https://www.shop-a.test/1", "Weg", "2026-02-01T10:00:00"});
        const Wert vorher = shopvorlage(d);
        // One second later, a rewrite of the template with the same list would still show in its
        // time.
        uhr->vorspulen(1000);
        QVERIFY(!db->variante_loeschen(d, s("Weg")));
        QVERIFY(!db->variante_loeschen(d, s("a")));
        QVERIFY(!db->variante_loeschen(s("shop-b.test"), s("A")));
        QCOMPARE(bindung(a, "vorlage_name"), Wert(s("Weg")));
        QCOMPARE(bindung(a, "vorlage_geprueft"), Wert(s("2026-02-01T10:00:00")));
        QCOMPARE(shopvorlage(d), vorher);
        QCOMPARE(spalte("SELECT geaendert_am FROM shop_vorlage WHERE domain = ?", {d}), Wert(s("2026-03-01T08:00:05")));
        QCOMPARE(zahl("SELECT COUNT(*) FROM shop_vorlage"), qint64(2));
        QCOMPARE(zahl("SELECT COUNT(*) FROM vorlage_variante"), qint64(2));
    }

    // A failing step undoes the whole deletion, so no later commit can make half of it durable.
    void variante_loeschen_alles_oder_nichts() {
        const QString d = s("shop-a.test");
        db->variante_speichern(d, s("A"), j(R"([{"name": "Preis"}])"));
        // Leaves two variants and a shop template, so deleting A has to update that template. The
        // trigger blocks just this update.
        db->variante_speichern(d, s("B"), j(R"([{"name": "Staffelpreis"}])"));
        const qint64 a = quelle({"https://www.shop-a.test/1", "A", "2026-02-01T10:00:00"});
        db->con.ausfuehren(u"CREATE TRIGGER sperre BEFORE UPDATE ON shop_vorlage BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
        QVERIFY_THROWS_EXCEPTION(db::SqlFehler, db->variante_loeschen(d, s("A")));
        // Would make durable whatever the failed call had left in an open transaction. Both
        // variants and the binding are then still there, which shows that the call itself rolled
        // back.
        db->con.commit();
        QCOMPARE(zahl("SELECT COUNT(*) FROM vorlage_variante"), qint64(2));
        QCOMPARE(bindung(a, "vorlage_name"), Wert(s("A")));
    }

    // The same for a rename whose move of the sources fails, and for a template applied to
    // two sources when the second replacement fails: the first keeps its fields.
    void schreibfehler_lassen_nichts_zurueck_data() {
        QTest::addColumn<QString>("sperre");
        QTest::addColumn<QString>("aufruf");
        QTest::newRow("umbenennen") << s("BEFORE UPDATE ON artikel") << s("umbenennen");
        // The largest id belongs to the source inserted second. Its insert fails, while the fields
        // of the first source can be replaced without hindrance, which is the half-done state that
        // must not remain.
        QTest::newRow("anwenden") << s("BEFORE INSERT ON feld WHEN NEW.artikel_id = (SELECT MAX(id) FROM artikel)")
                                  << s("anwenden");
    }
    void schreibfehler_lassen_nichts_zurueck() {
        QFETCH(QString, sperre);
        QFETCH(QString, aufruf);
        const QString d = s("shop-a.test");
        // Saving the variant also creates the shop template that the apply case needs; the rename
        // case uses the variant itself.
        db->variante_speichern(d, s("A"), j(R"([{"name": "Preis", "selektor": ".neu"}])"));
        const qint64 a = quelle({"https://www.shop-a.test/1", "A"});
        const qint64 b = quelle({"https://www.shop-a.test/2", "A"});
        // Fields with an empty selector make both sources targets even when sources already set up
        // are passed over.
        feld(a, s("Alt"), s(""));
        feld(b, s("Alt"), s(""));
        db->con.ausfuehren(QStringLiteral("CREATE TRIGGER sperre %1 BEGIN SELECT RAISE(ABORT, 'gesperrt'); END").arg(sperre));
        if (aufruf == u"umbenennen")
            QVERIFY_THROWS_EXCEPTION(db::SqlFehler, db->variante_umbenennen(d, s("A"), s("B")));
        else
            QVERIFY_THROWS_EXCEPTION(db::SqlFehler, db->vorlage_anwenden(d));
        // As in the deletion test, a commit after the failure brings any leftover change to light.
        db->con.commit();
        QCOMPARE(spalte("SELECT name FROM vorlage_variante"), Wert(s("A")));
        QCOMPARE(bindung(a, "vorlage_name"), Wert(s("A")));
        QCOMPARE(feldnamen(a), QStringList{s("Alt")});
        QCOMPARE(feldnamen(b), QStringList{s("Alt")});
    }

    // Each row is a rename that returns false and changes nothing. The new name is judged after
    // trimming, so blanks around the same name are no change and a name of blanks is empty; the
    // old name has to match exactly, case included.
    void variante_umbenennen_abgelehnt_data() {
        QTest::addColumn<QString>("alt");
        QTest::addColumn<QString>("neu");
        QTest::newRow("gleicher name") << s("A") << s("A");
        QTest::newRow("gleicher name mit blanks") << s("A") << s("  A ");
        QTest::newRow("leer") << s("A") << s("");
        QTest::newRow("nur blanks") << s("A") << s(" \t ");
        QTest::newRow("vorhanden") << s("A") << s("B");
        QTest::newRow("alter name fehlt") << s("Weg") << s("C");
        QTest::newRow("alter name anders geschrieben") << s("a") << s("C");
    }
    void variante_umbenennen_abgelehnt() {
        QFETCH(QString, alt);
        QFETCH(QString, neu);
        const QString d = s("shop-a.test");
        db->variante_speichern(d, s("A"), j(R"([{"name": "Preis"}])"));
        db->variante_speichern(d, s("B"), j(R"([{"name": "Preis"}])"));
        // Bound to the missing name that one of the rows tries to rename, so a move of the sources
        // without a matching variant would be seen.
        const qint64 q = quelle({"https://www.shop-a.test/1", "Weg"});
        const qint64 r = quelle({"https://www.shop-a.test/2", "A"});
        QVERIFY(!db->variante_umbenennen(d, alt, neu));
        // The inner query does the sorting, because group_concat on its own promises no order.
        QCOMPARE(spalte("SELECT group_concat(name, ',') FROM (SELECT name FROM vorlage_variante ORDER BY name)"),
                 Wert(s("A,B")));
        QCOMPARE(bindung(q, "vorlage_name"), Wert(s("Weg")));
        QCOMPARE(bindung(r, "vorlage_name"), Wert(s("A")));
    }

    // The new name is trimmed, a change of case only is allowed, the sources of the domain
    // follow with their confirmation, and the variant keeps its times.
    void variante_umbenennen() {
        const QString d = s("shop-a.test");
        db->variante_speichern(d, s("Staffel"), j(R"([{"name": "Staffelpreis"}])"));
        // Kept for comparison, with the clock moved by five seconds before the rename, so a new
        // stamp would differ from it.
        const Wert geaendert = spalte("SELECT geaendert_am FROM vorlage_variante");
        const qint64 a = quelle({"https://www.shop-a.test/1", "Staffel", "2026-02-01T10:00:00"});
        const qint64 b = quelle({"https://www.shop-b.test/2", "Staffel"});
        uhr->vorspulen(5000);
        // After trimming, the new name differs from the old in case alone. A check for existing
        // names that ignores case would find the variant itself, and this must not count as a
        // clash.
        QVERIFY(db->variante_umbenennen(d, s("Staffel"), s("  staffel ")));
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(spalte("SELECT name FROM vorlage_variante"), Wert(s("staffel")));
        QCOMPARE(spalte("SELECT geaendert_am FROM vorlage_variante"), geaendert);
        QCOMPARE(bindung(a, "vorlage_name"), Wert(s("staffel")));
        QCOMPARE(bindung(a, "vorlage_geprueft"), Wert(s("2026-02-01T10:00:00")));
        // A source of another domain with the same binding stays bound to the old spelling.
        QCOMPARE(bindung(b, "vorlage_name"), Wert(s("Staffel")));
    }

    // The name and the kind of the new variant both follow from the fields: a tier price gives
    // Staffelpreis and staffel, a plain price gives Einzelpreis and einzel.
    void varianten_nachziehen_data() {
        QTest::addColumn<QString>("vorlage");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("art");
        QTest::newRow("staffel") << s(R"([{"name": "Staffelpreis", "ist_preis": true}])") << s("Staffelpreis")
                                 << s("staffel");
        QTest::newRow("einzel") << s(R"([{"name": "Preis", "ist_preis": true}])") << s("Einzelpreis") << s("einzel");
    }
    void varianten_nachziehen() {
        QFETCH(QString, vorlage);
        QFETCH(QString, name);
        QFETCH(QString, art);
        const QString d = s("shop-a.test");
        db->vorlage_speichern(d, basis::json_lesen(vorlage.toStdString()));
        const Wert text_vorher = shopvorlage(d);
        uhr->vorspulen(2000);
        // True means that a variant was made from the shop template of a domain that had none. The
        // template keeps its text, but its time moves from 08:00:05 to 08:00:07, so it is written
        // again.
        QVERIFY(db->varianten_nachziehen(d));
        const Json liste = db->varianten(d);
        QCOMPARE(liste.size(), size_t(1));
        QCOMPARE(text(liste[0]["name"]), name);
        QCOMPARE(text(liste[0]["art"]), art);
        // A default Json is null: the variant comes from the template and has no source it was
        // taken from.
        QCOMPARE(liste[0]["herkunft_id"], Json());
        QCOMPARE(shopvorlage(d), text_vorher);
        QCOMPARE(spalte("SELECT geaendert_am FROM shop_vorlage"), Wert(s("2026-03-01T08:00:07")));
        // Once a variant exists, nothing more is made.
        QVERIFY(!db->varianten_nachziehen(d));
        QCOMPARE(zahl("SELECT COUNT(*) FROM vorlage_variante"), qint64(1));
    }

    // Nothing can be made without a template, without a domain or from a list that cannot be read;
    // each case returns false and leaves no empty variant behind.
    void varianten_nachziehen_ohne_vorlage() {
        QVERIFY(!db->varianten_nachziehen(s("shop-a.test")));
        QVERIFY(!db->varianten_nachziehen(QString()));
        db->con.ausfuehren(u"INSERT INTO shop_vorlage (domain, felder_json) VALUES ('shop-b.test', 'kaputt')");
        db->con.commit();
        QVERIFY(!db->varianten_nachziehen(s("shop-b.test")));
        QCOMPARE(zahl("SELECT COUNT(*) FROM vorlage_variante"), qint64(0));
    }

    // --- Sources per domain

    void artikel_mit_domain() {
        const qint64 a = quelle({"https://www.shop-a.test/1"});
        // Inactive and on a sub-host, yet expected in the list. It sorts first although it was
        // inserted second, because "angebote" comes before "www" in the address.
        const qint64 b = quelle({"https://angebote.shop-a.test/2", "", "", "Standard", 0});
        quelle({"https://www.shop-b.test/3"});
        // This address and the next yield no domain. They may neither appear under an empty domain
        // nor count in alle_domains, which is expected to have two entries for the five sources.
        quelle({""});
        quelle({"kein host ://"});
        QList<qint64> ids;
        for (const Zeile& z : db->artikel_mit_domain(s("shop-a.test"))) ids << db::ganz_oder(z, u"id");
        // In list order: by address without case.
        QCOMPARE(ids, (QList<qint64>{b, a}));
        // The domain passed in is compared as it stands, neither lowered nor trimmed, so callers
        // have to hand over the normalised form.
        QVERIFY(db->artikel_mit_domain(s("SHOP-A.test")).empty());
        QVERIFY(db->artikel_mit_domain(s(" shop-a.test")).empty());
        QVERIFY(db->artikel_mit_domain(QString()).empty());
        const auto domains = db->alle_domains();
        QCOMPARE(domains.size(), size_t(2));
        QCOMPARE(domains[0], (std::pair<QString, qint64>{s("shop-a.test"), 2}));
    }

    // The newest successful priced reading of the profile's sources at the domain.
    void profil_preisnachweis() {
        const qint64 a = quelle({"https://www.shop-a.test/1", "", "", "Standard"});
        // An empty profile counts as the standard one, so this source competes with the first; the
        // expected reading is one of its own.
        const qint64 b = quelle({"https://www.shop-a.test/2", "", "", ""});
        const qint64 c = quelle({"https://www.shop-a.test/3", "", "", "Markt 7"});
        const qint64 f = quelle({"https://www.shop-b.test/4", "", "", "Standard"});
        // Stores one reading and commits it. The price is a Wert so that a reading without a price
        // can be stored as NULL.
        const auto lesung = [&](qint64 artikel, const char* zeit, const Wert& preis, const char* status) {
            db->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, waehrung, status) "
                               u"VALUES (?, ?, ?, 'EUR', ?)",
                               {artikel, s(zeit), preis, s(status)});
            const qint64 id = db->con.letzte_id();
            db->con.commit();
            return id;
        };
        lesung(a, "2026-02-01T10:00:00", 2.5, "ok");
        lesung(a, "2026-02-03T10:00:00", 3.0, "ok");  // same time, smaller id
        lesung(b, "2026-02-03T10:00:00", 3.5, "ok");
        // This and the next three readings are newer than the expected one but give no proof: one
        // failed, one has no price, one is zero and one negative. The two after them are good but
        // belong to another profile or another domain. What remains are the two of 3 February, of
        // which the larger id wins with 3.5.
        lesung(a, "2026-02-04T10:00:00", 9.0, "Fehler: nicht gefunden");
        lesung(b, "2026-02-05T10:00:00", Wert(), "ok");
        lesung(b, "2026-02-06T10:00:00", 0.0, "ok");
        lesung(a, "2026-02-07T10:00:00", -1.0, "ok");
        lesung(c, "2026-02-08T10:00:00", 7.0, "ok");
        lesung(f, "2026-02-09T10:00:00", 8.0, "ok");
        db->con.ausfuehren(u"UPDATE artikel SET bezeichnung = 'Mehl' WHERE id = ?", {b});
        db->con.commit();

        // The empty name and the standard name have to give the same answer.
        for (const QString& profil : {QString(), s("Standard")}) {
            const std::optional<Zeile> beweis = db->profil_preisnachweis(s("shop-a.test"), profil);
            QVERIFY(beweis);
            QCOMPARE(beweis->spalten(), (QStringList{s("zeitpunkt"), s("preis"), s("waehrung"), s("artikel_id"),
                                                     s("eigene_nummer"), s("bezeichnung")}));
            QCOMPARE((*beweis)[u"artikel_id"], Wert(b));
            QCOMPARE((*beweis)[u"preis"], Wert(3.5));
            QCOMPARE((*beweis)[u"bezeichnung"], Wert(s("Mehl")));
        }
        QCOMPARE((*db->profil_preisnachweis(s("shop-a.test"), s("Markt 7")))[u"preis"], Wert(7.0));
        // Profile names are matched with their case; an unknown profile or an empty domain gives
        // no proof.
        QVERIFY(!db->profil_preisnachweis(s("shop-a.test"), s("markt 7")));
        QVERIFY(!db->profil_preisnachweis(s("shop-a.test"), s("Anderes")));
        QVERIFY(!db->profil_preisnachweis(QString(), QString()));
    }

    // --- Binding and set-up state

    void bindung_merken_und_offen_markieren() {
        const qint64 a = quelle({"https://www.shop-a.test/1"});
        // No variant of this name exists in the database; the call records the name and the
        // current time all the same.
        db->artikel_variante_merken(a, s("Staffelpreis"));
        QCOMPARE(bindung(a, "vorlage_geprueft"), Wert(s("2026-03-01T08:00:05")));
        // Clears the time of confirmation and keeps the name, so it stays known which variant was
        // meant.
        db->artikel_variante_offen_markieren(a);
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(bindung(a, "vorlage_name"), Wert(s("Staffelpreis")));
        QCOMPARE(bindung(a, "vorlage_geprueft"), Wert(s("")));
        // An unknown source is no failure.
        db->artikel_variante_offen_markieren(a + 100);
        db->artikel_variante_merken(a + 100, s("X"));
    }

    // Records and field records take the same rules as rows; no source at all is open.
    void einrichtung_offen_saetze_data() {
        QTest::addColumn<QString>("artikel");
        QTest::addColumn<QString>("felder");
        QTest::addColumn<bool>("offen");
        const char* gebunden = R"({"id": 1, "vorlage_name": "V", "vorlage_geprueft": "2026-02-01T10:00:00"})";
        // The rows change one condition at a time against a source that is set up: a name, a
        // confirmation, at least one field besides the image, and no empty or blank selector. Here
        // the source itself is null.
        QTest::newRow("nichts") << s("null") << s(R"([{"name": "Preis", "selektor": ".p"}])") << true;
        QTest::newRow("eingerichtet") << s(gebunden) << s(R"([{"name": "Preis", "selektor": ".p"}])") << false;
        QTest::newRow("nur bild") << s(gebunden) << s(R"([{"name": "Produktbild", "selektor": "@image"}])") << true;
        QTest::newRow("leere liste") << s(gebunden) << s("[]") << true;
        QTest::newRow("selektor null") << s(gebunden) << s(R"([{"name": "Preis", "selektor": null}])") << true;
        // A single blank selector leaves the source open, even though its price field is complete.
        QTest::newRow("selektor blanks") << s(gebunden)
                                         << s(R"([{"name": "Preis", "selektor": ".p"}, {"name": "X", "selektor": "  "}])")
                                         << true;
        QTest::newRow("nicht bestaetigt") << s(R"({"vorlage_name": "V", "vorlage_geprueft": ""})")
                                          << s(R"([{"name": "Preis", "selektor": ".p"}])") << true;
        QTest::newRow("ohne namen") << s(R"({"vorlage_name": "", "vorlage_geprueft": "2026-02-01T10:00:00"})")
                                    << s(R"([{"name": "Preis", "selektor": ".p"}])") << true;
        // The name is a blank and the confirmation is no time, and still the source counts as set
        // up: both are tested for being empty, without trimming or parsing. The selector rule
        // above, by contrast, ignores blanks.
        QTest::newRow("name aus blanks") << s(R"({"vorlage_name": " ", "vorlage_geprueft": "x"})")
                                         << s(R"([{"name": "Preis", "selektor": ".p"}])") << false;
    }
    void einrichtung_offen_saetze() {
        QFETCH(QString, artikel);
        QFETCH(QString, felder);
        QFETCH(bool, offen);
        const Json f = basis::json_lesen(felder.toStdString());
        // The list is passed by address, so it is judged in place of stored fields; the database
        // of this test has neither sources nor fields.
        QCOMPARE(db->artikel_einrichtung_offen(basis::json_lesen(artikel.toStdString()), &f), offen);
    }

    // Without a list the call reads the fields from the table by the id of the source. It has to
    // do so for a row and for the same row turned into Json; an empty optional is open.
    void einrichtung_offen_liest_felder() {
        const qint64 a = quelle({"https://www.shop-a.test/1", "V", "2026-02-01T10:00:00"});
        feld(a, s("Preis"), s(".p"));
        QVERIFY(!db->artikel_einrichtung_offen(db->artikel(a)));
        const Json satz = db::feld_als_json(*db->artikel(a));
        QVERIFY(!db->artikel_einrichtung_offen(satz));
        QVERIFY(db->artikel_einrichtung_offen(std::optional<Zeile>()));
    }

    // One of three sources bound, confirmed and set up.
    void domain_uebersicht() {
        // The second source has its field but no confirmation and the third has nothing, so of 3
        // sources 1 is set up and 2 are open. An unknown or empty domain gives zeros and no error.
        const qint64 a = quelle({"https://www.shop-a.test/1", "V", "2026-02-01T10:00:00"});
        const qint64 b = quelle({"https://www.shop-a.test/2", "V", ""});
        quelle({"https://www.shop-a.test/3"});
        const qint64 c = quelle({"https://www.shop-b.test/4", "V", "2026-02-01T10:00:00"});
        feld(a, s("Preis"), s(".p"));
        feld(b, s("Preis"), s(".p"));
        feld(c, s("Preis"), s(".p"));
        QCOMPARE(db->domain_uebersicht(s("shop-a.test")), j(R"({"gesamt": 3, "eingerichtet": 1, "offen": 2})"));
        QCOMPARE(db->domain_uebersicht(s("shop-c.test")), j(R"({"gesamt": 0, "eingerichtet": 0, "offen": 0})"));
        QCOMPARE(db->domain_uebersicht(QString()), j(R"({"gesamt": 0, "eingerichtet": 0, "offen": 0})"));
    }

    // Each source counted at most once; domains known only from their templates with zeros;
    // the order is by code point (digits, capitals, small letters).
    void variantenuebersicht() {
        const qint64 a = quelle({"https://www.shop-a.test/1", "V", "2026-02-01T10:00:00"});  // neither
        const qint64 b = quelle({"https://www.shop-a.test/2", "V", ""});                     // ungeprueft
        // Confirmed but without a name. That is no valid binding, so it counts as open and not as
        // unchecked.
        const qint64 c = quelle({"https://www.shop-a.test/3", "", "2026-02-01T10:00:00"});   // offen
        quelle({"https://www.shop-a.test/4", "V", "2026-02-01T10:00:00"});                   // offen: no fields
        // Unconfirmed and with a blank selector, so both counts could claim it. Open wins, which
        // makes 3 open and 1 unchecked out of 5, with the first source in neither.
        const qint64 e = quelle({"https://www.shop-a.test/5", "V", ""});                     // offen: blank selector
        quelle({"https://www.shop-b.test/6"});
        for (const qint64 id : {a, b, c}) feld(id, s("Preis"), s(".p"));
        feld(e, s("Preis"), s(" "));
        db->variante_speichern(s("shop-a.test"), s("V"), j(R"([{"name": "Preis"}])"));
        db->variante_speichern(s("Shop-z.test"), s("W"), j(R"([{"name": "Preis"}])"));
        db->vorlage_speichern(s("9shop.test"), j(R"([{"name": "Preis"}])"));

        const Json liste = db->variantenuebersicht();
        QStringList domains;
        for (const Json& satz : liste) domains << text(satz["domain"]);
        QCOMPARE(domains, (QStringList{s("9shop.test"), s("Shop-z.test"), s("shop-a.test"), s("shop-b.test")}));
        const Json& shop_a = liste[2];
        QStringList schluessel;
        for (const auto& [k, v] : shop_a.items()) schluessel << QString::fromStdString(k);
        QCOMPARE(schluessel, (QStringList{s("domain"), s("artikel"), s("varianten"), s("offen"), s("ungeprueft")}));
        QCOMPARE(shop_a["artikel"], Json(5));
        QCOMPARE(shop_a["offen"], Json(3));
        QCOMPARE(shop_a["ungeprueft"], Json(1));
        QCOMPARE(shop_a["varianten"], db->varianten(s("shop-a.test")));
        // Counts the sources that name the variant, whatever their state: four of the five, as the
        // third has no name.
        QCOMPARE(shop_a["varianten"][0]["artikel"], Json(4));
        QCOMPARE(liste[3]["varianten"], Json::array());
        // This domain has no template at all and is listed because of its source, which is open
        // for lack of a binding.
        QCOMPARE(liste[3]["offen"], Json(1));
        // The two domains without sources. The first has a shop template and no variant, the
        // second has one variant, which is why their lists of variants are checked separately
        // below.
        for (const int i : {0, 1}) {
            QCOMPARE(liste[size_t(i)]["artikel"], Json(0));
            QCOMPARE(liste[size_t(i)]["offen"], Json(0));
            QCOMPARE(liste[size_t(i)]["ungeprueft"], Json(0));
        }
        QCOMPARE(liste[0]["varianten"], Json::array());
        QCOMPARE(liste[1]["varianten"].size(), size_t(1));
    }

    // --- Applying the shop template

    void vorlage_anwenden_ohne_vorlage() {
        // Without a template the result is 0 and the existing fields stay; they are not replaced
        // by an empty set. The second half has a template but no source, which also gives 0.
        const qint64 a = quelle({"https://www.shop-a.test/1"});
        feld(a, s("Alt"), s(""));
        QCOMPARE(db->vorlage_anwenden(s("shop-a.test")), 0);
        QCOMPARE(feldnamen(a), QStringList{s("Alt")});
        db->vorlage_speichern(s("shop-b.test"), j(R"([{"name": "Preis"}])"));
        QCOMPARE(db->vorlage_anwenden(s("shop-b.test"), false), 0);
    }

    void vorlage_anwenden_data() {
        QTest::addColumn<bool>("nur_leere");
        QTest::addColumn<QList<int>>("ziele");  // indexes of the sources below
        // Only the last source is set up, so the two modes differ in index 3 alone.
        QTest::newRow("nur leere") << true << QList<int>{0, 1, 2};
        QTest::newRow("alle") << false << QList<int>{0, 1, 2, 3};
    }
    // Targets: no field, only the image set up, blank selectors; source 3 is set up. A field
    // whose name and selector stay keeps its last value; all in one commit.
    void vorlage_anwenden() {
        QFETCH(bool, nur_leere);
        QFETCH(QList<int>, ziele);
        const QString d = s("shop-a.test");
        // The fall-backs of the second field are JSON inside a text, which is why the quotes are
        // escaped twice. They have to reach the field rows as the list text with one entry.
        db->vorlage_speichern(d, j("[{\"name\": \"Preis\", \"selektor\": \".p\", \"ist_preis\": true}, "
                                   "{\"name\": \"Grundpreis\", \"selektor\": \".g\", \"selektor_alt\": \"[\\\".h\\\"]\"}]"));
        std::vector<qint64> quellen;
        quellen.push_back(quelle({"https://www.shop-a.test/0"}));
        quellen.push_back(quelle({"https://www.shop-a.test/1"}));
        feld(quellen[1], s("Produktbild"), s("@image"));
        quellen.push_back(quelle({"https://www.shop-a.test/2"}));
        // One field has a selector of blanks and the other NULL; both count as empty and make the
        // source a target.
        feld(quellen[2], s("Preis"), s("  "), 0);
        feld(quellen[2], s("Grundpreis"), Wert(), 1);
        quellen.push_back(quelle({"https://www.shop-a.test/3"}));
        feld(quellen[3], s("Preis"), s(".p"), 0, true);
        // Gives the source that is already set up a reading, to see whether it outlives a
        // replacement of the fields.
        db->con.ausfuehren(u"UPDATE feld SET letzter_wert = '1,99', letzter_status = 'ok' WHERE artikel_id = ?",
                           {quellen[3]});
        const qint64 fremd = quelle({"https://www.shop-b.test/9"});
        db->con.commit();
        // A write of the caller's that is not yet committed becomes durable with the call.
        db->con.ausfuehren(u"UPDATE artikel SET bezeichnung = 'vorher' WHERE id = ?", {fremd});

        // The result is the number of sources changed, not of fields written.
        QCOMPARE(db->vorlage_anwenden(d, nur_leere), int(ziele.size()));
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(feldnamen(fremd), QStringList());
        for (int i = 0; i < 4; ++i) {
            const std::vector<Zeile> f = db->felder(quellen[size_t(i)]);
            // The source that was passed over keeps its single field; not even the image field is
            // added to it.
            if (!ziele.contains(i)) {
                QCOMPARE(f.size(), size_t(1));
                continue;
            }
            // The template has two fields and the source gets three, with the image field last and
            // the positions running from 0 to 2 without a gap.
            QCOMPARE(feldnamen(quellen[size_t(i)]), (QStringList{s("Preis"), s("Grundpreis"), s("Produktbild")}));
            for (int k = 0; k < 3; ++k) QCOMPARE(f[size_t(k)][u"sortierung"], Wert(qint64(k)));
            QCOMPARE(f[0][u"ist_preis"], Wert(qint64(1)));
            QCOMPARE(f[1][u"selektor_alt"], Wert(s(R"([".h"])")));
        }
        // Reached when the source that was set up is replaced as well. Name and selector of its
        // price field match the template, so value and status are carried over.
        if (ziele.contains(3)) {
            QCOMPARE(db->felder(quellen[3])[0][u"letzter_wert"], Wert(s("1,99")));
            QCOMPARE(db->felder(quellen[3])[0][u"letzter_status"], Wert(s("ok")));
        }
        // Would undo the pending change to the foreign source if the call had not committed it;
        // the text found afterwards shows that it did.
        db->con.rollback();
        QCOMPARE(bindung(fremd, "bezeichnung"), Wert(s("vorher")));
    }

    // --- Standard query fields

    void abruffelder_positionen() {
        const qint64 a = quelle({"https://www.shop-a.test/1"});
        // Occupies the positions 0 to 4 with fields that are no standard ones, so the two added
        // fields have to follow at 5 and 6 and not start again at 0.
        for (qint64 i = 0; i < 5; ++i) feld(a, QStringLiteral("F%1").arg(i), s(".f"), i);
        const Json felder = db->abruffelder_ergaenzen(a);
        QCOMPARE(felder.size(), size_t(7));
        QCOMPARE(felder[5]["name"], Json("Preis"));
        QCOMPARE(felder[5]["sortierung"], Json(5));
        QCOMPARE(felder[6]["name"], Json("Bezeichnung beim Händler"));
        QCOMPARE(felder[6]["sortierung"], Json(6));
    }

    // Without a price field the call commits, even when it adds nothing; with one it leaves
    // the caller's open transaction alone.
    void abruffelder_commit() {
        const qint64 a = quelle({"https://www.shop-a.test/1"});
        // Has the name of the price field in capitals but not the price flag. The name matches
        // without regard to case, so no second price field is added, yet the source still counts
        // as one without a price field.
        feld(a, s("PREIS"), s(".p"), 0);
        feld(a, s("Bezeichnung beim Händler"), s(".n"), 1);
        const qint64 b = quelle({"https://www.shop-a.test/2"});
        feld(b, s("Preis"), s(".p"), 0, true);

        db->con.ausfuehren(u"UPDATE artikel SET bezeichnung = 'x' WHERE id = ?", {a});
        // The source with the flagged price field goes first, because the call for the other one
        // ends the transaction. It gets back its one field: the missing name field is not added
        // when a price field exists.
        QCOMPARE(db->abruffelder_ergaenzen(b).size(), size_t(1));
        QVERIFY(db->con.in_transaktion());
        // Both standard names are present, so the list stays at two, but the update made above is
        // committed by this call.
        QCOMPARE(db->abruffelder_ergaenzen(a).size(), size_t(2));
        QVERIFY(!db->con.in_transaktion());
    }

    void abruffelder_unbekannte_quelle() {
        // No source has this id, so adding fields for it fails in the database. The rollback ends
        // a transaction the failed call may have left open before the count is taken.
        QVERIFY_THROWS_EXCEPTION(db::SqlFehler, db->abruffelder_ergaenzen(4711));
        db->con.rollback();
        QCOMPARE(zahl("SELECT COUNT(*) FROM feld"), qint64(0));
    }
};

// Provides a main without a graphical interface and runs the private slots. The moc output has to
// be included after it, because the class with Q_OBJECT is declared in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TestVorlagen)
#include "test_vorlagen.moc"
