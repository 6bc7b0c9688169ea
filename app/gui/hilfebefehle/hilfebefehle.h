#pragma once
// The main window's help commands: the help button's menu, the user manual as a work window,
// the first-steps guide, the map of help actions that the manual's program links and the
// guide's buttons run, the support package and the viewer of the legal texts.
//
// The manual and the guide are shown without a modal loop: the windows their links and
// buttons open (the article dialog, the shop window) are children of the main window and
// must take input while the guide or the manual stays open beside them.

#include "befehlsmenues/befehlsmenues.h"
#include "hilfe/aktionen.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>


class QWidget;

namespace arbeitsfenster {
class Register;
}
namespace db {
class Datenbank;
}

namespace hilfebefehle {

class Hilfebefehle : public QObject {
    Q_OBJECT

public:
    // What the commands need of the window. An unset function counts as a command that does
    // nothing.
    struct Anbindung {
        QWidget* fenster = nullptr;  // parent of every window and box of these commands
        db::Datenbank* db = nullptr;
        arbeitsfenster::Register* arbeitsfenster = nullptr;
        // The help button, under which the menu opens (null while not made).
        std::function<QWidget*()> hilfeknopf;
        // The window's command-menu service (befehlsmenues::Befehlsmenues::_menue_zeigen).
        std::function<void(QWidget* knopf, const befehlsmenues::Eintraege& eintraege)> menue_zeigen;

        // The commands behind the help actions.
        std::function<void()> artikel_anlegen;
        std::function<void()> shop_oeffnen;
        std::function<void()> marktvergleich;
        std::function<void(const QString& seite)> reiter_waehlen;
        std::function<void(bool alle)> abfragen;

        // The update check as the ribbon's button starts it.
        std::function<void()> nach_updates_suchen;
        // Refreshes the step bar; opens the tutorials dialog.
        std::function<void()> schritte_anzeigen;
        std::function<void()> tutorial_hub;
    };

    // Key of the manual in the work-window register.
    static inline const QString HANDBUCH = QStringLiteral("handbuch");
    // Delay between the guide's end and the tutorials it asked for, so that it has gone first.
    static constexpr int RUNDGANG_VERZOEGERUNG_MS = 150;

    explicit Hilfebefehle(Anbindung anbindung, QObject* eltern = nullptr);
    ~Hilfebefehle() override;

    // --- Menu and actions (hilfebefehle.cpp).
    // Pops up the help menu under the help button.
    void hilfe_menue();
    // The menu's entries: manual, first steps, separator, update check, separator, support
    // package; all available.
    befehlsmenues::Eintraege _eintraege_hilfe();
    // A new map of help actions. Its entries call the window's commands for as long as these
    // commands live; afterwards they do nothing.
    hilfe::Aktionen _hilfe_aktionen();

    // --- The manual and the guide (fenster.cpp).
    // Brings the open manual to the front, or opens a new one as work window "handbuch".
    void handbuch_zeigen();
    // Shows the first-steps guide beside the window; a second request while it is open brings
    // it to the front. When it closes: the step bar is refreshed and, when the guide asked for
    // them, the tutorials open 150 ms later.
    void einrichtungshilfe_zeigen();
    // The guide while it is open; null otherwise.
    QDialog* einrichtungshilfe() const { return einrichtung_.data(); }

    // --- The support package (supportpaket.cpp).
    // Asks for a file and writes the package there; says where it went or why it failed.
    void supportpaket_erstellen();
    // The name proposed in the user's documents folder, from the program's clock.
    static QString _supportpaket_vorschlag();

    // --- The legal texts (rechtstexte.cpp).
    // The terms in force with the date and the recorded consent, links to the privacy statement
    // and the English texts; modal.
    void rechtstexte_zeigen();
    // The terms dialog as rechtstexte_zeigen runs it (the caller owns it).
    std::unique_ptr<QDialog> _rechtstexte_dialog();
    // One further text (Markdown) in a modal reading dialog with a close button `schliessen_text`.
    void _rechtstext_leser(const QString& titel, const QString& text, const QString& schliessen_text);
    // That reading dialog, not yet shown (the caller owns it).
    std::unique_ptr<QDialog> _rechtstext_leser_dialog(const QString& titel, const QString& text,
                                                      const QString& schliessen_text);
    // The info line of the terms dialog: "Stand: …" and the consent, three blanks between;
    // empty when there is neither.
    static QString _rechtstext_kopfzeile(const QString& stand, const QString& zug_ver, const QString& zug_zeit);

private:
    void _einrichtung_beendet(int ergebnis);

    Anbindung a_;
    QPointer<QDialog> einrichtung_;
};

}  // namespace hilfebefehle
