// Identity values of page data, their rating against the own article and the display texts
// of a rating.

#include "basis/fehler.h"
#include "bib/felder.h"
#include "basis/json.h"
#include "produktintelligenz/identitaet.h"

#include <QtTest>

#include <memory>

using basis::Json;
using namespace produktintelligenz;

namespace {

// Follows page data through three stages: identitaetsdaten picks six identity values out of
// differently named fields, identitaetsbewertung rates them against an optional reference article,
// and identitaetsanzeige adds the display texts for the resulting code. The table rows write
// fields compactly as "name=value|name=value", which felder turns into a source. Ratings stored as
// JSON enter at the last stage, where a code that is not known is derived again from level and
// reason. The tests share no state, so they can run in any order.
QString s(const char* t) { return QString::fromUtf8(t); }

using testbib::felder;

// "-" stands for no reference at all.
std::optional<Felder> referenz(const QString& text) {
    // An empty text is not the same as the dash: it passes on to felder and gives a reference that
    // is present but has no values. The row "leere Referenz" depends on that difference.
    if (text == u"-") return std::nullopt;
    return felder(text);
}

}  // namespace

class TestIdentitaet : public QObject {
    Q_OBJECT

private slots:
    // Each row names one target field and its expected value; the slot demands that the other five
    // stay empty.
    void daten_data() {
        QTest::addColumn<QString>("quelle");
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QString>("wert");
        const auto zeile = [](const char* name, const char* quelle, const char* feld, const char* wert) {
            QTest::newRow(name) << s(quelle) << s(feld) << s(wert);
        };
        // Blanks alone count as no value, so the search goes on to the next field name and finds
        // the GTIN.
        zeile("EAN nur Blanks, GTIN", "EAN=   |GTIN=4001234567890", "ean", "4001234567890");
        // The order of the field names decides, not the position in the source: "ean" wins
        // although "EAN" is written first.
        zeile("ean vor EAN", "EAN=2|ean=1", "ean", "1");
        zeile("gtin zuletzt", "gtin= 77 ", "ean", "77");
        // Field names are matched with their exact letter case. "Ean" and "Gtin" are not among the
        // names tried, so the value stays empty.
        zeile("Name genau", "Ean=1|Gtin=2", "ean", "");
        zeile("getrimmt", "Marke=  Acme  ", "marke", "Acme");
        zeile("Brand", "Brand=Acme", "marke", "Acme");
        zeile("Hersteller lang", "Artikelnummer des Herstellers=HX-1", "hersteller_nr", "HX-1");
        zeile("Händler SKU", "SKU=S1", "haendler_nr", "S1");
        // Outer blanks are trimmed, as in the row with "  Acme  ", but the blank inside "H 2"
        // belongs to the number and stays.
        zeile("Händler Art.-Nr.", "Händler-Art.-Nr.=H 2|SKU=S1", "haendler_nr", "H 2");
        zeile("Inhalt / Einheit", "Inhalt / Einheit=6 Stück", "inhalt", "6 Stück");
        zeile("titel", "titel=Apfel|Bezeichnung beim Händler=Birne", "bezeichnung", "Apfel");
        zeile("Bezeichnung beim Händler", "Bezeichnung beim Händler=Birne", "bezeichnung", "Birne");
    }
    void daten() {
        QFETCH(QString, quelle);
        QFETCH(QString, feld);
        QFETCH(QString, wert);
        const Identitaetsdaten d = identitaetsdaten(felder(quelle));
        // The map ties each field name used in the table to its member. A new member of
        // Identitaetsdaten has to be added here too, or a value landing in it would go unnoticed.
        const std::map<QString, QString> alle{{s("ean"), d.ean},       {s("hersteller_nr"), d.hersteller_nr},
                                              {s("haendler_nr"), d.haendler_nr}, {s("marke"), d.marke},
                                              {s("inhalt"), d.inhalt}, {s("bezeichnung"), d.bezeichnung}};
        // Checking the fields that were not named catches a value that is also copied into a wrong
        // member.
        for (const auto& [name, inhalt] : alle)
            QCOMPARE(inhalt, name == feld ? wert : QString());
    }

