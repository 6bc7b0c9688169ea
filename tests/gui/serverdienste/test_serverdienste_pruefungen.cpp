// The periodic document checks of the main window's server services, against signed test-key
// documents on the test web: when each check is due, one job of a kind at a time, what the
// handlers store and which stamps they write, and a report after the database closed.

#include "kern/signatur/dokumentweb.h"

#include "agbdienst/agbdienst.h"
#include "auftraege/auftraege.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "bib/pumpen.h"
#include "db/datenbank.h"
#include "db/nachholen.h"
#include "db/verbindung.h"
#include "konfig/konfig.h"
#include "mitteilungen/mitteilungen.h"
#include "serverdienste/serverdienste.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QWidget>
#include <QtTest>

#include <map>
#include <memory>
#include <mutex>
#include <thread>

using basis::Json;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// The web handlers and the request counts use HOST, while the component and the fetches build
// their URLs from BASIS. Both have to mean the same server, or a fetch finds no handler.
const QString HOST = testdokumente::HOST;
const QString BASIS = testdokumente::BASIS;

// The path is both the key into `antworten` and the address of the handler. Whatever is neither
// "mitteilungen" nor "agb" counts as "konfig", as it does in signiertes, pruefen and laeuft, so a
// fourth kind needs a branch in each of them.
QString pfad_von(const QString& art) {
    if (art == u"mitteilungen") return s("/v1/mitteilungen");
    if (art == u"agb") return s("/v1/agb");
    return s("/v1/konfig");
}
// The names of the kinds double as prefixes of the setting keys: "agb" gives
// "agb_letzte_pruefung".
QString stempel_von(const QString& art) { return art + s("_letzte_pruefung"); }

Json konfig_dokument() {
    return Json{{"schema", 2},         {"signierer", "konfigserver"}, {"produkt", "Kelvaro"},
                {"erstellt", "2026-01-01T10:00:00Z"}, {"min_version", ""}, {"empfohlene_version", "99.0.0"},
                {"update_hinweis", "Bitte „bald“ aktualisieren."}, {"vollpaket_erlaubt", false}, {"signatur", ""}};
}

// The stored text of this document is compared character by character in ergebnis, so the dash,
// the quotation marks and the line breaks also check how the handler writes them.
Json agb_dokument() {
    return Json{{"schema", 2},      {"signierer", "agbserver"}, {"produkt", "Kelvaro"}, {"version", 3},
                {"stand", "01.01.2026"}, {"aenderungshinweis", "Abschnitt 4 neu gefasst."},
                {"text", "# AGB\n\nDie Nutzung ist erlaubt – „so“.\n"}, {"erstellt", "2026-01-01T08:00:00Z"},
                {"datenschutz", "Wir speichern nichts."}, {"agb_en", "# Terms"}, {"datenschutz_en", "We store nothing."},
                {"signatur", ""}};
}

// Two entries, which is the count ergebnis expects. Their range from 2026-01-01 to 2026-01-31 has
// to include the day that init gives the fetch as `heute`.
Json mitteilungs_dokument() {
    const auto eintrag = [](const char* id) {
        return Json{{"id", id}, {"titel", "Wartung"}, {"text", "Am Sonntag ist der Dienst kurz weg."},
                    {"wichtigkeit", "info"}, {"von", "2026-01-01"}, {"bis", "2026-01-31"},
                    {"link", ""}, {"min_version", ""}, {"max_version", ""}};
    };
    return Json{{"schema", 2}, {"signierer", "mitteilungsserver"}, {"produkt", "Kelvaro"}, {"erstellt", "2026-01-01"},
                {"mitteilungen", Json::array({eintrag("a"), eintrag("b")})}, {"signatur", ""}};
}

}  // namespace

// The test thread starts the checks and pumps events, the fetches run as jobs in the global thread
// pool. A job's result reaches the component only while events are processed, so each test waits
// through abwarten or pumpen before it looks at what was kept.
class TestServerdienstePruefungen : public QObject {
    Q_OBJECT

