#pragma once
// The dashboard's data of one rebuild: market position, the price events of the period and
// the reliability of the queries, with the previous period's reliability and event count, and
// what the tiles count and chart besides. Gathered by auswertungen/sammlung.h.

#include "auswertungen/kacheln_reihen.h"
#include "basis/json.h"
#include "benachrichtigungen/preisereignisse.h"
#include "db/marktposition.h"
#include "db/zuverlaessigkeit.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <tuple>
#include <vector>

namespace db {
class Datenbank;
}

namespace auswertungen {

using Preisereignisse = std::vector<benachrichtigungen::Preisereignis>;

// The reliability of the chosen period with the previous period of equal length.
struct Gesundheit : db::Zuverlaessigkeit {
    db::Zuverlaessigkeit _vorperiode;
    qint64 _preisereignisse_vorperiode = 0;
};

struct Dashboarddaten {
    db::MarktpositionErgebnis mp;
    Preisereignisse ev;
    Gesundheit health;
    // Own articles (Datenbank::anzahl_gruppen) and retailers of all sources (alle_domains).
    qint64 artikel_gruppen = 0;
    qint64 haendler = 0;
    // The price index of the period; read only when asked for (teil::index).
    Preisindexreihen index;
};

// The parts of one gathering, as bits: each is read on its own and arrives on its own.
namespace teil {
inline constexpr unsigned markt = 1;    // mp, artikel_gruppen, haendler
inline constexpr unsigned verlauf = 2;  // ev, health
inline constexpr unsigned index = 4;    // index
inline constexpr unsigned faelle = 8;   // the action cases, derived from markt and verlauf (sammlung.h)
}  // namespace teil

// The filter as the data gathering reads it; a missing member takes the value the filter bar
// shows for it.
struct Filterwerte {
    QString zeitraum = QStringLiteral("30");
    int tage = 30;
    QString bereich;
    QString shop;
    QString profil;
    double schwelle = 5.0;
};

// Whether an event's source passes the filter's area, retailer and profile (an empty profile
// read as "Standard").
bool quelle_passt(const Filterwerte& w, const benachrichtigungen::Preisereignis& e);

// Reads a filter record: `zeitraum` "7", "30", "90" or "365" (any other value: 30 days),
// `bereich`/`shop`/`profil` texts, `schwelle` a number or numeric text (missing: 5, empty: 0,
// unreadable: 5).
Filterwerte filter_lesen(const basis::Json& f);

// Period text -> days.
std::optional<int> zeitraum_tage(const QString& zeitraum);

// The events that pass the record's area, retailer and profile (an empty profile read as
// "Standard"), and with `bis_exklusiv` only those before it (ISO texts compared).
Preisereignisse _ereignisse_filtern(const Preisereignisse& ereignisse, const basis::Json& f,
                                    const std::optional<QDateTime>& bis_exklusiv = std::nullopt);

// Gathers the parts markt and verlauf for the record `f`, "now" being basis::jetzt(), and
// waits for them (sammeln). Reads only; database errors pass to the caller.
Dashboarddaten _daten(db::Datenbank& db, const basis::Json& f);

}  // namespace auswertungen
