#include "theme/symboldateien.h"

#include "plattform/instanz.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QRegularExpression>
#include <QSaveFile>

#include <iterator>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace theme {

namespace {

const QString ORDNERNAME = QStringLiteral("kelvaro_symbole");

// Only plain name parts reach a path (no separators, no "..").
bool schlichter_name(const QString& teil) {
    static const QRegularExpression muster(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return muster.match(teil).hasMatch();
}

// Whether the glyph folder may be used: a real folder of this user. With `anlegen` a missing
// folder is created first (mode 0700); without, a missing folder counts as usable.
bool ordner_bereit(const QString& ordner, bool anlegen) {
    QFileInfo info(ordner);
    if (!info.exists() && !info.isSymLink()) {
        if (!anlegen)
            return true;
        if (!QDir().mkpath(ordner))
            return false;
#ifndef Q_OS_WIN
        QFile::setPermissions(ordner, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
#endif
        info = QFileInfo(ordner);
    }
    if (info.isSymLink() || !info.isDir())
        return false;
#ifndef Q_OS_WIN
    if (info.ownerId() != static_cast<uint>(getuid()))
        return false;
#endif
    return true;
}

// The style-sheet image value of a file. Unquoted as usual; a path with blanks, brackets or
// quotes (a Windows user name with a blank) would end the unquoted form early, so such a
// path is written as a quoted string instead.
QString bildwert(const QString& pfad) {
    static const QRegularExpression heikel(QStringLiteral("[\\s()\"'\\\\]"));
    if (!pfad.contains(heikel))
        return QStringLiteral("url(") + pfad + u')';
    QString text = pfad;
    text.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return QStringLiteral("url(\"") + text + QStringLiteral("\")");
}

}  // namespace

void chevron_zeichnen(QPainter& maler, int g) {
    const double m = g / 2.0;
    maler.drawLine(QLineF(m - 4, m - 2, m, m + 2.5));
    maler.drawLine(QLineF(m, m + 2.5, m + 4, m - 2));
}

void plus_zeichnen(QPainter& maler, int g) {
    const double m = g / 2.0;
    maler.drawLine(QLineF(m, m - 4.5, m, m + 4.5));
    maler.drawLine(QLineF(m - 4.5, m, m + 4.5, m));
}

void minus_zeichnen(QPainter& maler, int g) {
    const double m = g / 2.0;
    maler.drawLine(QLineF(m - 4.5, m, m + 4.5, m));
}

void kreuz_zeichnen(QPainter& maler, int g) {
    const double m = g / 2.0;
    maler.drawLine(QLineF(m - 3.5, m - 3.5, m + 3.5, m + 3.5));
    maler.drawLine(QLineF(m - 3.5, m + 3.5, m + 3.5, m - 3.5));
}

void haken_zeichnen(QPainter& maler, int g) {
    maler.drawLine(QLineF(0.24 * g, 0.52 * g, 0.43 * g, 0.70 * g));
    maler.drawLine(QLineF(0.43 * g, 0.70 * g, 0.76 * g, 0.32 * g));
}

QString symbol_ordner() {
#ifdef Q_OS_WIN
    // The temporary folder is per user on Windows.
    const QString basis = QDir::tempPath();
#else
    // Never a fixed name in the shared temporary folder: a folder only this user owns.
    const QString basis = plattform::laufzeitordner();
#endif
    if (basis.isEmpty())
        return {};
    return QDir::cleanPath(basis + u'/' + ORDNERNAME);
}

QString _symbol_datei(const QString& name, const QString& farbe, Symbolzeichner zeichnen,
                     int groesse) {
    QString farbteil = farbe;
    while (farbteil.startsWith(u'#'))
        farbteil.remove(0, 1);
    if (!schlichter_name(name) || !schlichter_name(farbteil))
        return {};
    const QString ordner = symbol_ordner();
    if (ordner.isEmpty() || !ordner_bereit(ordner, false))
        return {};
    QString pfad = QDir(ordner).filePath(name + u'_' + farbteil + QStringLiteral(".png"));
    pfad.replace(u'\\', u'/');

    const QFileInfo vorhanden(pfad);
    if (vorhanden.exists() || vorhanden.isSymLink())
        return pfad;  // drawn before (maybe by another instance): used as it is
    if (!ordner_bereit(ordner, true))
        return {};

    QImage bild(2 * groesse, 2 * groesse, QImage::Format_ARGB32_Premultiplied);
    bild.setDevicePixelRatio(2.0);
    bild.fill(Qt::transparent);
    {
        QPainter maler(&bild);
        maler.setRenderHint(QPainter::Antialiasing, true);
        QPen stift{QColor(farbe)};
        stift.setWidthF(1.8);
        stift.setCapStyle(Qt::RoundCap);
        stift.setJoinStyle(Qt::RoundJoin);
        maler.setPen(stift);
        zeichnen(maler, groesse);
    }
    // Written under a temporary name and renamed, so a concurrently running instance never
    // reads a half-written picture. A failure only leaves the picture out of the sheet.
    QSaveFile datei(pfad);
    if (datei.open(QIODevice::WriteOnly) && bild.save(&datei, "PNG"))
        datei.commit();
    else
        datei.cancelWriting();
    return pfad;
}

std::vector<std::pair<QString, QString>> symbole(const QString& farbe) {
    struct Eintrag {
        const char* schluessel;
        const char* name;
        Symbolzeichner zeichner;
        bool weiss;
        int groesse;
    };
    static const Eintrag EINTRAEGE[] = {
        {"pfeil_ab", "chevron", &chevron_zeichnen, false, 18},
        {"plus", "plus", &plus_zeichnen, false, 18},
        {"minus", "minus", &minus_zeichnen, false, 18},
        {"haken", "haken", &haken_zeichnen, true, 16},
        {"kreuz", "kreuz", &kreuz_zeichnen, false, 16},
    };
    // Pictures need a GUI application; a bare core application counts as none.
    const bool mit_gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    std::vector<std::pair<QString, QString>> werte;
    werte.reserve(std::size(EINTRAEGE));
    for (const Eintrag& e : EINTRAEGE) {
        QString wert = QStringLiteral("none");
        if (mit_gui) {
            const QString pfad =
                _symbol_datei(QString::fromLatin1(e.name),
                             e.weiss ? QStringLiteral("#ffffff") : farbe, e.zeichner, e.groesse);
            if (!pfad.isEmpty())
                wert = bildwert(pfad);
        }
        werte.emplace_back(QString::fromLatin1(e.schluessel), wert);
    }
    return werte;
}

}  // namespace theme
