// The embedded browser's sandbox: switched off only for the superuser, and never over a value
// that is already set.
#include "browser/profile.h"

#include <QTest>

#include <optional>

Q_DECLARE_METATYPE(std::optional<QByteArray>)

class TestSandkasten : public QObject {
    Q_OBJECT

    std::optional<QByteArray> vorher;

private slots:
    void init() {
        vorher = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
                     ? std::optional(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"))
                     : std::nullopt;
    }
    void cleanup() {
        if (vorher)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", *vorher);
        else
            qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    }

    void nur_fuer_root_data() {
        QTest::addColumn<bool>("root");
        QTest::addColumn<std::optional<QByteArray>>("gesetzt");
        QTest::addColumn<bool>("abgeschaltet");
        QTest::addColumn<std::optional<QByteArray>>("danach");
        QTest::newRow("Benutzer") << false << std::optional<QByteArray>() << false << std::optional<QByteArray>();
        QTest::newRow("Benutzer mit Wert") << false << std::optional<QByteArray>("0") << false
                                           << std::optional<QByteArray>("0");
        QTest::newRow("root") << true << std::optional<QByteArray>() << true << std::optional<QByteArray>("1");
        QTest::newRow("root mit eigenem Wert") << true << std::optional<QByteArray>("0") << false
                                               << std::optional<QByteArray>("0");
    }
    void nur_fuer_root() {
        QFETCH(bool, root);
        QFETCH(std::optional<QByteArray>, gesetzt);
        QFETCH(bool, abgeschaltet);
        QFETCH(std::optional<QByteArray>, danach);
        if (gesetzt)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", *gesetzt);
        else
            qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        QCOMPARE(browser::detail::sandkasten_pruefen(root), abgeschaltet);
        const std::optional<QByteArray> ist = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
                                                  ? std::optional(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"))
                                                  : std::nullopt;
        QCOMPARE(ist, danach);
    }
};

QTEST_MAIN(TestSandkasten)
#include "test_sandkasten.moc"
