// One automatic product search over 20 retailers of the local web, each with a shop search
// page of 8 product links, both web search engines answered locally: the whole run from the
// drivers to the filtered hits, with the shares of waiting for pages and of the run's own work.

#include "bench.h"
#include "lokales_web.h"

#include "basis/fehler.h"
#include "haendler/katalog.h"
#include "suchmaschine/lauf.h"

#include <QUrl>

#include <cstdio>

namespace bench {

namespace {

constexpr int HAENDLER = 20;
constexpr int JE_HAENDLER = 8;

QString host_von(int h) { return QStringLiteral("www.suchladen-%1.test").arg(h + 1, 2, 10, QLatin1Char('0')); }
QString fremdhost_von(int h) { return QStringLiteral("www.fremdladen-%1.test").arg(h + 1, 2, 10, QLatin1Char('0')); }

// Navigation noise, so the readers get a page of realistic size.
QString beiwerk() {
    QString s = QStringLiteral("<nav><ul>");
    for (int i = 0; i < 150; ++i) s += QStringLiteral("<li><a href=\"/kategorie-%1.html\">Kategorie %1</a></li>").arg(i);
    return s + QStringLiteral("</ul></nav>");
}

// The three layouts of the local web in turn: JSON-LD, microdata, meta tags only.
QString produktseite(int h, int k) {
    const QString name = QStringLiteral("Kaffee Crema Bohnen 1 kg Röstung %1-%2").arg(h + 1).arg(k + 1);
    const QString preis = QString::number(9.0 + h * 0.35 + k * 0.2, 'f', 2);
    const QString kopf = QStringLiteral("<!doctype html><html lang=\"de\"><head><meta charset=\"utf-8\"><title>%1</title>").arg(name);
    switch ((h + k) % 3) {
    case 0:
        return kopf +
               QStringLiteral("<script type=\"application/ld+json\">{\"@context\":\"https://schema.org\",\"@type\":\"Product\","
                              "\"name\":\"%1\",\"brand\":{\"@type\":\"Brand\",\"name\":\"Röstwerk\"},\"offers\":{\"@type\":"
                              "\"Offer\",\"price\":\"%2\",\"priceCurrency\":\"EUR\"}}</script></head><body>%3<h1>%1</h1>"
                              "</body></html>")
                   .arg(name, preis, beiwerk());
    case 1:
        return kopf + QStringLiteral("</head><body>%1<main itemscope itemtype=\"https://schema.org/Product\"><h1 itemprop=\"name\">"
                                     "%2</h1><div itemprop=\"offers\" itemscope itemtype=\"https://schema.org/Offer\"><span "
                                     "itemprop=\"price\" content=\"%3\">%3 €</span><meta itemprop=\"priceCurrency\" "
                                     "content=\"EUR\"></div></main></body></html>")
                          .arg(beiwerk(), name, preis);
    default:
        return kopf + QStringLiteral("<meta property=\"og:title\" content=\"%1\"><meta property=\"product:price:amount\" "
                                     "content=\"%2\"><meta property=\"product:price:currency\" content=\"EUR\"></head>"
                                     "<body>%3<h1>%1</h1></body></html>")
                          .arg(name, preis, beiwerk());
    }
}

QString suchseite(int h) {
    QString s = QStringLiteral("<html><body>") + beiwerk() + QStringLiteral("<ul>");
    for (int k = 0; k < JE_HAENDLER; ++k) s += QStringLiteral("<li><a href=\"/p/kaffee-%1\">Treffer</a></li>").arg(k + 1);
    (void)h;
    return s + QStringLiteral("</ul></body></html>");
}

// One engine page for both queries: pages of the listed retailers already found, further ones
// of theirs, and pages of shops outside the list.
QString maschinenseite(bool ddg) {
    QStringList ziele;
    for (int h = 0; h < HAENDLER; ++h) {
        ziele << QStringLiteral("http://%1/p/kaffee-1").arg(host_von(h));
        ziele << QStringLiteral("http://%1/p/kaffee-%2").arg(host_von(h)).arg(JE_HAENDLER + 1);
        ziele << QStringLiteral("http://%1/p/kaffee-1").arg(fremdhost_von(h));
    }
    QString s = QStringLiteral("<html><body>");
    for (const QString& ziel : ziele) {
        if (ddg)
            s += QStringLiteral("<a class=\"result__a\" href=\"//duckduckgo.com/l/?uddg=%1&amp;rut=x\">x</a>")
                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(ziel)));
        else
            s += QStringLiteral("<h2><a href=\"%1\">x</a></h2>").arg(ziel);
    }
    return s + QStringLiteral("</body></html>");
}

