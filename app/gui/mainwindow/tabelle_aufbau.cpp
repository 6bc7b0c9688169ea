// The page stack's three pages: the start page in its scroll area, the article list's table
// (built by the list, its row menus wired here to the window's commands), and the retailer
// table; then the stack in the main splitter.
#include "mainwindow/hauptfenster.h"
#include "mainwindow/offen.h"

#include "vokabular/vokabular.h"

#include "artikelliste/artikelliste.h"
#include "basis/fehler.h"
#include "tabellen/zoomtabelle.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>

void Hauptfenster::_abschnitt_tabelle() {
    tabellen::ZoomTabelle* tabelle = liste_->tabelle_bauen(stapel);
    connect(tabelle, &QWidget::customContextMenuRequested, this, [this](const QPoint& punkt) {
        basis::geschuetzt("Artikelmenü", [&] { offen_->artikelmenue_zeigen(punkt); });
    });
    connect(tabelle->fixieransicht, &QWidget::customContextMenuRequested, this, [this, tabelle](const QPoint& punkt) {
        basis::geschuetzt("Artikelmenü", [&] { offen_->artikelmenue_zeigen(punkt, tabelle->fixieransicht); });
    });

    leer_rolle->setWidget(leer);

    // Page indexes are fixed: the page choice selects them by number.
    stapel->addWidget(leer_rolle);
    stapel->addWidget(tabelle);
    stapel->addWidget(_shopseite_bauen());
    hauptteiler->addWidget(stapel);
}

QTableWidget* Hauptfenster::_shopseite_bauen() {
    const QStringList& spalten = vokabular::SHOP_SPALTEN();
    shoptabelle = new QTableWidget(0, static_cast<int>(spalten.size()), stapel);
    shoptabelle->setObjectName(QStringLiteral("shoptabelle"));
    shoptabelle->setHorizontalHeaderLabels(spalten);
    shoptabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    shoptabelle->setSelectionMode(QAbstractItemView::SingleSelection);
    shoptabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    shoptabelle->setAlternatingRowColors(true);
    shoptabelle->setShowGrid(false);
    shoptabelle->setWordWrap(false);
    shoptabelle->verticalHeader()->hide();
    // Every caption stays readable: sections start as wide as their caption, a caption that
    // a narrowed column cuts ends in "…" and shows whole as tooltip, and the last column
    // takes the rest of the width.
    QHeaderView* kopf = shoptabelle->horizontalHeader();
    kopf->setSectionResizeMode(QHeaderView::Interactive);
    kopf->setStretchLastSection(true);
    for (int i = 0; i < shoptabelle->columnCount(); ++i)
        if (QTableWidgetItem* beschriftung = shoptabelle->horizontalHeaderItem(i))
            beschriftung->setToolTip(beschriftung->text());
    tabellen::kopf_lesbar_halten(kopf);
    // The signals to the retailer commands and the first fill come with the retailer list.
    return shoptabelle;
}
