// SQLite declares its session extension only for builds that have it; Debian's library does.
#ifndef SQLITE_ENABLE_SESSION
#define SQLITE_ENABLE_SESSION 1
#endif
#ifndef SQLITE_ENABLE_PREUPDATE_HOOK
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#endif

#include "db/teilruecknahme.h"

#include "db/verbindung.h"

#include <QDataStream>
#include <QDebug>
#include <QIODevice>

#include <sqlite3.h>

#include <map>
#include <set>
#include <vector>

namespace db {

namespace {

constexpr char TABELLE[] = "teilruecknahme";
// The record's first word: a row of another kind or version is never applied.
constexpr quint32 KENNUNG = 0x4B524E31;  // "KRN1"

enum class Art : quint8 { entfernen = 1, zuruecksetzen = 2, einfuegen = 3 };

// One row's take-back. `schluessel`: the key columns and their values; `spalten` for a
// changed row: column, value before, value after; for a deleted row: every column's value.
struct Satz {
    Art art = Art::entfernen;
    QString tabelle;
    std::vector<std::pair<int, Wert>> schluessel;
    std::vector<std::tuple<int, Wert, Wert>> spalten;
};

Wert wert_von(sqlite3_value* v) {
    if (!v) return Wert{};
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return Wert(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return Wert(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return Wert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    case SQLITE_BLOB: {
        const void* p = sqlite3_value_blob(v);
        return Wert(p ? QByteArray(static_cast<const char*>(p), sqlite3_value_bytes(v)) : QByteArray(""));
    }
    default:
        return Wert{};
    }
}

void schreiben(QDataStream& aus, const Wert& w) {
    aus << quint8(w.index());
    if (const auto* g = std::get_if<qint64>(&w)) aus << *g;
    if (const auto* z = std::get_if<double>(&w)) aus << *z;
    if (const auto* t = std::get_if<QString>(&w)) aus << t->toUtf8();
    if (const auto* b = std::get_if<QByteArray>(&w)) aus << *b;
}

bool lesen(QDataStream& ein, Wert& w) {
    quint8 typ = 0;
    ein >> typ;
    switch (typ) {
    case 0:
        w = Wert{};
        break;
    case 1: {
        qint64 g = 0;
        ein >> g;
        w = g;
        break;
    }
    case 2: {
        double z = 0;
        ein >> z;
        w = z;
        break;
    }
    case 3: {
        QByteArray t;
        ein >> t;
        w = QString::fromUtf8(t);
        break;
    }
    case 4: {
        QByteArray b;
        ein >> b;
        // A stored empty BLOB is still a BLOB, not NULL.
        if (b.isNull()) b = QByteArray("");
        w = b;
        break;
    }
    default:
        return false;
    }
    return ein.status() == QDataStream::Ok;
}

void schreiben(QDataStream& aus, const Satz& s) {
    aus << quint8(s.art) << s.tabelle.toUtf8() << quint32(s.schluessel.size());
    for (const auto& [spalte, wert] : s.schluessel) {
        aus << quint32(spalte);
        schreiben(aus, wert);
    }
    aus << quint32(s.spalten.size());
    for (const auto& [spalte, vorher, nachher] : s.spalten) {
        aus << quint32(spalte);
        schreiben(aus, vorher);
        if (s.art == Art::zuruecksetzen) schreiben(aus, nachher);
    }
}

// Every count is bounded by what the record can still hold: a damaged one ends the read
// instead of asking for memory it names.
bool lesen(QDataStream& ein, qint64 rest, Satz& s) {
    quint8 art = 0;
    QByteArray tabelle;
    quint32 n = 0;
    ein >> art >> tabelle >> n;
    if (ein.status() != QDataStream::Ok || art < 1 || art > 3 || n == 0 || n > rest) return false;
    s.art = static_cast<Art>(art);
    s.tabelle = QString::fromUtf8(tabelle);
    s.schluessel.clear();
    s.spalten.clear();
    for (quint32 i = 0; i < n; ++i) {
        quint32 spalte = 0;
        Wert w;
        ein >> spalte;
        if (!lesen(ein, w)) return false;
        s.schluessel.emplace_back(int(spalte), std::move(w));
    }
    ein >> n;
    if (ein.status() != QDataStream::Ok || n > rest) return false;
    for (quint32 i = 0; i < n; ++i) {
        quint32 spalte = 0;
        Wert vorher, nachher;
        ein >> spalte;
        if (!lesen(ein, vorher)) return false;
        if (s.art == Art::zuruecksetzen && !lesen(ein, nachher)) return false;
        s.spalten.emplace_back(int(spalte), std::move(vorher), std::move(nachher));
    }
    return ein.status() == QDataStream::Ok;
}

std::optional<std::vector<Satz>> saetze_lesen(const QByteArray& daten) {
    QDataStream ein(daten);
    ein.setVersion(QDataStream::Qt_6_0);
    quint32 kennung = 0, anzahl = 0;
    ein >> kennung >> anzahl;
    if (ein.status() != QDataStream::Ok || kennung != KENNUNG || anzahl > quint32(daten.size())) return std::nullopt;
    std::vector<Satz> saetze(anzahl);
    for (Satz& s : saetze)
        if (!lesen(ein, daten.size(), s)) return std::nullopt;
    if (!ein.atEnd()) return std::nullopt;
    return saetze;
}

QString bezeichner(const QString& name) { return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

// The store's own tables and their columns in order: only these are named in the statements
// built below, never a name that a record brings.
std::map<QString, std::vector<QString>> tabellen_von(Verbindung& con) {
    std::map<QString, std::vector<QString>> tabellen;
    for (const Zeile& z : con.abfrage(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")) {
        const QString name = als_text(z[u"name"]);
        if (name == QLatin1String(TABELLE)) continue;
        std::vector<QString> spalten;
        for (const Zeile& s : con.abfrage(u"SELECT name FROM pragma_table_info(?) ORDER BY cid", {name}))
            spalten.push_back(als_text(s[u"name"]));
        tabellen.emplace(name, std::move(spalten));
    }
    return tabellen;
}

// The WHERE of a row's key; false when a column is not the table's.
bool schluessel_bedingung(const Satz& s, const std::vector<QString>& spalten, QString& sql, std::vector<Wert>& werte) {
    QStringList teile;
    for (const auto& [spalte, wert] : s.schluessel) {
        if (spalte < 0 || size_t(spalte) >= spalten.size()) return false;
        teile << bezeichner(spalten[size_t(spalte)]) + QStringLiteral(" IS ?");
        werte.push_back(wert);
    }
    sql += QStringLiteral(" WHERE ") + teile.join(QStringLiteral(" AND "));
    return true;
}

// A statement of a take-back that the store refuses for this row alone (a constraint, a value
// of the wrong kind in a key, a statement SQLite cannot take, such as one too large): the row
// is passed over, the part's transaction goes on (SQLite undoes only the statement).
bool zeile_abgewiesen(const SqlFehler& f) {
    return f.ist_constraint() || f.grundcode() == SQLITE_MISMATCH || f.grundcode() == SQLITE_ERROR ||
           f.grundcode() == SQLITE_TOOBIG || f.grundcode() == SQLITE_RANGE;
}

// What a part's records came to: rows set back, and rows passed over (each said in the log).
struct Angewendet {
    int gesetzt = 0;
    int verworfen = 0;
};

void verwerfen_melden(qint64 teil, const Satz& s, const QString& grund) {
    qWarning().noquote() << QStringLiteral("Rücknahme %1: Zeile in %2 verworfen (%3)").arg(teil).arg(s.tabelle, grund);
}

// Applies one record: true when the store took it. One that does not fit the store's tables
// is passed over with its reason, and so is a row the store refuses. A deleted row that comes
// back goes into `verschoben` then, unsaid, since a later row may still make room for it (its
// parent added back).
bool anwenden(Verbindung& con, qint64 teil, const std::map<QString, std::vector<QString>>& tabellen, const Satz& s,
              std::vector<const Satz*>* verschoben) {
    const auto passt_nicht = [&](const QString& grund) {
        verwerfen_melden(teil, s, grund);
        return false;
    };
    const auto it = tabellen.find(s.tabelle);
    if (it == tabellen.end()) return passt_nicht(QStringLiteral("keine Tabelle der Datenbank"));
    const std::vector<QString>& spalten = it->second;
    const QString tabelle = bezeichner(s.tabelle);
    const QString fremde_spalte = QStringLiteral("Spalte, die die Tabelle nicht hat");
    std::vector<Wert> werte;
    QString sql;
    switch (s.art) {
    case Art::entfernen:
        sql = QStringLiteral("DELETE FROM ") + tabelle;
        if (!schluessel_bedingung(s, spalten, sql, werte)) return passt_nicht(fremde_spalte);
        break;
    case Art::zuruecksetzen: {
        // Only a column that still holds the part's value goes back: a later write of another
        // connection to the same row keeps what it wrote.
        QStringList setzen;
        for (const auto& [spalte, vorher, nachher] : s.spalten) {
            if (spalte < 0 || size_t(spalte) >= spalten.size()) return passt_nicht(fremde_spalte);
            setzen << QStringLiteral("%1 = CASE WHEN %1 IS ? THEN ? ELSE %1 END").arg(bezeichner(spalten[size_t(spalte)]));
            werte.push_back(nachher);
            werte.push_back(vorher);
        }
        if (setzen.isEmpty()) return passt_nicht(QStringLiteral("keine Spalte"));
        sql = QStringLiteral("UPDATE ") + tabelle + QStringLiteral(" SET ") + setzen.join(QStringLiteral(", "));
        if (!schluessel_bedingung(s, spalten, sql, werte)) return passt_nicht(fremde_spalte);
        break;
    }
    case Art::einfuegen: {
        QStringList namen, platz;
        for (const auto& [spalte, vorher, nachher] : s.spalten) {
            if (spalte < 0 || size_t(spalte) >= spalten.size()) return passt_nicht(fremde_spalte);
            namen << bezeichner(spalten[size_t(spalte)]);
            platz << QStringLiteral("?");
            werte.push_back(vorher);
        }
        if (namen.isEmpty()) return passt_nicht(QStringLiteral("keine Spalte"));
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabelle, namen.join(u','), platz.join(u','));
        break;
    }
    }
    try {
        con.ausfuehren(sql, werte);
    } catch (const SqlFehler& f) {
        if (!zeile_abgewiesen(f)) throw;
        if (s.art == Art::einfuegen && verschoben) {
            verschoben->push_back(&s);
            return false;
        }
        return passt_nicht(f.roh());
    }
    return true;
}

Angewendet saetze_anwenden(Verbindung& con, qint64 teil, const std::vector<Satz>& saetze) {
    const auto tabellen = tabellen_von(con);
    Angewendet ergebnis;
    const auto zaehlen = [&](bool gesetzt) { ++(gesetzt ? ergebnis.gesetzt : ergebnis.verworfen); };
    // Rows the part added go first (their key or unique value may be what a deleted row needs
    // back), then changed rows, then deleted rows, each row whose parent is not back yet once
    // more after the others, for as long as that brings rows back.
    for (const Art art : {Art::entfernen, Art::zuruecksetzen})
        for (const Satz& s : saetze)
            if (s.art == art) zaehlen(anwenden(con, teil, tabellen, s, nullptr));
    std::vector<const Satz*> offen;
    for (const Satz& s : saetze)
        if (s.art == Art::einfuegen) offen.push_back(&s);
    while (!offen.empty()) {
        std::vector<const Satz*> verschoben;
        for (const Satz* s : offen)
            if (anwenden(con, teil, tabellen, *s, &verschoben)) ++ergebnis.gesetzt;
        if (verschoben.size() == offen.size()) {
            // The last round: what still does not fit goes, with the store's reason.
            for (const Satz* s : verschoben) zaehlen(anwenden(con, teil, tabellen, *s, nullptr));
            break;
        }
        offen = std::move(verschoben);
    }
    return ergebnis;
}

// What another moment may clear: the record is tried again then.
bool voruebergehend(const SqlFehler& f) {
    switch (f.grundcode()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_INTERRUPT:
    case SQLITE_NOMEM:
    case SQLITE_CANTOPEN:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

}  // namespace

Aufzeichnung::Aufzeichnung(Verbindung& con) {
    sqlite3* db = con.roh();
    if (sqlite3session_create(db, "main", &s_) != SQLITE_OK) throw sql_fehler(db);
    sqlite3session_table_filter(
        s_, [](void*, const char* tabelle) { return qstrcmp(tabelle, TABELLE) == 0 ? 0 : 1; }, nullptr);
    if (sqlite3session_attach(s_, nullptr) != SQLITE_OK) {
        sqlite3session_delete(s_);
        s_ = nullptr;
        throw sql_fehler(db);
    }
}

Aufzeichnung::~Aufzeichnung() {
    if (s_) sqlite3session_delete(s_);
}

QByteArray Aufzeichnung::ruecknahme() {
    int groesse = 0;
    void* roh = nullptr;
    const int rc = sqlite3session_changeset(s_, &groesse, &roh);
    struct Freigabe {
        void* p;
        ~Freigabe() { sqlite3_free(p); }
    } freigabe{roh};
    if (rc != SQLITE_OK) throw SqlFehler(QString::fromUtf8(sqlite3_errstr(rc)), rc);
    if (groesse == 0) return {};
    sqlite3_changeset_iter* iter = nullptr;
    if (const int start = sqlite3changeset_start(&iter, groesse, roh); start != SQLITE_OK)
        throw SqlFehler(QString::fromUtf8(sqlite3_errstr(start)), start);
    std::vector<Satz> saetze;
    int schritt = SQLITE_OK;
    while ((schritt = sqlite3changeset_next(iter)) == SQLITE_ROW) {
        const char* tabelle = nullptr;
        int spalten = 0, op = 0, indirekt = 0;
        unsigned char* schluessel = nullptr;
        sqlite3changeset_op(iter, &tabelle, &spalten, &op, &indirekt);
        sqlite3changeset_pk(iter, &schluessel, nullptr);
        Satz s;
        s.tabelle = QString::fromUtf8(tabelle);
        for (int i = 0; i < spalten; ++i) {
            sqlite3_value* alt = nullptr;
            sqlite3_value* neu = nullptr;
            if (op != SQLITE_INSERT) sqlite3changeset_old(iter, i, &alt);
            if (op != SQLITE_DELETE) sqlite3changeset_new(iter, i, &neu);
            if (schluessel[i]) s.schluessel.emplace_back(i, wert_von(op == SQLITE_INSERT ? neu : alt));
            if (op == SQLITE_DELETE)
                s.spalten.emplace_back(i, wert_von(alt), Wert{});
            else if (op == SQLITE_UPDATE && !schluessel[i] && neu)
                s.spalten.emplace_back(i, wert_von(alt), wert_von(neu));
        }
        s.art = op == SQLITE_INSERT ? Art::entfernen : op == SQLITE_UPDATE ? Art::zuruecksetzen : Art::einfuegen;
        // Every table of the store has a key; a record without one could not name its row.
        if (!s.schluessel.empty()) saetze.push_back(std::move(s));
    }
    const int ende = sqlite3changeset_finalize(iter);
    if (schritt != SQLITE_DONE || ende != SQLITE_OK) throw SqlFehler(QString::fromUtf8(sqlite3_errstr(ende)), ende);
    QByteArray daten;
    QDataStream aus(&daten, QIODevice::WriteOnly);
    aus.setVersion(QDataStream::Qt_6_0);
    aus << KENNUNG << quint32(saetze.size());
    for (const Satz& s : saetze) schreiben(aus, s);
    return daten;
}

void teil_vormerken(Verbindung& con, const QByteArray& ruecknahme) {
    if (ruecknahme.isEmpty()) return;
    con.ausfuehren(u"INSERT INTO teilruecknahme (daten) VALUES (?)", {ruecknahme});
}

void teile_verwerfen(Verbindung& con) { con.ausfuehren(u"DELETE FROM teilruecknahme"); }

bool teile_offen(Verbindung& con) {
    return als_ganz(con.wert(u"SELECT EXISTS (SELECT 1 FROM teilruecknahme)")).value_or(0) != 0;
}

Ruecknahmestand teile_zuruecknehmen(Verbindung& con, std::optional<std::chrono::steady_clock::time_point> bis) {
    Ruecknahmestand stand;
    for (;;) {
        const auto zeile = con.erste(u"SELECT id, daten FROM teilruecknahme ORDER BY id DESC LIMIT 1");
        if (!zeile) break;
        if (bis && std::chrono::steady_clock::now() >= *bis) {
            stand.offen = int(als_ganz(con.wert(u"SELECT COUNT(*) FROM teilruecknahme")).value_or(0));
            break;
        }
        const qint64 id = als_ganz(zeile->wert(u"id")).value_or(0);
        try {
            Transaktion t(con);
            // A part counts as taken back when something of it was set back, or when there was
            // nothing to pass over; one the store could use nothing of is dropped.
            bool zurueck = false;
            if (const auto saetze = saetze_lesen(als_blob(zeile->wert(u"daten")))) {
                const Angewendet a = saetze_anwenden(con, id, *saetze);
                zurueck = a.gesetzt > 0 || a.verworfen == 0;
            } else {
                qWarning().noquote() << QStringLiteral("Rücknahme %1: nicht lesbar, verworfen").arg(id);
            }
            con.ausfuehren(u"DELETE FROM teilruecknahme WHERE id = ?", {id});
            t.fertig();
            con.commit();
            ++(zurueck ? stand.zurueckgenommen : stand.verworfen);
        } catch (const SqlFehler& f) {
            // A store that cannot write now (locked, full, failing) keeps the record for a later
            // try; one the store refuses as such goes, or it would stay for good.
            if (voruebergehend(f)) throw;
            qWarning().noquote() << QStringLiteral("Rücknahme %1: abgewiesen (%2), verworfen").arg(id).arg(f.roh());
            Transaktion t(con);
            con.ausfuehren(u"DELETE FROM teilruecknahme WHERE id = ?", {id});
            t.fertig();
            con.commit();
            ++stand.verworfen;
        }
    }
    return stand;
}

}  // namespace db
