#include "vorlagen/vorlagen_dialog.h"
namespace vorlagen {
void VorlagenDialog::umbenennen() {}
void VorlagenDialog::loeschen() {}
void VorlagenDialog::aus_artikel_holen() {}
}  // namespace vorlagen
