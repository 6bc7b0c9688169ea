/*
 * Assembles the scripts that read a product page, either as a whole data record or as one value,
 * and checks the text they send back. A reading way beginning with "@" names a key of the record;
 * other ways are handled as selectors, and extract_js picks the script accordingly. Answers go
 * through one shared JSON reader and then through limits on type, length and number. The key table
 * here also sets which record keys preisstellen.cpp proposes as fields, and in what order.
 */
#include "webjs/produktdaten.h"

#include "basis/json.h"
#include "basis/url.h"
#include "webjs/antwort.h"
#include "webjs/einsetzen.h"
#include "webjs/skriptdatei.h"

#include <QWebEngineScript>

namespace webjs {

const quint32 DATEN_WELT = QWebEngineScript::ApplicationWorld;

// Filled during static initialisation, whose order across translation units is not fixed, so other
// units should read these strings from functions and not from their own global initialisers.
const QString BILDADRESSE_JS = skript(u"webjs/skripte/bildadresse.js");
const QString DATEN_LESER_JS = skript(u"webjs/skripte/produktdaten.js");

// The two flags are `preis` and `vorschlagen`. currency has both false, so it is proposed only
// when the caller asks for every key; price has both true. Row order is the order of the proposals
// within their group.
const std::vector<Datenschluessel>& DATEN_SCHLUESSEL() {
    static const std::vector<Datenschluessel> tabelle = {
        {QStringLiteral("price"), QStringLiteral("Preis"), true, true},
        {QStringLiteral("currency"), QStringLiteral("Währung"), false, false},
        {QStringLiteral("name"), QStringLiteral("Bezeichnung beim Händler"), false, true},
        {QStringLiteral("brand"), QStringLiteral("Marke"), false, true},
        {QStringLiteral("gtin"), QStringLiteral("EAN"), false, true},
        {QStringLiteral("sku"), QStringLiteral("Artikelnummer des Händlers"), false, true},
        {QStringLiteral("mpn"), QStringLiteral("Herstellernummer"), false, false},
        {QStringLiteral("availability"), QStringLiteral("Verfügbarkeit"), false, true},
        {QStringLiteral("category"), QStringLiteral("Warengruppe"), false, false},
        {QStringLiteral("weight"), QStringLiteral("Inhalt / Gewicht"), false, false},
        {QStringLiteral("streichpreis"), QStringLiteral("Originalpreis"), true, true},
        {QStringLiteral("aktion_text"), QStringLiteral("Aktionshinweis"), false, true},
        {QStringLiteral("staffelpreis"), QStringLiteral("Staffelpreis"), true, true},
        {QStringLiteral("staffelmenge"), QStringLiteral("Staffelmenge"), false, true},
        {QStringLiteral("image"), QStringLiteral("Produktbild"), false, true},
    };
    return tabelle;
}

// The list is one string with spaces between the keys: "streichpreis aktion_text" gives two keys.
// Repeated spaces add no empty ones.
QStringList seitentext_schluessel(const basis::Json& daten) {
    if (!daten.is_object()) return {};
    const auto liste = daten.find("__seitentext");
    if (liste == daten.end() || !liste->is_string()) return {};
    return QString::fromStdString(liste->get<std::string>()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Includes "staffel", which the key table does not hold, so this is no subset of DATEN_SCHLUESSEL.
const QStringList& SEITENTEXT_SCHLUESSEL() {
    static const QStringList schluessel{QStringLiteral("streichpreis"), QStringLiteral("aktion_text"),
                                        QStringLiteral("staffel"), QStringLiteral("staffelpreis"),
                                        QStringLiteral("staffelmenge")};
    return schluessel;
}

// Tests the stored type itself, because toString would also convert numbers and byte arrays.
bool ist_datenweg(const QVariant& weg) {
    return weg.typeId() == QMetaType::QString && weg.toString().startsWith(QLatin1Char('@'));
}

QString datenschluessel(const QVariant& weg) {
    // A bare "@" yields "" too, the same as a selector.
    return ist_datenweg(weg) ? weg.toString().mid(1) : QString();
}

// The call stands last so that its JSON text becomes the value of the run; the reader alone only
// installs the function.
QString daten_lesen_js() {
    return DATEN_LESER_JS + QStringLiteral("\nJSON.stringify(window.__hvDaten());");
}

namespace {

const QString DATENWEG_JS = skript(u"webjs/skripte/datenwert_lesen.js");
const QString SELEKTOR_JS = skript(u"webjs/skripte/stelle_lesen.js");

// Page texts beyond this are no product values; a page cannot flood the program.
constexpr qsizetype HOECHSTENS_ZEICHEN = 20000;
constexpr qsizetype HOECHSTENS_SCHLUESSEL = 200;

// Both checkers below look up keys, so a list or a plain value is refused here once for both.
std::optional<basis::Json> json_von(const QVariant& a) {
    auto wert = antwort::lesen(a, 4 * 1024 * 1024);
    if (!wert || !wert->is_object()) return std::nullopt;
    return wert;
}

}  // namespace

QString extract_js(const QString& selektor) {
    if (ist_datenweg(selektor)) {
        // JSON literal keys: a key cannot leave its string whatever it holds.
        return DATEN_LESER_JS + einsetzen(DATENWEG_JS, {{QStringLiteral("SCHLUESSEL"), selektor.mid(1).toStdString()}});
    }
    // BILDADRESSE_JS stands in front so that window.__hvBild is assigned before the position
    // script runs.
    return BILDADRESSE_JS + einsetzen(SELEKTOR_JS, {{QStringLiteral("SELEKTOR"), selektor.toStdString()}});
}

std::optional<std::map<QString, QString>> daten_pruefen(const QVariant& antwort) {
    const auto wert = json_von(antwort);
    if (!wert) return std::nullopt;
    std::map<QString, QString> ergebnis;
    for (const auto& [schluessel, inhalt] : wert->items()) {
        // Skipped before the count, so numbers and nested values do not use up the 200 places.
        if (!inhalt.is_string()) continue;
        if (static_cast<qsizetype>(ergebnis.size()) >= HOECHSTENS_SCHLUESSEL) break;
        const QString k = QString::fromStdString(schluessel);
        const QString v = QString::fromStdString(inhalt.get<std::string>());
        // An oversized value is dropped, not cut, since a shortened number or address would look
        // valid and be wrong. As empty values go too, a key found in the result has a text.
        if (k.isEmpty() || k.size() > 100 || v.isEmpty() || v.size() > HOECHSTENS_ZEICHEN) continue;
        if (k == QLatin1String("image") && !basis::ist_web_adresse(v)) continue;
        ergebnis[k] = v;
    }
    return ergebnis;
}

// Starts out as the failure "ungueltige_antwort", so each early return reports it without further
// work; only a complete success clears it.
Einzelwert einzelwert_pruefen(const QVariant& antwort) {
    Einzelwert e;
    e.fehler = QStringLiteral("ungueltige_antwort");
    const auto wert = json_von(antwort);
    if (!wert) return e;
    const auto ok = wert->find("ok");
    if (ok == wert->end() || !ok->is_boolean()) return e;
    if (ok->get<bool>()) {
        const auto text = wert->find("text");
        if (text == wert->end() || !text->is_string()) return e;
        const QString t = QString::fromStdString(text->get<std::string>());
        // An empty text is still a success; one above 20000 characters is a failure.
        if (t.size() > HOECHSTENS_ZEICHEN) return e;
        e.ok = true;
        e.text = t;
        e.fehler.clear();
        return e;
    }
    const auto fehler = wert->find("fehler");
    // An error that is no string leaves the preset failure in place.
    if (fehler != wert->end() && fehler->is_string()) {
        e.fehler = QString::fromStdString(fehler->get<std::string>()).left(500);
    }
    return e;
}

}  // namespace webjs
