// The registered operations. Add one: write `void name(Messlauf&)` and one line in the
// table below.

#include "bench.h"

namespace bench {

namespace {

// Opening as the program does at every start: schema, migration, dictionary seed,
// defaults and the two start-up repairs, then closing. Every run opens the same copy,
// so from the second run on (and from the first, on a file that `erzeugen` made) the
// opening finds nothing to add.
void oeffnen(Messlauf& lauf) {
    db::Datenbank datenbank(lauf.datei());
    datenbank.schliessen();
}

}  // namespace

const std::vector<Operation>& operationen() {
    static const std::vector<Operation> tabelle = {
        {QStringLiteral("oeffnen"), oeffnen},
    };
    return tabelle;
}

}  // namespace bench
