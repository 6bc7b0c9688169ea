#pragma once
// What the backup and restore buttons of the settings dialog ask of the main window. Empty
// functions where the dialog has no such parent; the buttons then say so.

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace einstellungen {

struct Sicherungsknoepfe {
    // A copy into `ordner` (as the field shows it, trimmed) pruned to `maximum`; its path,
    // or nullopt after a failure, which the main window reported.
    std::function<std::optional<QString>(QWidget* dialog, const QString& ordner, int maximum)> sicherung_jetzt;
    // Choose a file of `ordner` and restore it; true after a completed restore.
    std::function<bool(QWidget* dialog, const QString& ordner)> sicherung_wiederherstellen;
    std::function<void(const QString& ordner)> sicherungsordner_oeffnen;
    // Restores the file `pfad` (the copy taken before the last update).
    std::function<bool(const QString& pfad, QWidget* dialog)> datenbank_wiederherstellen;
};

}  // namespace einstellungen
