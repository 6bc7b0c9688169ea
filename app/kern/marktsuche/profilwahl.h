#pragma once
// Which browser profile a retailer is searched in, and the order of profiles in which the
// supermarket chain is read: so that the user's login and chosen market at that retailer apply.
//
// One search reads the store once (`profilbestand_lesen`: the sources' addresses and profiles
// and the profile names) and asks every retailer's choice of that snapshot, instead of reading
// all sources again per retailer. No widgets, no writes.

#include "basis/json.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace db {
class Datenbank;
}

namespace marktsuche {

// What one search needs of the store.
struct Profilbestand {
    // False when the sources could not be read: every retailer then gets the dialog's profile.
    bool quellen_gelesen = false;
    // Retailer key (db::domain_von of a source's address) -> the profile most of its sources
    // use; between equal counts the one met first in the store's source order.
    QHash<QString, QString> je_domain;
    // The profiles of the chain's sources, each once, in the store's source order (an empty
    // profile as "Standard"); as far as they were read.
    QStringList kette;
    // The profile names as the store lists them ("Standard" first, training copies left out);
    // empty when they could not be read.
    QStringList profile;
};

// The chain's retailer key, from its shop host in the table of outside hosts.
QString kettendomain();

// Reads the snapshot: the sources in the store's list order (sort position, own number and
// address without case, id), two columns each, and the profile names. Never throws: a failed
// read leaves its part empty (and `quellen_gelesen` false).
Profilbestand profilbestand_lesen(db::Datenbank& datenbank, const QString& kettenschluessel = kettendomain());

// The profile of the retailer `domain` (every "www." removed): the one most of its sources
// use, else the dialog's own profile `profil`.
QString _profil_fuer_domain(const Profilbestand& bestand, const QString& domain, const QString& profil);

// The chain's profile order: the profiles of its sources, then "Standard", then every other
// profile, each once; never empty.
QStringList _rewe_profil_reihenfolge(const Profilbestand& bestand);

// The login or market note for a retailer from its filtered hits: "Anmeldung" when no hit has a
// numeric price and one hint is "Anmeldung" or the retailer (every "www." removed) is one of
// `login_shops`; else "markt" when a hint is neither empty nor "ohne Onlinepreis"; else none
// (also for no hits, or when any hit has a price). The caller stores it for its `_domain`.
std::optional<QString> _login_merken(const std::vector<basis::Json>& passende, const QString& domain,
                                     const QSet<QString>& login_shops);

}  // namespace marktsuche
