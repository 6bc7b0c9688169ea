#pragma once
// Candidate product pages of the automatic product search, all over plain HTTP: the shop's own
// search page through its driver, and the result pages of two public web search engines, once
// for many retailer domains at once and once for the bare term. No state; the compiled
// patterns are shared and only read.

#include "suchmaschine/treiber.h"

#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace suchmaschine {

// Status of a retailer's search, as the run reports it.
inline const QString OK = QStringLiteral("ok");
inline const QString LEER = QStringLiteral("leer");
inline const QString KEINE_SUCHE = QStringLiteral("keine_suche");
inline const QString NICHT_ERREICHBAR = QStringLiteral("nicht_erreichbar");
inline const QString BRAUCHT_BROWSER = QStringLiteral("braucht_browser");

// The engine keys.
inline const QString DDG = QStringLiteral("ddg");
inline const QString BING = QStringLiteral("bing");

// Searches the shop of `treiber` for `begriff`: its candidate product pages (at most `limit`
// from the generic reader) and OK, LEER, KEINE_SUCHE (no search address), NICHT_ERREICHBAR (the
// page could not be fetched) or BRAUCHT_BROWSER (nothing fetched). The driver's cookies go only
// to hosts on its domain. Blocks; runs on worker threads. A caller that gives up on the search
// raises `abbruch`: the fetch then ends at the client's next progress call.
QPair<QStringList, QString> fuer_treiber(const QString& begriff, const Treiber& treiber, double timeout = 8,
                                         int limit = 8,
                                         const std::shared_ptr<const std::atomic<bool>>& abbruch = {});

// Pages on the first twelve non-empty `domains` (or their sub-domains) that both engines find
// for `begriff` restricted to those sites: at most `limit`, at most `je_host` per host.
// `abbruch` is handed to holen_viele (asked once per fetched result page).
QStringList per_domains(const QString& begriff, const QStringList& domains, int limit = 30, int je_host = 4,
                        double timeout = 10, const std::function<bool()>& abbruch = {});

// Pages of any shop that the engines of `engines` find for `begriff` (restricted to `shop`
// when given): at most `limit`, at most `je_host` per host; DuckDuckGo's page is read first.
QStringList per_suchmaschine(const QString& begriff, const QString& shop = QString(), int limit = 12,
                             int je_host = 2, double timeout = 8, const QStringList& engines = {DDG, BING},
                             const std::function<bool()>& abbruch = {});

// The search address for `begriff` from a template: "{suche}" replaced by the form-encoded
// trimmed term, or, without placeholder, "q=" and the term appended; empty for no template.
QString _such_url(const QString& vorlage, const QString& begriff);

// The raw target addresses of an engine result page: the percent-decoded `uddg` redirect
// targets, or, when there are none, every absolute http(s) `href` without "#", in page order.
QStringList _links_aus_maschine(const QString& html);

// Whether `host` equals one of `domains` or lies below one of them (host labels).
bool _host_passt(const QString& host, const QStringList& domains);

// The result-page address of an engine ("ddg" or "bing") for the query; empty for another key.
QString _maschinen_url(const QString& engine, const QString& frage);

}  // namespace suchmaschine
