// The run side's first form: every run command is there and does nothing yet.
#include "vorlagen/vorlagen_dialog.h"

#include <QCloseEvent>

namespace vorlagen {

void VorlagenDialog::automatisch_erkennen() {}
void VorlagenDialog::pruefend_uebertragen() {}
void VorlagenDialog::abbrechen() {}
void VorlagenDialog::_problem_alle_auswaehlen() {}
void VorlagenDialog::_problem_neu_erkennen() {}
void VorlagenDialog::_problem_profil_zuweisen() {}
void VorlagenDialog::vorlage_aus_bearbeitung_uebernommen(const QString&, const QString&, std::optional<qint64>) {}
void VorlagenDialog::_sperren(bool) {}
void VorlagenDialog::_fortschritt(int, int, const QString&) {}
void VorlagenDialog::_artikel_live_fertig(const basis::Json&) {}
void VorlagenDialog::_lauf_fertig(const basis::Json&) {}
void VorlagenDialog::_problem_ergebnisse_laden(const QString& domain, const basis::Json& ergebnisse, bool) {
    _problem_domain = domain;
    _problem_ergebnisse = ergebnisse.is_array() ? ergebnisse : basis::Json::array();
}
basis::Json VorlagenDialog::_problem_fuer_domain(const QString&) { return basis::Json::array(); }
QList<qint64> VorlagenDialog::_problem_ids(bool) const { return {}; }
void VorlagenDialog::_laufseite_aufbauen() {}
void VorlagenDialog::closeEvent(QCloseEvent* ereignis) { QDialog::closeEvent(ereignis); }

}  // namespace vorlagen
