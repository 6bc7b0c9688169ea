/*
 * Holds back work while an import writes the store and repeats the program's own writes until the
 * store takes them. Both routes ask import_schreibt(pfad) first and, on a yes, have basis::einmal
 * call the same function again after NACHHOLEN_MS. A write can still meet a lock after that look,
 * so versuchen also takes a busy failure as a reason to come back.
 */
#include "db/nachholen.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "plattform/haltemarke.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace db {

namespace {
// Another name than the lock file of earlier versions, which they would take for an import
// that never ends: this one stays beside the store after the import.
QString markendatei(const QString& pfad) {
    return QDir(QFileInfo(pfad).absolutePath()).filePath(QStringLiteral("kelvaro-import.marke"));
}
}  // namespace

Importmarke::Importmarke(const QString& pfad) : marke_(std::make_unique<plattform::Haltemarke>(markendatei(pfad))) {}

Importmarke::~Importmarke() = default;

bool import_schreibt(const QString& pfad) {
    if (import_schreibt()) return true;
    if (pfad.isEmpty()) return false;
    return plattform::Haltemarke::gehalten(markendatei(pfad));
}

KurzesWarten::KurzesWarten(Verbindung& con) : con_(con), vorher_(con.wartezeit()) {
    // The smaller bound wins: a wait of 5000 ms becomes 100, one of 0 stays 0.
    con_.wartezeit_setzen(std::min(vorher_, NACHHOLEN_WARTEN_MS));
}

KurzesWarten::~KurzesWarten() { con_.wartezeit_setzen(vorher_); }

bool besetzt(const std::exception& fehler) {
    const auto* sql = dynamic_cast<const SqlFehler*>(&fehler);
    return sql && sql->ist_busy();
}

void nach_dem_import(QObject* kontext, const QString& pfad, std::function<void()> arbeit) {
    if (!import_schreibt(pfad)) {
        arbeit();
        return;
    }
    basis::einmal(NACHHOLEN_MS, kontext, [kontext, pfad, arbeit = std::move(arbeit)]() mutable {
        nach_dem_import(kontext, pfad, std::move(arbeit));
    });
}

namespace {

void versuchen(QObject* kontext, Datenbank* datenbank, const char* ort, std::shared_ptr<std::function<void()>> schreiben,
               std::shared_ptr<std::function<void()>> danach) {
    // Captured by value because the call has returned when the clock fires; the shared pointers
    // hand the same two functions from try to try. The store is held as a bare pointer and must
    // outlive the pending tries.
    auto spaeter = [=] { basis::einmal(NACHHOLEN_MS, kontext, [=] { versuchen(kontext, datenbank, ort, schreiben, danach); }); };
    // Beside the import a try would only wait its bound and fail.
    if (import_schreibt(datenbank->pfad)) {
        spaeter();
        return;
    }
    try {
        // Ends with the try block, so the former wait is back before a failure is handled or
        // `danach` runs.
        const KurzesWarten kurz(datenbank->con);
        (*schreiben)();
    } catch (const std::exception& fehler) {
        if (besetzt(fehler)) {
            spaeter();
            return;
        }
        basis::fehler_melden(QString::fromUtf8(ort), basis::fehlertext(fehler));
    }
    // Outside the try: what `danach` throws is not reported as a failure of the write.
    if (*danach) (*danach)();
}

}  // namespace

void nachholend_schreiben(QObject* kontext, Datenbank& datenbank, const char* ort, std::function<void()> schreiben,
                          std::function<void()> danach) {
    versuchen(kontext, &datenbank, ort, std::make_shared<std::function<void()>>(std::move(schreiben)),
              std::make_shared<std::function<void()>>(std::move(danach)));
}

}  // namespace db
