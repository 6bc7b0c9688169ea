// A checking template run over 12 pages of one local retailer host in three layouts (single
// price, tier table, late price) against its three template variants, with the smallest
// waits. Besides the run's time it prints how much went to page loads and required waits
// (the retailer's pacing among them); the rest is the program's own work per article.

#include "bib/testdaten.h"
#include "bench.h"
#include "lokales_web.h"

#include "basis/fehler.h"
#include "browser/profile.h"
#include "kontoschutz/kontoschutz.h"
#include "vorlagenlauf/vorlagenlauf.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>

#include <cstdio>

namespace bench {

namespace {

const QString HOST = QStringLiteral("www.vorlagen-shop.test");
const QString DOMAIN = QStringLiteral("vorlagen-shop.test");

basis::Json felder(std::initializer_list<std::tuple<const char*, const char*, bool>> liste) {
    basis::Json f = basis::Json::array();
    for (const auto& [name, selektor, preis] : liste) f.push_back({{"name", name}, {"selektor", selektor}, {"ist_preis", preis}});
    return f;
}

}  // namespace

void vorlagenlauf(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    // The pages are the test web's fixture pages of this retailer.
    const QString ordner = testbib::testdaten(u"/web/www.vorlagen-shop.test/");
    struct Seite {
        QString datei, variante;
    };
    std::vector<Seite> seiten;
    for (const char* art : {"einzel", "staffel", "spaet"}) {
        for (int k = 1; k <= 4; ++k) {
            const QString datei = QString::fromLatin1(art) + (k == 1 ? QString() : QString::number(k)) + QStringLiteral(".html");
            const QString variante = QString::fromLatin1(art) == QLatin1String("einzel")    ? QStringLiteral("Einzelpreis")
                                     : QString::fromLatin1(art) == QLatin1String("staffel") ? QStringLiteral("Staffelpreis")
                                                                                           : QStringLiteral("Spaetpreis");
            seiten.push_back({datei, variante});
        }
    }
    for (const Seite& s : seiten) {
        QFile f(ordner + s.datei);
        if (!f.open(QIODevice::ReadOnly)) throw basis::Laufzeitfehler(QStringLiteral("Seite fehlt: %1").arg(f.fileName()));
        seite_bereitstellen(HOST, QStringLiteral("/") + s.datei, QString::fromUtf8(f.readAll()));
    }
    seite_bereitstellen(HOST, QStringLiteral("/verzoegerung"), QStringLiteral("ok"));

    const basis::Json einzel = felder({{"Preis", ".preisbox .preis", true}, {"Bezeichnung", "h1.titel", false},
                                       {"Artikelnummer", ".sku", false}});
    datenbank.variante_speichern(DOMAIN, QStringLiteral("Einzelpreis"), einzel, QStringLiteral("einzel"));
    datenbank.variante_speichern(DOMAIN, QStringLiteral("Staffelpreis"),
                                 felder({{"Preis", "#kaufbox .betrag", true}, {"Staffelpreis", ".staffel .stueckpreis", true},
                                         {"Staffelmenge", ".staffel .menge", false}, {"Bezeichnung", "h1.titel", false},
                                         {"Artikelnummer", ".sku", false}}),
                                 QStringLiteral("staffel"));
    datenbank.variante_speichern(DOMAIN, QStringLiteral("Spaetpreis"),
                                 felder({{"Preis", ".spaet-preis", true}, {"Bezeichnung", "h1.titel", false},
                                         {"Artikelnummer", ".sku", false}}),
                                 QStringLiteral("einzel"));
    std::vector<db::Zeile> artikel;
    std::map<qint64, QString> erwartet;
    int n = 0;
    for (const Seite& s : seiten) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = QStringLiteral("VL-%1").arg(++n);
        neu.bezeichnung = s.datei;
        neu.url = QStringLiteral("https://") + HOST + QStringLiteral("/") + s.datei;
        neu.felder = einzel;
        const qint64 id = datenbank.artikel_anlegen(neu);
        erwartet[id] = s.variante;
        artikel.push_back(*datenbank.artikel(id));
    }

    kontoschutz::instanz().vergessen();
    kontoschutz::instanz().zufall_setzen([](qint64) { return 0; });
    // Smallest waits: none after a load, the shortest time-out, no pause; a short re-read
    // window so the late price is still read.
    vorlagenlauf::Vorlagenlauf run(datenbank, DOMAIN, artikel, datenbank.varianten(DOMAIN), 0, 5, 0, 2000, false);
    int richtig = 0;
    QStringList falsch;
    QObject::connect(&run, &vorlagenlauf::Vorlagenlauf::artikel_fertig, [&](const basis::Json& e) {
        const qint64 id = e.value("artikel_id", qint64(0));
        const QString variante = QString::fromStdString(e.value("variante", std::string()));
        // Complete means every field was read, the price with a verified number.
        if (variante == erwartet[id] && e.value("vollstaendig", false) && !e.value("preis_fehlt", true)) ++richtig;
        else falsch << QStringLiteral("%1: %2").arg(variante, QString::fromStdString(e.value("grund", std::string())));
    });
    QEventLoop schleife;
    bool fertig = false;
    QObject::connect(&run, &vorlagenlauf::Vorlagenlauf::fertig, [&](const basis::Json&) {
        fertig = true;
        schleife.quit();
    });

    motor_aufwaermen();

    lauf.messen([&] {
        run.starten();
        if (!fertig) schleife.exec();
    });
    kontoschutz::instanz().zufall_setzen({});

    if (richtig != int(seiten.size()))
        throw basis::Laufzeitfehler(QStringLiteral("Nur %1 von %2 Seiten richtig zugeordnet: %3")
                                        .arg(richtig)
                                        .arg(seiten.size())
                                        .arg(falsch.join(QStringLiteral("; "))));
    const double gesamt = lauf.gemessen_ms().value_or(0);
    const auto& anteile = run.zeitanteile();
    const double laden = double(anteile.laden_ms);
    const double warten = double(anteile.warten_ms);
    const double skript = double(anteile.skript_us) / 1e3;
    const double auswertung = double(anteile.auswertung_us) / 1e3;
    const double eigen = gesamt - laden - warten;
    const double je = double(seiten.size());
    const auto anteil = [&](double ms) { return 100.0 * ms / gesamt; };
    std::fprintf(stdout,
                 "  vorlagenlauf: Seitenladen %.0f ms (%.1f %%), Wartezeiten %.0f ms (%.1f %%), eigene Arbeit %.0f ms "
                 "(%.1f %%)\n",
                 laden, anteil(laden), warten, anteil(warten), eigen, anteil(eigen));
    std::fprintf(stdout,
                 "    eigene Arbeit: Skript %.0f ms (%d Lesungen), Auswertung und Speichern %.0f ms, übrige %.0f ms\n",
                 skript, anteile.lesungen, auswertung, eigen - skript - auswertung);
    std::fprintf(stdout, "    je Artikel: %.1f ms gesamt, eigene Arbeit %.1f ms (Ziel höchstens 40 ms)\n", gesamt / je,
                 eigen / je);
    std::fflush(stdout);
}

}  // namespace bench
