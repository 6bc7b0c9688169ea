#include "vorlagen/vorlagen_dialog.h"
namespace vorlagen {
void VorlagenDialog::aehnliche_zusammenfuehren(bool) {}
}  // namespace vorlagen
