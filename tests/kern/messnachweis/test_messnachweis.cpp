// The evidence record of a reading and of a found product: status and decision, the
// identity rated page against own article, field entries, the fingerprint over the measured
// data, the stored canonical bytes and the validity test.

#include "basis/json.h"
#include "db/zeile.h"
#include "messnachweis/messnachweis.h"

#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using basis::Json;
using db::Wert;
using namespace messnachweis;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
std::string u(const char* t) { return std::string(t); }

db::Zeile zeile(const std::vector<std::pair<QString, Wert>>& werte) {
    QStringList spalten;
    std::vector<Wert> w;
    for (const auto& [name, wert] : werte) {
        spalten << name;
        w.push_back(wert);
    }
    return db::Zeile(std::make_shared<const QStringList>(spalten), w);
}

db::Zeile milch() {
    return zeile({{s("id"), Wert(qint64(1))},
                  {s("url"), Wert(s("https://kunde:pw@WWW.Shop.Test/p/1?id=5&token=x#a"))},
                  {s("browserprofil"), Wert(s("Markt Nord"))},
                  {s("bezeichnung"), Wert(s("Hafermilch 1 l"))},
                  {s("ean"), Wert(s("4001234567890"))},
                  {s("marke"), Wert(s("Alpro"))},
                  {s("hersteller_nr"), Wert()},
                  {s("inhalt"), Wert(s("1 l"))}});
}

Json werte_milch() {
    return Json{{u("Bezeichnung beim Händler"), "Hafer Drink Barista"}, {"Preis", u("2,49 €")}, {"__aktionsart__", "aktion"}};
}

QString text(const Json& j) { return basis::json_qtext(j, basis::JsonStil::kanonisch); }
QString sha(const Json& nachweis) { return QString::fromStdString(nachweis["quelle"]["sha256"].get<std::string>()); }

}  // namespace

class TestMessnachweis : public QObject {
    Q_OBJECT

private slots:
    void gespeicherte_form() {
        const Json n = messnachweis_aus_abfrage(milch(), werte_milch(), 2.49, s("EUR"), s("2,49 €"), s("ok"));
        // The page showed only a title: the article's master data fill the identity but are
        // no evidence from the page, so the match stays open.
        // Builder order, for readers that walk the map.
        QStringList schluessel;
        for (auto it = n.begin(); it != n.end(); ++it) schluessel << QString::fromStdString(it.key());
        QCOMPARE(schluessel.join(u','), s("schema_version,regel_version,status,ergebnis_status,quelle,messwert,"
                                          "identitaet,zuordnung,felder,entscheidung,textnachweis"));
        QCOMPARE(sha(n), s("2ff07a775ada162e276525b5557962537dd83832cb86938f5a3b91c109247185"));
        QCOMPARE(text(n),
                 s("{\"entscheidung\":{\"grund\":\"preisfeld_bestaetigt\",\"uebernommen\":true},\"ergebnis_status\":\"ok\","
                   "\"felder\":[{\"name\":\"Bezeichnung beim Händler\",\"preisstelle\":\"\",\"status\":\"\",\"wert\":\"Hafer Drink Barista\"},"
                   "{\"name\":\"Preis\",\"preisstelle\":\"\",\"status\":\"\",\"wert\":\"2,49 €\"}],"
                   "\"identitaet\":{\"bezeichnung\":\"Hafer Drink Barista\",\"ean\":\"4001234567890\",\"haendler_nr\":\"\","
                   "\"hersteller_nr\":\"\",\"inhalt\":\"1 l\",\"marke\":\"Alpro\"},"
                   "\"messwert\":{\"preis\":2.49,\"rohtext\":\"2,49 €\",\"titel\":\"Hafer Drink Barista\",\"waehrung\":\"EUR\"},"
                   "\"quelle\":{\"art\":\"browser-dom\",\"domain\":\"shop.test\",\"fingerabdruck_art\":\"messdaten\",\"profil\":\"Markt Nord\","
                   "\"sha256\":\"2ff07a775ada162e276525b5557962537dd83832cb86938f5a3b91c109247185\",\"url\":\"https://WWW.Shop.Test/p/1?id=5\"},"
                   "\"regel_version\":\"produkt-html/1\",\"schema_version\":1,\"status\":\"preis_bestaetigt\","
                   "\"textnachweis\":\"Hafer Drink Barista | 2.49 EUR | EAN/GTIN: 4001234567890 | Marke: Alpro | Inhalt: 1 l\","
                   "\"zuordnung\":{\"code\":\"offen\",\"grund\":\"keine eindeutige Produktkennung\",\"stufe\":\"offen\"}}"));
        QVERIFY(nachweis_gueltig(n));
    }

