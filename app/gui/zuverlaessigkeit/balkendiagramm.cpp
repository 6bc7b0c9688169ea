// The success-quote bar chart.
#include "zuverlaessigkeit/balkendiagramm.h"

#include "basis/zahlen.h"
#include "db/zuverlaessigkeit_quellen.h"
#include "vokabular/vokabular.h"
#include "zuverlaessigkeit/malen.h"

#include <QColor>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>
#include <array>
#include <utility>

namespace zuverlaessigkeit {

namespace {

// Paints one row per retailer: the name right-aligned in a fixed column, a track with up to three
// coloured segments, and the quote behind it. Setting the data stores the leading records, derives
// the neighbour names used for shortening, and adjusts the minimum height. Painting then works out
// row height and bar length from the widget's current size, so a resize needs no stored geometry.
constexpr int NAMENSPALTE = 135;  // where every bar starts
constexpr int NAMENSABSTAND = 10;
constexpr int OBEN = 10;
constexpr int RESERVE_HOEHE = 20;
constexpr int RESERVE_RECHTS = 48;  // quote gap and quote box
constexpr int KUERZESTER_BALKEN = 30;
constexpr int DICKE = 12;
constexpr int QUOTENABSTAND = 6;
constexpr int QUOTENBREITE = 42;
constexpr int LEER_HOEHE = 180;  // room for the note of an empty chart

}  // namespace

Balkendiagramm::Balkendiagramm(const theme::Palette& farben_, QWidget* parent) : QWidget(parent), farben(farben_) {
    // With this policy the size hint, at 30 pixels a row, would be the least height in a layout.
    // The explicit minimum height takes precedence, which lets rows shrink to 20.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    setMinimumHeight(LEER_HOEHE);
}

int Balkendiagramm::hoehe_fuer(std::size_t zeilen, int zeilenhoehe) {
    // The reserve covers the 10 pixels above the first row and 10 below the last: ten rows of 20
    // need 220.
    return RESERVE_HOEHE + static_cast<int>(zeilen) * zeilenhoehe;
}

QSize Balkendiagramm::sizeHint() const {
    return {QWidget::sizeHint().width(), hoehe_fuer(std::max<std::size_t>(daten.size(), 1), 30)};
}

void Balkendiagramm::setzen(const std::vector<db::ZuverlaessigkeitShop>& neu) {
    // Copies the records, so the caller's vector may go away afterwards. The neighbour names below
    // come from these kept rows only.
    daten.assign(neu.begin(), neu.begin() + static_cast<std::ptrdiff_t>(std::min(neu.size(), HOECHSTENS)));
    QStringList namen;
    for (const auto& fach : daten) namen << db::haendler_gezeigt(fach.shop);
    nachbarn = vokabular::haendler_nachbarn(std::move(namen));
    // Every bar at the least row height: the chart grows with its window from there, and a
    // window lower than that scrolls.
    setMinimumHeight(std::max(LEER_HOEHE, hoehe_fuer(daten.size(), 20)));
    // The size hint follows the row count even where the minimum height stays the same: 3 and 5
    // rows both keep 180, but hint at 110 and 170.
    updateGeometry();
    update();
}

QString Balkendiagramm::name_gezeigt(std::size_t zeile, const QFontMetrics& masse) const {
    // The width limit of 125 pixels must match the box the name is painted in. A row out of range
    // throws.
    return vokabular::haendler_gekuerzt(db::haendler_gezeigt(daten.at(zeile).shop), masse, NAMENSPALTE - NAMENSABSTAND, nachbarn);
}

void Balkendiagramm::farben_setzen(const theme::Palette& neue) {
    farben = neue;
    update();
}

int Balkendiagramm::zeilenhoehe(int hoehe, int zeilen) {
    if (zeilen <= 0) return 30;
    // Floor division: a negative share (a widget lower than the reserve) still rounds down.
    const int teil = hoehe - RESERVE_HOEHE;
    // Ten rows at height 260 get 240 / 10 = 24 pixels each. Two rows at height 15 give -3, which
    // the clamp lifts to 20.
    const int boden = teil >= 0 ? teil / zeilen : -((-teil + zeilen - 1) / zeilen);
    return std::clamp(boden, 20, 30);
}

int Balkendiagramm::balkenlaenge(int breite) {
    // Width 600 leaves 417 for the bar; width 200 would leave 17 and gets 30.
    return std::max(KUERZESTER_BALKEN, breite - NAMENSPALTE - RESERVE_RECHTS);
}

QString Balkendiagramm::quotentext(double quote) { return basis::zahl_anzeige(quote, 0, false) + u'%'; }

void Balkendiagramm::paintEvent(QPaintEvent*) {
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing, true);
    if (leer_malen(maler, *this, farben, daten.empty())) return;
    const int zh = zeilenhoehe(height(), static_cast<int>(daten.size()));
    const int laenge = balkenlaenge(width());
    for (std::size_t i = 0; i < daten.size(); ++i) {
        const auto& fach = daten[i];
        const int y = OBEN + static_cast<int>(i) * zh;
        const double mitte = y + zh / 2.0;

        maler.setPen(farbe(farben, "schrift_leise"));
        // Right-aligned, a name wider than its box would lose its start at the widget's edge.
        const QString name = name_gezeigt(i, maler.fontMetrics());
        maler.drawText(QRect(0, y, NAMENSPALTE - NAMENSABSTAND, zh), Qt::AlignRight | Qt::AlignVCenter, name);

        maler.setPen(Qt::NoPen);
        maler.setBrush(farbe(farben, "flaeche_alt"));
        // The full-length track comes first; where the three counts add up to less than the total,
        // its end stays visible.
        maler.drawRoundedRect(QRectF(NAMENSPALTE, mitte - DICKE / 2.0, laenge, DICKE), 4, 4);

        double x = NAMENSPALTE;
        // At least 1, so a record without readings does not divide by zero.
        const double teiler = static_cast<double>(std::max<qint64>(1, fach.gesamt));
        const std::array<std::pair<qint64, const char*>, 3> teile = {
            {{fach.ok, "gut"}, {fach.auffaellig, "warnung"}, {fach.fehler, "fehler"}}};
        for (const auto& [anzahl, rolle] : teile) {
            // For a bar of 400 and 20 readings split 15, 3 and 2, the segments are 300, 60 and 40
            // long and start at 135, 435 and 495.
            const double stueck = laenge * static_cast<double>(anzahl) / teiler;
            if (stueck <= 0) continue;
            maler.fillRect(QRectF(x, mitte - DICKE / 2.0, stueck, DICKE), farbe(farben, rolle));
            x += stueck;
        }

        // The track switched the pen off; text needs one again.
        maler.setPen(farbe(farben, "schrift"));
        // Placed after the whole track, not after the last segment, so the quotes line up in a
        // column.
        maler.drawText(QRect(NAMENSPALTE + laenge + QUOTENABSTAND, y, QUOTENBREITE, zh),
                       Qt::AlignLeft | Qt::AlignVCenter, quotentext(fach.quote));
    }
}

}  // namespace zuverlaessigkeit
