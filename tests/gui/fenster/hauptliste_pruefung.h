#pragma once
// The main list with the details shown answers where an article is cheaper without
// scrolling: the lowest price and its retailer lie within the list's view on screen `schirm`
// of the test's two (1024×600, 1366×768), however long the retailers' domains; an area shown
// keeps its first word whole. The list's columns are those of the process's language, so each
// language runs in a test process of its own. `vom_haendlerreiter`: the program starts on the
// retailer page, as the last session left it, so the list is filled behind it and shown later.
#include "agb/agb.h"
#include "bib/agb_zustimmen.h"
#include "db/datenbank.h"
#include "detailbereich/detailbereich.h"
#include "mainwindow/hauptfenster.h"
#include "start/start.h"
#include "mainwindow/rahmen.h"
#include "tabellen/tabellenklassen.h"
#include "tabellen/zoomtabelle.h"
#include "vokabular/vokabular.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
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

// The store of the list tests: 40 own articles of two sources each on retailers with long
// domains, prices with their marks (promotion, tier) and both price bases, as a user's list
// shows them.
inline void liste_anlegen(bool vom_haendlerreiter) {
    const auto s = [](const char* text) { return QString::fromUtf8(text); };
    const QStringList bereiche{s("Tiefkühlung"), s("Obst & Gemüse"), s("Molkereiprodukte"), s("Öle & Fette")};
    const QStringList haendler{s("fachhandel-fuer-gastronomie-und-grossverbraucher-nord.de"),
                               s("fachhandel-fuer-gastronomie-und-grossverbraucher-sued.de"),
                               s("grosshandel-gastronomie-und-hotellerie-nordwest-online.de"), s("kochhandel.de")};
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
            neu.vk_preisbasis = i % 3 == 0 ? s("netto") : s("brutto");
            neu.quell_preisbasis = i % 4 == 1 ? s("netto") : s("auto");
            d.artikel_anlegen(neu);
        }
    d.con.ausfuehren(u"UPDATE artikel SET letzter_status = 'ok', letzter_preis = 3.99 + id % 7, "
                     u"letzte_aktion = (id % 3 = 0), letzte_staffel = (id % 5 = 0)");
    d.con.commit();
    d.schliessen();
}

inline void guenstigster_im_blick(int schirm, bool vom_haendlerreiter = false, bool nach_nutzerbreite = false) {
    const auto s = [](const char* text) { return QString::fromUtf8(text); };
    QScreen* bildschirm = QGuiApplication::screens().value(schirm);
    QVERIFY(bildschirm);
    liste_anlegen(vom_haendlerreiter);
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

// Agrees to the terms dialog as a user does once it shows: read to the end, ticked, agreed.
class AgbZustimmer : public QObject {
public:
    AgbZustimmer() {
        connect(&takt_, &QTimer::timeout, this, [this] { pruefen(); });
        takt_.start(10);
    }
    int gesehen = 0;

private:
    void pruefen() {
        auto* dialog = qobject_cast<agb::AGBDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        if (dialog != aktuell_) {
            aktuell_ = dialog;
            ++gesehen;
        }
        testbib::agb_zustimmen(*dialog);
    }
    QTimer takt_;
    QPointer<agb::AGBDialog> aktuell_;
};

// How the main list lies: the detail column's width, and each column's width (0 where hidden).
inline QString listenstand(Hauptfenster& fenster) {
    const auto* detail = fenster.findChild<QWidget*>(QStringLiteral("detailspalte"));
    const auto* tabelle = fenster.findChild<tabellen::ZoomTabelle*>(QStringLiteral("tabelle"));
    if (!detail || !tabelle) return QStringLiteral("no list");
    QStringList spalten;
    for (int i = 0; i < tabelle->columnCount(); ++i)
        spalten << QString::number(tabelle->isColumnHidden(i) ? 0 : tabelle->columnWidth(i));
    return QStringLiteral("detail %1, columns %2").arg(detail->width()).arg(spalten.join(u' '));
}

// The main window as a later start shows it, settled: the cheapest offer in view once the
// delayed fits ran, and the rounds of zero timers they start through.
inline void gesetzt_zeigen(Hauptfenster& fenster, QScreen* bildschirm) {
    QVERIFY(mit_vorgabe_zeigen(fenster, bildschirm));
    auto* tabelle = fenster.findChild<tabellen::ZoomTabelle*>(QStringLiteral("tabelle"));
    QVERIFY(tabelle);
    const int shop = vokabular::GRUPPE_SHOP();
    QTRY_VERIFY(!tabelle->isColumnHidden(shop) &&
                tabelle->horizontalHeader()->sectionViewportPosition(shop) + tabelle->columnWidth(shop) <=
                    tabelle->viewport()->width());
    for (int runde = 0; runde < 5; ++runde) QCoreApplication::processEvents();
}

// A first start shows the terms dialog before the window, with nothing stored of the window
// (no splitter, no place); the list then lies as at a later start on the same screen, whose
// start showed no dialog: the detail column as wide, the same columns shown, each as wide.
inline void erster_start_wie_spaeter(int schirm) {
    QScreen* bildschirm = QGuiApplication::screens().value(schirm);
    QVERIFY(bildschirm);
    liste_anlegen(false);
    QString spaeter;
    {
        Hauptfenster fenster(true);
        agb::zustimmung_speichern(*fenster.db, agb::aktuelle(*fenster.db));
        gesetzt_zeigen(fenster, bildschirm);
        spaeter = listenstand(fenster);
    }
    {
        // Only the agreement and the window's own state go.
        db::Datenbank d;
        d.con.ausfuehren(u"DELETE FROM einstellungen WHERE schluessel LIKE 'agb_zugestimmt%' "
                         u"OR schluessel IN ('teiler_stand', 'fenster_geometrie')");
        d.con.commit();
        d.schliessen();
    }
    Hauptfenster fenster(true);
    fenster.setScreen(bildschirm);
    {
        AgbZustimmer zustimmer;
        QVERIFY(start::_agb_zustimmung(fenster));
        QCOMPARE(zustimmer.gesehen, 1);
    }
    QVERIFY(mit_vorgabe_zeigen(fenster, bildschirm));
    QTRY_COMPARE(listenstand(fenster), spaeter);
    // Nothing remembered: the column's default share, its least width on these screens.
    const auto* detail = fenster.findChild<QWidget*>(QStringLiteral("detailspalte"));
    QVERIFY(detail);
    QCOMPARE(detail->width(), detailbereich::Detailbereich::mindestbreite_fuer(bildschirm->availableGeometry().width()));
}

}  // namespace testbib
