// The article list with its filter bar, the step bar under it and the ribbon, built at this
// point of the construction; also adapting the window to whether articles exist and the
// detail column's share of the main splitter.
#include "mainwindow/hauptfenster.h"

#include "artikelbefehle/artikelbefehle.h"
#include "artikelliste/artikelliste.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "detailbereich/detailbereich.h"
#include "einstellungen/befehl.h"
#include "laufsteuerung/laufsteuerung.h"
#include "layouthilfe/layouthilfe.h"
#include "schrittbefehle/schrittbefehle.h"
#include "schrittleiste/schrittleiste.h"
#include "sprache/sprache.h"

#include <QScreen>
#include <QShowEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

using sprache::t;

void Hauptfenster::_abschnitt_filter() {
    liste_ = new artikelliste::Artikelliste(*db, farben(), centralWidget());
    connect(liste_, &artikelliste::Artikelliste::melden, this, &Hauptfenster::_melden);
    // Connected first, so the window and the ribbon follow a reload before anyone else hears
    // of it. Every load adapts the window, the first fill included: the first screen is then
    // chosen exactly as after any later page switch.
    connect(liste_, &artikelliste::Artikelliste::liste_geladen, this, [this] {
        if (QPushButton* quittieren = knopf("btn_quittieren")) quittieren->setEnabled(liste_->geaenderte_quellen() > 0);
        _oberflaeche_anpassen();
        if (detail_) {
            detail_->pruefungen_anzeigen();
            // A reload keeps the highlighted row but may change what it stands for (a further
            // source, new values): the pane follows.
            detail_->detail_anzeigen();
        }
        if (!baender.isEmpty()) band_zustand();
        if (steuerung_) steuerung_->_lauf_filter_meldung_pruefen();
    });
    connect(liste_, &artikelliste::Artikelliste::markierung_geaendert, this, [this] {
        if (!baender.isEmpty()) band_zustand();
    });
    connect(liste_, &artikelliste::Artikelliste::details_umgeschaltet, this, &Hauptfenster::_details_umgeschaltet);
    aufbau->addWidget(liste_->filterleiste());

    schrittleiste_ = new schrittleiste::Schrittleiste(
        *db, [this](const QString& text) { _melden(text); }, centralWidget());
    schrittleiste::Schrittleiste::Anbindung sl;
    sl.quellen = [this] { return liste_->alle_quellen(); };
    sl.felder = [this] { return liste_->alle_felder(); };
    const std::size_t zahlen = liste_->auswertung_anmelden<schrittleiste::Stufenzahlen>(&schrittleiste::stufen_zaehlen);
    sl.zahlen = [this, zahlen] { return liste_->auswertung<schrittleiste::Stufenzahlen>(zahlen); };
    sl.farben = [this]() -> const theme::Palette& { return farben(); };
    // The commands exist once construction is through; the bar's button is pressed later.
    sl.artikel_anlegen = [this] {
        if (befehle_) befehle_->artikel_anlegen();
    };
    sl.zu_artikel_springen = [this](qint64 id) {
        if (befehle_) befehle_->zu_artikel_springen(id);
    };
    sl.alle_abfragen = [this] { abfragen(true); };
    sl.einstellungen = [this] {
        if (einstellungsbefehl_) einstellungsbefehl_->einstellungen();
    };
    sl.filter_zustand = [this] { return liste_->zustandsfilter(); };
    sl.liste_laedt = [this] { return liste_->laedt_erstmals(); };
    schrittleiste_->anbinden(std::move(sl));
    aufbau->addWidget(schrittleiste_);

    QPushButton* quittieren = _loser_knopf("btn_quittieren", t("Änderungen gesehen"));
    connect(quittieren, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("aenderungen_quittieren", [this] { schrittbefehle_->aenderungen_quittieren(); }));

    // Every button the ribbon takes over exists by now.
    _band_bauen(leistenrahmen);
}

void Hauptfenster::_details_umgeschaltet(bool sichtbar) {
    _oberflaeche_anpassen();
    if (!sichtbar) return;
    // The column comes back where the user last put it; the default share only without one.
    if (!_teiler_stand_laden()) _detailbreite_sicherstellen(true);
    _detailbreite_sicherstellen();
}

void Hauptfenster::_oberflaeche_anpassen() {
    const bool hat_daten = db->anzahl_artikel() > 0;
    QWidget* filterleiste = liste_->filterleiste();
    filterleiste->setVisible(hat_daten);
    if (schrittleiste_) schrittleiste_->schritte_anzeigen();
    if (detail_) detail_->setVisible(hat_daten && liste_->details_gewuenscht());
    if (_reiter == QStringLiteral("shops") && hat_daten) {
        if (stapel) stapel->setCurrentIndex(2);
        filterleiste->hide();
        if (detail_) detail_->hide();
    } else if (stapel) {
        stapel->setCurrentIndex(hat_daten ? 1 : 0);
    }
    liste_->_details_knopf_aktualisieren();
    _detailbreite_sicherstellen();
    if (!hat_daten && start_begriff) start_begriff->setFocus();
}

void Hauptfenster::showEvent(QShowEvent* ereignis) {
    QMainWindow::showEvent(ereignis);
    if (ereignis->spontaneous() || _erstmals_gezeigt) return;
    _erstmals_gezeigt = true;
    // The keyboard starts in the window's first field (the search), not on the header's first
    // button, which the window system would give it.
    if (!focusWidget())
        if (QWidget* feld = layouthilfe::erstes_feld(this)) feld->setFocus(Qt::OtherFocusReason);
    // Fitted once the window is shown, not on a timer of the construction: a dialog before the
    // window (the terms, a restored package's report) runs those timers while nothing of the
    // window is visible, and the column then kept the width it was built with. Now, before the
    // first paint, with the least width of this screen; and once more when the layout has
    // settled at the window's final size. Without a remembered position the column takes its
    // default share, as when the user shows the details again.
    const bool ohne_stand = db->einstellung(QStringLiteral("teiler_stand"), QString()).isEmpty();
    _detailbreite_sicherstellen(ohne_stand);
    if (startplan_) basis::einmal(0, startplan_, [this, ohne_stand] { _detailbreite_sicherstellen(ohne_stand); });
}

void Hauptfenster::_detailbreite_sicherstellen(bool erzwingen) {
    if (!liste_->details_gewuenscht() || !hauptteiler || !detail_ || !detail_->isVisible()) return;
    const int mindest = detailbereich::Detailbereich::mindestbreite_fuer(screen()->availableGeometry().width());
    if (detail_->minimumWidth() != mindest) detail_->setMinimumWidth(mindest);
    const int breite = hauptteiler->width();
    if (breite < 200) return;
    // A collapsed column keeps its old geometry; its share of the splitter tells the truth.
    const int stelle = hauptteiler->indexOf(detail_);
    const int jetzt = stelle >= 0 ? hauptteiler->sizes().value(stelle) : detail_->width();
    if (!erzwingen && jetzt >= 80) return;
    hauptteiler->setSizes({std::max(520, static_cast<int>(breite * 0.78)),
                           std::max(mindest, static_cast<int>(breite * 0.22))});
}
