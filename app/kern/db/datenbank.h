#pragma once
// The data-access object over the program's one SQLite file. The main window holds the one
// long-lived instance and hands it to every component; start-up opens a short-lived one only
// to read the interface language. Methods that change data commit at their end unless they
// take `sofort_sichern` and the caller passes false. Errors of SQLite reach the caller
// unchanged; refusals the user is to see come back as (flag, finished German message).
//
// One class, one file per concern: opening, folders, schema upkeep and settings in
// datenbank.cpp, the schema text in schema.cpp, maintenance in pflege.cpp, start-up repairs
// of the reading store in lesespeicher.cpp, browser profiles in profile.cpp, the dictionary
// in woerterbuch.cpp. Later units add their own files.

#include "basis/json.h"
#include "db/verbindung.h"
#include "db/zuverlaessigkeit.h"
#include "produktintelligenz/veraenderung.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <unordered_map>
#include <vector>

namespace db {

// Name of the product-image field that every field list holds.
inline const QString PRODUKTBILD_NAME = QStringLiteral("Produktbild");

// (success, finished German message)
using Antwort = std::pair<bool, QString>;

// The one key under which own article numbers are compared everywhere: Unicode whitespace
// trimmed at both ends, then full case folding. The same function is registered on every
// connection of `Datenbank` as the SQL function `nummer_schluessel(x)`, so that a selection
// in SQL and the write that follows it in C++ always reach the same rows. The tables
// `artikel` and `eigene_staffel` keep its result in their column `nummer_schluessel`,
// written with the number, so that their indexes need no function of the program.
QString nummer_schluessel(QStringView eigene_nummer);
// Registers `nummer_schluessel` on a connection (also on copies opened elsewhere).
void nummer_schluessel_registrieren(Verbindung& con);

// The program's data folder (roaming) and local folder; both exist after the call. A folder
// left under an earlier product name is taken over when the program folder is missing.
QString data_dir();
QString lokal_dir();

// The files SQLite keeps beside a database ("-wal", "-shm", "-journal"): they belong to it and
// move, copy and go with it, since a stale journal beside another file is replayed into it.
inline constexpr const char* BEGLEITER[] = {"-wal", "-shm", "-journal"};
// Removes the companions of the database file `pfad`, in the order of BEGLEITER; missing ones
// are no error.
void begleiter_entfernen(const QString& pfad);

namespace detail {
// The program folder inside `basis`, with the takeover of an earlier folder.
QString _ordner_mit_umzug(const QString& basis);

// Renames a file or folder (a file already at `nach` is replaced); false on an
// operating-system error. The takeovers use it; tests put a failing one in its place.
extern std::function<bool(const QString& von, const QString& nach)> umbenennen;

// Runs in each round of the opening's wait for the file to itself (the switch to the log),
// before the pause: a test releases its lock there. Empty in the program.
extern std::function<void()> beim_journal_warten;
// Runs in each round of the compaction's wait for the readers to leave the log, before the
// pause. Empty in the program.
extern std::function<void()> beim_log_leeren;
}  // namespace detail

// The schema script: CREATE TABLE/INDEX IF NOT EXISTS statements, run at every opening.
extern const QString SCHEMA;

// The note the program gives the profile "Standard": stored in German, shown translated.
inline constexpr QStringView STANDARD_PROFILNOTIZ = u"Ursprüngliche Anmeldungen und Marktauswahl";

// The 46 default settings in table order, inserted at every opening when missing.
const std::vector<std::pair<QString, QString>>& STANDARD_EINSTELLUNGEN();

struct Groessen {
    qint64 vorher = 0;
    qint64 nachher = 0;
    qint64 frei = 0;
    // The write-ahead log was emptied; when not (a reader of another program held it), the
    // sizes after are those of the store without it, and Datenbank::log_leeren empties it later.
    bool log_leer = true;
};

// Thrown by Datenbank::verdichten_nebenher when its stop flag ended the compaction: the rebuild
// was rolled back, the file holds what it held before.
struct Verdichtungsabbruch {};
// Thrown by Datenbank::verdichten_nebenher when the program's writes came between each of its
// copies and their write-back: nothing of the file changed, the compaction is for a later start.
struct Verdichtung_verschoben {};

struct WoerterbuchEintrag {
    QString kurz;
    QString art;
    QString lang;
    qint64 eigen = 0;
};

// Insertion-ordered mapping short form -> long form; a later row with the same short form
// replaces the value in place (as a dict does).
using Woerterbuch = std::vector<std::pair<QString, QString>>;

class Datenbank {
public:
    // Opens `pfad`, or the default file in the data folder (with takeover of an earlier
    // file) when empty; runs schema, migration, dictionary seed, the record "Standard", the
    // default settings and the two start-up repairs. Throws on any failure.
    explicit Datenbank(const QString& pfad = QString());
    // For reading in a worker thread: the file `pfad`, which the program's own instance has
    // opened and kept up, on a read-only connection of the calling thread with the program's
    // SQL functions, and nothing else run (no schema upkeep, seeding or repairs). Every write
    // fails; closing leaves the journal mode to the program's instance.
    struct NurLesen {};
    Datenbank(NurLesen, const QString& pfad);
    // For writing in a worker thread beside the program's own instance (a long import): the
    // file `pfad`, which that instance has opened and kept up, on a writing connection of the
    // calling thread, set up as that instance's (pragmas, SQL functions, the number key's
    // triggers) with nothing else run. Closing leaves the journal mode to the program's
    // instance. Hold a Nebenarbeit while it writes (see there).
    struct Nebenschreiber {};
    Datenbank(Nebenschreiber, const QString& pfad);
    ~Datenbank();
    Datenbank(const Datenbank&) = delete;
    Datenbank& operator=(const Datenbank&) = delete;

    // The upkeep every opening runs: first the take-back of an import in parts that a quit or
    // crash ended (before any other write), then schema script, added columns and indexes,
    // dictionary seed, the record "Standard", missing default settings; commits. Also for content
    // that was put into the open file from elsewhere (a restored backup), which may be of an
    // earlier program version.
    void oeffnungspflege();

    // Takes back what an import of an earlier program version, ended by a quit or a crash amid
    // its parts, wrote (db/teilruecknahme.h); part of oeffnungspflege, and run before an import.
    void unterbrochene_importteile_zuruecknehmen();
    // The parts that openings of this process have taken back since the last call, which
    // resets the count: the start opens the store briefly before the main window does, and
    // the window tells what either opening took back.
    static int zurueckgenommene_importteile_abholen();

    // Path of "kelvaro.db" in the data folder after a takeover of an earlier file.
    static QString _datenbankpfad();

    QString pfad;
    Verbindung con;
    int wiederhergestellte_preise = 0;
    int wiederhergestellte_feldwerte = 0;
    int bereinigte_seitenhinweise = 0;

