// The comparison dialog's background search job: reports in order on the receiver's thread,
// one end report in every case (result, cancel, error), nothing for a receiver that is gone;
// and the table of how each retailer's outcome is shown.
#include "basis/fehler.h"
#include "marktvergleich/ampel.h"
#include "marktvergleich/suchjob.h"
#include "sprache/sprache.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <memory>
#include <stdexcept>

using marktvergleich::EngineAuftrag;

namespace {

// What the receiver saw, in arrival order: "domain/status/anzahl" per report, "fertig" at the end.
struct Protokoll {
    QStringList ereignisse;
    int fertig = 0;
    std::optional<basis::Json> ergebnis;
    bool nur_gui_thread = true;
};

void verbinden(EngineAuftrag& auftrag, QObject* empfaenger, Protokoll& p) {
    marktvergleich::verbinden(
        auftrag, empfaenger,
        [&p](const QString& d, const QString& s, int n) {
            if (QThread::currentThread() != qApp->thread()) p.nur_gui_thread = false;
            p.ereignisse << QStringLiteral("%1/%2/%3").arg(d, s).arg(n);
        },
        [&p](const std::optional<basis::Json>& e) {
            if (QThread::currentThread() != qApp->thread()) p.nur_gui_thread = false;
            p.ereignisse << QStringLiteral("fertig");
            ++p.fertig;
            p.ergebnis = e;
        });
}

// The pool has returned from every run and the GUI thread has taken every queued report: what
// has not arrived now never will.
void ausklingen() {
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::vector<haendler::Haendler> liste() {
    haendler::Haendler a;
    a.name = QStringLiteral("Alpha");
    a.domain = QStringLiteral("alpha.example");
    haendler::Haendler b;
    b.name = QStringLiteral("Beta");
    b.domain = QStringLiteral("beta.example");
    return {a, b};
}

basis::Json ergebnis_fuer(const basis::Json& anfrage) {
    return basis::Json{{"treffer", basis::Json::array()},
                       {"haendler_status", basis::Json::object()},
                       {"browser_offen", basis::Json::array()},
                       {"begriff", anfrage.value("begriff", "")}};
}

}  // namespace

class TestSuchjob : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { ausklingen(); }

    // The search gets the job's inputs unchanged on a pool thread; every report arrives on the
    // GUI thread in emission order, then one end report with the search's record.
    void berichte_in_reihenfolge_dann_ergebnis() {
        const basis::Json anfrage = {{"begriff", "Milch"}, {"ean", "4000000000001"}};
        const basis::Json optionen = {{"max_treffer", 5}, {"plz", "10115"}};
        std::atomic<bool> im_pool{false};
        bool eingaben_gleich = false;
        auto auftrag = EngineAuftrag::neu(
            anfrage, liste(), optionen,
            [&](const basis::Json& a, const std::vector<haendler::Haendler>& l, const basis::Json& o,
                const marktvergleich::Fortschritt& fortschritt, const marktvergleich::Abbruchfrage& abbruch) {
                im_pool = QThread::currentThread() != qApp->thread();
                eingaben_gleich = a == anfrage && o == optionen && l.size() == 2 &&
                                  l[1].domain == QStringLiteral("beta.example");
                fortschritt(QStringLiteral("alpha.example"), QStringLiteral("ok"), 7);
                fortschritt(QStringLiteral("beta.example"), QStringLiteral("leer"), 0);
                fortschritt(QStringLiteral("gamma.example"), QStringLiteral("nicht_erreichbar"), 0);
                if (abbruch()) return basis::Json();
                basis::Json e = ergebnis_fuer(a);
                e["treffer"].push_back({{"titel", "Milch 1 l"}});
                return e;
            });
        QObject empfaenger;
        Protokoll p;
        verbinden(*auftrag, &empfaenger, p);
        marktvergleich::starten(auftrag);
        QTRY_COMPARE_WITH_TIMEOUT(p.fertig, 1, 20000);
        ausklingen();

        QVERIFY(im_pool);
        QVERIFY(eingaben_gleich);
        QVERIFY(p.nur_gui_thread);
        QCOMPARE(p.ereignisse, QStringList({QStringLiteral("alpha.example/ok/7"), QStringLiteral("beta.example/leer/0"),
                                            QStringLiteral("gamma.example/nicht_erreichbar/0"),
                                            QStringLiteral("fertig")}));
        QCOMPARE(p.fertig, 1);
        QVERIFY(p.ergebnis.has_value());
        QCOMPARE(p.ergebnis->at("begriff"), basis::Json("Milch"));
        QCOMPARE(p.ergebnis->at("treffer").size(), size_t(1));
        // The job passes its inputs on without touching them.
        QCOMPARE(auftrag->anfrage, anfrage);
        QCOMPARE(auftrag->optionen, optionen);
    }

