#pragma once
// Painted widgets checked as pictures: render a widget on a transparent image, read a
// pixel's colour, compare a text's area with the same text drawn alone, and move the mouse.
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
