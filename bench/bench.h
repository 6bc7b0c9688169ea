#pragma once
// kelvaro-bench: builds a large, realistic database through the program's own schema and
// times named operations on a copy of it. Built with the project, never run as a test.
//
//   kelvaro-bench erzeugen /tmp/gross.db --quellen 20000 --verlauf 200
//   kelvaro-bench messen /tmp/gross.db oeffnen --laeufe 7
//
// A new operation is one function `void f(Messlauf&)` and one line in the table of
// operationen() (operationen.cpp).

#include "db/datenbank.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Hauptfenster;

namespace auswertungen {
class AuswertungenFenster;
}
namespace basis {
class TestUhr;
}

namespace bench {

// ---------------------------------------------------------------------------------------
// Deterministic random numbers

// xoshiro256** seeded through splitmix64, with its own range functions: the standard
// distributions are implementation-defined, so the same seed would not give the same file
// with another standard library.
class Zufall {
public:
    explicit Zufall(quint64 saat);

    quint64 naechste();
    // Whole number in [von, bis], both included; von <= bis.
    qint64 ganz(qint64 von, qint64 bis);
    // [0, 1) with 53 random bits.
    double zahl();
    double zahl(double von, double bis) { return von + (bis - von) * zahl(); }
    bool chance(double p) { return zahl() < p; }
    // An index chosen by weight (weights >= 0, at least one > 0).
    size_t gewichtet(const std::vector<double>& gewichte);

    template <typename T>
    const T& waehle(const std::vector<T>& liste) {
        return liste[static_cast<size_t>(ganz(0, static_cast<qint64>(liste.size()) - 1))];
    }

private:
    quint64 s_[4];
};

// ---------------------------------------------------------------------------------------
// Generating

struct ErzeugenOptionen {
    QString datei;
    qint64 quellen = 20000;  // sources (rows of `artikel`) in total
    qint64 verlauf = 200;    // history rows per source
    quint64 saat = 1;
    qint64 importzeilen = 0;  // rows of the import tables beside it; 0: IMPORT_ZEILEN
};

struct Erzeugt {
    qint64 eigene_artikel = 0;
    qint64 quellen = 0;
    qint64 felder = 0;
    qint64 verlaufszeilen = 0;
    qint64 haendler = 0;
    qint64 profile = 0;  // browser profile records, "Standard" included
    qint64 varianten = 0;  // template variants of all retailers
    qint64 bytes = 0;    // size of the finished file
    double sekunden = 0;
};

// Creates `datei` (which must not exist) through db::Datenbank, fills it in one
// transaction and opens it once more as the program's next start would, so that a later
// opening finds nothing to add. Throws basis::Fehler with a German message.
Erzeugt erzeugen(const ErzeugenOptionen& optionen);

// The one-line German summary of a generated file.
QString zusammenfassung(const Erzeugt& e, const QString& datei);

// The 13-digit EAN for 12 leading digits: appends the check digit (weights 1, 3, 1, ...
// from the left).
QString ean13(const QString& zwoelf_ziffern);

// ---------------------------------------------------------------------------------------
// Measuring

// What one operation sees during its runs. The harness calls the operation once per run
// and times the whole call, unless the operation marks its timed part with messen();
// preparation outside that part (opening, tidying up) is then not counted.
class Messlauf {
public:
    explicit Messlauf(QString datei);
    ~Messlauf();
    Messlauf(const Messlauf&) = delete;
    Messlauf& operator=(const Messlauf&) = delete;

    // The operation's own working copy of the measured file; the operation may change it
    // (every operation gets a fresh copy, so one cannot disturb the next).
    const QString& datei() const { return datei_; }

    // The working copy opened as the program opens it, once per operation on first use
    // (not timed) and kept open over its runs; closed after the last run.
    db::Datenbank& datenbank();

    // Times exactly `arbeit`. At most once per run.
    void messen(const std::function<void()>& arbeit);

