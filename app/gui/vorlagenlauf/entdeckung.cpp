// Discovery on a page: the article's fields from the recogniser's findings, tied to a known
// layout, to a layout learnt from two articles, or, without a price, to the variant the
// page's identity and state point to. The callers write inside one unit of work.
#include "vorlagenlauf/vorlagenlauf.h"
#include "basis/anzeige.h"
#include "vorlagenlauf/entdeckung.h"
#include "vorlagenlauf/intern.h"

#include "db/datenbank.h"
#include "db/feldliste.h"

namespace vorlagenlauf {

using namespace intern;
using basis::Json;

namespace {

QString erkannt(const QString& name) {
    return grund_text(laufgrund::LAYOUT_ERKANNT, {{u"vorlage", name}});
}

// This record is kept as the origin of a layout being learnt and is stored with the variant, so it
// is taken while the first article of that layout is the current one.
Json artikelsatz(const db::Zeile& zeile) {
    Json satz = Json::object();
    satz["id"] = zeile_id(zeile);
    satz["eigene_nummer"] = s(zeile_text(zeile, "eigene_nummer"));
    satz["url"] = s(zeile_text(zeile, "url"));
    return satz;
}

}  // namespace

// The outcomes are tried in a fixed order: no price, no identity, a layout already stored, a
// layout to learn. The stored layouts are matched before learning so that a page of a known layout
// links to it instead of opening new evidence.
Vorlagenlauf::Abschluss Vorlagenlauf::_entdeckung_auswerten(const Json& ergebnis, const Json& seitenkarte,
                                                            const Json& daten) {
    Abschluss a;
    const Entdeckung e = entdeckte_felder(daten, seitenkarte, _formbasis);
    if (e.ausgang == Entdeckung::kein_preis) {
        // A refusal of the page as another product's also comes back as a value here. Only
        // nullopt, meaning no variant qualifies, leads to the plain reason that no price was
        // found.
        if (auto z = _layout_ohne_preis_zuordnen(ergebnis, seitenkarte, daten)) return *z;
        a.grund = laufgrund::KEIN_PREIS.toString();
        return a;
    }
    if (e.ausgang == Entdeckung::keine_identitaet) {
        a.grund = laufgrund::OHNE_KENNUNG.toString();
        return a;
    }
    const qint64 artikel_id = zeile_id(_aktuell());
    const int v = vorhandene_layoutvariante(e.felder, e.funde, seitenkarte, varianten);
    if (v >= 0) {
        const Json& variante = varianten[std::size_t(v)];
        const QString name = text_von(variante, "name");
        // The variant's fields that discovery did not find are kept, and the found ones replace
        // their counterparts. Only the article's own list is written; the stored variant stays as
        // it is.
        db.felder_ersetzen(artikel_id, felder_zusammenfuehren(glied(variante, "felder"), e.felder));
        db.artikel_variante_merken(artikel_id, name);
        a.variante = name;
        a.grund = erkannt(name);
        a.vollstaendig = true;
        a.automatisch = true;
        return a;
    }
    Json vorlaeufig = Json::object();
    vorlaeufig["name"] = "Automatisch";
    vorlaeufig["art"] = s(e.art);
    vorlaeufig["felder"] = e.felder;
    Json beste = Json::object();
    beste["felder"] = e.felder;
    beste["funde"] = e.funde;
    bool gemerkt = false;
    // An empty name means no layout is confirmed yet; gemerkt then tells whether this page was
    // counted as evidence or could not be used as a layout at all.
    const auto [name, meldung] = _neues_layout_lernen(vorlaeufig, beste, seitenkarte, &gemerkt);
    db.felder_ersetzen(artikel_id, e.felder);
    a.automatisch = true;
    if (!name.isEmpty()) {
        db.artikel_variante_merken(artikel_id, name);
        a.variante = name;
        // With a name but no message, the layout was learnt from earlier articles and this one
        // merely joins it. A message comes with the article that completes the learning, and it
        // alone sets gelernt.
        a.grund = meldung.isEmpty() ? erkannt(name) : meldung;
        a.vollstaendig = true;
        a.gelernt = !meldung.isEmpty();
        return a;
    }
    // This is the first article of its layout. It has its fields, but vollstaendig stays unset
    // until a second article confirms the layout and the stored result is corrected.
    if (gemerkt) {
        a.grund = laufgrund::VORGEMERKT.toString();
        a.vorgemerkt = true;
        return a;
    }
    // The page gives no layout to note (no element position of price and identity, such
    // as a price from the product data only): its fields are kept, nothing waits for a
    // second article.
    a.grund = laufgrund::OHNE_LAYOUT.toString();
    return a;
}

std::optional<Vorlagenlauf::Abschluss> Vorlagenlauf::_layout_ohne_preis_zuordnen(const Json& ergebnis,
                                                                                 const Json& seitenkarte,
                                                                                 const Json& daten) {
    // The identity fields would be redirected to another product's name and number, and the
    // article tied to that product's layout.
    if (seite_fremd(daten, seitenkarte, _formbasis)) {
        // Returning a value instead of nullopt keeps the caller from replacing this reason with
        // the one for a missing price. Nothing is written for the article.
        Abschluss a;
        a.grund = fremde_seite_grund();
        return a;
    }
    const Json& z = glied(ergebnis, "zustand");
    const Json zustand = z.is_object() ? z : Json::object();
    // The readings in _bestes are keyed by position of variant and field, so they fit only the
    // list varianten they were made with.
    const auto wahl =
        ohne_preis_waehlen(varianten, _bestes, zustand, seitenkarte, daten, _formbasis, _vorlage_name_aktuell());
    if (!wahl) return std::nullopt;
    const QString name = text_von(varianten[std::size_t(wahl->nummer)], "name");
    const qint64 artikel_id = zeile_id(_aktuell());
    db.felder_ersetzen(artikel_id, wahl->felder);
    db.artikel_variante_merken(artikel_id, name);
    Abschluss a;
    a.variante = name;
    a.grund = wahl->grund;
    a.automatisch = wahl->automatisch;
    a.preis_fehlt = true;
    return a;
}

// Evidence is gathered per layout key, and the variant is stored once two different articles share
// a key. Article 7 alone returns an empty name with gemerkt true, article 7 again changes nothing,
// and article 9 then brings the set to two and stores the variant. The pair holds the name and the
// message; both are empty while nothing is confirmed.
std::pair<QString, QString> Vorlagenlauf::_neues_layout_lernen(const Json& variante, const Json& beste,
                                                               const Json& seitenkarte, bool* gemerkt) {
    if (gemerkt) *gemerkt = false;
    const Json rollen = dom_rollensignaturen(seitenkarte);
    if (!layout_geeignet(rollen)) return {};
    const Json& bf = glied(beste, "felder");
    const Json& bu = glied(beste, "funde");
    const Json felder = bf.is_array() ? bf : Json::array();
    const Json funde = bu.is_array() ? bu : Json::array();
    if (vorhandene_layoutvariante(felder, funde, seitenkarte, varianten) >= 0) return {};

    const QString art = text_von(variante, "art");
    const Layoutschluessel schluessel = layoutschluessel(rollen, art);
    auto [it, neu] = _layoutbelege.try_emplace(schluessel);
    Layoutbeleg& beleg = it->second;
    // Kind and origin stay those of the first article, while the fields are overwritten by each
    // later one, so the variant is stored with the fields of the article that confirmed it.
    if (neu) {
        beleg.felder = felder;
        beleg.art = art.isEmpty() ? QStringLiteral("unbekannt") : art;
        beleg.herkunft = artikelsatz(_aktuell());
    }
    beleg.artikel.insert(zeile_id(_aktuell()));
    beleg.felder = felder;
    if (gemerkt) *gemerkt = true;
    if (beleg.artikel.size() < 2) return {};
    // The variant was stored for an earlier article. The caller only links this one, hence the
    // empty message.
    if (!beleg.name.isEmpty()) return {beleg.name, QString()};

    const QString name = auto_vorlagenname(varianten);
    db.variante_speichern(domain, name, beleg.felder, beleg.art, beleg.herkunft);
    // The list is read back so that varianten receives the record as the database returns it.
    // Appending at the end leaves the positions of the other variants, and the keys built from
    // them, unchanged.
    const Json gespeichert = db.varianten(domain);
    for (const Json& v : gespeichert) {
        if (text_von(v, "name") == name) {
            varianten.push_back(v);
            break;
        }
    }
    beleg.name = name;
    _neue_vorlagen << name;
    for (const qint64 id : beleg.artikel) db.artikel_variante_merken(id, name);
    // The learnt variant's own paths are no fall-backs to learn.
    for (const Json& feld : beleg.felder) {
        const QString k = feldart(feld);
        if (k.isEmpty()) continue;
        QStringList wege;
        wege << text_von(feld, "selektor") << db::wegliste(feld, "selektor_alt");
        for (const QString& w : wege) {
            if (!w.isEmpty()) _eigene_layoutwege.insert({name, k, w});
        }
    }
    // Every article of the layout is linked now, also one whose result named another
    // variant: all their results are corrected.
    for (std::size_t i = 0; i < ergebnisse.size(); ++i) {
        const Json& satz = ergebnisse[i];
        const Json& id = glied(satz, "artikel_id");
        if (!id.is_number_integer() || !beleg.artikel.count(id.get<qint64>())) continue;
        if (text_von(satz, "variante") == name) continue;
        Json neu_satz = satz;
        neu_satz["variante"] = s(name);
        neu_satz["vorgemerkt"] = false;
        neu_satz["gelernt"] = true;
        neu_satz["grund"] = s(grund_text(laufgrund::LAYOUT_BESTAETIGT, {{u"vorlage", name}}));
        // The finished result is not altered in place; its position and the changed copy are
        // queued as a correction.
        korrekturen_.emplace_back(i, std::move(neu_satz));
    }
    return {name, grund_text(laufgrund::LAYOUT_GELERNT,
                             {{u"n", vorlagen::grund_zahl(qint64(beleg.artikel.size()))}, {u"vorlage", name}})};
}

}  // namespace vorlagenlauf
