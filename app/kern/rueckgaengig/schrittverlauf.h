#pragma once
// The main window's undo history: the newest steps, in memory only, and the persistent reset
// point of the last price run.
//
// A step entry is a JSON object held in the form the reset point stores: "zeit" as ISO text,
// id sets as ascending arrays, the per-article maps as objects keyed by the id in decimal.
// Entries are shared: the caller's later abschliessen() and abruf_vormerken() change the
// very entry that lies on the stack.

#include "basis/json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace db {
class Datenbank;
class Zeile;
}  // namespace db

namespace rueckgaengig {

// The most steps the history holds.
inline constexpr int TIEFE = 15;

using Eintrag = std::shared_ptr<basis::Json>;

struct Notizindex;

// The copy of one result row: every column by name in the row's order, values in their
// stored types (a BLOB as JSON binary, so it is written back as a BLOB).
basis::Json _zeile_zu_dict(const db::Zeile& zeile);

class Schrittverlauf {
public:
    // Keeps `datenbank` (not owned); reads nothing from it.
    explicit Schrittverlauf(db::Datenbank& datenbank) : db(&datenbank) {}

    // Copies the rows a command may change, before it changes them, and puts the step on
    // top of the history (the oldest beyond TIEFE is dropped). `alle` covers every article
    // (`artikel_ids` is then ignored), `mit_vorlagen` also copies the shop templates,
    // `nur_artikel` copies the article rows only. Besides the article's own tables the
    // step notes the own tier prices of the covered own numbers. Only reads; a failed read
    // pushes nothing.
    Eintrag merken(const QString& beschreibung, const std::optional<QList<qint64>>& artikel_ids = std::nullopt,
                   bool alle = false, bool mit_vorlagen = false, bool nur_artikel = false);
    // Puts a step read elsewhere (schritt_lesen(), or a worker's own history over a read-only
    // store) on top of the history, as merken() does; nothing for an absent entry.
    void aufnehmen(const Eintrag& eintrag);
    // The step of a price run over `artikel_ids`: the sources' rows as with `nur_artikel`,
    // and the newest id of each child table, so that undo finds what the run added without a
    // copy of every history row before the run starts. What the run changes or deletes is
    // noted per source by vor_ergebnis() before its result is written.
    Eintrag abruf_merken(const QString& beschreibung, const QList<qint64>& artikel_ids);
    // Before a run's result for `artikel_id` is written: notes the source's fields, receipts
    // and identity rows once per run, and the history rows that trimming to `verlauf_max`
    // rows may take. Nothing for an absent entry, one without the run's marks, or a source
    // the step does not cover. Once the step's reset point is stored (abruf_vormerken), the
    // source's note is also written into the store (table abruf_vorher, under the point's
    // identifier, one row per source that replaces an earlier point's) in the caller's
    // transaction, so it is durable exactly when the result is; without a reset point it
    // only reads. Errors reach the caller.
    void vor_ergebnis(const Eintrag& eintrag, qint64 artikel_id, qint64 verlauf_max);
    // Notes the articles the command added ("nachher_neu"); nothing for an absent entry.
    void abschliessen(const Eintrag& eintrag);
    // Takes back the newest step in one unit of work: deletes the articles it added,
    // writes every copied row back and commits. Returns the step's description as the
    // interface shows it (beschreibung_gezeigt, with a note when receipt pictures could not
    // come back), or the empty text with an empty history. On an error the database is left as it was, the step stays on the stack and
    // the error reaches the caller.
    QString zuruecknehmen();
    // After the newest step was taken back elsewhere (schritt_zuruecknehmen on a worker): it
    // leaves the history.
    void zurueckgenommen(const Eintrag& eintrag);
    // True while a step can be taken back.
    bool moeglich() const { return !stapel.empty(); }
    // The description of the step that would be taken back next as the interface shows it
    // (beschreibung_gezeigt); empty without one. The entry keeps the stored form.
    QString naechste_beschreibung() const;
    // Forgets every step; the database is not touched.
    void leeren() { stapel.clear(); }

