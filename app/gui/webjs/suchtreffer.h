#pragma once
// Reading the hits of a shop's search result page without a template: the page script that
// finds them, and the check of what it answers.

#include "basis/json.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <optional>

namespace webjs {

// The script template; "__VORLAGE__" takes the reader request.
extern const QString GENERISCH_VORLAGE;

// The user text (German source text for t()) per page state; "ok" has none.
extern const std::map<QString, QString> ZUSTAND_TEXT;

// The script for one result page. `eigenschaften` are the wished property tags; absent or
// empty means the tags named in the search term count. The script's value is the JSON text
// of the result.
QString generische_treffer_js(qint64 hoechstens = 30, const QString& begriff = {},
                              const std::optional<QStringList>& eigenschaften = std::nullopt,
                              bool nur_bestaetigt = false);

// What the script answered, checked: a JSON object with `zustand` (a known state, else
// "nicht_erkannt"), `treffer` (at most `hoechstens` hits with their keys in order, fields of
// the wrong type replaced by empty values, addresses other than http/https emptied),
// `verworfen`, `titel` and `adresse`. Anything unreadable gives the state "nicht_erkannt"
// without hits.
basis::Json generische_treffer_lesen(const QVariant& antwort, qint64 hoechstens);

}  // namespace webjs
