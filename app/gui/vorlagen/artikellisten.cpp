#include "vorlagen/vorlagen_dialog.h"
namespace vorlagen {
QString VorlagenDialog::_artikel_text(const db::Zeile&, bool) { return {}; }
void VorlagenDialog::_artikellisten_laden(const std::optional<basis::Json>&) {}
std::optional<qint64> VorlagenDialog::_listen_artikel_id() const { return std::nullopt; }
void VorlagenDialog::_listeneintrag_entfernen(QListWidget*, qint64) {}
void VorlagenDialog::_artikellisten_artikel_aktualisieren(qint64) {}
void VorlagenDialog::_artikel_auswahl_geaendert() {}
void VorlagenDialog::_artikel_tab_gewechselt(int) {}
std::vector<db::Zeile> VorlagenDialog::_zielartikel(const QString&, bool, bool) { return {}; }
const VorlagenDialog::Shopstand& VorlagenDialog::_shopstand(const QString&) { static Shopstand s; return s; }
const std::vector<db::Zeile>& VorlagenDialog::_felder_von(const Shopstand&, qint64) const { static std::vector<db::Zeile> l; return l; }
bool VorlagenDialog::_offen(const Shopstand&, const db::Zeile&) { return false; }
void VorlagenDialog::_tabtitel_setzen() {}
}  // namespace vorlagen
