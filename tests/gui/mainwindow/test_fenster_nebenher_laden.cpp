// The window's reload beside it and what follows it (the detail pane and the step bar after a
// run's end or a take-back): the follow-up comes once the fill has written its last row, and
// the fill goes in its slices as it does alone, not written whole at once by the follow-up.
#include "artikelliste/artikelliste.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "mainwindow/hauptfenster.h"
#include "tabellen/zoomtabelle.h"

#include <QTest>

class TestFensterNebenherLaden : public QObject {
    Q_OBJECT

private slots:
    void nach_der_fuellung() {
        testbib::Fensterordner ordner;
        constexpr int QUELLEN = 40;
        {
            db::Datenbank datenbank;
            for (int i = 0; i < QUELLEN; ++i)
                datenbank.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, bezeichnung, url) VALUES (?, ?, ?)",
                                         {QStringLiteral("A-%1").arg(100 + i), QStringLiteral("Artikel %1").arg(i),
                                          QStringLiteral("https://www.shop.test/p/%1").arg(i)});
            datenbank.con.commit();
        }
        Hauptfenster fenster(false);
        auto* liste = fenster.findChild<artikelliste::Artikelliste*>(QStringLiteral("artikelliste"));
        QVERIFY(liste);
        QTRY_VERIFY_WITH_TIMEOUT(!liste->laedt_erstmals() && !liste->fuellt(), 60000);
        constexpr int SCHEIBE = 3;
        liste->_scheibengroesse_setzen(SCHEIBE);
        // Another connection's write: the reload reads everything anew.
        {
            db::Verbindung andere(db::Datenbank::_datenbankpfad());
            andere.ausfuehren(u"UPDATE artikel SET bezeichnung = bezeichnung || ' neu'");
            andere.commit();
        }
        const int vorher = liste->_fuellscheiben();
        bool gerufen = false, fuellte = true;
        int scheiben = 0, zeilen = 0;
        fenster.tabelle_laden_nebenher([&] {
            gerufen = true;
            fuellte = liste->fuellt();
            scheiben = liste->_fuellscheiben() - vorher;
            zeilen = liste->tabelle()->rowCount();
        });
        QTRY_VERIFY_WITH_TIMEOUT(gerufen, 60000);
        QVERIFY(!fuellte);
        QVERIFY(zeilen > SCHEIBE * 2);
        // Every slice on its own turn of the loop: none was written whole by the follow-up.
        QCOMPARE(scheiben, (zeilen + SCHEIBE - 1) / SCHEIBE);
    }
};

QTEST_MAIN(TestFensterNebenherLaden)
#include "test_fenster_nebenher_laden.moc"
