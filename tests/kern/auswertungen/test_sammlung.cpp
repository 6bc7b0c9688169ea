// The dashboard's gathering in parts on read-only connections of its own: the same figures as
// the single evaluations give for every filter (on worker threads, and on the caller's
// connection when it holds uncommitted work or the file has no write-ahead log), one
// committed state for all readers, the action cases derived beside the data, cancelling, and
// a failure reported once with no part after it.

#include "auswertungen/daten.h"
#include "auswertungen/faelle.h"
#include "auswertungen/sammlung.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "benachrichtigungen/preisereignisse.h"
#include "db/datenbank.h"
#include "theme/farben.h"

#include "bib/auswertungen_fixture.h"
#include "bib/datenordner.h"

#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace auswertungen;
using namespace testfixture;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

Fallvorgaben vorgaben() {
    return {theme::HELL,
            {[](std::optional<double> w) { return w ? QString::number(*w, 'f', 2) + s(" €") : s("—"); },
             [](std::optional<double> w) { return w ? QString::number(*w, 'f', 1) + s(" %") : s("—"); }}};
}

Sammelauftrag auftrag(const basis::Json& filter, unsigned teile) {
    Sammelauftrag a;
    a.filter = filter;
    a.jetzt = JETZT;
    a.teile = teile;
    a.faelle = vorgaben();
    return a;
}

// What a gathering reports, in the order it came.
struct Protokoll {
    std::mutex sperre;
    std::condition_variable gemeldet;
    std::vector<std::shared_ptr<const Sammelteil>> teile;
    QStringList ereignisse;  // "teil <n>" or "fehler <text>"

    Sammlung::Je_teil je_teil() {
        return [this](std::shared_ptr<const Sammelteil> t) {
            const std::lock_guard halten(sperre);
            ereignisse << QStringLiteral("teil %1").arg(t->teil);
            teile.push_back(std::move(t));
            gemeldet.notify_all();
        };
    }
    Sammlung::Bei_fehler bei_fehler() {
        return [this](std::exception_ptr f) {
            QString text;
            try {
                std::rethrow_exception(f);
            } catch (const std::exception& e) {
                text = basis::fehlertext(e);
            }
            const std::lock_guard halten(sperre);
            ereignisse << s("fehler ") + text;
            gemeldet.notify_all();
        };
    }
};

}  // namespace

