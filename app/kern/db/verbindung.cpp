#include "db/verbindung.h"
#include "db/nachholen.h"

#include "basis/schreibfehler.h"
#include "basis/zahlen.h"
#include "sprache/sprache.h"

#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <deque>
#include <limits>
#include <list>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace db {

// ---------------------------------------------------------------------------------------
// Values

QString als_text(const Wert& w) {
    switch (typ(w)) {
    case Typ::null: return QString();
    case Typ::ganz: return QString::number(std::get<qint64>(w));
    case Typ::zahl: return basis::float_text(std::get<double>(w));
    case Typ::text: return std::get<QString>(w);
    case Typ::blob: return QString::fromUtf8(std::get<QByteArray>(w));
    }
    return QString();
}

std::optional<qint64> als_ganz(const Wert& w) {
    switch (typ(w)) {
    case Typ::ganz: return std::get<qint64>(w);
    case Typ::zahl: {
        const double d = std::get<double>(w);
        // 2^63 itself does not fit; everything below it with no fraction does.
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    case Typ::text: {
        const auto g = basis::ganzzahl_lesen(std::get<QString>(w));
        if (!g) return std::nullopt;
        return static_cast<qint64>(*g);
    }
    default: return std::nullopt;
    }
}

std::optional<double> als_zahl(const Wert& w) {
    switch (typ(w)) {
    case Typ::ganz: return static_cast<double>(std::get<qint64>(w));
    case Typ::zahl: return std::get<double>(w);
    case Typ::text: return basis::float_lesen(std::get<QString>(w));
    default: return std::nullopt;
    }
}

QByteArray als_blob(const Wert& w) {
    if (ist_blob(w)) return std::get<QByteArray>(w);
    if (ist_text(w)) return std::get<QString>(w).toUtf8();
    return QByteArray();
}

bool ist_gesetzt(const Wert& w) {
    switch (typ(w)) {
    case Typ::null: return false;
    case Typ::ganz: return std::get<qint64>(w) != 0;
    case Typ::zahl: return std::get<double>(w) != 0.0;
    case Typ::text: return !std::get<QString>(w).isEmpty();
    case Typ::blob: return !std::get<QByteArray>(w).isEmpty();
    }
    return false;
}

QString beschreibung(const Wert& w) {
    switch (typ(w)) {
    case Typ::null: return QStringLiteral("NULL");
    case Typ::ganz: return QString::number(std::get<qint64>(w));
    case Typ::zahl: return basis::float_text(std::get<double>(w));
    case Typ::text: {
        QString t = std::get<QString>(w);
        t.replace(u'\'', QStringLiteral("''"));
        return u'\'' + t + u'\'';
    }
    case Typ::blob: return QStringLiteral("x'") + QString::fromLatin1(std::get<QByteArray>(w).toHex()) + u'\'';
    }
    return QString();
}

// ---------------------------------------------------------------------------------------
// Rows

namespace {

constexpr char16_t klein(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// Column names compared as SQLite compares identifiers: only ASCII letters fold. `name`
// holds UTF-16 units or Latin-1 bytes, which are their own code points.
template <typename Zeichen>
bool gleich_ascii(QStringView spalte, const Zeichen* name, qsizetype n) {
    if (spalte.size() != n) return false;
    for (qsizetype i = 0; i < n; ++i)
        if (klein(spalte[i].unicode()) != klein(char16_t(name[i]))) return false;
    return true;
}

// The first of `spalten` (at most `n`) that equals `name`; -1 when none does. The name's
// form is looked at once, not once per column.
int finden_ascii(const QStringList& spalten, int n, QAnyStringView name) {
    const auto suchen = [&](const auto* zeichen, qsizetype laenge) {
        for (int i = 0; i < n; ++i)
            if (gleich_ascii(QStringView(spalten[i]), zeichen, laenge)) return i;
        return -1;
    };
    return name.visit([&](auto v) -> int {
        using N = decltype(v);
        if constexpr (std::is_same_v<N, QStringView>) {
            return suchen(v.utf16(), v.size());
        } else {
            const auto* d = reinterpret_cast<const unsigned char*>(v.data());
            if constexpr (!std::is_same_v<N, QLatin1String>) {
                for (qsizetype i = 0; i < v.size(); ++i)
                    if (d[i] >= 0x80) {
                        const QString text = QString::fromUtf8(v.data(), v.size());
                        return suchen(text.utf16(), text.size());
                    }
            }
            return suchen(d, v.size());
        }
    });
}

const QStringList& leere_spalten() {
    static const QStringList leer;
    return leer;
}

const std::vector<Wert>& leere_werte() {
    static const std::vector<Wert> leer;
    return leer;
}

}  // namespace

Zeile::Zeile(std::shared_ptr<const QStringList> spalten, std::vector<Wert> werte)
    : spalten_(std::move(spalten)),
      werte_(werte.empty() ? nullptr : std::make_shared<const std::vector<Wert>>(std::move(werte))) {}

Zeile::Zeile(std::shared_ptr<const QStringList> spalten, std::shared_ptr<const std::vector<Wert>> werte)
    : spalten_(std::move(spalten)), werte_((werte && !werte->empty()) ? std::move(werte) : nullptr) {}

const QStringList& Zeile::spalten() const { return spalten_ ? *spalten_ : leere_spalten(); }

const std::vector<Wert>& Zeile::werte() const { return werte_ ? *werte_ : leere_werte(); }

const Wert& Zeile::wert(int stelle) const {
    if (stelle < 0 || stelle >= groesse())
        throw basis::Laufzeitfehler(basis::intern("Die Zeile hat keine Spalte an Stelle %1 (sie hat %2 Spalten).")
                                        .arg(stelle)
                                        .arg(groesse()));
    return (*werte_)[static_cast<size_t>(stelle)];
}

int Zeile::stelle_von(QAnyStringView name) const {
    const QStringList& s = spalten();
    return finden_ascii(s, std::min<int>(static_cast<int>(s.size()), groesse()), name);
}

const Wert& Zeile::wert(QAnyStringView name) const {
    const int i = stelle_von(name);
    if (i < 0)
        throw basis::Laufzeitfehler(basis::intern("Die Zeile hat keine Spalte „%1“.").arg(name.toString()));
    return (*werte_)[static_cast<size_t>(i)];
}

// ---------------------------------------------------------------------------------------
// SqlFehler

bool SqlFehler::ist_constraint() const noexcept { return grundcode() == SQLITE_CONSTRAINT; }
bool SqlFehler::ist_busy() const noexcept { return grundcode() == SQLITE_BUSY || grundcode() == SQLITE_LOCKED; }

// ---------------------------------------------------------------------------------------
// Connection

namespace {

// 128 prepared statements are kept; the price run uses far fewer distinct texts.
constexpr size_t CACHE_GROESSE = 128;
// Row events remembered for aenderungen_seit: more rows than this are read whole again
// faster than one by one anyway.
constexpr size_t PROTOKOLL_GROESSE = 4096;

struct TextHash {
    using is_transparent = void;
    size_t operator()(QStringView s) const noexcept { return qHash(s); }
};

struct NamenHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

struct Eintrag {
    QString sql;
    sqlite3_stmt* stmt = nullptr;
    bool dml = false;
    bool belegt = false;  // running right now (a SQL function may run statements itself)
    // The column names of its last rows, shared by the rows of later calls while SQLite
    // names the same columns (a schema change may give "SELECT *" others).
    std::shared_ptr<const QStringList> spalten;
    std::vector<std::string> spalten_utf8;
};

bool ist_blank(unsigned c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Length of the leading blanks and comments ("-- ..." to the line end, "/* ... */"), the
// part SQLite skips before the first keyword. An unclosed block comment runs to the end.
template <typename C>
size_t vorspann(const C* s, size_t n) {
    size_t i = 0;
    while (i < n) {
        const unsigned c = static_cast<unsigned>(s[i]);
        if (ist_blank(c)) {
            ++i;
        } else if (c == '-' && i + 1 < n && s[i + 1] == C('-')) {
            i += 2;
            while (i < n && s[i] != C('\n')) ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == C('*')) {
            i += 2;
            while (i < n && !(s[i] == C('*') && i + 1 < n && s[i + 1] == C('/'))) ++i;
            i = (i < n) ? i + 2 : n;
        } else {
            break;
        }
    }
    return i;
}

// The statements that open an implicit transaction, decided by the first keyword alone.
bool ist_dml(QStringView sql) {
    const size_t start = vorspann(sql.utf16(), static_cast<size_t>(sql.size()));
    size_t ende = start;
    while (ende < static_cast<size_t>(sql.size())) {
        const char16_t c = sql[static_cast<qsizetype>(ende)].unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) break;
        ++ende;
    }
    const QStringView wort = sql.mid(static_cast<qsizetype>(start), static_cast<qsizetype>(ende - start));
    for (const char16_t* k : {u"insert", u"update", u"delete", u"replace"})
        if (wort.compare(QStringView(k), Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

int systemnummer(sqlite3* db) {
    const int code = sqlite3_errcode(db) & 0xff;
    if (code != SQLITE_IOERR && code != SQLITE_FULL && code != SQLITE_CANTOPEN) return 0;
    int nummer = sqlite3_system_errno(db);
    // The number SQLite keeps with the file: the one of the write that failed, where later
    // calls of the clean-up changed the process's own.
    if (nummer == 0) sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &nummer);
    return nummer;
}

std::optional<basis::Laufzeitfehler> schreibfehler_der_datei(const SqlFehler& fehler, const QString& pfad,
                                                             const QString& anzeige) {
    if (fehler.grundcode() != SQLITE_IOERR && fehler.grundcode() != SQLITE_FULL) return std::nullopt;
    // A failed read is no failed write, whatever the system said of it.
    if (fehler.code() == SQLITE_IOERR_READ || fehler.code() == SQLITE_IOERR_SHORT_READ) return std::nullopt;
    const qint64 groesse = std::max(QFileInfo(pfad).size(), QFileInfo(pfad + QStringLiteral("-wal")).size());
    int nummer = basis::schreibnummer(fehler.systemnummer(), groesse);
    // SQLITE_FULL is a full disk, also where SQLite kept no error number (a write that
    // stopped short) and the file is below the size limit.
    if (nummer == 0 && fehler.grundcode() == SQLITE_FULL) nummer = ENOSPC;
    return basis::schreibfehler(anzeige.isEmpty() ? pfad : anzeige, nummer, fehler.roh());
}

namespace {
// The workers AmStueck, of the process and of this thread.
std::atomic<int> stueckarbeiten{0};
thread_local int eigene_stueckarbeiten = 0;
bool neben_stueckarbeit() { return stueckarbeiten.load() > eigene_stueckarbeiten; }
}  // namespace

bool import_schreibt() { return stueckarbeiten.load() > 0; }

SqlFehler sql_fehler(sqlite3* db, const char* meldung) {
    const int code = sqlite3_extended_errcode(db);
    const QString roh = QString::fromUtf8(meldung ? meldung : sqlite3_errmsg(db));
    // SQLite's words ("database is locked", "disk I/O error") tell the user neither what nor why.
    if ((code & 0xff) == SQLITE_BUSY)
        return SqlFehler(neben_stueckarbeit()
                             ? sprache::t("Ein Import schreibt gerade in die Datenbank; die Änderung wurde nicht gespeichert. Bitte nach dem Import noch einmal.")
                             : sprache::t("Die Datenbank wird von einem anderen Programm gesperrt."),
                         code, 0, roh);
    SqlFehler fehler(roh, code, systemnummer(db));
    const char* datei = sqlite3_db_filename(db, "main");
    if (datei && *datei)
        if (const auto schreibfehler = schreibfehler_der_datei(fehler, QString::fromUtf8(datei)))
            return SqlFehler(schreibfehler->meldung(), code, fehler.systemnummer(), roh);
    return fehler;
}

namespace {

[[noreturn]] void werfen(sqlite3* db) { throw sql_fehler(db); }

// A statement without parameters or rows (BEGIN, COMMIT, SAVEPOINT ...). Returns the
// result code; on failure `fehler` gets SQLite's message.
int direkt(sqlite3* db, const QString& sql, SqlFehler* fehler = nullptr) {
    char* meldung = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &meldung);
    if (rc != SQLITE_OK && fehler) *fehler = sql_fehler(db, meldung ? meldung : sqlite3_errstr(rc));
    sqlite3_free(meldung);
    return rc;
}

void direkt_oder_werfen(sqlite3* db, const QString& sql) {
    SqlFehler f(QString(), 0);
    if (direkt(db, sql, &f) != SQLITE_OK) throw f;
}

Wert lesen(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return static_cast<qint64>(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return QString::fromUtf8(p, sqlite3_value_bytes(v));
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
        const int n = sqlite3_value_bytes(v);
        return n > 0 ? QByteArray(p, n) : QByteArray();
    }
    default: return std::monostate{};
    }
}

// An empty text or blob still needs a non-null pointer: SQLite binds a null pointer as NULL.
const char* nie_null(const QByteArray& b) { return b.isEmpty() ? "" : b.constData(); }

int binden(sqlite3_stmt* st, int i, const Wert& w) {
    switch (typ(w)) {
    case Typ::null: return sqlite3_bind_null(st, i);
    case Typ::ganz: return sqlite3_bind_int64(st, i, std::get<qint64>(w));
    case Typ::zahl: return sqlite3_bind_double(st, i, std::get<double>(w));
    case Typ::text: {
        const QByteArray b = std::get<QString>(w).toUtf8();
        return sqlite3_bind_text64(st, i, nie_null(b), static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    case Typ::blob: {
        const QByteArray& b = std::get<QByteArray>(w);
        return sqlite3_bind_blob64(st, i, nie_null(b), static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT);
    }
    }
    return SQLITE_MISUSE;
}

void ergebnis_setzen(sqlite3_context* ctx, const Wert& w) {
    switch (typ(w)) {
    case Typ::null: sqlite3_result_null(ctx); break;
    case Typ::ganz: sqlite3_result_int64(ctx, std::get<qint64>(w)); break;
    case Typ::zahl: sqlite3_result_double(ctx, std::get<double>(w)); break;
    case Typ::text: {
        const QByteArray b = std::get<QString>(w).toUtf8();
        sqlite3_result_text64(ctx, nie_null(b), static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    case Typ::blob: {
        const QByteArray& b = std::get<QByteArray>(w);
        sqlite3_result_blob64(ctx, nie_null(b), static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

using SqlFunktion = std::function<Wert(const std::vector<Wert>&)>;

void funktion_rufen(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* f = static_cast<SqlFunktion*>(sqlite3_user_data(ctx));
    // Nothing may unwind through SQLite's C frames: every error becomes an SQL error.
    try {
        std::vector<Wert> argumente;
        argumente.reserve(static_cast<size_t>(argc));
        for (int i = 0; i < argc; ++i) argumente.push_back(lesen(argv[i]));
        ergebnis_setzen(ctx, (*f)(argumente));
    } catch (const std::exception& e) {
        const QByteArray m = basis::fehlertext(e).toUtf8();
        sqlite3_result_error(ctx, m.constData(), static_cast<int>(m.size()));
    } catch (...) {
        sqlite3_result_error(ctx, "Unbekannter Fehler in einer SQL-Funktion.", -1);
    }
}

void funktion_loeschen(void* p) { delete static_cast<SqlFunktion*>(p); }

}  // namespace

namespace detail {
struct Zustand {
    sqlite3* db = nullptr;
    int wartezeit_ms = 5000;  // the busy wait's own bound
    std::chrono::steady_clock::time_point wartet_seit;  // the start of the current busy wait
    std::function<void()> beim_warten;
    QString pfad;
    std::thread::id thread;
    std::list<Eintrag> cache;  // most recently used first
    std::unordered_map<QString, std::list<Eintrag>::iterator, TextHash, std::equal_to<>> index;
    int geaendert = -1;
    quint64 epoche = 0;  // counts ended transactions (commit and rollback hooks)
    // The data stand: rows changed per table (update hook), all of them, and changes the
    // hook does not place (rollbacks, table truncations, scripts, the raw handle).
    quint64 nummer = 0;  // the connection's own number
    std::unordered_map<std::string, quint64, NamenHash, std::equal_to<>> tabellen;
    quint64 zeilenereignisse = 0;
    // The latest row events, the last one numbered zeilenereignisse; at most PROTOKOLL_GROESSE.
    std::deque<Zeilenaenderung> protokoll;
    quint64 ungewiss = 0;
    int tiefe = 0;       // live Transaktion guards, for unique savepoint names
    int halt = 0;        // live Arbeitseinheit guards: commits wait for the outermost
    // Work waiting for the outermost unit's commit: (after the commit, after a rollback).
    std::vector<std::pair<std::function<void()>, std::function<void()>>> danach;
    // Whether the file keeps its texts in UTF-8; known once the file has pages (until then a
    // PRAGMA could still choose another encoding).
    std::optional<bool> utf8;
    // The transaction-control statements (BEGIN, COMMIT, SAVEPOINT sp_1, ...): few texts, run
    // around every write, so each is prepared once.
    std::unordered_map<QString, sqlite3_stmt*, TextHash, std::equal_to<>> steuerung;

    void cache_leeren() {
        for (Eintrag& e : cache) sqlite3_finalize(e.stmt);
        cache.clear();
        index.clear();
        for (auto& [text, st] : steuerung) sqlite3_finalize(st);
        steuerung.clear();
    }

    void schliessen() {
        if (!db) return;
        cache_leeren();
        // close_v2 rolls back an open transaction, as closing must.
        sqlite3_close_v2(db);
        db = nullptr;
    }

    // Drops the least recently used statements that are not running right now.
    void kuerzen() {
        auto it = cache.end();
        while (cache.size() > CACHE_GROESSE && it != cache.begin()) {
            --it;
            if (it->belegt) continue;
            sqlite3_finalize(it->stmt);
            index.erase(it->sql);
            it = cache.erase(it);
        }
    }
};
}  // namespace detail

namespace {

// Whether the texts of the connection's files are UTF-8 (attached files share the main one's
// encoding).
bool utf8(detail::Zustand& z) {
    if (z.utf8) return *z.utf8;
    const auto eins = [&](const char* sql) -> std::string {
        sqlite3_stmt* st = nullptr;
        std::string text;
        if (sqlite3_prepare_v2(z.db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            if (p) text = p;
        }
        sqlite3_finalize(st);
        return text;
    };
    const bool ist_utf8 = eins("PRAGMA encoding") == "UTF-8";
    const std::string seiten = eins("PRAGMA page_count");
    if (!seiten.empty() && seiten != "0") z.utf8 = ist_utf8;
    return ist_utf8;
}

using detail::Zustand;

// A transaction-control statement through its kept prepared form. Returns the result code;
// on failure `fehler` gets SQLite's message.
int steuern(Zustand& z, const QString& sql, SqlFehler* fehler = nullptr) {
    auto it = z.steuerung.find(sql);
    if (it == z.steuerung.end()) {
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v3(z.db, text.constData(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &st,
                               nullptr) != SQLITE_OK || !st) {
            const int rc = st ? SQLITE_OK : sqlite3_errcode(z.db);
            sqlite3_finalize(st);
            if (fehler) *fehler = sql_fehler(z.db);
            return rc == SQLITE_OK ? SQLITE_ERROR : rc;
        }
        it = z.steuerung.emplace(sql, st).first;
    }
    int rc = sqlite3_step(it->second);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
        rc = SQLITE_OK;
    } else if (fehler) {
        *fehler = sql_fehler(z.db);
    }
    sqlite3_reset(it->second);
    return rc;
}

void steuern_oder_werfen(Zustand& z, const QString& sql) {
    SqlFehler f(QString(), 0);
    if (steuern(z, sql, &f) != SQLITE_OK) throw f;
}

sqlite3_stmt* vorbereiten(Zustand& z, QStringView sql, bool dauerhaft) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* rest = nullptr;
    const int rc = sqlite3_prepare_v3(z.db, text.constData(), static_cast<int>(text.size()),
                                      dauerhaft ? SQLITE_PREPARE_PERSISTENT : 0, &st, &rest);
    if (rc != SQLITE_OK) werfen(z.db);
    const size_t uebrig = static_cast<size_t>(text.constData() + text.size() - rest);
    if (st && vorspann(rest, uebrig) < uebrig) {
        sqlite3_finalize(st);
        throw SqlFehler(basis::intern("Es kann nur eine SQL-Anweisung auf einmal ausgeführt werden."), SQLITE_MISUSE);
    }
    return st;
}

// A prepared statement for the time of one call: from the cache when possible, reset and
// unbound again at the end.
class Anweisung {
public:
    Anweisung(Zustand& z, QStringView sql) {
        if (auto it = z.index.find(sql); it != z.index.end()) {
            auto e = it->second;
            if (!e->belegt) {
                z.cache.splice(z.cache.begin(), z.cache, e);
                e->belegt = true;
                eintrag_ = &*e;
                st = e->stmt;
                dml = e->dml;
                return;
            }
            // The same text is running further up the stack: use a private copy.
            st = vorbereiten(z, sql, false);
            dml = e->dml;
            return;
        }
        st = vorbereiten(z, sql, true);
        dml = ist_dml(sql);
        if (!st) return;  // only blanks and comments: nothing to run
        z.cache.push_front(Eintrag{QString(sql.toString()), st, dml, true});
        z.index.emplace(z.cache.front().sql, z.cache.begin());
        eintrag_ = &z.cache.front();
        z.kuerzen();
    }
    ~Anweisung() {
        if (!st) return;
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (eintrag_)
            eintrag_->belegt = false;
        else
            sqlite3_finalize(st);
    }
    Anweisung(const Anweisung&) = delete;
    Anweisung& operator=(const Anweisung&) = delete;

    sqlite3_stmt* st = nullptr;
    bool dml = false;

    // The names of the statement's result columns, built once per cached statement: a
    // single-row read of a wide table otherwise spends much of its time making them.
    std::shared_ptr<const QStringList> spaltennamen() {
        const int n = sqlite3_column_count(st);
        const auto name = [this](int i) {
            const char* c = sqlite3_column_name(st, i);
            return c ? c : "";
        };
        if (eintrag_ && eintrag_->spalten && eintrag_->spalten_utf8.size() == static_cast<size_t>(n)) {
            bool gleich = true;
            for (int i = 0; i < n && gleich; ++i) gleich = eintrag_->spalten_utf8[static_cast<size_t>(i)] == name(i);
            if (gleich) return eintrag_->spalten;
        }
        QStringList namen;
        namen.reserve(n);
        std::vector<std::string> utf8;
        utf8.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            utf8.emplace_back(name(i));
            namen << QString::fromUtf8(utf8.back().c_str());
        }
        auto geteilt = std::make_shared<const QStringList>(std::move(namen));
        if (eintrag_) {
            eintrag_->spalten = geteilt;
            eintrag_->spalten_utf8 = std::move(utf8);
        }
        return geteilt;
    }

private:
    Eintrag* eintrag_ = nullptr;
};

void positionell_binden(sqlite3* db, sqlite3_stmt* st, const std::vector<Wert>& parameter) {
    const int n = sqlite3_bind_parameter_count(st);
    if (static_cast<size_t>(n) != parameter.size())
        throw SqlFehler(basis::intern("Falsche Anzahl von Parametern: die Anweisung braucht %1, übergeben wurden %2.")
                            .arg(n)
                            .arg(parameter.size()),
                        SQLITE_RANGE);
    for (int i = 0; i < n; ++i)
        if (binden(st, i + 1, parameter[static_cast<size_t>(i)]) != SQLITE_OK) werfen(db);
}

void benannt_binden(sqlite3* db, sqlite3_stmt* st, const Benannt& parameter) {
    const int n = sqlite3_bind_parameter_count(st);
    for (int i = 1; i <= n; ++i) {
        const char* name = sqlite3_bind_parameter_name(st, i);
        if (!name || name[0] == '?')
            throw SqlFehler(basis::intern("Die Anweisung hat Parameter ohne Namen; sie braucht Werte nach Position."),
                            SQLITE_RANGE);
        const QString schluessel = QString::fromUtf8(name + 1);
        const Wert* w = parameter.finden(schluessel);
        if (!w) throw SqlFehler(basis::intern("Für den Parameter „%1“ fehlt ein Wert.").arg(schluessel), SQLITE_RANGE);
        if (binden(st, i, *w) != SQLITE_OK) werfen(db);
    }
}

// The implicit transaction of a data-changing statement: deferred, which waits for the write
// lock all the same, since the statement's write is its first access. True when begun here.
bool vielleicht_beginnen(Zustand& z, const Anweisung& a) {
    if (!a.dml || !sqlite3_get_autocommit(z.db)) return false;
    steuern_oder_werfen(z, QStringLiteral("BEGIN"));
    return true;
}

// A statement that opened the transaction and found the file locked has written nothing: the
// transaction ends with it, so that its read of the file is not kept (a later write in it could
// not wait for the lock) and no reader's snapshot is held open.
template <typename F>
void als_erste_schreiben(Zustand& z, bool begonnen, F&& f) {
    try {
        f();
    } catch (const SqlFehler& e) {
        if (begonnen && e.grundcode() == SQLITE_BUSY && !sqlite3_get_autocommit(z.db)) steuern(z, QStringLiteral("ROLLBACK"));
        throw;
    }
}

// The write lock at once, for a unit that will write: a transaction that has read cannot wait
// for another connection's lock (SQLite answers SQLITE_BUSY without its busy handler).
void schreibend_beginnen(Zustand& z) { steuern_oder_werfen(z, QStringLiteral("BEGIN IMMEDIATE")); }

// Reads the columns of the current row. Texts repeat a great deal over a result (groups,
// states, categories, the same name on every field row): a text equal to one the same column
// held before is not decoded again but shared (Qt's implicit sharing), which saves decoding,
// allocating and freeing. Each column remembers the text of the row before and, up to a
// bound, every distinct text it has met; a column whose texts hardly repeat (addresses)
// stops looking them up.
class Zeilenleser {
public:
    // Without `merken` every text is converted on its own.
    Zeilenleser(int spalten, bool merken) : spalten_(static_cast<size_t>(spalten)), merken_(merken) {}

    std::vector<Wert> lesen(sqlite3_stmt* st) {
        std::vector<Wert> werte;
        werte.reserve(spalten_.size());
        for (size_t i = 0; i < spalten_.size(); ++i) {
            // One value handle per column instead of three column calls. Its accessors are
            // safe here: the connection is used by its own thread only.
            sqlite3_value* v = sqlite3_column_value(st, static_cast<int>(i));
            switch (sqlite3_value_type(v)) {
            case SQLITE_INTEGER: werte.emplace_back(std::in_place_type<qint64>, sqlite3_value_int64(v)); break;
            case SQLITE_FLOAT: werte.emplace_back(std::in_place_type<double>, sqlite3_value_double(v)); break;
            case SQLITE_TEXT: {
                const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
                const auto n = static_cast<size_t>(sqlite3_value_bytes(v));
                if (merken_)
                    werte.emplace_back(std::in_place_type<QString>, spalten_[i].text(std::string_view(p, n)));
                else
                    werte.emplace_back(std::in_place_type<QString>, QString::fromUtf8(p, static_cast<qsizetype>(n)));
                break;
            }
            case SQLITE_BLOB: {
                const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
                const int n = sqlite3_value_bytes(v);
                werte.emplace_back(std::in_place_type<QByteArray>, n > 0 ? QByteArray(p, n) : QByteArray());
                break;
            }
            default: werte.emplace_back(); break;  // NULL
            }
        }
        return werte;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    // Distinct texts remembered per column: enough for categories, states, names and the
    // like, while a column of unique texts costs a bounded amount of memory.
    static constexpr size_t MERKGRENZE = 1024;
    // Longer texts (addresses, picture links, notes) seldom come again: they are neither
    // looked up nor remembered, which spares hashing them.
    static constexpr size_t LAENGSTER_MERKTEXT = 64;

    struct Spalte {
        std::string vorige_bytes;
        QString vorige;
        bool hat_vorige = false;
        bool suchen = true;  // still worth looking texts up
        size_t treffer = 0;
        size_t fehlgriffe = 0;
        std::unordered_map<std::string, QString, Hash, std::equal_to<>> bekannt;

        const QString& text(std::string_view bytes) {
            if (hat_vorige && vorige_bytes == bytes) return vorige;
            const QString* gefunden = nullptr;
            const bool merkbar = suchen && bytes.size() <= LAENGSTER_MERKTEXT;
            if (merkbar) {
                if (const auto it = bekannt.find(bytes); it != bekannt.end()) gefunden = &it->second;
                if (gefunden) {
                    ++treffer;
                } else if (++fehlgriffe > MERKGRENZE && treffer * 8 < fehlgriffe) {
                    // Texts of this column hardly ever come again.
                    suchen = false;
                    bekannt = {};
                }
            }
            vorige_bytes.assign(bytes);
            hat_vorige = true;
            if (gefunden) {
                vorige = *gefunden;
            } else {
                vorige = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
                if (merkbar && suchen && bekannt.size() < MERKGRENZE) bekannt.emplace(std::string(bytes), vorige);
            }
            return vorige;
        }
    };
    std::vector<Spalte> spalten_;
    bool merken_ = true;
};

// Rows share their value lists' bookkeeping in blocks of this many: one allocation for a
// block instead of one per row. A row kept alone keeps at most its block alive.
constexpr size_t ZEILEN_JE_BLOCK = 32;

// Runs a bound statement to its end. Rows are collected when `zeilen` is given; a query
// stops after `hoechstens` rows, a data-changing statement always runs to the end.
void laufen(Zustand& z, Anweisung& a, std::vector<Zeile>* zeilen, size_t hoechstens) {
    // Rows SQLite counts as changed but the update hook never saw (a table emptied at once
    // is not reported row by row) make the data stand uncertain.
    struct Abgleich {
        Zustand& z;
        const sqlite3_int64 gezaehlt = sqlite3_total_changes64(z.db);
        const quint64 gemeldet = z.zeilenereignisse;
        ~Abgleich() {
            if (static_cast<quint64>(sqlite3_total_changes64(z.db) - gezaehlt) > z.zeilenereignisse - gemeldet)
                ++z.ungewiss;
        }
    } abgleich{z};
    std::shared_ptr<const QStringList> spalten;
    std::optional<Zeilenleser> leser;
    std::shared_ptr<std::vector<std::vector<Wert>>> block;
    for (;;) {
        const int rc = sqlite3_step(a.st);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) werfen(z.db);
        if (!zeilen || zeilen->size() >= hoechstens) {
            if (a.dml) continue;
            break;
        }
        if (!spalten) {
            // Only now: a step after a schema change prepares the statement anew, and
            // "SELECT *" may then have other columns than before.
            spalten = a.spaltennamen();
            // A read of one row has no repeats to share.
            leser.emplace(static_cast<int>(spalten->size()), hoechstens > 1);
        }
        if (!block || block->size() == ZEILEN_JE_BLOCK) {
            block = std::make_shared<std::vector<std::vector<Wert>>>();
            // Reserved in full: the rows point into the block, which therefore never moves.
            block->reserve(ZEILEN_JE_BLOCK);
        }
        block->push_back(leser->lesen(a.st));
        zeilen->push_back(Zeile(spalten, std::shared_ptr<const std::vector<Wert>>(block, &block->back())));
    }
    sqlite3_reset(a.st);
}

template <typename P>
std::vector<Zeile> einmal(Zustand& z, QStringView sql, const P& parameter, size_t hoechstens, bool sammeln) {
    std::vector<Zeile> zeilen;
    Anweisung a(z, sql);
    z.geaendert = -1;
    if (!a.st) return zeilen;
    const bool begonnen = vielleicht_beginnen(z, a);
    if constexpr (std::is_same_v<P, Benannt>)
        benannt_binden(z.db, a.st, parameter);
    else
        positionell_binden(z.db, a.st, parameter);
    als_erste_schreiben(z, begonnen, [&] { laufen(z, a, sammeln ? &zeilen : nullptr, hoechstens); });
    if (a.dml) z.geaendert = sqlite3_changes(z.db);
    return zeilen;
}

template <typename P>
void viele(Zustand& z, QStringView sql, const std::vector<P>& saetze) {
    Anweisung a(z, sql);
    z.geaendert = -1;
    if (!a.st) return;
    if (!a.dml)
        throw SqlFehler(basis::intern("Mehrfach ausführen lässt sich nur INSERT, UPDATE, DELETE oder REPLACE."),
                        SQLITE_MISUSE);
    bool begonnen = vielleicht_beginnen(z, a);
    int summe = 0;
    for (const P& satz : saetze) {
        sqlite3_clear_bindings(a.st);
        if constexpr (std::is_same_v<P, Benannt>)
            benannt_binden(z.db, a.st, satz);
        else
            positionell_binden(z.db, a.st, satz);
        als_erste_schreiben(z, begonnen, [&] { laufen(z, a, nullptr, 0); });
        begonnen = false;
        summe += sqlite3_changes(z.db);
    }
    z.geaendert = summe;
}

int beim_commit(void* p) {
    ++static_cast<Zustand*>(p)->epoche;
    return 0;  // 0: let the commit go ahead
}

void beim_rollback(void* p) {
    auto* z = static_cast<Zustand*>(p);
    ++z->epoche;
    ++z->ungewiss;  // the undone rows are not reported
}

void beim_aendern(void* p, int art, const char*, const char* tabelle, sqlite3_int64 zeile) {
    auto* z = static_cast<Zustand*>(p);
    ++z->zeilenereignisse;
    const std::string_view name(tabelle);
    if (z->protokoll.size() >= PROTOKOLL_GROESSE) z->protokoll.pop_front();
    z->protokoll.push_back({art == SQLITE_INSERT   ? Zeilenaenderung::Art::eingefuegt
                            : art == SQLITE_DELETE ? Zeilenaenderung::Art::geloescht
                                                   : Zeilenaenderung::Art::geaendert,
                            std::string(name), zeile});
    if (const auto it = z->tabellen.find(name); it != z->tabellen.end())
        ++it->second;
    else
        z->tabellen.emplace(std::string(name), 1);
}

}  // namespace

namespace {

std::atomic<int> nebenarbeiten{0};
// Those of this thread: a worker's own connection waits only its wait time, so that a lock
// another connection keeps cannot hold the worker, and with it its starter, for good.
thread_local int eigene_nebenarbeiten = 0;
// When a connection outside the workers last waited for a lock (steady clock, nanoseconds).
std::atomic<qint64> zuletzt_gewartet{std::numeric_limits<qint64>::min() / 2};

qint64 jetzt_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// SQLite's busy handler: retries while the file is locked, within the connection's wait time.
// A worker of this process (Nebenarbeit) gives way between its parts to a wait it sees here,
// so a write beside it is waited for by moments, never for the worker's whole work.
std::atomic<detail::Warteuhr> warteuhr{nullptr};

int gesperrt_warten(void* zustand, int versuch) {
    auto* z = static_cast<Zustand*>(zustand);
    if (z->wartezeit_ms <= 0) return 0;
    const detail::Warteuhr uhr = warteuhr.load();
    const auto jetzt = uhr ? uhr() : std::chrono::steady_clock::now();
    if (versuch == 0) z->wartet_seit = jetzt;
    const int bis_ms = neben_stueckarbeit() ? std::min(z->wartezeit_ms, Nebenarbeit::STUECK_WARTEN_MS) : z->wartezeit_ms;
    if (jetzt - z->wartet_seit >= std::chrono::milliseconds(bis_ms)) return 0;
    if (eigene_nebenarbeiten == 0) zuletzt_gewartet.store(jetzt_ns());
    if (z->beim_warten) z->beim_warten();
    // Short steps first, as SQLite's own wait takes them: most locks last a commit. Beside a
    // worker of this process, which gives way within moments and waits for this wait to end,
    // every step is short.
    static constexpr int SCHRITTE_MS[] = {1, 2, 5, 10, 15, 20, 25};
    const int n = int(std::size(SCHRITTE_MS));
    const bool neben = eigene_nebenarbeiten == 0 && nebenarbeiten.load() > 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(neben ? 1 : SCHRITTE_MS[std::min(versuch, n - 1)]));
    return 1;
}

}  // namespace

// A wait's rounds come at most 25 ms apart: a mark younger than this is a wait going on.
bool detail::schreiber_wartet_um(qint64 jetzt) { return jetzt - zuletzt_gewartet.load() < 60'000'000; }
bool detail::schreiber_wartet() { return schreiber_wartet_um(jetzt_ns()); }

// Beside a worker the rounds come a millisecond apart.
bool detail::schreiber_wartet_noch_um(qint64 jetzt) { return jetzt - zuletzt_gewartet.load() < 5'000'000; }

qint64 detail::wartemarke() { return zuletzt_gewartet.load(); }
void detail::warteuhr_setzen(Warteuhr uhr) { warteuhr.store(uhr); }


Verbindung::Verbindung(const QString& pfad, const Optionen& optionen)
    : Verbindung(pfad,
                 // A plain relative path that happens to start with "file:" must not be
                 // read as a URI by a library built with URIs on by default.
                 (!optionen.uri && pfad.startsWith(QLatin1String("file:"))) ? QStringLiteral("./") + pfad : pfad,
                 optionen) {}

Verbindung::Verbindung(const QString& anzeige, const QString& ziel, const Optionen& optionen)
    : z_(std::make_unique<Zustand>()) {
    static std::atomic<quint64> geoeffnet{0};
    z_->pfad = anzeige;
    z_->thread = std::this_thread::get_id();
    z_->nummer = ++geoeffnet;
    int flags = optionen.nur_lesen ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // The wrapper refuses every use from another thread, so SQLite's own per-call locking
    // of the connection would only cost time (it is taken for every column read).
    flags |= SQLITE_OPEN_NOMUTEX;
    if (optionen.uri) flags |= SQLITE_OPEN_URI;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(ziel.toUtf8().constData(), &db, flags, nullptr);
    auto fehlschlag = [&](const QString& grund) {
        sqlite3_close_v2(db);
        return basis::Laufzeitfehler(oeffnungsmeldung(anzeige, grund));
    };
    if (rc != SQLITE_OK)
        throw fehlschlag(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    sqlite3_extended_result_codes(db, 1);
    z_->wartezeit_ms = optionen.wartezeit_ms;
    sqlite3_busy_handler(db, gesperrt_warten, z_.get());
    SqlFehler f(QString(), 0);
    if (direkt(db, QStringLiteral("PRAGMA foreign_keys=ON"), &f) != SQLITE_OK) throw fehlschlag(f.meldung());
    sqlite3_commit_hook(db, beim_commit, z_.get());
    sqlite3_rollback_hook(db, beim_rollback, z_.get());
    sqlite3_update_hook(db, beim_aendern, z_.get());
    z_->db = db;
}

QString oeffnungsmeldung(const QString& datei, const QString& grund) {
    return sprache::t("Die Datenbank „{datei}“ konnte nicht geöffnet werden: {grund}", {{u"datei", datei}, {u"grund", grund}});
}

QString datei_uri(const QString& pfad) {
    return QUrl::fromLocalFile(QFileInfo(pfad).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

Verbindung Verbindung::nur_lesen(const QString& datei, int wartezeit_ms) {
    const QString uri = datei_uri(datei) + QStringLiteral("?mode=ro");
    Optionen o;
    o.nur_lesen = true;
    o.uri = true;
    o.wartezeit_ms = wartezeit_ms;
    return Verbindung(datei, uri, o);
}

Verbindung::~Verbindung() {
    if (z_) z_->schliessen();
}

Verbindung::Verbindung(Verbindung&&) noexcept = default;

Verbindung& Verbindung::operator=(Verbindung&& andere) noexcept {
    if (this != &andere) {
        if (z_) z_->schliessen();
        z_ = std::move(andere.z_);
    }
    return *this;
}

detail::Zustand& Verbindung::zustand() const {
    if (!z_ || !z_->db) throw basis::Laufzeitfehler(basis::intern("Die Datenbankverbindung ist geschlossen."));
    if (std::this_thread::get_id() != z_->thread)
        throw basis::Laufzeitfehler(basis::intern(
            "Die Datenbankverbindung wurde in einem anderen Thread geöffnet und darf nur dort benutzt werden."));
    return *z_;
}

void Verbindung::schliessen() {
    if (!offen()) return;
    zustand().schliessen();
}

bool Verbindung::offen() const { return z_ && z_->db; }

void Verbindung::ausfuehren(QStringView sql, const std::vector<Wert>& parameter) {
    einmal(zustand(), sql, parameter, 0, false);
}

void Verbindung::ausfuehren(QStringView sql, const Benannt& parameter) { einmal(zustand(), sql, parameter, 0, false); }

std::vector<Zeile> Verbindung::abfrage(QStringView sql, const std::vector<Wert>& parameter) {
    return einmal(zustand(), sql, parameter, SIZE_MAX, true);
}

std::vector<Zeile> Verbindung::abfrage(QStringView sql, const Benannt& parameter) {
    return einmal(zustand(), sql, parameter, SIZE_MAX, true);
}

std::vector<Zeile> Verbindung::abfrage_je_id(const QString& sql, const std::vector<qint64>& ids) {
    constexpr std::size_t JE_ABFRAGE = 500;
    std::vector<Zeile> zeilen;
    for (std::size_t anfang = 0; anfang < ids.size(); anfang += JE_ABFRAGE) {
        const std::size_t ende = std::min(ids.size(), anfang + JE_ABFRAGE);
        const std::vector<Wert> parameter(ids.begin() + std::ptrdiff_t(anfang), ids.begin() + std::ptrdiff_t(ende));
        QString liste = QStringLiteral("?");
        for (std::size_t i = anfang + 1; i < ende; ++i) liste += QStringLiteral(", ?");
        for (Zeile& z : abfrage(sql.arg(liste), parameter)) zeilen.push_back(std::move(z));
    }
    return zeilen;
}

void Verbindung::abfrage_stroemen(QStringView sql, const std::vector<Wert>& parameter,
                                  const std::function<void(const Zeilenblick&)>& je_zeile) {
    Zustand& z = zustand();
    Anweisung a(z, sql);
    z.geaendert = -1;
    if (!a.st) return;
    if (a.dml)
        throw SqlFehler(basis::intern("Zeilenweise lesen lässt sich nur eine Abfrage."), SQLITE_MISUSE);
    positionell_binden(z.db, a.st, parameter);
    const bool texte_utf8 = utf8(z);
    std::optional<Zeilenblick> zeile;
    for (;;) {
        const int rc = sqlite3_step(a.st);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) werfen(z.db);
        // Counted at the first row: a step after a schema change prepares the statement anew.
        if (!zeile) zeile.emplace(Zeilenblick(a.st, sqlite3_data_count(a.st), texte_utf8));
        je_zeile(*zeile);
    }
}

int Zeilenblick::spalten() const { return n_; }

Typ Zeilenblick::typ(int stelle) const {
    if (stelle < 0 || stelle >= spalten()) return Typ::null;
    switch (sqlite3_column_type(st_, stelle)) {
    case SQLITE_INTEGER: return Typ::ganz;
    case SQLITE_FLOAT: return Typ::zahl;
    case SQLITE_TEXT: return Typ::text;
    case SQLITE_BLOB: return Typ::blob;
    default: return Typ::null;
    }
}

qint64 Zeilenblick::ganz(int stelle) const {
    return stelle < 0 || stelle >= spalten() ? 0 : sqlite3_column_int64(st_, stelle);
}

double Zeilenblick::zahl(int stelle) const {
    return stelle < 0 || stelle >= spalten() ? 0.0 : sqlite3_column_double(st_, stelle);
}

std::string_view Zeilenblick::text(int stelle) const {
    if (stelle < 0 || stelle >= spalten()) return {};
    // A stored text of a UTF-8 file is read as its bytes: asking for it as text would make
    // SQLite copy it to add a terminating zero, once per row and column.
    if (utf8_ && sqlite3_column_type(st_, stelle) == SQLITE_TEXT) {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(st_, stelle));
        if (!p) return {};
        return std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(st_, stelle)));
    }
    // The text first, then its length: asking for the length first could measure another form.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, stelle));
    if (!p) return {};
    return std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(st_, stelle)));
}

Wert Zeilenblick::wert(int stelle) const {
    if (stelle < 0 || stelle >= spalten()) return std::monostate{};
    return lesen(sqlite3_column_value(st_, stelle));
}

std::optional<Zeile> Verbindung::erste(QStringView sql, const std::vector<Wert>& parameter) {
    auto zeilen = einmal(zustand(), sql, parameter, 1, true);
    if (zeilen.empty()) return std::nullopt;
    return std::move(zeilen.front());
}

std::optional<Zeile> Verbindung::erste(QStringView sql, const Benannt& parameter) {
    auto zeilen = einmal(zustand(), sql, parameter, 1, true);
    if (zeilen.empty()) return std::nullopt;
    return std::move(zeilen.front());
}

Wert Verbindung::wert(QStringView sql, const std::vector<Wert>& parameter) {
    const auto z = erste(sql, parameter);
    return (z && z->groesse() > 0) ? z->wert(0) : Wert{};
}

Wert Verbindung::wert(QStringView sql, const Benannt& parameter) {
    const auto z = erste(sql, parameter);
    return (z && z->groesse() > 0) ? z->wert(0) : Wert{};
}

void Verbindung::ausfuehren_viele(QStringView sql, const std::vector<std::vector<Wert>>& saetze) {
    viele(zustand(), sql, saetze);
}

void Verbindung::ausfuehren_viele_benannt(QStringView sql, const std::vector<Benannt>& saetze) {
    viele(zustand(), sql, saetze);
}

void Verbindung::skript(QStringView sql) {
    Zustand& z = zustand();
    if (!sqlite3_get_autocommit(z.db)) steuern_oder_werfen(z, QStringLiteral("COMMIT"));
    z.geaendert = -1;
    // What a script changes is not followed statement by statement.
    ++z.ungewiss;
    direkt_oder_werfen(z.db, sql.toString());
}

qint64 Verbindung::letzte_id() const { return sqlite3_last_insert_rowid(zustand().db); }

int Verbindung::geaendert() const { return zustand().geaendert; }

bool Verbindung::in_transaktion() const { return !sqlite3_get_autocommit(zustand().db); }

void Verbindung::commit() {
    Zustand& z = zustand();
    if (z.halt > 0) return;
    if (!sqlite3_get_autocommit(z.db)) steuern_oder_werfen(z, QStringLiteral("COMMIT"));
}

bool Verbindung::commit_gehalten() const { return zustand().halt > 0; }

void Verbindung::nach_commit(std::function<void()> danach, std::function<void()> verworfen) {
    Zustand& z = zustand();
    if (z.halt == 0) {
        if (danach) danach();
        return;
    }
    z.danach.emplace_back(std::move(danach), std::move(verworfen));
}

void Verbindung::rollback() {
    Zustand& z = zustand();
    if (!sqlite3_get_autocommit(z.db)) steuern_oder_werfen(z, QStringLiteral("ROLLBACK"));
}

void Verbindung::funktion_registrieren(const QString& name, int argumente, std::function<Wert(const std::vector<Wert>&)> f,
                                       bool deterministisch) {
    Zustand& z = zustand();
    auto* halter = new SqlFunktion(std::move(f));
    // SQLite owns `halter` from here on and frees it through funktion_loeschen, also when
    // the registration fails.
    const int rc = sqlite3_create_function_v2(z.db, name.toUtf8().constData(), argumente,
                                              SQLITE_UTF8 | (deterministisch ? SQLITE_DETERMINISTIC : 0), halter,
                                              funktion_rufen, nullptr, nullptr, funktion_loeschen);
    if (rc != SQLITE_OK) werfen(z.db);
}

void Verbindung::wartezeit_setzen(int ms) { zustand().wartezeit_ms = ms; }
void Verbindung::beim_warten(std::function<void()> f) { zustand().beim_warten = std::move(f); }
int Verbindung::wartezeit() const { return zustand().wartezeit_ms; }

Nebenarbeit::Nebenarbeit() {
    ++eigene_nebenarbeiten;
    ++nebenarbeiten;
}
Nebenarbeit::Nebenarbeit(AmStueck) : Nebenarbeit() {
    am_stueck_ = true;
    ++eigene_stueckarbeiten;
    ++stueckarbeiten;
}
Nebenarbeit::~Nebenarbeit() {
    if (am_stueck_) {
        --stueckarbeiten;
        --eigene_stueckarbeiten;
    }
    --nebenarbeiten;
    --eigene_nebenarbeiten;
}

void Verbindung::abbruch_bei(const std::atomic<bool>* abbruch) {
    Zustand& z = zustand();
    if (!abbruch) {
        sqlite3_progress_handler(z.db, 0, nullptr, nullptr);
        return;
    }
    sqlite3_progress_handler(
        z.db, 4096,
        [](void* flagge) { return static_cast<const std::atomic<bool>*>(flagge)->load(std::memory_order_relaxed) ? 1 : 0; },
        const_cast<std::atomic<bool>*>(abbruch));
}

sqlite3* Verbindung::roh() const {
    Zustand& z = zustand();
    ++z.ungewiss;
    return z.db;
}

Datenstand Verbindung::datenstand(std::initializer_list<std::string_view> tabellen) {
    Zustand& z = zustand();
    Datenstand stand;
    stand.verbindung = z.nummer;
    stand.ungewiss = z.ungewiss;
    for (const std::string_view name : tabellen)
        if (const auto it = z.tabellen.find(name); it != z.tabellen.end()) stand.zeilen += it->second;
    Anweisung a(z, u"SELECT * FROM pragma_data_version(), pragma_schema_version()");
    if (sqlite3_step(a.st) != SQLITE_ROW) werfen(z.db);
    stand.fremd = sqlite3_column_int64(a.st, 0);
    stand.schema = sqlite3_column_int64(a.st, 1);
    stand.protokoll = z.zeilenereignisse;
    return stand;
}

std::optional<std::vector<Zeilenaenderung>> Verbindung::aenderungen_seit(const Datenstand& stand,
                                                                         std::initializer_list<std::string_view> tabellen) {
    Zustand& z = zustand();
    const Datenstand jetzt = datenstand(tabellen);
    if (stand.verbindung != jetzt.verbindung || stand.ungewiss != jetzt.ungewiss || stand.fremd != jetzt.fremd ||
        stand.schema != jetzt.schema || stand.protokoll > jetzt.protokoll)
        return std::nullopt;
    const quint64 neue = jetzt.protokoll - stand.protokoll;
    if (neue > z.protokoll.size()) return std::nullopt;
    std::vector<Zeilenaenderung> aenderungen;
    quint64 gezaehlt = 0;
    for (auto it = z.protokoll.end() - static_cast<std::ptrdiff_t>(neue); it != z.protokoll.end(); ++it) {
        if (std::find(tabellen.begin(), tabellen.end(), std::string_view(it->tabelle)) == tabellen.end()) continue;
        aenderungen.push_back(*it);
        ++gezaehlt;
    }
    // Every row the stand counts must be in the list.
    if (gezaehlt != jetzt.zeilen - stand.zeilen) return std::nullopt;
    return aenderungen;
}

QString Verbindung::pfad() const { return zustand().pfad; }

// ---------------------------------------------------------------------------------------
// Transaktion

Transaktion::Transaktion(Verbindung& verbindung) : v_(verbindung) {
    detail::Zustand& z = v_.zustand();
    begonnen_ = sqlite3_get_autocommit(z.db) != 0;
    if (begonnen_) schreibend_beginnen(z);
    name_ = QStringLiteral("sp_%1").arg(z.tiefe + 1);
    SqlFehler f(QString(), 0);
    if (steuern(z, QStringLiteral("SAVEPOINT ") + name_, &f) != SQLITE_OK) {
        if (begonnen_) steuern(z, QStringLiteral("ROLLBACK"));
        throw f;
    }
    ++z.tiefe;
    epoche_ = z.epoche;
}

void Transaktion::fertig() {
    if (!offen_) return;
    detail::Zustand& z = v_.zustand();
    SqlFehler f(QString(), 0);
    // The savepoint is gone when the transaction ended inside the guard; then there is
    // nothing left to release.
    if (steuern(z, QStringLiteral("RELEASE ") + name_, &f) != SQLITE_OK && z.epoche == epoche_) throw f;
    offen_ = false;
    --z.tiefe;
}

Transaktion::~Transaktion() {
    if (!offen_) return;
    offen_ = false;
    detail::Zustand* z = v_.z_.get();
    if (!z || !z->db || std::this_thread::get_id() != z->thread) return;
    --z->tiefe;
    // A destructor must not throw; each statement fails harmlessly when the transaction
    // has already ended.
    if (begonnen_) {
        // Everything since our BEGIN belongs to this guard, also a transaction that a write
        // opened again after a commit inside it. Ending it whole releases the write lock;
        // rolling back to the savepoint alone would keep the lock until some unrelated commit.
        if (!sqlite3_get_autocommit(z->db)) steuern(*z, QStringLiteral("ROLLBACK"));
        return;
    }
    // The rows undone here are reported to no hook.
    ++z->ungewiss;
    steuern(*z, QStringLiteral("ROLLBACK TO ") + name_);
    steuern(*z, QStringLiteral("RELEASE ") + name_);
}

Arbeitseinheit::Arbeitseinheit(Verbindung& verbindung) : v_(verbindung) {
    detail::Zustand& z = v_.zustand();
    aussen_ = z.halt == 0;
    if (sqlite3_get_autocommit(z.db)) {
        schreibend_beginnen(z);
    } else {
        // Writes made before the unit belong to their owner: the unit can undo only its own.
        sicherung_ = QStringLiteral("ae_%1").arg(z.tiefe + 1);
        steuern_oder_werfen(z, QStringLiteral("SAVEPOINT ") + sicherung_);
        ++z.tiefe;
    }
    danach_ab_ = z.danach.size();
    ++z.halt;
}

namespace {

void arbeiten(const std::function<void()>& f) {
    if (!f) return;
    // One failing follow-up must not keep the others from running; it is reported.
    basis::geschuetzt("nach_commit", f);
}

}  // namespace

void Arbeitseinheit::abschliessen() {
    if (!offen_) return;
    offen_ = false;
    detail::Zustand& z = v_.zustand();
    --z.halt;
    if (!sicherung_.isEmpty()) {
        --z.tiefe;
        SqlFehler f(QString(), 0);
        if (steuern(z, QStringLiteral("RELEASE ") + sicherung_, &f) != SQLITE_OK) {
            steuern(z, QStringLiteral("ROLLBACK TO ") + sicherung_);
            steuern(z, QStringLiteral("RELEASE ") + sicherung_);
            std::vector<std::pair<std::function<void()>, std::function<void()>>> eigene(
                std::make_move_iterator(z.danach.begin() + qsizetype(danach_ab_)), std::make_move_iterator(z.danach.end()));
            z.danach.resize(danach_ab_);
            for (auto& [danach, verworfen] : eigene) arbeiten(verworfen);
            throw f;
        }
    }
    if (!aussen_) return;
    auto wartend = std::move(z.danach);
    z.danach.clear();
    try {
        v_.commit();
    } catch (...) {
        if (!sqlite3_get_autocommit(z.db)) steuern(z, QStringLiteral("ROLLBACK"));
        for (auto& [danach, verworfen] : wartend) arbeiten(verworfen);
        throw;
    }
    for (auto& [danach, verworfen] : wartend) arbeiten(danach);
}

Arbeitseinheit::~Arbeitseinheit() {
    if (!offen_) return;
    offen_ = false;
    detail::Zustand* z = v_.z_.get();
    if (!z || !z->db || std::this_thread::get_id() != z->thread) return;
    --z->halt;
    if (!sicherung_.isEmpty()) {
        --z->tiefe;
        // A destructor must not throw; each statement fails harmlessly when the transaction
        // has ended already.
        if (!sqlite3_get_autocommit(z->db)) {
            steuern(*z, QStringLiteral("ROLLBACK TO ") + sicherung_);
            steuern(*z, QStringLiteral("RELEASE ") + sicherung_);
        }
    } else if (!sqlite3_get_autocommit(z->db)) {
        steuern(*z, QStringLiteral("ROLLBACK"));
    }
    // Only this unit's follow-up work goes; an outer unit keeps its own.
    const std::size_t ab = std::min(danach_ab_, z->danach.size());
    std::vector<std::pair<std::function<void()>, std::function<void()>>> eigene(
        std::make_move_iterator(z->danach.begin() + qsizetype(ab)), std::make_move_iterator(z->danach.end()));
    z->danach.resize(ab);
    for (auto& [danach, verworfen] : eigene) arbeiten(verworfen);
}

}  // namespace db
