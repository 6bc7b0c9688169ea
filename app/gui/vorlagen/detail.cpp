#include "vorlagen/vorlagen_dialog.h"
namespace vorlagen {
void VorlagenDialog::_shop_gewechselt() {}
void VorlagenDialog::_vorlage_gewechselt() {}
std::optional<basis::Json> VorlagenDialog::_gewaehlte_variante() const { return std::nullopt; }
}  // namespace vorlagen
