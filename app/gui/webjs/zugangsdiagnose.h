#pragma once
// The access check's look at a shop page: what the page shows of a login (password field,
// request to log in, login and logout buttons, failure message, personalised account area)
// and of a price, as one flat record.
//
// The script runs in DATEN_WELT (webjs/produktdaten.h), so page code can neither see its
// helpers nor change the built-ins it relies on; it only reads the shared DOM.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace webjs {

// An immediately invoked function without placeholders, run unchanged. Its value is an
// object with the keys of ZUGANGSDIAGNOSE_ZEICHEN, then "bereit" (document complete),
// "textlaenge" (length of the normalised page text), "titel" and "url".
extern const QString ZUGANGSDIAGNOSE_JS;

// The seven keys whose truth decides an access check, in the record's order.
extern const QStringList ZUGANGSDIAGNOSE_ZEICHEN;

// The longest title and address kept from a record.
inline constexpr qsizetype ZUGANGSDIAGNOSE_TITEL_MAX = 1000;
inline constexpr qsizetype ZUGANGSDIAGNOSE_URL_MAX = 4096;

// What the script answered, checked: only the record's eleven keys, each only with its kind
// (the booleans as bool, "textlaenge" a whole number >= 0, "titel" and "url" texts cut to the
// caps above); a key of the wrong kind is left out, as if the page had not named it. An empty
// map for anything that is no object.
QVariantMap zugangsdiagnose_lesen(const QVariant& antwort);

// Whether at least one of the seven deciding signs is true (a bool true; anything else is not).
bool zugangsdiagnose_entscheidend(const QVariantMap& diagnose);

}  // namespace webjs
