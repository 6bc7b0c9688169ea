#pragma once
// The one plain-HTTP client of the program (libcurl), for pool jobs.
//
// abrufen() BLOCKS its thread for the whole request: callers run it in a pool job, never on
// the GUI thread. The network library's global set-up (auftraege::netz_vorbereiten) must have
// run on the GUI thread before the first request from a pool thread.
//
// Only http and https are spoken, also after redirects; only a final status 200-299 counts as
// success. The body is read up to a byte cap (the rest stays unread) and, when the answer is
// gzip- or deflate-coded, inflated in chunks up to the same cap.

#include "basis/fehler.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace http {

using Kopfliste = QList<QPair<QString, QString>>;

struct Anfrage {
    QString url;
    Kopfliste kopf;                  // sent in this order; a name or value holding CR, LF or NUL is refused
    qint64 max_bytes = 2'000'000;    // cap for the body as received and for its inflated form
    int verbinden_s = 12;            // connect time-out
    int gesamt_ms = 120'000;         // cap for the whole transfer, all attempts together, in milliseconds; 0: none
    int langsam_s = 12;              // a step that moves less than langsam_bytes per second for this long fails; 0: off
    int langsam_bytes = 1;
    int max_umleitungen = 10;
    bool entpacken = true;           // inflate a gzip or deflate body (Content-Encoding)
    bool nur_https = false;          // speak https only, also for every redirect
    // When 0 or more: a final 2xx answer whose Content-Length announces more bytes than this
    // ends the transfer before its body is read (Laengenfehler).
    qint64 max_angekuendigt = -1;
    // When set, asked for the address of every request of the transfer, the first and each
    // redirect's, before it is sent; false (or a throw) ends the transfer with an error.
    std::function<bool(const QString& adresse)> ziel_erlaubt;
    // When set, every request of the transfer is also judged by the address its connection
    // reached: one of this machine or the local network (see adresse_oertlich) is refused
    // before anything is sent, whatever name resolved to it. A connection to a proxy that the
    // program or the environment names carries the request on; what lies behind it is the
    // proxy's, and the host-name rule of `ziel_erlaubt` still applies there.
    bool nie_oertlich = false;
    // With nie_oertlich: asked for the address of a request whose connection reached such an
    // address; true lets that one request through (the server the caller's own page was read
    // from). A throw refuses.
    std::function<bool(const QString& adresse)> oertlich_erlaubt;
    // When set, the body of a final answer with a status 200-299 is handed here piece by piece
    // as it arrives, instead of being kept (max_bytes and entpacken then do not apply; the body
    // of any other answer is dropped). For files too large to hold in memory. An exception it
    // throws ends the transfer and leaves abrufen unchanged.
    std::function<void(const char* daten, qint64 laenge)> koerper_ziel;
    // Attempts in all (below 1 counts as 1), one right after the other. A further attempt
    // follows only a passing fault: no connection, a failed name look-up, a time-out or
    // low-speed stop, a broken transfer, a TLS failure, or a final status of 500 and above, and
    // only while a second of gesamt_ms is left. With koerper_ziel there is one attempt only.
    int versuche = 1;
    // When set and true, the transfer ends at the library's next progress call (several times
    // a second, also while it waits) with an error, and no further attempt starts. The caller
    // that gives up on a request sets it; the request keeps the flag alive itself.
    std::shared_ptr<const std::atomic<bool>> abbruch;
};

// A final status outside 200-299; the status travels with the message.
class Statusfehler : public basis::Laufzeitfehler {
public:
    Statusfehler(const QString& meldung, long status) : basis::Laufzeitfehler(meldung), status(status) {}
    long status;
};

// A final answer that announced a body larger than Anfrage::max_angekuendigt.
class Laengenfehler : public basis::Laufzeitfehler {
public:
    Laengenfehler(const QString& meldung, qint64 angekuendigt)
        : basis::Laufzeitfehler(meldung), angekuendigt(angekuendigt) {}
    qint64 angekuendigt;
};

