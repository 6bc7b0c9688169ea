// The filter bar (search field, filter and view choices, a few buttons, the chips row) and the
// step bar under it; also the filter bar's own operations: the view value, the details
// switch, adapting the window to whether articles exist, and resetting the filters.
#include "mainwindow/hauptfenster.h"

#include "basis/fehler.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"
#include "theme/einrichtung.h"
#include "theme/fluss.h"

#include <QComboBox>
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

namespace {

// A widget that is made without a parent and waits for a later section (or unit) to place it
// would outlive the window if nothing ever does; it goes with the window in that case.
void mit_fenster_loeschen(QObject* fenster, QWidget* bedienelement) {
    // Passing the widget as context drops the connection when it is deleted before the window, so
    // the lambda cannot run on a dead pointer.
    QObject::connect(fenster, &QObject::destroyed, bedienelement, [bedienelement] {
        // The parent is looked at only when the window goes: a widget adopted in the meantime is
        // left to its new parent, since deleting it is that parent's job.
        if (!bedienelement->parent()) delete bedienelement;
    });
}

}  // namespace

// Relies on `db` being open and on `leistenrahmen` for the ribbon; `suche` and `aufbau` may be
// null. The order matters: widgets first, then the ribbon that adopts some of them, and last the
// signals that reload the list.
void Hauptfenster::_abschnitt_filter() {
    _filter_sperre = false;

    filterleiste = new QWidget;
    auto* rahmen_filter = new QVBoxLayout(filterleiste);
    rahmen_filter->setContentsMargins(0, 8, 0, 2);
    rahmen_filter->setSpacing(8);
    auto* suchzeile = new Flussbereich(nullptr, 0, 8);
    rahmen_filter->addWidget(suchzeile);

    filterzeichen = new QLabel;
    filterzeichen->setFixedSize(20, 20);
    filterzeichen->setToolTip(t("Filter"));
    suchzeile->addWidget(filterzeichen);
    if (suche) suchzeile->addWidget(suche);

    // The three data-driven choices get their "all" entry now; the filter-list fill replaces
    // their contents and keeps the chosen value.
    filter_shop = new QComboBox;
    // The empty item data, not the caption, stands for "no restriction". It has to stay at index
    // 0, because filter_zuruecksetzen selects that index in each filter combo.
    filter_shop->addItem(t("Alle Händler"), QString());
    filter_shop->setMinimumWidth(140);
    filter_shop->setToolTip(t("Nur Artikel eines bestimmten Händlers anzeigen"));
    suchzeile->addWidget(filter_shop);

    filter_bereich = new QComboBox;
    filter_bereich->addItem(t("Alle Bereiche"), QString());
    filter_bereich->setMinimumWidth(130);
    suchzeile->addWidget(filter_bereich);

    ansichtswahl = new QComboBox;
    // First entry, hence the initial view. Code compares the data keys "gruppe" and "einzeln", so
    // captions can be translated freely.
    ansichtswahl->addItem(t("Zusammengefasst"), QStringLiteral("gruppe"));
    ansichtswahl->addItem(t("Einzelne Quellen"), QStringLiteral("einzeln"));
    ansichtswahl->setMinimumWidth(160);
    ansichtswahl->setToolTip(t("Zusammengefasst: eine Zeile je eigener Artikelnummer, mit\n"
                               "günstigstem Händler, Preisspanne und Abstand zum eigenen VK."));
    suchzeile->addWidget(ansichtswahl);

    filter_profil = new QComboBox;
    filter_profil->addItem(t("Alle Profile"), QString());
    filter_profil->setMinimumWidth(140);
    filter_profil->setToolTip(t("Nur Artikel eines bestimmten Marktprofils"));
    suchzeile->addWidget(filter_profil);

    filter_zustand = new QComboBox;
    filter_zustand->addItem(t("Alle Zustände"), QString());
    filter_zustand->addItem(t("Nur geänderte"), QStringLiteral("geaendert"));
    filter_zustand->addItem(t("Nur auffällige"), QStringLiteral("pruefen"));
    filter_zustand->addItem(t("Nur mit Problemen"), QStringLiteral("fehler"));
    filter_zustand->addItem(t("Offen / nicht geprüft"), QStringLiteral("unmarkiert"));
    filter_zustand->setToolTip(t("Zeigt fehlende oder nur teilweise zugeordnete Felder sowie Vorlagen, die auf der "
                                 "Artikelseite nicht bestätigt werden konnten."));
    filter_zustand->setMinimumWidth(165);
    suchzeile->addWidget(filter_zustand);

    btn_filter_weg = new QPushButton(t("Zurücksetzen"));
    btn_filter_weg->setToolTip(t("Alle Filter und die Suche leeren"));
    suchzeile->addWidget(btn_filter_weg);
    btn_filter_ansichten = new QPushButton(t("Ansichten  \u25BE"));
    btn_filter_ansichten->setToolTip(t("Aktuelle Filter speichern oder eine gespeicherte Ansicht öffnen"));
    suchzeile->addWidget(btn_filter_ansichten);
    suchzeile->addStretch();

    // Exact text comparison: anything but "1" means the user hid the details.
    _details_gewuenscht = db->einstellung(QStringLiteral("details_sichtbar"), QStringLiteral("1")) == QStringLiteral("1");
    // Gets no caption here; _details_knopf_aktualisieren sets it, reached through
    // _oberflaeche_anpassen.
    btn_details = new QPushButton;
    btn_details->setCheckable(true);
    btn_details->setChecked(_details_gewuenscht);  // before its toggled connection: writes nothing
    suchzeile->addWidget(btn_details);

    zaehler = new QLabel;
    zaehler->setProperty("rolle", QStringLiteral("hinweis"));
    suchzeile->addWidget(zaehler);

    // The cap lies above the minimum widths set earlier (130 to 165), so each combo can still grow
    // a little, but a long entry cannot stretch the row.
    for (QComboBox* feld : {ansichtswahl, filter_shop, filter_bereich, filter_profil, filter_zustand})
        feld->setMaximumWidth(180);
    theme::klappliste_einrichten({ansichtswahl, filter_shop, filter_bereich, filter_profil, filter_zustand});

    filterchips = new Flussbereich(nullptr, 0, 6);
    // A hidden widget takes no room in the layout, so the bar stays one row tall while no chip is
    // shown.
    filterchips->hide();
    rahmen_filter->addWidget(filterchips);

    if (aufbau) aufbau->addWidget(filterleiste);

    // Step bar.
    schrittleiste = new QFrame;
    schrittleiste->setProperty("rolle", QStringLiteral("statusfeld"));
    auto* schritt_aufbau = new QHBoxLayout(schrittleiste);
    schritt_aufbau->setContentsMargins(12, 7, 12, 7);
    schritt_aufbau->setSpacing(10);
    schritt_text = new QLabel;
    schritt_text->setWordWrap(true);
    // Text is always parsed as HTML here, so literal "<" or "&" in it must be escaped.
    schritt_text->setTextFormat(Qt::RichText);
    schritt_aufbau->addWidget(schritt_text, 1);
    btn_schritt = new QPushButton;
    btn_schritt->setProperty("rolle", QStringLiteral("haupt"));
    btn_schritt->setMinimumWidth(200);
    schritt_aufbau->addWidget(btn_schritt);
    btn_schritt_weg = new QPushButton(t("Ausblenden"));
    btn_schritt_weg->setToolTip(
        t("Blendet die Schrittleiste dauerhaft aus. Zurückholen lässt sie sich über Einstellungen."));
    schritt_aufbau->addWidget(btn_schritt_weg);

    if (aufbau) aufbau->addWidget(schrittleiste);
    connect(btn_schritt_weg, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("schrittleiste_ausblenden", [this] { schrittleiste_ausblenden(); }));

    btn_quittieren = new QPushButton(t("Änderungen gesehen"));
    btn_quittieren->hide();
    // Can be registered before the ribbon is built, because ownership is checked at destruction
    // and not now.
    mit_fenster_loeschen(this, btn_quittieren);

    connect(btn_filter_weg, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("filter_zuruecksetzen", [this] { filter_zuruecksetzen(); }));
    connect(btn_filter_ansichten, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("filteransichten_menue", [this] { filteransichten_menue(); }));
    // toggled, unlike clicked, also fires when code changes the checked state, so a setChecked
    // from elsewhere stores the setting too.
    connect(btn_details, &QPushButton::toggled, this,
            [this](bool sichtbar) {
                basis::geschuetzt("_details_umschalten", [&] { _details_umschalten(sichtbar); });
            });
    connect(btn_quittieren, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("aenderungen_quittieren", [this] { aenderungen_quittieren(); }));

    // Every button the ribbon takes over exists by now.
    _band_bauen(leistenrahmen);

    // Connected only now, so that adding the items above loaded nothing.
    for (QComboBox* feld : {filter_shop, filter_bereich, filter_zustand, filter_profil})
        connect(feld, &QComboBox::currentIndexChanged, this,
                basis::geschuetzt_ohne_argumente("tabelle_laden", [this] { tabelle_laden(); }));
    connect(ansichtswahl, &QComboBox::currentIndexChanged, this,
            basis::geschuetzt_ohne_argumente("_ansicht_gewechselt", [this] { _ansicht_gewechselt(); }));
}

