#pragma once
// The one CSV writer: UTF-8 with an optional byte-order mark, a chosen separator, fields
// quoted only where they must be, CR LF after every record, and, for files meant for a
// spreadsheet program, formula-like texts neutralised. Files are written under a temporary
// name and renamed at the end, so a failed write never leaves half a file under the target.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace basis {

struct CsvOptionen {
    QChar trenner = u';';
    bool bom = true;
    // For spreadsheets: a text that a spreadsheet would run as a formula ("=", "+", "-", "@",
    // tab or CR first) gets a leading apostrophe. Plain numbers ("-3,50") stay as they are.
    bool formeln_entschaerfen = true;
};

// One field as written: without control characters (ohne_steuerzeichen), neutralised when
// asked, then enclosed in double quotes (with inner quotes doubled) when it holds the
// separator, a double quote, CR or LF.
QString csv_feld(const QString& feld, const CsvOptionen& optionen = {});

// The whole file's bytes: the mark when asked, then one record per row, each ended by CR LF.
QByteArray csv_text(const QList<QStringList>& zeilen, const CsvOptionen& optionen = {});

// Writes `zeilen` to `pfad` (replacing a file there) through a temporary name in the same
// folder. The error text when it could not be written (the target is then unchanged), else
// nullopt.
std::optional<QString> csv_schreiben(const QString& pfad, const QList<QStringList>& zeilen,
                                     const CsvOptionen& optionen = {});

}  // namespace basis
