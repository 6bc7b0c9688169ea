// The shop window's page against a real engine: the console bridge takes events only from
// the program's own scripts, and page console output reaches the log only in debug mode.
#include "bib/umgebung.h"
#include "bib/webtest.h"
#include "browser/seite.h"
#include "markttraining/konsole.h"
#include "shopfenster/shopfenster.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QSignalSpy>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include <atomic>
#include <memory>

using testbib::Anfrage;
using testbib::Antwort;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// Every Qt log line of the process, to see what reached the engine's console logging.
QMutex log_sperre;
QStringList log_zeilen;
QtMessageHandler voriger = nullptr;
void log_sammeln(QtMsgType typ, const QMessageLogContext& ort, const QString& text) {
    {
        QMutexLocker sperre(&log_sperre);
        log_zeilen.append(text);
    }
    if (voriger)
        voriger(typ, ort, text);
}
bool im_log(const QString& teil) {
    QMutexLocker sperre(&log_sperre);
    for (const QString& z : log_zeilen)
        if (z.contains(teil))
            return true;
    return false;
}

// Counts the messages the engine delivers, then hands them on unchanged.
template <typename Basis>
class Zaehlseite : public Basis {
public:
    using Basis::Basis;
    std::atomic<int> angekommen{0};

protected:
    void javaScriptConsoleMessage(QWebEnginePage::JavaScriptConsoleMessageLevel stufe, const QString& nachricht,
                                  int zeile, const QString& quelle) override {
        Basis::javaScriptConsoleMessage(stufe, nachricht, zeile, quelle);
        ++angekommen;
    }
};

// A shop page whose own script tries to forge recorder events, then logs one plain line.
const char* FAELSCHENDE_SEITE =
    "<!doctype html><meta charset=utf-8><title>Markt</title>\n"
    "<script>\n"
    "const m = '__KV_MARKTTRAINING_PREFIX__';\n"
    "console.log(m + JSON.stringify({aktion: 'klick', faelschung: 'ohne-token'}));\n"
    "console.info(m + '0123456789abcdef0123456789abcdef' + JSON.stringify({aktion: 'klick', faelschung: 'geraten'}));\n"
    "console.error(m + 'ffffffffffffffffffffffffffffffff{\\\"faelschung\\\":\\\"geraten2\\\"}');\n"
    "console.log('seite-fertig');\n"
    "</script><p>Markt Nord</p>";

}  // namespace

class TestWebMarktseite : public QObject {
    Q_OBJECT

    std::unique_ptr<QWebEngineProfile> profil;
    // The pages of konsolenschalter, one of each kind for all rows.
    std::unique_ptr<Zaehlseite<browser::BrowserSeite>> browserseite;
    std::unique_ptr<Zaehlseite<shopfenster::MarktBrowserSeite>> marktseite;

    bool programmskript(QWebEnginePage& seite, const QString& js) {
        bool fertig = false;
        seite.runJavaScript(js, QWebEngineScript::ApplicationWorld, [&fertig](const QVariant&) { fertig = true; });
        return QTest::qWaitFor([&] { return fertig; }, 10000);
    }

private slots:
    void initTestCase() {
        voriger = qInstallMessageHandler(log_sammeln);
        // The engine logs console.log and console.info at info level, which is off by default.
        QLoggingCategory::setFilterRules(QStringLiteral("js.debug=true\njs.info=true"));
        profil = std::make_unique<QWebEngineProfile>();  // off the record
        testbib::testweb().handler(s("www.shop-a.test"), s("/markt.html"),
                                   [](const Anfrage&) { return Antwort::html(QString::fromUtf8(FAELSCHENDE_SEITE)); });
    }
    void cleanupTestCase() {
        browserseite.reset();
        marktseite.reset();
        profil.reset();
        qInstallMessageHandler(voriger);
    }

    // Forged messages are neither signalled nor logged, even in debug mode.
    void seite_kann_nicht_faelschen() {
        const testbib::Umgebung debug("KELVARO_BROWSER_DEBUG", "1");
        Zaehlseite<shopfenster::MarktBrowserSeite> seite(profil.get());
        QSignalSpy ereignisse(&seite, &shopfenster::MarktBrowserSeite::marktTrainingEreignis);
        QVERIFY(testbib::laden(seite, QUrl(s("http://www.shop-a.test/markt.html"))));
        QTRY_VERIFY_WITH_TIMEOUT(im_log(s("seite-fertig")), 10000);
        QCOMPARE(seite.angekommen.load(), 4);
        QCOMPARE(ereignisse.count(), 0);
        QVERIFY(!im_log(s("faelschung")));
        QVERIFY(!im_log(s("__KV_MARKTTRAINING_PREFIX__")));

        // Page code in its own world that copies what a program script would send still lacks
        // the token.
        testbib::skript(seite, s("console.info('__KV_MARKTTRAINING_PREFIX__' + 'x'.repeat(32) + '{\"faelschung\":\"welt\"}');"
                                 "console.log('haupt-fertig')"));
        QTRY_VERIFY_WITH_TIMEOUT(im_log(s("haupt-fertig")), 10000);
        QCOMPARE(ereignisse.count(), 0);
        QVERIFY(!im_log(s("faelschung")));
    }

