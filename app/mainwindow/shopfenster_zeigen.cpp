// The main window's way into the shop browser window: one work window per profile.
#include "mainwindow/hauptfenster.h"

#include "arbeitsfenster/arbeitsfenster.h"
#include "artikelliste/artikelliste.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "laufsteuerung/laufsteuerung.h"
#include "mainwindow/shopfenster.h"
#include "matcher/tabellen.h"


void Hauptfenster::_shop_fenster_zeigen(const QString& profilname, const QString& start_url) {
    // The user takes over: the quiet start-up access check would only get in the way.
    if (steuerung_) steuerung_->_zugang_startpruefung_abbrechen();
    const QString profil = profilname.isEmpty() ? QStringLiteral("Standard") : profilname;
    const QString schluessel = QStringLiteral("shop:") + profil;
    // A start address passed now is not applied to a window that is open already.
    if (arbeitsfenster_->_arbeitsfenster_aktivieren(schluessel)) return;
    arbeitsfenster_->_arbeitsfenster_zeigen(schluessel, new mainwindow::ShopFenster(this, start_url, db.get(), profil), [this](int, QDialog*) {
        // Profiles may have been made or renamed, articles moved onto a profile.
        browser::ordnerzuordnung_aus(*db);
        matcher::woerterbuch_setzen(db->woerterbuch(QStringLiteral("abkuerzung")),
                                    db->woerterbuch(QStringLiteral("synonym")));
        if (liste_) liste_->_filterlisten_fuellen();
        tabelle_laden();
        if (shoptabelle) shopliste_laden();
    });
}
