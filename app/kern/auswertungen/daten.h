#pragma once
// The dashboard's data of one rebuild: market position, the price events of the period and
// the reliability of the queries, with the previous period's reliability and event count.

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
};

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

// Gathers everything for the record `f`, "now" being basis::jetzt(). Reads only; database
// errors pass to the caller.
Dashboarddaten _daten(db::Datenbank& db, const basis::Json& f);

}  // namespace auswertungen
