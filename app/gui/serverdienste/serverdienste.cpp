#include "serverdienste/serverdienste.h"

#include "auftraege/auftraege.h"

#include <QWidget>

namespace serverdienste {

Serverdienste::Serverdienste(QWidget* fenster, QString basisadresse, QObject* eltern)
    : QObject(eltern), fenster_(fenster), basisadresse_(std::move(basisadresse)) {}

// Jobs still running keep their signal holders; with this object gone their reports reach
// no handler (the connections end with it).
Serverdienste::~Serverdienste() = default;

}  // namespace serverdienste
