// The article table of the main window and the page stack around it: the table with its
// select-all header, the check-box column, the right-click menus of table, header and frozen
// view, the delayed storing of column widths and order, the copy shortcut; then the stack's
// three pages (start page, article table, retailer table) and the stack in the main splitter.
#include "mainwindow/hauptfenster.h"

#include "basis/fehler.h"
#include "mainwindow/tabellenklassen.h"
#include "mainwindow/vokabular.h"
#include "mainwindow/zoomtabelle.h"
#include "sprache/sprache.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QHeaderView>
#include <QKeySequence>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

using sprache::t;

void Hauptfenster::_abschnitt_tabelle() {
    using mainwindow::AuswahlKopf;
    using mainwindow::HakenDelegate;
    const theme::Palette& palette = farben ? *farben : theme::palette(dunkel_);

    tabelle = new mainwindow::ZoomTabelle(0, static_cast<int>(mainwindow::SPALTEN().size()));
    tabelle->auswahl_farben_setzen(palette);
    tabelle->setHorizontalHeaderLabels(mainwindow::SPALTEN());
    tabelle->setSelectionBehavior(QAbstractItemView::SelectItems);
    tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle->setAlternatingRowColors(false);
    tabelle->setShowGrid(true);

    // Installed before every header setting and connection below, which belong to it. The
    // labels live in the model, so they show in the new header too.
    auto* kopf = new AuswahlKopf(
        Qt::Horizontal, tabelle,
        [this] { basis::geschuetzt("Alle Haken umschalten", [this] { _alle_umschalten(); }); },
        [this] {
            Qt::CheckState stand = Qt::Unchecked;
            basis::geschuetzt("Hakenstand lesen", [&] { stand = _haken_gesamtzustand(); });
            return stand;
        },
        palette);
    tabelle->setHorizontalHeader(kopf);

    _haken_delegate = new HakenDelegate(palette, tabelle);
    tabelle->setItemDelegateForColumn(mainwindow::SPALTE_HAKEN, _haken_delegate);

    tabelle->verticalHeader()->hide();
    tabelle->verticalHeader()->setDefaultSectionSize(34);
    tabelle->setSelectionMode(QAbstractItemView::ExtendedSelection);

    kopf->setSectionsClickable(true);
    kopf->setToolTip(t("Auf eine Überschrift klicken wählt die ganze Spalte aus – mit Strg+C lässt sie sich kopieren.\n"
                       "Rechtsklick auf die Überschrift: Spalten ein-/ausblenden oder linke Spalten fixieren.\n"
                       "Rechtsklick auf eine Zeile: bearbeiten, Quelle, Markt, löschen."));
    kopf->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(kopf, &QWidget::customContextMenuRequested, this, [this](const QPoint& punkt) {
        basis::geschuetzt("Spaltenmenü", [&] { spaltenmenue(punkt); });
    });

    // The frozen view's header names the table's logical columns, so the column menu looks
    // the point up in that header.
    QHeaderView* fixkopf = tabelle->fixieransicht->horizontalHeader();
    fixkopf->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(fixkopf, &QWidget::customContextMenuRequested, this, [this, fixkopf](const QPoint& punkt) {
        basis::geschuetzt("Spaltenmenü", [&] { spaltenmenue(punkt, fixkopf); });
    });

    tabelle->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabelle, &QWidget::customContextMenuRequested, this, [this](const QPoint& punkt) {
        basis::geschuetzt("Artikelmenü", [&] { artikelmenue_zeigen(punkt); });
    });
    tabelle->fixieransicht->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabelle->fixieransicht, &QWidget::customContextMenuRequested, this, [this](const QPoint& punkt) {
        basis::geschuetzt("Artikelmenü", [&] { artikelmenue_zeigen(punkt, tabelle->fixieransicht); });
    });

    _spalten_sperre = false;
    _spaltentakt = new QTimer(this);
    _spaltentakt->setSingleShot(true);
    _spaltentakt->setInterval(400);
    connect(_spaltentakt, &QTimer::timeout, this,
            [this] { basis::geschuetzt("Spaltenbreiten sichern", [this] { _breiten_sichern(); }); });

    // A drag resizes many times; the restarted timer stores once, after the last change.
    // Widths set by the program (lock) or by a zoom step are not the user's choice.
    connect(kopf, &QHeaderView::sectionResized, this, [this](int, int, int) {
        if (_spalten_sperre) return;
        if (tabelle->breiten_werden_skaliert()) return;
        _spaltentakt->start();
    });

    kopf->setSectionsMovable(true);
    kopf->setFirstSectionMovable(false);
    connect(kopf, &QHeaderView::sectionMoved, this, [this](int, int, int) {
        basis::geschuetzt("Spaltenreihenfolge sichern", [this] { _reihenfolge_geaendert(); });
    });

    // Window context: the key reaches the table only while its page is shown.
    auto* kopieren = new QShortcut(QKeySequence(QKeySequence::Copy), tabelle);
    connect(kopieren, &QShortcut::activated, this,
            [this] { basis::geschuetzt("Auswahl kopieren", [this] { auswahl_kopieren(); }); });

    // The start page is always as wide as the visible area and scrolls only vertically.
    auto* leer_rolle = new QScrollArea;
    leer_rolle->setWidgetResizable(true);
    leer_rolle->setFrameShape(QFrame::NoFrame);
    leer_rolle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (leer) leer_rolle->setWidget(leer);

    // Page indexes are fixed: the page choice selects them by number.
    stapel->addWidget(leer_rolle);
    stapel->addWidget(tabelle);
    stapel->addWidget(_shopseite_bauen());
    hauptteiler->addWidget(stapel);
}

QTableWidget* Hauptfenster::_shopseite_bauen() {
    const QStringList& spalten = SHOP_SPALTEN();
    shoptabelle = new QTableWidget(0, static_cast<int>(spalten.size()));
    shoptabelle->setHorizontalHeaderLabels(spalten);
    shoptabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    shoptabelle->setSelectionMode(QAbstractItemView::SingleSelection);
    shoptabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    shoptabelle->setAlternatingRowColors(true);
    shoptabelle->setShowGrid(false);
    shoptabelle->setWordWrap(false);
    shoptabelle->verticalHeader()->hide();
    // The signals to the retailer commands and the first fill come with the retailer list.
    return shoptabelle;
}
