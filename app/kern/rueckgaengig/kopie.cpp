// Row copies of undo steps as JSON and back.

#include "rueckgaengig/kopie.h"
#include "rueckgaengig/schrittverlauf.h"

#include "basis/fehler.h"
#include "db/verbindung.h"
#include "db/zeile.h"
#include "sprache/sprache.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace rueckgaengig {

namespace {

// Keeps the storage class of the value, so that Zurueckschreiber can bind it back as the same
// kind. A blob becomes a binary JSON value and not a string, which would return to the database as
// text.
basis::Json wert_als_json(const db::Wert& w) {
    switch (db::typ(w)) {
        case db::Typ::null: return nullptr;
        case db::Typ::ganz: return std::get<qint64>(w);
        case db::Typ::zahl: return std::get<double>(w);
        case db::Typ::text: return std::get<QString>(w).toStdString();
        case db::Typ::blob: {
            const QByteArray& b = std::get<QByteArray>(w);
            return basis::Json::binary(std::vector<std::uint8_t>(b.begin(), b.end()));
        }
    }
    return nullptr;
}

}  // namespace

// The keys follow the column order of the row. Zurueckschreiber::passt compares names by position,
// so copies of rows with the same columns can share one prepared statement.
basis::Json _zeile_zu_dict(const db::Zeile& zeile) {
    basis::Json satz = basis::Json::object();
    const QStringList& spalten = zeile.spalten();
    const std::vector<db::Wert>& werte = zeile.werte();
    for (std::size_t i = 0; i < werte.size(); ++i)
        kopie::anhaengen(satz, spalten.value(qsizetype(i)).toStdString(), wert_als_json(werte[i]));
    return satz;
}

namespace kopie {

// `objekt` must already be a JSON object, otherwise get_ref throws. The caller also has to ensure
// that the key is new: a repeated one would be stored a second time.
void anhaengen(basis::Json& objekt, std::string schluessel, basis::Json wert) {
    // ordered_map is a vector of pairs: its own emplace_back skips the key search.
    objekt.get_ref<basis::Json::object_t&>().emplace_back(std::move(schluessel), std::move(wert));
}

// schreiben counts on this not returning: the lines after its calls use the record, or the id,
// without another check.
void unvollstaendig() {
    throw basis::Eingabefehler(sprache::t("Der Schritt ist unvollständig und kann nicht zurückgenommen werden."));
}

// Runs one query on the raw SQLite handle and hands each row to `nimm` as soon as it is read, so
// the whole result is never held here. The integer passed along is the value of the column named
// `gruppe`, or 0 when no such column was asked for or found.
void zeilen_lesen(db::Verbindung& con, const QString& sql, const std::vector<db::Wert>& parameter,
                  const char* gruppe, const std::function<void(qint64, basis::Json&&)>& nimm) {
    sqlite3* roh = con.roh();
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    auto fehler = [&] {
        throw db::sql_fehler(roh);
    };
    if (sqlite3_prepare_v2(roh, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) fehler();
    // Finalized on every way out, also when `nimm` throws.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> halter(st, sqlite3_finalize);
    // SQLITE_STATIC makes SQLite use these bytes without copying them. The vector may grow in
    // between: that moves the QByteArray handles, while their heap data, and so the bound
    // pointers, stay in place. A std::string could hold short text inside itself and would not
    // give that.
    std::vector<QByteArray> gebunden;  // alive until the statement ends
    for (std::size_t i = 0; i < parameter.size(); ++i) {
        const int stelle = int(i) + 1;
        const db::Wert& w = parameter[i];
        int rc = SQLITE_OK;
        switch (db::typ(w)) {
            case db::Typ::null: rc = sqlite3_bind_null(st, stelle); break;
            case db::Typ::ganz: rc = sqlite3_bind_int64(st, stelle, std::get<qint64>(w)); break;
            case db::Typ::zahl: rc = sqlite3_bind_double(st, stelle, std::get<double>(w)); break;
            case db::Typ::text:
                gebunden.push_back(std::get<QString>(w).toUtf8());
                rc = sqlite3_bind_text(st, stelle, gebunden.back().constData(), int(gebunden.back().size()), SQLITE_STATIC);
                break;
            case db::Typ::blob:
                gebunden.push_back(std::get<QByteArray>(w));
                rc = sqlite3_bind_blob(st, stelle, gebunden.back().constData(), int(gebunden.back().size()), SQLITE_STATIC);
                break;
        }
        if (rc != SQLITE_OK) fehler();
    }
    const int spalten = sqlite3_column_count(st);
    // Copied once before the first step, since the pointer from sqlite3_column_name is only valid
    // until a later call on the statement.
    std::vector<std::string> namen;
    int stelle_gruppe = -1;
    for (int i = 0; i < spalten; ++i) {
        namen.emplace_back(sqlite3_column_name(st, i));
        if (gruppe && stelle_gruppe < 0 && namen.back() == gruppe) stelle_gruppe = i;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        basis::Json satz = basis::Json::object();
        auto& paare = satz.get_ref<basis::Json::object_t&>();
        paare.reserve(std::size_t(spalten));
        for (int i = 0; i < spalten; ++i) {
            switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER: paare.emplace_back(namen[std::size_t(i)], qint64(sqlite3_column_int64(st, i))); break;
                case SQLITE_FLOAT: paare.emplace_back(namen[std::size_t(i)], sqlite3_column_double(st, i)); break;
                case SQLITE_TEXT: {
                    // The text is fetched before its length, so that the byte count belongs to the
                    // UTF-8 form. Building the string with that length also keeps NUL characters
                    // inside the text.
                    const auto* z = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                    paare.emplace_back(namen[std::size_t(i)], std::string(z, std::size_t(sqlite3_column_bytes(st, i))));
                    break;
                }
                case SQLITE_BLOB: {
                    const auto* b = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, i));
                    const int n = sqlite3_column_bytes(st, i);
                    paare.emplace_back(namen[std::size_t(i)], basis::Json::binary(std::vector<std::uint8_t>(b, b + n)));
                    break;
                }
                default: paare.emplace_back(namen[std::size_t(i)], nullptr); break;
            }
        }
        const qint64 g = stelle_gruppe >= 0 ? qint64(sqlite3_column_int64(st, stelle_gruppe)) : 0;
        nimm(g, std::move(satz));
    }
    // The loop also ends on an error in the middle of the result. Rows read until then have
    // already gone to `nimm`, so the exception is what tells the caller that they are incomplete.
    if (rc != SQLITE_DONE) fehler();
}

