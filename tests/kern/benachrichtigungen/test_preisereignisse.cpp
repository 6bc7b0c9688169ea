// Price events of a period and the dashboard's gathering over the period and the one before.

#include "auswertungen/daten.h"
#include "auswertungen/filter.h"
#include "basis/uhr.h"
#include "basis/zeit.h"
#include "benachrichtigungen/preisereignisse.h"
#include "bib/auswertungen_fixture.h"
#include "bib/datenordner.h"

#include <QtTest>

#include <memory>
#include <tuple>

using namespace testfixture;

namespace {

// "number shop time prozent" per event, time as days before now.
QString liste(const std::vector<benachrichtigungen::Preisereignis>& ev) {
    QStringList teile;
    for (const auto& e : ev)
        teile << QStringLiteral("%1 %2 -%3d %4")
                     .arg(e.eigene_nummer, e.shop)
                     .arg(QDateTime::fromString(e.zeitpunkt, Qt::ISODate).daysTo(JETZT))
                     .arg(e.prozent);
    return teile.join(QStringLiteral(" | "));
}

}  // namespace

class TestPreisereignisse : public QObject {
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
    }
    void cleanup() {
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    void ereignisse_data() {
        QTest::addColumn<int>("tage");
        QTest::addColumn<double>("schwelle");
        QTest::addColumn<bool>("wichtig");
        QTest::addColumn<QString>("erwartet");
        // The pair across the period's start (-40 d → -20 d) counts; the "prüfen" reading, the
        // unchanged source, the inactive one, the earlier price 0 and the tiny change do not.
        QTest::newRow("30-tage") << 30 << 0.0 << false
                                 << "A-1 shop-a.test -20d -50 | A-1 shop-a.test -10d 50 | A-1 shop-a.test -2d -20";
        QTest::newRow("schwelle-grenze-zaehlt") << 30 << 20.0 << false
                                                << "A-1 shop-a.test -20d -50 | A-1 shop-a.test -10d 50 | A-1 shop-a.test -2d -20";
        QTest::newRow("schwelle-30") << 30 << 30.0 << false << "A-1 shop-a.test -20d -50 | A-1 shop-a.test -10d 50";
        QTest::newRow("7-tage") << 7 << 0.0 << false << "A-1 shop-a.test -2d -20";
        QTest::newRow("nur-wichtige") << 7 << 0.0 << true << "A-1 shop-a.test -2d -20";
    }
    void ereignisse() {
        QFETCH(int, tage);
        QFETCH(double, schwelle);
        QFETCH(bool, wichtig);
        QFETCH(QString, erwartet);
        QCOMPARE(liste(benachrichtigungen::preisereignisse(*db, JETZT.addDays(-tage), JETZT, schwelle, wichtig)),
                 erwartet);
    }

    void ereignis_felder() {
        db->con.ausfuehren(u"UPDATE artikel SET wichtig = 0, browserprofil = '' WHERE eigene_nummer = 'A-1'");
        db->con.commit();
        const auto ev = benachrichtigungen::preisereignisse(*db, JETZT.addDays(-7), JETZT, 0.0, false);
        QCOMPARE(ev.size(), std::size_t(1));
        const auto& e = ev.front();
        QCOMPARE(e.zeitpunkt, vor_tagen(2));
        QCOMPARE(e.vorher, 1.50);
        QCOMPARE(e.jetzt, 1.20);
        QVERIFY(qAbs(e.aenderung + 0.30) < 1e-9);
        QCOMPARE(e.bezeichnung, QString::fromUtf8("Äpfel"));
        QCOMPARE(e.eigener_preis, std::optional<double>(1.25));
        QCOMPARE(e.profil, QStringLiteral("Standard"));
        QVERIFY(benachrichtigungen::preisereignisse(*db, JETZT.addDays(-7), JETZT, 0.0, true).empty());
    }

    // A source without an address or profile: empty retailer and address, profile "Standard".
    void leere_adresse() {
        const qint64 q = quelle(*db, "L-1", "Leer", "", "", "", 1, db::Wert(), 2.0);
        lesung(*db, q, vor_tagen(3), 1.0);
        lesung(*db, q, vor_tagen(2), 2.0);
        db->con.commit();
        std::vector<benachrichtigungen::Preisereignis> nur_l;
        for (auto& e : benachrichtigungen::preisereignisse(*db, JETZT.addDays(-7), JETZT, 0.0))
            if (e.eigene_nummer == u"L-1") nur_l.push_back(e);
        QCOMPARE(nur_l.size(), std::size_t(1));
        QCOMPARE(nur_l[0].shop, QString());
        QCOMPARE(nur_l[0].url, QString());
        QCOMPARE(nur_l[0].profil, QStringLiteral("Standard"));
        QCOMPARE(nur_l[0].bereich, QString());
        QCOMPARE(nur_l[0].eigener_preis, std::optional<double>());
        QVERIFY(!nur_l[0].wichtig);
        QCOMPARE(nur_l[0].prozent, 100.0);
    }

    // Both ends of the period count, compared as texts.
    void grenzen() {
        const QDateTime genau = JETZT.addDays(-2);
        QCOMPARE(benachrichtigungen::preisereignisse(*db, genau, genau, 0.0).size(), std::size_t(1));
        QCOMPARE(benachrichtigungen::preisereignisse(*db, genau.addSecs(1), JETZT, 0.0).size(), std::size_t(0));
    }

    // Periods as the callers take them from the clock ("the last day", "the last week",
    // "since midnight"): a bound with a fraction of a second leaves a reading in the same
    // second before the period when it is the lower bound and inside when it is the upper one;
    // midnight has no fraction; a change of 0.0001 is none at any price level, one of 0.0002 is.
    void grenzfaelle_data() {
        QTest::addColumn<QDateTime>("uhr");
        QTest::addColumn<QString>("zeitraum");
        QTest::addColumn<QStringList>("lesungen");  // "zeit preis", in the order stored
        QTest::addColumn<double>("schwelle");
        QTest::addColumn<QString>("erwartet");      // "zeit prozent" per event
        const QDateTime mittag(QDate(2026, 6, 30), QTime(12, 0));
        QTest::newRow("untere grenze mit bruchteil") << mittag.addMSecs(500) << "tag"
            << QStringList{"2026-06-29T11:00:00 10", "2026-06-29T12:00:00 11", "2026-06-30T12:00:00 12"} << 0.0
            << "2026-06-30T12:00:00 9.09091";
        QTest::newRow("untere grenze ganz") << mittag << "tag"
            << QStringList{"2026-06-29T11:00:00 10", "2026-06-29T12:00:00 11", "2026-06-30T12:00:00 12",
                           "2026-06-30T12:00:01 20"}
            << 0.0 << "2026-06-29T12:00:00 10 | 2026-06-30T12:00:00 9.09091";
        QTest::newRow("obere grenze mit bruchteil") << mittag.addMSecs(999) << "woche"
            << QStringList{"2026-06-20T08:00:00 10", "2026-06-30T12:00:00 15", "2026-06-30T12:00:01 20"} << 0.0
            << "2026-06-30T12:00:00 50";
        QTest::newRow("tageswechsel ab mitternacht") << QDateTime(QDate(2026, 7, 1), QTime(0, 0, 0, 250)) << "mitternacht"
            << QStringList{"2026-06-30T23:59:59 10", "2026-07-01T00:00:00 12"} << 0.0 << "2026-07-01T00:00:00 20";
        QTest::newRow("tageswechsel letzter tag") << QDateTime(QDate(2026, 7, 1), QTime(0, 0, 0, 250)) << "tag"
            << QStringList{"2026-06-29T23:00:00 8", "2026-06-30T00:00:00 10", "2026-06-30T00:00:01 12"} << 0.0
            << "2026-06-30T00:00:01 20";
        QTest::newRow("jahreswechsel") << QDateTime(QDate(2027, 1, 1), QTime(0, 0, 5)) << "tag"
            << QStringList{"2026-12-31T00:00:04 10", "2026-12-31T23:59:59 11", "2027-01-01T00:00:00 13.2"} << 0.0
            << "2027-01-01T00:00:00 20 | 2026-12-31T23:59:59 10";
        // 1.0001 - 1 comes out a trace below 0.0001, 2.0001 - 2 and 100.0001 - 100 a trace above.
        QTest::newRow("0.0001 bei 1") << mittag << "woche"
            << QStringList{"2026-06-25T00:00:00 1", "2026-06-26T00:00:00 1.0001", "2026-06-27T00:00:00 1.0003"} << 0.0
            << "2026-06-27T00:00:00 0.019998";
        QTest::newRow("0.0001 bei 2") << mittag << "woche"
            << QStringList{"2026-06-25T00:00:00 2", "2026-06-26T00:00:00 2.0001", "2026-06-27T00:00:00 2.0003"} << 0.0
            << "2026-06-27T00:00:00 0.0099995";
        QTest::newRow("0.0001 abwärts") << mittag << "woche"
            << QStringList{"2026-06-25T00:00:00 4.99", "2026-06-26T00:00:00 4.9899", "2026-06-27T00:00:00 4.9897"} << 0.0
            << "2026-06-27T00:00:00 -0.0040081";
        QTest::newRow("0.0001 bei 100") << mittag << "woche"
            << QStringList{"2026-06-25T00:00:00 100", "2026-06-26T00:00:00 100.0001", "2026-06-27T00:00:00 100.0003"}
            << 0.0 << "2026-06-27T00:00:00 0.0002";
        QTest::newRow("schwelle genau") << mittag << "woche"
            << QStringList{"2026-06-25T00:00:00 10", "2026-06-26T00:00:00 10.5", "2026-06-27T00:00:00 10",
                           "2026-06-28T00:00:00 9.5"}
            << 5.0 << "2026-06-26T00:00:00 5 | 2026-06-28T00:00:00 -5";
    }
    void grenzfaelle() {
        QFETCH(QDateTime, uhr);
        QFETCH(QString, zeitraum);
        QFETCH(QStringList, lesungen);
        QFETCH(double, schwelle);
        QFETCH(QString, erwartet);
        const basis::TestUhr zeit(uhr);
        const qint64 g = quelle(*db, "G-1", "Grenze", "Obst", "https://shop-g.test/g", "Standard", 1, db::Wert(), 1.0);
        for (const QString& l : lesungen) lesung(*db, g, l.section(u' ', 0, 0), l.section(u' ', 1).toDouble());
        db->con.commit();
        const QDateTime bis = basis::jetzt();
        const QDateTime seit = zeitraum == u"tag"    ? bis.addDays(-1)
                               : zeitraum == u"woche" ? bis.addDays(-7)
                                                      : QDateTime(bis.date(), QTime(0, 0));
        QStringList gefunden;
        for (const auto& e : benachrichtigungen::preisereignisse(*db, seit, bis, schwelle))
            if (e.eigene_nummer == u"G-1") gefunden << e.zeitpunkt + u' ' + QString::number(e.prozent);
        QCOMPARE(gefunden.join(QStringLiteral(" | ")), erwartet);
    }

    void daten_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("ereignisse");
        QTest::addColumn<int>("vorperiode");
        QTest::addColumn<int>("fehler");
        QTest::newRow("7-tage") << R"({"zeitraum": "7"})" << 1 << 1 << 1;
        // A missing threshold is 5 %, not 0: the -50 % and +50 % events count, the 0-price pair never.
        QTest::newRow("30-tage-standard") << "{}" << 3 << 0 << 1;
        QTest::newRow("schwelle-25") << R"({"zeitraum": "7", "schwelle": 25.0})" << 0 << 1 << 1;
        QTest::newRow("anderer-haendler") << R"({"zeitraum": "7", "shop": "shop-b.test"})" << 0 << 0 << 1;
        QTest::newRow("profil-standard") << R"({"zeitraum": "7", "profil": "Standard"})" << 1 << 1 << 0;
        QTest::newRow("bereich") << R"({"zeitraum": "7", "bereich": "Getränke"})" << 0 << 0 << 0;
    }
    void daten() {
        QFETCH(QString, filter);
        QFETCH(int, ereignisse);
        QFETCH(int, vorperiode);
        QFETCH(int, fehler);
        const auswertungen::Dashboarddaten d = auswertungen::_daten(*db, auswertungen::filter_aus_text(filter));
        QCOMPARE(int(d.ev.size()), ereignisse);
        QCOMPARE(int(d.health._preisereignisse_vorperiode), vorperiode);
        QCOMPARE(int(d.health.fehler), fehler);
    }

    // Readings of one source in one second pair up in row order, also the one before the
    // period; a reading at the period's start belongs to the period, not to the one before.
    // Each second's higher price is written first, so price order and row order differ.
    void gleiche_sekunde_in_zeilenfolge() {
        const db::Wert nichts;
        const qint64 t = quelle(*db, "T-1", "Tee", "Getränke", "https://shop-t.test/tee", "Standard", 1, nichts, 2.0);
        lesung(*db, t, vor_tagen(40), 3.0);
        lesung(*db, t, vor_tagen(40), 1.0);
        lesung(*db, t, vor_tagen(30), 1.5);
        lesung(*db, t, vor_tagen(10), 4.0);
        lesung(*db, t, vor_tagen(10), 2.0);
        db->con.commit();
        std::vector<benachrichtigungen::Preisereignis> nur_t;
        for (const auto& e : benachrichtigungen::preisereignisse(*db, JETZT.addDays(-30), JETZT, 0.0))
            if (e.eigene_nummer == u"T-1") nur_t.push_back(e);
        QCOMPARE(liste(nur_t), QStringLiteral("T-1 shop-t.test -10d 166.667 | T-1 shop-t.test -30d 50 | "
                                              "T-1 shop-t.test -10d -50"));
        QCOMPARE(nur_t.front().vorher, 1.5);

        const auswertungen::Dashboarddaten d =
            auswertungen::_daten(*db, auswertungen::filter_aus_text(R"({"shop": "shop-t.test", "schwelle": 0})"));
        QCOMPARE(liste(d.ev), liste(nur_t));
        // The 30 days before hold 3.0 -> 1.0 only.
        QCOMPARE(d.health._preisereignisse_vorperiode, qint64(1));
        // The readings split the same way for the reliability: the one at the start counts in
        // the period (-30 d and the two at -10 d), not in the one before (the two at -40 d).
        QCOMPARE(d.health.gesamt, qint64(3));
        QCOMPARE(d.health._vorperiode.gesamt, qint64(2));
        QCOMPARE(liste(benachrichtigungen::preisereignisse(*db, JETZT.addDays(-60), JETZT.addDays(-31), 0.0)),
                 QStringLiteral("T-1 shop-t.test -40d -66.6667"));
    }

    // Readings of several sources in the same seconds pair per source: the history comes in
    // time order, so each second's readings are sorted back into their sources.
    void quellen_in_derselben_sekunde() {
        const db::Wert nichts;
        const qint64 b = quelle(*db, "S-2", "Salz", "Gewürze", "https://shop-s.test/salz", "Standard", 1, nichts, 1.0);
        const qint64 a = quelle(*db, "S-1", "Senf", "Gewürze", "https://shop-s.test/senf", "Standard", 1, nichts, 1.0);
        for (const auto& [tage, pa, pb] : {std::tuple{35, 1.0, 8.0}, {20, 2.0, 4.0}, {10, 3.0, 2.0}}) {
            lesung(*db, b, vor_tagen(tage), pb);
            lesung(*db, a, vor_tagen(tage), pa);
        }
        db->con.commit();
        std::vector<benachrichtigungen::Preisereignis> nur_s;
        for (const auto& e : benachrichtigungen::preisereignisse(*db, JETZT.addDays(-30), JETZT, 0.0))
            if (e.eigene_nummer.startsWith(u"S-")) nur_s.push_back(e);
        QCOMPARE(liste(nur_s), QStringLiteral("S-1 shop-s.test -20d 100 | S-1 shop-s.test -10d 50 | "
                                              "S-2 shop-s.test -20d -50 | S-2 shop-s.test -10d -50"));
    }

    // Many sources, read in parts of their ids at once: the same events as one read on this
    // connection (it holds an uncommitted change, so nothing is read beside it) and as the
    // dashboard's pass over the history in time order. Sources with two readings in one second
    // stand at the start, in the middle and at the end of the ids, one of them in the second
    // that leads into the period; ids have a gap.
    void viele_quellen_in_teilen() {
        const db::Wert nichts;
        std::vector<qint64> ids;
        for (int i = 0; i < 40; ++i) {
            const QByteArray nummer = "V-" + QByteArray::number(i % 13);
            const QByteArray url = "https://shop-" + QByteArray::number(i % 3) + ".test/v/" + QByteArray::number(i);
            const qint64 id = quelle(*db, nummer.constData(), "Ware", "Obst", url.constData(), "Standard",
                                     i % 7 == 3 ? 0 : 1, nichts, 1.0, i % 5 == 0 ? 1 : 0);
            for (int tage = 45; tage >= 1; tage -= 1 + (i + tage) % 4)
                lesung(*db, id, vor_tagen(tage, i % 24), 1.0 + ((i * 7 + tage * 3) % 5) * 0.5);
            ids.push_back(id);
        }
        for (const int i : {0, 19, 39}) {
            lesung(*db, ids[size_t(i)], vor_tagen(12, 1), 3.0);
            lesung(*db, ids[size_t(i)], vor_tagen(12, 1), 1.0);
        }
        // The second leading into the period: its last reading in row order is the earlier price.
        lesung(*db, ids[20], vor_tagen(30, -1), 4.0);
        lesung(*db, ids[20], vor_tagen(30, -1), 2.0);
        lesung(*db, ids[20], vor_tagen(30), 2.5);
        db->con.ausfuehren(u"DELETE FROM artikel WHERE id = ?", {ids[25]});
        db->con.commit();

        const QDateTime seit = JETZT.addDays(-30);
        const auto ev = benachrichtigungen::preisereignisse(*db, seit, JETZT, 0.0);
        QVERIFY(ev.size() > 200);
        const auto von = [&](qint64 id) {
            QStringList teile;
            for (const auto& e : ev)
                if (e.artikel_id == id) teile << QStringLiteral("%1>%2@%3").arg(e.vorher).arg(e.jetzt).arg(e.zeitpunkt);
            teile.sort();
            return teile;
        };
        QVERIFY(von(ids[39]).contains(QStringLiteral("3>1@") + vor_tagen(12, 1)));
        QVERIFY(von(ids[20]).contains(QStringLiteral("2>2.5@") + vor_tagen(30)));
        QVERIFY(von(ids[25]).isEmpty());

        std::vector<benachrichtigungen::Preisereignis> wichtige;
        for (const auto& e : ev)
            if (e.wichtig) wichtige.push_back(e);
        QCOMPARE(benachrichtigungen::preisereignisse(*db, seit, JETZT, 0.0, true), wichtige);
        const auswertungen::Dashboarddaten d =
            auswertungen::_daten(*db, auswertungen::filter_aus_text(R"({"schwelle": 0})"));
        QCOMPARE(d.ev, ev);

        db->con.ausfuehren(u"UPDATE artikel SET notiz = 'offen' WHERE id = ?", {ids[1]});
        QVERIFY(db->con.in_transaktion());
        QCOMPARE(benachrichtigungen::preisereignisse(*db, seit, JETZT, 0.0), ev);
    }

    // The dashboard reads both periods' readings once for all its figures: they equal what
    // each evaluation gives on its own.
    void daten_gleichen_den_einzelnen_auswertungen_data() {
        QTest::addColumn<QString>("filter");
        QTest::newRow("30-tage") << R"({"schwelle": 0})";
        QTest::newRow("7-tage") << R"({"zeitraum": "7"})";
        QTest::newRow("haendler") << R"({"zeitraum": "90", "shop": "shop-a.test", "schwelle": 0})";
        QTest::newRow("profil") << R"({"zeitraum": "365", "profil": "Standard", "schwelle": 0})";
    }
    void daten_gleichen_den_einzelnen_auswertungen() {
        QFETCH(QString, filter);
        const basis::Json f = auswertungen::filter_aus_text(filter);
        const auswertungen::Filterwerte w = auswertungen::filter_lesen(f);
        const auswertungen::Dashboarddaten d = auswertungen::_daten(*db, f);
        const QDateTime seit = JETZT.addDays(-w.tage);
        const QDateTime vor_seit = seit.addDays(-w.tage);
        QCOMPARE(static_cast<const db::Zuverlaessigkeit&>(d.health),
                 db->zuverlaessigkeit_auswerten(w.tage, w.bereich, w.shop, w.profil, seit, JETZT));
        QCOMPARE(d.health._vorperiode, db->zuverlaessigkeit_auswerten(w.tage, w.bereich, w.shop, w.profil, vor_seit, seit));
        QVERIFY(d.health.gesamt > 0);
        const auto passt = [&](const benachrichtigungen::Preisereignis& e) {
            return (w.shop.isEmpty() || e.shop == w.shop) && (w.profil.isEmpty() || e.profil == w.profil);
        };
        std::vector<benachrichtigungen::Preisereignis> einzeln;
        for (const auto& e : benachrichtigungen::preisereignisse(*db, seit, JETZT, w.schwelle))
            if (passt(e)) einzeln.push_back(e);
        QCOMPARE(d.ev, einzeln);
        qint64 davor = 0;
        for (const auto& e : benachrichtigungen::preisereignisse(*db, vor_seit, seit, w.schwelle))
            if (passt(e) && e.zeitpunkt < basis::iso_sekunden(seit)) ++davor;
        QCOMPARE(d.health._preisereignisse_vorperiode, davor);
    }

    void daten_vorperiode() {
        const auswertungen::Dashboarddaten d = auswertungen::_daten(*db, auswertungen::filter_aus_text(R"({"zeitraum": "7"})"));
        // -7 d .. now: readings at -5 (prüfen), -4, -3, -2, -1 (failed), -1; the week before: -10, -8.
        QCOMPARE(d.health.gesamt, qint64(6));
        QCOMPARE(d.health._vorperiode.gesamt, qint64(2));
        QCOMPARE(d.mp.darueber, qint64(1));
        QCOMPARE(d.mp.ohne_markt, qint64(1));
    }
};

QTEST_GUILESS_MAIN(TestPreisereignisse)
#include "test_preisereignisse.moc"
