// Loads of the hidden page that the market-list pass and the take-over of a chosen market
// work in: what a finished load means by the run's phase, the time-out of such a load, and
// a market that could not be examined.
//
// Only the take-over of a chosen market uses them today; the phases of the market-list pass
// itself come with that pass.
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "marktpruefung/fortschritt.h"
#include "marktpruefung/marktpruefung.h"
#include "picker/artikeldialog.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QPointer>
#include <QWebEnginePage>

namespace marktpruefung {

using sprache::t;

namespace {

// Phases in which a load's time-out has nothing left to end.
bool zeitlimit_ohne_wirkung(const QString& phase) {
    return phase == QStringLiteral("auto_zwischen") || phase == QStringLiteral("fertig") ||
           phase == QStringLiteral("auto_final_sichern") || phase == QStringLiteral("zuordnung_sichern");
}

}  // namespace

void Marktpruefung::_marktcheck_auto_seite_geladen(int token, QWebEnginePage* seite, bool erfolg) {
    if (!_marktcheck || _marktcheck->token != token) return;
    if (!seite || _marktcheck->seite != seite) return;
    if (_marktcheck->phase != QStringLiteral("final_profil_laden")) return;
    if (!erfolg) {
        _marktcheck_auto_markt_fehler(token, t("Seite nicht erreichbar"));
        return;
    }
    // A redirect away from the product page waits for a later load or the time-out.
    if (!_marktcheck_ist_produktseite(*_marktcheck, seite)) return;
    _marktcheck->phase = QStringLiteral("auto_preis_start");
    const int kennung = _marktcheck->auto_kennung;
    QPointer<QWebEnginePage> page(seite);
    basis::einmal(1100, this,
                  basis::geschuetzt_ohne_argumente("Marktpruefung.final_lesen", [this, token, page, kennung] {
                      if (!_marktcheck || _marktcheck->token != token) return;
                      // The market's name as it stands when the reading starts.
                      _marktcheck_fest_auslesen(token, _marktcheck->auto_ziel, 0, page, 0, kennung);
                  }));
}

void Marktpruefung::_marktcheck_auto_timeout(int token, QWebEnginePage* seite, int kennung) {
    if (!_marktcheck || _marktcheck->token != token) return;
    if (!seite || _marktcheck->seite != seite) return;
    if (_marktcheck->auto_kennung != kennung) return;
    const QString phase = _marktcheck->phase;
    if (!phase.startsWith(QStringLiteral("auto_")) && !_marktcheck->auto_modus && !_marktcheck->final_auswahl) return;
    if (zeitlimit_ohne_wirkung(phase)) return;
    if (_marktcheck->final_auswahl) {
        _marktcheck_auto_markt_fehler(token, t("Zeitüberschreitung"));
        return;
    }
    if (phase.startsWith(QStringLiteral("auto_liste"))) {
        _marktcheck->fehler.append({QStringLiteral("Automatische Marktliste"), t("Zeitüberschreitung")});
        _marktcheck_beenden(false);
        return;
    }
    _marktcheck_auto_markt_fehler(token, t("Zeitüberschreitung"));
}

void Marktpruefung::_marktcheck_auto_markt_fehler(int token, const QString& grund) {
    if (!_marktcheck || _marktcheck->token != token) return;
    Marktlauf& lauf = *_marktcheck;
    if (lauf.final_auswahl) {
        lauf.zuordnungsfehler = grund;
        lauf.ergebnis_bearbeitet = true;
        lauf.final_auswahl.reset();
        // The warning waits in an event loop of its own: nothing still scheduled for the
        // chosen market's page may act meanwhile.
        lauf.phase = QStringLiteral("fertig");
        lauf.auto_kennung += 1;
        QPointer<Marktpruefung> selbst(this);
        rueckfrage::warnung(&_dialog, t("Gewählten Markt nicht übernommen"),
                            t("Die Marktzuordnung konnte nicht abgeschlossen werden: {grund}. Das bisherige "
                              "Artikelprofil bleibt erhalten.",
                              {{u"grund", grund}}));
        if (!selbst || !_marktcheck || _marktcheck->token != token) return;
        _marktcheck_beenden(false);
        return;
    }
    const QString markt = lauf.auto_ziel.isEmpty() ? t("Unbekannter Markt") : lauf.auto_ziel;
    lauf.auto_fehler.append({markt, grund});
    lauf.phase = QStringLiteral("auto_zwischen");
    lauf.auto_modus = false;
    if (lauf.dialog) lauf.dialog->setValue(int(lauf.profile.size()) + lauf.auto_index);
    basis::einmal(0, this, basis::geschuetzt_ohne_argumente("Marktpruefung.naechster_listenmarkt", [this, token] {
                      _marktcheck_auto_markt_naechster(token);
                  }));
}

// The market-list pass does not exist yet, so no list market follows: the run ends.
void Marktpruefung::_marktcheck_auto_markt_naechster(int token) {
    if (!_marktcheck || _marktcheck->token != token || _marktcheck->vorzeitig_beendet) return;
    _marktcheck_beenden(false);
}

}  // namespace marktpruefung
