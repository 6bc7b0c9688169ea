#include "ressourcen/ressourcen.h"

#include "basis/fehler.h"
#include "auftraege/auftraege.h"
#include "basis/text.h"
#include "bilder/dekoder.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QRectF>

#include <algorithm>
#include <exception>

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

QIcon programm_icon() {
    const QString logo = logo_cache_suchen();
    if (!logo.isEmpty()) {
        // The cached file may still be a server's raw bytes from an older version, so it is
        // decoded like any picture from outside, in the picture helper. The icon is kept for as
        // long as the file stays the same: every window asks for it.
        static QString bekannt;
        static QDateTime bekannt_stand;
        static qint64 bekannt_groesse = -1;
        static QIcon bekannt_icon;
        const QFileInfo info(logo);
        if (logo != bekannt || info.lastModified() != bekannt_stand || info.size() != bekannt_groesse) {
            bekannt_icon = QIcon();
            QFile datei(logo);
            // A file larger than the logo download takes is no logo it stored.
            if (info.size() <= auftraege::LogoAuftrag::MAX_BYTES && datei.open(QIODevice::ReadOnly)) {
                const bilder::Dekodiert bild = bilder::dekodieren(datei.readAll(), auftraege::LogoAuftrag::BILD_KANTE);
                if (!bild.bild.isNull()) bekannt_icon = QIcon(QPixmap::fromImage(bild.bild));
            }
            bekannt = logo;
            bekannt_stand = info.lastModified();
            bekannt_groesse = info.size();
        }
        if (!bekannt_icon.isNull()) return bekannt_icon;
    }
    for (const char* name : {"kelvaro.ico", "kelvaro.png"}) {
        const QString datei = pfad({QStringLiteral("assets"), QLatin1String(name)});
        if (QFileInfo::exists(datei)) return QIcon(datei);
    }
    return QIcon();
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
