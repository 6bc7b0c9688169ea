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
};

QTEST_MAIN(TestSandkasten)
#include "test_sandkasten.moc"
