// Reading 150 fetched product pages of the local web into product records, 50 each in the
// JSON-LD, microdata and meta-tag layouts, as the automatic product search reads every page it
// fetched. The page texts are made before the timed part; every record is checked after it.

#include "bench.h"
#include "lokales_web.h"

#include "basis/fehler.h"
#include "suchmaschine/auslesen.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace bench {

namespace {

// Pairs one generated page with what the reader should return for it. Two names are kept because
// the generator and the reader spell one layout differently: "mikrodaten" goes in, "microdata"
// must come out.
struct Leseseite {
    Benchseite seite;
    QString layout;   // as generated
    QString quelle;   // the markup the reader must name
    QString html;
};

// The list is built on the first call and kept for the rest of the process, so references to it
// stay valid. The caller fetches it before measuring, which keeps page generation out of the
// timing.
const std::vector<Leseseite>& leseseiten() {
    static const std::vector<Leseseite> seiten = [] {
        const QStringList layouts = {QStringLiteral("jsonld"), QStringLiteral("mikrodaten"), QStringLiteral("meta")};
        // Parallel to the list above: the same index must mean the same layout in both.
        const QStringList quellen = {QStringLiteral("jsonld"), QStringLiteral("microdata"), QStringLiteral("meta")};
        std::vector<Leseseite> l;
        int i = 0;
        for (const Benchseite& s : benchseiten(30, 5)) {
            // Layouts rotate by position, so neighbouring pages differ: page 4 gives 4 % 3 = 1,
            // microdata.
            const int art = i++ % 3;
            l.push_back(Leseseite{s, layouts[art], quellen[art], benchseite_html(s, layouts[art])});
        }
        return l;
    }();
    return seiten;
}

}  // namespace

void produktseiten_lesen(Messlauf& lauf) {
    const std::vector<Leseseite>& seiten = leseseiten();
    // Sized in advance, so the timed loop only assigns by index, and record i belongs to page i in
    // the check below.
    std::vector<std::optional<basis::Json>> saetze(seiten.size());
    lauf.messen([&] {
        for (size_t i = 0; i < seiten.size(); ++i) saetze[i] = suchmaschine::produkt(seiten[i].html, seiten[i].seite.adresse);
    });

    qint64 bytes = 0;
    for (size_t i = 0; i < seiten.size(); ++i) {
        const Leseseite& s = seiten[i];
        // Counts UTF-16 code units, the length of a QString, not encoded bytes.
        bytes += s.html.size();
        const auto& satz = saetze[i];
        // An empty result fails first, before anything dereferences it. A missing flag counts as
        // false, and a price held as text fails. The price may differ by less than half a cent:
        // for 1.29, 1.294 passes and 1.30 does not.
        const bool passt = satz && satz->value("ist_produkt", false) &&
                           QString::fromStdString(satz->value("titel", std::string())) == s.seite.name &&
                           (*satz)["preis"].is_number() && std::abs((*satz)["preis"].get<double>() - s.seite.preis) < 0.005 &&
                           QString::fromStdString(satz->value("_quelle", std::string())) == s.quelle;
        if (!passt)
            throw basis::Laufzeitfehler(QStringLiteral("Produktseite %1 (%2) nicht richtig gelesen: %3")
                                            .arg(s.seite.adresse, s.layout,
                                                 satz ? basis::json_qtext(*satz, basis::JsonStil::kompakt)
                                                      : QStringLiteral("kein Produkt")));
    }
    // Later calls in the same process stay silent, and a failed check throws before this point.
    static bool gemeldet = false;
    if (!gemeldet) {
        gemeldet = true;
        std::fprintf(stdout, "  produktseiten_lesen: %zu Seiten (je 50 JSON-LD, Mikrodaten, Meta), %lld Zeichen; "
                             "Ziel höchstens 150 ms\n",
                     seiten.size(), static_cast<long long>(bytes));
    }
}

void feindliche_produktseite(Messlauf& lauf) {
    // Built once, before the measurement. Title and price stand at the very start, with nothing
    // but filler after them.
    static const QString html = [] {
        constexpr qsizetype GROESSE = 2'000'000;
        QString seite = QStringLiteral(
            "<!doctype html><html><head><title>Kopf</title>"
            "<meta property=\"og:title\" content=\"Feindliche Vollmilch 1 l\">"
            "<meta property=\"product:price:amount\" content=\"1.29\">");
        seite.reserve(GROESSE + 200);
        // One arg() call fills all three %1 places with the same number. The span named exactly
        // "price" is empty and must not displace the 1.29 from the head.
        const QString stueck = QStringLiteral(
            "<meta name=\"viewport-%1\" content=\"width=device-width, initial-scale=1\">"
            "<script src=\"/js/teil-%1.js\" async></script>"
            "<span itemprop=\"price\"></span><meta property=\"og:locale\" content=\"de_DE\">"
            // Near misses of names the reader looks for, so it must try the tags around them.
            "<meta property=\"product:brand-logo\" content=\"/logo.png\"><i itemprop=\"name-%1\"></i>\n");
        // Length ends the loop, not a count. A piece with a four-digit number has 277 units, so i
        // stops near 7,200 and the surrogate condition below holds once, at 2500.
        for (int i = 0; seite.size() < GROESSE; ++i) {
            seite += stueck.arg(i);
            // A lone surrogate now and then: the text is no valid UTF-16.
            if (i % 5000 == 2500) seite += QChar(0xD800);
        }
        // The last piece overshoots, so this sets the exact length. The cut may fall inside a tag,
        // and the head is never closed.
        seite.truncate(GROESSE);
        return seite;
    }();
    std::optional<basis::Json> satz;
    lauf.messen([&] { satz = suchmaschine::produkt(html, QStringLiteral("https://www.laden-a.test/p/feindlich")); });

    // Requiring "meta" as the source shows that the record came from the meta tags, not from the
    // itemprop decoys.
    const bool passt = satz && QString::fromStdString(satz->value("titel", std::string())) == u"Feindliche Vollmilch 1 l" &&
                       (*satz)["preis"].is_number() && std::abs((*satz)["preis"].get<double>() - 1.29) < 0.005 &&
                       QString::fromStdString(satz->value("_quelle", std::string())) == u"meta";
    if (!passt)
        throw basis::Laufzeitfehler(QStringLiteral("Die feindliche Produktseite wurde nicht richtig gelesen: %1")
                                        .arg(satz ? basis::json_qtext(*satz, basis::JsonStil::kompakt)
                                                  : QStringLiteral("kein Produkt")));
    static bool gemeldet = false;
    if (!gemeldet) {
        gemeldet = true;
        std::fprintf(stdout, "  feindliche_produktseite: eine Seite, %lld Zeichen; Ziel höchstens 200 ms\n",
                     static_cast<long long>(html.size()));
    }
}

}  // namespace bench
