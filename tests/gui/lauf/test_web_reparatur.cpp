// The price-position repair inside the price run, against the test web: a stored price
// position that vanished is replaced by a template's or a detected one when the page still
// shows the own article; another product, a login block, a late price and a stalling page;
// pages that never read the same twice, and sets that repair nothing.

#include "basis/uhr.h"
#include "bib/pumpen.h"
#include "bib/webtest.h"
#include "browser/profile.h"
#include "kontoschutz/kontoschutz.h"
#include "lauf/abfragelauf.h"

#include <QWebEnginePage>

namespace {

using basis::Json;

QString s(const char* t) { return QString::fromUtf8(t); }

const char* SHOP = "https://www.reparatur-shop.test/";
const char* EAN = "4006381333931";

Json feld(qint64 id, const char* name, const char* selektor, bool preis) {
    Json f = Json::object();
    f["id"] = id;
    f["name"] = name;
    f["selektor"] = selektor;
    f["selektor_alt"] = "[]";
    f["ist_preis"] = preis ? 1 : 0;
    f["letzter_wert"] = "";
    f["letzter_status"] = "ok";
    return f;
}

// A posting whose stored price position ".alt-preis" no longer exists on the page.
Json posting(qint64 id, const char* seite, bool mit_vorlage) {
    Json artikel = Json::object();
    artikel["id"] = id;
    artikel["eigene_nummer"] = "R" + std::to_string(id);
    artikel["url"] = std::string(SHOP) + seite;
    artikel["warte_ms"] = 0;
    artikel["vorlage_name"] = "";
    artikel["letzter_preis"] = nullptr;
    artikel["letzter_status"] = "ok";
    artikel["bezeichnung"] = "Teekanne Aurora";
    artikel["ean"] = EAN;
    Json p = Json::object();
    p["artikel"] = artikel;
    p["felder"] = Json::array({feld(3, "Preis", ".alt-preis", true), feld(5, "Name", "h1", false)});
    p["profil"] = "";
    if (mit_vorlage) {
        Json v = Json::object();
        v["name"] = "Kanne neu";
        v["felder"] = Json::array({feld(0, "Preis", ".neu-preis", true), feld(0, "Name", "h1", false)});
        for (Json& f : v["felder"]) {
            f.erase("id");
            f.erase("letzter_wert");
            f.erase("letzter_status");
        }
        p["vorlagen"] = Json::array({v});
    }
    return p;
}

// A posting whose price and name read fine through their stored positions while the stored
// position of its article number ".alt-nr" is gone; its template knows no working one either.
Json posting_mit_nummer(qint64 id, const char* seite) {
    Json p = posting(id, seite, true);
    p["felder"] = Json::array({feld(3, "Preis", ".neu-preis", true), feld(5, "Name", "h1", false),
                               feld(7, "Artikelnummer", ".alt-nr", false)});
    Json& v = p["vorlagen"][0];
    v["felder"] = Json::array({feld(0, "Preis", ".neu-preis", true), feld(0, "Name", "h1", false),
                               feld(0, "Artikelnummer", ".neu-nr", false)});
    for (Json& f : v["felder"]) {
        f.erase("id");
        f.erase("letzter_wert");
        f.erase("letzter_status");
    }
    return p;
}

using testbib::pumpen;

const Json* satz(const Json& liste, const Json& feld_id) {
    for (const Json& r : liste)
        if (r.is_object() && r.value("feld_id", Json()) == feld_id) return &r;
    return nullptr;
}

QString jt(const Json& j) { return basis::json_wert_text(j, basis::JsonStil::kompakt); }

const QString PRUEFTEXT = QStringLiteral("Preisstellen werden automatisch geprüft …");

struct Ausgang {
    Json ergebnisse;
    QStringList fortschritt;
    bool fertig = false;
    qint64 dauer_ms = -1;  // program time from the start to the results
    QList<int> wartezeiten;  // delays the run asked the clock for once the repair had begun
    bool seite_stand = false;  // the page's renderer was still held when the results came

