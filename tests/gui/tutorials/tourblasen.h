#pragma once
// The bubbles of the program's tours in one interface language (a test file each, since the
// window takes its texts once per process): every bubble of the overview tour, the retailer
// tour and the article window's tour shows its whole text at 1024x600 and 1366x768 — nothing
// scrolls, no last line is cut — stays in its window and leaves its control free wherever
// the window has room beside it.
#include "tutorials_umfeld.h"

#include "bib/sprache.h"
#include "picker/artikeldialog.h"
#include "rundgang/rundgang.h"
#include "sprache/sprache.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace tourblasen {

using tutorialtest::s;
using tutorialtest::Umfeld;

inline void eine_quelle(db::Datenbank& d) {
    db::Datenbank::NeuerArtikel neu;
    neu.eigene_nummer = s("A-1");
    neu.url = s("https://www.shop-a.test/p/1");
    d.artikel_anlegen(neu);
}

// Checks the tour's current bubble; `frei_pflicht`: it must leave the frame free whatever the
// room (the article window's buttons, which are small).
inline void blase_pruefen(rundgang::Rundgang* tour, bool frei_pflicht) {
    const QString wo = QStringLiteral("Schritt %1: %2").arg(tour->schritt() + 1).arg(tour->titel_label->text());
    QVERIFY2(tour->text_rolle->verticalScrollBar()->maximum() == 0, qPrintable(wo));
    QVERIFY2(tour->text_label->height() >= tour->text_label->heightForWidth(tour->text_label->width()), qPrintable(wo));
    QVERIFY2(tour->text_rolle->viewport()->height() >= tour->text_label->height(), qPrintable(wo));
    const QRect blase = tour->blase->geometry();
    QVERIFY2(tour->rect().contains(blase), qPrintable(wo));
    const QRect r = tour->loch();
    if (r.isNull()) return;
    // Where the window leaves room beside the frame (a whole table does not).
    const bool raum = r.top() - 16 >= blase.height() || tour->height() - r.bottom() - 16 >= blase.height() ||
                      r.left() - 16 >= blase.width() + 16 || tour->width() - r.right() - 16 >= blase.width() + 16;
    if (raum || frei_pflicht) QVERIFY2(!blase.intersects(r), qPrintable(wo));
}

class TestTourblasen : public QObject {
    Q_OBJECT

public:
    explicit TestTourblasen(const char* sprache) : sprache_(QString::fromLatin1(sprache)) {}

private slots:
    void initTestCase() {
        sprache::programmordner_setzen(QString());
        QCOMPARE(sprache::waehlen(sprache_), sprache_);
    }

    void programmtouren_data() {
        QTest::addColumn<QSize>("groesse");
        QTest::addColumn<QString>("name");
        for (const QSize g : {QSize(1024, 600), QSize(1366, 768)})
            for (const char* tour : {"", "haendler"})
                QTest::newRow(qPrintable(QStringLiteral("%1x%2 %3").arg(g.width()).arg(g.height()).arg(QLatin1String(*tour ? tour : "ueberblick"))))
                    << g << QString::fromLatin1(tour);
    }
    void programmtouren() {
        QFETCH(QSize, groesse);
        QFETCH(QString, name);
        Umfeld u(s("1"), false, true, eine_quelle);
        u.fenster->resize(groesse);
        QTRY_COMPARE(u.fenster->size(), groesse);
        u.tutorials->programm_rundgang(name);
        rundgang::Rundgang* tour = u.tutorials->laufender_rundgang();
        QVERIFY(tour);
        for (int i = 0; i < tour->anzahl(); ++i) {
            if (i > 0) tour->weiter();
            QCoreApplication::processEvents();
            blase_pruefen(tour, false);
            if (QTest::currentTestFailed()) return;
        }
        tour->beenden();
    }

    // "Märkte prüfen" and the other buttons of the article window are never covered by the
    // bubble that explains them.
    void artikeltour_data() {
        QTest::addColumn<QSize>("groesse");
        QTest::newRow("1024x600") << QSize(1024, 600);
        QTest::newRow("1366x768") << QSize(1366, 768);
    }
    void artikeltour() {
        QFETCH(QSize, groesse);
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        picker::ArtikelDialog::Vorgaben v;
        v.datenbank = &datenbank;
        picker::ArtikelDialog d(v);
        d.resize(groesse);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTRY_COMPARE(d.size(), groesse);
        d._tutorial_starten();
        auto* tour = qobject_cast<rundgang::Rundgang*>(d._artikel_tour.data());
        QVERIFY(tour);
        for (int i = 0; i < tour->anzahl(); ++i) {
            if (i > 0) tour->weiter();
            QCoreApplication::processEvents();
            blase_pruefen(tour, i == 6);
            if (QTest::currentTestFailed()) return;
        }
        tour->beenden();
        d.reject();
    }

private:
    QString sprache_;
};

}  // namespace tourblasen
