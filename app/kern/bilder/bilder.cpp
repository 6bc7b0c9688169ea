// The local cache of product pictures. The addresses come from shop pages, so they are
// treated as outside input: only web addresses are fetched, never one that names a host of
// the local machine or network, by its literal address or by the address its connection
// reaches, with a time limit and a size cap, and only what decodes as a picture is kept,
// re-encoded. Fetching never blocks the caller: the bookkeeping lives on the application's
// thread, and the transfer (through the program's one HTTP client, with its proxies) and the
// writing run on a fetch thread; the picture is decoded in the helper process of
// bilder/dekoder.h, under its bounds.

#include "bilder/bilder.h"
#include "basis/schreibfehler.h"

#include "bilder/dekoder.h"
#include "bilder/dekoder_protokoll.h"

#include "auftraege/auftraege.h"
#include "auftraege/ausgang.h"
#include "basis/anzeige.h"
#include "basis/bote.h"
#include "basis/fehler.h"
#include "basis/url.h"
#include "db/datenbank.h"
#include "http/http.h"
#include "sprache/sprache.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QHostAddress>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

namespace bilder {

namespace {

// File size above which a picture is re-encoded even when its edges fit.
constexpr qint64 GROSS_BYTES = 122880;
// Scans of a JPEG whose header the clean-up takes: libjpeg's progression writes ten.
constexpr int SCANS_MAX = 16;
// Helper failures in a row that stop the clean-up.
constexpr int FEHLSCHLAEGE = 3;
constexpr int JPEG_QUALITAET = 84;
constexpr int UMLEITUNGEN = 5;
// Pictures fetched at once; the others wait for a free fetch thread.
constexpr int FAEDEN = 6;
// The host of a web address as a resolver reads it: without IPv6 brackets and without the
// trailing dot ("127.0.0.1." names the same machine as "127.0.0.1"), in lower case.
QString host_von(const QUrl& url) {
    QString host = url.host().toLower();
    if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
    if (host.endsWith(u'.')) host.chop(1);
    return host;
}

// Scheme, host and port (the scheme's default when none is given) of an http or https address.
bool gleicher_server(const QUrl& a, const QUrl& b) {
    if (!a.isValid() || !b.isValid()) return false;
    const QString schema = a.scheme().toLower();
    if (schema != b.scheme().toLower()) return false;
    const int standard = schema == u"https" ? 443 : 80;
    return host_von(a) == host_von(b) && !host_von(a).isEmpty() && a.port(standard) == b.port(standard);
}

// Whether `url` may be fetched: http or https with a host that is no local address (a literal
// one of this machine or a local network, "localhost" or a name without a dot), unless it
// is the very server the picture's page `seite` was read from. A page from the internet
// cannot make the program knock at the local machine or network that way; the page's own
// server, which the user has the page read from, may serve its picture.
bool erlaubt(const QUrl& url, const QUrl& seite) {
    if (!url.isValid()) return false;
    const QString schema = url.scheme().toLower();
    if (schema != u"http" && schema != u"https") return false;
    const QString host = host_von(url);
    if (host.isEmpty()) return false;
    // A public literal address is fetched like any host, judged by the rule the connection
    // check uses; a name counts as local by the test the product search uses ("localhost", a
    // name without a dot). Where a name leads is judged once it is connected.
    const bool lokal = QHostAddress().setAddress(host) ? http::adresse_oertlich(host) : basis::host_oertlich_oder_ip(host);
    if (lokal) return gleicher_server(url, seite);
    return true;
}

// `url` and `seite` are the addresses read in strict mode.
bool adresse_erlaubt(const QString& adresse, const QUrl& url, const QUrl& seite) {
    // Only addresses that begin with the scheme are fetched (case does not count).
    if (!adresse.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) &&
        !adresse.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        return false;
    return erlaubt(url, seite);
}

bool adresse_erlaubt(const QString& adresse, const QString& seite) {
    return adresse_erlaubt(adresse, QUrl(adresse, QUrl::StrictMode), QUrl(seite, QUrl::StrictMode));
}

struct Warter {
    QPointer<QObject> kontext;
    const QObject* roh = nullptr;  // the context as it was, to find its waits once it is gone
    bool gebunden = false;         // false: nobody waits (a fetch ahead of time)
    Fertig fertig;
};

// One address on its way, with whoever waits for it, and the flag that ends its transfer and
// decode once nobody does any more.
struct Lauf {
    std::vector<Warter> warter;
    std::shared_ptr<std::atomic<bool>> widerruf = std::make_shared<std::atomic<bool>>(false);
};

// Addresses being fetched right now: one picture is not fetched twice at once. Touched on the
// application's thread only.
QHash<QString, Lauf>& laufende() {
    static QHash<QString, Lauf> menge;
    return menge;
}

// Hands `pfad` to the waiter on its context's thread, never inside the caller's call.
void melden(const Warter& w, const QString& pfad) {
    if (!w.gebunden || !w.fertig || !w.kontext) return;
    QMetaObject::invokeMethod(
        w.kontext.data(),
        [kontext = w.kontext, fertig = w.fertig, pfad] {
            if (kontext) basis::geschuetzt("bilder::fertig", [&] { fertig(pfad); });
        },
        Qt::QueuedConnection);
}

// The end of the fetch that `widerruf` belongs to; a withdrawn one has left the list already,
// and the same address may be on its way again for someone else.
void alle_melden(const QString& adresse, const QString& pfad, const std::shared_ptr<std::atomic<bool>>& widerruf) {
    auto& laeuft = laufende();
    const auto it = laeuft.find(adresse);
    if (it == laeuft.end() || it->widerruf != widerruf) return;
    const std::vector<Warter> warter = std::move(it->warter);
    laeuft.erase(it);
    for (const Warter& w : warter) melden(w, pfad);
}

// The waits of `kontext` leave every fetch; a fetch nobody waits for any more (and that is
// no fetch ahead of time) is withdrawn: its transfer ends, and its decode leaves the
// helper. On the application's thread.
void warten_beenden(const QObject* kontext) {
    auto& laeuft = laufende();
    for (auto it = laeuft.begin(); it != laeuft.end();) {
        std::erase_if(it->warter, [kontext](const Warter& w) { return w.gebunden && (w.roh == kontext || !w.kontext); });
        if (it->warter.empty()) {
            it->widerruf->store(true);
            it = laeuft.erase(it);
        } else {
            ++it;
        }
    }
}

// A context that waits for a fetch is watched once: when it goes, so do its waits.
void beobachten(QObject* kontext) {
    static QSet<const QObject*> beobachtet;
    if (!kontext || beobachtet.contains(kontext)) return;
    beobachtet.insert(kontext);
    QObject::connect(kontext, &QObject::destroyed, QCoreApplication::instance(), [kontext] {
        beobachtet.remove(kontext);
        warten_beenden(kontext);
    });
}

// The pictures' own fetch threads: a page full of pictures does not hold the pool that the
// program's other jobs share.
auftraege::Eigenpool& bildpool() {
    static auftraege::Eigenpool pool(FAEDEN);
    return pool;
}

QString endung(const QString& adresse) {
    const QString klein = adresse.toLower();
    for (const QString& e : ERLAUBT())
        if (klein.contains(e)) return e == u".png" ? QStringLiteral(".png") : QStringLiteral(".jpg");
    return QStringLiteral(".jpg");
}

// The name of an address's file, without the folder (which needs no creating for it).
QString dateiname_ohne_ordner(const QString& adresse) {
    return QString::fromLatin1(QCryptographicHash::hash(adresse.toUtf8(), QCryptographicHash::Sha1).toHex().left(20)) +
           endung(adresse);
}

// Whether `datei` is a cached copy: a non-empty file.
bool im_cache(const QString& datei) {
    const QFileInfo info(datei);
    return info.isFile() && info.size() > 0;
}

// The cached copy of a non-empty address in `ordner`, or the empty text.
QString vorhanden_in(const QString& ordner, const QString& adresse) {
    const QString datei = ordner + u'/' + dateiname_ohne_ordner(adresse);
    return im_cache(datei) ? datei : QString();
}

// The decoded picture (shrunk to the edge cap already), for JPEG with its transparency
// flattened onto white (as on a shop page), written through "<pfad>.tmp" and renamed over
// `pfad`. False when nothing was written; the file at `pfad` is then as it was.
bool kodieren(QImage bild, const QString& pfad) {
    const bool png = pfad.toLower().endsWith(u".png");
    if (!png && bild.hasAlphaChannel()) {
        QImage flach(bild.size(), QImage::Format_RGB32);
        flach.fill(Qt::white);
        QPainter maler(&flach);
        maler.drawImage(0, 0, bild);
        maler.end();
        bild = flach;
    }
    const QString tmp = pfad + QStringLiteral(".tmp");
    errno = 0;
    if (!bild.save(tmp, png ? "PNG" : "JPEG", png ? -1 : JPEG_QUALITAET)) {
        qWarning().noquote() << basis::schreibfehler_text(tmp, basis::schreibnummer(errno, QFileInfo(tmp).size()));
        QFile::remove(tmp);
        return false;
    }
    std::error_code fehler;
    std::filesystem::rename(tmp.toStdU16String(), pfad.toStdU16String(), fehler);  // replaces the file
    if (fehler) {
        QFile::remove(tmp);
        return false;
    }
    return true;
}

qint64 begrenzen_in(const QString& ordner, qint64 max_bytes) {
    QDir verzeichnis(ordner);
    if (!verzeichnis.exists()) return 0;
    std::vector<std::tuple<QDateTime, QString, qint64>> dateien;
    qint64 summe = 0;
    for (const QFileInfo& d : verzeichnis.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!d.isFile()) continue;
        const QDateTime zeit = d.lastModified();
        if (!zeit.isValid()) continue;
        dateien.emplace_back(zeit, d.absoluteFilePath(), d.size());
        summe += d.size();
    }
    std::sort(dateien.begin(), dateien.end());
    qint64 entfernt = 0;
    for (const auto& [zeit, pfad, groesse] : dateien) {
        if (summe <= max_bytes) break;
        if (QFile::remove(pfad)) {
            summe -= groesse;
            entfernt += groesse;
        }
    }
    return entfernt;
}

// Fetches the picture at `url` (checked already) into `ziel`, on a fetch thread: the path,
// or the empty text when there is none to be had. Every hop of the transfer is held to the
// rule of the first address, and so is every connection: a name that leads to this machine
// or the local network is refused there, unless it is the server of the page `seite`.
QString laden(const QString& url, const QUrl& seite, int sekunden, const QString& ziel, const QString& ordner,
              const std::shared_ptr<std::atomic<bool>>& widerruf) {
    // Withdrawn while it waited for a fetch thread: nothing is asked.
    if (widerruf->load()) return QString();
    http::Anfrage anfrage;
    anfrage.url = url;
    anfrage.kopf = {{QStringLiteral("User-Agent"), QStringLiteral("Mozilla/5.0")},
                    {QStringLiteral("Accept"), QStringLiteral("image/*")},
                    {QStringLiteral("Accept-Encoding"), QStringLiteral("gzip, deflate")}};
    // A body above the cap, as received or once inflated, is cut short and refused below.
    anfrage.max_bytes = HOECHSTENS_BYTES;
    anfrage.max_angekuendigt = HOECHSTENS_BYTES;
    // The whole transfer, not only a pause in it, is bounded.
    anfrage.verbinden_s = sekunden;
    anfrage.gesamt_ms = sekunden * 1000;
    anfrage.max_umleitungen = UMLEITUNGEN;
    anfrage.ziel_erlaubt = [seite](const QString& hop) { return erlaubt(QUrl(hop, QUrl::StrictMode), seite); };
    anfrage.nie_oertlich = true;
    anfrage.oertlich_erlaubt = [seite](const QString& hop) { return gleicher_server(QUrl(hop, QUrl::StrictMode), seite); };
    anfrage.abbruch = widerruf;
    http::Antwort antwort;
    try {
        antwort = http::abrufen(anfrage);
    } catch (const basis::Laufzeitfehler&) {
        return QString();  // no picture to be had is no error
    }
    const QString typ = antwort.kopfwert(QStringLiteral("Content-Type")).value_or(QString()).toLower();
    if (antwort.gekappt || !typ.contains(u"image") || antwort.koerper.isEmpty()) return QString();
    // Decoding, shrinking and writing take a while for a large picture: here, not on the
    // application's thread. The address counts as on its way until the file is there.
    const Dekodiert bild = dekodieren(antwort.koerper, KANTENLAENGE, format_aus(url, typ), widerruf);
    if (bild.bild.isNull() || widerruf->load() || !kodieren(bild.bild, ziel)) return QString();
    begrenzen_in(ordner, CACHE_MAX_BYTES);
    return im_cache(ziel) ? ziel : QString();
}

void starten(const QString& adresse, const QString& seite, Warter warter, int zeitgrenze_s) {
    if (adresse.isEmpty()) {
        melden(warter, QString());
        return;
    }
    // What is in the cache or on its way costs no request, so it is handed out whoever asks:
    // a card that does not know the picture's page still gets the picture its reading fetched.
    QString ziel;
    QString ordner;
    try {
        // The folder is made once; the check and the fetch use the same file name.
        ordner = _ordner();
        ziel = ordner + u'/' + dateiname_ohne_ordner(adresse);
        if (im_cache(ziel)) {
            melden(warter, ziel);
            return;
        }
    } catch (...) {
        melden(warter, QString());
        return;
    }
    auto& laeuft = laufende();
    if (warter.gebunden) beobachten(warter.kontext.data());
    if (const auto it = laeuft.find(adresse); it != laeuft.end()) {
        it->warter.push_back(std::move(warter));
        return;
    }
    // Read once, for the check, the request and its redirects.
    const QUrl url(adresse, QUrl::StrictMode);
    const QUrl seiten_url(seite, QUrl::StrictMode);
    if (!adresse_erlaubt(adresse, url, seiten_url)) {
        melden(warter, QString());
        return;
    }
    Lauf& lauf = laeuft[adresse];
    lauf.warter.push_back(std::move(warter));
    const std::shared_ptr<std::atomic<bool>> widerruf = lauf.widerruf;

    // The library's global set-up belongs on this thread, before the first fetch thread.
    auftraege::netz_vorbereiten();
    // The address exactly as it was checked.
    const QString geprueft = QString::fromLatin1(url.toEncoded());
    const int sekunden = std::max(1, zeitgrenze_s);
    QPointer<QCoreApplication> app(QCoreApplication::instance());
    const bool angenommen = bildpool().starten([geprueft, seiten_url, sekunden, adresse, ziel, ordner, app, widerruf] {
        QString ergebnis;
        basis::geschuetzt("bilder::laden", [&] { ergebnis = laden(geprueft, seiten_url, sekunden, ziel, ordner, widerruf); });
        if (app)
            QMetaObject::invokeMethod(app, [adresse, ergebnis, widerruf] { alle_melden(adresse, ergebnis, widerruf); },
                                      Qt::QueuedConnection);
    });
    // The program is quitting: no picture to be had.
    if (!angenommen) alle_melden(adresse, QString(), widerruf);
}

// _verkleinern, with what the decoder said.
std::pair<QString, Befund> verkleinern(const QString& pfad, bool immer, Vorrang vorrang = Vorrang::sofort) {
    Dekodiert bild;
    {
        QFile datei(pfad);
        // Nothing the decoder could judge.
        if (!datei.open(QIODevice::ReadOnly)) return {QFileInfo::exists(pfad) ? pfad : QString(), Befund::bild};
        // The cache writes small pictures only, but another program may have put a larger one
        // there: decoded like any, as far as the helper takes files; one beyond that is kept
        // as it is, for the size cap to judge.
        if (datei.size() > protokoll::EINGABE_MAX_BYTES)
            bild.befund = Befund::zu_gross;
        else
            bild = dekodieren(datei.readAll(), KANTENLAENGE, QByteArray(), {}, vorrang);
    }
    // Only the decoder's own verdict condemns the file: a helper that is missing, ended
    // because the program quits or late on a busy machine leaves it as it is.
    if (bild.verworfen()) {
        QFile::remove(pfad);
        return {QString(), bild.befund};
    }
    if (bild.befund != Befund::bild) return {QFileInfo::exists(pfad) ? pfad : QString(), bild.befund};
    const QFileInfo info(pfad);
    const bool gross = !info.exists() || info.size() > GROSS_BYTES;
    if (!immer && !gross && std::max(bild.roh.width(), bild.roh.height()) <= KANTENLAENGE) return {pfad, bild.befund};
    kodieren(bild.bild, pfad);
    return {QFileInfo::exists(pfad) ? pfad : QString(), bild.befund};
}

void auf_app_faden(std::function<void()> arbeit) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (QThread::currentThread() == app->thread())
        arbeit();
    else
        QMetaObject::invokeMethod(app, std::move(arbeit), Qt::QueuedConnection);
}

}  // namespace

