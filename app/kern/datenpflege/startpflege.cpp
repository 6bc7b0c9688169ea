#include "datenpflege/startpflege.h"

#include "db/datenbank.h"
#include "rueckgaengig/schrittverlauf.h"
#include "sicherungen/sicherungen.h"
#include "uebergabe/paket.h"
#include "uebergabe/pruefung.h"

#include <exception>
#include <functional>

namespace datenpflege {

void nach_abbruch_aufraeumen(db::Datenbank& datenbank, rueckgaengig::Schrittverlauf& schritte) {
    std::exception_ptr fehler;
    auto schritt = [&](const std::function<void()>& f) {
        try {
            f();
        } catch (...) {
            if (!fehler) fehler = std::current_exception();
        }
    };
    schritt([&] { schritte.unterbrochene_abrufe_schliessen(); });
    schritt([&] { datenbank.preisbelege_aufraeumen(); });
    // Temporaries of backups, restores, hand-over checks, stagings and builds that a killed
    // process left; a job of a running process keeps its own.
    schritt([&] { sicherungen::reste_entfernen(sicherungen::ordner(datenbank)); });
    schritt([] { uebergabe::reste_entfernen(); });
    schritt([] { uebergabe::bau_reste_entfernen(); });
    if (fehler) std::rethrow_exception(fehler);
}

}  // namespace datenpflege