// Reads the rows whose artikel_id is in `ids`. With `ganz` one scan covers the table and other
// rows are dropped here; otherwise the database selects them in batches. The scan delivers in id
// order over everything, the batches only within each batch. An article id repeated in two
// different batches has its rows delivered twice, while the scan delivers them once.
void kinder_durchgehen(db::Verbindung& con, const char16_t* tabelle, bool ganz, const std::vector<qint64>& ids,
                       const std::function<void(qint64, basis::Json&&)>& nimm) {
    const QString name = bezeichner(QString::fromUtf16(tabelle));
    if (ganz) {
        const std::unordered_set<qint64> gesucht(ids.begin(), ids.end());
        zeilen_lesen(con, QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(name), {}, "artikel_id",
                     [&](qint64 artikel_id, basis::Json&& satz) {
                         if (gesucht.count(artikel_id)) nimm(artikel_id, std::move(satz));
                     });
        return;
    }
    const QString sql =
        QStringLiteral("SELECT * FROM %1 WHERE artikel_id IN (SELECT value FROM json_each(?)) ORDER BY id").arg(name);
    // 600 ids make three queries with 250, 250 and 100 ids; an empty list makes none.
    constexpr std::size_t JE_ABFRAGE = 250;
    for (std::size_t i = 0; i < ids.size(); i += JE_ABFRAGE) {
        basis::Json teil = basis::Json::array();
        for (std::size_t j = i; j < std::min(ids.size(), i + JE_ABFRAGE); ++j) teil.push_back(ids[j]);
        // The batch travels as one JSON array in a single parameter, so the SQL text is the same
        // for any number of ids.
        zeilen_lesen(con, sql, {QString::fromStdString(basis::json_text(teil, basis::JsonStil::kompakt))}, "artikel_id",
                     nimm);
    }
}

// The prepared statement together with the column layout it was made for. Both change only in
// vorbereiten, so a run of records with equal columns is prepared once.
struct Zurueckschreiber::Roh {
    sqlite3* db = nullptr;
    QString tabelle;
    bool aktualisieren = false;
    std::vector<std::string> spalten;
    sqlite3_stmt* st = nullptr;

