/*
 * Holds the fixed tables of the market search and the functions that read, build and compare hits
 * kept as JSON objects. Each table is a function-local static, built on the first call and then
 * returned by const reference. Domain lookups go through ohne_www, so the table keys must follow
 * its spelling. The readers test the JSON type first and answer a wrong one with an empty text, 0,
 * false or nullopt. ohne_bekannte reads addresses through url, turns them into keys with
 * adresse_schluessel and drops repeats.
 */
#include "marktsuche/treffer.h"

#include "basis/fremdhosts.h"
#include "basis/url.h"

#include <QSet>
#include <QUrl>

#include <cmath>

namespace marktsuche {

namespace {

// "www.rewe.de" -> "rewe.de": the fixed hosts stand once in the table of outside hosts.
QString registrierbar(const QString& host) {
    return host.startsWith(QLatin1String("www.")) ? host.mid(4) : host;
}

}  // namespace

const QSet<QString>& _HTTP_SHOPS() {
    static const QSet<QString> menge = [] {
        const QString kette = registrierbar(basis::fremdhosts::REWE_SHOP);
        return QSet<QString>{kette, QStringLiteral("www.") + kette, QStringLiteral("shop.") + kette};
    }();
    return menge;
}

const QSet<QString>& _LOGIN_SHOPS() {
    static const QSet<QString> menge{registrierbar(basis::fremdhosts::METRO_SHOP)};
    return menge;
}

const QMap<QString, QString>& _LOGIN_URL() {
    // The key comes from the same constant as the entry in _LOGIN_SHOPS, so a domain found there
    // also has a login page here. The address keeps the constant's full host; registrierbar
    // shortens only the key.
    static const QMap<QString, QString> karte{
        {registrierbar(basis::fremdhosts::METRO_SHOP),
         QStringLiteral("https://") + basis::fremdhosts::METRO_SHOP +
             QStringLiteral("/metro/services/idamstream/login?returnUrl=/")},
    };
    return karte;
}

// A set finds whole words only, which is why singular and plural ("cap", "caps") and two
// renderings of an umlaut ("muetze", "mutze") stand side by side. Entries are lower case without
// umlauts, and a new word has to follow that to match.
const QSet<QString>& _ZUBEHOER() {
    static const QSet<QString> menge{
    QStringLiteral("abzeichen"), QStringLiteral("anhaenger"), QStringLiteral("apparel"),
    QStringLiteral("armband"), QStringLiteral("aufkleber"), QStringLiteral("backpack"),
    QStringLiteral("badge"), QStringLiteral("bag"), QStringLiteral("banner"),
    QStringLiteral("beanie"), QStringLiteral("becher"), QStringLiteral("beutel"),
    QStringLiteral("bottle"), QStringLiteral("bracelet"), QStringLiteral("brille"),
    QStringLiteral("cable"), QStringLiteral("calendar"), QStringLiteral("cap"),
    QStringLiteral("caps"), QStringLiteral("carrera"), QStringLiteral("case"),
    QStringLiteral("cd"), QStringLiteral("clock"), QStringLiteral("clothing"),
    QStringLiteral("collectible"), QStringLiteral("collectors"), QStringLiteral("costume"),
    QStringLiteral("cover"), QStringLiteral("cowboy"), QStringLiteral("cup"),
    QStringLiteral("decal"), QStringLiteral("deko"), QStringLiteral("diecast"),
    QStringLiteral("dvd"), QStringLiteral("fahne"), QStringLiteral("figur"),
    QStringLiteral("figure"), QStringLiteral("flag"), QStringLiteral("flaschenoeffner"),
    QStringLiteral("flask"), QStringLiteral("formel"), QStringLiteral("funko"),
    QStringLiteral("galaxy"), QStringLiteral("geldboerse"), QStringLiteral("glaeser"),
    QStringLiteral("glas"), QStringLiteral("glove"), QStringLiteral("gloves"),
    QStringLiteral("goggles"), QStringLiteral("halterung"), QStringLiteral("handschuh"),
    QStringLiteral("handtuch"), QStringLiteral("hat"), QStringLiteral("hats"),
    QStringLiteral("helm"), QStringLiteral("helmet"), QStringLiteral("hoodie"),
    QStringLiteral("huelle"), QStringLiteral("hulle"), QStringLiteral("hut"),
    QStringLiteral("iphone"), QStringLiteral("jacke"), QStringLiteral("jacket"),
    QStringLiteral("jersey"), QStringLiteral("kabel"), QStringLiteral("kalender"),
    QStringLiteral("kappe"), QStringLiteral("keychain"), QStringLiteral("keyring"),
    QStringLiteral("kini"), QStringLiteral("kissen"), QStringLiteral("kostuem"),
    QStringLiteral("kuehlbox"), QStringLiteral("kuehltasche"), QStringLiteral("ladekabel"),
    QStringLiteral("lanyard"), QStringLiteral("leather"), QStringLiteral("lego"),
    QStringLiteral("magsafe"), QStringLiteral("memorabilia"), QStringLiteral("modellauto"),
    QStringLiteral("mount"), QStringLiteral("muetze"), QStringLiteral("mug"),
    QStringLiteral("mutze"), QStringLiteral("mxc"), QStringLiteral("opener"),
    QStringLiteral("patch"), QStringLiteral("pillow"), QStringLiteral("pin"),
    QStringLiteral("pins"), QStringLiteral("pluesch"), QStringLiteral("plush"),
    QStringLiteral("polo"), QStringLiteral("poster"), QStringLiteral("powerbank"),
    QStringLiteral("powerwear"), QStringLiteral("pullover"), QStringLiteral("puzzle"),
    QStringLiteral("racing"), QStringLiteral("records"), QStringLiteral("regenschirm"),
    QStringLiteral("rennwagen"), QStringLiteral("rucksack"), QStringLiteral("samsung"),
    QStringLiteral("schirm"), QStringLiteral("schluesselanhaenger"),
    QStringLiteral("schluesselband"), QStringLiteral("schutzhuelle"), QStringLiteral("shirt"),
    QStringLiteral("snapback"), QStringLiteral("sock"), QStringLiteral("socke"),
    QStringLiteral("socken"), QStringLiteral("socks"), QStringLiteral("spect"),
    QStringLiteral("spielzeug"), QStringLiteral("sticker"), QStringLiteral("suede"),
    QStringLiteral("sunglasses"), QStringLiteral("sweater"), QStringLiteral("sweatshirt"),
    QStringLiteral("tasche"), QStringLiteral("tasse"), QStringLiteral("tee"),
    QStringLiteral("towel"), QStringLiteral("toy"), QStringLiteral("trikot"),
    QStringLiteral("trinkflasche"), QStringLiteral("tshirt"), QStringLiteral("tumbler"),
    QStringLiteral("uhr"), QStringLiteral("umbrella"), QStringLiteral("vinyl"),
    QStringLiteral("wallet"), QStringLiteral("watch"), QStringLiteral("wear"),
    QStringLiteral("wimpel"), QStringLiteral("wristband"), QStringLiteral("wunschliste")
    };
    return menge;
}

// The order matters because the first text contains the fourth. Removing "zur Wunschliste
// hinzufügen" first would break up the longer text and leave "Produkt" behind in the title.
const QStringList& _SHOP_KNOEPFE() {
    static const QStringList liste{
        QStringLiteral("Produkt zur Wunschliste hinzufügen"),
        QStringLiteral("Auf die Einkaufsliste"),
        QStringLiteral("In den Warenkorb"),
        QStringLiteral("zur Wunschliste hinzufügen"),
        QStringLiteral("Jetzt kaufen"),
    };
    return liste;
}

QString ohne_www(QStringView domain) {
    return domain.toString().toLower().remove(QStringLiteral("www."));
}

bool ist_http_shop(QStringView domain) { return _HTTP_SHOPS().contains(ohne_www(domain)); }

bool ist_login_shop(QStringView domain) { return _LOGIN_SHOPS().contains(ohne_www(domain)); }

QString login_url(QStringView domain) { return _LOGIN_URL().value(ohne_www(domain)); }

QString text_von(const basis::Json& treffer, const char* name) {
    if (!treffer.is_object()) return QString();
    const auto it = treffer.find(name);
    if (it == treffer.end() || !it->is_string()) return QString();
    return QString::fromStdString(it->get_ref<const std::string&>());
}

std::optional<double> preis(const basis::Json& treffer) {
    if (!treffer.is_object()) return std::nullopt;
    const auto it = treffer.find(feld::PREIS);
    if (it == treffer.end() || !it->is_number()) return std::nullopt;
    const double wert = it->get<double>();
    // Infinity and NaN can sit in a number built in code even though JSON text cannot express
    // them. Sign and PREIS_GRENZE are not looked at here, so a price of 0 comes through.
    if (!std::isfinite(wert)) return std::nullopt;
    return wert;
}

bool merch(const basis::Json& treffer) {
    if (!treffer.is_object()) return false;
    const auto it = treffer.find(feld::MERCH);
    return it != treffer.end() && it->is_boolean() && it->get<bool>();
}

int passgenauigkeit(const basis::Json& treffer) {
    if (!treffer.is_object()) return 0;
    const auto it = treffer.find(feld::PASSGENAUIGKEIT);
    if (it == treffer.end() || !it->is_number()) return 0;
    const double wert = it->get<double>();
    if (!std::isfinite(wert)) return 0;
    // The bounds are applied before rounding, so lround sees only values between 0 and 100 and its
    // result fits an int: 250 gives 100, 87.5 gives 88 and 0.4 gives 0.
    if (wert <= 0) return 0;
    if (wert >= 100) return 100;
    return static_cast<int>(std::lround(wert));
}

basis::Json roh_treffer(const QString& titel, const QString& url, const QString& umfeld,
                        std::optional<double> preis, const QString& preis_hinweis) {
    basis::Json t = basis::Json::object();
    t[feld::TITEL] = titel.toStdString();
    t[feld::URL] = url.toStdString();
    t[feld::UMFELD] = umfeld.toStdString();
    // Inside this function `preis` is the parameter, not the reader of the same name. The test
    // asks whether a price is present, so a price of 0 is written.
    if (preis) t[feld::PREIS] = *preis;
    if (!preis_hinweis.isEmpty()) t[feld::PREIS_HINWEIS] = preis_hinweis.toStdString();
    return t;
}

std::vector<basis::Json> treffer_liste(const basis::Json& liste) {
    std::vector<basis::Json> treffer;
    if (!liste.is_array()) return treffer;
    treffer.reserve(liste.size());
    for (const basis::Json& t : liste)
        if (t.is_object()) treffer.push_back(t);
    return treffer;
}

QString adresse_schluessel(const QString& url) {
    const QString adresse = url.trimmed();
    if (adresse.isEmpty() || !basis::ist_web_adresse(adresse)) return QString();
    const QUrl teile(adresse);
    QString host = teile.host(QUrl::FullyDecoded).toLower();
    if (host.startsWith(QLatin1String("www."))) host = host.mid(4);
    if (host.isEmpty()) return QString();
    // The encoded form keeps an escaped "%3F" in the path apart from the "?" put before the query.
    // The loop below takes off all slashes at the end, so a bare "/" shrinks to nothing and the
    // home page has one key with or without it.
    QString pfad = teile.path(QUrl::FullyEncoded);
    while (pfad.endsWith(u'/')) pfad.chop(1);
    const QString anfrage = teile.query(QUrl::FullyEncoded);
    return host + pfad + (anfrage.isEmpty() ? QString() : u'?' + anfrage);
}

std::vector<basis::Json> ohne_bekannte(std::vector<basis::Json> neue, const std::vector<basis::Json>& bisher) {
    QSet<QString> gesehen;
    for (const basis::Json& h : bisher) {
        const QString schluessel = adresse_schluessel(url(h));
        if (!schluessel.isEmpty()) gesehen.insert(schluessel);
    }
    std::vector<basis::Json> ergebnis;
    ergebnis.reserve(neue.size());
    for (basis::Json& h : neue) {
        const QString schluessel = adresse_schluessel(url(h));
        // An empty key means the address cannot be compared. It is neither looked up nor
        // remembered; otherwise the second hit without a usable address would count as a repeat of
        // the first.
        if (!schluessel.isEmpty()) {
            if (gesehen.contains(schluessel)) continue;
            gesehen.insert(schluessel);
        }
        // `neue` was passed by value, so its hits can be moved out. The first of several equal
        // hits wins: with B in `bisher`, the new hits A, B, A come out as one A.
        ergebnis.push_back(std::move(h));
    }
    return ergebnis;
}

}  // namespace marktsuche
