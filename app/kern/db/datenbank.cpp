// Opening the database: folders, the file's place (with the takeover of files left under an
// earlier product name), schema, additive migration, seeding, and the settings store.

#include "db/datenbank.h"
#include "db/nachruestung.h"
#include "db/teilruecknahme.h"

#include "basis/fehler.h"
#include "basis/programm.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "basis/zeit.h"
#include "plattform/ordner.h"
#include "sprache/sprache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <system_error>
#include <thread>

namespace db {

namespace {

std::filesystem::path fs_pfad(const QString& pfad) {
#ifdef Q_OS_WIN
    return std::filesystem::path(pfad.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(pfad).toStdString());
#endif
}

bool echt_umbenennen(const QString& von, const QString& nach) {
    std::error_code fehler;
    std::filesystem::rename(fs_pfad(von), fs_pfad(nach), fehler);
    return !fehler;
}

// Something is there, also a dangling link: a takeover must never replace it.
bool belegt(const QString& pfad) {
    const QFileInfo info(pfad);
    return info.exists() || info.isSymLink();
}

// Moves a database file together with its companion files. On any failure everything moved
// so far goes back, so the file is never separated from its journal.
bool datenbank_umziehen(const QString& von, const QString& nach) {
    // A companion left at the target without its database would be taken for the moved
    // file's journal and replayed into it.
    for (const char* s : BEGLEITER) {
        const QString endung = QString::fromLatin1(s);
        if (!belegt(von + endung) && belegt(nach + endung) && !QFile::remove(nach + endung)) return false;
    }
    std::vector<QString> bewegt;
    auto zurueck = [&] {
        for (auto it = bewegt.rbegin(); it != bewegt.rend(); ++it) detail::umbenennen(nach + *it, von + *it);
    };
    for (const char* s : BEGLEITER) {
        const QString endung = QString::fromLatin1(s);
        if (!belegt(von + endung)) continue;
        if (!detail::umbenennen(von + endung, nach + endung)) {
            zurueck();
            return false;
        }
        bewegt.push_back(endung);
    }
    if (!detail::umbenennen(von, nach)) {
        zurueck();
        return false;
    }
    return true;
}

QString ordner_anlegen(const QString& ordner) {
    std::error_code fehler;
    std::filesystem::create_directories(fs_pfad(ordner), fehler);
    if (fehler || !QFileInfo(ordner).isDir()) {
        const QString grund = fehler ? QString::fromLocal8Bit(fehler.message().c_str())
                                     : sprache::t("An seiner Stelle liegt eine Datei.");
        throw basis::Laufzeitfehler(sprache::t("Der Programmordner „{ordner}“ lässt sich nicht anlegen: {grund}",
                                               {{u"ordner", QDir::toNativeSeparators(ordner)}, {u"grund", grund}}));
    }
    return ordner;
}

// The reason for an SQLite error met while opening, in the interface language; empty where
// SQLite's own words are all there is.
QString oeffnungsgrund(const SqlFehler& f) {
    switch (f.grundcode()) {
    case SQLITE_NOTADB: return sprache::t("Die Datei ist keine Datenbank oder ist beschädigt.");
    case SQLITE_CORRUPT: return sprache::t("Die Datenbank ist beschädigt.");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return sprache::t("Die Datei darf nicht geändert werden (fehlende Schreibrechte).");
    case SQLITE_CANTOPEN: return sprache::t("Die Datei oder ihr Journal lässt sich nicht öffnen.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return sprache::t("Die Datenbank wird von einem anderen Programm gesperrt.");
    case SQLITE_FULL: return sprache::t("Der Datenträger ist voll.");
    case SQLITE_IOERR: return sprache::t("Beim Lesen oder Schreiben der Datei trat ein Fehler auf.");
    default: return QString();
    }
}

// The reason is said once: the program's own message where the error carries one (a lock, a
// write of the file that failed: with its file and the system's reason), else the reason for
// its code, else SQLite's words.
SqlFehler oeffnungsfehler(const QString& pfad, const SqlFehler& f) {
    const QString grund = oeffnungsgrund(f);
    const QString text = f.deutsch() ? f.meldung() : grund.isEmpty() ? f.meldung() : grund;
    return SqlFehler(oeffnungsmeldung(QDir::toNativeSeparators(pfad), text), f.code(), f.systemnummer(), f.roh());
}

// How long a close waits for the file to itself.
constexpr int SCHLIESSEN_WARTEN_MS = 1000;

// Switching the journal needs the file to itself, and SQLite answers a lock with SQLITE_BUSY at
// once, without its busy handler: tried again within the connection's wait, as any statement
// waits for a lock.
void journal_setzen(Verbindung& con, QStringView sql, int wartezeit_ms) {
    const auto bis = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, wartezeit_ms));
    for (;;) {
        try {
            con.wert(sql);
            return;
        } catch (const SqlFehler& f) {
            if (!f.ist_busy() || std::chrono::steady_clock::now() >= bis) throw;
        }
        if (detail::beim_journal_warten) detail::beim_journal_warten();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

struct Nachtrag {
    const char* tabelle;
    const char* spalte;
    const char* deklaration;
};

// Columns that files of older versions lack, in the order they are added. Each declaration
// equals the one in SCHEMA, so a migrated file and a new one have the same columns.
constexpr Nachtrag NACHTRAEGE[] = {
    {"verlauf", "werte_json", "TEXT"},
    {"verlauf", "nachweis_json", "TEXT"},
    {"verlauf", "aktion", "INTEGER DEFAULT 0"},
    {"artikel", "bereich", "TEXT DEFAULT ''"},
    {"artikel", "vorheriger_preis", "REAL"},
    {"artikel", "geaendert", "INTEGER DEFAULT 0"},
    {"artikel", "wichtig", "INTEGER DEFAULT 0"},
    {"artikel", "eigener_preis", "REAL"},
    {"artikel", "notiz", "TEXT DEFAULT ''"},
    {"artikel", "aktiv", "INTEGER DEFAULT 1"},
    {"artikel", "ean", "TEXT DEFAULT ''"},
    {"artikel", "marke", "TEXT DEFAULT ''"},
    {"artikel", "hersteller_nr", "TEXT DEFAULT ''"},
    {"artikel", "inhalt", "TEXT DEFAULT ''"},
    {"artikel", "vk_preisbasis", "TEXT DEFAULT 'brutto'"},
    {"artikel", "mwst_satz", "REAL DEFAULT 19"},
    {"artikel", "mwst_auto", "INTEGER DEFAULT 1"},
    {"artikel", "letzte_aktion", "INTEGER DEFAULT 0"},
    {"artikel", "letzte_staffel", "INTEGER DEFAULT 0"},
    {"artikel", "letzter_streichpreis", "REAL"},
    {"artikel", "letzter_aktion_text", "TEXT DEFAULT ''"},
    {"artikel", "letzte_aktionsart", "TEXT DEFAULT 'regulaer'"},
    {"artikel", "letzte_aktionspruefung", "TEXT DEFAULT ''"},
    {"artikel", "letzter_produkthinweis", "TEXT DEFAULT ''"},
    {"artikel", "faktor", "REAL DEFAULT 1"},
    {"artikel", "quell_preisbasis", "TEXT DEFAULT 'auto'"},
    {"artikel", "bild_url", "TEXT DEFAULT ''"},
    {"artikel", "vorlage_name", "TEXT DEFAULT ''"},
    {"artikel", "vorlage_geprueft", "TEXT DEFAULT ''"},
    {"artikel", "browserprofil", "TEXT DEFAULT 'Standard'"},
    {"shop_suche", "anzeige_name", "TEXT DEFAULT ''"},
    {"shop_suche", "gross", "INTEGER DEFAULT 0"},
    {"shop_suche", "eigen", "INTEGER DEFAULT 0"},
    {"shop_suche", "im_vergleich", "INTEGER DEFAULT 1"},
    {"shop_suche", "such_art", "TEXT DEFAULT 'url'"},
    {"shop_suche", "suchfeld_selektor", "TEXT DEFAULT ''"},
    {"feld", "selektor_alt", "TEXT DEFAULT ''"},
    {"produkt_snapshot", "haendler_nr", "TEXT DEFAULT ''"},
    {"produkt_snapshot", "marke", "TEXT DEFAULT ''"},
    {"produkt_snapshot", "bild_url", "TEXT DEFAULT ''"},
    {"produkt_snapshot", "nachweis", "TEXT DEFAULT ''"},
    {"feld", "vorheriger_wert", "TEXT"},
    {"feld", "vorherige_zahl", "REAL"},
    {"artikel", "nummer_schluessel", "TEXT"},
    {"eigene_staffel", "nummer_schluessel", "TEXT"},
    {"produkt_snapshot", "nachweis_seite", "INTEGER"},
};

// The tables whose rows carry the key of their own number in column `nummer_schluessel`.
constexpr const char16_t* SCHLUESSEL_TABELLEN[] = {u"artikel", u"eigene_staffel"};

// Works out the key of every row that has none: rows of files from before the column, and
// rows that a tool without the program's function wrote. A NULL number keeps a NULL key.
void schluessel_nachtragen(Verbindung& con, QStringView tabelle) {
    const QString name = tabelle.toString();
    std::vector<std::vector<Wert>> saetze;
    for (const Zeile& z : con.abfrage(
             QStringLiteral("SELECT id, eigene_nummer FROM %1 WHERE nummer_schluessel IS NULL AND eigene_nummer IS NOT NULL")
                 .arg(name)))
        saetze.push_back({nummer_schluessel(als_text(z[1])), z[0]});
    if (!saetze.empty())
        con.ausfuehren_viele(QStringLiteral("UPDATE %1 SET nummer_schluessel = ? WHERE id = ?").arg(name), saetze);
}

// The program writes the key with every row it writes. A statement that names only the
// number (the row copies of the undo history, a direct statement) is caught on this
// connection by temporary triggers, which live outside the file and so ask nothing of other
// tools that open it.
void schluessel_waechter(Verbindung& con) {
    for (const char16_t* tabelle : SCHLUESSEL_TABELLEN) {
        const QString name = QString::fromUtf16(tabelle);
        con.ausfuehren(QStringLiteral(
            "CREATE TEMP TRIGGER IF NOT EXISTS %1_schluessel_neu AFTER INSERT ON main.%1 "
            "WHEN NEW.nummer_schluessel IS NOT nummer_schluessel(NEW.eigene_nummer) BEGIN "
            "UPDATE %1 SET nummer_schluessel = nummer_schluessel(NEW.eigene_nummer) WHERE id = NEW.id; END")
                           .arg(name));
        con.ausfuehren(QStringLiteral(
            "CREATE TEMP TRIGGER IF NOT EXISTS %1_schluessel_neu_nummer "
            "AFTER UPDATE OF eigene_nummer, nummer_schluessel ON main.%1 "
            "WHEN NEW.nummer_schluessel IS NOT nummer_schluessel(NEW.eigene_nummer) BEGIN "
            "UPDATE %1 SET nummer_schluessel = nummer_schluessel(NEW.eigene_nummer) WHERE id = NEW.id; END")
                           .arg(name));
    }
}

// Whether some source has no product-image field. Two plain passes are far cheaper than the
// insert's probe per source, which therefore runs only when there is something to add.
bool quelle_ohne_produktbild(Verbindung& con) {
    const QString name = PRODUKTBILD_NAME;
    std::vector<qint64> mit_bild;
    for (const Zeile& z : con.abfrage(u"SELECT artikel_id FROM feld WHERE name = ? OR (length(name) >= ? AND lower(trim(name)) = lower(?))",
                                      {name, qint64(name.size()), name}))
        if (const auto id = als_ganz(z[0])) mit_bild.push_back(*id);
    std::sort(mit_bild.begin(), mit_bild.end());
    for (const Zeile& z : con.abfrage(u"SELECT id FROM artikel")) {
        const auto id = als_ganz(z[0]);
        if (!id || !std::binary_search(mit_bild.begin(), mit_bild.end(), *id)) return true;
    }
    return false;
}

}  // namespace

namespace detail {

std::function<bool(const QString&, const QString&)> umbenennen = echt_umbenennen;
std::function<void()> beim_journal_warten;

QString _ordner_mit_umzug(const QString& basis) {
    const QDir eltern(basis);
    const QString ziel = eltern.filePath(basis::PROGRAMM);
    if (!belegt(ziel)) {
        for (const QString& name : basis::FRUEHERE_NAMEN) {
            const QString kandidat = eltern.filePath(name);
            const QFileInfo info(kandidat);
            if (!info.exists() || !info.isDir()) continue;
            // A failed rename leaves the earlier folder where it is; the program starts afresh
            // and later names are not tried.
            umbenennen(kandidat, ziel);
            break;
        }
    }
    return ordner_anlegen(ziel);
}

}  // namespace detail

QString data_dir() { return detail::_ordner_mit_umzug(plattform::daten_basis()); }

QString lokal_dir() { return detail::_ordner_mit_umzug(plattform::lokal_basis()); }

bool spalte_nachgeruestet(QStringView tabelle, QStringView spalte) {
    for (const Nachtrag& n : NACHTRAEGE)
        if (tabelle == QLatin1String(n.tabelle) && spalte == QLatin1String(n.spalte)) return true;
    return false;
}

void begleiter_entfernen(const QString& pfad) {
    for (const char* endung : BEGLEITER) QFile::remove(pfad + QLatin1String(endung));
}

const std::vector<std::pair<QString, QString>>& STANDARD_EINSTELLUNGEN() {
    static const std::vector<std::pair<QString, QString>> werte{
        {QStringLiteral("warte_ms"), QStringLiteral("2500")},
        {QStringLiteral("timeout_s"), QStringLiteral("45")},
        {QStringLiteral("user_agent"), QStringLiteral("")},
        {QStringLiteral("thema"), QStringLiteral("hell")},
        {QStringLiteral("pause_ms"), QStringLiteral("800")},
        {QStringLiteral("nachfassen_ms"), QStringLiteral("9000")},
        {QStringLiteral("bilder_laden"), QStringLiteral("0")},
        {QStringLiteral("verlauf_max"), QStringLiteral("200")},
        {QStringLiteral("csv_trenner"), QStringLiteral(";")},
        {QStringLiteral("zeitplan_aktiv"), QStringLiteral("0")},
        {QStringLiteral("zeitplan_modus"), QStringLiteral("intervall")},
        {QStringLiteral("zeitplan_stunden"), QStringLiteral("24")},
        {QStringLiteral("zeitplan_uhrzeit"), QStringLiteral("06:00")},
        {QStringLiteral("pruefung_aktiv"), QStringLiteral("1")},
        {QStringLiteral("pruefschwelle"), QStringLiteral("30")},
        {QStringLiteral("letzter_lauf"), QStringLiteral("")},
        {QStringLiteral("sprache"), QStringLiteral("auto")},
        {QStringLiteral("schrittleiste"), QStringLiteral("1")},
        {QStringLiteral("details_sichtbar"), QStringLiteral("1")},
        {QStringLiteral("listen_zoom"), QStringLiteral("100")},
        {QStringLiteral("hilfe_beim_start"), QStringLiteral("1")},
        {QStringLiteral("vergleich_suchmaschine"), QStringLiteral("1")},
        {QStringLiteral("vergleich_vorschau"), QStringLiteral("1")},
        {QStringLiteral("in_ablage_minimieren"), QStringLiteral("1")},
        {QStringLiteral("mit_windows_starten"), QStringLiteral("0")},
        {QStringLiteral("mail_aktiv"), QStringLiteral("0")},
        {QStringLiteral("mail_intervall"), QStringLiteral("taeglich")},
        {QStringLiteral("mail_schwelle"), QStringLiteral("5.0")},
        {QStringLiteral("mail_nur_wichtige"), QStringLiteral("0")},
        {QStringLiteral("mail_empfaenger"), QStringLiteral("")},
        {QStringLiteral("mail_server"), QStringLiteral("")},
        {QStringLiteral("mail_port"), QStringLiteral("587")},
        {QStringLiteral("mail_sicherheit"), QStringLiteral("starttls")},
        {QStringLiteral("mail_benutzer"), QStringLiteral("")},
        {QStringLiteral("mail_absender"), QStringLiteral("")},
        {QStringLiteral("mail_letzter_versand"), QStringLiteral("")},
        {QStringLiteral("sicherung_aktiv"), QStringLiteral("0")},
        {QStringLiteral("sicherung_intervall"), QStringLiteral("taeglich")},
        {QStringLiteral("sicherung_ordner"), QStringLiteral("")},
        {QStringLiteral("sicherung_max"), QStringLiteral("14")},
        {QStringLiteral("sicherung_letzte"), QStringLiteral("")},
        {QStringLiteral("haendler_praxistests"), QStringLiteral("[]")},
        {QStringLiteral("preisbeleg_modus"), QStringLiteral("aus")},
        {QStringLiteral("preisbeleg_schwelle"), QStringLiteral("5.0")},
        {QStringLiteral("preisbeleg_max"), QStringLiteral("10")},
        {QStringLiteral("preisbeleg_speicher_mb"), QStringLiteral("250")},
    };
    return werte;
}

QString Datenbank::_datenbankpfad() {
    const QDir ordner(data_dir());
    const QString ziel = ordner.filePath(basis::PROGRAMM.toLower() + QStringLiteral(".db"));
    if (belegt(ziel)) return ziel;
    for (const QString& name : basis::FRUEHERE_NAMEN) {
        const QString kandidat = ordner.filePath(name.toLower() + QStringLiteral(".db"));
        if (!QFileInfo(kandidat).isFile()) continue;
        // When the move fails the earlier file stays in use under its name; the next opening
        // tries again.
        return datenbank_umziehen(kandidat, ziel) ? ziel : kandidat;
    }
    return ziel;
}

QString nummer_schluessel(QStringView eigene_nummer) {
    return basis::falten(basis::trimmen(eigene_nummer));
}

void nummer_schluessel_registrieren(Verbindung& con) {
    con.funktion_registrieren(QStringLiteral("nummer_schluessel"), 1, [](const std::vector<Wert>& a) -> Wert {
        // NULL stays NULL, as SQLite's own text functions do; numbers count by their text.
        if (ist_null(a.at(0))) return Wert{};
        return nummer_schluessel(als_text(a.at(0)));
    });
}

Datenbank::Datenbank(const QString& pfad_) : pfad(pfad_.isEmpty() ? _datenbankpfad() : pfad_), con(pfad) {
    try {
        _verbindung_einrichten();
        // A write-ahead log while the program has the file open: a price run commits once
        // per page it reads, and appending to the log costs a fraction of writing and
        // deleting a rollback journal each time. Closing returns the file to the plain
        // journal, so a closed database is one file that readers can open without writing.
        // A file system that cannot hold a log keeps the journal it has.
        journal_setzen(con, u"PRAGMA journal_mode = WAL", con.wartezeit());
        oeffnungspflege();
        wiederhergestellte_preise = letzte_werte_wiederherstellen();
        bereinigte_seitenhinweise = seitenhinweise_bereinigen();
    } catch (const SqlFehler& f) {
        throw oeffnungsfehler(pfad, f);
    }
}

namespace {
std::atomic<int> zurueckgenommene_importteile{0};
}  // namespace

void Datenbank::unterbrochene_importteile_zuruecknehmen() {
    // The program's own runs write in one transaction and leave no parts: what there is comes
    // from a run of an earlier version that has ended.
    if (!als_ganz(con.wert(u"SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'teilruecknahme')"))
             .value_or(0) ||
        !teile_offen(con))
        return;
    // What could not be taken back now (a full disk, another program's lock) is tried again at
    // the next opening or import; the program still starts.
    try {
        zurueckgenommene_importteile += teile_zuruecknehmen(con).zurueckgenommen;
    } catch (const SqlFehler&) {
        con.rollback();
    }
}

int Datenbank::zurueckgenommene_importteile_abholen() { return zurueckgenommene_importteile.exchange(0); }

void Datenbank::oeffnungspflege() {
    // Before any other write: a repair or upkeep would otherwise change rows of the parts, and
    // the take-back would keep its values as another writer's.
    unterbrochene_importteile_zuruecknehmen();
    con.skript(SCHEMA);
    _nachruesten();
    schluessel_waechter(con);
    woerterbuch_grundstock();
    Transaktion t(con);
    con.ausfuehren(u"INSERT OR IGNORE INTO browserprofil (name, ordner, beschreibung, angelegt_am) "
                   u"VALUES ('Standard', 'browser', ?, ?)",
                   {STANDARD_PROFILNOTIZ.toString(), basis::iso_jetzt()});
    std::vector<std::vector<Wert>> saetze;
    for (const auto& [schluessel, wert] : STANDARD_EINSTELLUNGEN()) saetze.push_back({schluessel, wert});
    con.ausfuehren_viele(u"INSERT OR IGNORE INTO einstellungen (schluessel, wert) VALUES (?, ?)", saetze);
    t.fertig();
    con.commit();
}

void Datenbank::_verbindung_einrichten() {
    // SQLite quietly falls back to reading when it may not write; the program cannot work so.
    if (sqlite3_db_readonly(con.roh(), "main") == 1)
        throw SqlFehler(QStringLiteral("attempt to write a readonly database"), SQLITE_READONLY);
    con.ausfuehren(u"PRAGMA foreign_keys = ON");
    // With the log, NORMAL keeps the file consistent through any crash; a power failure
    // may cost the last commits, not more, and each commit no longer waits for the disk.
    con.ausfuehren(u"PRAGMA synchronous = NORMAL");
    // Room for the sources and fields the list reads whole (a few MB per ten thousand
    // sources), so a reload finds their pages in memory instead of asking the file again.
    con.ausfuehren(u"PRAGMA cache_size = -65536");
    nummer_schluessel_registrieren(con);
}

Datenbank::Datenbank(Nebenschreiber, const QString& pfad_) : pfad(pfad_), con(pfad_), neben_(true) {
    try {
        _verbindung_einrichten();
        schluessel_waechter(con);
    } catch (const SqlFehler& f) {
        throw oeffnungsfehler(pfad, f);
    }
}

Datenbank::Datenbank(NurLesen, const QString& pfad_) : pfad(pfad_), con(Verbindung::nur_lesen(pfad_)), nur_lesen_(true) {
    try {
        nummer_schluessel_registrieren(con);
    } catch (const SqlFehler& f) {
        throw oeffnungsfehler(pfad, f);
    }
}

Datenbank::~Datenbank() { _journal_zurueck(); }

void Datenbank::_journal_zurueck() {
    if (!con.offen() || nur_lesen_ || neben_) return;
    try {
        // Closing discards what was not committed; the journal can only change outside a
        // transaction.
        con.rollback();
        // Needs the file to itself. A connection of this program that the quit has stopped (a
        // worker, a backup) closes within moments and is waited for that long; while another
        // program keeps the file open the log stays, and the last one to close takes it along.
        journal_setzen(con, u"PRAGMA journal_mode = DELETE", std::min(con.wartezeit(), SCHLIESSEN_WARTEN_MS));
    } catch (const std::exception&) {
    }
}

void Datenbank::_nachruesten() {
    Transaktion t(con);
    std::map<QString, std::set<QString>> spalten;
    auto spalten_von = [&](const QString& tabelle) -> const std::set<QString>& {
        auto it = spalten.find(tabelle);
        if (it != spalten.end()) return it->second;
        std::set<QString> namen;
        for (const Zeile& z : con.abfrage(QStringLiteral("PRAGMA table_info(") + tabelle + u')'))
            namen.insert(als_text(z[u"name"]));
        return spalten.emplace(tabelle, std::move(namen)).first->second;
    };
    for (const Nachtrag& n : NACHTRAEGE) {
        const QString tabelle = QString::fromLatin1(n.tabelle);
        const QString spalte = QString::fromLatin1(n.spalte);
        // The lists are read once per table; columns added here are not looked up again.
        const std::set<QString>& vorhanden = spalten_von(tabelle);
        if (vorhanden.empty() || vorhanden.count(spalte)) continue;
        con.ausfuehren(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(tabelle, spalte, QString::fromLatin1(n.deklaration)));
        if (spalte == u"browserprofil")
            con.ausfuehren(u"UPDATE artikel SET browserprofil = 'Standard' WHERE browserprofil IS NULL OR browserprofil = ''");
    }

    // History queries by source (the cascade from a deleted source too) and by source and
    // time must not scan the table.
    con.ausfuehren(u"CREATE INDEX IF NOT EXISTS idx_verlauf_artikel_zeit ON verlauf(artikel_id, zeitpunkt)");
    // The price index and the price events read every good reading (status "ok", a price)
    // of a period source by source in time order: from this index alone, also without
    // visiting the wide history rows. The status is a column of its own so that SQLite knows
    // the index covers the queries' status term.
    con.ausfuehren(u"CREATE INDEX IF NOT EXISTS idx_verlauf_gute_preise ON verlauf(artikel_id, zeitpunkt, preis, status) "
                   u"WHERE status = 'ok' AND preis IS NOT NULL");
    verlauf_zeitindex_anlegen();
    // Earlier files kept indexes whose columns lead one of the above: no query needs them, and
    // each costs every stored reading and every trimmed row one more index update.
    for (const char16_t* name : {u"idx_verlauf_artikel", u"idx_verlauf_zeit", u"idx_verlauf_zeit_status"})
        con.ausfuehren(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QString::fromUtf16(name)));
    // Every reload of the list reads all sources in list order and all fields in field
    // order: walked along these indexes, nothing is sorted (the row id ends every key).
    con.ausfuehren(u"CREATE INDEX IF NOT EXISTS idx_artikel_liste "
                   u"ON artikel(sortierung, eigene_nummer COLLATE NOCASE, url COLLATE NOCASE)");
    con.ausfuehren(u"CREATE INDEX IF NOT EXISTS idx_feld_folge ON feld(artikel_id, sortierung)");
    // The grouped list reads a few fields by name over all sources at every reload.
    con.ausfuehren(u"CREATE INDEX IF NOT EXISTS idx_feld_name ON feld(name)");
    // A group's sources and own tiers are found by the number's key without reading every row.
    // The key is a stored column, written with the row, so that any SQLite tool can check,
    // compact and re-index the file: an index on the program's own function could not be
    // checked without it. Earlier files held such indexes; they go, and the column is filled.
    std::vector<QString> funktionsindizes;
    for (const Zeile& z : con.abfrage(u"SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"))
        if (als_text(z[1]).contains(QStringLiteral("nummer_schluessel("), Qt::CaseInsensitive))
            funktionsindizes.push_back(als_text(z[0]));
    for (const QString& name : funktionsindizes)
        con.ausfuehren(QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(QString(name).replace(u'"', QStringLiteral("\"\""))));
    con.ausfuehren(u"CREATE INDEX IF NOT EXISTS idx_artikel_nummer_schluessel ON artikel(nummer_schluessel)");
    con.ausfuehren(u"CREATE INDEX IF NOT EXISTS idx_eigene_staffel_nummer_schluessel ON eigene_staffel(nummer_schluessel)");
    // Along the index, so that an opening finds the rows without a key without reading all.
    for (const char16_t* tabelle : SCHLUESSEL_TABELLEN) schluessel_nachtragen(con, tabelle);