    // Probe reads after the first: each follows a re-read pause of 350 ms.
    int nachlesungen() const { return int(wartezeiten.count(350)); }
    // Detection attempts after the first, by their pauses (650, 900, 1400 ms on a page without wait).
    QList<int> erkennungspausen() const {
        QList<int> aus;
        for (int ms : wartezeiten)
            if (ms == 650 || ms == 900 || ms == 1400) aus << ms;
        return aus;
    }
};

Ausgang lesen(const Json& p, basis::TestUhr& uhr, const testbib::Tor* halt = nullptr) {
    Ausgang a;
    lauf::Abfragelauf lauf(Json::array({p}), 0, 20, 0, 300);
    const qint64 beginn = basis::monoton_ms();
    QObject::connect(&lauf, &lauf::Abfragelauf::ergebnis, [&](qint64, const Json& e) {
        a.ergebnisse = e;
        a.dauer_ms = basis::monoton_ms() - beginn;
        a.seite_stand = halt && halt->wartende() > 0;
    });
    QObject::connect(&lauf, &lauf::Abfragelauf::fortschritt, [&](int, int, const QString& t) {
        a.fortschritt << t;
        if (t == PRUEFTEXT) uhr.zuruecksetzen_protokoll();
    });
    QObject::connect(&lauf, &lauf::Abfragelauf::fertig, [&] { a.fertig = true; });
    lauf.starten();
    // A page held until its deadline takes about 9 s of real time at 10 ms a round.
    pumpen(uhr, [&] { return a.fertig; }, 90000);
    if (a.fortschritt.contains(PRUEFTEXT)) a.wartezeiten = uhr.registrierte();
    return a;
}

}  // namespace

class TestWebReparatur : public QObject {
    Q_OBJECT

private slots:
    void init() {
        kontoschutz::instanz().vergessen();
        kontoschutz::instanz().zufall_setzen([](qint64) { return qint64(0); });
    }
    void cleanupTestCase() {
        kontoschutz::instanz().zufall_setzen({});
        browser::profile_abbauen();
    }

    // The vanished price is read through the new position; the record names the set used.
    // On a page that holds still, the detection ends with its second attempt (the first
    // finding repeated) and the repair is taken only once a second probe read confirms the
    // first; a page whose price comes late may need more of either (-1: not checked).
    void reparatur_ersetzt_den_preis_data() {
        QTest::addColumn<QString>("seite");
        QTest::addColumn<bool>("mit_vorlage");
        QTest::addColumn<QString>("vorlage");
        QTest::addColumn<int>("nachlesungen");
        QTest::newRow("vorlage") << s("neu.html") << true << s("Kanne neu") << 1;
        QTest::newRow("erkannte stelle") << s("neu.html") << false << s("") << 1;
        QTest::newRow("preis kommt spaet") << s("spaet.html") << true << s("Kanne neu") << -1;
    }
    void reparatur_ersetzt_den_preis() {
        QFETCH(QString, seite);
        QFETCH(bool, mit_vorlage);
        QFETCH(QString, vorlage);
        QFETCH(int, nachlesungen);
        basis::TestUhr uhr;
        const Ausgang a = lesen(posting(1, seite.toUtf8().constData(), mit_vorlage), uhr);
        QVERIFY(a.fertig);
        QVERIFY(a.fortschritt.contains(PRUEFTEXT));
        if (nachlesungen >= 0) {
            QCOMPARE(a.erkennungspausen(), QList<int>{650});
            QCOMPARE(a.nachlesungen(), nachlesungen);
        }
        const Json& e = a.ergebnisse;
        QVERIFY2(e.is_array() && e.size() == 4, qPrintable(jt(e)));
        // Field results in field order, then the page record, then the repair record.
        QCOMPARE(jt(e[0]["feld_id"]), s("3"));
        QCOMPARE(jt(e[1]["feld_id"]), s("5"));
        QCOMPARE(jt(e[2]["feld_id"]), s("__aktion__"));
        QCOMPARE(jt(e[3]["feld_id"]), s("__reparatur__"));
        const Json& preis = e[0];
        QCOMPARE(jt(preis["status"]), s("ok"));
        QCOMPARE(preis["zahl"].get<double>(), 24.99);
        QVERIFY(!jt(preis["ausweichweg"]).isEmpty());
        QVERIFY(preis.value("repariert", false));
        if (mit_vorlage) QCOMPARE(jt(preis["ausweichweg"]), s(".neu-preis"));
        // The name was read through its own stored position: nothing to mark.
        QCOMPARE(jt(e[1]["status"]), s("ok"));
        QVERIFY(!e[1].contains("repariert"));
        QCOMPARE(jt(e[2]["gtin"]), s(EAN));
        const Json& rep = e[3];
        QCOMPARE(rep.size(), size_t(8));
        QCOMPARE(jt(rep["vorlage"]), vorlage);
        QCOMPARE(jt(rep["status"]), s("ok"));
        QCOMPARE(jt(rep["wert"]), s(""));
        QVERIFY(rep["zahl"].is_null() && rep["waehrung"].is_null());
        QCOMPARE(jt(rep["ausweichweg"]), s(""));
        QVERIFY(rep["felder"].is_array() && rep["felder"].size() == 2);
        QVERIFY(jt(rep["felder"][0]["selektor"]) != s(".alt-preis"));
    }