    // Settings. `einstellung_wert` gives nullopt for a stored NULL; `einstellung` gives a
    // null QString then (isNull() true), the stored text otherwise, `standard` without row.
    std::optional<QString> einstellung_wert(const QString& schluessel, const QString& standard = QStringLiteral(""));
    QString einstellung(const QString& schluessel, const QString& standard = QStringLiteral(""));
    // Stores the text form and commits: text unchanged, integers in decimal, floats as the
    // shortest round-trip text with ".0" ("5.0"), booleans as "True"/"False".
    void einstellung_setzen(const QString& schluessel, const QString& wert);
    void einstellung_setzen(const QString& schluessel, const char* wert);
    void einstellung_setzen(const QString& schluessel, qint64 wert);
    void einstellung_setzen(const QString& schluessel, int wert);
    void einstellung_setzen(const QString& schluessel, double wert);
    void einstellung_setzen(const QString& schluessel, bool wert);
    // Stores several texts in one transaction and commits once: a failing write leaves every
    // key as it was.
    void einstellungen_setzen(const std::vector<std::pair<QString, QString>>& werte);

    // "PRAGMA optimize" (errors ignored), then close without commit.
    void schliessen();

    // Maintenance.
    Groessen datenbank_optimieren();
    // Whether free pages make up more than a tenth of the file's pages.
    bool verdichten_lohnt();
    static bool verdichten_lohnt(qint64 freie_seiten, qint64 seiten) { return seiten > 0 && freie_seiten * 10 > seiten; }
    // datenbank_optimieren when verdichten_lohnt, else only "PRAGMA optimize".
    Groessen verdichten_wenn_noetig();
    // verdichten_wenn_noetig in two halves, so that the rebuild of a large file (seconds) runs
    // in a worker: true when the rebuild is worth it and is to follow in verdichten_nebenher; this
    // connection has then committed and run "PRAGMA optimize", and holds no transaction that
    // would keep the worker off. False when the whole of verdichten_wenn_noetig was done here:
    // nothing to rebuild, a store that is no file, or a transaction that a unit of work keeps
    // open.
    bool verdichten_nebenher_vorbereiten();
    // The rebuild of datenbank_optimieren for a worker thread, on connections of its own to the
    // store file `pfad` (Nebenschreiber, holding a Nebenarbeit), so that the program's
    // connection and window go on meanwhile. The rows go into a compacted copy beside the store
    // (VACUUM INTO) on a read alone: the program writes on meanwhile. The copy is then written
    // back into the store in parts of a few milliseconds under the store's write lock (one
    // transaction), giving way between the parts to a write of the program's that waits: that
    // write goes first, the unfinished write-back rolls back. A copy that missed a write of
    // another connection (the store's data version moved) is not written back but made anew;
    // after three such tries this throws Verdichtung_verschoben and nothing changed. `abbruch`,
    // set from any thread, ends the copy within a few thousand of its steps and the write-back
    // between two parts: nothing of the file changes, and this throws Verdichtungsabbruch.
    // Once written back, the log is copied into the file and emptied (log_leer in the sizes),
    // which is not stopped. The sizes are those of the file and its companions before and
    // after. `je_schritt` runs in the worker at each look at the flag during the copy,
    // `je_teil` before each part of the write-back (a test's stop at a known point); both may
    // be empty.
    static Groessen verdichten_nebenher(const QString& pfad, const std::atomic<bool>& abbruch,
                                        const std::function<void()>& je_schritt = {},
                                        const std::function<void()>& je_teil = {});
    // Empties the write-ahead log on the program's connection without waiting for anyone (a
    // reader of another connection holds it: false, tried again later). True when it is empty.
    bool log_leeren();
    QMap<QString, qint64> alles_loeschen(bool auch_einstellungen = true);

    // Start-up repairs and receipts of the reading store.
    int letzte_werte_wiederherstellen();
    int seitenhinweise_bereinigen();
    int preisbelege_loeschen(std::optional<qint64> artikel_id = std::nullopt, bool sofort_sichern = true);

    // Field values, price-change receipts, evidence queries and the product-identity watch
    // of the reading store (lesewerte.cpp, preisbelege.cpp, nachweise.cpp, beobachtung.cpp).
    // <lesespeicher>
    // Stores one field reading; a failed one (status other than "ok") keeps the good value.
    // True when the good value changed and the old one moved into the previous columns.
    // Does not commit: the caller ends the transaction after the whole page.
    bool feldwert_speichern(qint64 feld_id, const std::optional<QString>& wert, std::optional<double> zahl,
                            const QString& status);
    // The same for a field whose row (with id, letzter_wert, letzte_zahl and letzter_status)
    // the caller read in this transaction and has not written since: it is not read again.
    bool feldwert_speichern(const Zeile& feld, const std::optional<QString>& wert, std::optional<double> zahl,
                            const QString& status);
    // Every field name of every source once, by `sortierung`, then name.
    QStringList alle_feldnamen();

    // Source ids as whole numbers in the given order, repetitions dropped. Integers, whole
    // decimal texts and numbers (the fraction dropped) are taken; anything else throws
    // basis::Eingabefehler before any query.
    static std::vector<qint64> _id_liste(const std::vector<Wert>& artikel_ids);

    // Stores one receipt of a price run and commits; returns its id. `beleg` holds the
    // run's record keys except the picture, whose JPEG bytes come as `bild` (empty: none).
    // The picture is written under a ".tmp" name and put in place only after the row is
    // committed. Throws basis::Eingabefehler before writing anything when a price or the
    // change is missing or no number.
    qint64 preisbeleg_speichern(qint64 artikel_id, const basis::Json& beleg, const QByteArray& bild = QByteArray(),
                                qint64 hoechstens = 10, qint64 speicher_mb = 250);
    // The picture folder "preisbelege" in the data folder, created when missing.
    static QString _preisbeleg_ordner();
    // Full path of the receipt's picture when it is an existing file named after the
    // receipt's id; else the empty text.
    QString preisbeleg_bildpfad(const std::optional<Zeile>& eintrag);
    // At most `limit` receipts of the source, newest first (time, then id).
    std::vector<Zeile> preisbelege(qint64 artikel_id, qint64 limit = 50);
    qint64 preisbelege_anzahl(const std::vector<Wert>& artikel_ids);
    qint64 preisbelege_anzahl(const QList<qint64>& artikel_ids);
    // Deletes one picture of the folder; only names of the form "preisbeleg-<id>.jpg" are
    // touched, errors are ignored.
    void _preisbeleg_datei_entfernen(const QString& name);
    // The two trimming steps of every store: newest `hoechstens` receipts of the source (at
    // least 1, 0 means 10), pictures of all receipts within `speicher_mb` megabytes (at
    // least 10, 0 means 250). They do not commit; pictures of rows they drop are deleted
    // once that is committed.
    void _preisbelege_kuerzen(qint64 artikel_id, qint64 hoechstens = 10);
    void _preisbeleg_bildgrenze(qint64 speicher_mb = 250);
    struct Belegplatz {
        qint64 eintraege = 0;
        qint64 bilder = 0;
        qint64 bytes = 0;
    };
    // Storage figures; also removes left-over ".tmp" files and pictures no row names.
    Belegplatz preisbelege_platz();
    struct Belegaufraeumung {
        qint64 temporaer_entfernt = 0;   // ".tmp" leftovers removed
        qint64 eingesetzt = 0;           // pictures put in place from their ".tmp" file
        qint64 verweise_geleert = 0;     // rows whose picture is gone: the row stays, without it
        qint64 verwaist_entfernt = 0;    // pictures no row names, removed
    };
    // Tidies what a process killed between a receipt's commit and its picture's move left
    // behind: a row naming its missing picture gets it from its ".tmp" file when that is
    // there, else only loses the name; other ".tmp" files and pictures no row names go.
    // Stored names of any other form are left alone. Nothing happens inside an open
    // transaction (its rows may still come back). Commits what it changes.
    Belegaufraeumung preisbelege_aufraeumen();
    // Deletes the pictures of receipt rows whose deletion has been committed since. The
    // store does this after its own commits; callers that delete receipts with
    // `sofort_sichern` false call it after their commit.
    void preisbelegdateien_nachholen();

