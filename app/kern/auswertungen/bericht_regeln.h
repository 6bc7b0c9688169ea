#pragma once
// The rules of the PDF evaluation report that need no page: the grading bounds, the table's
// row height and status colours, the figures the report reads once from the dashboard data,
// the overview's notices and to-do points, the market slide's deviation bars, the
// conspicuity rows and their split into top-cases slides. The report writer draws them.

#include "auswertungen/daten.h"
#include "db/marktposition.h"
#include "db/zuverlaessigkeit.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace auswertungen {

// The colour roles of the report's own palette.
enum class Berichtfarbe { text, leise, akzent, gut, warn, fehler };

// A coverage or success rate in per cent: good from 95, middling from 75, bad below; the
// bound counts as the better grade.
enum class Note { gut, maessig, schlecht };
Note note(double prozent);

// Height of the report table's header band.
inline constexpr double TABELLENKOPF = 38.0;

// The rows share the height below the header evenly, but each is 30 to 43 units high; no
// rows count as one.
double zeilenhoehe(double tabellenhoehe, qsizetype zeilen);

// The colour of a status word: its case-folded text (nothing trimmed) against the case-folded
// translations of "Kritisch" or "Fehler" (fehler), "Warnung" or "Verzögert" (warn), "OK" or
// "Normal" (gut); any other word akzent.
Berichtfarbe statusfarbe(const QString& wort);

// What every slide may read of the reliability record, read once per report.
struct Berichtkennzahlen {
    qint64 quellen_gesamt = 0;  // retailer domains of all sources
    qint64 quellen_aktiv = 0;   // retailers with a reading in the period
    qint64 quellartikel = 0;    // active sources under the filter
    qint64 ohne = 0;            // of these, the ones without a reading in the period
    double abdeckung = 0.0;     // share of sources with a reading, 0 without sources
    double quote = 0.0;         // success rate of the period's readings, 0 without readings
};
Berichtkennzahlen berichtkennzahlen(const db::Zuverlaessigkeit& health, qint64 quellen_gesamt);

// Articles at least 20 % from the market middle and price events of at least 20 %, both in
// either direction.
struct Kritische {
    qint64 markt = 0;
    qint64 bewegung = 0;
    qint64 gesamt() const { return markt + bewegung; }
};
Kritische kritische(const db::MarktpositionErgebnis& mp, const Preisereignisse& ev);

// The overview's notice bar: the deviation notice, then the failure notice; none of either
// count: no bar.
QStringList meldungen(qint64 markt_kritisch, qint64 fehler);

// One entry of the overview's to-do list.
struct Handlungspunkt {
    Berichtfarbe farbe = Berichtfarbe::text;
    QString text;
};
// Articles above the market, without a market price, failed readings and unseen changes,
// each only when there are some; "Keine dringenden Aufgaben" when none of them applies.
QList<Handlungspunkt> handlungspunkte(const db::MarktpositionErgebnis& mp, qint64 fehler, qint64 ungesehen);

// One bar of the market slide's list of the largest deviations.
struct Abweichungsbalken {
    QString name;  // "—" for an empty name
    std::optional<double> abstand;
    double breite = 0.0;  // of the track
    Berichtfarbe farbe = Berichtfarbe::warn;
};
// The six articles farthest from the market middle, in the order of the largest deviations,
// scaled to the largest of them (at least 1 %) on a track of `spur` units, each bar at least 4
// wide: above the market (over 2 %) fehler, below it (under -2 %) gut, at market level warn.
std::vector<Abweichungsbalken> abweichungsbalken(const std::vector<db::MarktpositionZeile>& details,
                                                 double spur = 190.0);

// The conspicuity rows of nine texts (product, retailer, channel, current price, previous
// price, market price, change, deviation, status): one per price event in event order, with
// its article's market record found by db::nummer_schluessel; then the articles without an
// event at least 10 % from the market middle, in the order of `details`; without either the
// single row "Keine Auffälligkeiten im Zeitraum" with the status "Normal". Matching and
// grading happen at once; a row's texts are written when it is asked for, so a report of
// thousands of rows writes them slide by slide. Holds pointers into `mp` and `ev`.
class Auffaelligkeitszeilen {
public:
    Auffaelligkeitszeilen(const db::MarktpositionErgebnis& mp, const Preisereignisse& ev);

    qsizetype size() const { return static_cast<qsizetype>(zeilen_.size()); }
    QStringList zeile(qsizetype i) const;
    // Rows from `start`, at most `anzahl`.
    QList<QStringList> zeilen(qsizetype start, qsizetype anzahl) const;

private:
    struct Eintrag {
        const benachrichtigungen::Preisereignis* ereignis = nullptr;  // none: a market-only row
        const db::MarktpositionZeile* markt = nullptr;
        bool grosshandel = false;
        int stufe = 0;  // 2 critical, 1 warning, 0 observe
    };
    std::vector<Eintrag> zeilen_;
};

// Rows to a top-cases slide; cards under the table only on a slide of at most this many.
inline constexpr qsizetype ZEILEN_JE_TOPFOLIE = 11;
inline constexpr qsizetype ZEILEN_MIT_KARTEN = 7;

// One top-cases slide: its rows and the suffix of its title (" · 2/3"; empty for one slide).
struct Topfolie {
    qsizetype start = 0;
    qsizetype anzahl = 0;
    QString zusatz;
};
QList<Topfolie> topfolien(qsizetype zeilen);

// The rows of one slide by their exact status word (no folding, no trimming).
struct Statuszaehlung {
    qint64 kritisch = 0;
    qint64 warnung = 0;
    qint64 beobachten = 0;
};
Statuszaehlung statuszaehlung(const QList<QStringList>& zeilen);

// The report's file name without extension: "kelvaro_", the slug of the preset's title
// ("auswertung" when it is empty), "_" and the day as YYYY-MM-DD. The slug keeps every letter
// and number (any script, "ß" and superscript digits included), turns every other character
// into one "_" each, drops leading and trailing "_" and maps the rest to lower case.
QString titel_slug(const QString& titel);
QString dateibasis(const QString& titel, const QDate& tag);

}  // namespace auswertungen
