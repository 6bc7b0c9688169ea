#pragma once
// The search address a shop's own search form implies: where the form sends its search
// field, with the placeholder "{suche}" in place of the term.

#include <QString>

#include <optional>

namespace haendler {

// The search address for a form that submits to `ziel` (an absolute address) with the
// search field named `parameter`: scheme in lower case ("https" when `ziel` has none), the
// authority as written, the path without path parameters (";..." of its last segment) and
// "?" + parameter + "={suche}". Query, fragment and the form's method play no part. The
// name goes in as it stands, brackets included; only what would break the query ("%", "&",
// "#", "=", "+", blanks and control characters) is percent-encoded. Nothing for a target
// without authority, a scheme other than http/https, or an empty parameter.
std::optional<QString> suchadresse_aus_formular(const QString& ziel, const QString& parameter);

}  // namespace haendler
