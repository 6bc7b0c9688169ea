#pragma once
// The list of every web login the program keeps in the system's secret store: per login the
// browser profile, the exact login domain and the user name, never a password. From it the
// user edits one login (when editing is allowed), deletes one, deletes all, or reads the
// list again. The list comes straight from the store, not from the database.
//
//   anmeldedaten_dialoge::VerwaltungDialog dlg(ordner_zu_name, this, speichern_erlaubt);
//   dlg.exec();  // hands nothing back
//
// The list is read once while the dialog is built, so a reading failure shows its warning
// before the dialog itself appears.

#include <QDialog>
#include <QHash>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;

namespace db {
class Datenbank;
}

namespace anmeldedaten_dialoge {

// The map the dialog takes, from the database's browser profiles (internal training profiles
// left out): storage folder name to display name, so "browser" maps to "Standard".
QHash<QString, QString> profilnamen_von(db::Datenbank& datenbank);

class VerwaltungDialog : public QDialog {
    Q_OBJECT

public:
    // `profilnamen`: profile storage folder name (the id logins are stored under) to the
    // profile's display name.
    explicit VerwaltungDialog(const QHash<QString, QString>& profilnamen = {}, QWidget* parent = nullptr,
                              bool bearbeiten_erlaubt = false);

    QLabel* status() const { return status_; }
    QTableWidget* tabelle() const { return tabelle_; }
    QPushButton* bearbeiten() const { return bearbeiten_; }
    QPushButton* entfernen() const { return entfernen_; }
    QPushButton* alle() const { return alle_; }
    bool bearbeiten_erlaubt() const { return bearbeiten_erlaubt_; }

    // Reads the list and refills the status line and the table.
    void _laden();

private:
    void _auswahl_aktualisieren();
    void _ausgewaehlt_bearbeiten();
    void _ausgewaehlt_loeschen();
    void _alle_loeschen();
    QString anzeigename(const QString& profil_id) const;

    QHash<QString, QString> profilnamen_;
    bool bearbeiten_erlaubt_ = false;
    QLabel* status_ = nullptr;
    QTableWidget* tabelle_ = nullptr;
    QPushButton* bearbeiten_ = nullptr;
    QPushButton* entfernen_ = nullptr;
    QPushButton* alle_ = nullptr;
};

}  // namespace anmeldedaten_dialoge
