#pragma once
// The layout tests' two screens side by side, 1024×600 and 1366×768 at 96 dpi, for the
// offscreen platform: set before the application starts. `ordner` holds the configuration
// while the test runs; false where it cannot be written.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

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

}  // namespace testbib
