#pragma once
// The reliability record of the price queries (Datenbank::zuverlaessigkeit_auswerten): how
// the stored readings of the active sources in a period split into good, conspicuous and
// failed ones, overall, per retailer and per day, the error texts with their frequency,
// and how long ago each source was last read.

#include "basis/zahlen.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace db {

// A bound of the period: none, a moment (written as local ISO time before it is compared),
// or a text compared as it stands.
using Zeitgrenze = std::variant<std::monostate, QDateTime, QString>;

// What a reading's status text says of it.
enum class Lesezustand { ok, auffaellig, fehler };

// "ok" is good; "prüfen", "pruefen", "auffällig" and "auffaellig" are conspicuous; every other
// text, the empty one included, is a failure. Compared trimmed and case-folded.
Lesezustand zustand_von(QStringView status);

// The share of good readings in per cent, to one decimal (half to even on the exact double).
// Only for a count of at least one reading.
inline double quote_von(qint64 ok, qint64 gesamt) {
    return basis::runden(static_cast<double>(ok) * 100.0 / static_cast<double>(gesamt), 1);
}

// Sets `quote` of a counting entry (the overall counters, a retailer or a day) from its
// counts and hands the entry back.
template <typename Eintrag>
Eintrag& quote_setzen(Eintrag& eintrag) {
    eintrag.quote = quote_von(eintrag.ok, eintrag.gesamt);
    return eintrag;
}

// One retailer with at least one counted reading.
struct ZuverlaessigkeitShop {
    QString shop;  // domain_von of the sources' address, "unbekannt" without one
    qint64 gesamt = 0;
    qint64 ok = 0;
    qint64 auffaellig = 0;
    qint64 fehler = 0;
    double quote = 0.0;
    QString letzte;      // latest reading time of the retailer
    qint64 artikel = 0;  // distinct sources with a counted reading
    QString hauptgrund;  // most frequent error text (ties: the last in code-point order); empty without one

    bool operator==(const ZuverlaessigkeitShop&) const = default;
};

// One day (the first ten characters of the reading times) with at least one counted reading.
struct ZuverlaessigkeitTag {
    QString tag;
    qint64 gesamt = 0;
    qint64 ok = 0;
    qint64 auffaellig = 0;
    qint64 fehler = 0;
    double quote = 0.0;

    bool operator==(const ZuverlaessigkeitTag&) const = default;
};

// A trimmed error text of failed readings, with its case, and how many carried it.
struct Fehlergrund {
    QString grund;
    qint64 anzahl = 0;

    bool operator==(const Fehlergrund&) const = default;
};

// The sources in scope by the age of their last counted reading: [0, 1), [1, 6), [6, 24) hours,
// and 24 hours or more or none at all (the keys "unter_1h", "1_bis_6h", "6_bis_24h",
// "ueber_24h_oder_ohne"). They add up to the number of sources in scope.
struct Aktualitaet {
    qint64 unter_1h = 0;
    qint64 von_1_bis_6h = 0;
    qint64 von_6_bis_24h = 0;
    qint64 ueber_24h_oder_ohne = 0;

    bool operator==(const Aktualitaet&) const = default;
};

struct Zuverlaessigkeit {
    qint64 gesamt = 0;
    qint64 ok = 0;
    qint64 auffaellig = 0;
    qint64 fehler = 0;
    std::optional<double> quote;  // none when no reading was counted
    qint64 artikel = 0;           // active sources that pass the filters
    qint64 ohne_pruefung = 0;     // of these, the ones without a counted reading
    QString letzte;               // latest counted reading time; empty without one
    std::vector<ZuverlaessigkeitShop> shops;   // by quote ascending, readings descending, retailer
    std::vector<ZuverlaessigkeitTag> trend;    // by day; days without readings have no entry
    std::vector<Fehlergrund> fehlergruende;    // by count descending, then text
    Aktualitaet aktualitaet;

    bool operator==(const Zuverlaessigkeit&) const = default;
};

class Datenbank;

// The reliability of one period (as Datenbank::zuverlaessigkeit_auswerten gives it) counted
// from readings handed in one by one in time order, so that a caller folding the same
// readings for more than one purpose reads the history once.
class Zuverlaessigkeitszaehlung {
public:
    // Reads the sources in scope; the arguments as for zuverlaessigkeit_auswerten.
    Zuverlaessigkeitszaehlung(Datenbank& db, std::optional<qint64> seit_tagen, const QString& bereich,
                              const QString& domain, const QString& profil, const Zeitgrenze& seit,
                              const Zeitgrenze& bis);
    ~Zuverlaessigkeitszaehlung();
    Zuverlaessigkeitszaehlung(Zuverlaessigkeitszaehlung&&) noexcept;
    Zuverlaessigkeitszaehlung& operator=(Zuverlaessigkeitszaehlung&&) noexcept;

    // A fresh count of the same sources for another period.
    Zuverlaessigkeitszaehlung zeitraum(const Zeitgrenze& seit, const Zeitgrenze& bis) const;

    // The period's bounds as the reading times are compared with them: `von` inclusive,
    // `bis` exclusive; a null text for none.
    const QString& untergrenze() const;
    const QString& obergrenze() const;

    // One reading; readings outside the period or of sources out of scope are passed over.
    void zeile(qint64 artikel_id, std::string_view zeitpunkt, std::string_view status);
    Zuverlaessigkeit ergebnis() const;

private:
    struct Stand;
    explicit Zuverlaessigkeitszaehlung(std::unique_ptr<Stand> stand);
    std::unique_ptr<Stand> s_;
};

}  // namespace db
