#pragma once
// Writing JSON into a buffer that the caller keeps, for writers that put out a great many
// records one after the other (a package with every price reading): one buffer reused
// instead of a new text per record.

#include "basis/json.h"

#include <string>
#include <string_view>

namespace basis {

// The text of json_text(wert, stil), appended to `aus`. When it throws, `aus` may hold
// part of the text.
void json_anhaengen(std::string& aus, const Json& wert, JsonStil stil);
// The JSON string for `text` (UTF-8), quoted and escaped as json_text writes a string,
// appended to `aus`: for values read straight from the database, without a Json between.
void json_zeichenkette_anhaengen(std::string& aus, std::string_view text, JsonStil stil);

}  // namespace basis