    void entscheidung_data() {
        QTest::addColumn<QByteArray>("preis");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("uebernommen");
        QTest::addColumn<QByteArray>("messpreis");
        QTest::newRow("ok") << QByteArray("12.99") << s("ok") << true << QByteArray("12.99");
        QTest::newRow("gross geschrieben") << QByteArray("12.99") << s("OK") << false << QByteArray("12.99");
        QTest::newRow("null ist preis") << QByteArray("0") << s("ok") << true << QByteArray("0.0");
        QTest::newRow("ganz") << QByteArray("12") << s("ok") << true << QByteArray("12.0");
        QTest::newRow("zahltext") << QByteArray("\" 3.5 \"") << s("ok") << true << QByteArray("3.5");
        QTest::newRow("komma") << QByteArray("\"12,99\"") << s("ok") << false << QByteArray("null");
        QTest::newRow("kein preis") << QByteArray("null") << s("ok") << false << QByteArray("null");
        QTest::newRow("fehler") << QByteArray("5") << s("Preis nicht gefunden") << false << QByteArray("5.0");
    }
    void entscheidung() {
        QFETCH(QByteArray, preis);
        QFETCH(QString, status);
        QFETCH(bool, uebernommen);
        QFETCH(QByteArray, messpreis);
        const Json n = messnachweis_aus_abfrage(milch(), nullptr, basis::json_lesen(preis.toStdString()), s(""), s(""), status);
        QCOMPARE(n["status"].get<std::string>(), uebernommen ? u("preis_bestaetigt") : u("nicht_uebernommen"));
        QCOMPARE(n["entscheidung"]["uebernommen"].get<bool>(), uebernommen);
        QCOMPARE(n["entscheidung"]["grund"].get<std::string>(),
                 uebernommen ? u("preisfeld_bestaetigt") : u("kein_bestaetigter_preis"));
        QCOMPARE(basis::json_text(n["messwert"]["preis"], basis::JsonStil::kanonisch), messpreis.toStdString());
        QCOMPARE(n["ergebnis_status"].get<std::string>(), status.toStdString());
        QCOMPARE(n["messwert"]["waehrung"].get<std::string>(), u("EUR"));
    }

    // The page's identifiers are rated against the own article, never the article with
    // itself.
    void zuordnung_data() {
        QTest::addColumn<QByteArray>("werte");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("ean");
        QTest::newRow("andere ean") << QByteArray("{\"EAN\":\"4009999999999\"}") << s("ean_konflikt") << s("4009999999999");
        QTest::newRow("gleiche ean") << QByteArray("{\"GTIN\":\"4001234567890\"}") << s("ean_gleich") << s("4001234567890");
        // No leading zeros are dropped: a GTIN-14 of the same digits is another number.
        QTest::newRow("fuehrende null") << QByteArray("{\"GTIN\":\"04001234567890\"}") << s("ean_konflikt") << s("04001234567890");
        QTest::newRow("klein geschrieben") << QByteArray("{\"ean\":\"4009999999999\"}") << s("ean_konflikt") << s("4009999999999");
        // Without an identifier from the page the record shows the article's EAN, but the
        // rating does not claim that the page agreed.
        QTest::newRow("seite ohne ean") << QByteArray("{\"Preis\":\"1,00\"}") << s("offen") << s("4001234567890");
        QTest::newRow("haendlernummer") << QByteArray("{\"SKU\":\"A-17\"}") << s("haendlernummer") << s("4001234567890");
    }
    void zuordnung() {
        QFETCH(QByteArray, werte);
        QFETCH(QString, code);
        QFETCH(QString, ean);
        const Json n = messnachweis_aus_abfrage(milch(), basis::json_lesen(werte.toStdString()), 1.0, s("EUR"), s(""), s("ok"));
        QCOMPARE(QString::fromStdString(n["zuordnung"]["code"].get<std::string>()), code);
        QCOMPARE(QString::fromStdString(n["identitaet"]["ean"].get<std::string>()), ean);
        QCOMPARE(n["zuordnung"].size(), size_t(3));
    }

