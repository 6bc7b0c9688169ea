// The reading the price run installs before a load and that hands its answer over with the
// load: where it stands in for the first read (and where not), and which reports it drops —
// those of an earlier load, of another run, of another kind, answers that are no text — while
// a text that is no list of records fails its posting as the read after the load would.

#include "basis/uhr.h"
#include "bib/lauffeld.h"
#include "bib/pumpen.h"
#include "bib/webtest.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "kontoschutz/kontoschutz.h"
#include "lauf/abfragelauf.h"

#include <QVariantList>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

using basis::Json;

QString s(const char* t) { return QString::fromUtf8(t); }

using testbib::lauffeld;

Json posting(qint64 id, const char* pfad, int warte_ms = 0) {
    Json artikel = Json::object();
    artikel["id"] = id;
    artikel["eigene_nummer"] = "N" + std::to_string(id);
    artikel["url"] = std::string("https://www.lauf-shop.test/") + pfad;
    artikel["warte_ms"] = warte_ms;
    artikel["vorlage_name"] = "";
    artikel["letzter_preis"] = nullptr;
    artikel["letzter_status"] = "neu";
    Json p = Json::object();
    p["artikel"] = artikel;
    p["felder"] = Json::array(
        {lauffeld(id * 10 + 1, "Preis", ".preis", true), lauffeld(id * 10 + 2, "Name", "h1", false)});
    p["profil"] = "";
    return p;
}

// A reading answer that would give the posting `id` the price 1,00 €.
QString falsche_lesung(qint64 id) {
    Json liste = Json::array();
    liste.push_back({{"id", id * 10 + 1}, {"ok", true}, {"text", "1,00 €"}, {"fehler", ""}, {"weg", 0}, {"selektor", ".preis"}, {"quelle", "seite"}});
    liste.push_back({{"id", id * 10 + 2}, {"ok", true}, {"text", "Falsch"}, {"fehler", ""}, {"weg", 0}, {"selektor", "h1"}, {"quelle", "seite"}});
    liste.push_back({{"id", "__aktion__"}, {"ok", true}, {"seitenstatus", ""}});
    return QString::fromStdString(liste.dump());
}

using testbib::pumpen;

QString wert(const Json& liste, qint64 feld_id, const char* schluessel) {
    for (const Json& r : liste)
        if (r.is_object() && r.value("feld_id", Json()) == Json(feld_id))
            return basis::json_wert_text(r.value(schluessel, Json()), basis::JsonStil::kompakt);
    return QStringLiteral("<fehlt>");
}

struct Ergebnisse {
    std::map<qint64, Json> je_artikel;
    int fertig = 0;
    void verbinden(lauf::Abfragelauf& lauf) {
        QObject::connect(&lauf, &lauf::Abfragelauf::ergebnis, [this](qint64 id, const Json& e) { je_artikel[id] = e; });
        QObject::connect(&lauf, &lauf::Abfragelauf::fertig, [this] { ++fertig; });
    }
};

}  // namespace

class TestWebVorablesung : public QObject {
    Q_OBJECT

private slots:
    void init() {
        kontoschutz::instanz().vergessen();
        kontoschutz::instanz().zufall_setzen([](qint64) { return qint64(0); });
        testbib::testweb().anfragen_leeren();
    }
    void cleanupTestCase() {
        kontoschutz::instanz().zufall_setzen({});
        browser::profile_abbauen();
    }

