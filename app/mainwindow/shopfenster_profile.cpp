// The shop window's retailer choice: a retailer's start address, opening it on choice, and
// finding the retailer a profile is named after; switching the profile.
#include "mainwindow/shopfenster.h"

#include "basis/text.h"
#include "db/datenbank.h"
#include "db/wert.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace mainwindow {

// Prefers the address of the first article of this domain whose URL is not blank, and builds one
// from the domain when there is no database or no such article. An empty domain gives an empty
// string.
QString ShopFenster::_shop_startadresse(const QString& domain) {
    if (domain.isEmpty()) return QString();
    if (db)
        for (const db::Zeile& artikel : db->artikel_mit_domain(domain)) {
            const QString url = basis::trimmen(db::als_text(artikel[u"url"]));
            if (!url.isEmpty()) return url;
        }
    return QStringLiteral("https://www.") + domain + QLatin1Char('/');
}

void ShopFenster::_shop_ausgewaehlt(int /*_index*/) {
    const QString domain = shopwahl ? shopwahl->currentData().toString() : QString();
    // An entry without a domain leaves the address field as it is and opens nothing.
    if (domain.isEmpty()) return;
    adresse->setText(_shop_startadresse(domain));
    _oeffnen();
}

// Looks for the retailer's domain or name inside the profile name, not the other way round, with
// both sides folded. The first match in list order wins; entry 0 is never considered.
bool ShopFenster::_shop_aus_profilname_vorwaehlen(const QString& profilname) {
    if (!shopwahl) return false;
    const QString schluessel = basis::falten(profilname);
    for (int i = 1; i < shopwahl->count(); ++i) {
        const QString domain = basis::falten(shopwahl->itemData(i).toString());
        const QString text = shopwahl->itemText(i);
        const qsizetype punkt = text.indexOf(QChar(0x00b7));
        // The name is the part before the middle dot: in "Nordmarkt · 12" the dot is at index 10,
        // so the first 10 characters are kept and trimmed to "Nordmarkt".
        const QString name = basis::falten(basis::trimmen(punkt >= 0 ? text.left(punkt) : text));
        // An empty domain or name occurs in every key; it names no retailer.
        const bool passt = (!domain.isEmpty() && schluessel.contains(domain)) ||
                           (!name.isEmpty() && schluessel.contains(name));
        if (passt) {
            shopwahl->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

// The page is set for the new profile before anything is opened, so an address already in the
// field is opened under that profile. With a blank field or a bare scheme, only the retailer
// choice is preset from the profile name.
void ShopFenster::_profil_wechseln() {
    const QString profil = _aktuelles_profil();
    btn_profil_umbenennen->setEnabled(profil != QLatin1String("Standard"));
    _browserseite_setzen(profil);
    _stand_zeigen();
    _anmeldedaten_knopf_aktualisieren();
    const QString text = basis::trimmen(adresse->text());
    if (!text.isEmpty() && text != QLatin1String("https://"))
        _oeffnen();
    else
        _shop_aus_profilname_vorwaehlen(profil);
}

}  // namespace mainwindow
