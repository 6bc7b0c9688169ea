// The import run over the preview entries: new sources with the retailer's field layout,
// updates of the matched source and its group, and one unit of work that a failure undoes.

#include "basis/fehler.h"
#include "importieren/eintraege.h"
#include "db/teilruecknahme.h"
#include "db/verbindung.h"
#include "importieren/lauf.h"
#include "sprache/sprache.h"

#include "importdaten.h"

#include "bib/dateigrenze.h"
#include "bib/fehler_von.h"
#include "bib/kindprozess.h"
#include "bib/werte.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTimer>
#include <QtTest>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

#ifndef Q_OS_WIN
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using importieren::Importeintrag;
using importtest::bilden;
using importtest::s;

namespace {

// The fields of a source as "name=selector" without the image field.
QString felder(importtest::Bestand& b, qint64 id) {
    QStringList l;
    for (const db::Zeile& f : b.db->felder(id)) {
        const QString name = db::als_text(f[u"name"]);
        if (name != db::PRODUKTBILD_NAME) l << name + u'=' + db::als_text(f[u"selektor"]);
    }
    return l.join(u' ');
}

qint64 id_von(importtest::Bestand& b, const char* url) {
    return db::als_ganz(b.db->con.wert(u"SELECT id FROM artikel WHERE url = ?", {s(url)})).value_or(-1);
}

db::Wert spalte(importtest::Bestand& b, qint64 id, const char* name) {
    return b.db->con.wert(QStringLiteral("SELECT %1 FROM artikel WHERE id = ?").arg(QLatin1String(name)), {id});
}

// Every row of every table of the store, as text in key order: two equal dumps are two equal
// stores.
QStringList auszug(db::Verbindung& con) {
    QStringList zeilen;
    for (const db::Zeile& t : con.abfrage(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name")) {
        const QString tabelle = db::als_text(t[0]);
        for (const db::Zeile& z : con.abfrage(QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(tabelle))) {
            QStringList werte;
            for (int i = 0; i < z.groesse(); ++i) werte << db::beschreibung(z.wert(i));
            zeilen << tabelle + u':' + werte.join(u'|');
        }
    }
    return zeilen;
}

qint64 zahl(importtest::Bestand& b, const char* sql) { return db::als_ganz(b.db->con.wert(QString::fromUtf8(sql))).value_or(-1); }

#ifndef Q_OS_WIN
// The entries of a file of `anzahl` new sources K-0, K-1, ... for the store at `pfad`, formed
// as the import window forms them (what a child process imports).
std::vector<Importeintrag> neue_quellen(const QString& pfad, int anzahl) {
    db::Datenbank d(pfad);
    QByteArray text = "SAP;URL;Bezeichnung\n";
    for (int i = 0; i < anzahl; ++i)
        text += "K-" + QByteArray::number(i) + ";https://www.shop-c.test/k/" + QByteArray::number(i) + ";Neu\n";
    const auto datei = importieren::datei_annehmen(importtest::tabelle(text.constData()));
    return importieren::eintraege_bilden(d, datei.datei, true);
}
#endif

}  // namespace

class TestImportlauf : public QObject {
    Q_OBJECT

private slots:
    // New sources start with the shop template of their retailer, else the layout of a set-up
    // source there, else the single empty price field; the profile is the one chosen.
    void neue_quellen_mit_feldern_data() {
        QTest::addColumn<bool>("vorlage");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("mit vorlage") << true
                                     << s("Preis=.vorlage-preis Grundpreis=.gp|Preis=.vorlage-preis Grundpreis=.gp|"
                                          "Preis=.preis|Preis=");
        QTest::newRow("ohne vorlage") << false << s("Preis=|Preis=|Preis=|Preis=");
    }
    void neue_quellen_mit_feldern() {
        QFETCH(bool, vorlage);
        QFETCH(QString, erwartet);
        importtest::Bestand b;
        const auto e = bilden(b,
                              "SAP;URL;Bezeichnung\nN-1;www.shop-a.test/1;Eins\nN-2;https://shop-a.test/2;Zwei\n"
                              "N-3;https://www.shop-b.test/3;Drei\nN-4;https://www.shop-c.test/4;Vier\n");
        const auto ergebnis = importieren::importieren(*b.db, e, {vorlage, s("Einkauf")});
        QCOMPARE(ergebnis.angelegt, 4);
        QCOMPARE(ergebnis.aktualisiert, 0);
        QCOMPARE(ergebnis.text, s("4 Quellen zu 4 Artikeln angelegt, 0 Quellen aktualisiert."));
        const qint64 n1 = id_von(b, "https://www.shop-a.test/1");
        QVERIFY(n1 > 0);
        QStringList ist;
        for (const char* url : {"https://www.shop-a.test/1", "https://shop-a.test/2", "https://www.shop-b.test/3",
                                "https://www.shop-c.test/4"})
            ist << felder(b, id_von(b, url));
        QCOMPARE(ist.join(u'|'), erwartet);
        QCOMPARE(db::als_text(spalte(b, n1, "browserprofil")), s("Einkauf"));
        QCOMPARE(db::als_text(spalte(b, n1, "bezeichnung")), s("Eins"));
        // The stored template is untouched by the copies handed on.
        QCOMPARE(b.db->vorlage_holen(s("shop-a.test"))->size(), size_t(3));
    }

    // A further source of a known number takes the group's master data; priority and tiers
    // of the row apply to the whole group.
    void weitere_quelle() {
        importtest::Bestand b;
        const auto e = bilden(b, "SAP;URL;Bezeichnung;VK;Wichtig;Staffelmenge 1;Staffelpreis 1\n"
                                 "A-1;https://www.shop-c.test/9;Anders;99;nein;10;3,5\n");
        QCOMPARE(e[0].status, importieren::STATUS_WEITERE_QUELLE);
        importieren::importieren(*b.db, e, {true, QString()});
        const qint64 neu = id_von(b, "https://www.shop-c.test/9");
        QCOMPARE(db::als_text(spalte(b, neu, "bezeichnung")), s("Schraube"));
        QCOMPARE(spalte(b, neu, "eigener_preis"), db::Wert(4.5));
        QCOMPARE(db::als_text(spalte(b, neu, "browserprofil")), s("Standard"));
        QCOMPARE(zahl(b, "SELECT COUNT(*) FROM artikel WHERE eigene_nummer = 'A-1' AND wichtig = 1"), 0);
        QCOMPARE(b.db->eigene_staffel_holen(s("A-1")), (std::vector<std::pair<int, double>>{{10, 3.5}}));
    }

