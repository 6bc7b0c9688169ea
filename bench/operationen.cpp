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
    datenbank_kopieren(lauf.datei(), db::Datenbank::_datenbankpfad());
    std::optional<Hauptfenster> fenster;
    lauf.messen([&] { fenster.emplace(false); });
    if (!fenster->db) throw basis::Laufzeitfehler(QStringLiteral("Das Hauptfenster hat keine Datenbank."));
    fenster.reset();
}

// One full reload of the main window's article list in the given view ("gruppe" or
// "einzeln") on the measured data. The window is built before the timed part, with the view
// chosen under the reload lock so that choosing it loads nothing; the figure is the reload
// entry alone: its guard flags, the list loader, the check summary and the ribbon states.
// While the list loader itself is not built, the figure holds only that frame and the ribbon
// states over the empty table; it grows to the real reload once the loader comes.
void tabelle_laden_in(Messlauf& lauf, const QString& ansicht) {
    datenbank_kopieren(lauf.datei(), db::Datenbank::_datenbankpfad());
    std::optional<Hauptfenster> fenster;
    fenster.emplace(false);
    fenster->_filter_sperre = true;
    Hauptfenster::_auswahl_setzen(fenster->ansichtswahl, ansicht);
    fenster->_filter_sperre = false;
    if (fenster->_ansicht() != ansicht)
        throw basis::Laufzeitfehler(QStringLiteral("Die Ansicht „%1“ lässt sich nicht wählen.").arg(ansicht));
    int geladen = 0;
    QObject::connect(&*fenster, &Hauptfenster::liste_geladen, [&geladen] { ++geladen; });
    lauf.messen([&] { fenster->tabelle_laden(); });
    if (geladen != 1) throw basis::Laufzeitfehler(QStringLiteral("Die Liste wurde nicht geladen."));
    fenster.reset();
}

void tabelle_laden_gruppen(Messlauf& lauf) {
    tabelle_laden_in(lauf, QStringLiteral("gruppe"));
}

void tabelle_laden_einzeln(Messlauf& lauf) {
    tabelle_laden_in(lauf, QStringLiteral("einzeln"));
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
        {QStringLiteral("tabelle_laden_gruppen"), tabelle_laden_gruppen},
        {QStringLiteral("tabelle_laden_einzeln"), tabelle_laden_einzeln},
    };
    return tabelle;
}

}  // namespace bench
