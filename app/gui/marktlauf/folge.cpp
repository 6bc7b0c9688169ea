// The run's outer loop: the next retailer, the search variant's address, both time budgets,
// closing a retailer once, the end, and cancelling.
#include "marktlauf/marktlauf.h"

#include "basis/anzeige.h"
#include "basis/url.h"
#include "basis/uhr.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "db/zeilen.h"
#include "haendler/katalog.h"
#include "haendler/suchadresse.h"
#include "sprache/sprache.h"

#include <algorithm>

namespace marktlauf {

using sprache::t;

// `_abschliessen` advances `index_` before the pause, so from then on this already names the next
// retailer, or is empty after the last one. Whoever needs the closing retailer's domain reads it
// before that.
QString Marktlauf::_aktuell() const { return index_ < domains_.size() ? domains_.at(index_) : QString(); }

void Marktlauf::_naechster() {
    if (abgebrochen_ || fertig_gesendet_) return;
    const int gesamt = int(domains_.size());
    if (index_ >= gesamt) {
        _beenden();
        return;
    }
    // Checked between retailers, after the end check, so a last retailer that overran reports
    // nothing as skipped. At index 7 of 10, three are skipped; they get no entry in `ergebnisse_`.
    if (gesamt_start_ && basis::monoton_ms() - *gesamt_start_ > GESAMT_BUDGET_MS) {
        _fortschritt(sprache::t_n("Zeitbudget erreicht – {n} Händler übersprungen.",
                                  "Zeitbudget erreicht – {n} Händler übersprungen.", std::max(0, gesamt - index_)));
        _beenden();
        return;
    }
    // A new retailer: nothing of the last one's pages, scripts or timers reaches it.
    stempel_.neu();
    // Still set from the last close; left so, `_abschliessen` would return at once and the run
    // would stop here.
    geschlossen_ = false;
    haendler_start_ = basis::monoton_ms();
    detailseiten_ = 0;
    shop_detailseiten_ = 0;
    // Otherwise a budget end before the first reading would close this retailer with the last
    // one's hits.
    gesammelt_.clear();
    rueckfall_treffer_.clear();
    maschine_erledigt_ = false;
    verify_laeuft_ = false;
    maschine_laeuft_ = false;
    laden_offen_ = false;

    const QString domain = _aktuell();
    _fortschritt(t("{shop} wird durchsucht … ({i} von {n})", {{u"shop", haendler::anzeigename(domain)},
                                                                {u"i", basis::ganz_anzeige(index_ + 1)},
                                                                {u"n", basis::ganz_anzeige(gesamt)}}));
    if (!_haendler_offen()) return;  // the handler cancelled
    if (_kein_suchweg()) return;
    such_index_ = 0;
    geoeffnet_.clear();
    _shop_variante_laden();
}

// Without a usable search address the retailer goes to the web searches, or closes.
bool Marktlauf::_kein_suchweg(QString* adresse) {
    // A missing row and a row with an empty address are treated alike. On true the retailer has
    // already been handed on, so the caller must only return.
    const std::optional<db::Zeile> vorlage = db_.suchvorlage_holen(_aktuell());
    const QString such_url = vorlage ? db::text_oder(*vorlage, "such_url") : QString();
    if (adresse) *adresse = such_url;
    if (!such_url.isEmpty()) return false;
    if (ueber_suchmaschine_)
        _maschine_starten(QStringLiteral("keine_suche"), 0);
    else
        _abschliessen({}, t_grund(QStringLiteral("keine_suche")), QStringLiteral("keine_suche"));
    return true;
}

void Marktlauf::_shop_variante_laden() {
    QString adresse;
    if (_kein_suchweg(&adresse)) return;
    // The variant is form-encoded before it is filled in, so a space or an ampersand in it cannot
    // break up the query.
    adresse = haendler::platzhalter_fuellen(adresse, basis::form_kodieren(suchvarianten_.at(such_index_)));
    if (such_index_ > 0) {
        _fortschritt(t("{shop}: weitere Suchvariante wird versucht …", {{u"shop", haendler::anzeigename(_aktuell())}}));
        if (!_haendler_offen()) return;
    }
    // Each variant gets its own two repeated readings, its own postcode attempt and its own reload
    // past a service worker.
    nachfassen_ = 0;
    plz_versucht_ = false;
    am_dienst_vorbei_ = false;
    dienst_neuladen_ = false;
    // `index_` stays the same across variants, so with the old mark `_geladen` would take the new
    // variant's page for one already read and drop it.
    gelesen_fuer_ = -1;
    maschine_laeuft_ = false;
    verify_laeuft_ = false;
    // Makes `_seite_jetzt_laden` create a fresh page if the present one has been used.
    neue_suche_ = true;
    _seite_laden(adresse, SUCHSEITE_TIMEOUT_MS);
}

// Waiting for a load slot moves `haendler_start_` forward. Started at 10000, waited 2000, now
// 15000: 3000 ms are used. The result turns negative once the budget is overspent.
double Marktlauf::_rest_haendler_ms() const {
    return double(HAENDLER_BUDGET_MS) - double(basis::monoton_ms() - haendler_start_);
}

// Hits found so far are kept, not thrown away. The reason goes along even when there are some,
// unlike the close in `_auswerten`, which gives one only for an empty list.
void Marktlauf::_haendlerbudget_erreicht() {
    timeout_.stop();
    verify_laeuft_ = false;
    maschine_laeuft_ = false;
    Trefferliste liste = gesammelt_;
    _preis_status_setzen(liste);
    if (nur_bestaetigt_ && !eigenschaften_.isEmpty()) liste = nur_bestaetigte(liste);
    budget_sortieren(liste);
    _abschliessen(std::move(liste), t_grund(QStringLiteral("haendler_zeitbudget")),
                  QStringLiteral("haendler_zeitbudget"));
}

void Marktlauf::_abschliessen(Trefferliste treffer, const QString& grund, const QString& zustand) {
    // Every retailer closes once, whichever late report tries again.
    if (geschlossen_ || index_ >= domains_.size()) return;
    geschlossen_ = true;
    wartetakt_.stop();
    timeout_.stop();
    verify_laeuft_ = false;
    maschine_laeuft_ = false;
    laden_offen_ = false;
    // Steps still pending from this retailer lose their validity before the pause starts.
    stempel_.neu();

    const QString domain = _aktuell();
    const std::optional<db::Zeile> vorlage = db_.suchvorlage_holen(domain);
    const bool gross_eintrag = vorlage && db::ganz_oder(*vorlage, "gross", 0) != 0;
    ergebnisse_.push_back(shopergebnis(domain, treffer, grund, zustand, gross_eintrag));
    // A copy of its own, so what the slots receive does not hang on an element of the vector.
    const Shopergebnis ergebnis = ergebnisse_.back();
    basis::geschuetzt("Marktlauf.shop_fertig", [&] { emit shop_fertig(ergebnis); });
    // Raised after the result is stored and before the progress text, which thus counts this
    // retailer: index 2 becomes "3 von 10".
    ++index_;
    const int gesamt = int(domains_.size());
    _fortschritt(t("{i} von {n} Händlern geprüft", {{u"i", basis::ganz_anzeige(index_)}, {u"n", basis::ganz_anzeige(gesamt)}}));
    // The last retailer takes this way too; `_naechster` then finds no further one and ends the
    // run. If a slot cancelled meanwhile, it returns at once.
    _spaeter(pause_ms_, "Marktlauf._naechster", [this] { _naechster(); });
}

void Marktlauf::_beenden() {
    if (fertig_gesendet_) return;
    // Set before the signal, so a slot that calls `abbrechen` from within `fertig` does not cause
    // a second one.
    fertig_gesendet_ = true;
    const Zusammenfassung z = zusammenfassung(begriff_, ergebnisse_, abgebrochen_);
    basis::geschuetzt("Marktlauf.fertig", [&] { emit fertig(z); });
}

void Marktlauf::abbrechen() {
    // After the end a cancel changes nothing: `fertig` came once.
    if (fertig_gesendet_) return;
    // Must precede `_beenden`, which passes it into the summary. The retailer under way is not
    // closed and so has no result there.
    abgebrochen_ = true;
    stempel_.neu();
    timeout_.stop();
    wartetakt_.stop();
    // A load report caused by the stop below is then ignored by `_lade_ende`.
    laden_offen_ = false;
    if (seite_) seite_->triggerAction(QWebEnginePage::Stop);
    _beenden();
}

}  // namespace marktlauf
