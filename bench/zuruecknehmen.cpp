// A run of the main window over every source of the measured file, with a few hundred
// results, cancelled; then the run taken back as a user does it: Ctrl+Z right after the
// cancel, or "Letzten Abruf verwerfen" after the run's end. The window's longest stall through
// the cancel and through the take-back (each up to the list filled again), and every row of
// the store as before the run.
#include "bench.h"

#include "artikelliste/artikelliste.h"
#include "basis/fehler.h"
#include "basis/json.h"
#include "bib/antworten.h"
#include "bib/scheinlauf.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "laufsteuerung/laufsteuerung.h"
#include "mainwindow/hauptfenster.h"
#include "schrittbefehle/schrittbefehle.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace bench {

namespace {

// A digest of every row of the tables a run and its take-back touch, in id order, each value
// with its type: equal digests are equal rows.
QByteArray datenstand(db::Datenbank& datenbank) {
    QCryptographicHash summe(QCryptographicHash::Sha256);
    for (const char* tabelle : {"artikel", "feld", "verlauf", "preisbeleg", "produkt_snapshot", "produkt_ereignis",
                                "eigene_staffel", "abruf_ruecksetzung"}) {
        summe.addData(QByteArrayView(tabelle));
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QByteArray("SELECT * FROM ") + tabelle + " ORDER BY id";
        if (sqlite3_prepare_v2(datenbank.con.roh(), sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            throw basis::Laufzeitfehler(QString::fromUtf8(sqlite3_errmsg(datenbank.con.roh())));
        const int spalten = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int i = 0; i < spalten; ++i) {
                const char typ = char('0' + sqlite3_column_type(st, i));
                summe.addData(QByteArrayView(&typ, 1));
                const auto* b = static_cast<const char*>(sqlite3_column_blob(st, i));
                summe.addData(QByteArrayView(b, sqlite3_column_bytes(st, i)));
            }
        sqlite3_finalize(st);
    }
    return summe.result();
}

// The operation's working copy lent to the main window's standard place, as hauptfenster_datei
// prepares it, and back when the window is gone: a store of 300,000 sources takes gigabytes,
// and a second copy of it is not needed (the row leaves the store as it found it).
struct Leihgabe {
    QString von;
    QString nach = db::Datenbank::_datenbankpfad();
    explicit Leihgabe(QString datei) : von(std::move(datei)) {
        QDir().mkpath(QFileInfo(nach).absolutePath());
        for (const QString& endung : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) QFile::remove(nach + endung);
        if (!QFile::rename(von, nach)) throw basis::Laufzeitfehler(QStringLiteral("Die Datei lässt sich nicht verschieben."));
        db::Verbindung ziel(nach);
        ziel.ausfuehren(u"INSERT OR REPLACE INTO einstellungen (schluessel, wert) VALUES ('tour_gemacht', '1')");
        ziel.commit();
    }
    ~Leihgabe() { QFile::rename(nach, von); }
};

void abbruch_zuruecknehmen(Messlauf& lauf, bool verwerfen) {
    const char* name = verwerfen ? "abruf_verwerfen_nach_abbruch" : "zuruecknehmen_nach_abbruch";
    const Leihgabe leihgabe(lauf.datei());
    testbib::Antworten antworten;
    std::optional<Hauptfenster> fenster;
    fenster.emplace(false);
    fenster->setAttribute(Qt::WA_DontShowOnScreen);
    fenster->show();
    erste_fuellung_abwarten(*fenster);
    auto* liste = fenster->findChild<artikelliste::Artikelliste*>(QStringLiteral("artikelliste"));
    auto* befehle = fenster->findChild<schrittbefehle::Schrittbefehle*>();
    auto* stopp = fenster->findChild<QPushButton*>(QStringLiteral("btn_stopp"));
    auto* zurueck = fenster->findChild<QPushButton*>(QStringLiteral("btn_zurueck"));
    laufsteuerung::Laufsteuerung& steuerung = *fenster->laufsteuerung();
    if (!liste || !befehle || !stopp || !zurueck)
        throw basis::Laufzeitfehler(QStringLiteral("Dem Hauptfenster fehlen Liste, Abbruch- oder Zurück-Knopf."));
    db::Datenbank& datenbank = *fenster->db;
    const QByteArray vorher = datenstand(datenbank);

    testbib::Scheinlauffabrik fabrik;
    fabrik.werte_behalten = false;
    fabrik.installieren(steuerung);
    // As the program does over many sources, also on the smoke run's small file: the postings
    // are built and a large step is taken back beside the window.
    steuerung.posten_nebenher_ab(1);
    schrittbefehle::Schrittbefehle::nebenher_ab = 1;
    // The generated store keeps access problems of some profiles: the run goes past their question.
    laengster_stillstand([&] { fenster->abfragen(true, false, std::nullopt, true); },
                         [&] { return steuerung.laeuft() || !steuerung.startet(); });
    if (!fabrik.letzter || fabrik.letzter->gestartet != 1)
        throw basis::Laufzeitfehler(QStringLiteral("Der Lauf wurde nicht gestartet (%1 Rückfragen, zuletzt „%2“).")
                                        .arg(antworten.gefragt().size())
                                        .arg(antworten.gefragt().isEmpty() ? QString() : antworten.gefragt().back().text));
    const std::size_t posten = fabrik.letzter->anzahl_posten();
    const int ergebnisse = int(std::min<std::size_t>(300, posten));
    int geschrieben = 0;
    for (std::size_t i = 0; i < posten && geschrieben < ergebnisse; ++i) {
        const basis::Json p = fabrik.letzter->posten_an(i);
        const basis::Json& felder = p.value("felder", basis::Json());
        if (!felder.is_array() || felder.empty()) continue;
        basis::Json r = basis::Json::object();
        r["feld_id"] = felder[0].value("id", basis::Json());
        r["wert"] = "12,09 €";
        r["zahl"] = 12.09;
        r["waehrung"] = "EUR";
        r["status"] = "ok";
        r["ausweichweg"] = "";
        emit fabrik.letzter->ergebnis(p.at("artikel").at("id").get<qint64>(), basis::Json::array({r}));
        ++geschrieben;
    }
    // A reading that meets the store busy (the reset point written beside) is stored once it
    // lets it.
    QElapsedTimer frist;
    frist.start();
    while (steuerung.stand()._lauf_gespeichert < geschrieben && frist.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (geschrieben == 0 || steuerung.stand()._lauf_gespeichert != geschrieben)
        throw basis::Laufzeitfehler(QStringLiteral("Der Lauf hat seine Ergebnisse nicht gespeichert."));
    if (datenstand(datenbank) == vorher) throw basis::Laufzeitfehler(QStringLiteral("Der Lauf hat nichts geändert."));

    bool beendet = false;
    QObject::connect(&steuerung, &laufsteuerung::Laufsteuerung::lauf_beendet, [&] { beendet = true; });
    const auto liste_ruht = [&] { return !liste->liest_nebenher() && !liste->fuellt(); };
    qint64 abbruch = 0, rueck = 0;
    // The list's reloads from the cancel on: the run's end and the take-back are served by one.
    int geladen = 0;
    QObject::connect(liste, &artikelliste::Artikelliste::liste_geladen, [&geladen] { ++geladen; });
    lauf.messen([&] {
        // The cancel up to the run object gone, which the end lets go of through the event loop.
        QPointer<QObject> laufobjekt(fabrik.letzter.data());
        if (verwerfen) {
            abbruch = laengster_stillstand([&] { stopp->click(); },
                                           [&] { return beendet && !steuerung.laeuft() && !laufobjekt && liste_ruht(); });
            antworten.knopf_nummer(0);
            rueck = laengster_stillstand([&] { befehle->letzten_abruf_verwerfen(); }, liste_ruht);
        } else {
            abbruch = laengster_stillstand([&] { stopp->click(); }, [&] { return !steuerung.laeuft(); });
            // Ctrl+Z at once: the end may still be packing the run's step, and its rest follows.
            antworten.knopf(QMessageBox::Yes);
            rueck = laengster_stillstand([&] { zurueck->click(); }, [&] { return beendet && !laufobjekt && liste_ruht(); });
        }
    });
    if (datenstand(datenbank) != vorher)
        throw basis::Laufzeitfehler(QStringLiteral("%1: Der Datenstand ist nicht der von vor dem Lauf.").arg(QLatin1String(name)));
    if (!verwerfen && geladen != 1)
        throw basis::Laufzeitfehler(QStringLiteral("%1: Die Liste wurde %2-mal statt einmal geladen.").arg(QLatin1String(name)).arg(geladen));
    std::printf("%s: %lld Quellen, %d Ergebnisse, Datenstand wie vorher; längste Pause des Fensters beim Abbruch %lld ms, "
                "beim Zurücknehmen %lld ms (Ziel je höchstens 250 ms); %d Neuladen der Liste\n",
                name, static_cast<long long>(datenbank.anzahl_artikel()), geschrieben, static_cast<long long>(abbruch),
                static_cast<long long>(rueck), geladen);
    fenster.reset();
}

}  // namespace

void zuruecknehmen_nach_abbruch(Messlauf& lauf) { abbruch_zuruecknehmen(lauf, false); }
void abruf_verwerfen_nach_abbruch(Messlauf& lauf) { abbruch_zuruecknehmen(lauf, true); }

}  // namespace bench
