#include "http/http.h"

#include "auftraege/auftraege.h"
#include "basis/fehler.h"
#include "basis/url.h"
#include "sprache/sprache.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QUrl>
#include <QStringDecoder>

#include <curl/curl.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>

namespace http {

namespace {

struct Netzhaken {
    std::mutex sperre;
    QByteArray proxy;
    QByteArray ca_pem;
    QList<QByteArray> namen;
};

Netzhaken& netzhaken() {
    static Netzhaken h;
    return h;
}

struct Sammler {
    QByteArray daten;
    qint64 grenze = 0;
    bool gekappt = false;
    CURL* griff = nullptr;
    const std::function<void(const char*, qint64)>* ziel = nullptr;
    std::exception_ptr fehler;  // thrown by `ziel`; no exception may cross the library
};

// Keeps at most `grenze` bytes; a short count then ends the transfer, the rest stays unread.
// With a body target, a success answer's bytes go there instead.
size_t koerper_sammeln(char* zeiger, size_t groesse, size_t anzahl, void* ziel) {
    auto* s = static_cast<Sammler*>(ziel);
    const size_t n = groesse * anzahl;
    if (s->ziel && *s->ziel) {
        long status = 0;
        curl_easy_getinfo(s->griff, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status > 299) return n;  // an error page is no part of the file
        try {
            (*s->ziel)(zeiger, qint64(n));
        } catch (...) {
            s->fehler = std::current_exception();
            return 0;
        }
        return n;
    }
    const qint64 frei = s->grenze - s->daten.size();
    if (qint64(n) <= frei) {
        s->daten.append(zeiger, qsizetype(n));
        return n;
    }
    if (frei > 0) s->daten.append(zeiger, qsizetype(frei));
    s->gekappt = true;
    return 0;
}

struct Kopfsammler {
    Kopfliste* kopf = nullptr;
    CURL* h = nullptr;
    qint64 max_angekuendigt = -1;
    qint64 zu_gross = -1;  // the announced length that ended the transfer
};

// Header lines of every answer arrive here; a new status line starts a new answer (redirects,
// "100 Continue"), so only the final answer's lines remain. At the blank line that ends a
// 2xx answer's head, an announced length above the limit stops the transfer before the body.
size_t kopf_sammeln(char* zeiger, size_t groesse, size_t anzahl, void* ziel) {
    auto* s = static_cast<Kopfsammler*>(ziel);
    const size_t n = groesse * anzahl;
    const QByteArray zeile = QByteArray(zeiger, qsizetype(n)).trimmed();
    if (zeile.startsWith("HTTP/")) {
        s->kopf->clear();
    } else if (const qsizetype dp = zeile.indexOf(':'); dp > 0) {
        s->kopf->append({QString::fromLatin1(zeile.left(dp).trimmed()), QString::fromUtf8(zeile.mid(dp + 1).trimmed())});
    } else if (zeile.isEmpty() && s->max_angekuendigt >= 0) {
        long status = 0;
        curl_easy_getinfo(s->h, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 200 && status <= 299) {
            for (const auto& [name, wert] : *s->kopf) {
                if (name.compare(QStringLiteral("Content-Length"), Qt::CaseInsensitive) != 0 || wert.isEmpty()) continue;
                bool zahl = false;
                const qint64 laenge = wert.toLongLong(&zahl);
                if (zahl && laenge > s->max_angekuendigt) {
                    s->zu_gross = laenge;
                    return 0;
                }
            }
        }
    }
    return n;
}

// A proxy's place: the addresses its name stands for and its port.
struct Proxyort {
    QList<QHostAddress> adressen;
    int port = 0;
};

// Where a proxy named as libcurl reads it ("host:port", "http://host:port", ...) lies; no
// addresses for a name that does not resolve. libcurl's default proxy port is 1080.
Proxyort proxy_ort(const QByteArray& angabe) {
    Proxyort ort;
    QString text = QString::fromUtf8(angabe).trimmed();
    if (text.isEmpty()) return ort;
    if (!text.contains(QLatin1String("://"))) text.prepend(QLatin1String("http://"));
    const QUrl url(text);
    const QString host = url.host();
    if (host.isEmpty()) return ort;
    ort.port = url.port(url.scheme() == QLatin1String("https") ? 443 : 1080);
    if (QHostAddress zahl; zahl.setAddress(host))
        ort.adressen << zahl;
    else
        ort.adressen = QHostInfo::fromName(host).addresses();
    return ort;
}

// The proxies a transfer may be carried by: the test hook's, else those of the environment
// that libcurl reads.
QList<Proxyort> proxy_orte(const QByteArray& eigener) {
    QList<Proxyort> orte;
    if (!eigener.isEmpty()) {
        orte << proxy_ort(eigener);
        return orte;
    }
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        if (const QByteArray wert = qgetenv(name); !wert.trimmed().isEmpty()) orte << proxy_ort(wert);
    return orte;
}

bool ist_proxy(const QList<Proxyort>& orte, const QHostAddress& adresse, int port) {
    for (const Proxyort& ort : orte)
        if (ort.port == port)
            for (const QHostAddress& a : ort.adressen)
                if (a.isEqual(adresse, QHostAddress::ConvertV4MappedToIPv4)) return true;
    return false;
}

// What the check before each request of a transfer needs: the handle to read the address
// it is about to ask, the caller's rule, the caller's leave for a local connection, the proxy
// hook, the proxies that may carry it, and the address refused (by the rule, or because the connection reached a local address).
// The proxies are looked up only once a connection reaches a local address, since that
// may cost name lookups and most transfers never need it.
struct Zielpruefung {
    CURL* h = nullptr;
    const std::function<bool(const QString&)>* erlaubt = nullptr;
    bool nie_oertlich = false;
    const std::function<bool(const QString&)>* oertlich_erlaubt = nullptr;
    QByteArray proxy;
    bool proxies_bekannt = false;
    QList<Proxyort> proxies;
    QString verweigert;
    bool oertlich = false;
};

// Runs before every request, the first and each redirect's, once its connection stands. No
// exception may cross the library: a rule that throws refuses.
int ziel_pruefen(void* daten, char* verbunden_ip, char*, int verbunden_port, int) {
    auto* p = static_cast<Zielpruefung*>(daten);
    char* adresse = nullptr;
    curl_easy_getinfo(p->h, CURLINFO_EFFECTIVE_URL, &adresse);
    const QString ziel = adresse ? QString::fromUtf8(adresse) : QString();
    bool gut = false;
    try {
        gut = !ziel.isEmpty() && (!*p->erlaubt || (*p->erlaubt)(ziel));
        if (gut && p->nie_oertlich) {
            const QString ip = verbunden_ip ? QString::fromLatin1(verbunden_ip) : QString();
            if (adresse_oertlich(ip) && !(*p->oertlich_erlaubt && (*p->oertlich_erlaubt)(ziel))) {
                if (!p->proxies_bekannt) {
                    p->proxies = proxy_orte(p->proxy);
                    p->proxies_bekannt = true;
                }
                if (!ist_proxy(p->proxies, QHostAddress(ip), verbunden_port)) {
                    gut = false;
                    p->oertlich = true;
                }
            }
        }
    } catch (...) {
        gut = false;
    }
    if (gut) return CURL_PREREQFUNC_OK;
    p->verweigert = ziel;
    return CURL_PREREQFUNC_ABORT;
}

bool v4_oertlich(quint32 a) {
    const auto in = [a](quint32 netz, int bits) { return (a >> (32 - bits)) == (netz >> (32 - bits)); };
    return in(0x00000000u, 8)      // "this network"
           || in(0x0a000000u, 8)   // 10/8
           || in(0x64400000u, 10)  // 100.64/10, shared by a provider's customers
           || in(0x7f000000u, 8)   // loopback
           || in(0xa9fe0000u, 16)  // link-local
           || in(0xac100000u, 12)  // 172.16/12
           || in(0xc0000000u, 24)  // 192.0.0/24, protocol assignments
           || in(0xc0a80000u, 16)  // 192.168/16
           || in(0xc6120000u, 15)  // 198.18/15, benchmarking
           || in(0xe0000000u, 4)   // multicast
           || in(0xf0000000u, 4);  // reserved and broadcast
}

std::atomic<bool>& stopp() {
    static std::atomic<bool> flagge{false};
    return flagge;
}

// Called by the library several times a second while a transfer runs, also while it waits;
// `daten` is the request's own cancel flag, or null.
int stopp_pruefen(void* daten, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* abbruch = static_cast<const std::atomic<bool>*>(daten);
    return stopp().load() || (abbruch && abbruch->load()) ? 1 : 0;
}

bool abgebrochen(const Anfrage& anfrage) { return anfrage.abbruch && anfrage.abbruch->load(); }

struct Griff {
    CURL* h = curl_easy_init();
    curl_slist* kopf = nullptr;
    curl_slist* namen = nullptr;
    ~Griff() {
        if (kopf) curl_slist_free_all(kopf);
        if (namen) curl_slist_free_all(namen);
        if (h) curl_easy_cleanup(h);
    }
};

bool sauber(const QString& text) {
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')) && !text.contains(QChar(0));
}

[[noreturn]] void fehler(const QString& meldung) { throw basis::Laufzeitfehler(meldung); }

enum class Format { gzip, zlib, roh };

// One inflate pass. Returns false when the data is not of this format at all (its header or its
// check value is wrong), so the caller may keep the bytes as received.
bool inflate_lauf(const QByteArray& roh, Format format, qint64 max_bytes, QByteArray& aus, bool& gekappt) {
    z_stream z{};
    const int fenster = format == Format::gzip ? 16 + MAX_WBITS : format == Format::zlib ? MAX_WBITS : -MAX_WBITS;
    if (inflateInit2(&z, fenster) != Z_OK)
        throw basis::Laufzeitfehler(sprache::t("Die Antwort kann nicht entpackt werden."));
    struct Ende {
        z_stream* z;
        ~Ende() { inflateEnd(z); }
    } ende{&z};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(roh.constData()));
    z.avail_in = uInt(roh.size());
    aus.clear();
    gekappt = false;
    char stueck[64 * 1024];
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(stueck);
        z.avail_out = sizeof stueck;
        const int rc = inflate(&z, Z_NO_FLUSH);
        const qint64 neu = qint64(sizeof stueck - z.avail_out);
        const qint64 frei = max_bytes - aus.size();
        aus.append(stueck, qsizetype(std::min(neu, frei)));
        if (neu > frei || (aus.size() >= max_bytes && rc != Z_STREAM_END)) {
            gekappt = true;
            return true;  // the cap ends the inflating; what lies beyond is not looked at
        }
        if (rc == Z_STREAM_END) {
            // gzip allows several members one after the other.
            if (format == Format::gzip && z.avail_in >= 2 && z.next_in[0] == 0x1f && z.next_in[1] == 0x8b) {
                inflateReset(&z);
                continue;
            }
            return true;
        }
        if (rc == Z_DATA_ERROR) {
            const QByteArray grund = z.msg ? QByteArray(z.msg) : QByteArray();
            // Not data of this format: keep the body as it came.
            if (grund == "incorrect header check" || grund == "unknown compression method" ||
                grund == "incorrect data check" || grund == "incorrect length check" ||
                grund == "invalid window size" || grund == "unknown header flags set")
                return false;
            throw basis::Laufzeitfehler(sprache::t("Die komprimierte Antwort ist beschädigt."));
        }
        if (rc == Z_OK) {
            if (z.avail_in == 0 && z.avail_out != 0)
                throw basis::Laufzeitfehler(sprache::t("Die komprimierte Antwort endet vorzeitig."));
            continue;
        }
        if (rc == Z_BUF_ERROR && z.avail_in == 0)
            throw basis::Laufzeitfehler(sprache::t("Die komprimierte Antwort endet vorzeitig."));
        throw basis::Laufzeitfehler(sprache::t("Die komprimierte Antwort ist beschädigt."));
    }
}

}  // namespace

