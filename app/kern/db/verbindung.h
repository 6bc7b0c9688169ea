#pragma once
// The one thin wrapper over an SQLite connection. The data code relies on its implicit
// transactions:
// - INSERT, UPDATE, DELETE and REPLACE (the first keyword, after blanks and comments) issue
//   a deferred BEGIN when no transaction is open (ended again when that statement finds the
//   file locked beyond the wait); queries, PRAGMA, schema statements and
//   everything else never begin one ("WITH ... INSERT" does not either);
// - commit() and rollback() end the open transaction and do nothing when none is open;
// - closing discards an uncommitted transaction.
// A connection belongs to the thread that opened it; any use from another thread throws.

#include "basis/fehler.h"
#include "db/wert.h"
#include "db/zeile.h"

#include <QString>
#include <QStringView>

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

namespace detail {
struct Zustand;
}

// An error reported by SQLite. The message is SQLite's own text ("UNIQUE constraint failed:
// shops.name"), as the program shows it, apart from those sql_fehler says in German (a lock
// beyond the wait, a write of the file that failed); code() is the extended result code.
class SqlFehler : public basis::Laufzeitfehler {
public:
    SqlFehler(const QString& meldung, int code, int systemnummer = 0, const QString& roh = QString())
        : basis::Laufzeitfehler(meldung), code_(code), systemnummer_(systemnummer), roh_(roh) {}
    int code() const noexcept { return code_; }
    // SQLite's own words, also where the message is the program's.
    QString roh() const { return roh_.isEmpty() ? meldung() : roh_; }
    // Whether the message is the program's German one, to be shown as it stands.
    bool deutsch() const noexcept { return !roh_.isEmpty(); }
    // The operating system's error number behind a failed file access (errno), else 0.
    int systemnummer() const noexcept { return systemnummer_; }
    int grundcode() const noexcept { return code_ & 0xff; }
    bool ist_constraint() const noexcept;  // UNIQUE, FOREIGN KEY, NOT NULL, CHECK, ...
    bool ist_busy() const noexcept;        // locked by another connection after the wait

private:
    int code_;
    int systemnummer_ = 0;
    QString roh_;
};

// The last error of `db` (SQLite's words, or `meldung` in their place), with its code and
// system number. Said in German: a lock that outlasted the wait, and a failed write of the
// database file (schreibfehler_der_datei: the file and the reason).
SqlFehler sql_fehler(sqlite3* db, const char* meldung = nullptr);

// The operating system's error number behind the last failed file access of `db` (its
// IOERR, FULL or CANTOPEN), else 0.
int systemnummer(sqlite3* db);

// A write to the database file `pfad` that SQLite reported as failed (SQLITE_IOERR,
// SQLITE_FULL), as the file and its German reason (basis::schreibfehler); nullopt for other
// errors. The store and its log are what grows, so their size tells the file-size limit.
// `anzeige`, when given, is the file the message names (the one the user chose, where `pfad`
// is its temporary).
std::optional<basis::Laufzeitfehler> schreibfehler_der_datei(const SqlFehler& fehler, const QString& pfad,
                                                             const QString& anzeige = QString());

// Parameters by name for statements with ":name" (also "@name", "$name"); the key is the
// name without its sign. Keys the statement does not use are ignored.
//   con.ausfuehren(u"UPDATE t SET a = :a WHERE id = :id", {{u"a"_qs, 1}, {u"id"_qs, 7}});
// Its own type rather than a std::map, whose iterator-pair constructor would make a call
// with two positional values, con.ausfuehren(sql, {a, b}), ambiguous.
class Benannt {
public:
    Benannt() = default;
    Benannt(std::initializer_list<std::pair<const QString, Wert>> werte) : werte_(werte) {}
    Wert& operator[](const QString& name) { return werte_[name]; }
    const Wert* finden(const QString& name) const {
        const auto it = werte_.find(name);
        return it == werte_.end() ? nullptr : &it->second;
    }
    const std::map<QString, Wert>& werte() const { return werte_; }

private:
    std::map<QString, Wert> werte_;
};

