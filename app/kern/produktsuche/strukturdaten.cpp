#include "produktsuche/strukturdaten.h"

#include "basis/fehler.h"
#include "basis/html_zeichen.h"
#include "basis/muster.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "sprache/sprache.h"
#include "suchmaschine/auslesen.h"

#include <QRegularExpression>

#include <cmath>

namespace produktsuche {

namespace {

// Arrays and objects nested deeper than this are refused by the reader and by the walk.
constexpr int MAX_TIEFE = 200;

const QRegularExpression& ld_muster() {
    static const QRegularExpression m = basis::suchmuster(
        QStringLiteral(R"re((?s)<script[^>]+type=["']application/ld\+json["'][^>]*>(.*?)</script>)re"), u"Produkterkennung",
        basis::Schreibung::ohne_gross_klein);
    return m;
}

// How deep arrays and objects nest in a JSON text, strings skipped.
int verschachtelung(std::string_view text) {
    int tiefe = 0;
    int hoechste = 0;
    bool im_text = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (im_text) {
            if (c == '\\') ++i;
            else if (c == '"') im_text = false;
        } else if (c == '"') {
            im_text = true;
        } else if (c == '[' || c == '{') {
            hoechste = std::max(hoechste, ++tiefe);
        } else if (c == ']' || c == '}') {
            --tiefe;
        }
    }
    return hoechste;
}

std::optional<basis::Json> json_block(const std::string& text) {
    // Deep nesting is an error of its own, not a block to skip.
    if (verschachtelung(text) > MAX_TIEFE)
        throw basis::Eingabefehler(sprache::t("Die Produktdaten der Seite sind zu tief verschachtelt."));
    basis::JsonLesen optionen;
    optionen.bom_ablehnen = true;
    optionen.max_tiefe = MAX_TIEFE;
    return basis::json_versuchen(text, optionen);
}

// The text a value stands for: texts as they are, null as "", numbers in decimal (whole numbers
// with all their digits), lists and objects as JSON text.
QString textform(const basis::Json& wert) { return basis::json_wert_text(wert, basis::JsonStil::python_roh); }

basis::Json feld(const basis::Json& obj, const char* name) {
    const auto it = obj.find(name);
    return it == obj.end() ? basis::Json() : *it;
}

// A value that counts as given: not missing, null, "", 0, false, [] or {}.
basis::Json oder_leer(const basis::Json& wert) { return basis::json_wahr(wert) ? wert : basis::Json(""); }

basis::Json satz(const QString& titel, std::optional<double> preis, const QString& waehrung, const QString& marke,
                 const QString& ean, const QString& bild) {
    basis::Json s = basis::Json::object();
    s["titel"] = titel.toStdString();
    s["preis"] = preis ? basis::Json(*preis) : basis::Json();
    s["waehrung"] = (waehrung.isEmpty() ? QStringLiteral("EUR") : waehrung).toStdString();
    s["marke"] = marke.toStdString();
    s["ean"] = ean.toStdString();
    s["bild"] = bild.toStdString();
    return s;
}

std::optional<basis::Json> kandidat_lesen(const basis::Json& obj) {
    if (!_typ_ist(obj, u"product") && !obj.contains("offers")) return std::nullopt;
    const basis::Json name = oder_leer(feld(obj, "name"));
    const auto [preis, waehrung] = _offer_preis(feld(obj, "offers"));

    basis::Json marke = _erstes(feld(obj, "brand"));
    if (marke.is_object()) marke = feld(marke, "name");
    basis::Json gtin("");
    for (const char* schluessel : {"gtin13", "gtin", "gtin8", "gtin14"}) {
        const basis::Json w = feld(obj, schluessel);
        if (basis::json_wahr(w)) {
            gtin = w;
            break;
        }
    }
    basis::Json bild = _erstes(feld(obj, "image"));
    if (bild.is_object()) bild = feld(bild, "url");

    if (!basis::json_wahr(name) && !preis) return std::nullopt;
    return satz(basis::trimmen(basis::html_zeichen_dekodieren(textform(name))), preis, waehrung,
                basis::trimmen(basis::html_zeichen_dekodieren(textform(oder_leer(marke)))), basis::trimmen(textform(gtin)),
                basis::trimmen(textform(oder_leer(bild))));
}

bool flach_tief(const basis::Json& wert, const std::function<bool(const basis::Json&)>& besuch, int tiefe) {
    if (tiefe > MAX_TIEFE) return false;
    if (wert.is_array()) {
        for (const auto& element : wert)
            if (flach_tief(element, besuch, tiefe + 1)) return true;
        return false;
    }
    if (!wert.is_object()) return false;
    if (besuch(wert)) return true;
    const auto graph = wert.find("@graph");
    if (graph != wert.end() && (graph->is_array() || graph->is_object())) return flach_tief(*graph, besuch, tiefe + 1);
    return false;
}

