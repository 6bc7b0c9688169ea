#pragma once
// Small page scripts of the searching side: which parameter a shop's own search form sends,
// typing a term into a shop's search field, the identity features of a product page and
// entering the user's postcode; and the checks of what they answer. None of them uses page
// globals, so all run in DATEN_WELT (the page's own listeners still see the events, the DOM
// is shared).

#include "basis/json.h"

#include <QString>
#include <QVariant>

namespace webjs {

extern const QString SUCHFORMULAR_VORLAGE;
// "__SELEKTOR__" and "__BEGRIFF__" each take a JSON string.
extern const QString SUCHFELD_VORLAGE;
extern const QString DETAIL_VORLAGE;
// "__PLZ__" takes the postcode digits as a JSON string.
extern const QString PLZ_JS;

// The search form script; its value is the JSON text of at most 4 entries
// {parameter, ziel, methode, punkte}, highest score first.
QString suchformular_js();
// Types `begriff` into the field `suchfeld_selektor` finds and submits it; its value is the
// JSON text {ok: false, fehler: "suchfeld_fehlt"} or {ok: true, weg: "formular" |
// "eingabetaste"}.
QString suche_ausfuehren_js(const QString& suchfeld_selektor = {}, const QString& begriff = {});
// The product features script; its value is the JSON text {ean, sku, marke, titel, inhalt,
// quelle}.
QString detail_merkmale_js();
// The postcode script for `plz` taken as text: its first 5 ASCII digits. Without a digit the
// script does nothing and yields "leer"; otherwise it yields "kein_feld", "schon_gesetzt",
// "eingetragen_knopf" or "eingetragen".
QString plz_eintragen_js(const QVariant& plz = {});

// What the search form script answered, checked: a list of at most 4 entries with a
// non-empty `parameter`, `ziel` an http/https address or "", `methode` in lower case and
// `punkte` 1..23. Anything unreadable gives an empty list.
basis::Json suchformular_lesen(const QVariant& antwort);
// What the search field script answered, checked: one of its three records; anything else
// gives {ok: false, fehler: "ungueltige_antwort"}.
basis::Json suchfeld_lesen(const QVariant& antwort);
// What the product features script answered, checked: the six text entries in their order,
// capped, `inhalt` empty, `quelle` one of its four values and empty without an EAN. Anything
// unreadable gives six empty texts.
basis::Json merkmale_lesen(const QVariant& antwort);
// What the postcode script answered: one of its five code words, else "".
QString plz_ergebnis_lesen(const QVariant& antwort);

}  // namespace webjs
