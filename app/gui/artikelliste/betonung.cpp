// Cell emphasis of the one-row-per-source view.
#include "artikelliste/betonung.h"

#include "artikelliste/artikelliste.h"
#include "tabellen/zoomtabelle.h"
#include "vokabular/vokabular.h"

#include <QColor>
#include <QTableWidgetItem>

namespace artikelliste {

using namespace vokabular;
using namespace tabellen;

// An empty text for the role gives nullopt rather than a brush, so `anwenden` later leaves the
// cell's foreground as it was.
std::optional<QBrush> pinsel(const theme::Palette& farben, const char* rolle) {
    const QString text = farbtext(farben, rolle);
    if (text.isEmpty()) return std::nullopt;
    return QBrush(QColor(text));
}

// Writes only the members that are set; an empty one keeps what the cell already had, so this does
// not reset an earlier emphasis.
void Betonung::anwenden(QTableWidgetItem& zelle) const {
    if (schrift) zelle.setFont(*schrift);
    if (ausrichtung) zelle.setTextAlignment(*ausrichtung);
    if (farbe) zelle.setForeground(*farbe);
}

Betonung betonung_fuer(int spalte, const QFont& tabellenschrift, const theme::Palette& farben) {
    Betonung b;
    QFont schrift = tabellenschrift;
    switch (spalte) {
    case SPALTE_PREIS:
        // Bold and one point larger: a table font of 9 pt gives a price in 10 pt.
        schrift.setBold(true);
        // A font sized in pixels keeps its size.
        if (schrift.pointSizeF() > 0) schrift.setPointSizeF(schrift.pointSizeF() + 1.0);
        _ziffern_gleich_breit(schrift);
        b.schrift = schrift;
        b.ausrichtung = Qt::AlignRight | Qt::AlignVCenter;
        break;
    case SPALTE_AENDERUNG:
        _ziffern_gleich_breit(schrift);
        b.schrift = schrift;
        b.ausrichtung = Qt::AlignRight | Qt::AlignVCenter;
        break;
    // `_untergrenzen` measures the longest numbers in the font chosen here, so a change to it also
    // moves that column's lower bound.
    case SPALTE_NUMMER:
        schrift.setFamily(QStringLiteral("Consolas"));
        b.schrift = schrift;
        b.farbe = pinsel(farben, "schrift_leise");
        break;
    case SPALTE_SHOP:
    case SPALTE_PROFIL:
    case SPALTE_BEREICH: b.farbe = pinsel(farben, "schrift_leise"); break;
    case SPALTE_WAEHRUNG:
    case SPALTE_FELDER:
    case SPALTE_ZEIT:
    case SPALTE_ADRESSE: b.farbe = pinsel(farben, "schrift_zart"); break;
    // Other columns get an empty emphasis, which changes nothing when applied.
    default: break;
    }
    return b;
}

// Builds the emphasis anew for a single cell, from the font the table has at the time of the call.
void Artikelliste::_zelle_betonen(QTableWidgetItem* zelle, int spalte) const {
    if (!zelle || !tabelle_) return;
    betonung_fuer(spalte, tabelle_->font(), *farben_).anwenden(*zelle);
}

}  // namespace artikelliste
