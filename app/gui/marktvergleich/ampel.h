#pragma once
// How the comparison dialog shows one retailer's outcome of the automatic search: a mark, the
// colour kind of the dialog's status messages ("gut", "warnung", "fehler", "neutral") and a
// German text template with "{name}" (the retailer's display name) and "{status}".

#include <QString>
#include <QStringView>

#include <array>

namespace marktvergleich {

struct Ampel {
    QStringView status;   // the search's status key
    QStringView zeichen;  // the mark in front of the line
    QStringView art;      // colour kind, as the status line's kinds
    QStringView vorlage;  // German source text, translated when shown
};

// One row per status the search reports, in the order the search documents them.
extern const std::array<Ampel, 5> AMPEL;

// The row of `status`; a status the table lacks gets the mark "·", the kind "neutral" and the
// template "{name}: {status}" (with `status` as its key).
Ampel ampel(QStringView status);

// The row's text, translated, with `name` and `status` filled in (one pass: a name holding
// "{status}" stays as it is).
QString ampel_text(QStringView status, const QString& name);

// The whole line of the retailer status list: mark, two blanks, the text, and for "ok" with a
// count above 0 two blanks and the count in parentheses.
QString ampel_zeile(QStringView status, const QString& name, int anzahl);

}  // namespace marktvergleich
