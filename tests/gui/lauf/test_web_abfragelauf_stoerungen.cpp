// Pages that would crash or stop a price run: dialogs (alert, confirm, prompt, print), pages
// that load again and again or never return from their own scripts, a renderer that dies while
// its page is read; and the guards that keep a late answer or a second document of one posting
// from filling another.

#include "basis/uhr.h"
#include "bib/preislauf.h"
#include "bib/pumpen.h"
#include "bib/webtest.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "kontoschutz/kontoschutz.h"
#include "lauf/abfragelauf.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWebEngineView>

#include <signal.h>

#include <map>

namespace {

using basis::Json;

QString s(const char* t) { return QString::fromUtf8(t); }

// A posting with a price field and the product name; `felder_von` gives the field ids
// (two postings of one article share them).
Json posting(qint64 id, const QString& url, qint64 felder_von = 0, const QString& profil = QString()) {
    return testbib::preisposten(id, url, profil, felder_von);
}

QString stoer(const char* pfad) { return s("https://www.stoer-shop.test/") + s(pfad); }
QString lauf_shop(const char* pfad) { return s("https://www.lauf-shop.test/") + s(pfad); }

QString wert(const Json& liste, qint64 feld_id, const char* schluessel) {
    for (const Json& r : liste)
        if (r.is_object() && r.value("feld_id", Json()) == Json(feld_id))
            return basis::json_wert_text(r.value(schluessel, Json()), basis::JsonStil::kompakt);
    return QStringLiteral("<fehlt>");
}

struct Protokoll {
    QStringList ereignisse;
    std::map<qint64, Json> ergebnisse;
    std::map<qint64, QByteArray> bilder;
    std::map<qint64, qint64> beginn_ms;  // program clock when the posting was taken up
    std::map<qint64, qint64> ende_ms;    // and when its results came
    int fertig = 0;

    void verbinden(lauf::Abfragelauf& lauf) {
        QObject::connect(&lauf, &lauf::Abfragelauf::fortschritt, [this](int, int, const QString& t) {
            if (t.endsWith(s(" wird abgefragt …"))) beginn_ms[t.mid(1, t.indexOf(u' ') - 1).toLongLong()] = basis::monoton_ms();
        });
        QObject::connect(&lauf, &lauf::Abfragelauf::ergebnis, [this](qint64 id, const Json& e) {
            ereignisse << QStringLiteral("ergebnis:%1").arg(id);
            ergebnisse[id] = e;
            ende_ms[id] = basis::monoton_ms();
        });
        QObject::connect(&lauf, &lauf::Abfragelauf::beleg,
                         [this](qint64 id, const Json&, const QByteArray& bild) { bilder[id] = bild; });
        QObject::connect(&lauf, &lauf::Abfragelauf::fertig, [this] { ++fertig; });
    }
};

using testbib::pumpen;

// Notes and closes every box that opens while it lives: a run's page must open none.
struct Kastenwache {
    QStringList kaesten;
    QTimer takt;
    Kastenwache() {
        QObject::connect(&takt, &QTimer::timeout, [this] {
            QWidget* kasten = QApplication::activeModalWidget();
            if (!kasten) {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible() && qobject_cast<QDialog*>(w)) kasten = w;
            }
            if (!kasten) return;
            kaesten << QString::fromLatin1(kasten->metaObject()->className());
            kasten->close();
        });
        takt.start(20);
    }
};

}  // namespace

