// Loads of the hidden page that the market-list pass and the take-over of a chosen market
// work in: what a finished load means by the run's phase, the time-out of such a load, and
// a market that could not be examined.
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
    Marktlauf& lauf = *_marktcheck;
    const QString phase = lauf.phase;
    // The load generation as the load finished: a later load makes the scheduled step stale.
    const int kennung = lauf.auto_kennung;
    QPointer<QWebEnginePage> page(seite);
    // The page's own scripts settle before anything is injected or read.
    const auto spaeter = [this, token, page, kennung](int ms, const char* name, auto schritt) {
        basis::einmal(ms, this, basis::geschuetzt_ohne_argumente(name, [this, token, page, kennung, schritt] {
                          schritt(token, page, kennung);
                      }));
    };

    if (phase == QStringLiteral("final_profil_laden")) {
        if (!erfolg) {
            _marktcheck_auto_markt_fehler(token, t("Seite nicht erreichbar"));
            return;
        }
        // A redirect away from the product page waits for a later load or the time-out.
        if (!_marktcheck_ist_produktseite(lauf, seite)) return;
        lauf.phase = QStringLiteral("auto_preis_start");
        spaeter(1100, "Marktpruefung.final_lesen", [this](int tok, QWebEnginePage* p, int ken) {
            if (!_marktcheck || _marktcheck->token != tok) return;
            // The market's name as it stands when the reading starts.
            _marktcheck_fest_auslesen(tok, _marktcheck->auto_ziel, 0, p, 0, ken);
        });
    } else if (phase == QStringLiteral("auto_liste_laden")) {
        if (!erfolg) {
            lauf.fehler.append({t("Automatische Marktliste"), t("Seite nicht erreichbar")});
            _marktcheck_beenden(false);
            return;
        }
        lauf.phase = QStringLiteral("auto_liste_warten");
        spaeter(1200, "Marktpruefung.marktliste_auslesen", [this](int tok, QWebEnginePage* p, int) {
            _marktcheck_marktliste_auslesen(tok, p);
        });
    } else if (phase == QStringLiteral("auto_laden")) {
        if (!erfolg) {
            _marktcheck_auto_markt_fehler(token, t("Seite nicht erreichbar"));
            return;
        }
        lauf.phase = QStringLiteral("auto_wiedergabe");
        spaeter(700, "Marktpruefung.markt_waehlen", [this](int tok, QWebEnginePage* p, int ken) {
            _marktcheck_auto_markt_waehlen(tok, p, ken);
        });
    } else if (phase == QStringLiteral("auto_wiedergabe") || phase == QStringLiteral("auto_markt_gesetzt")) {
        // The shop navigated while or after the switch was replayed: the article page is
        // reloaded regardless (once per market), a failed load like a finished one.
        spaeter(300, "Marktpruefung.artikel_neu_laden", [this](int tok, QWebEnginePage* p, int ken) {
            _marktcheck_auto_artikel_neu_laden(tok, p, ken);
        });
    } else if (phase == QStringLiteral("auto_artikel_laden")) {
        if (!erfolg) {
            _marktcheck_auto_markt_fehler(token, t("Produktseite nach dem Marktwechsel nicht erreichbar"));
            return;
        }
        if (!_marktcheck_ist_produktseite(lauf, seite)) return;
        lauf.phase = QStringLiteral("auto_artikel_warten");
        spaeter(1100, "Marktpruefung.preis_starten", [this](int tok, QWebEnginePage* p, int ken) {
            _marktcheck_auto_preis_starten(tok, p, ken);
        });
    }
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
        _marktcheck->fehler.append({t("Automatische Marktliste"), t("Zeitüberschreitung")});
        _marktcheck_beenden(false);
        return;
    }
    _marktcheck_auto_markt_fehler(token, t("Zeitüberschreitung"));
}

bool Marktpruefung::_marktcheck_auswahl_gescheitert(Marktlauf& lauf, const QString& grund) {
    lauf.zuordnungsfehler = grund;
    lauf.ergebnis_bearbeitet = true;
    lauf.final_auswahl.reset();
    // The warning waits in an event loop of its own: nothing still scheduled for the chosen
    // market's page may act meanwhile.
    lauf.phase = QStringLiteral("fertig");
    lauf.auto_kennung += 1;
    QPointer<Marktpruefung> selbst(this);
    rueckfrage::warnung(&_dialog, t("Gewählten Markt nicht übernommen"),
                        t("Die Marktzuordnung konnte nicht abgeschlossen werden: {grund}. Das bisherige "
                          "Artikelprofil bleibt erhalten.",
                          {{u"grund", grund}}));
    return bool(selbst);
}

void Marktpruefung::_marktcheck_auto_markt_fehler(int token, const QString& grund) {
    if (!_marktcheck || _marktcheck->token != token) return;
    Marktlauf& lauf = *_marktcheck;
    if (lauf.final_auswahl) {
        if (!_marktcheck_auswahl_gescheitert(lauf, grund) || !_marktcheck || _marktcheck->token != token) return;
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


}  // namespace marktpruefung
