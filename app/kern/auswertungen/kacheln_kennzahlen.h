#pragma once
// The figures of the dashboard tiles that need no widget: the relative age of a reading,
// the data-quality tile's counts and freshness boxes, the retailer status rows, the top
// deviations and the conspicuity sets. The tiles format and paint them.

#include "auswertungen/kacheln_reihen.h"
#include "db/marktposition.h"
#include "db/zuverlaessigkeit.h"

#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace auswertungen {

// "vor {n} Min.", "vor {n} Std.", "vor {n} Tagen" for the age of an ISO local time against
// basis::jetzt() (a future time has age 0); "—" for an empty or unreadable text and for a
// time with a zone.
QString relativ(const QString& zeittext);

// Retailers of the reliability record whose success rate lies below `schwelle`.
qint64 anzahl_problemquellen(const db::Zuverlaessigkeit& health, double schwelle = 95.0);
// Share of the active sources with at least one attempt, in per cent; none without sources.
// The coverage tile compares it with the previous period's, which is none only when that
// period counted no sources: a fall from 100 % to 0 % is a fall.
std::optional<double> abdeckungsquote(const db::Zuverlaessigkeit& health);

// One freshness box of the data-quality tile.
struct Frischefeld {
    qint64 anzahl = 0;
    QString text;       // translated box text
    QString farbrolle;  // palette role of the box's top border
};

struct Datenqualitaet {
    double quote = 0.0;            // figure and bar; 0 without attempts
    std::optional<double> quote_roh;  // as counted, for the comparison with the previous period
    int balken = 0;                // bar value, tenths of a percentage point (0..1000)
    QString zaehltext;             // counts and sources without attempt, two lines ("\n")
    std::array<Frischefeld, 4> felder;
};
Datenqualitaet datenqualitaet(const db::Zuverlaessigkeit& health);

// One row of the retailer status tile, before the rate is formatted.
struct Quellenzeile {
    QString name;     // catalogue name, else the retailer key
    QString letzte;   // relativ() of the latest attempt
    double quote = 0.0;
    qint64 produkte = 0;
    QString status;   // "OK", "Verzögert", "Fehler", translated
};
// Status word of a success rate: OK from 95, delayed from 75, failure below.
QString quellenstatus_wort(double quote);
// The first eight retailers in the evaluation's order (lowest rate first).
QList<Quellenzeile> quellenstatus_zeilen(const db::Zuverlaessigkeit& health);

// The ten articles furthest from the market, by absolute distance (none counts as 0), ties
// in the evaluation's order.
std::vector<db::MarktpositionZeile> top_abweichungen(const std::vector<db::MarktpositionZeile>& details);

// Article keys (case-folded own number, else the source id) at least 20 % from the market
// and with a price change of at least 20 %.
struct Auffaelligkeiten {
    QSet<QString> markt;
    QSet<QString> preis;
    qsizetype gesamt() const { return (markt | preis).size(); }
};
Auffaelligkeiten auffaelligkeiten(const std::vector<db::MarktpositionZeile>& details,
                                  const std::vector<benachrichtigungen::Preisereignis>& ereignisse);

}  // namespace auswertungen