// Where some tables of a connection stand, for reads kept between uses: two equal stands
// mean that no row of these tables has changed through this connection since, that nothing
// else happened on it whose effect is unknown (a rolled-back transaction, a table emptied at
// once, a script, the raw handle handed out), that no other connection has written to the
// file and that the schema is the same.
struct Datenstand {
    quint64 verbindung = 0;  // unique per opened connection in this process
    quint64 zeilen = 0;      // rows of the tables changed
    quint64 ungewiss = 0;
    qint64 fremd = 0;   // PRAGMA data_version
    qint64 schema = 0;  // PRAGMA schema_version
    // Where the connection's record of written rows stood (see aenderungen_seit). Not
    // compared: rows of any table move it.
    quint64 protokoll = 0;
    bool operator==(const Datenstand& b) const {
        return verbindung == b.verbindung && zeilen == b.zeilen && ungewiss == b.ungewiss && fremd == b.fremd &&
               schema == b.schema;
    }
};

// One row written through a connection, as SQLite reported it.
struct Zeilenaenderung {
    enum class Art { eingefuegt, geaendert, geloescht };
    Art art = Art::geaendert;
    std::string tabelle;
    qint64 zeile = 0;  // the rowid
};

// One row of a streamed query (Verbindung::abfrage_stroemen), read straight from SQLite
// without copying: valid only inside the call that receives it. Positions count from 0; a
// position outside the row reads as NULL.
class Zeilenblick {
public:
    int spalten() const;
    Typ typ(int stelle) const;
    // SQLite's own conversions: NULL gives 0, a text its leading number.
    qint64 ganz(int stelle) const;
    double zahl(int stelle) const;
    // The value as UTF-8 text (SQLite's conversion for numbers); empty for NULL.
    std::string_view text(int stelle) const;
    // The value in its stored type, as abfrage() would give it.
    Wert wert(int stelle) const;

private:
    friend class Verbindung;
    Zeilenblick(sqlite3_stmt* st, int spalten, bool utf8) : st_(st), n_(spalten), utf8_(utf8) {}
    sqlite3_stmt* st_;
    int n_;
    bool utf8_;  // the file keeps its texts in UTF-8
};

// "The database „datei“ could not be opened: grund", in the interface language.
QString oeffnungsmeldung(const QString& datei, const QString& grund);

// The SQLite URI of a file path, without a query: encoded, so that '?', '#' and '%' stay in
// the name part of the path.
QString datei_uri(const QString& pfad);

struct Optionen {
    bool nur_lesen = false;    // open read-only; writes fail with SQLITE_READONLY
    bool uri = false;          // the path is an SQLite URI ("file:...?mode=ro")
    int wartezeit_ms = 5000;   // busy timeout: how long a locked database is waited for
};

class Verbindung {
public:
    // Opens (and for writing creates) the database. Without `uri` the text is always a
    // plain file path, even when it starts with "file:". Throws basis::Laufzeitfehler
    // naming the file when it cannot be opened.
    explicit Verbindung(const QString& pfad, const Optionen& optionen = {});
    ~Verbindung();
    Verbindung(Verbindung&&) noexcept;
    Verbindung& operator=(Verbindung&&) noexcept;
    Verbindung(const Verbindung&) = delete;
    Verbindung& operator=(const Verbindung&) = delete;

    // A read-only connection to a file path, through a properly encoded URI, so that
    // characters such as '?' or '#' in the path stay part of the file name.
    static Verbindung nur_lesen(const QString& datei, int wartezeit_ms = 5000);

    // Closes now (an open transaction is rolled back). Every later call throws.
    void schliessen();
    bool offen() const;

    // One statement; several statements in one text are refused (see skript()).
    // Positional parameters bind to "?" in order; the count must match.
    void ausfuehren(QStringView sql, const std::vector<Wert>& parameter = {});
    void ausfuehren(QStringView sql, const Benannt& parameter);
    std::vector<Zeile> abfrage(QStringView sql, const std::vector<Wert>& parameter = {});
    std::vector<Zeile> abfrage(QStringView sql, const Benannt& parameter);
    // The rows of `sql`, whose "%1" stands for one "?" per id, asked block by block below
    // SQLite's parameter limit of every version; the blocks' rows follow one another.
    std::vector<Zeile> abfrage_je_id(const QString& sql, const std::vector<qint64>& ids);
    std::optional<Zeile> erste(QStringView sql, const std::vector<Wert>& parameter = {});
    std::optional<Zeile> erste(QStringView sql, const Benannt& parameter);
    // A query whose rows are handed to `je_zeile` one by one as SQLite steps to them, none
    // kept: for evaluations that fold a great many rows into a few figures. Only queries;
    // a data-changing statement is refused before it runs. An exception of `je_zeile` ends
    // the query and passes on.
    void abfrage_stroemen(QStringView sql, const std::vector<Wert>& parameter,
                          const std::function<void(const Zeilenblick&)>& je_zeile);
    // First column of the first row; NULL when there is no row.
    Wert wert(QStringView sql, const std::vector<Wert>& parameter = {});
    Wert wert(QStringView sql, const Benannt& parameter);

