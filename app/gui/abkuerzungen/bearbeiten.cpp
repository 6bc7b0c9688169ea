#include "abkuerzungen/bearbeiten.h"

#include "abkuerzungen/abkuerzungen_dialog.h"
#include "picker/beschriftung.h"

#include <QLabel>

namespace abkuerzungen {

bool woerterbuch_bearbeiten(db::Datenbank& datenbank, QWidget* eltern, const QString& probetext) {
    AbkuerzungenDialog dialog(datenbank, eltern,
                              [](const QString& text, const QString& rolle) { return picker::beschriftung(text, rolle); },
                              probetext);
    dialog.exec();
    return dialog.geaendert();
}

}  // namespace abkuerzungen
