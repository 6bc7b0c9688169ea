#pragma once
// Vector icons, painted at run time from a name, a colour and a pixel size. There are no image
// files for icons: every call of symbol() paints anew, so a theme change simply asks again in
// the new palette's colour. The only state is the name table, built once on first use.
//
// Registration scheme (one list per drawing file, joined here):
//   - every drawing file defines one list function declared below, returning its rows
//     (icon name -> drawer) in the order of the icon table:
//       hauptbefehle.cpp  hauptbefehle_zeichner()  artikel ... einstellungen      (9 rows)
//       bearbeiten.cpp    bearbeiten_zeichner()    rueckgaengig ... importieren   (9 rows)
//       berichte.cpp      berichte_zeichner()      bericht ... pfeil_rechts       (9 rows)
//   - the list is a function-local static (`static const Zeilen zeilen{...}; return zeilen;`),
//     so it exists before the first lookup whatever the order of static initialisation;
//   - symbole.cpp joins the three lists in this order into ZEICHNER(). A name is a key only
//     once; a name that appears twice is a programming fault and stops the build of the table.
//   - drawers are free functions in namespace symbole named like their icon with a leading
//     underscore (`_artikel` paints "artikel"); they may stay internal to their file.
//
// Drawer contract: paint on the given, already begun painter (antialiased, transparent g x g
// canvas, coordinates in pixmap pixels, no transformation); g and farbe arrive exactly as
// symbol() received them. A drawer returns nothing, never ends the painter and keeps no state.
// Use _stift() for strokes; it also switches the brush off.

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QPen>
#include <QPixmap>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace symbole {

// Paints one icon: (painter, size, colour). The size comes before the colour, unlike symbol().
using Zeichner = void (*)(QPainter& maler, int g, const QString& farbe);
using Zeile = std::pair<QString, Zeichner>;
using Zeilen = std::vector<Zeile>;

// The icon `name` (exact key, same case, no trimming) on a transparent groesse x groesse canvas
// in `farbe` (a colour text such as "#0f1319", passed to the drawer unchanged). An unknown name
// gives the fully transparent canvas, without any report. Failures inside a drawer are not caught.
QIcon symbol(const QString& name, const QString& farbe = QStringLiteral("#0f1319"),
             int groesse = 18);

// The product logo: three rings, a translucent wedge, a line with a target dot and a centre dot.
// `auge` is accepted and changes nothing.
QPixmap logo(int groesse = 32, const QString& farbe = QStringLiteral("#0b62d4"),
             const std::optional<QString>& auge = std::nullopt);
QIcon logo_symbol(int groesse = 32, const QString& farbe = QStringLiteral("#0b62d4"),
                  const std::optional<QString>& auge = std::nullopt);

// ---- internal to the icon module (drawing files and tests) ----

// The canvas: a groesse x groesse pixmap with alpha, filled with Qt::transparent, and a painter
// begun on it with Antialiasing only. Not copyable or movable (the painter points at `bild`);
// take it as `auto leinwand = _leinwand(g);` (guaranteed elision) and end the painter with
// fertig() before using the picture.
class Leinwand {
public:
    explicit Leinwand(int groesse);
    Leinwand(const Leinwand&) = delete;
    Leinwand& operator=(const Leinwand&) = delete;

    // Ends the painter (if still active) and hands out the finished picture.
    QPixmap fertig();

    QPixmap bild;
    QPainter maler;
};
Leinwand _leinwand(int groesse);

// The standard pen: colour QColor(farbe), solid, width max(1.2, groesse * staerke / 18.0) px,
// round caps and joins. Makes it the painter's pen, switches the brush off and returns it.
QPen _stift(QPainter& maler, const QString& farbe, int groesse, double staerke = 1.6);

// Width of the standard pen alone, for the drawers and tests.
double stiftbreite(int groesse, double staerke = 1.6);

// The drawing notation's coordinates are fractions of the canvas side g.
inline QPointF p(double x, double y, int g) {
    return QPointF(x * g, y * g);
}
inline QRectF rechteck(double x, double y, double b, double h, int g) {
    return QRectF(x * g, y * g, b * g, h * g);
}
inline void linie(QPainter& maler, int g, double x1, double y1, double x2, double y2) {
    maler.drawLine(p(x1, y1, g), p(x2, y2, g));
}

// The rows of each drawing file (see the registration scheme above).
const Zeilen& hauptbefehle_zeichner();
const Zeilen& bearbeiten_zeichner();
const Zeilen& berichte_zeichner();

// The joined icon table, 27 rows in table order, built once on first use and never changed.
const Zeilen& ZEICHNER();

// The drawer for `name`, or nullptr when the table has no such row.
Zeichner zeichner_fuer(const QString& name);

}  // namespace symbole
