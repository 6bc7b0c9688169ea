// Discarding the last price run after its process was killed (SIGKILL) at a moment of the run
// or of its end: a real run over pages of the test web in a child process, on a store that an
// earlier child's run filled (fields read "12,09 €" and "ok", history, identity rows); the
// child ends itself with SIGKILL at the moment the row names, which the program's own steps
// mark (a statement beginning, a result handed on, the end's packer, the end's signal), also
// for a run cancelled on its way. At the next start the run shows as interrupted (or as ended,
// where it was), and discarding it brings sources, fields, history and identity rows back
// exactly as before the run, with nothing it could not restore; also when the discard runs as
// the window's command does beside it, on a connection of its own.

#include "basis/uhr.h"
#include "bib/kindprozess.h"
#include "bib/pumpen.h"
#include "bib/webtest.h"
#include "db/datenbank.h"
#include "kontoschutz/kontoschutz.h"
#include "lauf/abfragelauf.h"
#include "laufsteuerung/laufsteuerung.h"
#include "rueckgaengig/schrittverlauf.h"
#include "schrittbefehle/schrittbefehle.h"

#include "bib/antworten.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>

namespace {

using basis::Json;

QString s(const char* t) { return QString::fromUtf8(t); }

const QString HOST = QStringLiteral("www.ruecksetz-shop.test");
constexpr int QUELLEN = 4;

QString dateiname(const QString& ordner) { return ordner + QStringLiteral("/kelvaro.db"); }

// A product page with structured data and the price in `.preis` (none when `preis` is empty).
QString produktseite(const QString& name, const QString& preis, const QString& gtin) {
    QString zahl = preis;
    zahl.replace(QLatin1Char(','), QLatin1Char('.'));
    const QString preisfeld = preis.isEmpty() ? QString() : QStringLiteral("<div class=\"preis\">%1 €</div>").arg(preis);
    return QStringLiteral(
               "<!DOCTYPE html><html lang=\"de\"><head><meta charset=\"utf-8\"><title>%1</title>"
               "<script type=\"application/ld+json\">{\"@context\":\"https://schema.org\",\"@type\":\"Product\","
               "\"name\":\"%1\",\"gtin13\":\"%3\",\"offers\":{\"@type\":\"Offer\",\"price\":\"%4\","
               "\"priceCurrency\":\"EUR\"}}</script></head><body><main><h1>%1</h1>%2</main></body></html>")
        .arg(name, preisfeld, gtin, zahl.isEmpty() ? QStringLiteral("0") : zahl);
}

// The moment a child ends itself at, read from its step "lauf:<art>:<n>".
struct Halt {
    QString art;
    int n = 0;
};

Halt haltpunkt;
std::atomic<int> gesehen{0};

[[noreturn]] void toeten(const char* wo) {
    std::fprintf(stderr, "HALT %s\n", wo);
    std::fflush(stderr);
    std::raise(SIGKILL);
    std::abort();
}

// Every statement a connection of the child begins (the window's, and the end's packing
// worker's own, which writes the step into the point); the child ends at the n-th one that
// begins as named, while its transaction is still open.
int beim_befehl(unsigned, void*, void*, void* text) {
    const QByteArray sql(static_cast<const char*>(text));
    if (!haltpunkt.art.startsWith(u"befehl=")) return 0;
    if (sql.startsWith(haltpunkt.art.mid(7).toUtf8()) && ++gesehen == haltpunkt.n) toeten(sql.left(40).constData());
    return 0;
}

// Run for every connection opened after it is registered.
int verfolgen(sqlite3* verbindung, const char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(verbindung, SQLITE_TRACE_STMT, beim_befehl, nullptr);
    return SQLITE_OK;
}

// Every row of the tables a run may change, as readable text: equal dumps mean equal data.
QStringList abzug(db::Datenbank& db) {
    QStringList zeilen;
    for (const char16_t* sql :
         {u"SELECT * FROM artikel ORDER BY id", u"SELECT * FROM feld ORDER BY id", u"SELECT * FROM verlauf ORDER BY id",
          u"SELECT * FROM preisbeleg ORDER BY id", u"SELECT * FROM produkt_snapshot ORDER BY id",
          u"SELECT * FROM produkt_ereignis ORDER BY id", u"SELECT * FROM eigene_staffel ORDER BY id"}) {
        zeilen.append(QString::fromUtf16(sql));
        for (const db::Zeile& z : db.con.abfrage(QString::fromUtf16(sql))) {
            QStringList werte;
            for (const db::Wert& w : z.werte()) werte.append(db::beschreibung(w));
            zeilen.append(werte.join(u'|'));
        }
    }
    return zeilen;
}

}  // namespace

