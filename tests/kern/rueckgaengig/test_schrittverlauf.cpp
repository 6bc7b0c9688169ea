// The undo history: recording steps (copies of the rows a command may change), the depth
// of 15, taking back the newest step in one unit of work (added articles removed, copied rows
// written back with their old ids, own tier prices and templates restored, a failure leaving
// everything as it was), and the persistent reset point of the last price run: a fresh
// unguessable identifier, the stored row with its compressed entry, replacement by the next
// run, and closing it by identifier.

#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "db/zeilen.h"
#include "plattform/laufsperre.h"
#include "rueckgaengig/beschreibung.h"
#include "rueckgaengig/schrittverlauf.h"
#include "sprache/sprache.h"

#include "bib/datenordner.h"
#include "bib/sprache.h"
#include "bib/werte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <zlib.h>

#include <exception>
#include <memory>
#include <thread>

using basis::Json;
using db::Datenbank;
using db::Wert;

Q_DECLARE_METATYPE(basis::Json)

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// The stored stream unpacked by zlib itself.
QByteArray entpacken(const QByteArray& strom) {
    QByteArray aus(1 << 20, '\0');
    uLongf laenge = static_cast<uLongf>(aus.size());
    const int rc = uncompress(reinterpret_cast<Bytef*>(aus.data()), &laenge,
                              reinterpret_cast<const Bytef*>(strom.constData()), static_cast<uLong>(strom.size()));
    if (rc != Z_OK) return QByteArray();
    aus.resize(static_cast<qsizetype>(laenge));
    return aus;
}

}  // namespace

