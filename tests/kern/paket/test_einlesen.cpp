// The streaming package reader: it takes and refuses exactly the files paket_lesen takes and
// refuses, with the same messages and lines, keeps the article records without their history
// rows, reports progress and stops on cancel. Its second pass hands out the complete records,
// so an import from it writes the history too; a file changed in between is refused.
#include "paket/einspielen.h"
#include "paket/paket.h"

#include "basis/abbruch.h"
#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/json.h"
#include "db/datenbank.h"

#include "bib/datenordner.h"
#include "bib/sprache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <any>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <random>

using basis::Json;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

QByteArray kompakt(const Json& wert) { return QByteArray::fromStdString(basis::json_text(wert, basis::JsonStil::kompakt)); }

void schreiben(const QString& pfad, const QByteArray& bytes) {
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// What a reader made of a file: the object, or the kind and text of its error.
struct Ausgang {
    bool angenommen = false;
    QString art;
    QString meldung;
    Json daten;
};

template <typename F>
Ausgang ausgang(F lesen) {
    Ausgang a;
    try {
        a.daten = lesen();
        a.angenommen = true;
    } catch (const basis::Eingabefehler& f) {
        a.art = QStringLiteral("Eingabefehler");
        a.meldung = f.meldung();
    } catch (const basis::Laufzeitfehler& f) {
        a.art = QStringLiteral("Laufzeitfehler");
        a.meldung = f.meldung();
    }
    return a;
}

// The reader's syntax message up to the parser's own description (line included).
QString ohne_beschreibung(const QString& meldung) {
    static const QRegularExpression zeile(QStringLiteral("^(.*Technische Angabe: Zeile \\d+, )"),
                                          QRegularExpression::DotMatchesEverythingOption);
    const auto m = zeile.match(meldung);
    return m.hasMatch() ? m.captured(1) : meldung;
}

// paket_lesen's object as the streaming reader keeps it: non-empty history arrays of the
// records left out.
Json ohne_verlauf(Json daten, std::vector<bool>& mit_verlauf) {
    mit_verlauf.clear();
    for (Json& satz : daten["artikel"]) {
        const bool mit = satz.is_object() && satz.contains("verlauf") && satz["verlauf"].is_array() &&
                         !satz["verlauf"].empty();
        if (mit) satz.erase("verlauf");
        mit_verlauf.push_back(mit);
    }
    return daten;
}

const QByteArray KOPF = R"({"art":"kelvaro-artikelpaket","fassung":1,)";

Json paket_json(const Json& artikel, const Json& rest = Json::object()) {
    Json p = {{"art", "kelvaro-artikelpaket"}, {"fassung", 1}, {"artikel", artikel}};
    for (const auto& [k, v] : rest.items()) p[k] = v;
    return p;
}

QByteArray paket_mit(const Json& artikel, const Json& rest = Json::object()) { return kompakt(paket_json(artikel, rest)); }

Json verlauf_cba() {
    return Json::array({{{"zeitpunkt", "2025-03-03T10:00:00"}, {"preis", 3.0}, {"waehrung", "EUR"}, {"status", "ok"}},
                        {{"zeitpunkt", "2025-03-02T10:00:00"}, {"preis", "2.50"}, {"waehrung", "EUR"}, {"status", "ok"}},
                        {{"zeitpunkt", "2025-03-01T10:00:00"}, {"preis", 2.0}, {"waehrung", "EUR"}, {"status", "ok"},
                         {"nachweis_json", "{\"schema\":1}"}}});
}

Json satz_mit_verlauf(const char* nummer, const char* url) {
    Json satz = {{"eigene_nummer", nummer},
                 {"bezeichnung", "Käse „Gouda“"},
                 {"url", url},
                 {"browserprofil", "Standard"},
                 {"felder", Json::array({{{"name", "Preis"}, {"selektor", ".preis"}, {"ist_preis", true}}})},
                 {"letzter_preis", 3.0},
                 {"letzte_waehrung", "EUR"},
                 {"letzte_pruefung", "2025-03-03T10:00:00"},
                 {"letzter_status", "ok"},
                 {"feldwerte", {{"Preis", {{"wert", "3,00 €"}, {"zahl", 3.0}}}}},
                 {"verlauf", verlauf_cba()}};
    return satz;
}

}  // namespace

class TestEinlesen : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner_;
    paket::Paketgrenzen grenzen_{};
    QString datei(const QString& name) const { return QDir(qEnvironmentVariable("HOME")).filePath(name); }

    // Both readers on one file: the same verdict, the same message (a syntax message up to
    // the parser's own words, so with the same line), and for an accepted file the same
    // content: the kept object without history, then the complete records of the second pass.
    void vergleichen(const QString& pfad, std::optional<bool> erwartet_angenommen) {
        const Ausgang ganz = ausgang([&] { return paket::paket_lesen(pfad); });
        paket::Paketinhalt inhalt;
        const Ausgang strom = ausgang([&] {
            inhalt = paket::paket_einlesen(pfad);
            return inhalt.daten;
        });
        if (erwartet_angenommen) QVERIFY2(ganz.angenommen == *erwartet_angenommen, qPrintable(ganz.meldung));
        QVERIFY2(strom.angenommen == ganz.angenommen, qPrintable(strom.meldung + QStringLiteral(" / ") + ganz.meldung));
        QCOMPARE(strom.art, ganz.art);
        QCOMPARE(ohne_beschreibung(strom.meldung), ohne_beschreibung(ganz.meldung));
        if (!ganz.angenommen) return;

        std::vector<bool> mit_verlauf;
        QCOMPARE(kompakt(strom.daten), kompakt(ohne_verlauf(ganz.daten, mit_verlauf)));
        QCOMPARE(inhalt.mit_verlauf, mit_verlauf);
        const bool irgendein_verlauf = std::find(mit_verlauf.begin(), mit_verlauf.end(), true) != mit_verlauf.end();
        QCOMPARE(inhalt.pfad.isEmpty(), !irgendein_verlauf);
        Json saetze = Json::array();
        inhalt.artikel_durchgehen([&](size_t index, const Json& satz) {
            QCOMPARE(index, saetze.size());
            saetze.push_back(satz);
        });
        QCOMPARE(kompakt(saetze), kompakt(ganz.daten["artikel"]));
    }

