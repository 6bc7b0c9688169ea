#pragma once
// The settings dialog: its blocks, the tab builder and the dialog with its six tabs, one
// control per setting. The construction lies in aufbau.cpp, saving in speichern.cpp, the
// web-login guard in webanmeldung.cpp, the mail provider coupling in mailanbieter.cpp and the
// immediate actions of its buttons in aktionen.cpp.

#include "einstellungen/alles_loeschen.h"
#include "einstellungen/sicherungsknoepfe.h"

#include "db/wert.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QTimeEdit;

namespace db {
class Datenbank;
}

namespace einstellungen {

// One block of a settings tab: a container with a two-column grid (caption, control) that
// is filled row by row. Itself no widget. `kasten` has no parent until a tab takes it; a
// block whose box was never placed deletes it with itself.
class Einstellungsblock {
public:
    // With a title the box is a QGroupBox bearing it; without one a plain QWidget.
    explicit Einstellungsblock(const QString& titel = QString());
    ~Einstellungsblock();
    Einstellungsblock(const Einstellungsblock&) = delete;
    Einstellungsblock& operator=(const Einstellungsblock&) = delete;

    // A caption in the first column and the control in the second; with `hinweis`, a hint
    // line under the control. Returns the caption label.
    QLabel* feld(const QString& text, QWidget* bedienelement, const std::optional<QString>& hinweis = std::nullopt);
    // A control over both columns; with `hinweis`, a hint line under it.
    void voll(QWidget* bedienelement, const std::optional<QString>& hinweis = std::nullopt);
    // A wrapped hint line (style role "hinweis") over both columns. Returns it.
    QLabel* hinweis(const QString& text);
    // An empty row at least `hoehe` pixels high.
    void abstand(int hoehe = 10);

    QPointer<QWidget> kasten;
    QGridLayout* gitter = nullptr;
    int _zeile = 0;  // next free grid row

private:
    QLabel* hinweiszeile(const QString& text, int spalte, int spalten);
};

// A tab page: the blocks' boxes one under the other at the top of a frameless scroll area.
QScrollArea* _reiter(const QList<Einstellungsblock*>& bloecke);

class EinstellungenDialog : public QDialog {
    Q_OBJECT
public:
    // `start_reiter`: the key of the tab to open on, compared without regard to case; an
    // unknown key or none opens the first tab.
    explicit EinstellungenDialog(db::Datenbank* datenbank, QWidget* parent = nullptr,
                                 const std::optional<QString>& start_reiter = std::nullopt);

    // --- Saving (speichern.cpp)
    // Checks the mail report, stores a typed password, writes in one transaction every setting
    // whose control differs from what was stored when the dialog opened (a setting changed
    // here and meanwhile elsewhere is asked about first) and closes as accepted; stays open
    // when a step is refused, fails or the user goes back from the question.
    void speichern();
    // The (key, stored text) pairs of every setting, in the order of writing, from the
    // controls as they stand. Throws basis::Eingabefehler for a number field whose text
    // cannot be read.
    std::vector<std::pair<QString, QString>> _werte() const;
    // Each setting's key and control, in the order of `_werte`, with the caption a refused
    // number names (empty for controls that hold no number).
    struct Einstellungsfeld {
        QString schluessel;
        QWidget* feld = nullptr;
        QString zahlname;
    };
    std::vector<Einstellungsfeld> _felder() const;
    // A setting's caption and a stored text of it as the question about a setting changed on
    // both sides shows them.
    QString _einstellungsname(const QString& schluessel) const;
    QString _einstellungsanzeige(const QString& schluessel, const db::Wert& wert) const;
    // Opens the dictionary of the product matcher.
    void woerterbuch_pflegen();

    // --- Web-login permission (webanmeldung.cpp)
    void _web_anmeldedaten_umschalten(bool aktiv);
    void _web_anmeldedaten_verwalten();

    // --- Mail provider coupling (mailanbieter.cpp)
    QString _mail_adresse() const;
    void _mail_adresse_geaendert();
    void _mail_automatisch_erkennen(bool ausdruecklich);
    void _mail_sicherheit_gewechselt(int _index);
    void _mail_port_gewechselt(int port);
    void _mail_hilfe_aktualisieren();
    void _mail_hilfe_oeffnen();

    // --- Immediate actions of the buttons and their status lines (aktionen.cpp). They act
    // with the values the controls show, saved or not.
    void testmail_senden();
    void mail_vorschau();
    void _zeitfelder_zeigen();
    void aufgabe_einrichten();
    void aufgabe_entfernen();
    void _windows_aufgabe_status_aktualisieren(std::optional<bool> vorhanden = std::nullopt);
    void speicher_aktualisieren();
    void speicher_optimieren();
    void preisbelege_loeschen();
    void ordner_oeffnen();
    void alles_loeschen();
    void sicherung_erstellen();
    void sicherung_wiederherstellen();
    void sicherungsordner_oeffnen();
    void update_stand_wiederherstellen();
    // The line on the last automatic backup and the update tab's line on the copy taken
    // before the last update, with its button.
    void _sicherung_stand_aktualisieren();
    // What the backup buttons ask of the main window; the command that opens the dialog sets it.
    Sicherungsknoepfe sicherungsknoepfe;
    // Asks the main window's update check, this dialog and its button passed along.
    void update_pruefen();
    std::function<void(QWidget* dialog, QPushButton* ausloeser)> update_suchen;

