#pragma once
// The reads a reload of the article list starts from: every source, the fields of every
// source and the groups built from them. They are kept while the database stands as it
// stood when they were read, so typing in the search field, filtering, sorting and folding
// do not read and group tens of thousands of sources again; any write reads them anew.

#include "db/gruppen.h"
#include "db/verbindung.h"
#include "db/zeile.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace db {
class Datenbank;
}

namespace artikelliste {

// Source id -> its fields in their order.
using Felderkarte = std::unordered_map<qint64, std::vector<db::Zeile>>;

class Listenpuffer {
public:
    explicit Listenpuffer(db::Datenbank& db) : db_(db) {}

    // Every source in list order.
    std::shared_ptr<const std::vector<db::Zeile>> quellen();
    std::shared_ptr<const Felderkarte> felder();
    // The groups of `auswahl`, rows taken from quellen(); kept for the same sources in the
    // same order.
    std::shared_ptr<const std::vector<db::Gruppe>> gruppen(const std::vector<db::Zeile>& auswahl);

private:
    // Forgets what was read before the data last changed.
    void abgleichen();

    db::Datenbank& db_;
    std::optional<db::Datenstand> stand_;
    std::shared_ptr<const std::vector<db::Zeile>> quellen_;
    std::shared_ptr<const Felderkarte> felder_;
    std::vector<qint64> gruppen_ids_;
    std::shared_ptr<const std::vector<db::Gruppe>> gruppen_;
};

}  // namespace artikelliste