    // Stores `eintrag` as the one persistent reset point of the last price run (table
    // abruf_ruecksetzung, row 1): a new identifier (32 lower-case hex digits, also written
    // into the entry under `abruf_kennung`), start time, status "laufend", the entry's
    // description, the number of sources, `automatisch`, and the entry's stored form as
    // compact JSON compressed with zlib at level 6. A run's entry is then marked (`satzweise`
    // in its run part): vor_ergebnis() stores its notes per source, and its stored form at the
    // end leaves them out. Commits; returns the identifier, or the empty text without an
    // entry. Errors reach the caller.
    QString abruf_vormerken(const Eintrag& eintrag, qint64 artikel_anzahl, bool automatisch = false);
    // That reset point made ready: the new identifier, already written into the entry, and the
    // entry's stored form. Touches nothing but the entry, so a worker may make it while the
    // window's thread leaves the entry alone; abruf_vormerken then only writes it.
    struct Vormerkung {
        QString kennung;
        QByteArray daten;
    };
    static Vormerkung abruf_vormerkung(const Eintrag& eintrag);
    QString abruf_vormerken(const Eintrag& eintrag, const Vormerkung& vormerkung, qint64 artikel_anzahl,
                            bool automatisch = false);
    // Ends the reset point `kennung`: end time now, status `status` ("abgeschlossen" when
    // empty); with `eintrag` (the run's step, made into this reset point) its stored form
    // replaces the one of the start, so the point also holds what the run noted on its way
    // (a step that stores its notes per source holds them there).
    // Commits. False for an empty identifier or when no row has it. Errors reach the caller.
    bool abruf_abschliessen(const QString& kennung, const QString& status = QStringLiteral("abgeschlossen"),
                            const Eintrag& eintrag = nullptr);
    // The stored form abruf_abschliessen writes of a finished step. Reads nothing but its
    // argument, so a worker may make it of a step the window has handed over; then
    // abruf_daten_abschliessen writes it as abruf_abschliessen would.
    static QByteArray abschlussdaten(const basis::Json& eintrag);
    bool abruf_daten_abschliessen(const QString& kennung, const QString& status, const QByteArray& daten);
    // What abruf_daten_abschliessen writes, through `datenbank` (also a worker's connection of
    // its own, Nebenschreiber); commits. The window's history then takes note of the closed
    // point with abruf_beendet.
    static bool abruf_daten_schreiben(db::Datenbank& datenbank, const QString& kennung, const QString& status,
                                      const QByteArray& daten);
    void abruf_beendet(const QString& kennung);
    // A step whose stored form is still being made elsewhere: finished (once, then cleared)
    // before a step is taken back or the reset point is read, so that neither meets it half done.
    std::function<void()> ausstehend;
    // Waits until that stored form is made (makes it on the calling thread when nobody has
    // begun), touching nothing of the window's: a worker waits so, then ausstehend on the
    // window's thread only takes the result. Empty while nothing is being made.
    std::function<void()> ausstehend_abwarten;
    // Finishes what `ausstehend` names (once), as every take-back and look at the reset point
    // does first.
    void ausstehendes_fertigstellen();
    // Closes a reset point left "laufend" by a process that ended during its run: end time
    // now, status "unterbrochen". A point that a run of this process keeps open stays, and so
    // does every point while another process holds the data folder's run lock.
    // Commits; returns whether a point was closed. Errors reach the caller.
    bool unterbrochene_abrufe_schliessen();
    // The header of the reset point: `kennung`, `gestartet`, `beendet`, `status`,
    // `beschreibung`, `artikel_anzahl` and `automatisch` as stored; none without a point.
    // The compressed data are not read.
    std::optional<db::Zeile> abruf_info();
    // Restores the data as they were before the last started run and removes the reset
    // point: the stored step with the notes the store keeps per source under its identifier,
    // rebuilt, replaces every step of that run on the stack and is taken back at once. So a
    // run ended by a quit, a crash or a kill at any moment comes back whole. Returns its
    // description; the empty text without a reset point. `nicht_zurueckgesetzt`, where given,
    // gets the number of covered sources with history past the run's start but no note (a
    // point an earlier version left open, a note that cannot be read): their fields, receipts
    // and identity rows keep what was written after the start. A point still "laufend" while
    // another process holds the data folder's run lock is that run's: refused with
    // basis::Eingabefehler before anything changed. Damaged data of the point
    // (compression, UTF-8, JSON, an id that is no integer) fail before the stack or the
    // database changed; errors of the take-back reach the caller as zuruecknehmen()'s do.
    QString abruf_zuruecknehmen(qint64* nicht_zurueckgesetzt = nullptr);
    // After the reset point `kennung` was taken back elsewhere (ruecksetzpunkt_lesen and
    // schritt_zuruecknehmen on a worker): every step of that run leaves the history.
    void abruf_zurueckgenommen(const QString& kennung);
    // The identifiers of the reset points a run of this process keeps open, for
    // ruecksetzpunkt_lesen on a worker.
    static std::set<QString> eigene_abrufe();

