#pragma once
// Small files for fixtures: written with their folders made, read back whole.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

namespace testbib {

// Writes `inhalt` to `datei` (replacing it), making its folders first.
inline void schreiben(const QString& datei, const QByteArray& inhalt) {
    QDir().mkpath(QFileInfo(datei).path());
    QFile f(datei);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(datei));
    f.write(inhalt);
}

// The whole content of `datei`; empty when it cannot be read.
inline QByteArray lesen(const QString& datei) {
    QFile f(datei);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace testbib