const QStringList& ERLAUBT() {
    static const QStringList liste = {QStringLiteral(".jpg"),  QStringLiteral(".jpeg"), QStringLiteral(".png"),
                                      QStringLiteral(".webp"), QStringLiteral(".gif"),  QStringLiteral(".avif")};
    return liste;
}

QString _ordner() {
    const QString ordner = db::data_dir() + QStringLiteral("/bilder");
    if (!QDir().mkpath(ordner))
        throw basis::Laufzeitfehler(sprache::t("Der Bildordner kann nicht angelegt werden: {pfad}", {{u"pfad", ordner}}));
    return ordner;
}

QString _dateiname(const QString& adresse) { return _ordner() + u'/' + dateiname_ohne_ordner(adresse); }

QString vorhanden(const QString& adresse) {
    if (adresse.isEmpty()) return QString();
    return vorhanden_in(_ordner(), adresse);
}

QString pfad(const QString& adresse) { return vorhanden(adresse); }

void holen(const QString& adresse, const QString& seite, QObject* kontext, Fertig fertig, int zeitgrenze_s) {
    Warter w{QPointer<QObject>(kontext), kontext, kontext != nullptr, std::move(fertig)};
    auf_app_faden([adresse, seite, w = std::move(w), zeitgrenze_s]() mutable {
        basis::geschuetzt("bilder::holen", [&] { starten(adresse, seite, std::move(w), zeitgrenze_s); });
    });
}