    [[noreturn]] void fehler() const {
        throw db::sql_fehler(db);
    }
    // The old statement is dropped and `st` cleared first. If preparing then fails, passt finds no
    // statement and the next record starts afresh, instead of meeting the new column list with the
    // old statement.
    void vorbereiten(const basis::Json& satz) {
        sqlite3_finalize(st);
        st = nullptr;
        spalten.clear();
        QStringList teile;
        // `spalten` takes every name, id included, because passt compares it with the full record.
        // For an update the id is left out of the SET list: {id: 7, name: "x", preis: 2} gives SET
        // "name" = ?, "preis" = ? WHERE id = ?.
        for (const auto& [name, wert] : satz.items()) {
            spalten.push_back(name);
            if (!aktualisieren) teile.append(bezeichner(QString::fromStdString(name)));
            else if (name != "id") teile.append(bezeichner(QString::fromStdString(name)) + QStringLiteral(" = ?"));
        }
        QString sql;
        if (aktualisieren) {
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(bezeichner(tabelle), teile.join(u", "));
        } else {
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(bezeichner(tabelle), teile.join(u','), QStringList(teile.size(), QStringLiteral("?")).join(u','));
        }
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) fehler();
    }
    // The order of the names counts as well as the names themselves, since values are bound by
    // position. The size check comes first and keeps the index within `spalten`.
    bool passt(const basis::Json& satz) const {
        if (!st || satz.size() != spalten.size()) return false;
        std::size_t i = 0;
        for (const auto& [name, wert] : satz.items())
            if (name != spalten[i++]) return false;
        return true;
    }
    void binden(int stelle, const basis::Json& w) {
        int rc = SQLITE_OK;
        switch (w.type()) {
            case basis::Json::value_t::null: rc = sqlite3_bind_null(st, stelle); break;
            case basis::Json::value_t::boolean: rc = sqlite3_bind_int64(st, stelle, w.get<bool>() ? 1 : 0); break;
            case basis::Json::value_t::number_integer: rc = sqlite3_bind_int64(st, stelle, w.get<qint64>()); break;
            // A JSON parser stores non-negative whole numbers as unsigned, so ids read back from
            // text arrive here and not in the signed case.
            case basis::Json::value_t::number_unsigned:
                rc = sqlite3_bind_int64(st, stelle, sqlite3_int64(w.get<std::uint64_t>()));
                break;
            case basis::Json::value_t::number_float: rc = sqlite3_bind_double(st, stelle, w.get<double>()); break;
            case basis::Json::value_t::string: {
                const std::string& t = w.get_ref<const std::string&>();
                // Bound without a copy: the text belongs to the record, which outlives the step in
                // schreiben, and the bindings are cleared afterwards.
                rc = sqlite3_bind_text64(st, stelle, t.data(), t.size(), SQLITE_STATIC, SQLITE_UTF8);
                break;
            }
            case basis::Json::value_t::binary: {
                const auto& b = w.get_binary();
                rc = sqlite3_bind_blob64(st, stelle, b.data(), b.size(), SQLITE_STATIC);
                break;
            }
            default: {
                const std::string t = basis::json_text(w, basis::JsonStil::kompakt);
                // `t` ends with this block, so SQLite has to take its own copy here, unlike in the
                // string case.
                rc = sqlite3_bind_text64(st, stelle, t.data(), t.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
        }
        if (rc != SQLITE_OK) fehler();
    }
};

// Only notes the target; the statement is prepared with the first record, whose columns decide its
// text. The connection must stay open as long as this object lives.
Zurueckschreiber::Zurueckschreiber(db::Verbindung& con, const QString& tabelle, bool aktualisieren)
    : r_(std::make_unique<Roh>()) {
    r_->db = con.roh();
    r_->tabelle = tabelle;
    r_->aktualisieren = aktualisieren;
}

Zurueckschreiber::~Zurueckschreiber() { sqlite3_finalize(r_->st); }

// Writes one record as an INSERT or as an UPDATE by id. The statement of the previous record is
// used again when the columns match; otherwise a new one is prepared.
void Zurueckschreiber::schreiben(const basis::Json& satz) {
    if (!satz.is_object() || satz.empty()) unvollstaendig();
    // Outside a transaction each statement would be durable at once.
    if (sqlite3_get_autocommit(r_->db))
        throw db::SqlFehler(sprache::t("Zurücknehmen ohne offene Transaktion abgelehnt."), SQLITE_MISUSE);
    if (!r_->passt(satz)) r_->vorbereiten(satz);
    int stelle = 1;
    const basis::Json* id = nullptr;
    for (const auto& [name, wert] : satz.items()) {
        // The id is held back because its placeholder stands last, in the WHERE clause. With {id:
        // 7, name: "x"}, "x" goes to place 1 and 7 to place 2.
        if (r_->aktualisieren && name == "id") {
            id = &wert;
            continue;
        }
        r_->binden(stelle++, wert);
    }
    if (r_->aktualisieren) {
        if (!id) unvollstaendig();
        r_->binden(stelle, *id);
    }
    const int rc = sqlite3_step(r_->st);
    if (rc != SQLITE_DONE) {
        // Message and code are taken before the reset, since later calls on the connection may
        // replace them. The reset leaves the statement ready for another record even after a
        // failure.
        const db::SqlFehler f(QString::fromUtf8(sqlite3_errmsg(r_->db)), sqlite3_extended_errcode(r_->db));
        sqlite3_reset(r_->st);
        throw f;
    }
    // A statement that has been stepped accepts new bindings only after a reset. Clearing them
    // also lets go of the pointers into `satz`, which may be gone after the return.
    sqlite3_reset(r_->st);
    sqlite3_clear_bindings(r_->st);
}

// Table and column names cannot be bound as parameters, so they are quoted into the SQL text.
// Inner quotes are doubled: a"b becomes "a""b" and stays one name.
QString bezeichner(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

}  // namespace kopie

}  // namespace rueckgaengig
