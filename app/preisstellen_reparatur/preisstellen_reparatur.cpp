#include "preisstellen_reparatur/preisstellen_reparatur.h"

#include "basis/text.h"

namespace preisstellen_reparatur {

namespace {

// A record's value as text: null and a missing key give the empty text.
QString text_von(const basis::Json& satz, const char* schluessel) {
    if (!satz.is_object()) return {};
    const auto it = satz.find(schluessel);
    if (it == satz.end()) return {};
    return basis::json_wert_text(*it, basis::JsonStil::python_roh);
}

bool enthaelt_eines(const QString& text, std::initializer_list<const char16_t*> teile) {
    for (const char16_t* teil : teile)
        if (text.contains(QStringView(teil))) return true;
    return false;
}

}  // namespace

QString feldrolle(const basis::Json& feld) {
    const QString name = basis::falten(text_von(feld, "name"));
    if (enthaelt_eines(name, {u"ean", u"gtin"})) return QStringLiteral("ean");
    if (enthaelt_eines(name, {u"hersteller", u"mpn"})) return QStringLiteral("hersteller_nr");
    if (enthaelt_eines(name, {u"originalpreis", u"streichpreis", u"uvp"})) return QStringLiteral("streichpreis");
    // Least rule for the tier roles, until the template store names the roles of its
    // field names: the name alone decides.
    if (name.contains(u"staffel")) {
        if (name.contains(u"preis")) return QStringLiteral("staffelpreis");
        if (name.contains(u"menge")) return QStringLiteral("staffelmenge");
    }
    return {};
}

bool staffel_erwartet(const basis::Json& felder, const basis::Json& artikel, const basis::Json& daten) {
    if (daten.is_object()) {
        const auto it = daten.find("staffel");
        if (it != daten.end() && basis::json_wahr(*it)) return true;
    }
    if (basis::falten(text_von(artikel, "vorlage_name")).contains(u"staffel")) return true;
    if (felder.is_array()) {
        for (const basis::Json& feld : felder) {
            if (!feld.is_object()) continue;
            const QString rolle = feldrolle(feld);
            if (rolle == u"staffelpreis" || rolle == u"staffelmenge") return true;
        }
    }
    return false;
}

}  // namespace preisstellen_reparatur
