// Base folders: the Windows variables win when set, else XDG, else the home defaults.
#include "plattform/ordner.h"

#include <QtTest>

// Runs one table of environment settings against daten_basis() and lokal_basis(). For each row,
// init() takes a snapshot of the five variables, basisordner() overwrites all of them before
// asking for the two folders, and cleanup() puts the snapshot back, also after a failed
// comparison. A variable that the folder lookup newly reads must be added to namen, or it leaks in
// from the caller's environment.
class TestOrdner : public QObject {
    Q_OBJECT

    QByteArrayList namen{"APPDATA", "LOCALAPPDATA", "XDG_DATA_HOME", "XDG_CACHE_HOME", "HOME"};
    // nullopt marks a variable that was unset, so cleanup() removes it again instead of leaving it
    // set but empty.
    QMap<QByteArray, std::optional<QByteArray>> gesichert;

    // "<fehlt>" unsets the variable while "" sets it to empty, so rows can test the two states
    // apart.
    void setzen(const char* name, const QString& wert) {
        if (wert == QLatin1String("<fehlt>"))
            qunsetenv(name);
        else
            qputenv(name, wert.toLocal8Bit());
    }

private slots:
    void init() {
        for (const QByteArray& n : namen)
            gesichert[n] = qEnvironmentVariableIsSet(n.constData()) ? std::optional(qgetenv(n.constData())) : std::nullopt;
    }
    void cleanup() {
        for (auto it = gesichert.cbegin(); it != gesichert.cend(); ++it)
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
    }

    void basisordner_data() {
        QTest::addColumn<QString>("appdata");
        QTest::addColumn<QString>("localappdata");
        QTest::addColumn<QString>("xdg_daten");
        QTest::addColumn<QString>("xdg_cache");
        QTest::addColumn<QString>("daten");
        QTest::addColumn<QString>("lokal");
        const QString f = QStringLiteral("<fehlt>");
        QTest::newRow("windows-variablen") << "/w/roam" << "/w/local" << "/x/data" << "/x/cache" << "/w/roam" << "/w/local";
        QTest::newRow("xdg") << f << f << "/x/data" << "/x/cache" << "/x/data" << "/x/cache";
        QTest::newRow("leer-zaehlt-nicht") << "" << "" << "/x/data" << "/x/cache" << "/x/data" << "/x/cache";
        QTest::newRow("vorgaben") << f << f << f << f << "/h/.local/share" << "/h/.cache";
        // A relative XDG path is ignored, and the default under HOME applies.
        QTest::newRow("xdg-relativ-ungueltig") << f << f << "rel/data" << "rel/cache" << "/h/.local/share" << "/h/.cache";
        // Results come back in tidy form: the trailing slash and the doubled slash are gone.
        QTest::newRow("aufgeraeumt") << "/w/roam/" << "/w//local" << f << f << "/w/roam" << "/w/local";
    }
    void basisordner() {
        QFETCH(QString, appdata);
        QFETCH(QString, localappdata);
        QFETCH(QString, xdg_daten);
        QFETCH(QString, xdg_cache);
        QFETCH(QString, daten);
        QFETCH(QString, lokal);
        // Fixed, because the default rows expect paths below /h.
        setzen("HOME", QStringLiteral("/h"));
        setzen("APPDATA", appdata);
        setzen("LOCALAPPDATA", localappdata);
        setzen("XDG_DATA_HOME", xdg_daten);
        setzen("XDG_CACHE_HOME", xdg_cache);
        QCOMPARE(plattform::daten_basis(), daten);
        QCOMPARE(plattform::lokal_basis(), lokal);
    }
};

QTEST_GUILESS_MAIN(TestOrdner)
#include "test_ordner.moc"
