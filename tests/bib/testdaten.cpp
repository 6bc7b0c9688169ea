#include "bib/testdaten.h"

#include <QByteArray>

namespace testbib {

QString testdaten(QStringView rest) {
    // Only this file is compiled with the build's own path; every other test source stays free
    // of it.
    static const QString wurzel = [] {
        const QByteArray aus_umgebung = qgetenv("KELVARO_TESTDATEN");
        return aus_umgebung.isEmpty() ? QStringLiteral(KELVARO_TESTDATEN_ORT) : QString::fromLocal8Bit(aus_umgebung);
    }();
    return QString(wurzel).append(rest);
}

}  // namespace testbib
