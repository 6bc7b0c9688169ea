// The window on a low screen: what stands above the article list folds to fewer rows, so the
// list keeps room for its rows. The ribbon's tabs move into the header row, the margins and
// gaps shrink, a command row that runs short folds buttons to their icons (their captions
// become tool tips) and the step bar keeps to one line. The filter bar keeps its widths and
// wraps as in any window. Every control stays where the user can reach it; a higher window
// gets the full layout back.
#include "mainwindow/hauptfenster.h"

#include "schrittleiste/schrittleiste.h"
#include "theme/fluss.h"

#include <QFrame>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// Below this height the window folds; a 1366×768 screen's window is below it too.
constexpr int KOMPAKT_UNTER = 800;
// Narrower than this, the header row has no room for the name beside the tabs.
constexpr int NAME_AB_BREITE = 1200;

}  // namespace

void Hauptfenster::resizeEvent(QResizeEvent* ereignis) {
    QMainWindow::resizeEvent(ereignis);
    _kompakt_setzen(height() < KOMPAKT_UNTER);
    if (QWidget* name = findChild<QWidget*>(QStringLiteral("namensblock")))
        name->setVisible(!_kompakt.value_or(false) || width() >= NAME_AB_BREITE);
}

void Hauptfenster::_kompakt_setzen(bool kompakt) {
    // Resizes during construction wait until every part exists.
    if (_kompakt == kompakt || !aufbau || !leistenrahmen || !liste_ || !schrittleiste_ || reiter.isEmpty()) return;
    _kompakt = kompakt;
    aufbau->setContentsMargins(kompakt ? QMargins(8, 4, 8, 4) : QMargins(16, 14, 16, 12));
    aufbau->setSpacing(kompakt ? 4 : 12);
    leistenrahmen->setContentsMargins(12, kompakt ? 2 : 7, 12, 0);

    // Tabs with less padding, so they share the header row with the window's own buttons,
    // and the command rows closer together.
    const QString polster = kompakt ? QStringLiteral("padding: 3px 8px 6px 8px;") : QString();
    for (QPushButton* tab : std::as_const(reiter)) tab->setStyleSheet(polster);
    _bandzeichen_setzen();
    if (auto* band = findChild<QFrame*>(QStringLiteral("band")))
        if (band->layout()) band->layout()->setContentsMargins(0, kompakt ? 3 : 7, 0, kompakt ? 3 : 7);

    auto* marke = findChild<Flussbereich*>(QStringLiteral("marke"));
    auto* reiterzeile = findChild<QFrame*>(QStringLiteral("reiterzeile"));
    if (marke && reiterzeile) {
        if (kompakt) {
            // After the logo and the name, before the status and the buttons on the right.
            const int stelle = marke->zeile->rechts_ab().value_or(marke->zeile->count());
            marke->zeile->einfuegen(stelle, reiterzeile);
        } else {
            marke->zeile->herausnehmen(reiterzeile);
            leistenrahmen->insertWidget(1, reiterzeile);
        }
        reiterzeile->show();
    }
    // The rows fold their buttons to icons only here: a higher window has room for a second.
    for (QWidget* zeile : std::as_const(baender))
        if (auto* fluss = qobject_cast<Flussbereich*>(zeile)) fluss->falten_erlauben(kompakt);
    if (schrittleiste_) schrittleiste_->kompakt_setzen(kompakt);
}