bool adresse_oertlich(const QString& adresse) {
    QString text = adresse.trimmed();
    if (text.startsWith(u'[') && text.endsWith(u']')) text = text.mid(1, text.size() - 2);
    QHostAddress a;
    // An address with a zone ("fe80::1%eth0") is link-local by its very form.
    if (text.contains(u'%') || !a.setAddress(text)) return true;
    if (a.protocol() == QAbstractSocket::IPv4Protocol) return v4_oertlich(a.toIPv4Address());
    const Q_IPV6ADDR b = a.toIPv6Address();
    bool vorn_null = true;  // the first ten bytes are zero
    for (int i = 0; i < 10; ++i) vorn_null = vorn_null && b[i] == 0;
    const quint32 hinten = (quint32(b[12]) << 24) | (quint32(b[13]) << 16) | (quint32(b[14]) << 8) | quint32(b[15]);
    // IPv4-mapped (::ffff:a.b.c.d) and IPv4-compatible (::a.b.c.d, which also holds :: and ::1).
    if (vorn_null && b[10] == 0xff && b[11] == 0xff) return v4_oertlich(hinten);
    if (vorn_null && b[10] == 0 && b[11] == 0) return hinten <= 1 || v4_oertlich(hinten);
    // NAT64 (64:ff9b::a.b.c.d): a translator passes the connection on to the IPv4 address inside.
    static constexpr unsigned char NAT64[12] = {0x00, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0};
    if (std::equal(NAT64, NAT64 + 12, b.c)) return v4_oertlich(hinten);
    if (b[0] == 0xff) return true;                       // multicast
    if ((b[0] & 0xfe) == 0xfc) return true;              // unique-local fc00::/7
    if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) return true;  // link-local fe80::/10
    if (b[0] == 0xfe && (b[1] & 0xc0) == 0xc0) return true;  // site-local fec0::/10
    return false;
}

