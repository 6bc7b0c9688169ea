#pragma once
// Reading through a profile without showing anything: a retailer's cookies in several
// profiles, warming those that hold none yet, and a page's HTML with a profile's login and
// market. Both wait in a nested event loop on the GUI thread, bounded by the program's clock;
// other handlers of the program run meanwhile, so callers re-check what may be gone after.

#include "browser/profile.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace browser {

// Profile name -> (cookie name -> value) of `domain` for each of `namen` (empty names
// dropped). Profiles whose mirror holds nothing of the domain first load `ping_url` (empty:
// "https://www." + the retailer + "/robots.txt") in a hidden page, all at once, until every
// page has reported or max(1000, timeout_ms) ms have passed.
std::map<QString, std::map<QString, QString>> cookies_laden_mehrere(const QString& domain, const QStringList& namen,
                                                                      const QString& ping_url = {},
                                                                      double timeout_ms = 7000);

using Protokoll = std::function<void(const QString&)>;

// The HTML of `url` as profile `name` gets it (its cookies, login and market), without
// images and, unless asked, without scripts; the empty text on any failure, after at most
// max(1000, timeout_ms) ms. Only http and https addresses are loaded. `protokoll` receives
// one diagnostic line per call.
QString html_via_profil(const QString& url, const QString& name = STANDARD, double timeout_ms = 15000,
                        bool javascript = false, const Protokoll& protokoll = {});

}  // namespace browser
