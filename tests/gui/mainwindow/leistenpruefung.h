#pragma once
// Checks of the main window's filter bar and status row that the German and the English window
// tests share: the window's texts are fixed at the first window of a process, so each language
// runs in a test program of its own.

#include "artikelliste/zaehler.h"
#include "artikelliste/zaehlerzeile.h"
#include "bib/sichtbar.h"
#include "db/datenbank.h"
#include "mainwindow/hauptfenster.h"
#include "theme/einrichtung.h"
#include "theme/fluss.h"
#include "theme/kurzwahl.h"
#include "theme/statuszeile.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <set>

namespace leistenpruefung {

inline const QString LANGER_HAENDLER = QStringLiteral("gastro-einkaufsgemeinschaft-grosshandel-nord.de");

template <typename T>
T* teil(const QObject& wurzel, const char* name) {
    return wurzel.findChild<T*>(QString::fromLatin1(name));
}

// Sources of two retailers, one with a long address, and one source with a problem, so that
// "Nur mit Problemen" shows a row and the counter reads "1 von ...".
inline void laden_anlegen() {
    db::Datenbank datenbank;
    for (int i = 0; i < 6; ++i) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = QStringLiteral("A-100%1").arg(i);
        neu.bezeichnung = QStringLiteral("Pommes frites 9 mm 2,5 kg");
        neu.bereich = QStringLiteral("Tiefkühlung");
        neu.url = i % 2 ? QStringLiteral("https://www.%1/p/%2").arg(LANGER_HAENDLER).arg(i)
                        : QStringLiteral("http://127.0.0.1:8081/p/%1").arg(i);
        datenbank.artikel_anlegen(neu);
    }
    datenbank.con.ausfuehren(u"UPDATE artikel SET letzter_status = 'Zeitüberschreitung beim Laden' WHERE id = 1");
    datenbank.con.commit();
}

// A retailer's store: 1,205 articles with 3,200 sources at retailers of long names, 667 of the
// articles changed, so the counter of a filtered list is long ("257 von 1.205 Artikeln · ...").
inline void grossen_laden_anlegen() {
    db::Datenbank datenbank;
    const QStringList haendler{LANGER_HAENDLER, QStringLiteral("kuechenprofi-grosshandel-rheinland.de"),
                               QStringLiteral("metro.de"), QStringLiteral("transgourmet.de")};
    int quellen = 0;
    for (int i = 0; i < 1205; ++i)
        for (int j = 0; j < (i < 790 ? 3 : 2); ++j, ++quellen)
            datenbank.con.ausfuehren(
                u"INSERT INTO artikel (eigene_nummer, nummer_schluessel, bezeichnung, url, geaendert, sortierung) "
                u"VALUES (?, ?, ?, ?, ?, ?)",
                {QStringLiteral("A-%1").arg(10000 + i), QStringLiteral("a-%1").arg(10000 + i),
                 QStringLiteral("Pommes frites 9 mm 2,5 kg, Sorte %1").arg(i),
                 QStringLiteral("https://www.%1/p/%2-%3").arg(haendler.at((i + j) % haendler.size())).arg(i).arg(j),
                 qint64(i < 667 ? 1 : 0), qint64(quellen)});
    datenbank.con.commit();
}

// The two screens as test rows: the window's size on them (room left for a frame and a panel),
// the screen's width and the least number of rows the filter bar takes there.
inline void bildschirme() {
    QTest::addColumn<QSize>("groesse");
    QTest::addColumn<int>("bildschirm");
    QTest::addColumn<int>("reihen");
    QTest::newRow("1024x600") << QSize(1000, 570) << 1024 << 2;
    QTest::newRow("1366x768") << QSize(1340, 720) << 1366 << 1;
}

// Shows the window at `groesse`; false when it never got on screen.
inline bool zeigen(Hauptfenster& fenster, QSize groesse) {
    fenster.resize(groesse);
    fenster.show();
    return QTest::qWaitForWindowExposed(&fenster);
}

inline Flussbereich* suchzeile(const Hauptfenster& fenster) {
    return qobject_cast<Flussbereich*>(teil<QWidget>(fenster, "suche")->parentWidget());
}

inline void setzen_lassen() {
    // The flow area takes a new height over a few posted layout requests.
    for (int i = 0; i < 6; ++i) QApplication::processEvents();
}

// The rows the flow area lays its shown controls out in.
inline int reihen(const Flussbereich* zeile) {
    std::set<int> mitten;
    for (int i = 0; i < zeile->zeile->count(); ++i)
        if (const QWidget* w = zeile->zeile->itemAt(i)->widget(); w && !w->isHidden()) mitten.insert(w->geometry().top());
    // Controls of one row differ in height and stand centred: rows lie a control's height apart.
    int zahl = 0;
    int letzte = -1000;
    for (int oben : mitten) {
        if (oben - letzte > 12) ++zahl;
        letzte = oben;
    }
    return zahl;
}

