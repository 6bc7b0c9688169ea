#pragma once
// Helpers shared by recording and taking back undo steps: row copies as JSON and back, and
// keys of the per-article maps.

#include "basis/json.h"
#include "db/wert.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace db {
class Verbindung;
}

namespace rueckgaengig::kopie {

// The five child tables of an article with the entry key of their map, in the order a
// step copies and restores them.
struct Kindtabelle {
    const char* schluessel;  // key of the step entry
    const char16_t* tabelle;
};
inline constexpr Kindtabelle KINDTABELLEN[] = {
    {"felder", u"feld"},
    {"verlauf", u"verlauf"},
    {"preisbelege", u"preisbeleg"},
    {"produkt_snapshots", u"produkt_snapshot"},
    {"produkt_ereignisse", u"produkt_ereignis"},
};

inline std::string id_text(qint64 id) { return std::to_string(id); }

// The error of an entry that lacks what taking it back needs.
[[noreturn]] void unvollstaendig();

// Runs a query and hands over each row as a row copy together with the value of its
// column `gruppe` as an integer (0 when it is none). Reads straight from SQLite: the copies
// take UTF-8 text as it is stored, without the detour through the wrapper's rows, which
// halves the cost of copying millions of history rows. Only reads; errors throw
// db::SqlFehler.
void zeilen_lesen(db::Verbindung& con, const QString& sql, const std::vector<db::Wert>& parameter,
                  const char* gruppe, const std::function<void(qint64, basis::Json&&)>& nimm);

// Every row of `tabelle` (a child table of articles) that belongs to one of `ids`, in id
// order, with its article id. With `ganz` one pass over the whole table, cheaper when the
// ids cover most articles; otherwise a block of ids per query through the article index.
void kinder_durchgehen(db::Verbindung& con, const char16_t* tabelle, bool ganz, const std::vector<qint64>& ids,
                       const std::function<void(qint64, basis::Json&&)>& nimm);
// Whether `anzahl` ids of a stock of `bestand` articles are read best by one pass.
inline bool ganze_tabelle(std::size_t anzahl, std::size_t bestand) { return anzahl * 2 >= bestand; }

// Writes row copies back into one table: one prepared statement per column list, the
// copies' values bound straight from their JSON. Insert gives a row its old id; update sets
// every column but `id` of the row with the record's id. Must run inside an open
// transaction (it refuses to write otherwise, so nothing can be committed on its own);
// errors throw db::SqlFehler.
class Zurueckschreiber {
public:
    Zurueckschreiber(db::Verbindung& con, const QString& tabelle, bool aktualisieren = false);
    ~Zurueckschreiber();
    Zurueckschreiber(const Zurueckschreiber&) = delete;
    Zurueckschreiber& operator=(const Zurueckschreiber&) = delete;
    void schreiben(const basis::Json& satz);

private:
    struct Roh;
    std::unique_ptr<Roh> r_;
};

// Appends key and value to a JSON object without looking for the key first; the caller
// knows it is new (a lookup in an ordered object is linear).
void anhaengen(basis::Json& objekt, std::string schluessel, basis::Json wert);

// An SQL identifier in double quotes, inner quotes doubled.
QString bezeichner(const QString& name);

}  // namespace rueckgaengig::kopie
