#pragma once
// The page scripts of the market search, and the checks of what they answer: clicking
// consent dialogs away, typing the term into a shop's own search field, reading the hits of
// a result page (or the one product of a product page), and clicking one organic result of
// a site-restricted web search. None of them uses page globals; all run in DATEN_WELT
// (webjs/produktdaten.h), where page code cannot read or replace them, while the DOM, the
// clicks and the events they send are shared with the page.

#include "basis/json.h"

#include <QString>
#include <QStringView>
#include <QVariant>

namespace webjs {

// Clicks the accept button of a cookie or consent dialog: the known consent tools by element
// id, else the first visible button whose label reads like "accept", else the same inside
// open shadow roots. The script's value is true when it clicked something, else false.
extern const QString CONSENT_JS;

// The typing script template; "__BEGRIFF__" takes the term.
extern const QString SUCH_TIPPEN_VORLAGE;

// The extraction script template; "__DETAIL__" takes whether the product-page fallback may run.
extern const QString EXTRAKT_VORLAGE;

// The click script template of the web search; "__DOMAIN__" takes the site text, "__N__"
// the result position and "__SUCHHOST__" the engine's host.
extern const QString GOOGLE_KLICK_VORLAGE;

// The largest number of raw hits taken from one extraction answer.
inline constexpr qint64 MARKT_MAX_TREFFER = 300;

// The typing script for `begriff`: writes it into the best-scored visible text or search
// field and submits the field's form, or sends Enter keys where the form would only reload
// the page. Its value is "KEIN_FELD", "FORM" or "ENTER".
QString such_tippen_js(const QString& begriff);

// The extraction script; `detail_erlaubt` lets a page without listing hits give its own
// product as one hit. Its value is the JSON text of {"treffer": [...]}.
QString extrakt_js(bool detail_erlaubt = false);

// The click script for result `n` (0-based) of a web-search result page restricted to
// `domain` (a retailer domain or the site text; "www." is removed and letter case ignored).
// `suchhost` is the engine's host: its links (and the result page's own) are redirects whose
// target stands in their `q` or `url` parameter. Its value is the JSON text of one of
// {"captcha": true}, {"ende": true, "gesamt": k}, {"clicked": true, "gesamt": k},
// {"fehler": true}.
QString google_klick_n_js(const QString& domain, qint64 n, QStringView suchhost);
QString google_klick_n_js(const QString& domain, qint64 n);  // the engine of basis/fremdhosts.h

// What the consent script answered: true only for the truth value true.
bool consent_lesen(const QVariant& antwort);

// What the typing script answered: "KEIN_FELD", "FORM" or "ENTER"; "" for anything else.
QString such_tippen_lesen(const QVariant& antwort);

// What the extraction script answered, checked: the list of raw hits in their order, at most
// `hoechstens`. Each hit is an object with `titel` (never empty), `preis` (a finite number
// above 0, else null), `url` (http/https or ""), `marke`, `umfeld`, `ean`, `bild` (http/https
// or "") and, when the answer carried it, `preis_hinweis` ("", "Anmeldung",
// "Standort/Anmeldung" or "ohne Onlinepreis"); texts are capped. Entries that are no object,
// lack a title or carry an address other than http/https are dropped. Anything unreadable
// gives an empty list.
basis::Json markt_treffer_lesen(const QVariant& antwort, qint64 hoechstens = MARKT_MAX_TREFFER);

// What the click script answered, checked.
struct GoogleKlick {
    enum class Art { leer, captcha, ende, geklickt, fehler };
    Art art = Art::leer;  // leer: no answer, or nothing readable
    qint64 gesamt = 0;    // qualifying results counted (ende, geklickt); 0 when missing or unreadable
};
GoogleKlick google_klick_lesen(const QVariant& antwort);

}  // namespace webjs
