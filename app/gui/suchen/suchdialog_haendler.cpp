// Retailer choice and search terms of the competitor search.
#include "suchen/suchdialog.h"

#include "basis/anzeige.h"
#include "basis/text.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/zeilen.h"
#include "matcher/suchbegriffe.h"
#include "sprache/sprache.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>

namespace suchen {

using sprache::t;

void SuchDialog::_shops_fuellen() {
    {
        const QSignalBlocker sperre(shopwahl);
        shopwahl->clear();
        QSet<QString> mit_vorlage;
        for (const db::Zeile& vorlage : db.suchvorlagen()) mit_vorlage.insert(db::text_oder(vorlage, "domain"));
        QSet<QString> alle = mit_vorlage;
        for (const auto& [domain, anzahl] : db.alle_domains())
            if (!domain.isEmpty()) alle.insert(domain);
        QStringList domains(alle.begin(), alle.end());
        basis::codepunkt_sortieren(domains);
        for (const QString& domain : domains)
            shopwahl->addItem(mit_vorlage.contains(domain) ? domain
                                                           : t("{domain}  (Suche nicht eingerichtet)", {{u"domain", domain}}),
                              domain);

        int stelle = shopwahl->findData(db::domain_von(db::text_oder(artikel, "url")));
        if (stelle < 0) {
            for (const QString& domain : domains) {
                if (mit_vorlage.contains(domain)) {
                    stelle = shopwahl->findData(domain);
                    break;
                }
            }
        }
        if (shopwahl->count() > 0) shopwahl->setCurrentIndex(std::max(0, stelle));
    }
    _shop_gewechselt();
}

void SuchDialog::_shop_gewechselt() {
    const QString domain = shopwahl->currentData().toString();
    // A search still loading or reading belongs to the retailer chosen before.
    if (!pruefung_) {
        stempel_.neu();
        _warte_auf_treffer = false;
    }
    hat_vorlage_ = !domain.isEmpty() && db.suchvorlage_holen(domain).has_value();
    btn_suchen->setEnabled(hat_vorlage_ && !pruefung_);
    if (!_begriffe.isEmpty())
        feld_suche->setText(_begriffe[_begriff_nummer % static_cast<int>(_begriffe.size())]);
    if (domain.isEmpty()) {
        _melden(t("Kein Händler ausgewählt."), QStringLiteral("warnung"));
    } else if (hat_vorlage_) {
        _melden(t("Suche für {domain} ist eingerichtet. Suchbegriff prüfen und auf „Suchen“ drücken.", {{u"domain", domain}}),
                QStringLiteral("neutral"));
    } else {
        _melden(t("Für {domain} ist noch keine Suche eingerichtet. Einmalig über „Suche einrichten …“ festlegen, wie "
                  "dieser Händler durchsucht wird.",
                  {{u"domain", domain}}),
                QStringLiteral("warnung"));
    }
}

void SuchDialog::_begriffe_bilden() {
    _begriffe = matcher::suchbegriffe(basis::Json{{"ean", db::text_oder(artikel, "ean").toStdString()},
                                                  {"hersteller_nr", db::text_oder(artikel, "hersteller_nr").toStdString()},
                                                  {"marke", db::text_oder(artikel, "marke").toStdString()},
                                                  {"bezeichnung", db::text_oder(artikel, "bezeichnung").toStdString()}});
    _begriff_nummer = 0;
}

void SuchDialog::naechster_begriff() {
    if (_begriffe.isEmpty()) return;
    const int anzahl = static_cast<int>(_begriffe.size());
    _begriff_nummer = (_begriff_nummer + 1) % anzahl;
    feld_suche->setText(_begriffe[_begriff_nummer]);
    _melden(t("Vorschlag {nummer} von {anzahl}",
              {{u"nummer", basis::ganz_anzeige(_begriff_nummer + 1)}, {u"anzahl", basis::ganz_anzeige(anzahl)}}));
}

void SuchDialog::suche_einrichten() {
    const QString domain = shopwahl->currentData().toString();
    if (domain.isEmpty() || !einrichten) return;
    const bool dunkel = farben == theme::DUNKEL;
    if (!einrichten(db, domain, this, db::Datenbank::profil_von(artikel), dunkel)) return;
    _shops_fuellen();
    _melden(t("Suche für {domain} eingerichtet.", {{u"domain", domain}}), QStringLiteral("gut"));
}

void SuchDialog::woerterbuch_pflegen() {
    if (pruefung_ || !woerterbuch) return;
    if (!woerterbuch(db, this, db::text_oder(artikel, "bezeichnung"))) return;
    _begriffe_bilden();
    if (!_begriffe.isEmpty()) feld_suche->setText(_begriffe.first());
    if (!treffer.empty()) _treffer_neu_bewerten();
    _melden(t("Wörterbuch geändert – Suchbegriffe neu gebildet."), QStringLiteral("gut"));
}

}  // namespace suchen
