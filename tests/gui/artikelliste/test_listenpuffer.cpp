// The article list's kept reads: sources, fields and groups are read again exactly when a
// write could have changed them, and kept across everything else.
#include "artikelliste/listenpuffer.h"
#include "basis/fehler.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "db/gruppen.h"
#include "db/verbindung.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QtTest>

#include <atomic>

using artikelliste::Listenpuffer;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

QString verfuegbarkeit(const std::vector<db::Zeile>& felder) {
    for (const db::Zeile& feld : felder)
        if (db::als_text(feld[u"name"]) == u"Verfügbarkeit") return db::als_text(feld[u"letzter_wert"]);
    return QStringLiteral("<fehlt>");
}

QString wert_text(const db::Wert& wert) { return QString::number(int(db::typ(wert))) + u':' + db::als_text(wert); }

// Every value of every row, in order.
QStringList zeilen_text(const std::vector<db::Zeile>& zeilen) {
    QStringList texte;
    for (const db::Zeile& zeile : zeilen) {
        QStringList werte;
        for (const db::Wert& wert : zeile.werte()) werte << wert_text(wert);
        texte << werte.join(u'|');
    }
    return texte;
}

QStringList felder_text(const artikelliste::Felderkarte& karte) {
    QStringList texte;
    for (const auto& [id, felder] : karte) texte << QString::number(id) + u'=' + zeilen_text(felder).join(u';');
    texte.sort();
    return texte;
}

QString zahl_text(const std::optional<double>& zahl) { return zahl ? QString::number(*zahl) : QStringLiteral("-"); }

// What the list shows of each group, in order.
QStringList gruppen_text(const std::vector<db::Gruppe>& gruppen) {
    QStringList texte;
    for (const db::Gruppe& g : gruppen) {
        QStringList ids;
        for (const qint64 id : g.ids) ids << QString::number(id);
        QStringList staffeln;
        for (const db::Stufe& stufe : g.beste_staffeln) staffeln << stufe.menge + u'=' + QString::number(stufe.preis);
        texte << QStringList{g.eigene_nummer, g.bezeichnung, ids.join(u','), zahl_text(g.bester_preis), g.bester_shop,
                             zahl_text(g.hoechster_preis), QString::number(g.mit_preis),
                             QString::number(g.mit_letztem_preis), g.verfuegbarkeit, g.shopnummer,
                             staffeln.join(u','), zeilen_text(g.quellen).join(u';')}
                     .join(u'|');
    }
    return texte;
}

}  // namespace

class TestListenpuffer : public QObject {
    Q_OBJECT

    static qint64 quelle(db::Datenbank& datenbank, const char* nummer, double preis) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s(nummer);
        neu.url = s("https://www.beispiel.de/") + s(nummer);
        const qint64 id = datenbank.artikel_anlegen(neu);
        datenbank.con.ausfuehren(u"UPDATE artikel SET letzter_preis = ?, letzter_status = 'ok' WHERE id = ?",
                                 {preis, id});
        datenbank.con.commit();
        return id;
    }

