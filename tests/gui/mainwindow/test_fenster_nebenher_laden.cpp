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

    // `anzahl` sources of a shop, written before the window opens.
    static void quellen_anlegen(int anzahl) {
        db::Datenbank datenbank;
        for (int i = 0; i < anzahl; ++i)
            datenbank.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, bezeichnung, url) VALUES (?, ?, ?)",
                                     {QStringLiteral("A-%1").arg(100 + i), QStringLiteral("Artikel %1").arg(i),
                                      QStringLiteral("https://www.shop.test/p/%1").arg(i)});
        datenbank.con.commit();
    }

private slots:
    void nach_der_fuellung() {
        testbib::Fensterordner ordner;
        quellen_anlegen(40);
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

    // A take-back right after a run's end: the run's end asks for a reload beside the window
    // while the take-back holds the reloads back; its read comes in, reloads nothing, and the
    // reload the take-back asks for once it has written serves both, each follow-up called
    // once the fill is done.
    void zurueckgehalten_einmal_geladen() {
        testbib::Fensterordner ordner;
        quellen_anlegen(40);
        Hauptfenster fenster(false);
        auto* liste = fenster.findChild<artikelliste::Artikelliste*>(QStringLiteral("artikelliste"));
        QVERIFY(liste);
        QTRY_VERIFY_WITH_TIMEOUT(!liste->laedt_erstmals() && !liste->fuellt(), 60000);
        const auto anderswo = [](const char* sql) {
            db::Verbindung andere(db::Datenbank::_datenbankpfad());
            andere.ausfuehren(QString::fromUtf8(sql));
            andere.commit();
        };
        int geladen = 0;
        QObject::connect(liste, &artikelliste::Artikelliste::liste_geladen, liste, [&geladen] { ++geladen; });
        std::shared_ptr<void> halt = liste->nebenher_zurueckhalten();
        anderswo("UPDATE artikel SET bezeichnung = bezeichnung || ' eins'");
        int ende_gerufen = 0, zurueck_gerufen = 0;
        bool ende_fuellte = true, zurueck_fuellte = true;
        fenster.tabelle_laden_nebenher([&] {
            ++ende_gerufen;
            ende_fuellte = liste->fuellt();
        });
        QVERIFY(liste->liest_nebenher());
        QTRY_VERIFY_WITH_TIMEOUT(!liste->liest_nebenher(), 60000);
        // Held back: nothing reloaded, nobody called yet.
        QCOMPARE(geladen, 0);
        QCOMPARE(ende_gerufen, 0);
        anderswo("UPDATE artikel SET bezeichnung = bezeichnung || ' zwei'");
        halt.reset();
        fenster.tabelle_laden_nebenher([&] {
            ++zurueck_gerufen;
            zurueck_fuellte = liste->fuellt();
        });
        // A third asking while that read runs (the store's watch) is served by it too.
        QVERIFY(liste->liest_nebenher());
        fenster.tabelle_laden_nebenher({});
        QTRY_VERIFY_WITH_TIMEOUT(ende_gerufen == 1 && zurueck_gerufen == 1, 60000);
        QVERIFY(!ende_fuellte);
        QVERIFY(!zurueck_fuellte);
        // The hold's own turn of the loop has passed meanwhile: no second reload follows.
        QTRY_VERIFY_WITH_TIMEOUT(!liste->liest_nebenher() && !liste->fuellt(), 60000);
        QCOMPARE(geladen, 1);
        QCOMPARE(ende_gerufen, 1);
        QCOMPARE(zurueck_gerufen, 1);
        // The one reload shows both writes.
        QVERIFY(!liste->tabelle()->findItems(QStringLiteral(" eins zwei"), Qt::MatchContains).isEmpty());
    }
};

QTEST_MAIN(TestFensterNebenherLaden)
#include "test_fenster_nebenher_laden.moc"
