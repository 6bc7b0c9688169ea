// The frame's side of the run control: what it hands over (widgets, ribbon, list, tray, the
// quiet run's quit) and the calls it forwards.
#include "mainwindow/hauptfenster.h"

#include "artikelliste/artikelliste.h"
#include "basis/fehler.h"
#include "db/datenbank.h"
#include "detailbereich/detailbereich.h"
#include "laufsteuerung/laufsteuerung.h"
#include "mainwindow/ablage.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

using sprache::t;

// Fills one record with the frame's widgets, shared state and callbacks, moves it into a new run
// control and keeps that control in steuerung_. The short methods that follow pass their calls
// straight to it without a null check, so this section has to run before any of them is called.
// Widgets handed over as plain pointers must already be created by then, while the callbacks look
// at the frame anew on each call. The price query menu at the end reads the same run state to
// decide which entries can be chosen.
void Hauptfenster::_abschnitt_laufsteuerung() {
    laufsteuerung::Anbindung a;
    a.db = db.get();
    a.schritte = schritte.get();
    a.fenster = this;
    // Handed over by address, so control and frame share one variable; preisabfrage_menue tests
    // this same lauf for null.
    a.lauf = &lauf;
    a.zugangscheck_lauf = &_zugangscheck_lauf;
    a.ausstehende_zugangsprobleme = &_ausstehende_zugangsprobleme;
    a.still = still_;
    a.meldung = meldung;
    a.balken = balken;
    a.zeitplananzeige = zeitplananzeige;
    a.laufleiste = laufleiste_;
    a.btn_stopp = btn_stopp;
    a.btn_einstellungen = btn_einstellungen;
    a.btn_zurueck = btn_zurueck;
    // Collected afresh on each call. The "hilfe" page is left out entirely, btn_stopp is skipped
    // because it is handed over separately above, and keys for which _bandknopf yields no button
    // are dropped.
    a.bandknoepfe = [this] {
        std::vector<QPushButton*> knoepfe;
        for (const BandSeite& seite : _bandinhalt()) {
            if (seite.schluessel == QLatin1String("hilfe")) continue;
            for (const BandKnopf& k : seite.knoepfe) {
                if (k.attribut == QLatin1String("btn_stopp")) continue;
                if (QPushButton* knopf = _bandknopf(k.attribut)) knoepfe.push_back(knopf);
            }
        }
        return knoepfe;
    };
    // Without a list the selection counts as empty, so callers need no check of their own.
    a.markierte_ids = [this] { return liste_ ? liste_->_markierte_ids() : QList<qint64>{}; };
    a.filterlisten_fuellen = [this] {
        if (liste_) liste_->_filterlisten_fuellen();
    };
    a.tabelle_laden = [this] { tabelle_laden(); };
    a.detail_anzeigen = [this] {
        if (detail_) detail_->detail_anzeigen();
    };
    a.schritte_anzeigen = [this] { schritte_anzeigen(); };
    a.zurueck_anzeigen = [this] { _zurueck_anzeigen(); };
    a.shopliste_laden = [this] { shopliste_laden(); };
    a.shopseite_gezeigt = [this] { return shoptabelle != nullptr && _reiter == QLatin1String("shops"); };
    // Asked through a call, so the control gets the value at that moment and not the one from
    // set-up time.
    a.lauf_fertig_beenden = [this] { return lauf_fertig_beenden; };
    a.ablage = [this] { return ablage.data(); };
    // Opening a shop window cancels the start-up access check; the window itself comes with
    // its own unit.
    a.shop_fenster_zeigen = [this](const QString&, const QString&) {
        steuerung_->_zugang_startpruefung_abbrechen();
        noch_nicht_gebaut(t("Händler öffnen"));
    };
    a.shopfenster_offen = [this] {
        // The key alone is not enough: an entry starting with "shop:" whose window pointer is null
        // is passed over.
        for (auto it = _arbeitsfenster.cbegin(); it != _arbeitsfenster.cend(); ++it)
            if (it.key().startsWith(QLatin1String("shop:")) && !it.value().isNull()) return true;
        return false;
    };
    a.still_beenden = [this](int ms) { _still_beenden(ms); };
    // The record is moved away here, so every field has to be set above this line. The frame
    // becomes the QObject parent and thereby owns the control.
    steuerung_ = new laufsteuerung::Laufsteuerung(std::move(a), this);
    connect(steuerung_, &laufsteuerung::Laufsteuerung::lauf_beendet, this, &Hauptfenster::lauf_beendet);
}

