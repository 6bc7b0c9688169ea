// Building article packages: the record of a source with its fall-backs, prices and history,
// the templates of the used retailers, the settings, and the streamed file, whose bytes are
// those of the whole value and which leaves nothing behind when cancelled or failing.
#include "paket/bauen.h"

#include "basis/abbruch.h"
#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/uhr.h"
#include "bib/datenordner.h"
#include "bib/zeile_einfuegen.h"
#include "db/datenbank.h"
#include "paket/paket.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <future>
#include <memory>

using basis::Json;
using paket::Bauoptionen;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }
// Makes a text value for the database. An empty db::Wert() stands for NULL in the rows below,
// which is different from tx("").
db::Wert tx(const char* text) { return QString::fromUtf8(text); }

// Comparing compact text is stricter than comparing values: Json(19) gives 19 and Json(19.0) gives
// 19.0, and true differs from 1. Key order counts too, so most checks here go through this helper.
QString kompakt(const Json& wert) { return basis::json_qtext(wert, basis::JsonStil::kompakt); }

QByteArray lesen(const QString& pfad) {
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Returns the names in the object's own order, so a comparison with a list checks which keys exist
// and how they are arranged.
QStringList schluessel(const Json& objekt) {
    QStringList namen;
    for (const auto& [name, wert] : objekt.items()) namen << QString::fromStdString(name);
    return namen;
}

// The keys expected in every record whatever the options, in file order. Price keys follow them
// and "verlauf" comes last; preise_und_verlauf builds its expectation in just that order.
const QStringList STAMM = {
    "eigene_nummer", "bezeichnung", "bereich", "url", "warte_ms", "browserprofil", "eigener_preis", "vk_preisbasis",
    "mwst_satz", "quell_preisbasis", "faktor", "wichtig", "notiz", "ean", "marke", "hersteller_nr", "inhalt",
    "bild_url", "aktiv", "sortierung", "mwst_auto", "vorlage_name", "vorlage_geprueft", "felder"};
const QStringList PREISE = {"letzter_preis", "letzte_waehrung", "letzter_rohtext", "letzte_pruefung",
                            "letzter_status", "letzte_aktion", "letzte_staffel", "letzter_streichpreis",
                            "letzter_aktion_text", "letzte_aktionsart", "letzte_aktionspruefung", "feldwerte"};

// The history option has three states. Without a value it shows up as null in "enthaelt", while
// false and true show up as themselves; in the first two cases the records carry no history.
Bauoptionen optionen(bool preise, std::optional<bool> verlauf, bool vorlagen, bool einstellungen) {
    Bauoptionen o;
    o.mit_preisen = preise;
    o.mit_verlauf = verlauf;
    o.mit_vorlagen = vorlagen;
    o.mit_einstellungen = einstellungen;
    return o;
}

}  // namespace

// Lets Bauoptionen travel through the test table of strom_gleich_ganzem_wert. The macro has to
// stand outside any namespace, hence its place after the closing brace.
Q_DECLARE_METATYPE(Bauoptionen)

class TestPaketBauen : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner_;
    std::unique_ptr<basis::TestUhr> uhr_;
    std::unique_ptr<db::Datenbank> db_;
    // Row ids of the four sources, filled in by init() and used to attach fields and readings and
    // to fetch the rows again.
    qint64 a1_ = 0, a2_ = 0, b1_ = 0, c1_ = 0;

    QString datei(const QString& name) const { return QDir(ordner_->home()).filePath(name); }

    // Inserts a source and returns its id. Columns left out differ from those set to db::Wert():
    // the first take the table's default, the second store NULL, and the tests use both.
    qint64 quelle(const db::Benannt& werte) { return testbib::zeile_einfuegen(db_->con, QStringLiteral("artikel"), werte); }
    void feld(qint64 artikel, const QString& name, const QString& selektor, int preis, int folge, const db::Wert& wert,
              const db::Wert& zahl) {
        testbib::zeile_einfuegen(db_->con, QStringLiteral("feld"),
                                 {{"artikel_id", artikel}, {"name", name}, {"selektor", selektor}, {"ist_preis", qint64(preis)},
                                  {"sortierung", qint64(folge)}, {"letzter_wert", wert}, {"letzte_zahl", zahl}});
    }
    // The promotion flag is 0 unless given. Passing db::Wert() stores NULL instead, which the
    // package must turn into false.
    void lesung(qint64 artikel, const QString& zeit, double preis, const db::Wert& aktion = qint64(0)) {
        testbib::zeile_einfuegen(db_->con, QStringLiteral("verlauf"),
                                 {{"artikel_id", artikel}, {"zeitpunkt", zeit}, {"preis", preis}, {"waehrung", tx("EUR")},
                                  {"rohtext", QString::number(preis)}, {"status", tx("ok")},
                                  {"werte_json", tx(R"({"Preis":"1,00 €"})")}, {"nachweis_json", db::Wert()}, {"aktion", aktion}});
    }

    // The order a1, a2, b1, c1 fixes the positions 0 to 3 that the tests pass to satz(). Each row
    // is dereferenced unchecked, so the ids must exist.
    std::vector<db::Zeile> alle() {
        std::vector<db::Zeile> zeilen;
        for (qint64 id : {a1_, a2_, b1_, c1_}) zeilen.push_back(*db_->artikel(id));
        return zeilen;
    }
    // Returns a reference into the package, so the package must outlive it. The tests keep theirs
    // in a local variable for this reason.
    const Json& satz(const Json& paket, int i) { return paket["artikel"][static_cast<size_t>(i)]; }