    // Without a repair the posting ends with exactly the results of the normal reading.
    void ohne_ersatz_bleibt_die_lesung_data() {
        QTest::addColumn<QString>("seite");
        QTest::addColumn<bool>("geprueft");  // a repair phase ran
        QTest::addColumn<bool>("frist");     // ended by the phase deadline
        QTest::newRow("anderes produkt") << s("fremd.html") << true << false;
        QTest::newRow("anmeldung") << s("anmeldung.html") << true << false;
        QTest::newRow("seite haengt") << s("haengt.html") << true << true;
    }
    void ohne_ersatz_bleibt_die_lesung() {
        QFETCH(QString, seite);
        QFETCH(bool, geprueft);
        QFETCH(bool, frist);
        // The stalling page's renderer waits for an answer the test web holds until the row ends.
        auto halt = std::make_shared<testbib::Tor>();
        testbib::testweb().handler(s("www.reparatur-shop.test"), s("/halten"), [halt](const testbib::Anfrage&) {
            auto antwort = testbib::Antwort::text(s("weiter"));
            antwort.tor = halt;
            return antwort;
        });
        basis::TestUhr uhr;
        const Ausgang a = lesen(posting(2, seite.toUtf8().constData(), true), uhr, halt.get());
        halt->oeffnen();
        QVERIFY(a.fertig);
        QCOMPARE(a.fortschritt.contains(PRUEFTEXT), geprueft);
        // Only the deadline can end the phase while the renderer stands; it is that of a
        // wait-free page: 6000 ms and the three detection pauses.
        QCOMPARE(a.seite_stand, frist);
        if (frist) QVERIFY2(a.dauer_ms >= 6000 + 650 + 900 + 1400, qPrintable(QString::number(a.dauer_ms)));
        else QVERIFY2(a.dauer_ms < 6000, qPrintable(QString::number(a.dauer_ms)));
        const Json& e = a.ergebnisse;
        QVERIFY2(e.is_array(), qPrintable(jt(e)));
        QVERIFY(!satz(e, Json("__reparatur__")));
        const Json* preis = satz(e, Json(3));
        QVERIFY(preis);
        QVERIFY(jt((*preis)["status"]) != s("ok"));
        QVERIFY(!preis->contains("repariert"));
        QVERIFY(satz(e, Json(5)));
        for (const Json& r : e) QVERIFY(!r.contains("repariert"));
    }

    // A page that never shows the same thing twice is not repaired. Its probe readings differ
    // each time, so the repair gives up after the third (two re-reads) without waiting for
    // its deadline; a change in the page facts alone counts as a difference too. The
    // detection waits for a repeated finding: with a wandering price it runs all four
    // attempts, while a brand it does not compare lets it end with the second.
    void unruhige_seite_data() {
        QTest::addColumn<QString>("seite");
        QTest::addColumn<QList<int>>("erkennung");
        QTest::newRow("preis wandert") << s("wandert.html") << QList<int>{650, 900, 1400};
        QTest::newRow("marke wandert") << s("marke-wandert.html") << QList<int>{650};
    }
    void unruhige_seite() {
        QFETCH(QString, seite);
        QFETCH(QList<int>, erkennung);
        basis::TestUhr uhr;
        const Ausgang a = lesen(posting(4, seite.toUtf8().constData(), true), uhr);
        QVERIFY(a.fertig);
        QVERIFY(a.fortschritt.contains(PRUEFTEXT));
        QCOMPARE(a.erkennungspausen(), erkennung);
        QCOMPARE(a.nachlesungen(), 2);
        const Json& e = a.ergebnisse;
        QVERIFY2(e.is_array() && !satz(e, Json("__reparatur__")), qPrintable(jt(e)));
        const Json* preis = satz(e, Json(3));
        QVERIFY(preis);
        QVERIFY(jt((*preis)["status"]) != s("ok"));
        for (const Json& r : e) QVERIFY(!r.contains("repariert"));
    }