void Hauptfenster::abfragen(bool alle, bool automatisch, std::optional<QList<qint64>> ids, bool zugang_erneut_pruefen) {
    steuerung_->abfragen(alle, automatisch, std::move(ids), zugang_erneut_pruefen);
}

void Hauptfenster::_marktzuordnung_gespeichert(qint64 artikel_id) { steuerung_->_marktzuordnung_gespeichert(artikel_id); }

void Hauptfenster::zeitplan_anzeigen() { steuerung_->zeitplan_anzeigen(); }

void Hauptfenster::_zugang_startpruefung() { steuerung_->_zugang_startpruefung(); }

void Hauptfenster::_zeitplan_pruefen() { steuerung_->_zeitplan_pruefen(); }

void Hauptfenster::_zugang_startpruefung_hinweis(const std::vector<basis::Json>& probleme) {
    steuerung_->_zugang_startpruefung_hinweis(probleme);
}

void Hauptfenster::abfrage_abbrechen() { steuerung_->abfrage_abbrechen(); }

void Hauptfenster::preisabfrage_menue(const QPoint& punkt) {
    // Run state and counts are read once, before the menu opens. With no run, 12 articles and none
    // selected, the first entry is enabled and the second shows "(0)" and is disabled.
    const bool bereit = lauf.isNull();
    const qint64 vorhanden = db->anzahl_artikel();
    const qsizetype markiert = liste_ ? liste_->_markierte_ids().size() : 0;

    QMenu menue(this);
    // Qt menus do not show the tooltips of their actions by default; without this the texts set
    // below would stay hidden.
    menue.setToolTipsVisible(true);
    QAction* alle = menue.addAction(t("Alle vollständig aktualisieren"));
    alle->setToolTip(t("Alle eingerichteten Felder lesen, bei Bedarf nachladen und Preisnachweise erstellen."));
    alle->setEnabled(bereit && vorhanden > 0);
    menue.setDefaultAction(alle);
    menue.addSeparator();
    // The count is appended after translation, so the lookup text stays the same for every number.
    QAction* auswahl =
        menue.addAction(t("Auswahl vollständig aktualisieren") + QStringLiteral(" (%1)").arg(markiert));
    auswahl->setEnabled(bereit && markiert > 0);
    menue.addSeparator();
    QAction* verwerfen = menue.addAction(t("Letzten Abruf verwerfen …"));
    verwerfen->setToolTip(
        t("Stellt Artikel, Felder, Preisverlauf und Nachweise auf den Stand vor dem letzten Abruf zurück."));
    verwerfen->setEnabled(bereit);
    connect(alle, &QAction::triggered, this, basis::geschuetzt_als("abfragen", [this](bool) { abfragen(true); }));
    // Passes no ids: the count taken above serves only the caption and the enabled state, not the
    // query.
    connect(auswahl, &QAction::triggered, this, basis::geschuetzt_als("abfragen", [this](bool) { abfragen(false); }));
    // Discarding a run comes with the undo unit.
    connect(verwerfen, &QAction::triggered, this, basis::geschuetzt_als("letzten_abruf_verwerfen", [this](bool) {
                noch_nicht_gebaut(t("Letzten Abruf verwerfen …"));
            }));
    // The point is relative to btn_alle and is converted to screen coordinates. The menu is a
    // local object, so its actions can fire only while this call runs.
    rueckfrage::dienst().menue(&menue, btn_alle->mapToGlobal(punkt));
}
