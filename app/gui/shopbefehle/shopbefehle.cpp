/*
 * Opens the shop browser window and the market profiles dialog, and refreshes the main window's
 * views once one of them has closed. A shop request passes the re-entry lock in shop_oeffnen, gets
 * its profile and start address in _shop_oeffnen and ends in _shop_fenster_zeigen, which the
 * profiles dialog also calls directly. Each closing handler hands the folder map to the browser
 * unit before it reloads views. The two flags are released on failure too, otherwise a command
 * would stay locked for the rest of the run.
 */
#include "shopbefehle/shopbefehle.h"

#include "arbeitsfenster/arbeitsfenster.h"
#include "basis/fehler.h"
#include "fenster/fenster.h"
#include "maerkte/profiledialog.h"
#include "picker/beschriftung.h"
#include "sprache/sprache.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "matcher/tabellen.h"
#include "shopfenster/shopfenster.h"
#include "db/domain.h"
#include "db/zeilen.h"

#include <QItemSelectionModel>
#include <QTableWidget>
#include <QVariantMap>

namespace shopbefehle {

namespace {
// Created on first use, so setting it does not depend on the order of static initialisation. It
// starts empty, which selects the real window.
ShopfensterFabrik& fabrik() {
    static ShopfensterFabrik f;
    return f;
}
const QString STANDARD = QStringLiteral("Standard");
// A row without a profile counts as "Standard", so it is also found when the selected market row
// is named "Standard".
QString profil_von(const db::Zeile& artikel) {
    const QString name = db::Datenbank::profil_von(artikel);
    return name.isEmpty() ? STANDARD : name;
}
}  // namespace

void shopfenster_fabrik_setzen(ShopfensterFabrik f) { fabrik() = std::move(f); }

Shopbefehle::Shopbefehle(db::Datenbank& datenbank, Anbindung anbindung, QObject* eltern)
    : QObject(eltern), db_(datenbank), a_(std::move(anbindung)) {}

// An empty profile and "Standard" give the same key "shop:Standard" and so share one work window.
// The key is tried before anything is built: a second window for a profile is not even
// constructed.
void Shopbefehle::_shop_fenster_zeigen(const QString& profilname, const QString& start_url) {
    if (a_.startpruefung_abbrechen) a_.startpruefung_abbrechen();
    const QString profil = profilname.isEmpty() ? QStringLiteral("Standard") : profilname;
    const QString schluessel = QStringLiteral("shop:") + profil;
    if (a_.arbeitsfenster->_arbeitsfenster_aktivieren(schluessel)) return;
    QDialog* fenster = fabrik() ? fabrik()(a_.eltern, start_url, &db_, profil)
                                : new shopfenster::ShopFenster(a_.eltern, start_url, &db_, profil);
    // The stored data is handed on first and the views reload last, so lists and table are filled
    // from the new state.
    a_.arbeitsfenster->_arbeitsfenster_zeigen(schluessel, fenster, [this](int, QDialog*) {
        // Profiles may have been made or renamed, articles moved onto a profile.
        browser::ordnerzuordnung_aus(db_);
        if (a_.profilstand_verwerfen) a_.profilstand_verwerfen();
        matcher::woerterbuch_aus(db_);
        if (a_.filterlisten_fuellen) a_.filterlisten_fuellen();
        if (a_.tabelle_laden) a_.tabelle_laden();
        if (a_.shopliste_laden) a_.shopliste_laden();
    });
}

void Shopbefehle::shop_oeffnen() {
    if (_shop_oeffnet) return;
    _shop_oeffnet = true;
    // Released and the ribbon refreshed also when the choice or the window fails.
    struct Ende {
        Shopbefehle& s;
        // The flag falls before the refresh, so a ribbon that asks shop_oeffnet() already gets
        // false.
        ~Ende() {
            s._shop_oeffnet = false;
            if (s.a_.band_zustand) s.a_.band_zustand();
        }
    } ende{*this};
    _shop_oeffnen();
}

void Shopbefehle::_shop_oeffnen() {
    QString start_url;
    QString profil = STANDARD;
    QString wirt;
    // An unset function, another page or no selected retailer all leave wirt empty, and the marked
    // sources decide instead.
    if (a_.reiter && a_.reiter() == QLatin1String("shops") && a_.gewaehlter_shop)
        wirt = a_.gewaehlter_shop().value_or(QString());
    if (!wirt.isEmpty()) {
        QString markt;
        QTableWidget* tabelle = a_.shoptabelle ? a_.shoptabelle() : nullptr;
        if (tabelle && tabelle->selectionModel()) {
            for (const QModelIndex& index : tabelle->selectionModel()->selectedRows()) {
                QTableWidgetItem* zelle = tabelle->item(index.row(), 0);
                if (!zelle) continue;
                // Column 0 carries the row's kind and name in a map. Rows that are not of kind
                // "markt" are skipped, and the first market found wins.
                const QVariantMap eintrag = zelle->data(Qt::UserRole + 1).toMap();
                if (eintrag.value(QStringLiteral("art")).toString() != QLatin1String("markt")) continue;
                markt = eintrag.value(QStringLiteral("name")).toString();
                break;
            }
        }
        if (!markt.isEmpty()) profil = markt;
        std::vector<db::Zeile> kandidaten;
        for (db::Zeile& artikel : db_.alle_artikel())
            if (db::domain_von(db::text_oder(artikel, u"url")) == wirt) kandidaten.push_back(std::move(artikel));
        if (!markt.isEmpty()) {
            std::vector<db::Zeile> im_markt;
            for (const db::Zeile& artikel : kandidaten)
                if (profil_von(artikel) == markt) im_markt.push_back(artikel);
            // No source in that market: the retailer's first source, opened in the market.
            if (!im_markt.empty()) kandidaten = std::move(im_markt);
        }
        if (!kandidaten.empty()) {
            start_url = db::text_oder(kandidaten.front(), u"url");
            // A selected market keeps its profile even when the address comes from a source of
            // another one: with market "A" and sources only in "B", the first "B" address opens in
            // profile "A".
            if (markt.isEmpty()) profil = profil_von(kandidaten.front());
        } else {
            start_url = QStringLiteral("https://") + wirt;
        }
    } else {
        const QList<qint64> ids = a_.markierte_ids ? a_.markierte_ids() : QList<qint64>{};
        // No marked source, or several, name no single shop: the window then opens in "Standard"
        // with an empty address.
        if (ids.size() == 1) {
            const std::optional<db::Zeile> artikel = db_.artikel(ids.front());
            // The source may have been deleted since it was marked. The throw passes through
            // shop_oeffnen, whose guard still releases the flag.
            if (!artikel) throw basis::Laufzeitfehler(sprache::t("Der markierte Artikel ist nicht mehr vorhanden."));
            start_url = db::text_oder(*artikel, u"url");
            profil = profil_von(*artikel);
        }
    }
    _shop_fenster_zeigen(profil, start_url);
}

void Shopbefehle::maerkte_verwalten() {
    if (_maerkte_offen) {
        // The dialog is not modal and may lie behind the main window.
        if (maerkte_dialog_) {
            maerkte_dialog_->raise();
            maerkte_dialog_->activateWindow();
        }
        return;
    }
    _maerkte_offen = true;
    try {
        maerkte::ProfileDialog* dialog = nullptr;
        {
            // The inner block ends this object once the dialog is built, before it is shown.
            fenster::Sanduhr sanduhr;
            dialog = new maerkte::ProfileDialog(
                db_, a_.eltern,
                [](const QString& text, const QString& rolle) { return picker::beschriftung(text, rolle); },
                [this](const QString& profilname, const QString& start_url) {
                    _shop_fenster_zeigen(profilname, start_url);
                });
        }
        maerkte_dialog_ = dialog;
        // The handler may run when the dialog is already gone, so it holds a guarded pointer. It
        // reads geaendert before asking for deletion, and uses deleteLater because it runs inside
        // the dialog's own signal.
        QPointer<maerkte::ProfileDialog> zeiger(dialog);
        connect(dialog, &QDialog::finished, this, basis::geschuetzt_als("maerkte_verwalten", [this, zeiger](int) {
                    const bool geaendert = zeiger && zeiger->geaendert;
                    if (zeiger) zeiger->deleteLater();
                    _maerkte_geschlossen(geaendert);
                }));
        dialog->setWindowModality(Qt::NonModal);
        dialog->show();
    } catch (...) {
        // Without this reset a failed construction would turn every later call into the early
        // return above.
        _maerkte_offen = false;
        maerkte_dialog_ = nullptr;
        throw;
    }
}

void Shopbefehle::_maerkte_geschlossen(bool geaendert) {
    // The flag goes first: an error of the refresh must not keep the command locked.
    _maerkte_offen = false;
    maerkte_dialog_ = nullptr;
    // Done even when geaendert is false; only the view refresh and the message depend on it.
    browser::ordnerzuordnung_aus(db_);
    if (!geaendert) return;
    if (a_.filterlisten_fuellen) a_.filterlisten_fuellen();
    if (a_.tabelle_laden) a_.tabelle_laden();
    if (a_.meldung) a_.meldung(sprache::t("Märkte und Anmeldungen aktualisiert."));
}

}  // namespace shopbefehle