    void felder_aus_werten() {
        Json werte = Json::object();
        for (int i = 49; i >= 0; --i) werte[QStringLiteral("F%1").arg(i, 2, 10, QChar(u'0')).toStdString()] = i;
        werte["__preisstellen_reparatur__"] = "x";
        werte[u("Ähre")] = "nach z";
        werte["a"] = "klein";
        const Json n = messnachweis_aus_abfrage(std::nullopt, werte);
        const Json& f = n["felder"];
        QCOMPARE(f.size(), size_t(40));
        QCOMPARE(f[0]["name"].get<std::string>(), u("F00"));
        QCOMPARE(f[0]["wert"].get<std::string>(), u(""));  // zero reads as empty text
        QCOMPARE(f[39]["name"].get<std::string>(), u("F39"));
        QCOMPARE(f[1], (Json{{"name", "F01"}, {"wert", "1"}, {"status", ""}, {"preisstelle", ""}}));

        Json klein{{u("Ähre"), "1"}, {"b", "2"}, {"Z", "3"}, {"__x__", "4"}};
        const Json m = messnachweis_aus_abfrage(std::nullopt, klein, nullptr, {}, {}, {}, {}, Json::array({1, "x", nullptr}));
        QStringList namen;
        for (const Json& e : m["felder"]) namen << QString::fromStdString(e["name"].get<std::string>());
        QCOMPARE(namen, QStringList({s("Z"), s("b"), s("Ähre")}));
    }

    void felder_aus_pruefung() {
        Json pruefung = Json::array();
        for (int i = 0; i < 60; ++i)
            pruefung.push_back(Json{{"name", QStringLiteral("Feld %1").arg(59 - i).toStdString()}, {"wert", "w"},
                                    {"status", "ok"}, {"preisstelle", ".preis"}});
        pruefung.push_back("kein eintrag");
        pruefung.push_back(Json{{"wert", "Kundennummer 123456"}});
        const Json n = messnachweis_aus_abfrage(milch(), Json{{"X", "y"}}, 1.0, {}, {}, s("ok"), {}, pruefung);
        const Json& f = n["felder"];
        QCOMPARE(f.size(), size_t(61));
        QCOMPARE(f[0]["name"].get<std::string>(), u("Feld 59"));
        QCOMPARE(f[0]["preisstelle"].get<std::string>(), u(".preis"));
        QCOMPARE(f[60], (Json{{"name", ""}, {"wert", "Kundennummer: [entfernt]"}, {"status", ""}, {"preisstelle", ""}}));
    }

