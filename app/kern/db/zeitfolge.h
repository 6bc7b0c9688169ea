#pragma once
// The history in time order, for evaluations that fold a period's readings into figures:
// each reading read once from one covering index, however many folds it feeds.

#include <QString>

#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace db {

class Verbindung;

// One reading of the stream; its texts are UTF-8 bytes, valid only during the call.
struct Zeitfolgezeile {
    qint64 artikel_id = 0;
    std::string_view zeitpunkt;
    std::string_view status;
    qint64 id = 0;
    std::optional<double> preis;

    // Status "ok" with a price, as the SQL term status = 'ok' AND preis IS NOT NULL.
    bool gut() const { return preis && status == "ok"; }
};

// Every reading with `von` <= zeitpunkt <= `bis` (texts compared as stored), in the order of
// their times; readings of one second come in no set order. Reads from the index
// verlauf(zeitpunkt, artikel_id, status, preis).
void verlauf_in_zeitfolge(Verbindung& con, const QString& von, const QString& bis,
                          const std::function<void(const Zeitfolgezeile&)>& je_zeile);

// Row id -> its place in a list read once: a plain table while the ids are dense enough,
// a hash otherwise, so that a fold looking up a source for each of a million rows stays
// cheap. A repeated id keeps its first place.
class Stellen {
public:
    explicit Stellen(const std::vector<qint64>& ids);
    // -1 when the id is not in the list.
    int von(qint64 id) const {
        if (tabelle_) return id >= 0 && id < static_cast<qint64>(dicht_.size()) ? dicht_[static_cast<size_t>(id)] : -1;
        const auto it = verstreut_.find(id);
        return it == verstreut_.end() ? -1 : it->second;
    }

private:
    bool tabelle_ = true;
    std::vector<int> dicht_;
    std::unordered_map<qint64, int> verstreut_;
};

}  // namespace db
