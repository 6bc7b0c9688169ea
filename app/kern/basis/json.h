#pragma once
// The one JSON value type of the program and its writer and reader. The writer is our
// own: the stored formats pin exact bytes (shortest round-trip floats such as "5.0" and
// "1e-05", NaN and Infinity, short escapes, ", " separators), which nlohmann's dump does
// not produce.

#include <QString>
#include <QStringList>
#include <QtCore/qtypeinfo.h>

#include <nlohmann/json.hpp>

#include "basis/fehler.h"

#include <optional>
#include <string>
#include <string_view>

namespace basis {

using Json = nlohmann::ordered_json;

enum class JsonStil {
    kompakt,      // "," and ":", non-ASCII raw, insertion order
    python,       // ", " and ": ", non-ASCII and DEL as lower-case \uXXXX (surrogate pairs)
    python_roh,   // ", " and ": ", non-ASCII raw
    eingerueckt,  // indent 2, "," at line ends, ": ", non-ASCII raw
    kanonisch,    // keys sorted by code point at every depth, "," and ":", non-ASCII raw
};

// Throws Eingabefehler for values JSON cannot hold (binary, discarded).
std::string json_text(const Json& wert, JsonStil stil);
QString json_qtext(const Json& wert, JsonStil stil);

// A JSON value as the text it stands for where a record holds it: a string as it is, null
// as the empty text, true and false as "True" and "False", whole numbers in decimal, other
// numbers as float_text ("5.0", "1e-05", "nan", "inf"), lists and objects as their JSON text
// in `stil`.
QString json_wert_text(const Json& wert, JsonStil stil);

// A member of a record in the text form of json_wert_text (compact); a missing member, or a
// value that is no record, gives the empty text.
QString json_feld_text(const Json& satz, std::string_view schluessel);

// Whether a value counts as set: not null, not false, not zero, not an empty string, list
// or object.
bool json_wahr(const Json& wert);

// A list of texts as a JSON array of strings, in order.
Json json_liste(const QStringList& texte);

struct JsonLesen {
    bool bom_ablehnen = false;  // a leading UTF-8 BOM is refused instead of skipped
    int max_tiefe = 200;        // arrays and objects nested deeper are refused
};

// A syntax fault of json_lesen, with where it stands, for readers that word their own
// message (a file's line rather than the whole sentence).
class JsonLesefehler : public Eingabefehler {
public:
    JsonLesefehler(const QString& meldung, size_t zeile, size_t spalte, QString beschreibung)
        : Eingabefehler(meldung), zeile_(zeile), spalte_(spalte), beschreibung_(std::move(beschreibung)) {}
    size_t zeile() const noexcept { return zeile_; }    // 1-based
    size_t spalte() const noexcept { return spalte_; }  // 1-based, in characters
    const QString& beschreibung() const noexcept { return beschreibung_; }  // without position

private:
    size_t zeile_;
    size_t spalte_;
    QString beschreibung_;
};

// Reads one JSON document: duplicate keys keep the last value at the place of the first,
// integers stay integers, NaN/Infinity/-Infinity are accepted, control characters inside
// strings are not. Throws JsonLesefehler ("Ungültiges JSON: ..."). Integers beyond 64 bits
// become floats.
Json json_lesen(std::string_view text, JsonLesen optionen = {});

// The same, with nullopt for unreadable text.
std::optional<Json> json_versuchen(std::string_view text, JsonLesen optionen = {});

}  // namespace basis

// basis::Json travels through signals. Its converting constructor would let Qt's stream
// operator detection try every QDataStream operator in scope (some on incomplete types);
// JSON is never streamed through QDataStream, so say so up front.
QT_BEGIN_NAMESPACE
class QDataStream;
namespace QTypeTraits {
template <>
struct has_ostream_operator<QDataStream, basis::Json, void> : std::false_type {};
template <>
struct has_istream_operator<QDataStream, basis::Json, void> : std::false_type {};
}  // namespace QTypeTraits
QT_END_NAMESPACE
