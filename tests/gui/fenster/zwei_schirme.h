#pragma once
// The layout tests' two screens side by side, 1024×600 and 1366×768 at 96 dpi, for the
// offscreen platform: set before the application starts. `ordner` holds the configuration
// while the test runs; false where it cannot be written.
#include "bib/webtest.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace testbib {

inline bool zwei_schirme(const QTemporaryDir& ordner) {
    const QString pfad = ordner.filePath(QStringLiteral("bildschirme.json"));
    QFile datei(pfad);
    if (!datei.open(QIODevice::WriteOnly)) return false;
    datei.write(R"({"screens": [
        {"name": "klein", "x": 0, "y": 0, "width": 1024, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "mittel", "x": 1024, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
    ]})");
    datei.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(pfad));
    return true;
}

// The main of a layout test: the two screens, the local test web, the application at 96 dpi,
// then the test class `Test`.
template <class Test>
int mit_zwei_schirmen(int argc, char** argv) {
    QTemporaryDir ordner;
    if (!zwei_schirme(ordner)) return 2;
    Webumgebung umgebung;
    QApplication anwendung(argc, argv);
    anwendung.setAttribute(Qt::AA_Use96Dpi, true);
    umgebung.starten();
    Test test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace testbib
