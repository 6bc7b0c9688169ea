/*
 * Draws a series of daily counts as a line chart and answers the mouse over its dots. A new series
 * is stored in `punkte` and revealed step by step; each paint then derives scale and sums afresh
 * from it and from the present widget size. The paint also records where it put the dots in
 * `_mauspunkte`, and the mouse handler searches just that list, so a hover finds nothing before
 * the first paint. `_hover_kennung` carries the hover state from one mouse event to the next.
 */
#include "auswertungen/trendflaeche.h"

#include "auswertungen/zahltexte.h"
#include "basis/anzeige.h"
#include "basis/zahlen.h"
#include "sprache/sprache.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

using sprache::t;

namespace auswertungen {

namespace {

// Inset of the outermost points from the plot's edges, on every side.
constexpr double PUNKT_RAND = 4.0;
// Free space right of and below the plot.
constexpr int RECHTS = 8;
// The day labels take 20 px of this: a gap of 4 and a text height of 16.
constexpr int UNTEN = 34;

}  // namespace

// Spreads the days evenly between the two insets. With links 38, breite 208 and n 5 the usable
// width is 200, so day 0 lies at 42, day 2 at 142 and day 4 at 242. A single day goes to the
// middle, since n - 1 would be a division by zero.
double TrendFlaeche::Massstab::px(qsizetype i) const {
    const double nutzbar = std::max(1.0, breite - 2 * PUNKT_RAND);
    if (n > 1) return links + PUNKT_RAND + nutzbar * static_cast<double>(i) / static_cast<double>(n - 1);
    return links + PUNKT_RAND + nutzbar / 2;
}

// Pixels grow downwards, so the value's share is taken off the lower inset line. With oben 35,
// hoehe 108 and hoch 20, a count of 0 lies at 139, 5 at 114 and 20 at 39. `hoch` must not be 0;
// massstab sees to that.
double TrendFlaeche::Massstab::py(double wert) const {
    const double nutzbar = std::max(1.0, hoehe - 2 * PUNKT_RAND);
    return oben + PUNKT_RAND + nutzbar - nutzbar * wert / hoch;
}

TrendFlaeche::TrendFlaeche(const theme::Palette& farben_, QWidget* parent) : Diagramm(farben_, parent) {
    // Without tracking Qt sends move events only while a button is held, and hovering would show
    // nothing.
    setMouseTracking(true);
    setToolTip(QString());
    setMinimumHeight(150);
}

void TrendFlaeche::setzen(const QList<Tagespunkt>& neue_punkte) {
    QToolTip::hideText();
    // Hover state and dots hold indexes into the old series and must not be matched against the
    // new one.
    _hover_kennung.reset();
    _mauspunkte.clear();
    punkte.clear();
    for (Tagespunkt p : neue_punkte) {
        p.wert = std::max<qint64>(0, p.wert);
        punkte.append(p);
    }
    aufdecken();
}

TrendFlaeche::Massstab TrendFlaeche::massstab(int breite, int hoehe) const {
    Massstab m;
    // A widget of 246 x 177 leaves a plot of 200 x 108. The floor of 10 keeps both sides positive
    // when the widget is smaller than its margins.
    m.breite = std::max(10, breite - static_cast<int>(m.links) - RECHTS);
    m.hoehe = std::max(10, hoehe - static_cast<int>(m.oben) - UNTEN);
    m.n = punkte.size();
    qint64 groesster = 0;
    for (const Tagespunkt& p : punkte) groesster = std::max(groesster, p.wert);
    // A series of zeros gets the top 1, so py can divide and the line runs along the bottom.
    m.hoch = groesster > 0 ? static_cast<double>(groesster) : 1.0;
    return m;
}

TrendFlaeche::Summen TrendFlaeche::summen() const {
    Summen s;
    double gewichtet = 0.0;
    bool staerken = false;
    for (const Tagespunkt& p : punkte) {
        s.gesamt += p.wert;
        if (p.wert != 0) ++s.aktive;
        if (p.prozent && p.wert != 0) {
            gewichtet += *p.prozent * static_cast<double>(p.wert);
            staerken = true;
        }
    }
    // Each day's percentage counts as often as the day has changes: 2 changes at 3 % and 6 at 1 %
    // give (6 + 6) / 8 = 1.5. `staerken` tells "no percentages at all", which leaves the mean
    // empty, from a true mean of 0.
    if (s.gesamt != 0 && staerken) s.mittel = gewichtet / static_cast<double>(s.gesamt);
    return s;
}

QList<qint64> TrendFlaeche::skalenwerte(qint64 hoch) {
    QList<qint64> werte;
    // Small scales get every whole number, so 3 gives 3, 2, 1, 0. Larger ones get the top, two
    // thirds, one third and 0, so 9 gives 9, 6, 3, 0.
    if (hoch <= 5) {
        for (qint64 v = hoch; v >= 0; --v) werte << v;
        return werte;
    }
    const double m = static_cast<double>(hoch);
    return {hoch, basis::runden_ganz(2 * m / 3), basis::runden_ganz(m / 3), 0};
}

void TrendFlaeche::paintEvent(QPaintEvent* /*ereignis*/) {
    // Cleared before the early return too, or an emptied chart would keep dots that can still be
    // hit.
    _mauspunkte.clear();
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing);
    if (punkte.isEmpty()) {
        leer_malen(maler, t("Keine Daten im Zeitraum."));
        return;
    }
    const Massstab m = massstab(width(), height());
    const Summen s = summen();

