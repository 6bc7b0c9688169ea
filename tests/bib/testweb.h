#pragma once
// The test web: one local server that is both an HTTP proxy and the origin of every test shop.
//
// It listens on 127.0.0.1 on a port the system chooses and runs in its own thread, so a test may
// block its own thread (libcurl, a waiting loop) while the server answers. It never forwards
// anything: every request, whatever host it names, is answered here, and a host nobody
// configured gets 404. Shop host names such as `www.shop-a.test` never resolve through DNS; a
// client reaches them only by using `proxy_adresse()` as its proxy.
//
//   testbib::Testweb web;
//   web.ordner("www.shop-a.test", testbib::testdaten(u"/web/www.shop-a.test"));
//   web.handler("www.shop-a.test", "/api/preis", [](const testbib::Anfrage& a) {
//       auto antwort = testbib::Antwort::json(R"({"preis": 12.99})");
//       antwort.verzoegerung_ms = 500;          // a slow shop
//       return antwort;
//   });
//   curl_easy_setopt(curl, CURLOPT_PROXY, web.proxy_adresse().toUtf8().constData());
//   curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, ...web.ca_pem()...);   // for https
//   ...
//   QCOMPARE(web.anzahl("www.shop-a.test", "/api/preis"), 1);
//
// What it speaks:
// - requests in origin form ("GET /x HTTP/1.1" + Host) and, as a proxy, in absolute form
//   ("GET http://www.shop-a.test/x HTTP/1.1"); the host is taken from the absolute URL, else
//   from the Host header, else from the tunnel (see CONNECT);
// - HTTP/1.1 keep-alive with several (also pipelined) requests per connection, answered in
//   order; HTTP/1.0 closes unless it asks for keep-alive; "Connection: close" is honoured;
// - request bodies by Content-Length or chunked; "Expect: 100-continue" is answered;
// - HEAD (headers of the GET answer, no body);
// - CONNECT host:port: "HTTP/1.1 200 Connection established", then TLS on the same socket with
//   a certificate for that host from the test CA (`ca_pem()`), then the same request handling
//   inside, with `Anfrage::tls` set.
//
// Where an answer comes from, first match wins:
//   1. handler(host, pfad)   2. datei(host, pfad)   3. ordner(host)   4. 404.
// Host names compare case-insensitively and without port; paths compare exactly with the
// percent-decoded path of the request (no query). Files are served to GET and HEAD only (405
// otherwise), with a content type from their extension; "/" and folders mean index.html; a path
// that would leave the folder is 404. Every answer carries "Cache-Control: no-store" unless the
// handler sets Cache-Control itself or asks for none (`ohne_cache_zeile`), so the request log is
// not hidden by browser caching.
//
// Routes may be added or replaced at any time, also while clients are connected. All public
// functions are thread-safe.

#include "bib/testdaten.h"
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

namespace testbib {

// A gate answers wait at until the test opens it: a page that stays loading exactly as long
// as the test needs, with no fixed delay that a loaded machine could outrun.
//
//   auto tor = std::make_shared<testbib::Tor>();
//   web.handler(host, "/langsam", [tor](const testbib::Anfrage&) {
//       auto a = testbib::Antwort::html("<p>spät</p>");
//       a.tor = tor;
//       return a;
//   });
//   ... QVERIFY(testbib::warten_bis([&] { return tor->wartende() > 0; }));   // it has arrived
//   tor->oeffnen();                                                          // now it is sent
//
// Thread-safe; an open gate lets every later answer through at once.
class Tor : public QObject {
    Q_OBJECT
public:
    void oeffnen();
    bool offen() const;
    // Answers held here now.
    int wartende() const;