private slots:
    // What happens between two reads, and which of the three reads are made anew.
    void neu_gelesen_data() {
        QTest::addColumn<QString>("was");
        QTest::addColumn<bool>("quellen_neu");
        QTest::addColumn<bool>("felder_neu");
        QTest::newRow("nichts") << s("nichts") << false << false;
        QTest::newRow("Einstellung gespeichert") << s("einstellung") << false << false;
        QTest::newRow("Preis einer Quelle") << s("preis") << true << true;
        QTest::newRow("Feldwert") << s("feld") << true << true;
        QTest::newRow("Verlauf") << s("verlauf") << true << true;
        QTest::newRow("Quelle gelöscht") << s("loeschen") << true << true;
        QTest::newRow("andere Verbindung") << s("fremd") << true << true;
    }

    void neu_gelesen() {
        QFETCH(QString, was);
        QFETCH(bool, quellen_neu);
        QFETCH(bool, felder_neu);
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        const qint64 erste = quelle(datenbank, "A-1", 10.0);
        quelle(datenbank, "A-1", 12.0);
        quelle(datenbank, "B-2", 7.0);
        Listenpuffer puffer(datenbank);
        const auto quellen = puffer.quellen();
        const auto felder = puffer.felder();
        const auto gruppen = puffer.gruppen(*quellen);
        QCOMPARE(quellen->size(), std::size_t(3));
        QCOMPARE(gruppen->size(), std::size_t(2));

        if (was == u"einstellung") {
            datenbank.einstellung_setzen(s("ansicht"), "gruppe");
        } else if (was == u"preis") {
            datenbank.con.ausfuehren(u"UPDATE artikel SET letzter_preis = 5 WHERE id = ?", {erste});
            datenbank.con.commit();
        } else if (was == u"feld") {
            datenbank.con.ausfuehren(u"UPDATE feld SET letzter_wert = '9,99 €' WHERE artikel_id = ?", {erste});
            datenbank.con.commit();
        } else if (was == u"verlauf") {
            datenbank.con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis) VALUES (?, '2026-01-01T10:00:00', 5)",
                                     {erste});
            datenbank.con.commit();
        } else if (was == u"loeschen") {
            datenbank.artikel_loeschen(erste);
        } else if (was == u"fremd") {
            db::Verbindung andere(datenbank.pfad);
            andere.ausfuehren(u"UPDATE artikel SET bezeichnung = 'anders' WHERE id = ?", {erste});
            andere.commit();
        }

        const auto danach = puffer.quellen();
        QCOMPARE(danach != quellen, quellen_neu);
        QCOMPARE(puffer.felder() != felder, felder_neu);
        QCOMPARE(puffer.gruppen(*danach) != gruppen, quellen_neu);
        if (was == u"preis") {
            // The new read shows the change: the group's best price is the new one.
            const auto neu = puffer.gruppen(*danach);
            QCOMPARE(neu->front().bester_preis, std::optional<double>(5.0));
        }
        if (was == u"loeschen") QCOMPARE(danach->size(), std::size_t(2));
    }

    // Sources and fields read anew together see the same state: the fields read at the same
    // time on another connection would miss what this connection has not committed yet.
    void ungesicherte_aenderung_gelesen() {
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        const qint64 id = quelle(datenbank, "A-1", 10.0);
        datenbank.con.ausfuehren(u"INSERT INTO feld (artikel_id, name, letzter_wert) VALUES (?, 'Verfügbarkeit', 'lieferbar')",
                                 {id});
        datenbank.con.ausfuehren(u"UPDATE artikel SET bezeichnung = 'offen' WHERE id = ?", {id});
        QVERIFY(datenbank.con.in_transaktion());
        Listenpuffer puffer(datenbank);
        QCOMPARE(db::als_text(puffer.quellen()->front()[u"bezeichnung"]), s("offen"));
        const auto felder = puffer.felder();
        QVERIFY(felder->count(id));
        QCOMPARE(verfuegbarkeit(felder->at(id)), s("lieferbar"));
        QCOMPARE(puffer.gruppen(*puffer.quellen())->front().verfuegbarkeit, s("lieferbar"));
        datenbank.con.commit();
        // Committed, the same state once more: the fields read beside the sources show it.
        datenbank.con.ausfuehren(u"UPDATE feld SET letzter_wert = 'ausverkauft' WHERE artikel_id = ?", {id});
        datenbank.con.commit();
        QCOMPARE(verfuegbarkeit(puffer.felder()->at(id)), s("ausverkauft"));
        QCOMPARE(puffer.quellen()->size(), std::size_t(1));
    }

    // After a write, the kept reads brought up to date equal what a fresh read gives, whether
    // only the written rows were read again or everything.
    void wie_frisch_gelesen_data() {
        QTest::addColumn<QString>("was");
        // Only the rows written are read again; the others are the rows read before.
        QTest::addColumn<bool>("nachgelesen");
        QTest::newRow("Preis") << s("preis") << true;
        QTest::newRow("Preis zweimal") << s("preis_zweimal") << true;
        QTest::newRow("Feldwert") << s("feldwert") << true;
        QTest::newRow("Feld neu") << s("feld_neu") << true;
        QTest::newRow("Feld gelöscht") << s("feld_weg") << true;
        QTest::newRow("Feld an andere Quelle") << s("feld_umgehaengt") << true;
        QTest::newRow("Staffeln im Verlauf") << s("verlauf") << true;
        QTest::newRow("Nummer geändert") << s("nummer") << false;
        QTest::newRow("Quelle neu") << s("quelle_neu") << false;
        QTest::newRow("Quelle gelöscht") << s("loeschen") << false;
        QTest::newRow("nicht gesichert") << s("offen") << true;
        QTest::newRow("zurückgerollt") << s("zurueck") << false;
    }
    void wie_frisch_gelesen() {
        QFETCH(QString, was);
        QFETCH(bool, nachgelesen);
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        const qint64 erste = quelle(datenbank, "A-1", 10.0);
        const qint64 zweite = quelle(datenbank, "A-1", 12.0);
        const qint64 dritte = quelle(datenbank, "B-2", 7.0);
        // A strict tier source completes its tiers from its history.
        datenbank.con.ausfuehren(u"UPDATE artikel SET url = 'https://www.metro.de/x', vorlage_name = 'Staffel' WHERE id = ?",
                                 {dritte});
        for (const qint64 id : {erste, zweite, dritte})
            datenbank.con.ausfuehren(u"INSERT INTO feld (artikel_id, name, letzter_wert) VALUES (?, 'Verfügbarkeit', 'lieferbar')",
                                     {id});
        datenbank.con.commit();
        Listenpuffer puffer(datenbank);
        const auto vorher = puffer.quellen();
        puffer.gruppen(*vorher);

        const auto feld_von = [&](qint64 id) {
            return db::als_ganz(datenbank.con.wert(u"SELECT MIN(id) FROM feld WHERE artikel_id = ?", {id})).value_or(0);
        };
        const auto ausfuehren = [&](QStringView sql, const std::vector<db::Wert>& werte) {
            datenbank.con.ausfuehren(sql, werte);
        };
        if (was == u"preis") {
            ausfuehren(u"UPDATE artikel SET letzter_preis = 5 WHERE id = ?", {zweite});
        } else if (was == u"preis_zweimal") {
            ausfuehren(u"UPDATE artikel SET letzter_preis = 5 WHERE id = ?", {zweite});
            datenbank.con.commit();
            // Read once between the two writes, the groups not.
            puffer.quellen();
            ausfuehren(u"UPDATE artikel SET letzter_preis = 4, bezeichnung = 'Neu' WHERE id = ?", {dritte});
        } else if (was == u"feldwert") {
            ausfuehren(u"UPDATE feld SET letzter_wert = 'ausverkauft' WHERE id = ?", {feld_von(erste)});
        } else if (was == u"feld_neu") {
            ausfuehren(u"INSERT INTO feld (artikel_id, name, letzter_wert) VALUES (?, 'Artikelnummer des Händlers', 'H-9')",
                       {dritte});
        } else if (was == u"feld_weg") {
            ausfuehren(u"DELETE FROM feld WHERE id = ?", {feld_von(erste)});
        } else if (was == u"feld_umgehaengt") {
            ausfuehren(u"UPDATE feld SET artikel_id = ?, letzter_wert = 'bald' WHERE id = ?", {dritte, feld_von(erste)});
        } else if (was == u"verlauf") {
            ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, werte_json) VALUES (?, '2026-01-01T10:00:00', 7, "
                       u"'{\"Staffelpreis\": \"6,50 €|6,00 €\", \"Staffelmenge\": \"1-9|ab 10\"}')",
                       {dritte});
        } else if (was == u"nummer") {
            ausfuehren(u"UPDATE artikel SET eigene_nummer = 'B-2' WHERE id = ?", {erste});
        } else if (was == u"quelle_neu") {
            quelle(datenbank, "A-0", 3.0);
        } else if (was == u"loeschen") {
            datenbank.artikel_loeschen(zweite);
        } else if (was == u"offen") {
            ausfuehren(u"UPDATE artikel SET letzter_preis = 6 WHERE id = ?", {erste});
            QVERIFY(datenbank.con.in_transaktion());
        } else if (was == u"zurueck") {
            ausfuehren(u"UPDATE artikel SET letzter_preis = 6 WHERE id = ?", {erste});
            puffer.quellen();
            datenbank.con.rollback();
        }
        if (was != u"offen") datenbank.con.commit();

        const auto quellen = puffer.quellen();
        const auto gruppen = puffer.gruppen(*quellen);
        Listenpuffer frisch(datenbank);
        const auto frische_quellen = frisch.quellen();
        QCOMPARE(zeilen_text(*quellen), zeilen_text(*frische_quellen));
        QCOMPARE(felder_text(*puffer.felder()), felder_text(*frisch.felder()));
        QCOMPARE(gruppen_text(*gruppen), gruppen_text(*frisch.gruppen(*frische_quellen)));
        if (was == u"verlauf") QCOMPARE(gruppen->back().beste_staffeln.size(), std::size_t(2));
        const bool behalten = std::any_of(quellen->begin(), quellen->end(), [&](const db::Zeile& z) {
            return std::any_of(vorher->begin(), vorher->end(), [&](const db::Zeile& v) { return &v.werte() == &z.werte(); });
        });
        QCOMPARE(behalten, nachgelesen);
    }

    // What another part of the window works out of every source: on the worker beside a read
    // there, once per read, over the rows the buffer then hands out; kept while they are.
    void auswertung_beim_lesen_data() {
        QTest::addColumn<QString>("schreiben");
        QTest::addColumn<int>("rechnungen");
        QTest::addColumn<bool>("daneben");
        QTest::addColumn<int>("quellen");
        QTest::newRow("nichts") << s("") << 0 << false << 2;
        QTest::newRow("andere Verbindung") << s("fremd") << 1 << true << 3;
        QTest::newRow("andere Verbindung anderswo") << s("fremd_einstellung") << 0 << false << 2;
        QTest::newRow("eigene Verbindung") << s("eigen") << 1 << false << 3;
    }
    void auswertung_beim_lesen() {
        QFETCH(QString, schreiben);
        QFETCH(int, rechnungen);
        QFETCH(bool, daneben);
        QFETCH(int, quellen);
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        quelle(datenbank, "A-1", 10.0);
        quelle(datenbank, "B-2", 12.0);
        Listenpuffer puffer(datenbank);
        std::atomic<int> gerechnet = 0;
        std::atomic<bool> auf_arbeiter = false;
        QThread* fenster = QThread::currentThread();
        const std::size_t nummer = puffer.auswertung_anmelden([&](const std::vector<db::Zeile>& q, const auto&) {
            ++gerechnet;
            if (QThread::currentThread() != fenster) auf_arbeiter = true;
            return std::shared_ptr<const void>(std::make_shared<const std::size_t>(q.size()));
        });
        const auto erste = puffer.auswertung(nummer);
        QCOMPARE(gerechnet.load(), 1);
        QCOMPARE(puffer.auswertung(nummer), erste);
        if (schreiben == u"eigen") {
            quelle(datenbank, "C-3", 3.0);
        } else if (!schreiben.isEmpty()) {
            db::Verbindung andere(datenbank.pfad);
            andere.ausfuehren(schreiben == u"fremd"
                                  ? u"INSERT INTO artikel (eigene_nummer, url) VALUES ('C-3', 'https://anderswo.test/c')"
                                  : u"INSERT OR REPLACE INTO einstellungen (schluessel, wert) VALUES ('x', 'y')");
            andere.commit();
        }
        bool fertig = false;
        puffer.vorab_lesen([&](bool) { fertig = true; });
        QVERIFY(QTest::qWaitFor([&] { return fertig; }, 30000));
        const auto ergebnis = std::static_pointer_cast<const std::size_t>(puffer.auswertung(nummer));
        QCOMPARE(int(*ergebnis), quellen);
        QCOMPARE(int(*ergebnis), int(puffer.quellen()->size()));
        QCOMPARE(gerechnet.load(), 1 + rechnungen);
        QCOMPARE(auf_arbeiter.load(), daneben);
        QCOMPARE(bool(ergebnis == erste), rechnungen == 0);
        // Asked again with nothing written: the same result, nothing worked out.
        QCOMPARE(std::static_pointer_cast<const std::size_t>(puffer.auswertung(nummer)), ergebnis);
        QCOMPARE(gerechnet.load(), 1 + rechnungen);
    }

    // The store is closed (the quit) while a read beside the window runs: the read that comes
    // in afterwards touches no closed connection, reports no error and calls no one.
    void geschlossen_waehrend_des_lesens() {
        testbib::Datenordner ordner;
        int gemeldet = 0;
        basis::fehlermelder_setzen([&](const QString&, const QString&) { ++gemeldet; });
        const auto zurueck = qScopeGuard([] { basis::fehlermelder_setzen(nullptr); });
        db::Datenbank datenbank;
        quelle(datenbank, "A-1", 10.0);
        Listenpuffer puffer(datenbank);
        QSemaphore weiter;
        puffer._nach_dem_lesen([&] { weiter.acquire(); });
        bool gerufen = false;
        puffer.vorab_lesen([&](bool) { gerufen = true; });
        QVERIFY(puffer.liest());
        datenbank.schliessen();
        weiter.release();
        QVERIFY(QTest::qWaitFor([&] { return !puffer.liest(); }, 30000));
        QVERIFY(!gerufen);
        QCOMPARE(gemeldet, 0);
    }

    // A write while the read beside the window runs. The own connection's (a run's reading)
    // leaves the read standing and is read again row by row; another connection's starts the
    // read again beside, up to three reads, and only then does the window read every row.
    void ueberholte_lesung_data() {
        QTest::addColumn<bool>("eigen");
        QTest::addColumn<int>("fremde_schreiben");
        QTest::addColumn<int>("lesungen");
        QTest::addColumn<int>("im_fenster");
        QTest::newRow("eigene Verbindung") << true << 0 << 1 << 0;
        QTest::newRow("fremd beim ersten") << false << 1 << 2 << 0;
        QTest::newRow("fremd beim zweiten") << false << 2 << 3 << 0;
        QTest::newRow("fremd bei jedem") << false << 3 << 3 << 1;
    }
    void ueberholte_lesung() {
        QFETCH(bool, eigen);
        QFETCH(int, fremde_schreiben);
        QFETCH(int, lesungen);
        QFETCH(int, im_fenster);
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        const qint64 erste = quelle(datenbank, "A-1", 10.0);
        quelle(datenbank, "B-2", 12.0);
        Listenpuffer puffer(datenbank);
        QCOMPARE(puffer.quellen()->size(), std::size_t(2));
        const std::size_t vorher = puffer.volllesungen();
        {
            db::Verbindung andere(datenbank.pfad);
            andere.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('C-3', 'https://anderswo.test/c')");
            andere.commit();
        }
        std::atomic<int> gelesen = 0;
        QSemaphore erreicht, frei;
        puffer._nach_dem_lesen([&, pfad = datenbank.pfad] {
            const int nummer = ++gelesen;
            if (eigen) {
                erreicht.release();
                frei.acquire();
            } else if (nummer <= fremde_schreiben) {
                db::Verbindung andere(pfad);
                andere.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES (?, 'https://anderswo.test/f')",
                                  {QStringLiteral("F-%1").arg(nummer)});
                andere.commit();
            }
        });
        bool fertig = false, geaendert = false;
        puffer.vorab_lesen([&](bool g) {
            fertig = true;
            geaendert = g;
        });
        if (eigen) {
            // Written while the worker holds its read, committed before it comes in.
            erreicht.acquire();
            datenbank.con.ausfuehren(u"UPDATE artikel SET letzter_preis = 99 WHERE id = ?", {erste});
            datenbank.con.commit();
            frei.release();
        }
        QVERIFY(QTest::qWaitFor([&] { return fertig; }, 30000));
        QVERIFY(geaendert);
        QCOMPARE(gelesen.load(), lesungen);
        const auto quellen = puffer.quellen();
        QCOMPARE(int(puffer.volllesungen() - vorher), im_fenster);
        // Every write is in, whichever way it came.
        QCOMPARE(quellen->size(), std::size_t(3 + fremde_schreiben));
        QCOMPARE(zeilen_text(*quellen), zeilen_text(datenbank.alle_artikel()));
        QCOMPARE(felder_text(*puffer.felder()), felder_text(datenbank.felder_je_quelle()));
        if (eigen) QCOMPARE(db::als_zahl(quellen->front()[u"letzter_preis"]), std::optional<double>(99.0));
    }

    // Another connection wrote: the read beside the window finds the rows as held only where
    // sources and fields are both as held; a field changed alone is a change too. And where the
    // rows are as held but the own connection wrote while the read ran, those who wait are told
    // of a change, and the own write is what the buffer then hands out.
    // A read beside the window over more sources than one piece of it takes, in a list order
    // other than the ids' order: the rows and fields written on either side of a piece's
    // bounds come in, every other one is the one held, and all stands as a fresh read has it.
    void stueckweise_wie_frisch() {
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        constexpr int N = 10001;
        std::vector<std::vector<db::Wert>> saetze;
        for (int i = 0; i < N; ++i)
            saetze.push_back({QStringLiteral("N-%1").arg(i, 5, 10, QChar(u'0')),
                              QStringLiteral("https://www.beispiel.de/%1").arg(i), qint64(N - i)});
        datenbank.con.ausfuehren_viele(u"INSERT INTO artikel (eigene_nummer, url, sortierung) VALUES (?, ?, ?)", saetze);
        datenbank.con.ausfuehren(u"INSERT INTO feld (artikel_id, name, letzter_wert) SELECT id, 'Verfügbarkeit', 'lieferbar' FROM artikel");
        datenbank.con.commit();
        std::vector<qint64> ids;
        for (const db::Zeile& z : datenbank.con.abfrage(u"SELECT id FROM artikel ORDER BY id")) ids.push_back(*db::als_ganz(z[0]));
        Listenpuffer puffer(datenbank);
        const auto vorher = puffer.quellen();
        QCOMPARE(vorher->size(), std::size_t(N));
        {
            db::Verbindung andere(datenbank.pfad);
            for (const std::size_t rang : {std::size_t(0), std::size_t(4999), std::size_t(5000), std::size_t(N - 1)})
                andere.ausfuehren(u"UPDATE feld SET letzter_wert = 'ausverkauft' WHERE artikel_id = ?", {ids[rang]});
            andere.ausfuehren(u"UPDATE artikel SET bezeichnung = 'anders' WHERE id IN (?, ?)", {ids[4999], ids[5000]});
            andere.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('ZZ', 'https://anderswo.test/z')");
            andere.commit();
        }
        bool fertig = false;
        puffer.vorab_lesen([&](bool) { fertig = true; });
        QVERIFY(QTest::qWaitFor([&] { return fertig; }, 60000));
        QCOMPARE(puffer.volllesungen(), std::size_t(1));
        QCOMPARE(zeilen_text(*puffer.quellen()), zeilen_text(datenbank.alle_artikel()));
        QCOMPARE(felder_text(*puffer.felder()), felder_text(datenbank.felder_je_quelle()));
        QCOMPARE(puffer.volllesungen(), std::size_t(1));
        QCOMPARE(verfuegbarkeit(puffer.felder()->at(ids[5000])), s("ausverkauft"));
        // The unchanged ones on both sides of a bound are those held.
        std::unordered_map<qint64, const db::Zeile*> gehalten, jetzt;
        for (const db::Zeile& z : *vorher) gehalten[*db::als_ganz(z[u"id"])] = &z;
        for (const db::Zeile& z : *puffer.quellen()) jetzt[*db::als_ganz(z[u"id"])] = &z;
        for (const std::size_t rang : {std::size_t(4998), std::size_t(5001), std::size_t(0)})
            QCOMPARE(&jetzt.at(ids[rang])->werte(), &gehalten.at(ids[rang])->werte());
        QVERIFY(&jetzt.at(ids[5000])->werte() != &gehalten.at(ids[5000])->werte());
    }

    void wie_gehalten_data() {
        QTest::addColumn<QString>("fremd");
        QTest::addColumn<bool>("eigen_dazwischen");
        QTest::addColumn<bool>("geaendert");
        QTest::newRow("nur eine Einstellung") << s("einstellung") << false << false;
        QTest::newRow("nur ein Feldwert") << s("feld") << false << true;
        QTest::newRow("eine Quelle") << s("quelle") << false << true;
        QTest::newRow("Einstellung, eigener Preis dazwischen") << s("einstellung") << true << true;
    }
    void wie_gehalten() {
        QFETCH(QString, fremd);
        QFETCH(bool, eigen_dazwischen);
        QFETCH(bool, geaendert);
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        const qint64 erste = quelle(datenbank, "A-1", 10.0);
        quelle(datenbank, "B-2", 12.0);
        datenbank.con.ausfuehren(u"INSERT INTO feld (artikel_id, name, letzter_wert) VALUES (?, 'Verfügbarkeit', 'lieferbar')",
                                 {erste});
        datenbank.con.commit();
        Listenpuffer puffer(datenbank);
        const auto vorher = puffer.quellen();
        QCOMPARE(vorher->size(), std::size_t(2));
        QCOMPARE(verfuegbarkeit(puffer.felder()->at(erste)), s("lieferbar"));
        {
            db::Verbindung andere(datenbank.pfad);
            if (fremd == u"einstellung")
                andere.ausfuehren(u"INSERT OR REPLACE INTO einstellungen (schluessel, wert) VALUES ('x', 'y')");
            else if (fremd == u"feld")
                andere.ausfuehren(u"UPDATE feld SET letzter_wert = 'ausverkauft' WHERE artikel_id = ?", {erste});
            else
                andere.ausfuehren(u"UPDATE artikel SET bezeichnung = 'anders' WHERE id = ?", {erste});
            andere.commit();
        }
        QVERIFY(puffer.fremd_geschrieben());
        QSemaphore erreicht, frei;
        puffer._nach_dem_lesen([&] {
            if (!eigen_dazwischen) return;
            erreicht.release();
            frei.acquire();
        });
        std::optional<bool> gemeldet;
        puffer.vorab_lesen([&](bool g) { gemeldet = g; });
        if (eigen_dazwischen) {
            // Written while the worker holds its read, committed before it comes in.
            erreicht.acquire();
            datenbank.con.ausfuehren(u"UPDATE artikel SET letzter_preis = 99 WHERE id = ?", {erste});
            datenbank.con.commit();
            frei.release();
        }
        QVERIFY(QTest::qWaitFor([&] { return gemeldet.has_value(); }, 30000));
        QCOMPARE(*gemeldet, geaendert);
        QVERIFY(!puffer.fremd_geschrieben());
        // Whatever was told, the buffer hands out the store as it stands.
        QCOMPARE(zeilen_text(*puffer.quellen()), zeilen_text(datenbank.alle_artikel()));
        QCOMPARE(felder_text(*puffer.felder()), felder_text(datenbank.felder_je_quelle()));
        if (fremd == u"feld") QCOMPARE(verfuegbarkeit(puffer.felder()->at(erste)), s("ausverkauft"));
        // A source the read found unchanged is the one held: its values are not held twice.
        QCOMPARE(&puffer.quellen()->back().werte(), &vorher->back().werte());
    }

    // After a write of the own connection in a store of many sources, what the window works
    // out of every row is worked out on the worker for the rows as written: the rows read
    // again one by one where few were written, every row read beside where many were or a
    // source came. Below the size, or with uncommitted changes, all stays on the window.
    void auswertung_nach_eigenem_schreiben_data() {
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<QString>("schreiben");
        QTest::addColumn<bool>("daneben");
        QTest::newRow("ein Preis") << 10000 << s("einer") << true;
        QTest::newRow("ein Preis, kleiner Bestand") << 9999 << s("einer") << false;
        QTest::newRow("alle Preise") << 10000 << s("alle") << true;
        QTest::newRow("neue Quelle") << 10000 << s("neu") << true;
        QTest::newRow("ungesichert") << 10000 << s("offen") << false;
        QTest::newRow("geschrieben während der Rechnung") << 10000 << s("dazwischen") << true;
    }
    void auswertung_nach_eigenem_schreiben() {
        QFETCH(int, anzahl);
        QFETCH(QString, schreiben);
        QFETCH(bool, daneben);
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        datenbank.con.ausfuehren(u"BEGIN");
        for (int i = 0; i < anzahl; ++i)
            datenbank.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, letzter_preis, letzter_status) "
                                     u"VALUES (?, ?, 1.0, 'ok')",
                                     {QStringLiteral("N-%1").arg(i), QStringLiteral("https://www.beispiel.de/%1").arg(i)});
        datenbank.con.commit();
        Listenpuffer puffer(datenbank);
        std::atomic<int> auf_arbeiter = 0, auf_dem_fenster = 0;
        QThread* fenster = QThread::currentThread();
        // The sum of the prices and the number of sources the result was worked out from.
        const std::size_t nummer = puffer.auswertung_anmelden([&](const std::vector<db::Zeile>& q, const auto&) {
            ++(QThread::currentThread() != fenster ? auf_arbeiter : auf_dem_fenster);
            double summe = 0;
            for (const db::Zeile& z : q) summe += db::als_zahl(z[u"letzter_preis"]).value_or(0);
            return std::shared_ptr<const void>(std::make_shared<const std::pair<double, std::size_t>>(summe, q.size()));
        });
        QVERIFY(puffer.auswertung(nummer));
        const auto umfang_vorher = puffer.umfang();
        double erwartet = anzahl;
        std::size_t quellen = std::size_t(anzahl);
        if (schreiben == u"alle") {
            datenbank.con.ausfuehren(u"UPDATE artikel SET letzter_preis = 2.0");
            erwartet = 2.0 * anzahl;
        } else if (schreiben == u"neu") {
            datenbank.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, letzter_preis) VALUES ('ZZ', 'https://z.test/1', 5.0)");
            erwartet += 5.0;
            ++quellen;
        } else {
            datenbank.con.ausfuehren(u"UPDATE artikel SET letzter_preis = 11.0 WHERE eigene_nummer = 'N-7'");
            erwartet += 10.0;
        }
        if (schreiben != u"offen") datenbank.con.commit();
        bool fertig = false;
        puffer.vorab_lesen([&](bool geaendert) { fertig = geaendert; });
        QCOMPARE(fertig, !daneben);
        if (schreiben == u"dazwischen") {
            // Written before the worker's answer is taken: what it worked out is for the rows
            // before this write and is not handed out for the rows after it.
            datenbank.con.ausfuehren(u"UPDATE artikel SET letzter_preis = 21.0 WHERE eigene_nummer = 'N-8'");
            datenbank.con.commit();
            erwartet += 20.0;
        }
        QVERIFY(QTest::qWaitFor([&] { return fertig; }, 30000));
        const int daneben_gerechnet = auf_arbeiter.load();
        const auto ergebnis = std::static_pointer_cast<const std::pair<double, std::size_t>>(puffer.auswertung(nummer));
        QCOMPARE(ergebnis->first, erwartet);
        QCOMPARE(ergebnis->second, quellen);
        QCOMPARE(puffer.quellen()->size(), quellen);
        QCOMPARE(daneben_gerechnet, daneben ? 1 : 0);
        // Nothing more was worked out than the write after the answer needed: on the window
        // only the first asking, a write of its own beside, and what stayed on the window.
        QCOMPARE(auf_arbeiter.load(), daneben_gerechnet);
        QCOMPARE(auf_dem_fenster.load(), 1 + (daneben ? 0 : 1) + (schreiben == u"dazwischen" ? 1 : 0));
        if (schreiben == u"neu") QVERIFY(puffer.umfang() != umfang_vorher);
        if (schreiben == u"offen") datenbank.con.commit();
    }

    // The groups are kept for one choice of sources: another choice builds its own groups,
    // the same choice again finds the kept ones.
    // What the columns' bounds need of every source: each retailer once, the first word of each
    // area once, the own numbers with the most characters. Kept while nothing was written, and
    // worked out anew from what a write changed.
    void umfang_der_quellen() {
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        const qint64 erste = quelle(datenbank, "A-1", 10.0);
        quelle(datenbank, "B-22", 7.0);
        quelle(datenbank, "C-33", 7.0);
        datenbank.con.ausfuehren(u"UPDATE artikel SET bereich = '  Obst & Gemüse' WHERE id = ?", {erste});
        datenbank.con.ausfuehren(u"UPDATE artikel SET bereich = 'Obst', url = 'https://shop-b.test/x' WHERE id <> ?", {erste});
        datenbank.con.commit();
        Listenpuffer puffer(datenbank);
        const auto umfang = puffer.umfang();
        const auto sortiert = [](QStringList liste) {
            liste.sort();
            return liste;
        };
        QCOMPARE(sortiert(umfang->haendler), (QStringList{s("beispiel.de"), s("shop-b.test")}));
        QCOMPARE(umfang->bereichswoerter, QStringList{s("Obst")});
        QCOMPARE(sortiert(umfang->laengste_nummern), (QStringList{s("B-22"), s("C-33")}));
        QCOMPARE(puffer.umfang(), umfang);
        datenbank.con.ausfuehren(u"UPDATE artikel SET bereich = 'Tiefkühlung Pommes', eigene_nummer = 'A-100' WHERE id = ?",
                                 {erste});
        datenbank.con.commit();
        const auto neu = puffer.umfang();
        QVERIFY(neu != umfang);
        QCOMPARE(sortiert(neu->bereichswoerter), (QStringList{s("Obst"), s("Tiefkühlung")}));
        QCOMPARE(neu->laengste_nummern, QStringList{s("A-100")});
    }

    // What another connection wrote is read beside the window; with the groups asked for,
    // they come built from the second connection, the same as the own one builds (a strict
    // tier source completed from its history among them), and the whole list finds them.
    void gruppen_beim_lesen_daneben_data() {
        QTest::addColumn<bool>("mit_gruppen");
        QTest::addColumn<bool>("nur_eine");
        QTest::addColumn<int>("bauten");
        QTest::newRow("mit_gruppen") << true << false << 0;
        QTest::newRow("ohne_gruppen") << false << false << 1;
        QTest::newRow("andere_auswahl") << true << true << 1;
    }
    void gruppen_beim_lesen_daneben() {
        QFETCH(bool, mit_gruppen);
        QFETCH(bool, nur_eine);
        QFETCH(int, bauten);
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        quelle(datenbank, "A-1", 10.0);
        quelle(datenbank, "A-1", 12.0);
        const qint64 staffel = quelle(datenbank, "B-2", 7.0);
        datenbank.con.ausfuehren(u"UPDATE artikel SET url = 'https://www.metro.de/x', vorlage_name = 'Staffel' WHERE id = ?",
                                 {staffel});
        datenbank.con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, werte_json) VALUES (?, "
                                 u"'2026-01-01T10:00:00', 7, '{\"Staffelpreis\": \"6,50 €|6,00 €\", "
                                 u"\"Staffelmenge\": \"1-9|ab 10\"}')",
                                 {staffel});
        datenbank.con.commit();
        Listenpuffer puffer(datenbank);
        puffer.gruppen(*puffer.quellen());
        const std::size_t vorher = puffer.gruppenbauten();
        {
            db::Verbindung andere(datenbank.pfad);
            andere.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, letzter_preis, letzter_status) "
                              u"VALUES ('C-3', 'https://anderswo.test/c', 3, 'ok')");
            andere.commit();
        }
        bool fertig = false;
        puffer.vorab_lesen([&](bool geaendert) { fertig = geaendert; }, mit_gruppen);
        QVERIFY(puffer.liest());
        QVERIFY(QTest::qWaitFor([&] { return fertig; }, 30000));
        const auto quellen = puffer.quellen();
        QCOMPARE(quellen->size(), std::size_t(4));
        const std::vector<db::Zeile> auswahl =
            nur_eine ? std::vector<db::Zeile>{quellen->front()} : std::vector<db::Zeile>(*quellen);
        const auto gruppen = puffer.gruppen(auswahl);
        QCOMPARE(int(puffer.gruppenbauten() - vorher), bauten);
        QCOMPARE(gruppen_text(*gruppen), gruppen_text(datenbank.gruppen_uebersicht(auswahl)));
        if (!nur_eine) QCOMPARE(gruppen->at(1).beste_staffeln.size(), std::size_t(2));
    }

    void gruppen_je_auswahl() {
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        quelle(datenbank, "A-1", 10.0);
        quelle(datenbank, "B-2", 7.0);
        Listenpuffer puffer(datenbank);
        const auto quellen = puffer.quellen();
        const auto alle = puffer.gruppen(*quellen);
        QCOMPARE(puffer.gruppen(*quellen), alle);
        const std::vector<db::Zeile> eine{quellen->front()};
        const auto nur_eine = puffer.gruppen(eine);
        QCOMPARE(nur_eine->size(), std::size_t(1));
        QCOMPARE(nur_eine->front().eigene_nummer, s("A-1"));
        QCOMPARE(puffer.gruppen(eine), nur_eine);
        const auto wieder = puffer.gruppen(*quellen);
        QCOMPARE(wieder->size(), std::size_t(2));
        QCOMPARE(puffer.gruppen(std::vector<db::Zeile>{})->size(), std::size_t(0));
    }
};

QTEST_GUILESS_MAIN(TestListenpuffer)
#include "test_listenpuffer.moc"
