// The web-search fallback's first half: the engine plan, each engine's result list read and
// filtered to the retailer's fitting product pages, and the fallback's end.
#include "marktlauf/marktlauf.h"

#include "haendler/katalog.h"
#include "sprache/sprache.h"
#include "websuche/websuche.h"

namespace marktlauf {

using sprache::t;

// Keeps the outcome of the shop's own search, its state and its count of dropped entries, so that
// a fallback that finds nothing can still report why the shop itself gave no hits.
void Marktlauf::_maschine_starten(const QString& urzustand, int verworfen) {
    urzustand_ = urzustand;
    urverworfen_ = verworfen;
    maschine_treffer_.clear();
    maschine_plan_ = maschinen_plan(maschinen_liste_, suchvarianten_, begriff_, !eigenschaften_.isEmpty());
    maschine_pos_ = 0;
    _maschine_naechste_engine();
}

// Runs once per plan position and ends the fallback at enough hits, at the page limit or after the
// last position. The position moves on here only when no address can be built.
void Marktlauf::_maschine_naechste_engine() {
    if (!_haendler_offen()) return;
    if (_genug_treffer(maschine_treffer_, !eigenschaften_.isEmpty(), nur_bestaetigt_) ||
        detailseiten_ >= MAX_PRODUKTSEITEN || maschine_pos_ >= int(maschine_plan_.size())) {
        _maschine_abschluss();
        return;
    }
    const auto& [maschine, variante] = maschine_plan_.at(std::size_t(maschine_pos_));
    const QString domain = _aktuell();
    maschine_laeuft_ = true;
    maschine_offen_.clear();
    maschine_schritt_ = QStringLiteral("liste");
    // Worked out anew for this position, so pages that earlier engines left unused are shared
    // among the remaining ones.
    maschine_detail_quota_ = detail_quota(detailseiten_, int(maschine_plan_.size()), maschine_pos_);
    maschine_detail_gestartet_ = 0;
    _fortschritt(haendler::anzeigename(domain) + QStringLiteral(": ") +
                 t("über {maschine} nach „{begriff}“ suchen …", {{u"maschine", maschine}, {u"begriff", variante}}));
    // The progress signal is handled synchronously and its handler may cancel, so the retailer is
    // checked again before a load starts.
    if (!_haendler_offen()) return;
    const QString adresse = websuche::adresse_bauen(maschine, variante, domain);
    if (adresse.isEmpty()) {
        ++maschine_pos_;
        _maschine_naechste_engine();
        return;
    }
    _seite_laden(adresse, SUCHSEITE_TIMEOUT_MS);
}

void Marktlauf::_maschine_abschluss() {
    maschine_laeuft_ = false;
    // Set before the hits are evaluated: _verify_fertig starts the web searches only while this is
    // false, so they run at most once for the retailer.
    maschine_erledigt_ = true;
    if (!maschine_treffer_.empty()) {
        // _auswerten takes its list by reference; the copy keeps that list stable if the member
        // changes during the call.
        const Trefferliste kopie = maschine_treffer_;
        _auswerten(kopie, QStringLiteral("ok_suchmaschine"), urverworfen_);
        return;
    }
    _maschine_wirklich_aufgeben();
}

void Marktlauf::_maschine_weiter() {
    if (!_haendler_offen() || !maschine_laeuft_) return;
    if (maschine_schritt_ == u"liste")
        _maschine_liste_lesen();
    else
        _maschine_seite_lesen();
}

// A failed result list ends this engine, while a failed product page costs just that candidate and
// the next one is tried.
void Marktlauf::_maschine_weiter_nach_fehler() {
    if (!_haendler_offen() || !maschine_laeuft_) return;
    if (maschine_schritt_ == u"liste")
        _maschine_aufgeben();
    else
        _maschine_naechste_seite();
}

void Marktlauf::_maschine_liste_lesen() {
    if (!_haendler_offen()) return;
    _skript(websuche::treffer_lesen_js(), SUCHSEITE_TIMEOUT_MS, "Marktlauf._maschine_liste_da",
            [this](const QVariant& v) { _maschine_liste_da(v); });
}

// Candidates are limited to this engine's quota here, and pages the retailer's run has already
// opened are left out.
void Marktlauf::_maschine_liste_da(const QVariant& rohdaten) {
    if (!_haendler_offen() || !maschine_laeuft_) return;
    const QList<websuche::Treffer> gefunden = websuche::treffer_auswerten(rohdaten, HOECHSTENS_TREFFER);
    maschine_offen_ = kandidaten_waehlen(gefunden, _aktuell(), id_.pflicht, begriff_, geoeffnet_, maschine_detail_quota_);
    if (maschine_offen_.isEmpty())
        _maschine_aufgeben();
    else
        _maschine_naechste_seite();
}

}  // namespace marktlauf
