// The single end of a market check: continuation and report stored once, the record cleared
// and the token raised before anything is released, so that every pending step of the run
// falls silent; the page, its view and the progress dialog go; the buttons come back.
#include "db/datenbank.h"
#include "marktpruefung/bericht.h"
#include "marktpruefung/fortschritt.h"
#include "marktpruefung/fortsetzung.h"
#include "marktpruefung/marktpruefung.h"
#include "picker/artikeldialog.h"
#include "sprache/sprache.h"

#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <optional>

namespace marktpruefung {

using sprache::t;

// A cancelled run keeps where its market list stopped, so it can go on later; any other end
// drops that.
void Marktpruefung::_fortsetzung_sichern_oder_loeschen(bool abgebrochen) {
    if (!_dialog.db) return;
    if (abgebrochen)
        marktcheck_fortsetzung_speichern(*_dialog.db, _dialog.artikel_id, _marktcheck ? &*_marktcheck : nullptr);
    else
        marktcheck_fortsetzung_loeschen(*_dialog.db);
}

void Marktpruefung::_bericht_schreiben(const QString& status) {
    if (!_dialog.db) return;
    marktcheck_bericht_speichern(*_dialog.db, _dialog.artikel_id, _marktcheck ? &*_marktcheck : nullptr, status,
                                 _dialog.btn_profile_pruefen, _dialog.btn_marktberichte);
}

void Marktpruefung::_marktcheck_beenden(bool abgebrochen) {
    if (!_marktcheck) return;
    // Reached again from inside the end (a box's event loop, a closing dialog's signal): one
    // end per run.
    if (_beenden_laeuft) return;
    if (abgebrochen && zuordnung_laeuft()) return;
    _beenden_laeuft = true;
    QPointer<Marktpruefung> selbst(this);
    // The boxes below wait in event loops of their own, in which the article dialog (and
    // with it this object) may go.
    struct Zuruecksetzen {
        QPointer<Marktpruefung>& selbst;
        ~Zuruecksetzen() {
            if (selbst) selbst->_beenden_laeuft = false;
        }
    } zuruecksetzen{selbst};

    if (_marktcheck->dialog) _marktcheck->dialog->hide();

    const bool auto_kandidaten = !_marktcheck->auto_treffer.empty() || !_marktcheck->auto_nicht_verfuegbar.isEmpty();
    const bool bisherige_funde = !_marktcheck->treffer.isEmpty() || !_marktcheck->nicht_verfuegbar.isEmpty();
    const bool vergleich_anzeigen = auto_kandidaten || (_marktcheck->vorzeitig_beendet && bisherige_funde);

    if (vergleich_anzeigen && !abgebrochen && !_marktcheck->ergebnis_bearbeitet) {
        // The choice waits in an event loop of its own. A new token, step counter and phase
        // make every step still scheduled for this run (a time-out, the next market) fall
        // silent meanwhile, so none can record, load or end anything under the open choice.
        _marktcheck->token += 1;
        _marktcheck_token = _marktcheck->token;
        _marktcheck->auto_kennung += 1;
        _marktcheck->auto_modus = false;
        _marktcheck->phase = QStringLiteral("ergebniswahl");
        const int token = _marktcheck->token;
        const std::optional<basis::Json> fund = _marktcheck_auto_ergebnis_waehlen(*_marktcheck);
        if (!selbst || !_marktcheck || _marktcheck->token != token) return;
        if (fund && _marktcheck_auto_auswahl_starten(*_marktcheck, *fund)) return;
        // A refused take-over may have waited in a warning box.
        if (!selbst || !_marktcheck) return;
        _marktcheck->ergebnis_bearbeitet = true;
    }

    _fortsetzung_sichern_oder_loeschen(abgebrochen);
    const QString status = abgebrochen                       ? QStringLiteral("abgebrochen")
                           : _marktcheck->vorzeitig_beendet ? QStringLiteral("vorzeitig_beendet")
                                                             : QStringLiteral("abgeschlossen");
    _bericht_schreiben(status);

    Marktlauf lauf = std::move(*_marktcheck);
    _marktcheck.reset();
    ++_marktcheck_token;

    _marktcheck_seite_entsorgen(lauf);
    _marktcheck_temp_profil_aufraeumen(&lauf);

    if (QPointer<MarktPruefDialog> fortschritt = lauf.dialog) {
        fortschritt->blockSignals(true);
        fortschritt->close();
        fortschritt->deleteLater();
    }
    const bool mit_db = _dialog.db != nullptr;
    if (_dialog.btn_profile_pruefen) _dialog.btn_profile_pruefen->setEnabled(mit_db);
    if (_dialog.btn_profil_neu) _dialog.btn_profil_neu->setEnabled(mit_db);

    _marktcheck_ergebnis_zeigen(lauf, abgebrochen, vergleich_anzeigen);
}

}  // namespace marktpruefung
