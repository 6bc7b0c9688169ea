#pragma once
// The start-up check for shop rules: at most once a day the catalogue is fetched on the global
// thread pool and, when one came, applied on the GUI thread.

#include "shopregeln/shopregeln.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

namespace auftraege {
class ShopRegelnSignale;
}
namespace db {
class Datenbank;
}

namespace shopregelpruefung {

class Shopregelpruefung : public QObject {
    Q_OBJECT
public:
    // `schluessel_hex` verifies the catalogue again when it is applied; tests pass their own.
    Shopregelpruefung(db::Datenbank& db, QObject* eltern,
                      QString schluessel_hex = shopregeln::UPDATE_PUBKEY_HEX());

    // Starts the job when the last successful check (`shopregeln_letzte_pruefung`) is due
    // by basis::stempel_faellig (a day) and no job is running. True when it started one.
    bool pruefen();

    // Whether a job has been started and has not reported back yet.
    bool laeuft() const { return static_cast<bool>(_shopregeln_auftrag); }

private:
    void _shopregeln_fertig(bool erfolg, const QVariant& dokument, const QString& fehler, const QVariant& mwst);

    db::Datenbank& _db;
    const QString _schluessel_hex;
    std::shared_ptr<auftraege::ShopRegelnSignale> _shopregeln_auftrag;
};

}  // namespace shopregelpruefung
