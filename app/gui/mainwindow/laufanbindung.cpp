// The frame's side of the run control: what it hands over (widgets, ribbon, list, tray, the
// quiet run's quit), and the start of a run that start-up and the tests ask the window for.
#include "mainwindow/hauptfenster.h"
#include "mainwindow/band.h"
#include "arbeitsfenster/arbeitsfenster.h"

#include "ablage/ablage.h"
#include "artikelliste/artikelliste.h"
#include "basis/fehler.h"
#include "datenpflegebefehle/datenpflegebefehle.h"
#include "db/datenbank.h"
#include "detailbereich/detailbereich.h"
#include "exportbefehle/exportbefehle.h"
#include "haendlerseite/haendlerseite.h"
#include "laufsteuerung/laufsteuerung.h"
#include "schrittbefehle/schrittbefehle.h"
#include "schrittleiste/schrittleiste.h"
#include "sprache/sprache.h"

#include <QPushButton>
#include <QTableWidget>

using sprache::t;

void Hauptfenster::_abschnitt_laufsteuerung() {
    laufsteuerung::Anbindung a;
    a.db = db.get();
    a.schritte = schritte.get();
    a.fenster = this;
    a.lauf = &lauf;
    a.zugangscheck_lauf = &_zugangscheck_lauf;
    a.ausstehende_zugangsprobleme = &_ausstehende_zugangsprobleme;
    a.still = still_;
    a.meldung = meldung;
    a.balken = balken;
    a.zeitplananzeige = zeitplananzeige;
    a.laufleiste = laufleiste_;
    a.btn_stopp = knopf("btn_stopp");
    a.btn_einstellungen = btn_einstellungen;
    a.btn_zurueck = knopf("btn_zurueck");
    a.bandknoepfe = [this] {
        std::vector<QPushButton*> knoepfe;
        for (const mainwindow::BandSeite& seite : mainwindow::_bandinhalt()) {
            if (seite.schluessel == QLatin1String("hilfe")) continue;
            for (const mainwindow::BandKnopf& k : seite.knoepfe) {
                if (k.attribut == QLatin1String("btn_stopp")) continue;
                if (QPushButton* knopf = _bandknopf(k.attribut)) knoepfe.push_back(knopf);
            }
        }
        return knoepfe;
    };
    a.markierte_ids = [this] { return liste_ ? liste_->markierte_quellen() : QList<qint64>{}; };
    a.filterlisten_fuellen = [this] {
        if (liste_) liste_->_filterlisten_fuellen();
    };
    a.tabelle_laden = [this] { tabelle_laden(); };
    a.tabelle_laden_nebenher = [this](std::function<void()> danach) { tabelle_laden_nebenher(std::move(danach)); };
    a.detail_anzeigen = [this] {
        if (detail_) detail_->detail_anzeigen();
    };
    a.schritte_anzeigen = [this] {
        if (schrittleiste_) schrittleiste_->schritte_anzeigen();
    };
    a.zurueck_anzeigen = [this] { _zurueck_anzeigen(); };
    a.profilstand_verwerfen = [this] {
        if (haendlerseite_) haendlerseite_->_profilstand_verwerfen();
    };
    a.shopliste_laden = [this] { shopliste_laden(); };
    a.shopseite_gezeigt = [this] { return shoptabelle != nullptr && _reiter == QLatin1String("shops"); };
    a.lauf_fertig_beenden = [this] { return lauf_fertig_beenden; };
    a.ablage = [this] { return ablage.data(); };
    a.shop_fenster_zeigen = [this](const QString& profil, const QString& url) { _shop_fenster_zeigen(profil, url); };
    a.shopfenster_offen = [this] { return arbeitsfenster_->offen_mit(QStringLiteral("shop:")); };
    a.still_beenden = [this](int ms, int code) { _still_beenden(ms, code); };
    // The export component is made with the commands, after this section.
    a.bericht_melden = [this] {
        if (exportbefehle_) exportbefehle_->_bericht_melden();
    };
    a.automatischer_export = [this] { return exportbefehle_ ? exportbefehle_->automatischer_export() : QStringList{}; };
    a.mailbericht_starten = [this] {
        return exportbefehle_ ? exportbefehle_->_mailbericht_starten() : laufsteuerung::Mailstart{};
    };
    // The copy is written in a job; its part of the result line follows when it reports.
    a.automatische_sicherung_pruefen = [this] {
        if (!datenpflege_) return false;
        QPointer<laufsteuerung::Laufsteuerung> steuerung(steuerung_);
        datenpflege_->_automatische_sicherung_pruefen([steuerung](const QString&) {
            if (steuerung) steuerung->ergebnis_nachtragen(t("lokale Sicherung erstellt"));
        });
        return false;
    };
    a.lauf_filter_setzen = [this](const QSet<qint64>& ids, const QString& name) { liste_->lauf_filter_setzen(ids, name); };
    a.lauf_filter_aktiv = [this] { return liste_->lauf_filter_ids().has_value(); };
    a.artikelseite_zeigen = [this] { reiter_waehlen(QStringLiteral("artikel")); };
    a.letzten_abruf_verwerfen = [this] {
        if (schrittbefehle_) schrittbefehle_->letzten_abruf_verwerfen();
    };
    steuerung_ = new laufsteuerung::Laufsteuerung(std::move(a), this);
    connect(steuerung_, &laufsteuerung::Laufsteuerung::lauf_beendet, this, &Hauptfenster::lauf_beendet);
}

// The reload beside the window (artikelliste::Artikelliste::tabelle_laden_nebenher), and
// `danach` once its fill has written the last row: the detail pane and the step bar read the
// list's rows, and asking for them sooner writes the whole rest of a large fill at once.
void Hauptfenster::tabelle_laden_nebenher(std::function<void()> danach) {
    QPointer<Hauptfenster> selbst(this);
    liste_->tabelle_laden_nebenher([selbst, danach = std::move(danach)] {
        if (selbst && danach) selbst->liste_->_nach_der_fuellung(danach);
    });
}

void Hauptfenster::abfragen(bool alle, bool automatisch, std::optional<QList<qint64>> ids, bool zugang_erneut_pruefen) {
    steuerung_->abfragen(alle, automatisch, std::move(ids), zugang_erneut_pruefen);
}
