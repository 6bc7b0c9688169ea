// The window's place on screen: restored from the last close, or a default size centred in
// the usable area, and afterwards pulled back into that area (a monitor that is gone, a
// screen smaller than before). The blob is Qt's and only Qt restores from it; we read no
// more than the frame it was saved with, to see whether that still lies on a screen.
#include "mainwindow/hauptfenster.h"
#include "mainwindow/rahmen.h"

#include "db/datenbank.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>

#include <algorithm>
#include <optional>

namespace {

// Below this a restored window is a strip, not a window the user chose.
constexpr int KLEINSTE_BREITE = 320;
constexpr int KLEINSTE_HOEHE = 200;
// A usable area lower than this is a small screen (1024×600 and the like).
constexpr int KLEINER_SCHIRM = 680;

// The frame rectangle a geometry blob was saved with: every version of Qt's format starts
// with the magic number, the format version and this rectangle. Nothing for anything else.
std::optional<QRect> gespeicherter_rahmen(const QByteArray& blob) {
    QDataStream strom(blob);
    strom.setVersion(QDataStream::Qt_4_0);
    quint32 magie = 0;
    quint16 haupt = 0;
    quint16 neben = 0;
    QRect rahmen;
    strom >> magie >> haupt >> neben >> rahmen;
    if (strom.status() != QDataStream::Ok || magie != 0x1D9D0CB || haupt < 1 || !rahmen.isValid()) return std::nullopt;
    return rahmen;
}

// At least half of the frame lies on the usable areas of the screens together, and the
// window is not squeezed to a strip.
bool gut_sichtbar(const QRect& rahmen) {
    if (rahmen.width() < KLEINSTE_BREITE || rahmen.height() < KLEINSTE_HOEHE) return false;
    QRegion sichtbar;
    for (const QScreen* bildschirm : QGuiApplication::screens())
        sichtbar += QRegion(bildschirm->availableGeometry()).intersected(QRegion(rahmen));
    qint64 flaeche = 0;
    for (const QRect& teil : sichtbar) flaeche += static_cast<qint64>(teil.width()) * teil.height();
    return 2 * flaeche >= static_cast<qint64>(rahmen.width()) * rahmen.height();
}

int hexziffer(QChar z) {
    const char16_t c = z.unicode();
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

bool leerraum(QChar z) {
    const char16_t c = z.unicode();
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

}  // namespace

std::optional<QByteArray> mainwindow::_hex_lesen(const QString& text) {
    // Strict: QByteArray::fromHex would skip any stray character and hand Qt a shifted blob.
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    qsizetype i = 0;
    while (i < text.size()) {
        if (leerraum(text.at(i))) {
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) return std::nullopt;
        const int hoch = hexziffer(text.at(i));
        const int tief = hexziffer(text.at(i + 1));
        if (hoch < 0 || tief < 0) return std::nullopt;
        bytes.append(static_cast<char>(hoch * 16 + tief));
        i += 2;
    }
    return bytes;
}

QSize mainwindow::_vorgabegroesse(const QRect& nutzbar) {
    // The usable area has the panels taken off already; on a low screen only the title bar
    // is left to spare, every line of the list counts there.
    const int rand_unten = nutzbar.height() < KLEINER_SCHIRM ? 30 : 60;
    return {std::min(1380, nutzbar.width() - 40), std::min(840, nutzbar.height() - rand_unten)};
}

QPoint mainwindow::_mittig(QRect rahmen, const QRect& nutzbar) {
    rahmen.moveCenter(nutzbar.center());
    return rahmen.topLeft();
}

mainwindow::Platzierung mainwindow::_sichtbar_platzieren(const QRect& nutzbar, const QRect& rahmen,
                                                             const QSize& groesse) {
    Platzierung ergebnis;
    // Overlapping by one pixel is enough to stay: the user can still grab the window.
    if (!nutzbar.intersects(rahmen)) ergebnis.ecke = mainwindow::_mittig(rahmen, nutzbar);
    if (groesse.width() > nutzbar.width() || groesse.height() > nutzbar.height())
        ergebnis.groesse = QSize(std::min(groesse.width(), nutzbar.width() - 40),
                                 std::min(groesse.height(), nutzbar.height() - 60));
    return ergebnis;
}

QScreen* Hauptfenster::_bildschirm() const {
    if (QScreen* eigener = screen()) return eigener;
    return QGuiApplication::primaryScreen();
}

void Hauptfenster::_fenstergroesse_anwenden() {
    const QString gespeichert = db->einstellung(QStringLiteral("fenster_geometrie"), QString());
    if (!gespeichert.isEmpty()) {
        // An unreadable text or a blob Qt refuses falls back to the default, silently; the
        // next close overwrites it.
        if (const auto bytes = mainwindow::_hex_lesen(gespeichert); bytes && restoreGeometry(*bytes)) {
            // Qt pulls a window that lies wholly off the screens back to an edge, and leaves one
            // that shows a few pixels where it was; neither is the place the user left it. A
            // maximised or full-screen window fills a screen Qt picked, wherever it was.
            const auto gespeichert_bei = gespeicherter_rahmen(*bytes);
            const bool fuellt = isMaximized() || isFullScreen();
            if (fuellt || ((!gespeichert_bei || gut_sichtbar(*gespeichert_bei)) && gut_sichtbar(frameGeometry()) &&
                           width() >= KLEINSTE_BREITE && height() >= KLEINSTE_HOEHE)) {
                _ins_sichtbare_ruecken();
                return;
            }
        }
    }
    QScreen* bildschirm = _bildschirm();
    if (!bildschirm) {
        resize(1200, 800);
        return;
    }
    const QRect nutzbar = bildschirm->availableGeometry();
    resize(mainwindow::_vorgabegroesse(nutzbar));
    move(mainwindow::_mittig(frameGeometry(), nutzbar));
}

// Moves a frame lying wholly outside the usable area into its centre and shrinks a window
// larger than that area (the corner stays).
void Hauptfenster::_ins_sichtbare_ruecken() {
    QScreen* bildschirm = _bildschirm();
    if (!bildschirm) return;
    const mainwindow::Platzierung neu = mainwindow::_sichtbar_platzieren(bildschirm->availableGeometry(), frameGeometry(), size());
    if (neu.ecke) move(*neu.ecke);
    // Only the size changes; the corner stays where it is.
    if (neu.groesse) resize(*neu.groesse);
}

void Hauptfenster::_fenstergroesse_merken() {
    if (isMinimized() || still_) return;
    try {
        db->einstellung_setzen(QStringLiteral("fenster_geometrie"), QString::fromLatin1(saveGeometry().toHex()));
    } catch (...) {
        // A geometry that was not stored only costs the place on the next start.
    }
}