void holen(const QString& adresse, QObject* kontext, Fertig fertig, int zeitgrenze_s) {
    holen(adresse, QString(), kontext, std::move(fertig), zeitgrenze_s);
}

void holen(const QString& adresse, const QString& seite, int zeitgrenze_s) {
    // Nothing to do for a refused address: no trip to the application's thread. On that
    // thread the fetch itself checks it.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread() && !adresse_erlaubt(adresse, seite)) return;
    holen(adresse, seite, nullptr, Fertig(), zeitgrenze_s);
}

void holen(const QString& adresse, int zeitgrenze_s) { holen(adresse, QString(), zeitgrenze_s); }

namespace {

// The picture each context waits for, by its withdrawal: a new one withdraws the one before.
struct Anzeigeplaetze {
    std::mutex sperre;
    QHash<const QObject*, std::shared_ptr<std::atomic<bool>>> widerruf;
};

Anzeigeplaetze& anzeigeplaetze() {
    static Anzeigeplaetze* p = new Anzeigeplaetze;
    return *p;
}

// The withdrawal of the picture `kontext` asks for now; the one before it is withdrawn.
std::shared_ptr<std::atomic<bool>> platz_nehmen(QObject* kontext) {
    auto neu = std::make_shared<std::atomic<bool>>(false);
    Anzeigeplaetze& p = anzeigeplaetze();
    std::lock_guard<std::mutex> g(p.sperre);
    auto it = p.widerruf.find(kontext);
    if (it == p.widerruf.end()) {
        it = p.widerruf.insert(kontext, nullptr);
        // A context that goes wants nothing any more.
        QObject::connect(kontext, &QObject::destroyed, [kontext] {
            Anzeigeplaetze& q = anzeigeplaetze();
            std::lock_guard<std::mutex> h(q.sperre);
            if (const auto w = q.widerruf.take(kontext)) w->store(true);
        });
    } else if (it.value()) {
        it.value()->store(true);
    }
    it.value() = neu;
    return neu;
}

}  // namespace

