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
    // Reached again from inside the end (a closing dialog's signal): one end per run.
    if (_beenden_laeuft) return;
    if (abgebrochen && zuordnung_laeuft()) return;
    _beenden_laeuft = true;
    struct Zuruecksetzen {
        bool& flagge;
        ~Zuruecksetzen() { flagge = false; }
    } zuruecksetzen{_beenden_laeuft};

    // Nothing below waits in an event loop: the record goes before any signal of the closing
    // progress dialog could reach the run.
    QPointer<MarktPruefDialog> fortschritt = _marktcheck->dialog;
    if (fortschritt) fortschritt->hide();

    _fortsetzung_sichern_oder_loeschen(abgebrochen);
    const QString status = abgebrochen                       ? QStringLiteral("abgebrochen")
                           : _marktcheck->vorzeitig_beendet ? QStringLiteral("vorzeitig_beendet")
                                                             : QStringLiteral("abgeschlossen");
    _bericht_schreiben(status);

    Marktlauf lauf = std::move(*_marktcheck);
    _marktcheck.reset();
    ++_marktcheck_token;

    _marktcheck_seite_entsorgen(lauf);
    // The temporary profile of the market-list pass is made by that pass; none exists yet.

    if (fortschritt) {
        fortschritt->blockSignals(true);
        fortschritt->close();
        fortschritt->deleteLater();
    }
    if (_dialog.db) {
        if (_dialog.btn_profile_pruefen) _dialog.btn_profile_pruefen->setEnabled(true);
        if (_dialog.btn_profil_neu) _dialog.btn_profil_neu->setEnabled(true);
    }
    if (abgebrochen) {
        _melden(t("Marktprüfung abgebrochen."), QStringLiteral("warnung"));
        return;
    }
    if (!lauf.zuordnungsfehler.isEmpty()) {
        _melden(t("Gewählten Markt nicht übernommen: {grund}", {{u"grund", lauf.zuordnungsfehler}}),
                QStringLiteral("warnung"));
        return;
    }
    _melden(t("Marktprüfung beendet: {treffer} mit Preis, {nicht} nicht verfügbar, {fehler} ohne Ergebnis.",
              {{u"treffer", QString::number(lauf.treffer.size())},
               {u"nicht", QString::number(lauf.nicht_verfuegbar.size())},
               {u"fehler", QString::number(lauf.fehler.size())}}));
}

}  // namespace marktpruefung
