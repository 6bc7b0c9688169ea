// The reliability of the price queries: which readings count (scope, filters, period), how a
// status is classed, the quotes, the retailer, day and error lists with their orders, and
// the freshness of the sources' last readings.

#include "basis/uhr.h"
#include "bib/anweisungen.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "db/zuverlaessigkeit.h"

#include <QtTest>

#include <memory>

using db::Datenbank;
using db::Lesezustand;
using db::Wert;
using db::Zeitgrenze;
using db::Zuverlaessigkeit;

Q_DECLARE_METATYPE(Lesezustand)
Q_DECLARE_METATYPE(Zeitgrenze)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
const QDateTime JETZT(QDate(2026, 6, 30), QTime(12, 0));

struct Quelle {
    const char* url = "https://www.shop-a.test/p";
    const char* bereich = "";
    const char* profil = "Standard";
    qint64 aktiv = 1;
};

QString shops_text(const Zuverlaessigkeit& z) {
    QStringList teile;
    for (const auto& e : z.shops)
        teile << QStringLiteral("%1 %2/%3/%4/%5 %6 %7 n%8 [%9]")
                     .arg(e.shop)
                     .arg(e.gesamt)
                     .arg(e.ok)
                     .arg(e.auffaellig)
                     .arg(e.fehler)
                     .arg(e.quote)
                     .arg(e.letzte)
                     .arg(e.artikel)
                     .arg(e.hauptgrund);
    return teile.join(u" | ");
}

}  // namespace

