#pragma once
// How stored field names and field values are shown. The database keeps them as the program
// and the pages wrote them (German standard names, marker values such as "nicht gefunden",
// schema.org availability words); only what is shown is translated, so every window that
// shows a field takes its text from here.

#include <QString>

#include <optional>
#include <utility>

namespace vokabular {

// A schema.org availability ("InStock", "https://schema.org/OutOfStock", any case) in words of
// the interface language, with whether it counts as available; nullopt for any other text.
std::optional<std::pair<QString, bool>> verfuegbarkeit_wort(const QString& text);

// A field name as shown: the program's standard field names ("Preis", "Produktbild", ...)
// translated, a name the user typed as it stands.
QString feldname_gezeigt(const QString& name);

// A stored field value or reading status as shown: the program's marker values ("nicht
// gefunden", "leer", "nicht eingerichtet", "Lesefehler: …") and the states a price run stores
// ("Zeitüberschreitung", "Produktseite nicht gefunden (HTTP 404)", …) translated, a schema.org
// availability in words, anything else (text from a page) as it stands.
QString feldwert_gezeigt(const QString& wert);

// One entry of the unusual-prices message after a run: the field as the interface names it,
// the amounts before and now and the change, in the interface language's number form
// ("Preis: 1.234,50 → 14,90 (49 %)", "Price: 1,234.50 → 14.90 (49 %)").
QString preissprung_text(const QString& feldname, double vorher, double jetzt, double abweichung_prozent);

// Whether a stored field value is one of the program's marker values rather than what the
// page gave: the reason a value is missing, not a value.
bool ist_markerwert(const QString& wert);

}  // namespace vokabular
