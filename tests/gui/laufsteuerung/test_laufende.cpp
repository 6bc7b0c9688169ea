// The end of a price run over many sources: its undo step packed on a worker, the reset point
// closed when it is in and only then the summary; the same step and the same restore as the
// end on the window's thread; a quit, a take-back or a new run during it; a packer that fails;
// the undo button and the discard taking such a step back beside the window.

#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "lauf/abfragelauf.h"
#include "laufsteuerung/laufsteuerung.h"
#include "rueckgaengig/schrittverlauf.h"
#include "schrittbefehle/schrittbefehle.h"

#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/kindprozess.h"
#include "bib/scheinlauf.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include <memory>
#include <thread>

using basis::Json;
using laufsteuerung::Laufsteuerung;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// Sources as a catalogue has them: every one with a price field and two history rows, in one
// transaction.
void quellen_anlegen(db::Datenbank& db, int anzahl) {
    db.con.ausfuehren(u"BEGIN");
    for (int i = 0; i < anzahl; ++i) {
        db.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, letzter_status, letzter_preis) VALUES (?, ?, 'ok', ?)",
                          {QStringLiteral("N%1").arg(i), QStringLiteral("https://shop-%1.test/p/%2").arg(i % 7).arg(i),
                           1.0 + i % 50});
        const qint64 id = db.con.letzte_id();
        db.con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis, letzte_zahl, letzter_wert, letzter_status) "
                          u"VALUES (?, 'Preis', '.p', 1, ?, ?, 'ok')",
                          {id, 1.0 + i % 50, QString::number(1 + i % 50)});
        for (const char* zeit : {"2026-01-01T10:00:00", "2026-02-01T10:00:00"})
            db.con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) VALUES (?, ?, ?, 'ok')",
                              {id, QString::fromLatin1(zeit), 1.0 + i % 50});
    }
    db.con.commit();
}

// Every row a run and its take-back touch, in order.
QStringList abzug(db::Datenbank& db) {
    QStringList zeilen;
    for (const char16_t* sql : {u"SELECT * FROM artikel ORDER BY id", u"SELECT * FROM feld ORDER BY id",
                                u"SELECT * FROM verlauf ORDER BY id", u"SELECT * FROM preisbeleg ORDER BY id"}) {
        zeilen << QString::fromUtf16(sql);
        for (const db::Zeile& z : db.con.abfrage(QString::fromUtf16(sql))) {
            QStringList werte;
            for (const db::Wert& w : z.werte()) werte << db::beschreibung(w);
            zeilen << werte.join(u'|');
        }
    }
    return zeilen;
}

// The reset point's stored step as compact JSON, without what differs per run (its key, its
// time); empty when there is no point or its data do not unpack.
QString gespeicherter_schritt(db::Datenbank& db) {
    const auto zeile = db.con.erste(u"SELECT daten FROM abruf_ruecksetzung WHERE id = 1");
    if (!zeile) return {};
    const QByteArray gepackt = db::als_blob(zeile->wert(0));
    // qUncompress wants the size in front; a first guess, which it doubles while short.
    const quint32 schaetzung = quint32(gepackt.size()) * 8 + 1024;
    QByteArray mit_laenge(4, '\0');
    for (int i = 0; i < 4; ++i) mit_laenge[i] = char((schaetzung >> (8 * (3 - i))) & 0xff);
    const QByteArray text = qUncompress(mit_laenge + gepackt);
    auto gelesen = basis::json_versuchen(std::string_view(text.constData(), size_t(text.size())));
    if (!gelesen || !gelesen->is_object()) return {};
    gelesen->erase("abruf_kennung");
    gelesen->erase("zeit");
    return QString::fromStdString(basis::json_text(*gelesen, basis::JsonStil::kompakt));
}

QString status_des_punkts(db::Datenbank& db) {
    const auto zeile = db.con.erste(u"SELECT status FROM abruf_ruecksetzung WHERE id = 1");
    return zeile ? db::als_text(zeile->wert(0)) : QString();
}

// A history entry without its time and key, as compact JSON.
QString eintrag_text(const rueckgaengig::Eintrag& e) {
    if (!e) return {};
    Json kopie = *e;
    kopie.erase("abruf_kennung");
    kopie.erase("zeit");
    return QString::fromStdString(basis::json_text(kopie, basis::JsonStil::kompakt));
}

