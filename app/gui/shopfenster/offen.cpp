// The market training's controls in the shop window. Recording, applying and managing market
// switches are not part of this program version yet: each control says so in a box, so none
// does nothing silently. The training keeps its recorded events and button states as
// far as the window relies on them.
#include "shopfenster/shopfenster.h"

#include "browser/profile.h"
#include "browser/verwerfen.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "sprache/sprache.h"
#include "rueckfrage/rueckfrage.h"
#include "webjs/marktwechsel.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>
#include <QWebEngineView>

namespace shopfenster {

using sprache::t;

namespace {

// The training keeps only its latest events.
constexpr int MAX_TRAININGSEREIGNISSE = 120;

}  // namespace

void ShopFenster::_noch_nicht_gebaut(const QString& befehl) {
    rueckfrage::noch_nicht_gebaut(this, befehl);
}

void ShopFenster::_markttraining_status() {
    if (!btn_markttraining_anwenden) return;
    // No recipe store yet: there is never a recipe to apply or manage.
    btn_markttraining_anwenden->setEnabled(false);
    btn_markttraining_verwalten->setEnabled(false);
    if (!_markttraining_aktiv) markttraining_info->setText(t("Noch keine Schulung für den geöffneten Händler."));
}

void ShopFenster::_markttraining_starten() { _noch_nicht_gebaut(t("Marktwechsel schulen")); }

void ShopFenster::_markttraining_ereignis(const QVariantMap& ereignis) {
    if (!_markttraining_aktiv) return;
    const QString domain = db::domain_von(ereignis.value(QStringLiteral("url")).toString());
    if (!domain.isEmpty() && !_markttraining_domain.isEmpty() && domain != _markttraining_domain) return;
    _markttraining_ereignisse.append(ereignis);
    while (_markttraining_ereignisse.size() > MAX_TRAININGSEREIGNISSE) _markttraining_ereignisse.removeFirst();
    _markttraining_status();
}

void ShopFenster::_markttraining_abschliessen() { _noch_nicht_gebaut(t("Schulung abschließen")); }

void ShopFenster::_markttraining_verwalten() { _noch_nicht_gebaut(t("Schulung verwalten …")); }

void ShopFenster::_markttraining_anwenden() { _noch_nicht_gebaut(t("Gelernte Auswahl anwenden …")); }

void ShopFenster::_marktstapel_abbrechen() { _noch_nicht_gebaut(t("Automatik abbrechen")); }

// The batch steps keep their phase guard, so a load of the same phase never runs a step twice;
// the replay and check themselves are not built.
void ShopFenster::_marktstapel_wiedergabe() {
    if (!_marktstapel || _marktstapel->value(QStringLiteral("phase")).toString() != QLatin1String("laden")) return;
    _marktstapel->insert(QStringLiteral("phase"), QStringLiteral("wiedergabe"));
    _noch_nicht_gebaut(t("Gelernte Auswahl anwenden …"));
}

void ShopFenster::_marktstapel_pruefen() {
    if (!_marktstapel || _marktstapel->value(QStringLiteral("phase")).toString() != QLatin1String("wiedergabe"))
        return;
    _marktstapel->insert(QStringLiteral("phase"), QStringLiteral("pruefen"));
    _noch_nicht_gebaut(t("Gelernte Auswahl anwenden …"));
}

void ShopFenster::_markttraining_temp_aufraeumen(bool zurueck) {
    const QString temp = _markttraining_temp_profil;
    const QString quelle = _markttraining_quellprofil.isEmpty() ? QStringLiteral("Standard") : _markttraining_quellprofil;
    const QString quell_url = _markttraining_quell_url;
    _markttraining_aktiv = false;
    _markttraining_temp_profil.clear();
    _markttraining_quellprofil.clear();
    _markttraining_quell_url.clear();
    if (zurueck && !temp.isEmpty() && profilwahl) {
        {
            const QSignalBlocker sperre(profilwahl);
            const int i = profilwahl->findData(quelle);
            if (i >= 0) profilwahl->setCurrentIndex(i);
        }
        _browserseite_setzen(quelle);
        if (!quell_url.isEmpty() && ansicht) ansicht->setUrl(QUrl(quell_url));
    }
    if (!temp.isEmpty()) {
        // The training copy leaves nothing behind: list entry, browser data, record, map entry.
        if (profilwahl) {
            const QSignalBlocker sperre(profilwahl);
            const int i = profilwahl->findData(temp);
            if (i >= 0) profilwahl->removeItem(i);
        }
        browser::profil_verwerfen(temp, true);
        if (db) {
            db->profil_loeschen(temp);
            browser::ordnerzuordnung_aus(*db);
        }
    }
    if (btn_markttraining_start) btn_markttraining_start->setEnabled(true);
    if (btn_markttraining_fertig) btn_markttraining_fertig->setEnabled(false);
    _markttraining_bedienung_sperren(false);
    _stand_zeigen();
    _markttraining_status();
}

void ShopFenster::_markttraining_bedienung_sperren(bool an) {
    for (QWidget* w : {static_cast<QWidget*>(profilwahl), static_cast<QWidget*>(shopwahl),
                       static_cast<QWidget*>(btn_neues_profil), static_cast<QWidget*>(btn_profil_umbenennen),
                       static_cast<QWidget*>(btn_sichern), static_cast<QWidget*>(btn_anmeldedaten)})
        if (w) w->setEnabled(!an);
    if (!an) {
        if (btn_profil_umbenennen) btn_profil_umbenennen->setEnabled(_aktuelles_profil() != QLatin1String("Standard"));
        _anmeldedaten_knopf_aktualisieren();
    }
}

void ShopFenster::_marktstapel_sperren(bool an) {
    for (QWidget* w : {static_cast<QWidget*>(profilwahl), static_cast<QWidget*>(shopwahl),
                       static_cast<QWidget*>(btn_neues_profil), static_cast<QWidget*>(btn_profil_umbenennen),
                       static_cast<QWidget*>(btn_sichern), static_cast<QWidget*>(btn_fertig),
                       static_cast<QWidget*>(btn_markttraining_start), static_cast<QWidget*>(btn_markttraining_fertig),
                       static_cast<QWidget*>(btn_markttraining_verwalten),
                       static_cast<QWidget*>(btn_markttraining_anwenden)})
        if (w) w->setEnabled(!an);
    if (btn_markttraining_abbrechen) btn_markttraining_abbrechen->setVisible(an);
    if (!an) {
        if (btn_profil_umbenennen) btn_profil_umbenennen->setEnabled(_aktuelles_profil() != QLatin1String("Standard"));
        _markttraining_status();
    }
}

QString ShopFenster::_markttraining_skript() const { return webjs::training_js(); }

}  // namespace shopfenster
