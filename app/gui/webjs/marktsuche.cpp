#include "webjs/marktsuche.h"

#include "basis/fremdhosts.h"
#include "basis/url.h"
#include "webjs/antwort.h"
#include "webjs/einsetzen.h"
#include "webjs/seitentext.h"
#include "webjs/skriptdatei.h"
#include "preise/preistext.h"
#include "preise/seitentext.h"
#include "preise/verifiziert.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

namespace webjs {

const QString CONSENT_JS = skript(u"webjs/skripte/zustimmung_klicken.js");
const QString SUCH_TIPPEN_VORLAGE = skript(u"webjs/skripte/suchbegriff_tippen.js");
const QString EXTRAKT_VORLAGE = mit_preistext(skript(u"webjs/skripte/markttreffer_lesen.js"));
const QString GOOGLE_KLICK_VORLAGE = skript(u"webjs/skripte/google_treffer_klicken.js");

QString such_tippen_js(const QString& begriff) {
    return einsetzen(SUCH_TIPPEN_VORLAGE, {{QStringLiteral("BEGRIFF"), begriff.toStdString()}});
}

QString extrakt_js(bool detail_erlaubt) {
    return einsetzen(EXTRAKT_VORLAGE, {{QStringLiteral("DETAIL"), detail_erlaubt}});
}

QString google_klick_n_js(const QString& domain, qint64 n, QStringView suchhost) {
    return einsetzen(GOOGLE_KLICK_VORLAGE, {{QStringLiteral("DOMAIN"), domain.toStdString()},
                                            {QStringLiteral("N"), std::max<qint64>(0, n)},
                                            {QStringLiteral("SUCHHOST"), suchhost.toString().toStdString()}});
}

QString google_klick_n_js(const QString& domain, qint64 n) {
    return google_klick_n_js(domain, n, basis::fremdhosts::GOOGLE);
}

bool consent_lesen(const QVariant& antwort) {
    return antwort.typeId() == QMetaType::Bool && antwort.toBool();
}

QString such_tippen_lesen(const QVariant& antwort) {
    if (antwort.typeId() != QMetaType::QString) return {};
    const QString wort = antwort.toString();
    static const QSet<QString> WOERTER = {QStringLiteral("KEIN_FELD"), QStringLiteral("FORM"), QStringLiteral("ENTER")};
    return WOERTER.contains(wort) ? wort : QString();
}

namespace {

constexpr qsizetype MAX_ANTWORT = 4 * 1024 * 1024;
constexpr qsizetype MAX_ADRESSE = 4096;

// A string member cut to `hoechstens`; "" when absent. nullopt when present but no string.
std::optional<std::string> text_oder_nichts(const basis::Json& t, const char* name, qsizetype hoechstens) {
    const auto it = t.find(name);
    if (it == t.end() || it->is_null()) return std::string();
    if (!it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>()).left(hoechstens).toStdString();
}

std::string text_feld(const basis::Json& t, const char* name, qsizetype hoechstens) {
    return text_oder_nichts(t, name, hoechstens).value_or(std::string());
}

// The hit's price as the program's price reader reads what the script handed over, with the
// price run's rules for a field: the value of the structured data, else the text of the price
// element, else the tile's text; null where none reads as an amount above 0. A number the
// script gave as `preis` counts for nothing: the page decides no amount.
basis::Json preis_feld(const basis::Json& t) {
    const auto gilt = [](std::optional<double> wert) { return wert && std::isfinite(*wert) && *wert > 0; };
    const QString preis_text = QString::fromStdString(text_feld(t, "preis_text", 300));
    const QString kachel_text = QString::fromStdString(text_feld(t, "kachel_text", 2000));
    const preise::Preisfund sichtbar = preise::trefferpreis(preis_text, kachel_text);
    if (const auto it = t.find("preis_daten"); it != t.end() && (it->is_string() || it->is_number())) {
        const std::optional<double> wert =
            it->is_number() ? preise::zahl_aus_daten(it->get<double>())
                            : preise::zahl_aus_daten(QStringView(QString::fromStdString(text_feld(t, "preis_daten", 300))));
        // The data's value, unless the page shows it as old beside the price a person reads
        // ("<s>1.299,00 €</s> 999,00 €", "999,00 € statt 1.299,00 €"), in the price element, the
        // tile, a struck box anywhere on the page or the page's text: then it is the old price.
        if (gilt(wert)) {
            if (const auto statt = preise::statt_datenpreis(wert, preis_text, kachel_text, gestrichene_boxen(t),
                                                            QString::fromStdString(text_feld(t, "seite_text", 2000))))
                return gilt(statt->fund.betrag) ? basis::Json(*statt->fund.betrag) : basis::Json();
            return *wert;
        }
    }
    if (gilt(sichtbar.betrag)) return *sichtbar.betrag;
    return nullptr;
}

// Whether the script handed over any price text or value of the hit.
bool hat_preisangabe(const basis::Json& t) {
    for (const char* name : {"preis_daten", "preis_text", "kachel_text"})
        if (t.contains(name)) return true;
    return false;
}

std::optional<basis::Json> markt_treffer_pruefen(const basis::Json& t) {
    if (!t.is_object()) return std::nullopt;
    const std::string titel = text_feld(t, "titel", 300);
    if (QString::fromStdString(titel).trimmed().isEmpty()) return std::nullopt;
    const auto url = text_oder_nichts(t, "url", MAX_ADRESSE + 1);
    if (!url) return std::nullopt;
    const QString adresse = QString::fromStdString(*url);
    // An address that could not be loaded or adopted makes the hit worthless, not merely shorter.
    if (!adresse.isEmpty() && (adresse.size() > MAX_ADRESSE || !basis::ist_web_adresse(adresse))) return std::nullopt;
    std::string bild = text_feld(t, "bild", MAX_ADRESSE + 1);
    if (!bild.empty() && (bild.size() > size_t(MAX_ADRESSE) || !basis::ist_web_adresse(QString::fromStdString(bild))))
        bild.clear();

    basis::Json h = basis::Json::object();
    h["titel"] = titel;
    h["preis"] = preis_feld(t);
    h["url"] = *url;
    h["marke"] = text_feld(t, "marke", 200);
    h["umfeld"] = text_feld(t, "umfeld", 500);
    if (h["umfeld"].get<std::string>().empty() && t.contains("kachel_text")) {
        // A tile's surroundings as a person reads them: "89,99 €", never the glued "8999 €".
        const QString kachel = QString::fromStdString(text_feld(t, "kachel_text", 2000));
        h["umfeld"] = preise::sichttext(kachel).simplified().left(200).toStdString();
    }
    h["ean"] = text_feld(t, "ean", 64);
    h["bild"] = bild;
    if (t.contains("preis_hinweis")) {
        static const QSet<QString> HINWEISE = {QStringLiteral("Anmeldung"), QStringLiteral("Standort/Anmeldung"),
                                               QStringLiteral("ohne Onlinepreis")};
        const QString hinweis = QString::fromStdString(text_feld(t, "preis_hinweis", 32));
        // The script tells why a hit may have no price; where the program reads one, none holds.
        h["preis_hinweis"] = HINWEISE.contains(hinweis) && h["preis"].is_null() ? hinweis.toStdString() : std::string();
    }
    // A tile that showed something like a price but neither an amount nor a reason is no hit.
    const bool mit_grund = h.contains("preis_hinweis") && !h["preis_hinweis"].get<std::string>().empty();
    if (h["preis"].is_null() && hat_preisangabe(t) && !mit_grund) return std::nullopt;
    return h;
}

}  // namespace

basis::Json markt_treffer_lesen(const QVariant& antwort, qint64 hoechstens) {
    basis::Json liste = basis::Json::array();
    const auto gelesen = antwort::lesen(antwort, MAX_ANTWORT);
    if (!gelesen || !gelesen->is_object()) return liste;
    const auto it = gelesen->find("treffer");
    if (it == gelesen->end() || !it->is_array()) return liste;
    for (const auto& t : *it) {
        if (static_cast<qint64>(liste.size()) >= hoechstens) break;
        if (auto h = markt_treffer_pruefen(t)) liste.push_back(std::move(*h));
    }
    return liste;
}

GoogleKlick google_klick_lesen(const QVariant& antwort) {
    GoogleKlick k;
    const auto gelesen = antwort::lesen(antwort, 64 * 1024);
    if (!gelesen || !gelesen->is_object()) return k;
    const basis::Json& r = *gelesen;
    const auto wahr = [&](const char* name) {
        const auto it = r.find(name);
        return it != r.end() && it->is_boolean() && it->get<bool>();
    };
    const auto gesamt = [&]() -> qint64 {
        const auto it = r.find("gesamt");
        if (it == r.end() || !it->is_number()) return 0;
        const double wert = it->get<double>();
        if (!std::isfinite(wert) || wert < 0) return 0;
        return static_cast<qint64>(std::floor(std::min(wert, 10000.0)));
    };
    if (wahr("captcha")) {
        k.art = GoogleKlick::Art::captcha;
    } else if (wahr("clicked")) {
        k.art = GoogleKlick::Art::geklickt;
        k.gesamt = gesamt();
    } else if (wahr("ende")) {
        k.art = GoogleKlick::Art::ende;
        k.gesamt = gesamt();
    } else if (wahr("fehler")) {
        k.art = GoogleKlick::Art::fehler;
    }
    return k;
}

}  // namespace webjs
