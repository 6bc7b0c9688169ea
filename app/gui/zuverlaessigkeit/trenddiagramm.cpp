// The success-quote trend chart.
#include "zuverlaessigkeit/trenddiagramm.h"

#include "basis/anzeige.h"
#include "sprache/sprache.h"
#include "zuverlaessigkeit/malen.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPen>
#include <QToolTip>

#include <algorithm>

using sprache::t;

namespace zuverlaessigkeit {

namespace {

// Margins around the plot in pixels. The left one holds the scale labels and the bottom one the
// dates. A widget of 400 by 180 leaves a plot of 348 by 138.
constexpr int LINKS = 38;
constexpr int RECHTS = 14;
constexpr int OBEN = 14;
constexpr int UNTEN = 28;
// Insets the points from the plot's edges, so that a dot of radius 3 at 0 or 100 % stays inside
// the plot.
constexpr double PUNKT_RAND = 4.0;
// Compared with squared distances, which spares the square root: a cursor 6 pixels across and 8
// down gives 36 + 64 = 100 and still hits.
constexpr double TREFFER_QUADRAT = 100.0;  // 10 pixels, squared
constexpr int BESCHRIFTUNG_HOEHE = 18;

}  // namespace

Trenddiagramm::Trenddiagramm(const theme::Palette& farben_, QWidget* parent) : QWidget(parent), farben(farben_) {
    // Without tracking, move events arrive only while a mouse button is held, and hovering would
    // show nothing.
    setMouseTracking(true);
    // Every tip comes from the hover handling.
    setToolTip(QString());
    setMinimumHeight(180);
}

// update() only schedules a paint. Until it runs, a mouse move could still hit points of the old
// data, so points and hover state are dropped right away.
void Trenddiagramm::setzen(const std::vector<db::ZuverlaessigkeitTag>& neu) {
    QToolTip::hideText();
    _hover_kennung.reset();
    _punkte.clear();
    daten = neu;
    update();
}

void Trenddiagramm::farben_setzen(const theme::Palette& neue) {
    farben = neue;
    update();
}

QString Trenddiagramm::tiptext(const QString& tag, double quote) {
    // The day comes from the stored history: escaped inside the rich text.
    return QStringLiteral("<b>") + basis::gespeichertes_datum_text(tag).toHtmlEscaped() + QStringLiteral("</b><br>") +
           t("Erfolgsquote") + QStringLiteral(": ") + basis::prozent_anzeige(quote, 1);
}

// Rebuilds _punkte on each paint, so the hover works with the geometry last drawn. Clearing comes
// before the empty-state return, so a chart without data has nothing to hit.
void Trenddiagramm::paintEvent(QPaintEvent*) {
    _punkte.clear();
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing, true);
    if (leer_malen(maler, *this, farben, daten.empty())) return;
    const int breite = std::max(10, width() - LINKS - RECHTS);
    const int hoehe = std::max(10, height() - OBEN - UNTEN);

    const QColor rand = farbe(farben, "rand");
    const QColor zart = farbe(farben, "schrift_zart");
    // The labels end 5 pixels left of the plot; in a larger font "100 %" would lose its first
    // digit at the widget's edge, so they get a smaller size where they need one.
    const QFont schrift = maler.font();
    QFont skalenschrift = schrift;
    const QString breitester = basis::prozent_anzeige(100, 0);
    // Shrinks in half-point steps until the widest label fits into 33 pixels or the size reaches 6
    // points. A font sized in pixels reports -1 as its point size, so the loop leaves it alone.
    while (QFontMetrics(skalenschrift).horizontalAdvance(breitester) > LINKS - 5 &&
           skalenschrift.pointSizeF() > 6)
        skalenschrift.setPointSizeF(skalenschrift.pointSizeF() - 0.5);
    maler.setFont(skalenschrift);
    maler.setPen(QPen(rand, 1));
    // Screen y grows downwards, hence 100 - wert. With a plot height of 138 the lines for 100, 50
    // and 0 lie at 14, 83 and 152. The pen switches to the text colour for each label and back for
    // the next line.
    for (const int wert : {0, 50, 100}) {
        const double y = OBEN + hoehe * (100 - wert) / 100.0;
        const int yi = static_cast<int>(y);
        maler.drawLine(LINKS, yi, LINKS + breite, yi);
        maler.setPen(QPen(zart, 1));
        maler.drawText(QRectF(0, y - 9, LINKS - 5, BESCHRIFTUNG_HOEHE), Qt::AlignRight | Qt::AlignVCenter,
                       basis::prozent_anzeige(wert, 0));
        maler.setPen(QPen(rand, 1));
    }
    maler.setFont(schrift);