    // A cancel before the start or while the search waits is seen at the search's next check;
    // the search still returns its record and the end report arrives once. Several requests
    // act like one.
    void abbruch_data() {
        QTest::addColumn<bool>("vor_start");
        QTest::addColumn<int>("anfragen");
        QTest::addColumn<int>("schritte");  // steps the fake makes before it sees the request
        QTest::newRow("vor dem start") << true << 1 << 0;
        QTest::newRow("vor dem start, dreimal") << true << 3 << 0;
        QTest::newRow("im lauf") << false << 1 << 1;
        QTest::newRow("im lauf, zweimal") << false << 2 << 1;
    }
    void abbruch() {
        QFETCH(bool, vor_start);
        QFETCH(int, anfragen);
        QFETCH(int, schritte);

        QSemaphore bereit;  // the fake has made its first step
        QSemaphore weiter;  // the test lets it go on
        std::atomic<int> gemacht{0};
        std::atomic<bool> erste_pruefung{false};
        auto auftrag = EngineAuftrag::neu(
            {{"begriff", "Butter"}}, liste(), basis::Json::object(),
            [&](const basis::Json& a, const std::vector<haendler::Haendler>&, const basis::Json&,
                const marktvergleich::Fortschritt& fortschritt, const marktvergleich::Abbruchfrage& abbruch) {
                bool erste = true;
                // Without a cancel this would run for 1000 steps.
                for (int i = 0; i < 1000; ++i) {
                    const bool halt = abbruch();
                    if (erste) erste_pruefung = halt;
                    erste = false;
                    if (halt) break;
                    fortschritt(QStringLiteral("h%1.example").arg(i), QStringLiteral("ok"), i);
                    ++gemacht;
                    if (i == 0) {
                        bereit.release();
                        weiter.acquire();
                    }
                }
                return ergebnis_fuer(a);
            });
        QObject empfaenger;
        Protokoll p;
        verbinden(*auftrag, &empfaenger, p);
        if (vor_start)
            for (int i = 0; i < anfragen; ++i) auftrag->abbrechen();
        marktvergleich::starten(auftrag);
        if (!vor_start) {
            QVERIFY(bereit.tryAcquire(1, 20000));
            QVERIFY(!auftrag->abgebrochen());
            for (int i = 0; i < anfragen; ++i) auftrag->abbrechen();
            weiter.release();
        }
        QTRY_COMPARE_WITH_TIMEOUT(p.fertig, 1, 20000);
        ausklingen();

        QCOMPARE(gemacht.load(), schritte);
        QCOMPARE(erste_pruefung.load(), vor_start);
        QVERIFY(auftrag->abgebrochen());
        QCOMPARE(p.fertig, 1);
        QVERIFY(p.ergebnis.has_value());
        QCOMPARE(p.ergebnis->at("begriff"), basis::Json("Butter"));
        QCOMPARE(p.ereignisse.size(), schritte + 1);
        QCOMPARE(p.ereignisse.last(), QStringLiteral("fertig"));
    }

    // Whatever the search throws, the job ends with one end report without a value, after the
    // reports made before the error.
    void fehler_der_suche_data() {
        QTest::addColumn<int>("art");
        QTest::newRow("programmfehler") << 0;
        QTest::newRow("std exception") << 1;
        QTest::newRow("kein std exception") << 2;
    }
    void fehler_der_suche() {
        QFETCH(int, art);
        auto auftrag = EngineAuftrag::neu(
            {{"begriff", "Käse"}}, liste(), basis::Json::object(),
            [art](const basis::Json&, const std::vector<haendler::Haendler>&, const basis::Json&,
                  const marktvergleich::Fortschritt& fortschritt, const marktvergleich::Abbruchfrage&) -> basis::Json {
                fortschritt(QStringLiteral("alpha.example"), QStringLiteral("ok"), 2);
                if (art == 0) throw basis::Laufzeitfehler(QStringLiteral("Suchdienst nicht erreichbar."));
                if (art == 1) throw std::runtime_error("kaputt");
                throw 42;
            });
        QObject empfaenger;
        Protokoll p;
        verbinden(*auftrag, &empfaenger, p);
        marktvergleich::starten(auftrag);
        QTRY_COMPARE_WITH_TIMEOUT(p.fertig, 1, 20000);
        ausklingen();

        QCOMPARE(p.fertig, 1);
        QVERIFY(!p.ergebnis.has_value());
        QCOMPARE(p.ereignisse, QStringList({QStringLiteral("alpha.example/ok/2"), QStringLiteral("fertig")}));
    }

