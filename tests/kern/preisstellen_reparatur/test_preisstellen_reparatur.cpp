// The repair rules of broken price positions: merging repeated detections, field roles and
// broken fields, candidate position sets, the same-product check and the tier-table rules.
#include "basis/fehler.h"
#include "basis/json.h"
#include "preisstellen_reparatur/preisstellen_reparatur.h"
#include "produktintelligenz/inhalt.h"

#include <QtTest>

using basis::Json;
using namespace preisstellen_reparatur;

namespace {

// The test literals hold umlauts in UTF-8, so they are decoded explicitly before they reach a
// QString column.
QString s(const char* t) { return QString::fromUtf8(t); }
// Two overloads, so that raw literals and fetched QString columns are parsed the same way. The
// text "null" gives a null value, which many rows use for an absent argument.
Json j(const char* text) { return basis::json_lesen(text); }
Json j(const QString& text) { return basis::json_lesen(text.toStdString()); }

// Writes the ids as compact JSON in the order in which the set yields them, so a failed comparison
// shows the ids themselves, for example "[1,2]".
QString ids_text(const Idmenge& ids) {
    Json liste = Json::array();
    for (const Json& id : ids) liste.push_back(id);
    return basis::json_qtext(liste, basis::JsonStil::kompakt);
}

// A reading record of a field that was found. The number is null unless given: a price record with
// status "ok" but no number does not confirm a price, and several tests depend on that difference.
Json ok(int id, const char* wert, Json zahl = nullptr) {
    return Json{{"feld_id", id}, {"wert", wert}, {"zahl", zahl}, {"status", "ok"}, {"ausweichweg", ""}};
}
// A record that exists but whose status is not "ok", which makes the field broken in the same way
// as a missing record.
Json fehlt(int id) {
    return Json{{"feld_id", id}, {"wert", ""}, {"zahl", nullptr}, {"status", "auf der Seite nicht gefunden"},
                {"ausweichweg", ""}};
}
// The page record lies in the same list as the field records and is told apart by the id
// "__aktion__". It deliberately carries no "wert", "zahl" or "ausweichweg", which the signature
// test expects to see as null.
Json seite(const char* staffelpreis = "", const char* staffelmenge = "", const char* seitenstatus = "") {
    return Json{{"feld_id", "__aktion__"}, {"status", "ok"}, {"staffelpreis", staffelpreis},
                {"staffelmenge", staffelmenge}, {"seitenstatus", seitenstatus}};
}

// A posting of price, tier price, tier quantity and name.
Json staffelfelder() {
    // The order matters to the tests as well as the ids: the candidate tests address tier price
    // and tier quantity by position, as fields 1 and 2, while the reading records name them by id,
    // as 2 and 3.
    return j(R"([{"id":1,"name":"Preis","ist_preis":1,"selektor":".preis","selektor_alt":""},
                 {"id":2,"name":"Staffelpreis","ist_preis":1,"selektor":".sp","selektor_alt":""},
                 {"id":3,"name":"Staffelmenge","ist_preis":0,"selektor":".sm","selektor_alt":""},
                 {"id":4,"name":"Bezeichnung","ist_preis":0,"selektor":"h1","selektor_alt":""}])");
}

}  // namespace

// The tests hand JSON literals to free functions and compare the outcome; no page and no browser
// is involved. Where a result is a set or a larger structure it is compared as text or as a whole
// JSON value, so that an unexpected extra member fails too.
class TestPreisstellenReparatur : public QObject {
    Q_OBJECT

private slots:
    // ---- roles -----------------------------------------------------------------------

    void rolle_data() {
        // The role follows from the field name together with the price flag. The rows show where
        // the flag decides, where the name outweighs it, and what happens when no rule fits.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("preis");
        QTest::addColumn<QString>("rolle");
        QTest::newRow("ean") << "EAN" << false << "ean";
        // A code field keeps its role even when it is flagged as a price.
        QTest::newRow("gtin-preis") << "GTIN" << true << "ean";
        QTest::newRow("ean-code") << "EAN-Code" << false << "ean";
        QTest::newRow("hersteller") << "Herstellernummer" << false << "hersteller_nr";
        QTest::newRow("mpn") << "MPN" << false << "hersteller_nr";
        QTest::newRow("uvp") << "UVP" << true << "streichpreis";
        QTest::newRow("originalpreis") << "Originalpreis" << true << "streichpreis";
        // Substring rules inside words, relied on by stored templates.
        QTest::newRow("ocean-blue") << "Ocean Blue" << false << "ean";
        // The word contains "tier", and with the price flag set that makes it a tier price, just
        // as "Ocean" above contains "ean".
        QTest::newRow("tierfutter") << "Tierfutter" << true << "staffelpreis";
        QTest::newRow("hersteller-name") << "Hersteller" << false << "hersteller_nr";
        QTest::newRow("bulk") << "Bulk-Preis" << true << "staffelpreis";
        QTest::newRow("staffelmenge") << "Staffelmenge" << false << "staffelmenge";
        // The quantity rule wins over the price flag, and upper case makes no difference.
        QTest::newRow("staffelmenge-preis") << "STAFFELMENGE" << true << "staffelmenge";
        QTest::newRow("staffel-ab") << "Staffel ab" << false << "staffelmenge";
        QTest::newRow("staffelpreis") << "Staffelpreis" << true << "staffelpreis";
        // Without the price flag the name is not enough for a tier price. The field falls back to
        // the catch-all role, which carries the name in the middle, and so it is no sign of a tier
        // table either.
        QTest::newRow("staffelpreis-ohne-flag") << "Staffelpreis" << false << "sonst:staffelpreis:text";
        QTest::newRow("grundpreis") << "Grundpreis" << true << "grundpreis";
        // The same name gives two roles: with the flag it is an ordinary price, without it, in the
        // next row, an offer text.
        QTest::newRow("aktionspreis") << "Aktionspreis" << true << "preis";
        QTest::newRow("aktion") << "Aktionspreis" << false << "aktion";
        QTest::newRow("verfuegbarkeit") << "Verfügbarkeit" << false << "verfuegbar";
        QTest::newRow("lieferbar") << "Lieferbar" << false << "verfuegbar";
        QTest::newRow("produktbild") << "Produktbild" << false << "bild";
        QTest::newRow("bezeichnung") << "Produktname" << false << "bezeichnung";
        QTest::newRow("artikelnummer") << "Artikelnummer" << false << "nummer";
        QTest::newRow("sku") << "SKU" << false << "nummer";
        QTest::newRow("inhalt") << "Gebinde" << false << "inhalt";
        // With no name left to judge, the flag alone makes the field a price; without it the
        // catch-all role has an empty middle part.
        QTest::newRow("leer-preis") << "" << true << "preis";
        QTest::newRow("leer") << "" << false << "sonst::text";
        // The catch-all role holds the trimmed, lower-case name, so that fields of two templates
        // can be matched despite different spelling.
        QTest::newRow("farbe") << "  Farbe " << false << "sonst:farbe:text";
        // Full case folding: "ß" becomes "ss".
        QTest::newRow("mass") << "Maß" << false << "sonst:mass:text";
        // The crossed-out price is recognised by its name without the price flag, and the "ß"
        // further on in the name does not disturb the match.
        QTest::newRow("faltung-uvp") << "UVP Straße" << false << "streichpreis";
    }
    void rolle() {
        QFETCH(QString, name);
        QFETCH(bool, preis);
        QFETCH(QString, rolle);
        // The flag is passed as the number 1 or 0 here; the next test covers a true JSON boolean
        // and a missing flag.
        QCOMPARE(feldrolle(Json{{"id", 1}, {"name", name.toStdString()}, {"ist_preis", preis ? 1 : 0}}), rolle);
    }

    // A missing name, a null name and a field that is not an object are all accepted without an
    // error. In the last case the text is not taken for the name, although "Staffelpreis" would
    // match a rule.
    void rolle_ohne_namen() {
        QCOMPARE(feldrolle(Json{{"id", 1}}), QStringLiteral("sonst::text"));
        QCOMPARE(feldrolle(Json{{"name", nullptr}, {"ist_preis", true}}), QStringLiteral("preis"));
        QCOMPARE(feldrolle(Json("Staffelpreis")), QStringLiteral("sonst::text"));
    }