    testregeln::Schluesselpaar paar;
    // Signs the documents that must be refused: the fetches know only the public key of `paar`.
    testregeln::Schluesselpaar fremd;
    std::unique_ptr<testbib::Netzweb> netz;
    std::unique_ptr<db::Datenbank> datenbank;
    std::unique_ptr<basis::TestUhr> uhr;
    // Guards `antworten`, which the test changes through antwort while the web handlers read it.
    std::mutex sperre;
    std::map<QString, testbib::Antwort> antworten;  // by path

    db::Datenbank& db() { return *datenbank; }
    // The default "<fehlt>" keeps a setting that was never written apart from one stored as an
    // empty string.
    QString wert(const QString& schluessel) { return db().einstellung(schluessel, s("<fehlt>")); }

    // Takes effect from the next request on, since the handlers look the answer up each time; a
    // test need not register a handler again.
    void antwort(const QString& art, const testbib::Antwort& a) {
        std::lock_guard<std::mutex> g(sperre);
        antworten[pfad_von(art)] = a;
    }
    Json signiertes(const QString& art, bool echt = true) {
        const testregeln::Schluesselpaar& k = echt ? paar : fremd;
        if (art == u"mitteilungen") return k.signiert(mitteilungs_dokument());
        if (art == u"agb") return k.signiert(agb_dokument());
        return k.signiert(konfig_dokument());
    }
    // Counts requests, whatever came back, so an answer with status 404 or 500 counts as a fetch
    // too.
    int abrufe(const QString& art) { return netz->web.anzahl(HOST, pfad_von(art)); }

