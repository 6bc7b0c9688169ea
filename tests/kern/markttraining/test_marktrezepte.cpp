// Market-switch recipes: cleaning recorder events into steps, storing per shop domain in the
// stored format, profile names and reading page-script answers.
#include "basis/json.h"
#include "basis/uhr.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "markttraining/rezepte.h"

#include <QJsonDocument>
#include <QTest>

#include <memory>

using markttraining::schritte_bereinigen;

namespace {

// Decodes as UTF-8 so that umlauts and the dash in profile names compare as characters, not as
// bytes.
QString s(const char* t) { return QString::fromUtf8(t); }

// Events written as a JSON array of objects (short keys filled in to the recorder's record).
QVariantList ereignisse(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).toVariant().toList(); }

// The steps as "aktion:text:wert" joined by " | ".
QString kurz(const basis::Json& schritte) {
    // A key that a step lacks reads as an empty text here. A typing step therefore shows as
    // "eingabe::{MARKT}", with nothing between the colons.
    QStringList teile;
    for (const auto& s : schritte)
        teile << QString::fromStdString(s.value("aktion", "") + ":" + s.value("text", "") + ":" + s.value("wert", ""));
    // An empty step array joins to an empty text, which is how the rows below express "no recipe
    // came out".
    return teile.join(QStringLiteral(" | "));
}

}  // namespace

// Qt Test calls init() and cleanup() around each data row, so a recipe stored by one row cannot
// reach the next. The cleaning, naming and answer tests work on plain values. The storage tests go
// through db and the single setting "marktwechsel_rezepte", which holds the recipes of all domains
// as one JSON object.
class TestMarktrezepte : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Declared after the folder, so even without cleanup() the database would be destroyed before
    // it.
    std::unique_ptr<db::Datenbank> db;