    // History rows of the sources with address, own number, name and profile of their
    // source, newest first, at most max(1, limit).
    std::vector<Zeile> messnachweise(const std::vector<Wert>& artikel_ids, qint64 limit = 300);
    std::vector<Zeile> messnachweise(const QList<qint64>& artikel_ids, qint64 limit = 300);
    qint64 messnachweise_anzahl(const std::vector<Wert>& artikel_ids);
    qint64 messnachweise_anzahl(const QList<qint64>& artikel_ids);
    // The distinct non-blank identity evidence texts of the sources' current bases.
    QStringList produkt_nachweise(const std::vector<Wert>& artikel_ids = {});
    // Per id, in the given order (a repeated id again), the newest confirmed snapshot (all
    // columns); ids without one are skipped.
    std::vector<Zeile> produkt_zuordnungen(const std::vector<Wert>& artikel_ids = {});

    // The seven identity values of a reading: key -> text (empty when none).
    using Produktwerte = std::map<QString, QString>;
    // Page values by preferred field names, else the source's stored master data.
    static Produktwerte _produktwerte(const std::optional<Zeile>& artikel, const std::map<QString, QString>& werte);
    // The comparison of a reading with the source's current basis.
    struct Produktbefund {
        produktintelligenz::Produktveraenderung veraenderung;
        Produktwerte neu;
        std::optional<Zeile> alt;  // the basis snapshot; nullopt at first sight
    };
    Produktbefund produktbeobachtung_pruefen(qint64 artikel_id, const std::map<QString, QString>& werte,
                                             std::optional<double> preis = std::nullopt);
    // Records the reading's identity (finding computed when not given) and commits when it
    // wrote; returns the finding when a change event was recorded. The snapshot's evidence
    // (`nachweis`, with `nachweis_seite` = 1) rates the page's values alone, never the
    // master data filled in where the page gave none; a reading of the same product writes
    // its evidence into the basis.
    std::optional<Produktbefund> produktbeobachtung_speichern(qint64 artikel_id,
                                                              const std::map<QString, QString>& werte,
                                                              std::optional<double> preis = std::nullopt,
                                                              const std::optional<Produktbefund>& befund = std::nullopt);
    // Regular prices of the source (successful, priced, no promotion) since `seit_tagen`
    // whole days, oldest first.
    std::vector<double> regulaere_preise(qint64 artikel_id, double seit_tagen = 30);
    // Identity events with `eigene_nummer` and `bezeichnung` of their source (events of
    // deleted sources are left out): only open ones unless `offen` is false, only of the given
    // sources when ids are given; blocking ones ("fehler") first, newest first within each
    // group, at most `limit`. Ids that are no whole numbers throw before any query.
    std::vector<Zeile> produkt_ereignisse(const std::vector<Wert>& artikel_ids = {}, bool offen = true,
                                          qint64 limit = 50);
    std::vector<Zeile> produkt_ereignisse(const QList<qint64>& artikel_ids, bool offen = true, qint64 limit = 50);
    // </lesespeicher>
    // <lesung>
    // One reading of one source (lesung.cpp): the optional arguments of ergebnis_speichern.
    struct Lesung {
        qint64 artikel_id = 0;
        std::optional<double> preis;    // nullopt: no price read, only time and status change
        std::optional<QString> waehrung;
        QString rohtext;
        QString status;
        basis::Json werte = nullptr;  // field name -> value in the caller's order; null or {} store NULL
        bool feld_geaendert = false;
        bool aktion = false;
        std::optional<double> streichpreis;
        QString aktion_text;
        bool staffel = false;
        QString aktionsart = QStringLiteral("regulaer");
        QString aktionspruefung;
        std::optional<basis::Json> nachweis;  // a ready evidence record; built here when absent
        basis::Json feldnachweise = nullptr;  // list of {name, wert, status, preisstelle}
    };
    // Stores the reading: the source's last values, the price-change test against the last
    // good price (previous price kept, sticky change flag) and one history row with the
    // field values and the evidence record. All or nothing: a failing statement undoes the
    // reading's writes. Commits. True when this reading sets the change flag (its price
    // differs from the last good one, or `feld_geaendert`): the run counts these sources as
    // changed.
    bool ergebnis_speichern(const Lesung& lesung);
    // </lesung>

    // Tier-price fields and selector healing of the reading store (lesewerte.cpp,
    // heilung.cpp).
    // <staffel>
    // Stores the tier table of one reading in the fields "Staffelpreis" (selector
    // "@staffelpreis", price field, number = lowest tier price) and "Staffelmenge"
    // ("@staffelmenge"), creating them at the end of the field order when missing. Texts are
    // trimmed; with fewer than two tiers nothing is read or written. Of several fields of one
    // name the last in field order is written. True when a field was created or a value
    // changed against a good last value. Does not commit.
    bool staffelwerte_automatisch_speichern(qint64 artikel_id, const QString& preise, const QString& mengen);
    // Stores the tier texts of the newest history row of the source that holds a usable tier
    // table (see above); false without one, then nothing is written. Does not commit.
    bool staffelwerte_aus_verlauf_wiederherstellen(qint64 artikel_id);
    // Makes `neuer_hauptweg`, the way that found a field's value, its main selector; the old
    // main selector moves to the front of the alternates unless it is among them already,
    // entries equal to the new way leave them. Commits when it writes; a missing field or an
    // empty way change nothing.
    void selektor_heilen(qint64 feld_id, const QString& neuer_hauptweg);
    // </staffel>

    // Browser profile records.
    std::vector<Zeile> profile(bool mit_internen = false);
    // The same over `con` (a worker's read-only connection).
    static std::vector<Zeile> profile(Verbindung& con, bool mit_internen = false);
    // Name and folder of the same profiles in the same order, without counting their sources.
    std::vector<std::pair<QString, QString>> profile_kurz(bool mit_internen = false);
    QStringList profilnamen(bool mit_internen = false);
    // The stored folder of the profile, "browser" for an unknown name. Restored backups and
    // imported packages fill the table, so a folder name that is not `browser` or
    // `browser_` + [a-z0-9_-] is refused with an Eingabefehler instead of handed out.
    QString profil_ordner(const QString& name);
    static bool profilordner_gueltig(QStringView ordner);
    Antwort profil_anlegen(const QString& name, const QString& beschreibung = QString());
    Antwort profil_loeschen(const QString& name);
    bool profil_umbenennen(const QString& alt, const QString& neu);
    void profil_notiz_setzen(const QString& name, const QString& text);
    int artikel_profil_setzen(const QList<qint64>& artikel_ids, const QString& name);
    // How many sources are read in the profile; sources without one count for "Standard".
    qint64 artikel_im_profil(const QString& name);
    static QString profil_von(const Zeile& artikel);
    std::set<std::pair<QString, QString>> geloeste_zuordnungen();
    void zuordnung_loesen(const QString& shop, const QString& profil, bool geloest = true);

