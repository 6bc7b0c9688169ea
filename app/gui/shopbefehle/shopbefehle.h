#pragma once
// The main window's commands around the shop browser window: one work window per browser
// profile, and what the window reloads after one has finished.

#include "rueckgaengig/schrittverlauf.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QList>

#include <functional>
#include <optional>

class QLabel;
class QTableWidget;
class QWidget;

namespace arbeitsfenster {
class Register;
}
namespace db {
class Datenbank;
}

namespace shopbefehle {

// Makes the shop window of a profile at a start address. Tests install one that records the
// request and returns a plain dialog; an empty one restores the real window.
using ShopfensterFabrik = std::function<QDialog*(QWidget* eltern, const QString& start_url, db::Datenbank* datenbank,
                                                 const QString& profil)>;
void shopfenster_fabrik_setzen(ShopfensterFabrik fabrik);

// What the template manager leaves behind: whether it changed stored data, and the source to
// open in the editor once it has closed.
struct Vorlagenergebnis {
    bool geaendert = false;
    std::optional<qint64> artikel_oeffnen_id;
};
// Runs the template manager modally, with `domain` chosen when it is not empty. Tests install
// one that records the call; an empty one restores the real manager.
using VorlagenFabrik = std::function<Vorlagenergebnis(QWidget* eltern, db::Datenbank& datenbank,
                                                       const QString& domain)>;
void vorlagen_fabrik_setzen(VorlagenFabrik fabrik);

class Shopbefehle : public QObject {
    Q_OBJECT

public:
    // What the commands ask of the window. Unset functions are skipped.
    struct Anbindung {
        // Parent of the shop windows.
        QWidget* eltern = nullptr;
        arbeitsfenster::Register* arbeitsfenster = nullptr;
        // The user takes over: a quiet start-up access check would only get in the way.
        std::function<void()> startpruefung_abbrechen;
        std::function<void()> filterlisten_fuellen;
        std::function<void()> tabelle_laden;
        // Reloads the retailer list when it has been built.
        std::function<void()> shopliste_laden;
        // The window's status line.
        std::function<void(const QString&)> meldung;
        // The key of the shown ribbon page, the retailer page's selected retailer and its
        // table (null before it is built), the article list's marked sources.
        std::function<QString()> reiter;
        std::function<std::optional<QString>()> gewaehlter_shop;
        std::function<QTableWidget*()> shoptabelle;
        std::function<QList<qint64>()> markierte_ids;
        // The ribbon's refresh, and the retailer page's profile-state memo.
        std::function<void()> band_zustand;
        std::function<void()> profilstand_verwerfen;
        // The template manager's undo step over all sources and templates, the detail pane's
        // refresh, and the article editor for one source (modal inside `dialog_parent`, or as
        // a work window without one).
        std::function<rueckgaengig::Eintrag(const QString& beschreibung)> schritt_merken;
        std::function<void(const rueckgaengig::Eintrag&)> schritt_abschliessen;
        std::function<void(const rueckgaengig::Eintrag&)> schritt_verwerfen;
        // An undo step over the article rows of `ids` only (the profile assignment).
        std::function<rueckgaengig::Eintrag(const QString& beschreibung, const QList<qint64>& ids)> artikelschritt_merken;
        std::function<void()> detail_anzeigen;
        std::function<bool(qint64 artikel_id, QDialog* dialog_parent)> haendlerquelle_bearbeiten;
        // Label factory of the template manager (text, style role).
        std::function<QLabel*(const QString& text, const QString& rolle)> beschriftung;
    };

    Shopbefehle(db::Datenbank& datenbank, Anbindung anbindung, QObject* eltern = nullptr);

    // Opens the shop window of the profile (empty: "Standard") as the work window
    // "shop:<profile>", or brings the open one to the front without applying `start_url`.
    void _shop_fenster_zeigen(const QString& profilname = QStringLiteral("Standard"),
                              const QString& start_url = QString());

    // Opens the shop the user means: on the retailer page the selected retailer's (in the
    // profile of a selected market row), elsewhere the one marked source's. A call while
    // one is being opened is dropped; the ribbon is refreshed afterwards in every case.
    void shop_oeffnen();
    // The choice of retailer, start address and profile behind shop_oeffnen.
    void _shop_oeffnen();
    bool shop_oeffnet() const { return _shop_oeffnet; }

    // Opens the market profiles dialog, at most one at a time. It is not application-modal,
    // so the shop windows it opens (children of the main window) take input meanwhile; once it
    // has closed, the browser unit gets the current folder map and, after a change, the views
    // are refreshed.
    void maerkte_verwalten();
    // Opens the template manager modally, at `domain` when one is given, as one undo step that
    // is kept only when the manager changed something; afterwards opens the article it was
    // left for in the editor.
    void vorlagen_verwalten(const QString& domain = QString());
    // Lets the user choose one profile and assigns it to the marked sources as one undo step.
    void profil_zuweisen();

    // The open market profiles dialog, null when none.
    QDialog* maerkte_dialog() const { return maerkte_dialog_; }

private:
    void _maerkte_geschlossen(bool geaendert);

    db::Datenbank& db_;
    Anbindung a_;
    bool _maerkte_offen = false;
    bool _shop_oeffnet = false;
    QPointer<QDialog> maerkte_dialog_;
};

}  // namespace shopbefehle
