// The search-address repair run before a browser search.
#include "marktvergleich/marktvergleich_dialog.h"

namespace marktvergleich {

void MarktvergleichDialog::_adressen_reparieren(const QStringList&, std::function<void()> danach) {
    if (danach) danach();
}

}  // namespace marktvergleich
