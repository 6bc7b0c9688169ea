#pragma once
// The export files: the full data sheet as CSV and as a workbook (with the sheet of changed
// rows and the evaluation sheet), the machine-readable CSV, the list as shown as CSV and as
// a workbook, the automatic export after runs and the change lines of a run's end.
//
// Every writer gathers all its data before it touches the target and writes through a
// temporary name (basis::csv_schreiben, basis::Arbeitsmappe), so a failed read or write
// leaves an existing file as it was. A writer returns the operating system's error text
// when the file could not be written (the caller reports it with the target), else nullopt;
// errors of the store reach the caller as exceptions.

#include "basis/mappe.h"
#include "exporte/exportdaten.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace db {
class Datenbank;
}

namespace exporte {

// The field separator of the list and full-data CSV files: setting `csv_trenner`, ";" when
// it is unset or empty (only its first character counts).
QChar csv_trenner(db::Datenbank& datenbank);

// The proposed file name of an export: "kelvaro_" + "%Y-%m-%d_%H%M" of `zeit` + "." + `endung`.
QString standard_dateiname(const QString& endung, const QDateTime& zeit);

// The machine-readable number: four decimals with a point, trailing zeros and point dropped
// ("2", "2.5", "0.1235", "-0"); the empty text for NULL, an empty text and anything that does
// not read as a number (a decimal comma does not).
QString zahl(const db::Wert& wert);

// A full-data CSV cell: a float as a German amount (format_de), a whole number in digits, a
// text as it is, NULL empty.
QString csv_zelle(const Zelle& wert);

// The full data sheet as CSV (UTF-8 with mark, separator `csv_trenner`); only the rows marked
// changed with `nur_geaendert`.
std::optional<QString> csv_schreiben(db::Datenbank& datenbank, const QString& ziel, bool nur_geaendert = false);
std::optional<QString> csv_schreiben(db::Datenbank& datenbank, const Grundlage& grundlage, const QString& ziel,
                                     bool nur_geaendert = false);
std::optional<QString> csv_schreiben(db::Datenbank& datenbank, const Exportdaten& daten, const QString& ziel,
                                     bool nur_geaendert = false);

// Header vokabular::MASCHINEN_SPALTEN(), one line per source.
std::optional<QString> maschinen_csv_schreiben(db::Datenbank& datenbank, const QString& ziel);
std::optional<QString> maschinen_csv_schreiben(db::Datenbank& datenbank, const Grundlage& grundlage,
                                               const QString& ziel);

// The full-data workbook: the data sheet (titled with the product name), "Änderungen" when
// rows are marked changed, and the evaluation sheet.
std::optional<QString> xlsx_schreiben(db::Datenbank& datenbank, const QString& ziel);
std::optional<QString> xlsx_schreiben(db::Datenbank& datenbank, const Grundlage& grundlage, const QString& ziel);
// With the rows already built from `grundlage` (the files of one export share them).
std::optional<QString> xlsx_schreiben(const Grundlage& grundlage, const Exportdaten& daten, const QString& ziel);
// The workbook itself (for writers that want its bytes).
void xlsx_fuellen(db::Datenbank& datenbank, const Grundlage& grundlage, basis::Arbeitsmappe& mappe);
void xlsx_fuellen(const Grundlage& grundlage, const Exportdaten& daten, basis::Arbeitsmappe& mappe);

// The header look of the full-data sheets, handed to the evaluation sheet.
basis::Zellformat kopf_fuellung_und_schrift();
// Appends the evaluation sheet ("Auswertung") over the groups and sources of `grundlage`;
// `kopf` is the fill and font of its table heads. Errors pass to the caller; the sheet then
// holds what was written before.
void excel_auswertung(basis::Arbeitsmappe& mappe, const Grundlage& grundlage, const basis::Zellformat& kopf);

// The list as shown: a cell is a text, or a number when numbers were asked for.
using Listenzelle = std::variant<QString, double>;
struct Listenstand {
    QStringList kopf;
    std::vector<std::vector<Listenzelle>> zeilen;
};
// As CSV with `trenner` (UTF-8 with mark); number cells, if any, in their shortest text.
std::optional<QString> liste_csv_schreiben(const Listenstand& liste, QChar trenner, const QString& ziel);
// As a one-sheet workbook titled with the product name.
std::optional<QString> liste_xlsx_schreiben(const Listenstand& liste, const QString& ziel);

// The change lines for a run's end: one per source marked changed with both prices, the
// largest relative change first, at most `hoechstens`, then "… und N weitere"; amounts,
// percentages and the closing line in the interface language, as the tray shows them.
QStringList aenderungsbericht(db::Datenbank& datenbank, int hoechstens = 8);

// The automatic export after a run into the folder of `auto_export_ordner`. `schreibfehler`
// gets every target (folder or file) that could not be written with the operating system's
// text. The paths written, in the order workbook, CSV, machine-readable CSV, changes CSV.
using Schreibfehler = std::function<void(const QString& ziel, const QString& fehler)>;
QStringList automatischer_export(db::Datenbank& datenbank, const Schreibfehler& schreibfehler);

}  // namespace exporte