class TestWebAbrufVerwerfenNachAbbruch : public QObject {
    Q_OBJECT

    QTemporaryDir vorlage;

    // The store as an earlier start left it: the sources made, then read once by a run that
    // ended and quit.
    void vorlage_anlegen() {
        {
            db::Datenbank datenbank(dateiname(vorlage.path()));
            datenbank.einstellung_setzen(s("warte_ms"), s("300"));
            datenbank.einstellung_setzen(s("nachfassen_ms"), s("1000"));
            datenbank.einstellung_setzen(s("pause_ms"), s("0"));
            // Every result trims the history, so the run takes rows from before it.
            datenbank.einstellung_setzen(s("verlauf_max"), s("3"));
            for (int i = 1; i <= QUELLEN; ++i) {
                db::Datenbank::NeuerArtikel neu;
                neu.eigene_nummer = s("R-%1").arg(i);
                neu.url = s("https://%1/quelle-%2.html").arg(HOST).arg(i);
                Json preis = {{"name", "Preis"}, {"selektor", ".preis"}, {"selektor_alt", Json::array()}, {"ist_preis", true}};
                Json name = {{"name", "Name"}, {"selektor", "h1"}, {"selektor_alt", Json::array()}, {"ist_preis", false}};
                neu.felder = Json::array({preis, name});
                const qint64 id = datenbank.artikel_anlegen(neu);
                for (int h = 0; h < 2; ++h)
                    datenbank.con.ausfuehren(
                        u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, waehrung, status) VALUES (?, ?, ?, 'EUR', 'ok')",
                        {id, s("2026-01-0%1T10:00:00").arg(h + 1), 11.5 + h});
                datenbank.con.commit();
            }
        }
        const auto [code, text] = testbib::kindprozess(s("kind"), s("vorlauf"), vorlage.path(), 240000);
        QVERIFY2(code == 0, qPrintable(text.right(3000)));
    }