std::pair<std::optional<double>, QString> offer_tief(const basis::Json& offers, int tiefe) {
    if (tiefe > MAX_TIEFE) return {std::nullopt, QString()};
    if (offers.is_array()) {
        for (const auto& element : offers) {
            auto paar = offer_tief(element, tiefe + 1);
            if (paar.first) return paar;
        }
        return {std::nullopt, QString()};
    }
    if (!offers.is_object()) return {std::nullopt, QString()};
    const basis::Json w = feld(offers, "priceCurrency");
    const QString waehrung = basis::json_wahr(w) ? textform(w) : QString();
    for (const char* schluessel : {"price", "lowPrice", "highPrice"})
        if (const auto zahl = _zahl(feld(offers, schluessel))) return {zahl, waehrung};
    const basis::Json spez = feld(offers, "priceSpecification");
    if (spez.is_object() || spez.is_array()) return offer_tief(spez, tiefe + 1);
    return {std::nullopt, waehrung};
}

}  // namespace

bool _flach(const basis::Json& wert, const std::function<bool(const basis::Json&)>& besuch) {
    return flach_tief(wert, besuch, 0);
}

bool _typ_ist(const basis::Json& obj, QStringView name) {
    const basis::Json typ = feld(obj, "@type");
    if (typ.is_array()) {
        for (const auto& element : typ)
            if (basis::klein(textform(element)) == name) return true;
        return false;
    }
    return basis::klein(textform(oder_leer(typ))) == name;
}

std::pair<std::optional<double>, QString> _offer_preis(const basis::Json& offers) { return offer_tief(offers, 0); }

std::optional<double> _zahl(QStringView text) {
    QString t = text.toString();
    t.remove(QChar(0x00A0)).remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression zahl(QStringLiteral(R"(^\s*[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?\s*$)"));
    if (!zahl.match(t).hasMatch()) return std::nullopt;
    const auto wert = basis::float_lesen(t);
    if (!wert || !std::isfinite(*wert)) return std::nullopt;
    return wert;
}

std::optional<double> _zahl(const basis::Json& wert) {
    if (wert.is_boolean() || !(wert.is_number() || wert.is_string())) return std::nullopt;
    if (wert.is_number()) {
        const double d = wert.get<double>();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    return _zahl(QString::fromStdString(wert.get<std::string>()));
}

basis::Json _erstes(const basis::Json& wert) {
    if (!wert.is_array()) return wert;
    return wert.empty() ? basis::Json("") : wert.front();
}

// The same meta-tag rule as the automatic product search's page reader, so both read a page alike.
QString _meta(QStringView seite, const QStringList& namen) { return suchmaschine::_meta(seite.toString(), namen); }

std::optional<basis::Json> produkt_aus_jsonld(QStringView seite) {
    for (auto it = ld_muster().globalMatch(seite); it.hasNext();) {
        const QString inhalt = basis::trimmen(it.next().capturedView(1));
        std::optional<basis::Json> wert = json_block(inhalt.toStdString());
        if (!wert) {
            const qsizetype anfang = inhalt.indexOf(QLatin1Char('{'));
            const qsizetype ende = inhalt.lastIndexOf(QLatin1Char('}'));
            if (anfang < 0 || ende < anfang) continue;
            wert = json_block(inhalt.mid(anfang, ende - anfang + 1).toStdString());
            if (!wert) continue;
        }
        std::optional<basis::Json> gefunden;
        _flach(*wert, [&](const basis::Json& obj) {
            gefunden = kandidat_lesen(obj);
            return gefunden.has_value();
        });
        if (gefunden) return gefunden;
    }
    return std::nullopt;
}

std::optional<basis::Json> produkt_aus_meta(QStringView seite) {
    const QString titel = _meta(seite, {QStringLiteral("og:title"), QStringLiteral("twitter:title")});
    const QString preis_text =
        _meta(seite, {QStringLiteral("product:price:amount"), QStringLiteral("og:price:amount"), QStringLiteral("price")});
    const std::optional<double> preis = preis_text.isEmpty() ? std::nullopt : _zahl(preis_text);
    const QString waehrung = _meta(seite, {QStringLiteral("product:price:currency"), QStringLiteral("og:price:currency")});
    if (titel.isEmpty() && !preis) return std::nullopt;
    return satz(titel, preis, waehrung, _meta(seite, {QStringLiteral("product:brand"), QStringLiteral("og:brand")}),
                _meta(seite, {QStringLiteral("product:ean")}), _meta(seite, {QStringLiteral("og:image")}));
}

}  // namespace produktsuche
