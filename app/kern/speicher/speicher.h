#pragma once
// How much disk space the program's data takes, split into the areas the user understands:
// the database with its history, the browser logins and market choices, the browser cache that
// loads again, product images, evidence pictures, backups and the rest. GUI thread (the
// database); the walk itself touches no shared state.

#include <QString>

#include <optional>

namespace db {
class Datenbank;
}

namespace speicher {

// Bytes under `pfad`: 0 for an empty text, a missing path or a broken link; a file's size;
// for a folder the sum of the regular files below it. The start path is followed when it is
// a link; links and junctions inside the tree are not (no loops, nothing outside counted
// twice). Unreadable sizes and folders that cannot be listed count 0. Never fails.
qint64 pfadgroesse(const QString& pfad);

// A byte count as display text ("0 B", "1023 B", "1 KB", "1.5 MB", "2048.0 GB"): B and KB
// without decimals, MB and GB with one (ties to even), a point as separator, one blank before
// the unit. Missing and negative counts give "0 B".
QString lesbar(std::optional<double> anzahl);

struct Stand {
    qint64 gesamt = 0;             // the data folder, plus the local folder when it is another one
    qint64 datenbank = 0;          // the file with "-wal", "-shm" and "-journal"
    qint64 browser_dauerhaft = 0;  // the profile folders without their "cache" subfolders
    qint64 browser_cache = 0;      // those "cache" subfolders
    qint64 produktbilder = 0;      // "bilder"
    qint64 preisbelege = 0;        // "preisbelege"
    qint64 sicherungen = 0;        // "sicherungen"
    qint64 sonstiges = 0;          // what `gesamt` holds beyond the areas above, at least 0
    QString datenordner;           // absolute path of the data folder
};

// Measures every area anew (nothing is cached). The profile folders are those of the profile
// list (without internal training profiles no source uses) plus "browser"; a stored folder
// value that is not "browser" or "browser_" + [a-z0-9_-] is not measured as browser data, nor
// is a profile folder that is a link out of the data folder. Errors reading the profiles reach
// the caller.
Stand stand(db::Datenbank& db);

// The overview as the settings dialog shows it: seven translated lines, the last one backups
// and the rest together.
QString uebersicht(const Stand& s);

}  // namespace speicher