    // `erzwingen` reaches only the notices check; for the other two kinds it is dropped and the
    // call is an ordinary check.
    void pruefen(serverdienste::Serverdienste& d, const QString& art, bool erzwingen = false) {
        if (art == u"mitteilungen") d._mitteilungen_pruefen(erzwingen);
        else if (art == u"agb") d._agb_pruefen();
        else d._konfig_pruefen();
    }
    static bool laeuft(const serverdienste::Serverdienste& d, const QString& art) {
        if (art == u"mitteilungen") return d.mitteilungen_laufen();
        if (art == u"agb") return d.agb_laeuft();
        return d.konfig_laeuft();
    }
    // Is true at once if no check was started, so a test can call it in both cases. The test clock
    // goes along to pumpen, which is why later stamps are compared by their beginning only.
    bool abwarten(const serverdienste::Serverdienste& d, const QString& art) {
        return testbib::pumpen(*uhr, [&] { return !laeuft(d, art); });
    }

private slots:
    void init() {
        // Proxy settings of the machine that runs the test must not lead the requests away from
        // the test web.
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) qunsetenv(name);
        auftraege::netz_vorbereiten();
        netz = std::make_unique<testbib::Netzweb>();
        datenbank = std::make_unique<db::Datenbank>();
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
        // `antworten` outlives a single test, so all three kinds get their valid answer back here;
        // otherwise a 404 or a gate set by one row would still be there in the next.
        for (const QString& art : {s("mitteilungen"), s("agb"), s("konfig")}) {
            antwort(art, testbib::Antwort::json(QByteArray::fromStdString(signiertes(art).dump())));
            const QString pfad = pfad_von(art);
            // The returned answer is copied before the lock is released, so a later antwort cannot
            // change it halfway.
            netz->web.handler(HOST, pfad, [this, pfad](const testbib::Anfrage&) {
                std::lock_guard<std::mutex> g(sperre);
                return antworten[pfad];
            });
        }
        // The real fetches of each document kind, against the test web with the test keys.
        const QString k = paar.oeffentlich_hex();
        // This table is shared by the whole process: the replacements hold until cleanup puts the
        // standard ones back. They capture the key by value because they run long after init has
        // returned.
        auto& dienste = auftraege::auftragsdienste();
        dienste.mitteilungen_laden = [k] {
            mitteilungen::Quelle q;
            q.url = BASIS + s("/v1/mitteilungen");
            q.schluessel = {k, k};
            // The same day as the test clock, set by hand so that the active notices do not depend
            // on the real date.
            q.heute = s("2026-01-15");
            return mitteilungen::laden(q);
        };
        dienste.agb_laden = [k] {
            agb::Quelle q;
            q.url = BASIS + s("/v1/agb");
            q.schluessel_hex = k;
            return agb::laden(q);
        };
        dienste.konfig_laden = [k] {
            konfig::Quelle q;
            q.url = BASIS + s("/v1/konfig");
            q.schluessel_hex = k;
            return konfig::laden(q);
        };
    }
    void cleanup() {
        // The order matters: first the jobs end, since they use the test web, then their queued
        // reports are delivered, and only then do the services, the clock, the database and the
        // web go.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        auftraege::auftragsdienste() = auftraege::standard_auftragsdienste();
        uhr.reset();
        datenbank.reset();
        netz.reset();
    }

    // Now is 2026-01-15 10:00. A check that is due fetches once and its handler writes the
    // stamp; one that is not fetches nothing and leaves the stamp.
    void faellig_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("stempel");  // null: none stored
        QTest::addColumn<bool>("faellig");
        QTest::newRow("Konfig ohne Stempel") << s("konfig") << QString() << true;
        QTest::newRow("Konfig kein Datum") << s("konfig") << s("neulich") << true;
        QTest::newRow("Konfig leer") << s("konfig") << s("") << true;
        // From 04:01 to 10:00 is one minute short of six hours. The next row, at exactly six
        // hours, is due, so the limit itself belongs to the due side.
        QTest::newRow("Konfig 5 h 59 min") << s("konfig") << s("2026-01-15T04:01:00") << false;
        QTest::newRow("Konfig 6 h") << s("konfig") << s("2026-01-15T04:00:00") << true;
        // Two hours ahead of now. If this were not due, a clock once set wrong would hold the
        // checks off until that time had passed.
        QTest::newRow("Konfig in der Zukunft") << s("konfig") << s("2026-01-15T12:00:00") << true;
        // By its digits this stamp is only one hour old and would not be due; the offset at its
        // end makes the difference.
        QTest::newRow("Konfig mit Versatz") << s("konfig") << s("2026-01-15T09:00:00+01:00") << true;
        QTest::newRow("AGB 23 h 59 min") << s("agb") << s("2026-01-14T10:01:00") << false;
        QTest::newRow("AGB 24 h") << s("agb") << s("2026-01-14T10:00:00") << true;
        QTest::newRow("AGB ohne Stempel") << s("agb") << QString() << true;
        QTest::newRow("Mitteilungen 29 min") << s("mitteilungen") << s("2026-01-15T09:31:00") << false;
        QTest::newRow("Mitteilungen 30 min") << s("mitteilungen") << s("2026-01-15T09:30:00") << true;
        QTest::newRow("Mitteilungen kein Datum") << s("mitteilungen") << s("25:00") << true;
    }
    void faellig() {
        QFETCH(QString, art);
        QFETCH(QString, stempel);
        QFETCH(bool, faellig);
        // Null and empty differ here: s("") is an empty string that is not null, so the row
        // "Konfig leer" really stores an empty stamp, while QString() stores none.
        if (!stempel.isNull()) db().einstellung_setzen(stempel_von(art), stempel);
        QWidget fenster;
        serverdienste::Serverdienste dienste(&fenster, db(), BASIS);
        pruefen(dienste, art);
        // The check decides and sets its running flag within the call. No events have been
        // processed since, so no report can have cleared the flag yet.
        QCOMPARE(laeuft(dienste, art), faellig);
        QVERIFY(abwarten(dienste, art));
        QCOMPARE(abrufe(art), faellig ? 1 : 0);
        // The prefix accepts 10:00 to 10:09, as the clock may move while waiting. A check that was
        // not due must leave the stamp exactly as it was; the rows without a stamp are all due and
        // never get there.
        if (faellig)
            QVERIFY2(wert(stempel_von(art)).startsWith(s("2026-01-15T10:0")), qPrintable(wert(stempel_von(art))));
        else
            QCOMPARE(wert(stempel_von(art)), stempel);
    }

    // What each handler keeps for each answer of the service. Terms and configuration count
    // every completed fetch; notices only a successful one.
    void ergebnis_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<int>("fall");  // 0 valid, 1 none published (404), 2 status 500, 3 foreign signature
        QTest::addColumn<bool>("gespeichert");
        QTest::addColumn<bool>("gestempelt");
        for (const char* art : {"konfig", "agb"}) {
            const QString a = s(art);
            // All four rows are stamped: after a failure too, the next fetch waits for the full
            // interval, six hours for the configuration and a day for the terms.
            QTest::newRow(qPrintable(a + s(" gültig"))) << a << 0 << true << true;
            QTest::newRow(qPrintable(a + s(" 404"))) << a << 1 << false << true;
            QTest::newRow(qPrintable(a + s(" 500"))) << a << 2 << false << true;
            QTest::newRow(qPrintable(a + s(" fremde Signatur"))) << a << 3 << false << true;
        }
        QTest::newRow("mitteilungen gültig") << s("mitteilungen") << 0 << true << true;
        // 404 means that nothing is published, which for notices is a successful answer with an
        // empty list: a stamp, but a count of 0. The two failures below leave no stamp, so the
        // next check is due again.
        QTest::newRow("mitteilungen 404") << s("mitteilungen") << 1 << false << true;
        QTest::newRow("mitteilungen 500") << s("mitteilungen") << 2 << false << false;
        QTest::newRow("mitteilungen fremde Signatur") << s("mitteilungen") << 3 << false << false;
    }
    void ergebnis() {
        QFETCH(QString, art);
        QFETCH(int, fall);
        QFETCH(bool, gespeichert);
        QFETCH(bool, gestempelt);
        QStringList gemeldet;
        basis::fehlermelder_setzen([&](const QString&, const QString& m) { gemeldet << m; });
        // Only case 3 signs with the foreign key. In case 0 this is also the document that the
        // stored one is compared with.
        const Json dokument = signiertes(art, fall != 3);
        if (fall == 1) antwort(art, testbib::Antwort::status_nur(404));
        else if (fall == 2) antwort(art, testbib::Antwort::json("{}", 500));
        else antwort(art, testbib::Antwort::json(QByteArray::fromStdString(dokument.dump())));
        QWidget fenster;
        serverdienste::Serverdienste dienste(&fenster, db(), BASIS);
        // Needs no forcing: no stamp is stored yet, so the check is due.
        pruefen(dienste, art);
        QVERIFY(abwarten(dienste, art));
        basis::fehlermelder_setzen({});
        QCOMPARE(gemeldet, QStringList());  // every failure is silent
        QCOMPARE(wert(stempel_von(art)) != s("<fehlt>"), gestempelt);
        if (art == u"konfig") {
            // The configuration unit settles the stored form; here only what it holds.
            const QString gespeichert_text = wert(s("konfig_dokument"));
            QCOMPARE(gespeichert_text != s("<fehlt>"), gespeichert);
            // Compared as parsed JSON, so key order and spacing of the stored text do not matter;
            // the terms below are compared as exact text.
            if (gespeichert) QVERIFY(basis::json_lesen(gespeichert_text.toStdString()) == dokument);
        } else if (art == u"agb")
            QCOMPARE(wert(s("agb_dokument")), gespeichert ? basis::json_qtext(dokument, basis::JsonStil::python_roh) : s("<fehlt>"));
        else
            QCOMPARE(dienste.mitteilungen_anzahl(), gespeichert ? 2 : 0);
    }

    // A check whose answer comes while the store is held, by an import of this process (a
    // worker that holds its one transaction) or by another program: no box, nothing said; the
    // document and the stamp are written once the store is free, on the program's clock, and
    // the check is not due again.
    void stempel_bei_besetzter_datenbank_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<bool>("import");
        for (const char* art : {"konfig", "agb", "mitteilungen"}) {
            QTest::newRow(qPrintable(s(art) + s(", Import"))) << s(art) << true;
            QTest::newRow(qPrintable(s(art) + s(", anderes Programm"))) << s(art) << false;
        }
    }
    void stempel_bei_besetzter_datenbank() {
        QFETCH(QString, art);
        QFETCH(bool, import);
        QStringList gemeldet;
        basis::fehlermelder_setzen([&](const QString&, const QString& m) { gemeldet << m; });
        const auto melder = qScopeGuard([] { basis::fehlermelder_setzen({}); });
        // Declared before the thread that uses them, so they are destroyed after it has been
        // joined.
        QSemaphore haelt, los;
        std::jthread halter([&] {
            std::optional<db::Nebenarbeit> arbeit;
            // Only the import case registers as side work of this process; the other program is
            // played by a plain second connection.
            if (import) arbeit.emplace(db::Nebenarbeit::AmStueck{});
            db::Verbindung eigene(db().pfad);
            // IMMEDIATE takes SQLite's write lock at once instead of at the first write, so
            // `haelt` is released only when the store is really held.
            eigene.ausfuehren(u"BEGIN IMMEDIATE");
            haelt.release();
            // Bounded, so a test that never releases `los` cannot leave this thread waiting for
            // good.
            los.tryAcquire(1, 60000);
            eigene.rollback();
        });
        // Declared after `halter` and therefore run before its destructor joins. A failed QVERIFY
        // returns early, and without this release the join would wait until the 60 seconds are
        // over.
        const auto frei = qScopeGuard([&] { los.release(); });
        QVERIFY(haelt.tryAcquire(1, 20000));
        // Shortens how long this connection waits for the lock, so that a write attempt against
        // the held store gives up soon instead of blocking the test thread.
        db().con.wartezeit_setzen(100);
        QWidget fenster;
        serverdienste::Serverdienste dienste(&fenster, db(), BASIS);
        pruefen(dienste, art);
        // The check counts as finished although nothing could be written; the writing is made up
        // for later and does not keep the running flag set.
        QVERIFY(abwarten(dienste, art));
        // Time for several further attempts while the store is still held: none may succeed, and
        // none may report an error.
        uhr->vorspulen(3 * db::NACHHOLEN_MS);
        QCOMPARE(wert(stempel_von(art)), s("<fehlt>"));
        QCOMPARE(gemeldet, QStringList());
        los.release();
        // After the join the rollback is done and the lock is gone, so a single further period has
        // to be enough for the writes.
        halter.join();
        uhr->vorspulen(db::NACHHOLEN_MS);
        QVERIFY2(wert(stempel_von(art)).startsWith(s("2026-01-15T10:0")), qPrintable(wert(stempel_von(art))));
        if (art == u"konfig") QVERIFY(wert(s("konfig_dokument")) != s("<fehlt>"));
        if (art == u"agb") QVERIFY(wert(s("agb_dokument")) != s("<fehlt>"));
        QCOMPARE(gemeldet, QStringList());
        // The stamp written late counts like any other, so the interval holds this check off.
        pruefen(dienste, art);
        QVERIFY(!laeuft(dienste, art));
    }

    // While a job of a kind runs, a further check of that kind (a timer tick, the notices
    // button) starts none; the forced notices check skips only the interval.
    void einer_zur_zeit_data() {
        QTest::addColumn<QString>("art");
        QTest::newRow("mitteilungen") << s("mitteilungen");
        QTest::newRow("agb") << s("agb");
        QTest::newRow("konfig") << s("konfig");
    }
    void einer_zur_zeit() {
        QFETCH(QString, art);
        auto tor = std::make_shared<testbib::Tor>();
        testbib::Antwort a = testbib::Antwort::json(QByteArray::fromStdString(signiertes(art).dump()));
        // The web holds this answer back until the gate opens, which keeps the job running for as
        // long as the test needs.
        a.tor = tor;
        antwort(art, a);
        QWidget fenster;
        serverdienste::Serverdienste dienste(&fenster, db(), BASIS);
        pruefen(dienste, art);
        QVERIFY(laeuft(dienste, art));
        // Waits until the request hangs at the gate, so the two checks that follow surely meet a
        // running job.
        QTRY_VERIFY_WITH_TIMEOUT(tor->wartende() > 0, 10000);
        pruefen(dienste, art, true);
        pruefen(dienste, art);
        tor->oeffnen();
        QVERIFY(abwarten(dienste, art));
        QCOMPARE(abrufe(art), 1);
        // Done: the interval holds the next check off, except a forced notices check.
        pruefen(dienste, art);
        QVERIFY(!laeuft(dienste, art));
        if (art == u"mitteilungen") {
            // Five minutes are well within the 30 minute interval, so only the forcing can start
            // this second fetch. The answer still carries the gate, which is open by now.
            uhr->vorspulen(5 * 60 * 1000);
            dienste._mitteilungen_pruefen(true);
            QVERIFY(dienste.mitteilungen_laufen());
            QVERIFY(abwarten(dienste, art));
            QCOMPARE(abrufe(art), 2);
        }
    }

    // Quitting closes the database while the jobs are on their way: the late reports store
    // nothing and report no error.
    void bericht_nach_geschlossener_datenbank() {
        auto tor = std::make_shared<testbib::Tor>();
        // All three kinds wait at one gate. That three requests hang there together shows that the
        // limit of one job holds for each kind and not for all of them.
        for (const QString& art : {s("mitteilungen"), s("agb"), s("konfig")}) {
            testbib::Antwort a = testbib::Antwort::json(QByteArray::fromStdString(signiertes(art).dump()));
            a.tor = tor;
            antwort(art, a);
        }
        QStringList gemeldet;
        basis::fehlermelder_setzen([&](const QString&, const QString& m) { gemeldet << m; });
        QWidget fenster;
        serverdienste::Serverdienste dienste(&fenster, db(), BASIS);
        dienste._mitteilungen_pruefen();
        dienste._agb_pruefen();
        dienste._konfig_pruefen();
        QTRY_VERIFY_WITH_TIMEOUT(tor->wartende() == 3, 10000);
        // Closed before the gate opens, so that not one of the three reports can arrive while the
        // database is still usable.
        db().schliessen();
        tor->oeffnen();
        // The running flags have to fall even though the reports store nothing.
        QVERIFY(testbib::pumpen(*uhr, [&] {
            return !dienste.mitteilungen_laufen() && !dienste.agb_laeuft() && !dienste.konfig_laeuft();
        }));
        basis::fehlermelder_setzen({});
        QCOMPARE(gemeldet, QStringList());
        // The answer held two valid notices, and the count needs no database, yet the late report
        // is dropped as a whole.
        QCOMPARE(dienste.mitteilungen_anzahl(), 0);
        // A check asked for after the close starts nothing.
        dienste._konfig_pruefen();
        // No stamp was written, so with an open database this check would have been due.
        QVERIFY(!dienste.konfig_laeuft());
    }
};

// Creates the QApplication that the QWidget in each test needs. The moc file follows because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestServerdienstePruefungen)
#include "test_serverdienste_pruefungen.moc"
