#pragma once
// The program update from the main window, and the version obligation of the stored remote
// configuration that leads onto it (versionspflicht.cpp).
//
// One update road at a time: checking the signed manifest, telling the result, downloading
// under a progress dialog, then the database copy and handing the checked file on (Windows
// starts the installer and the program quits; on Linux the box names the file for the
// package manager and the program goes on). A request while the road is busy starts no second
// job: two downloads would write one partial file.

#include "basis/json.h"
#include "konfig/konfig.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QProgressDialog;
class QPushButton;
class QWidget;

namespace auftraege {
class UpdatePruefSignale;
class UpdateDownloadSignale;
}  // namespace auftraege
namespace db {
class Datenbank;
}

namespace serverdienste {

class Aktualisierung : public QObject {
    Q_OBJECT
public:
    struct Anbindung {
        // The main window: the boxes' parent unless a dialog started the check; the version
        // block disables it.
        QWidget* fenster = nullptr;
        // Copied before an installation. Once it is closed (the program quits), a job's
        // report does nothing.
        db::Datenbank* db = nullptr;
        // Whether a price run is going on: no check starts then, and no installation.
        std::function<bool()> lauf_aktiv;
        // Sets the main window's forced-quit flag and closes it on the next turn of the event
        // loop, without any question.
        std::function<void()> erzwungen_beenden;
        // The key that verifies the stored configuration; tests pass their own.
        QString konfig_schluessel = konfig::SCHLUESSEL_HEX();
    };

    enum class Zustand { bereit, pruefen, mitgeteilt, herunterladen, installieren };

    explicit Aktualisierung(Anbindung anbindung, QObject* eltern = nullptr);
    ~Aktualisierung() override;

    // Starts a check in the background. `dialog_eltern`: the dialog the check was started
    // from (its boxes belong to it while it is visible); `ausloeser`: its button, disabled
    // while the check runs.
    void nach_updates_suchen(QWidget* dialog_eltern = nullptr, QPushButton* ausloeser = nullptr);
    // The window the update's boxes and progress dialog belong to: the remembered dialog while
    // it is visible, else (from then on) the main window.
    QWidget* _update_eltern();
    Zustand zustand() const { return zustand_; }

    // Version obligation (versionspflicht.cpp): once, shortly after the window was built.
    void _versionspflicht_pruefen();
    void _versionssperre_zeigen();
    void _versionswarnung_zeigen();

signals:
    // The road is back at rest (`installiert` false) or the installer was started (true).
    void beendet(bool installiert);

private:
    void _update_pruefung_fertig(bool erfolg, const QVariant& manifest, const QString& fehler);
    void _update_herunterladen(const basis::Json& manifest);
    void _update_download_fertig(bool erfolg, const QString& pfad, const QString& fehler);
    // Back to rest; the version block comes back when it led here.
    void _ende(bool installiert);
    void _ausloeser_zuruecksetzen();
    // Runs a job's handler under the program's guard.
    void _geschuetzt(const char* ort, const std::function<void()>& arbeit);
    bool db_offen() const;

    Anbindung a_;
    Zustand zustand_ = Zustand::bereit;
    // The remembered dialog parent; null means the main window.
    QPointer<QWidget> _update_dialog_eltern;
    QPointer<QPushButton> _update_ausloeser;
    std::shared_ptr<auftraege::UpdatePruefSignale> _update_pruefauftrag;
    basis::Json _update_manifest;
    QPointer<QProgressDialog> _update_fortschritt;
    std::shared_ptr<auftraege::UpdateDownloadSignale> _update_downloadauftrag;
    // The version block chose to update and waits for the road's end.
    bool sperre_wartet_ = false;
};

}  // namespace serverdienste
