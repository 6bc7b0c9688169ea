#pragma once
// The stand-in for the picture helper (bib/ersatzdekoder.cpp, beside the tests) for as long as
// the object lives, with its plan; the real helper again afterwards.
//
//   testbib::Ersatzdekoder ersatz("1=bild;*=unlesbar");
//   ... bilder::dekodieren(...) ...
//   QCOMPARE(ersatz.auftraege().size(), 2);

#include "bilder/dekoder.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace testbib {

class Ersatzdekoder {
public:
    explicit Ersatzdekoder(const QByteArray& plan) {
        qputenv("KELVARO_ERSATZDEKODER", plan);
        qputenv("KELVARO_ERSATZDEKODER_PROTOKOLL", ordner_.filePath(QStringLiteral("protokoll")).toLocal8Bit());
        qputenv("KELVARO_ERSATZDEKODER_FREI", freigabe().toLocal8Bit());
        bilder::dekoder_programm_setzen(programm());
    }
    ~Ersatzdekoder() {
        bilder::dekoder_programm_setzen(QString());
        qunsetenv("KELVARO_ERSATZDEKODER");
        qunsetenv("KELVARO_ERSATZDEKODER_PROTOKOLL");
        qunsetenv("KELVARO_ERSATZDEKODER_FREI");
    }
    Ersatzdekoder(const Ersatzdekoder&) = delete;
    Ersatzdekoder& operator=(const Ersatzdekoder&) = delete;

    static QString programm() { return QCoreApplication::applicationDirPath() + QStringLiteral("/kelvaro-ersatzdekoder"); }

    // The requests its processes took, one "<pid> <N> <AKTION>" each, in order.
    QStringList auftraege() const {
        QFile datei(ordner_.filePath(QStringLiteral("protokoll")));
        if (!datei.open(QIODevice::ReadOnly)) return {};
        return QString::fromLatin1(datei.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The processes that took them.
    int prozesse() const {
        QStringList pids;
        for (const QString& zeile : auftraege())
            if (!pids.contains(zeile.section(u' ', 0, 0))) pids << zeile.section(u' ', 0, 0);
        return int(pids.size());
    }
    // Lets a picture held ("halten") be answered.
    void freigeben() const {
        QFile datei(freigabe());
        datei.open(QIODevice::WriteOnly);
    }

private:
    QTemporaryDir ordner_;
    QString freigabe() const { return ordner_.filePath(QStringLiteral("frei")); }
};

}  // namespace testbib
