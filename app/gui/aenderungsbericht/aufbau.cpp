// The change report window's frame: heading, hint, filter bar, the cards and their reflow, the
// change table and the buttons; the filter lists, filled once.
#include "aenderungsbericht/aenderungsbericht_dialog.h"

#include "auswertungsteile/auswertungsteile.h"
#include "basis/fehler.h"
#include "sprache/sprache.h"
#include "tabellen/tabellenklassen.h"
#include "theme/einrichtung.h"
#include "theme/fluss.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

using sprache::t;

namespace aenderungsbericht {

using auswertungsteile::beschriftung;

AenderungsberichtDialog::AenderungsberichtDialog(db::Datenbank& datenbank, std::optional<bool> dunkel,
                                                 QWidget* parent, Shopoeffner oeffner)
    : QDialog(parent), db(datenbank), shop_oeffnen(std::move(oeffner)) {
    farben = theme::palette(dunkel.value_or(theme::ist_dunkel()));
    setWindowTitle(t("Preisänderungen"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(1180, 700);
    _bauen();
    _filter_fuellen();
    _aktualisieren();
}

void AenderungsberichtDialog::farben_setzen(const theme::Palette& neue) {
    farben = neue;
    if (modell) modell->farben_geaendert();
    if (!karten.isEmpty()) _karten_fuellen();
}

void AenderungsberichtDialog::_bauen() {
    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(18, 16, 18, 18);
    aussen->addWidget(beschriftung(t("Preisänderungen"), "gross", this));
    auto* hinweis = beschriftung(t("Zeigt belegbare Änderungen zwischen zwei erfolgreichen Abfragen. Filter und Ansicht "
                                   "verändern keine Artikeldaten. Eine Zeile doppelt anklicken, um den Preis direkt beim "
                                   "Händler zu prüfen."),
                                 "hinweis", this);
    hinweis->setWordWrap(true);
    aussen->addWidget(hinweis);

    const auto [leiste, zeile] = auswertungsteile::filterleiste(this);
    zeitraum = _filter(zeile, t("Zeitraum"));
    zeitraum->setObjectName(QStringLiteral("zeitraum"));
    bereich = _filter(zeile, t("Bereich"));
    bereich->setObjectName(QStringLiteral("bereich"));
    haendler = _filter(zeile, t("Händler"));
    haendler->setObjectName(QStringLiteral("haendler"));
    profil = _filter(zeile, t("Profil"));
    profil->setObjectName(QStringLiteral("profil"));
    aussen->addWidget(leiste);

    kennzahlenraster = new QGridLayout();
    kennzahlenraster->setHorizontalSpacing(10);
    kennzahlenraster->setVerticalSpacing(10);
    const QStringList beschriftungen = {t("Preisänderungen"), t("Teurer geworden"), t("Günstiger geworden"),
                                        t("Größte Änderung")};
    for (qsizetype i = 0; i < KARTEN.size(); ++i) {
        auto [rahmen, wert] = _karte(beschriftungen[i]);
        rahmen->setObjectName(QStringLiteral("karte_") + KARTEN[i]);
        wert->setObjectName(QStringLiteral("kennzahl_") + KARTEN[i]);
        karten.insert(KARTEN[i], wert);
        kartenrahmen.append(rahmen);
        kennzahlenraster->addWidget(rahmen, 0, static_cast<int>(i));
    }
    aussen->addLayout(kennzahlenraster);

    modell = new Ereignismodell(_daten, farben, this);
    tabelle = auswertungsteile::leseansicht(modell, 0, this);
    tabelle->setObjectName(QStringLiteral("tabelle"));
    tabelle->setSelectionMode(QAbstractItemView::SingleSelection);
    tabelle->setWordWrap(false);
    // A long retailer's domain would push the prices beside it out of view: the retailer keeps
    // about eighteen characters, cut as every retailer's name is, its whole name in the tool tip.
    tabelle->setItemDelegateForColumn(4, new tabellen::HaendlerDelegate(tabelle));
    // Titles of two words break into two lines: the number's and the change's columns are as
    // wide as their cells or the title's longer half.
    tabellen::umbruchkopf_einsetzen(tabelle)->setSectionResizeMode(QHeaderView::ResizeToContents);
    const QFontMetrics masse = tabelle->fontMetrics();
    const int rand = tabellen::zellrand(tabelle);
    bezeichnung_boden = tabellen::textbreite(masse, 16) + rand;
    // The name takes the rest of the width, as a stretched column would. Where the room is short,
    // the area and then the retailer are cut, to about ten and twelve characters, before the name
    // falls below its floor: the change in percent and the priority, what the table is about,
    // stay in view beside them.
    tabellen::dehnspalte_mit_boden(tabelle, 2, bezeichnung_boden, {},
                                   {{3, tabellen::textbreite(masse, 10) + rand},
                                    {4, tabellen::haendlerspalte_mindestbreite(masse),
                                     tabellen::haendlerspalte_mindestbreite(masse) * 3 / 2}});
    connect(tabelle->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            basis::geschuetzt_ohne_argumente("AenderungsberichtDialog._auswahl_geaendert",
                                             [this] { _auswahl_geaendert(); }));
    connect(tabelle->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            basis::geschuetzt_ohne_argumente("AenderungsberichtDialog._auswahl_geaendert",
                                             [this] { _auswahl_geaendert(); }));
    connect(tabelle, &QAbstractItemView::doubleClicked, this,
            basis::geschuetzt_als("AenderungsberichtDialog._haendler_oeffnen",
                                  [this](const QModelIndex& index) { _haendler_oeffnen(index.row()); }));
    aussen->addWidget(tabelle, 1);

    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Close, this);
    knoepfe->setObjectName(QStringLiteral("knoepfe"));
    knoepfe->button(QDialogButtonBox::Close)->setText(t("Schließen"));
    btn_oeffnen = knoepfe->addButton(t("Beim Händler öffnen"), QDialogButtonBox::ActionRole);
    btn_oeffnen->setObjectName(QStringLiteral("btn_oeffnen"));
    btn_oeffnen->setEnabled(false);
    btn_oeffnen->setToolTip(t("Öffnet die konkrete Produktseite im zugehörigen Browserprofil."));
    // The button's checked flag is no row: the current row is opened.
    connect(btn_oeffnen, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("AenderungsberichtDialog._haendler_oeffnen", [this] { _haendler_oeffnen(); }));
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    aussen->addWidget(knoepfe);

    _karten_spalten = 0;
    _karten_anordnen();
}

QComboBox* AenderungsberichtDialog::_filter(Flussbereich* zeile, const QString& name) {
    QComboBox* liste = auswertungsteile::filterfeld(zeile, name);
    connect(liste, &QComboBox::currentIndexChanged, this,
            basis::geschuetzt_ohne_argumente("AenderungsberichtDialog._aktualisieren", [this] { _aktualisieren(); }));
    return liste;
}

std::pair<QFrame*, QLabel*> AenderungsberichtDialog::_karte(const QString& text) {
    return auswertungsteile::karte(text, 14);
}

int spalten_fuer(int dialogbreite) {
    const int nutzbar = std::max(1, dialogbreite - 36);
    if (nutzbar >= 850) return 4;
    if (nutzbar >= 520) return 2;
    return 1;
}

void AenderungsberichtDialog::_karten_anordnen() {
    if (!kennzahlenraster) return;
    const int spalten = spalten_fuer(width());
    // Dragging the window's edge changes the count only now and then: the grid is rebuilt then.
    if (spalten == _karten_spalten) return;
    _karten_spalten = spalten;
    auswertungsteile::karten_legen(kennzahlenraster, kartenrahmen, spalten, 4);
}

void AenderungsberichtDialog::resizeEvent(QResizeEvent* ereignis) {
    QDialog::resizeEvent(ereignis);
    _karten_anordnen();
}

void AenderungsberichtDialog::_filter_fuellen() {
    // Filling would set off a read per list whose first entry arrives; the constructor's own
    // refresh reads once.
    const QSignalBlocker z(zeitraum), b(bereich), h(haendler), p(profil);
    auswertungsteile::zeitraeume_fuellen(zeitraum);
    auswertungsteile::filter_fuellen(db, bereich, haendler, profil);
    theme::klappliste_einrichten({zeitraum, bereich, haendler, profil});
}

}  // namespace aenderungsbericht
