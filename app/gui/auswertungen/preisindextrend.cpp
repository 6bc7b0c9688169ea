/*
 * Draws index series as lines over a shared axis of days and answers the mouse from what was
 * drawn. setzen filters the series and starts the reveal; paintEvent then derives both scales from
 * the data, draws up to the revealed share _p and records each visible dot in _mauspunkte.
 * mouseMoveEvent searches that record instead of computing positions again, so it has to be
 * emptied whenever the series change and refilled by each paint.
 */
#include "auswertungen/preisindextrend.h"

#include "auswertungen/zahltexte.h"
#include "basis/anzeige.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "sprache/sprache.h"

#include <QDate>
#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

using sprache::t;

namespace auswertungen {

namespace {

// Margins around the plot in pixels: the left one holds the grid values, the top one the legend
// and the bottom one the two dates.
constexpr int LINKS = 42;
constexpr int RECHTS = 12;
constexpr int OBEN = 28;
constexpr int UNTEN = 30;
// Inset of the first and last day from the plot's edges.
constexpr double PUNKT_RAND = 4.0;

// The day of an ISO 8601 date or date-time text; none when it is neither.
std::optional<QDate> iso_tag(const QString& text) {
    const QDate tag = QDate::fromString(text, Qt::ISODate);
    if (tag.isValid()) return tag;
    // zeit.date() is the day as written in the text, without conversion to local time.
    const QDateTime zeit = QDateTime::fromString(text, Qt::ISODate);
    if (zeit.isValid()) return zeit.date();
    return std::nullopt;
}

// A day as the axis shows it (05.03. / 03-05); a text that is no date stays as it is.
QString achsentag(const QString& tag) {
    const auto datum = iso_tag(tag);
    return datum ? basis::tag_monat_anzeige(*datum) : tag;
}

}  // namespace

PreisindexTrend::PreisindexTrend(const theme::Palette& farben_, QWidget* parent) : Diagramm(farben_, parent) {
    // Without tracking, move events would arrive only while a mouse button is held, and pointing
    // at a dot would show nothing.
    setMouseTracking(true);
    setToolTip(QString());
    setMinimumHeight(190);
}

void PreisindexTrend::setzen(const Indexreihen& neue_reihen) {
    QToolTip::hideText();
    _hover_kennung.reset();
    // The old dots would otherwise still answer the mouse until the next paint.
    _mauspunkte.clear();
    Indexreihen behalten;
    for (const auto& [name, punkte] : neue_reihen) {
        auto stelle = std::find_if(behalten.begin(), behalten.end(), [&](const auto& e) { return e.first == name; });
        // An empty list for a label already kept removes it, and a later list for that label goes
        // to the end: A, B, empty A, A leaves B, A. Colour and legend place follow this order.
        if (stelle != behalten.end()) {
            if (punkte.isEmpty()) behalten.erase(stelle);
            else stelle->second = punkte;
        } else if (!punkte.isEmpty()) {
            behalten.append({name, punkte});
        }
    }
    reihen = behalten;
    aufdecken();
}

void PreisindexTrend::paintEvent(QPaintEvent* /*ereignis*/) {
    _mauspunkte.clear();
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing);
    // setzen keeps no empty series; one put into `reihen` directly draws nothing.
    const bool leer = std::all_of(reihen.begin(), reihen.end(), [](const auto& e) { return e.second.isEmpty(); });
    if (leer) {
        leer_malen(maler, t("Keine Preisdaten im Zeitraum."));
        return;
    }
    // The floor of 10 keeps the plot's width and height positive when the widget is smaller than
    // its margins.
    const int b = std::max(10, width() - LINKS - RECHTS);
    const int h = std::max(10, height() - OBEN - UNTEN);

