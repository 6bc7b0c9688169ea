// The identity watch seen from its readers and its life cycle: which snapshot is the basis,
// what a reading that leaves fields out is compared with, a warning change becoming the new
// basis, the re-confirmation from master data settling every event for good, and the list
// of events with its filters and order.

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "db/zeilen.h"

#include "bib/datenordner.h"
#include "bib/werte.h"

#include <QtTest>

#include <memory>

using db::Datenbank;
using db::Wert;
using Werte = std::map<QString, QString>;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const char* const EAN_ALT = "4006381333931";
const char* const EAN_NEU = "4012345678901";

}  // namespace

class TestIdentitaetWatch : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<Datenbank> db;

    qint64 quelle(const char* nummer = "A1", const char* ean = "", const char* bezeichnung = "Kaffee") {
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, ean, bezeichnung) VALUES (?, 'https://www.shop.test/p', ?, ?)",
                           {s(nummer), s(ean), s(bezeichnung)});
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    qint64 snapshot(qint64 artikel_id, const char* zeit, const char* ean, qint64 bestaetigt, const char* inhalt = "") {
        db->con.ausfuehren(u"INSERT INTO produkt_snapshot (artikel_id, zeitpunkt, zuletzt_gesehen, ean, inhalt, bezeichnung, "
                           u"preis, bestaetigt) VALUES (?, ?, ?, ?, ?, 'Kaffee', 2.0, ?)",
                           {artikel_id, s(zeit), s(zeit), s(ean), s(inhalt), bestaetigt});
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    qint64 ereignis(qint64 artikel_id, const char* zeit, const char* schwere, qint64 erledigt = 0) {
        db->con.ausfuehren(u"INSERT INTO produkt_ereignis (artikel_id, zeitpunkt, art, schwere, schluessel, titel, erledigt) "
                           u"VALUES (?, ?, 'produktwechsel', ?, ?, 'T', ?)",
                           {artikel_id, s(zeit), s(schwere), s(zeit) + s(schwere), erledigt});
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    std::optional<Datenbank::Produktbefund> lesen(qint64 id, const Werte& werte, std::optional<double> preis = 2.0) {
        uhr->vorspulen(1000);
        const auto befund = db->produktbeobachtung_pruefen(id, werte, preis);
        return db->produktbeobachtung_speichern(id, werte, preis, befund);
    }
    qint64 basis_id(qint64 id) {
        return db::als_ganz(db->con.wert(
                                u"SELECT MAX(id) FROM produkt_snapshot WHERE artikel_id = ? AND bestaetigt = 1", {id}))
            .value_or(0);
    }
    qint64 zahl(const char* sql, qint64 id) { return db::als_ganz(db->con.wert(QString::fromUtf8(sql), {id})).value_or(-1); }
    static QList<qint64> ids_von(const std::vector<db::Zeile>& zeilen) {
        QList<qint64> ids;
        for (const db::Zeile& z : zeilen) ids << db::ganz_oder(z, u"id", 0);
        return ids;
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

    // Unconfirmed snapshots are never the basis; among confirmed ones the highest id is,
    // whatever their times say.
    void basis_ist_hoechste_bestaetigte_id() {
        const qint64 id = quelle();
        snapshot(id, "2026-02-01T00:00:00", EAN_NEU, 0);
        const auto ohne = db->produktbeobachtung_pruefen(id, {{s("EAN"), s(EAN_ALT)}});
        QVERIFY(!ohne.alt);
        QCOMPARE(ohne.veraenderung.art, QString());
        QCOMPARE(ohne.veraenderung.schwere, s("gut"));
        QVERIFY(ohne.veraenderung.gruende.isEmpty());
        QVERIFY(!ohne.veraenderung.blockieren);
        QVERIFY(db->produkt_zuordnungen({Wert(id)}).empty());

        const qint64 spaet = snapshot(id, "2026-02-20T00:00:00", EAN_NEU, 1);
        const qint64 hoeher = snapshot(id, "2026-01-01T00:00:00", EAN_ALT, 1);
        QVERIFY(hoeher > spaet);
        const auto befund = db->produktbeobachtung_pruefen(id, {{s("EAN"), s(EAN_ALT)}}, 2.0);
        QVERIFY(befund.alt);
        QCOMPARE(db::ganz_oder(*befund.alt, u"id", 0), hoeher);
        QCOMPARE(befund.veraenderung.art, QString());
        const auto zuordnung = db->produkt_zuordnungen({Wert(id)});
        QCOMPARE(zuordnung.size(), 1u);
        QCOMPARE(db::ganz_oder(zuordnung[0], u"id", 0), hoeher);
    }

    // What a reading is compared with when it leaves fields out or carries them empty.
    void auffuellen_data() {
        QTest::addColumn<QString>("stamm_ean");
        QTest::addColumn<QStringList>("werte");  // name=value pairs
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("neue_ean");
        QTest::newRow("leere lesung") << s(EAN_NEU) << QStringList{} << QString() << s(EAN_ALT);
        QTest::newRow("ean nicht gelesen") << s(EAN_NEU) << QStringList{s("Bezeichnung beim Händler=Kaffee")} << QString()
                                           << s(EAN_ALT);
        QTest::newRow("ean leer gelesen, stammdaten weichen ab")
            << s(EAN_NEU) << QStringList{s("EAN=")} << s("produktwechsel") << s(EAN_NEU);
        QTest::newRow("gtin leer gelesen, stammdaten weichen ab")
            << s(EAN_NEU) << QStringList{s("GTIN=  ")} << s("produktwechsel") << s(EAN_NEU);
        QTest::newRow("ean leer gelesen, ohne stammdaten") << QString() << QStringList{s("EAN=")} << QString() << QString();
        QTest::newRow("andere ean gelesen") << QString() << QStringList{s("EAN=") + s(EAN_NEU)} << s("produktwechsel")
                                            << s(EAN_NEU);
    }
    void auffuellen() {
        QFETCH(QString, stamm_ean);
        QFETCH(QStringList, werte);
        QFETCH(QString, art);
        QFETCH(QString, neue_ean);
        const qint64 id = quelle("A1", "");
        snapshot(id, "2026-02-01T00:00:00", EAN_ALT, 1, "500 g");
        db->con.ausfuehren(u"UPDATE artikel SET ean = ? WHERE id = ?", {stamm_ean, id});
        db->con.commit();
        Werte gelesen;
        for (const QString& paar : werte) gelesen[paar.section(u'=', 0, 0)] = paar.section(u'=', 1);
        const auto befund = db->produktbeobachtung_pruefen(id, gelesen, 2.0);
        QCOMPARE(befund.veraenderung.art, art);
        QCOMPARE(befund.neu.at(s("ean")), neue_ean);
        // Fields not read keep the basis' values, so no other change shows up.
        QCOMPARE(befund.neu.at(s("inhalt")), s("500 g"));
        QCOMPARE(befund.veraenderung.blockieren, art == u"produktwechsel");
    }

    // A basis without an EAN (confirmed from master data that has none) never compares
    // EANs: the page's EAN reports no change and only refreshes the basis.
    void leere_basiswerte_werden_nicht_verglichen() {
        const qint64 id = quelle("A1", "");
        db->produktbasis_bestaetigen(id);
        const qint64 basis = basis_id(id);
        QVERIFY(!lesen(id, {{s("EAN"), s(EAN_ALT)}}, 3.0));
        QVERIFY(!lesen(id, {{s("EAN"), s(EAN_NEU)}}, 3.1));
        QCOMPARE(basis_id(id), basis);
        QCOMPARE(zahl("SELECT COUNT(*) FROM produkt_snapshot WHERE artikel_id = ?", id), qint64(1));
        QCOMPARE(zahl("SELECT COUNT(*) FROM produkt_ereignis WHERE artikel_id = ?", id), qint64(0));
        QCOMPARE(db->con.wert(u"SELECT preis FROM produkt_snapshot WHERE id = ?", {basis}), Wert(3.1));
    }

    // A warning change is taken as the new basis: the next reading of the new pack is
    // unchanged, the old pack again is a change of its own.
    void warnung_wird_neue_basis() {
        const qint64 id = quelle();
        lesen(id, {{s("Inhalt"), s("500 g")}});
        const qint64 erste = basis_id(id);
        const auto befund = lesen(id, {{s("Inhalt"), s("1 kg")}}, 3.0);
        QVERIFY(befund);
        QCOMPARE(befund->veraenderung.art, s("packungsaenderung"));
        QCOMPARE(befund->veraenderung.schwere, s("warnung"));
        const qint64 zweite = basis_id(id);
        QVERIFY(zweite > erste);
        QCOMPARE(db->con.wert(u"SELECT inhalt FROM produkt_snapshot WHERE id = ?", {zweite}), Wert(s("1 kg")));

        QVERIFY(!lesen(id, {{s("Inhalt"), s("1 kg")}}, 3.0));
        QCOMPARE(basis_id(id), zweite);
        QVERIFY(lesen(id, {{s("Inhalt"), s("500 g")}}, 2.0));
        const auto offen = db->produkt_ereignisse({Wert(id)});
        QCOMPARE(offen.size(), 2u);
        QCOMPARE(db::als_text(offen[0][u"schluessel"]), s("|1 kg||>|500 g||"));
        QCOMPARE(db::als_text(offen[1][u"schluessel"]), s("|500 g||>|1 kg||"));
    }

    // Re-confirmation settles every event of the source, also ones recorded after the
    // previous basis; the same change seen again is not recorded anew and stays settled.
    void bestaetigen_erledigt_endgueltig() {
        const qint64 id = quelle("A1", EAN_ALT);
        const qint64 anderer = quelle("B2", EAN_ALT);
        db->con.ausfuehren(u"UPDATE artikel SET inhalt = '500 g'");
        db->con.commit();
        for (const qint64 q : {id, anderer}) {
            lesen(q, {{s("EAN"), s(EAN_ALT)}});
            QVERIFY(lesen(q, {{s("EAN"), s(EAN_NEU)}}));
        }
        // A second kind, recorded while the first change blocks: the basis is still the
        // first snapshot, so a new pack of the same EAN is a blocking change too.
        const auto pack = lesen(id, {{s("EAN"), s(EAN_ALT)}, {s("Inhalt"), s("1 kg")}});
        QVERIFY(pack);
        QCOMPARE(pack->veraenderung.art, s("packungsaenderung"));
        QCOMPARE(pack->veraenderung.schwere, s("fehler"));
        QCOMPARE(db->produkt_ereignisse({Wert(id)}).size(), 2u);

        db->produktbasis_bestaetigen(id);
        QVERIFY(!db->con.in_transaktion());
        QVERIFY(db->produkt_ereignisse({Wert(id)}).empty());
        QCOMPARE(db->produkt_ereignisse({Wert(anderer)}).size(), 1u);
        QCOMPARE(db::als_text(db->con.wert(u"SELECT letzter_produkthinweis FROM artikel WHERE id = ?", {id})), QString());
        const qint64 basis = basis_id(id);
        QCOMPARE(db->con.wert(u"SELECT ean FROM produkt_snapshot WHERE id = ?", {basis}), Wert(s(EAN_ALT)));

        // The same product change again: its key is the one already settled.
        QVERIFY(lesen(id, {{s("EAN"), s(EAN_NEU)}}));
        QVERIFY(db->produkt_ereignisse({Wert(id)}).empty());
        const auto danach = db->produkt_ereignisse({Wert(id)}, false);
        QCOMPARE(danach.size(), 2u);
        for (const db::Zeile& z : danach) QCOMPARE(z[u"erledigt"], Wert(qint64(1)));
        QCOMPARE(basis_id(id), basis);
    }

    // A basis confirmed from master data keeps the evidence the source's page gave at its
    // latest reading; without any reading it holds no page evidence, and its own rating of
    // the master data says so by its mark.
    void bestaetigen_behaelt_den_nachweis_der_seite() {
        const qint64 gelesen = quelle("A1", EAN_ALT);
        const qint64 nie = quelle("B2", EAN_ALT);
        lesen(gelesen, {{s("Bezeichnung beim Händler"), s("Kaffee")}});
        uhr->vorspulen(1000);
        // A blocking reading is the latest one, though not the basis.
        QVERIFY(lesen(gelesen, {{s("EAN"), s(EAN_NEU)}}));
        for (const qint64 id : {gelesen, nie}) db->produktbasis_bestaetigen(id);

        const auto basis_von = [&](qint64 id) {
            return *db->con.erste(u"SELECT nachweis, nachweis_seite, ean FROM produkt_snapshot WHERE id = ?", {basis_id(id)});
        };
        QCOMPARE(basis_von(gelesen)[u"ean"], Wert(s(EAN_ALT)));
        QCOMPARE(basis_von(gelesen)[u"nachweis"], Wert(s("EAN/GTIN")));
        QCOMPARE(basis_von(gelesen)[u"nachweis_seite"], Wert(qint64(1)));
        QCOMPARE(basis_von(nie)[u"nachweis"], Wert(s("EAN/GTIN")));
        QCOMPARE(basis_von(nie)[u"nachweis_seite"], Wert(qint64(0)));

        // Confirmed again after a reading without an EAN: the page's word is carried, not the
        // master data's.
        uhr->vorspulen(1000);
        QVERIFY(!lesen(gelesen, {{s("Bezeichnung beim Händler"), s("Kaffee")}}));
        db->produktbasis_bestaetigen(gelesen);
        QCOMPARE(basis_von(gelesen)[u"nachweis"], Wert(s("keine eindeutige Produktkennung")));
        QCOMPARE(basis_von(gelesen)[u"nachweis_seite"], Wert(qint64(1)));
    }

    // Filters, order (blocking first, then newest) and limit of the event list.
    void ereignisse_liste_data() {
        QTest::addColumn<QString>("auswahl");  // "alle", "a", "b", "a+b"
        QTest::addColumn<bool>("offen");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QStringList>("erwartet");
        const QStringList alle_offen{s("a_fehler_gestern"), s("a_fehler_alt"), s("b_warnung_heute"), s("a_warnung")};
        QTest::newRow("offen, alle quellen") << s("alle") << true << qint64(50) << alle_offen;
        QTest::newRow("offen, grenze zwei") << s("alle") << true << qint64(2)
                                            << QStringList{s("a_fehler_gestern"), s("a_fehler_alt")};
        QTest::newRow("alle, auch erledigte")
            << s("alle") << false << qint64(50)
            << QStringList{s("a_fehler_gestern"), s("a_fehler_alt"), s("b_fehler_erledigt"), s("b_warnung_heute"),
                           s("a_warnung")};
        QTest::newRow("alle, grenze drei") << s("alle") << false << qint64(3)
                                           << QStringList{s("a_fehler_gestern"), s("a_fehler_alt"), s("b_fehler_erledigt")};
        QTest::newRow("nur a") << s("a") << true << qint64(50)
                               << QStringList{s("a_fehler_gestern"), s("a_fehler_alt"), s("a_warnung")};
        // A warning of today comes after a blocking event of an earlier day.
        QTest::newRow("nur b, auch erledigte") << s("b") << false << qint64(50)
                                               << QStringList{s("b_fehler_erledigt"), s("b_warnung_heute")};
        QTest::newRow("a und b doppelt") << s("a+b") << true << qint64(50) << alle_offen;
    }
    void ereignisse_liste() {
        QFETCH(QString, auswahl);
        QFETCH(bool, offen);
        QFETCH(qint64, limit);
        QFETCH(QStringList, erwartet);
        const qint64 a = quelle("A1", "", "Kaffee A");
        const qint64 b = quelle("B2", "", "Tee B");
        const qint64 ohne = quelle("C3");
        std::map<qint64, QString> namen;
        // Same time for the two "alt" ones: the later row comes first.
        namen[ereignis(b, "2026-01-10T09:00:00", "fehler", 1)] = s("b_fehler_erledigt");
        namen[ereignis(a, "2026-01-10T09:00:00", "fehler")] = s("a_fehler_alt");
        namen[ereignis(a, "2026-02-28T12:00:00", "fehler")] = s("a_fehler_gestern");
        namen[ereignis(b, "2026-03-01T07:00:00", "warnung")] = s("b_warnung_heute");
        namen[ereignis(a, "2026-02-01T00:00:00", "warnung")] = s("a_warnung");
        Q_UNUSED(ohne);

        std::vector<Wert> ids;
        if (auswahl == u"a") ids = {Wert(a)};
        if (auswahl == u"b") ids = {Wert(QString::number(b))};
        if (auswahl == u"a+b") ids = {Wert(a), Wert(b), Wert(double(a))};
        const auto zeilen = db->produkt_ereignisse(ids, offen, limit);
        QStringList gefunden;
        for (const db::Zeile& z : zeilen) gefunden << namen[db::ganz_oder(z, u"id", 0)];
        QCOMPARE(gefunden, erwartet);
        for (const db::Zeile& z : zeilen) {
            const bool von_a = db::ganz_oder(z, u"artikel_id", 0) == a;
            QCOMPARE(z[u"eigene_nummer"], Wert(s(von_a ? "A1" : "B2")));
            QCOMPARE(z[u"bezeichnung"], Wert(s(von_a ? "Kaffee A" : "Tee B")));
            QVERIFY(z.hat(u"erledigt"));
            QVERIFY(z.hat(u"details"));
        }
        // A source without events gives none, the other filters notwithstanding.
        QVERIFY(db->produkt_ereignisse({Wert(ohne)}, false, 50).empty());
    }

    void ereignisse_ungueltige_id() {
        const qint64 a = quelle();
        ereignis(a, "2026-01-10T09:00:00", "fehler");
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, db->produkt_ereignisse({Wert(a), Wert(s("drei"))}));
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, db->produkt_ereignisse({Wert()}));
        // The QList form reads the same rows.
        QCOMPARE(ids_von(db->produkt_ereignisse(QList<qint64>{a})), ids_von(db->produkt_ereignisse({Wert(a)})));
    }

    // Events go with their source.
    void ereignisse_geloeschter_quelle() {
        const qint64 a = quelle("A1", EAN_ALT);
        lesen(a, {{s("EAN"), s(EAN_ALT)}});
        QVERIFY(lesen(a, {{s("EAN"), s(EAN_NEU)}}));
        QCOMPARE(db->produkt_ereignisse().size(), 1u);
        db->con.ausfuehren(u"DELETE FROM artikel WHERE id = ?", {a});
        db->con.commit();
        QVERIFY(db->produkt_ereignisse(std::vector<Wert>{}, false).empty());
    }
};

QTEST_GUILESS_MAIN(TestIdentitaetWatch)
#include "test_identitaet_watch.moc"
