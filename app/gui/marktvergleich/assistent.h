#pragma once
// The shop set-up wizard as the comparison window reaches it: through a replaceable factory,
// so that the wizard's own unit plugs itself in and tests pass a fake. Until a wizard is
// installed, the factory answers "not available" and the window says so.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QWidget;

namespace db {
class Datenbank;
}

namespace marktvergleich {

// What the wizard is started with.
struct Assistentauftrag {
    db::Datenbank& db;
    QStringList domains;  // the retailers to list, in this order
    QWidget* eltern = nullptr;
    QString profil;       // browser profile the wizard's browser and test search use
    QString begriff;      // test term
    bool dunkel = false;
    // Label factory (text, role) of the calling window.
    std::function<QLabel*(const QString& text, const QString& rolle)> beschriftung;
};

// Runs the wizard modally and returns, after it has closed, the domains whose test search
// delivered hits, in the order they succeeded (empty when nothing was set up); nullopt when
// no wizard is available in this program version.
using Assistentfabrik = std::function<std::optional<QStringList>(const Assistentauftrag& auftrag)>;

// Installs `fabrik` for every comparison window; an empty one restores the stand-in.
void assistent_fabrik_setzen(Assistentfabrik fabrik);
// Runs the installed wizard, or the stand-in.
std::optional<QStringList> assistent_ausfuehren(const Assistentauftrag& auftrag);

}  // namespace marktvergleich