class TestZuverlaessigkeit : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<Datenbank> db;

    qint64 quelle(const Quelle& q = {}) {
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, bereich, browserprofil, aktiv) VALUES ('A', ?, ?, ?, ?)",
                           {s(q.url), s(q.bereich), s(q.profil), q.aktiv});
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    void lesung(qint64 id, const QString& zeit, const Wert& status = Wert(QStringLiteral("ok"))) {
        db->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) VALUES (?, ?, 1.0, ?)",
                           {id, zeit, status});
    }
    // `n` readings of the source on one day, `ok` of them good, the rest failed.
    void lesungen(qint64 id, int n, int ok, const QString& tag = QStringLiteral("2026-06-29")) {
        for (int i = 0; i < n; ++i)
            lesung(id, QStringLiteral("%1T%2").arg(tag, QTime(0, 0).addSecs(i).toString(u"HH:mm:ss")),
                   i < ok ? Wert(s("ok")) : Wert(s("Preis nicht gefunden")));
        db->con.commit();
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(JETZT);
        db = std::make_unique<Datenbank>();
    }
    void cleanup() {
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    void zustand_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<Lesezustand>("zustand");
        QTest::newRow("ok") << s("ok") << Lesezustand::ok;
        QTest::newRow("gross mit blanks") << s("  OK\t") << Lesezustand::ok;
        QTest::newRow("pruefen") << s("Prüfen") << Lesezustand::auffaellig;
        QTest::newRow("pruefen ascii") << s("PRUEFEN") << Lesezustand::auffaellig;
        QTest::newRow("auffaellig") << s(" AUFFÄLLIG ") << Lesezustand::auffaellig;
        QTest::newRow("auffaellig ascii") << s("auffaellig") << Lesezustand::auffaellig;
        QTest::newRow("leer") << s("") << Lesezustand::fehler;
        QTest::newRow("blanks") << s("   ") << Lesezustand::fehler;
        QTest::newRow("okay") << s("okay") << Lesezustand::fehler;
        QTest::newRow("fehlertext") << s("Zeitüberschreitung") << Lesezustand::fehler;
    }
    void zustand() {
        QFETCH(QString, status);
        QFETCH(Lesezustand, zustand);
        QCOMPARE(db::zustand_von(status), zustand);
    }

    // Quotes to one decimal, an exact half to the even digit; a conspicuous reading is not good.
    void quote_data() {
        QTest::addColumn<int>("gesamt");
        QTest::addColumn<int>("ok");
        QTest::addColumn<double>("quote");
        QTest::newRow("1 von 16") << 16 << 1 << 6.2;
        QTest::newRow("3 von 16") << 16 << 3 << 18.8;
        QTest::newRow("2 von 3") << 3 << 2 << 66.7;
        QTest::newRow("1999 von 2000") << 2000 << 1999 << 100.0;
        QTest::newRow("keiner") << 4 << 0 << 0.0;
    }
    void quote() {
        QFETCH(int, gesamt);
        QFETCH(int, ok);
        QFETCH(double, quote);
        const qint64 id = quelle();
        lesungen(id, gesamt, ok);
        const Zuverlaessigkeit z = db->zuverlaessigkeit_auswerten();
        QCOMPARE(z.gesamt, qint64(gesamt));
        QCOMPARE(z.ok, qint64(ok));
        QCOMPARE(z.quote, std::optional<double>(quote));
        QCOMPARE(z.shops.size(), std::size_t(1));
        QCOMPARE(z.shops[0].quote, quote);
        QCOMPARE(z.trend.size(), std::size_t(1));
        QCOMPARE(z.trend[0].quote, quote);
        QCOMPARE(db::quote_von(ok, gesamt), quote);
    }

    void nichts_zu_zaehlen() {
        // No active source at all.
        quelle({.aktiv = 0});
        Zuverlaessigkeit z = db->zuverlaessigkeit_auswerten();
        QCOMPARE(z, Zuverlaessigkeit());

        // Sources in scope, but no reading in the period.
        const qint64 a = quelle();
        quelle({.url = "https://shop-b.test/x"});
        lesung(a, s("2026-01-01T10:00:00"));
        db->con.commit();
        z = db->zuverlaessigkeit_auswerten();
        Zuverlaessigkeit leer;
        leer.artikel = 2;
        leer.ohne_pruefung = 2;
        leer.aktualitaet.ueber_24h_oder_ohne = 2;
        QCOMPARE(z, leer);
        QVERIFY(!z.quote);
        QVERIFY(!db->con.in_transaktion());
    }

    // One pass over readings of several retailers: counts, lists and their orders.
    void zaehlen_und_ordnen() {
        const qint64 a1 = quelle();
        const qint64 a2 = quelle({.url = "https://shop-a.test/q"});
        const qint64 b = quelle({.url = "https://www.shop-b.test/p"});
        const qint64 c = quelle({.url = "https://shop-c.test/p"});
        const qint64 leer = quelle({.url = ""});
        const qint64 kaputt = quelle({.url = "http://[::1"});
        const qint64 stumm = quelle({.url = "https://shop-d.test/p"});
        const qint64 aus = quelle({.aktiv = 0});
        Q_UNUSED(stumm);

        // shop-a.test: 2 of 4 good, two error texts once each (the later one in code-point
        // order is the main reason), over two sources.
        lesung(a1, s("2026-06-28T10:00:00"), s("ok"));
        lesung(a1, s("2026-06-29T09:00:00"), s(" Seite leer "));
        lesung(a2, s("2026-06-29T08:00:00"), s("ok"));
        lesung(a2, s("2026-06-30T01:00:00"), s("Preis fehlt"));
        // shop-b.test: 1 of 2 good, the other conspicuous.
        lesung(b, s("2026-06-29T10:00:00"), s("OK"));
        lesung(b, s("2026-06-30T10:00:00"), s("Prüfen"));
        // shop-c.test: 2 of 4, both failures with texts that differ in case only.
        lesung(c, s("2026-06-28T10:00:00"), s("ok"));
        lesung(c, s("2026-06-28T10:00:01"), s("ok"));
        lesung(c, s("2026-06-28T10:00:02"), s("preis fehlt"));
        lesung(c, s("2026-06-28T10:00:03"), s("Preis fehlt"));
        // No domain: "unbekannt"; an empty or missing status is an unknown error, blanks an
        // empty error text.
        lesung(leer, s("2026-06-29T10:00:00"), Wert());
        lesung(leer, s("2026-06-29T10:00:01"), s(""));
        lesung(kaputt, s("2026-06-29T10:00:02"), s("  "));
        // Not in scope.
        lesung(aus, s("2026-06-29T10:00:00"), s("Fehler"));
        db->con.commit();

        const Zuverlaessigkeit z = db->zuverlaessigkeit_auswerten();
        QCOMPARE(z.gesamt, qint64(13));
        QCOMPARE(z.ok, qint64(5));
        QCOMPARE(z.auffaellig, qint64(1));
        QCOMPARE(z.fehler, qint64(7));
        QCOMPARE(z.quote, std::optional<double>(38.5));
        QCOMPARE(z.artikel, qint64(7));
        QCOMPARE(z.ohne_pruefung, qint64(1));
        QCOMPARE(z.letzte, s("2026-06-30T10:00:00"));
        // Quote ascending; at an equal quote more readings first, then the retailer key.
        QCOMPARE(shops_text(z), s("unbekannt 3/0/0/3 0 2026-06-29T10:00:02 n2 [Unbekannter Fehler] | "
                                  "shop-a.test 4/2/0/2 50 2026-06-30T01:00:00 n2 [Seite leer] | "
                                  "shop-c.test 4/2/0/2 50 2026-06-28T10:00:03 n1 [preis fehlt] | "
                                  "shop-b.test 2/1/1/0 50 2026-06-30T10:00:00 n1 []"));
        QStringList tage;
        for (const auto& t : z.trend)
            tage << QStringLiteral("%1 %2/%3/%4/%5 %6").arg(t.tag).arg(t.gesamt).arg(t.ok).arg(t.auffaellig).arg(t.fehler).arg(t.quote);
        QCOMPARE(tage, (QStringList{s("2026-06-28 5/3/0/2 60"), s("2026-06-29 6/2/0/4 33.3"), s("2026-06-30 2/0/1/1 0")}));
        QStringList gruende;
        for (const auto& g : z.fehlergruende) gruende << QStringLiteral("%1=%2").arg(g.grund).arg(g.anzahl);
        QCOMPARE(gruende, (QStringList{s("Preis fehlt=2"), s("Unbekannter Fehler=2"), s("=1"), s("Seite leer=1"),
                                       s("preis fehlt=1")}));
        // Freshness from now (12:00 on the 30th): b 2 hours, a2 11 hours, the others a day or
        // more; the silent source has no reading.
        QCOMPARE(z.aktualitaet, (db::Aktualitaet{0, 1, 1, 5}));
    }

    // Area, retailer and profile narrow the sources; an empty profile counts as "Standard".
    void filter_data() {
        QTest::addColumn<QString>("bereich");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("profil");
        QTest::addColumn<qint64>("artikel");
        QTest::addColumn<qint64>("gesamt");
        QTest::newRow("alle") << QString() << QString() << QString() << qint64(4) << qint64(4);
        QTest::newRow("bereich") << s("Kaffee") << QString() << QString() << qint64(2) << qint64(2);
        QTest::newRow("bereich andere schreibung") << s("kaffee") << QString() << QString() << qint64(0) << qint64(0);
        QTest::newRow("domain") << QString() << s("shop-a.test") << QString() << qint64(3) << qint64(3);
        QTest::newRow("domain mit www") << QString() << s("www.shop-a.test") << QString() << qint64(0) << qint64(0);
        QTest::newRow("standard mit leerem") << QString() << QString() << s("Standard") << qint64(2) << qint64(2);
        QTest::newRow("markt") << QString() << QString() << s("Markt Nord") << qint64(2) << qint64(2);
        QTest::newRow("alles zusammen") << s("Kaffee") << s("shop-a.test") << s("Standard") << qint64(1) << qint64(1);
    }
    void filter() {
        QFETCH(QString, bereich);
        QFETCH(QString, domain);
        QFETCH(QString, profil);
        QFETCH(qint64, artikel);
        QFETCH(qint64, gesamt);
        const qint64 a = quelle({.bereich = "Kaffee"});
        const qint64 b = quelle({.bereich = "Tee", .profil = ""});
        const qint64 c = quelle({.url = "https://shop-a.test/2", .bereich = "Kaffee", .profil = "Markt Nord"});
        const qint64 d = quelle({.url = "https://shop-b.test/2", .profil = "Markt Nord"});
        for (const qint64 id : {a, b, c, d}) lesung(id, s("2026-06-29T10:00:00"));
        db->con.commit();
        const Zuverlaessigkeit z = db->zuverlaessigkeit_auswerten(30, bereich, domain, profil);
        QCOMPARE(z.artikel, artikel);
        QCOMPARE(z.gesamt, gesamt);
    }

    // Bounds compared as text: `seit` inclusive, `bis` exclusive; an explicit `seit` wins over
    // the days, which count back from now also when `bis` is given.
    void zeitraum_data() {
        using G = Zeitgrenze;
        QTest::addColumn<std::optional<qint64>>("tage");
        QTest::addColumn<G>("seit");
        QTest::addColumn<G>("bis");
        QTest::addColumn<QStringList>("gezaehlt");
        const QStringList alle{s("2026-05-01T12:00:00"), s("2026-05-31T11:59:59"), s("2026-05-31T12:00:00"),
                               s("2026-06-20T08:00:00"), s("2026-06-30T11:00:00")};
        QTest::newRow("30 tage") << std::optional<qint64>(30) << G() << G() << alle.mid(2);
        QTest::newRow("null tage") << std::optional<qint64>(0) << G() << G() << alle;
        QTest::newRow("ohne tage") << std::optional<qint64>() << G() << G() << alle;
        QTest::newRow("seit gewinnt") << std::optional<qint64>(1) << G(QDateTime(QDate(2026, 5, 1), QTime(12, 0)))
                                      << G() << alle;
        QTest::newRow("bis exklusiv") << std::optional<qint64>(30) << G() << G(s("2026-06-30T11:00:00"))
                                      << alle.mid(2, 2);
        QTest::newRow("text grenzen") << std::optional<qint64>() << G(s("2026-05-31")) << G(s("2026-06-21"))
                                      << alle.mid(1, 3);
        // A fraction of a second: the reading of that second lies before the lower bound and
        // before the upper one.
        QTest::newRow("seit mit bruch") << std::optional<qint64>()
                                        << G(QDateTime(QDate(2026, 5, 31), QTime(12, 0, 0, 250))) << G()
                                        << alle.mid(3);
        QTest::newRow("bis mit bruch") << std::optional<qint64>() << G()
                                       << G(QDateTime(QDate(2026, 5, 31), QTime(12, 0, 0, 250))) << alle.mid(0, 3);
    }
    void zeitraum() {
        QFETCH(std::optional<qint64>, tage);
        QFETCH(Zeitgrenze, seit);
        QFETCH(Zeitgrenze, bis);
        QFETCH(QStringList, gezaehlt);
        const qint64 id = quelle();
        const QStringList zeiten{s("2026-05-01T12:00:00"), s("2026-05-31T11:59:59"), s("2026-05-31T12:00:00"),
                                 s("2026-06-20T08:00:00"), s("2026-06-30T11:00:00")};
        // Stored out of time order: the result must not depend on it.
        for (const int i : {3, 0, 4, 2, 1}) lesung(id, zeiten[i]);
        db->con.commit();
        const Zuverlaessigkeit z = db->zuverlaessigkeit_auswerten(tage, QString(), QString(), QString(), seit, bis);
        QCOMPARE(z.gesamt, qint64(gezaehlt.size()));
        QStringList tage_gezaehlt;
        for (const QString& t : gezaehlt)
            if (!tage_gezaehlt.contains(t.left(10))) tage_gezaehlt << t.left(10);
        QStringList trend;
        for (const auto& t : z.trend) trend << t.tag;
        QCOMPARE(trend, tage_gezaehlt);
        QCOMPARE(z.letzte, gezaehlt.isEmpty() ? QString() : gezaehlt.back());
    }

    // The freshness buckets [0, 1), [1, 6), [6, 24) hours and 24 or more, borders to the
    // older bucket; measured from `bis` when it is a moment, otherwise from now.
    void aktualitaet_data() {
        QTest::addColumn<QString>("letzte");
        QTest::addColumn<int>("eimer");  // 0 to 3 in the order of the record
        QTest::newRow("eben") << s("2026-06-30T11:30:00") << 0;
        QTest::newRow("genau 1 h") << s("2026-06-30T11:00:00") << 1;
        QTest::newRow("knapp 6 h") << s("2026-06-30T06:00:01") << 1;
        QTest::newRow("genau 6 h") << s("2026-06-30T06:00:00") << 2;
        QTest::newRow("knapp 24 h") << s("2026-06-29T12:00:01") << 2;
        QTest::newRow("genau 24 h") << s("2026-06-29T12:00:00") << 3;
        QTest::newRow("spaeter als bezug") << s("2026-06-30T13:00:00") << 0;
        QTest::newRow("mit bruch") << s("2026-06-30T11:00:00.500000") << 0;
        QTest::newRow("mit leerzeichen") << s("2026-06-30 10:00:00") << 1;
        QTest::newRow("mit zone") << s("2026-06-30T11:30:00+02:00") << 3;
        QTest::newRow("ohne sekunden") << s("2026-06-30T11:30") << 0;
        QTest::newRow("unlesbar") << s("2026-06-30Tmittag") << 3;
    }
    void aktualitaet() {
        QFETCH(QString, letzte);
        QFETCH(int, eimer);
        const qint64 id = quelle();
        lesung(id, letzte);
        db->con.commit();
        const auto eimer_von = [](const db::Aktualitaet& a) {
            const qint64 werte[] = {a.unter_1h, a.von_1_bis_6h, a.von_6_bis_24h, a.ueber_24h_oder_ohne};
            for (int i = 0; i < 4; ++i)
                if (werte[i]) return werte[i] == 1 ? i : -1;
            return -1;
        };
        QCOMPARE(eimer_von(db->zuverlaessigkeit_auswerten(0).aktualitaet), eimer);

        // The same reading seen from an upper bound two days later (a moment), and from now
        // when that bound is a text.
        const QDateTime morgen = JETZT.addDays(2);
        const auto spaeter = db->zuverlaessigkeit_auswerten(0, QString(), QString(), QString(), Zeitgrenze(),
                                                            Zeitgrenze(morgen));
        QCOMPARE(eimer_von(spaeter.aktualitaet), 3);
        const auto als_text = db->zuverlaessigkeit_auswerten(0, QString(), QString(), QString(), Zeitgrenze(),
                                                             Zeitgrenze(s("2026-07-02T12:00:00")));
        QCOMPARE(eimer_von(als_text.aktualitaet), eimer);
    }

    // The evaluations window's previous period: freshness measured from the period's start.
    void vorperiode_misst_vom_beginn() {
        const qint64 id = quelle();
        lesung(id, s("2026-05-31T08:00:00"));
        lesung(id, s("2026-06-30T11:00:00"));
        db->con.commit();
        const QDateTime beginn = JETZT.addDays(-30);
        const auto vorher = db->zuverlaessigkeit_auswerten(30, QString(), QString(), QString(),
                                                           Zeitgrenze(beginn.addDays(-30)), Zeitgrenze(beginn));
        QCOMPARE(vorher.gesamt, qint64(1));
        QCOMPARE(vorher.aktualitaet.von_1_bis_6h, qint64(1));
        const auto jetzt = db->zuverlaessigkeit_auswerten(30, QString(), QString(), QString(), Zeitgrenze(beginn),
                                                          Zeitgrenze(JETZT));
        QCOMPARE(jetzt.gesamt, qint64(1));
        QCOMPARE(jetzt.aktualitaet.von_1_bis_6h, qint64(1));
    }

    // A month of readings is read from the covering index alone, along its order: with a lower
    // bound, with both bounds and without any. The plans are those of the statements the
    // evaluation runs, with their values.
    void liest_nur_den_index_data() {
        QTest::addColumn<int>("tage");  // 0: no lower bound
        QTest::addColumn<bool>("bis");
        QTest::addColumn<qint64>("gesamt");
        QTest::newRow("30 tage") << 30 << false << qint64(20);
        QTest::newRow("zeitraum") << 30 << true << qint64(18);
        QTest::newRow("ohne grenze") << 0 << false << qint64(20);
    }
    void liest_nur_den_index() {
        QFETCH(int, tage);
        QFETCH(bool, bis);
        QFETCH(qint64, gesamt);
        const qint64 id = quelle();
        for (int i = 0; i < 20; ++i) lesung(id, QStringLiteral("2026-06-%1T10:00:00").arg(i + 10));
        db->con.commit();
        db->con.ausfuehren(u"ANALYZE");
        testbib::Anweisungen anweisungen(db->con);
        const Zuverlaessigkeit z =
            bis ? db->zuverlaessigkeit_auswerten(tage, {}, {}, {}, Zeitgrenze(JETZT.addDays(-tage)),
                                                 Zeitgrenze(QDateTime(QDate(2026, 6, 28), QTime(0, 0))))
                : db->zuverlaessigkeit_auswerten(tage ? std::optional<qint64>(tage) : std::nullopt);
        anweisungen.beenden();
        QCOMPARE(z.gesamt, gesamt);
        const QStringList verlauf = anweisungen.mit(s("FROM verlauf"));
        QCOMPARE(verlauf.size(), qsizetype(1));
        QCOMPARE(verlauf.front().contains(u"zeitpunkt >="), tage != 0);
        QCOMPARE(verlauf.front().contains(u"zeitpunkt <"), bis);
        const QString text = anweisungen.plan(verlauf.front());
        QVERIFY2(text.contains(u"COVERING INDEX idx_verlauf_zeitfolge"), qPrintable(text));
        QVERIFY2(!text.contains(u"TEMP B-TREE"), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestZuverlaessigkeit)
#include "test_zuverlaessigkeit.moc"