private slots:
    void initTestCase() {
        QVERIFY(vorlage.isValid());
        if (!qEnvironmentVariableIsEmpty("KELVARO_KIND_SCHRITT")) return;
        vorlage_anlegen();
    }

    // The moments: a statement of the run's results or of its end beginning (the n-th), the
    // n-th result handed on after it was stored, the end's worker packing the step, the end
    // done. Each row gives the status the next start shows; the rows "beiseite" discard as the
    // window's command does over a large run, on a worker with a connection of its own.
    void verwerfen_nach_abbruch_data() {
        QTest::addColumn<QString>("halt");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("beiseite");
        QTest::newRow("beim Laden der ersten Quelle") << s("seite:1") << s("unterbrochen") << false;
        QTest::newRow("erste Notiz geschrieben") << s("befehl=INSERT OR REPLACE INTO abruf_vorher:1") << s("unterbrochen") << false;
        QTest::newRow("mitten im zweiten Ergebnis") << s("befehl=INSERT INTO verlauf:2") << s("unterbrochen") << false;
        QTest::newRow("nach dem ersten Ergebnis") << s("ergebnis:1") << s("unterbrochen") << false;
        QTest::newRow("nach dem dritten Ergebnis") << s("ergebnis:3") << s("unterbrochen") << false;
        QTest::newRow("nach allen Ergebnissen") << s("ergebnis:4") << s("unterbrochen") << false;
        QTest::newRow("das Ende packt den Schritt") << s("packen:1") << s("unterbrochen") << false;
        QTest::newRow("das Ende schreibt den Punkt") << s("befehl=UPDATE abruf_ruecksetzung:1") << s("unterbrochen") << false;
        QTest::newRow("nach dem Ende") << s("ende:1") << s("abgeschlossen") << false;
        // Cancelled after the second result: the cancel's end packs and writes the same way.
        QTest::newRow("abgebrochen, das Ende packt") << s("abbruch_packen:2") << s("unterbrochen") << false;
        QTest::newRow("abgebrochen, nach dem Ende") << s("abbruch_ende:2") << s("abgebrochen") << false;
        QTest::newRow("mitten im zweiten Ergebnis, beiseite") << s("befehl=INSERT INTO verlauf:2") << s("unterbrochen") << true;
        QTest::newRow("das Ende packt den Schritt, beiseite") << s("packen:1") << s("unterbrochen") << true;
        QTest::newRow("das Ende schreibt den Punkt, beiseite") << s("befehl=UPDATE abruf_ruecksetzung:1") << s("unterbrochen")
                                                                << true;
        QTest::newRow("abgebrochen, nach dem Ende, beiseite") << s("abbruch_ende:2") << s("abgebrochen") << true;
    }
    void verwerfen_nach_abbruch() {
        QFETCH(QString, halt);
        QFETCH(QString, status);
        QFETCH(bool, beiseite);
        QTemporaryDir daten;
        for (const QString& datei : QDir(vorlage.path()).entryList({s("kelvaro.db*")}, QDir::Files))
            QVERIFY(QFile::copy(vorlage.filePath(datei), daten.filePath(datei)));
        QStringList vorher;
        {
            db::Datenbank datenbank(dateiname(daten.path()));
            vorher = abzug(datenbank);
            // The earlier run read every source: its fields hold values and an identity row each.
            QCOMPARE(datenbank.con.wert(u"SELECT COUNT(*) FROM feld WHERE letzter_wert = '12,09 €'"), db::Wert(qint64(QUELLEN)));
            QVERIFY(db::als_ganz(datenbank.con.wert(u"SELECT COUNT(*) FROM produkt_snapshot")).value_or(0) > 0);
        }

        const auto [code, text] = testbib::kindprozess(s("kind"), s("lauf:") + halt, daten.path(), 240000);
        // Ended by SIGKILL at the moment named, not before and not by itself.
        QVERIFY2(code == -1 && text.contains(u"HALT "), qPrintable(text.right(3000)));

        db::Datenbank datenbank(dateiname(daten.path()));
        rueckgaengig::Schrittverlauf schritte(datenbank);
        schritte.unterbrochene_abrufe_schliessen();
        const auto info = schritte.abruf_info();
        QVERIFY(info);
        QCOMPARE(db::als_text((*info)["status"]), status);
        QVERIFY(abzug(datenbank) != vorher || halt == u"seite:1" || halt.contains(u"abruf_vorher"));
        if (beiseite) {
            const qint64 schwelle = schrittbefehle::Schrittbefehle::nebenher_ab;
            schrittbefehle::Schrittbefehle::nebenher_ab = 1;
            const auto zurueck = qScopeGuard([schwelle] { schrittbefehle::Schrittbefehle::nebenher_ab = schwelle; });
            const auto datenstand = [&] { return db::als_ganz(datenbank.con.wert(u"PRAGMA data_version")).value_or(-1); };
            const qint64 stand_vorher = datenstand();
            schrittbefehle::Schrittbefehle::Anbindung a;
            a.db = &datenbank;
            a.sicherung_anlegen = [](QWidget*) { return s("sicherung.db"); };
            schrittbefehle::Schrittbefehle befehle(schritte, nullptr, a);
            testbib::Antworten antworten;
            antworten.knopf_nummer(0);
            befehle.letzten_abruf_verwerfen();
            // Written by another connection, and nothing it could not restore.
            QVERIFY(datenstand() != stand_vorher);
            QCOMPARE(antworten.gefragt().size(), 2);
            QCOMPARE(antworten.gefragt().at(1).titel, s("Abruf verworfen"));
        } else {
            qint64 offen = -1;
            QVERIFY(!schritte.abruf_zuruecknehmen(&offen).isEmpty());
            QCOMPARE(offen, qint64(0));
        }
        const QStringList nachher = abzug(datenbank);
        for (qsizetype i = 0; i < std::min(vorher.size(), nachher.size()); ++i)
            QVERIFY2(vorher[i] == nachher[i], qPrintable(s("vorher:  %1\nnachher: %2").arg(vorher[i], nachher[i])));
        QCOMPARE(nachher.size(), vorher.size());
        QVERIFY(!schritte.abruf_info());
    }

    // A child: the run control over the store in KELVARO_KIND_DATEN, as the program wires it
    // (postings and the end's step on a worker), one run over every source. "vorlauf" reads
    // the prices the store then holds and quits; "lauf:<moment>" reads changed pages (a new
    // price, a page without it, another product) and ends itself at the moment.
    void kind() {
        const QString schritt = qEnvironmentVariable("KELVARO_KIND_SCHRITT");
        if (schritt.isEmpty()) QSKIP("Läuft nur als Kindprozess.");
        const QString daten = qEnvironmentVariable("KELVARO_KIND_DATEN");
        qputenv("APPDATA", daten.toUtf8());
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", testbib::webtest_flaggen(testbib::testweb().port()));
        const bool vorlauf = schritt == u"vorlauf";
        if (!vorlauf) {
            haltpunkt.art = schritt.section(u':', 1, -2);
            haltpunkt.n = schritt.section(u':', -1).toInt();
            sqlite3_auto_extension(reinterpret_cast<void (*)()>(verfolgen));
        }
        for (int i = 1; i <= QUELLEN; ++i) {
            testbib::testweb().handler(HOST, s("/quelle-%1.html").arg(i), [i, vorlauf](const testbib::Anfrage&) {
                if (!vorlauf && haltpunkt.art == u"seite" && i == haltpunkt.n) toeten("seite");
                if (vorlauf) return testbib::Antwort::html(produktseite(s("Ware %1").arg(i), s("12,09"), s("400000000000%1").arg(i)));
                // The run: a new price, a page that lost it, another product, the same price.
                if (i == 1) return testbib::Antwort::html(produktseite(s("Ware 1"), s("13,49"), s("4000000000001")));
                if (i == 2) return testbib::Antwort::html(produktseite(s("Ware 2"), QString(), s("4000000000002")));
                if (i == 3) return testbib::Antwort::html(produktseite(s("Andere Ware"), s("4,99"), s("4099999999999")));
                return testbib::Antwort::html(produktseite(s("Ware 4"), s("12,09"), s("4000000000004")));
            });
        }
        kontoschutz::instanz().vergessen();
        kontoschutz::instanz().zufall_setzen([](qint64) { return qint64(0); });

        basis::TestUhr uhr;
        db::Datenbank datenbank(dateiname(daten));
        rueckgaengig::Schrittverlauf schritte(datenbank);
        QWidget fenster;
        QLabel meldung(&fenster);
        QProgressBar balken(&fenster);
        laufsteuerung::Anbindung a;
        a.db = &datenbank;
        a.schritte = &schritte;
        a.fenster = &fenster;
        a.meldung = &meldung;
        a.balken = &balken;
        a.still = true;
        laufsteuerung::Laufsteuerung steuerung(std::move(a));
        steuerung.posten_nebenher_ab(1);
        if (!vorlauf) {
            steuerung.schrittpacker_setzen([](const Json& eintrag) {
                if (haltpunkt.art == u"packen" || haltpunkt.art == u"abbruch_packen") toeten("packen");
                return rueckgaengig::Schrittverlauf::abschlussdaten(eintrag);
            });
        }
        bool beendet = false;
        connect(&steuerung, &laufsteuerung::Laufsteuerung::lauf_beendet, this, [&] {
            beendet = true;
            if (haltpunkt.art == u"ende" || haltpunkt.art == u"abbruch_ende") toeten("ende");
        });
        steuerung.abfragen(true, false, std::nullopt, true);
        QVERIFY(testbib::pumpen(uhr, [&] { return steuerung.laeuft() || beendet; }, 60000, 100));
        // After the run control's own handler: the result is stored when this one sees it.
        if (lauf::Abfragelauf* l = steuerung.lauf())
            connect(l, &lauf::Abfragelauf::ergebnis, this, [&steuerung] {
                if (haltpunkt.art == u"ergebnis" && ++gesehen == haltpunkt.n) toeten("ergebnis");
                // A cancel as the button gives it, after the run control has stored the result.
                if (haltpunkt.art.startsWith(u"abbruch_") && ++gesehen == haltpunkt.n)
                    QMetaObject::invokeMethod(&steuerung, [&steuerung] { steuerung.abfrage_abbrechen(); }, Qt::QueuedConnection);
            });
        QVERIFY(testbib::pumpen(uhr, [&] { return beendet && !steuerung.laeuft() && !steuerung.endet(); }, 180000, 100));
        QCOMPARE(steuerung.stand()._lauf_gespeichert, QUELLEN);
        if (vorlauf)
            QCOMPARE(datenbank.con.wert(u"SELECT COUNT(*) FROM feld WHERE letzter_wert = '12,09 €'"), db::Wert(qint64(QUELLEN)));
    }
};

KELVARO_WEBTEST_MAIN(TestWebAbrufVerwerfenNachAbbruch)
#include "test_web_abruf_verwerfen_nach_abbruch.moc"
