// The registered operations. Add one: write `void name(Messlauf&)` and one line in the
// table below.

#include "bench.h"

#include "artikelliste/artikelliste.h"
#include "basis/uhr.h"
#include "basis/zeit.h"
#include "db/domain.h"
#include "db/verbindung.h"
#include "db/gruppen.h"
#include "db/marktposition.h"
#include "db/zuverlaessigkeit.h"
#include "haendlerseite/haendlerseite.h"
#include "shopzugang/shopzugang.h"
#include "browser/profile.h"
#include "layouthilfe/layouthilfe.h"
#include "maerkte/profiledialog.h"
#include "mainwindow/hauptfenster.h"
#include "preise/preistext.h"
#include "preise/verifiziert.h"
#include "preiskorpus.h"
#include "tabellen/tabellenklassen.h"
#include "tabellen/zoomtabelle.h"
#include "theme/farben.h"
#include "vokabular/vokabular.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QPainter>
#include <QTableWidgetItem>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <memory>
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

// The fields of every source in one query, as every reload of the list reads them.
void felder_je_quelle(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    lauf.messen([&] {
        if (datenbank.felder_je_quelle().empty()) throw basis::Laufzeitfehler(QStringLiteral("Keine Felder gelesen."));
    });
}

// The grouped main list over all sources, as every reload of the list builds it.
void gruppen_uebersicht(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    lauf.messen([&] {
        const std::vector<db::Gruppe> gruppen = datenbank.gruppen_uebersicht();
        if (gruppen.empty()) throw basis::Laufzeitfehler(QStringLiteral("Keine Gruppen gebildet."));
        // Only the columns the groups need are read: prices compared, own prices placed.
        if (std::none_of(gruppen.begin(), gruppen.end(), [](const db::Gruppe& g) { return g.bester_preis && g.position; }))
            throw basis::Laufzeitfehler(QStringLiteral("Keine Preise verglichen."));
    });
}

}  // namespace

std::unique_ptr<basis::TestUhr> uhr_auf_letzte_lesung(db::Datenbank& datenbank) {
    const QString letzte = db::als_text(datenbank.con.wert(u"SELECT MAX(zeitpunkt) FROM verlauf"));
    const auto zeit = basis::iso_lesen(letzte);
    if (!zeit) throw basis::Laufzeitfehler(QStringLiteral("Die Datei hat keine lesbare letzte Lesung."));
    return std::make_unique<basis::TestUhr>(*zeit);
}

void hauptfenster_datei(const QString& datei) {
    datenbank_kopieren(datei, db::Datenbank::_datenbankpfad());
    db::Verbindung ziel(db::Datenbank::_datenbankpfad());
    ziel.ausfuehren(u"INSERT OR REPLACE INTO einstellungen (schluessel, wert) VALUES ('tour_gemacht', '1')");
    ziel.commit();
}

qint64 erste_fuellung_abwarten(Hauptfenster& fenster) {
    auto* liste = fenster.findChild<artikelliste::Artikelliste*>(QStringLiteral("artikelliste"));
    if (!liste) throw basis::Laufzeitfehler(QStringLiteral("Das Hauptfenster hat keine Artikelliste."));
    return laengster_stillstand([] {}, [liste] { return !liste->laedt_erstmals() && !liste->fuellt(); });
}

