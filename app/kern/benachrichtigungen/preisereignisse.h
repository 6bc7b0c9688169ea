#pragma once
// Price events: every change between two consecutive good readings of one active source whose
// later reading lies in a period, for the dashboard and the change report.

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class Datenbank;
struct Zeitfolgezeile;
}

namespace benachrichtigungen {

struct Preisereignis {
    qint64 artikel_id = 0;
    QString zeitpunkt;      // the later reading's time, local ISO text to the second
    QString eigene_nummer;  // may be empty
    QString bezeichnung;
    QString bereich;
    QString url;
    QString shop;           // domain_von of `url`
    double vorher = 0.0;
    double jetzt = 0.0;
    double aenderung = 0.0; // jetzt - vorher
    double prozent = 0.0;   // signed change in per cent of `vorher`
    std::optional<double> eigener_preis;
    bool wichtig = false;
    QString profil;         // "Standard" for an empty profile

    bool operator==(const Preisereignis&) const = default;
};

// Pairs of consecutive readings (status "ok", a price) of one active source, ordered per source
// by time and id, whose later reading lies from `seit` to `bis` (both included, compared as
// ISO texts; a bound with a fraction of a second keeps it, so a reading in the second of such
// a lower bound lies before the period). Left out: prices the same by basis::preise_gleich
// (within 0.0001), an earlier price of 0, an absolute
// change below `schwelle` per cent, and with `nur_wichtige` sources not marked important.
// Ordered by falling absolute `prozent`, then `eigene_nummer`, then time. Reads only.
std::vector<Preisereignis> preisereignisse(db::Datenbank& db, const QDateTime& seit, const QDateTime& bis,
                                           double schwelle, bool nur_wichtige = false);

struct Ereignisse_mit_vorperiode {
    std::vector<Preisereignis> ereignisse;
    qint64 vorperiode = 0;
};

// The events preisereignisse(seit, bis, schwelle) gives that `behalten` keeps, and how many of
// those preisereignisse(vor_seit, seit, schwelle) gives it keeps with a time before `seit`,
// gathered in one pass from readings handed in one by one in time order
// (db::verlauf_in_zeitfolge), for a caller that folds the same readings for more than one
// purpose and so reads the history once. `behalten` may look at the source's fields only
// (number, name, area, address, retailer, own price, importance, profile): for the previous
// period it is asked once per source, without time and prices.
class Ereignissammlung {
public:
    // Reads the active sources and each one's last good reading before `vor_seit`.
    Ereignissammlung(db::Datenbank& db, const QDateTime& vor_seit, const QDateTime& seit, const QDateTime& bis,
                     double schwelle, std::function<bool(const Preisereignis&)> behalten);
    ~Ereignissammlung();
    Ereignissammlung(Ereignissammlung&&) noexcept;
    Ereignissammlung& operator=(Ereignissammlung&&) noexcept;

    // The readings it needs: their times from `von` to `bis`, both included, as ISO texts.
    const QString& von() const;
    const QString& bis() const;

    // One reading of the stream; only good ones (status "ok", a price) of active sources
    // within the period count.
    void lesung(const db::Zeitfolgezeile& z);
    // After the last reading.
    Ereignisse_mit_vorperiode ergebnis();

private:
    struct Stand;
    std::unique_ptr<Stand> s_;
};

}  // namespace benachrichtigungen
