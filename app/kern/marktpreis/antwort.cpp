/*
 * Turns JSON values of uncertain shape into texts, records, lists and positions, testing the type
 * before each access, so that a wrong shape ends in an empty result. The text readers all rest on
 * wert_text(), and zugelassener_index() ties an entry of the page list to its field record.
 */
#include "marktpreis/antwort.h"

#include "basis/text.h"

namespace marktpreis {

QString wert_text(const basis::Json& wert) {
    if (!basis::json_wahr(wert)) return {};
    return basis::json_wert_text(wert, basis::JsonStil::kompakt);
}

QString feld_text(const basis::Json& satz, const char* name) {
    if (!satz.is_object()) return {};
    const auto it = satz.find(name);
    return it == satz.end() ? QString() : wert_text(*it);
}

QString zusammengezogen(const basis::Json& wert) { return basis::woerter_teilen(wert_text(wert)).join(u' '); }

const basis::Json& antwort_daten(const basis::Json& gefunden) {
    // Static, because the function returns a reference. The other result points into `gefunden`,
    // so it is valid only while that value lives.
    static const basis::Json leer = basis::Json::object();
    if (!gefunden.is_object()) return leer;
    const auto it = gefunden.find("daten");
    return it != gefunden.end() && it->is_object() ? *it : leer;
}

QString antwort_ueberschrift(const basis::Json& gefunden) {
    if (!gefunden.is_object()) return {};
    const auto it = gefunden.find("ueberschrift");
    return it == gefunden.end() ? QString() : zusammengezogen(*it);
}

const basis::Json& antwort_seite(const basis::Json& gefunden) {
    static const basis::Json leer = basis::Json::array();
    if (!gefunden.is_object()) return leer;
    const auto it = gefunden.find("seite");
    return it != gefunden.end() && it->is_array() ? *it : leer;
}

std::optional<qsizetype> zugelassener_index(const basis::Json& eintrag, const basis::Json& felder) {
    if (!eintrag.is_object() || !felder.is_array()) return std::nullopt;
    const auto gefunden = eintrag.find("gefunden");
    if (gefunden == eintrag.end() || !basis::json_wahr(*gefunden)) return std::nullopt;
    const auto index = eintrag.find("index");
    if (index == eintrag.end()) return std::nullopt;
    const auto n = static_cast<long long>(felder.size());
    // Each sign is compared in its own type, so no value wraps. With three field records, 2 is
    // accepted and 3 is not; -1 reaches the signed branch and fails there, and 2.0 is a decimal
    // number and fits neither.
    if (index->is_number_unsigned()) {
        const auto i = index->get<unsigned long long>();
        if (i < static_cast<unsigned long long>(n)) return static_cast<qsizetype>(i);
        return std::nullopt;
    }
    if (index->is_number_integer()) {
        const auto i = index->get<long long>();
        if (i >= 0 && i < n) return static_cast<qsizetype>(i);
    }
    return std::nullopt;
}

}  // namespace marktpreis
