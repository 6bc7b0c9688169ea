// The duplicate check before saving.
#include "picker/artikeldialog.h"

#include "basis/text.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/wert.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <set>

using sprache::t;

namespace picker {

bool ArtikelDialog::_duplikat_pruefen() {
    if (!db) return true;
    if (artikel_id && *artikel_id != 0) return true;

    // Own numbers are compared by the store's one key (trimmed, case-folded) in both lookups.
    const QString nummer = basis::trimmen(feld_nummer->text());
    const auto vorhanden = db->artikel_nach_nummer(nummer, artikel_id);
    if (!vorhanden) return true;

    const QString eigene_domain = db::domain_von(basis::trimmen(feld_url->text()));
    const auto quellen = db->quellen_der_nummer(nummer, artikel_id);
    std::vector<qint64> gleiche_domain;
    std::set<QString> shop_menge;
    for (const auto& quelle : quellen) {
        const QString url = quelle.hat("url") ? db::als_text(quelle.wert("url")) : QString();
        const QString domain = db::domain_von(url);
        // An address without a shop (no host) belongs to no shop, not to every other such one.
        if (!eigene_domain.isEmpty() && domain == eigene_domain) {
            if (auto id = db::als_ganz(quelle.wert("id"))) gleiche_domain.push_back(*id);
        }
        if (!url.isEmpty()) shop_menge.insert(domain);
    }
    if (weitere_quelle && gleiche_domain.empty()) return true;

    // std::set orders QStrings by UTF-16 code units, the order of their character codes.
    QStringList shops(shop_menge.begin(), shop_menge.end());
    const QString bisher = shops.join(QStringLiteral(", "));

    rueckfrage::Meldung kasten;
    kasten.art = rueckfrage::Art::frage;
    kasten.titel = t("Nummer bereits vorhanden");
    kasten.text = sprache::t_n("Zur Nummer „{nummer}“ gibt es bereits {n} Quelle.",
                               "Zur Nummer „{nummer}“ gibt es bereits {n} Quellen.", qint64(quellen.size()),
                               {{u"nummer", nummer}});
    const bool gleicher_shop = !gleiche_domain.empty();
    if (gleicher_shop)
        kasten.informativ = t("Bisher: {shops}\n\nFür {domain} gibt es diese Quelle schon. Sie können sie mit den jetzt "
                              "eingestellten Feldern überschreiben – oder sie als zweite, getrennte Quelle desselben "
                              "Händlers anlegen (meist unbeabsichtigt).",
                              {{u"shops", bisher}, {u"domain", eigene_domain}});
    else
        kasten.informativ = t("Bisher: {shops}\n\nMit {domain} kommt ein weiterer Wettbewerber dazu. In der Übersicht "
                              "erscheinen sie zusammen als ein Artikel mit mehreren Quellen.",
                              {{u"shops", bisher}, {u"domain", eigene_domain}});

    int aktualisieren = -1;
    if (gleicher_shop) {
        aktualisieren = static_cast<int>(kasten.eigene_knoepfe.size());
        kasten.eigene_knoepfe.append({t("Diese Quelle aktualisieren"), QMessageBox::AcceptRole});
    }
    const int weitere = static_cast<int>(kasten.eigene_knoepfe.size());
    kasten.eigene_knoepfe.append({t("Als weitere Quelle anlegen"), QMessageBox::AcceptRole});
    const int springen = static_cast<int>(kasten.eigene_knoepfe.size());
    kasten.eigene_knoepfe.append({t("Vorhandene Quelle öffnen"), QMessageBox::ActionRole});
    const int zurueck = static_cast<int>(kasten.eigene_knoepfe.size());
    kasten.eigene_knoepfe.append({t("Zurück"), QMessageBox::RejectRole});
    // Enter must not overwrite a stored source: with one of the same shop at stake the
    // default is to go back, otherwise to add the new competitor.
    kasten.eigene_vorgabe = gleicher_shop ? zurueck : weitere;

    QPointer<ArtikelDialog> selbst(this);
    const int geklickt = rueckfrage::dienst().meldung_wahl(this, kasten);
    if (!selbst) return false;

    if (aktualisieren >= 0 && geklickt == aktualisieren) {
        aktualisiere_id = gleiche_domain.front();
        done(ERGEBNIS_AKTUALISIEREN);
        return false;
    }
    if (geklickt == springen) {
        springe_zu = db::als_ganz(vorhanden->wert("id"));
        done(ERGEBNIS_SPRINGEN);
        return false;
    }
    if (geklickt == weitere) return true;
    feld_nummer->setFocus();
    feld_nummer->selectAll();
    return false;
}

}  // namespace picker
