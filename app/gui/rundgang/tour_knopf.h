#pragma once
// The "?" button of a dialog that starts the dialog's guided tour.

#include "rundgang/rundgang.h"

#include <QString>

#include <functional>
#include <vector>

class QPushButton;
class QWidget;

namespace db {
class Datenbank;
}

namespace rundgang {

// The dynamic property of the dialog that holds its running tour (a QObject*, null when none).
inline constexpr const char* TOUR_EIGENSCHAFT = "_gefuehrte_tour";

// A "?" button of 30 pixels, a child of `dialog`. A click while a tour of the dialog runs does
// nothing; otherwise it asks `schritte` for the steps and starts the overlay over the dialog
// in the palette of the setting "thema". Hidden unless the setting "hilfe_knoepfe" is "1".
// An empty `tooltip` gives the standard one.
QPushButton* tour_knopf(QWidget* dialog, db::Datenbank* db, std::function<std::vector<Schritt>()> schritte,
                        const QString& tooltip = QString());

}  // namespace rundgang