    // Abbreviation dictionary.
    int woerterbuch_grundstock();
    int woerterbuch_zuruecksetzen(bool nur_fehlende = false);
    Woerterbuch woerterbuch(const QString& art = QString());
    std::vector<WoerterbuchEintrag> woerterbuch_eintraege(const QString& suchtext = QString());
    Antwort abkuerzung_setzen(const QString& kurz, const QString& lang, const QString& art = QStringLiteral("abkuerzung"));
    void abkuerzung_loeschen(const QString& kurz, const QString& art = QStringLiteral("abkuerzung"));
    std::pair<qint64, qint64> abkuerzungen_anzahl();

    // Article sources and their fields (artikel.cpp); also artikel_mit_domain (vorlagen.cpp)
    // and produktbasis_bestaetigen (beobachtung.cpp).
    // <artikel>
    // Reads (artikel.cpp). Own numbers are grouped by `nummer_schluessel`; no read commits.
    // All sources, active or not: by `sortierung`, then own number and address without
    // ASCII case (COLLATE NOCASE), then id.
    std::vector<Zeile> alle_artikel();
    // The same rows with only the columns `spalten`, a column list of the program's own
    // ("id, url"): for readers of a few columns of every source.
    std::vector<Zeile> alle_artikel(QStringView spalten);
    // The ORDER BY of alle_artikel, for readers that put rows read otherwise in its order.
    static const QString ARTIKELFOLGE;
    std::optional<Zeile> artikel(qint64 artikel_id);
    // One source of the group of `nummer` other than `ausser_id` (0 excludes nothing), or
    // nullopt; an empty number names no group and asks nothing.
    std::optional<Zeile> artikel_nach_nummer(const QString& nummer, std::optional<qint64> ausser_id = std::nullopt);
    // All sources of the group of `nummer` by id, without `ausser_id`.
    std::vector<Zeile> quellen_der_nummer(const QString& nummer, std::optional<qint64> ausser_id = std::nullopt);
    // Distinct non-empty categories, SQLite's byte order, untrimmed.
    QStringList alle_bereiche();
    static QStringList alle_bereiche(Verbindung& con);
    qint64 anzahl_gruppen();
    qint64 anzahl_artikel();
    // Field rows of a source by `sortierung`, then id.
    std::vector<Zeile> felder(qint64 artikel_id);
    // The fields of every source in one query: source id -> its field rows in `felder` order.
    // Sources without fields have no entry.
    using Felderkarte = std::unordered_map<qint64, std::vector<Zeile>>;
    Felderkarte felder_je_quelle();
    // The same over another connection to the file (a reader on another thread).
    static Felderkarte felder_je_quelle(Verbindung& verbindung);
    // The fields of the sources `ids` only, in the same form; a source without fields has no
    // entry.
    Felderkarte felder_der_quellen(const std::vector<qint64>& ids);
    // Field layout {name, selektor, ist_preis} of the set-up source of `domain` that comes
    // last in `alle_artikel`; null Json when the domain is empty or none is set up.
    basis::Json vorlage_fuer_domain(const QString& domain);

    // Fields to read (abruffelder.cpp), template variants (varianten.cpp) and the template
    // binding of a source (vorlagen_zuordnung.cpp) for a price run.
    // <abruffelder>
    // The source's field records (every column, stored order). When none is a price field,
    // first adds those of "Preis" ("@price", price field) and "Bezeichnung beim Händler"
    // ("@name") whose name the source lacks (compared case-folded) and commits, also when
    // it added nothing. With a price field it writes and commits nothing.
    basis::Json abruffelder_ergaenzen(qint64 artikel_id);
    // The same completion for every source of `ids`, written in one transaction; gives nothing
    // back (the fields are read afterwards, on any connection).
    void abruffelder_ergaenzen(const std::vector<qint64>& ids);
    // The sources of `ids` (each once, in their order) that this completion would give fields;
    // only reads, so a read-only connection on a worker may ask it.
    std::vector<qint64> abruffelder_fehlen(const std::vector<qint64>& ids);
    // The domain's template variants by name (code point order): every column plus `felder`
    // (the decoded list with the image field; empty when unreadable) and `artikel` (how many
    // of the domain's sources use the variant's name). An empty domain gives an empty list.
    basis::Json varianten(const QString& domain);
    // The same read on `con` (a read-only connection of a worker).
    static basis::Json varianten(Verbindung& con, const QString& domain);
    // Stores a variant (name trimmed, "Standard" when empty; fields reduced to name,
    // selektor, selektor_alt, ist_preis), replacing one of the same name (origin id only
    // by a value, number and address only by non-empty texts, creation time kept), commits,
    // and with `standard_mitziehen` writes the reduced list as the domain's shop template.
    // Empty domain or field list: stores nothing, returns "". Returns the name used.
    QString variante_speichern(const QString& domain, const QString& name, const basis::Json& felder,
                               const QString& art = QString(), const std::optional<basis::Json>& herkunft = std::nullopt,
                               bool standard_mitziehen = true);
    // Sets the source's `vorlage_name` (empty for none) and `vorlage_geprueft` (now, or
    // empty unless `geprueft`); commits.
    void artikel_variante_merken(qint64 artikel_id, const QString& name, bool geprueft = true);
    // </abruffelder>

    // Shop templates, template variants, bindings and applying templates (vorlagen.cpp,
    // varianten.cpp).
    // <vorlagen>
    // A template's field list is stored in one slim form (`felder_json` of `shop_vorlage` and
    // `vorlage_variante`): per field exactly name, selektor, selektor_alt (a list) and
    // ist_preis (true or false), the product-image field included, written as JSON with ", "
    // and ": " and non-ASCII raw. Stored text of any other shape reads as no field list.

    // The slim form as a new list (vorlagen.cpp). Fall-backs given as JSON text are decoded
    // (unreadable text or a value that is no list: none). An entry without `name` throws
    // basis::Eingabefehler, as does a list that is no list of records.
    static basis::Json _schlank(const basis::Json& felder);
    static basis::Json _schlank(const std::vector<Zeile>& felder);
    // Page kind by the field names: "staffel" when the names, joined by blanks and in lower
    // case, contain "staffel", "mengenpreis", "ab menge", "bulk" or "tier" anywhere;
    // otherwise "einzel", or "unbekannt" when the joined names are empty.
    static QString art_erkennen(const basis::Json& felder);
    static QString art_erkennen(const std::vector<Zeile>& felder);
    // A stored `felder_json` read back with the image field completed; nullopt when it is no
    // readable list of records.
    static std::optional<basis::Json> _felder_lesen(const Wert& felder_json);

    // The shop template of a domain (vorlagen.cpp). Saving writes the slim list with the
    // current time (replacing the domain's row) and commits; an empty domain or field list
    // writes nothing.
    void vorlage_speichern(const QString& domain, const basis::Json& felder);
    // The domain's template with the image field, nullopt without a readable one.
    std::optional<basis::Json> vorlage_holen(const QString& domain);
    // Every template by domain (code point order): domain, felder_json, geaendert_am, then
    // "artikel" (sources of the domain) and "felder" (read back; empty when unreadable).
    basis::Json alle_vorlagen();
    // Deletes the shop template and commits; the domain's variants stay.
    void vorlage_loeschen(const QString& domain);

