#pragma once
// Every prompt of the program (message boxes, input and file dialogs, pop-up menus) and
// every address handed to the desktop goes through one replaceable service, so that each
// command also runs headless: tests install a service that answers from a script and
// records what was asked.

#include <QLineEdit>
#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QAction;
class QFileDialog;
class QMenu;
class QWidget;

namespace rueckfrage {

enum class Art { frage, information, warnung, kritisch };

// A button of its own text, for boxes whose answers are not standard buttons.
struct Knopf {
    QString text;
    QMessageBox::ButtonRole rolle = QMessageBox::AcceptRole;
};

struct Meldung {
    Art art = Art::information;
    QString titel;
    QString text;  // shown as plain text: it may hold outside data
    QMessageBox::StandardButtons knoepfe = QMessageBox::Ok;
    QMessageBox::StandardButton vorgabe = QMessageBox::NoButton;
    QString informativ;  // the box's informative text (plain text), empty for none
    QString details;     // the box's detailed text, empty for none
    // Own buttons in place of `knoepfe`, for `meldung_wahl`; `eigene_vorgabe` is the index
    // of the default one (-1 for none).
    QList<Knopf> eigene_knoepfe;
    int eigene_vorgabe = -1;
    // A check box under the text ("Nicht mehr nachfragen"), empty for none; when set, its
    // state after the answer is written to `angehakt` (which must then point somewhere).
    QString kontrollkaestchen;
    bool* angehakt = nullptr;
};

struct Eingabe {
    QString titel;
    QString beschriftung;
    QString vorgabe;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
};

struct Auswahl {
    QString titel;
    QString beschriftung;
    QStringList eintraege;
    int aktuell = 0;
    bool editierbar = false;
};

struct Dateiwahl {
    QString titel;
    QString ordner;  // start folder or proposed file path
    QString filter;  // Qt filter text, e.g. "Excel (*.xlsx)"
    // For saving: the suffix (without dot) added to a chosen name that has none. Dialogs
    // on Linux add none on their own.
    QString endung;
};

class Dienst {
public:
    virtual ~Dienst() = default;
    virtual QMessageBox::StandardButton meldung(QWidget* eltern, const Meldung& m) = 0;
    // A box with `eigene_knoepfe`: the index of the button clicked, -1 when the box was
    // closed without one (Escape with no reject button, the window's close button).
    virtual int meldung_wahl(QWidget* eltern, const Meldung& m) = 0;
    // nullopt when the user cancels.
    virtual std::optional<QString> text_eingabe(QWidget* eltern, const Eingabe& e) = 0;
    virtual std::optional<QString> auswahl(QWidget* eltern, const Auswahl& a) = 0;
    // The empty text (or list) when the user cancels.
    virtual QString datei_oeffnen(QWidget* eltern, const Dateiwahl& d) = 0;
    virtual QStringList dateien_oeffnen(QWidget* eltern, const Dateiwahl& d) = 0;
    virtual QString datei_speichern(QWidget* eltern, const Dateiwahl& d) = 0;
    virtual QString ordner_waehlen(QWidget* eltern, const Dateiwahl& d) = 0;
    // Shows the menu at a global position; the chosen action or nullptr.
    virtual QAction* menue(QMenu* menue, const QPoint& position) = 0;
    // Hands an address to the desktop (browser, file manager); false when that failed.
    virtual bool desktop_oeffnen(const QUrl& adresse) = 0;
};

// A window made as the child of a disabled window starts disabled and takes no input; the
// version block keeps the main window disabled while boxes still arrive over it (a critical
// notice, the update's boxes). Enabled explicitly, a box stays usable there. Every prompt of
// the real service passes through here, and so does any other dialog that may open over the
// disabled window (the update's progress dialog).
void bedienbar_machen(QWidget* kasten);

// Qt's own file dialog opens at about 630×447 whatever the screen, its columns cut on a small
// one: sized to most of the screen of `eltern` (or the primary one), its name column taking
// what the others leave after their whole width.
void dateidialog_einpassen(QFileDialog* dialog, const QWidget* eltern);

// The active service (the real dialogs unless one was installed).
Dienst& dienst();
// Installs a service; nullptr restores the real dialogs. The caller keeps ownership.
void dienst_setzen(Dienst* d);

// Short forms for the common message boxes.
QMessageBox::StandardButton frage(QWidget* eltern, const QString& titel, const QString& text,
                                  QMessageBox::StandardButtons knoepfe = QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::StandardButton vorgabe = QMessageBox::NoButton);
void information(QWidget* eltern, const QString& titel, const QString& text);
void warnung(QWidget* eltern, const QString& titel, const QString& text);
void kritisch(QWidget* eltern, const QString& titel, const QString& text);

// The one report of a command that this program version does not build yet: an information
// box that names the command by its caption (as the user knows it from its button or menu
// entry). Every stand-in reports through here, so the user sees it where he looks, never only
// in a status line.
void noch_nicht_gebaut(QWidget* eltern, const QString& befehl);

// Opens a web address in the desktop's browser. Only http and https addresses leave the
// program; anything else is refused and returns false.
bool web_oeffnen(const QString& adresse);
// Opens one of the program's own files or folders with the desktop (a receipt, a backup,
// the data folder). Only what lies inside the program's data or local folder goes out, also
// after following symbolic links: a path taken from stored or imported data cannot make the
// desktop open or run anything else. Returns false when the path is refused or missing.
bool lokal_oeffnen(const QString& pfad);

}  // namespace rueckfrage
