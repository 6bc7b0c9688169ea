#include "auswertungen/segmentbalken.h"

#include "auswertungen/animation.h"
#include "basis/zahlen.h"
#include "sprache/sprache.h"

#include <QPainter>

#include <array>

using sprache::t;

namespace auswertungen {

namespace {

constexpr double BALKEN_OBEN = 7.0;
constexpr double BALKEN_HOEHE = 16.0;
// Reference line of the legend row, 21 px below the bar.
constexpr double LEGENDE_Y = BALKEN_OBEN + BALKEN_HOEHE + 21.0;

}  // namespace

SegmentBalken::SegmentBalken(const theme::Palette& farben_, QWidget* parent) : Diagramm(farben_, parent) {
    setMinimumHeight(72);
}

void SegmentBalken::setzen(qint64 u_, qint64 g_, qint64 o_) {
    u = u_;
    g = g_;
    o = o_;
    aufdecken();
}

qint64 SegmentBalken::prozent(qint64 n, qint64 gesamt) {
    return basis::runden_ganz(static_cast<double>(n) / static_cast<double>(gesamt) * 100.0);
}

void SegmentBalken::paintEvent(QPaintEvent* /*ereignis*/) {
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing);
    const qint64 gesamt = u + g + o;
    if (gesamt <= 0) {
        leer_malen(maler, t("Noch keine vergleichbaren Artikel vorhanden."));
        return;
    }
    const double breite = width();
    struct Teil {
        qint64 anzahl;
        const char* rolle;
        const char* name;
    };
    const std::array<Teil, 3> teile = {{{u, "gut", "Unter Markt"}, {g, "warnung", "Auf Marktniveau"},
                                        {o, "fehler", "Über Markt"}}};

    double x = 0.0;
    for (const Teil& teil : teile) {
        const double sw = breite * static_cast<double>(teil.anzahl) / static_cast<double>(gesamt) * _p;
        if (sw <= 0) continue;
        const QRectF segment(x, BALKEN_OBEN, sw, BALKEN_HOEHE);
        maler.setPen(Qt::NoPen);
        maler.setBrush(farbe(teil.rolle));
        maler.drawRoundedRect(segment, 4, 4);
        QString beschriftung;
        if (sw > 54)
            beschriftung = QString::number(teil.anzahl) + QStringLiteral(" · ") +
                           QString::number(prozent(teil.anzahl, gesamt)) + QStringLiteral(" %");
        else if (sw > 22)
            beschriftung = QString::number(teil.anzahl);
        if (!beschriftung.isEmpty()) {
            maler.setPen(QColor(0xff, 0xff, 0xff));
            maler.drawText(segment, Qt::AlignCenter, beschriftung);
        }
        x += sw;
    }

    // The legend always names all three shares at their full counts.
    double lx = 0.0;
    for (const Teil& teil : teile) {
        maler.setPen(Qt::NoPen);
        maler.setBrush(farbe(teil.rolle));
        maler.drawEllipse(QRectF(lx, LEGENDE_Y - 8, 9, 9));
        maler.setPen(farbe("schrift"));
        const QString text = QStringLiteral("  ") + t(teil.name) + QStringLiteral(" · ") +
                             QString::number(teil.anzahl) + QStringLiteral(" (") +
                             QString::number(prozent(teil.anzahl, gesamt)) + QStringLiteral("%)");
        maler.drawText(QRectF(lx + 9, LEGENDE_Y - 12, breite - lx - 9, 16), Qt::AlignLeft | Qt::AlignVCenter, text);
        lx += 12 + _textbreite(maler, text) + 14;
    }
}

}  // namespace auswertungen