    // Template variants (varianten.cpp); names are compared exactly. The field list of one
    // variant with the image field, nullopt without a readable one.
    std::optional<basis::Json> variante_holen(const QString& domain, const QString& name);
    // Deletes the variant, unbinds the domain's sources that use it and gives the shop
    // template (when the domain has one) the field list of the most recently changed
    // remaining variant, or deletes it with the last variant; one transaction, commits.
    // False, with nothing changed, when the domain has no variant of that name.
    bool variante_loeschen(const QString& domain, const QString& name);
    // Renames the variant (`neu` trimmed) and moves the domain's sources that use it to the
    // new name; commits. False, with nothing changed, for an empty or unchanged new name, a
    // new name the domain has already, or an old name the domain has no variant of.
    bool variante_umbenennen(const QString& domain, const QString& alt, const QString& neu);
    // For a domain with a shop template and no variant: saves the template as the variant
    // "Staffelpreis" or "Einzelpreis" (by its page kind) and returns true; else false.
    bool varianten_nachziehen(const QString& domain);
    // The variant records of `domain` as varianten() gives them, with the use counts taken
    // from `quellen`, the domain's sources the caller has grouped already.
    basis::Json _varianten_mit(const QString& domain, const std::vector<Zeile>& quellen);

    // Sources of a domain (vorlagen.cpp). The sources grouped by domain, each address's
    // domain derived once: domain (code point order) -> rows in `alle_artikel` order;
    // sources without a domain are left out.
    struct Codepunktfolge {
        bool operator()(const QString& a, const QString& b) const;
    };
    using QuellenJeDomain = std::map<QString, std::vector<Zeile>, Codepunktfolge>;
    QuellenJeDomain _quellen_je_domain();
    // The newest successful priced reading (status "ok", price > 0) of the domain's sources
    // read in `profilname` ("Standard" when empty): zeitpunkt, preis, waehrung, artikel_id,
    // eigene_nummer, bezeichnung; nullopt without one.
    std::optional<Zeile> profil_preisnachweis(const QString& domain, const QString& profilname);

    // Template binding of sources (vorlagen_zuordnung.cpp). Empties `vorlage_geprueft` and
    // keeps the variant name; commits.
    void artikel_variante_offen_markieren(qint64 artikel_id);
    // Set-up counts of the domain's sources: {"gesamt", "eingerichtet", "offen"}.
    basis::Json domain_uebersicht(const QString& domain);
    // One record per domain with sources or templates, by domain in code point order:
    // {"domain", "artikel", "varianten" (as varianten() lists them), "offen" (not set up or
    // unbound), "ungeprueft" (set up, bound, never confirmed)}.
    basis::Json variantenuebersicht();

    // Applying templates (abruffelder.cpp): the domain's sources a transfer goes to, in list
    // order, the one `ausser` names left out, each with whether it has a set-up use field
    // already (a transfer of the open ones passes these over).
    struct Vorlagenziel {
        qint64 id = 0;
        bool eingerichtet = false;
    };
    std::vector<Vorlagenziel> vorlagenziele(const QString& domain, std::optional<qint64> ausser = std::nullopt);
    // Replaces the field lists of those sources (only those without a set-up use field unless
    // `nur_leere` is false) by the shop template, in one transaction with one commit; returns
    // how many were replaced (0 without a template, then nothing is written or committed).
    int vorlage_anwenden(const QString& domain, bool nur_leere = true, std::optional<qint64> ausser = std::nullopt);
    // </vorlagen>

    // Field roles, selector signatures, likeness, uniting and merging of variants
    // (vorlagenregeln.cpp, vorlagen_zusammenfuehren.cpp).
    // <vorlagenregeln>
    // Pure rules over field and variant records (vorlagenregeln.cpp): no database, no state,
    // no argument changed. A record that is no object counts as an empty one.
    //
    // The role of a field by its name and price flag ("preis", "staffelpreis", "staffelmenge",
    // "grundpreis", "bezeichnung", "nummer", "bild", "aktion", "verfuegbar", "inhalt" or
    // "sonst:<folded name>:text"); the price-location repair judges names the same way.
    static QString _vorlagen_feldrolle(const basis::Json& feld);
    // The role of a field by how it is read: its ways and its price flag, never its name. The
    // same vocabulary; the fall-back is "sonst:" + the first non-empty selector signature, or
    // the case-folded ways joined by blanks.
    static QString _technische_feldrolle(const basis::Json& feld);
    // Main selector, then the alternatives (a list or its JSON text; unreadable text and any
    // other JSON value count as none): only texts, non-empty, each once, exactly as stored.
    static QStringList _feld_wege(const basis::Json& feld);
    // The comparable form of one way: "" (nothing to compare), the trimmed folded data key
    // ("@price"), or "tag:.."|"#id"|".class"|"[attr]" entries, tags first, each once, without
    // positional pseudo-classes and state classes.
    static QString _selektor_signatur(const QString& weg);
    // Technical role -> non-empty selector signatures of all fields of that role; a role whose
    // ways give no signature keeps an empty set.
    using Rollensignaturen = std::map<QString, std::set<QString>>;
    static Rollensignaturen _rollen_signaturen(const basis::Json& variante);
    // "staffel", "einzel" or "unbekannt", from the technical roles of the variant's `felder`.
    static QString _technische_variantenart(const basis::Json& variante);
    // Whether two variants read price and identity from common page positions (data keys
    // "@..." never count), and the agreeing roles among "preis", "staffelpreis",
    // "staffelmenge", "bezeichnung", "nummer" in this order. Symmetric.
    static std::pair<bool, QStringList> _varianten_technisch_aehnlich(const basis::Json& links,
                                                                      const basis::Json& rechts);
    // One field per technical role for a group of variants, the variant named `zielname` (else
    // the first) leading; further ways become alternatives; the image field always included.
    // Throws basis::Eingabefehler for an empty list or a variant without a `felder` list.
    static basis::Json _variantenfelder_vereinen(const basis::Json& varianten, const QString& zielname);

    // Merging technically alike variants (vorlagen_zusammenfuehren.cpp).
    // The groups of alike variants of the domain per kind ("einzel" groups first): records
    // {art, ziel, namen, entfernen, artikel, felder, nachweis}. Reads only.
    basis::Json varianten_zusammenfuehrungsplan(const QString& domain);
    // The same plan over `varianten`, the domain's records as varianten() gives them, read by
    // the caller already (the template manager reads them once per shop change).
    static basis::Json varianten_zusammenfuehrungsplan_aus(const basis::Json& varianten);
    // Carries out the groups (null or an empty list: the current plan) in one transaction and
    // commits: the target takes the united fields, the other variants' sources move to it, the
    // other variants are deleted, the shop template takes the fields. Stale groups are
    // skipped. Returns {gruppen, entfernt, artikel}. A failure undoes the whole call.
    basis::Json varianten_zusammenfuehren(const QString& domain, const basis::Json& gruppen = nullptr);
    // </vorlagenregeln>