    // The range always holds 100, with a margin of at least 1 on both sides.
    double tief = 100.0, hoch = 100.0;
    for (const auto& [name, punkte] : reihen)
        for (const Indexpunkt& p : punkte) {
            tief = std::min(tief, p.wert);
            hoch = std::max(hoch, p.wert);
        }
    // Values from 98 to 110 give a margin of 1.8 and a range of 96.2 to 111.8; if every value is
    // 100, the minimum margin gives 99 to 101, so the range is never zero.
    const double rand = std::max(1.0, (hoch - tief) * 0.15);
    tief -= rand;
    hoch += rand;

    // One evenly spaced axis of every day of every series, in text order.
    QStringList tage;
    for (const auto& [name, punkte] : reihen)
        for (const Indexpunkt& p : punkte) tage << p.tag;
    // std::unique removes equal neighbours only, so the days have to be sorted first. For ISO
    // dates text order is also date order.
    std::sort(tage.begin(), tage.end(), [](const QString& a, const QString& c) { return basis::codepunkt_vergleich(a, c) < 0; });
    tage.erase(std::unique(tage.begin(), tage.end()), tage.end());
    std::map<QString, qsizetype> tag_position;
    for (qsizetype i = 0; i < tage.size(); ++i) tag_position.emplace(tage[i], i);
    const qsizetype n = tage.size();
    const double nutzbar = std::max(1.0, b - 2 * PUNKT_RAND);
    // A day's place is its rank, not its distance in time: 1, 2 and 10 March stand at the left
    // end, the middle and the right end. A single day goes to the middle, which also avoids
    // dividing by n - 1 = 0.
    const auto x_fuer = [&](const QString& tag) {
        const auto stelle = tag_position.find(tag);
        const double nr = stelle == tag_position.end() ? 0.0 : static_cast<double>(stelle->second);
        if (n > 1) return LINKS + PUNKT_RAND + nutzbar * nr / static_cast<double>(n - 1);
        return LINKS + PUNKT_RAND + nutzbar / 2;
    };
    // Screen y grows downwards, so the highest value maps to OBEN and the lowest to OBEN + h.
    const auto y_fuer = [&](double v) { return OBEN + h - (v - tief) / std::max(0.001, hoch - tief) * h; };

    QPen gitter(farbe("rand"));
    gitter.setWidth(1);
    // Top, middle and bottom of the range; for 96.2 to 111.8 the labels stand for 111.8, 104 and
    // 96.2, shown without decimals.
    for (int i = 0; i <= 2; ++i) {
        const double y = OBEN + h * i / 2.0;
        maler.setPen(gitter);
        maler.drawLine(QPointF(LINKS, std::trunc(y)), QPointF(LINKS + b, std::trunc(y)));
        maler.setPen(farbe("schrift_zart"));
        maler.drawText(QRectF(0, y - 8, LINKS - 6, 16), Qt::AlignRight,
                       basis::zahl_anzeige(hoch - (hoch - tief) * i / 2.0, 0, false));
    }

