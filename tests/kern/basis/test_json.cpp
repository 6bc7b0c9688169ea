// JSON writer and reader: the five styles byte for byte, escapes, number forms, and the
// reader's rules (duplicate keys, BOM, depth, NaN/Infinity, strict syntax).
#include "basis/fehler.h"
#include "bib/sprache.h"
#include "basis/json.h"

#include <QtTest>

#include <limits>

using namespace basis;

// Checks the JSON writer and reader against fixed bytes. beispiel builds one document that the
// golden texts spell out once per style; stile writes it, reads the golden text back and writes it
// again. The other tests mostly read a short text and compare what is written for it, or expect
// Eingabefehler from json_lesen and an empty result from json_versuchen for the same input. A
// _data slot fills the table that its partner fetches by column name. JsonStil has to be a
// metatype because stile_data uses it as a column type.
Q_DECLARE_METATYPE(basis::JsonStil)

namespace {

// Takes the length from the string, so a NUL byte inside would be compared too, and gives QCOMPARE
// a type it can print when two texts differ.
QByteArray bytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

// A price record as the program stores them: non-ASCII, an emoji above U+FFFF, control
// characters, a DEL, floats in every text form ("19.0", "0.1", "1e-05", "1e+16", NaN,
// Infinity, -0.0), a negative and a 64-bit unsigned integer, nested empty containers and
// keys that are not in code-point order.
Json beispiel() {
    // Filled before it is assigned to dok further down, so that the assignment carries all four
    // keys. They are unsorted, which makes kanonisch reorder a nested object too: Anzahl, del,
    // liste, objekt.
    Json extra = Json::object();
    extra["objekt"] = Json::object();
    extra["liste"] = Json::array();
    extra["Anzahl"] = 2;
    extra["del"] = "\x7f";
    // The keys keep the order in which they are set here; all golden texts but the canonical one
    // depend on it.
    Json dok = Json::object();
    dok["titel"] = "Kaffee \"Crema\" \xF0\x9F\x98\x80";
    dok["h\xC3\xA4ndler"] = "M\xC3\xBCller/S\xC3\xB6hne";
    // The literal is split because \x takes every hex digit that follows: joined, \x01b would be
    // the single character 0x1b.
    dok["notiz"] = "a\x01" "b\n\t\\";
    // 1e-05 and 1e16 pin down the exponent form, a sign and at least two digits, as in 1e+16. 19.0
    // shows that a whole float keeps its point.
    dok["preise"] = Json::array({19.0, 0.1, 1e-05, 1e16});
    dok["delta"] = -3;
    // This value does not fit a signed 64-bit integer and would lose digits as a double, so it
    // must stay unsigned all the way through.
    dok["menge"] = std::numeric_limits<std::uint64_t>::max();
    dok["extra"] = extra;
    dok["aktiv"] = true;
    dok["fehler"] = nullptr;
    // NaN and the infinities are not standard JSON, but the writer spells them out and the reader
    // takes them back. -0.0 checks that the sign of zero survives.
    dok["grenzen"] = Json::array({std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(), -0.0});
    return dok;
}

// No spaces between tokens, with non-ASCII characters and DEL as raw bytes; only quotes,
// backslashes and characters below U+0020 are escaped.
const char* const golden_kompakt =
    "{\"titel\":\"Kaffee \\\"Crema\\\" \xF0\x9F\x98\x80\",\"h\xC3\xA4ndler\":\"M\xC3\xBCller/S\xC3\xB6hne\","
    "\"notiz\":\"a\\u0001b\\n\\t\\\\\",\"preise\":[19.0,0.1,1e-05,1e+16],\"delta\":-3,"
    "\"menge\":18446744073709551615,\"extra\":{\"objekt\":{},\"liste\":[],\"Anzahl\":2,\"del\":\"\x7f\"},"
    "\"aktiv\":true,\"fehler\":null,\"grenzen\":[NaN,Infinity,-Infinity,-0.0]}";

const char* const golden_python =
    "{\"titel\": \"Kaffee \\\"Crema\\\" \\ud83d\\ude00\", \"h\\u00e4ndler\": \"M\\u00fcller/S\\u00f6hne\", "
    "\"notiz\": \"a\\u0001b\\n\\t\\\\\", \"preise\": [19.0, 0.1, 1e-05, 1e+16], \"delta\": -3, "
    "\"menge\": 18446744073709551615, \"extra\": {\"objekt\": {}, \"liste\": [], \"Anzahl\": 2, \"del\": \"\\u007f\"}, "
    "\"aktiv\": true, \"fehler\": null, \"grenzen\": [NaN, Infinity, -Infinity, -0.0]}";

// Spaced like golden_python but escaped like golden_kompakt, so spacing and escaping are separate
// choices in the writer's styles.
const char* const golden_python_roh =
    "{\"titel\": \"Kaffee \\\"Crema\\\" \xF0\x9F\x98\x80\", \"h\xC3\xA4ndler\": \"M\xC3\xBCller/S\xC3\xB6hne\", "
    "\"notiz\": \"a\\u0001b\\n\\t\\\\\", \"preise\": [19.0, 0.1, 1e-05, 1e+16], \"delta\": -3, "
    "\"menge\": 18446744073709551615, \"extra\": {\"objekt\": {}, \"liste\": [], \"Anzahl\": 2, \"del\": \"\x7f\"}, "
    "\"aktiv\": true, \"fehler\": null, \"grenzen\": [NaN, Infinity, -Infinity, -0.0]}";

// Two spaces per level, one element per line and no newline at the end. Empty containers stay
// closed on one line as {} and [].
const char* const golden_eingerueckt =
    "{\n"
    "  \"titel\": \"Kaffee \\\"Crema\\\" \xF0\x9F\x98\x80\",\n"
    "  \"h\xC3\xA4ndler\": \"M\xC3\xBCller/S\xC3\xB6hne\",\n"
    "  \"notiz\": \"a\\u0001b\\n\\t\\\\\",\n"
    "  \"preise\": [\n"
    "    19.0,\n"
    "    0.1,\n"
    "    1e-05,\n"
    "    1e+16\n"
    "  ],\n"
    "  \"delta\": -3,\n"
    "  \"menge\": 18446744073709551615,\n"
    "  \"extra\": {\n"
    "    \"objekt\": {},\n"
    "    \"liste\": [],\n"
    "    \"Anzahl\": 2,\n"
    "    \"del\": \"\x7f\"\n"
    "  },\n"
    "  \"aktiv\": true,\n"
    "  \"fehler\": null,\n"
    "  \"grenzen\": [\n"
    "    NaN,\n"
    "    Infinity,\n"
    "    -Infinity,\n"
    "    -0.0\n"
    "  ]\n"
    "}";

// Compact text with the keys sorted at every depth, while lists keep their order. Anzahl comes
// before del because uppercase letters have the smaller code points.
const char* const golden_kanonisch =
    "{\"aktiv\":true,\"delta\":-3,\"extra\":{\"Anzahl\":2,\"del\":\"\x7f\",\"liste\":[],\"objekt\":{}},"
    "\"fehler\":null,\"grenzen\":[NaN,Infinity,-Infinity,-0.0],\"h\xC3\xA4ndler\":\"M\xC3\xBCller/S\xC3\xB6hne\","
    "\"menge\":18446744073709551615,\"notiz\":\"a\\u0001b\\n\\t\\\\\",\"preise\":[19.0,0.1,1e-05,1e+16],"
    "\"titel\":\"Kaffee \\\"Crema\\\" \xF0\x9F\x98\x80\"}";

}  // namespace

