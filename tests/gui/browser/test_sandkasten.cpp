// The embedded browser's sandbox: switched off by the program only for the superuser, and
// never over a value that is already set; what any other user set stays exactly as set, with a
// warning when it switches the sandbox off.
#include "browser/profile.h"

#include <QRegularExpression>
#include <QTest>

#include <optional>

// Lets the optional be a column type of the data tables. An empty optional stands for a variable
// that is not set, which differs from one set to the empty text.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

const char* const SANDKASTEN = "QTWEBENGINE_DISABLE_SANDBOX";
const char* const FLAGGEN = "QTWEBENGINE_CHROMIUM_FLAGS";
// ignoreMessage compares the whole text, so this must match the program's warning character by
// character.
const char* const WARNUNG = "Die Sandbox des eingebetteten Browsers ist durch die Umgebung oder die Befehlszeile "
                            "abgeschaltet; Webseiten laufen ohne diesen Schutz.";

// qgetenv gives an empty array both for an unset and for an empty variable, so only the check
// before it keeps the two apart.
std::optional<QByteArray> lesen(const char* name) {
    return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
}

// The inverse of lesen: no value removes the variable, while an empty array is still passed on as
// a value.
void setzen(const char* name, const std::optional<QByteArray>& wert) {
    if (wert)
        qputenv(name, *wert);
    else
        qunsetenv(name);
}

// The one warning the row expects, and no other.
void warnung_erwarten(bool warnt) {
    // An ignored message that never comes fails the test, so this line also demands the warning.
    // It swallows one occurrence; a second one falls to the pattern below and fails.
    if (warnt) QTest::ignoreMessage(QtWarningMsg, WARNUNG);
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Sandbox")));
}

}  // namespace

// The tests change the environment of the whole process, so each row starts by saving both
// variables and ends by restoring them.
class TestSandkasten : public QObject {
    Q_OBJECT

    std::optional<QByteArray> vorher;
    std::optional<QByteArray> flaggen_vorher;

private slots:
    void init() {
        vorher = lesen(SANDKASTEN);
        flaggen_vorher = lesen(FLAGGEN);
    }
    // QtTest calls this after every data row, also when a QCOMPARE has left the test early, so no
    // row's values reach the next.
    void cleanup() {
        setzen(SANDKASTEN, vorher);
        setzen(FLAGGEN, flaggen_vorher);
    }

    void nur_fuer_root_data() {
        using W = std::optional<QByteArray>;
        QTest::addColumn<bool>("root");
        QTest::addColumn<W>("gesetzt");
        QTest::addColumn<W>("flaggen");
        // What the function returns: whether the program itself switched the sandbox off. A user's
        // own "0" therefore gives false here, yet true under "warnt".
        QTest::addColumn<bool>("abgeschaltet");
        QTest::addColumn<W>("danach");
        QTest::addColumn<W>("flaggen_danach");
        QTest::addColumn<bool>("warnt");
        QTest::newRow("Benutzer") << false << W() << W() << false << W() << W() << false;
        // The engine reads any value, "0" and the empty text too, as "off".
        QTest::newRow("Benutzer mit Wert") << false << W("0") << W() << false << W("0") << W() << true;
        QTest::newRow("Benutzer mit leerem Wert") << false << W("") << W() << false << W("") << W() << true;
        // The double space must survive: the flags are compared byte for byte afterwards.
        QTest::newRow("Benutzer mit --no-sandbox")
            << false << W() << W("--disable-gpu  --no-sandbox --proxy-server=x") << false << W()
            << W("--disable-gpu  --no-sandbox --proxy-server=x") << true;
        // A longer name that merely begins with "--no-sandbox" is a different switch and brings no
        // warning.
        QTest::newRow("Benutzer mit anderen Flaggen")
            << false << W() << W("--disable-gpu --no-sandboxing") << false << W() << W("--disable-gpu --no-sandboxing")
            << false;
        // Unlike the sandbox variable, flags that are set but empty switch nothing off.
        QTest::newRow("Benutzer mit leeren Flaggen") << false << W() << W("") << false << W() << W("") << false;
        // Every spelling the engine reads as a switch, grouped by quotes as the engine groups.
        QTest::newRow("Benutzer mit Anführungszeichen")
            << false << W() << W("\"--no-sandbox\" --disable-gpu") << false << W() << W("\"--no-sandbox\" --disable-gpu")
            << true;
        QTest::newRow("Benutzer mit Wert der Flagge")
            << false << W() << W("--NO-SANDBOX=1") << false << W() << W("--NO-SANDBOX=1") << true;
        QTest::newRow("Benutzer mit Einzelprozess")
            << false << W() << W("-single-process --lang=de") << false << W() << W("-single-process --lang=de") << true;
        // Three reasons at once, the variable and two flags, still give a single warning.
        QTest::newRow("Benutzer mit Teil-Sandkasten und Variable")
            << false << W("1") << W("--disable-seccomp-filter-sandbox --disable-namespace-sandbox") << false << W("1")
            << W("--disable-seccomp-filter-sandbox --disable-namespace-sandbox") << true;
        // The quotes make one argument of it all, so "--no-sandbox" is only part of the user
        // agent's value.
        QTest::newRow("Benutzer, Leerzeichen in Anführung")
            << false << W() << W("\"--user-agent=a --no-sandbox\"") << false << W() << W("\"--user-agent=a --no-sandbox\"")
            << false;
        // With nothing set, root gets the variable as "1" and the flags stay unset.
        QTest::newRow("root") << true << W() << W() << true << W("1") << W() << false;
        QTest::newRow("root mit eigenem Wert") << true << W("0") << W() << false << W("0") << W() << false;
        // The flag alone does not count as a value already set: the variable still becomes "1".
        QTest::newRow("root mit --no-sandbox") << true << W() << W("--no-sandbox") << true << W("1") << W("--no-sandbox")
                                               << false;
    }
    void nur_fuer_root() {
        QFETCH(bool, root);
        QFETCH(std::optional<QByteArray>, gesetzt);
        QFETCH(std::optional<QByteArray>, flaggen);
        QFETCH(bool, abgeschaltet);
        QFETCH(std::optional<QByteArray>, danach);
        QFETCH(std::optional<QByteArray>, flaggen_danach);
        QFETCH(bool, warnt);
        // Both variables are written in each row, so a value inherited from the surroundings
        // cannot decide the result.
        setzen(SANDKASTEN, gesetzt);
        setzen(FLAGGEN, flaggen);
        // Expected messages must be registered before the call that emits them.
        if (root && abgeschaltet)
            QTest::ignoreMessage(QtWarningMsg, "Als root gestartet: der eingebettete Browser läuft ohne Sandbox.");
        if (!root) warnung_erwarten(warnt);
        QCOMPARE(browser::detail::sandkasten_pruefen(root), abgeschaltet);
        QCOMPARE(lesen(SANDKASTEN), danach);
        QCOMPARE(lesen(FLAGGEN), flaggen_danach);
    }

