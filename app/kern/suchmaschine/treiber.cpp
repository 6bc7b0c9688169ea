/*
 * Builds a search driver from a retailer's domain and stored details, then lays a fixed row of
 * corrections over it. Both aus_haendler overloads only take four values out of their entry and
 * hand them to fuer, so normalising the domain and applying the corrections happen in one place.
 * The table is keyed by normalised domain, is filled on first use and does not change afterwards.
 */
#include "suchmaschine/treiber.h"

#include "basis/fremdhosts.h"
#include "haendler/markt.h"

namespace suchmaschine {

namespace {

// Leaves the other three optionals unset, so fuer keeps the driver's own values for them.
Ueberschreibung hinweis_nur(const QString& text) {
    Ueberschreibung u;
    u.hinweis = text;
    return u;
}

// A missing key, a value that is not a string and an entry that is no object all give an empty
// text, so an incomplete row yields empty fields rather than a JSON type exception.
QString text_von(const basis::Json& eintrag, const char* schluessel) {
    if (!eintrag.is_object()) return {};
    const auto it = eintrag.find(schluessel);
    return it != eintrag.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace

const QHash<QString, Ueberschreibung>& UEBERSCHREIBUNGEN() {
    namespace f = basis::fremdhosts;
    // The lambda runs once, at the first call; C++ makes concurrent first callers wait until the
    // table is complete.
    static const QHash<QString, Ueberschreibung> tabelle = [] {
        QHash<QString, Ueberschreibung> t;
        Ueberschreibung metro;
        metro.braucht_browser = true;
        metro.grosshandel = true;
        metro.hinweis = QStringLiteral("Preise erst nach Anmeldung; netto");
        t.insert(f::METRO, metro);
        Ueberschreibung selgros;
        selgros.braucht_browser = true;
        selgros.grosshandel = true;
        selgros.hinweis = QStringLiteral("Sortiment erst nach Anmeldung; netto");
        t.insert(f::SELGROS, selgros);
        t.insert(f::REWE, hinweis_nur(QStringLiteral("Preise erst mit gewähltem Markt")));
        t.insert(f::REWE_ONLINESHOP, hinweis_nur(QStringLiteral("Preise erst mit gewähltem Markt")));
        t.insert(f::BRINGMEISTER, hinweis_nur(QStringLiteral("Lieferdienst – Sortiment ortsabhängig")));
        Ueberschreibung hit;
        hit.cookies = Paare{{QStringLiteral("cookieConsent"), QStringLiteral("true")}};
        t.insert(f::HIT, hit);
        t.insert(f::PENNY, hinweis_nur(QStringLiteral("Oft keine echte Produktsuche")));
        t.insert(f::ALDI_SUED, hinweis_nur(QStringLiteral("Lebensmittel oft ohne Onlinepreis")));
        t.insert(f::ALDI_NORD, hinweis_nur(QStringLiteral("Lebensmittel oft ohne Onlinepreis")));
        t.insert(f::LIDL, hinweis_nur(QStringLiteral("Lebensmittel oft ohne Onlinepreis")));
        return t;
    }();
    return tabelle;
}

Treiber fuer(const QString& domain, const QString& such_url, bool grosshandel, const QString& hinweis) {
    Treiber t;
    t.domain = QString(domain).remove(QStringLiteral("www.")).toLower();
    t.such_url = such_url;
    t.grosshandel = grosshandel;
    t.hinweis = hinweis;
    const auto it = UEBERSCHREIBUNGEN().constFind(t.domain);
    if (it != UEBERSCHREIBUNGEN().constEnd()) {
        // These tests ask whether a field is set, not what it holds: a row with false or an empty
        // text would still replace the argument. For the REWE row only the note changes.
        if (it->braucht_browser) t.braucht_browser = *it->braucht_browser;
        if (it->grosshandel) t.grosshandel = *it->grosshandel;
        if (it->hinweis) t.hinweis = *it->hinweis;
        if (it->cookies) t.cookies = *it->cookies;
    }
    return t;
}

Treiber aus_haendler(const haendler::Eintrag& eintrag) {
    return fuer(eintrag.domain, eintrag.such_url, eintrag.gross, eintrag.hinweis);
}

// Boolean true and any integer other than 0 set the flag; a text such as "1" or a fraction such as
// 1.0 leaves it false.
Treiber aus_haendler(const basis::Json& eintrag) {
    bool gross = false;
    if (eintrag.is_object()) {
        const auto it = eintrag.find("gross");
        // A flag stored as a number counts too.
        gross = it != eintrag.end() && ((it->is_boolean() && it->get<bool>()) ||
                                        (it->is_number_integer() && it->get<long long>() != 0));
    }
    return fuer(text_von(eintrag, "domain"), text_von(eintrag, "such_url"), gross, text_von(eintrag, "hinweis"));
}

}  // namespace suchmaschine