void zeigen_zurueckziehen(QObject* kontext) {
    Anzeigeplaetze& p = anzeigeplaetze();
    std::lock_guard<std::mutex> g(p.sperre);
    if (const auto it = p.widerruf.constFind(kontext); it != p.widerruf.constEnd() && it.value()) it.value()->store(true);
}

void zurueckziehen(QObject* kontext) {
    zeigen_zurueckziehen(kontext);
    const QObject* roh = kontext;
    auf_app_faden([roh] { basis::geschuetzt("bilder::zurueckziehen", [&] { warten_beenden(roh); }); });
}

void zeigen(const QString& pfad, QObject* kontext, Gezeigt fertig, const Ansicht& ansicht) {
    // The picture reaches the context only while it lives; a look on the worker and a post to
    // it could meet it gone in between.
    const basis::Bote ziel = basis::Bote::an(kontext);
    const std::shared_ptr<std::atomic<bool>> widerruf = kontext ? platz_nehmen(kontext) : std::make_shared<std::atomic<bool>>(false);
    const auto melden = [ziel, fertig, widerruf](const QImage& bild) {
        if (widerruf->load()) return;
        ziel.senden([fertig, bild, widerruf] {
            if (fertig && !widerruf->load()) basis::geschuetzt("bilder::gezeigt", [&] { fertig(bild); });
        });
    };
    const bool angenommen = bildpool().starten([pfad, melden, ansicht, widerruf] {
        QImage bild;
        basis::geschuetzt("bilder::zeigen", [&] {
            if (widerruf->load()) return;
            QFile datei(pfad);
            // Beyond what the caller takes, a file is left to the clean-up.
            if (!datei.open(QIODevice::ReadOnly) || datei.size() > ansicht.max_bytes) return;
            const Dekodiert d = dekodieren(datei.read(ansicht.max_bytes), ansicht.kante, QByteArray(), widerruf);
            datei.close();
            if (d.verworfen() && ansicht.verworfene_loeschen) QFile::remove(pfad);
            bild = d.bild;
        });
        melden(bild);
    });
    // The program is quitting.
    if (!angenommen) melden(QImage());
}

