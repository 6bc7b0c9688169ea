/*
 * Runs a small HTTP/1.x server on its own thread that acts as a proxy: it answers each request
 * from a test's handler, a single file or a folder, and opens CONNECT tunnels with a certificate
 * for the host asked for. Tests register answers and read the log from their own thread, so one
 * mutex guards those tables, while sockets and connections live on the server thread. A connection
 * buffers bytes, cuts out one request at a time, logs it, looks up the answer and sends it. A Tor
 * can hold an answer back until the test opens it.
 */
#include "bib/testweb.h"

#include "bib/testzertifikat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <zlib.h>

#include <algorithm>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace testbib {

// ---------------------------------------------------------------- Kopfzeilen

void Kopfzeilen::setzen(const QString& name, const QString& wert) {
    // Drops every line of that name in any case first, so "content-type" and "Content-Type" cannot
    // stand side by side after a set. The new line goes to the end.
    entfernen(name);
    zeilen_.append({name, wert});
}

// Keeps earlier lines of the same name; senden() needs this for Set-Cookie, where each cookie has
// its own line.
void Kopfzeilen::anhaengen(const QString& name, const QString& wert) {
    zeilen_.append({name, wert});
}

void Kopfzeilen::entfernen(const QString& name) {
    zeilen_.removeIf([&](const auto& z) { return z.first.compare(name, Qt::CaseInsensitive) == 0; });
}

