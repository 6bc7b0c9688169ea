#include "db/nachholen.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "db/verbindung.h"

#include <memory>

namespace db {

bool besetzt(const std::exception& fehler) {
    const auto* sql = dynamic_cast<const SqlFehler*>(&fehler);
    return sql && sql->ist_busy();
}

void nach_dem_import(QObject* kontext, std::function<void()> arbeit) {
    if (!import_schreibt()) {
        arbeit();
        return;
    }
    basis::einmal(NACHHOLEN_MS, kontext,
                  [kontext, arbeit = std::move(arbeit)]() mutable { nach_dem_import(kontext, std::move(arbeit)); });
}

namespace {

void versuchen(QObject* kontext, const char* ort, std::shared_ptr<std::function<void()>> schreiben,
               std::shared_ptr<std::function<void()>> erledigt) {
    auto spaeter = [=] { basis::einmal(NACHHOLEN_MS, kontext, [=] { versuchen(kontext, ort, schreiben, erledigt); }); };
    // Beside the import a try would only wait its bound and fail.
    if (import_schreibt()) {
        spaeter();
        return;
    }
    try {
        (*schreiben)();
    } catch (const std::exception& fehler) {
        if (besetzt(fehler)) {
            spaeter();
            return;
        }
        basis::fehler_melden(QString::fromUtf8(ort), basis::fehlertext(fehler));
        return;
    }
    if (*erledigt) (*erledigt)();
}

}  // namespace

void nachholend_schreiben(QObject* kontext, const char* ort, std::function<void()> schreiben,
                          std::function<void()> erledigt) {
    versuchen(kontext, ort, std::make_shared<std::function<void()>>(std::move(schreiben)),
              std::make_shared<std::function<void()>>(std::move(erledigt)));
}

}  // namespace db
