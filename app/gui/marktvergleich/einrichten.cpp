// Handing retailers to the shop window and the shop set-up wizard.
#include "marktvergleich/marktvergleich_dialog.h"

#include "sprache/sprache.h"

namespace marktvergleich {

using sprache::t;

void MarktvergleichDialog::_shop_einrichten(QListWidgetItem*) { _noch_nicht(t("Händler öffnen")); }
void MarktvergleichDialog::shops_einrichten(const QStringList&) { _noch_nicht(t("Jetzt einrichten …")); }

}  // namespace marktvergleich