    // Numbers become their decimal text; a zero, NULL or false counts as no value, so the
    // next field name is tried.
    void datenquellen() {
        // Each of the three values has an empty first candidate and a usable later one: 0 gives
        // way to 4001234, 0.0 to 2.5 and NULL to 5.0.
        const Identitaetsdaten zahlen = identitaetsdaten(Felder(std::map<QString, db::Wert>{
            {s("ean"), qint64(0)}, {s("EAN"), qint64(4001234)}, {s("marke"), 0.0}, {s("Marke"), 2.5},
            {s("inhalt"), db::Wert()}, {s("Inhalt / Gewicht"), 5.0}}));
        QCOMPARE(zahlen.ean, s("4001234"));
        QCOMPARE(zahlen.marke, s("2.5"));
        // A floating-point value keeps its decimal place, so 5.0 becomes "5.0", while the integer
        // EAN above has none.
        QCOMPARE(zahlen.inhalt, s("5.0"));

        // In JSON, null and false are passed over like an empty field, but true is a value and
        // comes out as the text "True".
        const Identitaetsdaten json = identitaetsdaten(Felder(basis::json_lesen(
            R"({"ean": null, "GTIN": 4001234567890, "Marke": false, "Brand": " B ", "SKU": true})")));
        QCOMPARE(json.ean, s("4001234567890"));
        QCOMPARE(json.marke, s("B"));
        QCOMPARE(json.haendler_nr, s("True"));
        // A JSON null and a JSON array have no named fields. Both give the same empty result as a
        // call without a source, not an error.
        QCOMPARE(identitaetsdaten(Felder(Json())), Identitaetsdaten{});
        QCOMPARE(identitaetsdaten(Felder(Json::array({1, 2}))), Identitaetsdaten{});
        QCOMPARE(identitaetsdaten(), Identitaetsdaten{});

        // A stored row is read by exact column name: "EAN" is not the column "ean".
        const auto spalten = std::make_shared<const QStringList>(QStringList{s("ean"), s("titel"), s("Marke")});
        // Column names and values are matched by position. The text " 42 " is trimmed and the
        // integer 7 becomes "7", just as with the other kinds of source.
        const db::Zeile zeile(spalten, {db::Wert(s(" 42 ")), db::Wert(s("Apfel")), db::Wert(qint64(7))});
        const Identitaetsdaten aus_zeile = identitaetsdaten(Felder(zeile));
        QCOMPARE(aus_zeile.ean, s("42"));
        QCOMPARE(aus_zeile.bezeichnung, s("Apfel"));
        QCOMPARE(aus_zeile.marke, s("7"));
        // "Marke" was found in the row above, but "MARKE" is not a spelling that is tried, so the
        // value is not picked up.
        const db::Zeile gross(std::make_shared<const QStringList>(QStringList{s("MARKE")}), {db::Wert(s("X"))});
        QCOMPARE(identitaetsdaten(Felder(gross)).marke, QString());

        // Identity values serve as a source again.
        Identitaetsdaten d;
        // Two members are set and the others left empty, so the round trip shows both that values
        // are found again under their own names and that nothing is filled in from elsewhere.
        d.ean = s("1");
        d.bezeichnung = s("T");
        QCOMPARE(identitaetsdaten(Felder(d)), d);
    }