// Every shown control of the row lies whole inside the area and the window, and none overlaps
// another.
inline void geordnet_pruefen(const Hauptfenster& fenster, const Flussbereich* zeile) {
    QList<const QWidget*> teile;
    for (int i = 0; i < zeile->zeile->count(); ++i)
        if (const QWidget* w = zeile->zeile->itemAt(i)->widget(); w && !w->isHidden()) teile << w;
    for (const QWidget* w : teile) {
        QVERIFY2(zeile->rect().contains(w->geometry()),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 outside the bar of %6x%7")
                                .arg(w->objectName())
                                .arg(w->x())
                                .arg(w->y())
                                .arg(w->width())
                                .arg(w->height())
                                .arg(zeile->width())
                                .arg(zeile->height())));
        const QRect im_fenster(w->mapTo(&fenster, QPoint(0, 0)), w->size());
        QVERIFY2(fenster.rect().contains(im_fenster), qPrintable(w->objectName()));
        for (const QWidget* anderes : teile)
            QVERIFY2(anderes == w || !w->geometry().intersects(anderes->geometry()),
                     qPrintable(w->objectName() + QStringLiteral(" over ") + anderes->objectName()));
    }
}

// The counter shows whole parts of its line: the whole line, or (where its row leaves less
// room) its first parts, each whole, at least the first.
inline void zaehler_pruefen(QLabel* zaehler) {
    auto* zeile = dynamic_cast<artikelliste::Zaehlerzeile*>(zaehler);
    QVERIFY(zeile);
    const QString gezeigt = zeile->gezeigter_text();
    QVERIFY2(zaehler->text().startsWith(gezeigt) &&
                 (gezeigt == zaehler->text() || zaehler->text().mid(gezeigt.size()).startsWith(artikelliste::ZAEHLER_TRENNER)),
             qPrintable(QStringLiteral("„%1“ of „%2“").arg(gezeigt, zaehler->text())));
    QVERIFY2(zaehler->width() >= zaehler->fontMetrics().horizontalAdvance(gezeigt) &&
                 zaehler->width() >= zaehler->minimumSizeHint().width(),
             qPrintable(QStringLiteral("„%1“ in %2 px").arg(gezeigt).arg(zaehler->width())));
}

// The filter bar as a user meets it, a long retailer and "Nur mit Problemen" chosen: the
// search field at least 220 px with a hint, each choice at most 180 px and its text whole
// where that fits the cap, the bar wrapping (at least `mindestens_reihen` rows) with nothing
// cut or overlapped, and the counter (whole parts of its line) at the end of its last row.
inline void filterleiste_pruefen(Hauptfenster& fenster, int bildschirm, int mindestens_reihen) {
    Flussbereich* zeile = suchzeile(fenster);
    auto* shop = qobject_cast<theme::Kurzwahl*>(teil<QComboBox>(fenster, "filter_shop"));
    auto* zustand = teil<QComboBox>(fenster, "filter_zustand");
    QVERIFY(zeile && shop && zustand);
    shop->setCurrentIndex(shop->findText(LANGER_HAENDLER, Qt::MatchContains));
    QVERIFY(shop->currentIndex() > 0);
    zustand->setCurrentIndex(zustand->findData(QStringLiteral("fehler")));
    QVERIFY(zustand->currentIndex() > 0);
    QTRY_VERIFY(zeile->isVisible());
    setzen_lassen();

    auto* suche = teil<QLineEdit>(fenster, "suche");
    QVERIFY2(suche->width() >= 220, qPrintable(QString::number(suche->width())));
    QVERIFY(!suche->placeholderText().isEmpty());

    for (const char* name : {"filter_shop", "filter_bereich", "ansichtswahl", "filter_profil", "filter_zustand"}) {
        auto* feld = qobject_cast<theme::Kurzwahl*>(teil<QComboBox>(fenster, name));
        QVERIFY2(feld, name);
        QVERIFY2(feld->width() <= theme::AUSWAHL_HOECHSTBREITE, qPrintable(QString::number(feld->width())));
        // Elided only where the whole text would pass the cap.
        const bool passt = theme::klappliste_textbreite(feld) <= theme::AUSWAHL_HOECHSTBREITE;
        QVERIFY2(feld->gekuerzt() != passt,
                 qPrintable(QStringLiteral("%1: „%2“ in %3 px").arg(QString::fromLatin1(name), feld->gezeigter_text()).arg(feld->width())));
    }
    QVERIFY(shop->gekuerzt());

    const int zahl = reihen(zeile);
    QVERIFY2(zahl >= mindestens_reihen && zahl <= 3, qPrintable(QString::number(zahl)));
    geordnet_pruefen(fenster, zeile);
    if (QTest::currentTestFailed()) return;

    auto* zaehler = teil<QLabel>(fenster, "zaehler");
    auto* details = teil<QPushButton>(fenster, "btn_details");
    QVERIFY(!zaehler->text().isEmpty());
    zaehler_pruefen(zaehler);
    // The counter ends the last row, flush right, the details button before it.
    QCOMPARE(zaehler->geometry().right(), zeile->rect().right());
    QCOMPARE(zaehler->geometry().center().y(), details->geometry().center().y());
    QVERIFY(details->geometry().right() < zaehler->x());
    for (int i = 0; i < zeile->zeile->count(); ++i)
        if (const QWidget* w = zeile->zeile->itemAt(i)->widget(); w && !w->isHidden())
            QVERIFY2(w->geometry().top() <= zaehler->geometry().top() + 12, qPrintable(w->objectName()));
    QVERIFY2(fenster.minimumSizeHint().width() <= bildschirm, qPrintable(QString::number(fenster.minimumSizeHint().width())));
}

