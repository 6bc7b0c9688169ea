// The program's side of the picture decoder: one helper process at a time, started under the
// operating system's limits, fed the bytes, watched against the wall clock and the program's
// way out, and read back as raw pixels checked against what was asked for.

#include "bilder/dekoder.h"

#include "bilder/dekoder_protokoll.h"

#include "auftraege/ausgang.h"
#include "plattform/kindgrenzen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>

namespace bilder {

namespace {

namespace p = protokoll;

// The program's share of one picture: the bytes it hands over, and the answer twice (as it
// arrives and as the picture made of it).
static_assert(HELFER_SPEICHER + p::EINGABE_MAX_BYTES + 2LL * p::KOPF_BYTES + 2LL * p::KANTE_MAX * p::KANTE_MAX * 4 <=
              HOECHSTENS_SPEICHER);

// How often a running helper is looked at: the way out waits this long at most before the
// helper is ended.
constexpr int BLICK_MS = 20;

std::timed_mutex& einzeln() {
    static std::timed_mutex sperre;
    return sperre;
}

std::atomic<int>& laufend() {
    static std::atomic<int> n{0};
    return n;
}

std::atomic<qint64>& spitze() {
    static std::atomic<qint64> kb{0};
    return kb;
}

// The peak resident size of a running helper in kB (Linux; elsewhere 0). Sampled while it
// runs, as it is reaped at once when it ends.
void spitze_ablesen(qint64 pid) {
#ifdef Q_OS_LINUX
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return;
    for (const QByteArray& zeile : status.readAll().split('\n')) {
        if (!zeile.startsWith("VmHWM:")) continue;
        const qint64 kb = zeile.mid(6).trimmed().split(' ').value(0).toLongLong();
        qint64 bisher = spitze().load();
        while (kb > bisher && !spitze().compare_exchange_weak(bisher, kb)) {
        }
        return;
    }
#else
    Q_UNUSED(pid);
#endif
}

// Waits for the one helper's turn; false once the program quits.
bool zug_nehmen(std::unique_lock<std::timed_mutex>& zug) {
    while (!zug.try_lock_for(std::chrono::milliseconds(BLICK_MS)))
        if (auftraege::ausgang_begonnen()) return false;
    return !auftraege::ausgang_begonnen();
}

// The helper's answer, taken only when it is exactly what the exchange allows.
Dekodiert auslesen(const QByteArray& aus, int kante) {
    if (aus.size() < p::KOPF_BYTES || std::memcmp(aus.constData(), p::MAGIE, sizeof p::MAGIE) != 0) return {};
    const uchar* kopf = reinterpret_cast<const uchar*>(aus.constData()) + sizeof p::MAGIE;
    quint32 werte[5];
    for (int i = 0; i < 5; ++i) werte[i] = qFromLittleEndian<quint32>(kopf + 4 * i);
    const auto [roh_b, roh_h, breite, hoehe, alpha] = werte;
    if (roh_b < 1 || roh_h < 1 || roh_b > 0x7fffffff || roh_h > 0x7fffffff || breite < 1 || hoehe < 1 ||
        breite > quint32(kante) || hoehe > quint32(kante) || alpha > 1)
        return {};
    const qsizetype zeile = qsizetype(breite) * 4;
    if (aus.size() != p::KOPF_BYTES + zeile * qsizetype(hoehe)) return {};
    QImage bild(int(breite), int(hoehe), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (bild.isNull()) return {};
    const char* pixel = aus.constData() + p::KOPF_BYTES;
    for (int y = 0; y < int(hoehe); ++y) std::memcpy(bild.scanLine(y), pixel + y * zeile, size_t(zeile));
    return {bild, QSize(int(roh_b), int(roh_h))};
}

}  // namespace

QString dekoder_programm() {
    static const QString programm = [] {
        if (!QCoreApplication::instance()) return QString();
#ifdef Q_OS_WIN
        const QString name = QStringLiteral("kelvaro-bilddekoder.exe");
#else
        const QString name = QStringLiteral("kelvaro-bilddekoder");
#endif
        return QCoreApplication::applicationDirPath() + u'/' + name;
    }();
    return programm;
}

int dekodierende() { return laufend().load(); }

qint64 helferspitze_kb() { return spitze().load(); }

void helferspitze_zuruecksetzen() { spitze().store(0); }

Dekodiert dekodieren(const QByteArray& daten, int kante) {
    if (daten.isEmpty() || daten.size() > p::EINGABE_MAX_BYTES || kante < 1 || kante > p::KANTE_MAX) return {};
    const QString programm = dekoder_programm();
    if (programm.isEmpty() || !QFileInfo(programm).isExecutable()) return {};
    std::unique_lock<std::timed_mutex> zug(einzeln(), std::defer_lock);
    if (!zug_nehmen(zug)) return {};
    ++laufend();
    struct Zaehler {
        ~Zaehler() { --laufend(); }
    } zaehler;

    QElapsedTimer uhr;
    uhr.start();
    plattform::Begrenzung grenzen({HELFER_SPEICHER, (HOECHSTENS_MS + 999) / 1000});
    QProcess prozess;
    prozess.setProgram(programm);
    prozess.setArguments({QString::number(kante), QString::number(HELFER_SPEICHER)});
    // The readers' warnings about broken files are nobody's business.
    prozess.setStandardErrorFile(QProcess::nullDevice());
    grenzen.vorbereiten(prozess);
    const auto beenden = [&prozess] {
        prozess.kill();
        prozess.waitForFinished(1000);
    };
    prozess.start(QIODevice::ReadWrite);
    if (!prozess.waitForStarted(HOECHSTENS_MS) || !grenzen.anwenden(prozess)) {
        beenden();
        return {};
    }
    prozess.write(daten);
    prozess.closeWriteChannel();

    const qsizetype aus_max = p::KOPF_BYTES + qsizetype(kante) * kante * 4;
    QByteArray aus;
    for (;;) {
        const bool fertig = prozess.waitForFinished(BLICK_MS) || prozess.state() == QProcess::NotRunning;
        aus += prozess.readAllStandardOutput();
        if (aus.size() > aus_max) {
            beenden();
            return {};
        }
        if (fertig) break;
        spitze_ablesen(prozess.processId());
        if (uhr.elapsed() >= HOECHSTENS_MS || auftraege::ausgang_begonnen()) {
            beenden();
            return {};
        }
    }
    if (prozess.exitStatus() != QProcess::NormalExit || prozess.exitCode() != 0) return {};
    return auslesen(aus, kante);
}

}  // namespace bilder