    // {aenderungen} is filled before {tage}.
    QString kopf = t("{aenderungen} · {tage}",
                     {{u"aenderungen", sprache::t_n("{n} Änderung", "{n} Änderungen", s.gesamt)},
                      {u"tage", sprache::t_n("{n} aktiver Tag", "{n} aktive Tage", s.aktive)}});
    if (s.mittel) kopf += t(" · Ø {prozent} %", {{u"prozent", _zahl(*s.mittel, 2)}});
    maler.setPen(farbe("schrift_leise"));
    maler.drawText(QRectF(m.links, 3, m.breite, 20), Qt::AlignLeft | Qt::AlignVCenter, kopf);

    QPen gitter(farbe("rand"));
    gitter.setWidth(1);
    for (const qint64 v : skalenwerte(static_cast<qint64>(m.hoch))) {
        const double y = m.py(static_cast<double>(v));
        maler.setPen(gitter);
        maler.drawLine(QPointF(m.links, std::trunc(y)), QPointF(m.links + m.breite, std::trunc(y)));
        maler.setPen(farbe("schrift_zart"));
        maler.drawText(QRectF(0, y - 8, m.links - 7, 16), Qt::AlignRight | Qt::AlignVCenter, basis::ganz_anzeige(v));
    }

    // Line and dots are revealed from the left; the clip leaves room for the outermost dots.
    maler.setClipRect(QRectF(m.links, m.oben - PUNKT_RAND, m.breite * _p + PUNKT_RAND, m.hoehe + 2 * PUNKT_RAND));
    QPainterPath pfad;
    for (qsizetype i = 0; i < punkte.size(); ++i) {
        const QPointF pt(m.px(i), m.py(static_cast<double>(punkte[i].wert)));
        if (i == 0) pfad.moveTo(pt);
        else pfad.lineTo(pt);
    }
    QPen linie(farbe("akzent"));
    linie.setWidthF(2.2);
    linie.setJoinStyle(Qt::RoundJoin);
    maler.setPen(linie);
    maler.setBrush(Qt::NoBrush);
    maler.drawPath(pfad);

    maler.setBrush(farbe("akzent"));
    maler.setPen(Qt::NoPen);
    for (qsizetype i = 0; i < punkte.size(); ++i) {
        const Tagespunkt& p = punkte[i];
        // The line passes through days without changes, but they get neither a dot nor a tool tip.
        if (p.wert == 0) continue;
        const double x = m.px(i);
        const double y = m.py(static_cast<double>(p.wert));
        maler.drawEllipse(QRectF(x - 3.2, y - 3.2, 6.4, 6.4));
        _mauspunkte.append({x, y, i, {i, p.label, p.wert}});
    }
    // The clip ends exactly where the day labels begin, at 4 px below the plot, so they would be
    // cut off whole if it stayed on.
    maler.setClipping(false);

    maler.setPen(farbe("schrift_zart"));
    const double tag_oben = m.oben + m.hoehe + 4;
    maler.drawText(QRectF(m.links, tag_oben, 120, 16), Qt::AlignLeft, punkte.first().label);
    // The middle label needs a day between first and last; of 7 days it is index 3, of 4 days
    // index 2.
    if (punkte.size() > 2) {
        const qsizetype mitte = punkte.size() / 2;
        maler.drawText(QRectF(m.px(mitte) - 60, tag_oben, 120, 16), Qt::AlignCenter, punkte[mitte].label);
    }
    maler.drawText(QRectF(width() - RECHTS - 120, tag_oben, 120, 16), Qt::AlignRight, punkte.last().label);
}

void TrendFlaeche::mouseMoveEvent(QMouseEvent* ereignis) {
    double abstand = 0.0;
    const qsizetype i = naechster_punkt(_mauspunkte, ereignis->position(), abstand);
    // The distance is compared in squared form. The index check covers a `punkte` that has become
    // shorter since the dots were painted.
    if (i >= 0 && abstand <= TREFFER_QUADRAT && _mauspunkte[i].nr < punkte.size()) {
        const Mauspunkt& punkt = _mauspunkte[i];
        const Tagespunkt& tag = punkte[punkt.nr];
        QString text =
            sprache::t_n("{datum}: {n} Preisänderung", "{datum}: {n} Preisänderungen", tag.wert, {{u"datum", tag.label}});
        if (tag.prozent && tag.wert != 0) text += t(" · Ø {prozent} %", {{u"prozent", _zahl(*tag.prozent, 2)}});
        _hinweis_zeigen(_hover_kennung, punkt.kennung, text, ereignis->globalPosition().toPoint());
        return;
    }
    _hinweis_weg(_hover_kennung);
    Diagramm::mouseMoveEvent(ereignis);
}

// Once the pointer is outside, no move event comes to take the tip away, so it is done here.
void TrendFlaeche::leaveEvent(QEvent* ereignis) {
    QToolTip::hideText();
    _hover_kennung.reset();
    setCursor(Qt::ArrowCursor);
    Diagramm::leaveEvent(ereignis);
}

}  // namespace auswertungen
