#include "lokales_web.h"

#include "basis/fehler.h"
#include "http/http.h"
#include "bib/testweb.h"
#include "bib/webtest.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace bench {

namespace {

const QStringList& layouts() {
    static const QStringList l = {QStringLiteral("jsonld"), QStringLiteral("mikrodaten"), QStringLiteral("einfach")};
    return l;
}

QString preistext(double preis) { return QString::number(preis, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')); }

// Navigation and teaser noise, so the reading script has a page of realistic size to walk.
QString beiwerk(int h, int k) {
    QString s = QStringLiteral("<nav><ul>");
    for (int i = 0; i < 120; ++i)
        s += QStringLiteral("<li><a href=\"/kategorie-%1.html\">Kategorie %1</a></li>").arg(i);
    s += QStringLiteral("</ul></nav><section class=\"teaser\">");
    for (int i = 0; i < 12; ++i)
        s += QStringLiteral("<div class=\"karte\"><a href=\"/produkt-%1.html\">Zubehör %2-%1</a>"
                            "<p>Passend zu vielen Geräten.</p></div>")
                 .arg(i + 10)
                 .arg(h * 10 + k);
    return s + QStringLiteral("</section>");
}

QString seite_html(const Benchseite& s, int h, int k) {
    const QString kopf = QStringLiteral("<!doctype html><html lang=\"de\"><head><meta charset=\"utf-8\"><title>%1</title>")
                             .arg(s.name.toHtmlEscaped());
    const QString preis = preistext(s.preis);
    if (s.layout == QLatin1String("meta")) {
        return kopf +
               QStringLiteral("<meta property=\"og:type\" content=\"product\"><meta property=\"og:title\" content=\"%1\">"
                              "<meta property=\"og:image\" content=\"/bilder/%2.jpg\"><meta property=\"product:brand\" "
                              "content=\"Marke %3\"><meta property=\"product:price:amount\" content=\"%4\">"
                              "<meta property=\"product:price:currency\" content=\"EUR\"></head><body>%5<main>"
                              "<h1 class=\"titel\">%1</h1><p class=\"artikelpreis\">%6 €</p></main></body></html>")
                   .arg(s.name.toHtmlEscaped(), QString::number(h * 10 + k), QString::number(h + 1),
                        QString::number(s.preis, 'f', 2), beiwerk(h, k), preis);
    }
    if (s.layout == QLatin1String("jsonld")) {
        return kopf +
               QStringLiteral("<script type=\"application/ld+json\">{\"@context\":\"https://schema.org\",\"@type\":"
                              "\"Product\",\"name\":\"%1\",\"gtin13\":\"40000000%2\",\"offers\":{\"@type\":\"Offer\","
                              "\"price\":\"%3\",\"priceCurrency\":\"EUR\"}}</script></head><body>%4"
                              "<main><h1>%1</h1><div class=\"preisbox\">%5 €</div></main></body></html>")
                   .arg(s.name, QString::number(10000 + h * 10 + k), QString::number(s.preis, 'f', 2), beiwerk(h, k),
                        preis);
    }
    if (s.layout == QLatin1String("mikrodaten")) {
        return kopf + QStringLiteral("</head><body>%1<main itemscope itemtype=\"https://schema.org/Product\">"
                                     "<h1 itemprop=\"name\">%2</h1><div itemprop=\"offers\" itemscope "
                                     "itemtype=\"https://schema.org/Offer\"><span class=\"preis\" itemprop=\"price\" "
                                     "content=\"%3\">%4 €</span><meta itemprop=\"priceCurrency\" content=\"EUR\"></div>"
                                     "</main></body></html>")
                          .arg(beiwerk(h, k), s.name.toHtmlEscaped(), QString::number(s.preis, 'f', 2), preis);
    }
    return kopf + QStringLiteral("</head><body>%1<main><h1 class=\"titel\">%2</h1><p class=\"artikelpreis\">%3 €</p>"
                                 "<p>inkl. MwSt., zzgl. Versand</p></main></body></html>")
                      .arg(beiwerk(h, k), s.name.toHtmlEscaped(), preis);
}

QString host_von(int h) { return QStringLiteral("www.haendler-%1.test").arg(h + 1, 2, 10, QLatin1Char('0')); }

// The server, in a holder that the exit handlers destroy after `main`, `~QApplication` and
// OpenSSL's clean-up: too late to stop a server thread that holds TLS connections.
struct Halter {
    std::unique_ptr<testbib::Testweb> web;
    ~Halter() {
        if (!web) return;
        std::fputs("Fehler: Das lokale Testnetz lief nach dem Ende von main noch.\n", stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
};

std::unique_ptr<testbib::Testweb>& web() {
    static Halter h;
    return h.web;
}

Benchseite seite_fuer(int h, int k) {
    Benchseite s;
    s.layout = layouts()[(h + k) % layouts().size()];
    s.adresse = QStringLiteral("https://%1/produkt-%2.html").arg(host_von(h)).arg(k + 1);
    s.selektor = s.layout == QLatin1String("jsonld")       ? QStringLiteral("@price")
                 : s.layout == QLatin1String("mikrodaten") ? QStringLiteral(".preis")
                                                           : QStringLiteral(".artikelpreis");
    s.preis = 3.0 + h * 1.25 + k * 0.4;
    s.name = QStringLiteral("Markenartikel %1-%2").arg(h + 1).arg(k + 1);
    s.haendler = h;
    s.nummer = k;
    return s;
}

}  // namespace

QString benchseite_html(const Benchseite& seite, const QString& layout) {
    Benchseite s = seite;
    s.layout = layout;
    return seite_html(s, s.haendler, s.nummer);
}

std::vector<Benchseite> benchseiten(int haendler, int je_haendler) {
    std::vector<Benchseite> seiten;
    for (int h = 0; h < haendler; ++h)
        for (int k = 0; k < je_haendler; ++k) seiten.push_back(seite_fuer(h, k));
    return seiten;
}

QString lokales_web_proxy() {
    if (!web()) throw basis::Laufzeitfehler(QStringLiteral("Das lokale Testnetz läuft nicht."));
    return web()->proxy_adresse();
}

QByteArray lokales_web_ca() {
    if (!web()) throw basis::Laufzeitfehler(QStringLiteral("Das lokale Testnetz läuft nicht."));
    return web()->ca_pem();
}

void seite_bereitstellen(const QString& host, const QString& pfad, const QString& html) {
    if (!web()) throw basis::Laufzeitfehler(QStringLiteral("Das lokale Testnetz läuft nicht."));
    web()->handler(host, pfad, [html](const testbib::Anfrage&) { return testbib::Antwort::html(html); });
}

void bild_bereitstellen(const QString& host, const QString& pfad, const QByteArray& bytes, const QByteArray& typ,
                        int verzoegerung_ms) {
    if (!web()) throw basis::Laufzeitfehler(QStringLiteral("Das lokale Testnetz läuft nicht."));
    web()->handler(host, pfad, [bytes, typ, verzoegerung_ms](const testbib::Anfrage&) {
        testbib::Antwort a;
        a.koerper = bytes;
        a.verzoegerung_ms = verzoegerung_ms;
        a.kopf.setzen(QStringLiteral("Content-Type"), QString::fromLatin1(typ));
        return a;
    });
}

void nie_antworten(const QString& host, const QString& pfad) {
    if (!web()) throw basis::Laufzeitfehler(QStringLiteral("Das lokale Testnetz läuft nicht."));
    testbib::nie_antworten(*web(), host, pfad);
}

int anfragen_zahl() {
    if (!web()) return 0;
    int n = 0;
    for (const testbib::Anfrage& a : web()->anfragen())
        if (a.methode != QLatin1String("CONNECT")) ++n;
    return n;
}

int anfragen_zahl(const QString& endung) {
    if (!web()) return 0;
    int n = 0;
    for (const testbib::Anfrage& a : web()->anfragen())
        if (a.methode != QLatin1String("CONNECT") && a.pfad.endsWith(endung)) ++n;
    return n;
}

void anfragen_vergessen() {
    if (web()) web()->anfragen_leeren();
}

std::vector<Benchseite> fremdseiten(int haendler, int je_haendler, int stand) {
    if (!web()) throw basis::Laufzeitfehler(QStringLiteral("Das lokale Testnetz läuft nicht."));
    std::vector<Benchseite> seiten;
    for (int h = 0; h < haendler; ++h) {
        for (int k = 0; k < je_haendler; ++k) {
            Benchseite s = seite_fuer(h, k);
            s.preis += stand;
            s.layout = QStringLiteral("einfach");
            s.selektor = QStringLiteral(".artikelpreis");
            const QString api = QStringLiteral("api.haendler-%1.test").arg(h + 1, 2, 10, QLatin1Char('0'));
            const QString pfad = QStringLiteral("/preis-%1.json").arg(k + 1);
            // Plain HTTP: a browser keeps no answer in its cache that came with a certificate
            // error, which every answer of the local web's own certificates is to it, so over
            // https every price file would come from the shop in any case.
            s.adresse = QStringLiteral("http://%1/fremd-%2.html").arg(host_von(h)).arg(k + 1);
            QString html = seite_html(s, h, k);
            // Every second page reads its price only after its load event, as a shop's late
            // script does.
            const QString holen = QStringLiteral("fetch('http://%1%2').then(r => r.json())"
                                                 ".then(j => { document.querySelector('.artikelpreis').textContent = j.preis; });")
                                      .arg(api, pfad);
            html.replace(QStringLiteral("<p class=\"artikelpreis\">%1 €</p>").arg(preistext(s.preis)),
                         QStringLiteral("<p class=\"artikelpreis\"></p><script>%1</script>")
                             .arg(k % 2 ? QStringLiteral("addEventListener('load', () => setTimeout(() => { %1 }, 0));").arg(holen)
                                        : holen));
            web()->handler(host_von(h), QStringLiteral("/fremd-%1.html").arg(k + 1),
                           [html](const testbib::Anfrage&) { return testbib::Antwort::html(html); });
            const QByteArray json = QStringLiteral("{\"preis\": \"%1 €\"}").arg(preistext(s.preis)).toUtf8();
            web()->handler(api, pfad, [json](const testbib::Anfrage&) {
                testbib::Antwort a = testbib::Antwort::json(json);
                a.kopf.setzen(QStringLiteral("Access-Control-Allow-Origin"), QStringLiteral("*"));
                a.kopf.setzen(QStringLiteral("Cache-Control"), QStringLiteral("max-age=3600"));
                return a;
            });
            seiten.push_back(s);
        }
    }
    return seiten;
}

namespace {

std::map<QString, qint64>& groessen() {
    static std::map<QString, qint64> g;
    return g;
}

}  // namespace

qint64 geteilt_bytes(const QString& pfad) {
    const auto it = groessen().find(pfad);
    return it == groessen().end() ? 0 : it->second;
}

qint64 anfragen_bytes() {
    if (!web()) return 0;
    qint64 n = 0;
    for (const testbib::Anfrage& a : web()->anfragen())
        if (a.methode != QLatin1String("CONNECT")) n += geteilt_bytes(a.pfad);
    return n;
}

std::vector<Benchseite> geteilte_seiten(int haendler, int je_haendler, int stand) {
    if (!web()) throw basis::Laufzeitfehler(QStringLiteral("Das lokale Testnetz läuft nicht."));
    std::vector<Benchseite> seiten;
    const auto bereit = [](const QString& host, const QString& pfad, const QByteArray& bytes, const QString& typ) {
        groessen()[pfad] = bytes.size();
        web()->handler(host, pfad, [bytes, typ](const testbib::Anfrage&) {
            testbib::Antwort a;
            a.koerper = bytes;
            a.kopf.setzen(QStringLiteral("Content-Type"), typ);
            a.kopf.setzen(QStringLiteral("Cache-Control"), QStringLiteral("max-age=3600"));
            return a;
        });
    };
    const QByteArray bild(20000, 'b'), schrift(40000, 's');
    const QByteArray stil = "@font-face { font-family: Hausschrift; src: url(/schrift.woff2); }"
                            " body { font-family: Hausschrift, sans-serif; } .karte { margin: 4px; }";
    for (int h = 0; h < haendler; ++h) {
        const QString host = host_von(h);
        QString tabelle;
        for (int k = 0; k < je_haendler; ++k) {
            Benchseite s = seite_fuer(h, k);
            s.preis += stand;
            s.layout = QStringLiteral("einfach");
            s.selektor = QStringLiteral(".artikelpreis");
            s.adresse = QStringLiteral("http://%1/geteilt-%2.html").arg(host).arg(k + 1);
            QString html = seite_html(s, h, k);
            QString beiwerk;
            for (int b = 0; b < 4; ++b) beiwerk += QStringLiteral("<img src=\"/bild-%1.jpg\" width=\"80\" height=\"80\">").arg(b);
            html.replace(QStringLiteral("</head>"), QStringLiteral("<link rel=\"stylesheet\" href=\"/shop.css\"></head>"));
            html.replace(QStringLiteral("<p class=\"artikelpreis\">%1 €</p>").arg(preistext(s.preis)),
                         QStringLiteral("<p class=\"artikelpreis\"></p>%1<script src=\"/preise.js\"></script>").arg(beiwerk));
            const QString pfad = QStringLiteral("/geteilt-%1.html").arg(k + 1);
            groessen()[pfad] = html.toUtf8().size();
            web()->handler(host, pfad, [html](const testbib::Anfrage&) { return testbib::Antwort::html(html); });
            tabelle += QStringLiteral("\"%1\": \"%2 €\",").arg(pfad, preistext(s.preis));
            seiten.push_back(s);
        }
        // The shop's script: its code (padding) and the price table of its pages.
        QByteArray skript = "var P = {" + tabelle.toUtf8() + "}; document.querySelector('.artikelpreis').textContent = P[location.pathname];\n";
        skript += "/*" + QByteArray(30000, 'x') + "*/";
        bereit(host, QStringLiteral("/preise.js"), skript, QStringLiteral("application/javascript"));
        bereit(host, QStringLiteral("/shop.css"), stil, QStringLiteral("text/css"));
        bereit(host, QStringLiteral("/schrift.woff2"), schrift, QStringLiteral("font/woff2"));
        for (int b = 0; b < 4; ++b) bereit(host, QStringLiteral("/bild-%1.jpg").arg(b), bild, QStringLiteral("image/jpeg"));
    }
    return seiten;
}

void lokales_web_beenden() { web().reset(); }

void lokales_web_starten() {
    if (web()) return;
    web() = std::make_unique<testbib::Testweb>();
    // No request of the bench leaves 127.0.0.1, the picture fetches of a run among them.
    http::netzhaken_setzen(web()->proxy_adresse(), web()->ca_pem());
    // Enough for any call of benchseiten() the operations make.
    for (int h = 0; h < 40; ++h) {
        for (int k = 0; k < 10; ++k) {
            const QString html = seite_html(seite_fuer(h, k), h, k);
            web()->handler(host_von(h), QStringLiteral("/produkt-%1.html").arg(k + 1),
                           [html](const testbib::Anfrage&) { return testbib::Antwort::html(html); });
        }
    }
    QByteArray flaggen = testbib::webtest_flaggen(web()->port());
    const QByteArray vorher = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").trimmed();
    if (!vorher.isEmpty()) flaggen += ' ' + vorher;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flaggen);
}

}  // namespace bench
