// Price-change receipts with their pictures: storing, the picture limits, trimming per source
// and by the picture budget, picture paths and deletion that never leave the folder, counts,
// deletion of receipts, the storage figures, and rows and files staying in step when a
// commit fails or a deletion is rolled back.

#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "db/zeilen.h"

#include "bib/datenordner.h"
#include "bib/werte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <algorithm>
#include <memory>

using basis::Json;
using db::Datenbank;
using db::Wert;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

Json beleg(double alt = 2.0, double neu = 2.5) {
    return Json{{"alter_preis", alt}, {"neuer_preis", neu}, {"aenderung_prozent", (neu - alt) / alt * 100.0},
                {"waehrung", "EUR"}, {"url", "https://www.shop.test/p"}, {"titel", "Seite"}, {"text", "Preis: 2,50 €"},
                {"modus", "beides"}};
}

QByteArray bild(qsizetype groesse, char zeichen = 'j') { return QByteArray(groesse, zeichen); }

QString name(qint64 id) { return QStringLiteral("preisbeleg-%1.jpg").arg(id); }

void schreiben(const QString& pfad, const QByteArray& inhalt) {
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
}

}  // namespace

class TestPreisbelege : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<Datenbank> db;
    qint64 a = 0;
    qint64 b = 0;

    qint64 quelle(const char* nummer) {
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES (?, 'https://www.shop.test/p')", {s(nummer)});
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    QString bildordner() const { return Datenbank::_preisbeleg_ordner(); }
    QStringList dateien() const {
        return QDir(bildordner()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    QString bild_datei(qint64 id) { return db::als_text(db->con.wert(u"SELECT bild_datei FROM preisbeleg WHERE id = ?", {id})); }
    qint64 anzahl(const char* sql = "SELECT COUNT(*) FROM preisbeleg") {
        return db::als_ganz(db->con.wert(QString::fromUtf8(sql))).value_or(-1);
    }
    // One receipt per second, each with a picture of `groesse` bytes.
    QList<qint64> reihe(qint64 quelle, int n, qsizetype groesse = 1000, qint64 hoechstens = 10, qint64 mb = 250) {
        QList<qint64> ids;
        for (int i = 0; i < n; ++i) {
            uhr->vorspulen(1000);
            ids << db->preisbeleg_speichern(quelle, beleg(), bild(groesse), hoechstens, mb);
        }
        return ids;
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
        db = std::make_unique<Datenbank>();
        a = quelle("A1");
        b = quelle("B2");
    }
    void cleanup() {
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    void speichern_mit_bild() {
        const QByteArray jpeg = bild(200 * 1024, 'q');
        Json satz = beleg(2.0, 2.5);
        satz["waehrung"] = "EURO-WAEHRUNG-LANG";
        satz["titel"] = std::string(600, 't');
        satz["url"] = "https://www.shop.test/" + std::string(2100, 'u');
        // Characters outside the basic plane count as one each.
        std::string text;
        for (int i = 0; i < 6100; ++i) text += "\xF0\x9F\x98\x80";
        satz["text"] = text;
        const qint64 id = db->preisbeleg_speichern(a, satz, jpeg);
        QVERIFY(!db->con.in_transaktion());

        const auto zeile = db->con.erste(u"SELECT * FROM preisbeleg WHERE id = ?", {id});
        QVERIFY(zeile);
        QCOMPARE((*zeile)[u"artikel_id"], Wert(a));
        QCOMPARE((*zeile)[u"zeitpunkt"], Wert(s("2026-03-01T08:00:00")));
        QCOMPARE((*zeile)[u"alter_preis"], Wert(2.0));
        QCOMPARE((*zeile)[u"neuer_preis"], Wert(2.5));
        QCOMPARE((*zeile)[u"aenderung_prozent"], Wert(25.0));
        QCOMPARE((*zeile)[u"waehrung"], Wert(s("EURO-WAEHRUN")));
        QCOMPARE(db::als_text((*zeile)[u"titel"]).size(), 500);
        QCOMPARE(db::als_text((*zeile)[u"url"]).size(), 2000);
        QCOMPARE(db::als_text((*zeile)[u"textnachweis"]).size(), 12000);  // 6000 surrogate pairs
        QCOMPARE((*zeile)[u"bild_datei"], Wert(name(id)));

        QCOMPARE(dateien(), QStringList{name(id)});
        QFile f(QDir(bildordner()).filePath(name(id)));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), jpeg);
        QCOMPARE(db->preisbeleg_bildpfad(zeile), QDir(bildordner()).filePath(name(id)));
    }

    void bildgroesse_data() {
        QTest::addColumn<qsizetype>("groesse");
        QTest::addColumn<bool>("mit_bild");
        QTest::newRow("kein bild") << qsizetype(0) << false;
        QTest::newRow("genau 3 MiB") << qsizetype(3 * 1024 * 1024) << true;
        QTest::newRow("ein byte zu gross") << qsizetype(3 * 1024 * 1024 + 1) << false;
    }
    void bildgroesse() {
        QFETCH(qsizetype, groesse);
        QFETCH(bool, mit_bild);
        const qint64 id = db->preisbeleg_speichern(a, beleg(), bild(groesse));
        QCOMPARE(anzahl(), qint64(1));
        QCOMPARE(bild_datei(id), mit_bild ? name(id) : QString());
        QCOMPARE(dateien(), mit_bild ? QStringList{name(id)} : QStringList{});
    }

    void pflichtwerte_data() {
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QString>("wert");  // JSON; empty: the key is left out
        QTest::newRow("alter preis fehlt") << s("alter_preis") << QString();
        QTest::newRow("neuer preis ist text") << s("neuer_preis") << s("\"zwei\"");
        QTest::newRow("aenderung ist null") << s("aenderung_prozent") << s("null");
        QTest::newRow("wahrheitswert") << s("alter_preis") << s("true");
    }
    void pflichtwerte() {
        QFETCH(QString, schluessel);
        QFETCH(QString, wert);
        Json satz = beleg();
        if (wert.isEmpty())
            satz.erase(schluessel.toStdString());
        else
            satz[schluessel.toStdString()] = Json::parse(wert.toStdString());
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, db->preisbeleg_speichern(a, satz, bild(10)));
        QCOMPARE(anzahl(), qint64(0));
        QCOMPARE(dateien(), QStringList{});
        QVERIFY(!db->con.in_transaktion());
    }

    void zahl_als_text() {
        Json satz = beleg();
        satz["alter_preis"] = "2.0";
        const qint64 id = db->preisbeleg_speichern(a, satz);
        QCOMPARE(db->con.wert(u"SELECT alter_preis FROM preisbeleg WHERE id = ?", {id}), Wert(2.0));
    }

    void kuerzen_je_quelle() {
        const qint64 fremd = db->preisbeleg_speichern(b, beleg(), bild(10));
        const QList<qint64> ids = reihe(a, 11);
        QCOMPARE(db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM preisbeleg WHERE artikel_id = ?", {a})), 10);
        QCOMPARE(db->con.wert(u"SELECT COUNT(*) FROM preisbeleg WHERE id = ?", {ids.first()}), Wert(qint64(0)));
        QVERIFY(!dateien().contains(name(ids.first())));
        QVERIFY(dateien().contains(name(ids[1])));
        QCOMPARE(bild_datei(fremd), name(fremd));
        QVERIFY(dateien().contains(name(fremd)));
        QCOMPARE(dateien().size(), 11);
    }

    void kuerzen_grenzen_data() {
        QTest::addColumn<qint64>("hoechstens");
        QTest::addColumn<int>("bleiben");
        QTest::newRow("eins") << qint64(1) << 1;
        QTest::newRow("null heisst zehn") << qint64(0) << 10;
        QTest::newRow("negativ heisst eins") << qint64(-5) << 1;
        QTest::newRow("drei") << qint64(3) << 3;
    }
    void kuerzen_grenzen() {
        QFETCH(qint64, hoechstens);
        QFETCH(int, bleiben);
        const QList<qint64> ids = reihe(a, 12, 10, hoechstens);
        const auto rest = db->preisbelege(a, 100);
        QCOMPARE(int(rest.size()), bleiben);
        // The newest stay, the new receipt among them.
        QCOMPARE(rest.front()[u"id"], Wert(ids.last()));
        QCOMPARE(int(dateien().size()), bleiben);
    }

    void gleiche_sekunde_hoehere_id_ist_neuer() {
        db->preisbeleg_speichern(a, beleg(), bild(10));
        const qint64 zweiter = db->preisbeleg_speichern(a, beleg(), bild(10), 1);
        QCOMPARE(db->preisbelege(a).size(), size_t(1));
        QCOMPARE(db->preisbelege(a).front()[u"id"], Wert(zweiter));
        QCOMPARE(dateien(), QStringList{name(zweiter)});
    }

    void neuer_beleg_aelter_als_die_uhr() {
        // The clock was set back: the new receipt counts as the oldest and is trimmed itself.
        reihe(a, 2, 10);
        uhr->stellen(QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
        const qint64 id = db->preisbeleg_speichern(a, beleg(), bild(10), 2);
        QCOMPARE(db->con.wert(u"SELECT COUNT(*) FROM preisbeleg WHERE id = ?", {id}), Wert(qint64(0)));
        QVERIFY(!dateien().contains(name(id)));
        QVERIFY(!dateien().contains(name(id) + s(".tmp")));
        QCOMPARE(dateien().size(), 2);
    }

    void bildbudget() {
        // 10 MiB is the smallest budget; four pictures of 3 MiB are one too many.
        const qsizetype drei = 3 * 1024 * 1024;
        const QList<qint64> ids = reihe(a, 3, drei, 10, 1);
        QCOMPARE(dateien().size(), 3);
        const qint64 vierter = reihe(b, 1, drei, 10, 1).first();
        QCOMPARE(anzahl(), qint64(4));
        QCOMPARE(bild_datei(ids[0]), QString());
        QVERIFY(!dateien().contains(name(ids[0])));
        for (const qint64 id : {ids[1], ids[2], vierter}) QCOMPARE(bild_datei(id), name(id));
        QCOMPARE(dateien().size(), 3);
    }

    void bildbudget_vergisst_verschwundene_bilder() {
        const QList<qint64> ids = reihe(a, 2, 100);
        // A stored name that is not the receipt's own is never measured: it goes at once.
        db->con.ausfuehren(u"UPDATE preisbeleg SET bild_datei = '../kelvaro.db' WHERE id = ?", {ids[1]});
        db->con.commit();
        reihe(a, 1, 100);
        QCOMPARE(bild_datei(ids[1]), QString());
        QVERIFY(QFile::exists(db->pfad));
    }

    // Every stored receipt measures the pictures as they are now: one removed from outside
    // loses its row's picture at the next store, in the same database object and well within
    // the budget; one that grew outside counts with its new size.
    void bildbudget_misst_bei_jedem_beleg_data() {
        QTest::addColumn<bool>("entfernen");
        QTest::newRow("von aussen entfernt") << true;
        QTest::newRow("von aussen vergroessert") << false;
    }
    void bildbudget_misst_bei_jedem_beleg() {
        QFETCH(bool, entfernen);
        const qsizetype drei = 3 * 1024 * 1024;
        // Three pictures of 3 MiB in the 10 MiB budget: 9 MiB, with room for one of 1 MiB.
        const QList<qint64> ids = reihe(a, 3, drei, 10, 1);
        const QString pfad = QDir(bildordner()).filePath(name(ids[1]));
        if (entfernen)
            QVERIFY(QFile::remove(pfad));
        else
            schreiben(pfad, QByteArray(drei + 1024 * 1024, 'x'));
        const qint64 neu = reihe(a, 1, 1024 * 1024, 10, 1).first();
        QCOMPARE(bild_datei(neu), name(neu));
        if (entfernen) {
            QCOMPARE(bild_datei(ids[1]), QString());
            for (const qint64 id : {ids[0], ids[2]}) QCOMPARE(bild_datei(id), name(id));
        } else {
            // 3 + 4 + 3 + 1 MiB: the oldest picture makes room.
            QCOMPARE(bild_datei(ids[0]), QString());
            QVERIFY(!dateien().contains(name(ids[0])));
            for (const qint64 id : {ids[1], ids[2]}) QCOMPARE(bild_datei(id), name(id));
        }
    }

    // The budget must hold over a long series of stores from two sources, across receipts the count limit drops, a
    // storage report in between and a database object opened again.
    void bildbudget_haelt_ueber_viele_belege_data() {
        QTest::addColumn<qsizetype>("groesse");
        QTest::addColumn<int>("passen");  // pictures that fit into the 10 MiB budget
        QTest::newRow("genau passend") << qsizetype(1024 * 1024) << 10;
        QTest::newRow("krumm") << qsizetype(1500 * 1000) << 6;
        QTest::newRow("groesstes bild") << qsizetype(3 * 1024 * 1024) << 3;
    }
    void bildbudget_haelt_ueber_viele_belege() {
        QFETCH(qsizetype, groesse);
        QFETCH(int, passen);
        const qint64 budget = 10 * 1024 * 1024;
        QList<qint64> alle;
        auto pruefen = [&]() {
            qint64 summe = 0;
            QStringList benannt;
            for (const db::Zeile& z : db->con.abfrage(u"SELECT bild_datei FROM preisbeleg WHERE bild_datei <> '' ORDER BY id"))
                benannt << db::als_text(z[0]);
            for (const QString& n : dateien()) summe += QFileInfo(QDir(bildordner()).filePath(n)).size();
            QVERIFY2(summe <= budget, qPrintable(QString::number(summe)));
            // Rows and files in step, and the newest pictures are the ones kept.
            QStringList da = dateien();
            std::sort(da.begin(), da.end());
            std::sort(benannt.begin(), benannt.end());
            QCOMPARE(benannt, da);
            const int erwartet = std::min<int>(passen, int(alle.size()));
            QCOMPARE(int(benannt.size()), erwartet);
            QStringList neueste;
            for (qsizetype i = alle.size() - erwartet; i < alle.size(); ++i) neueste << name(alle[i]);
            std::sort(neueste.begin(), neueste.end());
            QCOMPARE(benannt, neueste);
        };
        for (int runde = 0; runde < 3; ++runde) {
            for (int i = 0; i < 8; ++i) {
                alle << reihe(i % 2 ? a : b, 1, groesse, 5, 5).first();
                pruefen();
                if (QTest::currentTestFailed()) return;
            }
            // Receipts the count limit dropped are gone with their pictures.
            QCOMPARE(anzahl(), qint64(std::min<qsizetype>(10, alle.size())));
            if (runde == 0) db->preisbelege_platz();
            if (runde == 1) db = std::make_unique<Datenbank>();
        }
    }

    void bildpfad_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<bool>("gefunden");
        QTest::newRow("eigener name") << s("<eigen>") << true;
        QTest::newRow("ordnerteil") << s("..\\preisbeleg-1.jpg") << false;
        QTest::newRow("schraegstrich") << s("../preisbelege/<eigen>") << false;
        QTest::newRow("laufwerk") << s("C:<eigen>") << false;
        QTest::newRow("name eines anderen belegs") << s("preisbeleg-999.jpg") << false;
        QTest::newRow("fremde datei") << s("kelvaro.db") << false;
        QTest::newRow("leer") << QString() << false;
    }
    void bildpfad() {
        QFETCH(QString, gespeichert);
        QFETCH(bool, gefunden);
        const qint64 id = db->preisbeleg_speichern(a, beleg(), bild(10));
        schreiben(QDir(bildordner()).filePath(s("preisbeleg-999.jpg")), "x");
        schreiben(QDir(bildordner()).filePath(s("kelvaro.db")), "x");
        db->con.ausfuehren(u"UPDATE preisbeleg SET bild_datei = ? WHERE id = ?",
                           {QString(gespeichert).replace(s("<eigen>"), name(id)), id});
        db->con.commit();
        const auto zeile = db->con.erste(u"SELECT * FROM preisbeleg WHERE id = ?", {id});
        QCOMPARE(db->preisbeleg_bildpfad(zeile), gefunden ? QDir(bildordner()).filePath(name(id)) : QString());
    }

    void bildpfad_ohne_zeile_oder_datei() {
        QCOMPARE(db->preisbeleg_bildpfad(std::nullopt), QString());
        const qint64 id = db->preisbeleg_speichern(a, beleg(), bild(10));
        QVERIFY(QFile::remove(QDir(bildordner()).filePath(name(id))));
        QCOMPARE(db->preisbeleg_bildpfad(db->con.erste(u"SELECT * FROM preisbeleg WHERE id = ?", {id})), QString());
    }

    void datei_entfernen_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("opfer");  // relative to the data folder
        QTest::addColumn<bool>("entfernt");
        QTest::newRow("eigener name") << s("preisbeleg-7.jpg") << s("preisbelege/preisbeleg-7.jpg") << true;
        QTest::newRow("schraegstrich") << s("../preisbeleg-7.jpg") << s("preisbeleg-7.jpg") << false;
        QTest::newRow("rueckstrich") << s("..\\preisbeleg-7.jpg") << s("preisbeleg-7.jpg") << false;
        QTest::newRow("andere datei im ordner") << s("notiz.txt") << s("preisbelege/notiz.txt") << false;
        QTest::newRow("datei daneben") << s("../daneben.db") << s("daneben.db") << false;
    }
    void datei_entfernen() {
        QFETCH(QString, name);
        QFETCH(QString, opfer);
        QFETCH(bool, entfernt);
        bildordner();
        const QString pfad = QDir(db::data_dir()).filePath(opfer);
        schreiben(pfad, "x");
        QVERIFY(QFile::exists(pfad));
        db->_preisbeleg_datei_entfernen(name);
        QCOMPARE(!QFile::exists(pfad), entfernt);
        db->_preisbeleg_datei_entfernen(name);  // a missing file is no error
    }

    void anzahl_je_quellen() {
        reihe(a, 2, 0);
        reihe(b, 1, 0);
        QCOMPARE(db->preisbelege_anzahl(std::vector<Wert>{Wert(QString::number(a)), Wert(QString::number(a)), Wert(b)}),
                 qint64(3));
        QCOMPARE(db->preisbelege_anzahl(QList<qint64>{a, a}), qint64(2));
        QCOMPARE(db->preisbelege_anzahl(std::vector<Wert>{}), qint64(0));
        QCOMPARE(db->preisbelege_anzahl(QList<qint64>{999}), qint64(0));
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, db->preisbelege_anzahl(std::vector<Wert>{Wert(a), Wert(s("1 OR 1=1"))}));
    }

    void liste() {
        const QList<qint64> ids = reihe(a, 3, 0);
        const qint64 gleichzeitig = db->preisbeleg_speichern(a, beleg());  // same second as the last
        const auto alle = db->preisbelege(a);
        QCOMPARE(alle.size(), size_t(4));
        QCOMPARE(alle[0][u"id"], Wert(gleichzeitig));
        QCOMPARE(alle[1][u"id"], Wert(ids[2]));
        QCOMPARE(alle[3][u"id"], Wert(ids[0]));
        QCOMPARE(alle[0].spalten().size(), 11);
        const auto neuester = db->preisbelege(a, 1);
        QCOMPARE(neuester.size(), size_t(1));
        QCOMPARE(neuester[0][u"id"], Wert(gleichzeitig));
        QVERIFY(db->preisbelege(b).empty());
    }

    void loeschen() {
        const QList<qint64> von_a = reihe(a, 2);
        const QList<qint64> von_b = reihe(b, 1);
        // A stored name that is not the receipt's own deletes nothing.
        const QString fremd = QDir(db::data_dir()).filePath(s("fremd.jpg"));
        schreiben(fremd, "x");
        db->con.ausfuehren(u"UPDATE preisbeleg SET bild_datei = '../fremd.jpg' WHERE id = ?", {von_a[1]});
        db->con.commit();
        QVERIFY(QFile::remove(QDir(bildordner()).filePath(name(von_a[1]))));

        QCOMPARE(db->preisbelege_loeschen(a), 2);
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(anzahl(), qint64(1));
        QCOMPARE(dateien(), QStringList{name(von_b[0])});
        QVERIFY(QFile::exists(fremd));

        QCOMPARE(db->preisbelege_loeschen(), 1);
        QCOMPARE(anzahl(), qint64(0));
        QCOMPARE(dateien(), QStringList{});
    }

    void loeschen_ohne_belege_sichert_trotzdem() {
        db->einstellung_setzen(s("probe"), s("alt"));
        db->con.ausfuehren(u"UPDATE einstellungen SET wert = 'neu' WHERE schluessel = 'probe'");
        QVERIFY(db->con.in_transaktion());
        QCOMPARE(db->preisbelege_loeschen(a), 0);
        QVERIFY(!db->con.in_transaktion());
        db->con.rollback();
        QCOMPARE(db->einstellung(s("probe")), s("neu"));
    }

    void loeschen_zurueckgerollt_behaelt_bilder() {
        const QList<qint64> ids = reihe(a, 2);
        {
            db::Transaktion t(db->con);
            QCOMPARE(db->preisbelege_loeschen(a, false), 2);
            QVERIFY(db->con.in_transaktion());
            // Nothing is deleted before the deletion of the rows is committed.
            QCOMPARE(dateien().size(), 2);
            db->preisbelegdateien_nachholen();
            QCOMPARE(dateien().size(), 2);
            db->preisbelege_platz();
            QCOMPARE(dateien().size(), 2);
        }  // rolled back
        QCOMPARE(anzahl(), qint64(2));
        db->preisbelegdateien_nachholen();
        QCOMPARE(dateien(), (QStringList{name(ids[0]), name(ids[1])}));
        for (const qint64 id : ids)
            QVERIFY(!db->preisbeleg_bildpfad(db->con.erste(u"SELECT * FROM preisbeleg WHERE id = ?", {id})).isEmpty());

        // Committed by the caller: the pictures go once the store is asked to catch up.
        QCOMPARE(db->preisbelege_loeschen(a, false), 2);
        db->con.commit();
        db->preisbelegdateien_nachholen();
        QCOMPARE(dateien(), QStringList{});
    }

    void loeschen_ohne_sichern_raeumt_beim_naechsten_speichern_auf() {
        reihe(a, 1);
        db->artikel_daten_zuruecksetzen(a);  // deletes without committing inside its own transaction
        QCOMPARE(anzahl(), qint64(0));
        const qint64 neu = db->preisbeleg_speichern(b, beleg(), bild(10));
        QCOMPARE(dateien(), QStringList{name(neu)});
    }

    void speichern_commit_scheitert() {
        // Two receipts with pictures; the third, with a limit of 1, would drop both.
        const QList<qint64> alt = reihe(a, 2);
        const QStringList vorher = dateien();

        // The caller's open transaction holds a write that fails its foreign key at commit.
        db->con.ausfuehren(u"UPDATE einstellungen SET wert = wert WHERE schluessel = 'verlauf_max'");
        db->con.ausfuehren(u"PRAGMA defer_foreign_keys = ON");
        db->con.ausfuehren(u"INSERT INTO feld (artikel_id, name) VALUES (999999, 'verwaist')");
        uhr->vorspulen(1000);
        QVERIFY_THROWS_EXCEPTION(db::SqlFehler, db->preisbeleg_speichern(a, beleg(), bild(500), 1));

        // No picture without its row, and the rows that would have gone keep theirs.
        QCOMPARE(dateien(), vorher);
        db->con.rollback();
        db->preisbelegdateien_nachholen();
        QCOMPARE(dateien(), vorher);
        QCOMPARE(anzahl(), qint64(2));
        for (const qint64 id : alt) QCOMPARE(bild_datei(id), name(id));
    }

    // A store rolled back after the budget had dropped a picture: the carried total must
    // count that picture again, so the next store still keeps the budget.
    void bildbudget_nach_zurueckgerollter_speicherung() {
        const qsizetype drei = 3 * 1024 * 1024;
        const QList<qint64> alt = reihe(a, 3, drei, 10, 1);
        db->con.ausfuehren(u"PRAGMA defer_foreign_keys = ON");
        db->con.ausfuehren(u"INSERT INTO feld (artikel_id, name) VALUES (999999, 'verwaist')");
        uhr->vorspulen(1000);
        QVERIFY_THROWS_EXCEPTION(db::SqlFehler, db->preisbeleg_speichern(a, beleg(), bild(drei), 10, 1));
        db->con.rollback();
        db->preisbelegdateien_nachholen();
        for (const qint64 id : alt) QCOMPARE(bild_datei(id), name(id));

        const qint64 neu = reihe(b, 1, drei, 10, 1).first();
        qint64 summe = 0;
        for (const QString& n : dateien()) summe += QFileInfo(QDir(bildordner()).filePath(n)).size();
        QVERIFY(summe <= 10 * 1024 * 1024);
        QCOMPARE(bild_datei(alt[0]), QString());
        QVERIFY(!dateien().contains(name(alt[0])));
        for (const qint64 id : {alt[1], alt[2], neu}) QCOMPARE(bild_datei(id), name(id));
    }

    void speichern_anweisung_scheitert() {
        const QList<qint64> alt = reihe(a, 2);
        const QStringList vorher = dateien();
        // A statement of the trimming fails after the new row and its picture are written.
        db->con.ausfuehren(u"CREATE TEMP TRIGGER sperre BEFORE DELETE ON preisbeleg BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
        QVERIFY_THROWS_EXCEPTION(db::SqlFehler, db->preisbeleg_speichern(a, beleg(), bild(500), 1));
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(dateien(), vorher);
        QCOMPARE(anzahl(), qint64(2));
        for (const qint64 id : alt) QCOMPARE(bild_datei(id), name(id));
    }

    void schreib_und_umbenennfehler() {
        const qint64 erster = db->preisbeleg_speichern(a, beleg(), bild(10));
        // The temporary name of the next receipt is taken by a folder: the picture cannot be written.
        QVERIFY(QDir(bildordner()).mkdir(name(erster + 1) + s(".tmp")));
        const qint64 zweiter = db->preisbeleg_speichern(a, beleg(), bild(10));
        QCOMPARE(zweiter, erster + 1);
        QCOMPARE(bild_datei(zweiter), QString());

        // The final name of the next one is a folder with content: the move into place fails.
        QVERIFY(QDir(bildordner()).mkpath(name(zweiter + 1) + s("/inhalt")));
        const qint64 dritter = db->preisbeleg_speichern(a, beleg(), bild(10));
        QCOMPARE(bild_datei(dritter), QString());
        QVERIFY(!db->con.in_transaktion());
        QVERIFY(!QFile::exists(QDir(bildordner()).filePath(name(dritter) + s(".tmp"))));
        QCOMPARE(anzahl(), qint64(3));
        QCOMPARE(bild_datei(erster), name(erster));
    }

    void platz() {
        const QList<qint64> ids = reihe(a, 2, 100);
        const QDir d(bildordner());
        schreiben(d.filePath(s("preisbeleg-999.jpg")), "verwaist");
        schreiben(d.filePath(s("preisbeleg-5.jpg.tmp")), "halb");
        schreiben(d.filePath(s("notiz.txt")), "fremd");

        {
            db::Transaktion t(db->con);
            db->preisbelege_platz();
            QCOMPARE(dateien().size(), 5);  // inside a transaction nothing goes
        }
        const Datenbank::Belegplatz p = db->preisbelege_platz();
        QCOMPARE(p.eintraege, qint64(2));
        QCOMPARE(p.bilder, qint64(2));
        QCOMPARE(p.bytes, qint64(200));
        QCOMPARE(dateien(), (QStringList{s("notiz.txt"), name(ids[0]), name(ids[1])}));
    }

    // What a kill between a receipt's commit and its picture's move leaves behind is tidied:
    // the committed row gets its picture from the ".tmp" file, a row whose picture is gone
    // keeps its data without the name, other ".tmp" files and pictures no row names go,
    // foreign files and names stay; inside a transaction nothing happens.
    void aufraeumen_nach_abbruch() {
        const QList<qint64> ids = reihe(a, 3, 100);
        const QDir d(bildordner());
        // Made before the damage: a stored receipt measures every picture and would already
        // take the name off a row whose file is gone.
        const qint64 fremd = db->preisbeleg_speichern(b, beleg(), QByteArray(), 10, 250);
        db->con.ausfuehren(u"UPDATE preisbeleg SET bild_datei = 'preisbeleg-77.jpg' WHERE id = ?", {fremd});
        db->con.commit();
        // Killed after the commit, before the move.
        QVERIFY(QFile::rename(d.filePath(name(ids[0])), d.filePath(name(ids[0])) + s(".tmp")));
        // Gone without a trace.
        QVERIFY(QFile::remove(d.filePath(name(ids[1]))));
        schreiben(d.filePath(s("preisbeleg-999.jpg")), "verwaist");
        schreiben(d.filePath(s("preisbeleg-50.jpg.tmp")), "halb");
        schreiben(d.filePath(s("notiz.txt")), "fremd");
        const QStringList vorher = dateien();

        {
            db::Transaktion t(db->con);
            const Datenbank::Belegaufraeumung nichts = db->preisbelege_aufraeumen();
            QCOMPARE(nichts.temporaer_entfernt + nichts.eingesetzt + nichts.verweise_geleert + nichts.verwaist_entfernt,
                     qint64(0));
            QCOMPARE(dateien(), vorher);
        }

        const Datenbank::Belegaufraeumung r = db->preisbelege_aufraeumen();
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(r.eingesetzt, qint64(1));
        QCOMPARE(r.verweise_geleert, qint64(1));
        QCOMPARE(r.temporaer_entfernt, qint64(1));
        QCOMPARE(r.verwaist_entfernt, qint64(1));
        QCOMPARE(dateien(), (QStringList{s("notiz.txt"), name(ids[0]), name(ids[2])}));
        QCOMPARE(bild_datei(ids[0]), name(ids[0]));
        QCOMPARE(bild_datei(ids[1]), s(""));
        QCOMPARE(bild_datei(fremd), s("preisbeleg-77.jpg"));
        QCOMPARE(anzahl(), qint64(4));
        QCOMPARE(db::als_text(db->con.wert(u"SELECT titel FROM preisbeleg WHERE id = ?", {ids[1]})), s("Seite"));
        QCOMPARE(db->preisbeleg_bildpfad(db->con.erste(u"SELECT * FROM preisbeleg WHERE id = ?", {ids[0]})),
                 d.filePath(name(ids[0])));

        // A second pass finds nothing left to do.
        const Datenbank::Belegaufraeumung zweite = db->preisbelege_aufraeumen();
        QCOMPARE(zweite.temporaer_entfernt + zweite.eingesetzt + zweite.verweise_geleert + zweite.verwaist_entfernt,
                 qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestPreisbelege)
#include "test_preisbelege.moc"
