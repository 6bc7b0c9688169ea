#pragma once
// One SQLite value in its stored type. The index of the variant is the storage class:
// NULL, INTEGER, REAL, TEXT, BLOB. Values are read back exactly as stored (a REAL 5.0 stays
// a double, TEXT "12" stays text); the helpers below convert only where no information is
// lost, and say so when they cannot.

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

namespace db {

using Wert = std::variant<std::monostate, qint64, double, QString, QByteArray>;

// The storage class of a value, in the order of the variant.
enum class Typ { null = 0, ganz = 1, zahl = 2, text = 3, blob = 4 };

inline Typ typ(const Wert& w) { return static_cast<Typ>(w.index()); }
inline bool ist_null(const Wert& w) { return std::holds_alternative<std::monostate>(w); }
inline bool ist_ganz(const Wert& w) { return std::holds_alternative<qint64>(w); }
inline bool ist_zahl(const Wert& w) { return std::holds_alternative<double>(w); }
inline bool ist_text(const Wert& w) { return std::holds_alternative<QString>(w); }
inline bool ist_blob(const Wert& w) { return std::holds_alternative<QByteArray>(w); }

// Text form: TEXT as it is; INTEGER in decimal; REAL as the shortest round-trip text with
// ".0" for whole numbers ("5.0", "1e-05", basis::float_text); BLOB decoded as
// UTF-8 (what SQLite's CAST AS TEXT does); NULL gives the empty text.
QString als_text(const Wert& w);

// Whole number: INTEGER as it is; REAL only when it is a whole number inside the qint64
// range (5.0 gives 5, 5.5 gives nullopt: nothing is cut off silently); TEXT only when it is
// strictly a whole number (optional sign and ASCII digits, no blanks: "12" gives 12,
// " 12" and "12.0" give nullopt). NULL and BLOB give nullopt.
std::optional<qint64> als_ganz(const Wert& w);

// Floating point: REAL as it is; INTEGER converted; TEXT when it is a decimal number with
// blanks around it allowed, an exponent, or "inf"/"nan" (basis::float_lesen). NULL and BLOB
// give nullopt.
std::optional<double> als_zahl(const Wert& w);

// Bytes: BLOB as it is; TEXT as UTF-8; everything else gives an empty array.
QByteArray als_blob(const Wert& w);

// Whether a value counts as set: NULL, zero and an empty text or BLOB do not. A text is
// never read as a number ("0" is set).
bool ist_gesetzt(const Wert& w);

// A short readable form for logs and test output: NULL, 5, 5.0, 'it''s', x'00ff'.
QString beschreibung(const Wert& w);

}  // namespace db
