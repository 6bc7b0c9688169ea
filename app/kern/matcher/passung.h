#pragma once
// How well a hit's texts fit a search term: the property check of wished properties, the fit
// (0 to 100) and the term test. Fixed tables only; the user's dictionary plays no part.

#include "matcher/eigenschaften.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace matcher {

// Wished tag -> EIG_BESTAETIGT, EIG_UNVERIFIZIERT or EIG_WIDERSPROCHEN, in the given order,
// a tag given twice once.
using Statusliste = std::vector<std::pair<QString, QString>>;

struct Eigenschaftsbewertung {
    double faktor = 1.0;       // mean factor of the wished properties
    bool alle = true;          // every wished property confirmed
    bool widerspruch = false;  // at least one contradicted
    QStringList gruende;       // "vegan bestätigt", ... ordered by tag
};

// One entry of a hit's "gruende" as the interface language shows it: a property finding
// ("vegan bestätigt", "bio widersprochen", "… nicht verifiziert") and "andere Marke: …" in its
// words, the property named in them; any other reason through the catalogue. The stored
// entries stay German: they are the record, read back by their endings.
QString grund_anzeige(const QString& grund);

Statusliste eigenschaft_status(const QStringList& gewuenscht, const QStringList& texte);
Eigenschaftsbewertung eigenschaft_bewertung(const Tags& gewuenscht, const QStringList& texte);
// The reason texts of the wished properties joined with " · "; "" without wished ones.
QString eigenschaft_hinweis(const QString& begriff, const QStringList& texte,
                            const std::optional<QStringList>& eigenschaften = std::nullopt);
// The fit of title and raw text to the term, 0 to 100.
int passgenauigkeit_text(const QString& begriff, const QString& titel, const QString& rohtext = QString(),
                         const std::optional<QStringList>& eigenschaften = std::nullopt);
// Whether the texts hold every identity word of the term (or all of them written together).
bool passt_zum_begriff(const QString& begriff, const QStringList& texte);

}  // namespace matcher
