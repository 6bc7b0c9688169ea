#include "shopbefehle/shopbefehle.h"

#include "arbeitsfenster/arbeitsfenster.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "matcher/tabellen.h"
#include "shopfenster/shopfenster.h"

namespace shopbefehle {

Shopbefehle::Shopbefehle(db::Datenbank& datenbank, Anbindung anbindung, QObject* eltern)
    : QObject(eltern), db_(datenbank), a_(std::move(anbindung)) {}

void Shopbefehle::_shop_fenster_zeigen(const QString& profilname, const QString& start_url) {
    if (a_.startpruefung_abbrechen) a_.startpruefung_abbrechen();
    const QString profil = profilname.isEmpty() ? QStringLiteral("Standard") : profilname;
    const QString schluessel = QStringLiteral("shop:") + profil;
    if (a_.arbeitsfenster->_arbeitsfenster_aktivieren(schluessel)) return;
    auto* fenster = new shopfenster::ShopFenster(a_.eltern, start_url, &db_, profil);
    a_.arbeitsfenster->_arbeitsfenster_zeigen(schluessel, fenster, [this](int, QDialog*) {
        // Profiles may have been made or renamed, articles moved onto a profile.
        browser::ordnerzuordnung_aus(db_);
        matcher::woerterbuch_aus(db_);
        if (a_.filterlisten_fuellen) a_.filterlisten_fuellen();
        if (a_.tabelle_laden) a_.tabelle_laden();
        if (a_.shopliste_laden) a_.shopliste_laden();
    });
}

}  // namespace shopbefehle
