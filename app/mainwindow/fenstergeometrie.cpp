// The window's place on screen: restored from the last close, or a default size centred in
// the usable area, and afterwards pulled back into that area (a monitor that is gone, a
// screen smaller than before). The blob itself is Qt's; we never look inside it.
#include "mainwindow/hauptfenster.h"

#include "db/datenbank.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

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

std::optional<QByteArray> Hauptfenster::_hex_lesen(const QString& text) {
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

QSize Hauptfenster::_vorgabegroesse(const QRect& nutzbar) {
    return {std::min(1380, nutzbar.width() - 40), std::min(840, nutzbar.height() - 60)};
}

QPoint Hauptfenster::_mittig(QRect rahmen, const QRect& nutzbar) {
    rahmen.moveCenter(nutzbar.center());
    return rahmen.topLeft();
}

Hauptfenster::Platzierung Hauptfenster::_sichtbar_platzieren(const QRect& nutzbar, const QRect& rahmen,
                                                             const QSize& groesse) {
    Platzierung ergebnis;
    // Overlapping by one pixel is enough to stay: the user can still grab the window.
    if (!nutzbar.intersects(rahmen)) ergebnis.ecke = _mittig(rahmen, nutzbar);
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
        if (const auto bytes = _hex_lesen(gespeichert); bytes && restoreGeometry(*bytes)) {
            _ins_sichtbare_ruecken();
            return;
        }
    }
    QScreen* bildschirm = _bildschirm();
    if (!bildschirm) {
        resize(1200, 800);
        return;
    }
    const QRect nutzbar = bildschirm->availableGeometry();
    resize(_vorgabegroesse(nutzbar));
    move(_mittig(frameGeometry(), nutzbar));
}

void Hauptfenster::_ins_sichtbare_ruecken() {
    QScreen* bildschirm = _bildschirm();
    if (!bildschirm) return;
    const Platzierung neu = _sichtbar_platzieren(bildschirm->availableGeometry(), frameGeometry(), size());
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