std::optional<QString> Antwort::kopfwert(const QString& name) const {
    for (const auto& [n, w] : kopf)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return w;
    return std::nullopt;
}

QByteArray entpacken(const QByteArray& roh, const std::optional<QString>& kodierung, qint64 max_bytes, bool* gekappt) {
    bool kappe = false;
    if (gekappt) *gekappt = false;
    if (!kodierung) return roh;
    const QString k = kodierung->toLower();
    QByteArray aus;
    if (k.contains(u"gzip")) {
        if (!inflate_lauf(roh, Format::gzip, max_bytes, aus, kappe)) return roh;
    } else if (k.contains(u"deflate")) {
        // "deflate" means a zlib stream, but some servers send raw deflate data.
        if (!inflate_lauf(roh, Format::zlib, max_bytes, aus, kappe)) {
            try {
                if (!inflate_lauf(roh, Format::roh, max_bytes, aus, kappe)) return roh;
            } catch (const basis::Laufzeitfehler&) {
                return roh;  // neither zlib nor raw deflate: not deflate data
            }
        }
    } else {
        return roh;
    }
    if (gekappt) *gekappt = kappe;
    return aus;
}

QString cookie_kopf(const Kopfliste& paare) {
    QStringList teile;
    const auto brauchbar = [](const QString& t) { return sauber(t) && !t.contains(QLatin1Char(';')); };
    for (const auto& [name, wert] : paare)
        if (brauchbar(name) && brauchbar(wert)) teile << name + QLatin1Char('=') + wert;
    return teile.join(QStringLiteral("; "));
}

