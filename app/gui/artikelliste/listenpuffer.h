#pragma once
// The reads a reload of the article list starts from: every source, the fields of every
// source and the groups built from them. They are kept while the database stands as it
// stood when they were read, so typing in the search field, filtering, sorting and folding
// do not read and group tens of thousands of sources again; a write to the sources, their
// fields or the price history has them read anew.

#include "db/datenbank.h"
#include "db/gruppen.h"
#include "db/verbindung.h"
#include "db/zeile.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace artikelliste {

// Source id -> its fields in their order.
using Felderkarte = db::Datenbank::Felderkarte;

class Listenpuffer {
public:
    explicit Listenpuffer(db::Datenbank& db) : db_(db) {}

    // Every source in list order.
    std::shared_ptr<const std::vector<db::Zeile>> quellen();
    std::shared_ptr<const Felderkarte> felder();
    // The groups of `auswahl`, rows taken from quellen(); kept for the same sources in the
    // same order.
    std::shared_ptr<const std::vector<db::Gruppe>> gruppen(const std::vector<db::Zeile>& auswahl);

    // Frees what was read before the last change on a worker thread, once a fill has let go
    // of it: tens of thousands of records take a while to free, and the window need not wait.
    void entsorgen();

private:
    // Forgets what was read before the data last changed.
    void abgleichen();
    // Keeps a read that is no longer current until entsorgen() frees it.
    void ablegen(std::shared_ptr<const void> alt);

    db::Datenbank& db_;
    std::optional<db::Datenstand> stand_;
    std::shared_ptr<const std::vector<db::Zeile>> quellen_;
    std::shared_ptr<const Felderkarte> felder_;
    std::vector<qint64> gruppen_ids_;
    std::shared_ptr<const std::vector<db::Gruppe>> gruppen_;
    std::vector<std::shared_ptr<const void>> abgelegt_;
};

}  // namespace artikelliste