QString _verkleinern(const QString& pfad, bool immer) { return verkleinern(pfad, immer).first; }

namespace {

QSize passend(quint32 b, quint32 h) { return b >= 1 && h >= 1 && b <= 0x7fffffff && h <= 0x7fffffff ? QSize(int(b), int(h)) : QSize(); }

// A PNG as the program writes it: the header first, then only chunks that Qt's writer makes
// and the reader takes without work of its own (no text, which is inflated as it is read, no
// colour profile), no more compressed image data than its rows can need, up to its end.
QSize png_groesse(const QByteArray& d) {
    static const QSet<QByteArray> erlaubt = {"IHDR", "PLTE", "tRNS", "IDAT", "IEND", "pHYs",
                                             "gAMA", "cHRM", "sRGB", "sBIT", "bKGD", "tIME"};
    const auto wort32 = [&](qsizetype i) { return qFromBigEndian<quint32>(d.constData() + i); };
    // The first chunk is the header: length 13, "IHDR", width and height.
    if (d.size() < 29 || wort32(8) != 13 || d.mid(12, 4) != "IHDR") return {};
    const QSize groesse = passend(wort32(16), wort32(20));
    if (!groesse.isValid()) return {};
    // The bytes its rows take unpacked (with the filter byte of each row, and the extra rows
    // of the seven passes of an interlaced one); compressed data beyond what even stored
    // blocks make of them only inflate to what no row needs.
    const int kanaele[] = {1, 0, 3, 1, 2, 0, 4};
    const uchar tiefe = uchar(d[24]);
    const uchar farbe = uchar(d[25]);
    if (farbe > 6 || kanaele[farbe] == 0 || tiefe == 0 || tiefe > 16) return {};
    const qint64 zeile = (qint64(groesse.width()) * kanaele[farbe] * tiefe + 7) / 8;
    const qint64 roh = qint64(groesse.height()) * (zeile + 1) + (uchar(d[28]) ? 4LL * groesse.height() + 16 : 0);
    const qint64 gepackt_max = roh + roh / 8 + roh / 64 + 64;
    qint64 gepackt = 0;
    bool daten = false;
    for (qsizetype i = 8; i + 12 <= d.size();) {
        const quint32 laenge = wort32(i);
        const QByteArray art = d.mid(i + 4, 4);
        if (laenge > quint32(d.size()) || i + 12 + qsizetype(laenge) > d.size() || !erlaubt.contains(art)) return {};
        if (art == "IDAT") {
            daten = true;
            gepackt += laenge;
            if (gepackt > gepackt_max) return {};
        }
        if (art == "IEND") return daten ? groesse : QSize();
        i += 12 + qsizetype(laenge);
    }
    return {};
}

// A JPEG read as libjpeg reads it up to its first scan: a marker is found past other bytes,
// fill bytes and stuffed pairs ("FF 00"); restart markers have no length; the one frame is
// the first of the kinds the reader decodes (baseline, extended, progressive), and a second
// before the scan is refused as the reader refuses it. Anything the reader refuses, or that
// the program's own files do not hold (another frame kind, more scans than a writer makes:
// each is decoded over the whole frame), names no size.
QSize jpeg_groesse(const QByteArray& d) {
    const auto wort16 = [&](qsizetype i) { return qFromBigEndian<quint16>(d.constData() + i); };
    const qsizetype n = d.size();
    QSize rahmen;
    qsizetype i = 2;
    for (;;) {
        uchar marke = 0;
        while (marke == 0) {
            while (i < n && uchar(d[i]) != 0xff) ++i;
            while (i < n && uchar(d[i]) == 0xff) ++i;
            if (i >= n) return {};
            marke = uchar(d[i++]);
        }
        if ((marke >= 0xd0 && marke <= 0xd7) || marke == 0x01) continue;
        if (marke == 0xd8 || marke == 0xd9) return {};
        if (marke == 0xda) {
            if (!rahmen.isValid()) return {};
            return d.count(QByteArrayView("\xff\xda", 2)) <= SCANS_MAX ? rahmen : QSize();
        }
        if (i + 2 > n) return {};
        const int laenge = wort16(i);
        if (marke == 0xc0 || marke == 0xc1 || marke == 0xc2) {
            if (rahmen.isValid() || laenge < 8 || i + laenge > n || laenge != 8 + 3 * uchar(d[i + 7])) return {};
            rahmen = passend(wort16(i + 5), wort16(i + 3));
            if (!rahmen.isValid()) return {};
            i += laenge;
            continue;
        }
        const bool tabelle = marke == 0xc4 || marke == 0xcc || marke == 0xdb || marke == 0xdd;
        // Application segments, comments and DNL of a length below 2 are read as empty.
        const bool frei = (marke >= 0xe0 && marke <= 0xef) || marke == 0xfe || marke == 0xdc;
        if (!(tabelle && laenge >= 2) && !frei) return {};
        i += std::max(laenge, 2);
    }
}

}  // namespace

