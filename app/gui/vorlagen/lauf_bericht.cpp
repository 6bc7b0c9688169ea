// The end of a template run: the dialog back to idle, the retailer table reloaded, the run's
// problem articles handed to the problem list, the summary line, and the boxes about a
// blocked retailer, articles without a confirmed price and articles no template fitted.
#include "vorlagen/vorlagen_dialog.h"

#include "basis/json.h"
#include "haendler/katalog.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "vorlagen/laufbericht.h"

#include <QLabel>
#include <QProgressBar>

namespace vorlagen {

using basis::Json;
using sprache::t;

void VorlagenDialog::_lauf_fertig(const Json& zusammenfassung) {
    // Idle before anything else, so the dialog is free while a box waits. The run is still
    // inside its own ending step: it is deleted once control is back in the event loop.
    if (QObject* alt = lauf.data()) alt->deleteLater();
    lauf = nullptr;
    _sperren(false);
    balken->setVisible(false);
    _lauf_live.reset();
    _lauf_offene.reset();
    geaendert = true;

    tabelle_laden();

    const Json leer = Json::array();
    const Json& ergebnisse =
        zusammenfassung.is_object() && zusammenfassung.contains("ergebnisse") && zusammenfassung["ergebnisse"].is_array()
            ? zusammenfassung["ergebnisse"]
            : leer;
    Json probleme = _lauf_problem_basis.is_array() ? _lauf_problem_basis : Json::array();
    for (const Json& e : ergebnisse)
        if (ist_problemfall(e)) probleme.push_back(e);
    _lauf_problem_basis = Json::array();
    QString domain = basis::json_feld_text(zusammenfassung, "domain");
    if (domain.isEmpty()) domain = _gewaehlte_domain().value_or(QString());
    _problem_ergebnisse_laden(domain, probleme);

    status->setText(lauf_statuszeile(zusammenfassung));

    if (gesetzt(zusammenfassung, "blockiert")) {
        rueckfrage::Meldung m;
        m.art = rueckfrage::Art::warnung;
        m.titel = t("Händler muss erneut eingerichtet werden");
        m.text = blockiert_text(zusammenfassung);
        _rueckfrage().meldung(this, m);
        return;
    }

    const auto knoepfe_setzen = [](rueckfrage::Meldung& m) {
        m.eigene_knoepfe = {{t("Artikel anzeigen und bearbeiten"), QMessageBox::AcceptRole},
                            {t("Später"), QMessageBox::RejectRole}};
        m.eigene_vorgabe = 0;
    };

    Json ohne_preis = Json::array();
    for (const Json& e : ergebnisse)
        if (gesetzt(e, "preis_fehlt")) ohne_preis.push_back(e);
    if (!ohne_preis.empty()) {
        rueckfrage::Meldung m;
        m.art = rueckfrage::Art::warnung;
        m.titel = t("Im aktuellen Markt nicht bestätigt");
        m.text = preis_fehlt_text(static_cast<qint64>(ohne_preis.size()));
        m.informativ =
            t("Diese Artikel gelten deshalb nicht als verfügbar. Es wurde kein Preis erfunden oder überschrieben.\n\n"
              "Für einen anderen Markt bei {haendler}: Händler > Märkte / Profile öffnen, ein eigenes Profil für den "
              "neuen Markt anlegen und dort den Markt auswählen. Danach jede betroffene Händlerquelle öffnen, unter "
              "„Markt / Anmeldung“ dieses Profil wählen und speichern.",
              {{u"haendler", haendler::anzeigename(domain)}});
        m.details = preis_fehlt_details(ohne_preis);
        knoepfe_setzen(m);
        if (_rueckfrage().meldung_wahl(this, m) == 0) _problemliste_zeigen();
    }

    Json ohne_vorlage = Json::array();
    for (const Json& e : ergebnisse)
        if (!gesetzt(e, "variante") && !gesetzt(e, "vorgemerkt")) ohne_vorlage.push_back(e);
    if (!ohne_vorlage.empty()) {
        rueckfrage::Meldung m;
        m.art = rueckfrage::Art::information;
        m.titel = t("Nicht überall passte eine Vorlage");
        m.text = ohne_vorlage_text(ohne_vorlage);
        knoepfe_setzen(m);
        if (_rueckfrage().meldung_wahl(this, m) == 0) _problemliste_zeigen();
    }
}

}  // namespace vorlagen
