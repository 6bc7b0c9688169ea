#include "vorlagen/vorlagen_dialog.h"
namespace vorlagen {
void VorlagenDialog::schnell_uebertragen() {}
}  // namespace vorlagen
