// The start of a price run over every source of the measured file, as the schedule starts it:
// the sources read, their postings built and ordered, up to the run handed its postings. The
// run itself loads no page (a stand-in that only counts its start).
#include "bench.h"

#include "basis/fehler.h"
#include "basis/json.h"
#include "bib/scheinlauf.h"
#include "db/datenbank.h"
#include "laufsteuerung/laufsteuerung.h"
#include "rueckgaengig/schrittverlauf.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_set>

namespace bench {

qint64 laengster_stillstand(const std::function<void()>& arbeit, const std::function<bool()>& fertig) {
    QElapsedTimer uhr;
    uhr.start();
    qint64 letzte = 0, laengste = 0;
    const auto schritt = [&] {
        laengste = std::max(laengste, uhr.elapsed() - letzte);
        letzte = uhr.elapsed();
    };
    QTimer takt;
    takt.setInterval(5);
    QObject::connect(&takt, &QTimer::timeout, schritt);
    takt.start();
    arbeit();
    QEventLoop warten;
    QTimer nachsehen;
    QObject::connect(&nachsehen, &QTimer::timeout, [&] {
        if (fertig()) warten.quit();
    });
    nachsehen.start(1);
    if (!fertig()) warten.exec();
    schritt();
    return laengste;
}

namespace {

// The process's peak resident memory over the row (from its start up to the run's first
// results), beside its stall.
void speicherspitze_drucken(const char* name, qint64 spitze_kb) {
    if (spitze_kb < 0) return;
    std::printf("%s: Speicherspitze des Prozesses %lld MB\n", name, static_cast<long long>(spitze_kb / 1024));
}

// A run control over the measured file as the program wires it: the undo step and the run's
// reset point are taken as in the program, and the stand-in run takes the postings over as
// the program's run does, with no copy of them.
struct Laufbank {
    QLabel meldung;
    QProgressBar balken;
    laufsteuerung::Anbindung anbindung;
    rueckgaengig::Schrittverlauf schritte;
    std::unique_ptr<laufsteuerung::Laufsteuerung> steuerung;
    testbib::Scheinlauffabrik fabrik;

    explicit Laufbank(db::Datenbank& datenbank) : schritte(datenbank) {
        anbindung.db = &datenbank;
        anbindung.meldung = &meldung;
        anbindung.balken = &balken;
        anbindung.still = true;
        anbindung.schritte = &schritte;
        steuerung = std::make_unique<laufsteuerung::Laufsteuerung>(anbindung);
        fabrik.werte_behalten = false;
        fabrik.installieren(*steuerung);
        // The program builds the postings of 2,000 sources and more on a worker; the smoke
        // run's small file takes that way too.
        steuerung->posten_nebenher_ab(1);
    }
};

}  // namespace

void lauf_start(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    Laufbank bank(datenbank);
    laufsteuerung::Laufsteuerung& steuerung = *bank.steuerung;
    rueckgaengig::Schrittverlauf& schritte = bank.schritte;
    testbib::Scheinlauffabrik& fabrik = bank.fabrik;

    qint64 laengste = 0;
    speicherspitze_zuruecksetzen();
    lauf.messen([&] {
        // Over many sources the postings are built on a worker: the run starts when they are in.
        laengste = laengster_stillstand([&] { steuerung.abfragen(true, true); },
                                        [&] { return steuerung.laeuft() || !steuerung.startet(); });
    });

    // The run got one posting per source, each with its fields and its source's record, and
    // its reset point was written.
    const qint64 quellen = datenbank.anzahl_artikel();
    if (!fabrik.letzter || fabrik.letzter->gestartet != 1)
        throw basis::Laufzeitfehler(QStringLiteral("Der Lauf wurde nicht gestartet."));
    if (steuerung.stand()._lauf_ruecksetzkennung.isEmpty() || !schritte.moeglich())
        throw basis::Laufzeitfehler(QStringLiteral("Der Lauf hat keinen Rücksetzpunkt."));
    const qint64 spitze_kb = speicher_kb("VmHWM");
    // One posting per source, every source once, each with its fields and its record; looked
    // at one by one, as the run unpacks them.
    const lauf::Abfragelauf& gestartet = *fabrik.letzter;
    if (qint64(gestartet.anzahl_posten()) != quellen)
        throw basis::Laufzeitfehler(
            QStringLiteral("Der Lauf hat %1 statt %2 Posten.").arg(qint64(gestartet.anzahl_posten())).arg(quellen));
    std::unordered_set<qint64> gesehen;
    for (std::size_t i = 0; i < gestartet.anzahl_posten(); ++i) {
        const basis::Json p = gestartet.posten_an(i);
        if (!p.is_object() || !p.value("felder", basis::Json()).is_array() || p.value("felder", basis::Json()).empty() ||
            !p.value("artikel", basis::Json()).is_object() || !p["artikel"].value("id", basis::Json()).is_number_integer())
            throw basis::Laufzeitfehler(QStringLiteral("Ein Posten hat keine Felder oder keine Quelle."));
        gesehen.insert(p["artikel"]["id"].get<qint64>());
    }
    if (qint64(gesehen.size()) != quellen)
        throw basis::Laufzeitfehler(QStringLiteral("Der Lauf hält %1 statt %2 Quellen.").arg(qint64(gesehen.size())).arg(quellen));
    std::printf("lauf_start: %lld Posten, längste Pause des Fensters %lld ms\n", static_cast<long long>(quellen),
                static_cast<long long>(laengste));
    speicherspitze_drucken("lauf_start", spitze_kb);
    fabrik.letzter->abbrechen();
}

}  // namespace bench

