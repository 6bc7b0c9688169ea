#pragma once
// How both readers build their table within the caps of Lesegrenzen: rows in ascending
// order, cells by column. A row ends at its last cell that has a value, cells beyond the
// heading row's last value are not kept, and a cap that is passed refuses the file with a
// message that names the row and the cap. Control characters of a text (tabs and line breaks
// aside) are dropped. Used by the readers only.

#include "importieren/leser.h"
#include "importieren/zellen.h"

namespace importieren {

class Tabellenbau {
public:
    // `fuellung` stands in the empty places before a value: the empty cell of a workbook,
    // the empty text of a text file.
    Tabellenbau(const Lesegrenzen& grenzen, Zellwert fuellung);

    // Starts row `nummer` (1-based, above every earlier row); rows left out are empty rows.
    void zeile(qint64 nummer);
    // A cell of the current row at 1-based column `spalte`. An empty cell or the empty text
    // only holds a place when a value follows it.
    void zelle(qint64 spalte, Zellwert wert);
    Tabelle fertig();

    // The refusal of a file beyond the text cap (basis::Eingabefehler); `zeile` 0 names no row.
    [[noreturn]] static void text_zu_lang(qint64 zeile, qint64 grenze);

private:
    Lesegrenzen grenzen_;
    Zellwert fuellung_;
    std::vector<Zeile> zeilen_;
    qint64 aktuell_ = 0;
    qint64 text_ = 0;
    qint64 zellen_ = 0;
    bool jenseits_ = false;
};

}  // namespace importieren