    const double nutzbare_breite = std::max(1.0, breite - 2 * PUNKT_RAND);
    const double nutzbare_hoehe = std::max(1.0, hoehe - 2 * PUNKT_RAND);
    // A single day would otherwise divide by zero; with 1 it lands at the left end. Three days in
    // a plot 348 wide have 340 usable pixels and land at x = 42, 212 and 382.
    const int nenner = std::max(1, static_cast<int>(daten.size()) - 1);
    _punkte.reserve(daten.size());
    for (std::size_t nr = 0; nr < daten.size(); ++nr) {
        const auto& tag = daten[nr];
        Punkt p;
        p.x = LINKS + PUNKT_RAND + nutzbare_breite * static_cast<double>(nr) / nenner;
        // For a quote of 75 and a plot height of 138, this gives 14 + 4 + 130 * 25 / 100 = 50.5.
        p.y = OBEN + PUNKT_RAND + nutzbare_hoehe * (100 - tag.quote) / 100.0;
        p.tag = tag.tag;
        p.quote = tag.quote;
        p.kennung = Kennung(static_cast<int>(nr), tag.tag, tag.quote);
        _punkte.push_back(std::move(p));
    }

    const QColor akzent = farbe(farben, "akzent");
    maler.setPen(QPen(akzent, 2, Qt::SolidLine));
    for (std::size_t i = 1; i < _punkte.size(); ++i)
        maler.drawLine(QPointF(_punkte[i - 1].x, _punkte[i - 1].y), QPointF(_punkte[i].x, _punkte[i].y));
    maler.setPen(Qt::NoPen);
    maler.setBrush(akzent);
    for (const Punkt& p : _punkte) maler.drawEllipse(QPointF(p.x, p.y), 3, 3);

    // The dots were drawn without a pen, and text needs one, so it is set again before the dates.
    maler.setPen(zart);
    const double halb = breite / 2.0;
    const double unter = OBEN + hoehe + 5;
    maler.drawText(QRectF(LINKS, unter, halb, BESCHRIFTUNG_HOEHE), Qt::AlignLeft,
                   basis::gespeichertes_datum_text(daten.front().tag));
    maler.drawText(QRectF(LINKS + halb, unter, halb, BESCHRIFTUNG_HOEHE), Qt::AlignRight,
                   basis::gespeichertes_datum_text(daten.back().tag));
}

// Searches all points of the last paint for the nearest one and shows its tip if it is close
// enough.
void Trenddiagramm::mouseMoveEvent(QMouseEvent* ereignis) {
    const QPointF ort = ereignis->position();
    const Punkt* naechster = nullptr;
    double bester = 0;
    for (const Punkt& p : _punkte) {
        const double d = (p.x - ort.x()) * (p.x - ort.x()) + (p.y - ort.y()) * (p.y - ort.y());
        // Strictly less: among equal distances the earlier day wins.
        if (!naechster || d < bester) {
            naechster = &p;
            bester = d;
        }
    }
    if (naechster && bester <= TREFFER_QUADRAT) {
        // Shows the tip only for a new point or after it has vanished; otherwise each small
        // movement over the same point would place it again.
        if (_hover_kennung != naechster->kennung || !QToolTip::isVisible()) {
            _hover_kennung = naechster->kennung;
            QToolTip::showText(ereignis->globalPosition().toPoint(), tiptext(naechster->tag, naechster->quote), this);
        }
        setCursor(Qt::PointingHandCursor);
        return;
    }
    // Hides a tip only if this chart recorded one, so moves over empty space do not repeatedly
    // close tooltips.
    if (_hover_kennung) {
        QToolTip::hideText();
        _hover_kennung.reset();
    }
    setCursor(Qt::ArrowCursor);
    QWidget::mouseMoveEvent(ereignis);
}

// Once the cursor is outside, no move event arrives to end the hover, so it is ended here.
void Trenddiagramm::leaveEvent(QEvent* ereignis) {
    QToolTip::hideText();
    _hover_kennung.reset();
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(ereignis);
}

}  // namespace zuverlaessigkeit