    // A handler of the receiver that fails is caught on the GUI thread: the search goes on and
    // every later report and the end still arrive.
    void fehlernder_handler_haelt_nichts_auf() {
        QStringList gemeldet;
        basis::fehlermelder_setzen([&](const QString& ort, const QString&) { gemeldet << ort; });
        std::atomic<bool> zu_ende{false};
        auto auftrag = EngineAuftrag::neu(
            {{"begriff", "Brot"}}, liste(), basis::Json::object(),
            [&](const basis::Json& a, const std::vector<haendler::Haendler>&, const basis::Json&,
                const marktvergleich::Fortschritt& fortschritt, const marktvergleich::Abbruchfrage&) {
                for (int i = 0; i < 3; ++i) fortschritt(QStringLiteral("h%1.example").arg(i), QStringLiteral("ok"), i);
                zu_ende = true;
                return ergebnis_fuer(a);
            });
        QObject empfaenger;
        QStringList angekommen;
        int fertig = 0;
        marktvergleich::verbinden(
            *auftrag, &empfaenger,
            [&](const QString& d, const QString&, int) {
                angekommen << d;
                if (d == QStringLiteral("h0.example")) throw std::runtime_error("Anzeige kaputt");
            },
            [&](const std::optional<basis::Json>& e) {
                QVERIFY(e.has_value());
                ++fertig;
            });
        marktvergleich::starten(auftrag);
        QTRY_COMPARE_WITH_TIMEOUT(fertig, 1, 20000);
        ausklingen();
        basis::fehlermelder_setzen({});

        QVERIFY(zu_ende);
        QCOMPARE(angekommen, QStringList({QStringLiteral("h0.example"), QStringLiteral("h1.example"),
                                          QStringLiteral("h2.example")}));
        QCOMPARE(gemeldet.size(), 1);
    }

    // The dialog closes mid-run: it cancels and drops the job, the receiver goes. Nothing
    // reaches it, the search ends, and the job and its signal carrier are released afterwards.
    void empfaenger_geht_im_lauf() {
        QSemaphore bereit;
        QSemaphore weiter;
        std::atomic<bool> zu_ende{false};
        std::atomic<bool> abbruch_gesehen{false};
        auto auftrag = EngineAuftrag::neu(
            {{"begriff", "Saft"}}, liste(), basis::Json::object(),
            [&](const basis::Json& a, const std::vector<haendler::Haendler>&, const basis::Json&,
                const marktvergleich::Fortschritt& fortschritt, const marktvergleich::Abbruchfrage& abbruch) {
                fortschritt(QStringLiteral("alpha.example"), QStringLiteral("ok"), 1);
                bereit.release();
                weiter.acquire();
                abbruch_gesehen = abbruch();
                fortschritt(QStringLiteral("beta.example"), QStringLiteral("leer"), 0);
                zu_ende = true;
                return ergebnis_fuer(a);
            });
        auto* empfaenger = new QObject;
        Protokoll p;
        verbinden(*auftrag, empfaenger, p);
        const std::weak_ptr<EngineAuftrag> beobachter = auftrag;
        const QPointer<marktvergleich::EngineSignale> traeger(auftrag->signale.get());
        marktvergleich::starten(auftrag);

        QVERIFY(bereit.tryAcquire(1, 20000));
        auftrag->abbrechen();
        auftrag.reset();
        delete empfaenger;
        weiter.release();
        ausklingen();

        QVERIFY(zu_ende);
        QVERIFY(abbruch_gesehen);
        QVERIFY(p.ereignisse.isEmpty());
        QCOMPARE(p.fertig, 0);
        QVERIFY(beobachter.expired());
        // Released on its own thread once the event loop runs.
        QTRY_VERIFY_WITH_TIMEOUT(traeger.isNull(), 20000);
    }

