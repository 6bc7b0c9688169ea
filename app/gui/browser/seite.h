#pragma once
// The program's web page class and the two ways to make a page in a named browser profile.
// Every page of the program is a BrowserSeite (directly or through a subclass).

#include "browser/profile.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWebEnginePage>

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace browser {

// What renewed a profile's network side under a page: a price run, a search (market search or
// competitor search) or another of the program's runs.
enum class Anlass { preisabruf, suche, lauf };

class BrowserSeite : public QWebEnginePage {
    Q_OBJECT
public:
    // Made like a QWebEnginePage. Every page is known to the registry, so that a profile is
    // never deleted while one of its pages lives.
    explicit BrowserSeite(QObject* eltern = nullptr);
    BrowserSeite(QWebEngineProfile* profil, QObject* eltern = nullptr);

    // A page of background work that nobody watches answers the page's dialogs itself, at
    // once and without a box: alert is taken as read, confirm and prompt as cancelled, a
    // file chooser as nothing chosen, a print request is ignored. A box would open a nested
    // event loop on the caller's path, in which the page or its view may be destroyed while
    // the engine still calls from it. Off by default: pages the user works with show them.
    void stumm_setzen(bool an) { stumm_ = an; }
    bool stumm() const { return stumm_; }

    // Whether the user has changed what the document shown now holds: typed, pasted, dropped,
    // chose or ticked (keys from a view of the page at once, the rest as the page's watch
    // reported it when last asked, see `detail::stand_abfragen`); a new load starts without.
    // What the watch reports counts only once the user pressed a key or a pointer button in
    // a view of the page, or dropped something there: a page's own script that ticks a box
    // by `click()` or writes by `execCommand` makes events the engine counts as trusted.
    bool eingabe_offen() const { return eingabe_; }

    // A page whose document a run's cache step never loads again, as it shows what a window
    // lists beside it (the market search's hits): it is kept, and reports
    // `neu_laden_noetig`, as a page with input is.
    void behalten_setzen(bool an) { behalten_ = an; }
    bool behalten() const { return behalten_; }

signals:
    // An event of one of the program's scripts through the console bridge (token checked,
    // see markttraining/konsole.h). What it holds is still untrusted: receivers check it.
    void skriptmeldung(const QVariantMap& daten);
    // A run renewed the network side of the page's profile while the page held the user's
    // input (or is one to keep), so it was not reloaded: what the document loads from now on
    // (scripts, its own requests) fails until the page is loaded again. Whoever shows the page
    // tells the user, with `neu_laden_hinweis`.
    void neu_laden_noetig(browser::Anlass anlass);

protected:
    // Console messages of the bridge become `skriptmeldung` (or are dropped when their token
    // or object is not valid). Other console output is noise in normal use: it reaches the
    // engine's own logging only while the environment variable KELVARO_BROWSER_DEBUG,
    // trimmed, is "1" (read anew for every message). Otherwise the message is dropped.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel stufe, const QString& nachricht, int zeile,
                                  const QString& quelle) override;
    void javaScriptAlert(const QUrl& herkunft, const QString& nachricht) override;
    bool javaScriptConfirm(const QUrl& herkunft, const QString& nachricht) override;
    bool javaScriptPrompt(const QUrl& herkunft, const QString& nachricht, const QString& vorgabe,
                          QString* ergebnis) override;
    QStringList chooseFiles(FileSelectionMode modus, const QStringList& bisher, const QStringList& typen) override;

private:
    friend class Eingabewache;
    friend struct Seitenstand;
    friend class Anfragezaehler;
    bool stumm_ = false;
    bool eingabe_ = false;
    bool bedient_ = false;  // a key, a pointer button or a drop of the user since the load began
    bool behalten_ = false;
    // The document of the load under way has been read in (what it still loads comes late).
    bool dokument_da_ = false;
    int ladung_ = 0;  // loads begun
    // The document's requests that change something at the shop, by address: when each began
    // (on a steady clock, in order), and how many of them the page's watch had seen end when
    // the page was last asked.
    std::map<QString, std::vector<qint64>> gestartet_;
    std::map<QString, int> beendet_;
    std::map<QString, int> beendet_im_rahmen_;  // as frames of other origins told since the load began
};

// The first sentences of the note a window shows on `neu_laden_noetig`: what renewed the
// connection, and that the input stays; the window adds how to load its page again.
QString neu_laden_hinweis(Anlass anlass);

// Whether KELVARO_BROWSER_DEBUG, trimmed, is "1" right now.
bool konsole_debug_an();

// Makes a page of a class derived from BrowserSeite from a profile and a parent.
using Seitenklasse = std::function<BrowserSeite*(QWebEngineProfile*, QObject*)>;

template <typename T>
Seitenklasse seitenklasse() {
    return [](QWebEngineProfile* profil, QObject* eltern) -> BrowserSeite* { return new T(profil, eltern); };
}

// A page in profile `name` (made on first use), for work in the background. With `bilder`
// the page loads images or not whatever its profile says; without, it follows the profile.
// A page without parent belongs to the caller.
BrowserSeite* neue_seite(QObject* eltern = nullptr, const QString& name = STANDARD,
                         std::optional<bool> bilder = std::nullopt, const Seitenklasse& klasse = {});

// A page the user works with: images always load.
BrowserSeite* bedienseite(QObject* eltern = nullptr, const QString& name = STANDARD, const Seitenklasse& klasse = {});

// Sets whether `seite` loads images, over its profile's setting; a page already gone is
// ignored.
void seitenbilder_setzen(QWebEnginePage* seite, bool an);

namespace detail {
// Deletes the living pages of `profil`, or of every profile when it is null (the end of the
// process, before the profiles).
void seiten_abbauen(const QWebEngineProfile* profil = nullptr);
// Whether a page was ever made on `profil` in this process: only then has the engine brought
// up its network side and opened its disk cache.
bool hatte_seiten(const QWebEngineProfile* profil);
// The living pages of `profil`.
QList<QPointer<BrowserSeite>> seiten_von(const QWebEngineProfile* profil);
// Whether the page is at a load: asked for an address whose document has not been read in
// yet. The engine reports a load's start late, so this counts from the call on. A move inside
// the document (an anchor, `history.pushState`) is no load; pictures and other late files of
// a document read in are not waited for (known once `stand_abfragen` has seen the document).
bool am_laden(const BrowserSeite& seite);
// Asks the page's document whether it has been read in and whether it holds input, and
// notes both on the page; then calls `danach` (while `kontext` lives), also when the page
// has gone or gave no answer. When the answer comes, the engine holds every cookie the
// document set before the question.
void stand_abfragen(BrowserSeite* seite, QObject* kontext, std::function<void()> danach);
// Whether a request of the page's scripts that changes something at the shop (a POST of "add
// to cart", a login) that began up to `bis_ms` (see `jetzt_ms`), and no more than `frist_ms`
// before it, was still under way when `stand_abfragen` last asked. The watch never sees the
// end of a write that failed (network error, abort, blocked): one counts until the watch saw
// it end or `frist_ms` have passed since its start, so that such a write holds the caller no
// longer than its own bound.
bool anfragen_offen(const BrowserSeite& seite, qint64 bis_ms,
                    qint64 frist_ms = std::numeric_limits<qint64>::max());
// The steady clock of the requests' starts, in milliseconds.
qint64 jetzt_ms();
// Moves that clock `ms` ahead, for tests of a write begun long ago.
void anfragenuhr_vorstellen(qint64 ms);
}  // namespace detail

}  // namespace browser
