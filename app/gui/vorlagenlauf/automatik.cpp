// Automatic price finding: the page recogniser is asked where price, name and number stand,
// block pages end the run, slow pages are asked again in discovery runs, and the answer goes
// to discovery or to the adjustment of the best stored variant.
#include "vorlagenlauf/vorlagenlauf.h"
#include "vorlagenlauf/entdeckung.h"
#include "vorlagenlauf/intern.h"

#include "basis/fehler.h"
#include "browser/seite.h"
#include "browser/stempel.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "kontoschutz/kontoschutz.h"
#include "sprache/sprache.h"
#include "webjs/preisstellen.h"

namespace vorlagenlauf {

using namespace intern;
using basis::Json;

void Vorlagenlauf::_automatisch_suchen() {
    if (!_aktiv() || _auto_laeuft || !seite) return;
    if (!_auto_versucht) ++_freie_suchen;
    _auto_laeuft = true;
    _auto_versucht = true;
    const QString nummer = zeile_text(_aktuell(), "eigene_nummer");
    emit fortschritt(index, int(artikel.size()),
                     entdecken ? sprache::t("{nummer}: Seitenaufbau und Produktfelder werden automatisch erkannt …",
                                            {{u"nummer", nummer}})
                               : sprache::t("{nummer}: Vorlage abweichend – Preis wird automatisch gesucht …",
                                            {{u"nummer", nummer}}));
    if (!_aktiv() || !seite) {
        _auto_laeuft = false;
        return;
    }
    // A page that never answers must not hold the run.
    _timeout->start(timeout_ms, marke_);
    browser::skript_gestempelt(
        seite, this, stempel_, marke_, _erkennen_skript,
        [this](const QVariant& roh) { _schritt("Vorlagenlauf._automatisch_gelesen", [&] { _automatisch_gelesen(roh); }); },
        "Vorlagenlauf._automatisch_gelesen");
}

void Vorlagenlauf::_automatisch_wiederholen(quint64 marke) {
    if (!stempel_.gilt(marke) || !_aktiv()) return;
    _automatisch_suchen();
}

void Vorlagenlauf::_automatisch_gelesen(const QVariant& rohdaten) {
    _auto_laeuft = false;
    if (!_aktiv()) return;
    _timeout->stop();
    // What the page returned is untrusted: checked for types, sizes and the requested kinds;
    // anything that is no answer object counts as the empty answer.
    static const Json anfragen = webjs::erkennen_anfragen();
    const std::optional<Json> geprueft = webjs::erkennung_pruefen(rohdaten, anfragen);
    const Json ergebnis = geprueft ? *geprueft : Json::object();
    const Json& d = glied(ergebnis, "daten");
    const Json daten = d.is_object() ? d : Json::object();
    const Json& sp = glied(ergebnis, "sperre");
    const Json sperre = sp.is_object() ? sp : Json::object();

    if (!text_von(sperre, "art").isEmpty()) {
        const db::Zeile& art = _aktuell();
        const QString grund = sperrtext(sperre, db::Datenbank::profil_von(art));
        // Only the access check pauses the retailer; login and market concern the profile.
        if (text_von(sperre, "art") == QLatin1String("zugriff"))
            kontoschutz::instanz().sperre_melden(zeile_text(art, "url"), grund);
        blockiergrund = grund;
        _abschliessen(QString(), grund, false, false, false);
        return;
    }

    const Json seitenkarte = seitenfunde(ergebnis);
    if (entdecken) {
        const Json& z = glied(ergebnis, "zustand");
        const bool zustand = z.is_object() && !text_von(z, "art").isEmpty();
        if (!preis_gueltig(daten, seitenkarte) && !zustand && _auto_runde < 3) {
            ++_auto_runde;
            if (seite) browser::skript_gestempelt(seite, this, stempel_, marke_, ERKENNEN_SCROLL_JS(), {}, "Vorlagenlauf.scrollen");
            const quint64 marke = marke_;
            browser::einmal_gestempelt(
                wiederholung_ms(_auto_runde), this, stempel_, marke,
                [this, marke] {
                    _schritt("Vorlagenlauf._automatisch_suchen", [&] { _automatisch_wiederholen(marke); });
                },
                "Vorlagenlauf._automatisch_suchen");
            return;
        }
        _ergebnis_anwenden([&] { return _entdeckung_auswerten(ergebnis, seitenkarte, daten); });
        return;
    }
    _ergebnis_anwenden([&] { return _kandidaten_anpassen(ergebnis, seitenkarte, daten); });
}

void Vorlagenlauf::_ergebnis_anwenden(const std::function<Abschluss()>& ausgang) {
    // The run state an outcome may change; restored when its writes fail, so that the run
    // names nothing the store does not hold.
    const Json varianten_vorher = varianten;
    const auto belege = _layoutbelege;
    const auto eigene = _eigene_layoutwege;
    const QStringList neue = _neue_vorlagen;
    const auto lernbelege = _lernbelege;
    const auto gelernt = _dauerhaft_gelernt;
    const auto sitzungswege = _sitzungswege;
    const auto optimiert = _optimierte_vorlagen;
    korrekturen_.clear();
    Abschluss a;
    QString fehler;
    try {
        db::Arbeitseinheit einheit(db.con);
        a = ausgang();
        einheit.abschliessen();
    } catch (const std::exception& e) {
        fehler = basis::fehlertext(e);
        if (fehler.isEmpty()) fehler = QStringLiteral("Fehler beim Speichern");
    }
    if (!fehler.isEmpty()) {
        varianten = varianten_vorher;
        _layoutbelege = belege;
        _eigene_layoutwege = eigene;
        _neue_vorlagen = neue;
        _lernbelege = lernbelege;
        _dauerhaft_gelernt = gelernt;
        _sitzungswege = sitzungswege;
        _optimierte_vorlagen = optimiert;
        korrekturen_.clear();
        basis::fehler_melden(QStringLiteral("Vorlagenlauf._automatisch_gelesen"), fehler);
        _abschliessen(QString(), fehler);
        return;
    }
    // Earlier articles of a layout learnt now: their results name the new variant.
    auto korrekturen = std::move(korrekturen_);
    korrekturen_.clear();
    const quint64 marke = marke_;
    for (auto& [stelle, satz] : korrekturen) {
        if (stelle >= ergebnisse.size()) continue;
        ergebnisse[stelle] = satz;
        Json kopie = satz;
        kopie["korrektur"] = true;
        emit artikel_fertig(kopie);
        if (!_aktiv() || marke != marke_) return;  // a handler stopped the run
    }
    _abschliessen(a.variante, a.grund, a.vollstaendig, a.automatisch, true, a.preis_fehlt, a.gelernt, a.vorgemerkt);
}

Vorlagenlauf::Abschluss Vorlagenlauf::_kandidaten_anpassen(const Json& ergebnis, const Json& seitenkarte,
                                                           const Json& daten) {
    // Adopting another product's page would tie the article to that product's price; the
    // variants' own readings already count the contradiction against them.
    if (seite_fremd(daten, seitenkarte, _formbasis)) {
        Abschluss a;
        a.grund = fremde_seite_grund();
        return a;
    }
    const Erkennungslage lage = erkennungslage(daten, seitenkarte, varianten, _bestes);
    const Json kandidaten = kandidaten_bewerten(varianten, _bestes, _treffer, daten, seitenkarte, lage);
    if (kandidaten.empty()) {
        if (auto a = _layout_ohne_preis_zuordnen(ergebnis, seitenkarte, daten)) return *a;
        Abschluss a;
        a.grund = laufgrund::OHNE_ERFOLG.toString();
        return a;
    }
    const Json beste = kandidaten.front();
    const int nummer = glied(beste, "nummer").get<int>();
    const Json variante = varianten[std::size_t(nummer)];
    const qint64 artikel_id = zeile_id(_aktuell());
    QStringList lernmeldungen;
    const auto [neuer_name, layoutmeldung] = _neues_layout_lernen(variante, beste, seitenkarte);
    if (!layoutmeldung.isEmpty()) lernmeldungen << layoutmeldung;
    const QString variantenname = neuer_name.isEmpty() ? text_von(variante, "name") : neuer_name;
    const Json& felder = glied(beste, "felder");
    const Json& funde = glied(beste, "funde");
    if (felder.is_array() && funde.is_array()) {
        for (std::size_t i = 0; i < felder.size() && i < funde.size(); ++i) {
            const Json& fund = funde[i];
            if (fund.is_null()) continue;
            if (wahr_von(felder[i], "ist_preis") && !zahl(fund)) continue;
            const QString meldung = _lernweg_bestaetigen(feldart(felder[i]), fund, variantenname);
            if (!meldung.isEmpty() && !lernmeldungen.contains(meldung)) lernmeldungen << meldung;
        }
    }
    db.felder_ersetzen(artikel_id, felder);
    db.artikel_variante_merken(artikel_id, variantenname);
    if (neuer_name.isEmpty()) {
        const QString exakt = _aus_exaktem_treffer_lernen(variante, nummer);
        if (!exakt.isEmpty() && !lernmeldungen.contains(exakt)) lernmeldungen << exakt;
    }
    Abschluss a;
    a.variante = variantenname;
    a.grund = anpassungsgrund(beste, variantenname, lernmeldungen);
    a.vollstaendig = wahr_von(beste, "vollstaendig");
    a.automatisch = true;
    a.gelernt = !lernmeldungen.isEmpty();
    return a;
}

}  // namespace vorlagenlauf
