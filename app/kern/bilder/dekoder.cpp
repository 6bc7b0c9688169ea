// The program's side of the picture decoder: one worker thread that holds one helper process
// at a time, started under the operating system's limits, and hands it the pictures in the
// order they were asked (the user's before the upkeep's), each watched against its own
// wall-clock bound and the program's way out, and read back as raw pixels checked against
// what was asked for, never more bytes than the answer can hold.

#include "bilder/dekoder.h"

#include "bilder/dekoder_protokoll.h"

#include "auftraege/ausgang.h"
#include "plattform/kindgrenzen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace bilder {

namespace {

namespace p = protokoll;

// The bytes go to the helper in pieces of this size, so the pipe's write buffer holds at most
// two of them.
constexpr qint64 STUECK_BYTES = 256 * 1024;
// The program's share of one picture: the bytes it hands over, the write buffer, and the
// answer's pixels once.
static_assert(HELFER_SPEICHER + p::EINGABE_MAX_BYTES + 2 * STUECK_BYTES + p::KOPF_BYTES +
                  1LL * p::KANTE_MAX * p::KANTE_MAX * 4 <=
              HOECHSTENS_SPEICHER);
static_assert(HOECHSTENS_MS % 1000 == 0 && HELFER_CPU_SEKUNDEN > 2 * HOECHSTENS_MS / 1000);

// How often a waiting caller and the worker look at the way out: the way out waits this
// long at most before the helper is ended.
constexpr int BLICK_MS = 20;
// A picture that passed the wall-clock bound after using this share of it as processor time
// was the decode's own cost, not a busy machine's.
constexpr int EIGENE_ZEIT_PROZENT = 80;

struct Auftrag {
    QByteArray daten;
    int kante = 0;
    QByteArray format;
    Widerruf widerruf;
    bool nebenher = false;
    bool fertig = false;
    Dekodiert ergebnis;
};

struct Zustand {
    std::mutex sperre;
    std::condition_variable neu;       // the worker: a picture is queued
    std::condition_variable erledigt;  // the callers: a picture is done
    // The user's pictures first, then the upkeep's, each in the order asked.
    std::deque<std::shared_ptr<Auftrag>> schlange;
    bool arbeiter = false;
    QString programm;  // set by a test; empty: beside the program
    int programmstand = 0;
};

// Never destroyed: a worker that ends after main still finds it.
Zustand& zustand() {
    static Zustand* z = new Zustand;
    return *z;
}

std::atomic<int>& laufend() {
    static std::atomic<int> n{0};
    return n;
}

std::atomic<qint64>& laufende_pid() {
    static std::atomic<qint64> pid{0};
    return pid;
}

std::atomic<int>& genommen() {
    static std::atomic<int> n{0};
    return n;
}

// Pictures asked `sofort` in the queue, changed under the state's lock: an upkeep decode
// under way gives way while there are any.
std::atomic<int>& wartend_sofort() {
    static std::atomic<int> n{0};
    return n;
}

// Into the queue at its turn: a picture asked `sofort` before every upkeep picture, an
// upkeep picture last, or first of the upkeep's where it gave way (`gewichen`).
void einreihen(Zustand& z, const std::shared_ptr<Auftrag>& auftrag, bool gewichen = false) {
    if (!auftrag->nebenher) ++wartend_sofort();
    const auto vor = auftrag->nebenher && !gewichen
                         ? z.schlange.end()
                         : std::find_if(z.schlange.begin(), z.schlange.end(),
                                        [](const std::shared_ptr<Auftrag>& a) { return a->nebenher; });
    z.schlange.insert(vor, auftrag);
}

// Out of the queue, under the state's lock; false when it was not in it.
bool ausreihen(Zustand& z, const std::shared_ptr<Auftrag>& auftrag) {
    if (std::erase(z.schlange, auftrag) == 0) return false;
    if (!auftrag->nebenher) --wartend_sofort();
    return true;
}

std::shared_ptr<Auftrag> vorderster(Zustand& z) {
    std::shared_ptr<Auftrag> a = z.schlange.front();
    z.schlange.pop_front();
    if (!a->nebenher) --wartend_sofort();
    return a;
}

// The upkeep's picture under way gives way to one the user waits for.
bool weicht(const Auftrag& a) { return a.nebenher && wartend_sofort().load() > 0; }

std::atomic<qint64>& spitze() {
    static std::atomic<qint64> kb{0};
    return kb;
}

// The decoder's own thread: a pool of one, which the way out waits for.
auftraege::Eigenpool& arbeiterpool() {
    static auftraege::Eigenpool pool(1);
    return pool;
}

QString programm_daneben() {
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

// The peak resident size of a running helper in kB (Linux; elsewhere nothing).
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

// The processor time a process has used, in ms; -1 where it cannot be read.
qint64 cpu_ms(qint64 pid) {
#ifdef Q_OS_LINUX
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.read(1024);
    // The name in parentheses may hold blanks: the fields count from its end.
    const qsizetype ende = text.lastIndexOf(')');
    if (ende < 0) return -1;
    const QList<QByteArray> felder = text.mid(ende + 2).split(' ');
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
    if (felder.size() < 13) return -1;
    const long takt = sysconf(_SC_CLK_TCK);
    if (takt <= 0) return -1;
    return (felder[11].toLongLong() + felder[12].toLongLong()) * 1000 / takt;
#else
    Q_UNUSED(pid);
    return -1;
#endif
}

// The reader an ISO file-type box at the start of `d` names by its brands, the major one and
// each compatible one, as Qt names it: "avif" where any brand is AVIF's, else "heif" where any
// is of the HEIF family (HEIC, the image brand "mif1" and their kin); empty for none.
QByteArray marken_format(const QByteArray& d) {
    if (d.size() < 16 || d.mid(4, 4) != "ftyp") return {};
    const qsizetype ende = std::min<qsizetype>(d.size(), qFromBigEndian<quint32>(d.constData()));
    QList<QByteArray> marken{d.mid(8, 4)};
    for (qsizetype i = 16; i + 4 <= ende; i += 4) marken << d.mid(i, 4);
    // A still picture, a sequence, and a sequence of intra frames only.
    static const QSet<QByteArray> AVIF = {"avif", "avis", "avio"};
    static const QSet<QByteArray> HEIF = {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs", "mif1", "msf1", "heif"};
    bool heif = false;
    for (const QByteArray& marke : marken) {
        if (AVIF.contains(marke)) return "avif";
        heif = heif || HEIF.contains(marke);
    }
    return heif ? QByteArray("heif") : QByteArray();
}

// The reader a picture's first bytes name, as Qt names it; empty for none of these.
QByteArray inhalt_format(const QByteArray& d) {
    if (d.startsWith("\xff\xd8\xff")) return "jpeg";
    if (d.startsWith("\x89PNG\r\n\x1a\n")) return "png";
    if (d.startsWith("GIF87a") || d.startsWith("GIF89a")) return "gif";
    if (d.startsWith("RIFF") && d.mid(8, 4) == "WEBP") return "webp";
    if (d.startsWith("BM")) return "bmp";
    if (d.startsWith(QByteArray("\0\0\1\0", 4))) return "ico";
    if (d.startsWith(QByteArray("II*\0", 4)) || d.startsWith(QByteArray("MM\0*", 4))) return "tiff";
    // JPEG XL: the bare code stream, or the container's signature box.
    if (d.startsWith("\xff\x0a") || d.startsWith(QByteArray("\0\0\0\x0cJXL \r\n\x87\n", 12))) return "jxl";
    return marken_format(d);
}

Dekodiert befund(Befund b) {
    Dekodiert d;
    d.befund = b;
    return d;
}

bool zurueckgezogen(const Auftrag& a) { return a.widerruf && a.widerruf->load(); }

// The one helper, on the worker's thread only.
class Helfer {
public:
    ~Helfer() { beenden(); }

    bool laeuft() const { return prozess_ != nullptr; }

    void beenden() {
        if (!prozess_) return;
        prozess_->kill();
        prozess_->waitForFinished(1000);
        prozess_.reset();
        grenzen_.reset();
        laufende_pid().store(0);
        --laufend();
        bilder_ = 0;
    }

    // One picture: a helper that has decoded others before and finds no picture in it, or
    // fails, leaves the verdict to a fresh one, so that what one picture left behind in a
    // helper never condemns the next.
    Dekodiert dekodieren(const Auftrag& auftrag, int programmstand) {
        if (programmstand != stand_) {
            beenden();
            stand_ = programmstand;
        }
        QElapsedTimer uhr;
        uhr.start();
        for (int versuch = 0;; ++versuch) {
            if (!prozess_) {
                const Befund start = starten(uhr);
                if (start != Befund::bild) return befund(start);
            }
            const bool frisch = bilder_ == 0;
            bool erschoepft = false;
            const Dekodiert d = austauschen(auftrag, uhr, erschoepft);
            ++bilder_;
            // Its half-done work is of no use to the next picture.
            if (d.befund == Befund::zurueckgezogen) {
                beenden();
                return d;
            }
            if (erschoepft && frisch) {
                beenden();
                return befund(Befund::helferfehler);
            }
            const bool nochmal = erschoepft || (!frisch && (d.befund == Befund::unlesbar || d.befund == Befund::helferfehler));
            if (!nochmal || versuch > 0) {
                if (d.befund != Befund::bild && d.befund != Befund::unlesbar && d.befund != Befund::kein_leser) beenden();
                return d;
            }
            beenden();
        }
    }

private:
    std::unique_ptr<QProcess> prozess_;
    std::unique_ptr<plattform::Begrenzung> grenzen_;
    // The picture's bytes on their way to the helper, and how many of them went.
    QByteArray offen_;
    qint64 gesendet_ = 0;
    int bilder_ = 0;  // pictures the running helper took
    int stand_ = 0;   // the test's choice of program it was started from
    bool genommen_ = false;  // the helper said it took the picture under way
    const Auftrag* auftrag_ = nullptr;  // the picture under way, whose caller may withdraw it
    QSet<QByteArray> leser_;  // the readers the running helper has

    Befund starten(const QElapsedTimer& uhr) {
        const QString programm = dekoder_programm();
        if (programm.isEmpty() || !QFileInfo(programm).isExecutable()) return Befund::kein_helfer;
        grenzen_ = std::make_unique<plattform::Begrenzung>(
            plattform::Kindgrenzen{HELFER_SPEICHER, HOECHSTENS_MS / 1000, HELFER_CPU_SEKUNDEN});
        prozess_ = std::make_unique<QProcess>();
        prozess_->setProgram(programm);
        prozess_->setArguments({QString::number(HELFER_SPEICHER), QString::number(HOECHSTENS_MS / 1000)});
        // The readers' warnings about broken files are nobody's business.
        prozess_->setStandardErrorFile(QProcess::nullDevice());
        grenzen_->vorbereiten(*prozess_);
        prozess_->start(QIODevice::ReadWrite);
        ++laufend();
        genommen_ = false;
        const bool gestartet = prozess_->waitForStarted(int(std::max<qint64>(1, HOECHSTENS_MS - uhr.elapsed())));
        const bool nicht_startbar = !gestartet && prozess_->error() == QProcess::FailedToStart &&
                                    prozess_->state() == QProcess::NotRunning;
        if (!gestartet || !grenzen_->anwenden(*prozess_)) {
            beenden();
            // A helper without its limits is never handed a picture.
            return nicht_startbar || gestartet ? Befund::kein_helfer : Befund::verspaetet;
        }
        laufende_pid().store(prozess_->processId());
        // Its greeting: the readers it has.
        Befund warum = Befund::helferfehler;
        char kopf[p::HALLO_KOPF_BYTES];
        if (!warten(p::HALLO_KOPF_BYTES, p::HALLO_KOPF_BYTES + p::LESER_MAX_BYTES, uhr, -1, warum) ||
            prozess_->read(kopf, sizeof kopf) != sizeof kopf || std::memcmp(kopf, p::HALLO_MAGIE, sizeof p::HALLO_MAGIE) != 0) {
            beenden();
            return warum;
        }
        const quint32 laenge = qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(kopf) + 4);
        if (laenge > quint32(p::LESER_MAX_BYTES) ||
            !warten(qint64(laenge), qint64(laenge), uhr, -1, warum)) {
            beenden();
            return laenge > quint32(p::LESER_MAX_BYTES) ? Befund::helferfehler : warum;
        }
        leser_.clear();
        for (const QByteArray& name : prozess_->read(laenge).split(' '))
            if (!name.isEmpty() && p::format_gueltig(name)) leser_.insert(name);
        return Befund::bild;
    }

    // Why the helper gave no answer in time: ended by its processor-time limit, ended
    // otherwise, or still running past the wall-clock bound (then ended here). Only once it
    // has taken the picture is its processor time the picture's cost. `cpu_vorher`: its
    // processor time when it took the picture.
    Befund ausgefallen(const QElapsedTimer& uhr, qint64 cpu_vorher) {
        if (auftraege::ausgang_begonnen()) return Befund::ausgang;
        if (prozess_->state() == QProcess::NotRunning) {
#ifdef SIGXCPU
            if (genommen_ && prozess_->exitStatus() == QProcess::CrashExit && prozess_->exitCode() == SIGXCPU)
                return Befund::ueber_grenze;
#endif
            return Befund::helferfehler;
        }
        if (uhr.elapsed() < HOECHSTENS_MS) return Befund::helferfehler;
        const qint64 cpu = cpu_ms(prozess_->processId());
        const bool eigene = genommen_ && cpu_vorher >= 0 && cpu >= 0 &&
                            (cpu - cpu_vorher) * 100 >= qint64(HOECHSTENS_MS) * EIGENE_ZEIT_PROZENT;
        return eigene ? Befund::ueber_grenze : Befund::verspaetet;
    }

    // Waits until at least `n` bytes of the answer are there, and never lets more than
    // `hoechstens` gather. False when the helper failed: `warum` then says how.
    bool warten(qint64 n, qint64 hoechstens, const QElapsedTimer& uhr, qint64 cpu_vorher, Befund& warum) {
        for (;;) {
            while (gesendet_ < offen_.size() && prozess_->bytesToWrite() < STUECK_BYTES) {
                const qint64 stueck = std::min<qint64>(STUECK_BYTES, offen_.size() - gesendet_);
                if (prozess_->write(offen_.constData() + gesendet_, stueck) != stueck) break;
                gesendet_ += stueck;
            }
            const qint64 da = prozess_->bytesAvailable();
            if (da > hoechstens) {
                warum = Befund::helferfehler;
                return false;
            }
            if (da >= n) return true;
            if (auftrag_ && (zurueckgezogen(*auftrag_) || weicht(*auftrag_)) && !auftraege::ausgang_begonnen()) {
                warum = Befund::zurueckgezogen;
                return false;
            }
            if (auftraege::ausgang_begonnen() || prozess_->state() == QProcess::NotRunning || uhr.elapsed() >= HOECHSTENS_MS) {
                warum = ausgefallen(uhr, cpu_vorher);
                return false;
            }
            // A decode that takes a while is looked at while it runs; a quick one after its answer.
            if (!prozess_->waitForReadyRead(BLICK_MS)) spitze_ablesen(prozess_->processId());
        }
    }

    Dekodiert austauschen(const Auftrag& a, const QElapsedTimer& uhr, bool& erschoepft) {
        const qint64 cpu_vorher = cpu_ms(prozess_->processId());
        char kopf[p::AUFTRAG_KOPF_BYTES];
        std::memcpy(kopf, p::AUFTRAG_MAGIE, sizeof p::AUFTRAG_MAGIE);
        qToLittleEndian(quint32(a.kante), kopf + 4);
        qToLittleEndian(quint32(a.format.size()), kopf + 8);
        qToLittleEndian(quint32(a.daten.size()), kopf + 12);
        prozess_->write(kopf, sizeof kopf);
        prozess_->write(a.format);
        offen_ = a.daten;
        gesendet_ = 0;
        auftrag_ = &a;
        struct Gesendet {
            Helfer& h;
            ~Gesendet() {
                h.offen_ = QByteArray();
                h.auftrag_ = nullptr;
            }
        } gesendet{*this};

        Befund warum = Befund::helferfehler;
        genommen_ = false;
        // These two waits end at the first read that brings their few bytes, which is one pipe's
        // worth at most; whatever else came is judged by the header it must begin with, and the
        // rows' waits bound the rest. A bound here would refuse nothing that is not refused anyway.
        constexpr qint64 EIN_LESEN = std::numeric_limits<qint64>::max();
        // First its word that it took the picture, unless it has no time left for it.
        if (!warten(4, EIN_LESEN, uhr, cpu_vorher, warum)) return befund(warum);
        if (std::memcmp(prozess_->peek(4).constData(), p::GENOMMEN_MAGIE, sizeof p::GENOMMEN_MAGIE) == 0) {
            prozess_->skip(4);
            genommen_ = true;
        }
        if (!warten(p::KOPF_BYTES, EIN_LESEN, uhr, cpu_vorher, warum)) return befund(warum);
        char antwort[p::KOPF_BYTES];
        if (prozess_->read(antwort, sizeof antwort) != sizeof antwort ||
            std::memcmp(antwort, p::ANTWORT_MAGIE, sizeof p::ANTWORT_MAGIE) != 0)
            return befund(Befund::helferfehler);
        quint32 werte[6];
        for (int i = 0; i < 6; ++i) werte[i] = qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(antwort) + 4 + 4 * i);
        const auto [status, roh_b, roh_h, breite, hoehe, alpha] = werte;
        if (status == quint32(p::Status::erschoepft)) {
            // Only in place of its word that it took the picture.
            erschoepft = !genommen_ && prozess_->bytesAvailable() == 0;
            return befund(Befund::helferfehler);
        }
        // Every other answer only once it took the picture.
        if (!genommen_) return befund(Befund::helferfehler);
        if (status == quint32(p::Status::zu_gross)) {
            if (prozess_->bytesAvailable() > 0) return befund(Befund::helferfehler);
            return befund(Befund::zu_gross);
        }
        if (status == quint32(p::Status::unlesbar)) {
            // Nothing may follow an answer without pixels.
            if (prozess_->bytesAvailable() > 0) return befund(Befund::helferfehler);
            spitze_ablesen(prozess_->processId());
            // A format it has no reader for says nothing against the picture, but it is the
            // helper's answer all the same: a fresh helper has the same readers.
            const QByteArray format = inhalt_format(a.daten);
            const QByteArray gemeint = format.isEmpty() ? a.format : format;
            if (!gemeint.isEmpty() && !leser_.contains(gemeint)) return befund(Befund::kein_leser);
            return befund(Befund::unlesbar);
        }
        if (status != quint32(p::Status::bild) || roh_b < 1 || roh_h < 1 || roh_b > 0x7fffffff || roh_h > 0x7fffffff ||
            breite < 1 || hoehe < 1 || breite > quint32(a.kante) || hoehe > quint32(a.kante) || alpha > 1)
            return befund(Befund::helferfehler);
        QImage bild(int(breite), int(hoehe), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (bild.isNull()) return befund(Befund::helferfehler);
        const qint64 zeile = qint64(breite) * 4;
        for (int y = 0; y < int(hoehe); ++y) {
            const qint64 rest = zeile * (qint64(hoehe) - y);
            if (!warten(zeile, rest, uhr, cpu_vorher, warum)) return befund(warum);
            if (prozess_->read(reinterpret_cast<char*>(bild.scanLine(y)), zeile) != zeile) return befund(Befund::helferfehler);
        }
        // Bytes after the pixels: each row's wait refused more than the rest of the answer.
        spitze_ablesen(prozess_->processId());
        Dekodiert d;
        d.bild = std::move(bild);
        d.roh = QSize(int(roh_b), int(roh_h));
        d.befund = Befund::bild;
        return d;
    }
};

std::atomic<int> ruhe_ms{RUHE_MS};

// The worker: takes picture after picture until none came for RUHE_MS or the program quits,
// then ends the helper.
void arbeiten() {
    Zustand& z = zustand();
    Helfer helfer;
    std::unique_lock<std::mutex> sperre(z.sperre);
    for (;;) {
        // The idle time is read on every look, so a test that held the helper lets it go again.
        const auto seit = std::chrono::steady_clock::now();
        while (z.schlange.empty() && !auftraege::ausgang_begonnen() &&
               std::chrono::steady_clock::now() < seit + std::chrono::milliseconds(ruhe_ms.load()))
            z.neu.wait_for(sperre, std::chrono::milliseconds(BLICK_MS));
        if (z.schlange.empty() || auftraege::ausgang_begonnen()) {
            if (!helfer.laeuft()) {
                z.arbeiter = false;
                return;
            }
            sperre.unlock();
            helfer.beenden();
            sperre.lock();
            continue;
        }
        const std::shared_ptr<Auftrag> auftrag = vorderster(z);
        if (zurueckgezogen(*auftrag)) {
            auftrag->ergebnis = befund(Befund::zurueckgezogen);
            auftrag->fertig = true;
            z.erledigt.notify_all();
            continue;
        }
        const int stand = z.programmstand;
        sperre.unlock();
        ++genommen();
        Dekodiert ergebnis = helfer.dekodieren(*auftrag, stand);
        --genommen();
        sperre.lock();
        // Given way to a picture the user waits for: taken again after it, first of the upkeep's.
        if (ergebnis.befund == Befund::zurueckgezogen && !zurueckgezogen(*auftrag) && !auftraege::ausgang_begonnen()) {
            einreihen(z, auftrag, true);
            continue;
        }
        auftrag->ergebnis = std::move(ergebnis);
        auftrag->fertig = true;
        z.erledigt.notify_all();
    }
}

}  // namespace

QString dekoder_programm() {
    Zustand& z = zustand();
    std::lock_guard<std::mutex> g(z.sperre);
    return z.programm.isEmpty() ? programm_daneben() : z.programm;
}

void ruhe_setzen(int ms) { ruhe_ms = ms > 0 ? ms : RUHE_MS; }

void dekoder_programm_setzen(const QString& programm) {
    Zustand& z = zustand();
    std::lock_guard<std::mutex> g(z.sperre);
    z.programm = programm;
    ++z.programmstand;
}

int dekodierende() { return laufend().load(); }

qint64 helfer_pid() { return laufende_pid().load(); }

int in_arbeit() { return genommen().load(); }

int in_schlange() {
    Zustand& z = zustand();
    std::lock_guard<std::mutex> g(z.sperre);
    return int(z.schlange.size());
}

qint64 helferspitze_kb() { return spitze().load(); }

void helferspitze_zuruecksetzen() { spitze().store(0); }

QByteArray format_aus(const QString& adresse, const QString& typ) {
    const auto reader = [](QString name) -> QByteArray {
        name = name.toLower();
        if (name.startsWith(u"x-")) name = name.mid(2);
        // The other names of a format, and a type some browsers send, go by the reader's name.
        if (name == u"jpg" || name == u"jpe" || name == u"jfif" || name == u"pjpeg") name = QStringLiteral("jpeg");
        if (name == u"dib") name = QStringLiteral("bmp");
        if (name == u"tif") name = QStringLiteral("tiff");
        if (name == u"targa") name = QStringLiteral("tga");
        if (name == u"vnd.microsoft.icon") name = QStringLiteral("ico");
        const QByteArray format = name.toLatin1();
        if (format.isEmpty() || format.startsWith("svg") || !p::format_gueltig(format)) return {};
        return format;
    };
    // Only an extension that names a picture format counts: "/bild.php" says nothing of the
    // response's type.
    static const QSet<QByteArray> bildendungen = {"jpeg", "jpe", "jfif", "png", "gif", "webp", "bmp", "dib", "ico",
                                                  "cur", "tga", "tiff", "pbm", "pgm", "ppm", "xbm", "xpm", "wbmp",
                                                  "avif", "heic", "heif", "jp2", "icns", "mng", "jxl"};
    const QString datei = QUrl(adresse).path().section(u'/', -1);
    if (const qsizetype punkt = datei.lastIndexOf(u'.'); punkt >= 0)
        if (const QByteArray format = reader(datei.mid(punkt + 1)); bildendungen.contains(format)) return format;
    const QString art = typ.section(u';', 0, 0).trimmed().toLower();
    if (art.startsWith(u"image/")) return reader(art.mid(6));
    return {};
}

Dekodiert dekodieren(const QByteArray& daten, int kante, const QByteArray& format, const Widerruf& widerruf,
                     Vorrang vorrang) {
    if (kante < 1 || kante > p::KANTE_MAX) return befund(Befund::helferfehler);
    if (daten.isEmpty()) return befund(Befund::unlesbar);
    if (daten.size() > p::EINGABE_MAX_BYTES) return befund(Befund::ueber_grenze);
    if (auftraege::ausgang_begonnen()) return befund(Befund::ausgang);
    auto auftrag = std::make_shared<Auftrag>();
    auftrag->daten = daten;
    auftrag->kante = kante;
    auftrag->format = p::format_gueltig(format) ? format : QByteArray();
    auftrag->widerruf = widerruf;
    auftrag->nebenher = vorrang == Vorrang::nebenher;

    Zustand& z = zustand();
    std::unique_lock<std::mutex> sperre(z.sperre);
    einreihen(z, auftrag);
    if (!z.arbeiter) {
        z.arbeiter = true;
        if (!arbeiterpool().starten(arbeiten)) {
            // The program is quitting.
            z.arbeiter = false;
            z.schlange.clear();
            wartend_sofort() = 0;
            return befund(Befund::ausgang);
        }
    }
    z.neu.notify_one();
    while (!auftrag->fertig) {
        if (auftraege::ausgang_begonnen()) {
            // The worker ends a picture under way itself.
            ausreihen(z, auftrag);
            return befund(Befund::ausgang);
        }
        // Not taken yet: it leaves the queue; under way, the worker ends its helper.
        if (zurueckgezogen(*auftrag) && ausreihen(z, auftrag)) return befund(Befund::zurueckgezogen);
        z.erledigt.wait_for(sperre, std::chrono::milliseconds(BLICK_MS));
    }
    return auftrag->ergebnis;
}

}  // namespace bilder