    // The rows fix the order of the rating. EANs present on both sides are compared first, then
    // maker's numbers present on both sides. Without such a pair the page's own EAN counts, then
    // its maker's number, then the dealer's number, and last brand, title and content. The warning
    // is set for the levels "konflikt", "schwach" and "offen" and is off for "stark", "gut" and
    // "plausibel".
    void bewertung_data() {
        QTest::addColumn<QString>("daten");
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("stufe");
        QTest::addColumn<QString>("grund");
        QTest::addColumn<bool>("warnen");
        const auto zeile = [](const char* name, const char* daten, const char* ref, const char* code,
                              const char* stufe, const char* grund, bool warnen) {
            QTest::newRow(name) << s(daten) << s(ref) << s(code) << s(stufe) << s(grund) << warnen;
        };
        zeile("leer", "", "-", "offen", "offen", "keine eindeutige Produktkennung", true);
        zeile("EAN verschieden", "ean=4001234567890", "ean=4001234567891", "ean_konflikt", "konflikt", "EAN/GTIN",
              true);
        zeile("EAN gleich trotz Hersteller", "ean=4001234567890|hersteller_nr=A", "EAN=4001234567890|Herstellernummer=B",
              "ean_gleich", "stark", "EAN/GTIN", false);
        // Before the comparison blanks and hyphens are dropped: "400 1234-567890" becomes
        // 4001234567890 and equals the reference.
        zeile("EAN Blanks und Striche", "ean=400 1234-567890", "ean=4001234567890 ", "ean_gleich", "stark",
              "EAN/GTIN", false);
        // 13 against 14 digits: no zeros are dropped, so the EANs contradict.
        zeile("EAN führende Null", "ean=04001234567890", "ean=4001234567890", "ean_konflikt", "konflikt", "EAN/GTIN",
              true);
        // The page has an EAN but the reference has none, so there is no EAN pair to compare. The
        // contradicting maker's numbers then decide, ahead of the EAN that stands alone on the
        // page.
        zeile("EAN nur Seite, Hersteller verschieden", "ean=4001234567890|hersteller_nr=A1", "hersteller_nr=A2",
              "hersteller_konflikt", "konflikt", "Herstellernummer", true);
        zeile("EAN verschieden vor Hersteller gleich", "ean=1|hersteller_nr=A", "ean=2|hersteller_nr=A",
              "ean_konflikt", "konflikt", "EAN/GTIN", true);
        // Letter case, outer blanks and the length of inner gaps do not count: both sides come
        // down to the same "ab 12".
        zeile("Hersteller Schreibweise", "hersteller_nr=ab  12", "hersteller_nr= AB 12 ", "hersteller_gleich",
              "stark", "Herstellernummer", false);
        // A gap is shortened but not removed, so "AB 12" and "AB12" remain different numbers and
        // contradict each other.
        zeile("Hersteller ohne Blank", "hersteller_nr=AB 12", "hersteller_nr=AB12", "hersteller_konflikt",
              "konflikt", "Herstellernummer", true);
        // "n/a" holds no digit and counts as no EAN. Equal texts on both sides must not become
        // "ean_gleich"; the maker's number of the page takes over.
        zeile("EAN ohne Ziffern", "ean=n/a|hersteller_nr=X", "ean=n/a", "hersteller", "stark", "Herstellernummer",
              false);
        zeile("leere Referenz", "ean=4001234567890", "", "ean", "stark", "EAN/GTIN", false);
        zeile("ohne Referenz EAN", "GTIN=4001234567890", "-", "ean", "stark", "EAN/GTIN", false);
        zeile("Referenz nur Hersteller", "ean=4001234567890", "hersteller_nr=A", "ean", "stark", "EAN/GTIN", false);
        zeile("ohne Referenz EAN vor Hersteller", "hersteller_nr=HX 1|ean=4001234567890", "-", "ean", "stark",
              "EAN/GTIN", false);
        zeile("Hersteller", "Herstellernummer=HX 1", "-", "hersteller", "stark", "Herstellernummer", false);
        zeile("Händlernummer", "SKU=S-1|marke=Acme", "-", "haendlernummer", "gut", "Händler-Artikelnummer", false);
        // Only EAN and maker's number of the reference count.
        zeile("Referenz Händlernummer zählt nicht", "haendler_nr=H1", "haendler_nr=H2|marke=X|bezeichnung=Y",
              "haendlernummer", "gut", "Händler-Artikelnummer", false);
        zeile("Merkmale", "marke=Acme|bezeichnung=Apfelsaft|inhalt=500 g", "-", "produktmerkmale", "plausibel",
              "Marke + Bezeichnung + Inhalt", false);
        // Without a brand the title and a readable content still give a rating, but the weakest
        // one, and it warns.
        zeile("ohne Marke", "titel=Apfelsaft|Inhalt / Gewicht=1,5 l", "-", "text_und_inhalt", "schwach",
              "Bezeichnung + Inhalt", true);
        // The content has to be readable as a quantity. "groß" is not, so it counts as missing,
        // and brand with title alone is not enough.
        zeile("Inhalt unlesbar", "marke=Acme|bezeichnung=Apfelsaft|inhalt=groß", "-", "offen", "offen",
              "keine eindeutige Produktkennung", true);
        zeile("nur Marke und Inhalt", "marke=Acme|inhalt=500 g", "-", "offen", "offen",
              "keine eindeutige Produktkennung", true);
    }
    void bewertung() {
        QFETCH(QString, daten);
        QFETCH(QString, ref);
        QFETCH(QString, code);
        QFETCH(QString, stufe);
        QFETCH(QString, grund);
        QFETCH(bool, warnen);
        const Identitaetsbewertung b = identitaetsbewertung(felder(daten), referenz(ref));
        // The aggregate takes level, reason, code and warning in that order, while the table lists
        // the code first. Three of the four are strings, so a swap would still compile.
        QCOMPARE(b, (Identitaetsbewertung{stufe, grund, code, warnen}));
        // identitaetsnachweis takes no reference and returns just level and reason, so it can be
        // held against the rows without a reference and no others.
        if (ref == u"-") QCOMPARE(identitaetsnachweis(felder(daten)), std::make_pair(stufe, grund));

        // The composed call shows the rating's own code.
        const Identitaetsanzeige a = identitaetsanzeige(felder(daten), referenz(ref));
        QCOMPARE(a.code, code);
        QCOMPARE(a.stufe, stufe);
        QCOMPARE(a.grund, grund);
        QCOMPARE(a.warnen, warnen);
    }

