// The periodic checks of the documents on the document service: notices, shop rules with the
// VAT rates, terms and remote configuration. Each is due by its stamp in the settings, runs
// as one job at a time on the global pool, and its handler writes the stamp: the interval
// runs from the end of the last counted fetch.
#include "serverdienste/serverdienste.h"

#include "agb/agb.h"
#include "auftraege/auftraege.h"
#include "auftraege/platz.h"
#include "basis/fehler.h"
#include "basis/stempel.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "db/nachholen.h"
#include "konfig/konfig.h"
#include "shopregelpruefung/shopregelpruefung.h"

namespace serverdienste {

namespace {

const QString MITTEILUNGEN_STEMPEL = QStringLiteral("mitteilungen_letzte_pruefung");
const QString AGB_STEMPEL = QStringLiteral("agb_letzte_pruefung");
const QString KONFIG_STEMPEL = QStringLiteral("konfig_letzte_pruefung");

}  // namespace

void Serverdienste::_mitteilungen_pruefen(bool erzwingen) {
    if (!datenbank_offen()) return;
    if (!erzwingen && !basis::stempel_faellig(db_->einstellung(MITTEILUNGEN_STEMPEL), MITTEILUNGEN_INTERVALL_S)) return;
    auftraege::im_platz_starten<auftraege::MitteilungsAuftrag>(
        _mitteilungsauftrag, this, &auftraege::MitteilungsSignale::fertig,
        basis::geschuetzt_als("Mitteilungen anzeigen", [this](bool erfolg, const QVariant& eintraege, const QString& fehler) {
            _mitteilungen_fertig(erfolg, eintraege, fehler);
        }));
}

void Serverdienste::_shopregeln_pruefen() {
    if (shopregeln_) shopregeln_->pruefen();
}

bool Serverdienste::shopregeln_laufen() const { return shopregeln_ && shopregeln_->laeuft(); }

void Serverdienste::_agb_pruefen() {
    if (!datenbank_offen() || !basis::stempel_faellig(db_->einstellung(AGB_STEMPEL), AGB_INTERVALL_S)) return;
    auftraege::im_platz_starten<auftraege::AGBAuftrag>(
        _agb_auftrag, this, &auftraege::AGBSignale::fertig,
        basis::geschuetzt_als("AGB speichern", [this](const QVariant& dokument) { _agb_fertig(dokument); }));
}

void Serverdienste::_konfig_pruefen() {
    if (!datenbank_offen() || !basis::stempel_faellig(db_->einstellung(KONFIG_STEMPEL), KONFIG_INTERVALL_S)) return;
    auftraege::im_platz_starten<auftraege::KonfigAuftrag>(
        _konfig_auftrag, this, &auftraege::KonfigSignale::fertig,
        basis::geschuetzt_als("Konfiguration speichern", [this](const QVariant& dokument) { _konfig_fertig(dokument); }));
}

// Terms and configuration: a failed fetch arrives as no document, like none published, and
// still counts, so a broken service is asked again only after the full interval.
void Serverdienste::_agb_fertig(const QVariant& dokument) {
    _agb_auftrag.reset();
    // Quitting closed the database before the job reported: nothing is left to keep.
    if (!datenbank_offen()) return;
    // The consent question at the next start reads the cache; nothing is shown now.
    // Beside an import or another process's write the document and the stamp wait, silently:
    // nobody asked for them.
    db::nachholend_schreiben(this, *db_, "AGB speichern", [this, dokument, zeit = basis::iso_jetzt()] {
        if (!datenbank_offen()) return;
        if (dokument.isValid()) agb::cache_schreiben(*db_, dokument.value<basis::Json>());
        db_->einstellung_setzen(AGB_STEMPEL, zeit);
    });
}

void Serverdienste::_konfig_fertig(const QVariant& dokument) {
    _konfig_auftrag.reset();
    if (!datenbank_offen()) return;
    // A changed version obligation takes effect at the next start.
    db::nachholend_schreiben(this, *db_, "Konfiguration speichern", [this, dokument, zeit = basis::iso_jetzt()] {
        if (!datenbank_offen()) return;
        if (dokument.isValid()) konfig::cache_schreiben(*db_, dokument.value<basis::Json>());
        db_->einstellung_setzen(KONFIG_STEMPEL, zeit);
    });
}

}  // namespace serverdienste
