// The run summary bar's category filter: a chip restricts the article list to the sources of
// one category of the last run; the status line says so, and says when the filter has gone.
#include "laufsteuerung/laufsteuerung.h"

#include "sprache/sprache.h"

#include <QLabel>

namespace laufsteuerung {

using sprache::t;

void Laufsteuerung::_lauf_filter_anwenden(const QSet<qint64>& ids, const QString& name) {
    if (a_.lauf_filter_setzen) a_.lauf_filter_setzen(ids, name);
    if (a_.artikelseite_zeigen) a_.artikelseite_zeigen();
    if (a_.tabelle_laden) a_.tabelle_laden();
    melden(t("Ergebnis der letzten Abfrage gefiltert: ") + name);
}

void Laufsteuerung::_lauf_filter_meldung_pruefen() {
    if (!a_.meldung || (a_.lauf_filter_aktiv && a_.lauf_filter_aktiv())) return;
    // Only the filter's own message is replaced; a later one stays.
    if (a_.meldung->text().startsWith(t("Ergebnis der letzten Abfrage gefiltert: ")))
        melden(t("Filter „Letzte Abfrage“ aufgehoben."));
}

}  // namespace laufsteuerung