bool Kopfzeilen::hat(const QString& name) const {
    for (const auto& z : zeilen_)
        if (z.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The first line wins when a name occurs more than once. A missing name and an empty value both
// read as empty here; hat() tells them apart.
QString Kopfzeilen::wert(const QString& name) const {
    for (const auto& z : zeilen_)
        if (z.first.compare(name, Qt::CaseInsensitive) == 0)
            return z.second;
    return {};
}

QStringList Kopfzeilen::alle(const QString& name) const {
    QStringList werte;
    for (const auto& z : zeilen_)
        if (z.first.compare(name, Qt::CaseInsensitive) == 0)
            werte.append(z.second);
    return werte;
}

// ---------------------------------------------------------------- Antwort

Antwort Antwort::html(const QString& text, int status) {
    Antwort a;
    a.status = status;
    a.koerper = text.toUtf8();
    a.kopf.setzen(QStringLiteral("Content-Type"), QStringLiteral("text/html; charset=utf-8"));
    return a;
}

Antwort Antwort::text(const QString& text, int status) {
    Antwort a;
    a.status = status;
    a.koerper = text.toUtf8();
    a.kopf.setzen(QStringLiteral("Content-Type"), QStringLiteral("text/plain; charset=utf-8"));
    return a;
}

Antwort Antwort::json(const QByteArray& text, int status) {
    Antwort a;
    a.status = status;
    a.koerper = text;
    a.kopf.setzen(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    return a;
}

// The target is escaped for the HTML body only. Location carries it as given, so a relative target
// such as "/ziel.html" is left to the client to resolve.
Antwort Antwort::umleitung(const QString& ziel, int status) {
    Antwort a = html(QStringLiteral("<!doctype html><title>Weitergeleitet</title><a href=\"%1\">weiter</a>")
                         .arg(ziel.toHtmlEscaped()),
                     status);
    a.kopf.setzen(QStringLiteral("Location"), ziel);
    return a;
}

Antwort Antwort::status_nur(int code) {
    Antwort a;
    a.status = code;
    return a;
}

// ---------------------------------------------------------------- shared state

namespace {

using Schluessel = std::pair<QString, QString>;  // host, path

QString host_normal(const QString& host) {
    return host.trimmed().toLower();
}

QByteArray statustext(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 410: return "Gone";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    // Keeps the status line well formed for a code not listed: 418 goes out as "HTTP/1.1 418
    // Status".
    default: return "Status";
    }
}

QString inhaltstyp(const QString& dateiname) {
    static const std::map<QString, QString> typen{
        {"html", "text/html; charset=utf-8"},  {"htm", "text/html; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},    {"js", "application/javascript; charset=utf-8"},
        {"mjs", "application/javascript; charset=utf-8"},
        {"json", "application/json"},          {"txt", "text/plain; charset=utf-8"},
        {"csv", "text/csv; charset=utf-8"},    {"xml", "application/xml"},
        {"svg", "image/svg+xml"},              {"png", "image/png"},
        {"jpg", "image/jpeg"},                 {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},                  {"webp", "image/webp"},
        {"ico", "image/x-icon"},               {"pdf", "application/pdf"},
        {"zip", "application/zip"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    };
    // Only the text after the last dot counts, in lower case: "bild.PNG" gives image/png, while
    // "daten.tar.gz" looks up "gz" and falls back to the binary type.
    const auto it = typen.find(QFileInfo(dateiname).suffix().toLower());
    return it != typen.end() ? it->second : QStringLiteral("application/octet-stream");
}

QByteArray gzip_packen(const QByteArray& roh) {
    // The zeroed struct leaves the allocator fields null, which makes zlib use its own. In the
    // call below, 15 is the largest window and the added 16 asks for a gzip wrapper instead of a
    // zlib one, as "Content-Encoding: gzip" requires.
    z_stream s{};
    if (deflateInit2(&s, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("gzip: deflateInit2");
    // Sized for the worst case, because the whole input is packed by a single deflate() call;
    // anything but Z_STREAM_END afterwards means that it did not fit or failed.
    QByteArray aus(int(deflateBound(&s, uLong(roh.size()))) + 32, Qt::Uninitialized);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(roh.constData()));
    s.avail_in = uInt(roh.size());
    s.next_out = reinterpret_cast<Bytef*>(aus.data());
    s.avail_out = uInt(aus.size());
    const int ergebnis = deflate(&s, Z_FINISH);
    // Read before deflateEnd(), which releases the stream's state; the buffer is cut to this
    // length at the end.
    const auto laenge = qsizetype(s.total_out);
    deflateEnd(&s);
    if (ergebnis != Z_STREAM_END)
        throw std::runtime_error("gzip: deflate");
    aus.resize(laenge);
    return aus;
}

// The head limit of 65,536 bytes is tested while no blank line has arrived yet. The body limit of
// 67,108,864 bytes covers an announced length as well as the sum of all chunks.
constexpr qsizetype max_kopf = 64 * 1024;
constexpr qsizetype max_koerper = 64 * 1024 * 1024;

}  // namespace

// State shared between the tests' threads and the server thread. The mutex guards the three
// tables, the log and the stop flag, and is mutable so that the const lookup can lock it. The port
// is set once, before the constructor returns.
struct Testweb::Intern {
    mutable std::mutex sperre;
    std::map<Schluessel, Handler> handler;
    std::map<Schluessel, QString> dateien;
    std::map<QString, QString> ordner;
    QList<Anfrage> log;

    QThread* faden = nullptr;
    quint16 port = 0;
    bool gestoppt = false;

    void protokollieren(const Anfrage& a) {
        std::lock_guard lock(sperre);
        log.append(a);
    }

    // Finds and produces the answer. Runs on the server thread.
    Antwort beantworten(const Anfrage& a) const {
        // Copies of what the lookup finds, so the lock is released before a handler runs or a file
        // is read. A handler may therefore call back into Testweb; with the lock held, this
        // non-recursive mutex would block it.
        Handler h;
        QString datei;
        QString wurzel;
        {
            std::lock_guard lock(sperre);
            // The order is handler, then single file, then host folder, and the first table with
            // an entry decides. An entry holding an empty Handler also ends the search and leads
            // to the 404 below.
            const Schluessel k{a.host, a.pfad};
            if (auto it = handler.find(k); it != handler.end())
                h = it->second;
            else if (auto it = dateien.find(k); it != dateien.end())
                datei = it->second;
            else if (auto it = ordner.find(a.host); it != ordner.end())
                wurzel = it->second;
        }
        if (h) {
            // An exception must not leave the server thread's event loop, so it becomes a 500
            // whose text shows up in the test's page.
            try {
                return h(a);
            } catch (const std::exception& e) {
                return Antwort::text(QStringLiteral("Handler-Fehler: ") + QString::fromUtf8(e.what()), 500);
            } catch (...) {
                return Antwort::text(QStringLiteral("Handler-Fehler"), 500);
            }
        }
        if (datei.isEmpty() && !wurzel.isEmpty())
            datei = datei_im_ordner(wurzel, a.pfad);
        if (datei.isEmpty())
            return Antwort::text(QStringLiteral("Nicht gefunden"), 404);
        // Reached only for a registered file or one found in a folder, so an unknown path gets 404
        // whatever the method. Handlers see every method except CONNECT, which never comes here.
        if (a.methode != QLatin1String("GET") && a.methode != QLatin1String("HEAD")) {
            Antwort nein = Antwort::text(QStringLiteral("Methode nicht erlaubt"), 405);
            nein.kopf.setzen(QStringLiteral("Allow"), QStringLiteral("GET, HEAD"));
            return nein;
        }
        QFile f(datei);
        if (!f.open(QIODevice::ReadOnly))
            return Antwort::text(QStringLiteral("Nicht gefunden"), 404);
        Antwort antwort;
        antwort.koerper = f.readAll();
        antwort.kopf.setzen(QStringLiteral("Content-Type"), inhaltstyp(datei));
        return antwort;
    }

    // The file for `pfad` below `wurzel`, or "" when there is none or the path would leave it.
    static QString datei_im_ordner(const QString& wurzel, const QString& pfad) {
        // The path is already percent-decoded, so "%2e%2e" arrives as ".." and is caught by the
        // loop below. The target "*" fails the leading slash test and finds no file.
        if (!pfad.startsWith(QLatin1Char('/')) || pfad.contains(QChar(0)) || pfad.contains(QLatin1Char('\\')))
            return {};
        for (const QString& teil : pfad.split(QLatin1Char('/')))
            if (teil == QLatin1String(".."))
                return {};
        const QString basis = QDir::cleanPath(wurzel);
        QString ziel = QDir::cleanPath(basis + pfad);
        // The slash in the comparison matters: with the root "/d/shop", the path "/d/shop2/x"
        // shares the prefix but does not lie inside.
        if (ziel != basis && !ziel.startsWith(basis + QLatin1Char('/')))
            return {};
        // With the root "/d/shop", "/a/" is cleaned to "/d/shop/a" and, if that is a folder,
        // becomes "/d/shop/a/index.html". A folder without that file counts as not found.
        if (QFileInfo(ziel).isDir())
            ziel += QStringLiteral("/index.html");
        return QFileInfo(ziel).isFile() ? ziel : QString();
    }
};

// ---------------------------------------------------------------- one connection

namespace {

// One client connection, which may carry many requests in turn, before and after a switch to TLS.
// While wartet_ is set an answer is pending and bytes are only buffered, so answers keep the order
// of the requests. Whoever clears wartet_ has to see that verarbeiten() runs again, or buffered
// requests stay unanswered. It belongs to the server object but deletes itself once the socket is
// gone.
class Verbindung : public QObject {
public:
    Verbindung(QSslSocket* socket, Testweb::Intern* intern, QObject* eltern)
        : QObject(eltern), socket_(socket), intern_(intern) {
        socket_->setParent(this);
        connect(socket_, &QIODevice::readyRead, this, [this] { lesen(); });
        connect(socket_, &QAbstractSocket::disconnected, this, [this] { ende(); });
        // Errors that leave the socket connected do not end the connection; one that drops it may
        // come without `disconnected`, and ende() copes with both arriving.
        connect(socket_, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            if (socket_->state() != QAbstractSocket::ConnectedState)
                ende();
        });
        // Decrypted bytes may already be there when the handshake ends, so they are fetched here
        // too.
        connect(socket_, &QSslSocket::encrypted, this, [this] { lesen(); });
    }

    ~Verbindung() override {
        // Our slots must not run while the socket dies with us.
        socket_->disconnect(this);
        socket_->abort();
    }

private:
    struct Kopf {
        QString methode, ziel, version;
        Kopfzeilen zeilen;
        qsizetype laenge = 0;  // bytes of the head incl. the blank line
    };

    // The socket is gone: nothing more to read or send.
    void ende() {
        // Several signals and direct calls can lead here for one socket, so geloescht_ lets
        // deleteLater() be called once. Deleting at once would destroy the socket while its own
        // signal is still being delivered.
        geschlossen_ = true;
        if (!geloescht_) {
            geloescht_ = true;
            deleteLater();
        }
    }

    void lesen() {
        if (geschlossen_)
            return;
        puffer_ += socket_->readAll();
        verarbeiten();
    }

    // Handles pipelined requests: the loop goes on until the buffer holds no complete request, an
    // answer has to wait or the connection closes.
    void verarbeiten() {
        while (!geschlossen_ && !wartet_) {
            if (!eine_anfrage())
                return;
        }
    }

    // After a malformed or oversized request the start of the next one is unknown, so the
    // connection closes with the answer. Such requests are not logged.
    void fehler_und_schluss(int status) {
        schliessen_ = true;
        senden(Antwort::text(QString::fromLatin1(statustext(status)), status), false);
    }

    // Reads and answers one request from the buffer. False when more data is needed.
    bool eine_anfrage() {
        const qsizetype ende_kopf = puffer_.indexOf("\r\n\r\n");
        if (ende_kopf < 0) {
            if (puffer_.size() > max_kopf)
                fehler_und_schluss(431);
            return false;
        }
        Kopf k;
        if (!kopf_lesen(puffer_.left(ende_kopf), k)) {
            fehler_und_schluss(400);
            return false;
        }
        // The 4 counts the "\r\n\r\n" that indexOf() found. The head stays in the buffer until the
        // body is complete, so it is parsed anew each time more bytes arrive.
        k.laenge = ende_kopf + 4;

        if (k.methode == QLatin1String("CONNECT")) {
            puffer_.remove(0, k.laenge);
            tunnel_oeffnen(k);
            return true;
        }

        QByteArray koerper;
        qsizetype verbraucht = 0;
        const int lage = koerper_lesen(k, koerper, verbraucht);
        if (lage < 0) {
            fehler_und_schluss(lage == -413 ? 413 : 400);
            return false;
        }
        // The client may hold its body back until it is told to go on. The flag keeps the interim
        // answer to one per request, since this point is reached again with every partial body.
        if (lage == 0) {
            if (!weiter_gesendet_ && k.zeilen.wert(QStringLiteral("Expect")).compare(
                                         QLatin1String("100-continue"), Qt::CaseInsensitive) == 0) {
                weiter_gesendet_ = true;
                socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
            return false;
        }
        // Removes exactly one request; bytes after it belong to the next and stay. The flag is
        // reset so that the next request can get its own 100.
        puffer_.remove(0, k.laenge + verbraucht);
        weiter_gesendet_ = false;

        Anfrage a;
        if (!anfrage_bauen(k, koerper, a)) {
            fehler_und_schluss(400);
            return false;
        }
        schliessen_ = !offen_halten(k);
        // Logged before the answer is looked up, so a request counts even if its handler fails or
        // its answer is held and never sent.
        intern_->protokollieren(a);
        const Antwort antwort = intern_->beantworten(a);
        const bool kopf_nur = a.methode == QLatin1String("HEAD");
        if (antwort.tor) {
            const std::shared_ptr<Tor> tor = antwort.tor;
            // Shared by the slot and the count-out object, so a held answer leaves the gate's
            // count once, whether it is sent or its connection dies first.
            auto gesendet = std::make_shared<bool>(false);
            // A held answer whose connection the client closes is held no longer: the gate
            // counts it out when the connection (and with it this slot) goes.
            struct Abmeldung {
                std::shared_ptr<Tor> tor;
                std::shared_ptr<bool> gesendet;
                ~Abmeldung() {
                    if (*gesendet) return;
                    *gesendet = true;
                    tor->angekommen(-1);
                }
            };
            // Built in place: a temporary copy would count out on its own way out.
            std::shared_ptr<Abmeldung> abmeldung(new Abmeldung{tor, gesendet});
            // Runs on this connection's thread once the gate opens. Sending can set wartet_ again
            // through a delay or a dripping body; then the buffer has to stay untouched.
            auto weiter = [this, antwort, kopf_nur, tor, gesendet, abmeldung] {
                if (*gesendet) return;
                *gesendet = true;
                tor->angekommen(-1);
                wartet_ = false;
                antworten(antwort, kopf_nur);
                if (!wartet_) verarbeiten();
            };
            // Gives up the local reference so that only the callback keeps the object. Once this
            // function has returned, the connected slot holds the last one, and its end with the
            // connection triggers the count-out.
            abmeldung.reset();
            // Connected before the gate is asked, so an opening in between is not missed.
            const QMetaObject::Connection verbindung =
                connect(tor.get(), &Tor::geoeffnet, this, weiter, Qt::QueuedConnection);
            // An opening after this test still arrives: the slot is connected and its queued call
            // runs only after control is back in the event loop, when wartet_ and the count are
            // set.
            if (!tor->offen()) {
                wartet_ = true;
                tor->angekommen(1);
                return true;
            }
            *gesendet = true;  // a signal already queued does nothing
            disconnect(verbindung);
        }
        antworten(antwort, kopf_nur);
        return true;
    }

    // Sends now or after the answer's delay.
    void antworten(const Antwort& antwort, bool kopf_nur) {
        // The connection is the timer's context, so a client that leaves during the delay cancels
        // the answer.
        if (antwort.verzoegerung_ms > 0) {
            wartet_ = true;
            QTimer::singleShot(antwort.verzoegerung_ms, this, [this, antwort, kopf_nur] {
                wartet_ = false;
                senden(antwort, kopf_nur);
                verarbeiten();
            });
        } else {
            senden(antwort, kopf_nur);
        }
    }

    static bool kopf_lesen(const QByteArray& roh, Kopf& k) {
        const QList<QByteArray> zeilen = roh.split('\n');
        const QList<QByteArray> teile = zeilen.value(0).trimmed().split(' ');
        // Exactly three parts are required, so a doubled space in the request line already gives
        // 400.
        if (teile.size() != 3 || teile[0].isEmpty() || teile[1].isEmpty() || !teile[2].startsWith("HTTP/1."))
            return false;
        k.methode = QString::fromLatin1(teile[0]);
        k.ziel = QString::fromLatin1(teile[1]);
        k.version = QString::fromLatin1(teile[2]);
        for (qsizetype i = 1; i < zeilen.size(); ++i) {
            const QByteArray zeile = zeilen[i].endsWith('\r') ? zeilen[i].chopped(1) : zeilen[i];
            const qsizetype doppelpunkt = zeile.indexOf(':');
            // Refuses a line without a name before the colon, and one that starts with a blank,
            // which is an old style continuation of the line above.
            if (doppelpunkt <= 0 || zeile.startsWith(' ') || zeile.startsWith('\t'))
                return false;
            k.zeilen.anhaengen(QString::fromLatin1(zeile.left(doppelpunkt).trimmed()),
                               QString::fromUtf8(zeile.mid(doppelpunkt + 1).trimmed()));
        }
        return true;
    }

    // 1: complete, 0: need more, <0: malformed (-413: too large).
    int koerper_lesen(const Kopf& k, QByteArray& koerper, qsizetype& verbraucht) const {
        // Chunked encoding takes precedence over a Content-Length. With neither, the request is
        // complete with an empty body, and `verbraucht` stays 0.
        const QByteArray rest = puffer_.mid(k.laenge);
        if (k.zeilen.wert(QStringLiteral("Transfer-Encoding")).contains(QLatin1String("chunked"), Qt::CaseInsensitive))
            return stuecke_lesen(rest, koerper, verbraucht);
        const QString laenge_text = k.zeilen.wert(QStringLiteral("Content-Length"));
        if (laenge_text.isEmpty())
            return 1;
        bool ok = false;
        const qlonglong laenge = laenge_text.toLongLong(&ok);
        if (!ok || laenge < 0)
            return -400;
        // Decided from the announced number, before the body has arrived, so an oversized upload
        // is not buffered first.
        if (laenge > max_koerper)
            return -413;
        if (rest.size() < laenge)
            return 0;
        koerper = rest.left(qsizetype(laenge));
        verbraucht = qsizetype(laenge);
        return 1;
    }

    // Starts from the first chunk at each call, so `koerper` must come in empty. For
    // "5\r\nhallo\r\n0\r\n\r\n" the size line ends at 1, the data starts at 3 and pos moves to 10;
    // the zero chunk moves it to 13, where the empty line is found, and 15 bytes are used up.
    static int stuecke_lesen(const QByteArray& rest, QByteArray& koerper, qsizetype& verbraucht) {
        qsizetype pos = 0;
        for (;;) {
            const qsizetype zeilenende = rest.indexOf("\r\n", pos);
            if (zeilenende < 0)
                return 0;
            QByteArray groesse_text = rest.mid(pos, zeilenende - pos);
            // Anything after a semicolon is a chunk extension and is ignored; the size itself is
            // hexadecimal, so "1a" means 26 bytes.
            if (const qsizetype semikolon = groesse_text.indexOf(';'); semikolon >= 0)
                groesse_text.truncate(semikolon);
            bool ok = false;
            const qlonglong groesse = groesse_text.trimmed().toLongLong(&ok, 16);
            if (!ok || groesse < 0)
                return -400;
            if (koerper.size() + groesse > max_koerper)
                return -413;
            pos = zeilenende + 2;
            if (groesse == 0) {
                // Trailer lines end with an empty line.
                const qsizetype schluss = rest.indexOf("\r\n", pos);
                if (schluss < 0)
                    return 0;
                if (schluss == pos) {
                    verbraucht = pos + 2;
                    return 1;
                }
                const qsizetype trailer_ende = rest.indexOf("\r\n\r\n", pos);
                if (trailer_ende < 0)
                    return 0;
                verbraucht = trailer_ende + 4;
                return 1;
            }
            // The 2 stands for the line break after the data; without waiting for it, the next
            // round would start inside the break.
            if (rest.size() < pos + groesse + 2)
                return 0;
            koerper += rest.mid(pos, qsizetype(groesse));
            pos += qsizetype(groesse) + 2;
        }
    }

    bool anfrage_bauen(const Kopf& k, const QByteArray& koerper, Anfrage& a) const {
        a.methode = k.methode;
        a.ziel = k.ziel;
        a.kopf = k.zeilen;
        a.koerper = koerper;
        a.tls = tls_;
        QString pfad_roh;
        if (k.ziel.startsWith(QLatin1Char('/')) || k.ziel == QLatin1String("*")) {
            pfad_roh = k.ziel;
            const QString host_kopf = k.zeilen.wert(QStringLiteral("Host"));
            // Parsing the header as an address drops the port. Without a Host line, the name from
            // the tunnel's CONNECT is used.
            a.host = host_kopf.isEmpty() ? tunnel_host_ : QUrl(QStringLiteral("http://") + host_kopf).host();
            if (a.host.isEmpty() && !host_kopf.isEmpty())
                return false;
        } else {
            const QUrl url(k.ziel, QUrl::StrictMode);
            if (!url.isValid() || url.host().isEmpty())
                return false;
            a.host = url.host();
            pfad_roh = url.path(QUrl::FullyEncoded);
            if (url.hasQuery())
                pfad_roh += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
        }
        a.host = host_normal(a.host);
        // The query is split off before the path is decoded, so an encoded "%3F" stays part of the
        // path.
        if (const qsizetype frage = pfad_roh.indexOf(QLatin1Char('?')); frage >= 0) {
            a.abfrage = pfad_roh.mid(frage + 1);
            pfad_roh.truncate(frage);
        }
        if (pfad_roh.isEmpty())
            pfad_roh = QStringLiteral("/");
        a.pfad = QUrl::fromPercentEncoding(pfad_roh.toLatin1());
        return true;
    }

    // "close" in either header wins. Otherwise HTTP/1.0 stays open only if it asks for it, and
    // later versions stay open by default.
    static bool offen_halten(const Kopf& k) {
        const QString verbindung = (k.zeilen.wert(QStringLiteral("Connection")) + QLatin1Char(',') +
                                    k.zeilen.wert(QStringLiteral("Proxy-Connection")))
                                       .toLower();
        if (verbindung.contains(QLatin1String("close")))
            return false;
        if (k.version == QLatin1String("HTTP/1.0"))
            return verbindung.contains(QLatin1String("keep-alive"));
        return true;
    }

    void tunnel_oeffnen(const Kopf& k) {
        Anfrage a;
        a.methode = k.methode;
        a.ziel = k.ziel;
        a.kopf = k.zeilen;
        a.host = host_normal(QUrl(QStringLiteral("http://") + k.ziel).host());
        a.tls = tls_;
        // A tunnel inside a tunnel is refused, as is a target without a host name.
        if (tls_ || a.host.isEmpty()) {
            fehler_und_schluss(400);
            return;
        }
        intern_->protokollieren(a);
        Zertifikat z;
        try {
            z = zertifikat_fuer(a.host);
        } catch (const std::exception&) {
            fehler_und_schluss(502);
            return;
        }
        // Written before encryption starts, so it leaves as plain text; the client waits for it
        // before its handshake.
        socket_->write("HTTP/1.1 200 Connection established\r\n\r\n");
        QSslConfiguration konf = QSslConfiguration::defaultConfiguration();
        // The host's own certificate comes first and the CA follows, the order TLS expects of a
        // chain.
        konf.setLocalCertificateChain({QSslCertificate(z.zertifikat_pem), QSslCertificate(z.ca_pem)});
        konf.setPrivateKey(QSslKey(z.schluessel_pem, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey));
        // Concerns the client's side only: the server asks it for no certificate. Whether the
        // client accepts ours depends on its knowing the CA.
        konf.setPeerVerifyMode(QSslSocket::VerifyNone);
        socket_->setSslConfiguration(konf);
        tls_ = true;
        tunnel_host_ = a.host;
        // A client speaks TLS only after our 200, so nothing buffered belongs to the tunnel.
        puffer_.clear();
        socket_->startServerEncryption();
    }

    void senden(const Antwort& antwort, bool kopf_nur) {
        if (geschlossen_)
            return;
        // Drops the connection without a single byte of answer, so the client sees a network error
        // instead of a status.
        if (antwort.abbrechen) {
            socket_->abort();
            ende();
            return;
        }
        QByteArray koerper = antwort.koerper;
        Kopfzeilen kopf = antwort.kopf;
        // These statuses have no body by the rules of HTTP; a body or a length line here would
        // confuse the client about where the next answer starts.
        const bool ohne_koerper = antwort.status == 204 || antwort.status == 304 ||
                                  (antwort.status >= 100 && antwort.status < 200);
        if (antwort.gzip && !ohne_koerper) {
            try {
                koerper = gzip_packen(koerper);
                kopf.setzen(QStringLiteral("Content-Encoding"), QStringLiteral("gzip"));
            } catch (const std::exception&) {
                koerper = "gzip fehlgeschlagen";
            }
        }
        if (!kopf.hat(QStringLiteral("Content-Type")) && !koerper.isEmpty())
            kopf.setzen(QStringLiteral("Content-Type"), QStringLiteral("text/plain; charset=utf-8"));
        // Without this default a browser could answer a repeated request from its cache, and the
        // log would not show it.
        if (!antwort.ohne_cache_zeile && !kopf.hat(QStringLiteral("Cache-Control")))
            kopf.setzen(QStringLiteral("Cache-Control"), QStringLiteral("no-store"));
        // Framing lines set by a handler are dropped and worked out here; a wrong length on
        // purpose comes only through `angekuendigt`. With 100 announced and 10 bytes sent, the
        // client misses 90 when the connection closes.
        kopf.entfernen(QStringLiteral("Content-Length"));
        kopf.entfernen(QStringLiteral("Transfer-Encoding"));
        kopf.entfernen(QStringLiteral("Connection"));
        if (!ohne_koerper)
            kopf.setzen(QStringLiteral("Content-Length"),
                        QString::number(antwort.angekuendigt >= 0 ? antwort.angekuendigt : koerper.size()));
        // After a false length the connection cannot carry another answer.
        if (antwort.angekuendigt >= 0) schliessen_ = true;
        // A dripping body always ends its connection, and this has to be settled before the
        // Connection line is written below. HEAD and empty bodies are sent in the usual way.
        const bool tropft = antwort.tropfen_ms > 0 && !kopf_nur && !ohne_koerper && !koerper.isEmpty();
        if (tropft) schliessen_ = true;
        kopf.setzen(QStringLiteral("Connection"), schliessen_ ? QStringLiteral("close") : QStringLiteral("keep-alive"));
        for (const QString& cookie : antwort.cookies)
            kopf.anhaengen(QStringLiteral("Set-Cookie"), cookie);

        QByteArray aus = "HTTP/1.1 " + QByteArray::number(antwort.status) + ' ' + statustext(antwort.status) + "\r\n";
        for (const auto& [name, wert] : kopf.zeilen()) {
            // A line break in a value would split the answer; such values are a test's mistake.
            const auto sauber = [](QString t) { return t.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')); };
            aus += sauber(name).toLatin1() + ": " + sauber(wert).toUtf8() + "\r\n";
        }
        aus += "\r\n";
        if (tropft) {
            socket_->write(aus);
            tropfen(koerper, antwort.tropfen_ms, std::max(1, antwort.tropfen_bytes));
            return;
        }
        if (!kopf_nur && !ohne_koerper)
            aus += koerper;
        socket_->write(aus);
        if (schliessen_) {
            // Sends what is buffered first; `disconnected` then ends this object. Deleting it
            // earlier would abort the socket and drop the answer.
            geschlossen_ = true;
            socket_->disconnectFromHost();
            if (socket_->state() == QAbstractSocket::UnconnectedState)
                ende();
        }
    }

    // Sends `koerper` piece by piece; later requests on this connection are not read meanwhile.
    void tropfen(const QByteArray& koerper, int ms, int stueck) {
        // Stays set to the end, since this connection closes after the last piece. The first piece
        // follows after one interval, not at once: 10 bytes at 4 per tick go out as 4, 4 and 2.
        wartet_ = true;
        auto rest = std::make_shared<QByteArray>(koerper);
        auto* takt = new QTimer(this);
        connect(takt, &QTimer::timeout, this, [this, takt, rest, stueck] {
            if (geschlossen_) {
                takt->stop();
                return;
            }
            socket_->write(rest->left(stueck));
            rest->remove(0, stueck);
            if (!rest->isEmpty())
                return;
            takt->stop();
            geschlossen_ = true;
            socket_->disconnectFromHost();
            if (socket_->state() == QAbstractSocket::UnconnectedState)
                ende();
        });
        takt->start(ms);
    }

    QSslSocket* socket_;
    Testweb::Intern* intern_;
    QByteArray puffer_;
    QString tunnel_host_;
    bool tls_ = false;
    bool wartet_ = false;
    bool schliessen_ = false;
    bool geschlossen_ = false;
    bool geloescht_ = false;
    bool weiter_gesendet_ = false;
};

// Accepts connections on the server thread and owns them, so destroying it there also destroys
// those still open.
class Server : public QTcpServer {
public:
    explicit Server(Testweb::Intern* intern) : intern_(intern) {}

protected:
    void incomingConnection(qintptr deskriptor) override {
        auto* socket = new QSslSocket;
        if (!socket->setSocketDescriptor(deskriptor)) {
            delete socket;
            return;
        }
        // Not leaked: the server is its parent, and it deletes itself earlier if the socket
        // closes.
        new Verbindung(socket, intern_, this);
    }

private:
    Testweb::Intern* intern_;
};

// The server is created, used and destroyed inside run(), since Qt's sockets must stay on the
// thread they belong to.
class Faden : public QThread {
public:
    explicit Faden(Testweb::Intern* intern) : intern_(intern) {}
    std::promise<quint16> bereit;

protected:
    void run() override {
        quint16 port = 0;
        {
            Server server(intern_);
            // Port 0 lets the system choose a free one, so several test programs can run side by
            // side.
            if (server.listen(QHostAddress::LocalHost, 0))
                port = server.serverPort();
            // Set on failure as well, with 0; otherwise the constructor would wait for ever.
            bereit.set_value(port);
            if (port != 0)
                exec();
            // Connections are children of the server and end with it, here on this thread.
        }
    }

private:
    Testweb::Intern* intern_;
};

}  // namespace

// ---------------------------------------------------------------- Testweb

Testweb::Testweb() : d_(std::make_unique<Intern>()) {
    // The CA is made before the first tunnel so that ca_pem() and the tunnels agree.
    test_ca_pem();
    auto* faden = new Faden(d_.get());
    faden->setObjectName(QStringLiteral("Testweb"));
    auto zukunft = faden->bereit.get_future();
    d_->faden = faden;
    faden->start();
    // Blocks until the server listens, so port() and proxy_adresse() are valid as soon as the
    // object exists.
    d_->port = zukunft.get();
    // On failure run() ends without an event loop. The thread is collected here because the
    // destructor does not run for an object whose constructor throws.
    if (d_->port == 0) {
        faden->wait();
        delete faden;
        d_->faden = nullptr;
        throw std::runtime_error("Testweb: kann nicht auf 127.0.0.1 lauschen");
    }
}

Testweb::~Testweb() {
    stoppen();
}

// May be called more than once: the first call takes the thread pointer and later ones return at
// once. The lock is released before waiting, since a request still in progress needs it for the
// log and the lookup, and wait() would never return. A running handler is waited for.
void Testweb::stoppen() {
    QThread* faden = nullptr;
    {
        std::lock_guard lock(d_->sperre);
        if (d_->gestoppt)
            return;
        d_->gestoppt = true;
        faden = d_->faden;
        d_->faden = nullptr;
    }
    if (faden) {
        faden->quit();
        faden->wait();
        delete faden;
    }
}

// Stored as an absolute path, so a later change of the working directory does not move it. A
// second call for the same host replaces the folder.
void Testweb::ordner(const QString& host, const QString& verzeichnis) {
    std::lock_guard lock(d_->sperre);
    d_->ordner[host_normal(host)] = QFileInfo(verzeichnis).absoluteFilePath();
}

// `pfad` is compared with the decoded path without its query, so it is registered as "/a b" and
// not as "/a%20b".
void Testweb::datei(const QString& host, const QString& pfad, const QString& dateipfad) {
    std::lock_guard lock(d_->sperre);
    d_->dateien[{host_normal(host), pfad}] = QFileInfo(dateipfad).absoluteFilePath();
}

// Replaces an earlier handler for the same host and path; requests already being answered keep
// their own copy of the old one.
void Testweb::handler(const QString& host, const QString& pfad, Handler h) {
    std::lock_guard lock(d_->sperre);
    d_->handler[{host_normal(host), pfad}] = std::move(h);
}

QStringList Testweb::shops_einbinden(const QString& wurzel) {
    QStringList hosts;
    const QDir dir(wurzel);
    // Each subfolder's name serves as the host it answers for; plain files at this level are
    // ignored. The list comes back sorted by folder name.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        ordner(info.fileName(), info.absoluteFilePath());
        hosts.append(host_normal(info.fileName()));
    }
    return hosts;
}

QList<Anfrage> Testweb::anfragen() const {
    std::lock_guard lock(d_->sperre);
    return d_->log;
}

// The path must match exactly in its decoded form, and differing queries count together. Tunnel
// openings are left out, so an https page counts once and not also for its CONNECT.
int Testweb::anzahl(const QString& host, const QString& pfad) const {
    const QString h = host_normal(host);
    std::lock_guard lock(d_->sperre);
    int n = 0;
    for (const Anfrage& a : d_->log)
        if (a.methode != QLatin1String("CONNECT") && a.host == h && a.pfad == pfad)
            ++n;
    return n;
}

void Testweb::anfragen_leeren() {
    std::lock_guard lock(d_->sperre);
    d_->log.clear();
}

quint16 Testweb::port() const {
    return d_->port;
}

QString Testweb::proxy_adresse() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(d_->port);
}

QByteArray Testweb::ca_pem() const {
    return test_ca_pem();
}

// Opening is final, and further calls do nothing. The flag is set before the signal goes out, so a
// connection that attaches too late for the signal finds the gate open when it asks.
void Tor::oeffnen() {
    {
        std::lock_guard<std::mutex> halten(sperre_);
        if (offen_) return;
        offen_ = true;
    }
    // Sent after the lock is released, so a directly connected slot can call offen() or wartende()
    // without blocking.
    emit geoeffnet();
}

bool Tor::offen() const {
    std::lock_guard<std::mutex> halten(sperre_);
    return offen_;
}

int Tor::wartende() const {
    std::lock_guard<std::mutex> halten(sperre_);
    return wartende_;
}

// Takes +1 when an answer starts to wait and -1 when it is sent or its connection ends; tests poll
// the sum through wartende().
void Tor::angekommen(int schritt) {
    std::lock_guard<std::mutex> halten(sperre_);
    wartende_ += schritt;
}

// The request is logged and then held. The 204 goes out only if the caller opens the returned
// gate; the handler keeps a reference, so the gate lives on even if the caller drops it.
std::shared_ptr<Tor> nie_antworten(Testweb& web, const QString& host, const QString& pfad) {
    auto nie = std::make_shared<Tor>();
    web.handler(host, pfad, [nie](const Anfrage&) {
        Antwort a = Antwort::status_nur(204);
        a.tor = nie;
        return a;
    });
    return nie;
}

}  // namespace testbib
