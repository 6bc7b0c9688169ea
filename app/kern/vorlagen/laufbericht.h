#pragma once
// What the template manager shows about a template run: the live counters and texts of each
// finished article, the one-line summary at the end and the texts of the report boxes, and
// the timing settings a run starts with. Records are the run's JSON records; a missing key
// counts as empty or false.

#include "basis/json.h"

#include <QString>

namespace db {
class Datenbank;
}

namespace vorlagen {

// A record's value as a whole number: a number (a fraction cut off), a text that is a whole
// number, true as 1; 0 for everything else.
qint64 json_ganz(const basis::Json& wert);
qint64 json_ganz(const basis::Json& satz, const char* schluessel);
// Whether a record's member counts as set (present and not empty, false or zero).
bool gesetzt(const basis::Json& satz, const char* schluessel);

// ---- Timing of a run

struct Laufzeiten {
    int warte_ms = 2500;
    int timeout_s = 45;
    int pause_ms = 800;
    int nachfassen_ms = 9000;
};
// The four settings shared with the price run, each a whole number in text; a value that is
// none (or out of range) takes its default. With `pause_kappen` the pause is at most 300 ms.
Laufzeiten laufzeiten_lesen(db::Datenbank& db, bool pause_kappen);

// ---- Live view of a run

// A fresh counters record for `gesamt` target articles.
basis::Json live_neu(qint64 gesamt);
// Counts one result record (or a correction of an earlier one) into `live`.
void live_zaehlen(basis::Json& live, const basis::Json& ergebnis);
// The line about one finished article.
QString live_artikelzeile(const basis::Json& ergebnis);
// The status text after a result: every count, then the article line.
QString live_statustext(const basis::Json& live, qint64 neue_vorlagen, const basis::Json& ergebnis);

// ---- End of a run

// Whether a result record belongs on the problem list: no price, a noted layout, or no
// template assigned.
bool ist_problemfall(const basis::Json& ergebnis);
// The summary line of a run summary record.
QString lauf_statuszeile(const basis::Json& zusammenfassung);

// The box about a retailer the run stopped at (`blockiert` of the summary): the stored reason
// as the status line shows it, then what to do.
QString blockiert_text(const basis::Json& zusammenfassung);
// The box about articles whose layout was found without a price (`faelle` are their result
// records, in order): text and the detail lines (at most 20, then how many more).
QString preis_fehlt_text(qint64 anzahl);
QString preis_fehlt_details(const basis::Json& faelle);
// The box about articles no template fitted: the text with at most 15 list lines.
QString ohne_vorlage_text(const basis::Json& faelle);

}  // namespace vorlagen