    // A job runs once: a second run neither searches nor reports again.
    void zweiter_lauf_tut_nichts() {
        int suchen = 0;
        auto auftrag = EngineAuftrag::neu(
            {{"begriff", "Tee"}}, {}, basis::Json::object(),
            [&](const basis::Json& a, const std::vector<haendler::Haendler>&, const basis::Json&,
                const marktvergleich::Fortschritt&, const marktvergleich::Abbruchfrage&) {
                ++suchen;
                return ergebnis_fuer(a);
            });
        QObject empfaenger;
        Protokoll p;
        verbinden(*auftrag, &empfaenger, p);
        auftrag->run();
        auftrag->run();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(suchen, 1);
        QCOMPARE(p.fertig, 1);
    }

    // Each outcome's mark, colour kind, text and whole line; a status the table lacks falls
    // back to "·", "neutral" and "{name}: {status}".
    void ampel_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<QString>("zeichen");
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("zeile");
        QTest::newRow("ok mit treffern") << "ok" << "Alpha" << 12 << "●" << "gut" << "●  Alpha: durchsucht  (12)";
        QTest::newRow("ok mit einem") << "ok" << "Alpha" << 1 << "●" << "gut" << "●  Alpha: durchsucht  (1)";
        QTest::newRow("ok ohne") << "ok" << "Alpha" << 0 << "●" << "gut" << "●  Alpha: durchsucht";
        QTest::newRow("leer") << "leer" << "Beta" << 3 << "○" << "warnung" << "○  Beta: erreichbar, nichts Passendes";
        QTest::newRow("braucht browser") << "braucht_browser" << "Gamma" << 0 << "◐" << "warnung"
                                         << "◐  Gamma: braucht Anmeldung – „Im Browser laden“";
        QTest::newRow("keine suche") << "keine_suche" << "Delta" << 0 << "–" << "warnung"
                                     << "–  Delta: keine Suchadresse hinterlegt";
        QTest::newRow("nicht erreichbar") << "nicht_erreichbar" << "Epsilon" << 0 << "!" << "fehler"
                                          << "!  Epsilon: nicht erreichbar";
        QTest::newRow("unbekannt") << "zeitueberschreitung" << "Zeta" << 4 << "·" << "neutral"
                                   << "·  Zeta: zeitueberschreitung";
        QTest::newRow("leerer status") << "" << "Eta" << 0 << "·" << "neutral" << "·  Eta: ";
        QTest::newRow("name mit klammern") << "ok" << "{status} Markt" << 0 << "●" << "gut"
                                           << "●  {status} Markt: durchsucht";
    }
    void ampel() {
        QFETCH(QString, status);
        QFETCH(QString, name);
        QFETCH(int, anzahl);
        QFETCH(QString, zeichen);
        QFETCH(QString, art);
        QFETCH(QString, zeile);
        const marktvergleich::Ampel a = marktvergleich::ampel(status);
        QCOMPARE(a.zeichen.toString(), zeichen);
        QCOMPARE(a.art.toString(), art);
        QCOMPARE(marktvergleich::ampel_zeile(status, name, anzahl), zeile);
    }

    // Every status of the table has its own row, and the texts come out in English there.
    void ampel_englisch() {
        QSet<QString> schluessel;
        for (const marktvergleich::Ampel& a : marktvergleich::AMPEL) schluessel.insert(a.status.toString());
        QCOMPARE(schluessel.size(), int(marktvergleich::AMPEL.size()));

        sprache::programmordner_setzen(QString());
        QCOMPARE(sprache::waehlen(QStringLiteral("en")), QStringLiteral("en"));
        const QString ok = marktvergleich::ampel_text(u"ok", QStringLiteral("Alpha"));
        const QString fremd = marktvergleich::ampel_text(u"neu", QStringLiteral("Beta"));
        // The table's texts are no literals the catalogue test can see: each needs its entry.
        QStringList unuebersetzt;
        for (const marktvergleich::Ampel& a : marktvergleich::AMPEL)
            if (marktvergleich::ampel_text(a.status, QStringLiteral("X")) ==
                QString(a.vorlage.toString()).replace(QStringLiteral("{name}"), QStringLiteral("X")))
                unuebersetzt << a.vorlage.toString();
        sprache::waehlen(QStringLiteral("de"));
        QVERIFY2(unuebersetzt.isEmpty(), qPrintable(unuebersetzt.join(u'\n')));
        QCOMPARE(ok, QStringLiteral("Alpha: searched"));
        QCOMPARE(fremd, QStringLiteral("Beta: neu"));
    }
};

QTEST_MAIN(TestSuchjob)
#include "test_suchjob.moc"