    // The stored form of an entry: a copy that always carries the three id arrays.
    static basis::Json _eintrag_fuer_speicher(const basis::Json& eintrag);
    // An entry from its stored form: the id arrays as ascending integers (empty when missing),
    // the per-article maps keyed by ids (empty when missing), "zeit" now when it is missing or
    // no ISO time. Throws basis::Eingabefehler for an id or map key that is no integer.
    // Taken by value: pass an rvalue to spare the copy of a large step.
    static basis::Json _eintrag_aus_speicher(basis::Json daten);

    db::Datenbank* db;
    // Oldest first, newest last.
    std::vector<Eintrag> stapel;

private:
    // vor_ergebnis()'s lookups into the step of the run under way.
    std::shared_ptr<Notizindex> notizindex_;
};

// The step merken() makes, read through `datenbank` without putting it on any history: a
// worker reads it on a read-only connection of its own while the window goes on. `weiter` is
// asked before each row read; false calls the copy off, which then gives no entry. Only
// reads; errors reach the caller.
Eintrag schritt_lesen(db::Datenbank& datenbank, const QString& beschreibung,
                      const std::optional<QList<qint64>>& artikel_ids = std::nullopt, bool alle = false,
                      bool mit_vorlagen = false, bool nur_artikel = false, const std::function<bool()>& weiter = {});

// Takes back the step `eintrag` through `datenbank` in one unit of work, as zuruecknehmen()
// does, and touches no history: a worker runs it on a connection of its own (Nebenschreiber,
// holding a Nebenarbeit AmStueck) while the window goes on. `fortschritt` hears the parts
// done of all. Returns the description as the interface shows it; on an error the store is
// left as it was and the error reaches the caller.
QString schritt_zuruecknehmen(db::Datenbank& datenbank, const basis::Json& eintrag,
                              const std::function<void(qint64 fertig, qint64 gesamt)>& fortschritt = {});

// The reset point of the last run read through `datenbank` (also a worker's connection of its
// own) as the step abruf_zuruecknehmen() takes back, with the notes the store keeps per source,
// its identifier under `abruf_kennung`; none without a point. `eigene`: the points a run of
// this process keeps open (Schrittverlauf::eigene_abrufe()); another "laufend" point while
// another process holds the run lock is refused as there. `nicht_zurueckgesetzt`, where given,
// gets the number of covered sources the point cannot restore whole, counted as
// abruf_zuruecknehmen() tells it. Only reads; damaged data fail as there.
Eintrag ruecksetzpunkt_lesen(db::Datenbank& datenbank, const std::set<QString>& eigene,
                             qint64* nicht_zurueckgesetzt = nullptr);

// Notes in an open step the own tier prices of `nummern` (compared by their own-number key)
// that it does not hold yet, before the command writes tiers of numbers that no covered
// source carries (a new number, the target of a renaming). Undo gives every noted number
// exactly its noted tiers back. Nothing for an absent entry. Only reads; errors reach the
// caller.
void staffel_vormerken(db::Datenbank& datenbank, const Eintrag& eintrag, const QStringList& nummern);

// Notes in an open step what clearing the readings of `artikel_ids` removes (a source whose
// address changed): each covered source's fields, receipts, identity rows and every history
// row, as vor_ergebnis() does for a price run; undo gives exactly those back. The first call
// gives the step the newest id of each child table, so it must come before the command
// writes child rows: undo takes away what was added to a covered source after it. Nothing for
// an absent entry or an empty list; sources the step does not cover are passed over. Only
// reads; errors reach the caller.
void zuruecksetzen_vormerken(db::Datenbank& datenbank, const Eintrag& eintrag, const QList<qint64>& artikel_ids);

}  // namespace rueckgaengig