    // Even the weak level needs title and content together; a title on its own stays open.
    void nachweis_nur_titel() {
        QCOMPARE(identitaetsnachweis(felder(s("bezeichnung=Apfel"))),
                 std::make_pair(s("offen"), s("keine eindeutige Produktkennung")));
    }

    // Each code that bewertung_data expects has a row here, and the code doubles as the row name.
    // A new code needs a row in both tables.
    void texte_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("kurz");
        QTest::addColumn<QString>("erklaerung");
        const auto zeile = [](const char* code, const char* badge, const char* kurz, const char* erklaerung) {
            QTest::newRow(code) << s(code) << s(badge) << s(kurz) << s(erklaerung);
        };
        zeile("ean_gleich", "EAN eindeutig", "Eindeutig über EAN zugeordnet",
              "Die gelesene EAN/GTIN stimmt mit dem eigenen Artikel überein.");
        zeile("ean", "EAN vorhanden", "Eindeutig über EAN erkannt", "Die Produktseite liefert eine eindeutige EAN/GTIN.");
        zeile("hersteller_gleich", "Hersteller-Nr. eindeutig", "Eindeutig über Herstellernummer zugeordnet",
              "Die gelesene Herstellernummer stimmt mit dem eigenen Artikel überein.");
        zeile("hersteller", "Hersteller-Nr. vorhanden", "Eindeutig über Herstellernummer erkannt",
              "Die Produktseite liefert eine eindeutige Herstellernummer.");
        zeile("haendlernummer", "Händlernummer", "Gut über Händlernummer belegt",
              "Der Händler liefert eine eigene Artikelnummer für dieses Produkt.");
        zeile("produktmerkmale", "Produktmerkmale", "Plausibel über Produktmerkmale",
              "Marke, Bezeichnung und Inhalt bilden gemeinsam den Nachweis.");
        zeile("text_und_inhalt", "Schwach belegt", "Schwach belegt",
              "Die Zuordnung beruht nur auf Bezeichnung und Inhalt und sollte geprüft werden.");
        zeile("offen", "Zuordnung offen", "Nicht eindeutig zugeordnet",
              "Es wurde keine eindeutige Produktkennung gefunden.");
        // Both conflicts share one short text; badge and explanation tell which number disagrees.
        zeile("ean_konflikt", "EAN-Konflikt", "Kennung widerspricht dem Artikel",
              "Die gelesene EAN/GTIN weicht vom eigenen Artikel ab.");
        zeile("hersteller_konflikt", "Hersteller-Nr.-Konflikt", "Kennung widerspricht dem Artikel",
              "Die gelesene Herstellernummer weicht vom eigenen Artikel ab.");
    }
    void texte() {
        QFETCH(QString, code);
        QFETCH(QString, badge);
        QFETCH(QString, kurz);
        QFETCH(QString, erklaerung);
        // A known code decides over level and reason.
        const Identitaetsanzeige a =
            identitaetsanzeige_aus_bewertung(Identitaetsbewertung{s("x"), s("Herstellernummer"), code, true});
        QCOMPARE(a, (Identitaetsanzeige{s("x"), s("Herstellernummer"), code, true, badge, kurz, erklaerung}));
        // A stored rating may consist of the code alone; missing level and reason do not keep the
        // three texts from being added.
        const Json j = identitaetsanzeige_aus_bewertung(Json{{"code", code.toStdString()}});
        QCOMPARE(QString::fromStdString(j.at("badge").get<std::string>()), badge);
        QCOMPARE(QString::fromStdString(j.at("kurz").get<std::string>()), kurz);
        QCOMPARE(QString::fromStdString(j.at("erklaerung").get<std::string>()), erklaerung);
    }

    // Stored ratings without a known code: the code comes from level and reason.
    void gespeichert_data() {
        QTest::addColumn<QString>("bewertung");
        QTest::addColumn<QString>("erwartet");
        const auto zeile = [](const char* name, const char* bewertung, const char* erwartet) {
            QTest::newRow(name) << s(bewertung) << s(erwartet);
        };
        // A null rating becomes an object with the code "offen" and its three texts; no level,
        // reason or warning is made up for it.
        zeile("kein Wert", "null",
              R"({"code":"offen","badge":"Zuordnung offen","kurz":"Nicht eindeutig zugeordnet",)"
              R"("erklaerung":"Es wurde keine eindeutige Produktkennung gefunden."})");
        zeile("stark EAN ohne Code", R"({"stufe":"stark","grund":"EAN/GTIN","warnen":false})",
              R"({"stufe":"stark","grund":"EAN/GTIN","warnen":false,"code":"ean","badge":"EAN vorhanden",)"
              R"("kurz":"Eindeutig über EAN erkannt","erklaerung":"Die Produktseite liefert eine eindeutige EAN/GTIN."})");
        // An empty code counts as not known. The derived code replaces it at the same place in the
        // object, whereas in the row above, which has no code, it is appended after "warnen".
        zeile("Konflikt Hersteller", R"({"stufe":"konflikt","grund":"Herstellernummer","code":""})",
              R"({"stufe":"konflikt","grund":"Herstellernummer","code":"hersteller_konflikt",)"
              R"("badge":"Hersteller-Nr.-Konflikt","kurz":"Kennung widerspricht dem Artikel",)"
              R"("erklaerung":"Die gelesene Herstellernummer weicht vom eigenen Artikel ab."})");
        // The old code is overwritten. Without a reason the level "stark" is not enough to derive
        // another one, so the result is "offen", and the foreign key "extra" is carried along.
        zeile("unbekannter Code ohne Grund", R"({"code":"alt_v1","stufe":"stark","extra":[1]})",
              R"({"code":"offen","stufe":"stark","extra":[1],"badge":"Zuordnung offen",)"
              R"("kurz":"Nicht eindeutig zugeordnet","erklaerung":"Es wurde keine eindeutige Produktkennung gefunden."})");
    }
    void gespeichert() {
        QFETCH(QString, bewertung);
        QFETCH(QString, erwartet);
        const Json eingabe = basis::json_lesen(bewertung.toStdString());
        // The function returns a completed rating of its own; the copy shows afterwards that its
        // argument was left as it was.
        const Json vorher = eingabe;
        const Json a = identitaetsanzeige_aus_bewertung(eingabe);
        QCOMPARE(basis::json_qtext(a, basis::JsonStil::kompakt), erwartet);
        QCOMPARE(eingabe, vorher);
    }

    // The reason selects the code. The level matters just for "EAN/GTIN" and "Herstellernummer",
    // where "konflikt" switches to the conflict code.
    void abgeleiteter_code_data() {
        QTest::addColumn<QString>("stufe");
        QTest::addColumn<QString>("grund");
        QTest::addColumn<QString>("code");
        QTest::newRow("EAN Konflikt") << s("konflikt") << s("EAN/GTIN") << s("ean_konflikt");
        // "stark" with "EAN/GTIN" is the level and reason of both "ean" and "ean_gleich". The
        // match with an article cannot be recovered from them, so the weaker statement is chosen.
        QTest::newRow("EAN gleich nie abgeleitet") << s("stark") << s("EAN/GTIN") << s("ean");
        QTest::newRow("Hersteller") << s("") << s("Herstellernummer") << s("hersteller");
        QTest::newRow("Händler") << s("gut") << s("Händler-Artikelnummer") << s("haendlernummer");
        QTest::newRow("Merkmale") << s("plausibel") << s("Marke + Bezeichnung + Inhalt") << s("produktmerkmale");
        // This reason has no conflict form, so the level "konflikt" changes nothing.
        QTest::newRow("Text") << s("konflikt") << s("Bezeichnung + Inhalt") << s("text_und_inhalt");
        // The reason must match as a whole; "EAN" is not "EAN/GTIN" and leads to "offen".
        QTest::newRow("anderer Grund") << s("konflikt") << s("EAN") << s("offen");
    }
    void abgeleiteter_code() {
        QFETCH(QString, stufe);
        QFETCH(QString, grund);
        QFETCH(QString, code);
        QCOMPARE(identitaetsanzeige_aus_bewertung(Identitaetsbewertung{stufe, grund, s("unbekannt"), false}).code, code);
        Json j{{"grund", grund.toStdString()}};
        // For the row with an empty level the key is left out altogether, so a missing level has
        // to give the same code as an empty one.
        if (!stufe.isEmpty()) j["stufe"] = stufe.toStdString();
        QCOMPARE(QString::fromStdString(identitaetsanzeige_aus_bewertung(j).at("code").get<std::string>()), code);
    }

    void uebersetzung() {
        QStringList aufrufe;
        // The translator records each text it receives and marks its result with brackets, so the
        // test sees both what was asked for and that the answer was used.
        const Uebersetzen tr = [&](const QString& text) {
            aufrufe << text;
            return QStringLiteral("[%1]").arg(text);
        };
        const Identitaetsanzeige a = identitaetsanzeige(felder(s("ean=1")), felder(s("ean=1")), tr);
        // Comparing the whole list fixes that badge, short text and explanation are each
        // translated once and in this order.
        QCOMPARE(aufrufe, (QStringList{s("EAN eindeutig"), s("Eindeutig über EAN zugeordnet"),
                                       s("Die gelesene EAN/GTIN stimmt mit dem eigenen Artikel überein.")}));
        QCOMPARE(a.badge, s("[EAN eindeutig]"));
        QCOMPARE(a.erklaerung, s("[Die gelesene EAN/GTIN stimmt mit dem eigenen Artikel überein.]"));
        // Level and reason are codes, not display texts: never translated.
        QCOMPARE(a.stufe, s("stark"));
        QCOMPARE(a.grund, s("EAN/GTIN"));

        // The return type has to be written out: a body that just throws would make the lambda
        // return void. The error must reach the caller on both paths, with a fresh rating and with
        // a stored null, instead of falling back to the untranslated text.
        const Uebersetzen kaputt = [](const QString&) -> QString {
            throw basis::Laufzeitfehler(QStringLiteral("Katalog fehlt"));
        };
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, identitaetsanzeige(felder(s("")), std::nullopt, kaputt));
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, identitaetsanzeige_aus_bewertung(Json(), kaputt));
    }
};

QTEST_GUILESS_MAIN(TestIdentitaet)
#include "test_identitaet.moc"