    // The same data-changing statement once per parameter set (only INSERT, UPDATE,
    // DELETE, REPLACE); geaendert() then gives the sum over all sets.
    void ausfuehren_viele(QStringView sql, const std::vector<std::vector<Wert>>& saetze);
    // Named sets under their own name: an overload would make {{a}} ambiguous.
    void ausfuehren_viele_benannt(QStringView sql, const std::vector<Benannt>& saetze);

    // Runs a script of several statements as it stands: an open transaction is committed
    // first, and no implicit BEGIN is added.
    void skript(QStringView sql);

    qint64 letzte_id() const;
    // Rows changed by the last INSERT/UPDATE/DELETE/REPLACE run through execute; -1 after
    // any other statement.
    int geaendert() const;
    bool in_transaktion() const;

    // Ends the open transaction; while an Arbeitseinheit holds the connection it does
    // nothing (the unit commits once at its end).
    void commit();
    void rollback();
    // Whether an Arbeitseinheit holds the commits back.
    bool commit_gehalten() const;
    // Work that must follow the commit of what was written so far (putting files of new
    // rows in place, deleting files of deleted rows): runs at once when no Arbeitseinheit
    // holds the connection, else after the unit's commit. When the unit rolls back,
    // `verworfen` runs instead (may be empty).
    void nach_commit(std::function<void()> danach, std::function<void()> verworfen = {});

    // A C++ function callable from SQL with `argumente` arguments (-1: any number). An
    // exception thrown inside fails the statement with the exception's text.
    void funktion_registrieren(const QString& name, int argumente,
                               std::function<Wert(const std::vector<Wert>&)> f,
                               bool deterministisch = true);

    // The busy wait's bound; with 0 a locked file fails at once.
    void wartezeit_setzen(int ms);
    int wartezeit() const;
    // Runs in each round of a wait for a locked file, before the pause (a test releases its
    // lock there, at a known point). Must not throw; empty removes it.
    void beim_warten(std::function<void()> f);

    // While `*abbruch` is true, every statement of this connection ends with SQLITE_INTERRUPT
    // (an SqlFehler), checked every few thousand steps of the statement: a reader in a worker
    // thread then stops soon after its starter sets the flag. The flag may be set from any
    // thread and must outlive the connection; nullptr removes the check.
    void abbruch_bei(const std::atomic<bool>* abbruch);

    // The stand of the named tables (their names as in the schema).
    Datenstand datenstand(std::initializer_list<std::string_view> tabellen);
    // The rows of the named tables written through this connection since `stand` was taken,
    // in the order written (a row may come more than once), so that a reader can read those
    // rows again instead of everything. None when that list cannot be told completely: a
    // stand of another connection, another connection's write, a schema change, a change of
    // unknown effect (see Datenstand), or more rows than the connection remembers.
    std::optional<std::vector<Zeilenaenderung>> aenderungen_seit(const Datenstand& stand,
                                                                 std::initializer_list<std::string_view> tabellen);

    // The raw handle for APIs the wrapper does not cover (online backup). Same thread only.
    // What is done through it is unknown, so it counts as a change of the data stand.
    sqlite3* roh() const;
    QString pfad() const;

private:
    friend class Transaktion;
    friend class Arbeitseinheit;
    // `anzeige` names the file in messages and pfad(); `ziel` is what SQLite opens.
    Verbindung(const QString& anzeige, const QString& ziel, const Optionen& optionen);
    std::unique_ptr<detail::Zustand> z_;

    detail::Zustand& zustand() const;  // checks open and thread
};

