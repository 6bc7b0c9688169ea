/*
 * Paints one row per area: shortened name, bar to the left or right of a shared centre line, and
 * the signed value. setzen() stores the records and reserves enough height; the next paint derives
 * row height, name column, bar width and scale afresh from the current size, font and rows.
 * Nothing of that geometry is cached, so changing the rows or the palette only needs a repaint
 * request.
 */
#include "marktposition/bereichsdiagramm.h"

#include "basis/zahlen.h"
#include "sprache/sprache.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>

using sprache::t;

namespace marktposition {

namespace {

// Between a name and the bar area.
constexpr int NAMENABSTAND = 9;
// Space above the first row. zeilenhoehe() subtracts 20, which leaves the same 10 px below the
// last row.
constexpr int OBEN = 10;
// Wide enough for "-100,0 %" with its no-break space.
constexpr int WERTSPALTE = 66;

// A role for which the given palette has no text is looked up in the application's current
// palette.
QColor farbe(const theme::Palette& farben, const char* rolle) {
    const QString text = theme::farbtext(farben, rolle);
    return text.isEmpty() ? QColor(theme::farbtext(theme::aktuelle_palette(), rolle)) : QColor(text);
}

// A missing distance counts as 0, so it never widens the scale and its row still gets a bar stub.
double wert_von(const db::MarktpositionBereich& b) { return b.abstand_prozent.value_or(0.0); }

}  // namespace

Bereichsdiagramm::Bereichsdiagramm(const theme::Palette& farben_, QWidget* parent)
    : QWidget(parent), farben(farben_) {
    setMinimumHeight(170);
}

void Bereichsdiagramm::setzen(const std::vector<db::MarktpositionBereich>& neu) {
    // With twelve rows the minimum height becomes 20 + 20 * 12 = 260; up to seven rows stay at
    // 170.
    daten.assign(neu.begin(), neu.begin() + static_cast<std::ptrdiff_t>(std::min(neu.size(), HOECHSTENS)));
    // 170 px alone would hide every row from the ninth on at the smallest row height.
    setMinimumHeight(std::max(170, 20 + 20 * static_cast<int>(daten.size())));
    update();
}

void Bereichsdiagramm::farben_setzen(const theme::Palette& neue) {
    farben = neue;
    update();
}

int Bereichsdiagramm::zeilenhoehe(int hoehe, int zeilen) {
    if (zeilen <= 0) return 30;
    // Height 170 with 7 rows gives 150 / 7, floored to 21; with 5 rows it gives 30. Rounding down
    // keeps the rows within the height. The early return above avoids dividing by zero.
    const int boden = static_cast<int>(std::floor(static_cast<double>(hoehe - 20) / zeilen));
    return std::clamp(boden, 20, 30);
}

// Width 600 beside a 130 px name column leaves 404. The floor of 40 keeps half the bar area larger
// than the 5 px margin taken off in paintEvent().
int Bereichsdiagramm::balkenbreite(int breite, int namen) { return std::max(40, breite - namen - WERTSPALTE); }

int Bereichsdiagramm::namenspalte(const QFontMetrics& masse) const {
    int noetig = 0;
    for (const auto& b : daten) noetig = std::max(noetig, masse.horizontalAdvance(name_kuerzen(b.bereich)) + NAMENABSTAND + 2);
    // The 130 px floor is applied last and wins over the third: at width 300 the third is 100, yet
    // the column stays 130.
    return std::max(NAMENSPALTE, std::min(noetig, width() / 3));
}

double Bereichsdiagramm::skala() const {
    // Starting at 10 avoids a division by zero when all distances are 0 and keeps small ones
    // looking small: a largest value of 4 fills 40 % of its half.
    double groesster = 10.0;
    for (const auto& b : daten) groesster = std::max(groesster, std::fabs(wert_von(b)));
    return groesster;
}

QString Bereichsdiagramm::werttext(std::optional<double> wert) {
    // Negative zero also compares equal to 0.0 and is replaced, so it cannot bring in a minus
    // sign.
    const double w = (!wert || *wert == 0.0) ? 0.0 : *wert;
    return basis::prozent_mit_vorzeichen(w, 1);
}

QString Bereichsdiagramm::name_kuerzen(const QString& name) {
    // A name of 18 characters stays whole; one of 19 becomes 16 plus the ellipsis.
    if (name.size() <= 18) return name;
    return name.left(16) + QChar(0x2026);
}

const char* Bereichsdiagramm::rolle(double wert) {
    if (wert < -2) return "gut";
    if (wert > 2) return "fehler";
    return "warnung";
}

void Bereichsdiagramm::paintEvent(QPaintEvent*) {
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing, true);
    if (daten.empty()) {
        maler.setPen(farbe(farben, "schrift_zart"));
        maler.drawText(rect(), Qt::AlignCenter, t("Noch keine vergleichbaren Artikel vorhanden."));
        return;
    }
    const int zeilen = static_cast<int>(daten.size());
    const int zh = zeilenhoehe(height(), zeilen);
    const QFontMetrics masse(font());
    const int namen = namenspalte(masse);
    const int bb = balkenbreite(width(), namen);
    const double mitte = namen + bb / 2.0;
    const double halb = skala();

    maler.setPen(QPen(farbe(farben, "rand_stark"), 1));
    const int c = static_cast<int>(mitte);
    maler.drawLine(c, 4, c, height() - 4);

    for (int i = 0; i < zeilen; ++i) {
        const auto& b = daten[static_cast<std::size_t>(i)];
        const int y = OBEN + i * zh;
        const double wert = wert_von(b);

        maler.setPen(farbe(farben, "schrift_leise"));
        maler.drawText(QRect(0, y, namen - NAMENABSTAND, zh), Qt::AlignRight | Qt::AlignVCenter,
                       masse.elidedText(name_kuerzen(b.bereich), Qt::ElideRight, namen - NAMENABSTAND));

        // The longest bar ends 5 px short of the bar area. With bb 404, scale 10 and value -5 the
        // length is 0.5 * 197 = 98.5, so the bar starts at 332 - 98.5 = 233.5.
        const double laenge = std::fabs(wert) / halb * (bb / 2.0 - 5);
        const double links = wert < 0 ? mitte - laenge : mitte;
        maler.setPen(Qt::NoPen);
        maler.setBrush(farbe(farben, rolle(wert)));
        // At least 2 px wide, so a value of 0 stays visible as a stub at the centre line.
        maler.drawRoundedRect(QRectF(links, y + zh / 2.0 - 6, std::max(2.0, laenge), 12), 3, 3);

        // The bar was filled without an outline, so the pen has to be set again before the text.
        maler.setPen(farbe(farben, "schrift"));
        maler.drawText(QRect(namen + bb + 5, y, WERTSPALTE - 5, zh), Qt::AlignLeft | Qt::AlignVCenter,
                       werttext(b.abstand_prozent));
    }
}

}  // namespace marktposition
