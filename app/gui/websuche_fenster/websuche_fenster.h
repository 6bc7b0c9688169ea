#pragma once
// The web search window: finds the product page of an article through a public web search
// engine shown in an embedded browser. A page script reads the engine's result links into the
// list on the left; a click previews a hit on the right, a double click takes it over. Where an
// engine keeps its list from scripts, the user clicks through the page and takes the page shown
// over ("Diese Seite übernehmen"). The caller reads `adresse` and `titel` after acceptance.
// Callers go through `ausfuehren`, whose run can be replaced, so a test answers the search
// without a modal window.

#include "browser/stempel.h"
#include "theme/farben.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSplitter;
class QWebEnginePage;
class QWebEngineView;
class QWidget;

namespace db {
class Datenbank;
}

namespace websuche_fenster {

struct Vorgaben {
    QWidget* parent = nullptr;
    QString vorgabe;       // search term; not empty (blanks count): the search starts by itself
    QString shop_vorgabe;  // retailer domain; not empty: search and hits are restricted to it
    QString profil = QStringLiteral("Standard");
    std::optional<theme::Palette> farben;  // nullopt or empty: the palette applied now
    db::Datenbank* db = nullptr;           // with it the window keeps its size and splitter
};

class WebsucheDialog : public QDialog {
    Q_OBJECT

public:
    explicit WebsucheDialog(const Vorgaben& vorgaben = {});

    // After acceptance the chosen page's address and title; empty otherwise.
    QString adresse;
    QString titel;

    db::Datenbank* db = nullptr;
    theme::Palette farben;

    QLineEdit* feld_begriff = nullptr;
    QLineEdit* feld_shop = nullptr;
    QComboBox* maschinenwahl = nullptr;
    QPushButton* btn_suchen = nullptr;
    QPushButton* btn_seite_gross = nullptr;
    QListWidget* trefferliste = nullptr;
    QCheckBox* opt_nur_shop = nullptr;
    QWebEngineView* ansicht = nullptr;
    QSplitter* teiler = nullptr;
    QFrame* statusfeld = nullptr;
    QLabel* status = nullptr;
    QPushButton* btn_diese_seite = nullptr;
    QPushButton* btn_abbrechen = nullptr;

    // Loads the chosen engine's result page for the term (restricted to the shop field's
    // domain while the option is ticked); the first finished load is read once, 1200 ms later.
    // An empty term only asks for one.
    void suchen();
    // Takes the page shown over and accepts, or refuses it (not http/https, a search engine's
    // own page, an error page) with a warning and stays open.
    void seite_uebernehmen();

    // Whatever closes the window (a hit taken, Abbrechen, Escape, the window's box): nothing
    // pending runs on, and the page is detached from the view.
    void done(int ergebnis) override;

    // The left pane: heading, hit list, check box.
    QWidget* _links = nullptr;
    bool _warte_auf_treffer = false;

private:
    void _melden(const QString& text, const QString& art = QStringLiteral("neutral"));
    void _seite_gross_schalten(bool gross);
    void _maschine_gewechselt();
    void _geladen(bool erfolg);
    void _treffer_lesen(quint64 marke);
    void _treffer_anzeigen(const QVariant& rohdaten);
    void _treffer_zeigen(QListWidgetItem* eintrag, QListWidgetItem* _vorher = nullptr);
    void _treffer_uebernehmen(QListWidgetItem* eintrag);
    bool _offen() const;

    // Every search start and every preview takes a new generation: a read still waiting for
    // an earlier search never fills the list with whatever page the view shows by then.
    browser::Stempel stempel_;
    QPointer<QWebEnginePage> seite_;
    bool geloest_ = false;
    bool fehlerseite_ = false;
};

// What a finished search gives the caller.
struct Ergebnis {
    bool angenommen = false;
    QString adresse;
    QString titel;
};

// Runs the search window modally (or the run a test installed) and gives its result.
Ergebnis ausfuehren(const Vorgaben& vorgaben);

// Replaces the run; an empty function restores the modal window.
using Lauf = std::function<Ergebnis(const Vorgaben&)>;
void lauf_setzen(Lauf lauf);

}  // namespace websuche_fenster
