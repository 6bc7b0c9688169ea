#pragma once
// The search address a shop's own search form implies: where the form sends its search
// field, with the placeholder "{suche}" in place of the term.

#include <QString>

#include <optional>

namespace haendler {

// The place of the term in a search address. Stored addresses hold "{suche}"; the English
// interface offers "{query}", and a user may type either in any language: both are read
// alike, and what is stored holds "{suche}", so older stores and versions read it as before.
inline const QString PLATZHALTER = QStringLiteral("{suche}");
inline const QString PLATZHALTER_ENGLISCH = QStringLiteral("{query}");

// The token the interface names and puts into an address field: "{suche}" in German, "{query}"
// in English.
QString platzhalter_gezeigt();

// Whether `adresse` holds a token, and the position of the first one (-1: none).
bool hat_platzhalter(const QString& adresse);
qsizetype platzhalter_stelle(const QString& adresse);

// `adresse` with every token replaced by `wert` (inserted as it stands: the caller encodes).
QString platzhalter_fuellen(const QString& adresse, const QString& wert);

// The stored form of a typed address (every token "{suche}"), and a stored address as an
// address field of the interface shows it (every token the shown one).
QString platzhalter_speichern(const QString& adresse);
QString platzhalter_zeigen(const QString& adresse);

// The search address for a form that submits to `ziel` (an absolute address) with the
// search field named `parameter`: scheme in lower case ("https" when `ziel` has none), the
// authority as written, the path without path parameters (";..." of its last segment) and
// "?" + parameter + "={suche}". Query, fragment and the form's method play no part. The
// name goes in as it stands, brackets included; only what would break the query ("%", "&",
// "#", "=", "+", blanks and control characters) is percent-encoded. Nothing for a target
// without authority, a scheme other than http/https, or an empty parameter.
std::optional<QString> suchadresse_aus_formular(const QString& ziel, const QString& parameter);

}  // namespace haendler