namespace detail {
// Whether a connection of the program (one on a thread that holds no Nebenarbeit) waits for a
// locked file right now: a worker that holds the lock in parts gives way to it between them.
bool schreiber_wartet();
// As seen at the moment `jetzt_ns` (steady clock, nanoseconds), for a check of its window; the
// second, shorter window is true while the write is still waiting (its rounds are short beside a
// worker) and false soon after it got in.
bool schreiber_wartet_um(qint64 jetzt_ns);
bool schreiber_wartet_noch_um(qint64 jetzt_ns);
// The time of the last round of such a wait (steady clock, nanoseconds): a worker that has
// given way tells a new wait from the one it gave way to.
qint64 wartemarke();
// The clock a wait for a locked file measures its bound by (nullptr: the steady clock), so a
// test can count the bound in its own time instead of racing real time.
using Warteuhr = std::chrono::steady_clock::time_point (*)();
void warteuhr_setzen(Warteuhr uhr);
}  // namespace detail

// Marks, while it lives, that a worker of this process writes the store on a connection of its
// own (a long import, a compaction). Such a worker holds the write lock in parts and gives way
// between them to a write of the program's that waits (detail::schreiber_wartet), so that the
// write waits moments, not the work's end; the worker's own connections are not counted as the
// program's. The worker's work must end by itself or on a flag of its starter.
// A worker AmStueck holds the write lock in one transaction to its end (an import, all or
// nothing): a write of the program's beside it waits at most STUECK_WARTEN_MS and then fails
// with a message that names the import, so the window is never held for the worker's work.
class Nebenarbeit {
public:
    struct AmStueck {};
    static constexpr int STUECK_WARTEN_MS = 250;
    Nebenarbeit();
    explicit Nebenarbeit(AmStueck);
    ~Nebenarbeit();
    Nebenarbeit(const Nebenarbeit&) = delete;
    Nebenarbeit& operator=(const Nebenarbeit&) = delete;

private:
    bool am_stueck_ = false;
};

// A scoped group of writes, as a SAVEPOINT inside the connection's transaction:
//   Transaktion t(con); ...; t.fertig(); con.commit();
// It issues BEGIN IMMEDIATE first when no transaction is open (the write lock, waited for
// within the busy time, before anything is read), so finishing never commits on its own: the
// caller commits. Leaving the scope without fertig() (an exception, an early
// return) undoes the writes inside, so a later commit cannot make them durable: a guard
// that began the transaction itself rolls it back whole, which also frees the write lock
// for other connections; a guard nested in an open transaction rolls back to its savepoint
// and leaves the rest of the transaction to its owner. Guards nest. The connection must
// outlive the guard and must not be moved while it lives.
class Transaktion {
public:
    explicit Transaktion(Verbindung& verbindung);
    ~Transaktion();
    Transaktion(const Transaktion&) = delete;
    Transaktion& operator=(const Transaktion&) = delete;

    // Releases the savepoint; the writes stay in the open transaction. If a commit or a
    // rollback inside the guard has ended the transaction already, there is nothing left
    // to release and this does nothing.
    void fertig();

private:
    Verbindung& v_;
    QString name_;
    quint64 epoche_;
    bool begonnen_;  // this guard issued the BEGIN
    bool offen_ = true;
};

// One unit of work over store operations that commit on their own, such as the handling of
// one price-run result: while it lives, commit() on the connection does nothing, so all the
// writes become durable together in abschliessen(), or not at all. Leaving the scope
// without abschliessen() (an exception) rolls back everything written since the unit began,
// and only that, and drops the work it registered through nach_commit(). The outermost unit
// begins with the write lock (BEGIN IMMEDIATE), as Transaktion. A unit that finds
// a transaction open (writes of its caller, or an outer unit) works inside a savepoint of
// it: its abschliessen() releases the savepoint and commits only as the outermost unit, and
// its rollback leaves the earlier writes to their owner.
class Arbeitseinheit {
public:
    explicit Arbeitseinheit(Verbindung& verbindung);
    ~Arbeitseinheit();
    Arbeitseinheit(const Arbeitseinheit&) = delete;
    Arbeitseinheit& operator=(const Arbeitseinheit&) = delete;

    // Commits the unit's writes, then runs the work waiting for that commit. A failing
    // commit rolls back and throws.
    void abschliessen();

private:
    Verbindung& v_;
    bool aussen_;  // the outermost unit, which commits
    QString sicherung_;  // the savepoint's name; empty when the unit began the transaction
    std::size_t danach_ab_ = 0;  // the first follow-up work registered by this unit
    bool offen_ = true;
};

}  // namespace db
