// Upkeep of the whole database file: compacting it, and deleting all of the user's data.

#include "db/datenbank.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace db {

namespace {

// The file and the companion files SQLite may keep beside it; what is missing adds nothing.
qint64 dateigroesse(const QString& pfad) {
    qint64 summe = 0;
    for (const QString& endung : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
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
// hold a second copy of the whole file. A reader of another connection that holds on to the
// log keeps it from being emptied (SQLite reports it busy): tried again for a while, so that
// the sizes told afterwards are those of the compacted store, not of the store and its log.
void log_zurueckschreiben(Verbindung& con, const std::atomic<bool>* abbruch = nullptr) {
    const auto bis = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (;;) {
        const auto zeile = con.erste(u"PRAGMA wal_checkpoint(TRUNCATE)");
        const bool besetzt = zeile && als_ganz(zeile->wert(0)).value_or(0) != 0;
        if (!besetzt || std::chrono::steady_clock::now() >= bis || (abbruch && *abbruch)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

Groessen gemessen(const QString& pfad, qint64 vorher) {
    Groessen g;
    g.vorher = vorher;
    g.nachher = dateigroesse(pfad);
    g.frei = std::max<qint64>(0, g.vorher - g.nachher);
    return g;
}

}  // namespace

Groessen Datenbank::datenbank_optimieren() {
    con.commit();
    const qint64 vorher = dateigroesse(pfad);
    con.ausfuehren(u"PRAGMA optimize");
    neu_aufbauen(con);
    log_zurueckschreiben(con);
    return gemessen(pfad, vorher);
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

Groessen Datenbank::verdichten_nebenher(const QString& pfad, const std::atomic<bool>& abbruch,
                                        const std::function<void()>& je_schritt) {
    const Nebenarbeit neben;
    Datenbank d(Nebenschreiber{}, pfad);
    const qint64 vorher = dateigroesse(pfad);
    struct Blick {
        const std::atomic<bool>& abbruch;
        const std::function<void()>& je_schritt;
    } blick{abbruch, je_schritt};
    try {
        if (abbruch) throw Verdichtungsabbruch{};
        if (je_schritt) {
            // As Verbindung::abbruch_bei, with the caller's look first.
            sqlite3_progress_handler(d.con.roh(), 4096, [](void* p) {
                auto* b = static_cast<Blick*>(p);
                b->je_schritt();
                return b->abbruch.load() ? 1 : 0;
            }, &blick);
        } else {
            d.con.abbruch_bei(&abbruch);
        }
        neu_aufbauen(d.con);
    } catch (const SqlFehler& f) {
        // Interrupted, the VACUUM has rolled back.
        if (f.grundcode() == SQLITE_INTERRUPT && abbruch) throw Verdichtungsabbruch{};
        throw;
    }
    // Committed: the copy of the log is not stopped, the program's connection would have to
    // make it at its close.
    d.con.abbruch_bei(nullptr);
    log_zurueckschreiben(d.con, &abbruch);
    return gemessen(pfad, vorher);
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