    void titel_und_quelle() {
        // A blank retailer title falls back to the article's designation.
        Json n = messnachweis_aus_abfrage(milch(), Json{{u("Bezeichnung beim Händler"), "  "}});
        QCOMPARE(n["messwert"]["titel"].get<std::string>(), u("Hafermilch 1 l"));
        // No row: address and domain empty, the profile from the argument alone.
        n = messnachweis_aus_abfrage(std::nullopt, nullptr, nullptr, {}, {}, {}, s("Profil max@x.de"));
        QCOMPARE(n["quelle"]["url"].get<std::string>(), u(""));
        QCOMPARE(n["quelle"]["domain"].get<std::string>(), u(""));
        QCOMPARE(n["quelle"]["profil"].get<std::string>(), u("Profil [E-Mail entfernt]"));
        QCOMPARE(n["messwert"]["titel"].get<std::string>(), u(""));
        QCOMPARE(n["identitaet"]["bezeichnung"].get<std::string>(), u(""));
        const db::Zeile z = zeile({{s("url"), Wert(s("HTTPS://WWW.WWW.Shop.Test:8443/x"))}, {s("browserprofil"), Wert()}});
        n = messnachweis_aus_abfrage(z);
        QCOMPARE(n["quelle"]["domain"].get<std::string>(), u("www.shop.test"));
        QCOMPARE(n["quelle"]["url"].get<std::string>(), u("https://WWW.WWW.Shop.Test:8443/x"));
    }

    void fingerabdruck() {
        const auto bauen = [](const Json& werte, const QString& waehrung, const QString& status, const Json& preis,
                              const QString& profil, const QString& rohtext) {
            return sha(messnachweis_aus_abfrage(milch(), werte, preis, waehrung, rohtext, status, profil));
        };
        const QString basis_sha = bauen(werte_milch(), s("EUR"), s("ok"), 2.49, s(""), s("2,49"));
        QCOMPARE(bauen(werte_milch(), s("EUR"), s("ok"), 2.49, s(""), s("2,49")), basis_sha);
        // Neither raw text nor the article's identity enter it.
        QCOMPARE(bauen(werte_milch(), s("EUR"), s("ok"), 2.49, s(""), s("anders")), basis_sha);
        Json anders = werte_milch();
        anders["Preis"] = "2,59";
        QVERIFY(bauen(anders, s("EUR"), s("ok"), 2.49, s(""), s("")) != basis_sha);
        QVERIFY(bauen(werte_milch(), s(""), s("ok"), 2.49, s(""), s("")) != basis_sha);
        QVERIFY(bauen(werte_milch(), s("EUR"), s("Fehler"), 2.49, s(""), s("")) != basis_sha);
        QVERIFY(bauen(werte_milch(), s("EUR"), s("ok"), 2.5, s(""), s("")) != basis_sha);
        QVERIFY(bauen(werte_milch(), s("EUR"), s("ok"), 2.49, s("Markt Süd"), s("")) != basis_sha);
        db::Zeile z = zeile({{s("url"), Wert(s("https://www.shop.test/p/2"))}, {s("browserprofil"), Wert(s("Markt Nord"))}});
        QVERIFY(sha(messnachweis_aus_abfrage(z, werte_milch(), 2.49, s("EUR"), {}, s("ok"))) != basis_sha);
        // The master data differ, the measured data do not.
        z = zeile({{s("url"), Wert(s("https://kunde:pw@WWW.Shop.Test/p/1?id=5&token=x#a"))},
                   {s("browserprofil"), Wert(s("Markt Nord"))}, {s("ean"), Wert(s("1"))}, {s("bezeichnung"), Wert(s("X"))}});
        QCOMPARE(sha(messnachweis_aus_abfrage(z, werte_milch(), 2.49, s("EUR"), {}, s("ok"))), basis_sha);
    }

