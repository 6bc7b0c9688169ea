#pragma once
// Filling the placeholders of the program's page scripts. A page script is one file of a
// unit's skripte/ folder (see webjs/skriptdatei.h), read into a constant; its placeholders are
// capitals between double underscores ("__DATEN__"), written where a value or a statement
// stands, so the file is valid JavaScript as it is. Every value goes in as a JSON literal,
// all of them in one pass, so nothing a value holds (quotes, a placeholder text, a line
// separator) can change the script.

#include "basis/json.h"

#include <QString>

#include <map>

namespace webjs {

// `skript` with each placeholder named in `werte` (name without the underscores, e.g.
// "DATEN") replaced by its value as a JSON literal (non-ASCII escaped). Placeholders not in
// `werte` stay as written.
QString einsetzen(const QString& skript, const std::map<QString, basis::Json>& werte);

}  // namespace webjs