    // A set is taken only when it reads at least one broken field: one that reads just what
    // the normal reading had already read is passed over, and nothing is replaced. When
    // the structured data hold the missing number, their set reads it and wins.
    void nur_ein_set_das_etwas_behebt_data() {
        QTest::addColumn<QString>("seite");
        QTest::addColumn<bool>("ersetzt");
        QTest::newRow("nichts behoben") << s("ohne-nummer.html") << false;
        QTest::newRow("nummer aus den daten") << s("neu.html") << true;
    }
    void nur_ein_set_das_etwas_behebt() {
        QFETCH(QString, seite);
        QFETCH(bool, ersetzt);
        basis::TestUhr uhr;
        const Ausgang a = lesen(posting_mit_nummer(5, seite.toUtf8().constData()), uhr);
        QVERIFY(a.fertig);
        QVERIFY(a.fortschritt.contains(PRUEFTEXT));
        const Json& e = a.ergebnisse;
        QVERIFY2(e.is_array(), qPrintable(jt(e)));
        const Json* nummer = satz(e, Json(7));
        QVERIFY(nummer);
        const Json* preis = satz(e, Json(3));
        QVERIFY(preis && jt((*preis)["status"]) == s("ok"));
        QVERIFY(!preis->contains("repariert"));
        const Json* rep = satz(e, Json("__reparatur__"));
        if (ersetzt) {
            QVERIFY2(rep, qPrintable(jt(e)));
            QCOMPARE(jt((*rep)["vorlage"]), s(""));
            QCOMPARE(jt((*nummer)["status"]), s("ok"));
            QCOMPARE(jt((*nummer)["wert"]), s("TK-100"));
            QVERIFY(nummer->value("repariert", false));
        } else {
            QVERIFY2(!rep, qPrintable(jt(e)));
            QVERIFY(jt((*nummer)["status"]) != s("ok"));
            // No set qualified at the first probe read: no re-read followed.
            QCOMPARE(a.nachlesungen(), 0);
            for (const Json& r : e) QVERIFY(!r.contains("repariert"));
        }
    }

    // Cancelled while the repair runs: no late detection, probe or deadline reaches a result.
    void abbruch_waehrend_der_pruefung() {
        basis::TestUhr uhr;
        lauf::Abfragelauf lauf(Json::array({posting(3, "neu.html", true)}), 0, 20, 0, 300);
        int ergebnisse = 0;
        int fertig = 0;
        bool abgebrochen = false;
        QObject::connect(&lauf, &lauf::Abfragelauf::ergebnis, [&](qint64, const Json&) { ++ergebnisse; });
        QObject::connect(&lauf, &lauf::Abfragelauf::fertig, [&] { ++fertig; });
        QObject::connect(&lauf, &lauf::Abfragelauf::fortschritt, [&](int, int, const QString& t) {
            if (t == PRUEFTEXT && !abgebrochen) {
                abgebrochen = true;
                lauf.abbrechen();
            }
        });
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return fertig > 0; }));
        QVERIFY(abgebrochen);
        QVERIFY(!lauf.reparatur_aktiv());
        // Past the deadline of the phase: 15 s of the program clock.
        const qint64 bis = uhr.monoton_ms() + 15000;
        QVERIFY(pumpen(uhr, [&] { return uhr.monoton_ms() >= bis; }, 30000, 100));
        QCOMPARE(ergebnisse, 0);
        QCOMPARE(fertig, 1);
    }
};

KELVARO_WEBTEST_MAIN(TestWebReparatur)
#include "test_web_reparatur.moc"
