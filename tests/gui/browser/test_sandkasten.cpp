// The embedded browser's sandbox: switched off only for the superuser, and never over a value
// that is already set; for any other user nothing that would switch it off stays in place.
#include "browser/profile.h"

#include <QTest>

#include <optional>

Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

const char* const SANDKASTEN = "QTWEBENGINE_DISABLE_SANDBOX";
const char* const FLAGGEN = "QTWEBENGINE_CHROMIUM_FLAGS";

std::optional<QByteArray> lesen(const char* name) {
    return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
}

void setzen(const char* name, const std::optional<QByteArray>& wert) {
    if (wert)
        qputenv(name, *wert);
    else
        qunsetenv(name);
}

}  // namespace

class TestSandkasten : public QObject {
    Q_OBJECT

    std::optional<QByteArray> vorher;
    std::optional<QByteArray> flaggen_vorher;

private slots:
    void init() {
        vorher = lesen(SANDKASTEN);
        flaggen_vorher = lesen(FLAGGEN);
    }
    void cleanup() {
        setzen(SANDKASTEN, vorher);
        setzen(FLAGGEN, flaggen_vorher);
    }

    void nur_fuer_root_data() {
        using W = std::optional<QByteArray>;
        QTest::addColumn<bool>("root");
        QTest::addColumn<W>("gesetzt");
        QTest::addColumn<W>("flaggen");
        QTest::addColumn<bool>("abgeschaltet");
        QTest::addColumn<W>("danach");
        QTest::addColumn<W>("flaggen_danach");
        QTest::newRow("Benutzer") << false << W() << W() << false << W() << W();
        // The engine reads any value, "0" and the empty text too, as "off".
        QTest::newRow("Benutzer mit Wert") << false << W("0") << W() << false << W() << W();
        QTest::newRow("Benutzer mit leerem Wert") << false << W("") << W() << false << W() << W();
        QTest::newRow("Benutzer mit --no-sandbox")
            << false << W() << W("--disable-gpu  --no-sandbox --proxy-server=x") << false << W()
            << W("--disable-gpu --proxy-server=x");
        QTest::newRow("Benutzer mit anderen Flaggen")
            << false << W() << W("--disable-gpu --no-sandboxing") << false << W() << W("--disable-gpu --no-sandboxing");
        // Every spelling the engine reads as a switch, grouped by quotes as the engine groups.
        QTest::newRow("Benutzer mit Anführungszeichen")
            << false << W() << W("\"--no-sandbox\" --disable-gpu") << false << W() << W("--disable-gpu");
        QTest::newRow("Benutzer mit Wert der Flagge")
            << false << W() << W("--no-sandbox=1 -no-sandbox --NO-SANDBOX") << false << W() << W("");
        QTest::newRow("Benutzer mit Teil-Sandkasten und Einzelprozess")
            << false << W() << W("--disable-seccomp-filter-sandbox --single-process --disable-namespace-sandbox --lang=de")
            << false << W() << W("--lang=de");
        QTest::newRow("Benutzer, Leerzeichen bleibt gruppiert")
            << false << W() << W("\"--user-agent=a b\" --no-sandbox") << false << W() << W("\"--user-agent=a b\"");
        QTest::newRow("root") << true << W() << W() << true << W("1") << W();
        QTest::newRow("root mit eigenem Wert") << true << W("0") << W() << false << W("0") << W();
        QTest::newRow("root mit --no-sandbox") << true << W() << W("--no-sandbox") << true << W("1") << W("--no-sandbox");
    }
    void nur_fuer_root() {
        QFETCH(bool, root);
        QFETCH(std::optional<QByteArray>, gesetzt);
        QFETCH(std::optional<QByteArray>, flaggen);
        QFETCH(bool, abgeschaltet);
        QFETCH(std::optional<QByteArray>, danach);
        QFETCH(std::optional<QByteArray>, flaggen_danach);
        setzen(SANDKASTEN, gesetzt);
        setzen(FLAGGEN, flaggen);
        QCOMPARE(browser::detail::sandkasten_pruefen(root), abgeschaltet);
        QCOMPARE(lesen(SANDKASTEN), danach);
        QCOMPARE(lesen(FLAGGEN), flaggen_danach);
    }

    // Without the variable the engine reads the program's arguments after "--webEngineArgs":
    // for a user who is not root what stays of them goes into the variable, which the engine
    // then reads instead.
    void befehlszeile_data() {
        using W = std::optional<QByteArray>;
        QTest::addColumn<bool>("root");
        QTest::addColumn<QStringList>("argumente");
        QTest::addColumn<W>("flaggen");
        QTest::addColumn<W>("flaggen_danach");
        const QString p = QStringLiteral("kelvaro");
        QTest::newRow("Benutzer, --no-sandbox")
            << false << QStringList{p, "--still", "--webEngineArgs", "--no-sandbox", "--remote-debugging-port=9"} << W()
            << W("--remote-debugging-port=9");
        QTest::newRow("Benutzer, Schreibweisen") << false << QStringList{p, "--WEBENGINEARGS", "-single-process"} << W()
                                                 << W("");
        QTest::newRow("Benutzer, ohne Sandkasten-Flagge")
            << false << QStringList{p, "--webEngineArgs", "--lang=de"} << W() << W();
        QTest::newRow("Benutzer, Variable geht vor") << false << QStringList{p, "--webEngineArgs", "--no-sandbox"}
                                                     << W("--disable-gpu") << W("--disable-gpu");
        QTest::newRow("root") << true << QStringList{p, "--webEngineArgs", "--no-sandbox"} << W() << W();
    }
    void befehlszeile() {
        QFETCH(bool, root);
        QFETCH(QStringList, argumente);
        QFETCH(std::optional<QByteArray>, flaggen);
        QFETCH(std::optional<QByteArray>, flaggen_danach);
        qunsetenv(SANDKASTEN);
        setzen(FLAGGEN, flaggen);
        QCOMPARE(browser::detail::sandkasten_pruefen(root, argumente), root);
        QCOMPARE(lesen(FLAGGEN), flaggen_danach);
    }
};

QTEST_MAIN(TestSandkasten)
#include "test_sandkasten.moc"