    // For the harness.
    void lauf_beginnen() { gemessen_ms_.reset(); }
    std::optional<double> gemessen_ms() const { return gemessen_ms_; }
    void abschliessen();

private:
    QString datei_;
    std::unique_ptr<db::Datenbank> datenbank_;
    std::optional<double> gemessen_ms_;
};

struct Operation {
    QString name;
    std::function<void(Messlauf&)> lauf;  // one run
    // After the last run, before the result line: figures over all runs (the times as
    // measured, in run order). May be empty.
    std::function<void(const std::vector<double>& zeiten_ms)> abschluss = {};
};

// A price run over the bench's local web (preislauf.cpp): 20 retailers with 5 pages each, and
// 40 retailers with 3 pages each, where the retailer pacing holds no load back.
void preislauf(Messlauf& lauf);
void preislauf_breit(Messlauf& lauf);
void preislauf_fremd(Messlauf& lauf);
// 12 pages of one retailer in a row whose price the shop's one script sets, with its
// stylesheet, font and pictures: the requests and bytes a page.
void preislauf_geteilt(Messlauf& lauf);
// The window's longest stall while `arbeit` runs and then the event loop turns until
// `fertig()` holds: the largest gap between two turns of the loop, in milliseconds
// (laufstart.cpp).
qint64 laengster_stillstand(const std::function<void()>& arbeit, const std::function<bool()>& fertig);
// The main window's first fill up to its last row: over a large store the rows are read beside
// the window after its construction; the window's longest stall meanwhile (operationen.cpp).
qint64 erste_fuellung_abwarten(Hauptfenster& fenster);
// Copies `datei` to the main window's standard place as a user's store of that size is: its
// first start, with the tour's offer, lies behind it (that offer would wait for an answer
// while the list is read beside the window).
void hauptfenster_datei(const QString& datei);
// The start of a run over every source, up to the run holding its postings (laufstart.cpp).
void lauf_start(Messlauf& lauf);
// A run over every source with a few results, cancelled or ended normally: the window's longest
// stall through the run's end (laufstart.cpp).
void lauf_abbruch(Messlauf& lauf);
void lauf_ende(Messlauf& lauf);
// A run of the main window over every source with a few hundred results, cancelled, then taken
// back with the undo button right after the cancel, or discarded after its end with the discard
// command: the window's longest stall through the cancel and through the take-back (goal at
// most 250 ms each), and every row of the store as before the run (zuruecknehmen.cpp).
void zuruecknehmen_nach_abbruch(Messlauf& lauf);
void abruf_verwerfen_nach_abbruch(Messlauf& lauf);
// The start-up access check's choice of one sample source per known (domain, profile) pair, up
// to its run holding the postings: the window's longest stall beside (zugangspruefung.cpp).
void zugang_startpruefung(Messlauf& lauf);

// As at the program's start, the web engine is warmed before a timed run; not timed, once per
// process (preislauf.cpp).
void motor_aufwaermen();

// One automatic product search over 20 local-web retailers with 8 product links each, both
// engines answered locally, at most 2,500 ms (produktsuche.cpp).
void produktsuche(Messlauf& lauf);

// 1,000 results of a price run through the run control's result handler (laufverarbeitung.cpp);
// a smaller file, such as the tests' smoke run makes, gives one per readable source.
void lauf_verarbeiten(Messlauf& lauf);
// Thirty-six pictures of huge dimensions in a few kilobytes each (zoom JPEGs, PNGs shrunk as
// read or decoded whole at the bound, ICOs that lie), fetched at once: the rise of the peak
// memory (bilder_gross.cpp).
void bilder_gross(Messlauf& lauf);
// One ordinary 1000 x 1000 JPEG from the downloaded bytes to the stored picture, in the
// decoder process, started for it when none is running (bilder_gross.cpp).
void bild_1000_jpeg(Messlauf& lauf);
// Valid large product pictures, each fetched alone through the local web and stored: JPEGs of
// 6000 x 4000 (progressive, progressive CMYK) and 8000 x 6000 (progressive), PNGs of
// 4000 x 4000 (interlaced, 16 bits a channel); the time of each and the decoder's largest peak
// (bilder_gross.cpp).
void bilder_6000x4000(Messlauf& lauf);
// 200 photographs of 800 x 600 fetched at once through the local web and stored; prints the
// time of the same files decoded and stored one after another inside this process beside it,
// and the ratio (bilder_stapel.cpp). That in-process way as a row of its own, for comparison
// only.
void bilder_200(Messlauf& lauf);
void bilder_200_im_programm(Messlauf& lauf);
// The clean-up of 2,000 cached pictures, all in use, and 100 no article uses (bilder_stapel.cpp).
void bilder_bereinigen_2000(Messlauf& lauf);
// The detail pane walked through 20 articles whose pictures are not cached yet, 0.2 s apart:
// the last picture's time beside one picture's alone, for slow decodes and a slow shop
// (bilder_gang.cpp).
void bilder_gang(Messlauf& lauf);
// The longest pause of the GUI thread's event loop while 300 cached pictures too wide are
// re-encoded in a job, the program icon meets a hostile cached logo, and then 200 photographs
// are fetched; prints it and the program icon's time (bilder_stapel.cpp).
void gui_wartezeit_bilder(Messlauf& lauf);

// 1,000 own articles (all of a smaller file) each scored against 30 hits made from other own
// articles (trefferbewertung.cpp).
void treffer_bewerten(Messlauf& lauf);

// The detail pane for a group of five sources, whole history (detail.cpp).
void detail_gruppe(Messlauf& lauf);

// The price history chart of that group painted offscreen at 900 x 320 (detail.cpp).
void verlaufsdiagramm(Messlauf& lauf);

// The dashboard's data without filters for 30 and 365 days, the price events of 30 days at
// threshold 0; opening the window with the overview's tiles until it shows its frame and
// filters, and one reload until all its tiles are filled (dashboard.cpp).
void dashboard_daten_30(Messlauf& lauf);
void dashboard_daten_365(Messlauf& lauf);
void preisereignisse_30(Messlauf& lauf);
// The price events of the whole history at threshold 0, checked against a count in SQL.
void preisereignisse_gesamt(Messlauf& lauf);
void dashboard_sichtbar_30(Messlauf& lauf);
void dashboard_aufbau_30(Messlauf& lauf);
// The PDF report of the dashboard (overview preset, 30 days), gathering not timed; prints its
// pages, bytes, the time of the first three slides and of each top-cases slide (bericht.cpp).
void bericht_pdf(Messlauf& lauf);

// Runs the event loop until the window's running gathering has ended; at once when none runs.
void dashboard_abwarten(::auswertungen::AuswertungenFenster& fenster);

// The competitor search's hit table from the hit script's answer on a 30-card result page
// (suchtreffer.cpp).
void suchtreffer(Messlauf& lauf);

// 150 product pages of the local web (50 each with JSON-LD, microdata and meta tags) read into
// product records of the automatic product search; checks every record (produktseiten.cpp).
void produktseiten_lesen(Messlauf& lauf);

// One hostile 2 MB product page read into a product record: thousands of meta tags, script
// tags, empty microdata properties and near misses of the names the readers look for around
// one genuine product, and lone surrogates; the record is checked after the timed part
// (produktseiten.cpp).
void feindliche_produktseite(Messlauf& lauf);

// The start of a market check for one source, up to its first protected page load
// (marktpruefung.cpp).
void marktpruefung_start(Messlauf& lauf);

// The browser profile of every listed retailer and the chain's profile order, as one market
// search asks them (marktsuche_profile.cpp).
void marktsuche_profile(Messlauf& lauf);

// Adopting 20 market-search hits as sources at retailers with many sources
// (marktsuche_uebernehmen.cpp).
void marktsuche_uebernehmen(Messlauf& lauf);

// A checking template run over 12 pages of one local retailer in three layouts
// (vorlagenlauf.cpp).
void vorlagenlauf(Messlauf& lauf);

// One result of a template run through the template manager's live view, for the retailer
// with most sources (vorlagen_live.cpp).
void vorlagen_live_fertig(Messlauf& lauf);

// Opening the template manager, and choosing the retailer with the most sources in it
// (vorlagen.cpp).
void vorlagen_oeffnen(Messlauf& lauf);
void vorlagen_shop_wahl(Messlauf& lauf);

// The dashboard's price-index series over 365 days without filters (kacheln.cpp).
void preisindex_reihen_365(Messlauf& lauf);

// One unfiltered refresh of the market-position window (marktposition_dialog.cpp).
void marktposition_aktualisieren(Messlauf& lauf);

// One derivation of the dashboard's action cases after the first has written its map
// (handlungsfaelle.cpp).
void handlungsfaelle(Messlauf& lauf);

// The reliability cockpit built offscreen until it shows the last 30 days (one evaluation),
// and its switch to the whole history (cockpit.cpp).
void cockpit_oeffnen(Messlauf& lauf);
void cockpit_gesamt(Messlauf& lauf);

// The export files on the generated data (exporte.cpp): the full-data workbook with its
// evaluation sheet, the full-data CSV, the machine-readable CSV, and the grouped list as shown
// (every row) as CSV from the main window's table. Each checks the rows of its file.
void export_xlsx(Messlauf& lauf);
void export_csv(Messlauf& lauf);
void export_maschinell(Messlauf& lauf);
// The automatic export after a run with the format "beides": workbook, full-data CSV,
// machine-readable CSV and changes CSV in a temporary folder, each checked for its rows.
void automatischer_export(Messlauf& lauf);
void liste_wie_angezeigt(Messlauf& lauf);

// The change report window built offscreen until it shows the last 30 days (one read), the
// retailer with most changes chosen in it, and its switch to the whole history
// (aenderungsbericht.cpp).
void aenderungsbericht_oeffnen(Messlauf& lauf);
void aenderungsbericht_haendler(Messlauf& lauf);
void aenderungsbericht_gesamt(Messlauf& lauf);
// The weekly mail report's job with its workbook, due and complete, over the last seven days
// up to the newest reading (mailbericht.cpp); checks that the workbook lists the job's events.
void mail_vorbereiten(Messlauf& lauf);
// The settings dialog's preview of the weekly report at the default threshold, over the
// seven days up to the newest reading, shown offscreen with its table filled (mailvorschau.cpp).
void mail_vorschau_7(Messlauf& lauf);
// The settings dialog built offscreen with every control loaded, the system task query and the
// credential store faked (einstellungen.cpp); checks that the fields show the stored settings.
void einstellungen_oeffnen(Messlauf& lauf);
// The automatic database copy (sicherungen.cpp): the copy and the pruning of 20 older copies to
// 14 in a pool job while the GUI thread's event loop runs; checks the copy and the folder.
void sicherung_erstellen(Messlauf& lauf);
// The restore of a manual copy of the whole store as the program runs it (check and rebuild
// of the copy, emergency copy, paging in), timed; prints the time of making that copy on the
// same store beside it, the parts of the restore and the peak growth of the resident memory
// (sicherungen.cpp).
void sicherung_einspielen(Messlauf& lauf);
// The full article package (paket.cpp): every source with prices, history, templates and
// settings streamed into a file in a pool job; checks every source and history row is in it.
void paket_bauen_voll(Messlauf& lauf);
// The same package read, previewed and imported into an empty database (paket_einlesen.cpp).
void paket_einlesen_voll(Messlauf& lauf);

// The reset point of the last run taken back after a restart (ruecksetzpunkt.cpp): a run
// over the first 2,000 sources (or all) writes a reading each, then the restore; checks the
// history is as before the run and the reset point gone.
void abruf_zuruecknehmen(Messlauf& lauf);
void abruf_zuruecknehmen_alle(Messlauf& lauf);
void abruf_zuruecknehmen_unterbrochen(Messlauf& lauf);
void aenderungen_quittieren(Messlauf& lauf);

// The diagnostics record of the support package over the whole store (support.cpp); checks
// its counts of sources, own articles, fields and history rows against the store.
void diagnose_sammeln(Messlauf& lauf);

// Resident memory for the memory goals (Linux; paket.cpp): a line of /proc/self/status in kB
// ("VmRSS", "VmHWM"), -1 where there is none; and the peak set back to the current size.
qint64 speicher_kb(const char* schluessel);
void speicherspitze_zuruecksetzen();

// The import table of a generated file (importe.cpp): `zeilen` rows, half of them the first
// stored sources by id (number and address as stored, new master data), half new own articles
// at the stored retailers; written as workbook and as semicolon CSV with decimal commas.
// erzeugen writes it beside the database (importtabellen_pfade).
inline constexpr qint64 IMPORT_ZEILEN = 20000;
std::pair<QString, QString> importtabellen_pfade(const QString& datei);
void importtabellen_schreiben(db::Datenbank& datenbank, const QString& xlsx, const QString& csv,
                              qint64 zeilen = IMPORT_ZEILEN);
// The workbook form of that table read into rows; checks the row and column counts.
void import_lesen(Messlauf& lauf);
// A workbook of some 200 KB whose one cell holds 200 million characters, as a shared text or
// as an inline text, read until the cell cap refuses it; checks the refusal names the cell
// cap and row 2, prints the packed size and the peak growth of the resident memory.
void import_riesenzelle_geteilt(Messlauf& lauf);
void import_riesenzelle_eingebettet(Messlauf& lauf);
// A text file of some 133 MiB whose one field holds 140 million characters, read until the
// cell cap refuses it; checks the refusal as above, prints the file's size and the peak growth
// of the resident memory beside its goal (at most twice the file's size).
void import_riesenzelle_csv(Messlauf& lauf);
// The import dialog's preview of the workbook form: file read in the pool, entries built, table
// filled; checks the rows of the table.
void import_vorschau(Messlauf& lauf);
void import_vorschau_gross(Messlauf& lauf);
// The import's whole way through its window over 100,000 rows, phase by phase (importe.cpp).
void import_gang(Messlauf& lauf);
// A flip of the dialog's update option on that preview (rebuild and refill); checks the rows
// and the number of updates.
void import_vorschau_umschalten(Messlauf& lauf);
// An import run of 2,500 updates (stored address kept) and 2,500 new articles, templates taken
// over; checks the counts and the new sources.
void import_ausfuehren(Messlauf& lauf);
void import_nebenher(Messlauf& lauf);
void import_nebenher_allein(Messlauf& lauf);
void import_nebenher_abschluss(const std::vector<double>& zeiten_ms);

// One refresh of the main window's step bar right after a reload of the article list
// (schrittleiste.cpp); checks that the bar determined a stage it shows.
void schritte_anzeigen(Messlauf& lauf);

// The comparison window for an own article built and shown, the stored-shop read answered at
// once; one rebuild of its retailer boxes there (marktvergleich.cpp).
void vergleich_oeffnen(Messlauf& lauf);
void vergleich_haendler_aufbauen(Messlauf& lauf);
// One finished retailer of 25 hits into a table of 144, six of them taken (marktvergleich.cpp).
void vergleich_shop_fertig(Messlauf& lauf);
// One fill of its result table with 180 hits of a free search, every fit worked out
// (marktvergleich_tabelle.cpp); checks the rows and their order.
void vergleich_tabelle(Messlauf& lauf);
// Taking a hit over as a source at the retailer with most sources (vergleich_uebernehmen.cpp).
void vergleich_uebernehmen(Messlauf& lauf);

// One market run for an own article over 12 local-web retailers with search pages of 25 hits,
// half with a search template, the smallest waits; prints the shares of page loads, the run's
// timer waits and its own work, and the own work per retailer against its goal; the closing
// step prints the mean over the runs (marktlauf.cpp).
void marktlauf_messen(Messlauf& lauf);
void marktlauf_messen_abschluss(const std::vector<double>& zeiten_ms);
// One evaluation of 25 read hits for an own article with stored match decisions, on a run
// positioned at its first retailer, up to the retailer's close; the closing step prints the
// mean over the runs against its goal (marktlauf.cpp).
void marktlauf_bewerten(Messlauf& lauf);
void marktlauf_bewerten_abschluss(const std::vector<double>& zeiten_ms);

// Every registered operation in the order in which `messen` without names runs them.
const std::vector<Operation>& operationen();

// "oeffnen: 12.3 ms (min 11.8, max 14.0, n 7)": median (the mean of the middle two for an
// even count), smallest and largest time, one decimal with a point.
QString ergebniszeile(const QString& name, std::vector<double> zeiten_ms);

// "Now" of the generated file: its newest reading, so that a period ends where its data end
// whenever the bench runs (the generator writes fixed times).
std::unique_ptr<basis::TestUhr> uhr_auf_letzte_lesung(db::Datenbank& datenbank);

// Copies the SQLite database `quelle` to `ziel` (which is replaced) through the online
// backup API over a read-only connection, so the source is never changed and the copy is
// consistent. Throws basis::Laufzeitfehler naming the file.
void datenbank_kopieren(const QString& quelle, const QString& ziel);

// Runs the named operations (all when `namen` is empty; names must be registered) on
// copies of `datei`, `laeufe` runs each, and prints one line per operation.
void messen(const QString& datei, const QStringList& namen, int laeufe);
// The same for several operations (all when `namen` is empty), each in a process of this
// program of its own, so each starts from a quiet program: nothing an earlier one left
// queued runs into its time. Every operation runs; the exit code is 1 when any failed.
int messen_je_prozess(const QString& datei, const QStringList& namen, int laeufe);

}  // namespace bench
