// The import window: its widgets from top to bottom, their start state and the guided tour.
#include "importdialog/importdialog.h"

#include "basis/fehler.h"
#include "db/datenbank.h"
#include "fenster/fenster.h"
#include "importieren/spalten.h"
#include "picker/beschriftung.h"
#include "rundgang/tour_knopf.h"
#include "sprache/sprache.h"
#include "theme/einrichtung.h"
#include "theme/fluss.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

using sprache::t;

namespace importdialog {

const QStringList& VORSCHAU_SPALTEN() {
    static const QStringList spalten = {t("Nummer"),    t("Bezeichnung"),  t("Bereich"),
                                        t("Eigener VK"), t("VK-Basis"),    t("MwSt. %"),
                                        t("Händlerbasis"), t("Adresse"),   t("Status")};
    return spalten;
}

namespace {

QLabel* hinweis(const QString& text) { return picker::beschriftung(text, QStringLiteral("hinweis")); }

}  // namespace

ImportDialog::ImportDialog(db::Datenbank& datenbank, QWidget* parent) : QDialog(parent), db(datenbank) {
    setWindowTitle(t("Artikel importieren"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    // The full size where the screen holds it; on a smaller one the window starts as large as
    // the screen allows and the file-structure help starts folded, so the preview keeps rows.
    QSize groesse(1000, 720);
    const QScreen* schirm = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (schirm) groesse = groesse.boundedTo(schirm->availableGeometry().size());
    // Title bar and borders come on top of the window's own height.
    const bool knapp = schirm && schirm->availableGeometry().height() < 720 + 40;
    knapper_schirm_ = knapp;

    auto* aufbau = new QVBoxLayout(this);
    aufbau->setContentsMargins(16, 14, 16, 14);
    aufbau->setSpacing(knapp ? 6 : 11);

    auto* kopf = new QHBoxLayout;
    auto* ueberschrift = new QLabel(t("Artikel importieren"), this);
    ueberschrift->setTextFormat(Qt::PlainText);
    ueberschrift->setProperty("rolle", QStringLiteral("ueberschrift"));
    kopf->addWidget(ueberschrift);
    kopf->addStretch();
    QPointer<ImportDialog> selbst(this);
    btn_tour = rundgang::tour_knopf(this, &db, [selbst] {
        return selbst ? selbst->_tour_schritte() : std::vector<rundgang::Schritt>{};
    });
    kopf->addWidget(btn_tour);
    aufbau->addLayout(kopf);

    auto* rollbereich = new QScrollArea(this);
    rollbereich->setFrameShape(QFrame::NoFrame);
    rollbereich->setWidgetResizable(true);
    // The open help scrolls within this height; the preview below keeps its rows.
    constexpr int HILFE_HOEHE = 130;
    rollbereich->setMinimumHeight(90);
    rollbereich->setMaximumHeight(HILFE_HOEHE);
    auto* aufbau_kasten = new QGroupBox(t("Aufbau der Datei"));
    auto* kasten_aufbau = new QVBoxLayout(aufbau_kasten);
    QLabel* erste_zeile = hinweis(t("Die erste Zeile muss die Überschriften enthalten. Erkannt werden:"));
    QLabel* spaltenliste = hinweis(importieren::aufbau_hilfe());
    kasten_aufbau->addWidget(erste_zeile);
    kasten_aufbau->addWidget(spaltenliste);
    rollbereich->setWidget(aufbau_kasten);
    aufbau->addWidget(rollbereich);
    // The box's tick folds the help to its title line, which gives its height to the preview.
    aufbau_kasten->setCheckable(true);
    const QMargins rand_offen = kasten_aufbau->contentsMargins();
    hilfe_rolle_ = rollbereich;
    hilfe_kasten_ = aufbau_kasten;
    const auto aufklappen = [this, rollbereich, aufbau_kasten, kasten_aufbau, rand_offen, erste_zeile, spaltenliste](bool offen) {
        erste_zeile->setVisible(offen);
        spaltenliste->setVisible(offen);
        // Folded, the frame closes right under the title: no margins and, under the program's
        // style sheet, no padding above and below the hidden text.
        kasten_aufbau->setContentsMargins(offen ? rand_offen : QMargins(rand_offen.left(), 0, rand_offen.right(), 0));
        aufbau_kasten->setStyleSheet(offen ? QString()
                                           : QStringLiteral("QGroupBox { padding-top: 0px; padding-bottom: 0px; }"));
        if (offen) {
            rollbereich->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            rollbereich->setMinimumHeight(90);
            rollbereich->setMaximumHeight(HILFE_HOEHE);
        } else {
            rollbereich->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            _hilfe_gefaltet_einpassen();
        }
    };
    aufbau_kasten->setChecked(!knapp);
    aufklappen(!knapp);
    connect(aufbau_kasten, &QGroupBox::toggled, this, aufklappen);

    auto* dateizeile = new Flussbereich(nullptr, 0, 8);
    btn_datei = new QPushButton(t("Datei auswählen …"), dateizeile);
    btn_datei->setProperty("rolle", QStringLiteral("haupt"));
    btn_vorlage = new QPushButton(t("Excel-Vorlage erstellen …"), dateizeile);
    btn_vorlage->setToolTip(
        t("Erstellt eine leere Importdatei mit passenden Überschriften, Auswahllisten und einer kurzen Anleitung."));
    dateiname = new QLabel(t("Noch keine Datei gewählt."), dateizeile);
    dateiname->setTextFormat(Qt::PlainText);
    dateiname->setProperty("rolle", QStringLiteral("hinweis"));
    dateiname->setWordWrap(false);
    dateizeile->addWidget(btn_datei);
    dateizeile->addWidget(btn_vorlage);
    dateizeile->addWidget(dateiname);
    aufbau->addWidget(dateizeile);

    // The warning stands beside its option, on a line of its own only where the width ends.
    auto* aktualisieren_zeile = new Flussbereich(nullptr, 0, 12);
    opt_aktualisieren = new QCheckBox(t("Vorhandene Artikel aktualisieren"), aktualisieren_zeile);
    QLabel* aktualisieren_hinweis = hinweis(t("Dabei werden Adresse und Bereich vorhandener Artikel überschrieben."));
    aktualisieren_hinweis->setWordWrap(false);
    aktualisieren_zeile->addWidget(opt_aktualisieren);
    aktualisieren_zeile->addWidget(aktualisieren_hinweis);
    aufbau->addWidget(aktualisieren_zeile);
    opt_vorlage = new QCheckBox(t("Vorhandene Händler-Vorlage übernehmen"), this);
    opt_vorlage->setChecked(true);
    opt_vorlage->setToolTip(t("Spart viel Arbeit: Ist für einen Händler bereits ein Artikel eingerichtet,\n"
                              "erhalten neue Artikel derselben Adresse dieselben Markierungen.\n"
                              "Anschließend mit „Felder erkennen und testen“ prüfen."));
    aufbau->addWidget(opt_vorlage);
    // A low dialog hides it: the option's tool tip says the same.
    vorlage_hinweis_ = hinweis(t("Ist für diesen Händler bereits ein Artikel eingerichtet, werden dessen "
                                 "Markierungen übernommen. Anschließend mit „Felder erkennen und testen“ prüfen."));
    aufbau->addWidget(vorlage_hinweis_);

    auto* profilzeile = new QHBoxLayout;
    QLabel* profilname = picker::beschriftung(t("Markt / Profil für die neuen Artikel"), QStringLiteral("feldname"));
    profilname->setWordWrap(false);
    profilzeile->addWidget(profilname);
    profilwahl = new QComboBox(this);
    // Profile names are the user's own: shown as stored.
    for (const QString& name : db.profilnamen()) profilwahl->addItem(name, name);
    if (profilwahl->count() > 0) profilwahl->setCurrentIndex(0);
    profilwahl->setMinimumWidth(220);
    theme::klappliste_einrichten({profilwahl});
    profilzeile->addWidget(profilwahl);
    profilzeile->addStretch();
    aufbau->addLayout(profilzeile);

    aufbau->addWidget(picker::beschriftung(t("Vorschau"), QStringLiteral("feldname")));
    tabelle = new QTableView(this);
    vorschau = new Vorschaumodell(eintraege, tabelle);
    tabelle->setModel(vorschau);
    tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle->setAlternatingRowColors(true);
    tabelle->setShowGrid(false);
    tabelle->verticalHeader()->hide();
    // The empty table's titles in full, measured under the style sheet (upper case, bold).
    tabelle->horizontalHeader()->ensurePolished();
    tabelle->resizeColumnsToContents();
    tabelle->horizontalHeader()->setSectionResizeMode(SPALTE_ADRESSE, QHeaderView::Stretch);
    // What happens to a row is read first: the status stands at the left, in view on a small
    // screen too, where the address would push it beyond the right edge.
    tabelle->horizontalHeader()->moveSection(SPALTE_STATUS, 0);
    aufbau->addWidget(tabelle, 1);

    statusfeld = new QFrame(this);
    statusfeld->setProperty("rolle", QStringLiteral("statusfeld"));
    auto* status_aufbau = new QVBoxLayout(statusfeld);
    status_aufbau->setContentsMargins(12, 9, 12, 9);
    status = new QLabel(t("Bitte zuerst eine Datei auswählen."), statusfeld);
    // File names and headings of a foreign table end up here: never read as markup.
    status->setTextFormat(Qt::PlainText);
    status->setWordWrap(true);
    status_aufbau->addWidget(status);
    fortschritt = new QProgressBar(statusfeld);
    fortschritt->setRange(0, 100);
    fortschritt->setTextVisible(false);
    fortschritt->setVisible(false);
    status_aufbau->addWidget(fortschritt);
    aufbau->addWidget(statusfeld);

    auto* unten = new QHBoxLayout;
    unten->addStretch();
    btn_abbrechen = new QPushButton(t("Abbrechen"), this);
    btn_import = new QPushButton(t("Importieren"), this);
    btn_import->setProperty("rolle", QStringLiteral("haupt"));
    btn_import->setEnabled(false);
    unten->addWidget(btn_abbrechen);
    unten->addWidget(btn_import);
    aufbau->addLayout(unten);

    resize(groesse);

    connect(btn_datei, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("datei_waehlen", [this] { datei_waehlen(); }));
    connect(btn_vorlage, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("vorlage_erstellen", [this] { vorlage_erstellen(); }));
    connect(btn_import, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("importieren", [this] { importieren(); }));
    connect(btn_abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(opt_aktualisieren, &QCheckBox::stateChanged, this,
            basis::geschuetzt_ohne_argumente("_vorschau_aufbauen", [this] { _vorschau_aufbauen(); }));
}

ImportDialog::~ImportDialog() {
    // The worker writes with the dialog's entries: it ends before they go, also when a quit's
    // question holds it.
    {
        const std::lock_guard sperre(halt_sperre_);
        abbruch_ = true;
    }
    halt_wecker_.notify_all();
    if (lauf_.joinable()) lauf_.join();
    // The preview's worker reads the kept rows and fills the dialog's members.
    bau_abbruch_ = true;
    if (bau_.joinable()) bau_.join();
    vorbereitung_abbruch_ = true;
    if (vorbereitung_.joinable()) vorbereitung_.join();
}

void ImportDialog::done(int ergebnis) {
    // While rows are written the dialog cannot go: the run ends first (see importieren()).
    if (schreibt_) return;
    // A file still read or a preview still built ends into nothing: a later start begins afresh.
    bote_.reset();
    _bau_abbrechen();
    _vorbereitung_abbrechen();
    _datei_abschliessen();
    QDialog::done(ergebnis);
}

void ImportDialog::_hilfe_gefaltet_einpassen() {
    if (!hilfe_kasten_ || !hilfe_rolle_ || hilfe_kasten_->isChecked()) return;
    // Only the title line stays in view, in the box's whole frame as the style draws it around
    // that line: a fixed guess cut the frame off below the title, and the next row lay over it.
    // The style's measures are final only once the window is polished for showing, so this
    // runs again when the dialog is shown and resized.
    hilfe_kasten_->layout()->invalidate();
    const int titel = std::max(hilfe_kasten_->sizeHint().height(), hilfe_kasten_->minimumSizeHint().height());
    if (hilfe_rolle_->minimumHeight() == titel && hilfe_rolle_->maximumHeight() == titel) return;
    hilfe_rolle_->setMinimumHeight(titel);
    hilfe_rolle_->setMaximumHeight(titel);
}

void ImportDialog::resizeEvent(QResizeEvent* ereignis) {
    QDialog::resizeEvent(ereignis);
    _hilfe_gefaltet_einpassen();
    // Lower than its full size, or on a screen too low for it, the dialog gives the rows'
    // gaps and a hint its tool tip repeats to the preview.
    const bool niedrig = knapper_schirm_ || height() < 720;
    // Setting the same gap again would still lay the dialog out anew on every resize step.
    if (const int abstand = niedrig ? 6 : 11; layout()->spacing() != abstand) layout()->setSpacing(abstand);
    vorlage_hinweis_->setVisible(!niedrig);
}

std::vector<rundgang::Schritt> ImportDialog::_tour_schritte() {
    QPointer<ImportDialog> selbst(this);
    // Each step looks its widget up when shown, so it lights up what the dialog holds then.
    const auto ziel = [selbst](QWidget* (*holen)(ImportDialog&)) {
        return std::function<QWidget*()>([selbst, holen]() -> QWidget* { return selbst ? holen(*selbst) : nullptr; });
    };
    return {
        {ziel([](ImportDialog& d) -> QWidget* { return d.btn_datei; }), t("Datei auswählen"),
         t("Wählen Sie Ihre Excel- oder CSV-Datei. Die erste Zeile muss die Spaltenüberschriften enthalten "
           "(Artikelnummer und Adresse sind Pflicht)."),
         {}},
        {ziel([](ImportDialog& d) -> QWidget* { return d.btn_vorlage; }), t("Excel-Vorlage erstellen"),
         t("Haben Sie noch keine Datei? Erzeugen Sie hier eine leere Vorlage mit den richtigen Spalten und füllen Sie "
           "sie aus."),
         {}},
        {ziel([](ImportDialog& d) -> QWidget* { return d.tabelle; }), t("Vorschau"),
         t("Zeigt, welche Spalten erkannt wurden und wie die Artikel eingelesen werden – vor dem eigentlichen Import."),
         {}},
        {ziel([](ImportDialog& d) -> QWidget* { return d.btn_import; }), t("Importieren"),
         t("Übernimmt die Artikel in die Liste. Vorhandene lassen sich dabei aktualisieren."), {}},
    };
}

}  // namespace importdialog