    // Retailer entries, search templates and match decisions (shopsuche.cpp, match.cpp).
    // <shopsuche>
    // Retailer entries with their search templates (shopsuche.cpp): one row of `shop_suche`
    // per retailer domain, the domain stored and compared exactly as passed (callers pass
    // domain_von's form). Every writing operation commits its own work.
    //
    // Saves the domain's search template from the nine template keys of `werte` (other keys
    // are ignored, an absent key takes its column default, so a save replaces the whole
    // template) with the time in `geaendert_am`; display name and flags of an existing entry
    // stay. `werte` is an object or null (no keys). False, without touching the file, for an
    // empty domain. A value that is a list or an object throws basis::Eingabefehler before
    // anything is written; a null `such_url` fails on the column's NOT NULL rule.
    bool suchvorlage_speichern(const QString& domain, const basis::Json& werte);
    // The domain's entry (the fifteen columns by name), nullopt without one.
    std::optional<Zeile> suchvorlage_holen(const QString& domain);
    // All entries by domain, byte order.
    std::vector<Zeile> suchvorlagen();
    // What haendler_setzen changes; whatever is left unset stays as stored.
    struct Haendlerangaben {
        QString name;                     // display name, untrimmed; empty leaves it
        std::optional<QString> such_url;  // search address; nullopt or empty leaves it
        basis::Json gross = nullptr;      // flags: null leaves them, else 1 or 0 by json_wahr
        basis::Json eigen = nullptr;
        basis::Json im_vergleich = nullptr;
    };
    // Creates the entry when missing (a template of `such_url` alone, kind "url"), then sets
    // the given address, display name and flags, all in one transaction with one commit.
    // False, without touching the file, for an empty domain.
    bool haendler_setzen(const QString& domain, const Haendlerangaben& angaben);
    bool haendler_setzen(const QString& domain) { return haendler_setzen(domain, Haendlerangaben()); }
    // All entries, own ones first, then by display name (the domain where it is empty), in
    // byte order: capital letters before small ones.
    std::vector<Zeile> haendler_liste();
    // Both delete the domain's whole row (entry and search template) and commit; its shop
    // template, match decisions and sources stay.
    void haendler_loeschen(const QString& domain);
    void suchvorlage_loeschen(const QString& domain);

    // Match decisions (match.cpp): the user's accepted ("bestaetigt") or rejected
    // ("abgelehnt") search hits per own article number, retailer domain and hit address. Own
    // numbers are compared by `nummer_schluessel`, so a decision holds however the number is
    // written; domain and address exactly as passed.
    //
    // Stores the decision and commits: a new row keeps the number as passed; an existing one
    // gets the new decision, score and time, its first title stays. The score is cut toward
    // zero (nullopt gives 0); one that is not finite or lies outside the 64-bit range throws
    // basis::Eingabefehler before anything is written.
    void match_merken(const QString& eigene_nummer, const QString& domain, const QString& url,
                      const QString& entscheidung, const QString& titel = QString(),
                      std::optional<double> punkte = 0.0);
    // Hit address -> decision of the own number, at `domain` only when it is not empty.
    QMap<QString, QString> match_entscheidungen(const QString& eigene_nummer, const QString& domain = QString());
    // Deletes the own number's decisions (at `domain` only when it is not empty); commits.
    void match_vergessen(const QString& eigene_nummer, const QString& domain = QString());
    // </shopsuche>

    // <verlauf> History series, price span, own tier prices, first values (verlauf.cpp,
    // eigene_staffel.cpp, erstwerte.cpp). The series types live in db/verlaufsreihen.h.
    //
    // The newest history rows of a source (all columns), newest `zeitpunkt` first, at most
    // `limit`. Reads only.
    std::vector<Zeile> verlauf(qint64 artikel_id, qint64 limit = 200);
    // Chart series of one source: at most one entry, labelled with the source's domain
    // ("Quelle" without one), points in time-text order. Only priced readings count, with
    // `seit_tagen` (cut to whole days; nullopt or 0: the whole history) only those of the
    // last that many days. A price is made comparable (times `faktor`) and gross (price basis
    // and the group's VAT rate); a tier price more than 0.001 below it takes its place.
    // Readings that cannot be converted are dropped; so are incomplete tier readings of
    // sources whose template name contains "staffel". Empty for an unknown id. A stored
    // `faktor` that is no number, or a period that is not finite, throws basis::Eingabefehler.
    class Verlaufsreihen verlauf_einzeln(qint64 artikel_id, std::optional<double> seit_tagen = std::nullopt);
    // The same for every source of the own number (ids ascending), each series sorted by time.
    // Labels: the domain ("unbekannt" without one); sources sharing a domain get " · " and the
    // first 28 characters of their trimmed name (else "Quelle <n>", n counting the series that
    // have points); a taken label gets blanks appended until it is unique.
    class Verlaufsreihen verlauf_gruppe(const QString& eigene_nummer, std::optional<double> seit_tagen = std::nullopt);
    // min, max, mean, count and newest price of each series of verlauf_gruppe, in its order.
    // Leaving the period out means 56 days; nullopt means the whole history.
    QList<std::pair<QString, struct Spannenwerte>> spanne_auswerten(const QString& eigene_nummer,
                                                                    std::optional<double> seit_tagen = 56.0);
    // The same spans of series already read, for a caller that draws them too and so need not
    // read the history twice.
    static QList<std::pair<QString, struct Spannenwerte>> _spannen_aus(const class Verlaufsreihen& reihen);
    // The lowest tier price ("Staffelpreis", with "Staffelmenge") of a reading's field values,
    // times `faktor` and made gross by the price basis; nullopt when the text is no JSON
    // object or holds no positive tier price. No database access.
    static std::optional<double> _staffel_aus_json(const QString& werte_json, double faktor, const QString& basis,
                                                   double mwst, const QString& url);
    // Whether a reading of a tier-priced source captured its tier table only in part: no tier
    // price at all, or only the row of quantity 1 ("1 Stück 5,99 €" with no quantities).
    // False for unreadable or non-object text.
    static bool _staffelverlauf_unvollstaendig(const QString& werte_json);

    // Own tier prices of an own article: (quantity, price) ascending by quantity, the number
    // compared by `nummer_schluessel`; empty for an empty number.
    std::vector<std::pair<int, double>> eigene_staffel_holen(const QString& eigene_nummer);
    // Replaces the own tiers of the number and commits: deletes every row whose number has the
    // same `nummer_schluessel`, then stores the valid steps under the trimmed number, ascending
    // by quantity. A quantity is a whole number (a float is cut toward zero) or a text holding
    // one; a price a finite number or a point-decimal text. Steps that do not convert, with a
    // quantity below 2 or a price of 0 or less are dropped; a later step of a quantity replaces
    // an earlier one. No valid step: the number's tiers are removed. A blank number changes
    // nothing and commits nothing.
    void eigene_staffel_setzen(const QString& eigene_nummer, const std::vector<std::pair<Wert, Wert>>& stufen);
    // All own tiers: `nummer_schluessel` of the number -> its steps ascending by quantity; keys
    // in byte order of the stored numbers. Look a number up by its key.
    std::vector<std::pair<QString, std::vector<std::pair<int, double>>>> alle_eigene_staffel();