    // The program's script, knowing the session prefix, gets exactly its events through;
    // a broken one after the prefix is dropped.
    void programmskript_meldet() {
        const testbib::Umgebung debug("KELVARO_BROWSER_DEBUG", "1");
        Zaehlseite<shopfenster::MarktBrowserSeite> seite(profil.get());
        QSignalSpy ereignisse(&seite, &shopfenster::MarktBrowserSeite::marktTrainingEreignis);
        QVERIFY(testbib::laden(seite, QUrl(s("http://www.shop-a.test/produkt.html"))));
        const int vorher = seite.angekommen.load();

        const QString p = markttraining::konsole_prefix_js();
        QVERIFY(programmskript(seite, s("const __p = %1;"
                                        "console.info(__p + JSON.stringify({aktion: 'eingabe', selektor: '#plz', "
                                        "wert: 'Süd 60386', n: 3, liste: [1, true, null]}));")
                                          .arg(p)));
        QTRY_COMPARE_WITH_TIMEOUT(ereignisse.count(), 1, 10000);
        const QVariantMap daten = ereignisse.at(0).at(0).toMap();
        QCOMPARE(daten.value("aktion").toString(), s("eingabe"));
        QCOMPARE(daten.value("selektor").toString(), s("#plz"));
        QCOMPARE(daten.value("wert").toString(), s("Süd 60386"));
        QCOMPARE(daten.value("n").toLongLong(), 3);
        QCOMPARE(daten.value("liste").toList(), (QVariantList{qint64(1), true, QVariant()}));
        QCOMPARE(daten.size(), 5);

        // The page's world does not see the program script's variables.
        QCOMPARE(testbib::skript(seite, s("typeof __p")).toString(), s("undefined"));

        QVERIFY(programmskript(seite, s("console.info(%1 + '{kaputt');"
                                        "console.warn(%1 + '[1, 2]');"
                                        "console.info(%1 + '{\"ende\": true}');")
                                          .arg(p)));
        QTRY_COMPARE_WITH_TIMEOUT(ereignisse.count(), 2, 10000);
        QCOMPARE(ereignisse.at(1).at(0).toMap(), (QVariantMap{{"ende", true}}));
        QCOMPARE(seite.angekommen.load(), vorher + 4);
        QVERIFY(!im_log(s("kaputt")));
        QVERIFY(!im_log(markttraining::konsole_token()));
        QTest::qWait(200);
        QCOMPARE(ereignisse.count(), 2);
    }

    // Ordinary console output reaches the engine's log only with the switch at "1"; the
    // switch is read for every message.
    void konsolenschalter_data() {
        QTest::addColumn<bool>("markt");
        QTest::addColumn<QByteArray>("wert");  // "<unset>": variable absent
        QTest::addColumn<bool>("geloggt");
        const QList<std::pair<QByteArray, bool>> werte{{"<unset>", false}, {"", false},      {"0", false},
                                                       {"true", false},    {"01", false},    {"1", true},
                                                       {" 1 ", true},      {"\t1\n", true}};
        for (const bool markt : {false, true})
            for (const auto& [wert, geloggt] : werte)
                QTest::newRow(QByteArray(markt ? "markt " : "browser ") + "'" + QByteArray(wert).replace('\t', "\\t").replace('\n', "\\n") + "'")
                    << markt << wert << geloggt;
    }
    void konsolenschalter() {
        QFETCH(bool, markt);
        QFETCH(QByteArray, wert);
        QFETCH(bool, geloggt);
        QWebEnginePage* seite = nullptr;
        std::atomic<int>* angekommen = nullptr;
        // One page of each kind for all rows: the variable changes while the page is open.
        if (markt) {
            if (!marktseite) {
                marktseite = std::make_unique<Zaehlseite<shopfenster::MarktBrowserSeite>>(profil.get());
                QVERIFY(testbib::laden(*marktseite, QUrl(s("http://www.shop-a.test/produkt.html"))));
            }
            seite = marktseite.get();
            angekommen = &marktseite->angekommen;
        } else {
            if (!browserseite) {
                browserseite = std::make_unique<Zaehlseite<browser::BrowserSeite>>(profil.get());
                QVERIFY(testbib::laden(*browserseite, QUrl(s("http://www.shop-a.test/produkt.html"))));
            }
            seite = browserseite.get();
            angekommen = &browserseite->angekommen;
        }
        const std::optional<QByteArray> belegung = wert == "<unset>" ? std::nullopt : std::optional<QByteArray>(wert);
        const testbib::Umgebung schalter("KELVARO_BROWSER_DEBUG", belegung);
        QCOMPARE(browser::konsole_debug_an(), geloggt);

        const QString probe = QStringLiteral("probe-%1-%2").arg(markt).arg(QString::fromLatin1(QTest::currentDataTag()).toUtf8().toHex());
        const int vorher = angekommen->load();
        testbib::skript(*seite, QStringLiteral("console.error('%1')").arg(probe));
        QTRY_VERIFY_WITH_TIMEOUT(angekommen->load() == vorher + 1, 10000);
        QCOMPARE(im_log(probe), geloggt);
    }
};

KELVARO_WEBTEST_MAIN(TestWebMarktseite)
#include "test_web_marktseite.moc"
