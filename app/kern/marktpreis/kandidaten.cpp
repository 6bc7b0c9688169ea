#include "marktpreis/kandidaten.h"

#include "marktpreis/regeln.h"
#include "sprache/sprache.h"

#include <unordered_map>
#include <vector>

namespace marktpreis {

using sprache::t;

namespace {

const char* const KEIN_PREIS = "\u2014";

std::string utf8(const QString& text) { return text.toStdString(); }

QString feld_text(const basis::Json& satz, const char* name) {
    if (!satz.is_object()) return {};
    const auto it = satz.find(name);
    return it == satz.end() ? QString() : basis::json_wert_text(*it, basis::JsonStil::kompakt);
}

bool feld_wahr(const basis::Json& satz, const char* name) {
    const auto it = satz.find(name);
    return it != satz.end() && basis::json_wahr(*it);
}

basis::Json gespeichert(const Eintrag& e, const QString& preis, const QString& nachweis, bool verfuegbar) {
    basis::Json k = basis::Json::object();
    k["markt"] = utf8(e.first);
    k["preis"] = utf8(preis);
    k["nachweis"] = utf8(nachweis);
    k["verfuegbar"] = verfuegbar;
    k["vorhanden"] = true;
    k["profil"] = utf8(e.first);
    k["quelle"] = utf8(t("Gespeichert"));
    return k;
}

basis::Json aus_marktliste(const basis::Json& satz) {
    basis::Json k = satz;
    if (!k.contains("vorhanden")) k["vorhanden"] = false;
    if (!k.contains("quelle")) k["quelle"] = utf8(t("Dropdown-Markt"));
    return k;
}

basis::Json ohne_preis_aus_marktliste(const Eintrag& e) {
    basis::Json k = basis::Json::object();
    k["markt"] = utf8(e.first);
    k["preis"] = KEIN_PREIS;
    k["nachweis"] = utf8(e.second);
    k["verfuegbar"] = false;
    k["vorhanden"] = false;
    k["quelle"] = utf8(t("Dropdown-Markt"));
    return k;
}

// Folds `neu` into `alt`, the earlier record of the same market.
void zusammenfuehren(basis::Json& alt, const basis::Json& neu) {
    if (feld_text(alt, "quelle") != feld_text(neu, "quelle"))
        alt["quelle"] = utf8(t("Gespeichert + Dropdown bestätigt"));
    alt["vorhanden"] = feld_wahr(alt, "vorhanden") || feld_wahr(neu, "vorhanden");
    if (!feld_text(neu, "profil").isEmpty() && feld_text(alt, "profil").isEmpty()) alt["profil"] = neu["profil"];

    static const basis::Json leer;
    const basis::Json& alt_preis = alt.contains("preis") ? alt["preis"] : leer;
    const basis::Json& neu_preis = neu.contains("preis") ? neu["preis"] : leer;
    const std::optional<double> a = _preis_betrag(alt_preis);
    const std::optional<double> n = _preis_betrag(neu_preis);
    const QString neu_nachweis = feld_text(neu, "nachweis");
    if (a && n && !_preise_vertraeglich(a, n)) {
        alt["preis"] = utf8(feld_text(alt, "preis") + QStringLiteral(" / ") + feld_text(neu, "preis"));
        alt["verfuegbar"] = false;
        alt["preiskonflikt"] = true;
        alt["nachweis"] = utf8(t("Preiswiderspruch zwischen gespeicherter und aktueller Prüfung"));
    } else if (!a && n) {
        alt["preis"] = neu_preis;
        alt["verfuegbar"] = neu.contains("verfuegbar") ? neu["verfuegbar"] : basis::Json(false);
    } else if (!neu_nachweis.isEmpty() && neu_nachweis != feld_text(alt, "nachweis")) {
        alt["nachweis"] = utf8(feld_text(alt, "nachweis") + QStringLiteral(" · ") + neu_nachweis);
    }
}

}  // namespace

basis::Json marktvergleich_kandidaten(const basis::Json& preisfunde, const QList<Eintrag>& produktfunde_ohne_preis,
                                      const QList<Eintrag>& gespeicherte_preisfunde,
                                      const QList<Eintrag>& gespeicherte_produktfunde) {
    std::vector<basis::Json> kandidaten;
    for (const Eintrag& e : gespeicherte_preisfunde)
        kandidaten.push_back(gespeichert(e, e.second, t("Bereits gespeichertes Marktprofil"), true));
    for (const Eintrag& e : gespeicherte_produktfunde)
        kandidaten.push_back(gespeichert(e, QString::fromUtf8(KEIN_PREIS), e.second, false));
    if (preisfunde.is_array()) {
        for (const basis::Json& satz : preisfunde)
            if (satz.is_object()) kandidaten.push_back(aus_marktliste(satz));
    }
    for (const Eintrag& e : produktfunde_ohne_preis) kandidaten.push_back(ohne_preis_aus_marktliste(e));

    basis::Json zusammen = basis::Json::array();
    std::unordered_map<std::string, size_t> nach_schluessel;  // key -> position in `zusammen`
    for (basis::Json& kandidat : kandidaten) {
        const QString schluessel = _marktname_schluessel(feld_text(kandidat, "markt"));
        const std::string s = utf8(schluessel);
        const auto it = schluessel.isEmpty() ? nach_schluessel.end() : nach_schluessel.find(s);
        if (it == nach_schluessel.end()) {
            if (!schluessel.isEmpty()) nach_schluessel.emplace(s, zusammen.size());
            zusammen.push_back(std::move(kandidat));
            continue;
        }
        zusammenfuehren(zusammen[it->second], kandidat);
    }
    return zusammen;
}

int marktcheck_preisfund_anzahl(const basis::Json& auto_treffer, const QList<Eintrag>& treffer) {
    const basis::Json kandidaten = marktvergleich_kandidaten(auto_treffer, {}, treffer, {});
    int anzahl = 0;
    for (const basis::Json& k : kandidaten)
        if (feld_wahr(k, "verfuegbar")) ++anzahl;
    return anzahl;
}

bool marktcheck_marktliste_noetig(bool auto_scan_gestartet, const basis::Json& rezept) {
    if (auto_scan_gestartet || !rezept.is_object()) return false;
    const auto it = rezept.find("schritte");
    return it != rezept.end() && it->is_array() && !it->empty();
}

}  // namespace marktpreis