private slots:
    // Two retailers, three profiles, variants and repeated history: A-1 at both retailers,
    // B-2 a second source at shop-a, C-3 at an address without a retailer domain.
    void init() {
        ordner_ = std::make_unique<testbib::Datenordner>();
        // Stops the time at 14:05:09 on 2026-03-01. The tests expect exactly this as "erstellt",
        // and two packages built one after the other can be equal byte for byte.
        uhr_ = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9)));
        db_ = std::make_unique<db::Datenbank>(datei(QStringLiteral("kelvaro.db")));
        db::Verbindung& con = db_->con;
        // The source for the fall-backs, with NULL in several columns. Expected in the package are
        // "" for bezeichnung, 0 for warte_ms, "Standard" for browserprofil, 1 for mwst_auto and
        // 19.0 for mwst_satz. The sortierung of 3.7 tests the cut to a whole number.
        a1_ = quelle({{"eigene_nummer", tx("A-1")}, {"bezeichnung", db::Wert()}, {"url", tx("https://www.shop-a.test/kaese")},
                      {"warte_ms", db::Wert()}, {"browserprofil", db::Wert()}, {"mwst_auto", db::Wert()},
                      {"eigener_preis", 4.5}, {"mwst_satz", db::Wert()}, {"notiz", tx("Käse „Gouda“\n\"fein\"")},
                      {"letzter_preis", 3.49}, {"letzte_waehrung", tx("EUR")}, {"letzter_status", tx("ok")},
                      {"letzte_aktion", qint64(1)}, {"letzte_aktionsart", db::Wert()}, {"sortierung", 3.7}});
        // The counterpart with values set. The 0 in mwst_auto matters most: it is a real value and
        // must not be replaced by the fall-back 1 used for NULL.
        a2_ = quelle({{"eigene_nummer", tx("A-1")}, {"bezeichnung", tx("Käse")}, {"url", tx("https://shop-b.test/p/1")},
                      {"warte_ms", qint64(1500)}, {"browserprofil", tx("Markt Nord")}, {"mwst_auto", qint64(0)},
                      {"wichtig", qint64(1)}, {"aktiv", qint64(0)}, {"vorlage_name", tx("Staffel")}});
        // Has an empty text where the first source has NULL in browserprofil; both must end up as
        // "Standard".
        b1_ = quelle({{"eigene_nummer", tx("B-2")}, {"bezeichnung", tx("")}, {"url", tx("https://shop-a.test/brot")},
                      {"browserprofil", tx("")}, {"warte_ms", qint64(0)}});
        c1_ = quelle({{"eigene_nummer", tx("C-3")}, {"url", tx("")}});
        // The order numbers 0, 1 and 2 put "Produktbild" between two fields of the same name. The
        // list of fields keeps both, while the object of field values can hold one "Preis" and
        // takes 3.29 from the later field.
        feld(a1_, "Preis", ".preis", 1, 0, tx("3,49 €"), 3.49);
        feld(a1_, "Produktbild", "@image", 0, 1, db::Wert(), db::Wert());
        feld(a1_, "Preis", ".preis-neu", 1, 2, tx("3,29 €"), 3.29);
        feld(a2_, "Preis", ".p", 1, 0, db::Wert(), db::Wert());
        // Two readings at the same time: the later row comes first.
        lesung(a1_, "2026-02-01T10:00:00", 3.0);
        // The readings are inserted out of time order, so a package that followed insertion order
        // would fail. Expected for this source are the prices 3.3, 3.2, 3 and 2.9, newest first.
        lesung(a1_, "2026-02-03T10:00:00", 3.2, qint64(1));
        lesung(a1_, "2026-02-03T10:00:00", 3.3);
        lesung(a1_, "2026-01-15T08:00:00", 2.9, db::Wert());
        lesung(a2_, "2026-02-02T09:00:00", 5.0);
        // Values the streamed form writes without a value object: a whole-number price,
        // texts with quotes, line breaks, control characters and umlauts, a text "0" as
        // promotion flag, a real as status.
        testbib::zeile_einfuegen(con, QStringLiteral("verlauf"),
                                 {{"artikel_id", a2_}, {"zeitpunkt", tx("2026-02-01T09:00:00")}, {"preis", qint64(5)},
                                  {"waehrung", db::Wert()}, {"rohtext", tx("5 €\n\"Aktion\"\t\x01 ß")},
                                  {"status", 19.0}, {"werte_json", tx(R"({"Preis":"5,00 €","x":"\u00e4"})")},
                                  {"nachweis_json", tx(R"({"quelle":"Ä "q""})")}, {"aktion", tx("0")}});
        // A setting with the value NULL must appear in the package as a key with null, not be left
        // out.
        con.ausfuehren(u"INSERT INTO einstellungen (schluessel, wert) VALUES ('leer', NULL)");
        // The streamed build opens its own connection to the database file, which cannot see
        // uncommitted rows of this one.
        con.commit();

        // One field is stored, but the tests find two in the retailer's template, because the
        // image field is added on the way.
        const Json felder = Json::array({{{"name", "Preis"}, {"selektor", ".preis"}, {"selektor_alt", Json::array()}, {"ist_preis", true}}});
        db_->variante_speichern(QStringLiteral("shop-a.test"), QStringLiteral("Standard"), felder);
        // Saved with an origin, which the package carries as herkunft_nr and herkunft_url. The id
        // in it is not exported.
        db_->variante_speichern(QStringLiteral("shop-a.test"), QStringLiteral("Aktion"), felder, QStringLiteral("einzel"),
                                Json{{"id", a1_}, {"eigene_nummer", "A-1"}, {"url", "https://www.shop-a.test/kaese"}}, false);
        // shop-b: variants only, one with nothing but its layout.
        db_->variante_speichern(QStringLiteral("shop-b.test"), QStringLiteral("Staffel"), felder, QString(), std::nullopt, false);
        // Inserted by SQL to get a row with empty name, empty kind and no fields, for which the
        // package has to supply fall-backs.
        con.ausfuehren(u"INSERT INTO vorlage_variante (domain, name, art, felder_json) VALUES ('shop-b.test', '', '', '[]')");
        con.commit();
        // A retailer no exported source uses.
        db_->vorlage_speichern(QStringLiteral("shop-c.test"), felder);
    }
    // The reverse of the order in init(): the database is closed before the folder that holds its
    // file goes away.
    void cleanup() {
        db_.reset();
        uhr_.reset();
        ordner_.reset();
    }

    void stammdaten_mit_rueckfallwerten() {
        // Called with the database and the rows alone, so this test also pins the defaults of the
        // remaining parameters.
        const Json p = paket::paket_bauen(*db_, alle());
        QCOMPARE(schluessel(p), QStringList({"art", "fassung", "programm", "programmfassung", "erstellt", "absender", "artikel",
                                             "shop_vorlagen", "shop_varianten", "einstellungen", "enthaelt"}));
        QCOMPARE(kompakt(p["fassung"]), kompakt(Json(1)));
        QCOMPARE(kompakt(p["erstellt"]), kompakt(Json("2026-03-01T14:05:09")));
        QCOMPARE(kompakt(p["absender"]), kompakt(Json("")));
        QCOMPARE(p["artikel"].size(), size_t(4));
        // The source without fields or address has the same keys as the others; missing data
        // changes values and not the shape of a record.
        for (int i = 0; i < 4; ++i) QCOMPARE(schluessel(satz(p, i)), STAMM);

        const Json& a1 = satz(p, 0);
        QCOMPARE(kompakt(a1["bezeichnung"]), kompakt(Json("")));
        QCOMPARE(kompakt(a1["warte_ms"]), kompakt(Json(0)));
        QCOMPARE(kompakt(a1["browserprofil"]), kompakt(Json("Standard")));
        // The number 1 and not true: this column keeps its integer form, unlike wichtig and aktiv
        // below, which become booleans.
        QCOMPARE(kompakt(a1["mwst_auto"]), kompakt(Json(1)));
        QCOMPARE(kompakt(a1["mwst_satz"]), kompakt(Json(19.0)));
        QVERIFY(a1["mwst_satz"].is_number_float());
        QCOMPARE(kompakt(a1["eigener_preis"]), kompakt(Json(4.5)));
        // 3.7 becomes 3. Rounding would give 4, so the value is cut.
        QCOMPARE(kompakt(a1["sortierung"]), kompakt(Json(3)));
        // Neither wichtig nor aktiv was given for this source, so the results false and true rest
        // on the defaults of the table.
        QCOMPARE(kompakt(a1["wichtig"]), kompakt(Json(false)));
        QCOMPARE(kompakt(a1["aktiv"]), kompakt(Json(true)));
        QCOMPARE(kompakt(a1["notiz"]), kompakt(Json("Käse „Gouda“\n\"fein\"")));
        // Both fields named "Preis" stay, in field order, with their three keys only.
        QCOMPARE(kompakt(a1["felder"]), s(R"([{"name":"Preis","selektor":".preis","ist_preis":true},)"
                                         R"({"name":"Produktbild","selektor":"@image","ist_preis":false},)"
                                         R"({"name":"Preis","selektor":".preis-neu","ist_preis":true}])"));

        const Json& a2 = satz(p, 1);
        QCOMPARE(kompakt(a2["browserprofil"]), kompakt(Json("Markt Nord")));
        // The stored 0 survives; a fall-back that tested for zero instead of NULL would give 1
        // here.
        QCOMPARE(kompakt(a2["mwst_auto"]), kompakt(Json(0)));
        QCOMPARE(kompakt(a2["warte_ms"]), kompakt(Json(1500)));
        QCOMPARE(kompakt(a2["wichtig"]), kompakt(Json(true)));
        QCOMPARE(kompakt(a2["aktiv"]), kompakt(Json(false)));
        QCOMPARE(kompakt(a2["vorlage_name"]), kompakt(Json("Staffel")));
        QCOMPARE(kompakt(satz(p, 2)["browserprofil"]), kompakt(Json("Standard")));
        QCOMPARE(kompakt(satz(p, 3)["felder"]), kompakt(Json::array()));

        // Only the database and the list given: no prices, no history, no settings.
        QCOMPARE(kompakt(p["enthaelt"]), kompakt(Json::parse(R"({"preise":false,"verlauf":null,"vorlagen":true,"einstellungen":false})")));
        QCOMPARE(kompakt(p["einstellungen"]), kompakt(Json::object()));
    }

    void preise_und_verlauf_data() {
        QTest::addColumn<bool>("preise");
        QTest::addColumn<bool>("verlauf");
        QTest::newRow("nur Preise") << true << false;
        QTest::newRow("nur Verlauf") << false << true;
        QTest::newRow("beides") << true << true;
    }
    void preise_und_verlauf() {
        QFETCH(bool, preise);
        QFETCH(bool, verlauf);
        // Templates and settings are switched off, so the rows differ in prices and history alone.
        const Json p = paket::paket_bauen(*db_, alle(), QStringLiteral("Müller"), optionen(preise, verlauf, false, false));
        QStringList erwartet = STAMM;
        if (preise) erwartet += PREISE;
        if (verlauf) erwartet << "verlauf";
        for (int i = 0; i < 4; ++i) QCOMPARE(schluessel(satz(p, i)), erwartet);
        // History was explicitly requested or refused here, so the entry is true or false. It is
        // null when the option has no value, as in stammdaten_mit_rueckfallwerten.
        QCOMPARE(kompakt(p["enthaelt"]["verlauf"]), kompakt(Json(verlauf)));
        const Json& a1 = satz(p, 0);
        if (preise) {
            QCOMPARE(kompakt(a1["letzter_preis"]), kompakt(Json(3.49)));
            // The raw text was never set and stays null, whereas the flag letzte_staffel below,
            // also never set, becomes false.
            QCOMPARE(kompakt(a1["letzter_rohtext"]), kompakt(Json(nullptr)));
            QCOMPARE(kompakt(a1["letzte_aktion"]), kompakt(Json(true)));
            QCOMPARE(kompakt(a1["letzte_staffel"]), kompakt(Json(false)));
            QCOMPARE(kompakt(a1["letzter_streichpreis"]), kompakt(Json(nullptr)));
            QCOMPARE(kompakt(a1["letzte_aktionsart"]), kompakt(Json("regulaer")));
            // The later of the two "Preis" fields supplies the value, at the first one's place.
            QCOMPARE(kompakt(a1["feldwerte"]), s(R"({"Preis":{"wert":"3,29 €","zahl":3.29},)"
                                                R"("Produktbild":{"wert":null,"zahl":null}})"));
            // A source without fields gives an empty object, not null, so a user of the package
            // can iterate over it without a special case.
            QCOMPARE(kompakt(satz(p, 3)["feldwerte"]), kompakt(Json::object()));
        }
        if (verlauf) {
            QStringList zeiten;
            for (const Json& r : a1["verlauf"]) {
                QCOMPARE(schluessel(r), QStringList({"zeitpunkt", "preis", "waehrung", "rohtext", "status", "werte_json",
                                                     "aktion", "nachweis_json"}));
                // Joins time and price because two readings share the same time; the time alone
                // could not show which of them comes first. QString::number turns 3.0 into "3",
                // hence the expected "2026-02-01T10:00:00 3".
                zeiten << QString::fromStdString(r["zeitpunkt"].get<std::string>()) + u' ' + QString::number(r["preis"].get<double>());
            }
            QCOMPARE(zeiten, QStringList({"2026-02-03T10:00:00 3.3", "2026-02-03T10:00:00 3.2", "2026-02-01T10:00:00 3",
                                          "2026-01-15T08:00:00 2.9"}));
            // Position 1 is the reading at 3.2, stored with the flag 1. Position 3 is the one at
            // 2.9, stored with NULL, and must give false.
            QCOMPARE(kompakt(a1["verlauf"][1]["aktion"]), kompakt(Json(true)));
            QCOMPARE(kompakt(a1["verlauf"][3]["aktion"]), kompakt(Json(false)));
            // Carried as the stored text, not parsed.
            QCOMPARE(kompakt(a1["verlauf"][0]["werte_json"]), kompakt(Json(R"({"Preis":"1,00 €"})")));
            QCOMPARE(kompakt(a1["verlauf"][0]["nachweis_json"]), kompakt(Json(nullptr)));
            QCOMPARE(kompakt(satz(p, 2)["verlauf"]), kompakt(Json::array()));
        }
        QCOMPARE(kompakt(p["absender"]), kompakt(Json("Müller")));
    }

    // Each used retailer once, in code point order; a retailer with variants only stands
    // only among the variants; retailers no source uses never appear.
    void vorlagen_der_benutzten_haendler() {
        const Json p = paket::paket_bauen(*db_, alle());
        // shop-b.test is missing here because its variants were saved with false as the last
        // argument or inserted directly, so it has no template of its own.
        QCOMPARE(schluessel(p["shop_vorlagen"]), QStringList({"shop-a.test"}));
        QCOMPARE(schluessel(p["shop_varianten"]), QStringList({"shop-a.test", "shop-b.test"}));
        const Json& vorlage = p["shop_vorlagen"]["shop-a.test"];
        QCOMPARE(vorlage.size(), size_t(2));
        QCOMPARE(kompakt(vorlage[1]["name"]), kompakt(Json("Produktbild")));

        const Json& a = p["shop_varianten"]["shop-a.test"];
        QCOMPARE(a.size(), size_t(2));
        QCOMPARE(schluessel(a[0]), QStringList({"name", "art", "felder", "herkunft_nr", "herkunft_url"}));
        // "Aktion" stands before "Standard" although it was saved second, so the variants do not
        // come in the order of saving.
        QCOMPARE(kompakt(a[0]["name"]), kompakt(Json("Aktion")));
        QCOMPARE(kompakt(a[0]["art"]), kompakt(Json("einzel")));
        QCOMPARE(kompakt(a[0]["herkunft_nr"]), kompakt(Json("A-1")));
        QCOMPARE(kompakt(a[1]["name"]), kompakt(Json("Standard")));
        // This variant was saved without an origin. The key is still present, with an empty text.
        QCOMPARE(kompakt(a[1]["herkunft_url"]), kompakt(Json("")));
        // The stored variant with empty name, kind and layout gets the fall-backs.
        const Json& b = p["shop_varianten"]["shop-b.test"];
        QCOMPARE(b.size(), size_t(2));
        // The row with the empty name comes ahead of "Staffel" and is exported as "Standard".
        QCOMPARE(kompakt(b[0]["name"]), kompakt(Json("Standard")));
        QCOMPARE(kompakt(b[0]["art"]), kompakt(Json("unbekannt")));
        QCOMPARE(b[0]["felder"].size(), size_t(1));  // the image field the store completes

        // Templates left out: both objects empty, while the records stay complete.
        const Json ohne = paket::paket_bauen(*db_, alle(), QString(), optionen(false, std::nullopt, false, false));
        QCOMPARE(kompakt(ohne["shop_vorlagen"]), kompakt(Json::object()));
        QCOMPARE(kompakt(ohne["shop_varianten"]), kompakt(Json::object()));
        // Only the source without a domain: nothing to carry.
        const Json leer = paket::paket_bauen(*db_, {*db_->artikel(c1_)});
        QCOMPARE(kompakt(leer["shop_vorlagen"]), kompakt(Json::object()));
        QCOMPARE(kompakt(leer["shop_varianten"]), kompakt(Json::object()));
        // An empty list of sources is allowed and gives a complete package with an empty "artikel"
        // list.
        const Json keine = paket::paket_bauen(*db_, {});
        QCOMPARE(kompakt(keine["artikel"]), kompakt(Json::array()));
        QCOMPARE(kompakt(keine["shop_varianten"]), kompakt(Json::object()));
    }

    void einstellungen_alle() {
        const Json p = paket::paket_bauen(*db_, alle(), QString(), optionen(false, false, true, true));
        // Counts in the table itself, since the database holds settings this test did not insert.
        // The -1 can never equal a size, so a failed count does not pass unnoticed.
        const auto anzahl = db::als_ganz(db_->con.wert(u"SELECT COUNT(*) FROM einstellungen")).value_or(-1);
        QCOMPARE(qint64(p["einstellungen"].size()), anzahl);
        QCOMPARE(kompakt(p["einstellungen"]["leer"]), kompakt(Json(nullptr)));
        QVERIFY(p["einstellungen"]["sprache"].is_string());
        QCOMPARE(kompakt(p["enthaelt"]), kompakt(Json::parse(R"({"preise":false,"verlauf":false,"vorlagen":true,"einstellungen":true})")));
    }

    // The streamed file holds the bytes of the whole value, built in a worker thread on a
    // connection of its own, and reads back as a package.
    void strom_gleich_ganzem_wert_data() {
        QTest::addColumn<Bauoptionen>("o");
        QTest::newRow("Vorgabe") << Bauoptionen{};
        QTest::newRow("alles") << optionen(true, true, true, true);
        QTest::newRow("nichts") << optionen(false, false, false, false);
        QTest::newRow("Verlauf ohne Preise") << optionen(false, true, true, false);
    }
    void strom_gleich_ganzem_wert() {
        QFETCH(Bauoptionen, o);
        // The rows are fetched here, before the worker starts, so the worker does not touch this
        // thread's connection; it gets the path and opens its own.
        const std::vector<db::Zeile> zeilen = alle();
        const QString ziel = datei(QStringLiteral("paket.kvpaket"));
        // Filled by the worker and read here without a lock. This works because job.get() comes
        // first and waits until the worker is done.
        std::vector<std::pair<size_t, size_t>> schritte;
        auto job = std::async(std::launch::async, [&] {
            return paket::paket_bauen_in_datei(db_->pfad, zeilen, QStringLiteral("Büro „Nord“"), o, ziel,
                                               [&](size_t fertig, size_t gesamt) { schritte.emplace_back(fertig, gesamt); });
        });
        // get() also rethrows an exception from the worker, so a failed build shows up at this
        // line.
        QCOMPARE(job.get(), size_t(4));
        // Built after the worker has finished, from the same rows and options. The stopped clock
        // makes "erstellt" equal in both, without which the bytes could not match.
        const Json ganz = paket::paket_bauen(*db_, zeilen, QStringLiteral("Büro „Nord“"), o);
        QCOMPARE(kompakt(lesen(ziel)), kompakt(QByteArray::fromStdString(basis::json_text(ganz, basis::JsonStil::kompakt))));
        QCOMPARE(kompakt(paket::paket_lesen(ziel)), kompakt(ganz));
        // Progress is reported once per record, after it, from {1, 4} to {4, 4}; there is no call
        // with 0 at the start.
        QCOMPARE(schritte, (std::vector<std::pair<size_t, size_t>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    }

    // The time of building is the time it began, also when writing takes a while.
    void erstellt_beim_beginn() {
        const QString ziel = datei(QStringLiteral("paket.kvpaket"));
        const auto spaeter = [this](size_t fertig, size_t) {
            // Moves the clock to 15:00:00 once the first record is done. A builder that read the
            // time at the end of the file would then store 15:00:00 instead of 14:05:09.
            if (fertig == 1) uhr_->stellen(QDateTime(QDate(2026, 3, 1), QTime(15, 0, 0)));
        };
        QCOMPARE(paket::paket_bauen_in_datei(db_->pfad, alle(), QString(), {}, ziel, spaeter), size_t(4));
        QCOMPARE(kompakt(paket::paket_lesen(ziel)["erstellt"]), kompakt(Json("2026-03-01T14:05:09")));
    }

    // A cancel or an error leaves no file, and an earlier package under the target as it was.
    void strom_abbruch_data() {
        QTest::addColumn<int>("abbrechen_nach");  // -1: before the start
        QTest::newRow("vor dem Anfang") << -1;
        QTest::newRow("nach dem ersten Satz") << 1;
        // The hard case: the four records are written and no further one follows, yet the cancel
        // must still stop the file from replacing the target.
        QTest::newRow("nach dem letzten Satz") << 4;
    }
    void strom_abbruch() {
        QFETCH(int, abbrechen_nach);
        const QString ziel = datei(QStringLiteral("paket.kvpaket"));
        QFile alt(ziel);
        QVERIFY(alt.open(QIODevice::WriteOnly));
        alt.write("frueher");
        // Closing brings the old content to disk before the build starts, so the comparison at the
        // end sees "frueher" in full if the target was left alone.
        alt.close();
        // For -1 the flag is already set at the call, so the build must stop before its first
        // record. Otherwise the progress callback sets it, and the builder sees it through the
        // pointer passed as the last argument.
        std::atomic<bool> abbruch = abbrechen_nach < 0;
        const auto fortschritt = [&](size_t fertig, size_t) {
            if (static_cast<int>(fertig) == abbrechen_nach) abbruch = true;
        };
        QVERIFY_THROWS_EXCEPTION(basis::Abgebrochen, paket::paket_bauen_in_datei(db_->pfad, alle(), QString(),
                                                                                optionen(true, true, true, true), ziel,
                                                                                fortschritt, &abbruch));
        QCOMPARE(lesen(ziel), QByteArray("frueher"));
        // The pattern with hidden files included also finds a temporary file named after the
        // target, so the check covers leftovers as well as the package.
        QCOMPARE(QDir(ordner_->home()).entryList({"paket*"}, QDir::Files | QDir::Hidden), QStringList({"paket.kvpaket"}));
    }

    void strom_fehler() {
        // A folder that does not exist: no file anywhere.
        const QString ziel = datei(QStringLiteral("fehlt/paket.kvpaket"));
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler,
                                 paket::paket_bauen_in_datei(db_->pfad, alle(), QString(), {}, ziel));
        // The missing folder must not be created as a side effect of the failed attempt.
        QVERIFY(!QFileInfo::exists(QFileInfo(ziel).absolutePath()));
        // A database file that is not there: the target stays untouched.
        const QString anderes = datei(QStringLiteral("p.kvpaket"));
        // alle() still reads from the open database, so the rows are valid and the failure comes
        // from the path given to the builder.
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler,
                                 paket::paket_bauen_in_datei(datei(QStringLiteral("keine.db")), alle(), QString(), {}, anderes));
        QVERIFY(!QFileInfo::exists(anderes));
    }
};

QTEST_GUILESS_MAIN(TestPaketBauen)
#include "test_paket_bauen.moc"
