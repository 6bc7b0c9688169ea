#pragma once
// The main window's settings command: opens the settings dialog modally and, when it was
// saved, refreshes what the window shows of the settings (the schedule line and the step bar).

#include "einstellungen/sicherungsknoepfe.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QPushButton;
class QWidget;

namespace db {
class Datenbank;
}
namespace rueckgaengig {
class Schrittverlauf;
}

namespace einstellungen {

class Einstellungsbefehl : public QObject {
    Q_OBJECT
public:
    struct Anbindung {
        QWidget* eltern = nullptr;  // the dialog's parent, the main window
        std::function<void()> zeitplan_anzeigen;
        std::function<void()> schritte_anzeigen;
        // For deleting all data: whether a run works on the data, the undo history and the
        // reload of list and detail pane afterwards.
        std::function<bool()> lauf_aktiv;
        // The full safety copy that the deletion of all data offers first; true when written.
        std::function<bool()> sicherung_erstellen;
        rueckgaengig::Schrittverlauf* schritte = nullptr;
        std::function<void()> neu_laden;
        // The main window's update check, given the dialog and its button; empty where the
        // dialog has no such parent.
        std::function<void(QWidget* dialog, QPushButton* ausloeser)> update_suchen;
        // The main window's backup commands for the backup and update tabs.
        Sicherungsknoepfe sicherung;
    };

    Einstellungsbefehl(db::Datenbank& datenbank, Anbindung anbindung, QObject* parent = nullptr);

    // `start_reiter`: the key of the tab to open on; none opens the first. `ueber`: the window
    // the dialog opens over (the main window when null); a window manager would otherwise bring
    // the main window in front of it, and once the dialog closes `ueber` is in front again.
    void einstellungen(const std::optional<QString>& start_reiter = std::nullopt, QWidget* ueber = nullptr);

private:
    db::Datenbank& db_;
    Anbindung a_;
};

}  // namespace einstellungen
