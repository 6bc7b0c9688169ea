#pragma once
// The template manager's stored problem lists: per retailer domain the articles that a
// template run left undecided, kept as one compact JSON object under one settings key, so a
// retailer's list outlives the dialog and the program. Entries are JSON records; only seven
// keys of them are stored.

#include "basis/json.h"

#include <QList>
#include <QString>

#include <set>
#include <vector>

namespace db {
class Datenbank;
class Zeile;
}

namespace vorlagen {

inline constexpr const char* HANDLUNGSBEDARF_SCHLUESSEL = "vorlagen_handlungsbedarf";

// The keys of a stored entry, in stored order.
inline constexpr const char* PROBLEM_SCHLUESSEL[] = {"artikel_id", "nummer",     "bezeichnung", "grund",
                                                     "preis_fehlt", "vorgemerkt", "variante"};

// The entry's `artikel_id` as a whole number: a whole JSON number, or a text that is one
// (blanks around it allowed); 0 for a missing, empty, fractional or unreadable value, and
// for an entry that is no record. 0 makes the entry void.
qint64 problem_artikel_id(const basis::Json& eintrag);

// The reason an entry shows: its stored `grund` in the interface language (grund_gezeigt),
// or "Prüfung erforderlich" when it is missing or empty.
QString problem_grund(const basis::Json& eintrag);

// The whole store as a JSON object; a missing, empty, unreadable or non-object value reads
// as an empty object (the next write replaces it).
basis::Json problem_speicher(db::Datenbank& db);

// Rewrites the stored list of `domain` with the non-void entries of `ergebnisse` (an array;
// anything else counts as empty), each reduced to the seven keys (a missing key stored as
// null), repeats kept; a domain without entries is removed. The domain keeps its place in
// the object, and the whole value is written compactly with non-ASCII raw. An empty domain
// writes nothing.
void problem_speichern(db::Datenbank& db, const QString& domain, const basis::Json& ergebnisse);

// The entries of `domain`: the record elements of its stored array as stored; without a
// stored array, the domain's sources without a confirmed price reading (status "ok" and a
// last price), derived in their order as seven-key records. Writes nothing. `quellen`: the
// domain's sources as artikel_mit_domain gives them, when the caller has read them already
// (nullptr: read them when needed).
basis::Json problem_fuer_domain(db::Datenbank& db, const QString& domain,
                                const std::vector<db::Zeile>* quellen = nullptr);

// The entries of `eintraege` in order whose article id is not in `ids`.
basis::Json problem_ohne(const basis::Json& eintraege, const std::set<qint64>& ids);

}  // namespace vorlagen