// A long message, a running run's and a cancelled run's, wraps inside the status row: it shows
// whole on as many lines as it needs, never widens the window, keeps clear of the progress bar
// and the zoom, and the list's counter in the filter bar stays whole throughout.
inline void statuszeile_pruefen(Hauptfenster& fenster, const QStringList& meldungen) {
    auto* meldung = dynamic_cast<theme::Meldungszeile*>(teil<QLabel>(fenster, "meldung"));
    auto* zaehler = teil<QLabel>(fenster, "zaehler");
    auto* balken = teil<QProgressBar>(fenster, "balken");
    QVERIFY(meldung && zaehler && balken);
    QTRY_VERIFY(zaehler->isVisible());
    const int breite = fenster.width();
    // At rest the row is as high as its buttons.
    const int eine_zeile = meldung->height();
    const QString zaehltext = zaehler->text();
    const QRect zaehlort = zaehler->geometry();
    for (const bool lauf : {false, true}) {
        balken->setVisible(lauf);
        for (const QString& text : meldungen) {
            meldung->setText(text);
            setzen_lassen();
            QCOMPARE(meldung->text(), text);
            QCOMPARE(fenster.width(), breite);
            // Whole: the label is as high as its lines at its width, more than one of them.
            const int noetig = meldung->heightForWidth(meldung->width());
            QVERIFY2(noetig >= 2 * meldung->fontMetrics().height(), qPrintable(QString::number(noetig)));
            QVERIFY2(meldung->height() >= noetig, qPrintable(QStringLiteral("%1 < %2").arg(meldung->height()).arg(noetig)));
            QVERIFY(QRect(meldung->mapTo(&fenster, QPoint(0, 0)), meldung->size()).bottom() < fenster.height());
            for (const char* name : {"balken", "zoom_minus", "listenzoom", "zoom_plus", "listenzoom_text", "btn_plausi"}) {
                const QWidget* w = teil<QWidget>(fenster, name);
                if (w->isHidden()) continue;
                QVERIFY2(!meldung->geometry().intersects(w->geometry()), name);
                QVERIFY2(QRect(w->mapTo(&fenster, QPoint(0, 0)), w->size()).right() < breite, name);
            }
            QCOMPARE(zaehler->text(), zaehltext);
            QCOMPARE(zaehler->geometry(), zaehlort);
            QVERIFY(zaehler->width() >= zaehler->fontMetrics().horizontalAdvance(zaehltext));
        }
    }
    balken->hide();
    // A short message takes one line again.
    meldung->setText(QStringLiteral("OK."));
    setzen_lassen();
    QCOMPARE(meldung->height(), eine_zeile);
}

// The rows of the table that show whole.
inline int ganze_zeilen(const QTableWidget* tabelle) {
    const QRect ansicht = testbib::sichtbar(tabelle->viewport());
    int zeilen = 0;
    for (int r = 0; r < tabelle->rowCount(); ++r)
        if (ansicht.contains(QRect(0, tabelle->rowViewportPosition(r), ansicht.width(), tabelle->rowHeight(r)))) ++zeilen;
    return zeilen;
}

// With one filter chosen ("Nur geänderte") on a large store, the list keeps `mindestzeilen`
// whole rows: the filter's chip and the long counter take no band of their own beyond the
// bar's rows.
inline void liste_mit_filter_pruefen(Hauptfenster& fenster, int mindestzeilen) {
    auto* zustand = teil<QComboBox>(fenster, "filter_zustand");
    auto* zaehler = teil<QLabel>(fenster, "zaehler");
    auto* tabelle = teil<QTableWidget>(fenster, "tabelle");
    QVERIFY(zustand && zaehler && tabelle);
    zustand->setCurrentIndex(zustand->findData(QStringLiteral("geaendert")));
    QVERIFY(zustand->currentIndex() > 0);
    QTRY_VERIFY(teil<QWidget>(fenster, "filterchips")->isVisible());
    setzen_lassen();
    QVERIFY2(zaehler->text().count(artikelliste::ZAEHLER_TRENNER) == 2, qPrintable(zaehler->text()));
    zaehler_pruefen(zaehler);
    geordnet_pruefen(fenster, suchzeile(fenster));
    if (QTest::currentTestFailed()) return;
    QTRY_VERIFY2(ganze_zeilen(tabelle) >= mindestzeilen,
                 qPrintable(QStringLiteral("%1 whole rows in a window of %2x%3, counter „%4“")
                                .arg(ganze_zeilen(tabelle))
                                .arg(fenster.width())
                                .arg(fenster.height())
                                .arg(zaehler->text())));
}

}  // namespace leistenpruefung