class TestJson : public QObject {
    Q_OBJECT

private slots:
    void stile_data() {
        QTest::addColumn<JsonStil>("stil");
        QTest::addColumn<QByteArray>("erwartet");
        // QByteArray finds the length by the terminating NUL here. That works because the golden
        // texts hold no NUL byte themselves.
        QTest::newRow("kompakt") << JsonStil::kompakt << QByteArray(golden_kompakt);
        QTest::newRow("python") << JsonStil::python << QByteArray(golden_python);
        QTest::newRow("python_roh") << JsonStil::python_roh << QByteArray(golden_python_roh);
        QTest::newRow("eingerueckt") << JsonStil::eingerueckt << QByteArray(golden_eingerueckt);
        QTest::newRow("kanonisch") << JsonStil::kanonisch << QByteArray(golden_kanonisch);
    }
    void stile() {
        QFETCH(JsonStil, stil);
        QFETCH(QByteArray, erwartet);
        QCOMPARE(bytes(json_text(beispiel(), stil)), erwartet);
        QCOMPARE(json_qtext(beispiel(), stil), QString::fromUtf8(erwartet));
        // Every style reads back to the same document (kanonisch in its own key order).
        const Json zurueck = json_lesen(erwartet.toStdString());
        // Texts are compared and not documents, since NaN is not equal to itself and a comparison
        // of values would fail on grenzen.
        QCOMPARE(bytes(json_text(zurueck, stil)), erwartet);
        // Read back from kanonisch, the document starts with aktiv and not with titel, so its
        // compact text cannot match golden_kompakt.
        if (stil != JsonStil::kanonisch)
            QCOMPARE(bytes(json_text(zurueck, JsonStil::kompakt)), QByteArray(golden_kompakt));
    }