    // The earlier one-field layout kept the price selector on the source.
    const auto alte = con.abfrage(u"SELECT a.id, a.selektor FROM artikel a WHERE a.selektor <> '' "
                                  u"AND NOT EXISTS (SELECT 1 FROM feld f WHERE f.artikel_id = a.id)");
    if (!alte.empty()) {
        std::vector<std::vector<Wert>> saetze;
        saetze.reserve(alte.size());
        for (const Zeile& z : alte) saetze.push_back({z[0], z[1]});
        con.ausfuehren_viele(
            u"INSERT INTO feld (artikel_id, name, selektor, ist_preis, sortierung) VALUES (?, 'Preis', ?, 1, 0)", saetze);
    }

    // The conditions run at every opening over all fields: cheap tests stand first, so that
    // the costly name comparison only meets rows that can match. A text that trims to empty
    // consists of blanks only and therefore sorts before "!".
    con.ausfuehren(u"UPDATE feld SET selektor = '@image', ist_preis = 0 "
                   u"WHERE selektor < '!' AND trim(selektor) = '' AND lower(trim(name)) = lower(?)",
                   {PRODUKTBILD_NAME});

    con.ausfuehren(u"UPDATE feld SET letzter_wert = (SELECT a.bild_url FROM artikel a WHERE a.id = feld.artikel_id), "
                   u"letzter_status = 'ok' "
                   u"WHERE (letzter_wert IS NULL OR (letzter_wert < '!' AND trim(letzter_wert) = '')) "
                   u"AND lower(trim(name)) = lower(?) "
                   u"AND EXISTS (SELECT 1 FROM artikel a WHERE a.id = feld.artikel_id AND trim(COALESCE(a.bild_url, '')) <> '')",
                   {PRODUKTBILD_NAME});

