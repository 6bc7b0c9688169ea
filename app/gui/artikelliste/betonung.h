#pragma once
// The emphasis of a cell of the one-row-per-source view by its column: font, alignment and
// text colour. A fill builds the emphasis of every column once and applies it to each cell,
// so all cells of a column share one font and one brush.

#include "theme/farben.h"

#include <QBrush>
#include <QFont>
#include <QTableWidgetItem>

#include <optional>

namespace artikelliste {

struct Betonung {
    std::optional<QFont> schrift;
    std::optional<Qt::Alignment> ausrichtung;
    std::optional<QBrush> farbe;

    void anwenden(QTableWidgetItem& zelle) const;
};

// The emphasis of column `spalte`, from the table's font `tabellenschrift` and the palette.
Betonung betonung_fuer(int spalte, const QFont& tabellenschrift, const theme::Palette& farben);

using theme::farbtext;
// The brush of a palette role; none when the palette lacks it.
std::optional<QBrush> pinsel(const theme::Palette& farben, const char* rolle);

}  // namespace artikelliste
