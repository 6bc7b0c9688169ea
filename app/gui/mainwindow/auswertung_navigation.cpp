// The evaluation dialogs and what the main window does for them afterwards: the reliability
// cockpit's repair request becomes the matching set-up step on the retailer page, and an
// article picked in the evaluations window is found, selected and shown in the article table.
#include "mainwindow/hauptfenster.h"
#include "mainwindow/offen.h"

#include "arbeitsfenster/arbeitsfenster.h"
#include "artikelliste/artikelliste.h"
#include "auswertungen/auswertungen_fenster.h"
#include "haendlerseite/haendlerseite.h"
#include "marktposition/marktposition_dialog.h"
#include "shopbefehle/shopbefehle.h"
#include "basis/uhr.h"
#include "sprache/sprache.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVariant>

using sprache::t;

namespace {

// A step that must not keep the following ones from running; its error is dropped.
template <typename F>
void fuer_sich(F&& schritt) {
    try {
        schritt();
    } catch (...) {
    }
}

}  // namespace

// The dialogs themselves come with their own units.
void Hauptfenster::bericht_zeigen() {
    offen_->noch_nicht_gebaut(t("Preisänderungen"));
}

void Hauptfenster::zuverlaessigkeit_zeigen() {
    offen_->noch_nicht_gebaut(t("Datenqualität"));
}

void Hauptfenster::marktposition_zeigen() {
    const QString schluessel = QStringLiteral("marktposition");
    if (arbeitsfenster_->_arbeitsfenster_aktivieren(schluessel)) return;
    arbeitsfenster_->_arbeitsfenster_zeigen(schluessel, new marktposition::MarktpositionDialog(*db, dunkel_, this));
}

void Hauptfenster::auswertungen_zeigen() {
    if (auswertungen_fenster_) {
        auswertungen_fenster_->neu_laden();
    } else {
        auswertungen_fenster_ = std::make_unique<auswertungen::AuswertungenFenster>(
            *db, dunkel_, this, [this](const QString& kennung) { _cockpit_artikel_oeffnen(kennung); },
            [this] { offen_->einstellungen(std::nullopt); });
    }
    auswertungen_fenster_->show();
    auswertungen_fenster_->raise();
    auswertungen_fenster_->activateWindow();
}

void Hauptfenster::_zuverlaessigkeit_beendet(int ergebnis, QWidget* fenster) {
    if (ergebnis != QDialog::Accepted || !fenster) return;
    const QStringList reparatur = fenster->property("reparatur").toStringList();
    if (reparatur.size() != 2) return;
    _zuverlaessigkeit_reparieren(reparatur.at(0), reparatur.at(1));
}

// Shows the retailer page, selects the retailer's own row of `domain` and starts the step of
// `aktion` ("preisstelle", "suche", anything else: the retailer window). Empty domain: nothing.
void Hauptfenster::_zuverlaessigkeit_reparieren(const QString& aktion, const QString& domain) {
    if (domain.isEmpty()) return;
    reiter_waehlen(QStringLiteral("shops"));
    if (shoptabelle) {
        for (int zeile = 0; zeile < shoptabelle->rowCount(); ++zeile) {
            QTableWidgetItem* zelle = shoptabelle->item(zeile, 0);
            if (!zelle) continue;
            const QVariant haendler = zelle->data(Qt::UserRole);
            // Market rows below a retailer carry their entry under UserRole + 1.
            if (haendler.typeId() != QMetaType::QString || haendler.toString() != domain) continue;
            if (zelle->data(Qt::UserRole + 1).isValid()) continue;
            shoptabelle->selectRow(zeile);
            shoptabelle->scrollToItem(zelle);
            break;
        }
    }
    // The step runs on whatever retailer is selected, found or not.
    if (aktion == QLatin1String("preisstelle"))
        shopbefehle_->vorlagen_verwalten(domain);
    else if (aktion == QLatin1String("suche"))
        haendlerseite_->shopsuchvorlage_bearbeiten();
    else
        shopbefehle_->shop_oeffnen();
}

// Article page, search field set to `kennung`, the first row with a cell equal to it (trimmed,
// case-folded) selected and in view, window to the front now and 80 ms later. No matching
// row: says so in the status line.
void Hauptfenster::_cockpit_artikel_oeffnen(const QString& kennung) {
    if (kennung.isEmpty()) return;
    fuer_sich([&] { reiter_waehlen(QStringLiteral("artikel")); });
    // The field's text change reloads the list with this search before setText returns.
    fuer_sich([&] { liste_->suchfeld()->setText(kennung); });
    fuer_sich([&] {
        // Selecting some other row would look like success.
        if (!liste_->zeile_waehlen(kennung))
            _melden(t("Kein Artikel in der Liste passt zu „{kennung}“.", {{u"kennung", kennung}}));
    });
    nach_vorne();
    basis::einmal(80, this, [this] { nach_vorne(); });
}

void Hauptfenster::nach_vorne() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}