    if (quelle_ohne_produktbild(con))
        con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, selektor_alt, ist_preis, sortierung, letzter_wert, letzter_status) "
                       u"SELECT a.id, ?, '@image', '', 0, "
                       u"COALESCE((SELECT MAX(f.sortierung) FROM feld f WHERE f.artikel_id = a.id) + 1, 0), "
                       u"NULLIF(trim(COALESCE(a.bild_url, '')), ''), "
                       u"CASE WHEN trim(COALESCE(a.bild_url, '')) <> '' THEN 'ok' ELSE 'neu' END "
                       u"FROM artikel a WHERE NOT EXISTS "
                       u"(SELECT 1 FROM feld f WHERE f.artikel_id = a.id AND lower(trim(f.name)) = lower(?))",
                       {PRODUKTBILD_NAME, PRODUKTBILD_NAME});
    t.fertig();
    con.commit();
}

std::optional<QString> Datenbank::einstellung_wert(const QString& schluessel, const QString& standard) {
    const auto zeile = con.erste(u"SELECT wert FROM einstellungen WHERE schluessel = ?", {schluessel});
    if (!zeile) return standard;
    const Wert& w = zeile->wert(0);
    if (ist_null(w)) return std::nullopt;
    QString text = als_text(w);
    // A stored empty text is a value, not the absence of one.
    if (text.isNull()) text = QStringLiteral("");
    return text;
}

