#pragma once
// The Excel import template: an empty workbook whose heading row carries exactly the headings
// the column recognition maps, with drop-down lists and number formats on the coded columns,
// and a short guide on a second sheet. It is always German, whatever the interface language:
// its headings are what the import reads back.

#include "basis/mappe.h"

#include <QString>

#include <optional>

namespace importieren {

// The name the save dialog suggests (in the user's home folder).
inline constexpr const char* VORLAGE_DATEINAME = "Kelvaro_Importvorlage.xlsx";

// Sheets "Artikel" (heading row A1:T1, widths, frozen first row, filter, validations on rows
// 2 to 1001, column number formats) and "Hinweise" into an empty workbook.
void vorlage_aufbauen(basis::Arbeitsmappe& mappe);

// Writes the template to `pfad`, replacing a file there (through a temporary name, so a
// failure leaves the old file). The operating system's error text when it failed.
std::optional<QString> vorlage_schreiben(const QString& pfad);

// The path a save dialog's answer is written to: ".xlsx" appended unless the name already
// ends in it in any letter case ("liste.XLSX" stays, "liste.xls" becomes "liste.xls.xlsx").
// The empty answer (cancelled) stays empty.
QString vorlage_pfad(const QString& gewaehlt);

}  // namespace importieren
