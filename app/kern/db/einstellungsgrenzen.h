#pragma once
// The ranges of the settings the settings dialog offers as numbers and as text lines: one
// place, which the dialog builds its fields from and which a package and a restore hold the
// settings of a file to, so that nothing comes in that the dialog could not show and store.

#include <QString>
#include <QStringView>

#include <optional>

namespace db {

struct Einstellungsbereich {
    double min = 0;
    double max = 0;
    int stellen = 0;  // decimals; 0: a whole number
};

// The range of a setting the dialog offers as a number; nullopt for any other.
std::optional<Einstellungsbereich> einstellungsbereich(QStringView schluessel);

// The most characters of a setting the dialog offers as a text line; 0 for any other.
int einstellungstextgrenze(QStringView schluessel);

// Whether the stored text `wert` of the setting `schluessel` is one the dialog could have
// stored: a number setting's a whole number (or a decimal with its decimals) within its range,
// with blanks around it, or blank (the default holds); a text setting's no longer than its
// cap. Any other setting: true.
bool einstellung_zulaessig(QStringView schluessel, const QString& wert);

// "{von} bis {bis}" in the interface language, each with `stellen` decimals at least.
QString bereich_text(double von, double bis, int stellen);

// The range of the setting in the interface language ("5 bis 300", "höchstens 1.000
// Zeichen"); empty for a setting without one.
QString einstellungsbereich_text(QStringView schluessel);

}  // namespace db
