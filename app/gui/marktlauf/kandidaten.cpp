// The web-search fallback's second half: the candidate product pages one at a time, each
// judged and turned into a hit, and the retailer's close when the engines found nothing.
#include "marktlauf/marktlauf.h"

#include "haendler/katalog.h"
#include "sprache/sprache.h"
#include "webjs/picker.h"
#include "webjs/preisstellen.h"

namespace marktlauf {

using sprache::t;

void Marktlauf::_maschine_naechste_seite() {
    if (!_haendler_offen() || !maschine_laeuft_) return;
    if (maschine_offen_.isEmpty() || detailseiten_ >= MAX_PRODUKTSEITEN ||
        maschine_detail_gestartet_ >= maschine_detail_quota_) {
        ++maschine_pos_;
        _maschine_naechste_engine();
        return;
    }
    const websuche::Treffer kandidat = maschine_offen_.takeFirst();
    if (geoeffnet_.contains(kandidat.url)) {
        _spaeter(0, "Marktlauf._maschine_naechste_seite", [this] { _maschine_naechste_seite(); });
        return;
    }
    maschine_aktuell_ = kandidat;
    maschine_schritt_ = QStringLiteral("seite");
    _fortschritt(haendler::anzeigename(_aktuell()) + QStringLiteral(": ") + t("Produktseite wird gelesen …"));
    if (!_haendler_offen()) return;
    if (!_seite_laden(kandidat.url, DETAIL_TIMEOUT_MS)) return;
    geoeffnet_.insert(kandidat.url);
    ++detailseiten_;
    ++maschine_detail_gestartet_;
}

void Marktlauf::_maschine_seite_lesen() {
    if (!_haendler_offen()) return;
    _skript_ohne_antwort(webjs::PICKER_JS);
    _skript(webjs::erkennen_js(), DETAIL_TIMEOUT_MS, "Marktlauf._maschine_seite_da",
            [this](const QVariant& v) { _maschine_seite_da(v); });
}

void Marktlauf::_maschine_seite_da(const QVariant& rohdaten) {
    if (!_haendler_offen() || !maschine_laeuft_) return;
    // A page that gave no readable answer shows nothing: it is rejected, not judged by the
    // engine's title alone.
    const std::optional<basis::Json> erkannt = webjs::erkennung_pruefen(rohdaten, webjs::erkennen_anfragen());
    // Judged by where the page ended, not by the address the engine listed.
    const std::optional<basis::Json> neu =
        erkannt ? kandidat_beurteilen(*erkannt, maschine_aktuell_, id_, eigenschaften_, begriff_, _aktuell(),
                                      _endadresse())
                : std::nullopt;
    if (neu) {
        maschine_treffer_.push_back(treffer(*neu));
        gesammelt_ = maschine_treffer_;
        // Enough: the next step hands over and the fallback ends.
        if (_genug_treffer(maschine_treffer_, !eigenschaften_.isEmpty(), nur_bestaetigt_)) maschine_offen_.clear();
    }
    _spaeter(300, "Marktlauf._maschine_naechste_seite", [this] { _maschine_naechste_seite(); });
}

void Marktlauf::_maschine_aufgeben() {
    ++maschine_pos_;
    _maschine_naechste_engine();
}

void Marktlauf::_maschine_wirklich_aufgeben() {
    maschine_laeuft_ = false;
    maschine_erledigt_ = true;
    Trefferliste hits = _mit_rueckfall({}, rueckfall_treffer_);
    if (nur_bestaetigt_ && !eigenschaften_.isEmpty()) hits = nur_bestaetigte(hits);
    if (!hits.empty()) {
        gesammelt_ = hits;
        _abschliessen(std::move(hits), QString(), QStringLiteral("ok"));
        return;
    }
    _abschliessen({}, aufgabe_grund(urzustand_, urverworfen_), urzustand_);
}

}  // namespace marktlauf
