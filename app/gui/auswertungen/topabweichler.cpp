/*
 * Draws one row per article with its name, a bar to the left or right of a zero line and the
 * deviation as text. _spalten computes the row height and the three column widths from the current
 * size, font and data; painting, wertfeld and the tool tip all take their geometry from it, so
 * they agree without stored state. setzen keeps the first HOECHSTENS rows in the order given and
 * starts the reveal, which lengthens the bars through _p.
 */
#include "auswertungen/topabweichler.h"

#include "auswertungen/zahltexte.h"
#include "sprache/sprache.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

using sprache::t;

namespace auswertungen {

namespace {

constexpr int NAMENSPALTE = 172;
constexpr int OBEN = 6;
// 5 px gap and the value column right of the bar area: 73 px, or what its widest text needs
// ("↑ +1717,4 %" in a large font).
constexpr int LUECKE = 5;
constexpr int WERTSPALTE = 73;
// The bar area's least width; a narrower card takes the rest from the names.
constexpr int BALKEN_MINDESTENS = 40;

// A row without a value counts as 0, so it is drawn and labelled like one exactly at the market.
double abweichung(const Abweichungszeile& zeile) { return zeile.abstand_prozent.value_or(0.0); }

}  // namespace

TopAbweichler::TopAbweichler(const theme::Palette& farben_, QWidget* parent) : Diagramm(farben_, parent) {
    setMinimumHeight(58);
}

void TopAbweichler::setzen(const QList<Abweichungszeile>& neue_daten) {
    daten = neue_daten.mid(0, HOECHSTENS);
    // The preferred height depends on the number of rows, so the layout has to ask for it again.
    updateGeometry();
    aufdecken();
}

QSize TopAbweichler::sizeHint() const {
    // Counts at least one row, which leaves room for the message shown when there is no data.
    return QSize(460, 8 + static_cast<int>(std::max<qsizetype>(1, daten.size())) * _ZH + 6);
}

TopAbweichler::Spalten TopAbweichler::_spalten() const {
    Spalten s;
    const int n = static_cast<int>(std::max<qsizetype>(1, daten.size()));
    // Rows share the height but stay between 20 and 30 px: 5 rows in 132 px get 24 each. n is at
    // least 1, so empty data does not divide by zero.
    s.zeile_h = std::max(20, std::min(30, (height() - 12) / n));
    s.wert = WERTSPALTE;
    const QFontMetrics metrik = fontMetrics();
    for (const Abweichungszeile& z : daten)
        s.wert = std::max(s.wert, metrik.horizontalAdvance(_abweichungsmarke(abweichung(z))) + 2);
    // With a 73 px value column, 78 px are taken on the right. A width of 400 then gives 172 for
    // the names and 150 for the bars; a width of 200 gives 82 and 40.
    const int rechts = LUECKE + s.wert;
    // On a narrow card the bars give way first, down to their least width, then the names:
    // the values stay whole, and a cut name shows whole as tool tip.
    s.name = std::clamp(width() - rechts - BALKEN_MINDESTENS, 0, NAMENSPALTE);
    s.balken = std::max(BALKEN_MINDESTENS, width() - s.name - rechts);
    return s;
}

QString TopAbweichler::_name(int zeile) const {
    const QString& name = daten[zeile].bezeichnung;
    return name.isEmpty() ? QStringLiteral("—") : name;
}

QString TopAbweichler::_gezeigter_name(int zeile, const Spalten& spalten) const {
    // Cut 1 px narrower than the box paintEvent draws into. event() compares this result with the
    // full name to learn whether it was shortened, so both have to use this method.
    return fontMetrics().elidedText(_name(zeile), Qt::ElideRight, std::max(0, spalten.name - 10));
}

bool TopAbweichler::event(QEvent* ereignis) {
    if (ereignis->type() != QEvent::ToolTip) return Diagramm::event(ereignis);
    const auto* hilfe = static_cast<QHelpEvent*>(ereignis);
    const Spalten s = _spalten();
    const int zeile = s.zeile_h > 0 ? (hilfe->pos().y() - OBEN) / s.zeile_h : -1;
    // The test against OBEN is needed besides the row number: integer division rounds towards
    // zero, so a position just above the first row would also give row 0.
    const bool auf_name = hilfe->pos().x() < s.name && hilfe->pos().y() >= OBEN && zeile < daten.size();
    // auf_name comes first because it guarantees a valid row for the two name lookups. The
    // rectangle passed to showText makes the tip vanish once the mouse leaves that name cell.
    if (auf_name && _gezeigter_name(zeile, s) != _name(zeile)) {
        QToolTip::showText(hilfe->globalPos(), _name(zeile), this, QRect(0, OBEN + zeile * s.zeile_h, s.name, s.zeile_h));
    } else {
        QToolTip::hideText();
        // An ignored tool tip event goes on to the parent widget, which may have a tip of its own.
        ereignis->ignore();
    }
    return true;
}

QRectF TopAbweichler::wertfeld(int zeile) const {
    const Spalten s = _spalten();
    return QRectF(s.name + s.balken + LUECKE, OBEN + zeile * s.zeile_h, s.wert, s.zeile_h);
}

void TopAbweichler::paintEvent(QPaintEvent* /*ereignis*/) {
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing);
    if (daten.isEmpty()) {
        leer_malen(maler, t("Keine vergleichbaren Artikel im Filter."));
        return;
    }
    const int n = static_cast<int>(daten.size());
    const Spalten spalten = _spalten();
    const int zeile_h = spalten.zeile_h;
    const int namensspalte = spalten.name;
    const int balkenbreite = spalten.balken;
    const double null_x = namensspalte + balkenbreite / 2.0;
    // The scale is at least 5, so small deviations keep short bars instead of filling the width,
    // and the division by it below cannot be by zero.
    double skala = 5.0;
    for (const Abweichungszeile& z : daten) skala = std::max(skala, std::fabs(abweichung(z)));

    QPen nulllinie(farbe("rand_stark"));
    nulllinie.setWidth(1);
    maler.setPen(nulllinie);
    maler.drawLine(QPointF(std::trunc(null_x), 4), QPointF(std::trunc(null_x), height() - 4));

    for (int i = 0; i < n; ++i) {
        const Abweichungszeile& zeile = daten[i];
        const double y = OBEN + i * zeile_h;
        const double a = abweichung(zeile);

        maler.setPen(farbe("schrift_leise"));
        maler.drawText(QRectF(0, y, namensspalte - 9, zeile_h), Qt::AlignRight | Qt::AlignVCenter,
                       _gezeigter_name(i, spalten));

        // The largest bar ends 5 px before the edge of its half. With a bar area of 150 px, a
        // scale of 10 and a = -5, the full length is 0.5 * 70 = 35 px, drawn to the left of the
        // zero line.
        const double laenge = std::fabs(a) / skala * (balkenbreite / 2.0 - 5) * _p;
        const double links = a < 0 ? null_x - laenge : null_x;
        // Exactly -2 and 2 still count as the middle band.
        const char* rolle = a < -2 ? "gut" : a > 2 ? "fehler" : "warnung";
        maler.setPen(Qt::NoPen);
        maler.setBrush(farbe(rolle));
        // The least width of 2 px keeps a mark visible for a deviation of 0 and at the start of
        // the reveal.
        maler.drawRoundedRect(QRectF(links, y + zeile_h / 2.0 - 6, std::max(2.0, laenge), 12), 3, 3);

        maler.setPen(farbe("schrift"));
        maler.drawText(wertfeld(i), Qt::AlignLeft | Qt::AlignVCenter, _abweichungsmarke(a));
    }
}

}  // namespace auswertungen
