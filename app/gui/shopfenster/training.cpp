// Market training: the user switches the shop to another market once, by hand, in a
// temporary copy of the chosen profile, while the recorder reports each action. The cleaned
// actions become the retailer's market-switch recipe; the copy is discarded afterwards, so
// the market stored in the real profile never changes.
#include "shopfenster/shopfenster.h"

#include "browser/kopieren.h"
#include "browser/profile.h"
#include "browser/verwerfen.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "markttraining/rezepte.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "webjs/marktwechsel.h"
#include "webjs/produktdaten.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace shopfenster {

using sprache::t;
using sprache::t_n;

namespace {

// The training keeps only its latest events.
constexpr int MAX_TRAININGSEREIGNISSE = 120;

const QString SCHULUNG_PRAEFIX = QStringLiteral("Schulung – ");

}  // namespace

QString ShopFenster::_markttraining_skript() const { return webjs::training_js(); }

QString ShopFenster::_freier_schulungsprofilname(const QString& quelle) {
    return _freier_name((SCHULUNG_PRAEFIX + quelle).left(70), 80);
}

namespace {

// Also called once the window is gone: only what it is handed.
void schulungskopie_verwerfen(db::Datenbank* db, const QString& name) {
    browser::profil_verwerfen(name, true);
    if (!db) return;
    if (db->profilnamen(true).contains(name)) db->profil_loeschen(name);
    browser::ordnerzuordnung_aus(*db);
}

}  // namespace

void ShopFenster::_schulungskopie_verwerfen(const QString& name) { schulungskopie_verwerfen(db, name); }

void ShopFenster::_markttraining_starten() {
    if (_beendet || !db || _marktstapel || _markttraining_aktiv) return;
    const QString domain = _aktueller_shop_domain();
    const QString start = ansicht ? ansicht->url().toString() : QString();
    if (domain.isEmpty() || start.isEmpty() || start == QLatin1String("about:blank")) {
        rueckfrage::information(this, t("Händler zuerst öffnen"),
                                t("Bitte zuerst den Händler öffnen und gegebenenfalls anmelden."));
        return;
    }
    const QString quelle = _aktuelles_profil();
    const QString name = _freier_schulungsprofilname(quelle);
    const auto [angelegt, grund] = db->profil_anlegen(name, t("Temporäre Kopie für die Marktwechsel-Schulung"));
    if (!angelegt) {
        rueckfrage::warnung(this, t("Schulung nicht möglich"), grund);
        return;
    }
    browser::ordnerzuordnung_aus(*db);
    // The copy waits in local event loops: meanwhile no second start, and a window closed
    // during the wait leaves no copy behind.
    if (btn_markttraining_start) btn_markttraining_start->setEnabled(false);
    // The window deletes itself on close, which may happen inside the copy's wait; the
    // database is the main window's and outlives it.
    QPointer<ShopFenster> selbst(this);
    db::Datenbank* datenbank = db;
    const auto [kopiert, hinweis] = browser::profilzustand_kopieren(quelle, name);
    if (!selbst || _beendet) {
        schulungskopie_verwerfen(datenbank, name);
        return;
    }
    if (!kopiert) {
        _schulungskopie_verwerfen(name);
        if (btn_markttraining_start) btn_markttraining_start->setEnabled(true);
        rueckfrage::warnung(this, t("Schulungskopie nicht möglich"),
                            t("Die Anmeldung des gewählten Profils konnte nicht in eine sichere Schulungskopie "
                              "übernommen werden. Das bestehende Marktprofil wurde nicht verändert.\n\n{grund}",
                              {{u"grund", hinweis}}));
        return;
    }

    _markttraining_quellprofil = quelle;
    _markttraining_temp_profil = name;
    _markttraining_quell_url = start;
    // Set before the load, so the first page of the copy already gets the recorder.
    _markttraining_aktiv = true;
    _markttraining_domain = domain;
    _markttraining_start_url = start;
    _markttraining_ereignisse.clear();

    if (profilwahl) {
        const QSignalBlocker sperre(profilwahl);
        // The stored name keeps its German start, which marks a training copy; the list shows
        // it in the interface language and widens so that the mark stays readable.
        const QString gezeigt =
            name.startsWith(SCHULUNG_PRAEFIX)
                ? t("Schulung – {profil} (temporär)", {{u"profil", name.mid(SCHULUNG_PRAEFIX.size())}})
                : t("{name} (temporär)", {{u"name", name}});
        profilwahl->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        profilwahl->addItem(gezeigt, name);
        profilwahl->setCurrentIndex(profilwahl->count() - 1);
    }
    _browserseite_setzen(name);
    // The recorder goes in with every document the copy's page makes, before its scripts
    // run: a shop page that keeps loading (trackers, slow pictures) reports its load late or
    // never, and a market chosen meanwhile would leave nothing recorded. The page belongs to
    // the copy and goes with it.
    if (ansicht && ansicht->page()) {
        QWebEngineScript rekorder;
        rekorder.setName(QStringLiteral("kelvaro_markttraining"));
        rekorder.setSourceCode(_markttraining_skript());
        rekorder.setInjectionPoint(QWebEngineScript::DocumentCreation);
        rekorder.setWorldId(webjs::DATEN_WELT);
        // The replay works in the main document only; a chooser in a frame could not be replayed.
        rekorder.setRunsOnSubFrames(false);
        ansicht->page()->scripts().insert(rekorder);
    }
    if (adresse) adresse->setText(start);
    if (ansicht) ansicht->setUrl(QUrl(start));

    _markttraining_bedienung_sperren(true);
    if (btn_markttraining_start) btn_markttraining_start->setEnabled(false);
    if (btn_markttraining_fertig) btn_markttraining_fertig->setEnabled(true);
    if (btn_markttraining_anwenden) btn_markttraining_anwenden->setEnabled(false);
    _markttraining_status();

    const QString text =
        t("Kelvaro hat eine temporäre Kopie des Profils „{profil}“ angelegt. Der dort gespeicherte Markt bleibt "
          "unverändert.\n\n"
          "Wechseln Sie den Markt in der Schulungskopie vollständig von Hand:\n"
          "1. Marktauswahl öffnen\n"
          "2. Auswahlliste öffnen\n"
          "3. einen anderen Markt aus der Liste wählen\n"
          "4. mit „Markt auswählen“ oder dem entsprechenden Button bestätigen\n\n"
          "Alternativ darf ein Marktname, Ort oder eine PLZ in ein Suchfeld eingegeben werden.\n\n"
          "Danach hier auf „Schulung abschließen“ drücken. Passwortfelder und Anmeldedaten werden nicht "
          "aufgezeichnet. Anschließend kehrt Kelvaro automatisch zu „{profil}“ zurück.",
          {{u"profil", quelle}});
    rueckfrage::information(this, t("Marktwechsel wird in einer Kopie geschult"), text);
}

