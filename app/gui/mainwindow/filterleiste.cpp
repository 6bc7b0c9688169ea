// The article list with its filter bar, the step bar under it and the ribbon, built at this
// point of the construction; also adapting the window to whether articles exist, the detail
// column's share of the main splitter and hiding the step bar.
#include "mainwindow/hauptfenster.h"
#include "mainwindow/offen.h"

#include "artikelliste/artikelliste.h"
#include "basis/fehler.h"
#include "db/datenbank.h"
#include "detailbereich/detailbereich.h"
#include "sprache/sprache.h"
#include "wege/wege.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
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
        if (btn_quittieren) btn_quittieren->setEnabled(liste_->geaenderte_quellen() > 0);
        _oberflaeche_anpassen();
        if (detail_) {
            detail_->pruefungen_anzeigen();
            // A reload keeps the highlighted row but may change what it stands for (a further
            // source, new values): the pane follows.
            detail_->detail_anzeigen();
        }
        if (!baender.isEmpty()) band_zustand();
        _lauf_filter_meldung_pruefen();
    });
    connect(liste_, &artikelliste::Artikelliste::markierung_geaendert, this, [this] {
        if (!baender.isEmpty()) band_zustand();
    });
    connect(liste_, &artikelliste::Artikelliste::details_umgeschaltet, this, &Hauptfenster::_details_umgeschaltet);
    aufbau->addWidget(liste_->filterleiste());

    // Step bar.
    schrittleiste = new QFrame(centralWidget());
    schrittleiste->setObjectName(QStringLiteral("schrittleiste"));
    schrittleiste->setProperty("rolle", QStringLiteral("statusfeld"));
    auto* schritt_aufbau = new QHBoxLayout(schrittleiste);
    schritt_aufbau->setContentsMargins(12, 7, 12, 7);
    schritt_aufbau->setSpacing(10);
    schritt_text = new QLabel(schrittleiste);
    schritt_text->setObjectName(QStringLiteral("schritt_text"));
    schritt_text->setWordWrap(true);
    schritt_text->setTextFormat(Qt::RichText);
    schritt_aufbau->addWidget(schritt_text, 1);
    btn_schritt = new QPushButton(schrittleiste);
    btn_schritt->setObjectName(QStringLiteral("btn_schritt"));
    btn_schritt->setProperty("rolle", QStringLiteral("haupt"));
    btn_schritt->setMinimumWidth(200);
    schritt_aufbau->addWidget(btn_schritt);
    btn_schritt_weg = new QPushButton(t("Ausblenden"), schrittleiste);
    btn_schritt_weg->setObjectName(QStringLiteral("btn_schritt_weg"));
    // The way back is named only where the settings can be opened.
    btn_schritt_weg->setToolTip(
        wege::erreichbar(wege::Ziel::einstellungen)
            ? t("Blendet die Schrittleiste dauerhaft aus. Zurückholen lässt sie sich über Einstellungen.")
            : t("Blendet die Schrittleiste dauerhaft aus."));
    schritt_aufbau->addWidget(btn_schritt_weg);

    aufbau->addWidget(schrittleiste);
    connect(btn_schritt_weg, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("schrittleiste_ausblenden", [this] { schrittleiste_ausblenden(); }));

    btn_quittieren = _loser_knopf("btn_quittieren", t("Änderungen gesehen"));
    connect(btn_quittieren, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("aenderungen_quittieren", [this] { offen_->aenderungen_quittieren(); }));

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
    if (schrittleiste) schritte_anzeigen();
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

void Hauptfenster::_detailbreite_sicherstellen(bool erzwingen) {
    if (!liste_->details_gewuenscht() || !hauptteiler || !detail_ || !detail_->isVisible()) return;
    const int breite = hauptteiler->width();
    if (breite < 200) return;
    // A collapsed column keeps its old geometry; its share of the splitter tells the truth.
    const int stelle = hauptteiler->indexOf(detail_);
    const int jetzt = stelle >= 0 ? hauptteiler->sizes().value(stelle) : detail_->width();
    if (!erzwingen && jetzt >= 80) return;
    hauptteiler->setSizes({std::max(520, static_cast<int>(breite * 0.78)),
                           std::max(detailbereich::Detailbereich::MINDESTBREITE, static_cast<int>(breite * 0.22))});
}

void Hauptfenster::schritte_anzeigen() {
    if (!schrittleiste) return;
    // Hidden for good once the user hid it, across restarts. Without a step to show it would
    // be a blank button taking a row of the list's height: then it waits hidden too.
    const bool gewuenscht =
        db->einstellung(QStringLiteral("schrittleiste"), QStringLiteral("1")) == QLatin1String("1");
    const bool hat_schritt = !schritt_text->text().isEmpty() || !btn_schritt->text().isEmpty();
    schrittleiste->setVisible(gewuenscht && hat_schritt);
}

void Hauptfenster::schrittleiste_ausblenden() {
    // "Dauerhaft" is the button's promise: a bar that would come back at the next start stays.
    try {
        db->einstellung_setzen(QStringLiteral("schrittleiste"), QStringLiteral("0"));
    } catch (const std::exception& e) {
        _melden(t("Die Schrittleiste konnte nicht dauerhaft ausgeblendet werden: {fehler}",
                  {{u"fehler", basis::fehlertext(e)}}));
        return;
    }
    if (schrittleiste) schrittleiste->hide();
    _melden(wege::erreichbar(wege::Ziel::einstellungen)
                ? t("Schrittleiste ausgeblendet – unter Einstellungen → Erweitert → Oberfläche wieder einschaltbar.")
                : t("Schrittleiste ausgeblendet."));
}
