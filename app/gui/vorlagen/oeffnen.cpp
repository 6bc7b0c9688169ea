#include "vorlagen/vorlagen_dialog.h"
namespace vorlagen {
void VorlagenDialog::gewaehlten_artikel_oeffnen() {}
}  // namespace vorlagen