// The run control over a store in a file as the program wires it, with a run that reads no
// page, and a record of the end's calls into the window.
struct Laufbank {
    db::Datenbank db;
    rueckgaengig::Schrittverlauf schritte{db};
    QLabel meldung;
    QPushButton zurueck;
    QStringList protokoll;
    std::unique_ptr<Laufsteuerung> steuerung;
    testbib::Scheinlauffabrik fabrik;

    // The reload beside the window, as the program wires it: its follow-up waits until the
    // test lets the reload end.
    std::function<void()> nach_dem_laden;

    explicit Laufbank(const QString& pfad, int nebenher_ab, bool nebenher_laden = false) : db(pfad) {
        laufsteuerung::Anbindung a;
        a.db = &db;
        a.schritte = &schritte;
        a.meldung = &meldung;
        a.btn_zurueck = &zurueck;
        a.still = true;
        a.zurueck_anzeigen = [this] { protokoll << s("zurueck:") + status_des_punkts(db); };
        a.tabelle_laden = [this] { protokoll << s("tabelle:") + status_des_punkts(db); };
        a.schritte_anzeigen = [this] { protokoll << s("schritte"); };
        a.detail_anzeigen = [this] { protokoll << s("detail"); };
        if (nebenher_laden)
            a.tabelle_laden_nebenher = [this](std::function<void()> danach) {
                protokoll << s("nebenher:") + status_des_punkts(db);
                nach_dem_laden = std::move(danach);
            };
        steuerung = std::make_unique<Laufsteuerung>(a);
        fabrik.installieren(*steuerung);
        steuerung->posten_nebenher_ab(nebenher_ab);
    }

    // A run over every source, started and running.
    bool starten() {
        steuerung->abfragen(true, false);
        return QTest::qWaitFor([this] { return steuerung->laeuft(); }, 60000) && fabrik.letzter;
    }
    // New prices for the first `anzahl` sources with a field.
    void ergebnisse(int anzahl, double preis) {
        int n = 0;
        for (const Json& p : fabrik.letzter->werte.posten) {
            if (n == anzahl) break;
            const Json& felder = p["felder"];
            Json r = Json::object();
            r["feld_id"] = felder[0]["id"];
            r["wert"] = QString::number(preis).toStdString();
            r["zahl"] = preis;
            r["waehrung"] = "EUR";
            r["status"] = "ok";
            r["ausweichweg"] = "";
            emit fabrik.letzter->ergebnis(p["artikel"]["id"].get<qint64>(), Json::array({r}));
            ++n;
        }
    }
    void beenden(bool abbrechen) {
        if (abbrechen)
            steuerung->abfrage_abbrechen();
        else
            emit fabrik.letzter->fertig();
    }
    // Until the end under way is done (its worker answered and the rest of the end ran).
    bool ende_abwarten() { return QTest::qWaitFor([this] { return !steuerung->endet(); }, 60000); }
};

constexpr int QUELLEN = 3000;

}  // namespace

class TestLaufende : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    QString pfad;
    QStringList fehler;

    // A second store as the first, for the other way of the same run.
    QString kopie(const QString& name) {
        const QString ziel = ordner->datei(name);
        {
            db::Datenbank d(pfad);
            d.con.ausfuehren(u"PRAGMA wal_checkpoint(TRUNCATE)");
        }
        QFile::remove(ziel);
        return QFile::copy(pfad, ziel) ? ziel : QString();
    }

