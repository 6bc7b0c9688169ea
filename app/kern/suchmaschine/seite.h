#pragma once
// Page fetching of the automatic product search: plain GET requests that look like a desktop
// browser's page navigation, with consent cookies for every category, on the program's one
// HTTP client. No state between calls: no connection reuse, no cookie store, no cache.
//
// holen() and holen_viele() BLOCK their thread: callers run them in pool jobs, never on the
// GUI thread.

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace suchmaschine {

// Name/value pairs in a fixed order (headers, cookies).
using Paare = QList<QPair<QString, QString>>;

// The User-Agent of a desktop browser on Windows.
extern const QString _UA;
// Byte cap of one page: as received and once inflated (decimal, not 1.5 MiB).
inline constexpr qint64 _MAX_BYTES = 1'500'000;
// Default time-out in seconds.
inline constexpr double _ZEITSPERRE = 8;
// The request headers of every fetch, in this order.
extern const Paare _BASIS_KOPF;
// Consent cookies stating consent to every cookie category.
extern const Paare ALLGEMEINE_ZUSTIMMUNG;

// A cancel flag shared between a fetch and whoever may give up on it.
using Abbruchflagge = std::shared_ptr<std::atomic<bool>>;

// What a caller may add to a fetch.
struct Abrufrahmen {
    // When set and raised, the transfer ends at the client's next progress call.
    std::shared_ptr<const std::atomic<bool>> abbruch;
    // When not empty, the caller's cookies go only to an address whose host belongs to this
    // domain (equal to it or below it); the consent cookies go everywhere. Redirects to another
    // host never carry the Cookie header.
    QString cookie_domain;
};

// The Cookie header text: "name=value" joined by "; " in map order; a pair holding CR, LF, ";"
// or NUL is dropped (never logged). Empty for an empty map.
QString _cookie_kopf(const Paare& cookies);

// `rohdaten` with the content encoding of `kodierung_kopf` undone (gzip, then zlib or raw deflate;
// at most _MAX_BYTES out). Anything else, and damaged compressed data, comes back unchanged.
QByteArray _entpacken(const QByteArray& rohdaten, const QString& kodierung_kopf);

// Bytes as text by the declared charset (lower case); UTF-8 when none or unknown, U+FFFD for
// invalid bytes.
QString _dekodieren(const QByteArray& rohdaten, const QString& ladung_charset);

// One fetched page: its text (possibly empty) and the address it ended at after redirects,
// which decides whose page it is.
struct Abgeholt {
    QString text;
    QString adresse;
};

// Fetches one page; nullopt when none was had. `timeout` (seconds, at most an hour) bounds the
// connection set-up and each wait for data; the whole fetch, all attempts together, ends after
// 2 x timeout + 5 seconds, so a slow-drip server cannot hold a thread. A final status of 500
// and above or a passing network fault leads to the next of `versuche` attempts (at least 1);
// any other status ends the fetch. A redirect (or an address) to this machine or to a bare IP
// address is refused, and so is a connection to an address of this machine or the local
// network whatever name led there. Never throws for a network or page fault.
std::optional<Abgeholt> abholen(const QString& url, double timeout = _ZEITSPERRE, const Paare& cookies = {},
                                const Paare& kopf_extra = {}, bool mit_zustimmung = true, int versuche = 2,
                                const Abrufrahmen& rahmen = {});

// The text of abholen().
std::optional<QString> holen(const QString& url, double timeout = _ZEITSPERRE, const Paare& cookies = {},
                             const Paare& kopf_extra = {}, bool mit_zustimmung = true, int versuche = 2,
                             const Abrufrahmen& rahmen = {});

// One job of holen_viele: an address, its cookie map (absent: none), and the domain those
// cookies belong to (see Abrufrahmen::cookie_domain).
struct Auftrag {
    QString url;
    std::optional<Paare> cookies;
    QString cookie_domain;

    Auftrag() = default;
    Auftrag(const QString& url) : url(url) {}  // NOLINT: a bare address is a job
    Auftrag(const char* url) : url(QString::fromUtf8(url)) {}  // NOLINT
    Auftrag(const QString& url, std::optional<Paare> cookies, const QString& cookie_domain = QString())
        : url(url), cookies(std::move(cookies)), cookie_domain(cookie_domain) {}
};

// Fetched pages by the address asked for, in the order their fetches finished; only non-empty
// texts, each with the address its fetch ended at.
class Seiten {
public:
    // A later fetch of the same address replaces the text in its place. `endadresse` empty:
    // the fetch ended where it was asked.
    void setzen(const QString& url, const QString& text, const QString& endadresse = QString());
    std::optional<QString> wert(const QString& url) const;
    // Where the fetch of `url` ended; `url` itself when it was not redirected or not fetched.
    QString endadresse(const QString& url) const;
    bool enthaelt(const QString& url) const;
    qsizetype size() const { return eintraege_.size(); }
    bool isEmpty() const { return eintraege_.isEmpty(); }
    const QList<QPair<QString, QString>>& eintraege() const { return eintraege_; }
    QStringList adressen() const;

private:
    QList<QPair<QString, QString>> eintraege_;
    QHash<QString, QString> endadressen_;
};

// How often holen_viele asks its `abbruch` while no fetch finishes.
inline constexpr int _ABBRUCH_TAKT_MS = 100;

// Fetches many pages in parallel, at most `worker` (at least 1, else basis::Eingabefehler) at
// once, each with abholen(url, timeout, cookies). Waits for them in the order they finish, at
// most until `gesamt` seconds after the start (none or 0: timeout x 2 + 5), at least 0.1 s and
// at most 1e9 s (a limit of years is no limit). `abbruch` is asked on the calling thread once
// per finished fetch and every _ABBRUCH_TAKT_MS while none finishes; true stops the wait at
// once, without that page. On every way out, fetches not yet started never start and running
// ones are told to stop; they own what they use and their results are dropped. An error thrown
// by `abbruch` reaches the caller.
Seiten holen_viele(const QList<Auftrag>& auftraege, double timeout = _ZEITSPERRE, int worker = 12,
                   const std::function<bool()>& abbruch = {}, std::optional<double> gesamt = std::nullopt);

}  // namespace suchmaschine
