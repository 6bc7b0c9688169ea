#pragma once
// Painted widgets checked as pictures: render a widget on a transparent image, read a
// pixel's colour, compare a text's area with the same text drawn alone, measure how two
// colours contrast, and move the mouse.
//
//   const QImage bild = testbib::malen(balken, 400, 72);
//   QVERIFY(testbib::farbe_bei(bild, 10, 15, QColor("#12703f")));
//   QVERIFY(testbib::text_bei(bild, balken.font(), QRectF(9, 32, 200, 16), Qt::AlignLeft, "  Unter Markt", farbe));
//   testbib::maus_bewegen(diagramm, QPointF(42, 75.5));

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace testbib {

// `widget` at the given size, painted on a transparent image without its window background,
// so every pixel that is not transparent comes from its own paint.
inline QImage malen(QWidget& widget, int breite, int hoehe) {
    widget.resize(breite, hoehe);
    QImage bild(breite, hoehe, QImage::Format_ARGB32);
    bild.fill(Qt::transparent);
    widget.render(&bild, QPoint(), QRegion(), QWidget::RenderFlags());
    return bild;
}

// Whether the pixel (x, y) is fully covered by `farbe` (rgb within `toleranz` per channel).
inline bool farbe_bei(const QImage& bild, int x, int y, const QColor& farbe, int toleranz = 2) {
    if (!bild.rect().contains(x, y)) return false;
    const QColor p = bild.pixelColor(x, y);
    return p.alpha() == 255 && std::abs(p.red() - farbe.red()) <= toleranz &&
           std::abs(p.green() - farbe.green()) <= toleranz && std::abs(p.blue() - farbe.blue()) <= toleranz;
}

// Whether (x, y) shows `farbe` at least partly on the transparent ground (an antialiased line
// at a whole-pixel coordinate covers two pixel rows by half).
inline bool farbe_teils_bei(const QImage& bild, int x, int y, const QColor& farbe, int toleranz = 8) {
    if (!bild.rect().contains(x, y)) return false;
    const QColor p = bild.pixelColor(x, y);
    return p.alpha() > 0 && std::abs(p.red() - farbe.red()) <= toleranz &&
           std::abs(p.green() - farbe.green()) <= toleranz && std::abs(p.blue() - farbe.blue()) <= toleranz;
}

inline bool durchsichtig_bei(const QImage& bild, int x, int y) { return bild.pixelColor(x, y).alpha() == 0; }

// Whether the area `rechteck` of `bild` looks exactly like `text` drawn alone into it with
// `flags` in `font` and `farbe` (and with `grund` filled behind it when that is valid).
inline bool text_bei(const QImage& bild, const QFont& font, const QRectF& rechteck, int flags, const QString& text,
                     const QColor& farbe, const QColor& grund = QColor()) {
    QImage vorlage(bild.size(), bild.format());
    vorlage.fill(Qt::transparent);
    {
        QPainter maler(&vorlage);
        maler.setRenderHint(QPainter::Antialiasing);
        maler.setFont(font);
        if (grund.isValid()) maler.fillRect(rechteck, grund);
        maler.setPen(farbe);
        maler.drawText(rechteck, flags, text);
    }
    const QRect flaeche = rechteck.toAlignedRect().intersected(bild.rect());
    bool gezeichnet = false;
    for (int y = flaeche.top(); y <= flaeche.bottom(); ++y)
        for (int x = flaeche.left(); x <= flaeche.right(); ++x) {
            if (bild.pixel(x, y) != vorlage.pixel(x, y)) return false;
            gezeichnet = gezeichnet || vorlage.pixelColor(x, y).alpha() > 0;
        }
    return gezeichnet;
}

// The contrast ratio of two opaque colours as the WCAG defines it: 1 for equal colours up to
// 21 for black on white; readable body text needs at least 4.5.
inline double kontrast(const QColor& a, const QColor& b) {
    const auto kanal = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const auto helligkeit = [&](const QColor& f) {
        return 0.2126 * kanal(f.redF()) + 0.7152 * kanal(f.greenF()) + 0.0722 * kanal(f.blueF());
    };
    const double x = helligkeit(a), y = helligkeit(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The pixel of `bereich` that stands out most from `grund`: the core of a text's strokes,
// where antialiasing has not mixed in the ground.
inline QColor staerkster_gegensatz(const QImage& bild, const QRect& bereich, const QColor& grund) {
    QColor beste = grund;
    double hoechster = 1.0;
    const QRect flaeche = bereich.intersected(bild.rect());
    for (int y = flaeche.top(); y <= flaeche.bottom(); ++y)
        for (int x = flaeche.left(); x <= flaeche.right(); ++x) {
            const QColor c = bild.pixelColor(x, y);
            if (const double k = kontrast(c, grund); k > hoechster) {
                hoechster = k;
                beste = c;
            }
        }
    return beste;
}

// A mouse move without a pressed button to `lokal`, sent straight to `widget`.
inline void maus_bewegen(QWidget& widget, const QPointF& lokal) {
    QMouseEvent ereignis(QEvent::MouseMove, lokal, widget.mapToGlobal(lokal), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
    QApplication::sendEvent(&widget, &ereignis);
}

inline void maus_verlassen(QWidget& widget) {
    QEvent ereignis(QEvent::Leave);
    QApplication::sendEvent(&widget, &ereignis);
}

}  // namespace testbib
