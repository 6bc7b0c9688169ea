#pragma once
// Ordering of the article table by one chosen column: the sort keys of the columns, the
// reading of numbers the keys use, and the ordering of both views' rows. Pure functions, so
// the list and the tests call them without a window.
//
// Rows of the one-row-per-source view are db::Zeile, read by column name; rows of the
// grouped view are db::Gruppe, whose members are read under the same field names
// (feldwert). A field a row does not have counts as having no value.

#include "db/gruppen.h"
#include "db/wert.h"
#include "db/zeile.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <variant>
#include <vector>

namespace artikelliste {

// The chosen sort: a column caption exactly as SPALTEN()/GRUPPEN_SPALTEN() hold it (that is,
// translated) and the direction. One state serves both views.
struct Sortierung {
    QString name;
    bool ab = false;  // true: descending
};

// A number read from a value: decimal comma or point, sign, exponent, blanks around it.
// Nothing else (units, percent signs, thousands separators) is removed. Infinity and
// not-a-number never come out, neither from their words nor from a value beyond the double
// range: a key must have a place in the order.
std::optional<double> sortzahl(const QString& text);
std::optional<double> sortzahl(const db::Wert& wert);
std::optional<double> sortzahl(const QVariant& wert);  // a truth value is no number

// The key of an own number: numbers first by value, then all other own numbers by their
// number key (db::nummer_schluessel), the empty one first among these.
struct Nummernschluessel {
    int klasse = 1;  // 0: reads as a number
    double zahl = 0.0;
    QString text;
};

// One row's key: no value, a number, a lower-cased text or an own-number key.
using Sortschluessel = std::variant<std::monostate, double, QString, Nummernschluessel>;

// No value or the empty text. An own-number key is never missing; 0 is a value.
bool fehlt(const Sortschluessel& schluessel);
// <0, 0, >0. Texts by code point (no collation: "ä" after "z"); keys of different kinds,
// which one column never mixes, order by kind.
int vergleich(const Sortschluessel& a, const Sortschluessel& b);

// The value of a named field of a grouped row; no value for a name the group lacks
// ("letzter_preis", "inhalt", anything unknown).
db::Wert feldwert(const db::Gruppe& gruppe, QStringView name);
// The same for a source row: no value when the row has no such column.
db::Wert feldwert(const db::Zeile& zeile, QStringView name);

// The key operation of one column caption.
struct Sortspalte {
    enum class Art { eigene_nummer, text, zahl };
    Art art = Art::text;
    QStringList felder;  // a number key reads the next field when one gives no number

    Sortschluessel operator()(const db::Zeile& zeile) const;
    Sortschluessel operator()(const db::Gruppe& gruppe) const;
};

// The key operation for a translated caption, compared exactly; none for a column that does
// not sort (the check column, "Status", ...). A caption of one view orders the other view
// through the same fields.
std::optional<Sortspalte> sortschluessel(const QString& name);

// The place of one group of source rows: its smallest present key, in both directions; no
// value when no row has one.
Sortschluessel gruppen_sortschluessel(const std::vector<db::Zeile>& zeilen, const Sortspalte& spalte);

// The grouped view's display order as positions into `eintraege`: present keys sorted
// (stable in both directions), then the rows without a key in their incoming order. No
// sort, a caption without a key or any failure: the rows as given.
std::vector<std::size_t> listen_folge(const std::vector<db::Gruppe>& eintraege, const std::optional<Sortierung>& sortierung);

// The one-row-per-source view's rows in display order: the rows of one own number stay
// together in their incoming order, the groups are placed by their group key (stable in both
// directions), groups without one follow in order of first appearance. No sort, a caption
// without a key or any failure: the rows as given, ungrouped.
std::vector<db::Zeile> daten_sortieren(std::vector<db::Zeile> daten, const std::optional<Sortierung>& sortierung);

}  // namespace artikelliste
