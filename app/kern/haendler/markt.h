#pragma once
// The active market country and area, the state of the retailer onboarding, and the seeding
// of the retailer table from the built-in catalogue. All settings are text; list values are
// sorted and joined by commas without blanks.

#include "haendler/katalog.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace db {
class Datenbank;
}

namespace haendler {

// "markt_land" trimmed and upper-cased; "DE" when missing or blank.
QString land_aktiv(db::Datenbank& db);
// "markt_bereich" trimmed and lower-cased; "food" unless it is "food", "nonfood" or "beides".
QString bereich_aktiv(db::Datenbank& db);
// Whether the onboarding must still run. An installation that already has retailers is
// taken over: "markt_onboarding" becomes "1" and, when no country is set up yet, the
// countries of its catalogue retailers are (DE when none is known).
bool onboarding_noetig(db::Datenbank& db);
// The declined domains of "markt_abgelehnt".
QSet<QString> _abgelehnte(db::Datenbank& db);
// The set-up countries of "markt_laender_eingerichtet", upper-cased.
QSet<QString> _eingerichtete_laender(db::Datenbank& db);
bool land_eingerichtet(db::Datenbank& db, const QString& land);
void land_eintragen(db::Datenbank& db, const QString& land);
// Stores an onboarding's result: country and area, the declined offers, the set-up country,
// and an entry with its search template for every ticked catalogue retailer that has none.
// One unit of work: a failure stores nothing.
void onboarding_abschliessen(db::Datenbank& db, const QString& land, const QString& bereich,
                             const QStringList& gewaehlte_domains);

// Creates the entry of a catalogue retailer: its search template (the catalogue's address,
// also an empty one) and its name and wholesale flag, not user-made.
void katalog_eintrag_anlegen(db::Datenbank& db, const Haendler& h);

// The version of the last applied shop-rule catalogue ("shopregeln_katalog"); empty counts
// as 0, a text that is no whole number throws basis::Eingabefehler.
qint64 regelkatalog_version(db::Datenbank& db);

// Keeps the retailer table in step with the catalogue: removes withdrawn non-user entries,
// brings catalogue-made entries up to date (until a shop-rule catalogue was applied), and
// creates the missing retailers of the active, set-up market. Returns how many it created.
int grundstock_anlegen(db::Datenbank& db);

// One retailer of the table as the market search reads it, completed from the catalogue.
struct Eintrag {
    QString domain;
    QString name;      // display name, else the catalogue's, else the domain
    QString such_url;  // the entry's own, empty when it has none
    bool gross = false;  // the entry's flag, or the catalogue's wholesale flag
    bool eigen = false;
    bool im_vergleich = true;
    QString hinweis;   // the catalogue's; empty outside it
    QString bereich;
    QString land;
};
// Seeds, then lists the table in the store's order (own entries first, then by name).
std::vector<Eintrag> aus_datenbank(db::Datenbank& db);
// The same list without seeding: for a window that seeded once when it opened and must not
// bring back a retailer the user has removed since.
std::vector<Eintrag> eintraege(db::Datenbank& db);
// The name a retailer is shown under: the name stored with its entry (`gespeichert`), else
// the catalogue's, else the domain itself. Eintrag::name is made by it, so a window that
// names a retailer by its domain alone shows the same name as the retailer's box.
QString haendlername(const QString& domain, const QString& gespeichert = QString());
// The same for a domain whose stored name is read from the retailer table.
QString haendlername(db::Datenbank& db, const QString& domain);

// Reads a list setting: split at commas, empty pieces dropped, pieces not trimmed.
QStringList liste_lesen(const QString& wert);
// The set sorted by code point and joined by commas.
QString liste_text(const QSet<QString>& menge);

}  // namespace haendler