    void hash() {
        QCOMPARE(quell_hash(QString()), s("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
        QCOMPARE(quell_hash(QByteArray("abc")), s("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        QCOMPARE(quell_hash(s("abc")), quell_hash(QByteArray("abc")));
        QCOMPARE(quell_hash(s("ä")), quell_hash(QByteArray("\xC3\xA4")));
        // A lone surrogate cannot be encoded and is hashed as "?".
        QCOMPARE(quell_hash(QString(QChar(0xD800))), s("8a8de823d5ed3e12746a62ef169bcf372be0ca44f0a1236abc35df05d96928e1"));
        QCOMPARE(quell_hash(QByteArray("\xff")), s("a8100ae6aa1940d0b663bb31cd466142ebbdbd5187131b92d93818987832eb89"));
    }

    void produkt() {
        const Json treffer{{"titel", "Hafer Drink von info@shop.test"}, {"preis", 1.99}, {"waehrung", ""},
                           {"marke", "Alpro"}, {"ean", "4001234567890"},
                           {"url", "https://u:p@WWW.WWW.Shop.Test/p/1?utm_source=x&id=5#f"}, {"_quelle", "jsonld"},
                           {"ist_produkt", true}};
        const Json kopie = treffer;
        const Json n = messnachweis_aus_produkt(treffer, QByteArray("abc"));
        QCOMPARE(treffer, kopie);
        QStringList schluessel;
        for (auto it = n.begin(); it != n.end(); ++it) schluessel << QString::fromStdString(it.key());
        QCOMPARE(schluessel.join(u','), s("schema_version,regel_version,status,quelle,messwert,identitaet,zuordnung,textnachweis"));
        QCOMPARE(text(n),
                 s("{\"identitaet\":{\"bezeichnung\":\"Hafer Drink von [E-Mail entfernt]\",\"ean\":\"4001234567890\","
                   "\"haendler_nr\":\"\",\"hersteller_nr\":\"\",\"inhalt\":\"\",\"marke\":\"Alpro\"},"
                   "\"messwert\":{\"preis\":1.99,\"titel\":\"Hafer Drink von [E-Mail entfernt]\",\"waehrung\":\"EUR\"},"
                   "\"quelle\":{\"art\":\"jsonld\",\"domain\":\"www.shop.test\",\"fingerabdruck_art\":\"quelldaten\",\"profil\":\"\","
                   "\"sha256\":\"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\","
                   "\"url\":\"https://WWW.WWW.Shop.Test/p/1?id=5\"},\"regel_version\":\"produkt-html/1\",\"schema_version\":1,"
                   "\"status\":\"preis_bestaetigt\",\"textnachweis\":\"Hafer Drink von [E-Mail entfernt] | 1.99 EUR | "
                   "EAN/GTIN: 4001234567890 | Marke: Alpro\",\"zuordnung\":{\"code\":\"ean\",\"grund\":\"EAN/GTIN\",\"stufe\":\"stark\"}}"));
        QVERIFY(nachweis_gueltig(n));
        // Bytes or text of the page give the same fingerprint.
        QCOMPARE(messnachweis_aus_produkt(treffer, s("abc")), n);
    }

    void produkt_faelle_data() {
        QTest::addColumn<QByteArray>("treffer");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("auszug");
        QTest::newRow("ohne preis") << QByteArray("{\"titel\":\"Milch\",\"url\":\"https://shop.test/a\"}") << QString()
                                    << s("produkt_ohne_preis") << s("https://shop.test/a") << s("shop.test") << s("Milch");
        QTest::newRow("null ist preis") << QByteArray("{\"titel\":\"Milch\",\"preis\":0,\"waehrung\":\"CHF\"}") << s("HTTPS://WWW.Shop.TEST/b")
                                        << s("preis_bestaetigt") << s("https://WWW.Shop.TEST/b") << s("shop.test") << s("Milch | 0.00 CHF");
        QTest::newRow("komma") << QByteArray("{\"titel\":\"Milch\",\"preis\":\"12,99\",\"url\":\"https://x.test/t\"}") << s("https://y.test/arg")
                               << s("produkt_ohne_preis") << s("https://y.test/arg") << s("y.test") << s("Milch");
        QTest::newRow("leer") << QByteArray("null") << QString() << s("produkt_ohne_preis") << QString() << QString() << QString();
    }
    void produkt_faelle() {
        QFETCH(QByteArray, treffer);
        QFETCH(QString, url);
        QFETCH(QString, status);
        QFETCH(QString, adresse);
        QFETCH(QString, domain);
        QFETCH(QString, auszug);
        const Json n = messnachweis_aus_produkt(basis::json_lesen(treffer.toStdString()), QByteArray(), url);
        QCOMPARE(QString::fromStdString(n["status"].get<std::string>()), status);
        QCOMPARE(QString::fromStdString(n["quelle"]["url"].get<std::string>()), adresse);
        QCOMPARE(QString::fromStdString(n["quelle"]["domain"].get<std::string>()), domain);
        QCOMPARE(QString::fromStdString(n["textnachweis"].get<std::string>()), auszug);
        QCOMPARE(n["quelle"]["art"], Json("unbekannt"));
        QCOMPARE(sha(n), s("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
        QCOMPARE(n["messwert"]["preis"].is_null(), status == s("produkt_ohne_preis"));
        QCOMPARE(n["zuordnung"]["stufe"].get<std::string>() == "konflikt", false);
    }

    void steuerzeichen() {
        // Control characters survive scrubbing and are written as \u00xx in the stored text.
        const Json n = messnachweis_aus_abfrage(std::nullopt, Json{{"A", "x\x01y"}});
        QVERIFY(text(n).contains(s("\"wert\":\"x\\u0001y\"")));
    }

    // The automatic product search builds records on its own thread while readings are
    // stored on the GUI thread.
    void mehrere_threads() {
        const Json treffer{{"titel", "Hallo Max, Kundennummer 4711 a@b.de"}, {"preis", "2.5"},
                           {"url", "https://u@www.shop.test/p?token=1&id=2"}, {"_quelle", "meta"}};
        const Json erwartet = messnachweis_aus_produkt(treffer, QByteArray("<html>"));
        std::atomic<int> abweichungen{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 200; ++i)
                    if (messnachweis_aus_produkt(treffer, QByteArray("<html>")) != erwartet) ++abweichungen;
            });
        for (std::thread& t : threads) t.join();
        QCOMPARE(abweichungen.load(), 0);
        QCOMPARE(erwartet["messwert"]["titel"], Json("Hallo [Name entfernt], Kundennummer: [entfernt]"));
    }

    void gueltig_data() {
        QTest::addColumn<QByteArray>("aenderung");
        QTest::addColumn<bool>("gueltig");
        QTest::newRow("unveraendert") << QByteArray("{}") << true;
        QTest::newRow("preis null") << QByteArray("{\"messwert\":{\"preis\":null}}") << true;
        QTest::newRow("schema 2") << QByteArray("{\"schema_version\":2}") << false;
        QTest::newRow("schema text") << QByteArray("{\"schema_version\":\"1\"}") << false;
        QTest::newRow("sha gross") << QByteArray("{\"quelle\":{\"sha256\":\"E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855\"}}") << false;
        QTest::newRow("sha 63") << QByteArray("{\"quelle\":{\"sha256\":\"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b85\"}}") << false;
        QTest::newRow("ohne preis") << QByteArray("{\"messwert\":{\"titel\":\"x\"}}") << false;
        QTest::newRow("stufe fremd") << QByteArray("{\"zuordnung\":{\"stufe\":\"sicher\"}}") << false;
        QTest::newRow("quelle liste") << QByteArray("{\"quelle\":[1]}") << false;
        QTest::newRow("quelle leer") << QByteArray("{\"quelle\":{}}") << false;
    }
    void gueltig() {
        QFETCH(QByteArray, aenderung);
        QFETCH(bool, gueltig);
        Json n = messnachweis_aus_abfrage(milch(), werte_milch(), 2.49, s("EUR"), {}, s("ok"));
        const Json a = basis::json_lesen(aenderung.toStdString());
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (it->is_object() && !it->empty() && n[it.key()].is_object())
                for (auto t = it->begin(); t != it->end(); ++t) n[it.key()][t.key()] = t.value();
            else
                n[it.key()] = it.value();
        }
        if (aenderung.contains("\"messwert\":{\"titel\"")) n["messwert"].erase("preis");
        QCOMPARE(nachweis_gueltig(n), gueltig);
        QVERIFY(!nachweis_gueltig(Json::array()));
        QVERIFY(!nachweis_gueltig(Json(nullptr)));
    }
};

QTEST_GUILESS_MAIN(TestMessnachweis)
#include "test_messnachweis.moc"