    // Takes the values read while a source was set up (records {name, selektor, ist_preis,
    // wert}) as the last values of the matching fields (same name and selector) that hold no
    // good value yet. When the source has no successful reading and a price field gave a
    // number, stores that as its first reading (currency "EUR" unless the parser names one).
    // One transaction; commits when it wrote. A record with a value but no name throws
    // basis::Eingabefehler and writes nothing.
    void erstwerte_uebernehmen(qint64 artikel_id, const basis::Json& felder);
    // </verlauf>

    // History length and change marks (verlaufspflege.cpp).
    // <verlaufspflege>
    // The history's index by time, which the evaluations read in time order. A take-over of
    // very many rows would put each row's entry at its own place all over the file, so inside
    // its open transaction it drops the index (aussetzen throws outside one) and builds it
    // again at the end in one sorted pass; a rollback brings the old index back.
    void verlauf_zeitindex_aussetzen();
    void verlauf_zeitindex_anlegen();
    // Keeps the source's `hoechstens` newest history rows (time, then id), deletes the rest
    // and commits; 0 keeps all without committing, a negative limit keeps all and commits.
    // The cost does not grow with the length of the history.
    void verlauf_kuerzen(qint64 artikel_id, qint64 hoechstens);
    // Sources marked changed and not yet acknowledged (inactive ones included).
    qint64 anzahl_geaendert();
    // Clears the change mark of these sources (ids that name no source are passed over), or
    // of every source when the list is empty, in one transaction; commits. The ids are bound
    // as parameters, block by block below SQLite's parameter limit.
    void aenderungen_quittieren(const QList<qint64>& artikel_ids = {});
    // </verlaufspflege>

    // Evaluations over the sources and their history (zuverlaessigkeit.cpp,
    // marktposition.cpp). They only read, open no transaction and run on this connection.
    // <auswertungen>
    // How reliably the price queries ran: every reading of the active sources in the period
    // (`seit` inclusive, `bis` exclusive, both compared as text; without `seit` the last
    // `seit_tagen` days, nullopt or 0 meaning no lower bound), optionally of one area, one
    // retailer (domain_von of the address) and one browser profile (an empty profile counts
    // as "Standard"), classed as good, conspicuous or failed (zustand_von). Freshness is
    // measured from `bis` when it is a moment, else from now. Record in db/zuverlaessigkeit.h.
    struct Zuverlaessigkeit zuverlaessigkeit_auswerten(std::optional<qint64> seit_tagen = 30,
                                                       const QString& bereich = QString(),
                                                       const QString& domain = QString(),
                                                       const QString& profil = QString(),
                                                       const Zeitgrenze& seit = Zeitgrenze(),
                                                       const Zeitgrenze& bis = Zeitgrenze());
    // The own selling prices against the market: the group overview of the active sources
    // (of one profile when `profil` is given, an empty profile counting as "Standard"), of
    // one area when `bereich` is given (exact stored text), with only the market prices of
    // one retailer when `domain` is given. Record in db/marktposition.h.
    struct MarktpositionErgebnis marktposition_auswerten(const QString& bereich = QString(),
                                                         const QString& domain = QString(),
                                                         const QString& profil = QString());
    // </auswertungen>

    // Writes (artikel.cpp). Arguments of a new source; texts are trimmed on storing.
    struct NeuerArtikel {
        QString eigene_nummer;
        QString bezeichnung;
        QString url;
        qint64 warte_ms = 0;
        basis::Json felder;  // field list; null or empty: the single price field "Preis"
        QString bereich;
        QString browserprofil = QStringLiteral("Standard");
        Wert eigener_preis;  // NULL: no own price
        QString notiz;
        QString ean;
        QString marke;
        QString hersteller_nr;
        QString inhalt;
        Wert faktor = 1.0;      // number or number text; 0 or NULL give 1.0
        QString bild_url;
        bool wichtig = false;
        QString vk_preisbasis = QStringLiteral("brutto");
        Wert mwst_satz = 19.0;  // number or number text; NULL gives 19.0
        QString quell_preisbasis = QStringLiteral("auto");
    };
    // Creates a source (master data taken from an existing group of the same number) with
    // its field list, in one transaction, and commits. Returns the new id. A `faktor` or
    // `mwst_satz` that is no number throws basis::Eingabefehler before anything is written.
    qint64 artikel_anlegen(const NeuerArtikel& neu);
    // Sets the given columns of one source unchanged, in the given order; names outside the
    // 20 editable columns are dropped. A given field list (also an empty one) replaces the
    // fields. Always commits.
    void artikel_aktualisieren(qint64 artikel_id, const std::vector<std::pair<QString, Wert>>& werte,
                               const std::optional<basis::Json>& felder = std::nullopt);
    // The columns among `gelesen` (editable column, value read earlier) that hold another
    // value now, compared as SQLite's IS compares; nullopt when the source is gone. Read
    // inside the writer's unit, it is the compare of that unit's write.
    std::optional<QStringList> artikel_spalten_abweichend(qint64 artikel_id,
                                                          const std::vector<std::pair<QString, Wert>>& gelesen);
    // Rewrites the field list in list order, with the product-image field; a field keeps its
    // last reading when one of the same name and selector existed.
    void felder_ersetzen(qint64 artikel_id, const basis::Json& liste, bool sofort_sichern = true);
    // Forgets the readings of a source (history, receipts, identity records, last values).
    void artikel_daten_zuruecksetzen(qint64 artikel_id);
    void artikel_loeschen(qint64 artikel_id);
    // Non-empty last values of the fields with exactly these names: source id -> name -> value.
    std::map<qint64, std::map<QString, QString>> _felder_kurz(const QStringList& namen);

    // Sources whose address belongs to `domain` (domain_von equal to it exactly: the given
    // text is neither trimmed nor folded), in `alle_artikel` order, active or not; an empty
    // domain gives none without reading (vorlagen.cpp).
    std::vector<Zeile> artikel_mit_domain(const QString& domain);
    // The ids of the same sources in the same order, read narrowly (vorlagen.cpp).
    std::vector<qint64> quellen_ids_mit_domain(const QString& domain);
    // The retailers of the sources (vorlagen.cpp): (domain_von of the address, number of
    // sources), ascending by domain in code-point order; sources without a domain are left out.
    std::vector<std::pair<QString, qint64>> alle_domains();
    static std::vector<std::pair<QString, qint64>> alle_domains(Verbindung& con);
    // Whether the set-up of a source is still open (vorlagen_zuordnung.cpp): it has no field
    // besides the product image, or such a field has a blank `selektor`, or the row lacks a
    // non-empty `vorlage_name` or `vorlage_geprueft` (a missing column counts as empty).
    // `felder` are the source's field rows when the caller has them already (nullptr: read
    // them by its `id`). No source (nullopt, or a null record) is open without reading.
    bool artikel_einrichtung_offen(const Zeile& artikel, const std::vector<Zeile>* felder = nullptr);
    bool artikel_einrichtung_offen(const std::optional<Zeile>& artikel, const std::vector<Zeile>* felder = nullptr);
    // The same for a source record and field records (nullptr: read the fields by its "id").
    bool artikel_einrichtung_offen(const basis::Json& artikel, const basis::Json* felder = nullptr);
    // Takes the stored master data of a source as its confirmed product basis (beobachtung.cpp),
    // with the page evidence of the source's latest reading (none read: the master data's
    // rating, `nachweis_seite` = 0). False when there is no such source.
    bool produktbasis_bestaetigen(qint64 artikel_id);
    // </artikel>

