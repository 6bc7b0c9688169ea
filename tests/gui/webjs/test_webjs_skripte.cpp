// The page scripts as compiled-in resources: every skripte/*.js of the source tree is in the
// program with exactly its bytes, nothing else is, and a missing script fails loudly.
#include "bib/testdaten.h"
#include "ressourcen/skript.h"
#include "webjs/skriptdatei.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtTest>

#include <stdexcept>

namespace {

const QString APP = QDir::cleanPath(testbib::testdaten(u"/../../app"));

// Paths below app/ ("gui/webjs/skripte/markieren.js") of the script files in the source tree.
QStringList quelldateien() {
    QStringList pfade;
    QDirIterator it(APP, {QStringLiteral("*.js")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString pfad = QDir(APP).relativeFilePath(it.next());
        // <library>/<unit>/skripte/<name>.js
        const QStringList teile = pfad.split(QLatin1Char('/'));
        if (teile.size() == 4 && teile[2] == QLatin1String("skripte")) pfade << pfad;
    }
    pfade.sort();
    return pfade;
}

// Paths below ":/" of the scripts compiled into the two libraries.
QStringList eingebaute() {
    QStringList pfade;
    for (const QString& wurzel : {QStringLiteral(":/kern"), QStringLiteral(":/gui")}) {
        QDirIterator it(wurzel, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) pfade << it.next().mid(2);
    }
    pfade.sort();
    return pfade;
}

// The script through the reader of its library.
const QString& gelesen(const QString& pfad) {
    if (pfad.startsWith(QLatin1String("kern/"))) return ressourcen::kern_skript(QStringView(pfad).mid(5));
    return webjs::skript(QStringView(pfad).mid(4));
}

}  // namespace

class TestWebjsSkripte : public QObject {
    Q_OBJECT

private slots:
    void beide_bibliotheken_haben_skripte() {
        const QStringList pfade = quelldateien();
        QVERIFY2(!pfade.filter(QRegularExpression(QStringLiteral("^kern/"))).isEmpty(), qPrintable(APP));
        QVERIFY(!pfade.filter(QRegularExpression(QStringLiteral("^gui/"))).isEmpty());
        // Nothing stale and nothing left out: the resources are the files of the tree.
        QCOMPARE(eingebaute(), pfade);
    }

    void unveraendert_eingebaut_data() {
        QTest::addColumn<QString>("pfad");
        for (const QString& pfad : quelldateien()) QTest::newRow(qPrintable(pfad)) << pfad;
    }
    void unveraendert_eingebaut() {
        QFETCH(QString, pfad);
        QFile datei(APP + QLatin1Char('/') + pfad);
        QVERIFY(datei.open(QIODevice::ReadOnly));
        const QString quelle = QString::fromUtf8(datei.readAll());
        const QString& text = gelesen(pfad);
        QCOMPARE(text, quelle);
        // Read once: the constants of every unit share this text.
        QCOMPARE(&gelesen(pfad), &text);
    }

    void fehlendes_skript_wirft_data() {
        QTest::addColumn<QString>("pfad");
        QTest::newRow("kern") << "kern/websuche/skripte/gibt_es_nicht.js";
        QTest::newRow("gui") << "gui/webjs/skripte/gibt_es_nicht.js";
        QTest::newRow("Ordner statt Datei") << "gui/webjs/skripte";
    }
    void fehlendes_skript_wirft() {
        QFETCH(QString, pfad);
        try {
            gelesen(pfad);
            QFAIL("no exception");
        } catch (const std::logic_error& fehler) {
            QVERIFY2(QString::fromUtf8(fehler.what()).contains(pfad), fehler.what());
        }
        // A failed read is not remembered as an empty script.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, gelesen(pfad));
    }
};

QTEST_GUILESS_MAIN(TestWebjsSkripte)
#include "test_webjs_skripte.moc"