QString Hauptfenster::_ansicht() const {
    if (!ansichtswahl) return QStringLiteral("gruppe");
    // Yields an empty string when the combo has no current entry; the "gruppe" fallback covers
    // only a missing combo.
    return ansichtswahl->currentData().toString();
}

void Hauptfenster::_ansicht_gewechselt() { tabelle_laden(); }

// The wish is recorded before _oberflaeche_anpassen runs, because that method reads it to decide
// on the column's visibility and the button's caption.
void Hauptfenster::_details_umschalten(bool sichtbar) {
    _details_gewuenscht = sichtbar;
    db->einstellung_setzen(QStringLiteral("details_sichtbar"), sichtbar ? QStringLiteral("1") : QStringLiteral("0"));
    _oberflaeche_anpassen();
    // Forced, so showing the details always returns to the default split, even if the column was
    // dragged to another usable width before.
    if (sichtbar) _detailbreite_sicherstellen(true);
}

// The caption names what a click will do and follows the user's wish, not the actual visibility:
// on the retailer page the column is hidden while the button may still say "Details ausblenden".
void Hauptfenster::_details_knopf_aktualisieren() {
    if (!btn_details) return;
    btn_details->setText(_details_gewuenscht ? t("Details ausblenden") : t("Details anzeigen"));
    btn_details->setToolTip(t("Schafft mehr Platz für die Liste; die Auswahl bleibt erhalten."));
}