void web_bereitstellen() {
    static bool fertig = false;
    if (fertig) return;
    for (int h = 0; h < HAENDLER; ++h) {
        seite_bereitstellen(host_von(h), QStringLiteral("/suche"), suchseite(h));
        for (int k = 0; k <= JE_HAENDLER; ++k)
            seite_bereitstellen(host_von(h), QStringLiteral("/p/kaffee-%1").arg(k + 1), produktseite(h, k));
        seite_bereitstellen(fremdhost_von(h), QStringLiteral("/p/kaffee-1"), produktseite(h + HAENDLER, 0));
    }
    seite_bereitstellen(QStringLiteral("html.duckduckgo.com"), QStringLiteral("/html/"), maschinenseite(true));
    seite_bereitstellen(QStringLiteral("www.bing.com"), QStringLiteral("/search"), maschinenseite(false));
    fertig = true;
}

}  // namespace

void produktsuche(Messlauf& lauf) {
    web_bereitstellen();
    // The plain-HTTP client goes to the local web already (lokales_web_starten).

    std::vector<haendler::Haendler> liste;
    for (int h = 0; h < HAENDLER; ++h) {
        haendler::Haendler eintrag;
        eintrag.domain = host_von(h).mid(4);
        eintrag.name = eintrag.domain;
        eintrag.such_url = QStringLiteral("http://%1/suche?q={suche}").arg(host_von(h));
        liste.push_back(eintrag);
    }
    const basis::Json anfrage{{"begriff", "Kaffee Crema Bohnen"}};
    const basis::Json optionen{{"timeout", 8},        {"haendler_timeout", 8}, {"max_treffer", 60}, {"merch_zeigen", true},
                               {"fremde_zeigen", true}, {"mindest_punkte", 0}};

    basis::Json ergebnis;
    suchmaschine::Laufzeiten zeiten;
    lauf.messen([&] { ergebnis = suchmaschine::suche(anfrage, liste, optionen, {}, {}, &zeiten); });

    // The run must have searched and read every retailer before its time counts.
    const basis::Json& stand = ergebnis["haendler_status"];
    if (stand.size() != size_t(HAENDLER))
        throw basis::Laufzeitfehler(QStringLiteral("Nur %1 von %2 Händlern wurden gemeldet.").arg(stand.size()).arg(HAENDLER));
    for (const auto& [host, wert] : stand.items())
        if (wert[0] != "ok" || wert[1].get<int>() < JE_HAENDLER)
            throw basis::Laufzeitfehler(QStringLiteral("Händler %1 brachte nicht alle Produktseiten.").arg(QString::fromStdString(host)));
    if (ergebnis["treffer"].size() != 60)
        throw basis::Laufzeitfehler(QStringLiteral("Die Suche brachte %1 statt 60 Treffer.").arg(ergebnis["treffer"].size()));
    // The shops' own links, plus what the engines add (the site query covers the first twelve).
    const int erwartet = HAENDLER * JE_HAENDLER + 12;
    if (zeiten.seiten < erwartet)
        throw basis::Laufzeitfehler(QStringLiteral("%1 statt mindestens %2 Produktseiten geholt.").arg(zeiten.seiten).arg(erwartet));

    const double gesamt = double(zeiten.abruf_ms + zeiten.eigen_ms);
    const auto anteil = [gesamt](qint64 ms) { return gesamt > 0 ? 100.0 * double(ms) / gesamt : 0.0; };
    std::fprintf(stdout, "  produktsuche: %d Seiten, Abruf %lld ms (%.0f %%), eigene Arbeit %lld ms (%.0f %%); Ziel höchstens 2.500 ms\n", zeiten.seiten,
                 static_cast<long long>(zeiten.abruf_ms), anteil(zeiten.abruf_ms), static_cast<long long>(zeiten.eigen_ms),
                 anteil(zeiten.eigen_ms));
}

}  // namespace bench
