#pragma once
// What every test of the market check sets up around itself: the account protection
// forgotten and without jitter, every box answered from a script (like a user pressing
// Escape unless a test queues answers), and the result choice closing without a choice
// unless a test installs its own. Destroying it restores the real dialogs.
#include "basis/json.h"
#include "bib/antworten.h"
#include "kontoschutz/kontoschutz.h"
#include "marktpruefung/ergebniswahl.h"
#include "marktpruefung/lauf.h"

namespace testbib {

class Marktpruefungsumfeld {
public:
    Marktpruefungsumfeld() {
        kontoschutz::instanz().vergessen();
        kontoschutz::instanz().zufall_setzen([](qint64) { return qint64(0); });
        marktpruefung::ergebniswahl_fabrik_setzen([](QWidget*, const basis::Json&, const marktpruefung::Marktlauf&) {
            return marktpruefung::Ergebniswahl{};
        });
    }
    ~Marktpruefungsumfeld() {
        marktpruefung::ergebniswahl_fabrik_setzen({});
        kontoschutz::instanz().zufall_setzen({});
    }
    Marktpruefungsumfeld(const Marktpruefungsumfeld&) = delete;
    Marktpruefungsumfeld& operator=(const Marktpruefungsumfeld&) = delete;

    Antworten antworten;
};

}  // namespace testbib