// Sets the general visibility first and lets the retailer page override it. Without articles the
// start page (0) wins even on the "shops" tab; with articles that tab gives page 2 and any other
// tab page 1.
void Hauptfenster::_oberflaeche_anpassen() {
    const bool hat_daten = db->anzahl_artikel() > 0;
    if (filterleiste) filterleiste->setVisible(hat_daten);
    if (schrittleiste) schritte_anzeigen();
    if (detailspalte) detailspalte->setVisible(hat_daten && _details_gewuenscht);
    if (_reiter == QStringLiteral("shops") && hat_daten) {
        if (stapel) stapel->setCurrentIndex(2);
        if (filterleiste) filterleiste->hide();
        if (detailspalte) detailspalte->hide();
    } else if (stapel) {
        stapel->setCurrentIndex(hat_daten ? 1 : 0);
    }
    _details_knopf_aktualisieren();
    // Must follow the visibility changes, since it returns at once for a column that is not
    // visible.
    _detailbreite_sicherstellen();
    if (!hat_daten && start_begriff) start_begriff->setFocus();
}

// Without `erzwingen` only a column narrower than 80 px is corrected, so a width chosen by the
// user survives the calls from _oberflaeche_anpassen.
void Hauptfenster::_detailbreite_sicherstellen(bool erzwingen) {
    if (!_details_gewuenscht || !hauptteiler || !detailspalte || !detailspalte->isVisible()) return;
    const int breite = hauptteiler->width();
    if (breite < 200) return;
    // A collapsed column keeps its old geometry; its share of the splitter tells the truth.
    const int stelle = hauptteiler->indexOf(detailspalte);
    // A collapsed column counts as 0 here and is therefore reopened. The widget's own width serves
    // only when it is not a direct child of the splitter.
    const int jetzt = stelle >= 0 ? hauptteiler->sizes().value(stelle) : detailspalte->width();
    if (!erzwingen && jetzt >= 80) return;
    // Expects two panes, list first. Width 1380 gives 1076 and 303; width 1010 gives 787 and 300,
    // as 222 is raised to the minimum. When the sum exceeds the splitter, Qt scales the values to
    // fit.
    hauptteiler->setSizes({std::max(520, static_cast<int>(breite * 0.78)), std::max(300, static_cast<int>(breite * 0.22))});
}

void Hauptfenster::filter_zuruecksetzen() {
    // Every combo whose index changes calls tabelle_laden; the lock turns those calls into no-ops,
    // so a half-reset filter state is never loaded.
    _filter_sperre = true;
    _suchgruppen.clear();
    if (suche) suche->clear();
    // `ansichtswahl` is left out on purpose of the rule that a reset drops restrictions but keeps
    // the chosen view.
    for (QComboBox* feld : {filter_shop, filter_bereich, filter_profil, filter_zustand})
        if (feld) feld->setCurrentIndex(0);
    // The run filter has no combo of its own, so it is cleared separately; otherwise the list
    // would stay limited to those sources.
    _aktiver_lauffilter_ids.reset();
    _aktiver_lauffilter_name.clear();
    // Has to be released before the reload, which would otherwise return without doing anything.
    _filter_sperre = false;
    tabelle_laden();
}

void Hauptfenster::schrittleiste_ausblenden() {
    // Stored first: if the write throws, the bar stays and no success message appears.
    db->einstellung_setzen(QStringLiteral("schrittleiste"), QStringLiteral("0"));
    if (schrittleiste) schrittleiste->hide();
    if (meldung)
        meldung->setText(
            t("Schrittleiste ausgeblendet – unter Einstellungen → Erweitert → Oberfläche wieder einschaltbar."));
}