namespace {

// The reliability of the price queries over `tage` days (0: the whole history), without
// filters, as the cockpit and the evaluations window ask for it.
void zuverlaessigkeit_in(Messlauf& lauf, qint64 tage) {
    db::Datenbank& datenbank = lauf.datenbank();
    const auto uhr = uhr_auf_letzte_lesung(datenbank);
    db::Zuverlaessigkeit ergebnis;
    lauf.messen([&] { ergebnis = datenbank.zuverlaessigkeit_auswerten(tage); });
    if (ergebnis.gesamt <= 0) throw basis::Laufzeitfehler(QStringLiteral("Keine Lesung gezählt."));
    if (ergebnis.shops.empty() || ergebnis.trend.empty())
        throw basis::Laufzeitfehler(QStringLiteral("Keine Händler oder Tage gezählt."));
}
void zuverlaessigkeit_30(Messlauf& lauf) { zuverlaessigkeit_in(lauf, 30); }
void zuverlaessigkeit_alles(Messlauf& lauf) { zuverlaessigkeit_in(lauf, 0); }

// The market position of all own articles, without filters.
void marktposition(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    db::MarktpositionErgebnis ergebnis;
    lauf.messen([&] { ergebnis = datenbank.marktposition_auswerten(); });
    if (ergebnis.vergleichbar <= 0) throw basis::Laufzeitfehler(QStringLiteral("Kein Artikel verglichen."));
}

// The grouped records alone, from source rows read before the timed part: the share of a
// grouped reload that is not reading.
void gruppen_aus_zeilen(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    const std::vector<db::Zeile> quellen = datenbank.alle_artikel();
    lauf.messen([&] {
        if (datenbank.gruppen_uebersicht(quellen).empty())
            throw basis::Laufzeitfehler(QStringLiteral("Keine Gruppen gebildet."));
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
// not the start-up jobs, which wait for their timers. The first fill of the article list
// (the grouped view) is part of it.
void fenster(Messlauf& lauf) {
    // The window opens the database at its standard place; every run starts from the
    // measured file again, because construction may store settings.
    hauptfenster_datei(lauf.datei());
    std::optional<Hauptfenster> fenster;
    lauf.messen([&] { fenster.emplace(false); });
    if (!fenster->db) throw basis::Laufzeitfehler(QStringLiteral("Das Hauptfenster hat keine Datenbank."));
    // Then the list as the user waits for it: shown, its rows read beside it and filled.
    QElapsedTimer bis_zur_liste;
    bis_zur_liste.start();
    fenster->setAttribute(Qt::WA_DontShowOnScreen);
    fenster->show();
    const qint64 laengste = erste_fuellung_abwarten(*fenster);
    const qint64 liste_ms = bis_zur_liste.elapsed();
    auto* liste = fenster->findChild<artikelliste::Artikelliste*>(QStringLiteral("artikelliste"));
    const qint64 quellen = fenster->db->anzahl_artikel();
    if (quellen > 0 && (!liste->tabelle() || liste->tabelle()->rowCount() == 0))
        throw basis::Laufzeitfehler(QStringLiteral("Die Liste zeigt keine der %1 Quellen.").arg(quellen));
    std::printf("fenster: Liste %lld ms nach dem Fenster, längste Pause des Fensters bis dahin %lld ms\n",
                static_cast<long long>(liste_ms), static_cast<long long>(laengste));
    // The process's peak up to the filled list, and what it holds then.
    std::printf("fenster: Speicherspitze des Prozesses %lld MB, danach %lld MB\n", speicher_kb("VmHWM") / 1024,
                speicher_kb("VmRSS") / 1024);
    fenster.reset();
}


// One full reload of the main window's article list in the given view ("gruppe" or
// "einzeln") on the measured data. The window is built and the view chosen before the timed
// part (choosing it reloads once, untimed, and its fill is let end); the figure is the reload
// up to the last slice of its fill, the event loop turning between them, with the window's
// longest stall printed beside it: its guard flags, the list loader, the check summary and
// the ribbon states. Exactly one end of a reload must come of it. The list and its view
// choice are reached as the window's children, by their object names.
// Without `nach_aenderung` no source has changed since the window's own fill, as when the
// user types, filters, sorts or folds; with it, one source's price is written first, as a
// price run does, so the reload reads every source, field and group anew.
void tabelle_laden_in(Messlauf& lauf, const QString& ansicht, bool nach_aenderung) {
    hauptfenster_datei(lauf.datei());
    std::optional<Hauptfenster> fenster;
    fenster.emplace(false);
    erste_fuellung_abwarten(*fenster);
    auto* liste = fenster->findChild<artikelliste::Artikelliste*>(QStringLiteral("artikelliste"));
    auto* wahl = fenster->findChild<QComboBox*>(QStringLiteral("ansichtswahl"));
    if (!liste || !wahl)
        throw basis::Laufzeitfehler(QStringLiteral("Das Hauptfenster hat keine Artikelliste mit Ansichtswahl."));
    layouthilfe::_auswahl_setzen(wahl, ansicht);
    if (liste->_ansicht() != ansicht)
        throw basis::Laufzeitfehler(QStringLiteral("Die Ansicht „%1“ lässt sich nicht wählen.").arg(ansicht));
    if (nach_aenderung) {
        fenster->db->con.ausfuehren(
            u"UPDATE artikel SET letzter_preis = letzter_preis + 0.01 WHERE id = (SELECT min(id) FROM artikel)");
        fenster->db->con.commit();
    }
    // The view's choice reloaded the list in slices: its end is its own, not the measured one's.
    laengster_stillstand([] {}, [&] { return !liste->fuellt(); });
    int geladen = 0;
    QObject::connect(liste, &artikelliste::Artikelliste::liste_geladen, [&geladen] { ++geladen; });
    qint64 laengste = 0;
    // Up to the fill's last slice, as the user waits for it.
    lauf.messen([&] { laengste = laengster_stillstand([&] { fenster->tabelle_laden(); }, [&] { return !liste->fuellt(); }); });
    std::printf("tabelle_laden_%s%s: längste Pause des Fensters %lld ms\n", ansicht == u"gruppe" ? "gruppen" : "einzeln",
                nach_aenderung ? "_nach_aenderung" : "", static_cast<long long>(laengste));
    if (geladen != 1)
        throw basis::Laufzeitfehler(QStringLiteral("Die Liste wurde nicht geladen (%1 Enden statt einem).").arg(geladen));

    // The reload really filled the table: with nothing filtered, one row per own article
    // (no group unfolded) in the grouped view, one per source in the other.
    const bool gruppiert = ansicht == u"gruppe";
    if (gruppiert && !liste->offene_gruppen().isEmpty())
        throw basis::Laufzeitfehler(QStringLiteral("In der gruppierten Ansicht sind Gruppen aufgeklappt."));
    const qint64 erwartet = gruppiert ? fenster->db->anzahl_gruppen() : fenster->db->anzahl_artikel();
    const qint64 zeilen = liste->tabelle() ? liste->tabelle()->rowCount() : -1;
    if (zeilen != erwartet)
        throw basis::Laufzeitfehler(QStringLiteral("Die Tabelle der Ansicht „%1“ hat %2 Zeilen statt %3 (%4).")
                                        .arg(ansicht)
                                        .arg(zeilen)
                                        .arg(erwartet)
                                        .arg(gruppiert ? QStringLiteral("eine je eigenem Artikel")
                                                       : QStringLiteral("eine je Quelle")));
    fenster.reset();
}

// The list reloaded beside the window, timed up to its end by `lauf`; the window's longest
// stall meanwhile, printed under `name`. Exactly one reload must come of it.
void nebenher_laden_messen(Messlauf& lauf, artikelliste::Artikelliste& liste, const char* name) {
    int geladen = 0;
    QObject::connect(&liste, &artikelliste::Artikelliste::liste_geladen, &liste, [&geladen] { ++geladen; });
    qint64 laengste = 0;
    lauf.messen([&] {
        laengste = laengster_stillstand([&] { liste.tabelle_laden_nebenher(); }, [&] { return geladen > 0; });
    });
    std::printf("%s: längste Pause des Fensters %lld ms\n", name, static_cast<long long>(laengste));
    if (geladen != 1) throw basis::Laufzeitfehler(QStringLiteral("Die Liste wurde nicht geladen."));
}

// The reload after another connection wrote (an import's worker, another Kelvaro window):
// every source and field read beside the window, then the table filled. The figure is the
// whole reload up to its end; the window's longest stall meanwhile is printed beside it. A
// file of 300,000 sources (`erzeugen --quellen 300000`) gives the figure of a large store.
void tabelle_laden_nach_fremdem_schreiben(Messlauf& lauf) {
    hauptfenster_datei(lauf.datei());
    std::optional<Hauptfenster> fenster;
    fenster.emplace(false);
    erste_fuellung_abwarten(*fenster);
    auto* liste = fenster->findChild<artikelliste::Artikelliste*>(QStringLiteral("artikelliste"));
    if (!liste) throw basis::Laufzeitfehler(QStringLiteral("Das Hauptfenster hat keine Artikelliste."));
    // One own article more, written by another connection.
    const qint64 gruppen_vorher = liste->tabelle() ? liste->tabelle()->rowCount() : -1;
    {
        db::Verbindung andere(db::Datenbank::_datenbankpfad());
        andere.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('ZZZ-ANDERSWO', 'https://anderswo.test/1')");
        andere.commit();
    }
    const qint64 vorher_kb = speicher_kb("VmRSS");
    speicherspitze_zuruecksetzen();
    nebenher_laden_messen(lauf, *liste, "tabelle_laden_nach_fremdem_schreiben");
    // The list's read beside the window and its fill: the peak above what the window held before.
    std::printf("tabelle_laden_nach_fremdem_schreiben: Speicher vorher %lld MB, Spitze %lld MB\n", vorher_kb / 1024,
                speicher_kb("VmHWM") / 1024);
    const qint64 zeilen = liste->tabelle() ? liste->tabelle()->rowCount() : -1;
    if (zeilen != gruppen_vorher + 1)
        throw basis::Laufzeitfehler(QStringLiteral("Die Tabelle hat %1 statt %2 Zeilen: die Änderung der anderen "
                                                   "Verbindung fehlt.")
                                        .arg(zeilen)
                                        .arg(gruppen_vorher + 1));
    fenster.reset();
}

// What the user does to the list at the measured size, each step with the window's longest
// stall beside it and its goal (a quarter of a second): the grouped view, a retailer filter, a
// search typed letter by letter, the single view, sorting by a column, back to the grouped
// view, a retailer and a search reset together, the retailer page and back, and a page switch
// after another connection wrote. The figure is all steps together; each step checks the
// rows it leaves in the list before its stall is printed. A file of 300,000 sources
// (`erzeugen --quellen 300000`) gives the figures of a large store.
void liste_bedienen(Messlauf& lauf) {
    hauptfenster_datei(lauf.datei());
    std::optional<Hauptfenster> fenster;
    fenster.emplace(false);
    erste_fuellung_abwarten(*fenster);
    auto* liste = fenster->findChild<artikelliste::Artikelliste*>(QStringLiteral("artikelliste"));
    auto* wahl = fenster->findChild<QComboBox*>(QStringLiteral("ansichtswahl"));
    auto* shop = fenster->findChild<QComboBox*>(QStringLiteral("filter_shop"));
    auto* suche = fenster->findChild<QLineEdit*>(QStringLiteral("suche"));
    if (!liste || !wahl || !shop || !suche || !liste->tabelle())
        throw basis::Laufzeitfehler(QStringLiteral("Das Hauptfenster hat keine Artikelliste mit Filterleiste."));
    auto* seite = fenster->findChild<haendlerseite::Haendlerseite*>(QStringLiteral("haendlerseite"));
    if (!seite) throw basis::Laufzeitfehler(QStringLiteral("Das Hauptfenster hat keine Händlerseite."));
    const qint64 quellen = fenster->db->anzahl_artikel();
    // The retailer page filled: one row per retailer at least, each count read.
    const auto seite_gefuellt = [&] { return !seite->liest() && seite->tabelle()->rowCount() > 0 && !seite->shopstand().empty(); };
    const auto zeilen = [&] { return qint64(liste->tabelle()->rowCount()); };
    const QString nummer = db::als_text(
        fenster->db->con.wert(u"SELECT eigene_nummer FROM artikel WHERE id = (SELECT max(id) FROM artikel)"));
    struct Schritt {
        const char* name;
        std::function<void()> tun;
        std::function<bool()> stimmt;
    };
    const std::vector<Schritt> schritte = {
        {"gruppiert", [&] { layouthilfe::_auswahl_setzen(wahl, QStringLiteral("gruppe")); },
         [&] { return zeilen() == fenster->db->anzahl_gruppen(); }},
        {"haendler", [&] { shop->setCurrentIndex(1); },
         [&] { return zeilen() > 0 && zeilen() < fenster->db->anzahl_gruppen(); }},
        {"haendler_weg", [&] { shop->setCurrentIndex(0); },
         [&] { return zeilen() == fenster->db->anzahl_gruppen(); }},
        {"einzeln", [&] { layouthilfe::_auswahl_setzen(wahl, QStringLiteral("einzeln")); },
         [&] { return zeilen() == quellen; }},
        // The own number of the last source typed: its first character, two more, all of it.
        {"suche_1", [&] { suche->setText(nummer.left(1)); }, [&] { return zeilen() > 0; }},
        {"suche_3", [&] { suche->setText(nummer.left(3)); }, [&] { return zeilen() > 0; }},
        {"suche_ganz", [&] { suche->setText(nummer); }, [&] { return zeilen() > 0 && zeilen() < quellen; }},
        {"suche_weg", [&] { suche->clear(); }, [&] { return zeilen() == quellen; }},
        {"sortieren", [&] { liste->_sortieren_setzen(QStringLiteral("Preis"), true); },
         [&] { return zeilen() == quellen && liste->sortierung() && liste->sortierung()->ab; }},
        // Back to the grouped view, then a retailer and a search set and all of it reset at once.
        {"gruppiert_zurueck", [&] { layouthilfe::_auswahl_setzen(wahl, QStringLiteral("gruppe")); },
         [&] { return zeilen() == fenster->db->anzahl_gruppen(); }},
        {"haendler_und_suche", [&] {
             shop->setCurrentIndex(1);
             suche->setText(nummer.left(2));
         },
         [&] { return zeilen() > 0 && zeilen() < fenster->db->anzahl_gruppen(); }},
        {"zuruecksetzen", [&] { liste->filter_zuruecksetzen(); }, [&] { return zeilen() == fenster->db->anzahl_gruppen(); }},
        // The retailer page and back to the articles.
        {"haendlerseite", [&] {
             seite->tabelle()->setRowCount(0);
             fenster->reiter_waehlen(QStringLiteral("shops"));
         },
         seite_gefuellt},
        {"artikelseite", [&] { fenster->reiter_waehlen(QStringLiteral("artikel")); },
         [&] { return zeilen() == fenster->db->anzahl_gruppen(); }},
        // Another connection wrote (another window, an import): a page switch before the watch
        // reads beside the window.
        {"seitenwechsel_nach_fremdem_schreiben", [&] {
             {
                 db::Verbindung andere(db::Datenbank::_datenbankpfad());
                 andere.ausfuehren(u"UPDATE artikel SET bezeichnung = 'Anderswo' WHERE id = (SELECT min(id) FROM artikel)");
                 andere.commit();
             }
             seite->tabelle()->setRowCount(0);
             fenster->reiter_waehlen(QStringLiteral("shops"));
             fenster->reiter_waehlen(QStringLiteral("artikel"));
         },
         [&] { return zeilen() == fenster->db->anzahl_gruppen() && seite_gefuellt(); }},
    };
    std::vector<qint64> pausen;
    lauf.messen([&] {
        pausen.clear();
        for (const Schritt& schritt : schritte) {
            // Up to the last slice of the fill.
            const qint64 pause = laengster_stillstand(schritt.tun, [&] { return !liste->fuellt() && !seite->liest(); });
            if (!schritt.stimmt())
                throw basis::Laufzeitfehler(QStringLiteral("Nach „%1“ zeigt die Liste %2 Zeilen.")
                                                .arg(QString::fromLatin1(schritt.name))
                                                .arg(zeilen()));
            pausen.push_back(pause);
        }
    });
    // The goal of every step: the window answers within a quarter of a second.
    constexpr qint64 ZIEL_MS = 250;
    for (std::size_t i = 0; i < schritte.size(); ++i)
        std::printf("liste_bedienen %s: längste Pause des Fensters %lld ms (Ziel höchstens %lld ms: %s)\n", schritte[i].name,
                    static_cast<long long>(pausen[i]), static_cast<long long>(ZIEL_MS), pausen[i] <= ZIEL_MS ? "erreicht" : "verfehlt");
    fenster.reset();
}

void tabelle_laden_gruppen(Messlauf& lauf) { tabelle_laden_in(lauf, QStringLiteral("gruppe"), false); }
void tabelle_laden_einzeln(Messlauf& lauf) { tabelle_laden_in(lauf, QStringLiteral("einzeln"), false); }
// The reload after the window's own connection wrote, as at a price run's end: one source's
// price (its rows read again one by one) or every source's (everything read anew), reloaded
// as the run's end reloads. The figure is the whole reload; the window's longest stall
// meanwhile is printed beside it.
void tabelle_laden_nach_eigenem_schreiben_in(Messlauf& lauf, bool alle) {
    hauptfenster_datei(lauf.datei());
    std::optional<Hauptfenster> fenster;
    fenster.emplace(false);
    // A large store's first fill comes beside the window: the rows are counted once it is in.
    erste_fuellung_abwarten(*fenster);
    auto* liste = fenster->findChild<artikelliste::Artikelliste*>(QStringLiteral("artikelliste"));
    if (!liste) throw basis::Laufzeitfehler(QStringLiteral("Das Hauptfenster hat keine Artikelliste."));
    const qint64 zeilen_vorher = liste->tabelle() ? liste->tabelle()->rowCount() : -1;
    fenster->db->con.ausfuehren(alle ? u"UPDATE artikel SET letzter_preis = 777.77"
                                     : u"UPDATE artikel SET letzter_preis = 777.77 WHERE id = (SELECT min(id) FROM artikel)");
    fenster->db->con.commit();
    nebenher_laden_messen(lauf, *liste, alle ? "tabelle_laden_nach_eigenem_lauf" : "tabelle_laden_nach_eigenem_schreiben");
    const qint64 zeilen = liste->tabelle() ? liste->tabelle()->rowCount() : -1;
    if (zeilen != zeilen_vorher) throw basis::Laufzeitfehler(QStringLiteral("Die Tabelle hat %1 statt %2 Zeilen.").arg(zeilen).arg(zeilen_vorher));
    // The written price is what the list holds now.
    const auto quellen = liste->alle_quellen();
    const auto geschrieben = quellen ? std::count_if(quellen->begin(), quellen->end(), [](const db::Zeile& z) {
        return db::als_zahl(z.wert("letzter_preis")) == std::optional<double>(777.77);
    }) : 0;
    if (!quellen || geschrieben != (alle ? qint64(quellen->size()) : 1))
        throw basis::Laufzeitfehler(QStringLiteral("Die Liste hält den geschriebenen Preis nicht."));
    fenster.reset();
}

void tabelle_laden_nach_eigenem_schreiben(Messlauf& lauf) { tabelle_laden_nach_eigenem_schreiben_in(lauf, false); }
void tabelle_laden_nach_eigenem_lauf(Messlauf& lauf) { tabelle_laden_nach_eigenem_schreiben_in(lauf, true); }

void tabelle_laden_gruppen_nach_aenderung(Messlauf& lauf) { tabelle_laden_in(lauf, QStringLiteral("gruppe"), true); }
void tabelle_laden_einzeln_nach_aenderung(Messlauf& lauf) { tabelle_laden_in(lauf, QStringLiteral("einzeln"), true); }

// The text of a source row's column, empty when the row has no such column.
QString feld(const db::Zeile& zeile, const char* spalte) {
    const int stelle = zeile.stelle_von(QLatin1String(spalte));
    return stelle < 0 ? QString() : db::als_text(zeile.wert(stelle));
}

// Every source in its own row over the columns of the one-row-per-source view, set up as
// the main window sets up its article table (check-box delegate, 34-pixel rows, items
// selectable one by one). Built from the source rows directly, without the main window.
void artikeltabelle_fuellen(tabellen::ZoomTabelle& tabelle, const std::vector<db::Zeile>& quellen) {
    using namespace tabellen;
    using namespace vokabular;
    const theme::Palette& farben = theme::palette(false);
    tabelle.auswahl_farben_setzen(farben);
    tabelle.setHorizontalHeaderLabels(SPALTEN());
    tabelle.setSelectionBehavior(QAbstractItemView::SelectItems);
    tabelle.setSelectionMode(QAbstractItemView::ExtendedSelection);
    tabelle.setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle.setShowGrid(true);
    tabelle.setItemDelegateForColumn(SPALTE_HAKEN, new HakenDelegate(farben, &tabelle));
    tabelle.verticalHeader()->hide();
    tabelle.verticalHeader()->setDefaultSectionSize(34);

    const int spalten = static_cast<int>(SPALTEN().size());
    tabelle.setRowCount(static_cast<int>(quellen.size()));
    for (int z = 0; z < static_cast<int>(quellen.size()); ++z) {
        const db::Zeile& q = quellen[static_cast<size_t>(z)];
        QStringList texte(spalten);
        texte[SPALTE_NUMMER] = feld(q, "eigene_nummer");
        texte[SPALTE_BEZEICHNUNG] = feld(q, "bezeichnung");
        texte[SPALTE_PREIS] = feld(q, "letzter_preis");
        texte[SPALTE_AENDERUNG] = feld(q, "vorheriger_preis");
        texte[SPALTE_SHOP] = db::domain_von(feld(q, "url"));
        texte[SPALTE_PROFIL] = feld(q, "browserprofil");
        texte[SPALTE_BEREICH] = feld(q, "bereich");
        texte[SPALTE_STATUS] = feld(q, "letzter_status");
        texte[SPALTE_WAEHRUNG] = feld(q, "letzte_waehrung");
        texte[SPALTE_FELDER] = feld(q, "selektor");
        texte[SPALTE_ZEIT] = feld(q, "letzte_pruefung");
        texte[SPALTE_ADRESSE] = feld(q, "url");
        for (int s = SPALTE_ADRESSE + 1; s < spalten; ++s) texte[s] = feld(q, "eigener_preis");

        auto* haken = new QTableWidgetItem;
        haken->setFlags(haken->flags() | Qt::ItemIsUserCheckable);
        haken->setCheckState(Qt::Unchecked);
        tabelle.setItem(z, SPALTE_HAKEN, haken);
        for (int s = SPALTE_HAKEN + 1; s < spalten; ++s) tabelle.setItem(z, s, new QTableWidgetItem(texte[s]));
    }
}

// A full repaint of the article table while every row is selected (Ctrl+A over all
// sources). The table is filled and shown at the main window's default size before the
// timed part; the figure is one paint of the whole visible area, rendered offscreen.
void tabelle_neu_zeichnen_alles_gewaehlt(Messlauf& lauf) {
    const std::vector<db::Zeile> quellen = lauf.datenbank().alle_artikel();
    if (quellen.empty()) throw basis::Laufzeitfehler(QStringLiteral("Keine Quellen gelesen."));

    tabellen::ZoomTabelle tabelle(0, static_cast<int>(vokabular::SPALTEN().size()));
    artikeltabelle_fuellen(tabelle, quellen);
    tabelle.resize(1380, 840);
    tabelle.show();
    tabelle.setCurrentCell(0, vokabular::SPALTE_BEZEICHNUNG);
    QApplication::processEvents();

    QWidget* sicht = tabelle.viewport();
    if (sicht->width() <= 0 || sicht->height() <= 0)
        throw basis::Laufzeitfehler(QStringLiteral("Die Tabelle hat keine sichtbare Fläche."));
    const auto malen = [sicht](QImage& bild) {
        QPainter maler(&bild);
        sicht->render(&maler);
    };
    // The same view with one cell selected, for the check below.
    QImage vorher(sicht->size(), QImage::Format_ARGB32_Premultiplied);
    vorher.fill(Qt::transparent);
    malen(vorher);

    tabelle.selectAll();
    QApplication::processEvents();
    const qint64 zeilen = tabelle.rowCount();
    const qint64 spalten = tabelle.columnCount();
    if (zeilen != static_cast<qint64>(quellen.size()))
        throw basis::Laufzeitfehler(QStringLiteral("Die Tabelle hat %1 statt %2 Zeilen.").arg(zeilen).arg(quellen.size()));
    qint64 gewaehlt = 0;
    for (const QItemSelectionRange& bereich : tabelle.selectionModel()->selection())
        gewaehlt += static_cast<qint64>(bereich.width()) * bereich.height();
    if (gewaehlt != zeilen * spalten)
        throw basis::Laufzeitfehler(
            QStringLiteral("Gewählt sind %1 von %2 Zellen.").arg(gewaehlt).arg(zeilen * spalten));

    QImage bild(sicht->size(), QImage::Format_ARGB32_Premultiplied);
    bild.fill(Qt::transparent);
    lauf.messen([&] { malen(bild); });

    // The paint really covered the cells: a cell of a row in the middle, plain while one cell
    // was selected, now shows as selected.
    const QRect zelle = tabelle.visualRect(
        tabelle.model()->index(tabelle.rowAt(sicht->height() / 2), vokabular::SPALTE_BEZEICHNUNG));
    const QPoint punkt(zelle.left() + 3, zelle.center().y());
    if (!zelle.isValid() || !bild.rect().contains(punkt) || bild.pixel(punkt) == vorher.pixel(punkt))
        throw basis::Laufzeitfehler(QStringLiteral("Die gewählten Zellen wurden nicht gemalt."));
}

// The market profiles dialog on the generated profiles: its construction, which loads the
// table and describes the first row.
void maerkte_dialog(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    browser::ordnerzuordnung_aus(datenbank);
    std::optional<maerkte::ProfileDialog> dialog;
    lauf.messen([&] { dialog.emplace(datenbank); });
    if (dialog->tabelle->rowCount() < 2 || dialog->tabelle->item(0, 1)->text().isEmpty() ||
        dialog->inhaltsliste->text().isEmpty())
        throw basis::Laufzeitfehler(QStringLiteral("Der Dialog hat keine Profile gezeigt."));
}

// Selecting every profile row of the open dialog once, top to bottom (construction untimed);
// the figure covers all changes together, one per row.
void maerkte_dialog_auswahl(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    browser::ordnerzuordnung_aus(datenbank);
    maerkte::ProfileDialog dialog(datenbank);
    const int zeilen = dialog.tabelle->rowCount();
    if (zeilen < 2) throw basis::Laufzeitfehler(QStringLiteral("Der Dialog hat keine Profile gezeigt."));
    dialog.tabelle->selectRow(zeilen - 1);
    QStringList inhalte;
    lauf.messen([&] {
        for (int zeile = 0; zeile < zeilen; ++zeile) {
            dialog.tabelle->selectRow(zeile);
            inhalte << dialog.inhaltsliste->text();
        }
    });
    const QString letzter = dialog.tabelle->item(zeilen - 1, 0)->text();
    if (inhalte.size() != zeilen || !dialog._gewaehltes_profil() || *dialog._gewaehltes_profil() != letzter ||
        inhalte.last().isEmpty())
        throw basis::Laufzeitfehler(QStringLiteral("Die Auswahl hat den Inhalt nicht beschrieben."));
}

}  // namespace

// The retailer page's fill on the measured data with every retailer open and no stored
// access confirmation, so price evidence is asked for every retailer and profile. The page is
// built before the timed part; the figure is one whole fill of the table.
void shopliste_fuellen(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    QStringList domains;
    for (const auto& [domain, anzahl] : datenbank.alle_domains()) domains << domain;
    if (domains.isEmpty()) throw basis::Laufzeitfehler(QStringLiteral("Die Datei hat keine Händler."));
    datenbank.einstellung_setzen(QStringLiteral("haendler_baum_offen"),
                                 basis::json_qtext(basis::json_liste(domains), basis::JsonStil::python_roh));
    datenbank.con.ausfuehren(u"DELETE FROM einstellungen WHERE schluessel = ?", {shopzugang::SHOPZUGANG_EINSTELLUNG});
    datenbank.con.commit();
    QWidget eltern;
    haendlerseite::Haendlerseite seite(datenbank, {}, &eltern);
    QTableWidget* tabelle = seite.tabelle();
    tabelle->setRowCount(0);
    lauf.messen([&] { seite._shopliste_fuellen(); });
    const int retailer = static_cast<int>(domains.size());
    if (static_cast<int>(seite.shopstand().size()) != retailer)
        throw basis::Laufzeitfehler(QStringLiteral("Die Seite zeigt %1 statt %2 Händler.").arg(seite.shopstand().size()).arg(retailer));
    // Every retailer is open, so entry rows follow the retailer rows.
    if (tabelle->rowCount() <= retailer || !tabelle->item(tabelle->rowCount() - 1, 0))
        throw basis::Laufzeitfehler(QStringLiteral("Die Tabelle hat keine Eintragszeilen (%1 Zeilen).").arg(tabelle->rowCount()));
    int geprueft = 0;
    for (const auto& [wirt, stand] : seite.shopstand())
        if (stand.zugang) ++geprueft;
    if (geprueft == 0) throw basis::Laufzeitfehler(QStringLiteral("Kein Zugang durch Preisnachweis bestätigt."));
}

const std::vector<Operation>& operationen() {
    static const std::vector<Operation> tabelle = {
        {QStringLiteral("oeffnen"), oeffnen},
        {QStringLiteral("alle_artikel"), alle_artikel},
        {QStringLiteral("felder_je_quelle"), felder_je_quelle},
        {QStringLiteral("gruppen_uebersicht"), gruppen_uebersicht},
        {QStringLiteral("gruppen_aus_zeilen"), gruppen_aus_zeilen},
        {QStringLiteral("zuverlaessigkeit_30"), zuverlaessigkeit_30},
        {QStringLiteral("zuverlaessigkeit_alles"), zuverlaessigkeit_alles},
        {QStringLiteral("marktposition"), marktposition},
        {QStringLiteral("find_price"), find_price},
        {QStringLiteral("find_verified_price"), find_verified_price},
        {QStringLiteral("fenster"), fenster},
        {QStringLiteral("tabelle_laden_gruppen"), tabelle_laden_gruppen},
        {QStringLiteral("tabelle_laden_einzeln"), tabelle_laden_einzeln},
        {QStringLiteral("tabelle_laden_gruppen_nach_aenderung"), tabelle_laden_gruppen_nach_aenderung},
        {QStringLiteral("tabelle_laden_einzeln_nach_aenderung"), tabelle_laden_einzeln_nach_aenderung},
        {QStringLiteral("tabelle_laden_nach_fremdem_schreiben"), tabelle_laden_nach_fremdem_schreiben},
        {QStringLiteral("tabelle_laden_nach_eigenem_schreiben"), tabelle_laden_nach_eigenem_schreiben},
        {QStringLiteral("tabelle_laden_nach_eigenem_lauf"), tabelle_laden_nach_eigenem_lauf},
        {QStringLiteral("liste_bedienen"), liste_bedienen},
        {QStringLiteral("tabelle_neu_zeichnen_alles_gewaehlt"), tabelle_neu_zeichnen_alles_gewaehlt},
        {QStringLiteral("preislauf"), preislauf},
        {QStringLiteral("preislauf_breit"), preislauf_breit},
        {QStringLiteral("preislauf_fremd"), preislauf_fremd},
        {QStringLiteral("preislauf_geteilt"), preislauf_geteilt},
        {QStringLiteral("lauf_start"), lauf_start},
        {QStringLiteral("lauf_abbruch"), lauf_abbruch},
        {QStringLiteral("lauf_ende"), lauf_ende},
        {QStringLiteral("zuruecknehmen_nach_abbruch"), zuruecknehmen_nach_abbruch},
        {QStringLiteral("abruf_verwerfen_nach_abbruch"), abruf_verwerfen_nach_abbruch},
        {QStringLiteral("zugang_startpruefung"), zugang_startpruefung},
        {QStringLiteral("lauf_verarbeiten"), lauf_verarbeiten},
        {QStringLiteral("bilder_gross"), bilder_gross},
        {QStringLiteral("bild_1000_jpeg"), bild_1000_jpeg},
        {QStringLiteral("bilder_6000x4000"), bilder_6000x4000},
        {QStringLiteral("bilder_200"), bilder_200},
        {QStringLiteral("bilder_200_im_programm"), bilder_200_im_programm},
        {QStringLiteral("bilder_bereinigen_2000"), bilder_bereinigen_2000},
        {QStringLiteral("bilder_gang"), bilder_gang},
        {QStringLiteral("gui_wartezeit_bilder"), gui_wartezeit_bilder},
        {QStringLiteral("detail_gruppe"), detail_gruppe},
        {QStringLiteral("verlaufsdiagramm"), verlaufsdiagramm},
        {QStringLiteral("treffer_bewerten"), treffer_bewerten},
        {QStringLiteral("suchtreffer"), suchtreffer},
        {QStringLiteral("produktseiten_lesen"), produktseiten_lesen},
        {QStringLiteral("feindliche_produktseite"), feindliche_produktseite},
        {QStringLiteral("produktsuche"), produktsuche},
        {QStringLiteral("maerkte_dialog"), maerkte_dialog},
        {QStringLiteral("maerkte_dialog_auswahl"), maerkte_dialog_auswahl},
        {QStringLiteral("marktpruefung_start"), marktpruefung_start},
        {QStringLiteral("shopliste_fuellen"), shopliste_fuellen},
        {QStringLiteral("marktsuche_profile"), marktsuche_profile},
        {QStringLiteral("marktsuche_uebernehmen"), marktsuche_uebernehmen},
        {QStringLiteral("vorlagenlauf"), vorlagenlauf},
        {QStringLiteral("vorlagen_live_fertig"), vorlagen_live_fertig},
        {QStringLiteral("vorlagen_oeffnen"), vorlagen_oeffnen},
        {QStringLiteral("vorlagen_shop_wahl"), vorlagen_shop_wahl},
        {QStringLiteral("dashboard_daten_30"), dashboard_daten_30},
        {QStringLiteral("dashboard_daten_365"), dashboard_daten_365},
        {QStringLiteral("preisereignisse_30"), preisereignisse_30},
        {QStringLiteral("preisereignisse_gesamt"), preisereignisse_gesamt},
        {QStringLiteral("dashboard_sichtbar_30"), dashboard_sichtbar_30},
        {QStringLiteral("dashboard_aufbau_30"), dashboard_aufbau_30},
        {QStringLiteral("bericht_pdf"), bericht_pdf},
        {QStringLiteral("preisindex_reihen_365"), preisindex_reihen_365},
        {QStringLiteral("marktposition_aktualisieren"), marktposition_aktualisieren},
        {QStringLiteral("handlungsfaelle"), handlungsfaelle},
        {QStringLiteral("cockpit_oeffnen"), cockpit_oeffnen},
        {QStringLiteral("cockpit_gesamt"), cockpit_gesamt},
        {QStringLiteral("aenderungsbericht_oeffnen"), aenderungsbericht_oeffnen},
        {QStringLiteral("aenderungsbericht_haendler"), aenderungsbericht_haendler},
        {QStringLiteral("aenderungsbericht_gesamt"), aenderungsbericht_gesamt},
        // The export files.
        {QStringLiteral("export_xlsx"), export_xlsx},
        {QStringLiteral("export_csv"), export_csv},
        {QStringLiteral("export_maschinell"), export_maschinell},
        {QStringLiteral("automatischer_export"), automatischer_export},
        {QStringLiteral("liste_wie_angezeigt"), liste_wie_angezeigt},
        // The mail report after a run.
        {QStringLiteral("mail_vorbereiten"), mail_vorbereiten},
        // The settings dialog's mail report preview.
        {QStringLiteral("mail_vorschau_7"), mail_vorschau_7},
        // The settings dialog.
        {QStringLiteral("einstellungen_oeffnen"), einstellungen_oeffnen},
        // The automatic database copy.
        {QStringLiteral("sicherung_erstellen"), sicherung_erstellen},
        // Restoring a copy of the whole store.
        {QStringLiteral("sicherung_einspielen"), sicherung_einspielen},
        // The full article package.
        {QStringLiteral("paket_bauen_voll"), paket_bauen_voll},
        {QStringLiteral("paket_einlesen_voll"), paket_einlesen_voll},
        // The reset point of the last run.
        {QStringLiteral("abruf_zuruecknehmen"), abruf_zuruecknehmen},
        {QStringLiteral("abruf_zuruecknehmen_alle"), abruf_zuruecknehmen_alle},
        // The same after a run whose process was killed before its end.
        {QStringLiteral("abruf_zuruecknehmen_unterbrochen"), abruf_zuruecknehmen_unterbrochen},
        // Acknowledging every change as one step.
        {QStringLiteral("aenderungen_quittieren"), aenderungen_quittieren},
        // The diagnostics record of the support package.
        {QStringLiteral("diagnose_sammeln"), diagnose_sammeln},
        {QStringLiteral("import_lesen"), import_lesen},
        // A hostile workbook: one cell of 200 million characters.
        {QStringLiteral("import_riesenzelle_geteilt"), import_riesenzelle_geteilt},
        {QStringLiteral("import_riesenzelle_eingebettet"), import_riesenzelle_eingebettet},
        // A hostile text file: one field of 140 million characters.
        {QStringLiteral("import_riesenzelle_csv"), import_riesenzelle_csv},
        {QStringLiteral("import_vorschau"), import_vorschau},
        {QStringLiteral("import_vorschau_gross"), import_vorschau_gross},
        {QStringLiteral("import_gang"), import_gang},
        {QStringLiteral("import_vorschau_umschalten"), import_vorschau_umschalten},
        {QStringLiteral("import_ausfuehren"), import_ausfuehren},
        // The same run as the import window makes it for a store in a file, with saves beside.
        {QStringLiteral("import_nebenher"), import_nebenher, import_nebenher_abschluss},
        {QStringLiteral("import_nebenher_allein"), import_nebenher_allein},
        // The step bar after a reload of the list.
        {QStringLiteral("schritte_anzeigen"), schritte_anzeigen},
        // The comparison window and one rebuild of its retailer boxes.
        {QStringLiteral("vergleich_oeffnen"), vergleich_oeffnen},
        {QStringLiteral("vergleich_haendler_aufbauen"), vergleich_haendler_aufbauen},
        {QStringLiteral("vergleich_shop_fertig"), vergleich_shop_fertig},
        // One fill of its result table.
        {QStringLiteral("vergleich_tabelle"), vergleich_tabelle},
        {QStringLiteral("vergleich_uebernehmen"), vergleich_uebernehmen},
        // One market run over 12 retailers, and one evaluation of a retailer's hits.
        {QStringLiteral("marktlauf"), marktlauf_messen, marktlauf_messen_abschluss},
        {QStringLiteral("marktlauf_bewerten"), marktlauf_bewerten, marktlauf_bewerten_abschluss},
    };
    return tabelle;
}

}  // namespace bench