    // Without a wait the installed reading is the first read (on a picture page after its
    // nudge, as after the load report); a wait after the load reads after the load as
    // before. The values are the same either way.
    void mit_der_ladung_data() {
        QTest::addColumn<int>("warte_ms");
        QTest::addColumn<bool>("bildfeld");
        QTest::addColumn<int>("vorab");
        QTest::newRow("ohne wartezeit") << 0 << false << 2;
        QTest::newRow("mit wartezeit") << 200 << false << 0;
        QTest::newRow("bildfeld") << 0 << true << 2;
        QTest::newRow("bildfeld mit wartezeit") << 200 << true << 0;
    }
    void mit_der_ladung() {
        QFETCH(int, warte_ms);
        QFETCH(bool, bildfeld);
        basis::TestUhr uhr;
        Json a = posting(1, "kanne.html", warte_ms);
        Json b = posting(2, "tasse.html", warte_ms);
        if (bildfeld) {
            a["felder"].push_back(lauffeld(13, "Produktbild", "@image", false));
            b["felder"].push_back(lauffeld(23, "Produktbild", "@image", false));
        }
        lauf::Abfragelauf lauf(Json::array({a, b}), 0, 45, 0, 3000);
        Ergebnisse e;
        e.verbinden(lauf);
        lauf.starten();
        QCOMPARE(lauf.vorab_kennung().isEmpty(), warte_ms != 0);
        QVERIFY(pumpen(uhr, [&] { return e.fertig > 0; }));
        QTEST(lauf.vorab_gelesen(), "vorab");
        // Each reading with the load brought the page's timing of that load.
        const lauf::Abfragelauf::Zeitanteile& anteile = lauf.zeitanteile();
        QCOMPARE(anteile.seitenzeiten, lauf.vorab_gelesen());
        QCOMPARE(anteile.navigation_us > 0 && anteile.seitenlesen_us > 0, lauf.vorab_gelesen() > 0);
        QCOMPARE(wert(e.je_artikel[1], 11, "zahl"), s("12.99"));
        QCOMPARE(wert(e.je_artikel[1], 12, "wert"), s("Teekanne Kyoto"));
        QCOMPARE(wert(e.je_artikel[2], 21, "zahl"), s("24.5"));
        QCOMPARE(wert(e.je_artikel[2], 22, "wert"), s("Teetasse Nara"));
        QCOMPARE(lauf.nachgefasst(), 0);
    }

    // Reports that reach the run's page while the second posting loads, ahead of the real
    // one. Only a report of the current load, of this kind and with a text answer counts;
    // such a text is then checked like any reading answer.
    void fremde_meldung_data() {
        QTest::addColumn<QString>("kennung");  // "frueher", "fremder lauf", "aktuell"
        QTest::addColumn<QString>("art");
        QTest::addColumn<QVariant>("antwort");
        QTest::addColumn<QString>("preis");
        QTest::addColumn<QString>("status");
        const QVariant falsch(falsche_lesung(2));
        QTest::newRow("frühere ladung") << s("frueher") << s("vorablesung") << falsch << s("24.5") << s("ok");
        QTest::newRow("anderer lauf") << s("fremder lauf") << s("vorablesung") << falsch << s("24.5") << s("ok");
        QTest::newRow("andere art") << s("aktuell") << s("klick") << falsch << s("24.5") << s("ok");
        QTest::newRow("antwort als liste") << s("aktuell") << s("vorablesung")
                                           << QVariant(QVariantList{QVariant(1), QVariant(2)}) << s("24.5") << s("ok");
        QTest::newRow("antwort als zahl") << s("aktuell") << s("vorablesung") << QVariant(12.5) << s("24.5") << s("ok");
        QTest::newRow("text ohne datensätze") << s("aktuell") << s("vorablesung") << QVariant(s("[1, 2]")) << s("")
                                              << s("Interner Fehler beim Auslesen (_gelesen)");
    }
    void fremde_meldung() {
        QFETCH(QString, kennung);
        QFETCH(QString, art);
        QFETCH(QVariant, antwort);
        basis::TestUhr uhr;
        lauf::Abfragelauf lauf(Json::array({posting(1, "kanne.html"), posting(2, "tasse.html")}), 0, 45, 0, 3000);
        Ergebnisse e;
        e.verbinden(lauf);
        QStringList kennungen;
        // Connected after the run's own handler: the run has taken up the load when it comes.
        const auto beobachten = [&](browser::BrowserSeite* seite, Qt::ConnectionType verbindung) {
            QObject::connect(seite, &QWebEnginePage::loadStarted, seite, [&, seite] {
                if (kennungen.contains(lauf.vorab_kennung())) return;
                kennungen << lauf.vorab_kennung();
                if (lauf.index() != 1) return;
                QString k = lauf.vorab_kennung();
                if (kennung == QLatin1String("frueher")) k = kennungen.first();
                if (kennung == QLatin1String("fremder lauf")) k = QString::number(lauf.token() + 1000) + k.mid(k.indexOf(u'-'));
                // As settled as the page's own report says (webjs/ruhe.h).
                emit seite->skriptmeldung({{s("art"), art},
                                           {s("kennung"), k},
                                           {s("antwort"), antwort},
                                           {s("ruhe"), s("{\"ruhe\": null, \"dienst\": false}")}});
            }, verbindung);
        };
        beobachten(lauf._seite_fuer(QString()), Qt::AutoConnection);
        lauf.starten();
        // The second posting is read on the page made ahead during the first one's load; the
        // run connects to it only when it takes it up, so the report comes queued.
        QVERIFY(lauf.vorrat());
        beobachten(lauf.vorrat(), Qt::QueuedConnection);
        QVERIFY(pumpen(uhr, [&] { return e.fertig > 0; }));
        QCOMPARE(kennungen.size(), 2);
        QVERIFY(kennungen[0] != kennungen[1]);
        QCOMPARE(wert(e.je_artikel[1], 11, "zahl"), s("12.99"));
        QTEST(wert(e.je_artikel[2], 21, "zahl"), "preis");
        QTEST(wert(e.je_artikel[2], 21, "status").remove(u'"'), "status");
    }