    // The table is a sequence of role and data key, so first and last entry are part of what is
    // tested. The key often differs from the role, as "gtin" for "ean" or "weight" for "inhalt".
    void datenwege() {
        QCOMPARE(DATENWEGE().size(), size_t(12));
        QCOMPARE(DATENWEGE().front().first, QStringLiteral("preis"));
        QCOMPARE(DATENWEGE().back().first, QStringLiteral("streichpreis"));
        QCOMPARE(datenweg(QStringLiteral("ean")), QStringLiteral("gtin"));
        QCOMPARE(datenweg(QStringLiteral("inhalt")), QStringLiteral("weight"));
        // A role without a data key gives an empty text. QString compares null and empty as equal,
        // so this does not tell the two apart.
        QCOMPARE(datenweg(QStringLiteral("grundpreis")), QString());
        QCOMPARE(datenweg(QStringLiteral("sonst:farbe:text")), QString());
    }

    // ---- broken fields ---------------------------------------------------------------

    void defekt_data() {
        // All three columns are texts: fields and reading records are parsed in the test body, and
        // the ids are compared in the form that ids_text writes.
        QTest::addColumn<QString>("felder");
        QTest::addColumn<QString>("ergebnisse");
        QTest::addColumn<QString>("ids");
        const QString zwei = R"([{"id":1,"name":"Preis","ist_preis":1},{"id":2,"name":"Bezeichnung","ist_preis":0}])";
        // A field without a reading record is broken, so an empty reading reports both fields.
        QTest::newRow("keine-ergebnisse") << zwei << "[]" << "[1,2]";
        QTest::newRow("alle-ok") << zwei
                                 << R"([{"feld_id":1,"status":"ok","zahl":1.5},{"feld_id":2,"status":"ok","wert":"x"}])"
                                 << "[]";
        // Field 1 appears twice, first as "ok" and then as "leer". The later record replaces the
        // earlier one, and the field is reported.
        QTest::newRow("spaeteres-gilt") << zwei
                                        << R"([{"feld_id":1,"status":"ok"},{"feld_id":2,"status":"ok"},
                                              {"feld_id":1,"status":"leer"}])"
                                        << "[1]";
        // The status is compared as it stands: neither upper case nor a trailing blank passes for
        // "ok".
        QTest::newRow("status-nicht-genau-ok") << zwei << R"([{"feld_id":1,"status":"OK"},{"feld_id":2,"status":"ok "}])"
                                               << "[1,2]";
        // One tier read through the fields, no confirmed price, none on the page.
        const QString staffel = R"([{"id":2,"name":"Staffelpreis","ist_preis":1},{"id":3,"name":"Staffelmenge"}])";
        // Both fields have status "ok" and yield the tier 1 at 5.99, yet both are reported. A
        // single tier counts as a complete table only beside a confirmed price, and this posting
        // has no price field at all.
        QTest::newRow("eine-stufe") << staffel
                                    << R"([{"feld_id":2,"status":"ok","wert":"5,99 €"},
                                          {"feld_id":3,"status":"ok","wert":"1"}])"
                                    << "[2,3]";
        const QString mit_preis = R"([{"id":1,"name":"Preis","ist_preis":1},{"id":2,"name":"Staffelpreis","ist_preis":1},
                                      {"id":3,"name":"Staffelmenge"}])";
        // The number 6.5 in the record of the ordinary price field confirms the price, so here one
        // tier is enough.
        QTest::newRow("eine-stufe-mit-preis") << mit_preis
                                              << R"([{"feld_id":1,"status":"ok","zahl":6.5},
                                                    {"feld_id":2,"status":"ok","wert":"5,99 €"},
                                                    {"feld_id":3,"status":"ok","wert":"1"}])"
                                              << "[]";
        // Status "ok" without a number confirms nothing. The tier fields 2 and 3 are reported,
        // while price field 1 itself is not broken because its status is fine.
        QTest::newRow("eine-stufe-preis-ohne-zahl") << mit_preis
                                                    << R"([{"feld_id":1,"status":"ok","zahl":null},
                                                          {"feld_id":2,"status":"ok","wert":"5,99 €"},
                                                          {"feld_id":3,"status":"ok","wert":"1"}])"
                                                    << "[2,3]";
        // Two tiers in the page record complete the table; tier fields count only by status.
        QTest::newRow("seite-zwei-stufen") << staffel
                                           << R"([{"feld_id":2,"status":"leer"},{"feld_id":3,"status":"ok","wert":""},
                                                 {"feld_id":"__aktion__","status":"ok","staffelpreis":"5,99 € | 4,99 €",
                                                  "staffelmenge":"1 | 10"}])"
                                           << "[2]";
        // Only a tier-quantity field: no tier test at all.
        QTest::newRow("nur-menge") << R"([{"id":3,"name":"Staffelmenge"}])" << R"([{"feld_id":3,"status":"ok","wert":"1"}])"
                                   << "[]";
    }
    void defekt() {
        QFETCH(QString, felder);
        QFETCH(QString, ergebnisse);
        QFETCH(QString, ids);
        QCOMPARE(ids_text(defekte_felder(j(felder), j(ergebnisse))), ids);
    }

    // A field without an id cannot be matched with a reading record, so the three functions that
    // do this matching throw instead of passing over it.
    void defekt_ohne_id_ist_fehler() {
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, defekte_felder(j(R"([{"name":"Preis"}])"), Json::array()));
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler,
                                 reparatur_noetig(j(R"([{"name":"Preis"}])"), Json::array(), nullptr));
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, staffelpaare_im_befund(j(R"([{"name":"Preis"}])"), Json::array()));
        // Null is different from a field without an id: it is taken as an empty list and leaves
        // nothing to report.
        QVERIFY(defekte_felder(nullptr, nullptr).empty());
    }

    void reparatur_data() {
        QTest::addColumn<QString>("felder");
        QTest::addColumn<QString>("ergebnisse");
        QTest::addColumn<QString>("artikel");
        QTest::addColumn<bool>("noetig");
        // Builds a posting of one name field whose last known status is given. Together with an
        // empty reading the field is broken now, so these rows test how the earlier status changes
        // the answer.
        const auto name = [](const char* status) {
            return QStringLiteral(R"([{"id":1,"name":"Bezeichnung","letzter_status":"%1"}])").arg(QLatin1String(status));
        };
        // A name that was already empty last time is no new loss, so no repair is started. The
        // stored status is matched regardless of case, unlike the "ok" of a reading record.
        QTest::newRow("leer-bekannt") << name("Leer") << "[]" << "null" << false;
        QTest::newRow("nicht-gefunden-bekannt") << name("auf der Seite nicht gefunden") << "[]" << "null" << false;
        QTest::newRow("nicht-eingerichtet") << name("nicht eingerichtet") << "[]" << "null" << false;
        // The field was readable before and is missing now; this change calls for a repair.
        QTest::newRow("vorher-ok") << name("ok") << "[]" << "null" << true;
        QTest::newRow("neu") << name("neu") << "[]" << "null" << true;
        // Without a stored status nothing says that the value is known to be absent, so the field
        // is treated like a new one.
        QTest::newRow("ohne-status") << R"([{"id":1,"name":"Bezeichnung"}])" << "[]" << "null" << true;
        QTest::newRow("name-gelesen") << name("ok") << R"([{"feld_id":1,"status":"ok","wert":"X"}])" << "null" << false;
        // A missing price asks for repair even when it was already empty before; the exception for
        // known gaps does not cover it.
        QTest::newRow("preis-immer") << R"([{"id":1,"name":"Preis","ist_preis":1,"letzter_status":"leer"}])" << "[]"
                                     << "null" << true;
        // From here to the field named "Farbe" the fields are broken and were "ok" before, yet
        // cause no repair: picture, offer, crossed-out price, base price and the catch-all role
        // are not worth one by themselves.
        QTest::newRow("bild") << R"([{"id":1,"name":"Produktbild","letzter_status":"ok"}])" << "[]" << "null" << false;
        QTest::newRow("aktion") << R"([{"id":1,"name":"Aktion","letzter_status":"ok"}])" << "[]" << "null" << false;
        QTest::newRow("streichpreis") << R"([{"id":1,"name":"UVP","ist_preis":1,"letzter_status":"ok"}])" << "[]"
                                      << "null" << false;
        QTest::newRow("grundpreis") << R"([{"id":1,"name":"Grundpreis","ist_preis":1,"letzter_status":"ok"}])" << "[]"
                                    << "null" << false;
        QTest::newRow("sonst") << R"([{"id":1,"name":"Farbe","letzter_status":"ok"}])" << "[]" << "null" << false;
        QTest::newRow("keine-felder") << "[]" << "[]" << "null" << false;
        // A page that reports a problem is never repaired.
        QTest::newRow("seitenstatus") << R"([{"id":1,"name":"Preis","ist_preis":1},{"id":2,"name":"Staffelpreis","ist_preis":1}])"
                                      << R"([{"feld_id":"__aktion__","status":"ok","staffel":"1",
                                            "seitenstatus":"Anmeldung/Sitzung abgelaufen"}])"
                                      << R"({"vorlage_name":"Staffel"})" << false;
        // Tiers expected through the article's template but not read completely.
        QTest::newRow("staffel-erwartet") << R"([{"id":1,"name":"Preis","ist_preis":1}])"
                                          << R"([{"feld_id":1,"status":"ok","zahl":2.0},
                                                {"feld_id":"__aktion__","status":"ok","staffelpreis":"","staffelmenge":""}])"
                                          << R"({"vorlage_name":"Großhandel Staffel"})" << true;
        // The page record announces tiers with "staffel" and also delivers two of them, 1 at 2 €
        // and 10 at 1,80 €. The expectation is met, so nothing needs repair.
        QTest::newRow("staffel-erwartet-vollstaendig") << R"([{"id":1,"name":"Preis","ist_preis":1}])"
                                                       << R"([{"feld_id":1,"status":"ok","zahl":2.0},
                                                             {"feld_id":"__aktion__","status":"ok","staffel":"1",
                                                              "staffelpreis":"2 € | 1,80 €","staffelmenge":"1 | 10"}])"
                                                       << "null" << false;
    }
    void reparatur() {
        QFETCH(QString, felder);
        QFETCH(QString, ergebnisse);
        QFETCH(QString, artikel);
        QFETCH(bool, noetig);
        QCOMPARE(reparatur_noetig(j(felder), j(ergebnisse), j(artikel)), noetig);
    }

    // The signature is compared character by character, including the blank after each comma. A
    // change of the JSON style would make equal readings look different from signatures written
    // earlier in the same form.
    void signatur_bytes() {
        // The third record lacks text, status and fallback, and the page record lacks text, number
        // and fallback. The gaps must appear as null so that the five positions of an entry keep
        // their meaning; 12.0 keeps its decimal.
        const Json liste = Json::array({ok(1, "9,99 €", 9.99), ok(2, "Kaffee"), Json{{"feld_id", 3}, {"zahl", 12.0}},
                                        seite()});
        QCOMPARE(signatur(liste), QStringLiteral(R"([[1, "9,99 €", 9.99, "ok", ""], [2, "Kaffee", null, "ok", ""], )"
                                                 R"([3, null, 12.0, null, null], ["__aktion__", null, null, "ok", null]])"));
        QCOMPARE(signatur(Json::array()), QStringLiteral("[]"));
        QCOMPARE(signatur(nullptr), QStringLiteral("[]"));
        // Other keys do not count; order does.
        Json a = Json::array({ok(1, "x"), ok(2, "y")});
        Json b = a;
        // The added key is not one of the five that enter the signature, so both lists still give
        // the same text.
        b[0]["weg"] = 3;
        QCOMPARE(signatur(a), signatur(b));
        QVERIFY(signatur(a) != signatur(Json::array({ok(2, "y"), ok(1, "x")})));
    }

    // ---- tier tables ------------------------------------------------------------------

    void staffel_erwartet_data() {
        // Three sources can announce a tier table: the posting's fields, the name of the article's
        // template and the detected data. The rows switch them on one at a time.
        QTest::addColumn<QString>("felder");
        QTest::addColumn<QString>("artikel");
        QTest::addColumn<QString>("daten");
        QTest::addColumn<bool>("erwartet");
        const QString preis = R"([{"id":1,"name":"Preis","ist_preis":1}])";
        QTest::newRow("nichts") << preis << R"({"vorlage_name":"Shop A"})" << "null" << false;
        // The mark in the detected data is enough on its own, without fields and with an empty
        // article.
        QTest::newRow("daten-staffel") << "[]" << "{}" << R"({"staffel":"1"})" << true;
        QTest::newRow("daten-staffel-leer") << preis << "{}" << R"({"staffel":""})" << false;
        // An empty text and false are both read as no mark; the presence of the key does not
        // count.
        QTest::newRow("daten-staffel-false") << preis << "{}" << R"({"staffel":false})" << false;
        QTest::newRow("vorlage") << preis << R"({"vorlage_name":"STAFFEL-Vorlage"})" << "{}" << true;
        QTest::newRow("vorlage-gross") << preis << R"({"vorlage_name":"Großhandel Staffel"})" << "{}" << true;
        QTest::newRow("vorlage-null") << preis << R"({"vorlage_name":null})" << "{}" << false;
        QTest::newRow("feld-staffelpreis") << R"([{"id":2,"name":"Staffelpreis","ist_preis":1}])" << "{}" << "{}" << true;
        // Without the price flag this name has the catch-all role and so announces nothing. The
        // quantity field in the next rows needs no flag.
        QTest::newRow("feld-staffelpreis-ohne-flag") << R"([{"id":2,"name":"Staffelpreis"}])" << "{}" << "{}" << false;
        QTest::newRow("feld-staffelmenge") << R"([{"id":2,"name":"Staffelmenge"}])" << "{}" << "{}" << true;
        QTest::newRow("feld-staffelmenge-preis") << R"([{"id":2,"name":"Staffelmenge","ist_preis":1}])" << "{}" << "{}"
                                                 << true;
        QTest::newRow("kein-artikel") << "null" << "null" << "null" << false;
    }
    void staffel_erwartet() {
        QFETCH(QString, felder);
        QFETCH(QString, artikel);
        QFETCH(QString, daten);
        QFETCH(bool, erwartet);
        // The namespace is spelled out because the test slot has the same name. Inside the class
        // the unqualified name would find the slot and not the function under test.
        QCOMPARE(preisstellen_reparatur::staffel_erwartet(j(felder), j(artikel), j(daten)), erwartet);
    }

    // The first two columns are the numbers of tiers from the page and from the fields, the third
    // says whether an ordinary price was confirmed.
    void vollstaendig_data() {
        QTest::addColumn<int>("auto_n");
        QTest::addColumn<int>("feld_n");
        QTest::addColumn<bool>("bestaetigt");
        QTest::addColumn<bool>("vollstaendig");
        QTest::newRow("leer") << 0 << 0 << false << false;
        // A confirmed price can support a single tier but cannot stand in for a table that has
        // none.
        QTest::newRow("leer-bestaetigt") << 0 << 0 << true << false;
        QTest::newRow("eine") << 1 << 0 << false << false;
        QTest::newRow("eine-bestaetigt") << 0 << 1 << true << true;
        QTest::newRow("zwei") << 2 << 0 << false << true;
        // Two tiers in one of the lists are enough, even if the other list holds a single one.
        QTest::newRow("eine-neben-zwei") << 1 << 2 << false << true;
    }
    void vollstaendig() {
        QFETCH(int, auto_n);
        QFETCH(int, feld_n);
        QFETCH(bool, bestaetigt);
        QFETCH(bool, vollstaendig);
        // Makes n distinct tiers with falling prices, 1 at 2.0, 2 at 1.9 and so on, so that none
        // can be taken for a repetition of another. The local vector hides the helper of the same
        // name inside the lambda.
        const auto liste = [](int n) {
            std::vector<preise::Staffel> s;
            for (int i = 0; i < n; ++i) s.push_back({QString::number(i + 1), 2.0 - i * 0.1});
            return s;
        };
        QCOMPARE(staffel_vollstaendig(liste(auto_n), liste(feld_n), bestaetigt), vollstaendig);
    }

    // The longer of the two lists is taken, and on a tie the page's. The first price reveals the
    // source, since page and fields use different amounts.
    void staffelpaare() {
        const Json felder = staffelfelder();
        // Two page tiers, two field tiers: the page's.
        Json erg = Json::array({ok(2, "5 € | 4 €"), ok(3, "1 | 5"), seite("9 € | 8 €", "1 | 10")});
        auto paare = staffelpaare_im_befund(felder, erg);
        // The size is checked first because QCOMPARE leaves the test on failure; the element
        // access after it would otherwise reach into an empty vector.
        QCOMPARE(paare.size(), size_t(2));
        QCOMPARE(paare[0].preis, 9.0);
        // One page tier, three field tiers: the fields'.
        erg = Json::array({ok(2, "5 € | 4 € | 3 €"), ok(3, "1 | 5 | 10"), seite("9 €", "1")});
        paare = staffelpaare_im_befund(felder, erg);
        QCOMPARE(paare.size(), size_t(3));
        // Three field tiers beat one page tier, so the first price is 5 and not 9.
        QCOMPARE(paare[0].preis, 5.0);
        // Tier fields not "ok" give nothing.
        erg = Json::array({fehlt(2), fehlt(3), seite("9 €", "1")});
        QCOMPARE(staffelpaare_im_befund(felder, erg).size(), size_t(1));
    }

    void staffelbefund() {
        const Json felder = staffelfelder();
        // One tier is complete here because the price record holds a number. Even 0 counts as
        // present; what matters for the confirmation is that the value is not null, as the next
        // line shows.
        QVERIFY(staffelbefund_vollstaendig(felder, Json::array({ok(1, "0", 0), ok(2, "5 €"), ok(3, "1")})));
        QVERIFY(!staffelbefund_vollstaendig(felder, Json::array({ok(1, "", nullptr), ok(2, "5 €"), ok(3, "1")})));
        QVERIFY(!staffelbefund_vollstaendig(felder, Json::array()));
        // Two tiers in the page record suffice without a record for any of the posting's fields.
        QVERIFY(staffelbefund_vollstaendig(felder, Json::array({seite("5 € | 4 €", "1 | 10")})));
    }

    // ---- detection results -------------------------------------------------------------

    void pause_data() {
        // The rows agree with a base of 650 for attempt 0, 900 for attempt 1 and 1400 for attempt
        // 2, plus a quarter of the given wait, where that quarter ends at 3000. Attempt 1 with
        // 2000 gives 900 + 500 = 1400.
        QTest::addColumn<int>("versuch");
        QTest::addColumn<QString>("warte");
        QTest::addColumn<int>("pause");
        QTest::newRow("0-0") << 0 << "0" << 650;
        QTest::newRow("0-null") << 0 << "null" << 650;
        QTest::newRow("1-2000") << 1 << "2000" << 1400;
        // A quarter of 20000 would be 5000; the limit of 3000 applies, and 1400 + 3000 gives 4400.
        QTest::newRow("2-gedeckelt") << 2 << "20000" << 4400;
        // Later attempts do not lengthen the base further: attempt 7 uses 1400 like attempt 2, and
        // 100 adds 25.
        QTest::newRow("7-100") << 7 << "100" << 1425;
        // A negative wait does not shorten the pause below its base.
        QTest::newRow("negativ") << 0 << "-300" << 650;
        // The quarter is cut to a whole number: 1003 gives 250, and 900 + 250 is 1150.
        QTest::newRow("1-1003") << 1 << "1003" << 1150;
        QTest::newRow("bruch") << 0 << "1500.9" << 1025;
        // The value lies far beyond the range of an int. It must end at the same limit, 650 +
        // 3000, and not overflow on conversion.
        QTest::newRow("riesig") << 0 << "1e300" << 3650;
    }
    void pause() {
        QFETCH(int, versuch);
        QFETCH(QString, warte);
        QFETCH(int, pause);
        QCOMPARE(erkennungs_pause(versuch, j(warte)), pause);
    }

    // Counts the parts of a list text and leaves out blank ones, so " | " has length 0 and "a||b"
    // has length 2. Null is a list without parts.
    void listen() {
        QCOMPARE(listenlaenge(Json("1 € | 2 € | 3 €")), 3);
        QCOMPARE(listenlaenge(Json("")), 0);
        QCOMPARE(listenlaenge(nullptr), 0);
        QCOMPARE(listenlaenge(Json(" | ")), 0);
        QCOMPARE(listenlaenge(Json("a||b")), 2);
    }

    // Either the detected data hold a readable price, or a page finding belongs to a price field
    // and its text is accepted as a price.
    void hat_preis_data() {
        QTest::addColumn<QString>("gefunden");
        QTest::addColumn<QString>("felder");
        QTest::addColumn<bool>("preis");
        const QString felder = R"([{"id":1,"name":"Preis","ist_preis":1},{"id":2,"name":"Name","ist_preis":0}])";
        // The detected "0" is a number but no price, and there is no finding to make up for it.
        QTest::newRow("nichts") << R"({"daten":{"price":"0"},"seite":[]})" << felder << false;
        QTest::newRow("leer") << "null" << "null" << false;
        QTest::newRow("daten-preis") << R"({"daten":{"price":"12.50"}})" << "[]" << true;
        // The first tier is unreadable; one usable price further along in the tier text is enough.
        QTest::newRow("zweite-stufe") << R"({"daten":{"staffelpreis":"abc | 4,99 €"}})" << "[]" << true;
        QTest::newRow("fund") << R"({"seite":[{"index":0,"gefunden":true,"selektor":".price","text":"9,99 €"}]})"
                              << felder << true;
        // The index of a finding is a position in the field list. Without the list nothing shows
        // that the finding belongs to a price field, so the good text does not count.
        QTest::newRow("fund-ohne-felder") << R"({"seite":[{"index":0,"gefunden":true,"selektor":".price","text":"9,99 €"}]})"
                                          << "[]" << false;
        // The list has the positions 0 and 1, so index 2 must be refused before it is used to look
        // up a field.
        QTest::newRow("index-ausserhalb") << R"({"seite":[{"index":2,"gefunden":true,"selektor":".price","text":"9,99 €"}]})"
                                          << felder << false;
        QTest::newRow("kein-preisfeld") << R"({"seite":[{"index":1,"gefunden":true,"selektor":".price","text":"9,99 €"}]})"
                                        << felder << false;
        QTest::newRow("kein-preistext") << R"({"seite":[{"index":0,"gefunden":true,"selektor":".price","text":"Kaffee"}]})"
                                        << felder << false;
        QTest::newRow("nicht-gefunden") << R"({"seite":[{"index":0,"gefunden":false,"selektor":".price","text":"9,99 €"}]})"
                                        << felder << false;
        // An index given as text is not converted; "0" does not select the first field.
        QTest::newRow("index-text") << R"({"seite":[{"index":"0","gefunden":true,"selektor":".price","text":"9,99 €"}]})"
                                    << felder << false;
    }
    void hat_preis() {
        QFETCH(QString, gefunden);
        QFETCH(QString, felder);
        QFETCH(bool, preis);
        QCOMPARE(erkennung_hat_preis(j(gefunden), j(felder)), preis);
    }

    // A detected table is complete with at least two tiers, when the price parts, the quantity
    // parts and the readable tiers agree in number.
    void staffel_erkannt_data() {
        QTest::addColumn<QString>("preise");
        QTest::addColumn<QString>("mengen");
        QTest::addColumn<bool>("vollstaendig");
        QTest::newRow("eine") << "5 €" << "1" << false;
        QTest::newRow("drei") << "5 € | 4 € | 3 €" << "1 | 5 | 10" << true;
        QTest::newRow("drei-zwei") << "5 € | 4 € | 3 €" << "1 | 5" << false;
        // Both texts have three parts, but "x" is no price. Two readable tiers against three parts
        // mean that one was lost.
        QTest::newRow("zwei-lesbar") << "5 € | 4 € | x" << "1 | 5 | 10" << false;
    }
    void staffel_erkannt() {
        QFETCH(QString, preise);
        QFETCH(QString, mengen);
        QFETCH(bool, vollstaendig);
        const Json g{{"daten", {{"staffelpreis", preise.toStdString()}, {"staffelmenge", mengen.toStdString()}}}};
        QCOMPARE(erkennung_staffel_vollstaendig(g), vollstaendig);
    }

    // The detection signature is a JSON object with fixed, alphabetically sorted keys and serves
    // to recognise a repeated detection. Missing data members are written as empty texts, and of
    // the page findings the found ones enter with index, selector and text.
    void erkennung_signatur_bytes() {
        const Json g = j(R"({"daten":{"price":"9,99 €","name":"Kaffee","brand":"X"},"sperre":null,
                             "seite":[{"index":0,"art":"preis","gefunden":true,"selektor":".p","text":"9,99 €","varianten":[]},
                                      {"index":1,"gefunden":false,"selektor":"","text":""}]})");
        QCOMPARE(erkennung_signatur(g),
                 QStringLiteral(R"({"gtin": "", "mpn": "", "name": "Kaffee", "price": "9,99 €", "seite": [[0, ".p", "9,99 €"]], )"
                                R"("sku": "", "staffelmenge": "", "staffelpreis": ""})"));
        // Null gives the same shape with empty values, so a failed detection can be compared like
        // a good one.
        QCOMPARE(erkennung_signatur(nullptr),
                 QStringLiteral(R"({"gtin": "", "mpn": "", "name": "", "price": "", "seite": [], "sku": "", )"
                                R"("staffelmenge": "", "staffelpreis": ""})"));
        // Ignored: findings not found, art, varianten, sperre, other data members; an empty
        // name equals a missing one.
        Json h = g;
        h["daten"]["brand"] = "Y";
        h["daten"]["name"] = "Kaffee";
        h["seite"][0]["art"] = "anders";
        h["seite"][0]["varianten"] = Json::array({".q"});
        // The second finding is marked as not found, so changing its selector must leave the
        // signature alone. Doing the same to the first finding would change it.
        h["seite"][1]["selektor"] = ".z";
        h["sperre"] = Json{{"art", "anmeldung"}};
        h["zustand"] = Json{{"art", "nicht_gefunden"}};
        QCOMPARE(erkennung_signatur(h), erkennung_signatur(g));
        QCOMPARE(erkennung_signatur(j(R"({"daten":{"name":""}})")), erkennung_signatur(j(R"({"daten":{}})")));
        // Order of the found findings counts.
        const Json a = j(R"({"seite":[{"index":0,"gefunden":true,"selektor":".a"},{"index":1,"gefunden":true,"selektor":".b"}]})");
        const Json b = j(R"({"seite":[{"index":1,"gefunden":true,"selektor":".b"},{"index":0,"gefunden":true,"selektor":".a"}]})");
        QVERIFY(erkennung_signatur(a) != erkennung_signatur(b));
        // A missing text in a finding becomes null, unlike the data members, where a gap is
        // written as an empty text.
        QVERIFY(erkennung_signatur(a).contains(QStringLiteral(R"([0, ".a", null])")));
    }

    // The result has its four members even when both sides are absent, so later steps can read
    // them without checking for their presence.
    void zusammenfuehren_leer() {
        const Json r = erkennung_zusammenfuehren(nullptr, nullptr);
        QCOMPARE(basis::json_qtext(r, basis::JsonStil::kompakt),
                 QStringLiteral(R"({"daten":{},"seite":[],"sperre":null,"zustand":null})"));
    }

    // Different article numbers mean different products. The merge then behaves as if there were
    // no earlier detection: brand, price and finding of A1 must not be carried into B2.
    void zusammenfuehren_identitaet() {
        const Json alt = j(R"({"daten":{"sku":"A1","price":"5","brand":"X"},
                               "seite":[{"index":0,"gefunden":true,"selektor":".a"}],"sperre":null,"zustand":null})");
        const Json neu = j(R"({"daten":{"sku":"B2","price":"7"},"seite":[],"sperre":null,"zustand":null})");
        QCOMPARE(erkennung_zusammenfuehren(alt, neu), erkennung_zusammenfuehren(nullptr, neu));
        // "brand" came from the old side alone, so its absence shows that nothing of the old data
        // was mixed in.
        QCOMPARE(erkennung_zusammenfuehren(alt, neu)["daten"], j(R"({"sku":"B2","price":"7"})"));
        // Same sku, empty new name: the old name stays, new values replace in place.
        const Json a2 = j(R"({"daten":{"sku":"A1","name":"Kaffee","price":"5"}})");
        const Json n2 = j(R"({"daten":{"sku":"A1","name":"","price":"6","gtin":"400"}})");
        // The empty new name counts as not read and does not erase "Kaffee", while the price moves
        // from 5 to 6 and the new code is added.
        QCOMPARE(erkennung_zusammenfuehren(a2, n2)["daten"], j(R"({"sku":"A1","name":"Kaffee","price":"6","gtin":"400"})"));
    }

    // Prices and quantities of a tier table belong together and are taken over or refused as a
    // pair. Mixing the texts of two detections could assign a price to the wrong quantity.
    void zusammenfuehren_staffel_data() {
        QTest::addColumn<QString>("alt_p");
        QTest::addColumn<QString>("alt_m");
        QTest::addColumn<QString>("neu_p");
        QTest::addColumn<QString>("neu_m");
        QTest::addColumn<QString>("ergebnis_p");
        // The new table has two tiers and the old one three, so the old one stays whole, although
        // the other new data would normally win.
        QTest::newRow("alt-drei-neu-zwei") << "5 € | 4 € | 3 €" << "1 | 5 | 10" << "6 € | 5 €" << "1 | 5" << "5 € | 4 € | 3 €";
        QTest::newRow("neu-drei-ersetzt") << "5 € | 4 € | 3 €" << "1 | 5 | 10" << "6 € | 5 € | 4 €" << "1 | 5 | 10"
                                          << "6 € | 5 € | 4 €";
        // Three prices against two quantities do not agree, so neither text enters the result.
        QTest::newRow("neu-uneinig") << "" << "" << "6 € | 5 € | 4 €" << "1 | 5" << "";
        QTest::newRow("erste") << "" << "" << "6 € | 5 €" << "1 | 5" << "6 € | 5 €";
    }
    void zusammenfuehren_staffel() {
        QFETCH(QString, alt_p);
        QFETCH(QString, alt_m);
        QFETCH(QString, neu_p);
        QFETCH(QString, neu_m);
        QFETCH(QString, ergebnis_p);
        Json alt = Json{{"daten", Json::object()}};
        // The old side gets both tier keys or none. An empty column stands for an earlier
        // detection that saw no table.
        if (!alt_p.isEmpty()) alt["daten"] = {{"staffelpreis", alt_p.toStdString()}, {"staffelmenge", alt_m.toStdString()}};
        const Json neu{{"daten", {{"staffelpreis", neu_p.toStdString()}, {"staffelmenge", neu_m.toStdString()}}}};
        const Json d = erkennung_zusammenfuehren(alt, neu)["daten"];
        // An empty expectation means that the keys are absent, which a comparison with the default
        // value of the else branch could not tell from an empty text.
        if (ergebnis_p.isEmpty()) {
            QVERIFY(!d.contains("staffelpreis"));
            QVERIFY(!d.contains("staffelmenge"));
        } else {
            QCOMPARE(QString::fromStdString(d.value("staffelpreis", "")), ergebnis_p);
        }
    }

    // Findings are merged by their index. A found one replaces the old one, but a finding marked
    // as not found does not displace an earlier success.
    void zusammenfuehren_seite() {
        const Json alt = j(R"({"daten":{},"seite":[{"index":0,"gefunden":true,"selektor":".alt0"},
                                                   {"index":1,"gefunden":true,"selektor":".alt1"}],
                               "sperre":{"art":"anmeldung"},"zustand":null})");
        const Json neu = j(R"({"daten":{},"seite":[{"index":1,"gefunden":true,"selektor":".neu1"},
                                                   {"index":0,"gefunden":false,"selektor":""},
                                                   {"index":5,"gefunden":false,"selektor":""}],"extra":1})");
        const Json r = erkennung_zusammenfuehren(alt, neu);
        // Index 0 keeps the old selector because the new detection missed it, index 1 takes the
        // new one, and index 5 is added even though it was not found. The result runs 0, 1, 5
        // although the new side lists 1 first.
        QCOMPARE(r["seite"], j(R"([{"index":0,"gefunden":true,"selektor":".alt0"},{"index":1,"gefunden":true,"selektor":".neu1"},
                                   {"index":5,"gefunden":false,"selektor":""}])"));
        // The barrier describes the latest state of the page, so the earlier "anmeldung" ends when
        // the new detection does not report one.
        QVERIFY(r["sperre"].is_null());
        // The result is built from the known members, and others are not passed on.
        QVERIFY(!r.contains("extra"));
        // The arguments stay as they were.
        QCOMPARE(alt["seite"][1]["selektor"], Json(".alt1"));
    }

    void zusammenfuehren_erste_bereinigt() {
        // The first merge of a series drops empty values, keeps one finding per index and
        // keeps tier texts only when they agree in number.
        const Json neu = j(R"({"daten":{"price":"5","brand":"","sku":null,"staffelpreis":"5 € | 4 €","staffelmenge":"1"},
                               "seite":[{"index":0,"gefunden":false,"selektor":""},{"index":0,"gefunden":true,"selektor":".a"},
                                        {"index":0,"gefunden":false,"selektor":".b"}],
                               "sperre":{"art":"markt","text":"x"},"zustand":null})");
        const Json r = erkennung_zusammenfuehren(Json::object(), neu);
        // The empty brand and the null number disappear. Two prices against one quantity remove
        // both tier texts, so the price alone remains.
        QCOMPARE(r["daten"], j(R"({"price":"5"})"));
        // Three findings share index 0. The found one replaces the miss before it and is not
        // replaced by the miss after it, even though that one has a selector.
        QCOMPARE(r["seite"], j(R"([{"index":0,"gefunden":true,"selektor":".a"}])"));
        QCOMPARE(r["sperre"], j(R"({"art":"markt","text":"x"})"));
    }

    void scroll_skript() {
        // The script scrolls to 45 percent of the page height and returns to the former position
        // after 100 milliseconds. It falls back to 0 when there is no body yet and swallows
        // errors, so it cannot disturb the page's own scripts by throwing.
        QCOMPARE(ERKENNUNG_SCROLL_JS,
                 QStringLiteral("(function(){try{var y=window.scrollY||0;var h=document.body?document.body.scrollHeight:0;"
                                "window.scrollTo(0,Math.floor(h*0.45));window.setTimeout(function(){window.scrollTo(0,y);},100);}"
                                "catch(e){}})();"));
    }

    // ---- candidate sets -----------------------------------------------------------------

    void feldwege_data() {
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QStringList>("wege");
        // The main selector comes first, then the alternatives in their order. The empty entry and
        // the repeated ".a" are left out, so no position is tried twice.
        QTest::newRow("liste") << R"({"selektor":".a","selektor_alt":[".b","",".a",".c"]})" << QStringList{".a", ".b", ".c"};
        // The alternatives may also be a text that itself contains a JSON list. Both forms must
        // give the same ways, and the empty main selector adds none.
        QTest::newRow("json-text") << "{\"selektor\":\"\",\"selektor_alt\":\"[\\\".b\\\", \\\".c\\\"]\"}" << QStringList{".b", ".c"};
        QTest::newRow("leer") << R"({"selektor":"","selektor_alt":""})" << QStringList{};
        QTest::newRow("nichts") << "{}" << QStringList{};
        // A way into the page data, marked by "@", is passed through like a selector.
        QTest::newRow("datenweg") << R"({"selektor":"@price","selektor_alt":"[]"})" << QStringList{"@price"};
    }
    void feldwege() {
        QFETCH(QString, feld);
        QFETCH(QStringList, wege);
        QCOMPARE(feld_wege(j(feld)), wege);
    }

    // Without a broken field and without a tier table to expect there is nothing to try, and the
    // list stays empty.
    void kandidaten_ohne_defekt() {
        const Json felder = j(R"([{"id":1,"name":"Preis","ist_preis":1,"selektor":".p","selektor_alt":""}])");
        const Json erg = Json::array({ok(1, "5 €", 5.0), seite()});
        QCOMPARE(kandidaten(felder, Json::array(), Json::object(), erg), Json::array());
        // Tiers expected: one re-check set of the present positions.
        const Json k = kandidaten(felder, Json::array(), Json::object(), erg, j(R"({"vorlage_name":"Staffel"})"));
        QCOMPARE(k.size(), size_t(1));
        QCOMPARE(k[0]["name"], Json(""));
        QCOMPARE(k[0]["felder"], felder);
        // The mark says that the set merely reads the present positions again. The fields are
        // therefore identical to the input and the name is empty.
        QCOMPARE(k[0]["nur_pruefung"], Json(true));
    }

    void kandidaten_vorlagen() {
        const Json felder = j(R"([{"id":1,"name":"Preis","ist_preis":1,"selektor":".alt","selektor_alt":"","x":7},
                                  {"id":2,"name":"Bezeichnung","ist_preis":0,"selektor":"h1","selektor_alt":""}])");
        // A copy for the last check: the sets are built from the fields, but the caller's value
        // must not change.
        const Json original = felder;
        // Price field 1 is broken and field 2 is readable, so templates may replace the position
        // of the first one alone.
        const Json erg = Json::array({fehlt(1), ok(2, "Kaffee")});
        const Json vorlagen = j(R"([{"name":"Shop Ä","felder":[{"name":"Preis","ist_preis":1,"selektor":".neu",
                                                              "selektor_alt":[".ä",".b"]}]},
                                   {"name":"Doppelt","felder":[{"name":"Preis","ist_preis":1,"selektor":".neu",
                                                              "selektor_alt":"[\u0022.ä\u0022, \u0022.b\u0022]"}]},
                                   {"name":"Zwei","felder":[{"name":"Preis","ist_preis":1,"selektor":".x"},
                                                            {"name":"Preis","ist_preis":1,"selektor":".y"}]},
                                   {"name":"Ohne","felder":[{"name":"Preis","ist_preis":1,"selektor":""}]},
                                   {"felder":[{"name":"Preis","ist_preis":1,"selektor":".drei"}]}])");
        const Json k = kandidaten(felder, vorlagen, Json::object(), erg);
        QCOMPARE(k.size(), size_t(2));
        QCOMPARE(k[0]["name"], Json("Shop Ä"));
        QCOMPARE(k[0]["nur_pruefung"], Json(false));
        QCOMPARE(k[0]["felder"][0]["selektor"], Json(".neu"));
        // The alternatives are written back as JSON text with non-ASCII characters escaped,
        // whatever form the template had. Comparing that text makes the form itself part of the
        // test.
        QCOMPARE(k[0]["felder"][0]["selektor_alt"], Json("[\".\\u00e4\", \".b\"]"));
        // Members of the field that the repair does not know must survive the replacement.
        QCOMPARE(k[0]["felder"][0]["x"], Json(7));
        QCOMPARE(k[0]["felder"][1], felder[1]);
        QCOMPARE(k[1]["name"], Json(""));
        QCOMPARE(k[1]["felder"][0]["selektor"], Json(".drei"));
        // A template field without alternatives gives the text "[]", so the old alternatives are
        // not left beside a new selector.
        QCOMPARE(k[1]["felder"][0]["selektor_alt"], Json("[]"));
        QCOMPARE(felder, original);
    }

    // Combines detected data and page findings into one set. All five fields are broken, and each
    // shows a different source or a reason to keep its present position.
    void kandidaten_daten_und_seite() {
        const Json felder = j(R"([{"id":1,"name":"Preis","ist_preis":1,"selektor":".p","selektor_alt":""},
                                  {"id":2,"name":"EAN","selektor":".ean","selektor_alt":""},
                                  {"id":3,"name":"Bezeichnung","selektor":"h1","selektor_alt":""},
                                  {"id":4,"name":"Produktbild","selektor":"img","selektor_alt":""},
                                  {"id":5,"name":"Artikelnummer","selektor":".nr","selektor_alt":""}])");
        const Json erg = Json::array({fehlt(1), fehlt(2), fehlt(3), fehlt(4), fehlt(5)});
        // The index counts positions from 0, so index 3 is the picture field with id 4. The empty
        // "gtin" offers no data way for the EAN, while "name" does for the product name.
        const Json gefunden = j(R"({"daten":{"name":"Kaffee","gtin":""},
                                   "seite":[{"index":0,"gefunden":true,"selektor":".neu-preis"},
                                            {"index":1,"gefunden":true,"selektor":".ean-neu"},
                                            {"index":3,"gefunden":true,"selektor":"img.neu"},
                                            {"index":4,"gefunden":true,"selektor":""}]})");
        const Json k = kandidaten(felder, Json::array(), gefunden, erg);
        QCOMPARE(k.size(), size_t(1));
        const Json& f = k[0]["felder"];
        // The detected data have no price here, so the page finding supplies the new position.
        QCOMPARE(f[0]["selektor"], Json(".neu-preis"));
        QCOMPARE(f[0]["selektor_alt"], Json(""));
        QCOMPARE(f[1]["selektor"], Json(".ean"));  // never a page finding for an EAN
        // The value exists in the detected data, and the way into the data is used instead of a
        // selector.
        QCOMPARE(f[2]["selektor"], Json("@name"));
        QCOMPARE(f[3]["selektor"], Json("img"));  // nor for images
        QCOMPARE(f[4]["selektor"], Json(".nr"));  // empty finding selector
        QCOMPARE(k[0]["nur_pruefung"], Json(false));
    }

    // No field is broken and the two read tiers form a complete table. The detection knows three,
    // and this richer table alone justifies new sets.
    void kandidaten_reichere_staffel() {
        const Json felder = staffelfelder();
        const Json erg = Json::array({ok(1, "5 €", 5.0), ok(2, "5 € | 4 €"), ok(3, "1 | 5"), ok(4, "Kaffee"), seite()});
        const Json gefunden = j(R"({"daten":{"staffelpreis":"5 € | 4 € | 3 €","staffelmenge":"1 | 5 | 10"}})");
        const Json vorlagen = j(R"([{"name":"V","felder":[{"name":"Staffelpreis","ist_preis":1,"selektor":".sp2"}]}])");
        const Json k = kandidaten(felder, vorlagen, gefunden, erg);
        QCOMPARE(k.size(), size_t(2));
        // The template names a position for the tier price alone; the tier quantity keeps its
        // present one, as the next line shows.
        QCOMPARE(k[0]["felder"][1]["selektor"], Json(".sp2"));
        QCOMPARE(k[0]["felder"][2]["selektor"], Json(".sm"));
        // The second set comes from the detected data, after the templates. Both tier fields
        // change to data ways together, so that prices and quantities stem from the same source.
        QCOMPARE(k[1]["felder"][1]["selektor"], Json("@staffelpreis"));
        QCOMPARE(k[1]["felder"][2]["selektor"], Json("@staffelmenge"));
        for (const Json& satz : k) QCOMPARE(satz["nur_pruefung"], Json(false));
    }

    void kandidaten_staffel_ohne_paare() {
        // A tier value without readable pairs gives neither a data way nor a page finding.
        const Json felder = staffelfelder();
        // Both tier fields are broken, while price and name are readable.
        const Json erg = Json::array({ok(1, "5 €", 5.0), fehlt(2), fehlt(3), ok(4, "Kaffee")});
        const Json gefunden = j(R"({"daten":{"staffelpreis":"ab","staffelmenge":"x"},
                                   "seite":[{"index":1,"gefunden":true,"selektor":".s"}]})");
        const Json k = kandidaten(felder, Json::array(), gefunden, erg);
        QCOMPARE(k.size(), size_t(1));
        // Neither "ab" nor "x" yields a tier, and the finding for field position 1 is passed over
        // as well. What remains is a second look at the unchanged positions, since the tier fields
        // still announce a table.
        QCOMPARE(k[0]["felder"], felder);
        QCOMPARE(k[0]["nur_pruefung"], Json(true));
    }

    void kandidaten_gleiche_wege_verdraengen() {
        // A template that gives the same ways the field has still makes a set; the
        // unchanged re-check set then has the same signature and is dropped.
        const Json felder = staffelfelder();
        const Json erg = Json::array({ok(1, "5 €", 5.0), fehlt(2), fehlt(3), ok(4, "Kaffee")});
        const Json vorlagen = j(R"([{"name":"Gleich","felder":[{"name":"Staffelpreis","ist_preis":1,"selektor":".sp"},
                                                               {"name":"Staffelmenge","selektor":".sm"}]}])");
        const Json k = kandidaten(felder, vorlagen, Json::object(), erg);
        QCOMPARE(k.size(), size_t(1));
        // The template set was added first, so it is the one that stays, with its name and as more
        // than a re-check.
        QCOMPARE(k[0]["name"], Json("Gleich"));
        QCOMPARE(k[0]["nur_pruefung"], Json(false));
    }

    void kandidaten_staffel_aus_erkennung() {
        // No tier sign in the reading, but the detected data show a tier table: a re-check set.
        const Json felder = j(R"([{"id":1,"name":"Preis","ist_preis":1,"selektor":".p","selektor_alt":""}])");
        const Json erg = Json::array({ok(1, "5 €", 5.0), seite()});
        // The article argument is left out and no field has a tier role, so the mark in the
        // detected data is the one reason for this set.
        const Json k = kandidaten(felder, Json::array(), j(R"({"daten":{"staffel":"1"}})"), erg);
        QCOMPARE(k.size(), size_t(1));
        QCOMPARE(k[0]["nur_pruefung"], Json(true));
        // A richer detected table makes even the unchanged set more than a re-check.
        const Json reicher = j(R"({"daten":{"staffel":"1","staffelpreis":"5 € | 4 €","staffelmenge":"1 | 10"}})");
        const Json k2 = kandidaten(felder, Json::array(), reicher, erg);
        QCOMPARE(k2.size(), size_t(1));
        // The field positions are the same as before. Two detected tiers against none read mean
        // that the page now offers more than the last reading, so the set may count as a repair.
        QCOMPARE(k2[0]["nur_pruefung"], Json(false));
    }

    // Catch-all fields are matched by their trimmed, case-folded name: " FARBE " and "Farbe" share
    // a role, "Größe" has another, and template B therefore gives no set.
    void kandidaten_sonst_rolle() {
        const Json felder = j(R"([{"id":1,"name":"Farbe","selektor":".f","selektor_alt":""}])");
        const Json vorlagen = j(R"([{"name":"A","felder":[{"name":" FARBE ","selektor":".farbe"}]},
                                   {"name":"B","felder":[{"name":"Größe","selektor":".g"}]}])");
        const Json k = kandidaten(felder, vorlagen, Json::object(), Json::array({fehlt(1)}));
        QCOMPARE(k.size(), size_t(1));
        QCOMPARE(k[0]["name"], Json("A"));
    }

    // ---- same product ---------------------------------------------------------------------

    void produkt_data() {
        // The three inputs are the stored reference, the facts read from the page and a separate
        // probe of code and name. The last column tells whether they confirm the same product.
        QTest::addColumn<QString>("referenz");
        QTest::addColumn<QString>("aktion");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<bool>("passt");
        // Blanks and hyphens inside the code are ignored, and an equal code confirms the product
        // even though the names differ.
        QTest::newRow("ean-getrennt") << R"({"ean":"4006381333931","bezeichnung":"Kaffee"})"
                                      << R"({"gtin":"4006-3813 33931","produktname":"Tee"})" << "{}" << true;
        // A leading zero makes another EAN, whatever the names say.
        QTest::newRow("ean-fuehrende-null") << R"({"ean":"0012345678905","bezeichnung":"Kaffee"})"
                                            << R"({"gtin":"012345678905","produktname":"Kaffee"})" << "{}" << false;
        // Two readable codes that differ refuse the product, and equal names cannot outweigh that.
        QTest::newRow("ean-anders") << R"({"ean":"4006381333931","bezeichnung":"Kaffee"})"
                                    << R"({"gtin":"4006381333948","produktname":"Kaffee"})" << "{}" << false;
        // An equal EAN does not help when the dealer's own numbers contradict each other; a
        // contradiction wins over an agreement.
        QTest::newRow("haendler-anders") << R"({"ean":"4006381333931","haendler_nr":"A1"})"
                                         << R"({"gtin":"4006381333931","haendler_nr":"B2"})" << "{}" << false;
        // The code among the page facts has priority, so the different one from the probe is not
        // considered.
        QTest::newRow("gtin-vor-probe") << R"({"ean":"4006381333931"})" << R"({"gtin":"4006381333931"})"
                                        << R"({"ean":"1111111111111"})" << true;
        // With no code among the page facts the probe's code is compared, and it contradicts the
        // reference.
        QTest::newRow("probe-ean") << R"({"ean":"4006381333931"})" << "{}" << R"({"ean":"1111111111111"})" << false;
        QTest::newRow("hersteller-fall") << R"({"hersteller_nr":"AB-12 x"})" << R"({"hersteller_nr":"ab-12 X"})" << "{}"
                                         << true;
        // Case is ignored in a manufacturer number, but blanks are part of it: "AB 12" and "AB12"
        // differ, and so do one and two blanks in the next row.
        QTest::newRow("hersteller-blank") << R"({"hersteller_nr":"AB 12"})" << R"({"hersteller_nr":"AB12"})" << "{}" << false;
        QTest::newRow("hersteller-zwei-blanks") << R"({"hersteller_nr":"AB  12"})" << R"({"hersteller_nr":"AB 12"})"
                                                << "{}" << false;
        // Contents are compared as amounts and not as text: 0,5 kg is 500 g.
        QTest::newRow("inhalt-gleich") << R"({"ean":"4006381333931","inhalt":"500 g"})"
                                       << R"({"gtin":"4006381333931","inhalt":"0,5 kg"})" << "{}" << true;
        QTest::newRow("inhalt-anders") << R"({"ean":"4006381333931","inhalt":"500 g"})"
                                       << R"({"gtin":"4006381333931","inhalt":"400 g"})" << "{}" << false;
        // Without a contents field the amount is taken from the name. 500 g against 1 kg refuses
        // the product although the rest of the names is equal.
        QTest::newRow("inhalt-aus-name") << R"({"bezeichnung":"Kaffee Crema 500 g"})"
                                         << R"({"produktname":"Kaffee Crema 1 kg"})" << "{}" << false;
        QTest::newRow("name-aehnlich") << R"({"bezeichnung":"Lavazza Caffè Crema Classico Bohnen"})"
                                       << R"({"produktname":"Lavazza Caffè Crema Classico Bohnen"})" << "{}" << true;
        // The page facts give no name, so the one from the probe is compared.
        QTest::newRow("name-probe") << R"({"bezeichnung":"Lavazza Crema Classico"})" << "{}"
                                    << R"({"bezeichnung":"Lavazza Crema Classico"})" << true;
        QTest::newRow("name-anders") << R"({"bezeichnung":"Lavazza Crema Classico"})"
                                     << R"({"produktname":"Dallmayr Prodomo Gemahlen"})" << "{}" << false;
        // The names are equal, but the manufacturer numbers contradict each other, and names
        // decide only when no code speaks against them.
        QTest::newRow("name-gut-code-anders") << R"({"bezeichnung":"Kaffee","hersteller_nr":"A1"})"
                                              << R"({"produktname":"Kaffee","hersteller_nr":"A2"})" << "{}" << false;
        // No evidence, no confirmation.
        QTest::newRow("seite-ohne-fakten") << R"({"bezeichnung":"Kaffee"})" << "{}" << "{}" << false;
        QTest::newRow("alles-leer") << "{}" << "{}" << "{}" << false;
        QTest::newRow("nichts") << "null" << "null" << "null" << false;
        // Nothing comparable is left of either name. Two empty remainders must not count as equal,
        // or such names would confirm one another.
        QTest::newRow("namen-nur-satzzeichen") << R"({"bezeichnung":"---"})" << R"({"produktname":"!!"})" << "{}" << false;
        // Filler words carry no information about a product and are treated like an empty name.
        QTest::newRow("namen-nur-fuellwoerter") << R"({"bezeichnung":"mit und der"})" << R"({"produktname":"the and"})"
                                                << "{}" << false;
        QTest::newRow("name-blank") << R"({"bezeichnung":"Kaffee"})" << R"({"produktname":"   "})" << "{}" << false;
    }
    void produkt() {
        QFETCH(QString, referenz);
        QFETCH(QString, aktion);
        QFETCH(QString, probe);
        QFETCH(bool, passt);
        QCOMPARE(produkt_passt(j(referenz), j(aktion), j(probe)), passt);
    }

    // Without any code the names decide, and a similarity of exactly 0.65 still counts as the
    // same product. The names are built so that the measure lands just below, on and just
    // above the threshold; the name may come from the page facts or from the name probe.
    void produkt_namensschwelle_data() {
        // The third column holds the similarity each pair must have, written as a fraction where
        // the decimal value is endless: 24/37 is about 0.6486 and 28/43 about 0.6512, close to
        // 0.65 on either side.
        QTest::addColumn<QString>("referenz");
        QTest::addColumn<QString>("seite");
        QTest::addColumn<double>("aehnlichkeit");
        QTest::addColumn<bool>("passt");
        QTest::newRow("knapp darunter") << s("Teekanne weiss blau") << s("Teekanne gross rot") << 24.0 / 37.0 << false;
        // The middle row fixes that the limit itself is included. It fails if the comparison
        // changes from at least 0.65 to more than 0.65.
        QTest::newRow("genau") << s("Teekanne weiss schwarz") << s("Teekanne gross rot") << 0.65 << true;
        QTest::newRow("knapp darueber") << s("Teekanne weiss blau") << s("Teekanne gross glaenzend") << 28.0 / 43.0
                                        << true;
    }
    void produkt_namensschwelle() {
        QFETCH(QString, referenz);
        QFETCH(QString, seite);
        QFETCH(double, aehnlichkeit);
        QFETCH(bool, passt);
        // The rows only test the threshold while the measure gives exactly these values.
        const double gemessen = produktintelligenz::textaehnlichkeit(referenz, seite);
        // The exact comparison of doubles is intended. If the measure shifted slightly, the middle
        // row would no longer lie on the limit and the test would pass without testing it. A
        // failure prints 17 significant digits, enough to tell neighbouring doubles apart.
        QVERIFY2(gemessen == aehnlichkeit, qPrintable(QString::number(gemessen, 'g', 17)));
        const Json ref = Json{{"bezeichnung", referenz.toStdString()}};
        // The other source is an empty object in each call, so the two lines check page facts and
        // probe separately against the same limit.
        QCOMPARE(produkt_passt(ref, Json{{"produktname", seite.toStdString()}}, Json::object()), passt);
        QCOMPARE(produkt_passt(ref, Json::object(), Json{{"bezeichnung", seite.toStdString()}}), passt);
    }
};

// Supplies main() with a core application without a window system, so the test also runs where no
// display is available.
QTEST_GUILESS_MAIN(TestPreisstellenReparatur)
#include "test_preisstellen_reparatur.moc"
