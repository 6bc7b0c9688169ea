#pragma once
// The settings dialog's schedule controls: the rhythm hint under mode, interval and time, and
// the system task for quiet runs while the program is closed (a Windows scheduled task, on
// Linux a systemd user timer), set up and removed at once with the values the controls show.
// Free functions over the dialog's widgets; GUI thread.

#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QWidget;

namespace einstellungen {

// The widgets the schedule controls read and change.
struct Zeitfelder {
    QComboBox* modus = nullptr;  // item data "intervall" or "taeglich"
    QSpinBox* stunden = nullptr;
    QTimeEdit* uhrzeit = nullptr;
    QLabel* beschriftung_abstand = nullptr;
    QLabel* beschriftung_uhrzeit = nullptr;
    QLabel* rhythmus_hinweis = nullptr;
    QPushButton* btn_aufgabe = nullptr;
    QPushButton* btn_aufgabe_weg = nullptr;
    QLabel* aufgabe_status = nullptr;
    QCheckBox* an = nullptr;  // "Automatisch abfragen"; none: on
};

// This system's name of the task ("Windows-Aufgabe" / "systemd-Timer"), used as the boxes'
// title, and the caption of the set-up button.
QString aufgabe_name();
QString aufgabe_knopftext();

// Shows both fields in either mode and puts the state's note under them (the main window's
// schedule state in its long form). For the switch, the mode list's index, the interval's
// value and the time's changes.
void zeitfelder_zeigen(const Zeitfelder& f);

// The status line and the remove button: asks the system when `vorhanden` is not given.
void aufgabe_status_aktualisieren(const Zeitfelder& f, std::optional<bool> vorhanden = std::nullopt);

// Sets the task up with the values shown now, saved or not; the wait cursor and a disabled
// set-up button meanwhile, both restored also when the call throws.
void aufgabe_einrichten(QWidget* eltern, const Zeitfelder& f);

// Removes the task.
void aufgabe_entfernen(QWidget* eltern, const Zeitfelder& f);

}  // namespace einstellungen
