// Opening the article chosen in the lists: edited in place from the problem list, otherwise
// after the dialog has closed.
#include "vorlagen/vorlagen_dialog.h"

#include "sprache/sprache.h"

#include <QLabel>
#include <QTabWidget>

using sprache::t;

namespace vorlagen {

// Sends the article chosen in the lists down one of two paths. Outside the problem tab, or without
// an editing callback, its id is left in artikel_oeffnen_id and the dialog is accepted. Otherwise
// the editor runs modally over the open dialog, and afterwards the article's list rows and fields
// are read again. Only a save together with a price field that has a selector takes the article
// off the problem list.
void VorlagenDialog::gewaehlten_artikel_oeffnen() {
    const std::optional<qint64> id = _listen_artikel_id();
    if (!id) {
        status->setText(t("Bitte zuerst einen Artikel auswählen."));
        return;
    }
    if (artikel_tabs->currentWidget() != problem_tab || !dienste_.bearbeiten) {
        artikel_oeffnen_id = *id;
        accept();
        return;
    }

    const bool gespeichert = dienste_.bearbeiten(*id, this);
    // Reached after a cancelled edit too: the flag is set and the rows are re-read whatever the
    // editor returned.
    geaendert = true;
    _artikellisten_artikel_aktualisieren(*id);
    bool preis_eingerichtet = false;
    for (const auto& feld : db.felder(*id)) {
        const bool preis = db::als_ganz(feld["ist_preis"]).value_or(0) != 0;
        if (preis && !db::als_text(feld["selektor"]).isEmpty()) {
            preis_eingerichtet = true;
            break;
        }
    }
    if (gespeichert && preis_eingerichtet) {
        basis::Json rest = basis::Json::array();
        for (const auto& eintrag : _problem_ergebnisse) {
            const QString roh = basis::json_feld_text(eintrag, "artikel_id").trimmed();
            bool ok = false;
            qint64 eintrag_id = roh.toLongLong(&ok);
            if (!ok) {
                // A stored float id ("12.0") still names its source.
                const double zahl = roh.toDouble(&ok);
                // "12.0" survives the round trip and gives 12; "12.5" is cut to 12, differs, and
                // gives 0, as does text that is no number.
                eintrag_id = ok && zahl == static_cast<double>(static_cast<qint64>(zahl)) ? static_cast<qint64>(zahl) : 0;
            }
            if (eintrag_id != *id) rest.push_back(eintrag);
        }
        _problem_ergebnisse_laden(_problem_domain, rest);
        status->setText(t("Artikel gespeichert und aus dem Handlungsbedarf entfernt. Falls die Preisstelle bei einer "
                          "späteren Prüfung wieder fehlschlägt, wird er erneut gemeldet."));
    } else if (gespeichert) {
        status->setText(
            t("Artikel gespeichert, aber noch keine Preisstelle eingerichtet. Er bleibt deshalb im Handlungsbedarf."));
    } else {
        status->setText(t("Bearbeitung abgebrochen – der Artikel bleibt im Handlungsbedarf."));
    }
}

}  // namespace vorlagen
