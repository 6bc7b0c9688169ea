#pragma once
// The one script that reads every configured field of a product page at once, with the
// page facts (strike price, promotion, tiers, identity data) and the page status.
// The script embeds the product data reader and runs in DATEN_WELT (webjs/produktdaten.h).

#include "basis/json.h"

#include <QString>
#include <QStringList>

namespace webjs {

// The ordered reading ways of one field record (a JSON object with `selektor`,
// `selektor_alt`, `name`, `ist_preis`): main selector, alternates, automatic data way;
// ways unsafe for a price field dropped.
QStringList wege_von(const basis::Json& feld);

// The reading script for a list of field records (a JSON array of objects). Its value is
// the JSON text of the reading result: one field reading per field in list order, then
// the page-fact entry with `id` "__aktion__". `nur_hauptprodukt` restricts page elements
// to the main product; `frisch` drops the cached product data record first.
QString extract_many_js(const basis::Json& felder, bool nur_hauptprodukt = false, bool frisch = false);

// The reading of extract_many_js(felder, false, true) as scripts injected before a page
// loads (DATEN_WELT, at DocumentReady). The library (one text for every posting, so the
// engine compiles it once) defines window.__kvLesen and notes in window.__kvBereit when it
// was ready; the posting's script, once the document's load event has passed, reads the page
// once through it and reports through the console bridge {"art": "vorablesung", "kennung":
// kennung, "adresse": the document's address, "antwort": <the reading's JSON text>, "ruhe": the
// answer of webjs::ruhe_frage_js() taken in the reading's task, "zeiten":
// the page's timing of the load (origin, DOMContentLoaded and load end, library ready, reading
// begun and ended, in its ms) or null}, so the reading is at hand with the load report. A
// document still loading when the script is installed runs it too: the address tells it apart. `vorher`, one of the program's own
// scripts (no outside text), runs right before the reading, as the run would run it after the
// load report. vorablesen_js throws like extract_many_js.
const QString& vorablese_bibliothek_js();
QString vorablesen_js(const basis::Json& felder, const QString& kennung, const QString& vorher = QString());
// For a page made ahead of its first load: run in DATEN_WELT of its still empty document after
// the library's text, it reads a small built-in product page once with the reading entries of
// `felder`, so that the page's renderer has warmed up when the shop's document comes. Reports
// nothing. Throws like extract_many_js.
QString vorablese_aufwaermen_js(const basis::Json& felder);

// The reCAPTCHA notice many shops print on every page ("protected by reCAPTCHA", "durch
// reCAPTCHA geschützt"), as the source of a JavaScript pattern used with the flags "gi". It is
// cut from a page's text before the security-check rules, so the notice alone never reads
// as one.
extern const QString RECAPTCHA_HINWEIS;

// The registrable domains of the wholesale shops whose prices only a signed-in business
// customer sees: there a login offered without a visible account means the session ended.
const QStringList& KONTOPFLICHT_DOMAINS();
// extract_many_js with its own list of such domains (lower case, without "www."). Throws
// std::invalid_argument when `felder` is no array or a record lacks `id` or `selektor`; the
// three-argument form throws likewise.
QString extract_many_js(const basis::Json& felder, bool nur_hauptprodukt, bool frisch, const QStringList& kontopflicht);

}  // namespace webjs
