#pragma once
// The day series behind two dashboard tiles: price changes per calendar day (from the
// period's price events) and the price index per sales channel (read from the history).
// No widgets: the tiles hand these results to their charts.

#include "benachrichtigungen/preisereignisse.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace db {
class Verbindung;
}

namespace auswertungen {

// One calendar day of the price-change series.
struct Tageswert {
    QString label;                 // "05.03."
    qint64 anzahl = 0;             // events that day
    std::optional<double> mittel;  // mean absolute change in per cent; none without events

    bool operator==(const Tageswert&) const = default;
};

// One point per day from `heute` minus min(days of `zeitraum`, 120) up to `heute`, oldest
// first. Events whose time does not read as ISO 8601 are left out; events outside the
// span get no point.
QList<Tageswert> veraenderungsreihe(const std::vector<benachrichtigungen::Preisereignis>& ereignisse, const QString& zeitraum,
                                    const QDate& heute);

// The dashboard filter as the price index applies it; empty texts restrict nothing.
struct Indexfilter {
    QString zeitraum = QStringLiteral("30");
    QString bereich;
    QString shop;    // retailer key (db::domain_von)
    QString profil;  // browser profile; "Standard" also takes sources with an empty one
};

struct Indexwert {
    QString tag;  // "YYYY-MM-DD"
    double wert = 0.0;

    bool operator==(const Indexwert&) const = default;
};
// Series label -> its days, labels ascending as translated, days ascending.
using Preisindexreihen = QList<std::pair<QString, QList<Indexwert>>>;

// Every good reading ("ok", price above 0) of the active sources since now minus the
// period's days, each as its price in per cent of the source's first such reading in the
// period, averaged per sales channel ("Einzelhandel", "Großhandel" by the retailer
// catalogue) and day. Reads only.
Preisindexreihen preisindex_reihen(db::Verbindung& con, const Indexfilter& filter);
// The same with "now" given, for a reader in a worker thread.
Preisindexreihen preisindex_reihen(db::Verbindung& con, const Indexfilter& filter, const QDateTime& jetzt);

}  // namespace auswertungen
