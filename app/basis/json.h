#pragma once
// The one JSON value type of the program and its writer and reader. The writer is our
// own: the stored formats need Python's json.dumps bytes (float repr, escapes,
// separators), which nlohmann's dump does not produce.

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace basis {

using Json = nlohmann::ordered_json;

enum class JsonStil {
    kompakt,      // "," and ":", non-ASCII raw, insertion order
    python,       // ", " and ": ", non-ASCII as lower-case \uXXXX (surrogate pairs)
    python_roh,   // ", " and ": ", non-ASCII raw
    eingerueckt,  // indent 2, "," at line ends, ": ", non-ASCII raw
    kanonisch,    // keys sorted by code point at every depth, "," and ":", non-ASCII raw
};

// Throws Eingabefehler for values JSON cannot hold (binary, discarded).
std::string json_text(const Json& wert, JsonStil stil);
QString json_qtext(const Json& wert, JsonStil stil);

struct JsonLesen {
    bool bom_ablehnen = false;  // a leading UTF-8 BOM is refused instead of skipped
    int max_tiefe = 200;        // arrays and objects nested deeper are refused
};

// Reads one JSON document as Python's json.loads does: duplicate keys keep the last value
// at the place of the first, integers stay integers, NaN/Infinity/-Infinity are accepted,
// control characters inside strings are not. Throws Eingabefehler ("Ungültiges JSON: ...").
// Integers beyond 64 bits become floats.
Json json_lesen(std::string_view text, JsonLesen optionen = {});

// The same, with nullopt for unreadable text.
std::optional<Json> json_versuchen(std::string_view text, JsonLesen optionen = {});

}  // namespace basis