    // Without the variable the engine reads the program's arguments after "--webEngineArgs":
    // a user's switch there stays too, with the warning; the variable, when set, is all the
    // engine reads.
    void befehlszeile_data() {
        QTest::addColumn<bool>("root");
        QTest::addColumn<QStringList>("argumente");
        QTest::addColumn<std::optional<QByteArray>>("flaggen");
        QTest::addColumn<bool>("warnt");
        const QString p = QStringLiteral("kelvaro");
        using W = std::optional<QByteArray>;
        QTest::newRow("Benutzer, --no-sandbox")
            << false << QStringList{p, "--still", "--webEngineArgs", "--no-sandbox", "--remote-debugging-port=9"} << W()
            << true;
        // The marker counts in any letter case, and a switch may have a single dash.
        QTest::newRow("Benutzer, Schreibweisen") << false << QStringList{p, "--WEBENGINEARGS", "-single-process"} << W()
                                                 << true;
        // Only what follows the marker counts; here nothing does.
        QTest::newRow("Benutzer, vor --webEngineArgs") << false << QStringList{p, "--no-sandbox", "--webEngineArgs"}
                                                       << W() << false;
        QTest::newRow("Benutzer, ohne Sandkasten-Flagge")
            << false << QStringList{p, "--webEngineArgs", "--lang=de"} << W() << false;
        QTest::newRow("Benutzer, Variable geht vor") << false << QStringList{p, "--webEngineArgs", "--no-sandbox"}
                                                     << W("--disable-gpu") << false;
        QTest::newRow("root") << true << QStringList{p, "--webEngineArgs", "--no-sandbox"} << W() << false;
    }
    void befehlszeile() {
        QFETCH(bool, root);
        QFETCH(QStringList, argumente);
        QFETCH(std::optional<QByteArray>, flaggen);
        QFETCH(bool, warnt);
        // A value left here would make every user row warn and keep root from switching off,
        // hiding what the arguments do.
        qunsetenv(SANDKASTEN);
        setzen(FLAGGEN, flaggen);
        if (root) QTest::ignoreMessage(QtWarningMsg, "Als root gestartet: der eingebettete Browser läuft ohne Sandbox.");
        else warnung_erwarten(warnt);
        // With the variable unset the result equals root: a user's switch leads to a warning,
        // never to true.
        QCOMPARE(browser::detail::sandkasten_pruefen(root, argumente), root);
        QCOMPARE(lesen(FLAGGEN), flaggen);
    }
};

QTEST_MAIN(TestSandkasten)
#include "test_sandkasten.moc"
