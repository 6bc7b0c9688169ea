#pragma once
// The cache step of a run that reads prices: each of its profiles starts on an empty HTTP
// cache, so every file a page needs (the page, its scripts and frames, what it fetches from
// any host, a worker's script) is fetched once in the run and read from the cache inside it.
// It holds whatever windows are open on the profile; cookies, logins, local storage and
// market choices stay as they are. GUI thread only.

#include "browser/seite.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace browser {

// Empties the HTTP cache of the named profiles (empty: "Standard"), then calls `weiter`, once
// and only while `kontext` lives: within this call when nothing had to wait, else later
// through the event loop.
//
// A profile without a page loses its cache folder at once. One whose engine side is up gets
// a new, empty cache folder, which restarts its network side: first the step waits until no
// page of the profile is reading a document in (a load cut by the restart would be lost; at
// most 15 s, after which such a page loads its address again). A move inside a document is
// no load, and what a document loads after it has been read in (pictures, polls) is not
// waited for. Pages the user works with are asked for their input, and the step waits, within
// the same bound (which holds for all these waits together), until none of them has a request
// of its scripts under way, begun before the step and within that bound before it, that
// changes something at the shop (an "add to cart", a login, also in a frame of another origin;
// reads such as polls do not hold it): cut, it would lose its answer and the cookies that sets;
// a write begun longer ago has failed unseen. The pages' answers, and the store's report of a
// cookie the step sets itself, come once every cookie set or deleted before has reached the
// mirror, which follows every change the store reports (as a rule not the cookies it read from
// the cookie file: the store does not report them). The new side reads the cookie file, which
// the engine writes only now and then: every cookie of the mirror (whatever its remaining
// life) is set again over what it read there, and `weiter` waits until the engine confirmed
// them all. The step deletes no cookie: those of the file the mirror does not hold (an earlier
// start's logins, another instance's) stay as the file has them, and the step's own cookie is
// removed again on both sides, so that the file keeps no row of it. A page the user works
// with that shows a document loses the network side it was loaded with, so it is loaded
// again at its address; one that holds the user's input (typed, pasted, dropped, chosen,
// ticked), and one marked to be kept, keeps what it shows and reports
// `BrowserSeite::neu_laden_noetig` with `anlass` instead. The folder the profile leaves is
// deleted at once, so a profile's cache stays within one cache's cap; what the engine writes
// there while it closes the old cache goes at the next step or start. Requests for a profile
// whose step is under way join it. A name without a usable profile folder is passed over.
void lauf_cache_leeren(const QStringList& namen, QObject* kontext, std::function<void()> weiter,
                       Anlass anlass = Anlass::preisabruf);

// Removes the cache folders runs left in every profile folder of the data folder (a killed or
// quit program leaves them); at start, before any page exists. A folder a run of a running
// process uses (another instance's on the same data) is locked, and stays.
void cachereste_entfernen();

namespace detail {
// The step's bounds on the waits for loads under way and for the engine's cookie reports
// (15 s and 5 s). Tests set them far above what a step takes, so that a step that waits out
// a bound instead of the engine's report shows.
void fristen_setzen(int laden_ms, int cookies_ms);
}  // namespace detail

}  // namespace browser
