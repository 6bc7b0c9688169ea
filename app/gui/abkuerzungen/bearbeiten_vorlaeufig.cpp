/*
 * Answers the dictionary command with a not-yet-built notice and reports no change, without
 * opening the dialog.
 */
#include "abkuerzungen/bearbeiten.h"

#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

namespace abkuerzungen {

bool woerterbuch_bearbeiten(db::Datenbank&, QWidget* eltern, const QString&) {
    rueckfrage::noch_nicht_gebaut(eltern, sprache::t("Abkürzungen …"));
    return false;
}

}  // namespace abkuerzungen
