// The evaluation dialogs and what the main window does for them afterwards.
#include "auswertungsbefehle/auswertungsbefehle.h"

#include "aenderungsbericht/aenderungsbericht_dialog.h"
#include "arbeitsfenster/arbeitsfenster.h"
#include "auswertungen/auswertungen_fenster.h"
#include "basis/uhr.h"
#include "marktposition/marktposition_dialog.h"
#include "sprache/sprache.h"
#include "zuverlaessigkeit/zuverlaessigkeit_dialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QTableWidget>
#include <QVariant>

using sprache::t;

namespace auswertungsbefehle {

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

Auswertungsbefehle::Auswertungsbefehle(db::Datenbank& db, Anbindung anbindung, QObject* eltern)
    : QObject(eltern), db_(db), a_(std::move(anbindung)) {}

Auswertungsbefehle::~Auswertungsbefehle() = default;

void Auswertungsbefehle::bericht_zeigen() {
    const QString schluessel = QStringLiteral("aenderungsbericht");
    if (a_.arbeitsfenster->_arbeitsfenster_aktivieren(schluessel)) return;
    const bool dunkel = a_.dunkel && a_.dunkel();
    // Without the window's opener a page goes to the desktop's browser.
    a_.arbeitsfenster->_arbeitsfenster_zeigen(
        schluessel, new aenderungsbericht::AenderungsberichtDialog(db_, dunkel, a_.fenster, a_.shopfenster_zeigen));
}

void Auswertungsbefehle::zuverlaessigkeit_zeigen() {
    const QString schluessel = QStringLiteral("zuverlaessigkeit");
    if (a_.arbeitsfenster->_arbeitsfenster_aktivieren(schluessel)) return;
    const bool dunkel = a_.dunkel && a_.dunkel();
    // A failing read while it is built throws out of here: no cockpit opens.
    auto* cockpit = new zuverlaessigkeit::ZuverlaessigkeitsDialog(db_, dunkel, a_.fenster);
    a_.arbeitsfenster->_arbeitsfenster_zeigen(
        schluessel, cockpit, [this](int ergebnis, QDialog* fenster) { _zuverlaessigkeit_beendet(ergebnis, fenster); });
}

void Auswertungsbefehle::marktposition_zeigen() {
    const QString schluessel = QStringLiteral("marktposition");
    if (a_.arbeitsfenster->_arbeitsfenster_aktivieren(schluessel)) return;
    const bool dunkel = a_.dunkel && a_.dunkel();
    a_.arbeitsfenster->_arbeitsfenster_zeigen(schluessel, new marktposition::MarktpositionDialog(db_, dunkel, a_.fenster));
}

void Auswertungsbefehle::auswertungen_zeigen() {
    if (auswertungen_fenster_) {
        auswertungen_fenster_->neu_laden();
    } else {
        auswertungen_fenster_ = std::make_unique<auswertungen::AuswertungenFenster>(
            db_, a_.dunkel && a_.dunkel(), a_.fenster, [this](const QString& kennung) { _cockpit_artikel_oeffnen(kennung); },
            [this](const std::optional<QString>& reiter, QWidget* ueber) {
                if (a_.einstellungen) a_.einstellungen(reiter, ueber);
            },
            a_.berichtversand);
    }
    auswertungen_fenster_->show();
    auswertungen_fenster_->raise();
    auswertungen_fenster_->activateWindow();
}

void Auswertungsbefehle::auswertungen_neu_laden() {
    if (!auswertungen_fenster_) return;
    try {
        auswertungen_fenster_->neu_laden();
    } catch (const std::exception&) {
        auswertungen_fenster_.reset();
    }
}

void Auswertungsbefehle::_zuverlaessigkeit_beendet(int ergebnis, QWidget* fenster) {
    if (ergebnis != QDialog::Accepted || !fenster) return;
    const QStringList reparatur = fenster->property("reparatur").toStringList();
    if (reparatur.size() != 2) return;
    _zuverlaessigkeit_reparieren(reparatur.at(0), reparatur.at(1));
}

// Shows the retailer page, selects the retailer's own row of `domain` and starts the step of
// `aktion` ("preisstelle", "suche", anything else: the retailer window). Empty domain: nothing.
// Without such a row (the sources without a retailer's address) no step runs: it would act on
// whatever retailer happens to be selected.
void Auswertungsbefehle::_zuverlaessigkeit_reparieren(const QString& aktion, const QString& domain) {
    if (domain.isEmpty()) return;
    if (a_.reiter_waehlen) a_.reiter_waehlen(QStringLiteral("shops"));
    bool gefunden = false;
    if (QTableWidget* shoptabelle = a_.shoptabelle ? a_.shoptabelle() : nullptr) {
        for (int zeile = 0; zeile < shoptabelle->rowCount(); ++zeile) {
            QTableWidgetItem* zelle = shoptabelle->item(zeile, 0);
            if (!zelle) continue;
            const QVariant haendler = zelle->data(Qt::UserRole);
            // Market rows below a retailer carry their entry under UserRole + 1.
            if (haendler.typeId() != QMetaType::QString || haendler.toString() != domain) continue;
            if (zelle->data(Qt::UserRole + 1).isValid()) continue;
            shoptabelle->selectRow(zeile);
            shoptabelle->scrollToItem(zelle);
            gefunden = true;
            break;
        }
    }
    if (!gefunden) {
        if (a_.melden)
            a_.melden(t("„{domain}“ steht nicht in der Händlerliste – die Reparatur braucht einen Händler.",
                        {{u"domain", domain}}));
        return;
    }
    if (aktion == QLatin1String("preisstelle")) {
        if (a_.vorlagen_verwalten) a_.vorlagen_verwalten(domain);
    } else if (aktion == QLatin1String("suche")) {
        if (a_.shopsuchvorlage_bearbeiten) a_.shopsuchvorlage_bearbeiten();
    } else if (a_.shop_oeffnen) {
        a_.shop_oeffnen();
    }
}

// Article page, search field set to `kennung`, the first row with a cell equal to it (trimmed,
// case-folded) selected and in view, window to the front now and 80 ms later. No matching
// row: says so in the status line.
void Auswertungsbefehle::_cockpit_artikel_oeffnen(const QString& kennung) {
    if (kennung.isEmpty()) return;
    fuer_sich([&] {
        if (a_.reiter_waehlen) a_.reiter_waehlen(QStringLiteral("artikel"));
    });
    // The field's text change reloads the list with this search before setText returns.
    fuer_sich([&] {
        if (QLineEdit* feld = a_.suchfeld ? a_.suchfeld() : nullptr) feld->setText(kennung);
    });
    fuer_sich([&] {
        // Selecting some other row would look like success.
        if (!(a_.zeile_waehlen && a_.zeile_waehlen(kennung)) && a_.melden)
            a_.melden(t("Kein Artikel in der Liste passt zu „{kennung}“.", {{u"kennung", kennung}}));
    });
    const auto nach_vorne = [this] {
        if (a_.nach_vorne) a_.nach_vorne();
    };
    nach_vorne();
    basis::einmal(80, this, nach_vorne);
}

}  // namespace auswertungsbefehle
