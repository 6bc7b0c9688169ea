#pragma once
// What an import file holds: rows of cell values. A workbook cell keeps the kind it was
// stored as (text, whole or decimal number, truth value, date and time, an error as its
// text); a delimited text file gives texts only. A row ends at its last cell that has a
// value, and cells beyond the heading row's last value are not kept (leser.h).

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>
#include <variant>
#include <vector>

namespace importieren {

// A cell stored as a number whose text reads as none, or as one beyond the double range
// ("1e400"): one bad cell, not a damaged file. `roh` is the stored text.
struct UnlesbareZahl {
    QString roh;
    bool operator==(const UnlesbareZahl&) const = default;
};

// Empty cell (monostate), text, whole number, decimal number, truth value, date, time,
// date and time, a number that does not read.
using Zellwert = std::variant<std::monostate, QString, qint64, double, bool, QDate, QTime, QDateTime, UnlesbareZahl>;
using Zeile = std::vector<Zellwert>;

struct Tabelle {
    Zeile kopf;                  // the first row; empty for a table without rows
    std::vector<Zeile> zeilen;   // every further row in file order
    // Values stood beyond the heading row's last value and were not kept: a table whose
    // headings are all empty still had data.
    bool werte_jenseits_kopf = false;
};

// The text form of a cell: a text unchanged, a whole number in decimal digits ("19"), a
// decimal number as its shortest round-trip text ("5.99"), a truth value as "True" or
// "False", dates and times in ISO form ("2024-03-01", "12:30:00", "2024-03-01 12:30:00");
// an unreadable number as its stored text; the empty text for an empty cell.
QString zelltext(const Zellwert& wert);

// Whether a cell counts as empty for the readers: an empty cell, the empty text, the number
// zero or false.
bool zelle_nichtig(const Zellwert& wert);

// The number a cell was stored as (whole or decimal); nullopt for every other kind.
std::optional<double> zellzahl(const Zellwert& wert);

// Whether a cell holds a date, a time or both: never a number, whatever its text reads.
bool zelle_datum(const Zellwert& wert);

// Whether a text reads as a full date, as a spreadsheet writes a date cell into a text file:
// day, month and year in figures ("01.05.2026", "1/5/26", "2026-05-01", a time after it
// allowed), a day and a month name with or without a year ("01. Mai", "1-May-26", "May 1,
// 2026"), or a month name and a year ("Mai 2026"); German and English month names, full or
// short. Blanks around it do not count. A number is none: "1.05", "1.234", "01.05." are not
// dates, nor is "Juni 9,99" (a day is a whole number). The shape decides, not the calendar:
// "2026-13-01" and "32.01.2026" count, being no number either.
bool ist_datumstext(QStringView text);

}  // namespace importieren
