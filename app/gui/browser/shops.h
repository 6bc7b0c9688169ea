#pragma once
// Which shops a browser profile holds cookies for, and whether one shop counts as set up in
// it. The live cookie store answers; only when it reports nothing is the engine's own cookie
// file read, through a copy in a private temporary folder. GUI thread only: the reading waits
// in a nested event loop on the program's clock, so other handlers run meanwhile.

#include "browser/profile.h"

#include <QString>

class QObject;
#include <QStringView>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace browser {

// (shop domain, cookie count >= 1), most cookies first; equal counts keep the order in which
// their domain was first met. Each domain occurs once.
using Shopliste = std::vector<std::pair<QString, qint64>>;

// The shops of profile `name` (made when missing) by its cookie store: every distinct cookie
// of its mirror and every one the store reports within max(200, integer part of
// `wartezeit_ms`) ms. The wait always runs its full length. An empty store gives the list
// from the profile's cookie file instead.
// Throws when no temporary folder can be made for that file.
Shopliste gespeicherte_shops(const QString& name = STANDARD, double wartezeit_ms = 800);

// The same reading without a nested event loop: `antwort` gets the list once the wait is
// over, on the thread of `kontext`, and never when `kontext` is gone by then. A cookie file
// that cannot be read gives an empty list here.
void gespeicherte_shops_lesen(const QString& name, QObject* kontext, std::function<void(const Shopliste&)> antwort,
                              double wartezeit_ms = 800);

// Whether `domain` counts as set up in profile `name`: its cookies and those of its
// sub-domains (and of a parent domain the list holds) number three or more. `shops` is a
// list read earlier; without one the profile is read. An empty domain is false at once.
bool shop_eingerichtet(const QString& domain, const QString& name = STANDARD,
                       const std::optional<Shopliste>& shops = std::nullopt);

namespace detail {
// The shops in the profile's engine cookie file ("Cookies" in its storage folder), read from
// a copy; empty when there is no file or the copy cannot be read as one.
Shopliste shops_aus_datei(const QString& name = STANDARD);
}  // namespace detail

}  // namespace browser
