// The price query run against the test web: postings read one after the other with their
// field results, page record and receipt; paused groups and retailers; pages that fail or
// time out; late answers that must not reach the next posting; `fertig` exactly once; an
// error in one step that ends only its posting.

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "bib/pumpen.h"
#include "bib/webtest.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "kontoschutz/kontoschutz.h"
#include "lauf/abfragelauf.h"

#include <QFile>
#include <QImage>
#include <QPointer>
#include <QWebEnginePage>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

using basis::Json;

QString s(const char* t) { return QString::fromUtf8(t); }

const char* SHOP = "https://www.lauf-shop.test/";

Json feld(qint64 id, const char* name, const char* selektor, bool preis, const char* letzter_status = "") {
    Json f = Json::object();
    f["id"] = id;
    f["name"] = name;
    f["selektor"] = selektor;
    f["selektor_alt"] = "[]";
    f["ist_preis"] = preis;
    f["letzter_wert"] = "";
    f["letzter_status"] = letzter_status;
    return f;
}

// A posting of the Lauf-Shop: a price field and the product name.
Json posting(qint64 id, const QString& pfad, const Json& extra = Json::object()) {
    Json artikel = Json::object();
    artikel["id"] = id;
    artikel["eigene_nummer"] = "N" + std::to_string(id);
    artikel["url"] = (pfad.contains(QStringLiteral("://")) ? pfad : QString::fromLatin1(SHOP) + pfad).toStdString();
    artikel["warte_ms"] = 0;
    artikel["vorlage_name"] = "";
    artikel["letzter_preis"] = nullptr;
    artikel["letzter_status"] = "neu";
    for (auto it = extra.begin(); it != extra.end(); ++it) artikel[it.key()] = it.value();
    Json p = Json::object();
    p["artikel"] = artikel;
    p["felder"] = Json::array({feld(id * 10 + 1, "Preis", ".preis", true), feld(id * 10 + 2, "Name", "h1", false)});
    p["profil"] = "";
    return p;
}

QString text(const Json& j) { return j.is_string() ? QString::fromStdString(j.get<std::string>()) : QString(); }

// What a run emitted, in order.
struct Protokoll {
    QStringList ereignisse;  // "fortschritt:i/n:text", "beleg:id", "ergebnis:id", "fertig"
    std::map<qint64, Json> ergebnisse;
    std::map<qint64, Json> belege;
    std::map<qint64, QByteArray> bilder;
    int fertig = 0;

    void verbinden(lauf::Abfragelauf& lauf) {
        QObject::connect(&lauf, &lauf::Abfragelauf::fortschritt, [this](int i, int n, const QString& t) {
            ereignisse << QStringLiteral("fortschritt:%1/%2:%3").arg(i).arg(n).arg(t);
        });
        QObject::connect(&lauf, &lauf::Abfragelauf::ergebnis, [this](qint64 id, const Json& e) {
            ereignisse << QStringLiteral("ergebnis:%1").arg(id);
            ergebnisse[id] = e;
        });
        QObject::connect(&lauf, &lauf::Abfragelauf::beleg, [this](qint64 id, const Json& b, const QByteArray& bild) {
            ereignisse << QStringLiteral("beleg:%1").arg(id);
            belege[id] = b;
            bilder[id] = bild;
        });
        QObject::connect(&lauf, &lauf::Abfragelauf::fertig, [this] {
            ereignisse << QStringLiteral("fertig");
            ++fertig;
        });
    }
    QStringList nur(const QString& art) const { return ereignisse.filter(QRegularExpression("^" + art)); }
};

using testbib::pumpen;

// One value of the field result of `feld_id` as text ("<fehlt>" without such a result).
QString wert(const Json& liste, qint64 feld_id, const char* schluessel) {
    for (const Json& r : liste)
        if (r.is_object() && r.value("feld_id", Json()) == Json(feld_id))
            return basis::json_wert_text(r.value(schluessel, Json()), basis::JsonStil::kompakt);
    return QStringLiteral("<fehlt>");
}

QString jt(const Json& j) { return basis::json_wert_text(j, basis::JsonStil::kompakt); }

std::atomic<int> langsam_zaehler{0};

// The gate of the Lauf-Shop's held page (see initTestCase); null lets it through at once.
std::mutex tor_sperre;
std::shared_ptr<testbib::Tor> gehalten_tor;
void tor_setzen(std::shared_ptr<testbib::Tor> tor) {
    const std::lock_guard<std::mutex> halten(tor_sperre);
    gehalten_tor = std::move(tor);
}
std::shared_ptr<testbib::Tor> tor_holen() {
    const std::lock_guard<std::mutex> halten(tor_sperre);
    return gehalten_tor;
}

}  // namespace