    // A load whose installed reading never reports (here its library is gone before the
    // document comes): after a short wait the page is read after its load as before.
    void ohne_meldung() {
        basis::TestUhr uhr;
        lauf::Abfragelauf lauf(Json::array({posting(5, "kanne.html")}), 0, 45, 0, 3000);
        Ergebnisse e;
        e.verbinden(lauf);
        lauf.starten();
        QVERIFY(!lauf.vorab_kennung().isEmpty());
        QWebEngineScriptCollection& skripte = lauf._seite_fuer(QString())->scripts();
        const QList<QWebEngineScript> bibliothek = skripte.find(s("kelvaro-vorablesung-bibliothek"));
        QCOMPARE(bibliothek.size(), 1);
        skripte.remove(bibliothek.first());
        QVERIFY(pumpen(uhr, [&] { return e.fertig > 0; }));
        QCOMPARE(lauf.vorab_gelesen(), 0);
        QVERIFY(uhr.registrierte().contains(500));
        QCOMPARE(wert(e.je_artikel[5], 51, "zahl"), s("12.99"));
        QCOMPARE(wert(e.je_artikel[5], 52, "wert"), s("Teekanne Kyoto"));
    }

    // A page that moves on by itself after its load: the first document's reading finds no
    // price, the new document's reading comes with its own load and counts alone.
    void neue_ladung_beim_lesen() {
        basis::TestUhr uhr;
        lauf::Abfragelauf lauf(Json::array({posting(7, "wandert.html")}), 0, 45, 0, 8000);
        Ergebnisse e;
        e.verbinden(lauf);
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return e.fertig > 0; }));
        QCOMPARE(e.fertig, 1);
        QCOMPARE(wert(e.je_artikel[7], 71, "zahl"), s("24.5"));
        QCOMPARE(wert(e.je_artikel[7], 72, "wert"), s("Teetasse Nara"));
        QCOMPARE(testbib::testweb().anzahl(s("www.lauf-shop.test"), s("/tasse.html")), 1);
        QCOMPARE(lauf.vorab_gelesen(), 2);
    }
};

KELVARO_WEBTEST_MAIN(TestWebVorablesung)
#include "test_web_vorablesung.moc"
