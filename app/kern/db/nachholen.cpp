#include "db/nachholen.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "plattform/laufsperre.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>

namespace db {

namespace {
const QString IMPORTMARKE = QStringLiteral("kelvaro-import.lock");
QString ordner_von(const QString& pfad) { return QFileInfo(pfad).absolutePath(); }
}  // namespace

Importmarke::Importmarke(const QString& pfad)
    : sperre_(std::make_unique<plattform::Laufsperre>(ordner_von(pfad), IMPORTMARKE)) {
    sperre_->nehmen();
}

Importmarke::~Importmarke() = default;

bool import_schreibt(const QString& pfad) {
    if (import_schreibt()) return true;
    if (pfad.isEmpty() || !QFileInfo(pfad).isFile()) return false;
    // Held by another process when it cannot be taken; taken, it goes at once.
    plattform::Laufsperre probe(ordner_von(pfad), IMPORTMARKE);
    if (!probe.nehmen()) return QFileInfo::exists(probe.datei());
    probe.freigeben();
    return false;
}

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
    auto spaeter = [=] { basis::einmal(NACHHOLEN_MS, kontext, [=] { versuchen(kontext, datenbank, ort, schreiben, danach); }); };
    // Beside the import a try would only wait its bound and fail.
    if (import_schreibt(datenbank->pfad)) {
        spaeter();
        return;
    }
    try {
        Verbindung& con = datenbank->con;
        const int wartezeit = con.wartezeit();
        con.wartezeit_setzen(std::min(wartezeit, NACHHOLEN_WARTEN_MS));
        const auto zurueck = qScopeGuard([&] { con.wartezeit_setzen(wartezeit); });
        (*schreiben)();
    } catch (const std::exception& fehler) {
        if (besetzt(fehler)) {
            spaeter();
            return;
        }
        basis::fehler_melden(QString::fromUtf8(ort), basis::fehlertext(fehler));
    }
    if (*danach) (*danach)();
}

}  // namespace

void nachholend_schreiben(QObject* kontext, Datenbank& datenbank, const char* ort, std::function<void()> schreiben,
                          std::function<void()> danach) {
    versuchen(kontext, &datenbank, ort, std::make_shared<std::function<void()>>(std::move(schreiben)),
              std::make_shared<std::function<void()>>(std::move(danach)));
}

}  // namespace db