void stopp_setzen(bool an) { stopp().store(an); }
bool stopp_gesetzt() { return stopp().load(); }

void stopp_melden() {
    throw basis::Laufzeitfehler(sprache::t("Die Übertragung wurde abgebrochen, weil Kelvaro beendet wird."));
}

void netzhaken_setzen(const QString& proxy, const QByteArray& ca_pem) {
    Netzhaken& h = netzhaken();
    std::lock_guard<std::mutex> g(h.sperre);
    h.proxy = proxy.toUtf8();
    h.ca_pem = ca_pem;
}

void namen_festlegen(const QStringList& eintraege) {
    Netzhaken& h = netzhaken();
    std::lock_guard<std::mutex> g(h.sperre);
    h.namen.clear();
    for (const QString& e : eintraege) h.namen << e.toUtf8();
}

// One attempt. `gesamt_ms` is what is left of the whole-transfer cap (0: none); `voruebergehend`
// is set before a fault that a further attempt may not meet again.
static Antwort einmal(const Anfrage& anfrage, int gesamt_ms, bool& voruebergehend) {
    voruebergehend = false;
    const QString host = basis::url_host(anfrage.url);
    if (!basis::ist_web_adresse(anfrage.url))
        throw basis::Laufzeitfehler(sprache::t("Nur http- und https-Adressen können abgerufen werden."));
    if (anfrage.nur_https && basis::url_teilen(anfrage.url).schema != QStringLiteral("https"))
        throw basis::Laufzeitfehler(sprache::t("Diese Adresse wird nur über https abgerufen."));
    if (!sauber(anfrage.url) || anfrage.url.contains(QLatin1Char(' ')))
        fehler(sprache::t("Die Adresse für {host} ist ungültig.", {{u"host", host}}));
    for (const auto& [name, wert] : anfrage.kopf)
        if (!sauber(name) || !sauber(wert) || name.isEmpty() || name.contains(QLatin1Char(':')))
            fehler(sprache::t("Eine Kopfzeile der Anfrage an {host} ist ungültig.", {{u"host", host}}));

    if (stopp().load()) stopp_melden();
    if (abgebrochen(anfrage)) fehler(sprache::t("Die Anfrage an {host} wurde abgebrochen.", {{u"host", host}}));
    auftraege::netz_vorbereiten();
    Griff g;
    if (!g.h) fehler(sprache::t("Die Anfrage an {host} konnte nicht vorbereitet werden.", {{u"host", host}}));
    CURL* h = g.h;

    const QByteArray url = anfrage.url.toUtf8();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    const char* protokolle = anfrage.nur_https ? "https" : "http,https";
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protokolle);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protokolle);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, long(anfrage.max_umleitungen));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(std::max(1, anfrage.verbinden_s)));
    if (gesamt_ms > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(gesamt_ms));
    if (anfrage.langsam_s > 0) {
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, long(std::max(1, anfrage.langsam_bytes)));
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(anfrage.langsam_s));
    }
    // The body is taken as sent; inflating is ours, so the cap also bounds the inflated size.
    curl_easy_setopt(h, CURLOPT_HTTP_CONTENT_DECODING, 0L);

    QList<QByteArray> zeilen;
    for (const auto& [name, wert] : anfrage.kopf) {
        // "Name;" sends a header with an empty value; "Name:" would remove it.
        const QByteArray zeile = wert.isEmpty() ? name.toUtf8() + ';' : name.toUtf8() + ": " + wert.toUtf8();
        g.kopf = curl_slist_append(g.kopf, zeile.constData());
    }
    if (g.kopf) curl_easy_setopt(h, CURLOPT_HTTPHEADER, g.kopf);

    QByteArray proxy;
    QByteArray ca;
    QList<QByteArray> namen;
    {
        Netzhaken& n = netzhaken();
        std::lock_guard<std::mutex> sperre(n.sperre);
        proxy = n.proxy;
        ca = n.ca_pem;
        namen = n.namen;
    }
    for (const QByteArray& eintrag : namen) g.namen = curl_slist_append(g.namen, eintrag.constData());
    if (g.namen) curl_easy_setopt(h, CURLOPT_RESOLVE, g.namen);
    if (!proxy.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_PROXY, proxy.constData());
        curl_easy_setopt(h, CURLOPT_NOPROXY, "");
    }
    if (!ca.isEmpty()) {
        curl_blob blob{ca.data(), size_t(ca.size()), CURL_BLOB_COPY};
        curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
    }

    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, stopp_pruefen);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(anfrage.abbruch.get()));
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    Zielpruefung pruefung{h, &anfrage.ziel_erlaubt, anfrage.nie_oertlich, &anfrage.oertlich_erlaubt, proxy, false, {}, {}, false};
    if (anfrage.ziel_erlaubt || anfrage.nie_oertlich) {
        curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, ziel_pruefen);
        curl_easy_setopt(h, CURLOPT_PREREQDATA, &pruefung);
    }

    Sammler sammler;
    sammler.grenze = std::max<qint64>(0, anfrage.max_bytes);
    sammler.griff = h;
    sammler.ziel = &anfrage.koerper_ziel;
    Antwort antwort;
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, koerper_sammeln);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sammler);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, kopf_sammeln);
    Kopfsammler kopfsammler{&antwort.kopf, h, anfrage.max_angekuendigt, -1};
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &kopfsammler);

    const CURLcode code = curl_easy_perform(h);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &antwort.status);
    if (char* ende = nullptr; curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &ende) == CURLE_OK && ende)
        antwort.url = QString::fromUtf8(ende);

    if (code == CURLE_ABORTED_BY_CALLBACK && stopp().load()) stopp_melden();
    if (code == CURLE_ABORTED_BY_CALLBACK && pruefung.verweigert.isEmpty() && abgebrochen(anfrage))
        fehler(sprache::t("Die Anfrage an {host} wurde abgebrochen.", {{u"host", host}}));
    if (sammler.fehler) std::rethrow_exception(sammler.fehler);
    if (kopfsammler.zu_gross >= 0)
        throw Laengenfehler(sprache::t("{host} kündigt eine zu große Antwort an.", {{u"host", host}}), kopfsammler.zu_gross);
    const bool gekappt = code == CURLE_WRITE_ERROR && sammler.gekappt;
    if (code == CURLE_ABORTED_BY_CALLBACK && !pruefung.verweigert.isEmpty()) {
        if (pruefung.oertlich)
            fehler(sprache::t("{host} führt auf diesen Rechner oder ins lokale Netz und wird nicht abgerufen.",
                              {{u"host", basis::url_host(pruefung.verweigert)}}));
        if (pruefung.verweigert == QString::fromUtf8(url))
            fehler(sprache::t("Die Adresse für {host} wird nicht abgerufen.", {{u"host", host}}));
        fehler(sprache::t("{host} hat auf eine Adresse umgeleitet, die nicht abgerufen wird.", {{u"host", host}}));
    }
    if (code != CURLE_OK && !gekappt) {
        // A later attempt may fare better unless the address or a redirect is at fault.
        voruebergehend = code != CURLE_UNSUPPORTED_PROTOCOL && code != CURLE_TOO_MANY_REDIRECTS &&
                         code != CURLE_ABORTED_BY_CALLBACK && code != CURLE_URL_MALFORMAT;
        switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            fehler(sprache::t("Der Server {host} wurde nicht gefunden.", {{u"host", host}}));
        case CURLE_COULDNT_CONNECT:
            fehler(sprache::t("Keine Verbindung zu {host}.", {{u"host", host}}));
        case CURLE_OPERATION_TIMEDOUT:
            fehler(sprache::t("Die Anfrage an {host} hat zu lange gedauert.", {{u"host", host}}));
        case CURLE_UNSUPPORTED_PROTOCOL:
            if (anfrage.nur_https)
                fehler(sprache::t("{host} hat auf eine Adresse umgeleitet, die nicht https ist.", {{u"host", host}}));
            fehler(sprache::t("{host} hat auf eine Adresse umgeleitet, die weder http noch https ist.", {{u"host", host}}));
        case CURLE_TOO_MANY_REDIRECTS:
            fehler(sprache::t("{host} leitet zu oft um.", {{u"host", host}}));
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            fehler(sprache::t("Das Zertifikat von {host} ist nicht vertrauenswürdig.", {{u"host", host}}));
        default:
            throw basis::Laufzeitfehler(sprache::t("Die Anfrage an {host} ist fehlgeschlagen: {grund}",
                                                   {{u"host", host}, {u"grund", QString::fromUtf8(curl_easy_strerror(code))}}));
        }
    }
    voruebergehend = antwort.status >= 500;
    if (antwort.status < 200 || antwort.status > 299)
        throw Statusfehler(sprache::t("{host} hat mit dem Status {status} geantwortet.",
                                      {{u"host", host}, {u"status", QString::number(antwort.status)}}),
                           antwort.status);

    voruebergehend = false;
    antwort.gekappt = gekappt;
    if (anfrage.entpacken) {
        bool kappe = false;
        antwort.koerper = entpacken(sammler.daten, antwort.kopfwert(QStringLiteral("Content-Encoding")), sammler.grenze, &kappe);
        antwort.gekappt = antwort.gekappt || kappe;
    } else {
        antwort.koerper = std::move(sammler.daten);
    }
    return antwort;
}