class TestSammlung : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<db::Datenbank> db;

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(JETZT);
        db = std::make_unique<db::Datenbank>();
        fuellen(*db);
        // Changes in the previous period too, and a failure in the current one.
        const qint64 e = quelle(*db, "E-5", "Extra", "Obst", "https://www.shop-b.test/e5", "", 1, 2.4, 2.4);
        lesung(*db, e, vor_tagen(50), 2.00);
        lesung(*db, e, vor_tagen(45), 2.50);
        lesung(*db, e, vor_tagen(35), 2.00);
        lesung(*db, e, vor_tagen(25), 2.40);
        lesung(*db, e, vor_tagen(15), db::Wert(), "Zeitüberschreitung beim Laden");
        db->con.commit();
    }
    void cleanup() {
        QCOMPARE(Sammlung::laufende_faeden(), 0);
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    // Each part as the evaluation it stands for gives it on its own: market position, the
    // period's events, both periods' reliability, the previous period's event count, the
    // counts and the price index.
    void wie_die_einzelnen_auswertungen_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("art");  // nebenher, or on the own connection: "offen", "ohne log"
        const QStringList filter = {
            s("{}"),
            s(R"({"zeitraum": "7"})"),
            s(R"({"zeitraum": "365", "schwelle": "10"})"),
            s(R"({"bereich": "Obst", "schwelle": 0})"),
            s(R"({"shop": "shop-b.test"})"),
            s(R"({"profil": "Standard"})"),
            s(R"({"profil": "Filiale 2", "zeitraum": "90"})"),
        };
        for (const QString& f : filter)
            for (const char* art : {"nebenher", "offen", "ohne log"})
                QTest::addRow("%s %s", qPrintable(f), art) << f << QString::fromLatin1(art);
    }
    void wie_die_einzelnen_auswertungen() {
        QFETCH(QString, filter);
        QFETCH(QString, art);
        const basis::Json f = basis::json_lesen(filter.toStdString());
        const Filterwerte w = filter_lesen(f);
        // Work left uncommitted, or a file without the write-ahead log, makes the gathering
        // read on this connection.
        if (art == u"ohne log") QCOMPARE(db::als_text(db->con.wert(u"PRAGMA journal_mode = DELETE")), s("delete"));
        if (art == u"offen") db->con.ausfuehren(u"UPDATE artikel SET notiz = notiz WHERE id = -1");
        QCOMPARE(nebenher_lesbar(*db), art == u"nebenher");
        const Sammelergebnis e = sammeln(*db, auftrag(f, teil::markt | teil::verlauf | teil::index));
        QVERIFY(!e.faelle);

        const QDateTime seit = JETZT.addDays(-w.tage), vor_seit = seit.addDays(-w.tage);
        QCOMPARE(e.daten.mp, db->marktposition_auswerten(w.bereich, w.shop, w.profil));
        QCOMPARE(e.daten.ev, _ereignisse_filtern(benachrichtigungen::preisereignisse(*db, seit, JETZT, w.schwelle), f));
        QCOMPARE(static_cast<const db::Zuverlaessigkeit&>(e.daten.health),
                 db->zuverlaessigkeit_auswerten(w.tage, w.bereich, w.shop, w.profil, seit, JETZT));
        QCOMPARE(e.daten.health._vorperiode,
                 db->zuverlaessigkeit_auswerten(w.tage, w.bereich, w.shop, w.profil, vor_seit, seit));
        const auto vorher = benachrichtigungen::preisereignisse(*db, vor_seit, seit, w.schwelle);
        QCOMPARE(e.daten.health._preisereignisse_vorperiode, qint64(_ereignisse_filtern(vorher, f, seit).size()));
        QCOMPARE(e.daten.artikel_gruppen, db->anzahl_gruppen());
        QCOMPARE(e.daten.haendler, qint64(db->alle_domains().size()));
        QCOMPARE(e.daten.index, preisindex_reihen(db->con, Indexfilter{w.zeitraum, w.bereich, w.shop, w.profil}));
        db->con.rollback();
    }

    // The store has something to show in each period, so that the comparison above says
    // something.
    void fixture_zeigt_etwas() {
        const Dashboarddaten d = _daten(*db, basis::Json::object());
        QCOMPARE(d.ev.size(), std::size_t(4));
        QCOMPARE(d.health._preisereignisse_vorperiode, qint64(2));
        QVERIFY(d.health.fehler > 0 && d.health._vorperiode.gesamt > 0);
        QCOMPARE(d.mp.darueber, qint64(1));
    }

    // A price change read exactly at the current period's start counts in the current period
    // only; a second earlier it belongs to the previous one.
    void ereignis_am_periodenbeginn_data() {
        QTest::addColumn<int>("sekunden");  // after the start of the current period (30 days)
        QTest::addColumn<int>("jetzt");     // events added to the current period
        QTest::addColumn<int>("vorher");    // and to the previous one
        QTest::newRow("eine Sekunde davor") << -1 << 0 << 1;
        QTest::newRow("genau am Beginn") << 0 << 1 << 0;
        QTest::newRow("eine Sekunde danach") << 1 << 1 << 0;
    }
    void ereignis_am_periodenbeginn() {
        QFETCH(int, sekunden);
        QFETCH(int, jetzt);
        QFETCH(int, vorher);
        const Dashboarddaten davor = _daten(*db, basis::Json::object());
        const QString zeit = JETZT.addDays(-30).addSecs(sekunden).toString(Qt::ISODate);
        const qint64 g = quelle(*db, "G-7", "Grenze", "Obst", "https://www.shop-a.test/g7", "", 1, 1.0, 1.5);
        lesung(*db, g, vor_tagen(40), 1.00);
        lesung(*db, g, zeit, 1.50);
        db->con.commit();
        const Dashboarddaten d = _daten(*db, basis::Json::object());
        QCOMPARE(d.ev.size(), davor.ev.size() + std::size_t(jetzt));
        QCOMPARE(d.health._preisereignisse_vorperiode, davor.health._preisereignisse_vorperiode + vorher);
        const bool gezaehlt = std::any_of(d.ev.begin(), d.ev.end(), [&](const auto& e) { return e.zeitpunkt == zeit; });
        QCOMPARE(gezaehlt, jetzt == 1);
    }

    // All readers hold the state committed when the start returned: changes committed
    // afterwards are in none of the parts; the next gathering has them.
    void ein_stand_fuer_alle_leser() {
        const db::MarktpositionErgebnis mp_vorher = db->marktposition_auswerten();
        Protokoll protokoll;
        auto sammlung = std::make_unique<Sammlung>(db->pfad, auftrag(basis::Json::object(), teil::markt | teil::verlauf),
                                                   protokoll.je_teil(), protokoll.bei_fehler());
        // C-3 doubles its price an hour ago and gets an own price.
        const qint64 c3 = *db::als_ganz(db->con.wert(u"SELECT id FROM artikel WHERE eigene_nummer = 'C-3'"));
        lesung(*db, c3, vor_tagen(0, -1), 2.00);
        db->con.ausfuehren(u"UPDATE artikel SET eigener_preis = 1.0 WHERE eigene_nummer = 'C-3'");
        db->con.commit();
        sammlung->warten();
        QStringList gemeldet = protokoll.ereignisse;
        gemeldet.sort();
        QCOMPARE(gemeldet, (QStringList{s("teil 1"), s("teil 2")}));
        for (const auto& t : protokoll.teile) {
            if (t->teil == teil::markt) QCOMPARE(t->daten.mp, mp_vorher);
            if (t->teil == teil::verlauf) QCOMPARE(t->daten.ev.size(), std::size_t(4));
        }
        sammlung.reset();

        const Sammelergebnis nachher = sammeln(*db, auftrag(basis::Json::object(), teil::markt | teil::verlauf));
        QCOMPARE(nachher.daten.ev.size(), std::size_t(5));
        QCOMPARE(nachher.daten.mp.vergleichbar, mp_vorher.vergleichbar + 1);
    }

    // Asked for, the cases come as the window would derive them from the parts, and nothing
    // is written: the caller stores the first-seen map.
    void faelle_beim_sammeln() {
        db->einstellung_setzen(QUITTIERUNGEN_SCHLUESSEL, s(R"({"c-3": "x"})"));
        const QString karte_vorher = db->einstellung(ENTSTEHUNGEN_SCHLUESSEL, s("<keine>"));
        const Sammelergebnis e = sammeln(*db, auftrag(basis::Json::object(), teil::faelle));
        QVERIFY(e.faelle);
        QCOMPARE(db->einstellung(ENTSTEHUNGEN_SCHLUESSEL, s("<keine>")), karte_vorher);
        QCOMPARE(e.faelle->entstehungen_text, s("{}"));
        QCOMPARE(e.faelle->quittierungen_text, s(R"({"c-3": "x"})"));
        const Fallableitung erwartet = faelle_aus_daten(e.daten.mp, e.daten.ev, luecken_staende(*db, e.daten.mp),
                                                        basis::Json::object(), fallkarte(*db, QUITTIERUNGEN_SCHLUESSEL),
                                                        vorgaben(), JETZT);
        QCOMPARE(e.faelle->faelle.offen, erwartet.offen);
        QCOMPARE(e.faelle->faelle.entstehungen, erwartet.entstehungen);
        QVERIFY(!e.faelle->faelle.offen.isEmpty());
    }

    // Once abbrechen() has returned nothing more is reported, and the threads end.
    void abbrechen_meldet_nichts_mehr() {
        Protokoll protokoll;
        Sammlung sammlung(db->pfad, auftrag(basis::Json::object(), teil::markt | teil::verlauf | teil::index | teil::faelle),
                          protokoll.je_teil(), protokoll.bei_fehler());
        QCOMPARE(sammlung.teile(), 4);
        sammlung.abbrechen();
        qsizetype gemeldet = 0;
        {
            const std::lock_guard halten(protokoll.sperre);
            gemeldet = protokoll.ereignisse.size();
        }
        sammlung.warten();
        QVERIFY(sammlung.beendet());
        QCOMPARE(protokoll.ereignisse.size(), gemeldet);
        QCOMPARE(Sammlung::laufende_faeden(), 0);
    }

    // A failing read is reported once, with the database's words, and no part follows it;
    // waiting gives the error to the caller.
    void fehler_einmal_und_zuletzt() {
        db->con.ausfuehren(u"DROP TABLE verlauf");
        Protokoll protokoll;
        {
            Sammlung sammlung(db->pfad, auftrag(basis::Json::object(), teil::markt | teil::verlauf | teil::index | teil::faelle),
                              protokoll.je_teil(), protokoll.bei_fehler());
            sammlung.warten();
        }
        const QStringList fehler = protokoll.ereignisse.filter(QRegularExpression(s("^fehler ")));
        QCOMPARE(fehler.size(), qsizetype(1));
        QVERIFY2(fehler.front().contains(s("verlauf")), qPrintable(fehler.front()));
        QCOMPARE(protokoll.ereignisse.last(), fehler.front());
        QVERIFY(!protokoll.ereignisse.contains(s("teil 2")) && !protokoll.ereignisse.contains(s("teil 8")));
        QVERIFY_THROWS_EXCEPTION(db::SqlFehler, _daten(*db, basis::Json::object()));
    }
};

QTEST_GUILESS_MAIN(TestSammlung)
#include "test_sammlung.moc"
