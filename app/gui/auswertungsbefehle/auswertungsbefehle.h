#pragma once
// The main window's evaluation commands: the change report, the reliability cockpit and the
// market position as work windows, the price-monitoring dashboard (one window, kept between
// showings), and what the window does for them afterwards: the cockpit's repair request
// becomes the matching set-up step on the retailer page, and an article picked in the
// dashboard is found, selected and shown in the article table.

#include "auswertungen/berichtversand.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QTableWidget;
class QWidget;

namespace arbeitsfenster {
class Register;
}
namespace auswertungen {
class AuswertungenFenster;
}
namespace db {
class Datenbank;
}

namespace auswertungsbefehle {

class Auswertungsbefehle : public QObject {
    Q_OBJECT

public:
    // What the commands ask of the window. Unset functions are skipped (a function with a
    // result then gives the empty one).
    struct Anbindung {
        // The main window: parent of the boxes and work windows, the dashboard's main window.
        QWidget* fenster = nullptr;
        arbeitsfenster::Register* arbeitsfenster = nullptr;
        std::function<bool()> dunkel;
        // The window's status line, its page choice and its way to the front.
        std::function<void(const QString&)> melden;
        std::function<void(const QString&)> reiter_waehlen;
        std::function<void()> nach_vorne;
        // The retailer page's table (null before it is built) and the set-up steps a repair
        // starts on the selected retailer.
        std::function<QTableWidget*()> shoptabelle;
        std::function<void(const QString& domain)> vorlagen_verwalten;
        std::function<void()> shopsuchvorlage_bearbeiten;
        std::function<void()> shop_oeffnen;
        // The shop window of a browser profile at a start address, for a product page the
        // change report opens.
        std::function<void(const QString& profil, const QString& adresse)> shopfenster_zeigen;
        // The article list's search field, and selecting the first row with a cell equal to
        // `kennung`; false when none matches.
        std::function<QLineEdit*()> suchfeld;
        std::function<bool(const QString& kennung)> zeile_waehlen;
        // The settings dialog, which the dashboard may ask for, at the tab of this key when
        // one is given.
        // The settings dialog over `ueber` (the main window when null).
        std::function<void(const std::optional<QString>& reiter, QWidget* ueber)> einstellungen;
        // The dashboard's report mail; empty until the mail unit plugs it in.
        auswertungen::Berichtversand berichtversand;
    };

    Auswertungsbefehle(db::Datenbank& db, Anbindung anbindung, QObject* eltern = nullptr);
    ~Auswertungsbefehle() override;

    // The evaluation dialogs as non-modal work windows (one per key: "aenderungsbericht",
    // "zuverlaessigkeit", "marktposition").
    void bericht_zeigen();
    void zuverlaessigkeit_zeigen();
    void marktposition_zeigen();
    // The dashboard: made once, then reloaded and brought to the front on every later call.
    void auswertungen_zeigen();
    // Reloads the dashboard when it is open, after a change that replaced its data; one that
    // cannot reload is closed.
    void auswertungen_neu_laden();
    // End handler of the reliability cockpit: when accepted and its property "reparatur" holds
    // the pair (action, retailer domain) as a QStringList, carries out that repair.
    void _zuverlaessigkeit_beendet(int ergebnis, QWidget* fenster);
    // Starts the repair step `aktion` for the retailer `domain`.
    void _zuverlaessigkeit_reparieren(const QString& aktion, const QString& domain);
    // Shows the article `kennung` from the dashboard.
    void _cockpit_artikel_oeffnen(const QString& kennung);

private:
    db::Datenbank& db_;
    Anbindung a_;
    // The one dashboard: parentless and owned here.
    std::unique_ptr<auswertungen::AuswertungenFenster> auswertungen_fenster_;
};

}  // namespace auswertungsbefehle