struct Antwort {
    long status = 0;
    QString url;          // the address answered last, after redirects
    Kopfliste kopf;       // the final answer's header lines, in arrival order
    QByteArray koerper;   // inflated when Anfrage::entpacken and the answer was coded
    bool gekappt = false; // the body (as received or inflated) reached the cap and was cut

    // The first value of a header (ASCII case-insensitive name), nullopt when absent.
    std::optional<QString> kopfwert(const QString& name) const;
    // The body as text, decoded by the charset the Content-Type header declares (see
    // text_dekodieren).
    QString text() const;
};

// Whether a numeric address (IPv4, or IPv6 with or without brackets) belongs to this machine
// or a local network, or to no host at all: loopback, private (10/8, 172.16/12, 192.168/16),
// shared (100.64/10), link-local, unique-local, site-local, "this network", multicast,
// broadcast and reserved ranges, also written in IPv4-mapped or IPv4-compatible IPv6 form or
// behind the NAT64 prefix 64:ff9b::/96 (the IPv4 address inside decides). Text that is no
// address counts as local. The one rule for every "never local" check of the program.
bool adresse_oertlich(const QString& adresse);

// The charset parameter of a Content-Type value, in lower case without quotes; empty when there
// is none.
QString zeichensatz(const std::optional<QString>& inhaltsart);

// Bytes as text in the encoding `zeichensatz` names (names compared without regard to case);
// UTF-8 when the name is empty or no encoding is known by it. Invalid byte sequences become
// U+FFFD; never fails. Declarations inside the page (meta tags) are not consulted.
QString text_dekodieren(const QByteArray& roh, const QString& zeichensatz);

// Sends a GET request, with further attempts as Anfrage::versuche allows. Throws
// basis::Laufzeitfehler (of the last attempt) with a German message for an address that
// is not http(s) (not https with Anfrage::nur_https), a bad header, no connection, a failed name look-up, a time-out or low-speed
// stop, a refused redirect (also one that Anfrage::ziel_erlaubt refuses), a final status outside 200-299
// (as Statusfehler), an announced body above Anfrage::max_angekuendigt (as Laengenfehler), a
// transfer ended by Anfrage::abbruch, or a damaged compressed body.
Antwort abrufen(const Anfrage& anfrage);

// Inflates `roh` as `kodierung` (a Content-Encoding value) says: one that contains "gzip" (any
// case) as gzip, else one that contains "deflate" as zlib or raw deflate; anything else, or none,
// gives `roh` back. Data that is not of that format at all (wrong header or check value) is also
// given back as received. The output stops at `max_bytes` (`gekappt` set then). Throws
// basis::Laufzeitfehler for a stream that is damaged inside or ends before its end marker.
QByteArray entpacken(const QByteArray& roh, const std::optional<QString>& kodierung, qint64 max_bytes,
                     bool* gekappt = nullptr);

// The value of a Cookie header: "name=value" pairs joined by "; " in the given order. A pair whose
// name or value holds CR, LF, ";" or NUL is dropped (it would split the header or forge another
// cookie); it is never logged.
QString cookie_kopf(const Kopfliste& paare);

// The program is quitting: every transfer under way ends within about a second with an error,
// and every later request fails at once, so leaving never waits on a slow download (the
// application waits for its pool threads). `an` false lifts it again (tests).
void stopp_setzen(bool an = true);
bool stopp_gesetzt();
// Throws the error of a transfer that the quit ended (basis::Laufzeitfehler). Other transfers
// of the program (the mail sender) end with this same message.
[[noreturn]] void stopp_melden();

// For tests: every later request goes through this proxy (e.g. the local test web,
// "http://127.0.0.1:PORT") and trusts only this CA (PEM) instead of the system's. An empty proxy and CA
// restore the default. The program never sets it.
void netzhaken_setzen(const QString& proxy, const QByteArray& ca_pem);

// For tests: every later request resolves these names as libcurl's "HOST:PORT:ADDRESS"
// entries say (a public-looking name that leads to this machine); an empty list restores the
// system's look-up. The program never sets it.
void namen_festlegen(const QStringList& eintraege);

}  // namespace http
