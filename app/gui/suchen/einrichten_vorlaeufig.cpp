#include "suchen/einrichten.h"

#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

namespace suchen {

bool suchvorlage_einrichten(db::Datenbank&, const QString&, QWidget* eltern, const QString&, std::optional<bool>) {
    rueckfrage::noch_nicht_gebaut(eltern, sprache::t("Suche einrichten …"));
    return false;
}

}  // namespace suchen
