#include "ressourcen/ressourcen.h"

#include "basis/fehler.h"
#include "auftraege/auftraege.h"
#include "basis/text.h"
#include "bilder/dekoder.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"

#include <QColor>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

namespace ressourcen {

namespace {

QString cache_datei(const QString& ordner, const char* endung) {
    return QDir(ordner).filePath(QStringLiteral("marke_logo.") + QLatin1String(endung));
}

}  // namespace

QString basis() {
    // No self-unpacking package exists on this platform: the base is the program folder.
    return sprache::programmordner();
}

QString pfad(const QStringList& teile) {
    QString ergebnis = basis();
    for (const QString& teil : teile) {
        if (QDir::isAbsolutePath(teil)) {
            ergebnis = teil;
        } else if (ergebnis.isEmpty() || ergebnis.endsWith(QLatin1Char('/'))) {
            ergebnis += teil;
        } else {
            ergebnis += QLatin1Char('/') + teil;
        }
    }
    return ergebnis;
}

QString logo_cache_suchen() {
    QString ordner;
    try {
        ordner = db::data_dir();
    } catch (...) {
        // Without a data folder there is simply no cached logo.
        return {};
    }
    if (ordner.isEmpty()) return {};
    for (const char* endung : RASTER_ENDUNGEN) {
        const QFileInfo info(cache_datei(ordner, endung));
        if (info.isFile() && info.size() > 0) return info.filePath();
    }
    return {};
}

QString endung_fuer(const QString& content_type) {
    const QString typ = basis::klein(basis::trimmen(content_type.section(QLatin1Char(';'), 0, 0)));
    if (typ == u"image/png") return QStringLiteral("png");
    if (typ == u"image/jpeg") return QStringLiteral("jpg");
    if (typ == u"image/webp") return QStringLiteral("webp");
    if (typ == u"image/x-icon" || typ == u"image/vnd.microsoft.icon") return QStringLiteral("ico");
    return {};
}

QString logo_speichern(const QByteArray& daten, const QString& content_type) {
    const QString endung = endung_fuer(content_type);
    if (endung.isEmpty() || daten.isEmpty()) return {};

    QString ordner;
    try {
        ordner = db::data_dir();
    } catch (const basis::Laufzeitfehler&) {
        return {};
    }
    if (ordner.isEmpty()) return {};

    for (const char* andere : RASTER_ENDUNGEN)
        if (endung != QLatin1String(andere)) QFile::remove(cache_datei(ordner, andere));

    // Written in place (no temporary name): a torn file is only a logo that does not load,
    // and programm_icon then falls back to the shipped icon.
    const QString ziel = QDir(ordner).filePath(QStringLiteral("marke_logo.") + endung);
    QFile datei(ziel);
    if (!datei.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    if (datei.write(daten) != daten.size()) return {};
    datei.close();
    if (datei.error() != QFileDevice::NoError) return {};
    return ziel;
}

namespace {

// The decode of the cached logo: which bytes (their digest) it is for, whether it runs, and
// what came of it. Shared by the GUI thread and the pool thread that decodes.
struct Logostand {
    std::mutex sperre;
    std::condition_variable fertig;
    QByteArray pruefsumme;
    bool laeuft = false;
    bool zu_spaet = false;  // the GUI thread stopped waiting and took the shipped icon
    bilder::Dekodiert ergebnis;
};

Logostand& logostand() {
    static Logostand* stand = new Logostand;
    return *stand;
}

struct Spaeter {
    QPointer<QObject> kontext;
    std::function<void(const QIcon&)> anwenden;
};

// GUI thread only.
std::vector<Spaeter>& spaetere() {
    static std::vector<Spaeter> liste;
    return liste;
}

// The icon made of the decoded logo, for one digest; GUI thread only.
struct Logoicon {
    QByteArray pruefsumme;
    QIcon icon;
};
Logoicon& logoicon() {
    static Logoicon icon;
    return icon;
}

QIcon icon_aus(const QByteArray& pruefsumme, const bilder::Dekodiert& d) {
    Logoicon& merk = logoicon();
    if (merk.pruefsumme != pruefsumme) {
        merk.pruefsumme = pruefsumme;
        merk.icon = d.bild.isNull() ? QIcon() : QIcon(QPixmap::fromImage(d.bild));
    }
    return merk.icon;
}

void spaet_melden(const QByteArray& pruefsumme) {
    const QIcon icon = [&] {
        Logostand& stand = logostand();
        std::lock_guard<std::mutex> g(stand.sperre);
        if (stand.pruefsumme != pruefsumme || stand.laeuft) return QIcon();
        return icon_aus(pruefsumme, stand.ergebnis);
    }();
    if (icon.isNull()) return;
    for (const Spaeter& s : spaetere())
        if (s.kontext && s.anwenden) basis::geschuetzt("bei_spaetem_logo", [&] { s.anwenden(icon); });
}

// The cached logo's icon: the decode of these bytes, started now when it was not started
// for them, waited for until LOGO_WARTEN_MS after the call. Null when the logo is refused or
// still decoding.
QIcon logo_icon(const QString& logo) {
    // The bound counts reading and hashing the file too.
    const auto bis = std::chrono::steady_clock::now() + std::chrono::milliseconds(LOGO_WARTEN_MS);
    QFile datei(logo);
    // A file larger than the logo download takes is no logo it stored.
    if (!datei.open(QIODevice::ReadOnly) || datei.size() > auftraege::LogoAuftrag::MAX_BYTES) return {};
    const QByteArray bytes = datei.read(auftraege::LogoAuftrag::MAX_BYTES + 1);
    if (bytes.size() > auftraege::LogoAuftrag::MAX_BYTES) return {};
    // The bytes themselves tell whether the file is still the one decoded: a logo rewritten
    // under the same name, size and time is another.
    const QByteArray pruefsumme = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    Logostand& stand = logostand();
    std::unique_lock<std::mutex> sperre(stand.sperre);
    if (stand.pruefsumme != pruefsumme) {
        stand.pruefsumme = pruefsumme;
        stand.laeuft = true;
        stand.zu_spaet = false;
        stand.ergebnis = {};
        QPointer<QCoreApplication> app(QCoreApplication::instance());
        QThreadPool::globalInstance()->start([bytes, pruefsumme, app] {
            // The cached file may still be a server's raw bytes from an older version, so it is
            // decoded like any picture from outside, in the picture helper.
            const bilder::Dekodiert d = bilder::dekodieren(bytes, auftraege::LogoAuftrag::BILD_KANTE);
            Logostand& stand = logostand();
            bool melden = false;
            {
                std::lock_guard<std::mutex> g(stand.sperre);
                if (stand.pruefsumme != pruefsumme) return;
                // A helper that failed says nothing of the logo: the next call tries again.
                if (!d.beurteilt()) {
                    stand.pruefsumme.clear();
                } else {
                    stand.ergebnis = d;
                    melden = stand.zu_spaet && !d.bild.isNull();
                }
                stand.laeuft = false;
            }
            stand.fertig.notify_all();
            if (melden && app) QMetaObject::invokeMethod(app, [pruefsumme] { spaet_melden(pruefsumme); }, Qt::QueuedConnection);
        });
    }
    if (!stand.fertig.wait_until(sperre, bis, [&] { return !stand.laeuft; })) {
        stand.zu_spaet = true;
        return {};
    }
    if (stand.pruefsumme != pruefsumme) return {};
    const bilder::Dekodiert d = stand.ergebnis;
    sperre.unlock();
    return icon_aus(pruefsumme, d);
}

}  // namespace

QIcon programm_icon() {
    const QString logo = logo_cache_suchen();
    if (!logo.isEmpty()) {
        const QIcon icon = logo_icon(logo);
        if (!icon.isNull()) return icon;
    }
    for (const char* name : {"kelvaro.ico", "kelvaro.png"}) {
        const QString datei = pfad({QStringLiteral("assets"), QLatin1String(name)});
        if (QFileInfo::exists(datei)) return QIcon(datei);
    }
    return QIcon();
}

bool logo_geprueft() {
    Logostand& stand = logostand();
    std::lock_guard<std::mutex> g(stand.sperre);
    return !stand.laeuft;
}

void bei_spaetem_logo(QObject* kontext, std::function<void(const QIcon&)> anwenden) {
    spaetere().push_back({QPointer<QObject>(kontext), std::move(anwenden)});
}

QIcon rueckgaengig_symbol(const QString& farbe, int groesse) {
    const double g = groesse;
    QPixmap bild(groesse, groesse);
    bild.setDevicePixelRatio(1.0);
    bild.fill(Qt::transparent);

    const QColor farbwert(farbe);
    QPainter maler(&bild);
    maler.setRenderHint(QPainter::Antialiasing, true);
    QPen stift(farbwert);
    stift.setWidthF(std::max(1.6, g / 11.0));
    stift.setCapStyle(Qt::RoundCap);
    stift.setJoinStyle(Qt::RoundJoin);
    maler.setPen(stift);

    // The ring starts at 200 degrees and runs 260 degrees clockwise, open at the bottom.
    const double rand = g * 0.22;
    const QRectF kreis(rand, rand * 1.15, g - 2 * rand, g - 2 * rand);
    maler.drawArc(kreis, 3200, -4160);

    const double x = kreis.left() + kreis.width() * 0.12;
    const double y = kreis.top() + kreis.height() * 0.3;
    const double laenge = g * 0.26;
    QPainterPath spitze;
    spitze.moveTo(x, y - laenge * 0.15);
    spitze.lineTo(x - laenge * 0.55, y + laenge * 0.55);
    spitze.lineTo(x + laenge * 0.55, y + laenge * 0.75);
    spitze.closeSubpath();
    maler.fillPath(spitze, farbwert);
    maler.end();
    return QIcon(bild);
}

}  // namespace ressourcen