QString Datenbank::einstellung(const QString& schluessel, const QString& standard) {
    auto wert = einstellung_wert(schluessel, standard);
    return wert ? *wert : QString();
}

void Datenbank::einstellung_setzen(const QString& schluessel, const QString& wert) {
    einstellungen_setzen({{schluessel, wert}});
}

void Datenbank::einstellungen_setzen(const std::vector<std::pair<QString, QString>>& werte) {
    {
        Transaktion t(con);
        for (const auto& [schluessel, wert] : werte)
            con.ausfuehren(u"INSERT INTO einstellungen (schluessel, wert) VALUES (?, ?) "
                           u"ON CONFLICT(schluessel) DO UPDATE SET wert = excluded.wert",
                           {schluessel, wert});
        t.fertig();
    }
    con.commit();
}

void Datenbank::einstellung_setzen(const QString& schluessel, const char* wert) {
    einstellung_setzen(schluessel, QString::fromUtf8(wert));
}

void Datenbank::einstellung_setzen(const QString& schluessel, qint64 wert) {
    einstellung_setzen(schluessel, QString::number(wert));
}

void Datenbank::einstellung_setzen(const QString& schluessel, int wert) {
    einstellung_setzen(schluessel, QString::number(wert));
}

void Datenbank::einstellung_setzen(const QString& schluessel, double wert) {
    einstellung_setzen(schluessel, basis::float_text(wert));
}

void Datenbank::einstellung_setzen(const QString& schluessel, bool wert) {
    einstellung_setzen(schluessel, wert ? QStringLiteral("True") : QStringLiteral("False"));
}

void Datenbank::schliessen() {
    if (!con.offen()) return;
    try {
        con.ausfuehren(u"PRAGMA optimize");
    } catch (const SqlFehler&) {
        // A locked or damaged file only misses the optimisation; it is closed all the same.
    }
    _journal_zurueck();
    con.schliessen();
}

}  // namespace db
