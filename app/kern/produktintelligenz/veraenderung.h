#pragma once
// Grades the difference between the product identity a source showed when it was last
// confirmed and the one it shows now, and works out the price per base unit before and
// after. A pure function: it keeps no state and stores nothing.

#include "db/wert.h"
#include "produktintelligenz/identitaet.h"
#include "produktintelligenz/inhalt.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace produktintelligenz {

struct Produktveraenderung {
    // "" (none), "produktwechsel", "kennung_geaendert", "packungsaenderung" or
    // "produktwechsel_unsicher".
    QString art;
    QString schwere = QStringLiteral("gut");  // "gut", "warnung" or "fehler"
    QStringList gruende;  // in the interface language (German: the source texts as they are)
    bool blockieren = false;  // exactly when schwere is "fehler"
    Inhalt alter_inhalt;
    Inhalt neuer_inhalt;
    // Price per gram, millilitre or piece; unrounded.
    std::optional<double> einheitspreis_alt;
    std::optional<double> einheitspreis_neu;
    double titel_aehnlichkeit = 1.0;
};

// Reads the fields ean, hersteller_nr, haendler_nr, marke, inhalt and bezeichnung of both
// sides. A price is a number, a text with a decimal point, or NULL (no value). EANs that
// differ only by leading zeros are one number, not a change.
Produktveraenderung produktveraenderung(const Felder& alt, const Felder& neu, const db::Wert& alter_preis = {},
                                        const db::Wert& neuer_preis = {});

}  // namespace produktintelligenz
