// The result column (filters, hit table, preview with full-page mode), the footer row with
// the actions on the selected hit and the progress bar.
#include "marktvergleich/marktvergleich_dialog.h"

#include "basis/fehler.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"
#include "symbole/symbole.h"
#include "theme/einrichtung.h"
#include "theme/fluss.h"
#include "theme/tooltip.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace marktvergleich {

using sprache::t;

namespace {

// Column captions of the hit table, translated when a table is built.
constexpr const char* SPALTEN[] = {"Händler", "Preis", "Passt zu", "Bezeichnung", "Begründung"};

}  // namespace

// Builds the right half of the window from top to bottom: result header with the filters, hit
// table, preview with its own header, then the footer row across the full width. It must run after
// _haendlerspalte_bauen, which creates teiler, rechts, the header row and its expand arrow; this
// method only fills and places them. The table starts empty and the four hit actions start
// disabled; _tabelle_fuellen and _aktionen_freigeben bring both to life.
void MarktvergleichDialog::_ergebnisbereich_bauen() {
    auto* rechts_aufbau = new QVBoxLayout(rechts);
    rechts_aufbau->setContentsMargins(8, 0, 0, 0);
    rechts_aufbau->setSpacing(4);

    // Result header row; the expand arrow is already its first item.
    auto* trefferkopf = static_cast<Flussbereich*>(_trefferkopf);
    trefferkopf->addWidget(_beschriftung(t("Gefundene Artikel"), QStringLiteral("feldname")));
    trefferkopf->addStretch();
    trefferkopf->addWidget(_beschriftung(t("Passt ab"), QStringLiteral("feldname")));
    feld_mindest = new QSpinBox();
    feld_mindest->setRange(0, 100);
    // The same 45 at which _tabelle_fuellen switches the fit colour from error to warning; change
    // both together if the colours are to keep matching this default.
    feld_mindest->setValue(45);
    feld_mindest->setSuffix(QStringLiteral(" %"));
    feld_mindest->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    feld_mindest->setMinimumWidth(96);
    feld_mindest->setToolTip(theme::fremdtext_tooltip(t("Nur Treffer ab dieser Passgenauigkeit anzeigen.")));
    trefferkopf->addWidget(feld_mindest);
    feld_ausschluss = new QLineEdit();
    feld_ausschluss->setPlaceholderText(t("Wörter ausschließen …"));
    feld_ausschluss->setClearButtonEnabled(true);
    feld_ausschluss->setFixedWidth(180);
    feld_ausschluss->setToolTip(theme::fremdtext_tooltip(
        t("Kommagetrennt. Treffer, deren Titel eines dieser Wörter enthält, werden ausgeblendet.")));
    trefferkopf->addWidget(feld_ausschluss);
    opt_merch = new QCheckBox(t("Zubehör zeigen"));
    opt_merch->setToolTip(theme::fremdtext_tooltip(
        t("Zeigt auch Gläser, Fan- und Werbeartikel an, die sonst als „vermutlich falsch“ ausgeblendet werden.")));
    theme::beschriftung_sichern({opt_merch});
    trefferkopf->addWidget(opt_merch);
    rechts_aufbau->addWidget(trefferkopf, 0);

    QStringList spalten;
    // The order of SPALTEN is the column order: _tabelle_fuellen writes its cells to the fixed
    // indexes 0 to 4. The captions hold umlauts, hence the explicit UTF-8 conversion before the
    // lookup.
    for (const char* s : SPALTEN) spalten << t(QString::fromUtf8(s));
    tabelle = new QTableWidget(0, static_cast<int>(spalten.size()));
    tabelle->setHorizontalHeaderLabels(spalten);
    // The selection is read through selectedRows(), which reports only rows that are selected in
    // full, so a click has to mark the whole row.
    tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle->setAlternatingRowColors(true);
    tabelle->setShowGrid(false);
    tabelle->verticalHeader()->setVisible(false);
    // Must stay off: a row number is used as an index into the hit list. Sorting by a click on a
    // caption would move rows without moving the hits, and the actions would then act on the wrong
    // one.
    tabelle->setSortingEnabled(false);
    // Until the first hits come, the captions set the widths; the name takes what is left.
    tabelle->resizeColumnsToContents();
    tabelle->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    // Table and preview share the spare height 2 to 3; the header rows have stretch 0 and keep
    // their own height.
    rechts_aufbau->addWidget(tabelle, 2);

    auto* vorschaukopf = new Flussbereich(nullptr, 0, 7);
    vorschaukopf->addWidget(_beschriftung(t("Vorschau"), QStringLiteral("feldname")));
    opt_vorschau = new QCheckBox(t("Beim Anklicken laden"));
    theme::beschriftung_sichern({opt_vorschau});
    // The setting is a text: "1" is on, anything else is off. With nothing stored the default "1"
    // applies, so the preview starts switched on.
    opt_vorschau->setChecked(db.einstellung(QStringLiteral("vergleich_vorschau"), QStringLiteral("1")) ==
                             QLatin1String("1"));
    opt_vorschau->setToolTip(theme::fremdtext_tooltip(
        t("Lädt die Seite des angeklickten Treffers gleich hier. Ausgeschaltet spart es Datenverkehr.")));
    vorschaukopf->addWidget(opt_vorschau);
    vorschaukopf->addStretch();
    btn_vollseite = _knopf(t("Ganze Seite"),
                          t("Blendet alles außer der Webseite aus, damit Sie die Seite in voller Größe ansehen und "
                            "bedienen können. Erneut klicken holt die Bedienelemente zurück."));
    btn_vollseite->setIcon(symbole::symbol(QStringLiteral("vollbild"), QStringLiteral("#8a94a6"), 16));
    btn_vollseite->setIconSize(QSize(16, 16));
    // Checkable, so that one button serves both directions: toggled hands its new state to
    // _vollseite.
    btn_vollseite->setCheckable(true);
    connect(btn_vollseite, &QPushButton::toggled, this,
            basis::geschuetzt_als("marktvergleich.vollseite", [this](bool an) { _vollseite(an); }));
    vorschaukopf->addWidget(btn_vollseite);
    rechts_aufbau->addWidget(vorschaukopf, 0);

    vorschau = new QWebEngineView();
    vorschau->setPage(browser::bedienseite(vorschau, browser::STANDARD));
    // Keeps a strip of the page visible when the window gets low, instead of letting the table
    // squeeze the preview away.
    vorschau->setMinimumHeight(90);
    rechts_aufbau->addWidget(vorschau, 3);

    teiler->addWidget(rechts);
    // Index 0 is the retailer column, added in _haendlerspalte_bauen, and index 1 is the result
    // column added just above. Extra width goes 1 to 4, the same ratio as the starting sizes of
    // 250 and 1000.
    teiler->setStretchFactor(0, 1);
    teiler->setStretchFactor(1, 4);
    teiler->setSizes({250, 1000});
    _wurzel->addWidget(teiler, 1);

    auto* fussbereich = new Flussbereich(this, 0, 8);
    // Kept as a member so that _vollseite can hide the whole row at once, progress bar included.
    _fussbereich = fussbereich;
    btn_oeffnen = _knopf(t("Im Browser ansehen"));
    btn_uebernehmen = _knopf(t("Als Quelle übernehmen"),
                            t("Legt aus dem markierten Treffer einen Artikel mit derselben eigenen Nummer an. Ab "
                              "dann läuft er bei jeder Abfrage mit."));
    btn_uebernehmen->setProperty("rolle", QStringLiteral("haupt"));
    btn_neuer_artikel = _knopf(t("Als neuen Artikel …"),
                              t("Legt aus dem markierten Treffer einen eigenen Artikel an.\nSie vergeben dafür Ihre "
                                "eigene Artikelnummer; Bezeichnung, Adresse,\nMarke und EAN kommen aus dem Treffer."));
    // The tooltip is chosen once, here, so artikel must already be set when this method runs. With
    // an own article the rejection is described as lasting, without one as valid for this search
    // round only.
    btn_ablehnen = _knopf(t("Passt nicht"),
                         artikel ? t("Merkt dauerhaft, dass dieser Treffer für diesen Artikel nicht passt – er wird "
                                     "künftig nicht wieder vorgeschlagen.")
                                 : t("Blendet den gewählten Treffer nur für diese Suchrunde aus. Die Ablehnung wird "
                                     "NICHT dauerhaft gespeichert."));
    for (QPushButton* k : {btn_oeffnen, btn_uebernehmen, btn_neuer_artikel, btn_ablehnen}) {
        // No hit is selected yet; _aktionen_freigeben decides for each selection which of the four
        // may be used.
        k->setEnabled(false);
        fussbereich->addWidget(k);
    }
    theme::beschriftung_sichern({btn_oeffnen, btn_uebernehmen, btn_neuer_artikel, btn_ablehnen});
    balken = new QProgressBar();
    balken->hide();
    // Wide enough for its count text in a footer row that gives it no stretch.
    balken->setMinimumWidth(200);
    balken->setMaximumWidth(320);
    // Qt replaces %v with the current value and %m with the maximum: value 3 of maximum 12 reads
    // "3 von 12 Händlern". A translation has to keep both marks.
    balken->setFormat(t("%v von %m Händlern"));
    fussbereich->addWidget(balken);
    _wurzel->addWidget(fussbereich, 0);
}

// Full-page mode hides the widgets around the preview instead of rebuilding the window, so the
// table and the loaded page keep their state. The preview's header row stays visible in both
// states, because its button is the way back.
void MarktvergleichDialog::_vollseite(bool an) {
    _kopf_scroll->setVisible(!an);
    _haendler_kasten->setVisible(!an);
    // Hidden in both directions: in full-page mode there is no column to expand, and on leaving it
    // the column is shown again, opened, so the arrow would have nothing to do.
    btn_haendler_auf->setVisible(false);
    tabelle->setVisible(!an);
    _fussbereich->setVisible(!an);
    btn_vollseite->setText(an ? t("Ansicht verkleinern") : t("Ganze Seite"));
}

}  // namespace marktvergleich
