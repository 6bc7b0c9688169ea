#pragma once
// The page-side reader of a shop's product page: the scripts that gather the page's
// machine-readable product data and the visible findings of the main product into one flat
// record of texts, and the check of what they answer.
//
// The scripts install page functions (window.__hvDaten, window.__hvBild,
// window.__hvBeimHauptprodukt) that later scripts call, so the installer and its callers must
// run in one JavaScript world: DATEN_WELT, where page code can neither read nor replace them.

#include "basis/json.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <optional>
#include <vector>

namespace webjs {

// The world id for every script of this unit (QWebEngineScript::ApplicationWorld).
extern const quint32 DATEN_WELT;

// Assigns window.__hvBild(el): the image address an element shows, absolute, or "".
extern const QString BILDADRESSE_JS;
// Assigns window.__hvDaten(): the product data record (cached in window.__hvDatenZwischen).
// Injecting it computes nothing.
extern const QString DATEN_LESER_JS;

struct Datenschluessel {
    QString schluessel;
    QString feldname;  // German source text for t()
    bool preis = false;
    bool vorschlagen = false;
};
// The record keys that can be offered as fields, in their order.
const std::vector<Datenschluessel>& DATEN_SCHLUESSEL();

// True for a data way ("@price"); false for a selector or anything else.
bool ist_datenweg(const QVariant& weg);
// The record key of a data way; "" for anything else.
QString datenschluessel(const QVariant& weg);

// The record keys that the reader takes from the page itself (its preview meta, pictures and
// visible text: a struck-through price, a tier table, a promotion label) rather than from
// structured product data: the record's "__seitentext" list (absent when there are none).
QStringList seitentext_schluessel(const basis::Json& daten);
// Keys that come from the visible page unless structured data gives them; what a field
// reading such a key is taken to show while no reading of the page tells.
const QStringList& SEITENTEXT_SCHLUESSEL();

// DATEN_LESER_JS and a call whose value is the record as JSON text.
QString daten_lesen_js();
// A script that reads one reading way (selector or data way); its value is the JSON text
// {"ok": true, "text": ...} or {"ok": false, "fehler": ...}.
QString extract_js(const QString& selektor);

// What daten_lesen_js() answered, checked: only string values of known-safe size, an
// "image" that is not an http/https address dropped. nullopt when it is no JSON object text.
std::optional<std::map<QString, QString>> daten_pruefen(const QVariant& antwort);

struct Einzelwert {
    bool ok = false;
    QString text;    // when ok
    QString fehler;  // when not ok ("nicht_gefunden" or the page's error text)
};
// What extract_js() answered, checked; anything unreadable is a failure "ungueltige_antwort".
Einzelwert einzelwert_pruefen(const QVariant& antwort);

}  // namespace webjs