    // Group overview (gruppen.cpp).
    // <gruppen>
    // One record per own article number (db/gruppen.h), sorted by the own number in lower
    // case. Without a list all sources of `alle_artikel`, read with the columns the groups
    // need (the rows in Gruppe::quellen hold these, with `aktiv` and `browserprofil`);
    // callers that want only active sources or one profile pass their filtered list. Reads
    // only.
    std::vector<struct Gruppe> gruppen_uebersicht();
    std::vector<struct Gruppe> gruppen_uebersicht(const std::vector<Zeile>& artikel_liste);
    // The same with the fields of the sources as felder_je_quelle() has just read them.
    std::vector<struct Gruppe> gruppen_uebersicht(const std::vector<Zeile>& artikel_liste, const Felderkarte& felder);
    // The same over `verbindung` (a worker's reader): the groups read nothing else.
    static std::vector<struct Gruppe> gruppen_uebersicht(Verbindung& verbindung, const std::vector<Zeile>& artikel_liste,
                                                         const Felderkarte& felder);
    // The groups of the sources of `alle_artikel` that `behalten` keeps (their order kept),
    // read as gruppen_uebersicht() reads all sources, the rows `behalten` sees too: the same
    // figures as over the kept list.
    std::vector<struct Gruppe> gruppen_uebersicht_von(const std::function<bool(const Zeile&)>& behalten);
    // </gruppen>

    // Group master data, price basis and VAT of groups (stammdaten.cpp).
    // <stammdaten>
    // Master data of one own article (the group of sources under one own number): the
    // first present value over the sources in id order, as gruppen_stammdaten reads it.
    struct Stammdaten {
        QString eigene_nummer;                // as stored on the first source
        std::optional<double> eigener_preis;  // first own price that is set
        QString vk_preisbasis;                // first source's; "brutto" when NULL or empty
        double mwst_satz = 19.0;              // first source's; NULL 19.0, empty text 0.0
        qint64 mwst_auto = 1;                 // first source's; NULL or unreadable 1
        bool wichtig = false;                 // any source important
        QList<qint64> ids;                    // all sources, ascending
        QString bezeichnung, bereich, notiz, ean, marke, hersteller_nr, inhalt, bild_url;
    };
    // The eleven master-data keys the writers accept, in their order.
    static const QStringList& STAMMDATEN_SCHLUESSEL();
    // nullopt when no source carries the number (also for an empty one).
    std::optional<Stammdaten> gruppen_stammdaten(const QString& eigene_nummer);
    // Writes all eleven keys (missing ones as NULL) and the new own number `eigene_nummer`
    // of `werte` to every source of `alte_nummer`; commits; re-confirms the product basis
    // of every source when EAN, maker's number or content changed. Returns the rows
    // updated. basis::Eingabefehler, before anything is written, for an empty new number
    // or one that belongs to another group.
    int gruppen_stammdaten_setzen(const QString& alte_nummer, const std::vector<std::pair<QString, Wert>>& werte);
    // Writes only the keys given (the number and the eleven; others are dropped) to every
    // source of `alte_nummer`, so that what a dialog left untouched keeps what was stored
    // meanwhile; commits; re-confirms the product basis when EAN, maker's number or content
    // changed. A given number is checked as gruppen_stammdaten_setzen checks it. Returns the
    // rows updated (the group's size when nothing is given).
    int gruppen_stammdaten_aendern(const QString& alte_nummer, const std::vector<std::pair<QString, Wert>>& aenderungen);
    // The value of one key (the number or one of the eleven) as a reading `s` holds it: texts
    // as read, the own price NULL when there is none, the rate a number, `wichtig` 1 or 0.
    static Wert stammdaten_wert(const Stammdaten& s, const QString& schluessel);
    // Writes only the master-data keys given (never the number), with price basis and VAT
    // normalised, and keeps a replaced own price in `vk_verlauf`. 0 when nothing to write.
    int gruppen_stammdaten_teilsetzen(const QString& eigene_nummer, const std::vector<std::pair<QString, Wert>>& werte);
    int gruppen_prioritaet_setzen(const QString& eigene_nummer, bool wichtig);

    // The VAT rate in percent that applies to a source row (or a master-data record):
    // the fixed `mwst_satz` when `mwst_auto` is 0, else the rate of the category under the
    // active VAT rules. Missing columns and NULL take the defaults; never fails.
    static double _mwst_effektiv(const Zeile& eintrag);
    static double _mwst_effektiv(const Stammdaten& eintrag);
    static double _mwst_effektiv(const std::map<QString, Wert>& eintrag);
    static double _mwst_effektiv(const Wert& mwst_auto, const Wert& mwst_satz, const Wert& bereich);

    // Starting values of the bulk dialog: the value all selected sources share, or nullopt.
    struct Preisangaben {
        std::optional<QString> vk_preisbasis;
        std::optional<double> mwst_satz;
        std::optional<QString> quell_preisbasis;
    };
    struct PreisangabenAuswahl {
        QStringList nummern;                // one per own article, as stored on its first marked source
        QList<qint64> ids;                  // all sources of these own articles, alle_artikel order
        std::optional<Preisangaben> ausgang;  // nullopt when nothing is selected
    };
    // Entries without value are skipped, repeated ids collapse. Read-only.
    PreisangabenAuswahl preisangaben_auswahl(const std::vector<std::optional<qint64>>& artikel_ids);
    PreisangabenAuswahl preisangaben_auswahl(const QList<qint64>& artikel_ids);
    // Sets the valid given values ("netto"/"brutto"; a rate clamped to 0..100; "auto"/
    // "netto"/"brutto") on every source of the own numbers, in one statement; commits.
    // Returns the rows written, 0 when nothing was to do. A rate that is no number throws
    // basis::Eingabefehler before anything is written.
    int preisangaben_gruppen_setzen(const QStringList& eigene_nummern, const QString& vk_preisbasis = QString(),
                                    const Wert& mwst_satz = Wert(), const QString& quell_preisbasis = QString());
    // Sets the own price (nullopt clears it) on exactly these sources, keeping each replaced
    // price in `vk_verlauf`; commits. Returns the number of ids given.
    int eigenen_preis_setzen(const QList<qint64>& artikel_ids, std::optional<double> preis);
    // </stammdaten>

private:
    // The groups of the sources with their set values of the named fields (source id ->
    // field name -> value).
    static std::vector<struct Gruppe> gruppen_bilden(Verbindung& verbindung, const std::vector<Zeile>& artikel_liste,
                                                     const std::map<qint64, std::map<QString, QString>>& kurz);
    void _nachruesten();
    bool nur_lesen_ = false;
    bool neben_ = false;  // a worker's writer beside the program's instance
    // The settings of every writing connection of the program.
    void _verbindung_einrichten();
    // Rolls back what is not committed (as closing does) and puts the file back from the
    // write-ahead log to the plain rollback journal (see the constructor); errors are ignored.
    void _journal_zurueck();
};

}  // namespace db
