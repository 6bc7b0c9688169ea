/*
 * Runs a Python SMTP script as a child process and reads back what it stored. The constructor
 * writes certificate files into a temporary folder, starts the script and waits for its port line;
 * the readers then open files in that same folder, so they see only what is there at the moment of
 * the call.
 */
#include "bib/testdaten.h"
#include "bib/smtp_gegenstelle.h"

#include "bib/testzertifikat.h"

#include <QFile>

namespace testbib {

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

bool schreiben(const QString& pfad, const QByteArray& inhalt) {
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly) && f.write(inhalt) == inhalt.size();
}

}  // namespace

QString smtp_python() {
    // Searched once per process; an empty result is kept too, so a machine without the module does
    // not pay for the search again.
    static const QString gefunden = [] {
        for (const QString& kandidat : {s("/usr/bin/python3"), s("python3")}) {
            QProcess p;
            p.start(kandidat, {s("-c"), s("import aiosmtpd")});
            if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return kandidat;
        }
        return QString();
    }();
    return gefunden;
}

Gegenstelle::Gegenstelle(const QString& modus, const QStringList& mehr, const QString& host) {
    QStringList argumente{testbib::testdaten(u"/../bib/smtp_gegenstelle.py"), s("--ordner"), ordner.path(), s("--modus"),
                          modus};
    // When a file cannot be written the constructor leaves before the start, with `port` still 0.
    if (modus != s("klar")) {
        const auto z = zertifikat_fuer(host);
        if (!schreiben(ordner.filePath(s("zert.pem")), z.zertifikat_pem) ||
            !schreiben(ordner.filePath(s("schluessel.pem")), z.schluessel_pem))
            return;
        argumente << s("--zertifikat") << ordner.filePath(s("zert.pem")) << s("--schluessel")
                  << ordner.filePath(s("schluessel.pem"));
    }
    prozess_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    prozess_.start(smtp_python(), argumente + mehr);
    QByteArray zeile;
    while (!zeile.contains('\n') && prozess_.waitForReadyRead(20000)) zeile += prozess_.readAll();
    // "PORT 2525" gives 2525; text that is no number gives 0, the same as no start.
    if (zeile.startsWith("PORT ")) port = static_cast<quint16>(zeile.mid(5).trimmed().toUInt());
}

Gegenstelle::~Gegenstelle() {
    if (prozess_.state() == QProcess::NotRunning) return;
    // The child sees the end of its input and has ten seconds to finish before it is killed.
    prozess_.closeWriteChannel();
    if (!prozess_.waitForFinished(10000)) {
        prozess_.kill();
        prozess_.waitForFinished(5000);
    }
}

QStringList Gegenstelle::protokoll() const {
    QFile f(ordner.filePath(s("protokoll.txt")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

std::optional<basis::Json> Gegenstelle::nachricht(int n) const {
    QFile f(ordner.filePath(QString::number(n) + s(".json")));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return basis::Json::parse(f.readAll().toStdString());
}

}  // namespace testbib
