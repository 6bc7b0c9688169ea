#pragma once
// The evaluation of one reading of a posting's page: each field reading becomes a field
// result, the best result per field is kept over the reads of the page, and the decision
// whether the posting is finished or the page is read again. No page, no timers: the run
// object (lauf/abfragelauf.h) acts on the decision.

#include "basis/json.h"

#include <QString>
#include <QVariant>

#include <map>
#include <vector>

namespace lauf {

// Error codes of the reading script and their status texts.
extern const std::map<QString, QString> FEHLERTEXT;
// Statuses that count as final although they are no "ok".
extern const std::vector<QString> ENDGUELTIG;

// The key under which a field id is kept (its compact JSON text: 5 and "5" differ).
QString feld_schluessel(const basis::Json& id);

// A field result from a field record and its reading (nullptr: no reading for the field;
// an empty reading or one that is no object counts the same). Texts of the reading are
// taken only when they are strings, cut to 20000 characters.
// Throws basis::Eingabefehler for a field record without `id` or `ist_preis`.
basis::Json _als_ergebnis(const basis::Json& feld, const basis::Json* treffer);
// Quality 0, 1 or 2 of a field result (2: final).
int _guete(const basis::Json& ergebnis);
// Whether only fields known to be missing are still open (and a price was read).
bool _nur_bekannt_fehlende_felder(const basis::Json& felder, const std::vector<basis::Json>& offene_felder,
                                  const std::map<QString, basis::Json>& bestes);

// What the run keeps of the current posting between its reads.
struct Lesestand {
    std::map<QString, basis::Json> bestes;  // feld_schluessel -> best field result
    int runde = 0;                          // re-reads so far
    qint64 lesebudget_ms = 0;
    qint64 bekannt_fehlt_ab_ms = 0;
};

// Counters over the whole run.
struct Zaehler {
    int nachgefasst = 0;
    int beschleunigt = 0;
};

struct Entscheidung {
    bool fertig = false;       // finish the posting with `ergebnisse`
    basis::Json ergebnisse;    // field results in field order, then the page record
    bool sperre = false;       // the page status was a block signal (already reported)
    QString seitenstatus;      // trimmed
    // Reading again:
    int verzoegerung_ms = 0;
    QString fortschritt_text;
    bool bild_offen = false;   // an open field is the product-image field
};

// Evaluates one answer of the reading script for `posten` (the posting: `artikel`,
// `felder`), `verstrichen_ms` after the first read. Reports a block page to the account
// protection. Throws basis::Laufzeitfehler for an answer that is valid JSON but neither
// empty nor a list of records, basis::Eingabefehler for a field record without `id` or
// `ist_preis`. The run sets `lesebudget_ms` and `bekannt_fehlt_ab_ms` of `stand` before
// the first read and empties `bestes` and `runde` for every posting.
Entscheidung auswerten(Lesestand& stand, Zaehler& zaehler, const basis::Json& posten, const QVariant& rohdaten,
                       qint64 verstrichen_ms);

}  // namespace lauf
