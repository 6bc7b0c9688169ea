#pragma once
// Per retailer domain and browser profile: whether access to the retailer's shop has been
// confirmed in that profile, and when this was last recorded. The whole state is one settings
// value, a compact JSON object
//
//   {"<domain>":{"<profile folder>":{"status":"angemeldet","zeit":"2026-03-01T08:30:15"}}}
//
// Domain keys at the top, profile folders below, a `status` member in every record: other
// units read that text themselves, so the shape must not change. Nothing is cached; every
// call that needs the store reads the setting anew unless the caller passes the loaded map.
// GUI thread only, like every user of the database.

#include "basis/json.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringView>

#include <map>
#include <utility>
#include <vector>

namespace db {
class Datenbank;
class Verbindung;
}

namespace shopzugang {

// The settings key of the store.
inline const QString SHOPZUGANG_EINSTELLUNG = QStringLiteral("shop_zugangsstatus_v1");

// The two cash-and-carry wholesalers whose shops show prices only to logged-in customers, in
// normalised form (as both _zugang_domain and db::domain_von give them). The start-up access
// check samples them even without a record; there a visible login control without a
// confirmed customer account counts as a missing login.
inline const QSet<QString> START_ZUGANGS_DOMAINS{QStringLiteral("metro.de"), QStringLiteral("selgros.de")};

// Profile name -> status in the order first reported; a later report for the same name
// replaces the value in place.
using Zugangsstaende = std::vector<std::pair<QString, QString>>;

// The status reported for `name`, or an empty text.
QString zugangsstatus_von(const Zugangsstaende& staende, const QString& name);

// Trimmed, fully case-folded, leading dots and then one leading "www." removed. Nothing else
// changes (ports, paths, trailing dots stay); a null or empty text gives the empty text.
QString _zugang_domain(QStringView domain);

// Whether two normalised domains are equal or one is a sub-domain of the other (dot boundary).
bool _zugang_verwandt(const QString& gespeichert, const QString& gefragt);

// The stored map (always a JSON object, members in stored order). Without database, or when
// the value is missing, empty, not JSON or not an object: an empty object.
basis::Json _shopzugaenge_laden(db::Datenbank* db);

// Records `status` for the pair (domain, profile) or, with a null or empty status, removes
// the pair's record (and the domain with its last record), then writes the whole store back.
// An empty or absent profile name is "Standard". Does nothing without database or when the
// domain normalises to the empty text. Database errors reach the caller.
void _shopzugang_setzen(db::Datenbank* db, const QString& domain, const QString& profilname = QString(),
                        const QString& status = QString());

// The status of the first related stored domain (in stored order) that has a record for the
// profile's folder; an empty text when none has one. `daten`: the loaded map, or nullptr to
// load it.
QString _shopzugang_rohstatus(db::Datenbank& db, const QString& domain, const QString& profilname = QString(),
                              const basis::Json* daten = nullptr);

// Profile name -> status over all related stored domains, only "angemeldet" and "geprueft";
// a later stored domain overrides an earlier one. `profile` maps folder -> profile name; when
// nullptr it is built from db->profile() (and without database nothing can be named, so the
// result is empty). `daten`: the loaded map, or nullptr to load it.
Zugangsstaende _shopzugaenge_fuer(db::Datenbank* db, const QString& domain, const basis::Json* daten = nullptr,
                                  const QMap<QString, QString>* profile = nullptr);

// Source ids per retailer domain and profile name ("Standard" for an empty profile field).
using Paarquellen = std::map<QString, std::map<QString, std::vector<qint64>>>;

// Profile name -> "angemeldet" or "geprueft", ascending by name.
using Zugangskarte = std::map<QString, QString>;

// The access state of every profile at each domain of `quellen`: the one rule that the
// retailer page and the market profiles dialog both show.
// 1. A stored "angemeldet" or "geprueft" of a related domain counts for the profiles of
//    `eingerichtet` (folder -> profile name), those whose folder holds browser state.
// 2. Any other pair of `quellen` counts as "geprueft" when one of its sources has a successful
//    reading with a price above 0: the retailer showed that profile a price.
// Pairs with neither are left out; a domain without any keeps an empty map. One query answers
// step 2 for all pairs. `daten`: the loaded store, or nullptr to load it.
std::map<QString, Zugangskarte> zugaenge_ermitteln(db::Datenbank& db, const Paarquellen& quellen,
                                                  const QMap<QString, QString>& eingerichtet,
                                                  const basis::Json* daten = nullptr);
// The same over the connection `con` alone, with the loaded store `daten`: a worker's
// read-only connection may answer it.
std::map<QString, Zugangskarte> zugaenge_ermitteln(db::Verbindung& con, const Paarquellen& quellen,
                                                  const QMap<QString, QString>& eingerichtet,
                                                  const basis::Json& daten);

// True when the status text names a problem that every article of the same retailer in the
// same profile meets (login, session, access refusal, delivery address, cookie consent).
bool _ist_gemeinsamer_zugriffsfehler(QStringView status);

}  // namespace shopzugang
