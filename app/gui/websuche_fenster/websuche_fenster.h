#pragma once
// The web search window: finds the product page of an article through a public web search
// engine shown in an embedded browser. The user clicks through the engine's result page and
// takes the page shown over ("Diese Seite übernehmen"); the caller reads `adresse` and
// `titel` after acceptance. Callers go through `ausfuehren`, whose run can be replaced, so a
// test answers the search without a modal window.

#include "theme/farben.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWebEngineView;

namespace db {
class Datenbank;
}

namespace websuche_fenster {

struct Vorgaben {
    QWidget* parent = nullptr;
    QString vorgabe;       // search term; not empty: the search starts by itself
    QString shop_vorgabe;  // retailer domain; not empty: hits are restricted to it
    QString profil = QStringLiteral("Standard");
    std::optional<theme::Palette> farben;  // nullopt: the palette applied now
    db::Datenbank* db = nullptr;           // with it the window keeps its size
};

class WebsucheDialog : public QDialog {
    Q_OBJECT

public:
    explicit WebsucheDialog(const Vorgaben& vorgaben = {});

    // After acceptance the chosen page's address and title; empty otherwise.
    QString adresse;
    QString titel;

    theme::Palette farben;
    db::Datenbank* db = nullptr;

    QLineEdit* feld_suche = nullptr;
    QLineEdit* feld_shop = nullptr;
    QCheckBox* nur_shop = nullptr;
    QPushButton* btn_suchen = nullptr;
    QWebEngineView* ansicht = nullptr;
    QLabel* status = nullptr;
    QPushButton* btn_diese_seite = nullptr;
    QPushButton* btn_abbrechen = nullptr;

    // Loads the engine's result page for the search field (restricted to the shop field's
    // domain while the option is ticked); an empty term only asks for one.
    void suchen();
    // Takes the page shown over and accepts, or refuses it (not http/https, a search engine's
    // own page, an error page) with a warning and stays open.
    void diese_seite_uebernehmen();

    // The result page address for a term, restricted to `shop` when that is not empty.
    static QString suchadresse(const QString& begriff, const QString& shop = QString());
    // Whether `adresse` can be a retailer's product page: http or https with a host that is
    // no search engine's.
    static bool brauchbar(const QString& adresse);

private:
    void _melden(const QString& text, const QString& art);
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
