#include "marktsuche/filter.h"

#include "basis/muster.h"
#include "basis/text.h"
#include "basis/url.h"
#include "db/domain.h"
#include "marktsuche/treffer.h"
#include "matcher/passung.h"
#include "matcher/woerter.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace marktsuche {

namespace {

const QRegularExpression& suchadresse_muster() {
    static const QRegularExpression muster =
        basis::suchmuster(QStringLiteral(R"(such|search|query|suchergebnis|\?q=|searchterm)"), u"Marktsuche",
                          basis::Schreibung::ohne_gross_klein);
    return muster;
}

// Where a tile's text stops naming the product: price, location and availability phrases,
// shop buttons, an amount with cents and "€", or "(" before a digit.
const QRegularExpression& kopf_ende_muster() {
    static const QRegularExpression muster = basis::suchmuster(
        QStringLiteral(R"(\s+(?:Konkreter Preis|Preis\s+abh|Standort\s*w|Im Sortiment|zzgl\.|Auf die|In den|)"
                       R"(Nur f[üu]r|Online verf|verf[üu]gbar|\d+[.,]\d{2}\s*€|\(\s*\d|)"
                       // A saving's or an old price's words before its amount belong to the price, not the name.
                       R"((?:Sparen Sie|Sie sparen|Ersparnis|Rabatt|UVP|[Ss]tatt)\s*:?\s*[-\x{2212}]?\s*\d+[.,]\d{2}\s*€))"),
        u"Marktsuche");
    return muster;
}

bool randzeichen(QChar c) {
    return c == u' ' || c == u'-' || c == u'\u2013' || c == u',';
}

QString rand_abstreifen(const QString& text) {
    qsizetype anfang = 0;
    qsizetype ende = text.size();
    while (anfang < ende && randzeichen(text[anfang])) ++anfang;
    while (ende > anfang && randzeichen(text[ende - 1])) --ende;
    return text.mid(anfang, ende - anfang);
}

// The accessory words in a fixed order, so that a test run is the same every time.
const QStringList& zubehoer_woerter() {
    static const QStringList liste = [] {
        QStringList l = _ZUBEHOER().values();
        l.sort();
        return l;
    }();
    return liste;
}

}  // namespace

bool ist_suchadresse(const QString& url) { return suchadresse_muster().match(url).hasMatch(); }

bool adresse_beim_haendler(const QString& url, const QString& domain) {
    if (!basis::ist_web_adresse(url)) return false;
    // The retailer key is the registrable domain, so "shop.x.de" and "www.x.de" are one
    // retailer; url_host drops a port and user information the key may carry.
    QString schluessel = db::domain_von(ohne_www(basis::trimmen(domain)));
    if (schluessel.isEmpty()) return false;
    const QString haendler_host = basis::url_host(QString(QStringLiteral("https://") + schluessel));
    return basis::host_gehoert_zu(basis::url_host(url), haendler_host);
}

QString _titel_saeubern(const QString& titel, const QString& umfeld) {
    QString t = titel;
    for (const QString& knopf : _SHOP_KNOEPFE()) {
        t.remove(knopf, Qt::CaseInsensitive);
        t = rand_abstreifen(t);
    }
    if (!umfeld.isEmpty()) {
        const QRegularExpressionMatch ende = kopf_ende_muster().match(umfeld);
        const QString kopf = basis::trimmen(ende.hasMatch() ? QStringView(umfeld).left(ende.capturedStart())
                                                            : QStringView(umfeld));
        const qsizetype laenge = basis::laenge_codepunkte(kopf);
        if (laenge > 3 && laenge <= 90 && basis::klein(kopf).contains(basis::klein(t))) return kopf;
    }
    if (!t.isEmpty()) return t;
    return basis::anfang_codepunkte(umfeld, 80);
}

bool _ist_zubehoer(const QString& text, const QString& begriff_norm) {
    const QStringList tokens = matcher::_tokens(matcher::normalisieren(text));
    if (tokens.isEmpty()) return false;
    for (const QString& wort : zubehoer_woerter()) {
        // "tasse" is no accessory word when the user searches a cup.
        if (begriff_norm.contains(wort)) continue;
        const bool teilwort = wort.size() >= 5;
        for (const QString& token : tokens)
            if (token == wort || (teilwort && token.contains(wort))) return true;
    }
    return false;
}

std::vector<basis::Json> _filtern(std::vector<basis::Json> roh, const QString& begriff,
                                  const QString& begriff_norm, const QString& domain) {
    std::vector<basis::Json> behalten;
    QSet<QString> adressen;
    for (basis::Json& treffer : roh) {
        if (!treffer.is_object()) continue;
        const QString titel = basis::trimmen(marktsuche::titel(treffer));
        const QString adresse = basis::trimmen(marktsuche::url(treffer));
        const QString umfeld = basis::trimmen(marktsuche::umfeld(treffer));
        if (titel.isEmpty()) continue;
        // A script click or a web-search result may hand over a script address or another
        // site's page; neither may become a source of this retailer.
        if (!adresse.isEmpty() && (adressen.contains(adresse) || !adresse_beim_haendler(adresse, domain))) continue;

        const QString pruef = titel + u' ' + umfeld;
        bool passt = matcher::passt_zum_begriff(begriff, {pruef});
        if (!passt && !adresse.isEmpty() && !ist_suchadresse(adresse)) {
            QString abschnitt = adresse.mid(adresse.lastIndexOf(u'/') + 1);
            abschnitt.replace(u'-', u' ');
            passt = matcher::passt_zum_begriff(begriff, {abschnitt});
        }
        if (!passt) continue;
        if (!adresse.isEmpty()) adressen.insert(adresse);

        const QString sauber = _titel_saeubern(titel, umfeld);
        treffer[feld::TITEL] = sauber.toStdString();
        treffer[feld::URL] = adresse.toStdString();
        treffer[feld::SHOP] = domain.toStdString();
        treffer[feld::MERCH] = _ist_zubehoer(pruef, begriff_norm);
        const auto p = treffer.find(feld::PREIS);
        if (p != treffer.end() && p->is_number()) {
            const double wert = p->get<double>();
            // A non-finite number is as unusable as a price above the cap.
            if (!std::isfinite(wert) || wert > PREIS_GRENZE) {
                treffer.erase(p);
                treffer[feld::PREIS_HINWEIS] = HINWEIS_OHNE_ONLINEPREIS.toString().toStdString();
            }
        }
        treffer[feld::PASSGENAUIGKEIT] = std::clamp(matcher::passgenauigkeit_text(begriff, sauber + u' ' + umfeld), 0, 100);
        behalten.push_back(std::move(treffer));
    }
    return behalten;
}

}  // namespace marktsuche
