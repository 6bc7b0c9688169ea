// The guided tour through the window's main controls.
#include "marktsuche/marktsuche_dialog.h"

#include "rundgang/rundgang.h"
#include "sprache/sprache.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWebEngineView>

namespace marktsuche {

using sprache::t;

// The steps are shown in list order. Their titles and texts are translated now, when the list is
// built, while each target function runs later and reads the member through `this`; the list must
// therefore not be used after the window is gone. The written return type is needed because the
// members are pointers to different widget classes.
std::vector<rundgang::Schritt> MarktSucheDialog::_tour_schritte() {
    // Targets are looked up when a step shows, so rebuilt widgets are found.
    return {
        {[this]() -> QWidget* { return feld; }, t("Suchbegriff"),
         t("Tippen Sie hier ein, was Sie suchen (z. B. den Produktnamen mit Menge). „Suchen“ startet die Suche bei "
           "allen angehakten Händlern."),
         {}},
        {[this]() -> QWidget* { return land_wahl; }, t("Land und Bereich"),
         t("Land (Deutschland, Österreich, Schweiz) und Bereich (Lebensmittel/Non-Food) bestimmen, welche Händler "
           "vorgeschlagen werden und in welcher Währung."),
         {}},
        {[this]() -> QWidget* { return opt_google; }, t("Rest über Suchmaschine"),
         t("Händler, die die normale Suche nicht liefert, werden anschließend über eine Suchmaschine gesucht. Kommt "
           "eine Sicherheitsabfrage, lösen Sie sie einmal im Browser unten."),
         {}},
        {[this]() -> QWidget* { return tabelle; }, t("Gefundene Artikel"),
         t("Hier stehen die Treffer mit Preis. Klicken Sie einen an, um ihn unten in der Vorschau zu prüfen."), {}},
        {[this]() -> QWidget* { return ansicht; }, t("Vorschau"),
         t("Zeigt die Händlerseite des ausgewählten Treffers – so können Sie prüfen, ob es wirklich der richtige "
           "Artikel ist."),
         {}},
        {[this]() -> QWidget* { return btn_uebernehmen; }, t("Als Quelle übernehmen"),
         t("Übernimmt den ausgewählten Treffer als Vergleichsquelle für Ihren Artikel."), {}},
    };
}

void MarktSucheDialog::_tour_starten() {
    // One tour at a time; a second call while one is open does nothing.
    if (_tour) return;
    // The callback holds a guarded pointer, so it does nothing if the window is gone when the tour
    // ends. Otherwise it clears _tour, which lets the tour be started again.
    auto* tour = new rundgang::Rundgang(this, _tour_schritte(), farben, [selbst = QPointer<MarktSucheDialog>(this)] {
        if (selbst) selbst->_tour = nullptr;
    });
    // Stored before starten(): if the tour ended within that call, the callback's reset would
    // otherwise be overwritten with a finished tour.
    _tour = tour;
    tour->starten();
}

}  // namespace marktsuche
