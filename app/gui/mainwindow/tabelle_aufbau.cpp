// The page stack's three pages: the start page in its scroll area, the article list's table
// (built by the list, its row menus wired here to the window's commands), and the retailer
// table; then the stack in the main splitter.
#include "mainwindow/hauptfenster.h"

#include "vokabular/vokabular.h"

#include "artikelliste/artikelliste.h"
#include "basis/fehler.h"
#include "db/datenbank.h"
#include "haendlerseite/haendlerseite.h"
#include "markt_onboarding/markt_onboarding.h"
#include "shopbefehle/shopbefehle.h"
#include "befehlsmenues/befehlsmenues.h"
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
        basis::geschuetzt("Artikelmenü", [&] { befehlsmenues_->artikelmenue_zeigen(punkt); });
    });
    connect(tabelle->fixieransicht, &QWidget::customContextMenuRequested, this, [this, tabelle](const QPoint& punkt) {
        basis::geschuetzt("Artikelmenü", [&] { befehlsmenues_->artikelmenue_zeigen(punkt, tabelle->fixieransicht); });
    });

    leer_rolle->setWidget(leer);

    // Page indexes are fixed: the page choice selects them by number.
    stapel->addWidget(leer_rolle);
    stapel->addWidget(tabelle);
    stapel->addWidget(_shopseite_bauen());
    hauptteiler->addWidget(stapel);
}

QTableWidget* Hauptfenster::_shopseite_bauen() {
    haendlerseite::Haendlerseite::Anbindung a;
    a.eltern = this;
    a.farben = [this]() -> const theme::Palette& { return farben(); };
    a.dunkel = [this] { return dunkel_; };
    a.meldung = [this](const QString& text) { _melden(text); };
    a.reiter = [this] { return _reiter; };
    a.band_gebaut = [this] { return !baender.isEmpty(); };
    a.band_zustand = [this] { band_zustand(); };
    a.schrittknopf = [this] { return knopf("btn_shopschritt"); };
    a.shop_oeffnet = [this] { return shopbefehle_ && shopbefehle_->shop_oeffnet(); };
    a.shop_oeffnen = [this] {
        if (shopbefehle_) shopbefehle_->shop_oeffnen();
    };
    a.vorlagen_verwalten = [this](const QString& domain) { shopbefehle_->vorlagen_verwalten(domain); };
    a.filterlisten_fuellen = [this] { liste_->_filterlisten_fuellen(); };
    a.tabelle_laden = [this] { tabelle_laden(); };
    a.onboarding_oeffnen = [this](const QString& land) { return markt_onboarding::oeffnen(this, *db, land, dunkel_); };
    haendlerseite_ = new haendlerseite::Haendlerseite(*db, std::move(a), stapel, this);
    shoptabelle = haendlerseite_->tabelle();
    return shoptabelle;
}

void Hauptfenster::shopliste_laden() {
    if (haendlerseite_) haendlerseite_->shopliste_laden();
}