class TestSchrittverlauf : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<Datenbank> db;
    std::unique_ptr<rueckgaengig::Schrittverlauf> schritte;

    std::optional<db::Zeile> punkt() { return db->con.erste(u"SELECT * FROM abruf_ruecksetzung"); }
    qint64 anzahl() { return db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM abruf_ruecksetzung")).value_or(-1); }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 3, 1), QTime(8, 0, 5)));
        db = std::make_unique<Datenbank>();
        schritte = std::make_unique<rueckgaengig::Schrittverlauf>(*db);
    }
    void cleanup() {
        schritte.reset();
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    qint64 anlegen(const QString& nummer, const QString& url = QStringLiteral("https://www.shop-a.test/p")) {
        Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = nummer;
        neu.bezeichnung = s("Ware ") + nummer;
        neu.url = url;
        return db->artikel_anlegen(neu);
    }
    void verlauf_dazu(qint64 id, double preis) {
        db->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) VALUES (?, ?, ?, 'ok')",
                           {id, s("2026-02-01T10:00:00"), preis});
        db->con.commit();
    }
    void kennzeichen_dazu(qint64 id) {
        db->con.ausfuehren(u"INSERT INTO produkt_snapshot (artikel_id, zeitpunkt, zuletzt_gesehen, ean) VALUES (?, 'a', 'b', '4001')",
                           {id});
        db->con.ausfuehren(u"INSERT INTO produkt_ereignis (artikel_id, zeitpunkt, art, schwere, schluessel, titel) "
                           u"VALUES (?, 'a', 'ean', 'hoch', 'k', 'EAN geändert')",
                           {id});
        db->con.commit();
    }
    qint64 beleg_dazu(qint64 id, const QByteArray& bild) {
        const Json beleg = {{"alter_preis", 2.0}, {"neuer_preis", 2.5}, {"aenderung_prozent", 25.0}, {"titel", "Ware"}};
        return db->preisbeleg_speichern(id, beleg, bild, 100, 250);
    }
    QString bildpfad(qint64 beleg) {
        const QString name = db::als_text(db->con.wert(u"SELECT bild_datei FROM preisbeleg WHERE id = ?", {beleg}));
        return QDir(Datenbank::_preisbeleg_ordner()).filePath(name);
    }
    // Every row of the tables a step covers, as readable text: equal dumps mean equal data.
    QStringList abzug() {
        QStringList zeilen;
        for (const char16_t* sql :
             {u"SELECT * FROM artikel ORDER BY id", u"SELECT * FROM feld ORDER BY id", u"SELECT * FROM verlauf ORDER BY id",
              u"SELECT * FROM preisbeleg ORDER BY id", u"SELECT * FROM produkt_snapshot ORDER BY id",
              u"SELECT * FROM produkt_ereignis ORDER BY id", u"SELECT * FROM eigene_staffel ORDER BY id",
              u"SELECT domain, felder_json FROM shop_vorlage ORDER BY domain"}) {
            zeilen.append(QString::fromUtf16(sql));
            for (const db::Zeile& z : db->con.abfrage(QString::fromUtf16(sql))) {
                QStringList werte;
                for (const Wert& w : z.werte()) werte.append(db::beschreibung(w));
                zeilen.append(werte.join(u'|'));
            }
        }
        return zeilen;
    }
    QString undo() { return schritte->zuruecknehmen(); }

    void leer_und_tiefe() {
        QVERIFY(!schritte->moeglich());
        QCOMPARE(schritte->naechste_beschreibung(), QString());
        QCOMPARE(undo(), QString());
        QVERIFY(!db->con.in_transaktion());

        for (int i = 1; i <= 16; ++i) schritte->merken(s("Schritt %1").arg(i));
        QCOMPARE(schritte->stapel.size(), std::size_t(rueckgaengig::TIEFE));
        QVERIFY(schritte->moeglich());
        QCOMPARE(schritte->naechste_beschreibung(), s("Schritt 16"));
        for (int i = 16; i >= 2; --i) QCOMPARE(undo(), s("Schritt %1").arg(i));
        QCOMPARE(undo(), QString());
        QVERIFY(!schritte->moeglich());

        schritte->merken(s("Noch einer"));
        schritte->leeren();
        QVERIFY(!schritte->moeglich());
    }

    void eintrag_form_data() {
        QTest::addColumn<bool>("alle");
        QTest::addColumn<bool>("nur_artikel");
        QTest::newRow("ids") << false << false;
        QTest::newRow("ids nur artikel") << false << true;
        QTest::newRow("alle") << true << false;
        QTest::newRow("alle nur artikel") << true << true;
    }
    void eintrag_form() {
        QFETCH(bool, alle);
        QFETCH(bool, nur_artikel);
        const qint64 a = anlegen(s("A-1"));
        const qint64 b = anlegen(s("B-2"));
        verlauf_dazu(a, 1.0);
        verlauf_dazu(a, 2.0);
        kennzeichen_dazu(b);
        db->vorlage_speichern(s("shop-a.test"), Json::array({{{"name", "Preis"}, {"selektor", ".p"}, {"ist_preis", true}}}));
        // Fields whose order is not their id order.
        db->felder_ersetzen(a, Json::array({{{"name", "Preis"}, {"selektor", ".p"}, {"ist_preis", true}},
                                            {{"name", "Marke"}, {"selektor", ".m"}}}));
        db->con.ausfuehren(u"UPDATE feld SET sortierung = 100 - id WHERE artikel_id = ?", {a});
        db->con.commit();
        QVERIFY(db->felder(a).size() >= 2);
        // Three more articles, so that the ids cover less than half of the stock.
        const qint64 c = anlegen(s("C-3"));
        anlegen(s("D-4"));
        anlegen(s("E-5"));
        verlauf_dazu(c, 4.0);

        // With `alle` the list plays no part; otherwise its order counts, an id without an
        // article and a repeated id copy nothing.
        const auto eintrag = schritte->merken(s("Form"), QList<qint64>{b, 999, a, b}, alle, true, nur_artikel);
        QCOMPARE(schritte->stapel.back(), eintrag);
        const Json& e = *eintrag;
        QStringList schluessel;
        for (const auto& [k, v] : e.items()) schluessel.append(QString::fromStdString(k));
        QCOMPARE(schluessel.mid(0, 13),
                 (QStringList{"beschreibung", "zeit", "alle", "artikel", "felder", "verlauf", "preisbelege",
                              "produkt_snapshots", "produkt_ereignisse", "vorlagen", "vorher_ids", "nur_artikel",
                              "bestand_vorher"}));
        QCOMPARE(e["zeit"], Json("2026-03-01T08:00:05"));
        QCOMPARE(e["alle"], Json(alle));
        QCOMPARE(e["nur_artikel"], Json(nur_artikel));
        QCOMPARE(e["bestand_vorher"], Json::array({a, b, c, c + 1, c + 2}));
        QCOMPARE(e["vorher_ids"], alle ? Json::array({a, b, c, c + 1, c + 2}) : Json::array({a, b, 999}));

        std::vector<std::string> reihe{std::to_string(b), std::to_string(a)};
        if (alle) {
            reihe.clear();
            for (const db::Zeile& z : db->alle_artikel()) reihe.push_back(std::to_string(*db::als_ganz(z.wert("id"))));
        }
        std::vector<std::string> kopiert;
        for (const auto& [k, v] : e["artikel"].items()) kopiert.push_back(k);
        QVERIFY(kopiert == reihe);
        QCOMPARE(e["artikel"][std::to_string(a)], rueckgaengig::_zeile_zu_dict(*db->artikel(a)));

        for (const char* karte : {"felder", "verlauf", "preisbelege", "produkt_snapshots", "produkt_ereignisse"}) {
            if (nur_artikel) {
                QCOMPARE(e[karte], Json::object());
                continue;
            }
            std::vector<std::string> k;
            for (const auto& [id, liste] : e[karte].items()) k.push_back(id);
            QVERIFY2(k == reihe, karte);
        }
        if (!nur_artikel) {
            Json felder = Json::array();
            for (const db::Zeile& z : db->felder(a)) felder.push_back(rueckgaengig::_zeile_zu_dict(z));
            QCOMPARE(e["felder"][std::to_string(a)], felder);
            QCOMPARE(e["verlauf"][std::to_string(a)].size(), std::size_t(2));
            QCOMPARE(e["verlauf"][std::to_string(b)], Json::array());
            QCOMPARE(e["produkt_ereignisse"][std::to_string(b)].size(), std::size_t(1));
        }
        QCOMPARE(e["vorlagen"].size(), std::size_t(1));
        QCOMPARE(e["vorlagen"]["shop-a.test"], db->alle_vorlagen()[0]["felder"]);
        QVERIFY(!e.contains("nachher_neu"));
    }

    // A step over no ids that added two articles: taking it back removes exactly those,
    // with their rows and receipt pictures; the entry the caller completed is the stacked one.
    void hinzugefuegte_artikel_gehen() {
        const qint64 a = anlegen(s("A-1"));
        verlauf_dazu(a, 1.0);
        const QStringList vorher = abzug();

        const auto eintrag = schritte->merken(s("Import"));
        const qint64 c = anlegen(s("C-3"));
        const qint64 d = anlegen(s("D-4"));
        verlauf_dazu(c, 3.0);
        kennzeichen_dazu(d);
        const QString bild = bildpfad(beleg_dazu(c, "JPEG-C"));
        QVERIFY(QFile::exists(bild));
        schritte->abschliessen(eintrag);
        schritte->abschliessen(nullptr);
        QCOMPARE((*schritte->stapel.back())["nachher_neu"], Json::array({c, d}));

        QCOMPARE(undo(), s("Import"));
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(abzug(), vorher);
        QVERIFY(!QFile::exists(bild));
        QVERIFY(!schritte->moeglich());
    }

    void nicht_abgeschlossen_loescht_nichts() {
        schritte->merken(s("Anlegen"));
        const qint64 c = anlegen(s("C-3"));
        QCOMPARE(undo(), s("Anlegen"));
        QVERIFY(db->artikel(c));
    }

    // A deleted article comes back under its old id with all its rows (their old ids too);
    // its receipt picture went with the deletion, and the result says so.
    void geloeschter_artikel_kommt_zurueck() {
        const qint64 a = anlegen(s("A-1"));
        const qint64 x = anlegen(s("X-9"));
        verlauf_dazu(a, 1.5);
        verlauf_dazu(x, 7.0);
        kennzeichen_dazu(a);
        beleg_dazu(a, QByteArray());
        const QString bild = bildpfad(beleg_dazu(a, "JPEG-A"));
        QVERIFY(QFile::exists(bild));
        const QStringList vorher = abzug();

        schritte->merken(s("Löschen"), QList<qint64>{a});
        db->artikel_loeschen(a);
        QVERIFY(!db->artikel(a));
        QVERIFY(!QFile::exists(bild));

        QCOMPARE(undo(), s("Löschen (ohne Bild von 1 gelöschten Preisbeleg)"));
        QCOMPARE(abzug(), vorher);
        // The restored receipt names no picture the folder holds.
        QCOMPARE(db->preisbeleg_bildpfad(db->preisbelege(a, 10).front()), QString());
    }

    // An edited article: every column back; receipts added since go with their pictures,
    // those in both stay untouched, those deleted since come back as rows.
    void bearbeiteter_artikel() {
        const qint64 a = anlegen(s("A-1"));
        verlauf_dazu(a, 1.5);
        const QString alt_bild = bildpfad(beleg_dazu(a, "JPEG-ALT"));
        const qint64 spaeter_weg = beleg_dazu(a, QByteArray());
        const QStringList vorher = abzug();

        schritte->merken(s("Bearbeiten"), QList<qint64>{a});
        db->artikel_aktualisieren(a, {{s("bezeichnung"), Wert(s("Neu"))}, {s("eigene_nummer"), Wert(s("A-2"))}},
                                  Json::array({{{"name", "Preis"}, {"selektor", ".neu"}, {"ist_preis", true}}}));
        verlauf_dazu(a, 9.9);
        kennzeichen_dazu(a);
        // A copied row changed in place under its id.
        db->con.ausfuehren(u"UPDATE verlauf SET preis = 99, status = 'geändert' WHERE artikel_id = ? AND preis = 1.5", {a});
        db->con.commit();
        const QString neu_bild = bildpfad(beleg_dazu(a, "JPEG-NEU"));
        db->con.ausfuehren(u"DELETE FROM preisbeleg WHERE id = ?", {spaeter_weg});
        db->con.commit();
        QVERIFY(QFile::exists(neu_bild));

        QCOMPARE(undo(), s("Bearbeiten"));
        QCOMPARE(abzug(), vorher);
        QVERIFY(!QFile::exists(neu_bild));
        QVERIFY(QFile::exists(alt_bild));
    }

    // Only the article rows: fields and history of an existing article stay as they are now;
    // an article deleted after the step comes back without child rows.
    void nur_artikel() {
        const qint64 a = anlegen(s("A-1"));
        const qint64 b = anlegen(s("B-2"));
        verlauf_dazu(b, 1.0);
        const Wert preis_vorher = db->artikel(a)->wert("mwst_satz");

        schritte->merken(s("MwSt"), QList<qint64>{a, b}, false, false, true);
        db->con.ausfuehren(u"UPDATE artikel SET mwst_satz = 7 WHERE id = ?", {a});
        db->con.commit();
        verlauf_dazu(a, 2.0);
        db->artikel_loeschen(b);

        QCOMPARE(undo(), s("MwSt"));
        QCOMPARE(db->artikel(a)->wert("mwst_satz"), preis_vorher);
        QCOMPARE(db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM verlauf WHERE artikel_id = ?", {a})), qint64(1));
        QVERIFY(db->artikel(b));
        QCOMPARE(db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM verlauf WHERE artikel_id = ?", {b})), qint64(0));
        QVERIFY(db->felder(b).empty());
    }

    // Own tier prices of a covered own number come back whole, also when the command moved
    // them to another number or replaced the group's tiers; other groups keep theirs.
    void eigene_staffel_kommt_zurueck() {
        const qint64 a = anlegen(s("A-1"));
        anlegen(s("Z-1"));
        db->eigene_staffel_setzen(s("A-1"), {{Wert(qint64(10)), Wert(1.5)}, {Wert(qint64(50)), Wert(1.2)}});
        db->eigene_staffel_setzen(s("Z-1"), {{Wert(qint64(5)), Wert(3.0)}});
        const QStringList vorher = abzug();

        schritte->merken(s("Nummer ändern"), QList<qint64>{a});
        db->con.ausfuehren(u"UPDATE eigene_staffel SET eigene_nummer = 'A-2' WHERE eigene_nummer = 'A-1'");
        db->con.ausfuehren(u"UPDATE artikel SET eigene_nummer = 'A-2' WHERE id = ?", {a});
        db->con.commit();
        db->eigene_staffel_setzen(s(" a-1"), {{Wert(qint64(1)), Wert(9.0)}});

        QCOMPARE(undo(), s("Nummer ändern"));
        QCOMPARE(abzug(), vorher);
    }

    // Tiers of numbers that no covered source carries are noted on request: once per key
    // (any spelling), with or without rows, and undo gives each noted key exactly its rows.
    void staffel_weiterer_nummern() {
        db->eigene_staffel_setzen(s("X-1"), {{Wert(qint64(5)), Wert(1.0)}});
        const QStringList vorher = abzug();

        const auto eintrag = schritte->merken(s("Anlegen"), std::nullopt, true, true);
        rueckgaengig::staffel_vormerken(*db, eintrag, {s(" x-1"), s("X-1"), s("NEU-1"), QString()});
        rueckgaengig::staffel_vormerken(*db, eintrag, {s("X-1 ")});
        QCOMPARE((*eintrag)["staffel_schluessel"], Json::array({"neu-1", "x-1"}));
        QCOMPARE((*eintrag)["eigene_staffel"].size(), std::size_t(1));
        rueckgaengig::staffel_vormerken(*db, nullptr, {s("X-1")});

        anlegen(s("X-1"));
        db->eigene_staffel_setzen(s("X-1"), {{Wert(qint64(10)), Wert(1.99)}});
        db->eigene_staffel_setzen(s("neu-1"), {{Wert(qint64(3)), Wert(2.0)}});
        schritte->abschliessen(eintrag);

        QCOMPARE(undo(), s("Anlegen"));
        QCOMPARE(abzug(), vorher);
    }

    void vorlagen_kommen_zurueck() {
        const Json alt = Json::array({{{"name", "Preis"}, {"selektor", ".p"}, {"ist_preis", true}}});
        db->vorlage_speichern(s("shop-a.test"), alt);
        const QString alt_json = db::als_text(db->con.wert(u"SELECT felder_json FROM shop_vorlage WHERE domain = 'shop-a.test'"));

        schritte->merken(s("Vorlagen"), std::nullopt, true, true);
        db->vorlage_speichern(s("shop-a.test"), Json::array({{{"name", "Preis"}, {"selektor", ".x"}, {"ist_preis", true}}}));
        db->vorlage_speichern(s("shop-b.test"), alt);

        QCOMPARE(undo(), s("Vorlagen"));
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(db::als_text(db->con.wert(u"SELECT felder_json FROM shop_vorlage WHERE domain = 'shop-a.test'")), alt_json);
        QCOMPARE(db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM shop_vorlage WHERE domain = 'shop-b.test'")), qint64(1));
    }

    // A store as users have it, on a smaller scale: sources over several own numbers with
    // fields, history, identity rows, own tiers and a template.
    void bestand_erzeugen(int anzahl) {
        for (int i = 0; i < anzahl; ++i) {
            const qint64 id = anlegen(s("G-%1").arg(i % 97), s("https://www.shop-%1.test/p/%2").arg(i % 7).arg(i));
            db->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) VALUES (?, ?, ?, 'ok')",
                               {id, s("2026-02-01T10:00:00"), 1.5 + i});
            if (i % 3 == 0)
                db->con.ausfuehren(u"INSERT INTO produkt_snapshot (artikel_id, zeitpunkt, zuletzt_gesehen, ean) "
                                   u"VALUES (?, 'a', 'b', ?)",
                                   {id, s("40%1").arg(i)});
        }
        db->con.commit();
        for (int n = 0; n < 97; n += 10) db->eigene_staffel_setzen(s("G-%1").arg(n), {{10, 2.5 + n}});
        db->vorlage_speichern(s("shop-1.test"), Json::array({{{"name", "Preis"}, {"selektor", ".p"}, {"ist_preis", true}}}));
    }

    // The step read on a worker's read-only connection is the very step merken() makes on the
    // window's connection, and taking it back after an import-like change restores the store.
    void auf_dem_arbeiter_gelesen_data() {
        QTest::addColumn<bool>("alle");
        QTest::addColumn<bool>("mit_vorlagen");
        QTest::addColumn<bool>("nur_artikel");
        QTest::newRow("alle, nur Artikel (Import)") << true << false << true;
        QTest::newRow("alle mit Kindern und Vorlagen") << true << true << false;
        QTest::newRow("ausgewählte mit Kindern") << false << false << false;
    }
    void auf_dem_arbeiter_gelesen() {
        QFETCH(bool, alle);
        QFETCH(bool, mit_vorlagen);
        QFETCH(bool, nur_artikel);
        bestand_erzeugen(600);
        QList<qint64> ids;
        for (const db::Zeile& z : db->con.abfrage(u"SELECT id FROM artikel WHERE id % 5 = 1"))
            ids.append(*db::als_ganz(z[u"id"]));
        const std::optional<QList<qint64>> gewaehlt = alle ? std::nullopt : std::optional(ids);
        const QStringList vorher = abzug();

        rueckgaengig::Eintrag nebenher;
        std::exception_ptr fehler;
        std::thread arbeiter([&] {
            try {
                Datenbank leser(Datenbank::NurLesen{}, db->pfad);
                nebenher = rueckgaengig::schritt_lesen(leser, s("Import aus Datei"), gewaehlt, alle, mit_vorlagen,
                                                       nur_artikel, [] { return true; });
            } catch (...) {
                fehler = std::current_exception();
            }
        });
        arbeiter.join();
        if (fehler) std::rethrow_exception(fehler);
        QVERIFY(nebenher);
        QVERIFY(schritte->stapel.empty());
        const rueckgaengig::Eintrag hier = schritte->merken(s("Import aus Datei"), gewaehlt, alle, mit_vorlagen, nur_artikel);
        QVERIFY((*nebenher)["artikel"].size() > 100);
        QCOMPARE(basis::json_text(*nebenher, basis::JsonStil::kompakt), basis::json_text(*hier, basis::JsonStil::kompakt));
        schritte->leeren();

        // The import's way: the step goes on the history, then rows change and come in.
        schritte->aufnehmen(nebenher);
        QCOMPARE(schritte->stapel.size(), std::size_t(1));
        for (const qint64 id : ids.mid(0, 20))
            db->con.ausfuehren(u"UPDATE artikel SET bezeichnung = 'geändert', url = url || '?x' WHERE id = ?", {id});
        db->con.ausfuehren(u"DELETE FROM eigene_staffel WHERE nummer_schluessel IN (SELECT nummer_schluessel FROM "
                           u"eigene_staffel LIMIT 3)");
        db->con.commit();
        for (int i = 0; i < 30; ++i) anlegen(s("NEU-%1").arg(i));
        schritte->abschliessen(nebenher);
        QCOMPARE(undo(), s("Import aus Datei"));
        if (alle || !nur_artikel) {
            const QStringList nachher = abzug();
            // Tiers come back only for numbers the step covers: all of them here but for a
            // selection, whose deleted tiers may lie outside it.
            if (alle) QCOMPARE(nachher, vorher);
            else QCOMPARE(nachher.mid(0, nachher.indexOf(s("SELECT * FROM eigene_staffel ORDER BY id"))),
                          vorher.mid(0, vorher.indexOf(s("SELECT * FROM eigene_staffel ORDER BY id"))));
        }
    }

    // The copy is called off at any row, among the article rows or the child rows: no entry,
    // nothing on the history, and the same connection reads on as before.
    void lesen_abgebrochen_data() {
        QTest::addColumn<int>("nach");
        QTest::addColumn<bool>("nur_artikel");
        QTest::newRow("vor der ersten Zeile") << 0 << true;
        QTest::newRow("mitten in den Artikeln") << 150 << true;
        QTest::newRow("nach der letzten Artikelzeile") << 300 << true;
        QTest::newRow("in den Kindzeilen") << 450 << false;
    }
    void lesen_abgebrochen() {
        QFETCH(int, nach);
        QFETCH(bool, nur_artikel);
        bestand_erzeugen(300);
        int gefragt = 0;
        const rueckgaengig::Eintrag e = rueckgaengig::schritt_lesen(*db, s("x"), std::nullopt, true, false, nur_artikel,
                                                                    [&] { return gefragt++ < nach; });
        QVERIFY(!e);
        QCOMPARE(gefragt, nach + 1);
        QVERIFY(schritte->stapel.empty());
        QVERIFY(!db->con.in_transaktion());
        // Asked on: the whole step comes.
        gefragt = 0;
        QVERIFY(rueckgaengig::schritt_lesen(*db, s("x"), std::nullopt, true, false, nur_artikel, [&] { return ++gefragt > 0; }));
        QVERIFY(gefragt > nach);
        schritte->aufnehmen(nullptr);
        QVERIFY(schritte->stapel.empty());
    }

    // A statement that fails part-way leaves the database and the files as they were, and
    // the step stays on the history, so it can be taken back once the cause is gone.
    void fehler_laesst_alles_wie_es_war() {
        const qint64 a = anlegen(s("A-1"));
        verlauf_dazu(a, 1.0);
        const QStringList vorher = abzug();
        db->vorlage_speichern(s("shop-a.test"), Json::array({{{"name", "Preis"}, {"selektor", ".p"}}}));

        const auto eintrag = schritte->merken(s("Löschen"), QList<qint64>{a}, false, true);
        db->artikel_loeschen(a);
        const qint64 c = anlegen(s("C-3"));
        const QString bild = bildpfad(beleg_dazu(c, "JPEG-C"));
        db->vorlage_speichern(s("shop-a.test"), Json::array({{{"name", "Preis"}, {"selektor", ".neu"}}}));
        schritte->abschliessen(eintrag);
        db->con.ausfuehren(u"CREATE TRIGGER sperre BEFORE INSERT ON verlauf BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
        db->con.commit();
        const QStringList nachher = abzug();

        QVERIFY_THROWS_EXCEPTION(db::SqlFehler, undo());
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(abzug(), nachher);
        QVERIFY(QFile::exists(bild));
        QCOMPARE(schritte->stapel.size(), std::size_t(1));
        QCOMPARE(schritte->naechste_beschreibung(), s("Löschen"));

        db->con.ausfuehren(u"DROP TRIGGER sperre");
        db->con.commit();
        QCOMPARE(undo(), s("Löschen"));
        QVERIFY(!QFile::exists(bild));
        db->con.ausfuehren(u"DELETE FROM shop_vorlage WHERE domain = 'shop-a.test'");
        db->con.commit();
        QCOMPARE(abzug(), vorher);
    }

    void unvollstaendiger_eintrag() {
        const auto eintrag = schritte->merken(s("Kaputt"));
        eintrag->erase("artikel");
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, undo());
        QVERIFY(!db->con.in_transaktion());
    }

    // Taking back a run's step removes its reset point, unless a newer run replaced it.
    void ruecksetzpunkt_mit_schritt_data() {
        QTest::addColumn<bool>("ersetzt");
        QTest::newRow("eigener punkt") << false;
        QTest::newRow("neuerer punkt") << true;
    }
    void ruecksetzpunkt_mit_schritt() {
        QFETCH(bool, ersetzt);
        const qint64 a = anlegen(s("A-1"));
        const auto eintrag = schritte->merken(s("Abfrage von 1 Artikeln"), QList<qint64>{a});
        const QString kennung = schritte->abruf_vormerken(eintrag, 1, false);
        QCOMPARE((*schritte->stapel.back())["abruf_kennung"], Json(kennung.toStdString()));
        QString neuer;
        if (ersetzt) neuer = schritte->abruf_vormerken(std::make_shared<Json>(Json::object()), 3, true);
        QCOMPARE(undo(), s("Abfrage von 1 Artikel"));
        if (ersetzt) QCOMPARE((*punkt())["kennung"], Wert(neuer));
        else QCOMPARE(anzahl(), qint64(0));
    }

    // A run's step copies no history before the run; per result it notes the source's rows
    // once and the rows trimming may take, so undo removes what the run added and brings back
    // what it changed or trimmed, also over two results of one source.
    void abruf_schritt_nimmt_lauf_zurueck() {
        const qint64 a = anlegen(s("A-1"));
        const qint64 b = anlegen(s("B-2"));
        db->felder_ersetzen(a, Json::array({{{"name", "Preis"}, {"selektor", ".p"}, {"ist_preis", true}}}));
        const qint64 pa = db::als_ganz(db->felder(a).front()["id"]).value_or(0);
        for (int i = 0; i < 3; ++i) verlauf_dazu(a, 1.0 + i);
        verlauf_dazu(b, 7.0);
        beleg_dazu(a, "JPEG-A");
        kennzeichen_dazu(a);
        const Json beleg = {{"alter_preis", 2.0}, {"neuer_preis", 3.0}, {"aenderung_prozent", 50.0}, {"titel", "Ware"}};
        const QStringList vorher = abzug();

        const auto eintrag = schritte->abruf_merken(s("Abfrage von 2 Artikeln"), QList<qint64>{a, b});
        const QString kennung = schritte->abruf_vormerken(eintrag, 2, false);
        QCOMPARE((*eintrag)["verlauf"], Json::object());
        QCOMPARE((*eintrag)["abruf"]["verlauf"], Json::object());
        for (int runde = 0; runde < 2; ++runde) {
            uhr->vorspulen(60'000);
            schritte->vor_ergebnis(eintrag, a, 2);
            db::Datenbank::Lesung lesung;
            lesung.artikel_id = a;
            lesung.preis = 3.0 + runde;
            lesung.status = s("ok");
            db->ergebnis_speichern(lesung);
            db->feldwert_speichern(pa, QString::number(3 + runde), 3.0 + runde, s("ok"));
            db->selektor_heilen(pa, s(".neu%1").arg(runde));
            db->con.ausfuehren(u"UPDATE produkt_snapshot SET ean = '4002' WHERE artikel_id = ?", {a});
            db->con.ausfuehren(u"DELETE FROM produkt_ereignis WHERE artikel_id = ?", {a});
            db->con.commit();
            // One receipt per source: the run's receipt trims the older one with its picture.
            db->preisbeleg_speichern(a, beleg, "JPEG-NEU", 1, 250);
            db->verlauf_kuerzen(a, 2);
        }
        // Only what trimming took (the three rows from before the run, over two trims);
        // nothing of the source without a result.
        QCOMPARE((*eintrag)["abruf"]["verlauf"][std::to_string(a)].size(), std::size_t(3));
        QVERIFY(!(*eintrag)["abruf"]["verlauf"].contains(std::to_string(b)));
        QVERIFY(!(*eintrag)["abruf"]["felder"].contains(std::to_string(b)));
        schritte->abschliessen(eintrag);
        QVERIFY(schritte->abruf_abschliessen(kennung, s("abgeschlossen"), eintrag));
        // What the run noted on its way lies beside the closed reset point, one note per source
        // read, and not a second time in the point itself.
        const Json gespeichert = basis::json_lesen(entpacken(db::als_blob((*punkt())["daten"])).toStdString());
        QCOMPARE(gespeichert["abruf"]["felder"], Json::object());
        QCOMPARE(db->con.wert(u"SELECT group_concat(artikel_id) FROM abruf_vorher WHERE kennung = ?", {kennung}),
                 Wert(QString::number(a)));

        QCOMPARE(undo(), s("Abfrage von 2 Artikeln (ohne Bild von 1 gelöschten Preisbeleg)"));
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(abzug(), vorher);
        QVERIFY(!QFileInfo::exists(QDir(Datenbank::_preisbeleg_ordner()).filePath(s("preisbeleg-3.jpg"))));
    }

    // Three sources as a run finds them: a price field read "12,09 €" and a name field "ok",
    // three history rows each; the first with a receipt and an identity row.
    QList<qint64> laufquellen() {
        QList<qint64> ids;
        for (const char* nummer : {"A-1", "B-2", "C-3"}) {
            const qint64 id = anlegen(s(nummer));
            db->felder_ersetzen(id, Json::array({{{"name", "Preis"}, {"selektor", ".p"}, {"ist_preis", true}},
                                                 {{"name", "Name"}, {"selektor", "h1"}, {"ist_preis", false}}}));
            const std::vector<db::Zeile> felder = db->felder(id);
            db->feldwert_speichern(db::als_ganz(felder[0]["id"]).value_or(0), s("12,09 €"), 12.09, s("ok"));
            db->feldwert_speichern(db::als_ganz(felder[1]["id"]).value_or(0), s("Ware"), std::nullopt, s("ok"));
            for (int i = 0; i < 3; ++i) verlauf_dazu(id, 12.0 + i);
            ids << id;
        }
        beleg_dazu(ids[0], "JPEG-A");
        kennzeichen_dazu(ids[0]);
        return ids;
    }
    // One result of a run as the run control stores it, in one unit of work: noted first, then
    // the reading, new field values (a changed price, a field not found, tier fields), a
    // receipt that trims the older one, and the history cut to two rows. `scheitern` throws
    // before the unit commits, as a failed write does.
    void laufergebnis(rueckgaengig::Schrittverlauf& verlauf, const rueckgaengig::Eintrag& eintrag, qint64 id,
                      bool scheitern = false) {
        uhr->vorspulen(60'000);
        try {
            db::Arbeitseinheit einheit(db->con);
            verlauf.vor_ergebnis(eintrag, id, 2);
            db::Datenbank::Lesung lesung;
            lesung.artikel_id = id;
            lesung.preis = 13.5;
            lesung.status = s("ok");
            db->ergebnis_speichern(lesung);
            const std::vector<db::Zeile> felder = db->felder(id);
            db->feldwert_speichern(db::als_ganz(felder[0]["id"]).value_or(0), s("12.09"), 12.09, s("ok"));
            db->feldwert_speichern(db::als_ganz(felder[1]["id"]).value_or(0), QString(), std::nullopt,
                                   s("auf der Seite nicht gefunden"));
            db->staffelwerte_automatisch_speichern(id, s("1,99 €; 1,79 €"), s("1; 10"));
            db->con.ausfuehren(u"UPDATE produkt_snapshot SET ean = '4002' WHERE artikel_id = ?", {id});
            const Json beleg = {{"alter_preis", 12.09}, {"neuer_preis", 13.5}, {"aenderung_prozent", 11.7}, {"titel", "Ware"}};
            db->preisbeleg_speichern(id, beleg, "JPEG-NEU", 1, 250);
            db->verlauf_kuerzen(id, 2);
            if (scheitern) throw basis::Laufzeitfehler(s("Schreibfehler"));
            einheit.abschliessen();
        } catch (const basis::Laufzeitfehler&) {
            if (!scheitern) throw;
        }
    }

    // A run whose process ends at any moment (only the store is left: the step in memory is
    // gone) is discarded whole at the next start: sources, fields, receipts, identity rows and
    // history exactly as before the run. The steps: a, b, c a
    // result of that source, x a result of the first source that fails, E the run's end.
    void abruf_nach_prozessende_data() {
        QTest::addColumn<QString>("schritte");
        QTest::newRow("vor dem ersten Ergebnis") << s("");
        QTest::newRow("nach einem Ergebnis") << s("a");
        QTest::newRow("nach zwei Ergebnissen") << s("ab");
        QTest::newRow("eine Quelle zweimal") << s("aba");
        QTest::newRow("nach einem gescheiterten Ergebnis") << s("xa");
        QTest::newRow("nach allen Ergebnissen") << s("abc");
        QTest::newRow("nach dem Ende") << s("abcE");
        QTest::newRow("nach dem Ende eines Teils") << s("bE");
    }
    void abruf_nach_prozessende() {
        QFETCH(QString, schritte);
        const QString schritte_text = schritte;
        const QList<qint64> ids = laufquellen();
        const QStringList vorher = abzug();
        {
            rueckgaengig::Schrittverlauf lauf(*db);
            const auto eintrag = lauf.abruf_merken(s("Abfrage von 3 Artikeln"), ids);
            const QString kennung = lauf.abruf_vormerken(eintrag, 3, false);
            for (const QChar c : schritte_text) {
                if (c == u'E') {
                    lauf.abschliessen(eintrag);
                    QVERIFY(lauf.abruf_abschliessen(kennung, s("abgeschlossen"), eintrag));
                } else if (c == u'x') {
                    laufergebnis(lauf, eintrag, ids[0], true);
                } else {
                    laufergebnis(lauf, eintrag, ids[c.unicode() - u'a']);
                }
            }
            if (!schritte_text.isEmpty()) QVERIFY(abzug() != vorher);
        }
        QVERIFY(!db->con.in_transaktion());

        rueckgaengig::Schrittverlauf neu(*db);
        qint64 offen = -1;
        // A receipt the run trimmed comes back without its picture, and the description says so.
        QVERIFY(neu.abruf_zuruecknehmen(&offen).startsWith(s("Abfrage von 3 Artikeln")));
        QCOMPARE(offen, qint64(0));
        QCOMPARE(abzug(), vorher);
        QVERIFY(!neu.abruf_info());
    }

    // A reset point as the previous version left it: one whose run ended holds its notes
    // itself and comes back whole; one whose process ended mid-run holds none, so the sources
    // the run read get their rows back and lose the run's history rows, but keep the run's
    // field values (and the rows its trimming took), and are counted. A note that cannot be
    // read counts the same, the others still come back.
    void abruf_ohne_notizen_data() {
        QTest::addColumn<bool>("beendet");
        QTest::addColumn<bool>("beschaedigt");
        QTest::addColumn<qint64>("offen");
        QTest::newRow("frühere Version, beendet") << true << false << qint64(0);
        QTest::newRow("frühere Version, unterbrochen") << false << false << qint64(2);
        QTest::newRow("eine Notiz beschädigt") << false << true << qint64(1);
    }
    void abruf_ohne_notizen() {
        QFETCH(bool, beendet);
        QFETCH(bool, beschaedigt);
        QFETCH(qint64, offen);
        const QList<qint64> ids = laufquellen();
        const QStringList vorher = abzug();
        const auto tabelle = [&](const QString& sql) {
            QStringList zeilen;
            for (const db::Zeile& z : db->con.abfrage(sql)) {
                QStringList werte;
                for (const Wert& w : z.werte()) werte.append(db::beschreibung(w));
                zeilen.append(werte.join(u'|'));
            }
            return zeilen;
        };
        const QStringList artikel_vorher = tabelle(s("SELECT * FROM artikel ORDER BY id"));
        const QStringList verlauf_c = tabelle(s("SELECT * FROM verlauf WHERE artikel_id = %1 ORDER BY id").arg(ids[2]));
        const Wert letzte_zeile = db->con.wert(u"SELECT MAX(id) FROM verlauf");
        const QStringList felder_c = tabelle(s("SELECT * FROM feld WHERE artikel_id = %1 ORDER BY id").arg(ids[2]));
        {
            rueckgaengig::Schrittverlauf lauf(*db);
            const auto eintrag = lauf.abruf_merken(s("Abfrage von 3 Artikeln"), ids);
            const QString kennung = lauf.abruf_vormerken(eintrag, 3, false);
            // The previous version kept the notes in memory only.
            if (!beschaedigt) (*eintrag)["abruf"].erase("satzweise");
            laufergebnis(lauf, eintrag, ids[0]);
            laufergebnis(lauf, eintrag, ids[1]);
            if (beschaedigt) {
                db->con.ausfuehren(u"UPDATE abruf_vorher SET daten = x'789c00' WHERE artikel_id = ?", {ids[1]});
                db->con.commit();
            }
            if (beendet) QVERIFY(lauf.abruf_abschliessen(kennung, s("abgeschlossen"), eintrag));
        }
        rueckgaengig::Schrittverlauf neu(*db);
        qint64 gezaehlt = -1;
        QVERIFY(neu.abruf_zuruecknehmen(&gezaehlt).startsWith(s("Abfrage von 3 Artikeln")));
        QCOMPARE(gezaehlt, offen);
        if (offen == 0) {
            QCOMPARE(abzug(), vorher);
            return;
        }
        QCOMPARE(tabelle(s("SELECT * FROM artikel ORDER BY id")), artikel_vorher);
        QCOMPARE(tabelle(s("SELECT * FROM verlauf WHERE artikel_id = %1 ORDER BY id").arg(ids[2])), verlauf_c);
        QCOMPARE(db->con.wert(u"SELECT MAX(id) FROM verlauf"), letzte_zeile);
        QCOMPARE(tabelle(s("SELECT * FROM feld WHERE artikel_id = %1 ORDER BY id").arg(ids[2])), felder_c);
        QCOMPARE(db->con.wert(u"SELECT letzter_wert FROM feld WHERE artikel_id = ? AND name = 'Preis'", {ids[1]}),
                 Wert(s("12.09")));
        QCOMPARE(db->con.wert(u"SELECT letzter_wert FROM feld WHERE artikel_id = ? AND name = 'Preis'", {ids[0]}),
                 Wert(beschaedigt ? s("12,09 €") : s("12.09")));
    }

    // Ten runs in a row over the same sources, each a fresh process (a new history) that reads
    // a different number of them, ends or is killed; every other run is discarded at the next
    // start and gives back exactly the state before it, whatever earlier points left.
    void zehn_laeufe_nacheinander() {
        const QList<qint64> ids = laufquellen();
        for (int lauf = 0; lauf < 10; ++lauf) {
            const QStringList vorher = abzug();
            {
                rueckgaengig::Schrittverlauf verlauf(*db);
                const auto eintrag = verlauf.abruf_merken(s("Abfrage von 3 Artikeln"), ids);
                const QString kennung = verlauf.abruf_vormerken(eintrag, 3, false);
                for (int i = 0; i < (lauf * 7) % 4; ++i) laufergebnis(verlauf, eintrag, ids[(lauf + i) % 3]);
                if (lauf % 3 == 0) {
                    verlauf.abschliessen(eintrag);
                    QVERIFY(verlauf.abruf_abschliessen(kennung, s("abgeschlossen"), eintrag));
                }
            }
            if (lauf % 2 == 1) continue;
            rueckgaengig::Schrittverlauf neu(*db);
            neu.unterbrochene_abrufe_schliessen();
            qint64 offen = -1;
            QVERIFY(neu.abruf_zuruecknehmen(&offen).startsWith(s("Abfrage von 3 Artikeln")));
            QCOMPARE(offen, qint64(0));
            QVERIFY2(abzug() == vorher, qPrintable(s("Lauf %1").arg(lauf)));
        }
    }

    // The notes of an earlier point are never read for a later one: a discard of the later
    // run leaves a source it did not read as the earlier run left it. A note written again
    // for a source replaces the earlier point's.
    void fruehere_notizen_bleiben_aussen_vor() {
        const QList<qint64> ids = laufquellen();
        const auto erster = schritte->abruf_merken(s("Abfrage von 3 Artikeln"), ids);
        schritte->abruf_vormerken(erster, 3, false);
        laufergebnis(*schritte, erster, ids[0]);
        laufergebnis(*schritte, erster, ids[1]);
        schritte->abschliessen(erster);
        schritte->leeren();
        const QStringList nach_erstem = abzug();
        const auto zweiter = schritte->abruf_merken(s("Abfrage von 2 Artikeln"), {ids[0], ids[1]});
        const QString kennung = schritte->abruf_vormerken(zweiter, 2, false);
        laufergebnis(*schritte, zweiter, ids[1]);
        QCOMPARE(db->con.wert(u"SELECT group_concat(artikel_id || ':' || (kennung = ?)) FROM abruf_vorher", {kennung}),
                 Wert(s("%1:0,%2:1").arg(ids[0]).arg(ids[1])));
        rueckgaengig::Schrittverlauf neu(*db);
        qint64 offen = -1;
        QVERIFY(neu.abruf_zuruecknehmen(&offen).startsWith(s("Abfrage von 2 Artikeln")));
        QCOMPARE(offen, qint64(0));
        QCOMPARE(abzug(), nach_erstem);
    }

    // A step over the article rows only that notes the sources whose readings are cleared:
    // undo gives those back whole (every history row, receipt, field value, identity row and
    // the last reading on the row); a second note of the same source keeps the first copy;
    // what was added after the first note goes.
    void zuruecksetzen_vorgemerkt() {
        const qint64 a = anlegen(s("A-1"));
        const qint64 b = anlegen(s("B-2"), s("https://www.shop-b.test/p"));
        db->felder_ersetzen(a, Json::array({{{"name", "Preis"}, {"selektor", ".p"}, {"ist_preis", true}},
                                            {{"name", "Grundpreis"}, {"selektor", ".gp"}, {"ist_preis", false}}}));
        const qint64 pa = db::als_ganz(db->felder(a).front()["id"]).value_or(0);
        db->feldwert_speichern(pa, s("3,00"), 3.0, s("ok"));
        for (int i = 0; i < 3; ++i) verlauf_dazu(a, 1.0 + i);
        db::Datenbank::Lesung lesung;
        lesung.artikel_id = a;
        lesung.preis = 3.0;
        lesung.status = s("ok");
        db->ergebnis_speichern(lesung);
        beleg_dazu(a, QByteArray());
        kennzeichen_dazu(a);
        verlauf_dazu(b, 7.0);
        const QStringList vorher = abzug();

        const auto eintrag = schritte->merken(s("Import"), std::nullopt, true, false, true);
        // Nothing to clear: the step stays the plain one.
        rueckgaengig::zuruecksetzen_vormerken(*db, eintrag, {});
        QVERIFY(!eintrag->contains("abruf"));
        rueckgaengig::zuruecksetzen_vormerken(*db, eintrag, {a, 9999});
        QCOMPARE((*eintrag)["abruf"]["verlauf"][std::to_string(a)].size(), std::size_t(4));
        QCOMPARE((*eintrag)["abruf"]["preisbelege"][std::to_string(a)].size(), std::size_t(1));
        QVERIFY(!(*eintrag)["abruf"]["felder"].contains(std::to_string(b)));
        QVERIFY(!(*eintrag)["abruf"]["felder"].contains("9999"));
        db->feldwert_speichern(pa, s("4,00"), 4.0, s("ok"));
        rueckgaengig::zuruecksetzen_vormerken(*db, eintrag, {a});

        db->artikel_aktualisieren(a, {{s("url"), Wert(s("https://www.shop-a.test/anders"))}});
        db->artikel_daten_zuruecksetzen(a);
        QCOMPARE(db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM verlauf WHERE artikel_id = ?", {a})), qint64(0));
        // Rows that came after the note, on the noted source and on a new one.
        verlauf_dazu(a, 8.0);
        anlegen(s("N-1"), s("https://www.shop-c.test/n"));
        schritte->abschliessen(eintrag);

        QCOMPARE(undo(), s("Import"));
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(abzug(), vorher);
    }

    // A reset point still "laufend" from a process that is gone is closed as interrupted at
    // start; the one a run of this process keeps open stays.
    void unterbrochene_abrufe_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("eigener");
        QTest::addColumn<QString>("danach");
        QTest::newRow("fremder laufender") << s("laufend") << false << s("unterbrochen");
        QTest::newRow("eigener laufender") << s("laufend") << true << s("laufend");
        QTest::newRow("fremder abgeschlossener") << s("abgeschlossen") << false << s("abgeschlossen");
    }
    void unterbrochene_abrufe() {
        QFETCH(QString, status);
        QFETCH(bool, eigener);
        QFETCH(QString, danach);
        if (eigener) {
            schritte->abruf_vormerken(schritte->merken(s("Lauf")), 1, false);
        } else {
            db->con.ausfuehren(u"INSERT INTO abruf_ruecksetzung (id, kennung, gestartet, beendet, status, daten) "
                               u"VALUES (1, 'frueher', '2026-02-28T10:00:00', '', ?, x'00')",
                               {status});
            db->con.commit();
        }
        uhr->vorspulen(5000);
        QCOMPARE(schritte->unterbrochene_abrufe_schliessen(), danach == u"unterbrochen");
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE((*punkt())["status"], Wert(danach));
        QCOMPARE((*punkt())["beendet"], Wert(danach == u"unterbrochen" ? s("2026-03-01T08:00:10") : s("")));
        // A closed own run no longer counts as open.
        if (eigener) {
            QVERIFY(schritte->abruf_abschliessen(db::als_text((*punkt())["kennung"])));
            db->con.ausfuehren(u"UPDATE abruf_ruecksetzung SET status = 'laufend'");
            db->con.commit();
            QVERIFY(schritte->unterbrochene_abrufe_schliessen());
        }
    }

    // While another process holds the data folder's run lock, its point is its run's: not
    // closed as interrupted, and not discarded (refused before anything changes); once the
    // lock is free, it is closed.
    void fremder_laufender_punkt_bleibt() {
        db->con.ausfuehren(u"INSERT INTO abruf_ruecksetzung (id, kennung, gestartet, beendet, status, daten) "
                           u"VALUES (1, 'fremd', '2026-02-28T10:00:00', '', 'laufend', x'00')");
        db->con.commit();
        auto halter = std::make_unique<plattform::Laufsperre>(QFileInfo(db->pfad).absolutePath());
        QVERIFY(halter->nehmen());
        QVERIFY(!schritte->unterbrochene_abrufe_schliessen());
        QCOMPARE((*punkt())["status"], Wert(s("laufend")));
        try {
            schritte->abruf_zuruecknehmen();
            QFAIL("verworfen");
        } catch (const basis::Eingabefehler& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(s("anderen Kelvaro-Fenster")), e.what());
        }
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(anzahl(), qint64(1));
        halter.reset();
        QVERIFY(schritte->unterbrochene_abrufe_schliessen());
        QCOMPARE((*punkt())["status"], Wert(s("unterbrochen")));
    }

    void vormerken_speichert_ruecksetzpunkt_data() {
        QTest::addColumn<bool>("automatisch");
        QTest::newRow("von hand") << false;
        QTest::newRow("automatisch") << true;
    }
    void vormerken_speichert_ruecksetzpunkt() {
        QFETCH(bool, automatisch);
        const rueckgaengig::Eintrag schritt = schritte->merken(s("Preisabfrage – „Milch“ (2 Artikel)"), QList<qint64>{1, 2});
        const QString kennung = schritte->abruf_vormerken(schritt, 2, automatisch);
        const Json& eintrag = *schritt;
        QVERIFY(!db->con.in_transaktion());

        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(kennung).hasMatch(), qPrintable(kennung));
        QCOMPARE(eintrag["abruf_kennung"], Json(kennung.toStdString()));

        const auto z = punkt();
        QVERIFY(z);
        QCOMPARE((*z)["id"], Wert(qint64(1)));
        QCOMPARE((*z)["kennung"], Wert(kennung));
        QCOMPARE((*z)["gestartet"], Wert(s("2026-03-01T08:00:05")));
        QCOMPARE((*z)["beendet"], Wert(s("")));
        QCOMPARE((*z)["status"], Wert(s("laufend")));
        QCOMPARE((*z)["beschreibung"], Wert(s("Preisabfrage – „Milch“ (2 Artikel)")));
        QCOMPARE((*z)["artikel_anzahl"], Wert(qint64(2)));
        QCOMPARE((*z)["automatisch"], Wert(qint64(automatisch ? 1 : 0)));

        // A plain zlib stream of the entry as compact UTF-8 JSON, identifier included.
        const QByteArray daten = db::als_blob((*z)["daten"]);
        QVERIFY(db::ist_blob((*z)["daten"]));
        QCOMPARE(quint8(daten.at(0)), quint8(0x78));
        // The stored form always carries the three id arrays.
        const Json gespeichert = rueckgaengig::Schrittverlauf::_eintrag_fuer_speicher(eintrag);
        QCOMPARE(gespeichert["nachher_neu"], Json::array());
        QCOMPARE(gespeichert["vorher_ids"], Json::array({1, 2}));
        const QByteArray json = basis::json_text(gespeichert, basis::JsonStil::kompakt).c_str();
        QVERIFY(json.contains("\xe2\x80\x9e"));  // the quote mark stays UTF-8, not \u escaped
        QVERIFY(!json.contains(", "));
        QCOMPARE(entpacken(daten), json);
        // qUncompress reads the same stream behind its big-endian length prefix.
        QByteArray mit_laenge(4, '\0');
        const quint32 n = quint32(json.size());
        for (int i = 0; i < 4; ++i) mit_laenge[i] = char((n >> (24 - 8 * i)) & 0xff);
        QCOMPARE(qUncompress(mit_laenge + daten), json);
        QCOMPARE(basis::json_lesen(entpacken(daten).toStdString()), gespeichert);
    }

    // The reset point's packed step is the step's stored text, whatever the step holds (a run's
    // step is written in pieces), and the step itself is left as it was, its identifier added.
    void vormerkung_wie_gespeichert_data() {
        QTest::addColumn<Json>("eintrag");
        Json zeilen = Json::array();
        for (int i = 0; i < 15000; ++i)
            zeilen.push_back(Json{{"id", 15000 - i}, {"bezeichnung", "Größe \"" + std::to_string(i) + "\"\n\t\\ – €"},
                                  {"preis", i % 3 ? Json(1.0 / (i + 1)) : Json()}, {"tief", {{"a", {{"b", {1, {2, {{"c", true}}}}}}}}}});
        Json gross = Json{{"beschreibung", "Preisabfrage"}, {"artikel", zeilen}, {"vorher_ids", {5, 3, 3, 9}}, {"leer", Json::object()}};
        QTest::newRow("gross, ungeordnet, ohne nachher_neu") << gross;
        QTest::newRow("geordnet, mit allen listen")
            << Json{{"vorher_ids", {1, 2}}, {"artikel", Json::array()}, {"bestand_vorher", {4}}, {"nachher_neu", {7, 8}}, {"x", {{"y", Json::array()}}}};
        QTest::newRow("fremdes in den listen") << Json{{"nachher_neu", {"a", 3, 2.5, 1}}, {"vorher_ids", "keine"}, {"z", nullptr}};
        QTest::newRow("nur text") << Json{{"beschreibung", "ä"}};
    }
    void vormerkung_wie_gespeichert() {
        QFETCH(Json, eintrag);
        const auto e = std::make_shared<Json>(eintrag);
        const auto v = rueckgaengig::Schrittverlauf::abruf_vormerkung(e);
        Json erwartet_eintrag = eintrag;
        erwartet_eintrag["abruf_kennung"] = v.kennung.toStdString();
        QCOMPARE(QString::fromStdString(e->dump()), QString::fromStdString(erwartet_eintrag.dump()));
        const QByteArray json = basis::json_text(rueckgaengig::Schrittverlauf::_eintrag_fuer_speicher(erwartet_eintrag),
                                                 basis::JsonStil::kompakt).c_str();
        QByteArray mit_laenge(4, '\0');
        const quint32 n = quint32(json.size());
        for (int i = 0; i < 4; ++i) mit_laenge[i] = char((n >> (24 - 8 * i)) & 0xff);
        QCOMPARE(quint8(v.daten.at(0)), quint8(0x78));
        const QByteArray zurueck = qUncompress(mit_laenge + v.daten);
        QCOMPARE(zurueck.size(), json.size());
        QVERIFY(zurueck == json);
    }

    void vormerken_ersetzt_frueheren_punkt() {
        const auto erster = schritte->merken(s("Erster Lauf"));
        const QString alt = schritte->abruf_vormerken(erster, 5, false);
        uhr->vorspulen(2000);
        const auto zweiter = schritte->merken(s("Zweiter Lauf"));
        const QString neu = schritte->abruf_vormerken(zweiter, 7, true);
        QVERIFY(alt != neu);
        QCOMPARE(anzahl(), qint64(1));
        QCOMPARE((*punkt())["kennung"], Wert(neu));
        QCOMPARE((*punkt())["beschreibung"], Wert(s("Zweiter Lauf")));
        QCOMPARE((*punkt())["gestartet"], Wert(s("2026-03-01T08:00:07")));
        // The earlier run's identifier no longer names the reset point.
        QVERIFY(!schritte->abruf_abschliessen(alt, s("abgeschlossen")));
        QCOMPARE((*punkt())["status"], Wert(s("laufend")));
    }

    void kennungen_sind_neu() {
        QSet<QString> gesehen;
        for (int i = 0; i < 200; ++i) {
            gesehen.insert(schritte->abruf_vormerken(std::make_shared<Json>(Json::object()), 0, false));
        }
        QCOMPARE(gesehen.size(), qsizetype(200));
    }

    void abschliessen_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("gespeichert");
        QTest::newRow("ohne status") << QString() << s("abgeschlossen");
        QTest::newRow("leerer status") << s("") << s("abgeschlossen");
        QTest::newRow("abgebrochen") << s("abgebrochen") << s("abgebrochen");
    }
    void abschliessen() {
        QFETCH(QString, status);
        QFETCH(QString, gespeichert);
        const auto e = schritte->merken(s("Lauf"));
        const QString kennung = schritte->abruf_vormerken(e, 1, false);
        uhr->vorspulen(65'000);
        QVERIFY(schritte->abruf_abschliessen(kennung, status));
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE((*punkt())["status"], Wert(gespeichert));
        QCOMPARE((*punkt())["beendet"], Wert(s("2026-03-01T08:01:10")));
        QCOMPARE((*punkt())["gestartet"], Wert(s("2026-03-01T08:00:05")));
    }

    void abschliessen_ohne_passenden_punkt() {
        // No reset point at all.
        QVERIFY(!schritte->abruf_abschliessen(s("0123456789abcdef0123456789abcdef"), QString()));
        const auto e = schritte->merken(s("Lauf"));
        const QString kennung = schritte->abruf_vormerken(e, 1, false);
        QVERIFY(!schritte->abruf_abschliessen(QString(), s("abgeschlossen")));
        QVERIFY(!schritte->abruf_abschliessen(kennung.toUpper(), s("abgeschlossen")));
        QVERIFY(!schritte->abruf_abschliessen(s("0123456789abcdef0123456789abcdef"), s("abgeschlossen")));
        QCOMPARE((*punkt())["status"], Wert(s("laufend")));
        QCOMPARE((*punkt())["beendet"], Wert(s("")));
    }

    // A storing error reaches the caller and leaves the earlier reset point as it was.
    void vormerken_fehler_erreicht_aufrufer() {
        const auto e = schritte->merken(s("Lauf"));
        const QString kennung = schritte->abruf_vormerken(e, 1, false);
        db->con.ausfuehren(u"CREATE TRIGGER sperre BEFORE INSERT ON abruf_ruecksetzung BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
        db->con.commit();
        const auto f = schritte->merken(s("Neu"));
        QVERIFY_THROWS_EXCEPTION(db::SqlFehler, schritte->abruf_vormerken(f, 1, false));
        db->con.rollback();
        QCOMPARE((*punkt())["kennung"], Wert(kennung));
    }

    // The header alone, exactly its seven fields; none without a reset point.
    void abruf_info() {
        QVERIFY(!schritte->abruf_info());
        const QString kennung = schritte->abruf_vormerken(schritte->merken(s("Abfrage von 3 Artikeln")), 3, true);
        const auto info = schritte->abruf_info();
        QVERIFY(info);
        QCOMPARE(info->spalten(), (QStringList{s("kennung"), s("gestartet"), s("beendet"), s("status"), s("beschreibung"),
                                               s("artikel_anzahl"), s("automatisch")}));
        QCOMPARE((*info)["kennung"], Wert(kennung));
        QCOMPARE((*info)["status"], Wert(s("laufend")));
        QCOMPARE((*info)["beschreibung"], Wert(s("Abfrage von 3 Artikeln")));
        QCOMPARE((*info)["artikel_anzahl"], Wert(qint64(3)));
        QCOMPARE((*info)["automatisch"], Wert(qint64(1)));
    }

    // After a restart (a new, empty history) the data come back as before the run, and the
    // reset point is gone; without one nothing happens.
    void abruf_zuruecknehmen_nach_neustart() {
        QCOMPARE(schritte->abruf_zuruecknehmen(), QString());
        QVERIFY(!schritte->moeglich());
        const qint64 a = anlegen(s("A-1"));
        verlauf_dazu(a, 2.0);
        const QStringList vorher = abzug();
        const auto eintrag = schritte->abruf_merken(s("Abfrage von 1 Artikeln"), QList<qint64>{a});
        const QString kennung = schritte->abruf_vormerken(eintrag, 1, false);
        schritte->vor_ergebnis(eintrag, a, 200);
        db::Datenbank::Lesung lesung;
        lesung.artikel_id = a;
        lesung.preis = 2.5;
        lesung.status = s("ok");
        db->ergebnis_speichern(lesung);
        db->artikel_aktualisieren(a, {{s("bezeichnung"), s("Geändert")}});
        QVERIFY(schritte->abruf_abschliessen(kennung, s("abgeschlossen"), eintrag));
        QVERIFY(abzug() != vorher);

        rueckgaengig::Schrittverlauf neu(*db);
        QCOMPARE(neu.abruf_zuruecknehmen(), s("Abfrage von 1 Artikel"));
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(abzug(), vorher);
        QVERIFY(!neu.abruf_info());
        QVERIFY(!neu.moeglich());
    }

    // The run's own step still held is dropped, later steps keep their order.
    void abruf_zuruecknehmen_ersetzt_eigenen_schritt() {
        const qint64 a = anlegen(s("A-1"));
        const auto frueher = schritte->merken(s("Vorher"), QList<qint64>{a});
        schritte->abschliessen(frueher);
        const auto lauf = schritte->abruf_merken(s("Abfrage von 1 Artikeln"), QList<qint64>{a});
        schritte->abruf_vormerken(lauf, 1, false);
        schritte->abschliessen(lauf);
        const auto spaeter = schritte->merken(s("Danach"), QList<qint64>{a});
        schritte->abschliessen(spaeter);
        QCOMPARE(schritte->stapel.size(), size_t(3));
        QCOMPARE(schritte->abruf_zuruecknehmen(), s("Abfrage von 1 Artikel"));
        QCOMPARE(schritte->stapel, (std::vector<rueckgaengig::Eintrag>{frueher, spaeter}));
        QVERIFY(!schritte->abruf_info());
    }

    // A description is stored German and shown in the interface language: the forms the
    // commands write are translated with what they name kept and their count in the display
    // form; German and unknown texts stay as stored.
    void beschreibung_gezeigt_data() {
        using namespace rueckgaengig;
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QString>("gezeigt");
        QTest::newRow("de import") << s("de") << beschreibung(IMPORT_AUS_DATEI) << s("Import aus Datei");
        QTest::newRow("en import") << s("en") << beschreibung(IMPORT_AUS_DATEI) << s("Import from file");
        QTest::newRow("en paket") << s("en") << beschreibung(PAKET_EINGELESEN) << s("Article package imported");
        QTest::newRow("en markierungen") << s("en") << beschreibung(MARKIERUNGEN_ZURUECKGESETZT) << s("Change marks reset");
        QTest::newRow("en vorlagen") << s("en") << beschreibung(HAENDLER_VORLAGEN) << s("Changes to retailer templates");
        QTest::newRow("de angelegt") << s("de") << beschreibung(ARTIKEL_ANGELEGT, {{u"nummer", s("A-7")}})
                                     << s("Artikel A-7 angelegt");
        QTest::newRow("en angelegt") << s("en") << beschreibung(ARTIKEL_ANGELEGT, {{u"nummer", s("A-7")}})
                                     << s("Article A-7 created");
        // What the user named stays as it is, braces and line breaks included.
        QTest::newRow("en nummer mit klammern") << s("en") << beschreibung(ARTIKEL_ANGELEGT, {{u"nummer", s("{n}\nX")}})
                                                << s("Article {n}\nX created");
        QTest::newRow("en nummer mit umbruch") << s("en") << beschreibung(WEITERE_QUELLE, {{u"nummer", s("A\nB")}})
                                               << s("Further source for A\nB");
        QTest::newRow("en treffer") << s("en") << beschreibung(TREFFER_UEBERNOMMEN, {{u"nummer", s("A1")}})
                                    << s("Hit for A1 adopted");
        QTest::newRow("en stammdaten") << s("en") << beschreibung(STAMMDATEN_GEAENDERT, {{u"nummer", s("A1")}})
                                       << s("Master data of A1 changed");
        QTest::newRow("en vorlage") << s("en") << beschreibung(VORLAGE_UEBERTRAGEN, {{u"domain", s("shop-a.test")}})
                                    << s("Template of shop-a.test applied");
        QTest::newRow("en quelle aktualisiert") << s("en") << beschreibung(QUELLE_AKTUALISIERT, {{u"nummer", s("N1")}})
                                                << s("Source N1 updated");
        QTest::newRow("en quelle geaendert") << s("en") << s("Quelle N1 geändert") << s("Source N1 changed");
        QTest::newRow("en quelle geloescht") << s("en") << beschreibung(QUELLE_GELOESCHT, {{u"haendler", s("shop-b.test")}})
                                             << s("Source at shop-b.test deleted");
        QTest::newRow("en artikel geloescht eins") << s("en") << beschreibung(ARTIKEL_GELOESCHT, 1) << s("1 article deleted");
        QTest::newRow("en artikel geloescht viele") << s("en") << beschreibung(ARTIKEL_GELOESCHT, 1234)
                                                    << s("1,234 articles deleted");
        QTest::newRow("de artikel geloescht viele") << s("de") << beschreibung(ARTIKEL_GELOESCHT, 1234)
                                                    << s("1.234 Artikel gelöscht");
        QTest::newRow("en quellen geloescht") << s("en") << beschreibung(QUELLEN_GELOESCHT, 3) << s("3 sources deleted");
        // The stored forms of a price run: they stay readable from reset points of earlier starts.
        QTest::newRow("gespeicherte abfrage") << s("de") << beschreibung(ABFRAGE, 2) << s("Abfrage von 2 Artikeln");
        QTest::newRow("gespeicherte abfrage eins") << s("de") << beschreibung(ABFRAGE, 1) << s("Abfrage von 1 Artikel");
        QTest::newRow("en abfrage") << s("en") << s("Abfrage von 2 Artikeln") << s("Price check of 2 articles");
        QTest::newRow("en abfrage eins") << s("en") << s("Abfrage von 1 Artikel") << s("Price check of 1 article");
        QTest::newRow("en abfrage eins als mehrzahl") << s("en") << s("Abfrage von 1 Artikeln") << s("Price check of 1 article");
        QTest::newRow("en preisangaben") << s("en") << beschreibung(PREISANGABEN_GEAENDERT, 4)
                                         << s("Price details of 4 articles changed");
        QTest::newRow("de profil") << s("de") << beschreibung(PROFIL_GESETZT, 3, {{u"name", s("Lager")}})
                                   << s("Profil „Lager“ für 3 Artikel gesetzt");
        QTest::newRow("en profil") << s("en") << beschreibung(PROFIL_GESETZT, 3, {{u"name", s("Lager")}})
                                   << s("Profile “Lager” set for 3 articles");
        QTest::newRow("en fremd") << s("en") << s("Schritt 16") << s("Schritt 16");
        QTest::newRow("en frueher englisch gespeichert") << s("en") << s("Changes to retailer templates")
                                                         << s("Changes to retailer templates");
        QTest::newRow("en zahl ohne ziffern") << s("en") << s("Abfrage von x Artikeln") << s("Abfrage von x Artikeln");
        QTest::newRow("en leer") << s("en") << QString() << QString();
    }
    void beschreibung_gezeigt() {
        QFETCH(QString, sprache);
        QFETCH(QString, gespeichert);
        QFETCH(QString, gezeigt);
        const testbib::Sprache gewaehlt(sprache);
        QCOMPARE(rueckgaengig::beschreibung_gezeigt(gespeichert), gezeigt);
        QVERIFY2(sprache::fehlende().isEmpty(), qPrintable(sprache::fehlende().join(u'|')));
    }

    // The history keeps the stored German description and gives it out as the interface shows
    // it: the undo button's tool tip, the question and the status line; a price run's reset
    // point stores it German too.
    void beschreibung_im_verlauf_englisch() {
        const testbib::Sprache englisch(s("en"));
        const qint64 a = anlegen(s("A-1"));
        const auto schritt = schritte->merken(rueckgaengig::beschreibung(rueckgaengig::IMPORT_AUS_DATEI));
        schritte->abschliessen(schritt);
        QCOMPARE(schritte->naechste_beschreibung(), s("Import from file"));
        QCOMPARE(basis::json_feld_text(*schritt, "beschreibung"), s("Import aus Datei"));
        QCOMPARE(undo(), s("Import from file"));

        const auto lauf = schritte->abruf_merken(rueckgaengig::beschreibung(rueckgaengig::ABFRAGE, 1), QList<qint64>{a});
        const QString kennung = schritte->abruf_vormerken(lauf, 1, false);
        QVERIFY(schritte->abruf_abschliessen(kennung, s("abgeschlossen"), lauf));
        QCOMPARE((*schritte->abruf_info())["beschreibung"], Wert(s("Abfrage von 1 Artikel")));
        QCOMPARE(schritte->abruf_zuruecknehmen(), s("Price check of 1 article"));
    }

    // Damaged data fail before the history or the database change, the point stays.
    void abruf_zuruecknehmen_beschaedigt_data() {
        QTest::addColumn<QByteArray>("daten");
        const auto packen = [](const QByteArray& text) { return qCompress(text, 6).mid(4); };
        QTest::newRow("kein zlib") << QByteArray("kaputt");
        QTest::newRow("leer") << QByteArray();
        QTest::newRow("kein UTF-8") << packen("{\"beschreibung\":\"\xff\"}");
        QTest::newRow("kein JSON") << packen("{\"beschreibung\":");
        QTest::newRow("Liste") << packen("[1]");
        QTest::newRow("Schlüssel keine Zahl") << packen(R"({"beschreibung":"x","artikel":{"abc":{}}})");
        QTest::newRow("Kennung keine Zahl") << packen(R"({"beschreibung":"x","vorher_ids":[1,"zwei"]})");
        QTest::newRow("Abruf-Schlüssel keine Zahl") << packen(R"({"beschreibung":"x","abruf":{"felder":{"x1":[]}}})");
    }
    void abruf_zuruecknehmen_beschaedigt() {
        QFETCH(QByteArray, daten);
        const qint64 a = anlegen(s("A-1"));
        const auto schritt = schritte->merken(s("Bearbeitung"), QList<qint64>{a});
        schritte->abschliessen(schritt);
        db->con.ausfuehren(u"INSERT INTO abruf_ruecksetzung (id, kennung, gestartet, daten) VALUES (1, 'k', 'x', ?)", {daten});
        db->con.commit();
        const QStringList vorher = abzug();
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, schritte->abruf_zuruecknehmen());
        QCOMPARE(schritte->stapel, std::vector<rueckgaengig::Eintrag>{schritt});
        QCOMPARE(abzug(), vorher);
        QVERIFY(schritte->abruf_info());
    }

    // Reading the stored form back: ids as ascending integers, map keys in decimal, a time that
    // does not parse becomes now; the entry passed in stays as it was.
    void eintrag_aus_speicher() {
        const Json gespeichert = Json::parse(
            R"({"zeit":"gestern","beschreibung":"Ä","vorher_ids":[3,"1",2.0],"artikel":{"007":{"id":7},"8":{"id":8}},)"
            R"("abruf":{"marken":{"felder":4},"felder":{"09":[]}}})");
        const Json kopie = gespeichert;
        const Json e = rueckgaengig::Schrittverlauf::_eintrag_aus_speicher(gespeichert);
        QCOMPARE(gespeichert, kopie);
        QCOMPARE(e["zeit"], Json("2026-03-01T08:00:05"));
        QCOMPARE(e["vorher_ids"], Json::array({1, 2, 3}));
        QCOMPARE(e["bestand_vorher"], Json::array());
        QCOMPARE(e["nachher_neu"], Json::array());
        QCOMPARE(basis::json_text(e["artikel"], basis::JsonStil::kompakt), std::string(R"({"7":{"id":7},"8":{"id":8}})"));
        QCOMPARE(e["felder"], Json::object());
        QCOMPARE(e["abruf"]["felder"], Json::parse(R"({"9":[]})"));
        QCOMPARE(e["abruf"]["marken"], Json::parse(R"({"felder":4})"));
        QCOMPARE(e["beschreibung"], Json("Ä"));
        const Json zeit = rueckgaengig::Schrittverlauf::_eintrag_aus_speicher(Json::parse(R"({"zeit":"2025-05-06T07:08:09"})"));
        QCOMPARE(zeit["zeit"], Json("2025-05-06T07:08:09"));
    }
};

QTEST_GUILESS_MAIN(TestSchrittverlauf)
#include "test_schrittverlauf.moc"
