/*
 * Paints three counts as one bar with a legend below and tells the layout how tall it must be for
 * a given width. heightForWidth and paintEvent both take their texts from legendentext and their
 * rows from legende_lage, so a change to the legend belongs in those two functions or the reserved
 * height no longer fits what is painted. setzen stores new counts, has the layout ask again and
 * restarts the reveal, whose share _p scales the bar but not the legend.
 */
#include "auswertungen/segmentbalken.h"

#include "auswertungen/animation.h"
#include "basis/anzeige.h"
#include "basis/zahlen.h"
#include "sprache/sprache.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>

using sprache::t;

namespace auswertungen {

namespace {

constexpr double BALKEN_OBEN = 7.0;
constexpr double BALKEN_HOEHE = 16.0;
// Reference line of the legend's first row, 21 px below the bar; each further row 18 px lower.
constexpr double LEGENDE_Y = BALKEN_OBEN + BALKEN_HOEHE + 21.0;
constexpr double LEGENDE_ZEILE = 18.0;
constexpr int MINDESTHOEHE = 72;

// One share: its count, the palette role of its colour and the name that is translated when the
// legend text is built.
struct Teil {
    qint64 anzahl;
    const char* rolle;
    const char* name;
};

// This order is the order of the segments from left to right and of the legend entries.
std::array<Teil, 3> teile_von(qint64 u, qint64 g, qint64 o) {
    return {{{u, "gut", "Unter Markt"}, {g, "warnung", "Auf Marktniveau"}, {o, "fehler", "Über Markt"}}};
}

// The leading spaces separate the text from the dot, because the text box starts where the dot
// ends. gesamt must be above zero, as prozent divides by it.
QString legendentext(const Teil& teil, qint64 gesamt) {
    return QStringLiteral("  ") + t(teil.name) + QStringLiteral(" · ") + basis::ganz_anzeige(teil.anzahl) +
           QStringLiteral(" (") + basis::prozent_anzeige(SegmentBalken::prozent(teil.anzahl, gesamt), 0) + u')';
}

}  // namespace

SegmentBalken::SegmentBalken(const theme::Palette& farben_, QWidget* parent) : Diagramm(farben_, parent) {
    setMinimumHeight(MINDESTHOEHE);
    // The present policy is changed and set again, so its other settings stay as they are.
    QSizePolicy politik = sizePolicy();
    politik.setHeightForWidth(true);
    setSizePolicy(politik);
}

void SegmentBalken::setzen(qint64 u_, qint64 g_, qint64 o_) {
    u = u_;
    g = g_;
    o = o_;
    // Other counts give other text widths and perhaps another number of legend rows, so the layout
    // has to ask for the height again.
    updateGeometry();
    aufdecken();
}

std::vector<std::pair<double, int>> SegmentBalken::legende_lage(const std::vector<int>& textbreiten, double breite) {
    std::vector<std::pair<double, int>> lage;
    double lx = 0.0;
    int reihe = 0;
    for (const int tb : textbreiten) {
        // The text starts 9 px after the dot's left edge.
        if (lx > 0.0 && lx + 9 + tb > breite) {
            lx = 0.0;
            ++reihe;
        }
        lage.emplace_back(lx, reihe);
        lx += 12 + tb + 14;
    }
    return lage;
}

int SegmentBalken::heightForWidth(int breite) const {
    const qint64 gesamt = u + g + o;
    if (gesamt <= 0) return MINDESTHOEHE;
    const QFontMetrics masse(font());
    std::vector<int> breiten;
    for (const Teil& teil : teile_von(u, g, o)) breiten.push_back(masse.horizontalAdvance(legendentext(teil, gesamt)));
    // Rows never decrease along the list, so the last entry has the highest one. back() is valid
    // because teile_von yields three parts, zero counts included.
    const int reihen = legende_lage(breiten, breite).back().second + 1;
    // The last row's text ends 4 px below its reference line; 6 px spare below it.
    return std::max(MINDESTHOEHE, int(LEGENDE_Y + 4 + (reihen - 1) * LEGENDE_ZEILE) + 6);
}

// gesamt must not be zero; the callers here return earlier in that case. Each share is rounded on
// its own, so the three need not add up to 100: counts of 1, 1 and 1 give 33 each.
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
    const std::array<Teil, 3> teile = teile_von(u, g, o);

    double x = 0.0;
    for (const Teil& teil : teile) {
        // All segments grow together: a count of 1 out of 4 in 400 px ends at 100 px and is 50 px
        // wide at _p = 0.5. Because x moves on by the drawn width, they stay joined during the
        // reveal.
        const double sw = breite * static_cast<double>(teil.anzahl) / static_cast<double>(gesamt) * _p;
        // Skips a share with a zero count, and the whole bar while _p is still 0.
        if (sw <= 0) continue;
        const QRectF segment(x, BALKEN_OBEN, sw, BALKEN_HOEHE);
        maler.setPen(Qt::NoPen);
        maler.setBrush(farbe(teil.rolle));
        maler.drawRoundedRect(segment, 4, 4);
        QString beschriftung;
        // Count and percentage need more than 54 px, the count alone more than 22; a narrower
        // segment stays without text, and its figures are in the legend.
        if (sw > 54)
            beschriftung = basis::ganz_anzeige(teil.anzahl) + QStringLiteral(" · ") +
                           basis::prozent_anzeige(prozent(teil.anzahl, gesamt), 0);
        else if (sw > 22)
            beschriftung = basis::ganz_anzeige(teil.anzahl);
        if (!beschriftung.isEmpty()) {
            maler.setPen(QColor(0xff, 0xff, 0xff));
            maler.drawText(segment, Qt::AlignCenter, beschriftung);
        }
        x += sw;
    }

    // The legend always names all three shares at their full counts, on further rows where
    // a narrow tile has no room beside each other.
    QStringList texte;
    std::vector<int> breiten;
    for (const Teil& teil : teile) {
        texte << legendentext(teil, gesamt);
        breiten.push_back(_textbreite(maler, texte.back()));
    }
    const std::vector<std::pair<double, int>> lage = legende_lage(breiten, breite);
    for (size_t i = 0; i < teile.size(); ++i) {
        const auto [lx, reihe] = lage[i];
        const double y = LEGENDE_Y + reihe * LEGENDE_ZEILE;
        maler.setPen(Qt::NoPen);
        maler.setBrush(farbe(teile[i].rolle));
        // The dot reaches from y - 8 to y + 1 and the text box from y - 12 to y + 4;
        // heightForWidth counts on those 4 px below the line.
        maler.drawEllipse(QRectF(lx, y - 8, 9, 9));
        maler.setPen(farbe("schrift"));
        maler.drawText(QRectF(lx + 9, y - 12, breite - lx - 9, 16), Qt::AlignLeft | Qt::AlignVCenter, texte[int(i)]);
    }
}

}  // namespace auswertungen