class TestWebAbfragelaufStoerungen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        testbib::Testweb& web = testbib::testweb();
        // The frame that keeps the moved-to product page loading for a while.
        web.handler(s("www.stoer-shop.test"), s("/leiste.html"), [](const testbib::Anfrage&) {
            auto a = testbib::Antwort::html(s("<html><body>Leiste</body></html>"));
            a.verzoegerung_ms = 2000;
            return a;
        });
        // Where a read page moves on by itself: another product, slow to come.
        web.handler(s("www.stoer-shop.test"), s("/weiter_ziel.html"), [](const testbib::Anfrage& anfrage) {
            auto a = testbib::Antwort::html(
                s("<html><body><h1>Falsches Glas</h1><div class=\"preis\">66,60 €</div></body></html>"));
            if (anfrage.abfrage != s("schnell")) a.verzoegerung_ms = 2500;
            return a;
        });
        // A product page whose document is ready only when its slow script has come.
        web.handler(s("www.stoer-shop.test"), s("/blockiert.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<html><body><h1>Falscher Becher</h1><div class=\"preis\">55,50 €</div>"
                                            "<script src=\"/langsam.js\"></script></body></html>"));
        });
        web.handler(s("www.stoer-shop.test"), s("/langsam.js"), [](const testbib::Anfrage&) {
            auto a = testbib::Antwort::html(s("var langsam = 1;"));
            a.kopf.setzen(s("Content-Type"), s("text/javascript"));
            a.verzoegerung_ms = 1800;
            return a;
        });
        web.handler(s("www.stoer-shop.test"), s("/ruhig_langsam.html"), [](const testbib::Anfrage&) {
            auto a = testbib::Antwort::html(s("<html><body><h1>Teebecher</h1><div class=\"preis\">8,80 €</div></body></html>"));
            a.verzoegerung_ms = 1500;
            return a;
        });
    }
    void init() {
        kontoschutz::instanz().vergessen();
        kontoschutz::instanz().zufall_setzen([](qint64) { return qint64(0); });
        testbib::testweb().anfragen_leeren();
    }
    void cleanupTestCase() {
        kontoschutz::instanz().zufall_setzen({});
        browser::profile_abbauen();
    }

    // --- Dialogs

    // A page of background work answers alert, confirm, prompt and print itself, at once:
    // confirm and prompt as cancelled. Shown in a view, the engine would otherwise open boxes.
    void stumme_seite_data() {
        QTest::addColumn<bool>("ansicht");
        QTest::newRow("ohne ansicht") << false;
        QTest::newRow("in einer ansicht") << true;
    }
    void stumme_seite() {
        QFETCH(bool, ansicht);
        Kastenwache wache;
        std::unique_ptr<browser::BrowserSeite> seite(browser::neue_seite(nullptr, s("Dialoge")));
        QVERIFY(!seite->stumm());
        seite->stumm_setzen(true);
        QWebEngineView view;
        if (ansicht) {
            view.setAttribute(Qt::WA_DontShowOnScreen, true);
            view.resize(800, 600);
            view.setPage(seite.get());
            view.show();
        }
        QVERIFY(testbib::laden(*seite, QUrl(stoer("dialoge_spaeter.html"))));
        QVERIFY(testbib::warten_auf(*seite, s("document.getElementById('preis').textContent === '6,90 €'")));
        QCOMPARE(testbib::skript(*seite, s("document.getElementById('antworten').textContent")).toString(),
                 s("[false,null]"));
        QCOMPARE(wache.kaesten, QStringList());
        view.setPage(nullptr);
    }

    // Pages that open dialogs at once or after a while, in runs with and without a picture
    // receipt (whose render view would show boxes): no box opens, each page is read, the
    // next postings too.
    void dialoge_im_lauf_data() {
        QTest::addColumn<QString>("seite");
        QTest::addColumn<QString>("modus");
        QTest::addColumn<QString>("zahl");
        QTest::newRow("alert sofort") << s("alert.html") << s("aus") << s("18.4");
        QTest::newRow("alert sofort, bildbeleg") << s("alert.html") << s("bild") << s("18.4");
        QTest::newRow("dialoge spaeter") << s("dialoge_spaeter.html") << s("aus") << s("6.9");
        QTest::newRow("dialoge spaeter, bildbeleg") << s("dialoge_spaeter.html") << s("bild") << s("6.9");
    }
    void dialoge_im_lauf() {
        QFETCH(QString, seite);
        QFETCH(QString, modus);
        QFETCH(QString, zahl);
        basis::TestUhr uhr;
        Kastenwache wache;
        // Each posting's price changed since its last reading, so each gets a receipt; the
        // first one makes the page's render view before the dialog page loads in it.
        Json posten = Json::array({posting(1, lauf_shop("kanne.html")), posting(2, stoer(seite.toUtf8().constData())),
                                   posting(3, lauf_shop("tasse.html"))});
        for (Json& p : posten) {
            p["artikel"]["letzter_preis"] = 1.0;
            p["artikel"]["letzter_status"] = "ok";
        }
        lauf::Abfragelauf lauf(posten, 0, 45, 0, 4000, nullptr, modus);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }));
        QCOMPARE(wache.kaesten, QStringList());
        QCOMPARE(p.ereignisse, (QStringList{s("ergebnis:1"), s("ergebnis:2"), s("ergebnis:3")}));
        QCOMPARE(wert(p.ergebnisse[1], 11, "zahl"), s("12.99"));
        QCOMPARE(wert(p.ergebnisse[2], 21, "zahl"), zahl);
        QCOMPARE(wert(p.ergebnisse[3], 31, "zahl"), s("24.5"));
        if (modus == s("bild")) {
            QVERIFY(!QImage::fromData(p.bilder[2], "JPEG").isNull());
            QVERIFY(!QImage::fromData(p.bilder[3], "JPEG").isNull());
        }
        QCOMPARE(p.fertig, 1);
    }

    // --- Pages that never settle

    // A page that loads again and again, or whose own script never returns, ends its
    // posting: at the posting's hard deadline (its time-out plus its whole wait, which no
    // load restarts), when a reading is not answered within the time-out, or at the load's
    // time-out. The next posting is read.
    void unruhige_seite_data() {
        QTest::addColumn<QString>("seite");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("dauer_ms");  // program time from take-up to the results; -1: not pinned
        const QString zeit = s("Zeitüberschreitung");
        // Time-out 5 s, no wait, 4 s for the fields.
        QTest::newRow("meta refresh 1") << s("auffrischen.html") << zeit << qint64(9000);
        QTest::newRow("location.reload") << s("neu_laden.html") << zeit << qint64(9000);
        QTest::newRow("umleitung im kreis") << s("kreis_a.html") << zeit << qint64(9000);
        QTest::newRow("skript kehrt nicht zurueck") << s("schleife.html") << s("Zeitüberschreitung: Seite antwortet nicht")
                                                     << qint64(-1);
        QTest::newRow("skript haelt den aufbau") << s("schleife_sofort.html") << zeit << qint64(5000);
    }
    void unruhige_seite() {
        QFETCH(QString, seite);
        QFETCH(QString, status);
        QFETCH(qint64, dauer_ms);
        basis::TestUhr uhr;
        lauf::Abfragelauf lauf(Json::array({posting(1, stoer(seite.toUtf8().constData())), posting(2, lauf_shop("kanne.html"))}),
                               0, 5, 0, 4000);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }, 30000, 20));
        QCOMPARE(wert(p.ergebnisse[1], 11, "status"), status);
        QCOMPARE(wert(p.ergebnisse[1], 12, "status"), status);
        QCOMPARE(p.ergebnisse[1].size(), size_t(2));
        if (dauer_ms >= 0) {
            const qint64 dauer = p.ende_ms[1] - p.beginn_ms[1];
            QVERIFY2(dauer >= dauer_ms && dauer <= dauer_ms + 100, qPrintable(QString::number(dauer)));
        }
        QCOMPARE(wert(p.ergebnisse[2], 21, "zahl"), s("12.99"));
        QCOMPARE(wert(p.ergebnisse[2], 22, "wert"), s("Teekanne Kyoto"));
        QCOMPARE(p.fertig, 1);
    }

    // One run over all of them between quiet pages: it ends, and every quiet page is read.
    void lauf_ueber_stoerende_seiten() {
        basis::TestUhr uhr;
        Kastenwache wache;
        const char* stoerende[] = {"alert.html", "auffrischen.html", "dialoge_spaeter.html", "neu_laden.html",
                                   "schleife.html", "kreis_a.html", "schleife_sofort.html"};
        Json posten = Json::array();
        qint64 id = 1;
        for (const char* pfad : stoerende) {
            posten.push_back(posting(id, stoer(pfad)));
            posten.push_back(posting(id + 1, lauf_shop((id + 1) % 4 == 2 ? "kanne.html" : "tasse.html")));
            id += 2;
        }
        // With picture receipts: every page gets shown in its render view.
        for (Json& p : posten) {
            p["artikel"]["letzter_preis"] = 1.0;
            p["artikel"]["letzter_status"] = "ok";
        }
        lauf::Abfragelauf lauf(posten, 0, 5, 0, 4000, nullptr, s("bild"));
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }, 120000, 20));
        QCOMPARE(int(p.ergebnisse.size()), int(posten.size()));
        for (qint64 ruhig = 2; ruhig < id; ruhig += 2) {
            const QString erwartet = ruhig % 4 == 2 ? s("12.99") : s("24.5");
            QCOMPARE(wert(p.ergebnisse[ruhig], ruhig * 10 + 1, "zahl"), erwartet);
        }
        QCOMPARE(wert(p.ergebnisse[1], 11, "zahl"), s("18.4"));
        QCOMPARE(wert(p.ergebnisse[5], 51, "zahl"), s("6.9"));
        QCOMPARE(wache.kaesten, QStringList());
        QCOMPARE(p.fertig, 1);
        QVERIFY(lauf.anzahl_seiten() <= 1);
    }

    // --- A renderer that dies

    // Its posting fails with the reason, the page is made anew, the next posting of the
    // profile is read on the new page.
    void renderer_stirbt() {
        basis::TestUhr uhr;
        lauf::Abfragelauf lauf(Json::array({posting(1, stoer("lesen.html")), posting(2, lauf_shop("kanne.html"))}), 0, 45,
                               0, 20000);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QPointer<browser::BrowserSeite> alt = lauf._seite_fuer(QString());
        // The price comes late: the page is read again and again meanwhile.
        QVERIFY(pumpen(uhr, [&] { return lauf.beim_lesen(); }));
        QVERIFY(testbib::warten_bis([&] { return alt->renderProcessPid() > 0; }));
        QCOMPARE(::kill(pid_t(alt->renderProcessPid()), SIGKILL), 0);
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }));
        QCOMPARE(wert(p.ergebnisse[1], 11, "status"), s("Seite abgestürzt: Darstellungsprozess beendet"));
        QCOMPARE(wert(p.ergebnisse[1], 12, "status"), s("Seite abgestürzt: Darstellungsprozess beendet"));
        QCOMPARE(wert(p.ergebnisse[2], 21, "zahl"), s("12.99"));
        QCOMPARE(lauf.anzahl_seiten(), 1);
        QTRY_VERIFY(alt.isNull());
        QCOMPARE(p.fertig, 1);
    }

    // --- One posting's page must not fill another

    // The first posting's page is busy when it is read again and answers only while the
    // second posting (same article, another profile) is read: that answer carries the
    // first page's price and is dropped by its stamp.
    void spaete_antwort_fuer_den_naechsten_posten() {
        basis::TestUhr uhr;
        lauf::Abfragelauf lauf(Json::array({posting(1, stoer("traege.html"), 7), posting(2, stoer("lesen.html"), 7, s("Markt 2"))}),
                               0, 5, 0, 8000);
        lauf._seite_fuer(s("Markt 2"));  // made beforehand, so its first load is quick
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return lauf.beim_lesen(); }));
        QTest::qWait(300);       // the page is busy now
        uhr.vorspulen(1000);     // the read again goes into the busy page
        uhr.vorspulen(5000);     // and is not answered in time
        QCOMPARE(wert(p.ergebnisse[1], 71, "status"), s("Zeitüberschreitung: Seite antwortet nicht"));
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }));
        QCOMPARE(wert(p.ergebnisse[2], 71, "zahl"), s("11.2"));
        QCOMPARE(wert(p.ergebnisse[2], 72, "wert"), s("Teeflasche"));
    }

    // The first posting's page moves on by itself after it was read, while the next posting of
    // the same profile loads: that posting is read on a page of its own (a renderer of its own,
    // which holds nothing of the documents before), so neither the move nor its late reports
    // reach it, and the page that moved is gone once the next posting has its page.
    void seite_zieht_um_zwischen_posten_data() {
        QTest::addColumn<QString>("ziel");
        QTest::addColumn<QString>("naechste");
        QTest::newRow("ziel kommt spaet") << s("/weiter_ziel.html") << s("ruhig.html");
        QTest::newRow("ziel mit langsamem rahmen") << s("/umzug_ziel.html") << s("ruhig.html");
        QTest::newRow("ziel wird spaet fertig") << s("/blockiert.html") << s("ruhig_langsam.html");
        QTest::newRow("früher bericht") << s("/weiter_ziel.html?schnell") << s("ruhig_langsam.html");
    }
    void seite_zieht_um_zwischen_posten() {
        QFETCH(QString, ziel);
        QFETCH(QString, naechste);
        basis::TestUhr uhr;
        lauf::Abfragelauf lauf(Json::array({posting(1, stoer("weiter.html")), posting(2, stoer(naechste.toUtf8().constData()))}),
                               0, 5, 0, 4000);
        Protokoll p;
        QPointer<browser::BrowserSeite> erste;
        QObject::connect(&lauf, &lauf::Abfragelauf::ergebnis, [&](qint64 id, const Json&) {
            if (id != 1) return;
            // Right as the first posting ends, before the next one takes its page.
            erste = lauf._seite_fuer(QString());
            erste->runJavaScript(QStringLiteral("location.href = '%1';").arg(ziel));
        });
        p.verbinden(lauf);
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }));
        QCOMPARE(wert(p.ergebnisse[1], 11, "zahl"), s("7.5"));
        QCOMPARE(wert(p.ergebnisse[2], 21, "zahl"), s("8.8"));
        QCOMPARE(wert(p.ergebnisse[2], 22, "wert"), s("Teebecher"));
        QTRY_VERIFY_WITH_TIMEOUT(!erste, 10000);
        // Its load, short of the 5 s time-out.
        const qint64 dauer = p.ende_ms[2] - p.beginn_ms[2];
        QVERIFY2(dauer < 4500, qPrintable(QString::number(dauer)));
    }

    // A page that moves on by itself while it is read: until the new document has loaded,
    // nothing is read, and what the first document gave does not count.
    void seite_zieht_um_beim_lesen() {
        basis::TestUhr uhr;
        lauf::Abfragelauf lauf(Json::array({posting(1, stoer("umzug.html"))}), 0, 45, 0, 8000);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }));
        QCOMPARE(wert(p.ergebnisse[1], 11, "zahl"), s("54.0"));
        QCOMPARE(wert(p.ergebnisse[1], 12, "wert"), s("Teekessel Tetsu"));
    }
};

KELVARO_WEBTEST_MAIN(TestWebAbfragelaufStoerungen)
#include "test_web_abfragelauf_stoerungen.moc"
