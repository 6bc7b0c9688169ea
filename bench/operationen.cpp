// The registered operations. Add one: write `void name(Messlauf&)` and one line in the
// table below.

#include "bench.h"

#include "db/gruppen.h"
#include "mainwindow/hauptfenster.h"
#include "preiskorpus.h"
#include "preise/preistext.h"
#include "preise/verifiziert.h"

#include <optional>

namespace bench {

namespace {

// Opening as the program does at every start: schema, migration, dictionary seed,
// defaults and the two start-up repairs, then closing. Every run opens the same copy,
// so from the second run on (and from the first, on a file that `erzeugen` made) the
// opening finds nothing to add.
void oeffnen(Messlauf& lauf) {
    db::Datenbank datenbank(lauf.datei());
    datenbank.schliessen();
}

// Reading every source row in list order, as the main list and the runs do.
void alle_artikel(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    lauf.messen([&] {
        if (datenbank.alle_artikel().empty()) throw basis::Laufzeitfehler(QStringLiteral("Keine Quellen gelesen."));
    });
}

// The grouped main list over all sources, as every reload of the list builds it.
void gruppen_uebersicht(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    lauf.messen([&] {
        if (datenbank.gruppen_uebersicht().empty()) throw basis::Laufzeitfehler(QStringLiteral("Keine Gruppen gebildet."));
    });
}

// Reading the price of every text of the price corpus, as every field of every page read
// passes through it. The corpus is built before the timed part.
void find_price(Messlauf& lauf) {
    const auto& korpus = preiskorpus();
    lauf.messen([&] {
        qsizetype gefunden = 0;
        for (const Preisprobe& p : korpus)
            gefunden += preise::find_price(p.text).betrag.has_value();
        if (gefunden == 0) throw basis::Laufzeitfehler(QStringLiteral("Kein Preis gelesen."));
    });
}

// Accepting or refusing every text of the price corpus as its field's price.
void find_verified_price(Messlauf& lauf) {
    const auto& korpus = preiskorpus();
    lauf.messen([&] {
        qsizetype angenommen = 0;
        for (const Preisprobe& p : korpus)
            angenommen += preise::find_verified_price(p.text, p.selektor, p.strukturiert).betrag.has_value();
        if (angenommen == 0) throw basis::Laufzeitfehler(QStringLiteral("Kein Preis angenommen."));
    });
}

// The main window built offscreen on the measured data, as an interactive start builds it:
// opening the database with its start-up repairs, priming the services, every widget
// section, the wiring and the first fill (theme, filter lists, first table load, step bar,
// schedule display). The figure covers the construction only, not the destruction, and
// not the start-up jobs, which wait for their timers. Filling the article list itself comes
// with a later unit: until then the first table load adds next to nothing to this figure.
void fenster(Messlauf& lauf) {
    // The window opens the database at its standard place; every run starts from the
    // measured file again, because construction may store settings.
    datenbank_kopieren(lauf.datei(), db::Datenbank::datenbankpfad());
    std::optional<Hauptfenster> fenster;
    lauf.messen([&] { fenster.emplace(false); });
    if (!fenster->db) throw basis::Laufzeitfehler(QStringLiteral("Das Hauptfenster hat keine Datenbank."));
    fenster.reset();
}

}  // namespace

const std::vector<Operation>& operationen() {
    static const std::vector<Operation> tabelle = {
        {QStringLiteral("oeffnen"), oeffnen},
        {QStringLiteral("alle_artikel"), alle_artikel},
        {QStringLiteral("gruppen_uebersicht"), gruppen_uebersicht},
        {QStringLiteral("find_price"), find_price},
        {QStringLiteral("find_verified_price"), find_verified_price},
        {QStringLiteral("fenster"), fenster},
    };
    return tabelle;
}

}  // namespace bench