    const std::array<QColor, 2> reihenfarben = {farbe("akzent"), farbe("warnung")};
    // The same right edge as the clip rectangle of the lines, so a dot appears when the line
    // reaches its centre.
    const double sichtbar_bis = LINKS + b * _p + 1;
    // Each legend entry gets an equal share of the plot's width, but at least 145 px: two series
    // in 600 px get 300 each.
    const double anteil_breite = std::max(145.0, b / static_cast<double>(std::max<qsizetype>(1, reihen.size())));
    for (qsizetype k = 0; k < reihen.size(); ++k) {
        const auto& [name, punkte] = reihen[k];
        if (punkte.isEmpty()) continue;
        // Two colours take turns, so a third series has the colour of the first.
        const QColor reihenfarbe = reihenfarben[static_cast<size_t>(k % 2)];

        QPainterPath pfad;
        for (qsizetype j = 0; j < punkte.size(); ++j) {
            const QPointF pt(x_fuer(punkte[j].tag), y_fuer(punkte[j].wert));
            if (j == 0) pfad.moveTo(pt);
            else pfad.lineTo(pt);
        }
        QPen stift(reihenfarbe);
        stift.setWidthF(2.2);
        stift.setJoinStyle(Qt::RoundJoin);
        maler.setPen(stift);
        maler.setBrush(Qt::NoBrush);
        maler.setClipRect(QRectF(0, 0, LINKS + b * _p + 1, height()));
        maler.drawPath(pfad);
        // Dots and legend are drawn unclipped: a dot shows whole once reached, and the legend is
        // complete from the first step of the reveal.
        maler.setClipping(false);

        maler.setPen(Qt::NoPen);
        maler.setBrush(reihenfarbe);
        for (const Indexpunkt& p : punkte) {
            const double x = x_fuer(p.tag);
            // A dot not yet revealed is not recorded either, so it cannot be pointed at. The loop
            // goes on rather than stopping, since the points need not be in day order.
            if (x > sichtbar_bis) continue;
            const double y = y_fuer(p.wert);
            maler.drawEllipse(QRectF(x - 3.2, y - 3.2, 6.4, 6.4));
            _mauspunkte.append({x, y, name, p.tag, p.wert, {name, p.tag, p.wert}});
        }

        const double lx = LINKS + k * anteil_breite;
        maler.setPen(stift);
        maler.drawLine(QPointF(std::trunc(lx), 12), QPointF(std::trunc(lx + 22), 12));
        maler.setPen(farbe("schrift_leise"));
        // last() needs a non-empty list, which the check at the top of the loop ensures. The base
        // is 100, so a last value of 103.5 is a change of 3.5 percent.
        const double letzter = punkte.last().wert;
        const QString legende = name + QStringLiteral(" · ") + _zahl(letzter, 2) + QStringLiteral(" (") +
                                _proz(letzter - 100.0) + QStringLiteral(")");
        const double textbreite = std::max(70.0, anteil_breite - 34);
        maler.drawText(QRectF(lx + 28, 3, textbreite, 18), Qt::AlignLeft,
                       maler.fontMetrics().elidedText(legende, Qt::ElideRight, static_cast<int>(std::trunc(textbreite))));
    }

    maler.setPen(farbe("schrift_zart"));
    // tage has at least one entry here, because the case without points has already returned. With
    // a single day both ends show the same date.
    maler.drawText(QRectF(LINKS, OBEN + h + 5, 100, 16), Qt::AlignLeft, achsentag(tage.first()));
    maler.drawText(QRectF(LINKS + b - 100, OBEN + h + 5, 100, 16), Qt::AlignRight, achsentag(tage.last()));
}

void PreisindexTrend::mouseMoveEvent(QMouseEvent* ereignis) {
    const QPointF stelle = ereignis->position();
    double abstand = 0.0;
    const qsizetype i = naechster_punkt(_mauspunkte, stelle, abstand);
    // A negative index means there is no dot to compare with, as before the first paint, so it is
    // tested before _mauspunkte is accessed.
    if (i >= 0 && abstand <= TREFFER_QUADRAT) {
        const Mauspunkt& punkt = _mauspunkte[i];
        const auto datum = iso_tag(punkt.tag);
        const QString tag = datum ? basis::datum_anzeige(*datum) : punkt.tag;
        // Series labels and days come from data: escaped inside the rich text.
        const QString text = QStringLiteral("<b>") + punkt.name.toHtmlEscaped() + QStringLiteral("</b><br>") +
                             tag.toHtmlEscaped() + QStringLiteral("<br>") +
                             t("Index {wert} ({aenderung})",
                               {{u"wert", _zahl(punkt.wert, 2)}, {u"aenderung", _proz(punkt.wert - 100.0)}});
        _hinweis_zeigen(_hover_kennung, punkt.kennung, text, ereignis->globalPosition().toPoint());
        return;
    }
    _hinweis_weg(_hover_kennung);
    Diagramm::mouseMoveEvent(ereignis);
}

void PreisindexTrend::leaveEvent(QEvent* ereignis) {
    QToolTip::hideText();
    _hover_kennung.reset();
    setCursor(Qt::ArrowCursor);
    Diagramm::leaveEvent(ereignis);
}

}  // namespace auswertungen
