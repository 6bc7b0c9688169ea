// The product-identity watch of a source: identity values from page fields and master data,
// first sight, the same product again, blocking and non-blocking changes with their events,
// change keys, notices and unit-price lines, the bound on unconfirmed snapshots, and the
// regular prices of recent days.

#include "basis/uhr.h"
#include "db/datenbank.h"
#include "db/zeilen.h"
#include "produktintelligenz/identitaet.h"

#include "bib/datenordner.h"
#include "bib/werte.h"

#include <QtTest>

#include <memory>

using db::Datenbank;
using db::Wert;
using Werte = std::map<QString, QString>;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

}  // namespace

class TestBeobachtung : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<Datenbank> db;

    qint64 quelle(const Werte& stamm = {}) {
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, letzter_produkthinweis) "
                           u"VALUES ('A1', 'https://www.shop.test/p', 'alter Hinweis')");
        const qint64 id = db->con.letzte_id();
        for (const auto& [spalte, wert] : stamm)
            db->con.ausfuehren(QStringLiteral("UPDATE artikel SET %1 = ? WHERE id = ?").arg(spalte), {wert, id});
        db->con.commit();
        return id;
    }
    qint64 zahl(const char* sql, qint64 id) { return db::als_ganz(db->con.wert(QString::fromUtf8(sql), {id})).value_or(-1); }
    qint64 snapshots(qint64 id) { return zahl("SELECT COUNT(*) FROM produkt_snapshot WHERE artikel_id = ?", id); }
    qint64 unbestaetigt(qint64 id) {
        return zahl("SELECT COUNT(*) FROM produkt_snapshot WHERE artikel_id = ? AND bestaetigt = 0", id);
    }
    qint64 ereignisse(qint64 id) { return zahl("SELECT COUNT(*) FROM produkt_ereignis WHERE artikel_id = ?", id); }
    QString hinweis(qint64 id) {
        return db::als_text(db->con.wert(u"SELECT letzter_produkthinweis FROM artikel WHERE id = ?", {id}));
    }
    db::Zeile basis(qint64 id) {
        return *db->con.erste(u"SELECT * FROM produkt_snapshot WHERE artikel_id = ? AND bestaetigt = 1 ORDER BY id DESC LIMIT 1",
                              {id});
    }
    db::Zeile ereignis(qint64 id) {
        return *db->con.erste(u"SELECT * FROM produkt_ereignis WHERE artikel_id = ? ORDER BY id DESC LIMIT 1", {id});
    }
    // Checks the finding first and stores with it, as the result handler does.
    std::optional<Datenbank::Produktbefund> lesen(qint64 id, const Werte& werte, std::optional<double> preis = 2.0) {
        const auto befund = db->produktbeobachtung_pruefen(id, werte, preis);
        return db->produktbeobachtung_speichern(id, werte, preis, befund);
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
        db = std::make_unique<Datenbank>();
    }
    void cleanup() {
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    void produktwerte_data() {
        QTest::addColumn<bool>("mit_zeile");
        QTest::addColumn<QStringList>("werte");  // name=value pairs
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QString>("erwartet");

        QTest::newRow("ean vor gtin") << true << QStringList{s("GTIN=222"), s("EAN=111")} << s("ean") << s("111");
        QTest::newRow("leere ean: gtin") << true << QStringList{s("EAN= \t "), s("GTIN= 222 ")} << s("ean") << s("222");
        QTest::newRow("seite leer: stammdaten") << true << QStringList{s("EAN=")} << s("ean") << s(" 4000 ");
        QTest::newRow("name genau geschrieben") << true << QStringList{s("ean=999")} << s("ean") << s(" 4000 ");
        QTest::newRow("ohne zeile") << false << QStringList{} << s("ean") << s("");
        QTest::newRow("haendlernummer ohne rueckfall") << true << QStringList{} << s("haendler_nr") << s("");
        QTest::newRow("haendlernummer reihenfolge")
            << true << QStringList{s("SKU=4"), s("Artikelnummer=3"), s("Händler-Art.-Nr.=2")} << s("haendler_nr") << s("2");
        QTest::newRow("inhalt") << true << QStringList{s("Inhalt=1 kg"), s("Inhalt / Einheit=500 g")} << s("inhalt")
                                << s("500 g");
        QTest::newRow("herstellernummer") << true << QStringList{s("Artikelnummer des Herstellers=HX")} << s("hersteller_nr")
                                          << s("HX");
        QTest::newRow("bezeichnung stammdaten") << true << QStringList{s("Bezeichnung=x")} << s("bezeichnung") << s("Kaffee");
        QTest::newRow("bild") << true << QStringList{s("Produktbild= https://b.test/1.jpg")} << s("bild_url")
                              << s("https://b.test/1.jpg");
        QTest::newRow("marke brand") << false << QStringList{s("Brand=Acme")} << s("marke") << s("Acme");
    }
    void produktwerte() {
        QFETCH(bool, mit_zeile);
        QFETCH(QStringList, werte);
        QFETCH(QString, schluessel);
        const qint64 id = quelle({{s("ean"), s(" 4000 ")}, {s("bezeichnung"), s("Kaffee")}, {s("marke"), s("M")}});
        Werte karte;
        for (const QString& paar : werte) karte[paar.section(u'=', 0, 0)] = paar.section(u'=', 1);
        const auto ergebnis = Datenbank::_produktwerte(mit_zeile ? db->artikel(id) : std::nullopt, karte);
        QCOMPARE(ergebnis.size(), size_t(7));
        QTEST(ergebnis.at(schluessel), "erwartet");
    }

    void ohne_brauchbare_identitaet() {
        const qint64 id = quelle({{s("marke"), s("Acme")}});
        // A blocking finding does not matter: without identity nothing is recorded.
        Datenbank::Produktbefund befund;
        befund.veraenderung.art = s("produktwechsel");
        befund.veraenderung.schwere = s("fehler");
        befund.veraenderung.blockieren = true;
        QVERIFY(!db->produktbeobachtung_speichern(id, {{s("Produktbild"), s("https://b.test/x.jpg")}}, 2.0, befund));
        QCOMPARE(snapshots(id), qint64(0));
        QCOMPARE(ereignisse(id), qint64(0));
        QVERIFY(!db->con.in_transaktion());
    }

    void erste_lesung() {
        const qint64 id = quelle();
        QVERIFY(!lesen(id, {{s("Marke"), s("Acme")}, {s("Bezeichnung beim Händler"), s("Kaffee Crema")}}, 7.5));
        QCOMPARE(snapshots(id), qint64(1));
        QCOMPARE(ereignisse(id), qint64(0));
        QCOMPARE(hinweis(id), s("alter Hinweis"));
        const db::Zeile z = basis(id);
        QCOMPARE(z[u"zeitpunkt"], Wert(s("2026-03-01T08:00:00")));
        QCOMPARE(z[u"zuletzt_gesehen"], Wert(s("2026-03-01T08:00:00")));
        QCOMPARE(z[u"marke"], Wert(s("Acme")));
        QCOMPARE(z[u"ean"], Wert(s("")));
        QCOMPARE(z[u"preis"], Wert(7.5));
        QCOMPARE(z[u"nachweis"], Wert(produktintelligenz::identitaetsnachweis(produktintelligenz::Felder(
                                          Werte{{s("marke"), s("Acme")}, {s("bezeichnung"), s("Kaffee Crema")}}))
                                          .second));
        QVERIFY(!db->con.in_transaktion());
    }

    // The snapshot keeps master data where the page gave nothing, for the comparison of later
    // readings; its evidence is rated from what the page gave alone.
    void nachweis_aus_der_seite_data() {
        QTest::addColumn<QStringList>("stamm");  // column=value pairs
        QTest::addColumn<QStringList>("werte");  // name=value pairs
        QTest::addColumn<QString>("ean");        // the snapshot's
        QTest::addColumn<QString>("nachweis");
        const QString ean = s("4006381333931");
        QTest::newRow("seite ohne ean, stammdaten mit ean")
            << QStringList{s("ean=") + ean} << QStringList{s("Bezeichnung beim Händler=Kaffee")} << ean
            << s("keine eindeutige Produktkennung");
        QTest::newRow("seite mit ean") << QStringList{s("ean=") + ean}
                                       << QStringList{s("EAN=") + ean, s("Bezeichnung beim Händler=Kaffee")} << ean
                                       << s("EAN/GTIN");
        QTest::newRow("seite mit leerer ean") << QStringList{s("ean=") + ean}
                                              << QStringList{s("EAN= "), s("Bezeichnung beim Händler=Kaffee")} << ean
                                              << s("keine eindeutige Produktkennung");
        QTest::newRow("inhalt nur aus stammdaten")
            << QStringList{s("inhalt=500 g")} << QStringList{s("Marke=Acme"), s("Bezeichnung beim Händler=Kaffee")} << s("")
            << s("keine eindeutige Produktkennung");
        QTest::newRow("inhalt von der seite")
            << QStringList{s("inhalt=500 g")}
            << QStringList{s("Marke=Acme"), s("Bezeichnung beim Händler=Kaffee"), s("Inhalt=500 g")} << s("")
            << s("Marke + Bezeichnung + Inhalt");
        QTest::newRow("herstellernummer nur aus stammdaten")
            << QStringList{s("hersteller_nr=HX-1")} << QStringList{s("SKU=A-17")} << s("") << s("Händler-Artikelnummer");
    }
    void nachweis_aus_der_seite() {
        QFETCH(QStringList, stamm);
        QFETCH(QStringList, werte);
        QFETCH(QString, ean);
        QFETCH(QString, nachweis);
        Werte spalten, gelesen;
        for (const QString& paar : stamm) spalten[paar.section(u'=', 0, 0)] = paar.section(u'=', 1);
        for (const QString& paar : werte) gelesen[paar.section(u'=', 0, 0)] = paar.section(u'=', 1);
        const qint64 id = quelle(spalten);
        QVERIFY(!lesen(id, gelesen));
        const db::Zeile z = basis(id);
        QCOMPARE(z[u"ean"], Wert(ean));
        QCOMPARE(z[u"nachweis"], Wert(nachweis));
        QCOMPARE(z[u"nachweis_seite"], Wert(qint64(1)));
    }

    // A reading of the same product writes its page's evidence into the basis: the badge
    // says what the source's latest reading showed, also for a basis written before the
    // page's evidence was kept apart.
    void nachweis_folgt_der_letzten_lesung() {
        const QString ean = s("4006381333931");
        const qint64 id = quelle({{s("ean"), ean}});
        db->con.ausfuehren(u"INSERT INTO produkt_snapshot (artikel_id, zeitpunkt, zuletzt_gesehen, ean, bezeichnung, nachweis) "
                           u"VALUES (?, '2026-01-01T00:00:00', '2026-01-01T00:00:00', ?, 'Kaffee', 'EAN/GTIN')",
                           {id, ean});
        db->con.commit();
        const qint64 basis_id = db::als_ganz(basis(id)[u"id"]).value();
        QCOMPARE(basis(id)[u"nachweis_seite"], Wert());

        QVERIFY(!lesen(id, {{s("Bezeichnung beim Händler"), s("Kaffee")}}));
        QCOMPARE(db::als_ganz(basis(id)[u"id"]).value(), basis_id);
        QCOMPARE(basis(id)[u"nachweis"], Wert(s("keine eindeutige Produktkennung")));
        QCOMPARE(basis(id)[u"nachweis_seite"], Wert(qint64(1)));

        uhr->vorspulen(1000);
        QVERIFY(!lesen(id, {{s("EAN"), ean}, {s("Bezeichnung beim Händler"), s("Kaffee")}}));
        QCOMPARE(snapshots(id), qint64(1));
        QCOMPARE(basis(id)[u"nachweis"], Wert(s("EAN/GTIN")));
        QCOMPARE(basis(id)[u"ean"], Wert(ean));
    }

    // The event names the evidence the page gave, not the master data's.
    void ereignis_nennt_den_nachweis_der_seite() {
        const qint64 id = quelle({{s("ean"), s("4006381333931")}, {s("inhalt"), s("500 g")}});
        lesen(id, {{s("Bezeichnung beim Händler"), s("Kaffee")}});
        const auto befund = lesen(id, {{s("Bezeichnung beim Händler"), s("Kaffee")}, {s("Inhalt"), s("400 g")}});
        QVERIFY(befund);
        QVERIFY(db::als_text(ereignis(id)[u"details"]).endsWith(s("; Zuordnung: Bezeichnung + Inhalt (schwach)")));
    }

    void gleiches_produkt() {
        const qint64 id = quelle();
        const Werte werte{{s("EAN"), s("4006381333931")}, {s("Inhalt"), s("500 g")}};
        lesen(id, werte, 2.0);
        const qint64 basis_id = db::als_ganz(basis(id)[u"id"]).value();
        uhr->vorspulen(60'000);
        // Fields that were not read at all count as unchanged.
        QVERIFY(!lesen(id, {{s("EAN"), s("4006381333931")}}, std::nullopt));
        QCOMPARE(snapshots(id), qint64(1));
        const db::Zeile z = basis(id);
        QCOMPARE(db::als_ganz(z[u"id"]).value(), basis_id);
        QCOMPARE(z[u"zuletzt_gesehen"], Wert(s("2026-03-01T08:01:00")));
        QCOMPARE(z[u"zeitpunkt"], Wert(s("2026-03-01T08:00:00")));
        QCOMPARE(z[u"preis"], Wert());
    }

    void blockierende_aenderung() {
        const qint64 id = quelle();
        lesen(id, {{s("EAN"), s("4006381333931")}, {s("Bezeichnung beim Händler"), s("Kaffee")}}, 2.0);
        const qint64 basis_id = db::als_ganz(basis(id)[u"id"]).value();

        const Werte anders{{s("EAN"), s("4012345678901")}, {s("Bezeichnung beim Händler"), s("Kaffee")}};
        for (int i = 0; i < 3; ++i) {
            db->con.ausfuehren(u"UPDATE artikel SET letzter_produkthinweis = '' WHERE id = ?", {id});
            db->con.commit();
            uhr->vorspulen(1000);
            const auto befund = lesen(id, anders, 2.2);
            QVERIFY(befund);
            QVERIFY(befund->veraenderung.blockieren);
            QCOMPARE(befund->veraenderung.art, s("produktwechsel"));
            QVERIFY(hinweis(id).startsWith(s("Möglicher Nachfolgeartikel / falsche Produktseite: ")));
        }
        QCOMPARE(unbestaetigt(id), qint64(3));
        QCOMPARE(ereignisse(id), qint64(1));
        QCOMPARE(db::als_ganz(basis(id)[u"id"]).value(), basis_id);
        const db::Zeile e = ereignis(id);
        QCOMPARE(e[u"art"], Wert(s("produktwechsel")));
        QCOMPARE(e[u"schwere"], Wert(s("fehler")));
        QCOMPARE(e[u"zeitpunkt"], Wert(s("2026-03-01T08:00:01")));  // the first sighting's
        QCOMPARE(e[u"erledigt"], Wert(qint64(0)));
        QCOMPARE(e[u"schluessel"], Wert(s("4006381333931|||>4012345678901|||")));
        QVERIFY(db::als_text(e[u"details"]).startsWith(s("EAN geändert: 4006381333931 → 4012345678901")));
        QVERIFY(db::als_text(e[u"details"]).contains(s("; Zuordnung: EAN/GTIN (")));

        // The old product again counts as unchanged against the old basis; the notice stays.
        const QString offen = hinweis(id);
        uhr->vorspulen(1000);
        QVERIFY(!lesen(id, {{s("EAN"), s("4006381333931")}, {s("Bezeichnung beim Händler"), s("Kaffee")}}, 1.9));
        QCOMPARE(snapshots(id), qint64(4));
        QCOMPARE(basis(id)[u"zuletzt_gesehen"], Wert(s("2026-03-01T08:00:04")));
        QCOMPARE(hinweis(id), offen);
    }

    void unbestaetigte_sind_begrenzt() {
        db->einstellung_setzen(s("verlauf_max"), s("3"));
        const qint64 id = quelle();
        lesen(id, {{s("EAN"), s("4006381333931")}});
        for (int i = 0; i < 6; ++i) lesen(id, {{s("EAN"), QStringLiteral("40123456789%1").arg(i, 2, 10, QChar(u'0'))}});
        QCOMPARE(unbestaetigt(id), qint64(3));
        QCOMPARE(snapshots(id), qint64(4));
        QCOMPARE(ereignisse(id), qint64(6));
        // The newest stay.
        QCOMPARE(db->con.wert(u"SELECT MIN(ean) FROM produkt_snapshot WHERE artikel_id = ? AND bestaetigt = 0", {id}),
                 Wert(s("4012345678903")));
    }

    // A history length that is no whole number bounds them at its default of 200.
    void unbestaetigte_grenze_ohne_zahl_data() {
        QTest::addColumn<QString>("verlauf_max");
        QTest::newRow("Text") << s("abc");
        QTest::newRow("leer") << s("");
        QTest::newRow("Dezimalzahl") << s("2.5");
    }
    void unbestaetigte_grenze_ohne_zahl() {
        QFETCH(QString, verlauf_max);
        db->einstellung_setzen(s("verlauf_max"), verlauf_max);
        const qint64 id = quelle();
        lesen(id, {{s("EAN"), s("4006381333931")}});
        for (int i = 0; i < 205; ++i)
            db->con.ausfuehren(u"INSERT INTO produkt_snapshot (artikel_id, zeitpunkt, zuletzt_gesehen, ean, bestaetigt) "
                               u"VALUES (?, '2026-01-01T00:00:00', '2026-01-01T00:00:00', '4012345678900', 0)",
                               {id});
        db->con.commit();
        QCOMPARE(unbestaetigt(id), qint64(205));
        uhr->vorspulen(1000);
        QVERIFY(lesen(id, {{s("EAN"), s("4012345678901")}}));
        QCOMPARE(unbestaetigt(id), qint64(200));
        // The newest stay, the reading's own among them.
        QCOMPARE(db->con.wert(u"SELECT MAX(ean) FROM produkt_snapshot WHERE artikel_id = ? AND bestaetigt = 0", {id}),
                 Wert(s("4012345678901")));
    }

    void packungsaenderung() {
        const qint64 id = quelle();
        lesen(id, {{s("Inhalt"), s("500 g")}, {s("Marke"), s("Acme")}}, 2.0);
        const auto befund = lesen(id, {{s("Inhalt"), s("400 g")}, {s("Marke"), s("Acme")}}, 2.0);
        QVERIFY(befund);
        QVERIFY(!befund->veraenderung.blockieren);
        QCOMPARE(snapshots(id), qint64(2));
        QCOMPARE(unbestaetigt(id), qint64(0));
        const db::Zeile e = ereignis(id);
        QCOMPARE(e[u"titel"], Wert(s("Packungs-/Inhaltsänderung erkannt")));
        QCOMPARE(e[u"schluessel"], Wert(s("|500 g||>|400 g||")));
        const QStringList teile = db::als_text(e[u"details"]).split(s("; "));
        QVERIFY(teile.contains(s("Effektiver Preis je kg: 4.00 → 5.00 (+25.0 %)")));
        QVERIFY(teile.last().startsWith(s("Zuordnung: ")));
        QCOMPARE(hinweis(id), s("Packungs-/Inhaltsänderung erkannt: ") + db::als_text(e[u"details"]));
        // The new content is the basis now.
        QVERIFY(!lesen(id, {{s("Inhalt"), s("400 g")}, {s("Marke"), s("Acme")}}, 2.0));
        QCOMPARE(snapshots(id), qint64(2));
    }

    void einheitspreiszeile_data() {
        QTest::addColumn<QString>("alt");
        QTest::addColumn<QString>("neu");
        QTest::addColumn<double>("alter_preis");
        QTest::addColumn<double>("neuer_preis");
        QTest::addColumn<QString>("zeile");
        QTest::newRow("gramm") << s("1 kg") << s("800 g") << 10.0 << 10.0 << s("Effektiver Preis je kg: 10.00 → 12.50 (+25.0 %)");
        QTest::newRow("milliliter") << s("1 l") << s("750 ml") << 3.0 << 3.0 << s("Effektiver Preis je l: 3.00 → 4.00 (+33.3 %)");
        QTest::newRow("stueck") << s("10 Stück") << s("8 Stück") << 4.0 << 2.0 << s("Effektiver Preis je Stück: 0.40 → 0.25 (-37.5 %)");
        QTest::newRow("alter preis null") << s("500 g") << s("400 g") << 0.0 << 2.0 << s("Effektiver Preis je kg: 0.00 → 5.00 (+0.0 %)");
    }
    void einheitspreiszeile() {
        QFETCH(QString, alt);
        QFETCH(QString, neu);
        QFETCH(double, alter_preis);
        QFETCH(double, neuer_preis);
        QFETCH(QString, zeile);
        const qint64 id = quelle();
        lesen(id, {{s("Inhalt"), alt}, {s("EAN"), s("")}}, alter_preis);
        QVERIFY(lesen(id, {{s("Inhalt"), neu}}, neuer_preis));
        QVERIFY2(db::als_text(ereignis(id)[u"details"]).split(s("; ")).contains(zeile),
                 qPrintable(db::als_text(ereignis(id)[u"details"])));
    }

    void gleicher_schluessel_bei_markenwechsel() {
        const qint64 id = quelle();
        lesen(id, {{s("Marke"), s("Acme")}, {s("Bezeichnung beim Händler"), s("Kaffee Crema ganze Bohne")}});
        QVERIFY(lesen(id, {{s("Marke"), s("Bolt")}, {s("Bezeichnung beim Händler"), s("Schrauben Set Edelstahl")}}));
        const QVariant erste_details = QVariant(db::als_text(ereignis(id)[u"details"]));
        QVERIFY(lesen(id, {{s("Marke"), s("Cora")}, {s("Bezeichnung beim Händler"), s("Gartenschlauch zwanzig Meter")}}));
        QCOMPARE(ereignisse(id), qint64(1));
        QCOMPARE(QVariant(db::als_text(ereignis(id)[u"details"])), erste_details);
        QCOMPARE(ereignis(id)[u"schluessel"], Wert(s("|||>|||")));
        QVERIFY(hinweis(id).contains(s("Cora")));
    }

    void lange_texte_werden_gekuerzt() {
        const qint64 id = quelle();
        const QString alt = QString(300, u'A');
        const QString neu = QString(300, u'B');
        lesen(id, {{s("SKU"), alt}, {s("Bezeichnung beim Händler"), s("Kaffee")}});
        QVERIFY(lesen(id, {{s("SKU"), neu}, {s("Bezeichnung beim Händler"), s("Kaffee")}}));
        const QString schluessel = db::als_text(ereignis(id)[u"schluessel"]);
        QCOMPARE(schluessel.size(), 400);
        QCOMPARE(schluessel, (s("|||") + alt + s(">|||") + neu).left(400));
        QCOMPARE(hinweis(id).size(), 500);
        QVERIFY(hinweis(id).startsWith(s("Möglicher Nachfolgeartikel / falsche Produktseite: ")) ||
                hinweis(id).startsWith(s("Packungs-/Inhaltsänderung erkannt: ")));
    }

    void gegebener_befund_gilt() {
        const qint64 id = quelle();
        const Werte werte{{s("EAN"), s("4006381333931")}};
        lesen(id, werte);
        Datenbank::Produktbefund befund = db->produktbeobachtung_pruefen(id, werte, 2.0);
        QVERIFY(befund.alt);
        befund.veraenderung.art = s("packungsaenderung");
        befund.veraenderung.schwere = s("warnung");
        befund.veraenderung.gruende = QStringList{s("von Hand")};
        QVERIFY(db->produktbeobachtung_speichern(id, werte, 2.0, befund));
        QVERIFY(db::als_text(ereignis(id)[u"details"]).startsWith(s("von Hand; Zuordnung: EAN/GTIN (")));
    }

    void befund_wird_berechnet() {
        const qint64 id = quelle({{s("ean"), s("4006381333931")}});
        // Master data alone are an identity; without a finding the store asks for one itself.
        QVERIFY(!db->produktbeobachtung_speichern(id, {}, 1.0));
        QCOMPARE(snapshots(id), qint64(1));
        const auto befund = db->produktbeobachtung_speichern(id, {{s("EAN"), s("4012345678901")}}, 1.0);
        QVERIFY(befund);
        QVERIFY(befund->alt);
        QCOMPARE(befund->neu.at(s("ean")), s("4012345678901"));
        QCOMPARE(befund->veraenderung.art, s("produktwechsel"));
        QCOMPARE(unbestaetigt(id), qint64(1));
        QCOMPARE(ereignisse(id), qint64(1));
    }

    void quelle_fehlt() {
        QVERIFY(!lesen(999, {{s("EAN"), s("4006381333931")}}));
        QCOMPARE(db->con.wert(u"SELECT COUNT(*) FROM produkt_snapshot"), Wert(qint64(0)));
        const auto befund = db->produktbeobachtung_pruefen(999, {{s("EAN"), s("4006381333931")}});
        QVERIFY(!befund.alt);
        QCOMPARE(befund.neu.at(s("ean")), s("4006381333931"));
        QVERIFY(befund.veraenderung.art.isEmpty());
    }

    void regulaere_preise() {
        const qint64 id = quelle();
        auto lesung = [&](const char* zeitpunkt, const Wert& preis, const char* status, const Wert& aktion) {
            db->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status, aktion) VALUES (?, ?, ?, ?, ?)",
                               {id, s(zeitpunkt), preis, s(status), aktion});
        };
        lesung("2026-02-20T10:00:00", Wert(3.0), "ok", Wert(qint64(0)));
        lesung("2026-01-30T07:59:59", Wert(9.0), "ok", Wert(qint64(0)));      // just too old
        lesung("2026-01-30T08:00:00", Wert(1.0), "ok", Wert());               // promotion flag missing
        lesung("2026-02-10T10:00:00", Wert(8.0), "ok", Wert(qint64(1)));      // promotion
        lesung("2026-02-11T10:00:00", Wert(7.0), "Zeitüberschreitung", Wert(qint64(0)));
        lesung("2026-02-12T10:00:00", Wert(), "ok", Wert(qint64(0)));
        lesung("2026-02-25T10:00:00", Wert(4.0), "ok", Wert(qint64(0)));
        db->con.commit();
        QCOMPARE(db->regulaere_preise(id, 30.9), (std::vector<double>{1.0, 3.0, 4.0}));
        QCOMPARE(db->regulaere_preise(id), (std::vector<double>{1.0, 3.0, 4.0}));
        QCOMPARE(db->regulaere_preise(id, 7), (std::vector<double>{4.0}));

        // With a fraction of a second the cut-off carries microseconds.
        uhr->stellen(QDateTime(QDate(2026, 3, 1), QTime(8, 0, 0, 500)));
        QCOMPARE(db->regulaere_preise(id, 30), (std::vector<double>{3.0, 4.0}));
    }
};

QTEST_GUILESS_MAIN(TestBeobachtung)
#include "test_beobachtung.moc"
