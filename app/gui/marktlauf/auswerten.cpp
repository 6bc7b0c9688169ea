// Evaluating one raw hit list of the current retailer: completing, filtering, scoring or
// ordering, rating wanted properties, dropping rejected hits, and handing the retailer on to
// verification, the next search variant, the web searches, or its close.
#include "marktlauf/marktlauf.h"

#include "db/datenbank.h"
#include "matcher/passung.h"
#include "matcher/trefferlisten.h"

namespace marktlauf {

// Entries that are not objects fall out here without counting as discarded. Anything but an array
// becomes an empty list, which still runs through the evaluation below, so the retailer moves on
// instead of standing still.
void Marktlauf::_auswerten(const basis::Json& liste, const QString& zustand, int verworfen) {
    Trefferliste treffer_liste;
    if (liste.is_array())
        for (const basis::Json& e : liste)
            if (e.is_object()) treffer_liste.push_back(treffer(e));
    _auswerten(treffer_liste, zustand, verworfen);
}

void Marktlauf::_auswerten(const Trefferliste& liste, const QString& zustand, int verworfen) {
    const QString domain = _aktuell();

    Trefferliste vollstaendig;
    for (const Treffer& t : liste) {
        if (!t || !t->is_object()) continue;
        // A hit that points off the retailer would later become that retailer's source.
        if (!auf_haendler(*t, domain)) continue;
        vervollstaendigen(*t, domain);
        vollstaendig.push_back(t);
    }

    // Hits off the retailer are already gone and do not count. With 3 reported by the reading, 10
    // completed and 6 kept, `verworfen` becomes 3 + 10 - 6 = 7.
    const int vorher = int(vollstaendig.size());
    Trefferliste treffer_liste;
    for (const Treffer& t : vollstaendig) {
        const QString marke = feld(*t, "marke");
        if (!_passt_identitaet(id_, {feld(*t, "titel"), feld(*t, "rohtext"), marke}, marke)) continue;
        if (_ist_kein_produkt(*t)) continue;
        treffer_liste.push_back(t);
    }
    verworfen += vorher - int(treffer_liste.size());

    if (mit_artikel_ && !treffer_liste.empty()) {
        basis::Json roh = basis::Json::array();
        for (const Treffer& t : treffer_liste) roh.push_back(*t);
        const basis::Json bewertet = matcher::treffer_bewerten(artikel_, roh);
        treffer_liste.clear();
        for (const basis::Json& b : bewertet) treffer_liste.push_back(treffer(b));
        // Decisions belong to the article number and this retailer and are looked up by the hit's
        // address. A hit without a stored one gets an empty text and stays.
        const QMap<QString, QString> entscheidungen = db_.match_entscheidungen(feld(artikel_, "eigene_nummer"), domain);
        for (const Treffer& t : treffer_liste)
            (*t)["entscheidung"] = entscheidungen.value(feld(*t, "url")).toStdString();
    } else {
        preis_sortieren(treffer_liste);
    }

    const std::optional<QString> fit_begriff = mit_artikel_ ? std::nullopt : std::optional<QString>(begriff_);
    if (!eigenschaften_.isEmpty() || nur_bestaetigt_) {
        for (const Treffer& t : treffer_liste) eigenschaften_bewerten(*t, eigenschaften_, fit_begriff);
    } else if (!mit_artikel_) {
        for (const Treffer& t : treffer_liste)
            (*t)["passgenauigkeit"] = matcher::passgenauigkeit_text(begriff_, feld(*t, "titel"), feld(*t, "rohtext"));
    }

    // Has to follow the lookup of the decisions. These hits are not added to `verworfen`, but a
    // list they leave empty counts as empty for every step below.
    std::erase_if(treffer_liste, [](const Treffer& t) { return feld(*t, "entscheidung") == u"abgelehnt"; });

    const bool ist_shop = zustand != u"ok_suchmaschine";
    // Kept before any further page is opened: if the retailer's budget runs out later,
    // `_haendlerbudget_erreicht` closes with this list.
    gesammelt_ = treffer_liste;
    const bool weitere_variante = such_index_ + 1 < suchvarianten_.size();
    if (ist_shop && !eigenschaften_.isEmpty() && !treffer_liste.empty()) {
        _shop_treffer_verifizieren(treffer_liste);
        return;
    }
    // With three variants, indexes 0 and 1 move on to the next search; at index 2 the empty list
    // goes on to the steps below.
    if (ist_shop && treffer_liste.empty() && weitere_variante) {
        ++such_index_;
        _shop_variante_laden();
        return;
    }

    if (ist_shop)
        _preis_status_setzen(treffer_liste);
    else
        treffer_liste = _mit_rueckfall(treffer_liste, rueckfall_treffer_);
    // A shop list with wanted properties has left for verification unless it was empty, so this
    // filter only takes effect on the engines' hits.
    if (nur_bestaetigt_ && !eigenschaften_.isEmpty()) treffer_liste = nur_bestaetigte(treffer_liste);

    // `maschine_erledigt_` keeps a retailer whose web searches came back empty from starting them
    // again.
    if (treffer_liste.empty() && ist_shop && ueber_suchmaschine_ && !maschine_laeuft_ && !maschine_erledigt_) {
        _maschine_starten(zustand, verworfen);
        return;
    }
    const QString grund = treffer_liste.empty() ? t_grund(zustand) + verworfen_hinweis(verworfen) : QString();
    _abschliessen(std::move(treffer_liste), grund, zustand);
}

}  // namespace marktlauf
