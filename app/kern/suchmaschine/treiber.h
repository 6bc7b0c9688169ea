#pragma once
// Search drivers: what the plain-HTTP product search knows about one retailer's shop (search
// address, extra cookies, whether it can be searched without a browser, notes), with a fixed
// table of per-retailer corrections laid over the stored retailer list. Pure; the table is
// read-only and may be read from any thread.

#include "basis/json.h"
#include "suchmaschine/seite.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace haendler {
struct Eintrag;
}

namespace suchmaschine {

// A shop's own reader of its result page: (page text, page address, limit) -> candidate
// product-page addresses, possibly none.
using Kandidatenleser = std::function<QStringList(const QString& html, const QString& url, int limit)>;

struct Treiber {
    QString domain;           // normal form (see fuer); the run may replace it by its host key
    QString such_url;         // search-address template, normally with "{suche}"; empty: none known
    Paare cookies;            // extra cookies for this shop's pages
    bool braucht_browser = false;  // cannot be searched over plain HTTP; never fetched
    bool grosshandel = false;      // carried for the caller
    QString hinweis;               // note for the user, German; carried for the caller
    Kandidatenleser kandidaten;    // none: the generic product-link reader
};

// One row of corrections: the fields it names replace the driver's.
struct Ueberschreibung {
    std::optional<bool> braucht_browser;
    std::optional<bool> grosshandel;
    std::optional<QString> hinweis;
    std::optional<Paare> cookies;
};

// The corrections by domain in normal form.
const QHash<QString, Ueberschreibung>& UEBERSCHREIBUNGEN();

// A driver for `domain`: every "www." removed (exactly as written), then lower-cased; nothing
// else changes. A row of UEBERSCHREIBUNGEN for that form wins over the arguments.
Treiber fuer(const QString& domain, const QString& such_url = QString(), bool grosshandel = false,
             const QString& hinweis = QString());

// A driver for one retailer entry of the stored list: its domain, search address, wholesale flag
// and note (missing keys count as empty or false).
Treiber aus_haendler(const haendler::Eintrag& eintrag);
Treiber aus_haendler(const basis::Json& eintrag);

}  // namespace suchmaschine
