#pragma once
// The records that pass between a caller and the automatic product search run: the option map
// read into settled values, the retailers' statuses in report order, and the result record.
// Request and result are plain JSON maps with German keys; a missing key counts as empty or as
// its default.

#include "basis/json.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace suchmaschine {

// The options of one run, defaults filled in.
struct Optionen {
    double timeout = 8;           // seconds per page request, at least 2
    double haendler_timeout = 8;  // seconds per retailer search and web-search pass, at least `timeout`
    std::optional<qsizetype> max_treffer = 25;  // nullopt: no cap
    bool fremde_zeigen = true;    // run the open web search for pages of any shop
    int maschine_limit = 16;      // addresses of the open web search
    int mindest_punkte = 45;
    QStringList ausschluss;
    bool merch_zeigen = false;
};

// Reads the option map (null or a non-map: all defaults). A zero, empty or null `timeout` or
// `haendler_timeout` counts as missing; numbers may come as numeric texts. A `timeout`,
// `haendler_timeout`, `max_treffer`, `maschine_limit` or `mindest_punkte` that does not read
// as a number throws basis::Eingabefehler, before the run asks anyone. A negative
// `max_treffer` keeps no hit.
Optionen optionen_lesen(const basis::Json& optionen);

// One retailer's last status and its count.
struct Status {
    QString status;
    int anzahl = 0;
};

// Statuses by retailer host, in the order of each host's first report; a later report
// replaces the pair in its place.
class Statusliste {
public:
    void setzen(const QString& host, const QString& status, int anzahl);
    std::optional<Status> wert(const QString& host) const;
    bool enthaelt(const QString& host) const;
    qsizetype size() const { return eintraege_.size(); }
    bool isEmpty() const { return eintraege_.isEmpty(); }
    const QList<QPair<QString, Status>>& eintraege() const { return eintraege_; }
    QList<QPair<QString, Status>>& eintraege() { return eintraege_; }

private:
    QList<QPair<QString, Status>> eintraege_;
};

// The result record: `treffer` (the hit records), `haendler_status` (host -> [status, count]),
// `browser_offen` (hosts), `begriff`, in this order. A fresh record each time.
basis::Json ergebnis_bauen(const basis::Json& treffer, const Statusliste& status, const QStringList& browser_offen,
                           const QString& begriff);
// The result for an empty search term: everything empty.
basis::Json leeres_ergebnis();

}  // namespace suchmaschine