class TestWebAbfragelauf : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        testbib::Testweb& web = testbib::testweb();
        const QString host = s("www.lauf-shop.test");
        // A shop that answers only after the load time-out has passed.
        web.handler(host, s("/langsam.html"), [](const testbib::Anfrage&) {
            ++langsam_zaehler;
            auto a = testbib::Antwort::html(
                s("<html><head><title>Langsam</title></head><body><h1>Falsch</h1>"
                  "<div class='preis'>99,99 €</div></body></html>"));
            a.verzoegerung_ms = 2500;
            return a;
        });
        // A product with a long description.
        web.handler(host, s("/lang.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<html><head><title>Lang</title></head><body><h1>Teebuch</h1>"
                                            "<div class='preis'>12,99 €</div><p class='text'>  ") +
                                          QString(800, QLatin1Char('x')) + s("</p></body></html>"));
        });
        // A product page the shop took down: an error page with a price-like text, and one
        // without any body; a page that is gone for good.
        web.handler(host, s("/weg.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<html><head><title>Seite nicht gefunden</title></head><body>"
                                            "<h1>Kanne</h1><div class='preis'>0,00 €</div></body></html>"),
                                          404);
        });
        web.handler(host, s("/leer-weg.html"), [](const testbib::Anfrage&) { return testbib::Antwort::status_nur(404); });
        web.handler(host, s("/entfernt.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<html><body><h1>Entfernt</h1></body></html>"), 410);
        });
        web.handler(host, s("/fehler.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<html><body><h1>Serverfehler</h1></body></html>"), 500);
        });
        // A page whose answer waits at the test's gate.
        web.handler(host, s("/gehalten.html"), [](const testbib::Anfrage&) {
            auto a = testbib::Antwort::html(s("<html><head><title>Gehalten</title></head><body><h1>Teedose</h1>"
                                              "<div class='preis'>7,25 €</div></body></html>"));
            a.tor = tor_holen();
            return a;
        });
        // A shop that drops the connection.
        web.handler(host, s("/kaputt.html"), [](const testbib::Anfrage&) {
            auto a = testbib::Antwort::html(s("nie"));
            a.abbrechen = true;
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

    // --- Construction

    void einstellungen_data() {
        QTest::addColumn<QVariant>("warte");
        QTest::addColumn<QVariant>("timeout");
        QTest::addColumn<QVariant>("pause");
        QTest::addColumn<qint64>("warte_ms");
        QTest::addColumn<qint64>("timeout_ms");
        QTest::addColumn<qint64>("pause_ms");
        QTest::newRow("timeout 0") << QVariant(2500) << QVariant(0) << QVariant(800) << qint64(2500) << qint64(5000)
                                   << qint64(800);
        QTest::newRow("timeout 3") << QVariant(0) << QVariant(3) << QVariant(0) << qint64(0) << qint64(5000) << qint64(0);
        QTest::newRow("timeout -1") << QVariant(0) << QVariant(-1) << QVariant(0) << qint64(0) << qint64(5000)
                                    << qint64(0);
        QTest::newRow("timeout 45") << QVariant(0) << QVariant(45) << QVariant(0) << qint64(0) << qint64(45000)
                                    << qint64(0);
        QTest::newRow("warte negativ") << QVariant(-100) << QVariant(45) << QVariant(-5) << qint64(0) << qint64(45000)
                                       << qint64(0);
        QTest::newRow("pause als text") << QVariant(s(" 2500 ")) << QVariant(s("45")) << QVariant(s("800"))
                                        << qint64(2500) << qint64(45000) << qint64(800);
        QTest::newRow("reelle zahl gekappt") << QVariant(2.9) << QVariant(45.7) << QVariant(-0.5) << qint64(2)
                                             << qint64(45000) << qint64(0);
    }
    void einstellungen() {
        QFETCH(QVariant, warte);
        QFETCH(QVariant, timeout);
        QFETCH(QVariant, pause);
        lauf::Abfragelauf lauf(Json::array(), warte, timeout, pause, 9000);
        QTEST(lauf.standard_warte(), "warte_ms");
        QTEST(lauf.timeout_ms(), "timeout_ms");
        QTEST(lauf.pause_ms(), "pause_ms");
        QCOMPARE(lauf.nachfassen_ms(), qint64(9000));
        QCOMPARE(lauf.lesebudget_ms(), qint64(9000));
    }

    void einstellung_ohne_ganze_zahl_data() {
        QTest::addColumn<QVariant>("wert");
        QTest::newRow("0.5") << QVariant(s("0.5"));
        QTest::newRow("leer") << QVariant(s(""));
        QTest::newRow("wort") << QVariant(s("viel"));
        QTest::newRow("ungueltig") << QVariant();
    }
    void einstellung_ohne_ganze_zahl() {
        QFETCH(QVariant, wert);
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, lauf::Abfragelauf(Json::array(), wert, 45));
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, lauf::Abfragelauf(Json::array(), 0, 45, wert));
    }

    void belegmodus_und_schwelle_data() {
        QTest::addColumn<QString>("modus");
        QTest::addColumn<QVariant>("schwelle");
        QTest::addColumn<QString>("modus_erwartet");
        QTest::addColumn<double>("schwelle_erwartet");
        QTest::newRow("bild mit blanks") << s("  bild ") << QVariant(s("7.5")) << s("bild") << 7.5;
        QTest::newRow("beides gross") << s("BEIDES") << QVariant(s("7,5")) << s("beides") << 5.0;
        QTest::newRow("leer") << s("") << QVariant(-3) << s("aus") << 0.0;
        QTest::newRow("unbekannt") << s("foto") << QVariant() << s("aus") << 5.0;
        QTest::newRow("text") << s("text") << QVariant(0) << s("text") << 0.0;
    }
    void belegmodus_und_schwelle() {
        QFETCH(QString, modus);
        QFETCH(QVariant, schwelle);
        lauf::Abfragelauf lauf(Json::array(), 0, 45, 800, 9000, nullptr, modus, schwelle);
        QTEST(lauf.beleg_modus(), "modus_erwartet");
        QTEST(lauf.beleg_schwelle(), "schwelle_erwartet");
    }

    void feldlisten() {
        Json nur_objekte = posting(1, s("kanne.html"));
        Json mit_paaren = posting(2, s("kanne.html"));
        mit_paaren["felder"].push_back(Json::array({Json::array({"id", 23}), Json::array({"name", "Marke"})}));
        Json ohne = posting(3, s("kanne.html"));
        ohne.erase("felder");
        lauf::Abfragelauf lauf(Json::array({nur_objekte, mit_paaren, ohne}), 0, 45);
        QCOMPARE(jt(lauf.posten()[0]["felder"]), jt(nur_objekte["felder"]));
        const Json neu = lauf.posten()[1]["felder"];
        QCOMPARE(neu.size(), size_t(3));
        QCOMPARE(jt(neu[0]), jt(mit_paaren["felder"][0]));
        QVERIFY(neu[2].is_object());
        QCOMPARE(jt(neu[2]["id"]), s("23"));
        QCOMPARE(jt(neu[2]["name"]), s("Marke"));
        QVERIFY(!lauf.posten()[2].contains("felder"));
        QCOMPARE(jt(lauf::_felder_als_dicts(Json())), s("[]"));
    }

    void gruppenschluessel_data() {
        QTest::addColumn<QString>("url");  // "<fehlt>": no url key
        QTest::addColumn<QString>("netzort");
        QTest::newRow("ohne schema") << s("www.Shop.test/a?b#c") << s("www.shop.test");
        QTest::newRow("schema gross") << s("HTTPS://WWW.SHOP.TEST/x") << s("www.shop.test");
        QTest::newRow("port") << s("https://www.shop.test:8443/x") << s("www.shop.test:8443");
        QTest::newRow("ohne www") << s("https://shop.test/x") << s("shop.test");
        QTest::newRow(":// in der abfrage") << s("www.shop.test/?r=https://x") << s("");
        QTest::newRow("fehlt") << s("<fehlt>") << s("");
        QTest::newRow("kaputt ipv6") << s("https://[::1/x") << s("");
    }
    void gruppenschluessel() {
        QFETCH(QString, url);
        QFETCH(QString, netzort);
        Json p = posting(1, s("x"));
        if (url == s("<fehlt>"))
            p["artikel"].erase("url");
        else
            p["artikel"]["url"] = url.toStdString();
        p["artikel"].erase("vorlage_name");
        p.erase("profil");
        const auto [n, profil, vorlage] = lauf::Abfragelauf::_gruppenschluessel(p);
        QCOMPARE(n, netzort);
        QCOMPARE(profil, QString());
        QCOMPARE(vorlage, QString());
        p["profil"] = "Markt 1";
        p["artikel"]["vorlage_name"] = "Standard-Vorlage";
        QCOMPARE(std::get<1>(lauf::Abfragelauf::_gruppenschluessel(p)), s("Markt 1"));
        QCOMPARE(std::get<2>(lauf::Abfragelauf::_gruppenschluessel(p)), s("Standard-Vorlage"));
    }

    // --- Runs

    void leere_liste() {
        lauf::Abfragelauf lauf(Json::array(), 0, 45);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QCOMPARE(p.ereignisse, QStringList{s("fertig")});
        QCOMPARE(lauf.anzahl_seiten(), 0);
        lauf.abbrechen();  // after the end: no second end
        QCOMPARE(p.fertig, 1);
        QVERIFY(!lauf.abgebrochen());
    }

    // Two postings of one retailer in one profile: each gets its own values, in order, and
    // the second waits for its start slot.
    void liste_lesen() {
        basis::TestUhr uhr;
        Json posten = Json::array({posting(1, s("kanne.html")), posting(2, s("tasse.html"))});
        lauf::Abfragelauf lauf(posten, 0, 45, 800, 2000);
        Protokoll p;
        p.verbinden(lauf);
        // Another page start of the shop is booked as the first posting ends, so the second one
        // waits for its slot however long the first page took to load.
        QObject::connect(&lauf, &lauf::Abfragelauf::ergebnis, [](qint64 id, const Json&) {
            if (id == 1) kontoschutz::instanz().reservieren(s("https://www.lauf-shop.test/"), 2000, 0);
        });
        lauf.starten();
        QCOMPARE(p.ereignisse.value(0), s("fortschritt:0/2:N1 wird abgefragt …"));
        QCOMPARE(lauf.ladeadresse(), s("https://www.lauf-shop.test/kanne.html"));
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }));
        QCOMPARE(p.fertig, 1);
        QCOMPARE(p.nur(s("ergebnis")), (QStringList{s("ergebnis:1"), s("ergebnis:2")}));
        QVERIFY(p.ereignisse.contains(s("fortschritt:1/2:1 von 2 erledigt")));
        QVERIFY(p.ereignisse.contains(s("fortschritt:1/2:N2: lokaler Kontoschutz koordiniert den Seitenaufruf …")));
        QCOMPARE(p.ereignisse.mid(p.ereignisse.size() - 2),
                 (QStringList{s("fortschritt:2/2:2 von 2 erledigt"), s("fertig")}));
        QCOMPARE(lauf.anzahl_seiten(), 1);
        QCOMPARE(lauf.anzahl_ansichten(), 0);
        QVERIFY(uhr.registrierte().contains(800));  // the pause between the postings

        const Json& eins = p.ergebnisse[1];
        QCOMPARE(eins.size(), size_t(3));
        QCOMPARE(wert(eins, 11, "status"), s("ok"));
        QCOMPARE(wert(eins, 11, "wert"), s("12,99 €"));
        QCOMPARE(wert(eins, 11, "zahl"), s("12.99"));
        QCOMPARE(wert(eins, 12, "wert"), s("Teekanne Kyoto"));
        QCOMPARE(jt(eins.back()["feld_id"]), s("__aktion__"));
        QCOMPARE(jt(eins.back()["status"]), s("ok"));
        const Json& zwei = p.ergebnisse[2];
        QCOMPARE(wert(zwei, 21, "zahl"), s("24.5"));
        QCOMPARE(wert(zwei, 22, "wert"), s("Teetasse Nara"));
        // Both pages were asked for once each.
        QCOMPARE(testbib::testweb().anzahl(s("www.lauf-shop.test"), s("/kanne.html")), 1);
        QCOMPARE(testbib::testweb().anzahl(s("www.lauf-shop.test"), s("/tasse.html")), 1);
        QCOMPARE(lauf.index(), 2);
        QVERIFY(!lauf.abgebrochen());
        // Neither a cancel nor a second start after the end does anything.
        lauf.abbrechen();
        lauf.starten();
        uhr.vorspulen(5000);
        QCOMPARE(p.fertig, 1);
        QVERIFY(!lauf.abgebrochen());
    }

    // While the run's starter says to wait (an import writes the store, readings wait for it),
    // the run loads no further page and asks again on the program's clock; then it goes on
    // with the next posting, which is read once.
    void wartet_vor_der_seite() {
        basis::TestUhr uhr;
        Json posten = Json::array({posting(1, s("kanne.html")), posting(2, s("tasse.html"))});
        lauf::Abfragelauf lauf(posten, 0, 45, 800, 2000);
        Protokoll p;
        p.verbinden(lauf);
        bool halten = false;
        int gefragt = 0;
        lauf.vor_jeder_seite([&] {
            ++gefragt;
            return halten;
        });
        QObject::connect(&lauf, &lauf::Abfragelauf::ergebnis, [&](qint64 id, const Json&) {
            if (id == 1) halten = true;
        });
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return gefragt >= 3; }));
        QCOMPARE(p.nur(s("ergebnis")), QStringList{s("ergebnis:1")});
        QCOMPARE(lauf.index(), 1);
        QVERIFY(!p.ereignisse.contains(s("fortschritt:1/2:N2 wird abgefragt …")));
        QCOMPARE(testbib::testweb().anzahl(s("www.lauf-shop.test"), s("/tasse.html")), 0);
        QCOMPARE(p.fertig, 0);
        halten = false;
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }));
        QCOMPARE(p.nur(s("ergebnis")), (QStringList{s("ergebnis:1"), s("ergebnis:2")}));
        QCOMPARE(testbib::testweb().anzahl(s("www.lauf-shop.test"), s("/tasse.html")), 1);
        QCOMPARE(wert(p.ergebnisse[2], 21, "zahl"), s("24.5"));
    }

    // An import that begins during the retailer's pacing slot, after the run asked before the
    // slot and went on: the run asks again right before it loads the page and loads nothing
    // while told to wait; once free, it reads the posting once.
    void wartet_nach_dem_takt_vor_dem_laden() {
        basis::TestUhr uhr;
        Json posten = Json::array({posting(1, s("kanne.html")), posting(2, s("tasse.html"))});
        lauf::Abfragelauf lauf(posten, 0, 45, 0, 2000);
        Protokoll p;
        p.verbinden(lauf);
        bool halten = false;
        int gefragt = 0, gefragt_im_takt = -1;
        lauf.vor_jeder_seite([&] {
            ++gefragt;
            return halten;
        });
        // The second posting waits for its slot however long the first page took to load.
        QObject::connect(&lauf, &lauf::Abfragelauf::ergebnis, [](qint64 id, const Json&) {
            if (id == 1) kontoschutz::instanz().reservieren(s("https://www.lauf-shop.test/"), 2000, 0);
        });
        QObject::connect(&lauf, &lauf::Abfragelauf::fortschritt, [&](int, int, const QString& t) {
            if (!t.contains(s("lokaler Kontoschutz"))) return;
            halten = true;
            gefragt_im_takt = gefragt;
        });
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return gefragt_im_takt >= 0 && gefragt >= gefragt_im_takt + 3; }));
        QCOMPARE(p.nur(s("ergebnis")), QStringList{s("ergebnis:1")});
        QCOMPARE(lauf.index(), 1);
        QCOMPARE(testbib::testweb().anzahl(s("www.lauf-shop.test"), s("/tasse.html")), 0);
        QCOMPARE(p.fertig, 0);
        halten = false;
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }));
        QCOMPARE(p.nur(s("ergebnis")), (QStringList{s("ergebnis:1"), s("ergebnis:2")}));
        QCOMPARE(testbib::testweb().anzahl(s("www.lauf-shop.test"), s("/tasse.html")), 1);
        QCOMPARE(wert(p.ergebnisse[2], 21, "zahl"), s("24.5"));
    }

    // The stored address is trimmed and completed with "https://" when it names neither
    // scheme (in any case); it is loaded as it stands otherwise.
    void adresse_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("ladeadresse");
        QTest::newRow("blanks") << s("  www.lauf-shop.test/kanne.html ") << s("https://www.lauf-shop.test/kanne.html");
        QTest::newRow("gross") << s("HTTPS://www.lauf-shop.test/kanne.html") << s("HTTPS://www.lauf-shop.test/kanne.html");
        QTest::newRow("http") << s("http://www.lauf-shop.test/kanne.html") << s("http://www.lauf-shop.test/kanne.html");
    }
    void adresse() {
        QFETCH(QString, url);
        QFETCH(QString, ladeadresse);
        basis::TestUhr uhr;
        Json a = posting(26, s("x"));
        a["artikel"]["url"] = url.toStdString();
        lauf::Abfragelauf lauf(Json::array({a}), 0, 45, 0, 2000);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QCOMPARE(lauf.ladeadresse(), ladeadresse);
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }));
        QCOMPARE(wert(p.ergebnisse[26], 261, "zahl"), s("12.99"));
    }

    // A page that loads again by itself while it is read: the reading starts afresh on the
    // new document, and what the first document answered does not count.
    void seite_laedt_neu() {
        basis::TestUhr uhr;
        lauf::Abfragelauf lauf(Json::array({posting(27, s("wandert.html"))}), 0, 45, 0, 8000);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }));
        QCOMPARE(wert(p.ergebnisse[27], 271, "zahl"), s("24.5"));
        QCOMPARE(wert(p.ergebnisse[27], 272, "wert"), s("Teetasse Nara"));
        QCOMPARE(testbib::testweb().anzahl(s("www.lauf-shop.test"), s("/tasse.html")), 1);
    }

    // A price that appears late is read in a re-read and counts in `nachgefasst`.
    void nachlesen() {
        basis::TestUhr uhr;
        lauf::Abfragelauf lauf(Json::array({posting(3, s("spaet.html"))}), 0, 45, 0, 6000);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }));
        QCOMPARE(wert(p.ergebnisse[3], 31, "status"), s("ok"));
        QCOMPARE(wert(p.ergebnisse[3], 31, "zahl"), s("8.75"));
        QCOMPARE(lauf.nachgefasst(), 1);
        QVERIFY(!p.nur(s("fortschritt:0/1:N3: warte auf 1 Feld …")).isEmpty());
    }

    void preisbeleg_data() {
        QTest::addColumn<QString>("modus");
        QTest::addColumn<QVariant>("letzter_preis");
        QTest::addColumn<QString>("letzter_status");
        QTest::addColumn<bool>("beleg");
        QTest::newRow("aus") << s("aus") << QVariant(10.0) << s("ok") << false;
        QTest::newRow("text") << s("text") << QVariant(10.0) << s("ok") << true;
        QTest::newRow("bild") << s("bild") << QVariant(10.0) << s("ok") << true;
        QTest::newRow("beides") << s("beides") << QVariant(10.0) << s("ok") << true;
        QTest::newRow("unter schwelle") << s("text") << QVariant(12.50) << s("ok") << false;
        QTest::newRow("letzter status nicht ok") << s("text") << QVariant(10.0) << s("Zeitüberschreitung") << false;
        QTest::newRow("kein alter preis") << s("text") << QVariant() << s("ok") << false;
    }
    void preisbeleg() {
        QFETCH(QString, modus);
        QFETCH(QVariant, letzter_preis);
        QFETCH(QString, letzter_status);
        QFETCH(bool, beleg);
        basis::TestUhr uhr;
        Json extra = Json::object();
        extra["letzter_preis"] = letzter_preis.isValid() ? Json(letzter_preis.toDouble()) : Json();
        extra["letzter_status"] = letzter_status.toStdString();
        Json post = posting(4, s("kanne.html"), extra);
        lauf::Abfragelauf lauf(Json::array({post}), 0, 45, 0, 2000, nullptr, modus, 5.0);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }));
        QCOMPARE(p.nur(s("ergebnis")), QStringList{s("ergebnis:4")});
        if (!beleg) {
            QVERIFY(p.nur(s("beleg")).isEmpty());
            return;
        }
        // The receipt comes right before the results of the same article.
        const int b = p.ereignisse.indexOf(s("beleg:4"));
        QVERIFY(b >= 0);
        QCOMPARE(p.ereignisse.value(b + 1), s("ergebnis:4"));
        const Json& r = p.belege[4];
        QStringList schluessel;
        for (auto it = r.begin(); it != r.end(); ++it) schluessel << QString::fromStdString(it.key());
        QCOMPARE(schluessel, (QStringList{s("alter_preis"), s("neuer_preis"), s("aenderung_prozent"), s("waehrung"),
                                          s("url"), s("titel"), s("text"), s("modus")}));
        QCOMPARE(jt(r["alter_preis"]), s("10.0"));
        QCOMPARE(jt(r["neuer_preis"]), s("12.99"));
        QCOMPARE(jt(r["aenderung_prozent"]), s("29.9"));
        QCOMPARE(jt(r["url"]), s("https://www.lauf-shop.test/kanne.html"));
        QCOMPARE(jt(r["titel"]), s("Teekanne Kyoto | Lauf-Shop"));
        QCOMPARE(jt(r["modus"]), modus);
        if (modus == s("bild")) {
            QCOMPARE(jt(r["text"]), s(""));
        } else {
            QCOMPARE(text(r["text"]), s("Seitentitel: Teekanne Kyoto | Lauf-Shop\n"
                                        "Adresse: https://www.lauf-shop.test/kanne.html\n"
                                        "Preis: 12,99 €\n"
                                        "Name: Teekanne Kyoto"));
        }
        const QByteArray& bild = p.bilder[4];
        if (modus == s("text")) {
            QVERIFY(bild.isEmpty());
        } else {
            // Offscreen gives a real picture of the render view: a JPEG that fits 960 x 675
            // and shows the page's dark text on its white ground.
            const QImage img = QImage::fromData(bild, "JPEG");
            QVERIFY(!img.isNull());
            QCOMPARE(img.size(), QSize(960, 675));
            bool dunkel = false;
            for (int y = 0; y < 120 && !dunkel; ++y)
                for (int x = 0; x < 300 && !dunkel; ++x) dunkel = qGray(img.pixel(x, y)) < 80;
            QVERIFY(dunkel);
        }
        QCOMPARE(lauf.anzahl_ansichten(), 0);  // discarded at the run's end
    }

    // The text extract: one line per field, a value cut to 500 characters, "—" for an
    // empty value, no line for the page record.
    void belegtext() {
        basis::TestUhr uhr;
        Json extra = Json::object();
        extra["letzter_preis"] = 14.0;
        extra["letzter_status"] = "ok";
        Json a = posting(28, s("lang.html"), extra);
        a["felder"].push_back(feld(283, "Beschreibung", ".text", false));
        a["felder"].push_back(feld(284, "Hinweis", ".hinweis", false));
        lauf::Abfragelauf lauf(Json::array({a}), 0, 45, 0, 300, nullptr, s("text"), s("7.0"));
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }));
        QVERIFY(p.belege.count(28));
        const QStringList zeilen = text(p.belege[28]["text"]).split(QLatin1Char('\n'));
        QCOMPARE(zeilen.size(), 6);
        QCOMPARE(zeilen[0], s("Seitentitel: Lang"));
        QCOMPARE(zeilen[2], s("Preis: 12,99 €"));
        QCOMPARE(zeilen[4], s("Beschreibung: ") + QString(500, QLatin1Char('x')));
        QCOMPARE(zeilen[5], s("Hinweis: —"));
        QCOMPARE(jt(p.belege[28]["aenderung_prozent"]), s("-7.214"));
    }

    // One hidden page per profile; one render view per page until the run ends.
    void seiten_und_ansichten() {
        lauf::Abfragelauf lauf(Json::array({posting(29, s("kanne.html"))}), 0, 45);
        browser::BrowserSeite* standard = lauf._seite_fuer(QString());
        QCOMPARE(lauf._seite_fuer(s("Standard")), standard);
        QVERIFY(lauf._seite_fuer(s("Markt 2")) != standard);
        QCOMPARE(lauf.anzahl_seiten(), 2);
        QCOMPARE(standard->parent(), &lauf);
        QWebEngineView* ansicht = lauf._renderansicht_fuer(standard);
        QCOMPARE(lauf._renderansicht_fuer(standard), ansicht);
        QCOMPARE(ansicht->size(), QSize(1280, 900));
        QVERIFY(ansicht->testAttribute(Qt::WA_DontShowOnScreen));
        QPointer<QWebEngineView> weg(ansicht);
        lauf.abbrechen();
        QCOMPARE(lauf.anzahl_ansichten(), 0);
        QTRY_VERIFY(weg.isNull());
        QCOMPARE(lauf.anzahl_seiten(), 2);  // the pages stay with the run
        QVERIFY(lauf._renderansicht_fuer(standard) != nullptr);
        QCOMPARE(lauf.anzahl_ansichten(), 1);
    }

    // Every posting is read on a page made ahead while the posting before it loaded: that
    // page's renderer is up before its own load and is the one that reads it. A posting at the
    // site its page shows gets one too: the renderer of the page before keeps what its
    // documents loaded.
    void seite_im_voraus_data() {
        QTest::addColumn<QString>("adresse");  // of the third posting
        QTest::addColumn<QString>("profil");
        QTest::addColumn<QString>("zahl");
        QTest::newRow("andere site") << s("https://www.stoer-shop.test/ruhig.html") << QString() << s("8.8");
        QTest::newRow("anderes profil") << s("kanne.html") << s("Markt 2") << s("12.99");
    }
    void seite_im_voraus() {
        QFETCH(QString, adresse);
        QFETCH(QString, profil);
        QFETCH(QString, zahl);
        basis::TestUhr uhr;
        auto tor = std::make_shared<testbib::Tor>();
        tor_setzen(tor);
        Json dritte = posting(53, adresse);
        dritte["profil"] = profil.toStdString();
        lauf::Abfragelauf lauf(Json::array({posting(51, s("tasse.html")), posting(52, s("gehalten.html")), dritte}), 0, 45, 0,
                               2000);
        Protokoll p;
        p.verbinden(lauf);
        std::map<qint64, QPointer<browser::BrowserSeite>> seite_bei;
        std::map<qint64, qint64> pid_bei;
        std::map<qint64, bool> voraus_bei;
        bool seite_behalten = false;
        QObject::connect(&lauf, &lauf::Abfragelauf::ergebnis, [&](qint64 id, const Json&) {
            seite_bei[id] = lauf._seite_fuer(id == 53 ? profil : QString());
            pid_bei[id] = seite_bei[id]->renderProcessPid();
            voraus_bei[id] = lauf.vorrat() != nullptr;
            if (id == 52) seite_behalten = seite_bei[51] && seite_bei[51] == seite_bei[52];
        });
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return tor->wartende() > 0; }));
        QPointer<browser::BrowserSeite> voraus = lauf.vorrat();
        QVERIFY(voraus);
        QVERIFY(voraus != lauf._seite_fuer(QString()));
        QVERIFY(testbib::warten_bis([&] { return voraus->renderProcessPid() > 0; }));
        const qint64 pid_voraus = voraus->renderProcessPid();
        tor->oeffnen();
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }));
        tor_setzen(nullptr);
        QCOMPARE(wert(p.ergebnisse[51], 511, "zahl"), s("24.5"));
        QCOMPARE(wert(p.ergebnisse[52], 521, "zahl"), s("7.25"));
        QCOMPARE(wert(p.ergebnisse[53], 531, "zahl"), zahl);
        QVERIFY(voraus_bei[51]);  // the next posting stays at the site, on a page of its own
        QVERIFY(!seite_behalten);
        QCOMPARE(seite_bei[53].data(), voraus.data());
        QCOMPARE(pid_bei[53], pid_voraus);
        QVERIFY(!lauf.vorrat());  // nothing is made ahead for the last posting
        QCOMPARE(lauf.anzahl_seiten(), profil.isEmpty() ? 1 : 2);
    }

    // The page made ahead goes when the run is cancelled.
    void abbruch_mit_seite_im_voraus() {
        basis::TestUhr uhr;
        auto tor = std::make_shared<testbib::Tor>();
        tor_setzen(tor);
        lauf::Abfragelauf lauf(
            Json::array({posting(54, s("gehalten.html")), posting(55, s("https://www.stoer-shop.test/ruhig.html"))}), 0, 45,
            0, 2000);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return tor->wartende() > 0; }));
        QPointer<browser::BrowserSeite> voraus = lauf.vorrat();
        QVERIFY(voraus);
        lauf.abbrechen();
        QVERIFY(!lauf.vorrat());
        QTRY_VERIFY(voraus.isNull());
        tor->oeffnen();
        tor_setzen(nullptr);
        QCOMPARE(p.fertig, 1);
        QCOMPARE(p.ergebnisse.size(), size_t(0));
    }

    // A pre-test that reports a shared access error pauses its group: the others of the
    // group end without a load, a later pre-test is still read.
    void angehaltene_gruppe() {
        basis::TestUhr uhr;
        Json a = posting(5, s("kanne.html"));
        a["vorabtest"] = true;
        Json b = posting(6, s("tasse.html"));
        Json c = posting(7, s("tasse.html?c"));
        c["vorabtest"] = true;
        Json d = posting(8, s("https://www.shop-a.test/x.html"));  // another group
        lauf::Abfragelauf lauf(Json::array({a, b, c, d}), 0, 45, 0, 2000);
        Protokoll p;
        p.verbinden(lauf);
        QObject::connect(&lauf, &lauf::Abfragelauf::ergebnis, [&](qint64 id, const Json&) {
            if (id == 5) {
                lauf.gruppe_anhalten(QVariant(s("6")), s("falscher Artikel"));  // not the current one
                lauf.gruppe_anhalten(QVariant(s("5")), s("erst"));
                lauf.gruppe_anhalten(5, s("Anmeldung abgelaufen"));
            }
            if (id == 7) QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, lauf.gruppe_anhalten(s("sieben"), s("x")));
        });
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }));
        QCOMPARE(lauf.vorab_uebersprungen(), 1);
        const QString status = s("Vorabtest angehalten: gemeinsamer Zugriffsfehler – Anmeldung abgelaufen");
        const Json& uebersprungen = p.ergebnisse[6];
        QCOMPARE(uebersprungen.size(), size_t(3));
        QCOMPARE(wert(uebersprungen, 61, "status"), status);
        QCOMPARE(wert(uebersprungen, 62, "wert"), s(""));
        QCOMPARE(jt(uebersprungen.back()["seitenstatus"]), status);
        QCOMPARE(uebersprungen.back().size(), size_t(12));
        QVERIFY(p.nur(s("fortschritt:1/4:N6")).isEmpty());  // no " wird abgefragt …"
        QCOMPARE(testbib::testweb().anzahl(s("www.lauf-shop.test"), s("/tasse.html")), 1);  // only the pre-test
        QCOMPARE(wert(p.ergebnisse[7], 71, "zahl"), s("24.5"));
        QVERIFY(p.ergebnisse.count(8));
    }

    // A group recorded with an empty reason is not paused.
    void leerer_grund_haelt_nicht_an() {
        basis::TestUhr uhr;
        Json a = posting(31, s("kanne.html"));
        a["vorabtest"] = true;
        lauf::Abfragelauf lauf(Json::array({a, posting(32, s("tasse.html"))}), 0, 45, 0, 2000);
        Protokoll p;
        p.verbinden(lauf);
        QObject::connect(&lauf, &lauf::Abfragelauf::ergebnis, [&](qint64 id, const Json&) {
            if (id == 31) lauf.gruppe_anhalten(31, QString());
        });
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }));
        QCOMPARE(lauf.vorab_uebersprungen(), 0);
        QCOMPARE(wert(p.ergebnisse[32], 321, "zahl"), s("24.5"));
    }

    // A retailer that the account protection pauses: every field and the page record carry
    // the pause, and the page is not asked for.
    void pausierter_haendler_data() {
        QTest::addColumn<QString>("grund");
        QTest::addColumn<QString>("status");
        QTest::newRow("mit grund") << s("Sicherheitsabfrage des Händlers aktiv")
                                   << s("Lokaler Kontoschutz pausiert diesen Händler nach einer Sicherheitsseite: "
                                        "Sicherheitsabfrage des Händlers aktiv");
    }
    void pausierter_haendler() {
        QFETCH(QString, grund);
        QFETCH(QString, status);
        basis::TestUhr uhr;
        QVERIFY(kontoschutz::instanz().sperre_melden(s("https://www.lauf-shop.test/"), grund, 60000));
        lauf::Abfragelauf lauf(Json::array({posting(9, s("kanne.html"))}), 0, 45, 0, 2000);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QCOMPARE(p.fertig, 0);
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }, 5000));
        const Json& r = p.ergebnisse[9];
        QCOMPARE(wert(r, 91, "status"), status);
        QCOMPARE(jt(r.back()["seitenstatus"]), status);
        QCOMPARE(testbib::testweb().anzahl(s("www.lauf-shop.test"), s("/kanne.html")), 0);
    }

    // A page that cannot be reached, and addresses that are never loaded.
    void nicht_erreichbar_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("angefragt");
        QTest::newRow("verbindung abgebrochen") << s("https://www.lauf-shop.test/kaputt.html") << true;
        QTest::newRow("leer") << s("") << false;
        QTest::newRow("javascript") << s("javascript:alert(1)") << false;
        QTest::newRow("file") << s("file:///etc/passwd") << false;
        // Another scheme is never read as a host of that name ("https://file:///x").
        QTest::newRow("eigenes Schema") << s("kelvarotest://www.lauf-shop.test/kaputt.html") << false;
        QTest::newRow("Schema gross") << s("FILE:///etc/passwd") << false;
    }
    void nicht_erreichbar() {
        QFETCH(QString, url);
        QFETCH(bool, angefragt);
        basis::TestUhr uhr;
        Json a = posting(10, url);
        a["artikel"]["url"] = url.toStdString();
        lauf::Abfragelauf lauf(Json::array({a, posting(11, s("kanne.html"))}), 0, 45, 0, 2000);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }));
        const Json& r = p.ergebnisse[10];
        QCOMPARE(r.size(), size_t(2));  // no page record
        QCOMPARE(jt(r[0]["status"]), s("Seite nicht erreichbar"));
        QCOMPARE(jt(r[1]["status"]), s("Seite nicht erreichbar"));
        QCOMPARE(wert(p.ergebnisse[11], 111, "zahl"), s("12.99"));
        QCOMPARE(testbib::testweb().anzahl(s("www.lauf-shop.test"), s("/kaputt.html")) > 0, angefragt);
        for (const testbib::Anfrage& anfrage : testbib::testweb().anfragen())
            QVERIFY2(anfrage.host == s("www.lauf-shop.test"), qPrintable(anfrage.methode + u' ' + anfrage.host));
    }

    // The shop's server answers that the product page does not exist: every field carries
    // "not found" with the code, nothing on the error page is read as a value, and the next
    // posting on the same page is read as usual.
    void seite_nicht_gefunden_data() {
        QTest::addColumn<QString>("pfad");
        QTest::addColumn<QString>("status");
        QTest::newRow("404 mit seite") << s("weg.html") << s("Produktseite nicht gefunden (HTTP 404)");
        QTest::newRow("404 ohne inhalt") << s("leer-weg.html") << s("Produktseite nicht gefunden (HTTP 404)");
        QTest::newRow("410") << s("entfernt.html") << s("Produktseite nicht gefunden (HTTP 410)");
    }
    void seite_nicht_gefunden() {
        QFETCH(QString, pfad);
        QFETCH(QString, status);
        basis::TestUhr uhr;
        lauf::Abfragelauf lauf(Json::array({posting(16, pfad), posting(17, s("kanne.html"))}), 0, 45, 0, 2000);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }));
        QCOMPARE(wert(p.ergebnisse[16], 161, "status"), status);
        QCOMPARE(wert(p.ergebnisse[16], 162, "status"), status);
        QCOMPARE(wert(p.ergebnisse[16], 161, "zahl"), QString());
        QCOMPARE(wert(p.ergebnisse[17], 171, "zahl"), s("12.99"));
        QCOMPARE(testbib::testweb().anzahl(s("www.lauf-shop.test"), s("/") + pfad), 1);
    }

    // Another error answer says nothing about the product page: the server cannot serve it
    // now, as when it cannot be reached.
    void serverfehler_bleibt_unerreichbar() {
        basis::TestUhr uhr;
        lauf::Abfragelauf lauf(Json::array({posting(18, s("fehler.html"))}), 0, 45, 0, 2000);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }));
        QCOMPARE(wert(p.ergebnisse[18], 181, "status"), s("Seite nicht erreichbar"));
        QCOMPARE(wert(p.ergebnisse[18], 182, "status"), s("Seite nicht erreichbar"));
    }

    // A profile record without a folder loads nothing, not even in the default profile's
    // folder: the posting ends with the reason, the next one is read as usual.
    void profil_ohne_ordner() {
        browser::ordnerzuordnung_setzen({{s("Ohne Ordner"), QString()}});
        basis::TestUhr uhr;
        Json a = posting(14, s("kaputt.html"));
        a["profil"] = "Ohne Ordner";
        lauf::Abfragelauf lauf(Json::array({a, posting(15, s("kanne.html"))}), 0, 45, 0, 2000);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }));
        browser::ordnerzuordnung_setzen({});
        const QString grund = s("Das Browserprofil „Ohne Ordner“ hat keinen Speicherordner. Die Profildaten sind "
                                "beschädigt; bitte das Profil neu anlegen.");
        QCOMPARE(wert(p.ergebnisse[14], 141, "status"), grund);
        QCOMPARE(wert(p.ergebnisse[14], 142, "status"), grund);
        QCOMPARE(testbib::testweb().anzahl(s("www.lauf-shop.test"), s("/kaputt.html")), 0);
        QVERIFY(!browser::profilnamen().contains(s("Ohne Ordner")));
        QCOMPARE(wert(p.ergebnisse[15], 151, "zahl"), s("12.99"));
    }

    // The load time-out ends the posting; the page's late answer is dropped and the next
    // posting on the same page reads its own values.
    void zeitueberschreitung() {
        basis::TestUhr uhr;
        langsam_zaehler = 0;
        lauf::Abfragelauf lauf(Json::array({posting(12, s("langsam.html")), posting(13, s("kanne.html"))}), 0, 5, 0,
                               2000);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QVERIFY(testbib::warten_bis([&] { return langsam_zaehler.load() > 0; }));
        uhr.vorspulen(4999);
        QVERIFY(p.ergebnisse.empty());
        uhr.vorspulen(1);
        QCOMPARE(p.nur(s("ergebnis")), QStringList{s("ergebnis:12")});
        const Json& r = p.ergebnisse[12];
        QCOMPARE(r.size(), size_t(2));
        QCOMPARE(jt(r[0]["status"]), s("Zeitüberschreitung"));
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }));
        QTest::qWait(2600);  // the slow answer has come by now
        QCOMPARE(wert(p.ergebnisse[13], 131, "zahl"), s("12.99"));
        QCOMPARE(wert(p.ergebnisse[13], 132, "wert"), s("Teekanne Kyoto"));
        QCOMPARE(p.nur(s("ergebnis")).size(), 2);
        QCOMPARE(p.fertig, 1);
    }

    // A script answer that comes after the run was cancelled has no effect.
    void spaete_antwort_nach_abbruch() {
        basis::TestUhr uhr;
        lauf::Abfragelauf lauf(Json::array({posting(14, s("beschaeftigt.html"))}), 0, 45, 0, 2000);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        // The page is loaded and busy: the first read is under way.
        QVERIFY(pumpen(uhr, [&] { return lauf.beim_lesen(); }, 10000));
        QTest::qWait(300);
        lauf.abbrechen();
        QCOMPARE(p.fertig, 1);
        QVERIFY(lauf.abgebrochen());
        QTest::qWait(3000);
        uhr.vorspulen(20000);
        QVERIFY(p.nur(s("ergebnis")).isEmpty());
        lauf.abbrechen();
        QCOMPARE(p.fertig, 1);
    }

    // Cancelled while the page loads: the load stops, nothing is delivered, and the late
    // answer of the shop changes nothing.
    void abbruch_beim_laden() {
        basis::TestUhr uhr;
        langsam_zaehler = 0;
        lauf::Abfragelauf lauf(Json::array({posting(30, s("langsam.html"))}), 0, 45, 0, 2000);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QVERIFY(testbib::warten_bis([&] { return langsam_zaehler.load() > 0; }));
        lauf.abbrechen();
        QCOMPARE(p.fertig, 1);
        QTest::qWait(2700);
        uhr.vorspulen(60000);
        QTest::qWait(100);
        QVERIFY(p.ergebnisse.empty());
        QCOMPARE(p.fertig, 1);
        QCOMPARE(p.ereignisse, (QStringList{s("fortschritt:0/1:N30 wird abgefragt …"), s("fertig")}));
    }

    // Cancelled while it waits for its start slot: no load, no results, one end.
    void abbruch_beim_warten() {
        basis::TestUhr uhr;
        kontoschutz::instanz().reservieren(s("https://www.lauf-shop.test/"), 5000, 0);
        lauf::Abfragelauf lauf(Json::array({posting(15, s("kanne.html"))}), 0, 45, 0, 2000);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QCOMPARE(p.ereignisse.value(1), s("fortschritt:0/1:N15: lokaler Kontoschutz koordiniert den Seitenaufruf …"));
        uhr.vorspulen(1000);
        lauf.abbrechen();
        uhr.vorspulen(10000);
        QTest::qWait(300);
        QCOMPARE(p.fertig, 1);
        QVERIFY(p.ergebnisse.empty());
        QCOMPARE(testbib::testweb().anzahl(s("www.lauf-shop.test"), s("/kanne.html")), 0);
    }

    // An error inside a step ends only that posting; the run goes on and ends once.
    void fehler_im_schritt() {
        basis::TestUhr uhr;
        Json kaputt = posting(16, s("kanne.html"));
        kaputt["artikel"]["warte_ms"] = "viel";
        Json kein_posten = "kein Posten";
        lauf::Abfragelauf lauf(Json::array({kaputt, kein_posten, posting(17, s("tasse.html"))}), 0, 45, 0, 2000);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }));
        const Json& r = p.ergebnisse[16];
        QCOMPARE(r.size(), size_t(2));
        QCOMPARE(jt(r[0]["status"]), s("Interner Fehler beim Auslesen (_geladen)"));
        QCOMPARE(jt(r[1]["status"]), s("Interner Fehler beim Auslesen (_geladen)"));
        QCOMPARE(p.nur(s("ergebnis")), (QStringList{s("ergebnis:16"), s("ergebnis:17")}));
        QVERIFY(p.ereignisse.contains(s("fortschritt:2/3:2 von 3 erledigt")));
        QCOMPARE(wert(p.ergebnisse[17], 171, "zahl"), s("24.5"));
        QCOMPARE(p.fertig, 1);
    }

    // A result handler that throws does not deliver the posting twice, and the run goes on.
    void werfender_empfaenger() {
        basis::TestUhr uhr;
        lauf::Abfragelauf lauf(Json::array({posting(18, s("kanne.html")), posting(19, s("tasse.html"))}), 0, 45, 0,
                               2000);
        Protokoll p;
        p.verbinden(lauf);
        QObject::connect(&lauf, &lauf::Abfragelauf::ergebnis, [](qint64 id, const Json&) {
            if (id == 18) throw basis::Laufzeitfehler(s("Speichern fehlgeschlagen"));
        });
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }));
        QCOMPARE(p.nur(s("ergebnis")), (QStringList{s("ergebnis:18"), s("ergebnis:19")}));
        QCOMPARE(p.fertig, 1);
    }

    // The wait after the load: at most 250 ms before the first read, the rest goes to the
    // read budget and the known-missing threshold.
    void wartezeit_data() {
        QTest::addColumn<QVariant>("artikel_warte");
        QTest::addColumn<int>("standard");
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<qint64>("schwelle");
        QTest::addColumn<int>("erste");
        QTest::newRow("0") << QVariant(0) << 0 << qint64(3000) << qint64(0) << 0;
        QTest::newRow("200") << QVariant(200) << 0 << qint64(3000) << qint64(0) << 200;
        QTest::newRow("2500") << QVariant(2500) << 0 << qint64(5250) << qint64(2250) << 250;
        QTest::newRow("leer nimmt standard") << QVariant(s("")) << 2500 << qint64(5250) << qint64(2250) << 250;
        QTest::newRow("0 nimmt standard") << QVariant(0) << 400 << qint64(3150) << qint64(150) << 250;
    }
    void wartezeit() {
        QFETCH(QVariant, artikel_warte);
        QFETCH(int, standard);
        QFETCH(qint64, budget);
        QFETCH(qint64, schwelle);
        QFETCH(int, erste);
        basis::TestUhr uhr;
        Json a = posting(20, s("kanne.html"));
        a["artikel"]["warte_ms"] = artikel_warte.typeId() == QMetaType::QString
                                       ? Json(artikel_warte.toString().toStdString())
                                       : Json(artikel_warte.toInt());
        lauf::Abfragelauf lauf(Json::array({a}), standard, 45, 0, 3000);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QVERIFY(testbib::warten_bis([&] { return lauf.lesebudget_ms() != 3000 || uhr.offene() > 1; }));
        QVERIFY(testbib::warten_bis([&] { return uhr.registrierte().contains(erste); }));
        QCOMPARE(lauf.lesebudget_ms(), budget);
        QCOMPARE(lauf.bekannt_fehlt_ab_ms(), schwelle);
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }));
        QCOMPARE(wert(p.ergebnisse[20], 201, "zahl"), s("12.99"));
    }

    // A security page ends its posting at once and pauses the retailer: the next posting
    // there is not loaded.
    void sperrseite() {
        basis::TestUhr uhr;
        Json a = posting(21, s("https://www.feld-shop.test/captcha.html"));
        Json b = posting(22, s("https://www.feld-shop.test/produkt.html"));
        lauf::Abfragelauf lauf(Json::array({a, b}), 0, 45, 0, 20000);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }, 15000));
        QCOMPARE(jt(p.ergebnisse[21].back()["seitenstatus"]), s("Sicherheitsabfrage des Händlers aktiv"));
        QCOMPARE(lauf.beschleunigt(), 0);
        QCOMPARE(wert(p.ergebnisse[22], 221, "status"),
                 s("Lokaler Kontoschutz pausiert diesen Händler nach einer Sicherheitsseite: "
                   "Sicherheitsabfrage des Händlers aktiv"));
        QCOMPARE(testbib::testweb().anzahl(s("www.feld-shop.test"), s("/produkt.html")), 0);
    }

    // A product-image field without a stored value needs the page's images: its page gets a
    // render view for the posting; the view is discarded at the run's end.
    void bildfeld() {
        basis::TestUhr uhr;
        Json a = posting(23, s("bilder.html"));
        a["felder"].push_back(feld(233, "Produktbild", "@image", false));
        Json b = posting(24, s("kanne.html"));
        b["felder"].push_back(feld(243, "Produktbild", "@image", false));
        b["felder"].back()["letzter_wert"] = "https://www.lauf-shop.test/bilder/kanne.png";
        lauf::Abfragelauf lauf(Json::array({a, b}), 0, 45, 0, 1500);
        Protokoll p;
        p.verbinden(lauf);
        bool bild_bei_a = false, bild_bei_b = true;
        QObject::connect(&lauf, &lauf::Abfragelauf::ergebnis, [&](qint64 id, const Json&) {
            if (id == 23) bild_bei_a = lauf.bildseite_aktiv() && lauf.anzahl_ansichten() == 1;
            if (id == 24) bild_bei_b = lauf.bildseite_aktiv();
        });
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return p.fertig > 0; }));
        QVERIFY(bild_bei_a);
        QVERIFY(!bild_bei_b);
        QCOMPARE(lauf.anzahl_ansichten(), 0);
    }

    // Cancelled while the receipt's picture is awaited: nothing is delivered.
    void abbruch_beim_bild() {
        basis::TestUhr uhr;
        Json extra = Json::object();
        extra["letzter_preis"] = 10.0;
        extra["letzter_status"] = "ok";
        lauf::Abfragelauf lauf(Json::array({posting(25, s("kanne.html"), extra)}), 0, 45, 0, 2000, nullptr,
                               s("bild"));
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QVERIFY(pumpen(uhr, [&] { return uhr.registrierte().contains(450); }));
        QCOMPARE(lauf.anzahl_ansichten(), 1);
        lauf.abbrechen();
        QCOMPARE(lauf.anzahl_ansichten(), 0);
        uhr.vorspulen(1000);
        QTest::qWait(100);
        QCOMPARE(p.ereignisse.filter(QRegularExpression(s("^(beleg|ergebnis)"))), QStringList());
        QCOMPARE(p.fertig, 1);
    }

    // --- Nudge scripts

    void anstupsen_bilder() {
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(s("https://www.lauf-shop.test/bilder.html"))));
        w.skript(lauf::ANSTUPSEN_JS);
        QCOMPARE(w.skript(s("document.getElementById('haupt').getAttribute('src')")).toString(), s("/bilder/schale.png"));
        QCOMPARE(w.skript(s("document.getElementById('haupt').loading")).toString(), s("eager"));
        // Scores 0 or less after the first are left alone; an own src is kept.
        QVERIFY(w.skript(s("document.getElementById('logo').getAttribute('src')")).toString().startsWith(s("data:")));
        QCOMPARE(w.skript(s("document.getElementById('fremd').getAttribute('src')")).toString(), s("/bilder/andere.png"));
    }

    void anstupsen_rollen() {
        testbib::Webseite w;
        // Scrolling needs a viewport: show the page in an off-screen view low enough to scroll to 45 %.
        QWebEngineView ansicht;
        ansicht.setAttribute(Qt::WA_DontShowOnScreen, true);
        ansicht.resize(1280, 300);
        ansicht.setPage(&w.seite());
        ansicht.show();
        QVERIFY(w.laden(QUrl(s("https://www.lauf-shop.test/hoch.html"))));
        QCOMPARE(w.skript(s("document.documentElement.scrollHeight")).toInt(), 1000);
        w.skript(lauf::DYNAMIK_ANSTUPSEN_JS);
        QVERIFY(w.warten_auf(s("window.__scrolls.length > 0 && window.scrollY === 0"), 3000));
        QCOMPARE(w.skript(s("Math.max.apply(null, window.__scrolls)")).toInt(), 450);
    }
};

KELVARO_WEBTEST_MAIN(TestWebAbfragelauf)
#include "test_web_abfragelauf.moc"
