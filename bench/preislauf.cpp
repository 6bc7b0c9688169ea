// A price run over the bench's local web: 100 postings, 20 retailer hosts with 5 product pages
// each in three page layouts, read in a real hidden page with the smallest waits the settings
// allow. Besides the run's time it prints how much of it went to page loads and required
// waits; the rest is the program's own work (scripts, evaluation, storing).

#include "bench.h"
#include "lokales_web.h"

#include "abrufplan/abrufplan.h"
#include "basis/fehler.h"
#include "browser/profile.h"
#include "db/zeilen.h"
#include "lauf/abfragelauf.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cmath>
#include <cstdio>

namespace bench {

namespace {

struct Posten {
    basis::Json liste = basis::Json::array();
    std::map<qint64, double> preise;  // article id -> price its page shows
};

Posten posten_bauen(db::Datenbank& datenbank) {
    Posten p;
    for (const Benchseite& seite : benchseiten(20, 5)) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = QStringLiteral("BENCH-") + seite.name.section(QLatin1Char(' '), -1);
        neu.bezeichnung = seite.name;
        neu.url = seite.adresse;
        neu.felder = basis::Json::array({{{"name", "Preis"}, {"selektor", seite.selektor.toStdString()}, {"ist_preis", true}},
                                         {{"name", "Bezeichnung"}, {"selektor", "h1"}, {"ist_preis", false}}});
        const qint64 id = datenbank.artikel_anlegen(neu);
        p.preise[id] = seite.preis;

        basis::Json artikel = basis::Json::object();
        artikel["id"] = id;
        artikel["eigene_nummer"] = neu.eigene_nummer.toStdString();
        artikel["url"] = seite.adresse.toStdString();
        artikel["warte_ms"] = 0;
        artikel["letzter_preis"] = nullptr;
        artikel["letzter_status"] = "neu";
        basis::Json felder = basis::Json::array();
        for (const db::Zeile& f : datenbank.felder(id)) {
            felder.push_back({{"id", db::ganz_oder(f, "id")},
                              {"name", db::text_oder(f, "name").toStdString()},
                              {"selektor", db::text_oder(f, "selektor").toStdString()},
                              {"selektor_alt", db::text_oder(f, "selektor_alt").toStdString()},
                              {"ist_preis", db::ganz_oder(f, "ist_preis") != 0},
                              {"letzter_wert", ""},
                              {"letzter_status", "neu"}});
        }
        p.liste.push_back({{"artikel", artikel}, {"felder", felder}, {"profil", "Standard"}});
    }
    p.liste = abrufplan::posten_planen(p.liste);
    return p;
}

}  // namespace

void motor_aufwaermen() {
    browser::motor_vorwaermen();
    QElapsedTimer vorwaermung;
    vorwaermung.start();
    while (!browser::motor_bereit() && vorwaermung.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

void preislauf(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    Posten p = posten_bauen(datenbank);

    // Smallest values the settings allow: no wait after a load, the shortest time-out, no
    // pause between postings; no re-read window, since every bench page is complete at once.
    lauf::Abfragelauf run(p.liste, 0, 5, 0, 0);
    int gelesen = 0;
    int gespeichert = 0;
    QElapsedTimer speicheruhr;
    qint64 speichern_ns = 0;
    QObject::connect(&run, &lauf::Abfragelauf::ergebnis, [&](qint64 artikel_id, const basis::Json& ergebnisse) {
        speicheruhr.start();
        for (const basis::Json& e : ergebnisse) {
            if (!e.is_object() || !e.contains("feld_id") || !e["feld_id"].is_number_integer()) continue;
            if (e.value("status", "") == "ok" && e["zahl"].is_number() &&
                std::abs(e["zahl"].get<double>() - p.preise[artikel_id]) < 0.001)
                ++gelesen;
            const std::optional<QString> wert =
                e["wert"].is_string() ? std::optional(QString::fromStdString(e["wert"].get<std::string>())) : std::nullopt;
            const std::optional<double> zahl = e["zahl"].is_number() ? std::optional(e["zahl"].get<double>()) : std::nullopt;
            datenbank.feldwert_speichern(e["feld_id"].get<qint64>(), wert, zahl,
                                         QString::fromStdString(e.value("status", std::string())));
            ++gespeichert;
        }
        datenbank.con.commit();
        speichern_ns += speicheruhr.nsecsElapsed();
    });
    QEventLoop schleife;
    bool fertig = false;
    QObject::connect(&run, &lauf::Abfragelauf::fertig, [&] {
        fertig = true;
        schleife.quit();
    });

    motor_aufwaermen();

    lauf.messen([&] {
        run.starten();
        if (!fertig) schleife.exec();
    });

    if (gelesen != static_cast<int>(p.preise.size()))
        throw basis::Laufzeitfehler(QStringLiteral("Nur %1 von %2 Preisen richtig gelesen.").arg(gelesen).arg(p.preise.size()));
    if (gespeichert < 2 * gelesen) throw basis::Laufzeitfehler(QStringLiteral("Nicht alle Feldwerte gespeichert."));
    const double gesamt = lauf.gemessen_ms().value_or(0);
    const lauf::Abfragelauf::Zeitanteile& anteile = run.zeitanteile();
    const double laden = static_cast<double>(anteile.laden_ms);
    const double warten = static_cast<double>(anteile.warten_ms);
    const double skript = static_cast<double>(anteile.skript_us) / 1e3;
    const double auswertung = static_cast<double>(anteile.auswertung_us) / 1e3;
    const double speichern = static_cast<double>(speichern_ns) / 1e6;
    const double eigen = gesamt - laden - warten;
    const double rest = eigen - skript - auswertung - speichern;
    const double seiten = static_cast<double>(p.preise.size());
    const auto anteil = [&](double ms) { return 100.0 * ms / gesamt; };
    std::fprintf(stdout,
                 "  preislauf: Seitenladen %.0f ms (%.1f %%), Wartezeiten %.0f ms (%.1f %%), eigene Arbeit %.0f ms "
                 "(%.1f %%, davon Speichern %.0f ms)\n",
                 laden, anteil(laden), warten, anteil(warten), eigen, anteil(eigen), speichern);
    std::fprintf(stdout,
                 "    eigene Arbeit: Skript %.0f ms (%.1f %%, %d Lesungen, davon %d mit der Ladung, deren Zeit in der "
                 "Seite beim Seitenladen zählt), Auswertung %.0f ms (%.1f %%), Speichern %.0f ms (%.1f %%), übrige %.0f ms "
                 "(%.1f %%)\n",
                 skript, anteil(skript), anteile.lesungen, run.vorab_gelesen(), auswertung, anteil(auswertung), speichern,
                 anteil(speichern), rest, anteil(rest));
    std::fprintf(stdout,
                 "    je Seite: %.1f ms gesamt, Laden %.1f ms, Skript %.2f ms, Auswertung %.2f ms, Speichern %.2f ms, "
                 "übrige %.2f ms\n",
                 gesamt / seiten, laden / seiten, skript / seiten, auswertung / seiten, speichern / seiten, rest / seiten);
    std::fflush(stdout);
}

}  // namespace bench
