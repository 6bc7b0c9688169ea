/*
 * Writes a package content into a JSON object and reads it back field by field, where the reader
 * checks the type of each value before taking it. The total is taken over as stored, not worked
 * out again from amount and packs, so a record that contradicts itself stays that way.
 */
#include "einheiten/inhalt_json.h"

#include <cmath>

namespace einheiten {

namespace {

QString text_feld(const basis::Json& satz, const char* name) {
    const auto it = satz.find(name);
    return it != satz.end() && it->is_string() ? QString::fromStdString(it->get_ref<const std::string&>()) : QString();
}

double zahl_feld(const basis::Json& satz, const char* name, double sonst) {
    const auto it = satz.find(name);
    return it != satz.end() && it->is_number() && !it->is_boolean() ? it->get<double>() : sonst;
}

}  // namespace

basis::Json inhalt_als_json(const std::optional<Inhaltsangabe>& inhalt) {
    if (!inhalt) return nullptr;
    basis::Json satz = basis::Json::object();
    // A piece count ("10er") is a whole number, a read amount a decimal one.
    if (inhalt->menge_ganz)
        satz["menge"] = static_cast<long long>(inhalt->menge);
    else
        satz["menge"] = inhalt->menge;
    satz["einheit"] = inhalt->einheit.toStdString();
    satz["basis"] = inhalt->basis.toStdString();
    satz["gebinde"] = inhalt->gebinde;
    satz["gesamt"] = inhalt->gesamt;
    satz["text"] = inhalt->text.toStdString();
    return satz;
}

std::optional<Inhaltsangabe> inhalt_aus_json(const basis::Json& wert) {
    if (!wert.is_object()) return std::nullopt;
    Inhaltsangabe i;
    const auto menge = wert.find("menge");
    i.menge = zahl_feld(wert, "menge", 0.0);
    // The JSON number type alone carries this flag: "10er" is written as the integer 10 and "500
    // g" as the decimal 500.0.
    i.menge_ganz = menge != wert.end() && menge->is_number_integer();
    i.einheit = text_feld(wert, "einheit");
    i.basis = text_feld(wert, "basis");
    const double gebinde = zahl_feld(wert, "gebinde", 1.0);
    // Tested before the cast, because converting a double beyond the range of long long (about
    // 9.22e18) is undefined. A fraction is cut off, so 2.7 becomes 2.
    i.gebinde = std::isfinite(gebinde) && std::abs(gebinde) < 9e18 ? static_cast<long long>(gebinde) : 1;
    i.gesamt = zahl_feld(wert, "gesamt", 0.0);
    i.text = text_feld(wert, "text");
    return i;
}

}  // namespace einheiten