private slots:
    void init() {
        ordner_ = std::make_unique<testbib::Datenordner>();
        grenzen_ = paket::paketgrenzen;
    }
    void cleanup() {
        paket::paketgrenzen = grenzen_;
        ordner_.reset();
    }

    // A damaged package in the English interface: both readers give the whole box in English,
    // the technical detail included, and nothing they say lacks its catalogue entry.
    void beschaedigt_englisch_data() {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<QString>("ganz");   // the detail after "line N, " of each reader
        QTest::addColumn<QString>("strom");
        QTest::newRow("falscher wert") << QByteArray(R"({"art": tru})") << s("1, value expected") << s("1, invalid value");
        QTest::newRow("abgeschnitten") << QByteArray("{\n\"art\": \"kelvaro-artikelpaket\",\n\"artikel\": [")
                                       << s("3, value expected, text ended") << s("3, text ended early");
        QTest::newRow("nach dem wert") << QByteArray(R"({"art": "kelvaro-artikelpaket", "artikel": []} x)")
                                       << s("1, more data after the value") << s("1, more data after the value");
        QTest::newRow("steuerzeichen") << QByteArray("{\"art\": \"a\x01\"}") << s("1, control character in string")
                                       << s("1, control character in string");
    }
    void beschaedigt_englisch() {
        QFETCH(QByteArray, inhalt);
        QFETCH(QString, ganz);
        QFETCH(QString, strom);
        const QString pfad = datei(QStringLiteral("p.kvpaket"));
        schreiben(pfad, inhalt);
        const testbib::Sprache englisch(s("en"));
        const QString anfang =
            s("The file could not be read – it is damaged or not a package file at all.\n\nTechnical detail: line ");
        const Ausgang a = ausgang([&] { return paket::paket_lesen(pfad); });
        QCOMPARE(a.meldung, anfang + ganz);
        const Ausgang b = ausgang([&] { return paket::paket_einlesen(pfad).daten; });
        QCOMPARE(b.meldung, anfang + strom);
        QVERIFY2(sprache::fehlende().isEmpty(), qPrintable(sprache::fehlende().join(u'|')));
    }

    void wie_paket_lesen_data() {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<bool>("angenommen");
        // The packages of the import's fixtures.
        QTest::newRow("leere Datei") << QByteArray() << false;
        QTest::newRow("nur BOM") << QByteArray("\xEF\xBB\xBF") << false;
        QTest::newRow("Liste") << QByteArray(R"([{"art":"kelvaro-artikelpaket","fassung":1,"artikel":[]}])") << false;
        const QByteArray art = R"({"art":"kelvaro-artikelpaket",)";
        QTest::newRow("fassung \"1\"") << art + R"("fassung":"1","artikel":[]})" << true;
        QTest::newRow("fassung 1.9") << art + R"("fassung":1.9,"artikel":[{"eigene_nummer":"A"}]})" << true;
        QTest::newRow("fassung 2") << art + R"("fassung":2,"artikel":[]})" << false;
        QTest::newRow("fassung x") << art + R"("fassung":"x","artikel":[]})" << false;
        QTest::newRow("fassung null") << art + R"("fassung":null,"artikel":[]})" << false;
        QTest::newRow("leere Nummern")
            << paket_mit(Json::array({{{"eigene_nummer", "   "}, {"url", "https://shop-a.test/1"}},
                                      {{"eigene_nummer", ""}, {"url", "https://shop-a.test/2"}},
                                      {{"eigene_nummer", "B-1"}, {"url", "   "}}}))
            << true;
        QTest::newRow("javascript-Adresse")
            << paket_mit(Json::array({{{"eigene_nummer", "A-1"}, {"url", "javascript:alert(1)"},
                                       {"bild_url", "file:///etc/passwd"}}}))
            << true;
        QTest::newRow("Mail- und Ordnereinstellungen")
            << paket_mit(Json::array(), {{"einstellungen",
                                          {{"mail_server", "smtp.fremd.test"}, {"mail_passwort", "geheim"},
                                           {"sicherung_ordner", "/tmp/x"}, {"auto_export_ordner", "/tmp/y"},
                                           {"sprache", "de"}}}})
            << true;
        QTest::newRow("Verlauf C, B, A")
            << paket_mit(Json::array({satz_mit_verlauf("A-100", "https://www.shop-a.test/k"),
                                      {{"eigene_nummer", "B-7"}, {"url", "https://shop-b.test/k"}, {"verlauf", Json::array()}},
                                      {{"eigene_nummer", "C-1"}, {"url", "https://shop-b.test/c"}, {"verlauf", "keine Liste"}}}))
            << true;

        // Where the program's reader takes more than strict JSON, the streaming one follows.
        QTest::newRow("NaN und Unendlich in Sätzen")
            << KOPF + R"("artikel":[{"faktor":NaN,"verlauf":[{"preis":Infinity},{"preis":-Infinity}],"x":[NaN,-Infinity]}]})"
            << true;
        QTest::newRow("fassung NaN") << art + R"("fassung":NaN,"artikel":[]})" << false;
        QTest::newRow("Zahlen jenseits des Bereichs")
            << KOPF + R"("artikel":[{"a":1e999,"b":-1E+999,"c":1e-999,"d":123456789012345678901234567890,"e":-0}]})"
            << true;
        QTest::newRow("einzelne Surrogate")
            << KOPF + "\"artikel\":[{\"a\":\"\\ud800x\",\"b\":\"\\udc00\",\"c\":\"\\ud83d\\ude00\",\"d\":\"\\ud800\\ud800\\udc00\"}]}" << true;
        QTest::newRow("NaN vor einer Ziffer") << KOPF + R"("artikel":[NaN0]})" << false;
        QTest::newRow("Zahl vor NaN") << KOPF + R"("artikel":[1NaN]})" << false;
        QTest::newRow("Zahl mit zwei Punkten") << KOPF + R"("artikel":[1.5.3]})" << false;
        QTest::newRow("-NaN") << KOPF + R"("artikel":[-NaN]})" << false;
        QTest::newRow("doppelte Schlüssel: der letzte Wert am ersten Platz")
            << QByteArray(R"({"art":"fremd","artikel":[{"eigene_nummer":"X","verlauf":[{"zeitpunkt":"1"}]}],)"
                          R"("art":"kelvaro-artikelpaket","artikel":[{"verlauf":5,"eigene_nummer":"A",)"
                          R"("verlauf":[{"zeitpunkt":"2"}],"eigene_nummer":"B"},{"verlauf":[{"a":1}],"verlauf":[]}]})")
            << true;
        QTest::newRow("200 Ebenen") << KOPF + R"("artikel":[],"x":)" + QByteArray(199, '[') + QByteArray(199, ']') + "}"
                                    << true;
        QTest::newRow("201 Ebenen") << KOPF + R"("artikel":[],"x":)" + QByteArray(200, '[') + QByteArray(200, ']') + "}"
                                    << false;
        QTest::newRow("201 Ebenen im Verlauf")
            << KOPF + R"("artikel":[{"verlauf":)" + QByteArray(198, '[') + QByteArray(198, ']') + "}]}" << false;
        // Faults in a history, which the quick reading skips by bracket: the first fault in
        // file order is named, also with a later one behind it.
        QTest::newRow("Fehler im Verlauf vor einem späteren")
            << KOPF + "\"artikel\":[{\"verlauf\":[{\"a\":1,}]},\n{\"verlauf\":[1]}],\n\"x\":[,]}" << false;
        QTest::newRow("offene Zeichenkette im Verlauf") << KOPF + "\"artikel\":[{\"verlauf\":[\"offen]}]}" << false;
        QTest::newRow("Klammern im Text des Verlaufs")
            << KOPF + "\"artikel\":[{\"verlauf\":[{\"a\":\"]}[{\\\"\\\\\"},[[]]],\"b\":2}]}" << true;
        QTest::newRow("falsche schließende Klammer im Verlauf") << KOPF + R"("artikel":[{"verlauf":[1}]})" << false;
        QTest::newRow("Fehler in Zeile 3") << QByteArray("{\n\"art\": \"kelvaro-artikelpaket\",\n\"artikel\": [,]\n}")
                                           << false;
        QTest::newRow("Zeilenumbruch in Zeichenkette")
            << QByteArray("{\"art\":\n\"kelvaro-\nartikelpaket\",\"artikel\":[]}") << false;
        QTest::newRow("abgeschnitten") << KOPF + R"("artikel":[{"a":)" << false;
        QTest::newRow("weitere Daten") << KOPF + "\"artikel\":[]}\n\nx" << false;
        QTest::newRow("ungültiges UTF-8") << KOPF + "\"artikel\":[{\"a\":\"\xff\"}]}" << false;
        QTest::newRow("kaputte Escape-Folge") << KOPF + "\"artikel\":[{\"a\":\"\\x\"}]}" << false;
    }
    void wie_paket_lesen() {
        QFETCH(QByteArray, inhalt);
        QFETCH(bool, angenommen);
        const QString pfad = datei(QStringLiteral("p.kvpaket"));
        schreiben(pfad, inhalt);
        vergleichen(pfad, angenommen);
    }

    // Tokens that the stream bridges or must keep whole, placed on every position around the
    // end of the first chunk read (1 MiB), after many lines: verdict, values and lines agree.
    void stueckgrenzen_data() {
        QTest::addColumn<QByteArray>("wert");
        QTest::addColumn<bool>("angenommen");
        QTest::newRow("NaN") << QByteArray("NaN") << true;
        QTest::newRow("-Infinity") << QByteArray("-Infinity") << true;
        QTest::newRow("1e999") << QByteArray("1e999") << true;
        QTest::newRow("gewöhnliche Zahl") << QByteArray("-12.5e-1") << true;
        QTest::newRow("Surrogatpaar") << QByteArray("\"\\ud83d\\ude00\"") << true;
        QTest::newRow("einzelnes Surrogat") << QByteArray("\"\\udbff\"") << true;
        QTest::newRow("Anführungszeichen im Text") << QByteArray("\"a\\\"b\\\\\"") << true;
        QTest::newRow("Fehler nach Zeilenumbruch") << QByteArray("\n\n]") << false;
        QTest::newRow("NaN vor einer Ziffer") << QByteArray("NaN1") << false;
    }
    void stueckgrenzen() {
        QFETCH(QByteArray, wert);
        QFETCH(bool, angenommen);
        constexpr qsizetype STUECK = qsizetype(1) << 20;
        QByteArray zeilen;
        while (zeilen.size() < STUECK - 200) zeilen += QByteArray(63, ' ') + '\n';
        const QByteArray kopf = KOPF + zeilen;
        const QString pfad = datei(QStringLiteral("gross.kvpaket"));
        // Once in a member the first pass keeps, once in the history rows it leaves out.
        for (const QByteArray& vor : {QByteArray(R"("artikel":[{"eigene_nummer":"A","x":)"),
                                     QByteArray(R"("artikel":[{"eigene_nummer":"A","verlauf":[{"preis":)")}) {
            const QByteArray nach = vor.contains("verlauf") ? "}]}]}" : "}]}";
            for (qsizetype vorher = 0; vorher <= 12; ++vorher) {
                // The value starts `vorher` bytes before the end of the first chunk.
                const qsizetype luecke = STUECK - vorher - kopf.size() - vor.size();
                QVERIFY(luecke >= 0);
                schreiben(pfad, kopf + QByteArray(luecke, ' ') + vor + wert + nach);
                vergleichen(pfad, angenommen);
                if (QTest::currentTestFailed()) {
                    qWarning("%s, %lld Bytes vor der Stückgrenze", vor.constData(), qint64(vorher));
                    return;
                }
            }
        }
    }

    // Generated files, many of them broken on purpose: the same verdicts, lines and contents
    // as paket_lesen. Values the stream bridges, repeated keys, several `artikel` and
    // `verlauf` members, line breaks and a byte order mark are mixed in.
    void zufaellige_dateien() {
        std::mt19937 zufall(20260101);
        const auto zahl = [&](int bis) { return int(zufall() % unsigned(bis)); };
        const std::vector<QByteArray> werte = {
            "NaN", "Infinity", "-Infinity", "1e999", "-1E+999", "1e-999", "0", "-0", "12.5", "1.5e3", "\"x\"",
            "\"\\ud800\"", "\"\\udc00\"", "\"\\ud83d\\ude00\"", "\"a\\\"b\"", "true", "false", "null", "[]", "{}",
            "123456789012345678901234567890", "\"\\u00e4\"", "\"\xc3\xa4\""};
        const std::vector<QByteArray> schluessel = {"a", "verlauf", "eigene_nummer", "x"};
        std::function<QByteArray(int)> wert = [&](int tiefe) -> QByteArray {
            const int w = zahl(4);
            if (tiefe > 3 || w < 2) return werte[size_t(zahl(int(werte.size())))];
            QByteArrayList teile;
            for (int i = zahl(4); i > 0; --i)
                teile << (w == 2 ? wert(tiefe + 1)
                                 : "\"" + schluessel[size_t(zahl(4))] + "\":" + wert(tiefe + 1));
            return w == 2 ? "[" + teile.join(',') + "]" : "{" + teile.join(',') + "}";
        };
        const std::vector<QByteArray> leer = {"", " ", "\n", "\r\n", "\t"};
        const std::vector<QByteArray> einschub = {"N", "a", "0", "-", "\"", "\\", "\n", ",", "]", "}",
                                                   "e", ".", "NaN", ":", "[", "\\u", "\x01", "\xff"};
        const QString pfad = datei(QStringLiteral("z.kvpaket"));
        int angenommen = 0, abgelehnt = 0;
        for (int n = 0; n < 400; ++n) {
            QByteArrayList teile{R"("art":"kelvaro-artikelpaket")"};
            if (zahl(3) == 0) teile << "\"fassung\":" + werte[size_t(zahl(int(werte.size())))];
            for (int k = zahl(4) == 0 ? 2 : 1; k > 0; --k) {
                QByteArrayList saetze;
                for (int i = zahl(4); i > 0; --i) {
                    QByteArrayList glieder;
                    for (int j = zahl(5); j > 0; --j) glieder << "\"" + schluessel[size_t(zahl(4))] + "\":" + wert(2);
                    saetze << "{" + glieder.join(',') + "}";
                }
                teile << "\"artikel\":[" + saetze.join(',') + "]";
            }
            std::shuffle(teile.begin(), teile.end(), zufall);
            const QByteArray zwischen = leer[size_t(zahl(int(leer.size())))];
            QByteArray text = (zahl(10) == 0 ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + "{" + zwischen +
                              teile.join("," + zwischen) + zwischen + "}";
            for (int m = zahl(3); m > 0 && text.size() > 3; --m) {
                const int stelle = zahl(int(text.size()));
                switch (zahl(3)) {
                case 0: text.remove(stelle, 1 + zahl(3)); break;
                case 1: text.insert(stelle, einschub[size_t(zahl(int(einschub.size())))]); break;
                default: text.insert(stelle, text.mid(stelle, 5)); break;
                }
            }
            schreiben(pfad, text);
            vergleichen(pfad, std::nullopt);
            if (QTest::currentTestFailed()) {
                qWarning("Datei: %s", text.constData());
                return;
            }
            try {
                paket::paket_lesen(pfad);
                ++angenommen;
            } catch (const basis::Fehler&) {
                ++abgelehnt;
            }
        }
        // The generator gives both kinds in numbers.
        QVERIFY2(angenommen > 50 && abgelehnt > 50, qPrintable(QStringLiteral("%1 / %2").arg(angenommen).arg(abgelehnt)));
    }

    // Progress counts the bytes read up to the file's size; a cancel, before the start or on
    // the way, ends the read with Abgebrochen.
    void fortschritt_und_abbruch() {
        Json verlauf = Json::array();
        for (int i = 0; i < 40000; ++i)
            verlauf.push_back({{"zeitpunkt", "2025-01-01T00:00:00"}, {"preis", i * 0.25}, {"status", "ok"},
                               {"rohtext", "Preis 1,99 € inkl. MwSt."}});
        const QString pfad = datei(QStringLiteral("lang.kvpaket"));
        schreiben(pfad, paket_mit(Json::array({{{"eigene_nummer", "A"}, {"url", "https://a.test/"}, {"verlauf", verlauf}}})));
        const qint64 groesse = QFileInfo(pfad).size();
        QVERIFY(groesse > 3 * (1 << 20));

        QList<qint64> staende;
        const auto inhalt = paket::paket_einlesen(pfad, [&](qint64 gelesen, qint64 gesamt) {
            QCOMPARE(gesamt, groesse);
            staende << gelesen;
        });
        QVERIFY(staende.size() >= 4);
        QVERIFY(std::is_sorted(staende.begin(), staende.end()));
        QCOMPARE(staende.last(), groesse);
        // The history rows were not kept.
        QVERIFY(!inhalt.daten["artikel"][0].contains("verlauf"));
        QCOMPARE(inhalt.mit_verlauf, std::vector<bool>{true});
        size_t zeilen = 0;
        inhalt.artikel_durchgehen([&](size_t, const Json& satz) { zeilen = satz["verlauf"].size(); });
        QCOMPARE(zeilen, size_t(40000));

        std::atomic<bool> abbruch{true};
        QVERIFY_THROWS_EXCEPTION(basis::Abgebrochen, paket::paket_einlesen(pfad, {}, &abbruch));
        abbruch = false;
        int meldungen = 0;
        QVERIFY_THROWS_EXCEPTION(basis::Abgebrochen, paket::paket_einlesen(
                                                          pfad,
                                                          [&](qint64, qint64) {
                                                              ++meldungen;
                                                              abbruch = true;
                                                          },
                                                          &abbruch));
        QCOMPARE(meldungen, 1);
    }

    // The second pass hands the records over in file order, and an error of the caller's
    // (the import failing on a record) ends it at once, with the reader stopped.
    void zweiter_durchgang_reihenfolge_und_abbruch() {
        Json artikel = Json::array();
        for (int i = 0; i < 200; ++i) {
            Json verlauf = Json::array();
            for (int j = 0; j < 50; ++j)
                verlauf.push_back({{"zeitpunkt", "2025-01-01T00:00:00"}, {"preis", j * 0.5}, {"status", "ok"}});
            artikel.push_back({{"eigene_nummer", "N-" + std::to_string(i)}, {"url", "https://a.test/"}, {"verlauf", verlauf}});
        }
        const QString pfad = datei(QStringLiteral("viele.kvpaket"));
        schreiben(pfad, paket_mit(artikel));
        const auto inhalt = paket::paket_einlesen(pfad);
        QVERIFY(!inhalt.pfad.isEmpty());

        std::vector<size_t> reihenfolge;
        inhalt.artikel_durchgehen([&](size_t index, const Json& satz) {
            QCOMPARE(satz["eigene_nummer"].get<std::string>(), "N-" + std::to_string(index));
            QCOMPARE(satz["verlauf"].size(), size_t(50));
            reihenfolge.push_back(index);
        });
        std::vector<size_t> erwartet(200);
        std::iota(erwartet.begin(), erwartet.end(), size_t(0));
        QCOMPARE(reihenfolge, erwartet);

        size_t bis = 0;
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, inhalt.artikel_durchgehen([&](size_t index, const Json&) {
            bis = index;
            if (index == 3) throw basis::Laufzeitfehler(QStringLiteral("Satz 3"));
        }));
        QCOMPARE(bis, size_t(3));
    }

    // The work before each record runs beside the reading: its changes and its result reach
    // the caller with the record, in order; a fault of it ends the pass at the caller. The
    // first pass counts the rows it left out.
    void vorarbeit_neben_dem_lesen() {
        Json artikel = Json::array();
        for (int i = 0; i < 120; ++i) {
            Json verlauf = Json::array();
            for (int j = 0; j <= i % 7; ++j) verlauf.push_back({{"zeitpunkt", "2025-01-01T00:00:00"}, {"preis", j}});
            artikel.push_back({{"eigene_nummer", "N-" + std::to_string(i)}, {"url", "https://a.test/"}, {"verlauf", verlauf}});
        }
        artikel.push_back({{"eigene_nummer", "ohne"}, {"url", "https://a.test/"}});
        const QString pfad = datei(QStringLiteral("vorarbeit.kvpaket"));
        schreiben(pfad, paket_mit(artikel));
        // A sound file is read once: the bytes read only grow (reading it again after a
        // fault would start over).
        std::vector<qint64> gelesen;
        const auto inhalt = paket::paket_einlesen(pfad, [&](qint64 n, qint64) { gelesen.push_back(n); });
        QVERIFY(std::is_sorted(gelesen.begin(), gelesen.end()));
        QCOMPARE(std::count(gelesen.begin(), gelesen.end(), QFileInfo(pfad).size()), 1);
        size_t zeilen = 0;
        for (int i = 0; i < 120; ++i) zeilen += size_t(i % 7 + 1);
        QCOMPARE(inhalt.verlaufszeilen(), zeilen);

        const auto zaehlen = [](Json& satz) -> std::any {
            const size_t n = satz.contains("verlauf") ? satz["verlauf"].size() : 0;
            satz.erase("verlauf");
            return n;
        };
        size_t gesehen = 0;
        inhalt.artikel_durchgehen(zaehlen, [&](size_t index, const Json& satz, std::any& beilage) {
            QCOMPARE(index, gesehen++);
            QVERIFY(!satz.contains("verlauf"));
            QCOMPARE(std::any_cast<size_t>(beilage), index < 120 ? index % 7 + 1 : size_t(0));
        });
        QCOMPARE(gesehen, size_t(121));

        size_t angenommen = 0;
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler,
                                 inhalt.artikel_durchgehen(
                                     [](Json& satz) -> std::any {
                                         if (satz["eigene_nummer"] == "N-40")
                                             throw basis::Eingabefehler(QStringLiteral("Satz 40"));
                                         return {};
                                     },
                                     [&](size_t, const Json&, std::any&) { ++angenommen; }));
        QVERIFY(angenommen <= 40);
    }

    // A package with many more history rows than the store holds takes them over with the
    // index by time built at the end; a failing import leaves the index as it was.
    void viele_zeilen_mit_zeitindex_danach() {
        Json artikel = Json::array();
        for (int i = 0; i < 400; ++i) {
            Json verlauf = Json::array();
            for (int j = 0; j < 250; ++j)
                verlauf.push_back({{"zeitpunkt", QStringLiteral("2025-%1-%2T10:00:00")
                                                     .arg(j / 28 + 1, 2, 10, QChar(u'0'))
                                                     .arg(j % 28 + 1, 2, 10, QChar(u'0'))
                                                     .toStdString()},
                                   {"preis", 1.0 + i + j / 100.0},
                                   {"status", "ok"}});
            artikel.push_back({{"eigene_nummer", "N-" + std::to_string(i)},
                               {"url", "https://www.shop-a.test/" + std::to_string(i)},
                               {"verlauf", verlauf}});
        }
        const QString pfad = datei(QStringLiteral("gross.kvpaket"));
        schreiben(pfad, paket_mit(artikel));
        const auto inhalt = paket::paket_einlesen(pfad);
        QCOMPARE(inhalt.verlaufszeilen(), size_t(100'000));
        db::Datenbank db;
        const auto zeitindex = [&] {
            return db::als_text(db.con.wert(u"SELECT sql FROM sqlite_master WHERE name = 'idx_verlauf_zeitfolge'"));
        };
        const QString vorher = zeitindex();
        QVERIFY(!vorher.isEmpty());

        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler,
                                 paket::paket_einspielen(db, inhalt, {}, [](size_t erledigt, size_t) {
                                     if (erledigt == 300) throw basis::Laufzeitfehler(QStringLiteral("halt"));
                                 }));
        QCOMPARE(zeitindex(), vorher);
        QCOMPARE(db::als_ganz(db.con.wert(u"SELECT COUNT(*) FROM verlauf")).value_or(-1), 0);

        const paket::Bericht bericht = paket::paket_einspielen(db, inhalt);
        QCOMPARE(bericht.verlauf, 100'000);
        QCOMPARE(zeitindex(), vorher);
        QCOMPARE(db::als_text(db.con.wert(u"PRAGMA integrity_check")), s("ok"));
        // The index answers by time: every source has a reading on the first day.
        QCOMPARE(db::als_ganz(db.con.wert(u"SELECT COUNT(*) FROM verlauf INDEXED BY idx_verlauf_zeitfolge "
                                          u"WHERE zeitpunkt = '2025-01-01T10:00:00'"))
                     .value_or(-1),
                 400);
    }

    // What a record brings is held to what the restore takes into the column it lands in: a
    // field of an article as one line field holds it, anything else, names included, to the
    // long-text cap. A text over its cap refuses the file with its line and the cap; one at
    // the cap comes in. The cap counts the characters as the program holds them (UTF-16
    // units), not the file's bytes.
    void textgrenzen_data() {
        QTest::addColumn<QString>("wo");
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QString>("zeichen");
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<int>("grenze");  // 0: comes in
        QTest::newRow("name an der grenze") << "satz" << "bezeichnung" << "x" << 32767 << 0;
        QTest::newRow("name darueber") << "satz" << "bezeichnung" << "x" << 32768 << 32767;
        QTest::newRow("name aus euro-zeichen an der grenze") << "satz" << "bezeichnung" << "€" << 32767 << 0;
        QTest::newRow("name aus paaren an der grenze") << "satz" << "bezeichnung" << "😀" << 16383 << 0;
        QTest::newRow("name aus paaren darueber") << "satz" << "bezeichnung" << "😀" << 16384 << 32767;
        QTest::newRow("nummer darueber") << "satz" << "eigene_nummer" << "7" << 32768 << 32767;
        QTest::newRow("adresse darueber") << "satz" << "url" << "a" << 32768 << 32767;
        QTest::newRow("notiz einer frueheren fassung") << "satz" << "notiz" << "n" << 6000 << 0;
        QTest::newRow("notiz darueber") << "satz" << "notiz" << "n" << 32768 << 32767;
        QTest::newRow("anderes feld ueber einer zelle") << "satz" << "letzter_rohtext" << "r" << 40000 << 0;
        QTest::newRow("anderes feld darueber") << "satz" << "letzter_rohtext" << "r" << (1 << 20) + 1 << (1 << 20);
        QTest::newRow("feldwert ueber einer zelle") << "feldwert" << "" << "w" << 40000 << 0;
        QTest::newRow("feldwert darueber") << "feldwert" << "" << "w" << (1 << 20) + 1 << (1 << 20);
        QTest::newRow("feldname ueber einer zelle") << "feldname" << "" << "f" << 40000 << 0;
        QTest::newRow("feldname darueber") << "feldname" << "" << "f" << (1 << 20) + 1 << (1 << 20);
        QTest::newRow("verlaufszeile an der grenze") << "verlauf" << "nachweis_json" << "v" << (1 << 20) << 0;
        QTest::newRow("verlaufszeile darueber") << "verlauf" << "nachweis_json" << "v" << (1 << 20) + 1 << (1 << 20);
    }
    void textgrenzen() {
        QFETCH(QString, wo);
        QFETCH(QString, feld);
        QFETCH(QString, zeichen);
        QFETCH(int, anzahl);
        QFETCH(int, grenze);
        const std::string text = zeichen.repeated(anzahl).toStdString();
        Json satz = satz_mit_verlauf("A-1", "https://shop.test/a");
        if (wo == u"satz") satz[feld.toStdString()] = text;
        if (wo == u"feldname") satz["feldwerte"][text] = {{"wert", "1"}};
        if (wo == u"feldwert") satz["feldwerte"]["Preis"] = {{"wert", text}};
        if (wo == u"verlauf") satz["verlauf"][1][feld.toStdString()] = text;
        Json paket = {{"art", "kelvaro-artikelpaket"}, {"fassung", 1}, {"artikel", Json::array({satz_mit_verlauf("B-2", "https://shop.test/b"), satz})}};
        const QString pfad = datei(QStringLiteral("lang.kvpaket"));
        // One member a line: the line names the text.
        schreiben(pfad, QByteArray::fromStdString(basis::json_text(paket, basis::JsonStil::eingerueckt)));
        const Ausgang a = ausgang([&] { return paket::paket_einlesen(pfad).daten; });
        if (grenze == 0) {
            QVERIFY2(a.angenommen, qPrintable(a.meldung));
            return;
        }
        QCOMPARE(a.art, s("Eingabefehler"));
        QVERIFY2(a.meldung.contains(s("länger als %1 Zeichen").arg(basis::ganz_anzeige(grenze))), qPrintable(a.meldung));
        // The line of the text, as the file holds it.
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::ReadOnly));
        qsizetype zeile = 0;
        for (qsizetype n = 1; !f.atEnd(); ++n)
            if (f.readLine().size() > anzahl) zeile = n;
        QVERIFY2(a.meldung.startsWith(s("Zeile %1 der Paketdatei").arg(zeile)), qPrintable(a.meldung));
    }

    // A name of 60,000,000 characters: refused before anything shows it, at once, and no text
    // of its size is kept.
    void name_von_sechzig_millionen_zeichen() {
        Json satz = satz_mit_verlauf("A-1", "https://shop.test/a");
        satz["bezeichnung"] = std::string(60'000'000, 'n');
        Json paket = {{"art", "kelvaro-artikelpaket"}, {"fassung", 1}, {"artikel", Json::array({satz})}};
        const QString pfad = datei(QStringLiteral("riesig.kvpaket"));
        schreiben(pfad, kompakt(paket));
        paket = Json();
        const Ausgang a = ausgang([&] { return paket::paket_einlesen(pfad).daten; });
        QCOMPARE(a.art, s("Eingabefehler"));
        QCOMPARE(a.meldung, s("Zeile 1 der Paketdatei: Der Text „bezeichnung“ ist länger als 32.767 Zeichen. Die Paketdatei "
                              "wird nicht eingelesen."));
    }

    // The caps on a package's rows and on its texts held, made small: a package at a cap
    // comes in, one past it is refused with the line where it passes the cap, whether the
    // rows that pass it are records or history rows (which the quick reading skips). The
    // history rows' texts are not held (the import reads them again record by record): they
    // count to no text cap, however many there are.
    void gesamtgrenzen_data() {
        QTest::addColumn<int>("saetze");
        QTest::addColumn<int>("verlaufszeilen");  // per record
        QTest::addColumn<QString>("zeichen");     // of each history row's text; empty: rows are bare numbers
        QTest::addColumn<QString>("grenze");      // "zeilen" or "text"
        QTest::addColumn<int>("ueber");           // 0: at the cap, 1: one past it
        QTest::newRow("zeilen an der grenze") << 3 << 4 << "v" << "zeilen" << 0;
        QTest::newRow("zeilen darueber im verlauf") << 3 << 4 << "v" << "zeilen" << 1;
        QTest::newRow("nur saetze an der grenze") << 6 << 0 << "v" << "zeilen" << 0;
        QTest::newRow("nur saetze darueber") << 6 << 0 << "v" << "zeilen" << 1;
        QTest::newRow("zahlen als verlaufszeilen darueber") << 3 << 4 << "" << "zeilen" << 1;
        QTest::newRow("texte an der grenze, verlauf daneben") << 3 << 4 << "v" << "text" << 0;
        QTest::newRow("texte darueber, verlauf daneben") << 3 << 4 << "v" << "text" << 1;
        QTest::newRow("texte aus euro-zeichen an der grenze") << 3 << 4 << "€" << "text" << 0;
        QTest::newRow("texte aus euro-zeichen darueber") << 3 << 4 << "€" << "text" << 1;
        QTest::newRow("texte nur in saetzen an der grenze") << 4 << 0 << "v" << "text" << 0;
        QTest::newRow("texte nur in saetzen darueber") << 4 << 0 << "v" << "text" << 1;
    }
    void gesamtgrenzen() {
        QFETCH(int, saetze);
        QFETCH(int, verlaufszeilen);
        QFETCH(QString, zeichen);
        QFETCH(QString, grenze);
        QFETCH(int, ueber);
        // One record or history row a line, each opening its line; the file's last text ends
        // on its last line.
        QByteArray text = KOPF + R"("artikel":[)";
        // The line of the last record: its texts are the last ones held.
        qsizetype satzzeile = 0;
        for (int i = 0; i < saetze; ++i) {
            satzzeile = text.count('\n') + 2;
            text += "\n" + kompakt(Json{{"eigene_nummer", "A-" + std::to_string(i)}, {"url", "https://shop.test/" + std::to_string(i)}})
                               .chopped(1);
            if (verlaufszeilen > 0) text += R"(,"verlauf":[)";
            for (int z = 0; z < verlaufszeilen; ++z)
                text += (z ? ",\n" : "\n") + kompakt(zeichen.isEmpty() ? Json(z) : Json{{"zeitpunkt", "2025-03-0" + std::to_string(z + 1) + "T10:00:00"},
                                                          {"preis", 1.5},
                                                          {"nachweis_json", zeichen.repeated(z + 2).toStdString()}});
            text += verlaufszeilen > 0 ? "]}" : "}";
            if (i + 1 < saetze) text += ",";
        }
        text += "]}";
        // What the file holds: its rows, and the characters of its keys and texts but the
        // history rows'.
        qint64 zeilen = 0, zeichenzahl = 0;
        const Json paket = basis::json_lesen(text.toStdString());
        std::function<void(const Json&)> zaehlen = [&](const Json& w) {
            if (w.is_string()) zeichenzahl += QString::fromStdString(w.get<std::string>()).size();
            if (w.is_object())
                for (const auto& [k, v] : w.items()) {
                    zeichenzahl += QString::fromStdString(k).size();
                    if (k != "verlauf" || !v.is_array()) zaehlen(v);
                }
            if (w.is_array())
                for (const Json& v : w) zaehlen(v);
        };
        zaehlen(paket);
        for (const Json& satz : paket.at("artikel")) zeilen += 1 + qint64(satz.value("verlauf", Json::array()).size());
        QCOMPARE(zeilen, qint64(saetze) * (1 + verlaufszeilen));
        if (grenze == u"zeilen") paket::paketgrenzen.zeilen = zeilen - ueber;
        else paket::paketgrenzen.gesamttext = zeichenzahl - ueber;

        const QString pfad = datei(QStringLiteral("grenze.kvpaket"));
        schreiben(pfad, text);
        const Ausgang a = ausgang([&] { return paket::paket_einlesen(pfad).daten; });
        if (!ueber) {
            QVERIFY2(a.angenommen, qPrintable(a.meldung));
            QCOMPARE(a.daten.at("artikel").size(), size_t(saetze));
            return;
        }
        QCOMPARE(a.art, s("Eingabefehler"));
        // The last row passes the row cap on the last line; the last text held, on the last
        // record's.
        const qsizetype zeile = grenze == u"zeilen" ? text.count('\n') + 1 : satzzeile;
        const QString erwartet =
            grenze == u"zeilen"
                ? s("Zeile %1 der Paketdatei: Die Paketdatei enthält mehr als %2 Artikel und Verlaufszeilen. Die "
                    "Paketdatei wird nicht eingelesen.")
                      .arg(zeile)
                      .arg(basis::ganz_anzeige(zeilen - 1))
                : s("Zeile %1 der Paketdatei: Die Texte der Paketdatei umfassen mehr als %2 Zeichen. Die Paketdatei "
                    "wird nicht eingelesen.")
                      .arg(zeile)
                      .arg(basis::ganz_anzeige(zeichenzahl - 1));
        QCOMPARE(a.meldung, erwartet);
    }

    void fehlende_datei() {
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, paket::paket_einlesen(datei(QStringLiteral("fehlt.kvpaket"))));
    }

    // The import from a streamed package takes the history in the second pass: rows C, B, A
    // arrive oldest first, the last values come from the package (no reading made now), and
    // a second import finds every row present.
    void einspielen_aus_zweitem_durchgang() {
        db::Datenbank db;
        const QString pfad = datei(QStringLiteral("verlauf.kvpaket"));
        paket::paket_schreiben(pfad, paket_json(Json::array({satz_mit_verlauf("A-100", "https://www.shop-a.test/k")})));
        const paket::Paketinhalt inhalt = paket::paket_einlesen(pfad);
        QVERIFY(!inhalt.pfad.isEmpty());
        QVERIFY(!inhalt.daten["artikel"][0].contains("verlauf"));

        paket::Einspieloptionen optionen;
        optionen.aktualisieren = true;
        const paket::Bericht bericht = paket::paket_einspielen(db, inhalt, optionen);
        QCOMPARE(bericht.neu, 1);
        QCOMPARE(bericht.verlauf, 3);
        QCOMPARE(bericht.preise, 1);
        QStringList zeilen;
        for (const db::Zeile& z : db.con.abfrage(u"SELECT zeitpunkt, preis, nachweis_json FROM verlauf ORDER BY id"))
            zeilen << db::als_text(z[0]) + u'|' + db::beschreibung(z[1]) + u'|' + db::als_text(z[2]);
        QCOMPARE(zeilen, (QStringList{s("2025-03-01T10:00:00|2.0|{\"schema\":1}"), s("2025-03-02T10:00:00|2.5|"),
                                      s("2025-03-03T10:00:00|3.0|")}));
        QCOMPARE(db::als_text(db.con.wert(u"SELECT letzte_pruefung FROM artikel")), s("2025-03-03T10:00:00"));

        const paket::Bericht zweiter = paket::paket_einspielen(db, paket::paket_einlesen(pfad), optionen);
        QCOMPARE(zweiter.aktualisiert, 1);
        QCOMPARE(zweiter.verlauf, 0);
        QCOMPARE(db::als_ganz(db.con.wert(u"SELECT COUNT(*) FROM verlauf")).value_or(-1), 3);
    }

    // A file changed between reading and import is refused, and nothing of the import stays:
    // a change of size, and one that keeps size and time but drops a record (the import has
    // taken the first record over already when the second pass runs short).
    void datei_geaendert_zwischen_den_durchgaengen_data() {
        QTest::addColumn<bool>("gleich_gross");
        QTest::newRow("andere Größe") << false;
        QTest::newRow("gleiche Größe und Zeit, ein Satz weniger") << true;
    }
    void datei_geaendert_zwischen_den_durchgaengen() {
        QFETCH(bool, gleich_gross);
        db::Datenbank db;
        const QString pfad = datei(QStringLiteral("v.kvpaket"));
        const Json zwei = Json::array({satz_mit_verlauf("A-100", "https://www.shop-a.test/k"),
                                       satz_mit_verlauf("B-200", "https://www.shop-a.test/b")});
        const QByteArray vorher = paket_mit(zwei);
        schreiben(pfad, vorher);
        const QDateTime zeit = QFileInfo(pfad).lastModified();
        const paket::Paketinhalt inhalt = paket::paket_einlesen(pfad);
        QCOMPARE(inhalt.daten["artikel"].size(), size_t(2));
        if (gleich_gross) {
            Json einer = Json::array({satz_mit_verlauf("A-100", "https://www.shop-a.test/k")});
            const qsizetype fehlt = vorher.size() - paket_mit(einer).size();
            einer[0]["notiz"] = std::string(size_t(fehlt) - std::string(R"(,"notiz":"")").size(), 'x');
            const QByteArray nachher = paket_mit(einer);
            QCOMPARE(nachher.size(), vorher.size());
            schreiben(pfad, nachher);
            QFile datei(pfad);
            QVERIFY(datei.open(QIODevice::ReadWrite));
            QVERIFY(datei.setFileTime(zeit, QFileDevice::FileModificationTime));
        } else {
            schreiben(pfad, paket_mit(Json::array({zwei[0]})));
        }
        try {
            paket::paket_einspielen(db, inhalt);
            QFAIL("eingespielt");
        } catch (const basis::Eingabefehler& f) {
            QVERIFY2(f.meldung().contains(u"seit dem Einlesen geändert"), qPrintable(f.meldung()));
        }
        QCOMPARE(db::als_ganz(db.con.wert(u"SELECT COUNT(*) FROM artikel")).value_or(-1), 0);
        QCOMPARE(db::als_ganz(db.con.wert(u"SELECT COUNT(*) FROM verlauf")).value_or(-1), 0);
    }
};

QTEST_GUILESS_MAIN(TestEinlesen)
#include "test_einlesen.moc"
