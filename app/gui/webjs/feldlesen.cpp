#include "webjs/feldlesen.h"

#include "basis/text.h"
#include "markttraining/konsole.h"
#include "webjs/einsetzen.h"
#include "webjs/produktdaten.h"
#include "webjs/ruhe.h"
#include "webjs/seitentext.h"
#include "webjs/skriptdatei.h"

#include <QRegularExpression>

#include <initializer_list>
#include <optional>
#include <stdexcept>

namespace webjs {

namespace {

// The reading template. Values come in as JSON literals (__DATEN__, __NUR_HAUPTPRODUKT__,
// __KONTOPFLICHT__); the script runs in DATEN_WELT after the product data reader.
const QString VIELE_VORLAGE = mit_preistext(skript(u"webjs/skripte/felder_lesen.js"));

QRegularExpression muster(const char* text) {
    return QRegularExpression(QString::fromUtf8(text),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
}

// A record value by key; null for a missing key or a record that is no object.
basis::Json feldwert(const basis::Json& feld, const char* schluessel) {
    if (!feld.is_object()) return nullptr;
    const auto it = feld.find(schluessel);
    return it == feld.end() ? basis::Json() : *it;
}

QString als_text(const basis::Json& wert) {
    return wert.is_string() ? QString::fromStdString(wert.get<std::string>()) : QString();
}

bool enthaelt_eines(const QString& text, std::initializer_list<const char*> teile) {
    for (const char* t : teile) {
        if (text.contains(QString::fromUtf8(t))) return true;
    }
    return false;
}

// A row selector names a whole table row ("tr", "tr.bulk-row", "[role=row]").
bool ist_reihen_container(const QString& weg) {
    static const QRegularExpression REIHE =
        muster(R"(^(?:tr|\[role\s*=\s*['"]?row['"]?\])(?:[.#:\[].*)?$)");
    const QString letzter = weg.mid(weg.lastIndexOf(QLatin1Char('>')) + 1).trimmed();
    return REIHE.match(letzter).hasMatch();
}

bool ist_titel(const QString& weg) {
    static const QRegularExpression TITEL = muster(
        R"((?:^|[ >+~])h[12](?:\b|[.#:\[])|product[-_ ]?(?:title|name)|article[-_ ]?(?:title|name)|produkt[-_ ]?(?:titel|name))");
    return TITEL.match(weg).hasMatch();
}

bool hat_preissignal(const QString& weg) {
    static const QRegularExpression SIGNAL = muster("price|preis|amount|cost|offer|sale|bulk|tier|staffel");
    return SIGNAL.match(weg).hasMatch();
}

}  // namespace

const QStringList& KONTOPFLICHT_DOMAINS() {
    // The two cash-and-carry wholesalers whose prices only a business-customer login shows.
    static const QStringList domains = {QStringLiteral("metro.de"), QStringLiteral("selgros.de")};
    return domains;
}

QStringList wege_von(const basis::Json& feld) {
    const QString haupt = als_text(feldwert(feld, "selektor"));

    QStringList weitere;
    const basis::Json alt = feldwert(feld, "selektor_alt");
    std::optional<basis::Json> liste;
    if (alt.is_string() && !alt.get<std::string>().empty()) liste = basis::json_versuchen(alt.get<std::string>());
    else if (alt.is_array()) liste = alt;  // a record that already holds the parsed list
    if (liste && liste->is_array()) {
        for (const auto& eintrag : *liste) {
            if (eintrag.is_string() && !eintrag.get<std::string>().empty()) weitere << als_text(eintrag);
        }
    }

    const QString name = basis::falten(als_text(feldwert(feld, "name")));
    const bool ist_preis = basis::json_wahr(feldwert(feld, "ist_preis"));
    const bool ist_staffelpreis = ist_preis && enthaelt_eines(name, {"staffel", "mengenpreis", "bulk", "tier"});

    // Rows and titles read the wrong number for a price field; such ways are dropped.
    const auto sicher = [&](const QString& weg) {
        if (!ist_preis || basis::falten(weg).startsWith(QLatin1Char('@'))) return true;
        if (ist_staffelpreis && ist_reihen_container(weg)) return false;
        if (ist_titel(weg) && !hat_preissignal(weg)) return false;
        return true;
    };

    QStringList wege;
    if (!haupt.isEmpty() && sicher(haupt)) wege << haupt;
    for (const QString& weg : weitere) {
        if (sicher(weg) && !wege.contains(weg)) wege << weg;
    }

    QString automatisch;
    if (ist_staffelpreis) automatisch = QStringLiteral("@staffelpreis");
    else if (ist_preis && !enthaelt_eines(name, {"grundpreis", "basispreis", "unit price"})) automatisch = QStringLiteral("@price");
    else if (!ist_preis && enthaelt_eines(name, {"staffelmenge", "staffel menge", "mengenstaffel"})) automatisch = QStringLiteral("@staffelmenge");
    else if (!ist_preis && enthaelt_eines(name, {"produktbild", "artikelbild", "bild-url", "bild url"})) automatisch = QStringLiteral("@image");

    if (automatisch == QLatin1String("@staffelpreis") || automatisch == QLatin1String("@staffelmenge")) {
        wege.removeAll(automatisch);
        wege.prepend(automatisch);
    } else if (!automatisch.isEmpty() && !wege.contains(automatisch)) {
        wege << automatisch;
    }
    return wege;
}

const QString RECAPTCHA_HINWEIS = QStringLiteral(
    R"RE((?:protected\s+by\s+(?:google\s+)?re-?captcha|(?:durch|von|mit)\s+(?:google\s+)?re-?captcha\s+gesch(?:ü|ue)tzt|gesch(?:ü|ue)tzt\s+(?:durch|von|mit)\s+(?:google\s+)?re-?captcha))RE");

namespace {

// Reads when the document has loaded: on "pageshow", which the engine fires right after the
// load event has passed every handler, so the page's load handlers ran as before a reading
// after the load report, and the answer reaches the program with that report. A document that
// loaded already (injected late) is read at once. Without the library nothing is reported.
const QString VORAB_VORLAGE = skript(u"webjs/skripte/vorablesung.js");
const QString AUFWAERMEN_VORLAGE = skript(u"webjs/skripte/vorablesung_aufwaermen.js");

// The reading entries of a field list, as extract_many_js hands them to the page.
basis::Json leseeintraege(const basis::Json& felder);
basis::Json kontopflicht_liste(const QStringList& kontopflicht);

}  // namespace

const QString& vorablese_bibliothek_js() {
    // One text for every posting and page, so the engine compiles it once per process: the
    // reading template as a function of its three values (the same names, now parameters).
    static const QString text = [] {
        QString vorlage = einsetzen(VIELE_VORLAGE, {{QStringLiteral("RECAPTCHA"), RECAPTCHA_HINWEIS.toStdString()}});
        const auto ersetzen = [&](const char* alt, const char* neu) {
            if (vorlage.count(QLatin1String(alt)) != 1) throw std::logic_error("vorablese_bibliothek_js: template changed");
            vorlage.replace(QLatin1String(alt), QLatin1String(neu));
        };
        ersetzen("var eintraege = __DATEN__;", "var eintraege = kvEintraege;");
        ersetzen("var nurHaupt = __NUR_HAUPTPRODUKT__;", "var nurHaupt = kvNurHaupt;");
        ersetzen("var kontopflicht = __KONTOPFLICHT__;", "var kontopflicht = kvKontopflicht;");
        QString ausdruck = vorlage.trimmed();
        if (ausdruck.endsWith(QLatin1Char(';'))) ausdruck.chop(1);
        return BILDADRESSE_JS + DATEN_LESER_JS +
               QStringLiteral("window.__kvLesen = function (kvEintraege, kvNurHaupt, kvKontopflicht) {\n  return ") +
               ausdruck + QStringLiteral(";\n};\nwindow.__kvBereit = performance.now();\n");
    }();
    return text;
}

QString vorablesen_js(const basis::Json& felder, const QString& kennung, const QString& vorher) {
    // The program's own script goes in as code, before the values go in as literals.
    QString vorlage = VORAB_VORLAGE;
    vorlage.replace(QStringLiteral("__VORHER__"), vorher);
    // An expression whose text begins with comments: in brackets, so no line end ends the return.
    vorlage.replace(QStringLiteral("__RUHE__"), QStringLiteral("(\n") + ruhe_frage_js() + QStringLiteral("\n)"));
    return einsetzen(vorlage,
                     {{QStringLiteral("PREFIX"), markttraining::konsole_prefix().toStdString()},
                      {QStringLiteral("KENNUNG"), kennung.toStdString()},
                      {QStringLiteral("DATEN"), leseeintraege(felder)},
                      {QStringLiteral("KONTOPFLICHT"), kontopflicht_liste(KONTOPFLICHT_DOMAINS())}});
}

QString vorablese_aufwaermen_js(const basis::Json& felder) {
    return einsetzen(AUFWAERMEN_VORLAGE, {{QStringLiteral("DATEN"), leseeintraege(felder)},
                                          {QStringLiteral("KONTOPFLICHT"), kontopflicht_liste(KONTOPFLICHT_DOMAINS())}});
}

namespace {

basis::Json leseeintraege(const basis::Json& felder) {
    if (!felder.is_array()) throw std::invalid_argument("extract_many_js: field list is no array");
    basis::Json eintraege = basis::Json::array();
    for (const auto& feld : felder) {
        if (!feld.is_object() || !feld.contains("id") || !feld.contains("selektor")) {
            throw std::invalid_argument("extract_many_js: field record without id or selektor");
        }
        basis::Json eintrag = basis::Json::object();
        eintrag["id"] = feld.at("id");
        eintrag["sel"] = als_text(feld.at("selektor")).toStdString();
        basis::Json wege = basis::Json::array();
        for (const QString& weg : wege_von(feld)) wege.push_back(weg.toStdString());
        eintrag["wege"] = wege;
        eintrag["name"] = als_text(feldwert(feld, "name")).toStdString();
        eintrag["ist_preis"] = basis::json_wahr(feldwert(feld, "ist_preis"));
        eintraege.push_back(std::move(eintrag));
    }
    return eintraege;
}

basis::Json kontopflicht_liste(const QStringList& kontopflicht) {
    basis::Json domains = basis::Json::array();
    for (const QString& d : kontopflicht) domains.push_back(basis::klein(d).toStdString());
    return domains;
}

}  // namespace

QString extract_many_js(const basis::Json& felder, bool nur_hauptprodukt, bool frisch) {
    return extract_many_js(felder, nur_hauptprodukt, frisch, KONTOPFLICHT_DOMAINS());
}

QString extract_many_js(const basis::Json& felder, bool nur_hauptprodukt, bool frisch, const QStringList& kontopflicht) {
    const basis::Json eintraege = leseeintraege(felder);
    const basis::Json domains = kontopflicht_liste(kontopflicht);

    QString skript;
    if (frisch) skript += QStringLiteral("window.__hvDatenZwischen = null;\n");
    skript += BILDADRESSE_JS;
    skript += DATEN_LESER_JS;
    skript += einsetzen(VIELE_VORLAGE, {{QStringLiteral("DATEN"), eintraege},
                                                           {QStringLiteral("NUR_HAUPTPRODUKT"), nur_hauptprodukt},
                                                           {QStringLiteral("KONTOPFLICHT"), domains},
                                                           {QStringLiteral("RECAPTCHA"), RECAPTCHA_HINWEIS.toStdString()}});
    return skript;
}

}  // namespace webjs
