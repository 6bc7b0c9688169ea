// The report commands. The PDF report and its mail come with their own unit; until then both
// say so.
#include "auswertungen/auswertungen_fenster.h"

#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

using sprache::t;

namespace auswertungen {

void AuswertungenFenster::_als_pdf() { rueckfrage::noch_nicht_gebaut(this, t("Export (PDF)")); }

void AuswertungenFenster::_per_mail() { rueckfrage::noch_nicht_gebaut(this, t("Bericht per E-Mail")); }

QString AuswertungenFenster::_dateibasis() {
    for (const auto& [schluessel, preset] : _presets())
        if (schluessel == _preset) return preset.titel;
    return t("Preis-Monitoring");
}

}  // namespace auswertungen