private slots:
    void initTestCase() {
        ordner = std::make_unique<testbib::Datenordner>();
        pfad = ordner->datei(s("laufende.db"));
        db::Datenbank d(pfad);
        quellen_anlegen(d, QUELLEN);
        basis::fehlermelder_setzen([this](const QString& ort, const QString& text) { fehler << ort + s(": ") + text; });
    }
    void init() { fehler.clear(); }
    void cleanupTestCase() {
        basis::fehlermelder_setzen({});
        ordner.reset();
    }

    // Over a few thousand sources the worker's stored step is the window's, as compact JSON,
    // the history holds the whole step again, the reset point is closed before the summary,
    // and the take-back from the history or from the reset point restores every row exactly.
    void beide_wege_gleich_data() {
        QTest::addColumn<bool>("abbrechen");
        QTest::addColumn<bool>("aus_dem_punkt");
        QTest::newRow("fertig, zurücknehmen") << false << false;
        QTest::newRow("abgebrochen, zurücknehmen") << true << false;
        QTest::newRow("fertig, Abruf verwerfen") << false << true;
        QTest::newRow("abgebrochen, Abruf verwerfen") << true << true;
    }
    void beide_wege_gleich() {
        QFETCH(bool, abbrechen);
        QFETCH(bool, aus_dem_punkt);
        const QString zweiter = kopie(s("fenster.db"));
        QVERIFY(!zweiter.isEmpty());
        const QString status = abbrechen ? s("abgebrochen") : s("abgeschlossen");

        // On the window's thread: the step is too small for the worker there.
        QString auf_dem_fenster, eintrag_fenster;
        {
            Laufbank bank(zweiter, QUELLEN + 1);
            QVERIFY(bank.starten());
            bank.ergebnisse(40, 77.5);
            bank.beenden(abbrechen);
            QVERIFY(!bank.steuerung->endet());
            QCOMPARE(status_des_punkts(bank.db), status);
            auf_dem_fenster = gespeicherter_schritt(bank.db);
            eintrag_fenster = eintrag_text(bank.schritte.stapel.back());
        }
        QVERIFY(auf_dem_fenster.contains(s("\"verlauf\"")));

        Laufbank bank(pfad, QUELLEN);
        const QStringList vorher = abzug(bank.db);
        QVERIFY(bank.starten());
        bank.ergebnisse(40, 77.5);
        QSignalSpy beendet(bank.steuerung.get(), &Laufsteuerung::lauf_beendet);
        bank.protokoll.clear();
        const auto datenstand = [&] { return db::als_ganz(bank.db.con.wert(u"PRAGMA data_version")).value_or(-1); };
        const qint64 stand_vorher = datenstand();
        bank.beenden(abbrechen);
        // The controls are back at once; the step is being packed, the rest follows.
        QVERIFY(!bank.steuerung->laeuft());
        QVERIFY(bank.steuerung->endet());
        QCOMPARE(status_des_punkts(bank.db), s("laufend"));
        QCOMPARE(beendet.count(), 0);
        QVERIFY(bank.protokoll.filter(s("tabelle")).isEmpty());
        QVERIFY(bank.ende_abwarten());
        QCOMPARE(beendet.count(), 1);
        // The reset point closed by the packing worker on a connection of its own (which moves
        // the window connection's data version), then the undo button, then the summary's views.
        QVERIFY(datenstand() != stand_vorher);
        QCOMPARE(bank.protokoll.mid(0, 2), (QStringList{s("zurueck:") + status, s("tabelle:") + status}));
        QCOMPARE(status_des_punkts(bank.db), status);
        QCOMPARE(gespeicherter_schritt(bank.db), auf_dem_fenster);
        QCOMPARE(eintrag_text(bank.schritte.stapel.back()), eintrag_fenster);
        QCOMPARE(int(bank.schritte.stapel.size()), 1);
        QCOMPARE(bank.steuerung->stand()._lauf_gespeichert, 40);
        QVERIFY(fehler.isEmpty());

        QVERIFY(abzug(bank.db) != vorher);
        if (aus_dem_punkt)
            QVERIFY(!bank.schritte.abruf_zuruecknehmen().isEmpty());
        else
            QVERIFY(!bank.schritte.zuruecknehmen().isEmpty());
        QCOMPARE(abzug(bank.db), vorher);
    }

    // The step goes to the worker from the run preparation's threshold on, counted in the
    // sources the step covers.
    void schwelle_data() {
        QTest::addColumn<int>("ab");
        QTest::addColumn<bool>("nebenher");
        QTest::newRow("genau an der Schwelle") << QUELLEN << true;
        QTest::newRow("eine Quelle darunter") << QUELLEN + 1 << false;
    }
    void schwelle() {
        QFETCH(int, ab);
        QFETCH(bool, nebenher);
        Laufbank bank(pfad, ab);
        QVERIFY(bank.starten());
        bank.beenden(false);
        QCOMPARE(bank.steuerung->endet(), nebenher);
        QVERIFY(bank.ende_abwarten());
        QCOMPARE(status_des_punkts(bank.db), s("abgeschlossen"));
    }

    // Reloaded beside the window, the detail pane and the step bar follow the reload, after
    // the reset point was closed; the rest of the summary does not wait for them.
    void ansichten_nach_dem_laden_data() {
        QTest::addColumn<int>("ab");
        // The packing worker closes the point itself before the window sets the button.
        QTest::addColumn<QString>("punkt_beim_knopf");
        QTest::newRow("Schritt auf dem Fenster") << QUELLEN + 1 << s("laufend");
        QTest::newRow("Schritt nebenher") << 1 << s("abgeschlossen");
    }
    void ansichten_nach_dem_laden() {
        QFETCH(int, ab);
        QFETCH(QString, punkt_beim_knopf);
        Laufbank bank(pfad, ab, true);
        QVERIFY(bank.starten());
        bank.ergebnisse(3, 8.75);
        QSignalSpy beendet(bank.steuerung.get(), &Laufsteuerung::lauf_beendet);
        bank.protokoll.clear();
        bank.beenden(false);
        QVERIFY(bank.ende_abwarten());
        QCOMPARE(beendet.count(), 1);
        QCOMPARE(bank.protokoll, (QStringList{s("zurueck:") + punkt_beim_knopf, s("nebenher:abgeschlossen")}));
        QVERIFY(bank.nach_dem_laden);
        bank.nach_dem_laden();
        QCOMPARE(bank.protokoll.mid(2), (QStringList{s("detail"), s("schritte")}));
        // The follow-up of a reload that ends after the run control is gone does nothing.
        bank.protokoll.clear();
        bank.steuerung.reset();
        bank.nach_dem_laden();
        QVERIFY(bank.protokoll.isEmpty());
    }

    // A take-back or a look at the reset point while the worker packs finishes the end's
    // step first: nothing is taken back half done, and the point says how the run ended.
    void zuruecknehmen_waehrend_des_packens_data() {
        QTest::addColumn<int>("weg");
        QTest::newRow("zurücknehmen") << 0;
        QTest::newRow("Abruf verwerfen") << 1;
        QTest::newRow("Rücksetzpunkt ansehen") << 2;
    }
    void zuruecknehmen_waehrend_des_packens() {
        QFETCH(int, weg);
        Laufbank bank(pfad, 1);
        const QStringList vorher = abzug(bank.db);
        QVERIFY(bank.starten());
        bank.ergebnisse(25, 12.25);
        const QString beschreibung = bank.schritte.naechste_beschreibung();
        bank.beenden(true);
        QVERIFY(bank.steuerung->endet());
        // Meanwhile the undo command names the run as before.
        QCOMPARE(bank.schritte.naechste_beschreibung(), beschreibung);
        QVERIFY(!beschreibung.isEmpty());
        if (weg == 0) {
            QVERIFY(!bank.schritte.zuruecknehmen().isEmpty());
            QCOMPARE(abzug(bank.db), vorher);
        } else if (weg == 1) {
            QVERIFY(!bank.schritte.abruf_zuruecknehmen().isEmpty());
            QCOMPARE(abzug(bank.db), vorher);
        } else {
            const auto info = bank.schritte.abruf_info();
            QVERIFY(info);
            QCOMPARE(db::als_text(info->wert("status")), s("abgebrochen"));
            QVERIFY(gespeicherter_schritt(bank.db).contains(s("\"verlauf\"")));
        }
        // The worker's answer then runs the rest of the end once, and nothing twice.
        QSignalSpy beendet(bank.steuerung.get(), &Laufsteuerung::lauf_beendet);
        QVERIFY(bank.ende_abwarten());
        QCOMPARE(beendet.count(), 1);
        QCOMPARE(bank.protokoll.filter(s("zurueck:")).size(), 1);
        QVERIFY(fehler.isEmpty());
    }

    // A second run started right after the end: the end is finished first, the history holds
    // both steps in order, and taking both back restores the store exactly.
    void neuer_lauf_gleich_nach_dem_ende() {
        Laufbank bank(pfad, 1);
        const QStringList vorher = abzug(bank.db);
        QVERIFY(bank.starten());
        bank.ergebnisse(30, 5.5);
        bank.beenden(false);
        QVERIFY(bank.steuerung->endet());
        QSignalSpy beendet(bank.steuerung.get(), &Laufsteuerung::lauf_beendet);
        bank.steuerung->abfragen(true, false);
        QCOMPARE(beendet.count(), 1);
        QVERIFY(!bank.steuerung->endet());
        QVERIFY(QTest::qWaitFor([&] { return bank.steuerung->laeuft(); }, 60000));
        const QStringList nach_dem_ersten = abzug(bank.db);
        QCOMPARE(int(bank.schritte.stapel.size()), 2);
        QVERIFY(bank.schritte.stapel[0]->contains("artikel"));
        QVERIFY(bank.schritte.stapel[0]->value("abruf_kennung", std::string()) !=
                bank.schritte.stapel[1]->value("abruf_kennung", std::string()));
        QCOMPARE(QString::fromStdString(bank.schritte.stapel[1]->value("abruf_kennung", std::string())),
                 bank.steuerung->stand()._lauf_ruecksetzkennung);
        bank.ergebnisse(30, 6.5);
        bank.beenden(false);
        QVERIFY(bank.ende_abwarten());
        QCOMPARE(beendet.count(), 2);
        QCOMPARE(status_des_punkts(bank.db), s("abgeschlossen"));

        QVERIFY(!bank.schritte.zuruecknehmen().isEmpty());
        QCOMPARE(abzug(bank.db), nach_dem_ersten);
        QVERIFY(!bank.schritte.zuruecknehmen().isEmpty());
        QCOMPARE(abzug(bank.db), vorher);
        QVERIFY(fehler.isEmpty());
    }

    // A packer that fails on the worker: the window packs the step itself, the point is closed
    // with the whole step, and nothing is reported as a failed run.
    void packer_scheitert_data() {
        QTest::addColumn<bool>("wirft");
        QTest::newRow("wirft") << true;
        QTest::newRow("gibt nichts") << false;
    }
    void packer_scheitert() {
        QFETCH(bool, wirft);
        const QString zweiter = kopie(s("vergleich.db"));
        QString erwartet, zeile;
        {
            Laufbank bank(zweiter, QUELLEN + 1);
            QVERIFY(bank.starten());
            bank.ergebnisse(10, 3.25);
            bank.beenden(false);
            erwartet = gespeicherter_schritt(bank.db);
            zeile = bank.meldung.text();
        }
        Laufbank bank(pfad, 1);
        std::atomic<int> gerufen{0};
        bank.steuerung->schrittpacker_setzen([wirft, &gerufen](const Json&) -> QByteArray {
            ++gerufen;
            if (wirft) throw std::bad_alloc();
            return {};
        });
        const QStringList vorher = abzug(bank.db);
        QVERIFY(bank.starten());
        bank.ergebnisse(10, 3.25);
        bank.beenden(false);
        QVERIFY(bank.steuerung->endet());
        QVERIFY(bank.ende_abwarten());
        QCOMPARE(gerufen.load(), 1);
        QCOMPARE(status_des_punkts(bank.db), s("abgeschlossen"));
        QCOMPARE(gespeicherter_schritt(bank.db), erwartet);
        QVERIFY(zeile.startsWith(s("Abfrage fertig – ")));
        QCOMPARE(bank.meldung.text(), zeile);
        QVERIFY(fehler.isEmpty());
        QVERIFY(!bank.schritte.abruf_zuruecknehmen().isEmpty());
        QCOMPARE(abzug(bank.db), vorher);
    }

    // A quit right after a cancel, while the worker has not begun or still packs: the reset
    // point is closed with the whole step all the same, and nothing more of the end runs. The
    // store is read by the next start, in a process of its own.
    void beenden_gleich_nach_dem_abbruch_data() {
        QTest::addColumn<bool>("arbeiter_begonnen");
        QTest::newRow("Arbeiter noch nicht begonnen") << false;
        QTest::newRow("Arbeiter packt noch") << true;
    }
    void beenden_gleich_nach_dem_abbruch() {
        QFETCH(bool, arbeiter_begonnen);
        const QString ordner_kind = ordner->datei(s("kind"));
        QVERIFY(QDir().mkpath(ordner_kind));
        QFile::remove(ordner_kind + s("/laufende.db"));
        QVERIFY(QFile::copy(kopie(s("kind.db")), ordner_kind + s("/laufende.db")));
        const auto verlaufszeilen = [](db::Datenbank& d) {
            return db::als_ganz(d.con.wert(u"SELECT COUNT(*) FROM verlauf")).value_or(-1);
        };
        qint64 zeilen_vorher = 0;
        {
            db::Datenbank d(ordner_kind + s("/laufende.db"));
            zeilen_vorher = verlaufszeilen(d);
        }
        const auto [code, text] = testbib::kindprozess(s("kind_beendet_im_ende"),
                                                       arbeiter_begonnen ? s("packt") : s("wartet"), ordner_kind);
        QVERIFY2(code == 0, qPrintable(text.right(3000)));

        db::Datenbank d(ordner_kind + s("/laufende.db"));
        QCOMPARE(status_des_punkts(d), s("abgebrochen"));
        const QString gespeichert = gespeicherter_schritt(d);
        QVERIFY(gespeichert.contains(s("\"verlauf\"")));
        // The next start's repairs leave the closed point alone, and it restores exactly.
        rueckgaengig::Schrittverlauf schritte(d);
        QVERIFY(!schritte.unterbrochene_abrufe_schliessen());
        const QStringList vorher = abzug(d);
        QVERIFY(!schritte.abruf_zuruecknehmen().isEmpty());
        QVERIFY(abzug(d) != vorher);
        QCOMPARE(verlaufszeilen(d), zeilen_vorher);
    }
    // The undo button and the discard over a large run's step take it back on a connection of
    // their own while the window turns, under their progress dialog, also while the run's end
    // still packs the step (a user's Ctrl+Z right after a cancel); the store is as before the
    // run, row for row. A small step (below the threshold) is taken back on the window's own
    // connection.
    void zuruecknehmen_beiseite_data() {
        QTest::addColumn<bool>("verwerfen");
        QTest::addColumn<bool>("beim_packen");
        QTest::addColumn<bool>("beiseite");
        QTest::newRow("Zurück, Ende fertig") << false << false << true;
        QTest::newRow("Zurück, während das Ende packt") << false << true << true;
        QTest::newRow("Verwerfen, Ende fertig") << true << false << true;
        QTest::newRow("Verwerfen, während das Ende packt") << true << true << true;
        QTest::newRow("Zurück, kleiner Schritt") << false << false << false;
        QTest::newRow("Verwerfen, kleiner Schritt") << true << false << false;
    }
    void zuruecknehmen_beiseite() {
        QFETCH(bool, verwerfen);
        QFETCH(bool, beim_packen);
        QFETCH(bool, beiseite);
        const qint64 schwelle = schrittbefehle::Schrittbefehle::nebenher_ab;
        schrittbefehle::Schrittbefehle::nebenher_ab = beiseite ? QUELLEN : QUELLEN + 1;
        const auto zurueck = qScopeGuard([schwelle] { schrittbefehle::Schrittbefehle::nebenher_ab = schwelle; });
        Laufbank bank(pfad, 1);
        const QStringList vorher = abzug(bank.db);
        QSemaphore los;
        if (beim_packen)
            bank.steuerung->schrittpacker_setzen([&](const Json& e) {
                los.acquire();
                return rueckgaengig::Schrittverlauf::abschlussdaten(e);
            });
        QVERIFY(bank.starten());
        bank.ergebnisse(40, 77.5);
        bank.beenden(true);
        if (!beim_packen) QVERIFY(bank.ende_abwarten());
        QVERIFY(abzug(bank.db) != vorher);

        schrittbefehle::Schrittbefehle::Anbindung a;
        a.db = &bank.db;
        a.lauf_aktiv = [&] { return bank.steuerung->laeuft(); };
        a.sicherung_anlegen = [](QWidget*) { return s("sicherung.db"); };
        schrittbefehle::Schrittbefehle befehle(bank.schritte, nullptr, a);
        testbib::Antworten antworten;
        if (verwerfen) antworten.knopf_nummer(0);
        else antworten.knopf(QMessageBox::Yes);

        // The window's loop meanwhile: it lets the packer go only once it has turned, and looks
        // for the progress dialog.
        int runden = 0;
        bool dialog = false;
        QTimer takt;
        QObject::connect(&takt, &QTimer::timeout, [&] {
            if (++runden == 3 && beim_packen) los.release();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == s("zuruecknehmen_fortschritt") && w->isVisible()) dialog = true;
        });
        takt.start(1);
        const auto datenstand = [&] { return db::als_ganz(bank.db.con.wert(u"PRAGMA data_version")).value_or(-1); };
        const qint64 stand_vorher = datenstand();
        if (verwerfen) befehle.letzten_abruf_verwerfen();
        else befehle.schritt_zurueck();
        takt.stop();

        QCOMPARE(abzug(bank.db), vorher);
        QVERIFY(!bank.db.con.erste(u"SELECT 1 FROM abruf_ruecksetzung"));
        QVERIFY(bank.schritte.stapel.empty());
        QVERIFY(!bank.schritte.ausstehend && !bank.schritte.ausstehend_abwarten);
        // Another connection's commit moves the window connection's data version.
        QCOMPARE(datenstand() != stand_vorher, beiseite);
        QCOMPARE(dialog, beiseite);
        if (beim_packen) QVERIFY(runden >= 3);
        QCOMPARE(antworten.gefragt().first().titel, verwerfen ? s("Letzten Abruf verwerfen") : s("Rückgängig"));
        QVERIFY(bank.ende_abwarten());
        QVERIFY(fehler.isEmpty());
    }

    // A take-back beside the window that fails (the reset point's data damaged) leaves the
    // store and the history as they were and tells why.
    void verwerfen_beiseite_scheitert() {
        const qint64 schwelle = schrittbefehle::Schrittbefehle::nebenher_ab;
        schrittbefehle::Schrittbefehle::nebenher_ab = 1;
        const auto zurueck = qScopeGuard([schwelle] { schrittbefehle::Schrittbefehle::nebenher_ab = schwelle; });
        Laufbank bank(pfad, 1);
        QVERIFY(bank.starten());
        bank.ergebnisse(10, 5.25);
        bank.beenden(false);
        QVERIFY(bank.ende_abwarten());
        bank.db.con.ausfuehren(u"UPDATE abruf_ruecksetzung SET daten = x'0102030405'");
        bank.db.con.commit();
        const QStringList vorher = abzug(bank.db);
        const std::size_t schritte = bank.schritte.stapel.size();

        schrittbefehle::Schrittbefehle::Anbindung a;
        a.db = &bank.db;
        a.sicherung_anlegen = [](QWidget*) { return s("sicherung.db"); };
        schrittbefehle::Schrittbefehle befehle(bank.schritte, nullptr, a);
        testbib::Antworten antworten;
        antworten.knopf_nummer(0);
        befehle.letzten_abruf_verwerfen();
        QCOMPARE(abzug(bank.db), vorher);
        QCOMPARE(bank.schritte.stapel.size(), schritte);
        QCOMPARE(antworten.gefragt().size(), 2);
        QCOMPARE(antworten.gefragt().at(1).titel, s("Abruf konnte nicht verworfen werden"));
        QVERIFY(antworten.gefragt().at(1).text.contains(s("beschädigt")));
        // Nothing is held: the next write of the window goes through.
        bank.db.con.ausfuehren(u"DELETE FROM abruf_ruecksetzung");
        bank.db.con.commit();
    }

    // A point whose notes per source are gone (as one an earlier version left) restores the
    // sources and history but not the fields, beside the window as on it: the discard says so
    // and names how many sources kept their values.
    void verwerfen_ohne_notizen_data() {
        QTest::addColumn<bool>("beiseite");
        QTest::newRow("beiseite") << true;
        QTest::newRow("auf dem Fenster") << false;
    }
    void verwerfen_ohne_notizen() {
        QFETCH(bool, beiseite);
        const qint64 schwelle = schrittbefehle::Schrittbefehle::nebenher_ab;
        schrittbefehle::Schrittbefehle::nebenher_ab = beiseite ? 1 : QUELLEN + 1;
        const auto zurueck = qScopeGuard([schwelle] { schrittbefehle::Schrittbefehle::nebenher_ab = schwelle; });
        // A store of its own: the fields stay as the run left them.
        const QString eigener = kopie(s("ohne_notizen.db"));
        QVERIFY(!eigener.isEmpty());
        Laufbank bank(eigener, 1);
        const auto teil = [&](const QString& tabelle) {
            const QStringList alles = abzug(bank.db);
            const qsizetype von = alles.indexOf(s("SELECT * FROM %1 ORDER BY id").arg(tabelle));
            qsizetype bis = von + 1;
            while (bis < alles.size() && !alles[bis].startsWith(u"SELECT ")) ++bis;
            return alles.mid(von, bis - von);
        };
        const QStringList verlauf_vorher = teil(s("verlauf")), artikel_vorher = teil(s("artikel")),
                          felder_vorher = teil(s("feld"));
        QVERIFY(bank.starten());
        bank.ergebnisse(7, 4.75);
        bank.beenden(false);
        QVERIFY(bank.ende_abwarten());
        bank.db.con.ausfuehren(u"DELETE FROM abruf_vorher");
        bank.db.con.commit();
        const QStringList felder_danach = teil(s("feld"));
        QVERIFY(felder_danach != felder_vorher);

        schrittbefehle::Schrittbefehle::Anbindung a;
        a.db = &bank.db;
        a.sicherung_anlegen = [](QWidget*) { return s("sicherung.db"); };
        schrittbefehle::Schrittbefehle befehle(bank.schritte, nullptr, a);
        testbib::Antworten antworten;
        antworten.knopf_nummer(0);
        befehle.letzten_abruf_verwerfen();
        QCOMPARE(antworten.gefragt().size(), 2);
        QCOMPARE(antworten.gefragt().at(1).titel, s("Abruf nur teilweise verworfen"));
        QVERIFY2(antworten.gefragt().at(1).text.contains(s("von 7 Artikelquellen")), qPrintable(antworten.gefragt().at(1).text));
        // History and sources back; the fields keep the run's values, as the message says.
        QCOMPARE(teil(s("verlauf")), verlauf_vorher);
        QCOMPARE(teil(s("artikel")), artikel_vorher);
        QCOMPARE(teil(s("feld")), felder_danach);
        QVERIFY(!bank.db.con.erste(u"SELECT 1 FROM abruf_ruecksetzung"));
        QVERIFY(fehler.isEmpty());
    }

    void kind_beendet_im_ende() {
        const QString schritt = qEnvironmentVariable("KELVARO_KIND_SCHRITT");
        if (schritt.isEmpty()) QSKIP("Nur als Kindprozess.");
        const QString daten = qEnvironmentVariable("KELVARO_KIND_DATEN");
        Laufbank bank(daten + s("/laufende.db"), 1);
        QVERIFY(bank.starten());
        const auto verlaufszeilen = [&] { return db::als_ganz(bank.db.con.wert(u"SELECT COUNT(*) FROM verlauf")).value_or(-1); };
        const qint64 vorher = verlaufszeilen();
        bank.ergebnisse(20, 44.5);
        QCOMPARE(verlaufszeilen(), vorher + 20);
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->setMaxThreadCount(1);
        QSemaphore gepackt_begonnen, los, belegt;
        std::thread helfer;
        if (schritt == s("packt")) {
            // The worker packs until the quit waits for it.
            bank.steuerung->schrittpacker_setzen([&](const Json& e) {
                gepackt_begonnen.release();
                los.acquire();
                return rueckgaengig::Schrittverlauf::abschlussdaten(e);
            });
            helfer = std::thread([&] {
                gepackt_begonnen.acquire();
                los.release();
            });
        } else {
            // The pool's one thread is taken, so the worker has not begun at the quit.
            pool->start([&] { belegt.acquire(); });
        }
        QSignalSpy beendet(bank.steuerung.get(), &Laufsteuerung::lauf_beendet);
        bank.protokoll.clear();
        bank.beenden(true);
        QVERIFY(bank.steuerung->endet());
        bank.steuerung->beim_beenden();
        QVERIFY(!bank.steuerung->endet());
        QCOMPARE(status_des_punkts(bank.db), s("abgebrochen"));
        belegt.release();
        if (helfer.joinable()) helfer.join();
        QVERIFY(pool->waitForDone(60000));
        QCoreApplication::processEvents();
        // Nothing of the summary runs after the quit's close.
        QCOMPARE(beendet.count(), 0);
        QVERIFY(bank.protokoll.filter(s("tabelle")).isEmpty());
    }
};

QTEST_MAIN(TestLaufende)
#include "test_laufende.moc"