    // For the server: counts an answer in and out.
    void angekommen(int schritt);

signals:
    void geoeffnet();

private:
    mutable std::mutex sperre_;
    bool offen_ = false;
    int wartende_ = 0;
};

// Header lines in arrival order; names compare ASCII case-insensitively.
class Kopfzeilen {
public:
    // Replaces every line of that name.
    void setzen(const QString& name, const QString& wert);
    // Adds one more line, keeping the others.
    void anhaengen(const QString& name, const QString& wert);
    void entfernen(const QString& name);
    bool hat(const QString& name) const;
    // The first value of that name, or "" when absent.
    QString wert(const QString& name) const;
    QStringList alle(const QString& name) const;
    const QList<QPair<QString, QString>>& zeilen() const { return zeilen_; }

private:
    QList<QPair<QString, QString>> zeilen_;
};

struct Anfrage {
    QString methode;  // "GET", "POST", "HEAD", ...; "CONNECT" for an opened tunnel (log only)
    QString host;     // lower case, without port
    QString pfad;     // percent-decoded, without query: "/x/y.html"; "" for CONNECT
    QString abfrage;  // the query after '?' as sent (still encoded), "" if none
    QString ziel;     // the request target exactly as sent
    Kopfzeilen kopf;
    QByteArray koerper;
    bool tls = false;  // arrived inside a CONNECT tunnel
};

struct Antwort {
    int status = 200;
    // Extra or replacing header lines. Content-Type defaults to text/plain (or what a helper
    // below sets); Content-Length, Connection and Content-Encoding are the server's.
    Kopfzeilen kopf;
    QByteArray koerper;
    // Send the answer only after this delay. The server goes on serving other connections
    // meanwhile; later requests on the same connection wait (answers keep their order).
    int verzoegerung_ms = 0;
    // Compress the body with gzip and set "Content-Encoding: gzip" (whatever the client accepts).
    bool gzip = false;
    // One Set-Cookie line each, e.g. "sitzung=abc123; Path=/; HttpOnly".
    QStringList cookies;
    // Close the connection without sending anything (after `verzoegerung_ms`): a failing shop.
    bool abbrechen = false;
    // Hold the answer until this gate opens (then `verzoegerung_ms` counts). Later requests on
    // the same connection wait behind it.
    std::shared_ptr<Tor> tor;
    // When 0 or more: the Content-Length to announce instead of the body's size (a server that
    // lies about its size); the connection closes after the answer.
    qint64 angekuendigt = -1;
    // When above 0: the body goes out in pieces of `tropfen_bytes` bytes, one piece every
    // `tropfen_ms` milliseconds after the head (a server that drips); the connection closes
    // after the answer, or as soon as the client goes.
    int tropfen_ms = 0;
    int tropfen_bytes = 1;
    // Send no Cache-Control line at all, as a plain file server does: a browser cache then
    // judges the answer by its other headers alone (Last-Modified, Expires).
    bool ohne_cache_zeile = false;

    // 200 with an HTML page (UTF-8).
    static Antwort html(const QString& text, int status = 200);
    // 200 with plain text (UTF-8).
    static Antwort text(const QString& text, int status = 200);
    // 200 with JSON as given.
    static Antwort json(const QByteArray& text, int status = 200);
    // A redirect to `ziel` (absolute, or relative to the request).
    static Antwort umleitung(const QString& ziel, int status = 302);
    // Just that status, empty body.
    static Antwort status_nur(int code);
};

// Called on the server thread, never on the test's thread: guard what it shares with the test
// (std::atomic, a mutex) and do not touch widgets or the web engine from it. It may call the
// Testweb's own functions (anzahl, anfragen, handler, ...). An exception it throws becomes a
// 500 answer with the exception's text.
using Handler = std::function<Antwort(const Anfrage&)>;

class Testweb {
public:
    // Starts the server thread and listens. Throws std::runtime_error when it cannot.
    Testweb();
    // Stops like stoppen().
    ~Testweb();
    Testweb(const Testweb&) = delete;
    Testweb& operator=(const Testweb&) = delete;

    // Serve `host` from the folder `verzeichnis`: path "/x/y.html" is the file <verzeichnis>/x/y.html.
    void ordner(const QString& host, const QString& verzeichnis);
    // Serve one file at one path.
    void datei(const QString& host, const QString& pfad, const QString& dateipfad);
    // Answer one path of one host by code (any method). Replaces an earlier handler there.
    void handler(const QString& host, const QString& pfad, Handler h);
    // Every sub-folder of `wurzel` becomes the host of its name (tests/daten/web/www.shop-a.test
    // -> http(s)://www.shop-a.test/). Returns the hosts mapped.
    QStringList shops_einbinden(const QString& wurzel = testbib::testdaten(u"/web"));

    // The request log, oldest first: every request that was read completely, before it was
    // answered, including those answered 404, and one "CONNECT" entry per tunnel.
    QList<Anfrage> anfragen() const;
    // How many requests (any method but CONNECT) named this host and path.
    int anzahl(const QString& host, const QString& pfad) const;
    void anfragen_leeren();

    quint16 port() const;
    QString proxy_adresse() const;  // "http://127.0.0.1:PORT"
    QByteArray ca_pem() const;      // the test CA, for CURLOPT_CAINFO_BLOB

    // Closes the listening socket and every connection (pending delayed answers are dropped)
    // and ends the thread. Idempotent; the Testweb cannot be restarted.
    void stoppen();

    struct Intern;

private:
    std::unique_ptr<Intern> d_;
};

// Makes `pfad` of `host` a server that never answers: every request there waits behind a gate
// that never opens, as long as the server runs. Returns that gate (wartende() counts them).
std::shared_ptr<Tor> nie_antworten(Testweb& web, const QString& host, const QString& pfad);

}  // namespace testbib
