#pragma once
// The tutorials: a small dialog that offers three learning paths, each to be started on its
// own (a tour of the main window, the guided first article, a tour of the retailer set-up),
// the two tours of the main window as step lists for the tour overlay, and the offer of the
// dialog at the first start. The main window makes one object of this class and hands it
// what the tours point at; every widget is looked up when its step is shown, so a tour finds
// the control that exists at that moment.
//
// Settings key "tour_gemacht": "1" once the tutorials were offered at a first start or a
// main-window tour was started; any other value counts as not done.

#include "rundgang/rundgang.h"
#include "theme/farben.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QDialog;
class QWidget;

namespace db { class Datenbank; }

namespace tutorials {

class Tutorials : public QObject {
    Q_OBJECT

public:
    // What the tutorials need of the main window. Unset functions count as "nothing there".
    struct Anbindung {
        // Host of the tours and parent of the dialog.
        QWidget* fenster = nullptr;
        db::Datenbank* db = nullptr;
        // Quiet scheduled start: nothing is offered.
        bool still = false;
        // True once quitting has been forced; the first-start offer then stays away.
        std::function<bool()> beenden_erzwungen;
        // True while the first-steps guide is open beside the window: it is not modal, and the
        // first-start offer waits for it all the same.
        std::function<bool()> anleitung_offen;
        // The active colour palette (replaced whenever the theme changes).
        std::function<theme::Palette()> farben;
        // The tab button of a page key; null for a key without a page.
        std::function<QWidget*(const QString&)> reiterknopf;
        // A ribbon or command button by its attribute name ("btn_neu", ...); null when unknown.
        std::function<QWidget*(const QString&)> bandknopf;
        // The article table and the retailer table.
        std::function<QWidget*()> tabelle;
        std::function<QWidget*()> shoptabelle;
        // Switches the main window to a page.
        std::function<void(const QString&)> reiter_waehlen;
        // Opens the article window for a new article; `tutorial` in its guided mode.
        std::function<void(bool)> artikel_anlegen;
    };

    // Delay between a choice in the dialog and its start, so the dialog has gone first.
    static constexpr int UEBERGABE_MS = 150;
    // Retry of the first-start offer while another window is in the way.
    static constexpr int ERSTSTART_WIEDERHOLEN_MS = 1500;

    explicit Tutorials(Anbindung anbindung, QObject* eltern = nullptr);
    ~Tutorials() override;

    // Builds and runs the modal tutorials dialog; a choice starts after the dialog has closed.
    void tutorial_hub();
    // Starts the tour `name` ("ueberblick", "haendler"; any other name gives the overview)
    // over the main window, unless a tour runs already.
    void programm_rundgang(const QString& name = QStringLiteral("ueberblick"));
    // The first-start hook: offers the tutorials once, when nothing else is in the way.
    void _tour_beim_erststart();

    // The step list of tour `name`, built anew on every call.
    std::vector<rundgang::Schritt> _rundgang_schritte(const QString& name);
    // An operation that switches to page `name` when it runs, not before.
    std::function<void()> _reiter_wechsel(const QString& name);

    // The running tour overlay; null while none runs.
    rundgang::Rundgang* laufender_rundgang() const { return _rundgang.data(); }

private:
    struct Eintrag {
        QString titel;
        QString beschreibung;
        std::function<void()> starten;
    };
    std::vector<Eintrag> _eintraege();
    // The dialog with its widgets; a click on an entry accepts it and arms the entry's start.
    QDialog* _hub_bauen();

    std::vector<rundgang::Schritt> _ueberblick();
    std::vector<rundgang::Schritt> _haendler();

    Anbindung a_;
    QPointer<rundgang::Rundgang> _rundgang;
};

}  // namespace tutorials
