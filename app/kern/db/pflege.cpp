// Upkeep of the whole database file: compacting it, and deleting all of the user's data.

#include "db/datenbank.h"
#include "sprache/sprache.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace db {

std::function<void()> detail::beim_log_leeren;

namespace {

// Pages of the compacted copy written back between two looks at the program's writes: a few
// milliseconds of work.
constexpr int TEIL_SEITEN = 256;
// Copies made before the compaction gives way to the program's writes until the next start.
constexpr int VERDICHTUNGSVERSUCHE = 3;
constexpr auto LOG_LEEREN_HOECHSTENS = std::chrono::seconds(3);

// The file and its log; what is missing adds nothing. The log's shared-memory index is left
// out: it holds no data, grows with the log and goes at the close, so counting it would take
// its growth during the compaction off what the compaction freed.
qint64 dateigroesse(const QString& pfad) {
    qint64 summe = 0;
    for (const QString& endung : {QString(), QStringLiteral("-wal")}) {
        const QFileInfo info(pfad + endung);
        if (info.exists()) summe += info.size();
    }
    return summe;
}

// The rebuild itself, on a connection without an open transaction.
void neu_aufbauen(Verbindung& con) {
    con.ausfuehren(u"VACUUM");
    con.commit();
}

// The rebuilt pages are in the write-ahead log until they are copied back: the log would
// hold a second copy of the whole file. First copied back beside the readers and writers of
// the other connections (a passive checkpoint takes no lock of theirs), then emptied: that
// needs every reader to have left the log, so it is tried again for a while, without waiting
// in SQLite (which would hold the write lock against the program's writes meanwhile) and
// giving way to a write of the program's that waits. True when the log is empty.
bool log_zurueckschreiben(Verbindung& con, const std::atomic<bool>* abbruch = nullptr) {
    const int wartezeit = con.wartezeit();
    con.wartezeit_setzen(0);
    const auto bis = std::chrono::steady_clock::now() + LOG_LEEREN_HOECHSTENS;
    bool leer = false;
    try {
        con.erste(u"PRAGMA wal_checkpoint(PASSIVE)");
        for (;;) {
            if (!detail::schreiber_wartet()) {
                // Its row: busy (0 when the log could be emptied), frames in the log, frames copied.
                const auto zeile = con.erste(u"PRAGMA wal_checkpoint(TRUNCATE)");
                leer = zeile && als_ganz(zeile->wert(u"busy")).value_or(1) == 0;
            }
            if (leer || std::chrono::steady_clock::now() >= bis || (abbruch && *abbruch)) break;
            if (detail::beim_log_leeren) detail::beim_log_leeren();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    } catch (...) {
        con.wartezeit_setzen(wartezeit);
        throw;
    }
    con.wartezeit_setzen(wartezeit);
    return leer;
}

// What the compaction freed. A log that could not be emptied yet (a reader of another program
// keeps it) holds nothing the store needs once copied back, and goes at the next emptying or
// the close: the store is then measured as its pages tell (`con`'s page count), the size the
// file has once its log is copied back.
Groessen gemessen(const QString& pfad, qint64 vorher, Verbindung& con, bool log_leer) {
    Groessen g;
    g.vorher = vorher;
    g.log_leer = log_leer;
    if (log_leer) {
        g.nachher = dateigroesse(pfad);
    } else {
        const qint64 seiten = als_ganz(con.wert(u"PRAGMA page_count")).value_or(0);
        const qint64 groesse = als_ganz(con.wert(u"PRAGMA page_size")).value_or(0);
        g.nachher = seiten * groesse;
    }
    g.frei = std::max<qint64>(0, g.vorher - g.nachher);
    return g;
}

}  // namespace

Groessen Datenbank::datenbank_optimieren() {
    con.commit();
    const qint64 vorher = dateigroesse(pfad);
    con.ausfuehren(u"PRAGMA optimize");
    neu_aufbauen(con);
    const bool log_leer = log_zurueckschreiben(con);
    return gemessen(pfad, vorher, con, log_leer);
}

bool Datenbank::verdichten_nebenher_vorbereiten() {
    if (!QFileInfo(pfad).isFile() || !verdichten_lohnt()) {
        verdichten_wenn_noetig();
        return false;
    }
    con.commit();
    if (con.in_transaktion()) {
        verdichten_wenn_noetig();
        return false;
    }
    con.ausfuehren(u"PRAGMA optimize");
    return true;
}

namespace {

// The compacted copy beside the store while the compaction runs.
QString kopie_von(const QString& pfad) { return pfad + QStringLiteral(".verdichtet"); }

void kopie_entfernen(const QString& kopie) {
    QFile::remove(kopie);
    begleiter_entfernen(kopie);
}

// How a write-back ended.
enum class Rueckschrift { fertig, veraltet, ausgewichen };

// Copies the compacted copy `kopie` into the store, page by page in parts of TEIL_SEITEN, as
// one transaction of the store (SQLite's online backup keeps the store's write lock from its
// first part to its commit). `neben` is the connection that made the copy: when the store's
// data changed after `stand` (its data version before the copy), a write of another
// connection came in between and the copy lacks it, so nothing is written back. Between the
// parts the write-back gives way to a write of the program's that waits (rolled back, which
// costs nothing of the store) and looks at `abbruch`.
Rueckschrift zurueckschreiben(const QString& pfad, const QString& kopie, Verbindung& neben, qint64 stand,
                              const std::atomic<bool>& abbruch, const std::function<void()>& je_teil) {
    Verbindung quelle = Verbindung::nur_lesen(kopie);
    Verbindung ziel(pfad);
    sqlite3* z = ziel.roh();
    sqlite3_backup* b = sqlite3_backup_init(z, "main", quelle.roh(), "main");
    if (!b) throw sql_fehler(z);
    struct Ende {
        sqlite3_backup*& b;
        ~Ende() {
            if (b) sqlite3_backup_finish(b);  // rolls an unfinished write-back back
        }
    } ende{b};
    // The first page takes the store's write lock, waited for as any write waits: a lock kept
    // beyond that (another program's) fails the compaction as it fails a write.
    int rc = sqlite3_backup_step(b, 1);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        throw SqlFehler(sprache::t("Die Datenbank wird von einem anderen Programm gesperrt."), rc, 0,
                        QString::fromUtf8(sqlite3_errstr(rc)));
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        sqlite3_backup_finish(b);
        b = nullptr;
        throw sql_fehler(z);
    }
    // Under the lock: what was committed meanwhile is the last thing that could be missed.
    if (als_ganz(neben.wert(u"PRAGMA data_version")).value_or(-1) != stand) return Rueckschrift::veraltet;
    while (rc == SQLITE_OK) {
        if (je_teil) je_teil();
        if (abbruch) throw Verdichtungsabbruch{};
        if (detail::schreiber_wartet()) return Rueckschrift::ausgewichen;
        rc = sqlite3_backup_step(b, TEIL_SEITEN);
    }
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return Rueckschrift::ausgewichen;
    rc = sqlite3_backup_finish(b);
    b = nullptr;
    if (rc != SQLITE_OK) throw sql_fehler(z);
    return Rueckschrift::fertig;
}

}  // namespace

