// Article package files: the reader's checks in their order with their messages, and the
// writer, which streams record by record yet writes the bytes of the whole value, and which
// leaves an earlier file under the target untouched when a write fails.
#include "paket/paket.h"

#include "basis/fehler.h"
#include "basis/json.h"
#include "bib/datenordner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using basis::Json;

namespace {

// Decodes the literal as UTF-8, so the umlauts, dashes and typographic quotes in the expected
// messages compare equal to the reader's text.
QString s(const char* t) { return QString::fromUtf8(t); }

const char* const KEINE_PAKETDATEI =
    "Das ist keine Kelvaro-Paketdatei. Erwartet wird eine Datei, die über „Artikel weitergeben“ aus Kelvaro "
    "erzeugt wurde.";
const char* const NEUERE_FASSUNG = "Das Paket stammt aus einer neueren Fassung des Programms. Bitte zuerst aktualisieren.";
const char* const KEINE_ARTIKEL = "Das Paket enthält keine Artikel.";
// Stops right after "Zeile " so that a row can append the expected line number, for example "3, ".
// What follows that comma is the parser's own description, so rows built on this text compare the
// start and not the whole message.
const char* const BESCHAEDIGT =
    "Die Datei ließ sich nicht lesen – sie ist beschädigt oder gar keine Paketdatei.\n\nTechnische Angabe: Zeile ";

// A file that cannot be opened and an empty file both give an empty array. The callers compare
// with non-empty bytes, so a missing file still fails the test.
QByteArray lesen(const QString& pfad) {
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// A failed check here returns from this helper alone: the test is marked as failed, but its caller
// carries on. The file is closed when the helper returns, so the bytes are on disk before the
// reader opens the same path.
void schreiben(const QString& pfad, const QByteArray& bytes) {
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A package as the builder assembles it: the eleven keys in their order, one record with
// fields, prices and history, texts that need escaping, umlauts and typographic quotes.
Json beispielpaket() {
    Json feld1 = {{"name", "Preis"}, {"selektor", ".preis"}, {"ist_preis", true}};
    Json feld2 = {{"name", "Produktbild"}, {"selektor", "@image"}, {"ist_preis", false}};
    Json satz = Json::object();
    satz["eigene_nummer"] = "A-100";
    satz["bezeichnung"] = "Käse „Gouda“ 400 g";
    satz["bereich"] = "";
    satz["url"] = "https://www.shop-a.test/kaese";
    satz["warte_ms"] = 0;
    satz["browserprofil"] = "Standard";
    satz["eigener_preis"] = nullptr;
    satz["vk_preisbasis"] = "brutto";
    // Written as 19.0 and not 19 so that the number is a float. The writer must keep the ".0",
    // which schreiben_wie_ganzer_wert looks for in the bytes.
    satz["mwst_satz"] = 19.0;
    satz["quell_preisbasis"] = "auto";
    satz["faktor"] = 1.0;
    satz["wichtig"] = false;
    // Holds a line break, quotes, a tab and a backslash, which JSON must escape. The expected
    // bytes for this text are spelled out in schreiben_wie_ganzer_wert, so a change here must be
    // made there too.
    satz["notiz"] = "Zeile 1\nZeile \"2\"\t\\";
    satz["felder"] = Json::array({feld1, feld2});
    satz["letzter_preis"] = 3.49;
    satz["feldwerte"] = {{"Preis", {{"wert", "3,49 €"}, {"zahl", 3.49}}}};
    // werte_json is a string that happens to hold JSON, so its quotes are escaped in the file and
    // it does not become a nested object.
    satz["verlauf"] = Json::array({{{"zeitpunkt", "2025-03-01T14:05:09"}, {"preis", 3.49}, {"werte_json", "{\"a\":1}"}}});
    // Copied once the first record is complete, so both records have the same keys. The two
    // assignments below replace existing values and leave the key order as it is.
    Json zweiter = satz;
    zweiter["eigene_nummer"] = "B-7";
    zweiter["verlauf"] = Json::array();
    Json paket = Json::object();
    // The order of these assignments is the order of the keys in the file. schreiber_stueckweise
    // relies on it: six keys before "artikel" go to anfang() and the four after it to
    // abschliessen().
    paket["art"] = "kelvaro-artikelpaket";
    paket["fassung"] = 1;
    paket["programm"] = "Kelvaro";
    paket["programmfassung"] = "0.9.3";
    paket["erstellt"] = "2025-03-01T14:05:09";
    paket["absender"] = "Müller & Söhne";
    paket["artikel"] = Json::array({satz, zweiter});
    paket["shop_vorlagen"] = {{"shop-a.test", Json::array({feld2})}};
    paket["shop_varianten"] = Json::object();
    paket["einstellungen"] = {{"sprache", "de"}, {"leer", nullptr}};
    paket["enthaelt"] = {{"preise", true}, {"verlauf", nullptr}, {"vorlagen", true}, {"einstellungen", false}};
    return paket;
}

}  // namespace

class TestPaket : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner_;
    // HOME is looked up at every call, not once. fehlschlag_laesst_alte_datei expects its own file
    // to be the only one in this folder, so helpers must not leave other files here.
    QString datei(const QString& name) const { return QDir(qEnvironmentVariable("HOME")).filePath(name); }

private slots:
    // Qt Test runs init() and cleanup() around every test function and again around every data
    // row, so a row does not depend on a file written by the row before it.
    void init() { ordner_ = std::make_unique<testbib::Datenordner>(); }
    void cleanup() { ordner_.reset(); }

    // Files the reader accepts; the object comes back with every key, unknown ones included.
    void lesen_angenommen_data() {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<QByteArray>("erwartet");  // the object, compact
        // Ends with a comma, so a row supplies the remaining members and the closing brace.
        const QByteArray kopf = R"({"art":"kelvaro-artikelpaket",)";
        QTest::newRow("fassung 1") << kopf + R"("fassung":1,"artikel":[]})" << QByteArray(R"({"art":"kelvaro-artikelpaket","fassung":1,"artikel":[]})");
        // An empty expectation means that the content is not compared. Such a row checks that the
        // file is accepted and that its version is not above PAKET_FASSUNG.
        QTest::newRow("fassung als Text") << kopf + R"("fassung":"1","artikel":[]})" << QByteArray();
        QTest::newRow("fassung Text mit Leerraum") << kopf + R"("fassung":" 1 ","artikel":[]})" << QByteArray();
        // A fractional number is cut to its whole part, so 1.9 counts as version 1 and passes. A
        // text such as "1.5" is not cut but refused, see lesen_abgelehnt_data.
        QTest::newRow("fassung 1.9 abgeschnitten") << kopf + R"("fassung":1.9,"artikel":[]})" << QByteArray();
        // A missing version is accepted, while an explicit null is refused. The two cases must
        // stay apart.
        QTest::newRow("fassung fehlt") << kopf + R"("artikel":[]})" << QByteArray();
        QTest::newRow("fassung 0") << kopf + R"("fassung":0,"artikel":[]})" << QByteArray();
        // The other accepted kind comes back as it stands in the file and is not rewritten to the
        // current name. The record {"x":1} also shows that the reader does not check the fields of
        // a record.
        QTest::newRow("frühere Art") << QByteArray(R"({"art":"halvexa-artikelpaket","fassung":1,"artikel":[{"x":1}]})")
                                   << QByteArray(R"({"art":"halvexa-artikelpaket","fassung":1,"artikel":[{"x":1}]})");
        // Several liberties at once: a byte order mark, mixed line ends, "artikel" ahead of "art",
        // an unknown key and no version. The expected text keeps the file's key order, so the
        // reader must neither sort nor drop keys.
        QTest::newRow("BOM, Einrückung, Schlüsselfolge, Unbekanntes")
            << QByteArray("\xEF\xBB\xBF{\n  \"artikel\" : [ ],\r\n  \"neu\": {\"k\": 2},\n  \"art\": \"kelvaro-artikelpaket\"\n}\n")
            << QByteArray(R"({"artikel":[],"neu":{"k":2},"art":"kelvaro-artikelpaket"})");
    }
    void lesen_angenommen() {
        QFETCH(QByteArray, inhalt);
        QFETCH(QByteArray, erwartet);
        const QString pfad = datei(QStringLiteral("p.json"));
        schreiben(pfad, inhalt);
        const Json daten = paket::paket_lesen(pfad);
        if (!erwartet.isEmpty()) QCOMPARE(QByteArray::fromStdString(basis::json_text(daten, basis::JsonStil::kompakt)), erwartet);
        // Runs the version rule again on the returned object, so rows without an expected text
        // still test that "1", " 1 ", 1.9, 0 and a missing version all come out as not newer.
        QVERIFY(paket::paket_fassung(daten) <= paket::PAKET_FASSUNG);
    }

    // Files the reader refuses, with the message of the first check that fails.
    void lesen_abgelehnt_data() {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<QString>("meldung");  // the whole message, or its start for "…"
        QTest::addColumn<bool>("nur_anfang");
        QTest::newRow("leere Datei") << QByteArray() << s(BESCHAEDIGT) + QStringLiteral("1, ") << true;
        QTest::newRow("nur BOM") << QByteArray("\xEF\xBB\xBF") << s(BESCHAEDIGT) + QStringLiteral("1, ") << true;
        QTest::newRow("Fehler in Zeile 3") << QByteArray("{\n\"art\": \"kelvaro-artikelpaket\",\n\"artikel\": [,]\n}")
                                           << s(BESCHAEDIGT) + QStringLiteral("3, ") << true;
        QTest::newRow("abgeschnitten") << QByteArray(R"({"art":"kelvaro-artikelpaket","artikel":[{"a":)")
                                       << s(BESCHAEDIGT) + QStringLiteral("1, ") << true;
        // The element inside the list has the right kind, but the top level must be an object.
        QTest::newRow("Liste") << QByteArray(R"([{"art":"kelvaro-artikelpaket"}])") << s(KEINE_PAKETDATEI) << false;
        QTest::newRow("Art fehlt") << QByteArray(R"({"fassung":1,"artikel":[]})") << s(KEINE_PAKETDATEI) << false;
        QTest::newRow("Art in anderer Schreibung") << QByteArray(R"({"art":"Kelvaro-Artikelpaket","artikel":[]})")
                                                   << s(KEINE_PAKETDATEI) << false;
        QTest::newRow("Art keine Zeichenkette") << QByteArray(R"({"art":1,"artikel":[]})") << s(KEINE_PAKETDATEI) << false;
        // This file has two faults, a foreign kind and version 9. The message about the kind must
        // win, because a version number means nothing in a file of another kind.
        QTest::newRow("Art zuerst, vor der Fassung") << QByteArray(R"({"art":"fremd","fassung":9,"artikel":[]})")
                                                     << s(KEINE_PAKETDATEI) << false;
        const QByteArray kopf = R"({"art":"kelvaro-artikelpaket",)";
        QTest::newRow("fassung 2") << kopf + R"("fassung":2,"artikel":[]})" << s(NEUERE_FASSUNG) << false;
        QTest::newRow("fassung 2.0") << kopf + R"("fassung":2.0,"artikel":[]})" << s(NEUERE_FASSUNG) << false;
        QTest::newRow("fassung 2 als Text") << kopf + R"("fassung":"2","artikel":[]})" << s(NEUERE_FASSUNG) << false;
        // The value is 2^64 - 1. Forced into a signed 64-bit number it would become -1 and pass as
        // an old version, so the reader has to treat it as large.
        QTest::newRow("fassung über 64 Bit") << kopf + R"("fassung":18446744073709551615,"artikel":[]})"
                                             << s(NEUERE_FASSUNG) << false;
        // Both the version and the missing list are wrong here. The version comes first, since a
        // newer format may be laid out differently.
        QTest::newRow("fassung vor fehlenden Artikeln") << kopf + R"("fassung":2})" << s(NEUERE_FASSUNG) << false;
        QTest::newRow("fassung x") << kopf + R"("fassung":"x","artikel":[]})"
                                   << s("Die Formatfassung des Pakets ist keine ganze Zahl: „x“.") << false;
        QTest::newRow("fassung leerer Text") << kopf + R"("fassung":"","artikel":[]})"
                                             << s("Die Formatfassung des Pakets ist keine ganze Zahl: „“.") << false;
        // The value is quoted with its two blanks, untrimmed, although blanks around a valid
        // number are tolerated, as " 1 " in the accepted rows shows.
        QTest::newRow("fassung nur Leerraum") << kopf + R"("fassung":"  ","artikel":[]})"
                                              << s("Die Formatfassung des Pakets ist keine ganze Zahl: „  “.") << false;
        QTest::newRow("fassung 1.5 als Text") << kopf + R"("fassung":"1.5","artikel":[]})"
                                              << s("Die Formatfassung des Pakets ist keine ganze Zahl: „1.5“.") << false;
        QTest::newRow("fassung null") << kopf + R"("fassung":null,"artikel":[]})"
                                      << s("Die Formatfassung des Pakets ist keine ganze Zahl: „null“.") << false;
        // A value that is neither number nor text is quoted in its JSON form, here [1].
        QTest::newRow("fassung Liste") << kopf + R"("fassung":[1],"artikel":[]})"
                                       << s("Die Formatfassung des Pakets ist keine ganze Zahl: „[1]“.") << false;
        // NaN is not standard JSON, yet the parser lets it through. The refusal comes from the
        // version check, which quotes it in lower case.
        QTest::newRow("fassung NaN") << kopf + R"("fassung":NaN,"artikel":[]})"
                                     << s("Die Formatfassung des Pakets ist keine ganze Zahl: „nan“.") << false;
        QTest::newRow("artikel fehlt") << kopf + R"("fassung":1})" << s(KEINE_ARTIKEL) << false;
        QTest::newRow("artikel Objekt") << kopf + R"("fassung":1,"artikel":{}})" << s(KEINE_ARTIKEL) << false;
        // Without a version the file passes the version check and reaches the one for articles,
        // where null counts as no list.
        QTest::newRow("artikel null") << kopf + R"("artikel":null})" << s(KEINE_ARTIKEL) << false;
    }
    void lesen_abgelehnt() {
        QFETCH(QByteArray, inhalt);
        QFETCH(QString, meldung);
        QFETCH(bool, nur_anfang);
        const QString pfad = datei(QStringLiteral("p.kvpaket"));
        schreiben(pfad, inhalt);
        try {
            paket::paket_lesen(pfad);
            // Reached when the reader returns without throwing. An exception of a type the handler
            // below does not match leaves the function and fails the test as well.
            QFAIL("angenommen");
        } catch (const basis::Eingabefehler& fehler) {
            if (nur_anfang) {
                QVERIFY2(fehler.meldung().startsWith(meldung), qPrintable(fehler.meldung()));
                // The reader's own description follows, without a second position.
                QVERIFY2(fehler.meldung().size() > meldung.size(), qPrintable(fehler.meldung()));
                QVERIFY2(!fehler.meldung().contains(u"Spalte"), qPrintable(fehler.meldung()));
            } else {
                QCOMPARE(fehler.meldung(), meldung);
            }
        }
    }

    void lesen_fehlende_datei() {
        // Expects Laufzeitfehler, where the refused contents above expect Eingabefehler: a file
        // that cannot be opened is not reported as a damaged package.
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, paket::paket_lesen(datei(QStringLiteral("fehlt.kvpaket"))));
    }

