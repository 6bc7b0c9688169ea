#pragma once
// Action cases of the dashboard, without widgets: one case per own article that needs
// attention (price above the market, no market price, a price change), each finding
// fingerprinted by a signature; the first-seen time of every signature and the fingerprint
// a user acknowledged live in two settings maps, so that an acknowledged case stays hidden
// until its data change. Also the conspicuity list the price-change findings come from and
// the case counts of the badges.

#include "auswertungen/daten.h"
#include "basis/json.h"
#include "db/marktposition.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

namespace db {
class Datenbank;
}

namespace auswertungen {

// Settings keys of the two maps, both stored as compact JSON objects.
inline const QString QUITTIERUNGEN_SCHLUESSEL = QStringLiteral("handlungsbedarf_geprueft");
inline const QString ENTSTEHUNGEN_SCHLUESSEL = QStringLiteral("handlungsbedarf_entstanden");

// A first-seen map above this size is cut down to ENTSTEHUNGEN_BEHALTEN entries.
inline constexpr std::size_t ENTSTEHUNGEN_GRENZE = 2500;
inline constexpr std::size_t ENTSTEHUNGEN_BEHALTEN = 2000;

struct Handlungsfall {
    QString kennung;      // own article number as found (a source id for an event without one)
    QString bezeichnung;  // "—" when empty
    QStringList probleme;
    QStringList gruende;
    double rang = 0.0;
    int status = 0;  // 2 critical, 1 warning, 0 observe
    QString status_text;
    QString farbe;
    QString fingerabdruck;
    QString entstanden_am;   // ISO local time of the latest first-seen signature, or empty
    QStringList signaturen;  // in the order first added

    bool operator==(const Handlungsfall&) const = default;
};

// One price event of the period with its article's market record and its score.
struct Auffaelligkeit {
    benachrichtigungen::Preisereignis ereignis;
    std::optional<db::MarktpositionZeile> markt;
    double punkte = 0.0;
};

// How the reasons write amounts and percentages (the unit's _geld and _proz).
struct Fallformate {
    std::function<QString(std::optional<double>)> geld;
    std::function<QString(std::optional<double>)> proz;
};

// The case key: the own-number key (trimmed, case-folded), as the article list matches numbers.
QString fallschluessel(const QString& kennung);

// 2 from an absolute 20 on, 1 from 10 on, else 0.
int befundstufe(double prozent);

// One conspicuity per event key (source id, else own number, else the position), the first
// with the highest score of its key; ordered by score, highest first, ties in the order their
// keys first occur in `ev`.
QList<Auffaelligkeit> auffaelligkeiten(const db::MarktpositionErgebnis& mp, const Preisereignisse& ev);

// A stored map: an empty, unreadable or non-object text gives an empty object.
basis::Json fallkarte_lesen(const QString& gespeichert);
basis::Json fallkarte(db::Datenbank& db, const QString& schluessel);
// Stores the map as compact JSON, no longer than a setting holds (db::lesegrenze): beyond that
// its first (oldest) entries go.
void fallkarte_schreiben(db::Datenbank& db, const QString& schluessel, const basis::Json& karte);

// The first-seen map's member name of a signature: SHA-256 of its UTF-8 bytes, lower-case hex.
QString signatur_name(const QString& signatur);

// A time text as local time: ISO 8601, trimmed, "Z" or an offset converted; none when unreadable.
std::optional<QDateTime> zeitwert(const QString& text);

// Cuts a first-seen map of more than ENTSTEHUNGEN_GRENZE entries: drops entries whose name is
// not in `gesehen`, oldest value first, until ENTSTEHUNGEN_BEHALTEN remain. Entries seen in
// the derivation are never dropped: a dropped live entry would get "now" as its first-seen
// time at the next derivation.
void entstehungen_beschneiden(basis::Json& karte, const QSet<QString>& gesehen);

struct Fallableitung {
    QList<Handlungsfall> offen;  // by rank, highest first, then case key
    int verdeckt = 0;            // hidden by a matching acknowledgement
    // The first-seen map to write, when the derivation changed it.
    std::optional<basis::Json> entstehungen;
};

// Derives the cases from the market position and the conspicuities. `gruppenstand` gives the
// group-state text of an own article number; `farben` the palette (roles fehler, warnung,
// akzent). "Now" is `jetzt`, without it basis::jetzt(). A large derivation works out its
// findings on several threads: `gruppenstand` and `formate` must allow calls from several
// threads at once.
Fallableitung faelle_ableiten(const db::MarktpositionErgebnis& mp, const QList<Auffaelligkeit>& auffaellig,
                              const std::function<QString(const QString&)>& gruppenstand,
                              const basis::Json& entstehungen, const basis::Json& quittierungen,
                              const std::map<QString, QString>& farben, const Fallformate& formate,
                              const std::optional<QDateTime>& jetzt = std::nullopt);

// What a derivation takes besides the data: the palette (roles fehler, warnung, akzent) and
// the number forms, which must be callable from any thread, also from several at once.
struct Fallvorgaben {
    std::map<QString, QString> farben;
    Fallformate formate;
};

// The group states (gruppenstaende) of the articles without a market price.
std::map<QString, QString> luecken_staende(db::Datenbank& db, const db::MarktpositionErgebnis& mp);

// The cases of one gathering's market position and events, with the group states of its
// articles without a market price and the two stored maps as parsed from their texts. Writes
// nothing: the caller stores a changed first-seen map.
Fallableitung faelle_aus_daten(const db::MarktpositionErgebnis& mp, const Preisereignisse& ev,
                               const std::map<QString, QString>& staende, const basis::Json& entstehungen,
                               const basis::Json& quittierungen, const Fallvorgaben& vorgaben,
                               const std::optional<QDateTime>& jetzt = std::nullopt);

// The palette role of a case's colour: "fehler" for critical, "warnung" for a warning,
// "akzent" otherwise.
const char* fallrolle(int status);

// The group state of every own article in one query: nummer_schluessel -> the JSON text
// (python_roh) of the id-sorted list of [id, last check, last status, last price] of its
// sources. Only keys in `nur` when given.
std::map<QString, QString> gruppenstaende(db::Datenbank& db, const std::optional<QSet<QString>>& nur = std::nullopt);
// The same text for one own article number ("[]" when it has no source).
QString gruppenstand_signatur(db::Datenbank& db, const QString& eigene_nummer);

// The map with every case's entry set to its fingerprint (fingerabdruck_kurz), moved to the
// map's end; a later case with the same key wins.
basis::Json quittierungen_setzen(basis::Json karte, const QList<Handlungsfall>& faelle);
// The form an acknowledgement keeps a fingerprint in: 16 hexadecimal digits of its SHA-256, so
// that the map of a large store stays within what a setting holds.
QString fingerabdruck_kurz(const QString& fingerabdruck);
// Whether a stored acknowledgement, short or (from an earlier version) whole, names `fingerabdruck`.
bool quittiert_mit(const QString& gespeichert, const QString& fingerabdruck);

struct Fallzahlen {
    int kritisch = 0;
    int warnung = 0;
};
Fallzahlen fallzahlen(const QList<Handlungsfall>& offen);
// Conspicuities by the level of their score (befundstufe).
Fallzahlen fallzahlen(const QList<Auffaelligkeit>& liste);

}  // namespace auswertungen