private slots:
    void init() {
        // The database is constructed without a path, so the data folder is put in place first.
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<db::Datenbank>();
    }
    void cleanup() {
        // Reverse order of init(): the database goes before the folder object does.
        db.reset();
        ordner.reset();
    }

    // The column "schritte" is in the form of kurz(), and "beispiel" is the market name or typed
    // value returned beside the steps. The two are independent: steps can be discarded while the
    // example survives.
    void bereinigen_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("schritte");
        QTest::addColumn<QString>("beispiel");

        // The click on a password field is dropped although it has a selector. The click on a list
        // entry becomes the "treffer" step and its text the example.
        QTest::newRow("passwort-typ") << s(R"([{"aktion":"klick","typ":"password","selektor":"pw","text":""},
            {"aktion":"klick","selektor":"markt","text":"Markt Nord","tag":"li"}])")
                                      << s("treffer:Markt Nord:") << s("Markt Nord");
        // The field type is matched in any letter case. The empty example counts too: a typed
        // value can outlive its steps, as in "getippt-ohne-eintrag", so "x@y" must not turn up
        // there.
        QTest::newRow("email-typ-gross") << s(R"([{"aktion":"eingabe","typ":"EMAIL","selektor":"a","wert":"x@y"}])")
                                         << s("") << s("");
        // No type is given here; the word inside the selector is enough, again regardless of case.
        QTest::newRow("login-im-selektor") << s(R"([{"aktion":"eingabe","selektor":"input[name='Login']","wert":"k"}])")
                                           << s("") << s("");
        // The visible text gives the field away when neither type nor selector does.
        QTest::newRow("e-mail-im-text") << s(R"([{"aktion":"eingabe","selektor":"f","text":"E-Mail","wert":"k"}])")
                                        << s("") << s("");
        QTest::newRow("kreditkarte") << s(R"([{"aktion":"eingabe","selektor":"credit-card","wert":"4111"}])")
                                     << s("") << s("");
        // A number, a bare string, an unknown action and an upper-case "KLICK" leave neither a
        // step nor an example.
        QTest::newRow("fremde-aktion-und-keine-karte")
            << s(R"([5, "x", {"aktion":"scroll","selektor":"a"}, {"aktion":"KLICK","selektor":"b","text":"Filiale"}])")
            << s("") << s("");
        // "Ber" and "Berlin" on the same selector collapse into one typing step, while Enter on
        // that selector stays a step of its own. The typed value is replaced by the placeholder
        // {MARKT} and returned as the example, in preference to the longer text of the clicked
        // entry.
        QTest::newRow("eingabe-zusammen-enter-bleibt")
            << s(R"([{"aktion":"eingabe","selektor":"plz","wert":"Ber","tag":"input"},
                     {"aktion":"eingabe","selektor":"plz","wert":"Berlin","tag":"input"},
                     {"aktion":"enter","selektor":"plz","wert":"Berlin","tag":"input"},
                     {"aktion":"klick","selektor":"l1","text":"Berlin Mitte","tag":"li"}])")
            << s("eingabe::{MARKT} | enter::{MARKT} | treffer:Berlin Mitte:") << s("Berlin");
        // "10115" does not occur in "Berlin Mitte", so the tag "li" alone has to mark the click as
        // the hit.
        QTest::newRow("plz-enter-li")
            << s(R"([{"aktion":"eingabe","selektor":"plz","wert":"10115","tag":"input"},
                     {"aktion":"enter","selektor":"plz","wert":"10115","tag":"input"},
                     {"aktion":"klick","selektor":"ul > li","text":"Berlin Mitte","tag":"li"}])")
            << s("eingabe::{MARKT} | enter::{MARKT} | treffer:Berlin Mitte:") << s("10115");
        // The button text does not contain "Köln" and no list entry was clicked, so there is no
        // hit and the steps are discarded. The typed value is still returned as the example.
        QTest::newRow("getippt-ohne-eintrag")
            << s(R"([{"aktion":"eingabe","selektor":"ort","wert":"Köln","tag":"input"},
                     {"aktion":"klick","selektor":"los","text":"Suchen","tag":"button"}])")
            << s("") << s("Köln");
        // A button counts as the hit when its text contains the typed value; "Köln" is found in
        // "KÖLN-Süd", so the comparison also folds umlauts.
        QTest::newRow("getippt-text-passt")
            << s(R"([{"aktion":"eingabe","selektor":"ort","wert":"Köln","tag":"input"},
                     {"aktion":"klick","selektor":"k","text":"Markt KÖLN-Süd","tag":"button"}])")
            << s("eingabe::{MARKT} | treffer:Markt KÖLN-Süd:") << s("Köln");
        // Choosing in a select box already settles the market. The recipe is therefore kept
        // without a "treffer" step, and the button after it stays an ordinary click. Compare
        // "getippt-ohne-eintrag", which differs only in the tag.
        QTest::newRow("natives-select")
            << s(R"([{"aktion":"eingabe","selektor":"wahl","wert":"Köln","tag":"select"},
                     {"aktion":"klick","selektor":"los","text":"Suchen","tag":"button"}])")
            << s("eingabe::{MARKT} | klick:Suchen:") << s("Köln");
        // Chosen with the mouse: the box is clicked open and reports a click again as its
        // list closes; the box's text names every option, the market among them.
        QTest::newRow("natives-select-mit-maus")
            << s(R"([{"aktion":"klick","selektor":"wahl","text":"Bitte wählen Bonn Köln","tag":"select"},
                     {"aktion":"eingabe","selektor":"wahl","wert":"Köln","tag":"select"},
                     {"aktion":"klick","selektor":"wahl","text":"Bitte wählen Bonn Köln","tag":"select"},
                     {"aktion":"klick","selektor":"los","text":"Suchen","tag":"button"}])")
            << s("eingabe::{MARKT} | klick:Suchen:") << s("Köln");
        // Opening the box without choosing gives nothing, although its text lists market names.
        QTest::newRow("select-nur-geklickt")
            << s(R"([{"aktion":"klick","selektor":"wahl","text":"Bitte wählen Bonn Köln","tag":"select"}])")
            << s("") << s("");
        // Two equal clicks in a row on one selector become one step. The role "option" makes a
        // plain div a hit.
        QTest::newRow("press-und-klick-ein-schritt")
            << s(R"([{"aktion":"klick","selektor":"o1","text":"Nord","tag":"div","rolle":"option"},
                     {"aktion":"klick","selektor":"o1","text":"Nord","tag":"div","rolle":"option"}])")
            << s("treffer:Nord:") << s("Nord");
        // Clicks on different selectors are not merged, and the click that opens the list is kept
        // as a step before the hit.
        QTest::newRow("zwei-selektoren")
            << s(R"([{"aktion":"klick","selektor":"a","text":"Auf","tag":"button"},
                     {"aktion":"klick","selektor":"o1","text":"Nord","tag":"li"}])")
            << s("klick:Auf: | treffer:Nord:") << s("Nord");
        // An icon without text is dropped even though it has a selector, and so is an element with
        // neither. An icon with a label stays.
        QTest::newRow("svg-ohne-text-weg-mit-label-bleibt")
            << s(R"([{"aktion":"klick","selektor":"i","text":"","tag":"svg"},
                     {"aktion":"klick","selektor":"j","text":"Markt öffnen","tag":"svg"},
                     {"aktion":"klick","selektor":"","text":"","tag":"div"},
                     {"aktion":"klick","selektor":"o","text":"Süd","tag":"li"}])")
            << s("klick:Markt öffnen: | treffer:Süd:") << s("Süd");
        // "Markt wählen" and "Markt auswählen" contain the word "Markt" yet stay ordinary clicks;
        // only the button naming a branch becomes the hit. Clicks after the hit are kept, since a
        // shop may want the choice confirmed. Nothing was typed, so the example is the hit's text.
        QTest::newRow("bestaetigung")
            << s(R"([{"aktion":"klick","selektor":"a","text":"Markt wählen","tag":"button"},
                     {"aktion":"klick","selektor":"b","text":"Filiale Berlin Mitte","tag":"button"},
                     {"aktion":"klick","selektor":"c","text":"X","tag":"button"},
                     {"aktion":"klick","selektor":"d","text":"Markt auswählen","tag":"button"}])")
            << s("klick:Markt wählen: | treffer:Filiale Berlin Mitte: | klick:X: | klick:Markt auswählen:")
            << s("Filiale Berlin Mitte");
        // Of two list entries the last one is the hit and the earlier one becomes an ordinary
        // click. The step keeps the recorded text " Süd " with its spaces, but the example is
        // trimmed to "Süd".
        QTest::newRow("letzte-option")
            << s(R"([{"aktion":"klick","selektor":"o1","text":"Nord","tag":"li"},
                     {"aktion":"klick","selektor":"o2","text":" Süd ","tag":"li"},
                     {"aktion":"klick","selektor":"w","text":"Weiter","tag":"button"}])")
            << s("klick:Nord: | treffer: Süd : | klick:Weiter:") << s("Süd");
        // A single click that names no market is no recipe, so even this one step is not returned.
        QTest::newRow("nichts-erkannt")
            << s(R"([{"aktion":"klick","selektor":"a","text":"Hallo","tag":"button"}])") << s("") << s("");
        QTest::newRow("leer") << s("[]") << s("") << s("");
    }
    void bereinigen() {
        QFETCH(QString, json);
        QFETCH(QString, schritte);
        QFETCH(QString, beispiel);
        // The byte array is a temporary that lives until the end of this statement, so its pointer
        // stays valid for the whole call.
        const QVariantList liste = ereignisse(json.toUtf8().constData());
        // A typing error in a row's JSON would parse to an empty list, and rows expecting nothing
        // would then pass without testing anything. Only the row "[]" may be empty.
        QVERIFY(json == u"[]" || !liste.isEmpty());
        const auto [ergebnis, text] = schritte_bereinigen(liste);
        QCOMPARE(kurz(ergebnis), schritte);
        QCOMPARE(text, beispiel);
    }

    // Steps carry their keys in order, cut to their lengths; at most 30 survive.
    void bereinigen_form_und_grenze() {
        QVariantMap e;
        e[s("aktion")] = s("klick");
        // These four texts exceed their limits on purpose: 600 is cut to 500, 200 to 180, 200 to
        // 160 and 40 to 30.
        e[s("selektor")] = QString(600, u'a');
        e[s("text")] = QString(200, u'b');
        e[s("wert")] = QString(200, u'c');
        e[s("tag")] = QString(40, u'd');
        e[s("rolle")] = s("option");
        e[s("url")] = s("https://x.test/");
        // A key outside the step's format; it must not be carried into the recipe.
        e[s("neu")] = s("egal");
        const auto [eins, text] = schritte_bereinigen({e});
        // The first 32 characters hold the action, the selector key and the opening quote,
        // followed by 28 of the selector's letters. This pins "aktion" before "selektor" and shows
        // that the role "option" turned "klick" into "treffer".
        QCOMPARE(QString::fromStdString(basis::json_text(eins[0], basis::JsonStil::kompakt)).left(60),
                 s("{\"aktion\":\"treffer\",\"selektor\":\"aaaaaaaaaaaaaaaaaaaaaaaaaaaa"));
        // These sizes count bytes, which equal characters here because the inputs are plain ASCII.
        QCOMPARE(eins[0]["selektor"].get<std::string>().size(), size_t(500));
        QCOMPARE(eins[0]["text"].get<std::string>().size(), size_t(180));
        QCOMPARE(eins[0]["wert"].get<std::string>().size(), size_t(160));
        QCOMPARE(eins[0]["tag"].get<std::string>().size(), size_t(30));
        // Eight keys went in and six remain: "url" and "neu" are gone.
        QCOMPARE(eins[0].size(), size_t(6));

        QVariantList viele;
        // 35 distinct clicks with the hit at index 32, beyond the limit of 30. The differing
        // selectors keep them from being merged.
        for (int i = 0; i < 35; ++i) {
            QVariantMap k;
            k[s("aktion")] = s("klick");
            k[s("selektor")] = s("#k%1").arg(i);
            k[s("text")] = i == 32 ? s("Markt Süd") : s("Knopf %1").arg(i);
            k[s("tag")] = i == 32 ? s("li") : s("button");
            viele << k;
        }
        const auto [gekappt, bsp] = schritte_bereinigen(viele);
        QCOMPARE(gekappt.size(), size_t(30));
        // The hit lies in the part cut off, yet steps and example are there. It must have been
        // looked for before the cut, because a list without a hit would have come back empty, as
        // in "nichts-erkannt".
        QVERIFY(!kurz(gekappt).contains(s("treffer")));
        QCOMPARE(bsp, s("Markt Süd"));
    }

    void laden_kaputt_data() {
        QTest::addColumn<QString>("wert");
        // Tells a setting that was never written from one stored as an empty text; the column
        // "wert" is the same for both.
        QTest::addColumn<bool>("setzen");
        QTest::newRow("keiner") << s("") << false;
        QTest::newRow("leer") << s("") << true;
        // Valid JSON but not an object, so parsing alone does not decide; the same goes for
        // "zahl".
        QTest::newRow("liste") << s("[]") << true;
        QTest::newRow("kein-json") << s("{kaputt") << true;
        QTest::newRow("zahl") << s("5") << true;
    }
    void laden_kaputt() {
        QFETCH(QString, wert);
        QFETCH(bool, setzen);
        if (setzen) db->einstellung_setzen(s("marktwechsel_rezepte"), wert);
        // Checked apart from empty(), which would also hold for null or an empty array.
        QVERIFY(markttraining::rezepte_laden(*db).is_object());
        QVERIFY(markttraining::rezepte_laden(*db).empty());
        QVERIFY(markttraining::rezept_fuer(*db, s("a.de")).empty());
        // The next write replaces the damaged value.
        markttraining::rezept_speichern(*db, s("a.de"), basis::Json::array({basis::Json::object({{"aktion", "klick"}})}));
        // Exactly the one domain just stored, with nothing left over from the damaged value.
        QCOMPARE(markttraining::rezepte_laden(*db).size(), size_t(1));
    }

    void speichern_format() {
        // The clock stands at 08:05:09.700 and the expected stamp is 08:05:09, so milliseconds are
        // cut off, not rounded.
        basis::TestUhr uhr(QDateTime(QDate(2026, 3, 1), QTime(8, 5, 9, 700)));
        const basis::Json schritte = basis::json_lesen(R"([{"aktion":"treffer","selektor":"m","text":"Süd"}])");
        markttraining::rezept_speichern(*db, s("a.de"), schritte, s("Süd"), s("https://www.a.de/"));
        // No start address is passed: it is stored as null, whereas an empty example stays an
        // empty text. A recipe with no steps is stored too.
        markttraining::rezept_speichern(*db, s("b.de"), basis::Json::array(), s(""));
        // Comparing the whole text fixes key order, spacing and unescaped umlauts, so a change in
        // any of these shows here.
        QCOMPARE(db->einstellung(s("marktwechsel_rezepte")),
                 s(R"({"a.de":{"version":3,"geaendert":"2026-03-01T08:05:09","beispiel":"Süd","start_url":"https://www.a.de/",)"
                   R"("schritte":[{"aktion":"treffer","selektor":"m","text":"Süd"}]},)"
                   R"("b.de":{"version":3,"geaendert":"2026-03-01T08:05:09","beispiel":"","start_url":null,"schritte":[]}})"));
        // Storing again for the first domain keeps its place.
        uhr.vorspulen(1000);
        // The clock has moved on 1000 ms to 08:05:10.700, which gives the new stamp 08:05:10.
        markttraining::rezept_speichern(*db, s("a.de"), schritte, s("Nord"));
        const QString text = db->einstellung(s("marktwechsel_rezepte"));
        QVERIFY(text.startsWith(s(R"({"a.de":{"version":3,"geaendert":"2026-03-01T08:05:10","beispiel":"Nord")")));
        // indexOf() gives -1 when the text is missing, so this also proves that the other domain
        // survived the second write.
        QVERIFY(text.indexOf(s("\"b.de\"")) > 0);
        QVERIFY(markttraining::rezept_fuer(*db, s("a.de"))["beispiel"] == basis::Json("Nord"));
    }

    void fuer_und_loeschen() {
        // Written as raw text, so that "a.de" can hold an array where a recipe object belongs.
        db->einstellung_setzen(s("marktwechsel_rezepte"), s(R"({"a.de":[1],"b.de":{"schritte":[]},"c.de":{}})"));
        // An entry that is not an object reads as no recipe, the same answer as for the unknown
        // domain below.
        QVERIFY(markttraining::rezept_fuer(*db, s("a.de")).empty());
        QVERIFY(markttraining::rezept_fuer(*db, s("b.de")).contains("schritte"));
        QVERIFY(markttraining::rezept_fuer(*db, s("x.de")).empty());

        // Deleting an unknown domain reports false and leaves the stored text exactly as it was.
        QVERIFY(!markttraining::rezept_loeschen(*db, s("x.de")));
        QCOMPARE(db->einstellung(s("marktwechsel_rezepte")), s(R"({"a.de":[1],"b.de":{"schritte":[]},"c.de":{}})"));
        QVERIFY(markttraining::rezept_loeschen(*db, s("b.de")));
        // Only "b.de" is gone. The odd entry of "a.de" is carried over unchanged, so deleting does
        // not tidy up its neighbours.
        QCOMPARE(db->einstellung(s("marktwechsel_rezepte")), s(R"({"a.de":[1],"c.de":{}})"));
    }

    void profilname_data() {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("ziel");
        QTest::addColumn<QString>("name");
        // The ending ".de" is dropped and the first letter raised. Runs of blanks and the tab in
        // the target shrink to single spaces, with none left at the ends.
        QTest::newRow("normal") << s("beispielmarkt.de") << s("  Berlin   Mitte \t") << s("Beispielmarkt – Berlin Mitte");
        QTest::newRow("leer") << s("") << s("X") << s("Markt – X");
        // Each part around the hyphen gets its capital. An empty target leaves the separator with
        // its trailing space, so the finished name is not trimmed.
        QTest::newRow("bindestrich") << s("nord-markt.de") << s("") << s("Nord-Markt – ");
        // Nothing stands before the dot, so the fallback "Markt" applies as it does for an empty
        // domain.
        QTest::newRow("nur-punkt") << s(".de") << s("A") << s("Markt – A");
        // The letters after the first are lowered, not just the first one raised.
        QTest::newRow("gross") << s("EDEKA24.de") << s("A") << s("Edeka24 – A");
    }
    void profilname() {
        QFETCH(QString, domain);
        QFETCH(QString, ziel);
        QFETCH(QString, name);
        QCOMPARE(markttraining::profilname(domain, ziel), name);
    }
    void profilname_lang() {
        // "Shop – " has 7 characters, so 107 in all are cut to 80 and 73 of the letters remain.
        const QString name = markttraining::profilname(s("shop.de"), QString(100, u'm'));
        QCOMPARE(name.size(), 80);
        QVERIFY(name.startsWith(s("Shop – mmm")));
    }

    // A taken name (in any letter case) gets the first free number; with a length limit the
    // base gives way to the number, so a long taken base still finds a name.
    void freier_profilname_data() {
        QTest::addColumn<QString>("basis");
        QTest::addColumn<QStringList>("vergeben");
        QTest::addColumn<int>("laenge");
        QTest::addColumn<QString>("name");
        QTest::newRow("frei") << s("Shop – Nord") << QStringList{s("Shop – Süd")} << 80 << s("Shop – Nord");
        // "SHOP – nord" blocks the plain name and "shop – Nord 2" blocks the first number, which
        // leaves 3.
        QTest::newRow("andere Schreibung vergeben")
            << s("Shop – Nord") << QStringList{s("SHOP – nord"), s("shop – Nord 2")} << 80 << s("Shop – Nord 3");
        // Appending " 2" to 80 characters would make 82, so the base is shortened to 78 first.
        // Cutting the finished name instead would remove the number and give the taken name again.
        QTest::newRow("Grenze bei 80") << QString(80, u'm') << QStringList{QString(80, u'M')} << 80
                                      << QString(78, u'm') + s(" 2");
        // A length of -1 means no limit: the base stays whole and the name grows to 82 characters.
        QTest::newRow("ohne Grenze") << QString(80, u'm') << QStringList{QString(80, u'm')} << -1
                                     << QString(80, u'm') + s(" 2");
    }
    void freier_profilname() {
        QFETCH(QString, basis);
        QFETCH(QStringList, vergeben);
        QFETCH(int, laenge);
        QFETCH(QString, name);
        QCOMPARE(markttraining::freier_profilname(basis, vergeben, laenge), name);
    }

    void ergebnis_data() {
        // The column "erwartet" uses "-" for an answer that yields no object.
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("null") << QVariant(s("null")) << s("-");
        QTest::newRow("liste") << QVariant(s("[1]")) << s("-");
        QTest::newRow("blank") << QVariant(s("   ")) << s("-");
        QTest::newRow("kein-json") << QVariant(s("{ok")) << s("-");
        QTest::newRow("nichts") << QVariant() << s("-");
        QTest::newRow("zahl") << QVariant(5) << s("-");
        // Blanks around the object do no harm, and its keys keep the order they arrived in.
        QTest::newRow("objekt") << QVariant(s(R"( {"ok":true,"schritte":2} )")) << s(R"({"ok":true,"schritte":2})");
        QVariantMap karte;
        karte[s("ok")] = false;
        karte[s("grund")] = s("Element nicht gefunden");
        // A map is accepted without going through text. "grund" comes first although it was
        // inserted second, because QVariantMap sorts by key.
        QTest::newRow("karte") << QVariant(karte) << s(R"({"grund":"Element nicht gefunden","ok":false})");
        // This is a well-formed object, so its length of just over two million characters is the
        // only reason to refuse it.
        QTest::newRow("zu-lang") << QVariant(s("{\"a\":\"") + QString(2 * 1024 * 1024, u'x') + s("\"}")) << s("-");
    }
    void ergebnis() {
        QFETCH(QVariant, wert);
        QFETCH(QString, erwartet);
        const auto e = markttraining::ergebnis_aus_js(wert);
        QCOMPARE(e ? basis::json_qtext(*e, basis::JsonStil::kompakt) : s("-"), erwartet);
    }
};

// Runs without a GUI application. The include below brings in the meta-object code that Q_OBJECT
// needs for a class defined in a .cpp.
QTEST_GUILESS_MAIN(TestMarktrezepte)
#include "test_marktrezepte.moc"