    // An update writes the new address (and forgets the old page's readings), the given master
    // data on the group, the area only when the table has an area column.
    void aktualisieren_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");  // url bereich bezeichnung preis vk mwst marke wichtig quell verlauf
        QTest::newRow("nur adresse")
            << s("SAP;URL\nA-1;https://www.shop-a.test/p/2\n")
            << s("https://www.shop-a.test/p/2|Eisenwaren|Schraube|4.5|netto|7.0|Alt|1|auto|0");
        QTest::newRow("gleiche adresse behaelt lesungen")
            << s("SAP;URL;Marke\nA-1;https://www.shop-a.test/p/1;Neu\n")
            << s("https://www.shop-a.test/p/1|Eisenwaren|Schraube|4.5|netto|7.0|Neu|1|auto|1");
        QTest::newRow("leerer bereich leert")
            << s("SAP;URL;Bereich;Bezeichnung;Wichtig\nA-1;https://www.shop-a.test/p/1;;;\n")
            << s("https://www.shop-a.test/p/1||Schraube|4.5|netto|7.0|Alt|0|auto|1");
        QTest::newRow("alle werte")
            << s("SAP;URL;Bereich;Bezeichnung;VK;VK-Basis;MwSt;Händlerpreisbasis;Marke\n"
                 "A-1;shop-a.test/q;Neu;Bolzen;5,5;brutto;19;netto;Neu\n")
            << s("https://shop-a.test/q|Neu|Bolzen|5.5|brutto|19.0|Neu|1|netto|0");
        QTest::newRow("mwst ohne zahl bleibt") << s("SAP;URL;MwSt\nA-1;https://www.shop-a.test/p/1;frei\n")
                                               << s("https://www.shop-a.test/p/1|Eisenwaren|Schraube|4.5|netto|7.0|Alt|1|auto|1");
    }
    void aktualisieren() {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        importtest::Bestand b;
        b.db->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis) VALUES (?, '2026-01-01T08:00:00', 4.2)",
                             {b.a1});
        b.db->con.commit();
        const auto e = bilden(b, text.toUtf8().constData());
        QCOMPARE(e[0].status, importieren::STATUS_AKTUALISIERT);
        const auto ergebnis = importieren::importieren(*b.db, e);
        QCOMPARE(ergebnis.aktualisiert, 1);
        QCOMPARE(ergebnis.text, s("Keine Quelle angelegt, 1 Quelle aktualisiert."));
        QStringList ist;
        for (const char* name : {"url", "bereich", "bezeichnung", "eigener_preis", "vk_preisbasis", "mwst_satz", "marke",
                                 "wichtig", "quell_preisbasis"})
            ist << db::als_text(spalte(b, b.a1, name));
        ist << QString::number(zahl(b, "SELECT COUNT(*) FROM verlauf"));
        QCOMPARE(ist.join(u'|'), erwartet);
    }

    // Before the run, the sources it will clear are known: exactly those that lose their
    // history in it.
    void neue_adressen_vorab_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");  // numbers of the sources cleared
        QTest::newRow("eine neue adresse, eine gleiche, eine neue quelle")
            << s("SAP;URL\nA-1;https://www.shop-a.test/p/2\nB-1;https://www.shop-b.test/p/1\nN-1;https://www.shop-c.test/1\n")
            << s("A-1");
        QTest::newRow("gleiche adressen") << s("SAP;URL\nA-1;https://www.shop-a.test/p/1\nB-1;https://www.shop-b.test/p/1\n")
                                          << QString();
        QTest::newRow("beide neu") << s("SAP;URL\nA-1;https://www.shop-a.test/p/2\nB-1;https://www.shop-b.test/p/9\n")
                                   << s("A-1 B-1");
        // Letter case of scheme and host and the default port do not make another page; the
        // path keeps its case.
        QTest::newRow("schema und host gross") << s("SAP;URL\nA-1;HTTPS://WWW.Shop-A.test/p/1\nB-1;Https://www.SHOP-B.test/p/1\n")
                                               << QString();
        QTest::newRow("standardport") << s("SAP;URL\nA-1;https://www.shop-a.test:443/p/1\nB-1;https://www.shop-b.test:/p/1\n")
                                      << QString();
        QTest::newRow("anderer port und pfad gross")
            << s("SAP;URL\nA-1;https://www.shop-a.test:8443/p/1\nB-1;https://www.shop-b.test/P/1\n") << s("A-1 B-1");
        QTest::newRow("http port 80 ist nicht https") << s("SAP;URL\nA-1;http://www.shop-a.test:80/p/1\n") << s("A-1");
    }
    void neue_adressen_vorab() {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        importtest::Bestand b;
        for (const qint64 id : {b.a1, b.b1})
            b.db->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis) VALUES (?, '2026-01-01T08:00:00', 4.2)",
                                 {id});
        b.db->con.commit();
        const auto e = bilden(b, text.toUtf8().constData());
        const QList<qint64> vorab = importieren::quellen_mit_neuer_adresse(e);
        importieren::importieren(*b.db, e);
        QList<qint64> geleert;
        QStringList nummern;
        for (const qint64 id : {b.a1, b.b1})
            if (!db::als_ganz(b.db->con.wert(u"SELECT COUNT(*) FROM verlauf WHERE artikel_id = ?", {id})).value_or(0)) {
                geleert << id;
                nummern << db::als_text(spalte(b, id, "eigene_nummer"));
            }
        QCOMPARE(nummern.join(u' '), erwartet);
        QCOMPARE(vorab, geleert);
    }

    // A replaced own price is kept in the own-price history.
    void preis_verlauf() {
        importtest::Bestand b;
        importieren::importieren(*b.db, bilden(b, "SAP;URL;VK\nA-1;https://www.shop-a.test/p/1;6\n"));
        QCOMPARE(zahl(b, "SELECT COUNT(*) FROM vk_verlauf WHERE eigene_nummer = 'A-1' AND vk = 4.5"), 1);
    }

    // Price cells as shops and price lists write them, through the import into the store: a
    // pair joined by a dash beside an amount (quantities, delivery days, a month, an article
    // number, a time) never becomes the price; a cell that is a range stores its lower end; a
    // cell that cannot be read for certain skips its row, naming the column, and stores nothing.
    void preiszellen_im_lauf_data() {
        QTest::addColumn<QString>("vk");         // the own price cell
        QTest::addColumn<QString>("stufe");      // the price cell of tier 1 (quantity 10)
        QTest::addColumn<QString>("erwartet");   // stored "VK | tiers", or the skip status
        const QString unklar_vk = s("übersprungen – ") + importieren::fehler_spanne(s("eigener_preis"));
        const QString datum_vk = s("übersprungen – ") + importieren::fehler_datum(s("eigener_preis"));
        QTest::newRow("staffel in klammern") << s("4,99 € (10-19 Stk.)") << QString() << s("4.99 | ");
        QTest::newRow("ab eins") << s("12,00 € (1-9 Stk.)") << QString() << s("12 | ");
        QTest::newRow("lieferzeit") << s("19,99 € inkl. Versand 2-3 Werktage") << QString() << s("19.99 | ");
        QTest::newRow("stand monat") << s("9,99 € (Stand 05-2024)") << QString() << s("9.99 | ");
        QTest::newRow("artikelnummer") << s("Art. 12-34: 5,00 €") << QString() << s("5 | ");
        QTest::newRow("staffelpreis mit mengen") << QString() << s("5,49 € (1-9 Stk.)") << s("- | 10:5.49");
        QTest::newRow("mengen vor dem betrag") << s("(10-19 Stk.) 4,99 €") << QString() << s("4.99 | ");
        QTest::newRow("spanne neben mengen") << s("4,99 \u2013 5,99 € (10-19 Stk.)") << QString() << unklar_vk;
        QTest::newRow("uhrzeiten") << s("10:00-12:00") << QString() << unklar_vk;
        QTest::newRow("uhrzeiten mit blanks") << s("10:00 - 12:00") << QString() << unklar_vk;
        // What held before stays.
        QTest::newRow("spanne halbgeviert") << s("12,99 \u2013 14,99 €") << QString() << s("12.99 | ");
        QTest::newRow("spanne bindestrich") << s("9,99 - 12,99") << QString() << s("9.99 | ");
        QTest::newRow("spanne geviert ohne blanks") << s("12,99\u201414,99") << QString() << s("12.99 | ");
        QTest::newRow("spanne minuszeichen") << s("12,99 \u2212 14,99 €") << QString() << s("12.99 | ");
        QTest::newRow("spanne wort davor") << s("ab 12,99 - 14,99 EUR") << QString() << s("12.99 | ");
        QTest::newRow("staffelpreis spanne") << QString() << s("4,99 \u2013 5,49 €") << s("- | 10:4.99");
        QTest::newRow("absteigend") << s("10\u20135") << QString() << unklar_vk;
        QTest::newRow("drei enden") << s("5 - 10 - 15 €") << QString() << unklar_vk;
        QTest::newRow("datum") << s("05-01-2024") << QString() << datum_vk;
        QTest::newRow("prozent") << s("12,99 € - 10 %") << QString() << s("12.99 | ");
    }
    void preiszellen_im_lauf() {
        QFETCH(QString, vk);
        QFETCH(QString, stufe);
        QFETCH(QString, erwartet);
        importtest::Bestand b;
        const QString text = s("SAP;URL;VK;Staffelmenge 1;Staffelpreis 1\nN-1;https://www.shop-c.test/p;") + vk + u';' +
                             (stufe.isEmpty() ? QString() : s("10")) + u';' + stufe + u'\n';
        const auto e = bilden(b, importtest::tabelle(text.toUtf8().constData()));
        QCOMPARE(int(e.size()), 1);
        importieren::importieren(*b.db, e);
        const qint64 id = id_von(b, "https://www.shop-c.test/p");
        if (importieren::ist_uebersprungen(e[0].status)) {
            QCOMPARE(e[0].status, erwartet);
            QCOMPARE(id, qint64(-1));
            return;
        }
        QVERIFY2(id > 0, qPrintable(e[0].status));
        const std::optional<double> preis = db::als_zahl(spalte(b, id, "eigener_preis"));
        QStringList stufen;
        for (const auto& [menge, p] : b.db->eigene_staffel_holen(s("N-1"))) stufen << s("%1:%2").arg(menge).arg(p);
        QCOMPARE((preis ? QString::number(*preis) : s("-")) + s(" | ") + stufen.join(u' '), erwartet);
    }

    // Skipped entries are passed over; nothing to do still gives the result line.
    void nur_uebersprungene() {
        importtest::Bestand b;
        const qint64 vorher = zahl(b, "SELECT COUNT(*) FROM artikel");
        const auto e = bilden(b, "SAP;URL\nA-1;https://www.shop-a.test/x\n;https://y.test\n", false);
        const auto ergebnis = importieren::importieren(*b.db, e);
        QCOMPARE(ergebnis.angelegt + ergebnis.aktualisiert, 0);
        QCOMPARE(ergebnis.text, s("Keine Quelle angelegt, 0 Quellen aktualisiert."));
        QCOMPARE(zahl(b, "SELECT COUNT(*) FROM artikel"), vorher);
        QCOMPARE(importieren::importieren(*b.db, {}).text, s("Keine Quelle angelegt, 0 Quellen aktualisiert."));
    }

    // The result line in the English interface; the stored outcome texts stay German.
    void englisch() {
        importtest::Bestand b;
        const auto e = bilden(b, "SAP;URL\nN-1;https://www.shop-c.test/1\n");
        QCOMPARE(sprache::waehlen(QStringLiteral("en")), QStringLiteral("en"));
        const auto ergebnis = importieren::importieren(*b.db, e);
        sprache::waehlen(QStringLiteral("de"));
        QCOMPARE(ergebnis.text, s("Created 1 source for 1 article, updated 0 sources."));
        QCOMPARE(e[0].status, s("neu"));
    }

    // Two new rows of one new number: the second source gets the group the first made.
    void neue_gruppe_zweimal() {
        importtest::Bestand b;
        const auto e = bilden(b, "SAP;URL;Bezeichnung;Wichtig\nN-1;https://www.shop-c.test/1;Erste;ja\n"
                                 "N-1;https://www.shop-d.test/1;Zweite;nein\n");
        const auto ergebnis = importieren::importieren(*b.db, e);
        QCOMPARE(ergebnis.angelegt, 2);
        // The line counts what it names: two sources of one article.
        QCOMPARE(ergebnis.text, s("2 Quellen zu 1 Artikel angelegt, 0 Quellen aktualisiert."));
        QCOMPARE(db::als_text(spalte(b, id_von(b, "https://www.shop-d.test/1"), "bezeichnung")), s("Erste"));
        QCOMPARE(zahl(b, "SELECT SUM(wichtig) FROM artikel WHERE eigene_nummer = 'N-1'"), 0);
    }

    // A store that cannot grow under a limit on the size of files: the run says which file
    // and why, in German, and brings in nothing; the next run goes through.
    void unter_dateigrenze() {
#ifdef Q_OS_WIN
        QSKIP("no limit on the size of a file here");
#else
        importtest::Bestand b;
        QByteArray text = "SAP;URL;Bezeichnung\n";
        for (int i = 0; i < 3000; ++i)
            text += "G-" + QByteArray::number(i) + ";https://www.shop-c.test/g/" + QByteArray::number(i) + ";" +
                    QByteArray(300, char('a' + i % 26)) + QByteArray::number(i) + "\n";
        const auto e = bilden(b, text.constData());
        QCOMPARE(int(e.size()), 3000);
        const qint64 vorher = zahl(b, "SELECT COUNT(*) FROM artikel");
        const qint64 groesse =
            std::max(QFileInfo(b.db->pfad).size(), QFileInfo(b.db->pfad + s("-wal")).size());
        QString meldung;
        {
            const testbib::Dateigrenze grenze(groesse + 65536);
            meldung = testbib::fehler_von<basis::Laufzeitfehler>([&] { importieren::importieren(*b.db, e); });
        }
        const QString erwartet = s("Die Datei %1 kann nicht geschrieben werden: Die Datei würde größer, als das System "
                                   "einer Datei erlaubt (technische Angabe: %2).")
                                     .arg(QDir::toNativeSeparators(b.db->pfad), qt_error_string(EFBIG));
        QCOMPARE(meldung, erwartet);
        QCOMPARE(zahl(b, "SELECT COUNT(*) FROM artikel"), vorher);
        QCOMPARE(importieren::importieren(*b.db, e).angelegt, 3000);
#endif
    }

    // The run on a worker's own connection: a write of the program's connection that comes
    // meanwhile waits for the run's end, beyond its own wait time, and is no part of the run;
    // a stop rolls the run back whole and is said as such.
    void nebenher_data() {
        QTest::addColumn<bool>("abbrechen");
        QTest::newRow("bis zum Ende") << false;
        QTest::newRow("angehalten") << true;
    }
    // A write of the program's while the run holds the store: it waits a moment at most, far
    // below its usual bound, and fails with the import's reason; the window's thread answers a
    // timer meanwhile, and nothing of the run is in the store yet. The worker is held at its
    // 10th entry until the test lets it go. The same write after the run is stored; the run is
    // whole (or rolled back after the stop), also once the store is opened anew.
    void nebenher() {
        QFETCH(bool, abbrechen);
        importtest::Bestand b;
        constexpr int ZEILEN = 5000;
        QByteArray text = "SAP;URL;Bezeichnung\n";
        for (int i = 0; i < ZEILEN; ++i)
            text += "N-" + QByteArray::number(i) + ";https://www.shop-c.test/n/" + QByteArray::number(i) + ";Neu\n";
        const auto e = bilden(b, text.constData());
        QCOMPARE(int(e.size()), ZEILEN);
        const qint64 vorher = zahl(b, "SELECT COUNT(*) FROM artikel");

        std::atomic<bool> abbruch{false};
        QSemaphore angekommen, weiter;
        std::atomic<size_t> geschrieben{0}, nach_dem_halt{0};
        std::exception_ptr fehler;
        importieren::Importergebnis ergebnis;
        std::thread lauf([&] {
            try {
                ergebnis = importieren::importieren_nebenher(b.db->pfad, e, {}, abbruch, [&](size_t n, size_t) {
                    geschrieben = n;
                    if (n > 10) ++nach_dem_halt;
                    if (n == 10) {
                        angekommen.release();
                        weiter.tryAcquire(1, 60000);
                    }
                });
            } catch (...) {
                fehler = std::current_exception();
            }
        });
        const auto beenden = qScopeGuard([&] {
            abbruch = true;
            weiter.release();
            if (lauf.joinable()) lauf.join();
        });
        QVERIFY(angekommen.tryAcquire(1, 60000));
        const auto beginn = std::chrono::steady_clock::now();
        const QString meldung = testbib::fehler_von([&] { b.db->einstellung_setzen(s("waehrend_des_imports"), s("1")); });
        const auto gewartet = std::chrono::steady_clock::now() - beginn;
        QCOMPARE(meldung, s("Ein Import schreibt gerade in die Datenbank; die Änderung wurde nicht gespeichert. Bitte nach dem Import noch einmal."));
        // The usual bound is 5 s; beside the import the wait ends after a moment.
        QVERIFY2(gewartet < std::chrono::milliseconds(b.db->con.wartezeit() - 1000),
                 qPrintable(QString::number(std::chrono::duration_cast<std::chrono::milliseconds>(gewartet).count())));
        QVERIFY(!b.db->con.in_transaktion());
        bool getickt = false;
        QTimer::singleShot(0, [&] { getickt = true; });
        QVERIFY(QTest::qWaitFor([&] { return getickt; }, 20000));
        QCOMPARE(size_t(geschrieben), size_t(10));
        QCOMPARE(zahl(b, "SELECT COUNT(*) FROM artikel"), vorher);

        if (abbrechen) abbruch = true;
        weiter.release();
        lauf.join();
        b.db->einstellung_setzen(s("waehrend_des_imports"), s("1"));
        if (abbrechen) {
            QVERIFY_THROWS_EXCEPTION(importieren::Importabbruch, std::rethrow_exception(fehler));
            // The stop is seen at the next entry: the run does not go on to its end.
            QCOMPARE(size_t(nach_dem_halt), size_t(0));
            QCOMPARE(zahl(b, "SELECT COUNT(*) FROM artikel"), vorher);
        } else {
            QVERIFY(!fehler);
            QCOMPARE(ergebnis.angelegt, ZEILEN);
            QCOMPARE(ergebnis.text, s("5.000 Quellen zu 5.000 Artikeln angelegt, 0 Quellen aktualisiert."));
            QCOMPARE(zahl(b, "SELECT COUNT(*) FROM artikel"), vorher + ZEILEN);
            // The program's SQL functions work on the worker's connection as on its own.
            QCOMPARE(zahl(b, "SELECT COUNT(*) FROM artikel WHERE nummer_schluessel = lower(eigene_nummer) AND eigene_nummer LIKE 'N-%'"),
                     qint64(ZEILEN));
        }
        QCOMPARE(zahl(b, "SELECT COUNT(*) FROM teilruecknahme"), 0);
        QVERIFY(!b.db->con.in_transaktion());
        b.db.reset();
        b.db = std::make_unique<db::Datenbank>();
        QCOMPARE(db::Datenbank::zurueckgenommene_importteile_abholen(), 0);
        QCOMPARE(b.db->einstellung(s("waehrend_des_imports")), s("1"));
        QCOMPARE(zahl(b, "SELECT COUNT(*) FROM artikel"), abbrechen ? vorher : vorher + ZEILEN);
    }

    // Saves of the program one after another through the whole run and its end, on a disk kept
    // busy by a writer beside: none waits its usual bound, each one during the run is refused
    // with the import's reason, and every one after the run is stored. The saves are driven by
    // the run's progress (one each 200 entries, the run waiting for its answer), not by a clock,
    // and go on for 20 after the end.
    void nebenher_viele_schreiber() {
        importtest::Bestand b;
        constexpr int ZEILEN = 3000;
        QByteArray text = "SAP;URL;Bezeichnung\n";
        for (int i = 0; i < ZEILEN; ++i)
            text += "V-" + QByteArray::number(i) + ";https://www.shop-c.test/v/" + QByteArray::number(i) + ";Neu\n";
        const auto e = bilden(b, text.constData());
        const qint64 vorher = zahl(b, "SELECT COUNT(*) FROM artikel");
        std::atomic<bool> nie{false}, fertig{false}, belastet{true};
        // The busy disk: 1 MB written and synced, again and again, in the store's folder.
        std::thread platte([&, pfad = b.db->pfad + s(".last")] {
            QFile f(pfad);
            if (!f.open(QIODevice::WriteOnly)) return;
            const QByteArray block(1 << 20, 'x');
            while (belastet) {
                f.seek(0);
                f.write(block);
                f.flush();
#ifndef Q_OS_WIN
                ::fsync(f.handle());
#endif
            }
            f.close();
            QFile::remove(pfad);
        });
        const auto entlasten = qScopeGuard([&] {
            belastet = false;
            platte.join();
        });
        QSemaphore schritt, versucht;
        auto lauf = std::async(std::launch::async, [&] {
            const auto r = importieren::importieren_nebenher(b.db->pfad, e, {}, nie, [&](size_t n, size_t) {
                if (n % 200 != 0) return;
                // The run goes on once the save has had its answer: every one of them meets it.
                schritt.release();
                versucht.tryAcquire(1, 60000);
            });
            fertig = true;
            schritt.release();
            return r;
        });
        const QString grund = s("Ein Import schreibt gerade in die Datenbank; die Änderung wurde nicht gespeichert. Bitte nach dem Import noch einmal.");
        int abgewiesen = 0, danach = 0, versuch = 0;
        std::chrono::steady_clock::duration laengste{};
        while (danach < 20) {
            if (!fertig) schritt.tryAcquire(1, 60000);
            const bool nach_dem_ende = fertig;
            const auto beginn = std::chrono::steady_clock::now();
            const QString meldung = testbib::fehler_von([&] { b.db->einstellung_setzen(QStringLiteral("neben_%1").arg(versuch), s("x")); });
            laengste = std::max(laengste, std::chrono::steady_clock::now() - beginn);
            if (!nach_dem_ende) versucht.release();
            if (meldung != u"<kein Fehler>") {
                QCOMPARE(meldung, grund);
                QVERIFY(!nach_dem_ende);
                ++abgewiesen;
            } else if (nach_dem_ende) {
                ++danach;
            }
            ++versuch;
            QVERIFY(versuch < 100000);
        }
        QCOMPARE(lauf.get().angelegt, ZEILEN);
        QCOMPARE(abgewiesen, ZEILEN / 200);
        QVERIFY2(laengste < std::chrono::milliseconds(b.db->con.wartezeit() - 1000),
                 qPrintable(QString::number(std::chrono::duration_cast<std::chrono::milliseconds>(laengste).count())));
        QCOMPARE(zahl(b, "SELECT COUNT(*) FROM artikel"), vorher + ZEILEN);
        QCOMPARE(db::als_ganz(b.db->con.wert(u"SELECT COUNT(*) FROM einstellungen WHERE schluessel LIKE 'neben_%'")).value_or(0),
                 qint64(versuch - abgewiesen));
    }

    // Another program holds the store's write lock, after a worker of this process (an import,
    // a compaction) has come and gone: the import's and the compaction's own connections and a
    // plain write each wait their own time only and fail in German, within a bound. A worker
    // that counted itself as another, or a mark left behind, would have them wait for good.
    void fremde_sperre_nach_einem_nebenlauf_data() {
        QTest::addColumn<QString>("art");
        QTest::newRow("Import") << s("Import");
        QTest::newRow("Verdichtung") << s("Verdichtung");
        QTest::newRow("Schreiben") << s("Schreiben");
    }
    void fremde_sperre_nach_einem_nebenlauf() {
#ifdef Q_OS_WIN
        QSKIP("the other program is a child process made by fork");
#else
        QFETCH(QString, art);
        importtest::Bestand b;
        const auto e = bilden(b, "SAP;URL;Bezeichnung\nN-1;https://www.shop-c.test/n/1;Neu\n");
        QCOMPARE(int(e.size()), 1);
        const QString pfad = b.db->pfad;
        std::atomic<bool> nie{false};
        // The workers that came and went.
        std::thread([&] { importieren::importieren_nebenher(pfad, e, {}, nie); }).join();
        std::thread([&] { db::Datenbank::verdichten_nebenher(pfad, nie); }).join();
        QCOMPARE(zahl(b, "SELECT COUNT(*) FROM artikel WHERE eigene_nummer = 'N-1'"), 1);

        int gesperrt[2], frei[2];
        QCOMPARE(::pipe(gesperrt), 0);
        QCOMPARE(::pipe(frei), 0);
        const pid_t fremd = ::fork();
        QVERIFY(fremd >= 0);
        if (fremd == 0) {
            ::close(gesperrt[0]);
            ::close(frei[1]);
            sqlite3* k = nullptr;
            if (sqlite3_open_v2(pfad.toUtf8().constData(), &k, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) ::_exit(1);
            sqlite3_busy_timeout(k, 10000);
            if (sqlite3_exec(k, "BEGIN IMMEDIATE; UPDATE einstellungen SET wert = wert WHERE schluessel = 'sprache';", nullptr,
                             nullptr, nullptr) != SQLITE_OK)
                ::_exit(1);
            if (::write(gesperrt[1], "x", 1) != 1) ::_exit(1);
            char c = 0;
            // Held until the test closes its end (or ends).
            while (::read(frei[0], &c, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(gesperrt[1]);
        ::close(frei[0]);
        const auto ende = qScopeGuard([&] {
            if (frei[1] >= 0) ::close(frei[1]);
            ::waitpid(fremd, nullptr, 0);
            ::close(gesperrt[0]);
        });
        pollfd warten{gesperrt[0], POLLIN, 0};
        QVERIFY2(::poll(&warten, 1, 60000) == 1, "the other program took no lock");

        auto versuch = std::async(std::launch::async, [&]() -> QString {
            try {
                if (art == u"Import") {
                    importieren::importieren_nebenher(pfad, e, {}, nie);
                } else if (art == u"Verdichtung") {
                    db::Datenbank::verdichten_nebenher(pfad, nie);
                } else {
                    db::Optionen o;
                    o.wartezeit_ms = 200;
                    db::Verbindung con(pfad, o);
                    con.ausfuehren(u"UPDATE einstellungen SET wert = 'x' WHERE schluessel = 'sprache'");
                    con.commit();
                }
            } catch (const std::exception& f) {
                return basis::fehlertext(f);
            }
            return s("kein Fehler");
        });
        // The import's and the compaction's connections wait their 5 s.
        const bool rechtzeitig = versuch.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        ::close(frei[1]);
        frei[1] = -1;
        QVERIFY2(rechtzeitig, "the wait for another program's lock did not end");
        QCOMPARE(versuch.get(), s("Die Datenbank wird von einem anderen Programm gesperrt."));
        QCOMPARE(zahl(b, "SELECT COUNT(*) FROM artikel WHERE eigene_nummer = 'N-1'"), 1);
#endif
    }

    // A store call that fails half-way undoes the whole run: the update before it included.
    void fehler_nimmt_alles_zurueck() {
        importtest::Bestand b;
        b.db->con.skript(u"CREATE TRIGGER kaputt BEFORE INSERT ON artikel WHEN NEW.eigene_nummer = 'X-3' "
                         u"BEGIN SELECT RAISE(ABORT, 'kaputt'); END;");
        const qint64 vorher = zahl(b, "SELECT COUNT(*) FROM artikel");
        const auto e = bilden(b, "SAP;URL;Bezeichnung\nA-1;https://www.shop-a.test/neu;Neu\n"
                                 "X-2;https://www.shop-c.test/2;Zwei\nX-3;https://www.shop-c.test/3;Drei\n");
        QCOMPARE(int(e.size()), 3);
        QVERIFY_THROWS_EXCEPTION(std::exception, importieren::importieren(*b.db, e));
        QCOMPARE(zahl(b, "SELECT COUNT(*) FROM artikel"), vorher);
        QCOMPARE(db::als_text(spalte(b, b.a1, "url")), s("https://www.shop-a.test/p/1"));
        QCOMPARE(db::als_text(spalte(b, b.a1, "bezeichnung")), s("Schraube"));
        QVERIFY(!b.db->con.in_transaktion());
        // The connection stays usable: the next run goes through.
        b.db->con.skript(u"DROP TRIGGER kaputt;");
        QCOMPARE(importieren::importieren(*b.db, e).angelegt, 2);
    }

    // A run beside the program that fails late, after the start's receipt clean-up ran beside it
    // and a write of the program's was refused: nothing of the run stays, a moved source keeps
    // its history and its receipt's picture, and the write made after the run stays.
    void nebenher_fehler_nimmt_alles_zurueck() {
        importtest::Bestand b;
        for (int i = 0; i < 4; ++i)
            b.db->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, waehrung, status) VALUES (?, ?, ?, 'EUR', 'ok')",
                                 {b.a1, QStringLiteral("2026-12-0%1T08:00:00").arg(i + 1), 4.0 + i});
        b.db->con.ausfuehren(u"INSERT INTO preisbeleg (artikel_id, zeitpunkt, alter_preis, neuer_preis, aenderung_prozent) "
                             u"VALUES (?, '2026-12-04T08:00:00', 6.0, 7.0, 16.7)",
                             {b.a1});
        const qint64 beleg = b.db->con.letzte_id();
        const QString bild = QDir(db::Datenbank::_preisbeleg_ordner()).filePath(QStringLiteral("preisbeleg-%1.jpg").arg(beleg));
        b.db->con.ausfuehren(u"UPDATE preisbeleg SET bild_datei = ? WHERE id = ?", {QFileInfo(bild).fileName(), beleg});
        b.db->con.commit();
        {
            QFile f(bild);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("\xff\xd8\xff\xe0 Bild");
        }
        constexpr int ZEILEN = 1800;
        QByteArray text = "SAP;URL;Bezeichnung\nA-1;https://www.shop-a.test/umgezogen;Neu\n";
        for (int i = 0; i < ZEILEN; ++i)
            text += "F-" + QByteArray::number(i) + ";https://www.shop-c.test/f/" + QByteArray::number(i) + ";Neu\n";
        const auto e = bilden(b, text.constData());
        QCOMPARE(int(e.size()), ZEILEN + 1);
        b.db->con.skript(u"CREATE TRIGGER kaputt BEFORE INSERT ON artikel WHEN NEW.eigene_nummer = 'F-1700' "
                         u"BEGIN SELECT RAISE(ABORT, 'kaputt'); END;");
        const QStringList vorher = [&] {
            QStringList z;
            for (const char* t : {"artikel", "feld", "verlauf", "preisbeleg", "eigene_staffel", "vk_verlauf"})
                z << QString::number(zahl(b, qPrintable(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t)))));
            return z;
        }();
        QSemaphore mitte, weiter;
        std::atomic<bool> nie{false};
        std::atomic<size_t> hoechste{0};
        auto lauf = std::async(std::launch::async, [&]() -> QString {
            try {
                importieren::importieren_nebenher(b.db->pfad, e, {}, nie, [&](size_t n, size_t) {
                    hoechste = n;
                    if (n != 600) return;
                    mitte.release();
                    weiter.tryAcquire(1, 60000);
                });
            } catch (const std::exception& f) {
                return basis::fehlertext(f);
            }
            return s("kein Fehler");
        });
        const auto loslassen = qScopeGuard([&] { weiter.release(); });
        QVERIFY(mitte.tryAcquire(1, 60000));
        // The moved source's receipt row is gone in the run's open transaction only: the
        // clean-up beside it keeps the picture.
        b.db->preisbelege_aufraeumen();
        QVERIFY2(QFileInfo::exists(bild), "the clean-up beside the run took the receipt's picture");
        QVERIFY(testbib::fehler_von([&] { b.db->einstellung_setzen(s("zwischen_den_teilen"), s("ja")); }) != u"<kein Fehler>");
        weiter.release();
        QVERIFY2(lauf.get().contains(s("kaputt")), "the run did not fail at its bad row");
        b.db->einstellung_setzen(s("zwischen_den_teilen"), s("ja"));
        QVERIFY2(hoechste > 1500, qPrintable(QString::number(hoechste)));
        const QStringList nachher = [&] {
            QStringList z;
            for (const char* t : {"artikel", "feld", "verlauf", "preisbeleg", "eigene_staffel", "vk_verlauf"})
                z << QString::number(zahl(b, qPrintable(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t)))));
            return z;
        }();
        QCOMPARE(nachher, vorher);
        QCOMPARE(db::als_text(spalte(b, b.a1, "url")), s("https://www.shop-a.test/p/1"));
        QCOMPARE(db::als_text(spalte(b, b.a1, "bezeichnung")), s("Schraube"));
        QCOMPARE(b.db->einstellung(s("zwischen_den_teilen")), s("ja"));
        QCOMPARE(zahl(b, "SELECT COUNT(*) FROM teilruecknahme"), 0);
        b.db->preisbelegdateien_nachholen();
        b.db->preisbelege_aufraeumen();
        QVERIFY2(QFileInfo::exists(bild), "the receipt's picture went with a run that was taken back");
    }

    // A run that the end of its process cut off (a crash, a kill) at its start, in its middle
    // or at its last entry: the store is as before the run, table by table, read as it lies and
    // again after an opening as a start makes it, whose repairs would touch the rows the run
    // wrote (a picture field filled from the source's picture address). Nothing is said to be
    // taken back, then or at a second start.
    void abgebrochener_prozess_data() {
        QTest::addColumn<int>("bei");
        QTest::newRow("am Anfang") << 1;
        QTest::newRow("in der Mitte") << 1200;
        QTest::newRow("beim letzten Eintrag") << 2000;
    }
    void abgebrochener_prozess() {
#ifdef Q_OS_WIN
        QSKIP("the child ends itself with _exit");
#else
        QFETCH(int, bei);
        importtest::Bestand b;
        // The moved source's picture field, in a state the start's repair leaves alone.
        b.db->con.ausfuehren(u"UPDATE artikel SET bild_url = 'https://www.shop-a.test/b/1.jpg' WHERE id = ?", {b.a1});
        b.db->con.ausfuehren(u"UPDATE feld SET letzter_wert = 'https://www.shop-a.test/b/0.jpg', "
                             u"letzter_status = 'Produktseite nicht gefunden (HTTP 404)' WHERE artikel_id = ? AND name = ?",
                             {b.a1, db::PRODUKTBILD_NAME});
        b.db->con.commit();
        const QString pfad = b.db->pfad;
        b.db.reset();
        b.db = std::make_unique<db::Datenbank>(pfad);
        const QStringList vorher = auszug(b.db->con);
        b.db.reset();
        db::Datenbank::zurueckgenommene_importteile_abholen();
        const auto [code, text] = testbib::kindprozess(s("kind_importiert"), QString::number(bei), pfad);
        QVERIFY2(code == 7, qPrintable(text.right(2000)));
        {
            db::Verbindung roh = db::Verbindung::nur_lesen(pfad);
            QCOMPARE(auszug(roh), vorher);
        }
        for (int start = 0; start < 2; ++start) {
            b.db = std::make_unique<db::Datenbank>(pfad);
            QCOMPARE(db::Datenbank::zurueckgenommene_importteile_abholen(), 0);
            QCOMPARE(auszug(b.db->con), vorher);
            b.db.reset();
        }
#endif
    }

    // A second start opens the store as the program does while a child process imports 5,000
    // rows into it, a store of the bench's count of sources (20,000): the opening waits at most
    // its bound and fails with the lock's message, or opens; the child's run goes on whole and
    // its result line is true. The child holds at its 2,500th entry until the opening has ended.
    void oeffnen_waehrend_ein_kind_importiert() {
#ifdef Q_OS_WIN
        QSKIP("the child signals through files");
#else
        importtest::Bestand b;
        {
            db::Transaktion t(b.db->con);
            std::vector<std::vector<db::Wert>> zeilen;
            for (int i = 0; i < 20000; ++i)
                zeilen.push_back({QStringLiteral("G-%1").arg(i), QStringLiteral("https://www.shop-d.test/g/%1").arg(i)});
            b.db->con.ausfuehren_viele(u"INSERT INTO artikel (eigene_nummer, bezeichnung, url) VALUES (?, 'Bestand', ?)", zeilen);
            t.fertig();
            b.db->con.commit();
        }
        const QString pfad = b.db->pfad;
        const qint64 vorher = zahl(b, "SELECT COUNT(*) FROM artikel");
        b.db.reset();
        const QString halt = pfad + s(".halt"), weiter = pfad + s(".weiter");
        auto kind = std::async(std::launch::async, [&] { return testbib::kindprozess(s("kind_importiert_gross"), s("2500"), pfad); });
        const auto loslassen = qScopeGuard([&] { QFile(weiter).open(QIODevice::WriteOnly); });
        QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(halt) || kind.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000),
                 "the child did not reach its halt");
        QVERIFY(QFileInfo::exists(halt));
        QString geoeffnet = s("geöffnet");
        try {
            db::Datenbank zweiter(pfad);
        } catch (const std::exception& f) {
            geoeffnet = basis::fehlertext(f);
        }
        QVERIFY2(geoeffnet == u"geöffnet" || geoeffnet.contains(s("Die Datenbank wird von einem anderen Programm gesperrt.")),
                 qPrintable(geoeffnet));
        QFile(weiter).open(QIODevice::WriteOnly);
        const auto [code, text] = kind.get();
        QVERIFY2(code == 0, qPrintable(text.right(2000)));
        QVERIFY2(text.contains(s("5.000 Quellen zu 5.000 Artikeln angelegt, 0 Quellen aktualisiert.")), qPrintable(text.right(2000)));
        b.db = std::make_unique<db::Datenbank>(pfad);
        QCOMPARE(zahl(b, "SELECT COUNT(*) FROM artikel"), vorher + 5000);
        QCOMPARE(zahl(b, "SELECT COUNT(*) FROM artikel WHERE eigene_nummer LIKE 'K-%'"), 5000);
