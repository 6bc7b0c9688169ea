#include "abkuerzungen/bearbeiten.h"

#include "abkuerzungen/abkuerzungen_dialog.h"

namespace abkuerzungen {

bool woerterbuch_bearbeiten(db::Datenbank& datenbank, QWidget* eltern, const QString& probetext) {
    // No factory given: the dialog uses the shared labels of the program's dialogs.
    AbkuerzungenDialog dialog(datenbank, eltern, {}, probetext);
    dialog.exec();
    return dialog.geaendert();
}

}  // namespace abkuerzungen