void ShopFenster::_markttraining_ereignis(const QVariantMap& ereignis) {
    if (!_markttraining_aktiv) return;
    const QString domain = db::domain_von(ereignis.value(QStringLiteral("url")).toString());
    if (!domain.isEmpty() && !_markttraining_domain.isEmpty() && domain != _markttraining_domain) return;
    _markttraining_ereignisse.append(ereignis);
    while (_markttraining_ereignisse.size() > MAX_TRAININGSEREIGNISSE) _markttraining_ereignisse.removeFirst();
    _markttraining_status();
}

void ShopFenster::_markttraining_abschliessen() {
    if (!_markttraining_aktiv) return;
    _markttraining_aktiv = false;
    if (btn_markttraining_start) btn_markttraining_start->setEnabled(true);
    if (btn_markttraining_fertig) btn_markttraining_fertig->setEnabled(false);
    const auto [schritte, beispiel] = markttraining::schritte_bereinigen(_markttraining_ereignisse);
    if (schritte.empty()) {
        _markttraining_temp_aufraeumen();
        rueckfrage::warnung(this, t("Schulung nicht vollständig"),
                            t("Kelvaro hat weder eine eindeutige Marktauswahl noch ein ausgefülltes Markt-/PLZ-Suchfeld "
                              "erkannt. Bitte die Schulung erneut starten, einen Markt aus der Liste wählen und die "
                              "Auswahl vollständig bestätigen."));
        return;
    }
    const QString quelle =
        _markttraining_quellprofil.isEmpty() ? QStringLiteral("Standard") : _markttraining_quellprofil;
    if (db) markttraining::rezept_speichern(*db, _markttraining_domain, schritte, beispiel, _markttraining_start_url);
    _markttraining_temp_aufraeumen();
    rueckfrage::information(
        this, t("Marktwechsel gelernt"),
        t_n("Kelvaro hat {n} Schritt gespeichert. Der Beispielwert „{beispiel}“ wird bei der Anwendung durch den "
            "gewünschten Markt, Ort oder die PLZ ersetzt. Das Ausgangsprofil „{profil}“ wurde nicht verändert.",
            "Kelvaro hat {n} Schritte gespeichert. Der Beispielwert „{beispiel}“ wird bei der Anwendung durch den "
            "gewünschten Markt, Ort oder die PLZ ersetzt. Das Ausgangsprofil „{profil}“ wurde nicht verändert.",
            static_cast<qint64>(schritte.size()), {{u"beispiel", beispiel}, {u"profil", quelle}}));
}

void ShopFenster::_markttraining_temp_aufraeumen(bool zurueck) {
    const QString temp = _markttraining_temp_profil;
    const QString quelle = _markttraining_quellprofil.isEmpty() ? QStringLiteral("Standard") : _markttraining_quellprofil;
    const QString quell_url = _markttraining_quell_url;
    _markttraining_aktiv = false;
    _markttraining_temp_profil.clear();
    _markttraining_quellprofil.clear();
    _markttraining_quell_url.clear();
    if (zurueck && !temp.isEmpty()) {
        if (profilwahl) {
            const QSignalBlocker sperre(profilwahl);
            const int i = profilwahl->findData(quelle);
            if (i >= 0) profilwahl->setCurrentIndex(i);
        }
        // The view leaves the copy's page before the copy is discarded.
        _browserseite_setzen(quelle);
        if (!quell_url.isEmpty()) {
            if (adresse) adresse->setText(quell_url);
            if (ansicht) ansicht->setUrl(QUrl(quell_url));
        }
    }
    if (!temp.isEmpty()) {
        // Removing the entry must not switch the view to another profile.
        if (profilwahl) {
            const QSignalBlocker sperre(profilwahl);
            const int i = profilwahl->findData(temp);
            if (i >= 0) profilwahl->removeItem(i);
        }
        _schulungskopie_verwerfen(temp);
    }
    if (!zurueck) return;
    if (btn_markttraining_start) btn_markttraining_start->setEnabled(true);
    if (btn_markttraining_fertig) btn_markttraining_fertig->setEnabled(false);
    _markttraining_bedienung_sperren(false);
    _stand_zeigen();
    _markttraining_status();
}

}  // namespace shopfenster