    void zeichen_data() {
        QTest::addColumn<QByteArray>("text");     // UTF-8 content of the string
        QTest::addColumn<QByteArray>("ascii");    // JsonStil::python
        QTest::addColumn<QByteArray>("roh");      // every other style
        QTest::newRow("kurze-escapes") << QByteArray("\b\f\n\r\t") << QByteArray("\"\\b\\f\\n\\r\\t\"")
                                       << QByteArray("\"\\b\\f\\n\\r\\t\"");
        // The length 2 is needed: without it the array would end at the leading NUL and be empty.
        QTest::newRow("nul-und-1f") << QByteArray("\x00\x1f", 2) << QByteArray("\"\\u0000\\u001f\"")
                                    << QByteArray("\"\\u0000\\u001f\"");
        // The writer leaves the slash alone; that the reader takes an escaped one is checked in
        // einzelwerte.
        QTest::newRow("anfuehrung-backslash-slash") << QByteArray("\"\\/") << QByteArray("\"\\\"\\\\/\"")
                                                    << QByteArray("\"\\\"\\\\/\"");
        // DEL is ASCII but not printable, so only the python style escapes it.
        QTest::newRow("del") << QByteArray("\x7f") << QByteArray("\"\\u007f\"") << QByteArray("\"\x7f\"");
        QTest::newRow("u0080") << QByteArray("\xC2\x80") << QByteArray("\"\\u0080\"") << QByteArray("\"\xC2\x80\"");
        QTest::newRow("zeilentrenner") << QByteArray("\xE2\x80\xA8") << QByteArray("\"\\u2028\"")
                                       << QByteArray("\"\xE2\x80\xA8\"");
        QTest::newRow("euro-klein-hex") << QByteArray("\xE2\x82\xAC\xEF\xBF\xBF") << QByteArray("\"\\u20ac\\uffff\"")
                                        << QByteArray("\"\xE2\x82\xAC\xEF\xBF\xBF\"");
        // U+10000 and U+10FFFF are the first and last code points that need a pair, and they use
        // the lowest and highest halves: d800 dc00 and dbff dfff. U+FFFF in the row before still
        // fits one sequence.
        QTest::newRow("astral-grenzen") << QByteArray("\xF0\x90\x80\x80\xF4\x8F\xBF\xBF")
                                        << QByteArray("\"\\ud800\\udc00\\udbff\\udfff\"")
                                        << QByteArray("\"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\"");
        // Bytes that are not UTF-8 come out as U+FFFD, so the output always is UTF-8.
        QTest::newRow("kein-utf8") << QByteArray("a\xFF" "b") << QByteArray("\"a\\ufffdb\"")
                                   << QByteArray("\"a\xEF\xBF\xBD" "b\"");
    }
    void zeichen() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, ascii);
        QFETCH(QByteArray, roh);
        const Json w = text.toStdString();
        QCOMPARE(bytes(json_text(w, JsonStil::python)), ascii);
        // These four styles differ in spacing and key order, neither of which a lone string has,
        // so one expected text serves them all.
        for (JsonStil s : {JsonStil::kompakt, JsonStil::python_roh, JsonStil::eingerueckt, JsonStil::kanonisch})
            QCOMPARE(bytes(json_text(w, s)), roh);
    }

    void einzelwerte_data() {
        QTest::addColumn<QByteArray>("eingabe");
        QTest::addColumn<QByteArray>("kompakt");
        QTest::addColumn<QByteArray>("eingerueckt");
        QTest::newRow("ganz") << QByteArray("5") << QByteArray("5") << QByteArray("5");
        QTest::newRow("float-ganz") << QByteArray("19.0") << QByteArray("19.0") << QByteArray("19.0");
        // An exponent makes the number a float even when its value is whole, so 1e2 comes back as
        // 100.0 and not as 100.
        QTest::newRow("float-exponent") << QByteArray("1e2") << QByteArray("100.0") << QByteArray("100.0");
        QTest::newRow("float-gross") << QByteArray("1E22") << QByteArray("1e+22") << QByteArray("1e+22");
        // Without a point or exponent this is an integer, and integers have no negative zero, so
        // the sign is lost. The next row, a float, keeps it.
        QTest::newRow("minus-null-ganz") << QByteArray("-0") << QByteArray("0") << QByteArray("0");
        QTest::newRow("minus-null-float") << QByteArray("-0.0") << QByteArray("-0.0") << QByteArray("-0.0");
        QTest::newRow("int64-min") << QByteArray("-9223372036854775808") << QByteArray("-9223372036854775808")
                                   << QByteArray("-9223372036854775808");
        QTest::newRow("uint64-max") << QByteArray("18446744073709551615") << QByteArray("18446744073709551615")
                                    << QByteArray("18446744073709551615");
        // One more than the largest unsigned 64-bit value in the row before: the number no longer
        // fits an integer and is read as a double, at the price of its last digits.
        QTest::newRow("jenseits-64-bit") << QByteArray("18446744073709551616") << QByteArray("1.8446744073709552e+19")
                                         << QByteArray("1.8446744073709552e+19");
        // Leaving the range of double is no error for the reader: 1e400 becomes Infinity, and
        // -1e-400 in the next row shrinks to zero with its sign kept.
        QTest::newRow("ueberlauf") << QByteArray("1e400") << QByteArray("Infinity") << QByteArray("Infinity");
        QTest::newRow("unterlauf") << QByteArray("-1e-400") << QByteArray("-0.0") << QByteArray("-0.0");
        QTest::newRow("nan") << QByteArray("NaN") << QByteArray("NaN") << QByteArray("NaN");
        QTest::newRow("minus-infinity") << QByteArray("-Infinity") << QByteArray("-Infinity") << QByteArray("-Infinity");
        QTest::newRow("leere-zeichenkette") << QByteArray("\"\"") << QByteArray("\"\"") << QByteArray("\"\"");
        QTest::newRow("leere-liste") << QByteArray(" [ ] ") << QByteArray("[]") << QByteArray("[]");
        QTest::newRow("leeres-objekt") << QByteArray("{\n}") << QByteArray("{}") << QByteArray("{}");
        // Empty containers stay on one line even as elements, while [1] opens a further level and
        // moves its 1 in by four spaces.
        QTest::newRow("verschachtelt") << QByteArray("[[],{}, [1]]") << QByteArray("[[],{},[1]]")
                                       << QByteArray("[\n  [],\n  {},\n  [\n    1\n  ]\n]");
        QTest::newRow("literale") << QByteArray("[true,false,null]") << QByteArray("[true,false,null]")
                                  << QByteArray("[\n  true,\n  false,\n  null\n]");
        QTest::newRow("escapes-gelesen") << QByteArray("\"\\u00E4\\/\\ud83d\\ude00\"") << QByteArray("\"\xC3\xA4/\xF0\x9F\x98\x80\"")
                                         << QByteArray("\"\xC3\xA4/\xF0\x9F\x98\x80\"");
        // A lone surrogate has no UTF-8 form: it is read as U+FFFD.
        QTest::newRow("einsames-surrogat") << QByteArray("\"\\ud800\\u0041\\udc00\"")
                                           << QByteArray("\"\xEF\xBF\xBD" "A\xEF\xBF\xBD\"")
                                           << QByteArray("\"\xEF\xBF\xBD" "A\xEF\xBF\xBD\"");
    }
    void einzelwerte() {
        QFETCH(QByteArray, eingabe);
        QFETCH(QByteArray, kompakt);
        QFETCH(QByteArray, eingerueckt);
        const Json w = json_lesen(eingabe.toStdString());
        QCOMPARE(bytes(json_text(w, JsonStil::kompakt)), kompakt);
        QCOMPARE(bytes(json_text(w, JsonStil::eingerueckt)), eingerueckt);
    }

    // Integers and floats stay apart: "19.0" and "1e2" are floats, "19" an integer.
    void zahlenarten() {
        const Json w = json_lesen("[19, 19.0, 1e2, -3, 18446744073709551615]");
        QVERIFY(w[0].is_number_integer());
        QVERIFY(w[1].is_number_float());
        QVERIFY(w[2].is_number_float());
        QCOMPARE(w[3].get<long long>(), -3LL);
        QVERIFY(w[4].is_number_unsigned());
    }

    // Sorting UTF-8 keys by their bytes gives code-point order, so U+1F600 follows U+FFFF. Sorted
    // by UTF-16 units it would come first, as its leading unit is 0xD83D.
    void kanonisch_nach_codepunkt() {
        Json w = Json::object();
        for (const char* k : {"b", "\xC3\xA4", "\xF0\x9F\x98\x80", "\xEF\xBF\xBF", "Z", "a", ""}) w[k] = 1;
        // Objects below a list have to be sorted as well: x comes before y, and inside the list c
        // before d.
        w["tief"] = Json::object({{"y", 1}, {"x", Json::array({Json::object({{"d", 1}, {"c", 2}})})}});
        QCOMPARE(bytes(json_text(w, JsonStil::kanonisch)),
                 QByteArray("{\"\":1,\"Z\":1,\"a\":1,\"b\":1,\"tief\":{\"x\":[{\"c\":2,\"d\":1}],\"y\":1},"
                            "\"\xC3\xA4\":1,\"\xEF\xBF\xBF\":1,\"\xF0\x9F\x98\x80\":1}"));
    }

    // A repeated key takes the last value but keeps its first place: a 1, b 2, a 3 is read as a 3,
    // b 2.
    void doppelte_schluessel_data() {
        QTest::addColumn<QByteArray>("eingabe");
        QTest::addColumn<QByteArray>("erwartet");
        QTest::newRow("letzter-gewinnt-am-ersten-platz") << QByteArray("{\"a\":1,\"b\":2,\"a\":3}")
                                                         << QByteArray("{\"a\":3,\"b\":2}");
        QTest::newRow("dreimal") << QByteArray("{\"x\":[1],\"x\":{},\"y\":0,\"x\":null}")
                                 << QByteArray("{\"x\":null,\"y\":0}");
        // The later object replaces the earlier one whole, without merging. Inside it the same
        // rule applies again, so k is 5 and still stands before j.
        QTest::newRow("verschachtelt") << QByteArray("{\"o\":{\"k\":1,\"k\":2},\"o\":{\"k\":3,\"j\":4,\"k\":5}}")
                                       << QByteArray("{\"o\":{\"k\":5,\"j\":4}}");
        // Beyond the size where the reader switches to a key index.
        QByteArray gross = "{";
        QByteArray erwartet = "{";
        for (int i = 0; i < 40; ++i) {
            gross += QByteArray("\"k") + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
            // Keys 3, 20 and 39 get their values from the repeats added after the loop, yet stay
            // where they first stood. The last element takes no comma.
            erwartet += QByteArray("\"k") + QByteArray::number(i) + "\":" +
                        QByteArray::number(i == 3 ? 103 : i == 39 ? 139 : i == 20 ? 120 : i) + (i < 39 ? "," : "");
        }
        // Continues after the comma that the loop leaves behind. The repeats hit an early key, a
        // middle one and the last, so a key index has to find entries made at different times.
        gross += "\"k3\":103,\"k20\":120,\"k39\":139}";
        erwartet += "}";
        QTest::newRow("grosses-objekt") << gross << erwartet;
    }
    void doppelte_schluessel() {
        QFETCH(QByteArray, eingabe);
        QFETCH(QByteArray, erwartet);
        QCOMPARE(bytes(json_text(json_lesen(eingabe.toStdString()), JsonStil::kompakt)), erwartet);
    }

    void ungueltig_data() {
        QTest::addColumn<QByteArray>("eingabe");
        QTest::newRow("leer") << QByteArray("");
        QTest::newRow("nur-leerraum") << QByteArray(" \n ");
        QTest::newRow("offenes-objekt") << QByteArray("{");
        QTest::newRow("offene-liste") << QByteArray("[1,");
        QTest::newRow("komma-am-ende-liste") << QByteArray("[1,]");
        QTest::newRow("komma-am-ende-objekt") << QByteArray("{\"a\":1,}");
        QTest::newRow("einfache-anfuehrung") << QByteArray("{'a':1}");
        QTest::newRow("zahl-als-schluessel") << QByteArray("{1:2}");
        QTest::newRow("doppelpunkt-fehlt") << QByteArray("{\"a\" 1}");
        QTest::newRow("komma-fehlt") << QByteArray("[1 2]");
        // The value itself is complete; what makes the text invalid is that more follows it.
        QTest::newRow("weitere-daten") << QByteArray("[1]]");
        QTest::newRow("zwei-werte") << QByteArray("1 2");
        QTest::newRow("steuerzeichen") << QByteArray("\"a\x01\"");
        QTest::newRow("zeilenumbruch-roh") << QByteArray("\"a\nb\"");
        QTest::newRow("unbekanntes-escape") << QByteArray("\"\\x41\"");
        QTest::newRow("kurzes-u") << QByteArray("\"\\u12G4\"");
        QTest::newRow("offene-zeichenkette") << QByteArray("\"abc");
        QTest::newRow("backslash-am-ende") << QByteArray("\"abc\\");
        QTest::newRow("tru") << QByteArray("tru");
        QTest::newRow("gross-True") << QByteArray("True");
        // Only NaN, Infinity and -Infinity are accepted, in exactly this spelling; the rows from
        // here to infinity-rest are near misses.
        QTest::newRow("nan-klein") << QByteArray("nan");
        QTest::newRow("minus-nan") << QByteArray("-NaN");
        QTest::newRow("plus-infinity") << QByteArray("+Infinity");
        QTest::newRow("infinity-rest") << QByteArray("Infinityx");
        QTest::newRow("plus-zahl") << QByteArray("+1");
        QTest::newRow("fuehrende-null") << QByteArray("01");
        QTest::newRow("punkt-am-ende") << QByteArray("1.");
        QTest::newRow("punkt-am-anfang") << QByteArray(".5");
        QTest::newRow("exponent-leer") << QByteArray("1e");
        QTest::newRow("nur-minus") << QByteArray("-");
        QTest::newRow("hex") << QByteArray("0x10");
        // JSON whitespace is space, tab, line feed and carriage return. Form feed and, in the next
        // row, the no-break space are outside it.
        QTest::newRow("seitenvorschub-kein-leerraum") << QByteArray("\f[1]");
        QTest::newRow("nbsp-kein-leerraum") << QByteArray("\xC2\xA0[1]");
        QTest::newRow("bom-in-der-mitte") << QByteArray("[\xEF\xBB\xBF]");
        QTest::newRow("kein-utf8") << QByteArray("\"\xFF\"");
        // C0 AF would be a two-byte spelling of the slash. UTF-8 allows only the shortest form of
        // a character.
        QTest::newRow("ueberlange-form") << QByteArray("\"\xC0\xAF\"");
        QTest::newRow("kodiertes-surrogat") << QByteArray("\"\xED\xA0\x80\"");
        // E2 announces three bytes, but the closing quote comes after two.
        QTest::newRow("abgeschnittenes-utf8") << QByteArray("\"\xE2\x82\"");
        QTest::newRow("kommentar") << QByteArray("[1] // x");
    }
    void ungueltig() {
        QFETCH(QByteArray, eingabe);
        const std::string text = eingabe.toStdString();
        try {
            json_lesen(text);
            // Reached only when json_lesen returns, that is, when it took the invalid text.
            QFAIL("accepted");
        } catch (const Eingabefehler& e) {
            QVERIFY2(e.meldung().startsWith(QStringLiteral("Ungültiges JSON: ")), qPrintable(e.meldung()));
        }
        // Both entry points have to agree: what makes json_lesen throw gives no value here, and no
        // exception either.
        QVERIFY(!json_versuchen(text).has_value());
    }

    // The reader's reasons in the English interface, each with its catalogue entry; the quiet
    // test of a text words nothing, so it records no miss either.
    void ungueltig_englisch_data() {
        QTest::addColumn<QByteArray>("eingabe");
        QTest::addColumn<QString>("meldung");
        // Refused only because ungueltig_englisch sets bom_ablehnen; the other rows have no BOM
        // and do not depend on that option.
        QTest::newRow("bom") << QByteArray("\xEF\xBB\xBF[]") << "Invalid JSON: byte order mark not allowed at the start (line 1, column 1).";
        QTest::newRow("danach") << QByteArray("[] x") << "Invalid JSON: more data after the value (line 1, column 4).";
        // Lines and columns count from 1. When the text ends too soon, the place is one past the
        // last character, so three characters give column 4.
        QTest::newRow("zu ende") << QByteArray("[1,") << "Invalid JSON: value expected, text ended (line 1, column 4).";
        QTest::newRow("liste") << QByteArray("[1 2]") << "Invalid JSON: ',' or ']' expected (line 1, column 4).";
        QTest::newRow("schluessel") << QByteArray("{1:2}") << "Invalid JSON: key in quotation marks expected (line 1, column 2).";
        QTest::newRow("doppelpunkt") << QByteArray("{\"a\" 2}") << "Invalid JSON: ':' expected (line 1, column 6).";
        QTest::newRow("objekt") << QByteArray("{\"a\":1 \"b\"}") << "Invalid JSON: ',' or '}' expected (line 1, column 8).";
        // An unclosed string is reported at its opening quote and not where the text ends. In the
        // same way the escape errors below point at the backslash.
        QTest::newRow("offen") << QByteArray("\n\"abc") << "Invalid JSON: string not closed (line 2, column 1).";
        QTest::newRow("steuerzeichen") << QByteArray("\"a\x01\"") << "Invalid JSON: control character in string (line 1, column 3).";
        QTest::newRow("u-folge") << QByteArray("\"\\u12\"") << "Invalid JSON: invalid \\u sequence (line 1, column 2).";
        QTest::newRow("escape") << QByteArray("\"\\q\"") << "Invalid JSON: invalid escape sequence (line 1, column 2).";
        QTest::newRow("utf8") << QByteArray("\"\xFF\"") << "Invalid JSON: invalid UTF-8 (line 1, column 2).";
        QTest::newRow("wert") << QByteArray("tru") << "Invalid JSON: value expected (line 1, column 1).";
        // The default limit is 200 levels, so of the 300 brackets the 201st is the one reported.
        QTest::newRow("tiefe") << QByteArray(300, '[') << "Invalid JSON: nested too deeply (line 1, column 201).";
    }
    void ungueltig_englisch() {
        QFETCH(QByteArray, eingabe);
        QFETCH(QString, meldung);
        // Has to stand before the reads, since the messages compared below are the English ones.
        const testbib::Sprache englisch(QStringLiteral("en"));
        const std::string text = eingabe.toStdString();
        const basis::JsonLesen optionen{.bom_ablehnen = true};
        // json_versuchen runs first, and the list of missing texts is checked before json_lesen
        // words its message. The second check at the end then covers the catalogue entry of that
        // message.
        QVERIFY(!json_versuchen(text, optionen).has_value());
        QVERIFY2(sprache::fehlende().isEmpty(), qPrintable(sprache::fehlende().join(u'|')));
        try {
            json_lesen(text, optionen);
            QFAIL("accepted");
        } catch (const Eingabefehler& e) {
            QCOMPARE(e.meldung(), meldung);
        }
        QVERIFY2(sprache::fehlende().isEmpty(), qPrintable(sprache::fehlende().join(u'|')));
    }

    void fehlerstelle() {
        try {
            json_lesen("[1,\n  x]");
            QFAIL("accepted");
        } catch (const Eingabefehler& e) {
            QVERIFY2(e.meldung().contains(QStringLiteral("Zeile 2, Spalte 3")), qPrintable(e.meldung()));
        }
    }

    void bom() {
        const std::string mit_bom = "\xEF\xBB\xBF{\"a\":1}";
        // By default a BOM at the start is skipped and leaves no trace in the document.
        QCOMPARE(bytes(json_text(json_lesen(mit_bom), JsonStil::kompakt)), QByteArray("{\"a\":1}"));
        QVERIFY_THROWS_EXCEPTION(Eingabefehler, json_lesen(mit_bom, JsonLesen{.bom_ablehnen = true}));
        QVERIFY(!json_versuchen(mit_bom, JsonLesen{.bom_ablehnen = true}));
        // The option only forbids a BOM; a text without one is read as usual.
        QVERIFY(json_versuchen("{}", JsonLesen{.bom_ablehnen = true}));
    }

    void tiefe_data() {
        QTest::addColumn<int>("grenze");
        QTest::addColumn<QByteArray>("eingabe");
        QTest::addColumn<bool>("gelesen");
        QTest::newRow("200-listen") << 200 << QByteArray(200, '[') + QByteArray(200, ']') << true;
        QTest::newRow("201-listen") << 200 << QByteArray(201, '[') + QByteArray(201, ']') << false;
        // Even an empty container takes up a level: {} inside the list is the second, one more
        // than the limit of 1.
        QTest::newRow("grenze-1-flach") << 1 << QByteArray("[1,{}]") << false;
        QTest::newRow("grenze-1-eins") << 1 << QByteArray("[1,2]") << true;
        QTest::newRow("grenze-3-objekte") << 3 << QByteArray("{\"a\":{\"b\":[]}}") << true;
        QTest::newRow("grenze-2-objekte") << 2 << QByteArray("{\"a\":{\"b\":[]}}") << false;
        // A bare number opens no container, so it passes even at limit 0.
        QTest::newRow("grenze-0-skalar") << 0 << QByteArray("7") << true;
        // The brackets are never closed, so false is expected in any case. What counts is that the
        // call returns and does not exhaust the stack on 100,000 levels.
        QTest::newRow("sehr-tief") << 200 << QByteArray(100000, '[') << false;
    }
    void tiefe() {
        QFETCH(int, grenze);
        QFETCH(QByteArray, eingabe);
        QFETCH(bool, gelesen);
        QCOMPARE(json_versuchen(eingabe.toStdString(), JsonLesen{.max_tiefe = grenze}).has_value(), gelesen);
    }

    void leerraum_erlaubt() {
        const Json w = json_lesen(" \t\r\n{ \"a\" :\t[ 1 , 2 ] }\r\n ");
        QCOMPARE(bytes(json_text(w, JsonStil::kompakt)), QByteArray("{\"a\":[1,2]}"));
    }

    void nicht_schreibbar() {
        // A binary value has no JSON text form, so the writer throws instead of putting out a
        // substitute.
        const Json binaer = Json::binary({1, 2, 3});
        QVERIFY_THROWS_EXCEPTION(Eingabefehler, json_text(binaer, JsonStil::kompakt));
    }

    // The text a record's value stands for, and whether it counts as set: one rule for every
    // reader of stored records.
    void wert_text_und_wahr_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("kompakt");
        QTest::addColumn<QString>("weit");
        QTest::addColumn<bool>("wahr");
        // null gives an empty text and not the word null, so by its text alone it cannot be told
        // from an empty string.
        QTest::newRow("null") << QByteArray("null") << "" << "" << false;
        QTest::newRow("text") << QByteArray("\"Grüße\"") << "Grüße" << "Grüße" << true;
        QTest::newRow("leerer text") << QByteArray("\"\"") << "" << "" << false;
        // On its own a truth value is written True or False, but inside a container it stays JSON,
        // as the row objekt shows with true.
        QTest::newRow("wahr") << QByteArray("true") << "True" << "True" << true;
        QTest::newRow("falsch") << QByteArray("false") << "False" << "False" << false;
        QTest::newRow("ganz") << QByteArray("-12") << "-12" << "-12" << true;
        // Whether a value counts as set follows from the value and not from its text: 0 gives a
        // text that is not empty and still is false, as do -0.0, [] and {} below.
        QTest::newRow("null ganz") << QByteArray("0") << "0" << "0" << false;
        QTest::newRow("gross") << QByteArray("18446744073709551615") << "18446744073709551615"
                               << "18446744073709551615" << true;
        QTest::newRow("gleitend ganz") << QByteArray("5.0") << "5.0" << "5.0" << true;
        QTest::newRow("gleitend klein") << QByteArray("0.00001") << "1e-05" << "1e-05" << true;
        QTest::newRow("gleitend null") << QByteArray("-0.0") << "-0.0" << "-0.0" << false;
        QTest::newRow("liste") << QByteArray("[1, \"ä\"]") << "[1,\"ä\"]" << "[1, \"ä\"]" << true;
        QTest::newRow("leere liste") << QByteArray("[]") << "[]" << "[]" << false;
        QTest::newRow("objekt") << QByteArray("{\"a\":true}") << "{\"a\":true}" << "{\"a\": true}" << true;
        QTest::newRow("leeres objekt") << QByteArray("{}") << "{}" << "{}" << false;
    }
    void wert_text_und_wahr() {
        QFETCH(QByteArray, json);
        QFETCH(QString, kompakt);
        QFETCH(QString, weit);
        QFETCH(bool, wahr);
        // The view points into json, which lives until the end of the slot. The size is passed
        // along, so no terminator is needed.
        const Json w = basis::json_lesen(std::string_view(json.constData(), size_t(json.size())));
        QCOMPARE(basis::json_wert_text(w, JsonStil::kompakt), kompakt);
        // In these rows the wide text differs from the compact one only for filled containers, by
        // the space after commas and colons.
        QCOMPARE(basis::json_wert_text(w, JsonStil::python_roh), weit);
        QCOMPARE(basis::json_wahr(w), wahr);
    }
};

// No test needs a window, so a QCoreApplication is enough. The moc output has to follow the class,
// whose full definition it uses.
QTEST_GUILESS_MAIN(TestJson)
#include "test_json.moc"
