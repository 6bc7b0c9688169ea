#pragma once
// The import file reader: an Excel workbook (".xlsx", ".xlsm": its active sheet) or a
// delimited text (".csv", ".txt": UTF-8, delimiter ";", "," or TAB guessed from the start of
// the file) turned into a plain table, heading row first. Pure parsing: no database, no
// widgets, so it may run in a worker. It interprets nothing (see spalten.h for that).
//
// Failures, each with the finished message for the user:
// - basis::Laufzeitfehler: an extension the import does not read, or a file that cannot be
//   opened (the operating system's description);
// - basis::Eingabefehler: a damaged workbook or one that is none (no ZIP package, a required
//   part missing, XML that does not parse or carries a DTD, a package beyond the size caps),
//   a text file that is not valid UTF-8, or a file whose content is beyond a cap of
//   Lesegrenzen (the message names the row and the cap).
// Nothing partial is returned.
//
// What comes out is bounded, not only what goes in: a row ends at its last cell that has a
// value (a text file's empty fields after it are not kept), the heading row's last value
// ends every later row, and the caps below hold for the table as it comes out. The spreadsheet component is linked into the program; a dialog
// that asks bibliotheken::sicherstellen before reading a workbook gets true at once.

#include "db/stammdatengrenzen.h"
#include "importieren/zellen.h"

#include <QByteArray>
#include <QChar>
#include <QString>

#include <optional>

namespace importieren {

// The file kind by the extension: the name from its last full stop on, lower case; a full
// stop at the very start of the name does not count ("Liste.XLSX" -> ".xlsx", ".csv" -> "").
QString dateiendung(const QString& pfad);

// Caps on the table that comes out of one file; beyond any of them the file is refused.
struct Lesegrenzen {
    qsizetype zelle = db::ZELLTEXT_HOECHSTENS;  // characters of one cell's text (a spreadsheet's own limit)
    qint64 text = 50'000'000;        // characters of all cells' texts; a shared text counts at every use
    qint64 zeilen = 100'000;         // data rows holding a value (empty rows beyond are dropped)
    qint64 zellen = 5'000'000;       // cells kept, the empty places before a value included
};

Tabelle datei_lesen(const QString& pfad, const Lesegrenzen& grenzen = {});

// Delimited text -----------------------------------------------------------------------

struct CsvDialekt {
    QChar trenner = u';';
    QChar anfuehrung = u'"';
    bool doppelte_anfuehrung = true;  // "" inside a quoted field stands for one "
    bool leer_nach_trenner = false;   // blanks right after a delimiter are skipped
};

// How many characters of the decoded text the dialect guess looks at.
inline constexpr int CSV_PROBE = 4096;
// How many bytes of a text file are decoded and parsed at a time.
inline constexpr qsizetype CSV_STUECK = 1 << 20;

// The dialect of a text sample, the delimiter chosen among ";", "," and TAB: the one that
// splits the sample's records into the same number (more than one) of fields most often;
// ties go to that order. nullopt when no candidate splits any record (an empty sample, one
// column).
std::optional<CsvDialekt> dialekt_raten(QStringView probe);

// Records of a text: CR LF, LF and CR end a record outside quotes; line breaks inside quotes
// stay in the field; a blank line is a record without fields.
std::vector<QStringList> csv_zerlegen(QStringView text, const CsvDialekt& dialekt);

// The whole reading of a text file's bytes (for tests and the reader): strict UTF-8, a
// leading byte-order mark skipped (UTF-16, with its mark or without, is refused as not UTF-8
// in line 1; without one it is told by its zero bytes standing on one side of their pairs),
// dialect guessed (semicolon and standard quoting when the guess fails), records into a table
// within the caps. A text of more bytes than three times the text cap holds more
// characters than the cap and is refused before decoding. The text is decoded and parsed piece
// by piece, and no field, quoted or not, is held beyond one character past the cell cap: a
// cell of millions of characters costs what the cap allows, beside the bytes.
Tabelle csv_lesen(const QByteArray& bytes, const Lesegrenzen& grenzen = {});

// Workbooks ---------------------------------------------------------------------------

// Limits of a workbook package, beyond which it counts as damaged: entries in the package,
// unpacked bytes of one part, unpacked bytes of all parts read. A sheet of a million cells
// unpacks to far less than one part may.
struct Paketgrenzen {
    int eintraege = 10000;
    qint64 teil = 512LL * 1024 * 1024;
    qint64 gesamt = 1024LL * 1024 * 1024;
};

// The active sheet of the workbook at `pfad` (the file must be readable). A number cell
// that does not read as a number gives UnlesbareZahl; the shared texts together are held
// to the text cap as well. A stored value of any kind beyond the cell cap refuses its row as a
// text beyond it does. Parts are read as they unpack, and no text is held far beyond the cell
// cap: what a cell of millions of characters costs is what the cap allows.
Tabelle xlsx_lesen(const QString& pfad, const Paketgrenzen& grenzen = {}, const Lesegrenzen& lesegrenzen = {});

}  // namespace importieren
