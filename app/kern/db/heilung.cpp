// Selector healing: when a field's value was found only through another way than its main
// selector, that way becomes the main selector, so the next run tries it first; the old main
// selector stays at hand as the first alternate.

#include "db/datenbank.h"

#include "basis/json.h"
#include "db/zeilen.h"

namespace db {

namespace {

// The stored alternates as texts. Anything that is not a JSON array counts as none, so a
// damaged column heals into a clean list instead of stopping the run.
std::vector<basis::Json> alternativen_lesen(const QString& text) {
    std::vector<basis::Json> liste;
    if (text.isEmpty()) return liste;
    const auto gelesen = basis::json_versuchen(text.toStdString());
    if (!gelesen || !gelesen->is_array()) return liste;
    for (const basis::Json& eintrag : *gelesen) liste.push_back(eintrag);
    return liste;
}

bool gleicher_text(const basis::Json& eintrag, const std::string& text) {
    return eintrag.is_string() && eintrag.get_ref<const std::string&>() == text;
}

}  // namespace

void Datenbank::selektor_heilen(qint64 feld_id, const QString& neuer_hauptweg) {
    if (neuer_hauptweg.isEmpty()) return;
    const auto feld = con.erste(u"SELECT selektor, selektor_alt FROM feld WHERE id = ?", {feld_id});
    if (!feld) return;

    const QString alter_hauptweg = text_oder(*feld, u"selektor", QString());
    const std::string neu = neuer_hauptweg.toStdString();
    const std::string alt = alter_hauptweg.toStdString();

    basis::Json liste = basis::Json::array();
    bool alt_enthalten = false;
    for (const basis::Json& eintrag : alternativen_lesen(text_oder(*feld, u"selektor_alt", QString()))) {
        if (gleicher_text(eintrag, neu)) continue;
        if (gleicher_text(eintrag, alt)) alt_enthalten = true;
        liste.push_back(eintrag);
    }
    if (!alt.empty() && !alt_enthalten) liste.insert(liste.begin(), basis::Json(alt));

    // Same layout as the field list writes it (", " between elements, umlauts as they are).
    con.ausfuehren(u"UPDATE feld SET selektor = ?, selektor_alt = ? WHERE id = ?",
                   {neuer_hauptweg, basis::json_qtext(liste, basis::JsonStil::python_roh), feld_id});
    con.commit();
}

}  // namespace db
