#pragma once
// The bench's local shop web: the test web server of the test library, serving generated
// product pages of many retailer hosts. Every page of the bench process goes through it, so
// no request leaves 127.0.0.1.

#include <QByteArray>
#include <QString>

#include <vector>

namespace bench {

// One generated product page.
struct Benchseite {
    QString adresse;   // https://www.haendler-NN.test/produkt-K.html (fremdseiten: http)
    QString layout;    // "jsonld", "mikrodaten" or "einfach"
    QString selektor;  // the price field's reading way on this layout
    double preis = 0;  // the price the page shows
    QString name;      // the product name the page shows
    int haendler = 0;  // which host (0-based) and which page of it (0-based)
    int nummer = 0;
};

// Starts the server and points the browser engine and the program's plain-HTTP client at
// it; call once, after the application exists and before the first web page. Idempotent.
void lokales_web_starten();

// Stops the server; called before `main` returns, while the application object, the TLS
// backend and OpenSSL still live (the server thread may hold TLS connections of the engine).
// Idempotent. A server still running when the process's exit handlers come is a fault: the
// bench then says so on standard error and ends with exit code 1.
void lokales_web_beenden();

// The proxy address every page of the bench goes through ("http://127.0.0.1:PORT"), after
// lokales_web_starten.
QString lokales_web_proxy();

// The test CA the local web's https answers are signed with (for the plain-HTTP client).
QByteArray lokales_web_ca();

// Serves `html` at `pfad` of `host` (after lokales_web_starten).
void seite_bereitstellen(const QString& host, const QString& pfad, const QString& html);

// Serves `bytes` as `typ` at `pfad` of `host` (after lokales_web_starten), each answer
// `verzoegerung_ms` after its request, as a slow shop would.
void bild_bereitstellen(const QString& host, const QString& pfad, const QByteArray& bytes, const QByteArray& typ,
                        int verzoegerung_ms = 0);

// Holds every request for `pfad` of `host` unanswered for as long as the process lives, as a
// server that never answers would (after lokales_web_starten).
void nie_antworten(const QString& host, const QString& pfad);

// The requests the local web has read so far (CONNECT tunnels not counted), and forgetting them.
int anfragen_zahl();
// Those whose path ends with `endung` (".html" for the product pages, ".json" for price files).
int anfragen_zahl(const QString& endung);
void anfragen_vergessen();

// `haendler` hosts with `je_haendler` pages each whose price the page fetches after its load
// from its retailer's interface on another host (http://api.haendler-NN.test/preis-K.json,
// max-age=3600): the plain layout, served at http://www.haendler-NN.test/fremd-K.html. The
// interface's price is the page's price of benchseiten() plus `stand` euros: a later call with
// a higher `stand` changes every price on the server, as a shop's prices change between two
// runs, and the page's address stays.
std::vector<Benchseite> fremdseiten(int haendler = 20, int je_haendler = 5, int stand = 0);

// `haendler` hosts with `je_haendler` pages each whose price the shop's one script sets
// (http://www.haendler-NN.test/preise.js, max-age=3600, about 30 kB, shared by the host's pages),
// with the shop's stylesheet (max-age=3600), its web font and four pictures of 20 kB: the plain
// layout at http://www.haendler-NN.test/geteilt-K.html. The prices are those of benchseiten()
// plus `stand` euros. geteilt_bytes() is the size of what the local web sent for `pfad`.
std::vector<Benchseite> geteilte_seiten(int haendler = 20, int je_haendler = 5, int stand = 0);
qint64 geteilt_bytes(const QString& pfad);

// The bytes of the answers to the requests logged so far whose size geteilt_bytes knows.
qint64 anfragen_bytes();

// `haendler` hosts with `je_haendler` pages each, the layout cycling per host.
std::vector<Benchseite> benchseiten(int haendler = 20, int je_haendler = 5);

// The text of that page in `layout`: one of the served layouts, or "meta" (the plain layout
// with its product in Open Graph and product meta tags).
QString benchseite_html(const Benchseite& seite, const QString& layout);

}  // namespace bench