namespace bench {

namespace {

// A run over every source started, a few results written, then cancelled or ended: the
// window's longest stall from the end's cause up to the run's end signal.
void lauf_beenden(Messlauf& lauf, bool abbrechen) {
    db::Datenbank& datenbank = lauf.datenbank();
    Laufbank bank(datenbank);
    laufsteuerung::Laufsteuerung& steuerung = *bank.steuerung;
    rueckgaengig::Schrittverlauf& schritte = bank.schritte;
    testbib::Scheinlauffabrik& fabrik = bank.fabrik;

    // Not timed: the start is the other row's.
    speicherspitze_zuruecksetzen();
    laengster_stillstand([&] { steuerung.abfragen(true, true); },
                         [&] { return steuerung.laeuft() || !steuerung.startet(); });
    if (!fabrik.letzter || fabrik.letzter->gestartet != 1)
        throw basis::Laufzeitfehler(QStringLiteral("Der Lauf wurde nicht gestartet."));
    const QString kennung = steuerung.stand()._lauf_ruecksetzkennung;

    // A few results, each a price of the source's first field.
    constexpr int ERGEBNISSE = 5;
    int geschrieben = 0;
    for (std::size_t i = 0; i < fabrik.letzter->anzahl_posten(); ++i) {
        if (geschrieben == ERGEBNISSE) break;
        const basis::Json p = fabrik.letzter->posten_an(i);
        const basis::Json& felder = p.value("felder", basis::Json());
        if (!felder.is_array() || felder.empty()) continue;
        basis::Json r = basis::Json::object();
        r["feld_id"] = felder[0].value("id", basis::Json());
        r["wert"] = "12,34";
        r["zahl"] = 12.34;
        r["waehrung"] = "EUR";
        r["status"] = "ok";
        r["ausweichweg"] = "";
        emit fabrik.letzter->ergebnis(p.at("artikel").at("id").get<qint64>(), basis::Json::array({r}));
        ++geschrieben;
    }

    bool beendet = false;
    QObject::connect(&steuerung, &laufsteuerung::Laufsteuerung::lauf_beendet, [&] { beendet = true; });
    qint64 laengste = 0;
    lauf.messen([&] {
        laengste = laengster_stillstand(
            [&] {
                if (abbrechen)
                    steuerung.abfrage_abbrechen();
                else
                    emit fabrik.letzter->fertig();
            },
            [&] { return beendet && !steuerung.laeuft(); });
    });

    // The reset point is closed with the end's status and the step is on the history.
    const auto info = schritte.abruf_info();
    const QString erwartet = abbrechen ? QStringLiteral("abgebrochen") : QStringLiteral("abgeschlossen");
    if (!info || db::als_text(info->wert("kennung")) != kennung || db::als_text(info->wert("status")) != erwartet)
        throw basis::Laufzeitfehler(QStringLiteral("Der Rücksetzpunkt ist nicht als „%1“ geschlossen.").arg(erwartet));
    if (!schritte.moeglich()) throw basis::Laufzeitfehler(QStringLiteral("Der Schritt des Laufs fehlt im Verlauf."));
    if (steuerung.stand()._lauf_gespeichert != geschrieben)
        throw basis::Laufzeitfehler(QStringLiteral("%1 statt %2 Ergebnisse gespeichert.")
                                        .arg(steuerung.stand()._lauf_gespeichert)
                                        .arg(geschrieben));
    const qint64 spitze_kb = speicher_kb("VmHWM");
    std::printf("%s: %lld Quellen, längste Pause des Fensters %lld ms\n", abbrechen ? "lauf_abbruch" : "lauf_ende",
                static_cast<long long>(datenbank.anzahl_artikel()), static_cast<long long>(laengste));
    speicherspitze_drucken(abbrechen ? "lauf_abbruch" : "lauf_ende", spitze_kb);
}

}  // namespace

void lauf_abbruch(Messlauf& lauf) { lauf_beenden(lauf, true); }
void lauf_ende(Messlauf& lauf) { lauf_beenden(lauf, false); }

}  // namespace bench
