// Verifying wanted properties on the hits' product pages, one page at a time, within the page
// limits; then the hits are delivered, the next search variant is tried, or the web searches
// take over.
#include "marktlauf/marktlauf.h"

#include "basis/text.h"
#include "haendler/katalog.h"
#include "sprache/sprache.h"
#include "webjs/preisstellen.h"

namespace marktlauf {

using sprache::t;

// Splits the hits: those the list text already confirms count as checked without a page load, the
// others queue for their product page. Hits without an address stay in verify_alle_ but are not
// queued. The list must hold no null handles, as each one is dereferenced.
void Marktlauf::_shop_treffer_verifizieren(const Trefferliste& treffer_liste) {
    verify_alle_ = treffer_liste;
    verify_offen_.clear();
    for (const Treffer& t : treffer_liste) {
        if (gesetzt(*t, "eig_bestaetigt")) {
            (*t)["_geprueft"] = true;
            continue;
        }
        const QString url = feld(*t, "url");
        if (!url.isEmpty() && !geoeffnet_.contains(url)) verify_offen_.push_back(t);
    }
    verify_laeuft_ = true;
    _verify_naechste();
}

void Marktlauf::_verify_naechste() {
    if (!_haendler_offen() || !verify_laeuft_) return;
    const bool mit_eigenschaften = !eigenschaften_.isEmpty();
    // When properties are wanted and web searches may follow, the shop's hits get a limit of their
    // own, because detailseiten_ is also what the engines' quotas are reckoned from.
    const int shop_grenze =
        mit_eigenschaften && ueber_suchmaschine_ ? MAX_SHOP_PRODUKTSEITEN_MIT_SUCHFALLBACK : MAX_PRODUKTSEITEN;
    if (_genug_treffer(verify_alle_, mit_eigenschaften, nur_bestaetigt_) || verify_offen_.empty() ||
        detailseiten_ >= MAX_PRODUKTSEITEN || shop_detailseiten_ >= shop_grenze) {
        _verify_fertig();
        return;
    }
    verify_aktuell_ = verify_offen_.front();
    verify_offen_.erase(verify_offen_.begin());
    const QString url = feld(*verify_aktuell_, "url");
    // Two queued hits can share an address, so the second is met here after the first was opened.
    // The timer of 0 ms goes on from the event loop instead of nesting a call for each skipped
    // hit.
    if (url.isEmpty() || geoeffnet_.contains(url)) {
        _spaeter(0, "Marktlauf._verify_naechste", [this] { _verify_naechste(); });
        return;
    }
    _fortschritt(t("{shop}: Eigenschaft wird auf der Produktseite geprüft …",
                   {{u"shop", haendler::anzeigename(_aktuell())}}));
    if (!_haendler_offen()) return;
    // Address and counters are booked only once the load was accepted; a refused load uses up no
    // page of the limits.
    if (!_seite_laden(url, DETAIL_TIMEOUT_MS)) return;
    geoeffnet_.insert(url);
    ++detailseiten_;
    ++shop_detailseiten_;
}

void Marktlauf::_verify_seite_lesen() {
    if (!_haendler_offen() || !verify_laeuft_) return;
    _skript(webjs::erkennen_js(), DETAIL_TIMEOUT_MS, "Marktlauf._verify_seite_da",
            [this](const QVariant& v) { _verify_seite_da(v); });
}

void Marktlauf::_verify_seite_da(const QVariant& rohdaten) {
    if (!_haendler_offen() || !verify_laeuft_) return;
    if (verify_aktuell_ && !seite_beim_haendler(_endadresse(), _aktuell())) {
        // The hit's page moved on to another site: what it shows is not this retailer's, so
        // the hit is no hit of the retailer at all.
        std::erase(verify_alle_, verify_aktuell_);
        // Handles compare by the object they share, so this removes exactly this hit and leaves
        // another record with the same content in place.
        std::erase(gesammelt_, verify_aktuell_);
        verify_aktuell_.reset();
        _spaeter(200, "Marktlauf._verify_naechste", [this] { _verify_naechste(); });
        return;
    }
    const std::optional<basis::Json> erkannt = webjs::erkennung_pruefen(rohdaten, webjs::erkennen_anfragen());
    QString eigenschaftstext;
    if (erkannt) {
        const auto daten = erkannt->find("daten");
        if (daten != erkannt->end() && daten->is_object())
            eigenschaftstext = basis::trimmen(feld(*daten, "eigenschaftstext"));
    }
    // Without a current hit the rating lands on a record nobody holds.
    const Treffer hit = verify_aktuell_ ? verify_aktuell_ : treffer(basis::Json::object());
    // With an own article no term is passed, and the hit keeps the fit it already had.
    seite_bewerten(*hit, eigenschaftstext, eigenschaften_,
                   mit_artikel_ ? std::nullopt : std::optional<QString>(begriff_));
    _spaeter(200, "Marktlauf._verify_naechste", [this] { _verify_naechste(); });
}

// Tries the ways on in a fixed order: the next search variant, the web searches, then delivery.
// The first two are taken when no hit is confirmed, even if unconfirmed ones exist.
void Marktlauf::_verify_fertig() {
    verify_laeuft_ = false;
    Trefferliste hits = verify_alle_;
    const Trefferliste bestaetigte = nur_bestaetigte(hits);
    if (bestaetigte.empty() && such_index_ + 1 < suchvarianten_.size()) {
        ++such_index_;
        _shop_variante_laden();
        return;
    }
    if (bestaetigte.empty() && ueber_suchmaschine_ && !maschine_laeuft_ && !maschine_erledigt_) {
        rueckfall_treffer_.clear();
        // Unconfirmed hits are kept as a reserve for the end of the fallback; contradicted ones
        // are left out.
        for (const Treffer& h : hits)
            if (!gesetzt(*h, "eig_widerspruch")) rueckfall_treffer_.push_back(h);
        _maschine_starten(QStringLiteral("nichts_bestaetigt"), 0);
        return;
    }
    if (nur_bestaetigt_ && !eigenschaften_.isEmpty()) hits = bestaetigte;
    _preis_status_setzen(hits);
    pruef_sortieren(hits);
    gesammelt_ = hits;
    if (hits.empty() && ueber_suchmaschine_ && !maschine_laeuft_ && !maschine_erledigt_) {
        _maschine_starten(QStringLiteral("nichts_passendes"), 0);
        return;
    }
    // An empty list still closes with the state "ok", since the shop was read properly; the reason
    // text alone says that nothing fitted.
    const QString grund = hits.empty() ? t_grund(QStringLiteral("nichts_passendes")) : QString();
    _abschliessen(std::move(hits), grund, QStringLiteral("ok"));
}

}  // namespace marktlauf