#endif
    }
    // The child of oeffnen_waehrend_ein_kind_importiert: 5,000 new sources; at the given entry
    // it marks its halt and waits for the test's file, counted in rounds, not by a clock.
    void kind_importiert_gross() {
#ifndef Q_OS_WIN
        const QString bei = qEnvironmentVariable("KELVARO_KIND_SCHRITT");
        if (bei.isEmpty()) QSKIP("only as a child process");
        const QString pfad = qEnvironmentVariable("KELVARO_KIND_DATEN");
        const std::vector<Importeintrag> e = neue_quellen(pfad, 5000);
        std::atomic<bool> nie{false};
        const size_t halt = bei.toULongLong();
        const auto r = importieren::importieren_nebenher(pfad, e, {}, nie, [&](size_t n, size_t) {
            if (n != halt) return;
            QFile(pfad + s(".halt")).open(QIODevice::WriteOnly);
            for (int i = 0; i < 600000 && !QFileInfo::exists(pfad + s(".weiter")); ++i) ::usleep(100);
        });
        std::printf("%s\n", r.text.toUtf8().constData());
#endif
    }

    // Parts that a run of an earlier version left, still in the store when an import begins
    // (the store was opened before they came): the import takes them back first, so its own
    // end cannot make them stay; and a record the store refuses is dropped, not kept to stop
    // the import.
    void fruehere_teile_vor_dem_import_data() {
        QTest::addColumn<bool>("abgewiesen");
        QTest::newRow("lesbar") << false;
        QTest::newRow("abgewiesen") << true;
    }
    void fruehere_teile_vor_dem_import() {
        QFETCH(bool, abgewiesen);
        importtest::Bestand b;
        {
            db::Aufzeichnung aufzeichnung(b.db->con);
            db::Arbeitseinheit einheit(b.db->con);
            b.db->con.ausfuehren(u"UPDATE artikel SET bezeichnung = 'vom frueheren Lauf' WHERE id = ?", {b.a1});
            db::teil_vormerken(b.db->con, aufzeichnung.ruecknahme());
            einheit.abschliessen();
        }
        if (abgewiesen) {
            // A key of 1,001 columns: SQLite refuses the statement ("Expression tree is too large").
            QByteArray daten;
            QDataStream aus(&daten, QIODevice::WriteOnly);
            aus.setVersion(QDataStream::Qt_6_0);
            aus << quint32(0x4B524E31) << quint32(1) << quint8(1) << QByteArray("artikel") << quint32(1001);
            for (int i = 0; i < 1001; ++i) aus << quint32(0) << quint8(1) << qint64(b.b1);
            aus << quint32(0);
            b.db->con.ausfuehren(u"INSERT INTO teilruecknahme (daten) VALUES (?)", {daten});
            b.db->con.commit();
        }
        const auto e = bilden(b, "SAP;URL;Bezeichnung\nN-1;https://www.shop-c.test/n/1;Neu\n");
        std::atomic<bool> nie{false};
        QCOMPARE(importieren::importieren_nebenher(b.db->pfad, e, {}, nie).angelegt, 1);
        QCOMPARE(db::als_text(spalte(b, b.a1, "bezeichnung")), s("Schraube"));
        QCOMPARE(zahl(b, "SELECT COUNT(*) FROM teilruecknahme"), 0);
        QCOMPARE(zahl(b, "SELECT COUNT(*) FROM artikel WHERE eigene_nummer IN ('N-1', 'B-1')"), 2);
        // And the next import runs too.
        const auto weitere = bilden(b, "SAP;URL;Bezeichnung\nN-2;https://www.shop-c.test/n/2;Neu\n");
        QCOMPARE(importieren::importieren_nebenher(b.db->pfad, weitere, {}, nie).angelegt, 1);
    }

    // The child: a run of 2,000 new sources on the store, ended by _exit at the given entry.
    void kind_importiert() {
#ifndef Q_OS_WIN
        const QString bei = qEnvironmentVariable("KELVARO_KIND_SCHRITT");
        if (bei.isEmpty()) QSKIP("only as a child process");
        const QString pfad = qEnvironmentVariable("KELVARO_KIND_DATEN");
        const std::vector<Importeintrag> e = neue_quellen(pfad, 2000);
        std::atomic<bool> nie{false};
        const size_t ende = bei.toULongLong();
        importieren::importieren_nebenher(pfad, e, {}, nie, [&](size_t n, size_t) {
            if (n == ende) ::_exit(7);
        });
#endif
    }
};

QTEST_GUILESS_MAIN(TestImportlauf)
#include "test_importlauf.moc"