    // Streaming writes exactly the bytes of the whole value in the compact form, and the
    // file reads back to the same object.
    void schreiben_wie_ganzer_wert_data() {
        QTest::addColumn<bool>("leer");
        QTest::newRow("zwei Artikel") << false;
        QTest::newRow("keine Artikel") << true;
    }
    void schreiben_wie_ganzer_wert() {
        QFETCH(bool, leer);
        Json paket = beispielpaket();
        // Replaces the value under an existing key, so "artikel" keeps its place between
        // "absender" and "shop_vorlagen". With no records the writer must still produce an empty
        // list.
        if (leer) paket["artikel"] = Json::array();
        const QString pfad = datei(QStringLiteral("a.kvpaket"));
        paket::paket_schreiben(pfad, paket);
        const QByteArray bytes = lesen(pfad);
        QCOMPARE(bytes, QByteArray::fromStdString(basis::json_text(paket, basis::JsonStil::kompakt)));
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(!bytes.endsWith('\n'));
        QVERIFY(bytes.contains(s("\"Müller & Söhne\"").toUtf8()));  // raw UTF-8, not escapes
        if (!leer) {
            QVERIFY(bytes.contains(s("„Gouda“").toUtf8()));
            // Without the C++ escapes, the file must hold "notiz":"Zeile 1\nZeile \"2\"\t\\" with
            // the backslashes as real characters.
            QVERIFY(bytes.contains("\"notiz\":\"Zeile 1\\nZeile \\\"2\\\"\\t\\\\\""));
            QVERIFY(bytes.contains(R"("mwst_satz":19.0,)"));
        }
        QVERIFY(paket::paket_lesen(pfad) == paket);
    }

