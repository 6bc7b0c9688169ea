#pragma once
// Scoring one hit against one own article: points, confidence level and reasons.

#include "basis/json.h"
#include "einheiten/einheiten.h"
#include "matcher/tabellen.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace matcher {

// The score record (`punkte`, `stufe`, `gruende`, `ean`, `inhalt`, `merkmale`) of `treffer`
// against the own article `artikel`.
basis::Json bewerten(const basis::Json& artikel, const basis::Json& treffer);
// The level for a score and the compared features.
QString stufe_von(double punkte, const QStringList& merkmale = {});
// The same with the features as a score record holds them (a JSON list of texts; anything
// else counts as none).
QString stufe_von(double punkte, const basis::Json& merkmale);

inline constexpr double GEWICHT_EAN = 50.0;
inline constexpr double GEWICHT_HAN = 30.0;
inline constexpr double GEWICHT_MARKE = 20.0;
inline constexpr double GEWICHT_TITEL = 45.0;
inline constexpr double GEWICHT_INHALT = 12.0;
inline constexpr double DECKEL_EAN_WIDERSPRUCH = 30.0;

// How well the hit's words agree with the own words (the reference), 0.0 to 1.0, rounded
// to 4 places.
double _wortaehnlichkeit(const QStringList& eigene, const QStringList& fremde);

// The own article as the rules compare it, read once for a whole hit list.
struct EigenerArtikel {
    QString ean;             // trimmed
    QString hersteller_nr;   // trimmed and folded
    QString marke;           // trimmed and folded
    QStringList woerter;     // of the description, abbreviations resolved
    std::optional<einheiten::Inhaltsangabe> inhalt;
};

// Reads `inhalt_gelesen` when it holds a content record, else the content of `inhalt`,
// else of `bezeichnung`.
EigenerArtikel artikel_vorbereiten(const basis::Json& artikel, const AktivesWoerterbuch& woerterbuch);
// bewerten with the own article read before and the dictionary snapshot the caller took.
basis::Json bewerten(const EigenerArtikel& artikel, const basis::Json& treffer, const AktivesWoerterbuch& woerterbuch);

}  // namespace matcher