QSize kopfgroesse(const QByteArray& kopf) {
    if (kopf.startsWith("\x89PNG\r\n\x1a\n")) return png_groesse(kopf);
    if (kopf.startsWith("\xff\xd8")) return jpeg_groesse(kopf);
    return {};
}

qint64 _groesse_begrenzen(qint64 max_bytes) {
    try {
        return begrenzen_in(_ordner(), max_bytes);
    } catch (...) {
        return 0;
    }
}

qint64 _belegt() {
    try {
        qint64 summe = 0;
        for (const QFileInfo& d : QDir(_ordner()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            if (d.isFile()) summe += d.size();
        return summe;
    } catch (...) {
        return 0;
    }
}

Bereinigung bereinigen(const QStringList& adressen, qint64 max_bytes, const Fortschritt& fortschritt) {
    QSet<QString> gewollt;
    for (const QString& a : adressen)
        if (!a.isEmpty()) gewollt.insert(dateiname_ohne_ordner(a));
    Bereinigung b;
    b.vorher = _belegt();
    const QString ordner = _ordner();
    const QFileInfoList eintraege = QDir(ordner).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    const int gesamt = int(eintraege.size());
    int fehlschlaege = 0;
    for (int i = 0; i < gesamt; ++i) {
        // The way out and the user's stop leave the rest as it is.
        if (auftraege::ausgang_begonnen() || (fortschritt && !fortschritt(i, gesamt))) {
            b.vollstaendig = false;
            break;
        }
        const QFileInfo& d = eintraege[i];
        if (!d.isFile()) continue;
        if (d.fileName().endsWith(u".tmp") || !gewollt.contains(d.fileName())) {
            if (QFile::remove(d.absoluteFilePath())) ++b.verwaist;
            continue;
        }
        // The cache's own files: a small one whose header names edges that fit needs no
        // decoding; anything else is decoded and re-encoded, or deleted when it is none.
        if (d.size() <= GROSS_BYTES) {
            QFile datei(d.absoluteFilePath());
            const QSize kopf = datei.open(QIODevice::ReadOnly) ? kopfgroesse(datei.read(GROSS_BYTES)) : QSize();
            if (kopf.isValid() && std::max(kopf.width(), kopf.height()) <= KANTENLAENGE) continue;
        }
        // Beside the user's work: the pane's pictures go first.
        const Befund befund = verkleinern(d.absoluteFilePath(), false, Vorrang::nebenher).second;
        // The helper's failures say nothing of the files; again and again, they say the
        // clean-up cannot judge the rest either.
        const bool versagt = !Dekodiert{QImage(), QSize(), befund}.beurteilt();
        fehlschlaege = versagt ? fehlschlaege + 1 : 0;
        if (fehlschlaege >= FEHLSCHLAEGE) {
            b.vollstaendig = false;
            b.meldung = sprache::t("Die Bereinigung der Produktvorschaubilder wurde angehalten: der Bilddekoder konnte {anzahl} Bilder "
                                   "nacheinander nicht prüfen. Die übrigen Bilder bleiben, wie sie sind.",
                                   {{u"anzahl", basis::ganz_anzeige(FEHLSCHLAEGE)}});
            break;
        }
    }
    if (b.vollstaendig) {
        if (fortschritt) fortschritt(gesamt, gesamt);
        _groesse_begrenzen(max_bytes);
    }
    b.nachher = _belegt();
    b.frei = std::max<qint64>(0, b.vorher - b.nachher);
    return b;
}

int platz_freigeben() {
    int anzahl = 0;
    QDir ordner(_ordner());
    for (const QFileInfo& d : ordner.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        // A sub-folder is passed over; only files are the cache's.
        if (d.isDir() && !d.isSymLink()) continue;
        if (QFile::remove(d.absoluteFilePath())) ++anzahl;
    }
    return anzahl;
}

}  // namespace bilder