Antwort abrufen(const Anfrage& anfrage) {
    // A body target has taken the bytes of a failed attempt already: no second one.
    const int versuche = anfrage.koerper_ziel ? 1 : std::max(1, anfrage.versuche);
    QElapsedTimer uhr;
    uhr.start();
    for (int versuch = 1;; ++versuch) {
        // The cap holds for all attempts together, so retries never stretch a slow server's hold.
        int rest_ms = anfrage.gesamt_ms;
        if (anfrage.gesamt_ms > 0 && versuch > 1) rest_ms = int(std::max<qint64>(1, anfrage.gesamt_ms - uhr.elapsed()));
        bool voruebergehend = false;
        try {
            return einmal(anfrage, rest_ms, voruebergehend);
        } catch (const basis::Laufzeitfehler&) {
            // A further attempt needs a second of the cap at least; less could not fetch a page.
            const bool zeit_um = anfrage.gesamt_ms > 0 && uhr.elapsed() + 1000 > anfrage.gesamt_ms;
            if (!voruebergehend || versuch >= versuche || zeit_um || stopp().load() || abgebrochen(anfrage)) throw;
        }
    }
}

QString zeichensatz(const std::optional<QString>& inhaltsart) {
    if (!inhaltsart) return {};
    const QStringList teile = inhaltsart->split(QLatin1Char(';'));
    for (qsizetype i = 1; i < teile.size(); ++i) {
        const QString t = teile[i].trimmed();
        if (!t.startsWith(QLatin1String("charset"), Qt::CaseInsensitive)) continue;
        const QString rest = t.mid(7).trimmed();
        if (!rest.startsWith(QLatin1Char('='))) continue;
        QString wert = rest.mid(1).trimmed();
        if (wert.size() >= 2 && wert.startsWith(QLatin1Char('"')) && wert.endsWith(QLatin1Char('"')))
            wert = wert.mid(1, wert.size() - 2).trimmed();
        return wert.toLower();
    }
    return {};
}

QString text_dekodieren(const QByteArray& roh, const QString& zeichensatz) {
    // Stateless: a sequence cut off at the end (the byte cap) becomes U+FFFD instead of vanishing.
    if (!zeichensatz.isEmpty()) {
        QStringDecoder dekoder(zeichensatz.toLatin1().constData(), QStringConverter::Flag::Stateless);
        if (dekoder.isValid()) return dekoder.decode(roh);
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return utf8.decode(roh);
}

QString Antwort::text() const { return text_dekodieren(koerper, zeichensatz(kopfwert(QStringLiteral("Content-Type")))); }

}  // namespace http
