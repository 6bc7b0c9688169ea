#pragma once
// The main list with the details shown answers where an article is cheaper without
// scrolling: the lowest price and its retailer lie within the list's view on screen `schirm`
// of the test's two (1024×600, 1366×768), however long the retailers' domains; an area shown
// keeps its first word whole. The list's columns are those of the process's language, so each
// language runs in a test process of its own. `vom_haendlerreiter`: the program starts on the
// retailer page, as the last session left it, so the list is filled behind it and shown later.
#include "db/datenbank.h"
#include "mainwindow/hauptfenster.h"
#include "mainwindow/rahmen.h"
#include "tabellen/tabellenklassen.h"
#include "tabellen/zoomtabelle.h"
#include "vokabular/vokabular.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace testbib {

// The main window at its default size and place on `bildschirm`, as it starts there; true once
// it is exposed.
[[nodiscard]] inline bool mit_vorgabe_zeigen(Hauptfenster& fenster, QScreen* bildschirm) {
    const QRect flaeche = bildschirm->availableGeometry();
    fenster.setScreen(bildschirm);
    fenster.resize(mainwindow::_vorgabegroesse(flaeche));
    fenster.move(mainwindow::_mittig(fenster.frameGeometry(), flaeche));
    fenster.show();
    return QTest::qWaitForWindowExposed(&fenster);
}

inline void guenstigster_im_blick(int schirm, bool vom_haendlerreiter = false, bool nach_nutzerbreite = false) {
    const auto s = [](const char* text) { return QString::fromUtf8(text); };
    QScreen* bildschirm = QGuiApplication::screens().value(schirm);
    QVERIFY(bildschirm);
    const QStringList bereiche{s("Tiefkühlung"), s("Obst & Gemüse"), s("Molkereiprodukte"), s("Öle & Fette")};
    const QStringList haendler{s("fachhandel-fuer-gastronomie-und-grossverbraucher-nord.de"),
                               s("fachhandel-fuer-gastronomie-und-grossverbraucher-sued.de"),
                               s("grosshandel-gastronomie-und-hotellerie-nordwest-online.de"), s("kochhandel.de")};
    {
        db::Datenbank d;
        d.einstellung_setzen(s("details_sichtbar"), s("1"));
        if (vom_haendlerreiter) d.einstellung_setzen(s("reiter"), s("shops"));
        for (int i = 0; i < 40; ++i)
            for (int q = 0; q < 2; ++q) {
                db::Datenbank::NeuerArtikel neu;
                neu.eigene_nummer = s("A-%1").arg(10000 + i);
                neu.bezeichnung = s("Pommes frites 9 mm, tiefgekühlt, 2,5 kg, Sorte %1").arg(i);
                neu.bereich = bereiche.at(i % bereiche.size());
                neu.url = s("https://www.%1/p/%2").arg(haendler.at((i + q) % haendler.size())).arg(i);
                neu.eigener_preis = 14.99;
                d.artikel_anlegen(neu);
            }
        d.con.ausfuehren(u"UPDATE artikel SET letzter_status = 'ok', letzter_preis = 3.99 + id % 7");
        d.con.commit();
        d.schliessen();
    }
    Hauptfenster fenster(true);
    QVERIFY(mit_vorgabe_zeigen(fenster, bildschirm));
    if (vom_haendlerreiter) {
        auto* reiter = fenster.findChild<QPushButton*>(s("reiter_artikel"));
        QVERIFY(reiter && !reiter->isChecked());
        reiter->click();
    }
    auto* detail = fenster.findChild<QWidget*>(s("detailspalte"));
    QVERIFY(detail && detail->isVisible());
    auto* tabelle = fenster.findChild<tabellen::ZoomTabelle*>(s("tabelle"));
    QVERIFY(tabelle && tabelle->rowCount() >= 40);
    QHeaderView* kopf = tabelle->horizontalHeader();
    const auto im_blick = [&](int spalte) {
        const int links = kopf->sectionViewportPosition(spalte);
        return !tabelle->isColumnHidden(spalte) && links >= 0 &&
               links + kopf->sectionSize(spalte) <= tabelle->viewport()->width();
    };
    for (const int spalte : {vokabular::GRUPPE_BESTER_PREIS(), vokabular::GRUPPE_SHOP()})
        QTRY_VERIFY2(im_blick(spalte), qPrintable(s("column %1 at %2, %3 px wide, in a view of %4")
                                                     .arg(spalte)
                                                     .arg(kopf->sectionViewportPosition(spalte))
                                                     .arg(kopf->sectionSize(spalte))
                                                     .arg(tabelle->viewport()->width())));
    // The retailer keeps its readable floor, the designation its first words.
    QVERIFY(kopf->sectionSize(vokabular::GRUPPE_SHOP()) >= tabellen::haendlerspalte_mindestbreite(tabelle->fontMetrics()));
    QVERIFY(kopf->sectionSize(vokabular::GRUPPE_BEZEICHNUNG()) >= 190);
    const int bereich = vokabular::GRUPPE_BEREICH();
    if (!tabelle->isColumnHidden(bereich))
        QVERIFY2(kopf->sectionSize(bereich) >= tabelle->fontMetrics().horizontalAdvance(s("Molkereiprodukte")) + 2 * 8,
                 qPrintable(s("area %1 px").arg(kopf->sectionSize(bereich))));
    // Without the details the columns that gave way come back, also after the user set a width
    // (the free width then is no longer handed out).
    if (nach_nutzerbreite) {
        const int bezeichnung = vokabular::GRUPPE_BEZEICHNUNG();
        kopf->resizeSection(bezeichnung, kopf->sectionSize(bezeichnung) + 10);
    }
    fenster.findChild<QPushButton*>(s("btn_details"))->click();
    QTRY_VERIFY(!tabelle->isColumnHidden(bereich) && !tabelle->isColumnHidden(vokabular::GRUPPE_NUMMER()));
}

}  // namespace testbib