    db::Datenbank* db = nullptr;  // not owned
    // The stored text of every setting when the dialog was built (NULL without a row): a save
    // writes only what differs from it, so a setting another window stored meanwhile stays.
    std::map<QString, db::Wert> _gelesen;
    // What deleting all data needs of the main window; the command that opens the dialog
    // sets it (its `db` is the dialog's).
    AllesLoeschenUmfeld loeschumfeld;
    QTabWidget* reiter = nullptr;

    // Abfrage
    QSpinBox* warte = nullptr;
    QSpinBox* timeout = nullptr;
    QSpinBox* pause = nullptr;
    QSpinBox* nachfassen = nullptr;
    QCheckBox* bilder = nullptr;
    QCheckBox* pruefung = nullptr;
    QSpinBox* schwelle = nullptr;
    QSpinBox* verlauf_max = nullptr;
    QComboBox* preisbeleg_modus = nullptr;
    QDoubleSpinBox* preisbeleg_schwelle = nullptr;
    QSpinBox* preisbeleg_max = nullptr;
    QSpinBox* preisbeleg_speicher = nullptr;
    QLabel* preisbeleg_stand = nullptr;
    QPushButton* btn_preisbelege_loeschen = nullptr;
    QComboBox* kennungswahl = nullptr;
    QLineEdit* user_agent = nullptr;
    QComboBox* markt_land = nullptr;
    QComboBox* markt_bereich = nullptr;

    // Automatik
    QCheckBox* zeitplan_an = nullptr;
    QComboBox* zeitplan_modus = nullptr;
    QLabel* beschriftung_abstand = nullptr;
    QSpinBox* zeitplan_stunden = nullptr;
    QLabel* beschriftung_uhrzeit = nullptr;
    QTimeEdit* zeitplan_uhrzeit = nullptr;
    QLabel* zeitplan_rhythmus_hinweis = nullptr;
    QPushButton* btn_aufgabe = nullptr;
    QPushButton* btn_aufgabe_weg = nullptr;
    QLabel* windows_aufgabe_status = nullptr;
    QCheckBox* ablage_haken = nullptr;
    QCheckBox* autostart_haken = nullptr;
    QCheckBox* mail_aktiv = nullptr;
    QComboBox* mail_intervall = nullptr;
    QDoubleSpinBox* mail_schwelle = nullptr;
    QCheckBox* mail_nur_wichtige = nullptr;
    QLineEdit* mail_empfaenger = nullptr;
    QLineEdit* mail_server = nullptr;
    QSpinBox* mail_port = nullptr;
    QComboBox* mail_sicherheit = nullptr;
    QLineEdit* mail_benutzer = nullptr;
    QLineEdit* mail_absender = nullptr;
    QLineEdit* mail_passwort = nullptr;
    QPushButton* btn_mail_erkennen = nullptr;
    QLabel* mail_kennwort_hilfe = nullptr;
    QPushButton* btn_mail_hilfe = nullptr;
    QPushButton* btn_mail_test = nullptr;
    QPushButton* btn_mail_vorschau = nullptr;

    // Export
    QComboBox* trenner = nullptr;
    QCheckBox* auto_export = nullptr;
    QLineEdit* auto_ordner = nullptr;
    QComboBox* auto_format = nullptr;

    // Sicherung
    QCheckBox* sicherung_aktiv = nullptr;
    QComboBox* sicherung_intervall = nullptr;
    QLineEdit* sicherung_ordner = nullptr;
    QSpinBox* sicherung_max = nullptr;
    QLabel* sicherung_stand = nullptr;
    QPushButton* btn_sicherung_jetzt = nullptr;
    QPushButton* btn_sicherung_laden = nullptr;
    QPushButton* btn_sicherungsordner = nullptr;

    // Aktualisierung
    QLabel* version_stand = nullptr;
    QPushButton* btn_update = nullptr;
    QLabel* update_sicherung_stand = nullptr;
    QPushButton* btn_update_wiederherstellen = nullptr;

    // Erweitert
    QCheckBox* schrittleiste_an = nullptr;
    QComboBox* sprachwahl = nullptr;
    QCheckBox* hilfe_knoepfe_an = nullptr;
    QLabel* woerterbuch_stand = nullptr;
    QPushButton* btn_woerterbuch = nullptr;
    QLabel* speicher_stand = nullptr;
    QPushButton* btn_speicher_neu = nullptr;
    QPushButton* btn_speicher_opt = nullptr;
    QCheckBox* speicher_auto = nullptr;
    QPushButton* btn_ordner_oeffnen = nullptr;
    QPushButton* btn_alles_loeschen = nullptr;
    QCheckBox* web_anmeldedaten = nullptr;
    QPushButton* btn_anmeldedaten_verwalten = nullptr;

    QPushButton* btn_speichern = nullptr;
    QPushButton* btn_abbrechen = nullptr;

    bool _mail_passwort_vorhanden = false;
    bool _mail_kopplung_aktiv = false;
    QString _mail_hilfe_url;
    bool _web_anmeldedaten_anfangsstand = false;

private:
    // aufbau.cpp: the tabs in the order of construction.
    QScrollArea* _reiter_abfrage();
    QScrollArea* _reiter_automatik();
    QScrollArea* _reiter_export();
    QScrollArea* _reiter_sicherung();
    QScrollArea* _reiter_aktualisierung();
    QScrollArea* _reiter_erweitert();
    void _mail_verbinden();
    void _zeitplan_verbinden();
    void _web_anmeldedaten_laden();
    void _woerterbuch_stand_aktualisieren();
};

// The tab keys in tab order (indices 0 to 5).
inline constexpr const char* EINSTELLUNGS_REITER[] = {"abfrage", "automatik", "export",
                                                      "sicherung", "aktualisierung", "erweitert"};

}  // namespace einstellungen
