// Adopting a market-search hit as a competitor source: source row, fields, the confirmed
// match decision, the refusals, and that a failure leaves neither half behind.
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "db/feldliste.h"
#include "db/wert.h"
#include "db/zeilen.h"
#include "marktsuche/uebernahme.h"

#include <QtTest>

#include <memory>

using marktsuche::Uebernahme;
using marktsuche::uebernehmen;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

basis::Json treffer(const char* url, const char* shop = "shop-a.de", const char* titel = "Espresso Bohne 1 kg") {
    basis::Json t = basis::Json::object();
    t["titel"] = titel;
    t["preis"] = 12.5;
    t["url"] = url;
    t["marke"] = "Röstwerk";
    t["ean"] = "4001234567890";
    t["shop"] = shop;
    t["merch"] = false;
    t["passgenauigkeit"] = 87;
    return t;
}

basis::Json feld(const char* name, const char* selektor, bool ist_preis) {
    return basis::Json{{"name", name}, {"selektor", selektor}, {"ist_preis", ist_preis}};
}

}  // namespace

class TestMarktsucheUebernahme : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> datenbank;

    db::Datenbank& db() { return *datenbank; }

    qint64 zahl(const char* sql) { return db::als_ganz(db().con.erste(QString::fromUtf8(sql))->wert(0)).value_or(-1); }
    qint64 quellen() { return zahl("SELECT COUNT(*) FROM artikel"); }
    qint64 entscheidungen() { return zahl("SELECT COUNT(*) FROM match_entscheidung"); }
    qint64 feldzeilen() { return zahl("SELECT COUNT(*) FROM feld"); }

    // (name, selector, price flag) of a source's fields in their order.
    QStringList felder_von(qint64 id) {
        QStringList liste;
        for (const db::Zeile& f : db().felder(id))
            liste << db::text_oder(f, u"name") + u'|' + db::text_oder(f, u"selektor") + u'|' +
                         QString::number(db::ganz_oder(f, u"ist_preis"));
        return liste;
    }

    qint64 quelle(const char* nummer, const char* url, const basis::Json& felder, const char* name = "Eigener Kaffee",
                  const char* profil = "Standard") {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s(nummer);
        neu.bezeichnung = s(name);
        neu.url = s(url);
        neu.felder = felder;
        neu.browserprofil = s(profil);
        return db().artikel_anlegen(neu);
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        datenbank = std::make_unique<db::Datenbank>();
    }
    void cleanup() {
        datenbank.reset();
        ordner.reset();
    }

    // A retailer with a shop template: the source takes its fields (with the image field),
    // the own article's number and name, the dialog's profile, and the decision is stored.
    void mit_shopvorlage() {
        db().vorlage_speichern(s("shop-a.de"), basis::Json::array({feld("Preis", ".preis", true)}));
        const qint64 eigen = quelle("K-100", "https://www.eigen.de/kaffee", basis::Json());
        const std::optional<db::Zeile> artikel = db().artikel(eigen);

        const Uebernahme u = uebernehmen(db(), treffer("https://www.shop-a.de/p/espresso"), artikel, s("unbenutzt"),
                                         s("Markt Köln"));
        QVERIFY(u.angelegt);
        QVERIFY(u.mit_vorlage);
        QCOMPARE(u.domain, s("shop-a.de"));
        QCOMPARE(u.art, s("gut"));
        QVERIFY(u.meldung.contains(s("shop-a.de")));

        const std::optional<db::Zeile> neu = db().artikel(u.artikel_id);
        QVERIFY(neu);
        QCOMPARE(db::text_oder(*neu, u"eigene_nummer"), s("K-100"));
        QCOMPARE(db::text_oder(*neu, u"bezeichnung"), s("Eigener Kaffee"));
        QCOMPARE(db::text_oder(*neu, u"url"), s("https://www.shop-a.de/p/espresso"));
        QCOMPARE(db::text_oder(*neu, u"browserprofil"), s("Markt Köln"));
        QCOMPARE(felder_von(u.artikel_id), QStringList({s("Preis|.preis|1"), s("Produktbild|@image|0")}));

        const std::optional<db::Zeile> m = db().con.erste(u"SELECT * FROM match_entscheidung");
        QVERIFY(m);
        QCOMPARE(entscheidungen(), 1);
        QCOMPARE(db::text_oder(*m, u"eigene_nummer"), s("K-100"));
        QCOMPARE(db::text_oder(*m, u"domain"), s("shop-a.de"));
        QCOMPARE(db::text_oder(*m, u"url"), s("https://www.shop-a.de/p/espresso"));
        QCOMPARE(db::text_oder(*m, u"entscheidung"), s("bestaetigt"));
        QCOMPARE(db::text_oder(*m, u"titel"), s("Espresso Bohne 1 kg"));
        QCOMPARE(db::ganz_oder(*m, u"punkte"), 87);
        // Committed: a second connection sees both.
        db::Verbindung leser = db::Verbindung::nur_lesen(db().con.pfad());
        QCOMPARE(db::als_ganz(leser.erste(u"SELECT COUNT(*) FROM match_entscheidung")->wert(0)).value_or(0), 1);
        QCOMPARE(db::als_ganz(leser.erste(u"SELECT COUNT(*) FROM artikel")->wert(0)).value_or(0), 2);
    }

    // No template anywhere: the store's single price field, and the warning.
    void ohne_vorlage() {
        const Uebernahme u = uebernehmen(db(), treffer("https://www.shop-a.de/p/1"), std::nullopt, s("  F-7 "), s(""));
        QVERIFY(u.angelegt);
        QVERIFY(!u.mit_vorlage);
        QCOMPARE(u.art, s("warnung"));
        QVERIFY(!u.meldung.isEmpty());
        const std::optional<db::Zeile> neu = db().artikel(u.artikel_id);
        QCOMPARE(db::text_oder(*neu, u"eigene_nummer"), s("F-7"));
        // A free search names the new article after the hit.
        QCOMPARE(db::text_oder(*neu, u"bezeichnung"), s("Espresso Bohne 1 kg"));
        QCOMPARE(db::text_oder(*neu, u"ean"), s("4001234567890"));
        QCOMPARE(db::text_oder(*neu, u"marke"), s("Röstwerk"));
        QCOMPARE(db::text_oder(*neu, u"browserprofil"), s("Standard"));
        QCOMPARE(felder_von(u.artikel_id), QStringList({s("Preis||1"), s("Produktbild|@image|0")}));
        QCOMPARE(db::text_oder(*db().con.erste(u"SELECT eigene_nummer FROM match_entscheidung"), u"eigene_nummer"),
                 s("F-7"));
    }

    // Without a shop template the layout of a set-up source at the retailer is taken: the
    // one that stands last in the article list, and only a set-up one.
    void vorlage_der_letzten_eingerichteten_quelle() {
        quelle("A-1", "https://www.shop-a.de/p/a", basis::Json::array({feld("Preis", ".erst", true)}));
        quelle("B-2", "https://shop-a.de/p/b", basis::Json::array({feld("Preis", ".letzt", true), feld("Grundpreis", ".gp", false)}));
        // Stands last but is not set up; another retailer's source does not count.
        quelle("C-3", "https://www.shop-a.de/p/c", basis::Json::array({feld("Preis", "", true)}));
        quelle("D-4", "https://www.shop-b.de/p/d", basis::Json::array({feld("Preis", ".fremd", true)}));

        const Uebernahme u = uebernehmen(db(), treffer("https://www.shop-a.de/p/neu"), std::nullopt, s("N-1"), s(""));
        QVERIFY(u.mit_vorlage);
        QCOMPARE(u.art, s("gut"));
        QCOMPARE(felder_von(u.artikel_id),
                 QStringList({s("Preis|.letzt|1"), s("Grundpreis|.gp|0"), s("Produktbild|@image|0")}));
        QCOMPARE(marktsuche::vorlage_fuer_haendler(db(), s("shop-a.de"))->at(0).at("selektor").get<std::string>(),
                 std::string(".letzt"));
        // The shop template comes first.
        db().vorlage_speichern(s("shop-a.de"), basis::Json::array({feld("Preis", ".vorlage", true)}));
        QCOMPARE(marktsuche::vorlage_fuer_haendler(db(), s("shop-a.de"))->at(0).at("selektor").get<std::string>(),
                 std::string(".vorlage"));
        QVERIFY(!marktsuche::vorlage_fuer_haendler(db(), s("shop-c.de")));
    }

    // The store's narrow read finds the same layout as the rule over whole rows, also for
    // addresses in upper case, with user information or a port, and for domains whose
    // letters SQLite's LIKE does not fold or that hold its wildcard characters.
    void vorlage_wie_der_store_data() {
        QTest::addColumn<QStringList>("adressen");
        QTest::addColumn<QString>("domain");
        QTest::newRow("gross geschrieben") << QStringList({s("https://WWW.Shop-A.DE/p/1"), s("https://www.shop-a.de/p/2")})
                                          << s("shop-a.de");
        QTest::newRow("Nutzer und Port") << QStringList({s("https://u@www.shop-a.de:8443/p/1"), s("http://shop-a.de/x")})
                                        << s("shop-a.de");
        QTest::newRow("ohne Schema") << QStringList({s("www.shop-a.de/p/1"), s("https://nicht-shop-a.de/p/2")})
                                    << s("shop-a.de");
        QTest::newRow("Umlaut") << QStringList({s("https://www.MÜLLER.de/p/1"), s("https://www.müller.de/p/2")})
                               << s("müller.de");
        QTest::newRow("Unterstrich") << QStringList({s("https://www.shop_a.de/p/1"), s("https://www.shopxa.de/p/2")})
                                    << s("shop_a.de");
        QTest::newRow("Adresse im Pfad") << QStringList({s("https://www.shop-a.de/p/1"), s("https://andere.de/?r=shop-a.de")})
                                        << s("shop-a.de");
    }
    void vorlage_wie_der_store() {
        QFETCH(QStringList, adressen);
        QFETCH(QString, domain);
        int n = 0;
        for (const QString& url : adressen) {
            // Numbers in reverse order, so that the list order differs from the id order.
            const QByteArray nummer = QByteArray("N-") + QByteArray::number(90 - n);
            const QByteArray selektor = QByteArray(".s") + QByteArray::number(n++);
            quelle(nummer.constData(), url.toUtf8().constData(),
                   basis::Json::array({feld("Preis", selektor.constData(), true)}));
        }
        // The rule over whole rows: the last source of the full list with set-up fields.
        QString erwartet;
        const std::vector<db::Zeile> quellen = db().artikel_mit_domain(domain);
        for (auto it = quellen.rbegin(); it != quellen.rend() && erwartet.isEmpty(); ++it) {
            const std::vector<db::Zeile> felder = db().felder(db::ganz_oder(*it, u"id"));
            if (db::hat_eingerichtete_nutzfelder(felder)) erwartet = db::text_oder(felder.front(), u"selektor");
        }
        QVERIFY(!erwartet.isEmpty());
        const std::optional<basis::Json> eigen = marktsuche::vorlage_fuer_haendler(db(), domain);
        QVERIFY(eigen);
        QCOMPARE(QString::fromStdString(eigen->at(0).at("selektor").get<std::string>()), erwartet);
    }

    void abgelehnt_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("mit_meldung");
        QTest::newRow("ohne Adresse") << QString() << false;
        QTest::newRow("nur Leerraum") << s("   ") << false;
        QTest::newRow("javascript") << s("javascript:alert(1)") << true;
        QTest::newRow("JavaScript gross") << s("JavaScript:void(0)") << true;
        QTest::newRow("data") << s("data:text/html,<b>x</b>") << true;
        QTest::newRow("file") << s("file:///etc/passwd") << true;
        QTest::newRow("ftp") << s("ftp://www.shop-a.de/p/1") << true;
        QTest::newRow("ohne Schema") << s("www.shop-a.de/p/1") << true;
        QTest::newRow("ohne Host") << s("https://") << true;
    }
    // Only http and https addresses become sources; a refusal writes nothing at all.
    void abgelehnt() {
        QFETCH(QString, url);
        QFETCH(bool, mit_meldung);
        const qint64 eigen = quelle("K-1", "https://www.eigen.de/k", basis::Json());
        const qint64 vorher_quellen = quellen();
        const qint64 vorher_felder = feldzeilen();
        basis::Json t = treffer("");
        t["url"] = url.toStdString();

        QCOMPARE(marktsuche::uebernahme_pruefen(t).has_value(), true);
        const Uebernahme u = uebernehmen(db(), t, db().artikel(eigen), QString(), s("Standard"));
        QVERIFY(!u.angelegt);
        QCOMPARE(!u.meldung.isEmpty(), mit_meldung);
        if (mit_meldung) QCOMPARE(u.art, s("fehler"));
        QCOMPARE(quellen(), vorher_quellen);
        QCOMPARE(feldzeilen(), vorher_felder);
        QCOMPARE(entscheidungen(), 0);
    }

    void schema_gross_erlaubt() {
        const basis::Json t = treffer("HTTPS://WWW.SHOP-A.DE/p/1");
        QVERIFY(!marktsuche::uebernahme_pruefen(t));
        QVERIFY(uebernehmen(db(), t, std::nullopt, s("X"), s("Standard")).angelegt);
    }

    void haendler_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shop");
        QTest::addColumn<QString>("domain");
        QTest::newRow("auf dem Shop") << s("https://www.shop-a.de/p/1") << s("shop-a.de") << s("shop-a.de");
        QTest::newRow("Unterhost") << s("https://m.shop-a.de/p/1") << s("shop-a.de") << s("shop-a.de");
        QTest::newRow("fremder Host") << s("https://www.andere.de/p/1") << s("shop-a.de") << s("andere.de");
        QTest::newRow("nur Endung gleich") << s("https://www.falsch-shop-a.de/p/1") << s("shop-a.de") << s("falsch-shop-a.de");
        QTest::newRow("ohne shop") << s("https://www.shop-b.co.uk/p/1") << QString() << s("shop-b.co.uk");
    }
    // A hit on another host than the retailer being searched belongs to the retailer of its
    // address: template, decision and message follow that one.
    void haendler() {
        QFETCH(QString, url);
        QFETCH(QString, shop);
        QFETCH(QString, domain);
        db().vorlage_speichern(s("shop-a.de"), basis::Json::array({feld("Preis", ".a-preis", true)}));
        basis::Json t = treffer("");
        t["url"] = url.toStdString();
        if (shop.isEmpty())
            t.erase("shop");
        else
            t["shop"] = shop.toStdString();

        QCOMPARE(marktsuche::treffer_domain(t), domain);
        const Uebernahme u = uebernehmen(db(), t, std::nullopt, s("N-5"), s("Standard"));
        QVERIFY(u.angelegt);
        QCOMPARE(u.domain, domain);
        QCOMPARE(u.mit_vorlage, domain == s("shop-a.de"));
        QVERIFY(u.meldung.contains(domain));
        QCOMPARE(db::text_oder(*db().con.erste(u"SELECT domain FROM match_entscheidung"), u"domain"), domain);
    }

    // A database error at the decision rolls back the source and its fields too, also past
    // a later commit of something else; the error reaches the caller.
    void fehler_laesst_nichts_zurueck() {
        db().vorlage_speichern(s("shop-a.de"), basis::Json::array({feld("Preis", ".preis", true)}));
        const qint64 eigen = quelle("K-1", "https://www.eigen.de/k", basis::Json());
        db().con.skript(u"CREATE TRIGGER kein_match BEFORE INSERT ON match_entscheidung "
                        u"BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;");
        const qint64 vorher_quellen = quellen();
        const qint64 vorher_felder = feldzeilen();

        bool geworfen = false;
        try {
            uebernehmen(db(), treffer("https://www.shop-a.de/p/1"), db().artikel(eigen), QString(), s("Standard"));
        } catch (const std::exception&) {
            geworfen = true;
        }
        QVERIFY(geworfen);
        QVERIFY(!db().con.in_transaktion());
        db().einstellung_setzen(s("danach"), s("1"));
        QCOMPARE(quellen(), vorher_quellen);
        QCOMPARE(feldzeilen(), vorher_felder);
        QCOMPARE(entscheidungen(), 0);
        db::Verbindung leser = db::Verbindung::nur_lesen(db().con.pfad());
        QCOMPARE(db::als_ganz(leser.erste(u"SELECT COUNT(*) FROM artikel")->wert(0)).value_or(-1), vorher_quellen);

        // Once the cause is gone, the same adoption goes through.
        db().con.skript(u"DROP TRIGGER kein_match;");
        QVERIFY(uebernehmen(db(), treffer("https://www.shop-a.de/p/1"), db().artikel(eigen), QString(), s("Standard"))
                    .angelegt);
        QCOMPARE(entscheidungen(), 1);
    }

    void eigene_nummer_und_name() {
        // A free search without a number writes nothing.
        QVERIFY(!uebernehmen(db(), treffer("https://www.shop-a.de/p/1"), std::nullopt, s("   "), s("Standard")).angelegt);
        QCOMPARE(quellen(), 0);

        // A new own number is named after the hit's title, at most 160 characters.
        const QString lang = QString(s("Ä")).repeated(170);
        const Uebernahme u = uebernehmen(db(), treffer("https://www.shop-a.de/p/1", "shop-a.de", lang.toUtf8().constData()),
                                         std::nullopt, s("K-9"), s("Standard"));
        QCOMPARE(db::text_oder(*db().artikel(u.artikel_id), u"bezeichnung"), lang.left(160));

        // A typed number of an existing article joins its group with the group's data.
        quelle("G-1", "https://www.eigen.de/g", basis::Json(), "Gruppenname");
        const Uebernahme g = uebernehmen(db(), treffer("https://www.shop-a.de/p/2"), std::nullopt, s("G-1"), s("Standard"));
        QCOMPARE(db::text_oder(*db().artikel(g.artikel_id), u"bezeichnung"), s("Gruppenname"));
    }

    // Adopting the same hit twice gives two sources but one decision, with the new score.
    void zweimal() {
        basis::Json t = treffer("https://www.shop-a.de/p/1");
        QVERIFY(uebernehmen(db(), t, std::nullopt, s("Z-1"), s("Standard")).angelegt);
        t["passgenauigkeit"] = 42;
        QVERIFY(uebernehmen(db(), t, std::nullopt, s("Z-1"), s("Standard")).angelegt);
        QCOMPARE(quellen(), 2);
        QCOMPARE(entscheidungen(), 1);
        QCOMPARE(zahl("SELECT punkte FROM match_entscheidung"), 42);
    }

    void frage_text() {
        const QString titel = QString(s("x")).repeated(69) + s("😀") + s("rest");
        const QString frage =
            marktsuche::nummer_frage(treffer("https://www.shop-a.de/p/1", "shop-a.de", titel.toUtf8().constData()));
        QCOMPARE(frage, s("Ihre eigene Artikelnummer für diesen Fund:\n   ") + QString(s("x")).repeated(69) + s("😀") +
                            s("\n   bei shop-a.de"));
    }
};

QTEST_GUILESS_MAIN(TestMarktsucheUebernahme)
#include "test_marktsuche_uebernahme.moc"
