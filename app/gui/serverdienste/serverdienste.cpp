#include "serverdienste/serverdienste.h"

#include "auftraege/auftraege.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "mitteilungen/mitteilungsleiste.h"
#include "shopregelpruefung/shopregelpruefung.h"

#include <QPushButton>
#include <QWidget>

namespace serverdienste {

Serverdienste::Serverdienste(QWidget* fenster, QString basisadresse, QObject* eltern)
    : QObject(eltern), fenster_(fenster), basisadresse_(std::move(basisadresse)) {}

Serverdienste::Serverdienste(QWidget* fenster, db::Datenbank& db, QString basisadresse, QObject* eltern)
    : QObject(eltern), fenster_(fenster), db_(&db), basisadresse_(std::move(basisadresse)) {
    shopregeln_ = new shopregelpruefung::Shopregelpruefung(db, this);
}

// Jobs still running keep their signal holders; with this object gone their reports reach
// no handler (the connections end with it).
Serverdienste::~Serverdienste() = default;

bool Serverdienste::datenbank_offen() const { return db_ && db_->con.offen(); }

}  // namespace serverdienste
