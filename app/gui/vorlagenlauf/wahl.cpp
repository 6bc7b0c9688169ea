// Variant choice: the best usable variant is assigned and its fields stored, or the article
// goes to automatic price finding, or it is closed without a variant.
#include "vorlagenlauf/vorlagenlauf.h"
#include "basis/anzeige.h"
#include "vorlagenlauf/intern.h"

#include "db/datenbank.h"
#include "db/verbindung.h"

#include <algorithm>
#include <tuple>

namespace vorlagenlauf {

using namespace intern;
using basis::Json;

namespace {

int zahl_von(const Json& satz, std::string_view schluessel) {
    const Json& w = glied(satz, schluessel);
    return w.is_number_integer() ? w.get<int>() : 0;
}

auto sortierschluessel(const Json& b) {
    return std::make_tuple(zahl_von(b, "punkte"), wahr_von(b, "vollstaendig"), zahl_von(b, "identitaet"),
                           zahl_von(b, "form"), zahl_von(b, "felder"));
}

}  // namespace

Wahl waehlen(const Json& bewertung, bool entdecken, bool auto_versucht) {
    Wahl wahl;
    std::vector<const Json*> brauchbar;
    if (bewertung.is_array()) {
        for (const Json& b : bewertung) {
            if (zahl_von(b, "gelesen") > 0 && wahr_von(b, "preis_ok") && zahl_von(b, "identitaetskonflikte") == 0)
                brauchbar.push_back(&b);
        }
    }
    if (brauchbar.empty()) {
        wahl.ausgang = auto_versucht ? Wahl::ohne : Wahl::automatisch;
        return wahl;
    }
    std::stable_sort(brauchbar.begin(), brauchbar.end(),
                     [](const Json* a, const Json* b) { return sortierschluessel(*a) > sortierschluessel(*b); });
    const Json& beste = *brauchbar.front();
    if (entdecken && !auto_versucht) {
        const Json* zweite = brauchbar.size() > 1 ? brauchbar[1] : nullptr;
        const bool knapp = zweite && zahl_von(*zweite, "punkte") == zahl_von(beste, "punkte") &&
                           zahl_von(*zweite, "identitaet") == zahl_von(beste, "identitaet") &&
                           zahl_von(*zweite, "form") == zahl_von(beste, "form");
        const int identitaet = zahl_von(beste, "identitaet");
        const bool sicher = zahl_von(beste, "preise") > 0 && identitaet >= 1 &&
                            (wahr_von(beste, "vollstaendig") || identitaet >= 2) && !knapp;
        if (!sicher) {
            wahl.ausgang = Wahl::automatisch;
            return wahl;
        }
        wahl.bekannt = true;
    }
    wahl.ausgang = Wahl::zuweisen;
    wahl.beste = beste;
    return wahl;
}

QString zuweisungsgrund(const Json& beste) {
    if (wahr_von(beste, "vollstaendig"))
        return grund_text(laufgrund::ALLE_FELDER, {{u"felder", vorlagen::grund_zahl(zahl_von(beste, "felder"))}});
    QStringList offen;
    const Json& fehlend = glied(beste, "fehlend");
    if (fehlend.is_array()) {
        for (const Json& f : fehlend) {
            if (offen.size() == 3) break;
            offen << (f.is_string() ? q(f.get<std::string>()) : QString());
        }
    }
    return grund_text(laufgrund::FELDER_OFFEN, {{u"gelesen", vorlagen::grund_zahl(zahl_von(beste, "gelesen"))},
                                            {u"felder", vorlagen::grund_zahl(zahl_von(beste, "felder"))},
                                            {u"offen", offen.join(QStringLiteral(", "))}});
}

void Vorlagenlauf::_entscheiden(const Json& bewertung) {
    const Wahl wahl = waehlen(bewertung, entdecken, _auto_versucht);
    if (wahl.ausgang == Wahl::automatisch) {
        _automatisch_suchen();
        return;
    }
    if (wahl.ausgang == Wahl::ohne) {
        _abschliessen(QString(), laufgrund::OHNE_ERFOLG.toString());
        return;
    }
    const Json& beste = wahl.beste;
    const int nummer = zahl_von(beste, "nummer");
    if (nummer < 0 || std::size_t(nummer) >= varianten.size()) {
        _abschliessen(QString(), laufgrund::OHNE_ERFOLG.toString());
        return;
    }
    const Json variante = varianten[std::size_t(nummer)];
    if (wahl.bekannt) ++_bekannte_treffer;
    const qint64 artikel_id = zeile_id(_aktuell());

    Json zugewiesen = Json::array();
    const Json& felder = glied(variante, "felder");
    if (felder.is_array()) {
        int f = 0;
        for (const Json& feld : felder) {
            Json kopie = feld;
            const auto it = _treffer.find(feldschluessel(nummer, f++));
            const Json treffer = it == _treffer.end() ? Json::object() : it->second;
            const QString hit_weg = text_von(treffer, "selektor");
            // A price found on another path than the stored one: the most stable path first.
            if (kopie.is_object() && wahr_von(feld, "ist_preis") && zahl(treffer) && !hit_weg.isEmpty() &&
                hit_weg != text_von(feld, "selektor")) {
                const QStringList wege = ausweichwege(kopie, treffer);
                if (!wege.isEmpty()) {
                    kopie["selektor"] = s(wege.first());
                    kopie["selektor_alt"] = basis::json_liste(wege.mid(1));
                }
            }
            zugewiesen.push_back(std::move(kopie));
        }
    }
    const QString name = text_von(variante, "name");
    {
        // The fields and the template binding belong together: both are written, or neither.
        db::Arbeitseinheit einheit(db.con);
        db.felder_ersetzen(artikel_id, zugewiesen);
        db.artikel_variante_merken(artikel_id, name);
        einheit.abschliessen();
    }
    const QString lernmeldung = _aus_exaktem_treffer_lernen(variante, nummer);
    const QString grund =
        vorlagen::grund_mit_gelerntem(zuweisungsgrund(beste), lernmeldung.isEmpty() ? QStringList{} : QStringList{lernmeldung});
    // A variant that read no price is assigned as a layout without a price, so that the
    // report and the problem list show the article as still needing a price.
    const bool ohne_preis = zahl_von(beste, "preise") == 0;
    _abschliessen(name, grund, wahr_von(beste, "vollstaendig"), false, true, ohne_preis, !lernmeldung.isEmpty());
}

}  // namespace vorlagenlauf
