/*
 * Converts the article dialog's loosely typed JSON record into the structure that artikel_anlegen
 * takes. neuer_artikel reads text keys through werttext and numeric keys through its local zahl,
 * so both treat an absent key like a null one; stufen works independently of them.
 */
#include "artikelbefehle/werte.h"

#include "db/wert.h"

namespace artikelbefehle {

QString werttext(const basis::Json& werte, const char* schluessel) {
    if (!werte.is_object()) return QString();
    const auto it = werte.find(schluessel);
    if (it == werte.end() || it->is_null()) return QString();
    return basis::json_wert_text(*it, basis::JsonStil::python_roh);
}

db::Datenbank::NeuerArtikel neuer_artikel(const basis::Json& werte, const basis::Json& felder) {
    db::Datenbank::NeuerArtikel neu;
    neu.eigene_nummer = werttext(werte, "eigene_nummer");
    neu.bezeichnung = werttext(werte, "bezeichnung");
    neu.url = werttext(werte, "url");
    neu.felder = felder;
    neu.bereich = werttext(werte, "bereich");
    // Empty text counts as not given: the profile, like the two price bases below, then keeps what
    // NeuerArtikel starts with.
    if (const QString profil = werttext(werte, "browserprofil"); !profil.isEmpty()) neu.browserprofil = profil;
    neu.notiz = werttext(werte, "notiz");
    neu.ean = werttext(werte, "ean");
    neu.marke = werttext(werte, "marke");
    neu.inhalt = werttext(werte, "inhalt");
    neu.bild_url = werttext(werte, "bild_url");
    if (const QString basis = werttext(werte, "vk_preisbasis"); !basis.isEmpty()) neu.vk_preisbasis = basis;
    if (const QString basis = werttext(werte, "quell_preisbasis"); !basis.isEmpty()) neu.quell_preisbasis = basis;
    // A JSON number becomes a double, so 19 arrives as 19.0; a string such as "12,50" is handed on
    // as text, unparsed.
    const auto zahl = [&](const char* schluessel) -> db::Wert {
        const auto it = werte.is_object() ? werte.find(schluessel) : werte.end();
        if (!werte.is_object() || it == werte.end() || it->is_null()) return db::Wert();
        if (it->is_number()) return db::Wert(it->get<double>());
        return db::Wert(QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump()));
    };
    // Null is assigned here as well, whereas factor and tax rate below keep their presets when the
    // record has no value.
    neu.eigener_preis = zahl("eigener_preis");
    if (const db::Wert f = zahl("faktor"); !db::ist_null(f)) neu.faktor = f;
    if (const db::Wert m = zahl("mwst_satz"); !db::ist_null(m)) neu.mwst_satz = m;
    // The cast cuts off fractions: 1500.9 becomes 1500.
    if (const std::optional<double> warte = db::als_zahl(zahl("warte_ms"))) neu.warte_ms = qint64(*warte);
    return neu;
}

std::vector<std::pair<db::Wert, db::Wert>> stufen(const std::vector<std::pair<int, double>>& staffel) {
    std::vector<std::pair<db::Wert, db::Wert>> aus;
    for (const auto& [menge, preis] : staffel) aus.emplace_back(db::Wert(qint64(menge)), db::Wert(preis));
    return aus;
}

}  // namespace artikelbefehle