Groessen Datenbank::verdichten_nebenher(const QString& pfad, const std::atomic<bool>& abbruch,
                                        const std::function<void()>& je_schritt,
                                        const std::function<void()>& je_teil) {
    const Nebenarbeit neben;
    Datenbank d(Nebenschreiber{}, pfad);
    const qint64 vorher = dateigroesse(pfad);
    const QString kopie = kopie_von(pfad);
    struct Aufraeumen {
        const QString& kopie;
        ~Aufraeumen() { kopie_entfernen(kopie); }
    } aufraeumen{kopie};
    struct Blick {
        const std::atomic<bool>& abbruch;
        const std::function<void()>& je_schritt;
    } blick{abbruch, je_schritt};
    // The rows are copied into a compacted copy beside the store on a read of the store alone:
    // the program writes on meanwhile. Only the copy's write-back takes the write lock, and it
    // gives way to the program's writes; a copy that missed one of them is made again.
    for (int versuch = 0;; ++versuch) {
        if (abbruch) throw Verdichtungsabbruch{};
        kopie_entfernen(kopie);
        const qint64 stand = als_ganz(d.con.wert(u"PRAGMA data_version")).value_or(-1);
        try {
            // As Verbindung::abbruch_bei, with the caller's look first: one way to stop, with a
            // look or without.
            sqlite3_progress_handler(d.con.roh(), 4096, [](void* p) {
                auto* b = static_cast<Blick*>(p);
                if (b->je_schritt) b->je_schritt();
                return b->abbruch.load() ? 1 : 0;
            }, &blick);
            d.con.ausfuehren(u"VACUUM INTO ?", {kopie});
            d.con.abbruch_bei(nullptr);
        } catch (const SqlFehler& f) {
            d.con.abbruch_bei(nullptr);
            if (f.grundcode() == SQLITE_INTERRUPT && abbruch) throw Verdichtungsabbruch{};
            // The copy's own file names the reason, the store is what the user knows.
            if (auto schreibfehler = schreibfehler_der_datei(f, kopie, pfad)) throw *schreibfehler;
            throw;
        }
        Rueckschrift r = Rueckschrift::ausgewichen;
        try {
            r = zurueckschreiben(pfad, kopie, d.con, stand, abbruch, je_teil);
        } catch (const SqlFehler& f) {
            if (auto schreibfehler = schreibfehler_der_datei(f, pfad)) throw *schreibfehler;
            throw;
        }
        if (r == Rueckschrift::fertig) break;
        if (versuch + 1 >= VERDICHTUNGSVERSUCHE) throw Verdichtung_verschoben{};
        // The program's writes first: the next copy begins once none has waited for a moment.
        while (detail::schreiber_wartet()) {
            if (abbruch) throw Verdichtungsabbruch{};
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    kopie_entfernen(kopie);
    // Committed: the copy of the log is not stopped, the program's connection would have to
    // make it at its close.
    const bool log_leer = log_zurueckschreiben(d.con, &abbruch);
    return gemessen(pfad, vorher, d.con, log_leer);
}

bool Datenbank::log_leeren() {
    if (con.in_transaktion()) return false;
    const int wartezeit = con.wartezeit();
    con.wartezeit_setzen(0);
    bool leer = false;
    try {
        const auto zeile = con.erste(u"PRAGMA wal_checkpoint(TRUNCATE)");
        leer = zeile && als_ganz(zeile->wert(u"busy")).value_or(1) == 0;
    } catch (const SqlFehler&) {
        // Locked right now: as busy, tried again later.
    }
    con.wartezeit_setzen(wartezeit);
    return leer;
}

bool Datenbank::verdichten_lohnt() {
    const qint64 frei = als_ganz(con.wert(u"PRAGMA freelist_count")).value_or(0);
    const qint64 seiten = als_ganz(con.wert(u"PRAGMA page_count")).value_or(0);
    return verdichten_lohnt(frei, seiten);
}

Groessen Datenbank::verdichten_wenn_noetig() {
    // Rebuilding the file costs time in proportion to its size and only gives back free
    // pages: below a tenth of the file they are left for later writes to reuse.
    if (verdichten_lohnt()) return datenbank_optimieren();
    con.commit();
    Groessen g;
    g.vorher = g.nachher = dateigroesse(pfad);
    con.ausfuehren(u"PRAGMA optimize");
    return g;
}

QMap<QString, qint64> Datenbank::alles_loeschen(bool auch_einstellungen) {
    QMap<QString, qint64> anzahl;
    auto zaehlen = [&](const QString& sql) {
        const auto zeile = con.erste(sql);
        return zeile ? als_ganz(zeile->wert(u"n")).value_or(0) : 0;
    };
    {
        // Everything up to the commit is one step: on an error the deletions made so far are
        // rolled back instead of waiting in the open transaction for some later commit.
        Transaktion t(con);
        anzahl[QStringLiteral("preisbeleg")] = preisbelege_loeschen(std::nullopt, false);

        // Children before their sources, so that the counts are their own rows.
        for (const char* name : {"verlauf", "feld", "artikel", "vorlage_variante", "shop_vorlage", "match_entscheidung",
                                 "shop_suche"}) {
            const QString tabelle = QString::fromLatin1(name);
            qint64 n = 0;
            try {
                n = zaehlen(QStringLiteral("SELECT COUNT(*) AS n FROM ") + tabelle);
            } catch (const SqlFehler&) {
                continue;  // a table that cannot be counted is left as it is
            }
            con.ausfuehren(QStringLiteral("DELETE FROM ") + tabelle);
            anzahl[tabelle] = n;
        }

        // Own tier prices and the own selling-price history are data of the own articles, and
        // the last run's reset point holds copies of the deleted rows: left behind, its undo
        // would bring the articles back. The report names none of them.
        con.ausfuehren(u"DELETE FROM eigene_staffel");
        con.ausfuehren(u"DELETE FROM vk_verlauf");
        con.ausfuehren(u"DELETE FROM abruf_ruecksetzung");
        con.ausfuehren(u"DELETE FROM abruf_vorher");

        anzahl[QStringLiteral("abkuerzung")] = zaehlen(QStringLiteral("SELECT COUNT(*) AS n FROM abkuerzung WHERE eigen = 1"));
        con.ausfuehren(u"DELETE FROM abkuerzung WHERE eigen = 1");

        anzahl[QStringLiteral("browserprofil")] =
            zaehlen(QStringLiteral("SELECT COUNT(*) AS n FROM browserprofil WHERE name <> 'Standard'"));
        con.ausfuehren(u"DELETE FROM browserprofil WHERE name <> 'Standard'");

        if (auch_einstellungen) {
            // Language and theme stay; every other setting goes back to its default or away.
            con.ausfuehren(u"DELETE FROM einstellungen WHERE schluessel NOT IN ('sprache', 'thema')");
            std::vector<std::vector<Wert>> saetze;
            for (const auto& [schluessel, wert] : STANDARD_EINSTELLUNGEN()) saetze.push_back({schluessel, wert});
            con.ausfuehren_viele(u"INSERT OR IGNORE INTO einstellungen (schluessel, wert) VALUES (?, ?)", saetze);
        }
        t.fertig();
    }
    con.commit();
    preisbelegdateien_nachholen();
    con.ausfuehren(u"VACUUM");
    return anzahl;
}

}  // namespace db