    // The writer's record-by-record use gives the same file as the whole value.
    void schreiber_stueckweise() {
        const Json paket = beispielpaket();
        const QString pfad = datei(QStringLiteral("b.kvpaket"));
        {
            // The inner block ends the writer's life before the file is read. The calls follow the
            // file: anfang() for the keys before the list, artikel() once per record,
            // abschliessen() for the keys after it.
            paket::Paketschreiber schreiber(pfad);
            schreiber.anfang({{"art", paket["art"]}, {"fassung", 1}, {"programm", paket["programm"]},
                              {"programmfassung", paket["programmfassung"]}, {"erstellt", paket["erstellt"]},
                              {"absender", paket["absender"]}});
            for (const Json& satz : paket["artikel"]) schreiber.artikel(satz);
            schreiber.abschliessen({{"shop_vorlagen", paket["shop_vorlagen"]},
                                    {"shop_varianten", paket["shop_varianten"]},
                                    {"einstellungen", paket["einstellungen"]},
                                    {"enthaelt", paket["enthaelt"]}});
        }
        QCOMPARE(lesen(pfad), QByteArray::fromStdString(basis::json_text(paket, basis::JsonStil::kompakt)));
    }

    // An earlier safety copy survives a write that fails or is given up half way, and no
    // temporary file is left beside it.
    void fehlschlag_laesst_alte_datei() {
        const QString pfad = datei(QStringLiteral("sicherung.kvpaket"));
        schreiben(pfad, "alte Kopie");
        Json kaputt = beispielpaket();
        // The unwritable value comes third, after two good records, so the failure happens with
        // part of the package already streamed.
        kaputt["artikel"].push_back(Json::binary({1, 2, 3}));  // JSON cannot hold it
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, paket::paket_schreiben(pfad, kaputt));
        QCOMPARE(lesen(pfad), QByteArray("alte Kopie"));
        {
            // The writer goes out of scope without abschliessen(), which must count as giving up:
            // the target keeps its old bytes although a head and a record were handed over.
            paket::Paketschreiber schreiber(pfad);
            schreiber.anfang({{"art", "kelvaro-artikelpaket"}});
            schreiber.artikel(Json::object());
        }  // given up (a cancel)
        QCOMPARE(lesen(pfad), QByteArray("alte Kopie"));
        QCOMPARE(QDir(QFileInfo(pfad).path()).entryList(QDir::Files), QStringList{QStringLiteral("sicherung.kvpaket")});
    }

    void schreiben_ohne_ordner() {
        // The parent folder does not exist and the writer must not create it; the call fails and
        // no file appears.
        const QString pfad = datei(QStringLiteral("fehlt/x.kvpaket"));
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, paket::paket_schreiben(pfad, beispielpaket()));
        QVERIFY(!QFile::exists(pfad));
    }
};

QTEST_GUILESS_MAIN(TestPaket)
#include "test_paket.moc"
