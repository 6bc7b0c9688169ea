#pragma once
// What every web search of the program shares: the table of public search engines and their
// search addresses, the page script that reads an engine's result links, the check of what
// that script answers, and the test whether an address can be a retailer's product page.
// No state; every function is pure and may run on any thread.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <array>
#include <optional>

namespace websuche {

struct Maschine {
    QString name;     // the key callers choose an engine by, compared exactly
    QString vorlage;  // https address whose query holds "{suche}" once
};

// The engines in the order the chooser lists them; DuckDuckGo first.
extern const QList<Maschine> MASCHINEN;

// Host fragments (second-level name and a dot) that never belong to a product page: the
// engines, a further engine, a video platform, social networks, an encyclopedia, ad servers.
extern const std::array<QStringView, 14> UNINTERESSANT;

// One web search hit, in page order.
struct Treffer {
    QString titel;  // 8 to 220 characters, white space collapsed
    QString url;    // absolute http(s) address; an engine's counting link already resolved
    QString shop;   // host of `url` in lower case, without a leading "www."
    bool operator==(const Treffer&) const = default;
};

// The search address of `maschine` for the trimmed `begriff`, followed by " site:" and `shop`
// as given when `shop` is not empty, form-encoded; empty when no engine has that name.
QString adresse_bauen(const QString& maschine, const QString& begriff, const QString& shop = QString());

// True when `adresse` can be a retailer's product page: it begins with "http://" or "https://"
// as written (lower case) and has a well-formed host that contains none of the UNINTERESSANT
// fragments.
bool brauchbar(const QString& adresse);

// The result page script; it runs in the program's script world, reads only the page and
// answers the JSON text of an array of at most 40 hits {titel, url, shop}.
QString treffer_lesen_js();

// The hits of what the script answered (JSON text; anything else counts as none): entries
// that are objects with a text `url` accepted by `brauchbar` and a text `titel` of 8 to 220
// characters, at most `hoechstens` of them. The answer is page-made, so it is size-capped and
// every field type-checked; a `shop` that is not text becomes empty.
QList<Treffer> treffer_auswerten(const std::optional<QString>& rohdaten, int hoechstens = 25);
QList<Treffer> treffer_auswerten(const QVariant& rohdaten, int hoechstens = 25);

// Longest script answer read at all; 40 hits of at most 220 characters and long addresses fit.
inline constexpr qsizetype ROHDATEN_HOECHSTENS = 1 << 20;

}  // namespace websuche
