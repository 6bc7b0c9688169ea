/*
 * Builds the widgets that evaluation views are put together from: labels, cards, framed groups,
 * read-only tables and a filter bar. Looks are not set here but left to the style sheet, through
 * the property "rolle". For filters the order is filterleiste, then filterfeld on its `zeile`,
 * then one of the filling functions on the combo boxes. Pieces made without a parent belong to the
 * caller until a layout or parent takes them.
 */
#include "auswertungsteile/auswertungsteile.h"

#include "db/datenbank.h"
#include "sprache/sprache.h"
#include "theme/fluss.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

using sprache::t;

namespace auswertungsteile {

QLabel* beschriftung(const QString& text, const char* rolle, QWidget* eltern) {
    auto* label = new QLabel(text, eltern);
    // By default a QLabel guesses the format, and a text that looks like HTML would be rendered as
    // such.
    label->setTextFormat(Qt::PlainText);
    label->setProperty("rolle", QString::fromLatin1(rolle));
    return label;
}

// Returns the frame to place and the label to write the value into; until then it shows a dash.
// The frame owns both labels.
std::pair<QFrame*, QLabel*> karte(const QString& text, int seitenrand) {
    auto* rahmen = new QFrame();
    rahmen->setProperty("rolle", QStringLiteral("karte"));
    auto* layout = new QVBoxLayout(rahmen);
    layout->setContentsMargins(seitenrand, 10, seitenrand, 10);
    auto* wert = beschriftung(QStringLiteral("\u2014"), "gross", rahmen);
    auto* unter = beschriftung(text, "hinweis", rahmen);
    unter->setWordWrap(true);
    layout->addWidget(wert);
    layout->addWidget(unter);
    return {rahmen, wert};
}

QFrame* gruppe(const QString& titel, QWidget* inhalt) {
    auto* rahmen = new QFrame();
    rahmen->setProperty("rolle", QStringLiteral("karte"));
    auto* layout = new QVBoxLayout(rahmen);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(beschriftung(titel, "feldname", rahmen));
    // The stretch gives spare height to the content and keeps the title at its own height. The
    // layout also makes the frame the parent of `inhalt`.
    layout->addWidget(inhalt, 1);
    return rahmen;
}

namespace {

void lesend_einrichten(QTableView* tabelle, int mindesthoehe) {
    tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelle->setAlternatingRowColors(true);
    tabelle->verticalHeader()->setVisible(false);
    // Columns follow their contents and cannot be dragged by the user; the last one takes the
    // width left over.
    tabelle->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tabelle->horizontalHeader()->setStretchLastSection(true);
    tabelle->setMinimumHeight(mindesthoehe);
}

}  // namespace

QTableWidget* lesetabelle(const QStringList& spalten, int mindesthoehe) {
    auto* tabelle = new QTableWidget(0, static_cast<int>(spalten.size()));
    tabelle->setHorizontalHeaderLabels(spalten);
    lesend_einrichten(tabelle, mindesthoehe);
    return tabelle;
}

QTableView* leseansicht(QAbstractItemModel* modell, int mindesthoehe, QWidget* eltern) {
    auto* tabelle = new QTableView(eltern);
    // The style sheet dresses it as the read-only tables of item widgets.
    tabelle->setProperty("rolle", QStringLiteral("lesetabelle"));
    // A view does not own its model, so the model's owner must keep it alive as long as rows are
    // to show.
    tabelle->setModel(modell);
    lesend_einrichten(tabelle, mindesthoehe);
    // Rows of one height: the view need not measure each of thousands of rows.
    tabelle->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    return tabelle;
}

Filterleiste filterleiste(QWidget* eltern) {
    Filterleiste leiste;
    leiste.rahmen = new QFrame(eltern);
    leiste.rahmen->setProperty("rolle", QStringLiteral("filterleiste"));
    auto* layout = new QVBoxLayout(leiste.rahmen);
    layout->setContentsMargins(12, 8, 12, 8);
    leiste.zeile = new Flussbereich(leiste.rahmen, 0, 10);
    layout->addWidget(leiste.zeile);
    return leiste;
}

QComboBox* filterfeld(Flussbereich* zeile, const QString& name, int abstand) {
    auto* feld = new QWidget(zeile);
    feld->setMinimumWidth(145);
    auto* layout = new QVBoxLayout(feld);
    layout->setContentsMargins(0, 0, 0, 0);
    // A negative value keeps the style's own spacing; 0 sets the name directly on the box.
    if (abstand >= 0) layout->setSpacing(abstand);
    layout->addWidget(beschriftung(name, "feldname", feld));
    auto* liste = new QComboBox(feld);
    layout->addWidget(liste);
    zeile->addWidget(feld);
    return liste;
}

// The data of each entry is its number of days, with 0 for the whole history. Expects an empty
// box, as index 1 is meant to be the 30 days. Filling and choosing emit currentIndexChanged, so a
// handler connected beforehand runs during the setup.
void zeitraeume_fuellen(QComboBox* zeitraum) {
    zeitraum->addItem(t("7 Tage"), 7);
    zeitraum->addItem(t("30 Tage"), 30);
    zeitraum->addItem(t("90 Tage"), 90);
    zeitraum->addItem(t("12 Monate"), 365);
    zeitraum->addItem(t("Gesamter Verlauf"), 0);
    zeitraum->setCurrentIndex(1);
}

// Readers should go by an entry's data, not its text: the first text is translated, and its data
// is an empty string that stands for no restriction. Entries are appended, so a second call on the
// same boxes doubles them.
void filter_fuellen(db::Datenbank& db, QComboBox* bereich, QComboBox* shop, QComboBox* profil) {
    bereich->addItem(t("Alle Bereiche"), QString());
    for (const QString& name : db.alle_bereiche()) bereich->addItem(name, name);
    shop->addItem(t("Alle Händler"), QString());
    for (const auto& [domain, anzahl] : db.alle_domains()) shop->addItem(domain, domain);
    profil->addItem(t("Alle Profile"), QString());
    for (const QString& name : db.profilnamen()) profil->addItem(name, name);
}

// Deals the cards out row by row: with 3 columns, card 4 goes to row 1, column 1. `spalten` must
// be at least 1. Deleting the taken items frees only the layout's entries; the cards themselves
// live on and are placed again.
void karten_legen(QGridLayout* raster, const QList<QFrame*>& karten, int spalten, int hoechstens) {
    while (QLayoutItem* eintrag = raster->takeAt(0)) delete eintrag;
    for (qsizetype i = 0; i < karten.size(); ++i)
        raster->addWidget(karten[i], static_cast<int>(i) / spalten, static_cast<int>(i) % spalten);
    // Going from 4 columns to 2, columns 2 and 3 must lose their stretch, or they would still
    // claim width while empty. `hoechstens` therefore has to cover the widest arrangement used.
    for (int s = 0; s < hoechstens; ++s) raster->setColumnStretch(s, s < spalten ? 1 : 0);
}

}  // namespace auswertungsteile
