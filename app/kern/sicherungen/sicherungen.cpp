#include "sicherungen/sicherungen.h"

#include "auswertungen/faelle.h"
#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/schreibfehler.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "db/einstellungsgrenzen.h"
#include "db/nachruestung.h"
#include "db/schemanamen.h"
#include "db/stammdatengrenzen.h"
#include "db/verbindung.h"
#include "sprache/sprache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QThread>
#include <QUuid>

#include <sqlite3.h>

#include "basis/abbruch.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sicherungen {

std::function<void()> detail::nach_kopierschritt;

namespace {

// A copy on its way ("kelvaro-auto-….db.tmp", datei_sichern) and the restore's check copy in
// the data folder.
const QString KOPIE_REST = QStringLiteral("kelvaro-*.db.tmp");
const QString PRUEFKOPIE_STAMM = QStringLiteral("_wiederherstellung_");
const QString PRUEFKOPIE_REST = QStringLiteral("_wiederherstellung_*.db");
const QString PRUEFKOPIE_ENDUNG = QStringLiteral(".db");

// The absolute path with links resolved, as far as the file exists.
QString echter_pfad(const QString& pfad) {
    const QFileInfo info(pfad);
    const QString echt = info.canonicalFilePath();
    return echt.isEmpty() ? info.absoluteFilePath() : echt;
}

// The check copies in `daten` that no running job holds, with any copy on its way under them.
// Only an entry with its lock beside it is one: a check takes the lock before the file comes,
// and gives it up only once the file is gone, so a killed one leaves both. A file of the user's
// under such a name has none and stays; the backup being restored (`gewaehlt`, resolved)
// stays even with a stale lock beside it, and so does the entry it belongs to.
void pruefkopien_entfernen(const QString& daten, const QString& gewaehlt = QString()) {
    const QString sperre = QStringLiteral(".lock");
    const QDir dir(daten);
    for (const QString& name : dir.entryList({PRUEFKOPIE_REST + sperre, PRUEFKOPIE_REST + QStringLiteral(".tmp") + sperre},
                                             QDir::Files | QDir::Hidden | QDir::System)) {
        const QString eintrag = dir.filePath(name.chopped(sperre.size()));
        bool gewaehlt_dabei = !gewaehlt.isEmpty() && echter_pfad(eintrag) == gewaehlt;
        for (const char* endung : db::BEGLEITER)
            gewaehlt_dabei = gewaehlt_dabei || (!gewaehlt.isEmpty() && echter_pfad(eintrag + QLatin1String(endung)) == gewaehlt);
        if (!gewaehlt_dabei) basis::rest_entfernen(eintrag);
    }
}

QDateTime zeitpunkt(const std::optional<QDateTime>& jetzt) { return jetzt ? *jetzt : basis::jetzt(); }

QString dateiname(const QString& art, const QDateTime& zeit) {
    return QStringLiteral("kelvaro-") + art + u'-' + zeit.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + u'-' +
           QUuid::createUuid().toString(QUuid::Id128).toLower() + QStringLiteral(".db");
}

std::filesystem::path fs_pfad(const QString& pfad) { return std::filesystem::path(pfad.toStdU16String()); }

// A file name as SQLite's file layer takes it: the bytes themselves here, UTF-8 on Windows.
std::filesystem::path bytepfad(const QByteArray& name) {
#ifdef Q_OS_WIN
    return fs_pfad(QString::fromUtf8(name));
#else
    return std::filesystem::path(name.toStdString());
#endif
}

db::SqlFehler sqlite_fehler(int rc) { return db::SqlFehler(QString::fromUtf8(sqlite3_errstr(rc)), rc); }

// Pages per step of a copy that can be stopped: 16 MB of 4 KiB pages, some tens of
// milliseconds.
constexpr int SCHRITT_SEITEN = 4096;

// SQLite's online backup over all pages, in one step, or with `abbruch` in steps with a look
// at the flag between them (basis::Abgebrochen); the destination is rolled back by SQLite
// when a step fails. A source that another connection changes between steps makes SQLite
// start over: the caller holds a read transaction on it throughout.
void seiten_kopieren(sqlite3* ziel, sqlite3* quelle, const std::atomic<bool>* abbruch = nullptr) {
    sqlite3_backup* b = sqlite3_backup_init(ziel, "main", quelle, "main");
    if (!b) throw db::sql_fehler(ziel);
    int rc = SQLITE_OK;
    do {
        if (abbruch && *abbruch) {
            sqlite3_backup_finish(b);
            throw basis::Abgebrochen();
        }
        rc = sqlite3_backup_step(b, abbruch ? SCHRITT_SEITEN : -1);
        if (detail::nach_kopierschritt) detail::nach_kopierschritt();
    } while (rc == SQLITE_OK);
    sqlite3_backup_finish(b);
    int nummer = 0;
    if (rc != SQLITE_DONE && ((rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_FULL))
        sqlite3_file_control(ziel, "main", SQLITE_FCNTL_LAST_ERRNO, &nummer);
    if (rc != SQLITE_DONE) throw db::SqlFehler(QString::fromUtf8(sqlite3_errstr(rc)), rc, nummer);
}

// Every table of `con` (apart from SQLite's own) with the names of its columns.
std::map<QString, std::set<QString>> tabellenspalten(db::Verbindung& con) {
    std::map<QString, std::set<QString>> aus;
    for (const db::Zeile& z : con.abfrage(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"))
        aus[db::als_text(z[0])];
    for (auto& [tabelle, spalten] : aus)
        for (const db::Zeile& z : con.abfrage(u"SELECT name FROM pragma_table_info(?)", {tabelle})) spalten.insert(db::als_text(z[0]));
    return aus;
}

// Newest first; copies of one second by name, which is as good an order as any.
void neueste_zuerst(QFileInfoList& dateien) {
    std::sort(dateien.begin(), dateien.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime za = a.lastModified(), zb = b.lastModified();
        if (za != zb) return za > zb;
        return a.fileName() > b.fileName();
    });
}

// The caller's limit, else the stored one.
int gesetzte_grenze(db::Datenbank& db, const std::optional<QVariant>& maximum) {
    if (maximum && maximum->isValid() && !maximum->isNull()) return grenze(maximum->toString());
    return grenze(db.einstellung(QStringLiteral("sicherung_max"), QStringLiteral("14")));
}

}  // namespace

QString ordner(db::Datenbank& db, const std::optional<QString>& eingetragen) {
    const QString text = (eingetragen ? *eingetragen : db.einstellung(QStringLiteral("sicherung_ordner"), QString())).trimmed();
    if (!text.isEmpty()) return text;
    return QDir(db::data_dir()).filePath(QStringLiteral("sicherungen/automatisch"));
}

std::optional<QDateTime> letzte_sicherung(db::Datenbank& db) {
    const QString text = db.einstellung(QStringLiteral("sicherung_letzte"), QString()).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return basis::iso_lesen(text);
}

bool faellig(db::Datenbank& db, const std::optional<QDateTime>& jetzt) {
    if (db.einstellung(QStringLiteral("sicherung_aktiv"), QStringLiteral("0")) != u"1") return false;
    const std::optional<QDateTime> letzte = letzte_sicherung(db);
    if (!letzte) return true;
    const int tage = db.einstellung(QStringLiteral("sicherung_intervall"), QStringLiteral("taeglich")) == u"woechentlich" ? 7 : 1;
    // From the exact recorded instant, not from calendar days.
    return zeitpunkt(jetzt) >= letzte->addDays(tage);
}

int grenze(const QString& maximum) {
    bool ok = false;
    const int n = maximum.trimmed().toInt(&ok);
    if (!ok) return STANDARD_MAXIMUM;
    return std::clamp(n, KLEINSTES_MAXIMUM, GROESSTES_MAXIMUM);
}

QString datei_sichern(const QString& quelle, const QString& ziel, const std::atomic<bool>* abbruch,
                      const QString& anzeige) {
    const QString ordner_pfad = QFileInfo(ziel).absolutePath();
    if (!QDir().mkpath(ordner_pfad))
        throw basis::Laufzeitfehler(sprache::t("Der Sicherungsordner kann nicht angelegt werden: {pfad}", {{u"pfad", ordner_pfad}}));
    const QString tmp = ziel + QStringLiteral(".tmp");
    // Held while the copy is written: what a killed process left is told from a running copy.
    basis::Arbeitsrest sperre(tmp, ziel);
    sperre.behalten();
    try {
        if (QFileInfo::exists(tmp) && !QFile::remove(tmp))
            throw basis::Laufzeitfehler(sprache::t("Die Datei {pfad} kann nicht gelöscht werden.", {{u"pfad", tmp}}));
        db::begleiter_entfernen(tmp);
        {
            // A second connection sees the last committed state as one snapshot, also while
            // the program's own connection goes on writing.
            db::Verbindung leser = db::Verbindung::nur_lesen(quelle);
            db::Verbindung kopie(tmp);
            // In steps, the snapshot is held between them.
            if (abbruch) {
                leser.ausfuehren(u"BEGIN");
                leser.wert(u"SELECT count(*) FROM sqlite_master");
            }
            try {
                seiten_kopieren(kopie.roh(), leser.roh(), abbruch);
                // The copy is one file of its own, whatever journal its source used.
                kopie.wert(u"PRAGMA journal_mode = DELETE");
            } catch (const db::SqlFehler& f) {
                // Said of the file that could not be written, with the system's reason.
                if (auto schreibfehler = db::schreibfehler_der_datei(f, tmp, anzeige.isEmpty() ? ziel : anzeige))
                    throw *schreibfehler;
                throw;
            }
        }
        std::error_code fehler;
        std::filesystem::rename(fs_pfad(tmp), fs_pfad(ziel), fehler);
        if (fehler)
            throw basis::Laufzeitfehler(sprache::t("Die Sicherung kann nicht unter {pfad} abgelegt werden: {fehler}",
                                                   {{u"pfad", ziel}, {u"fehler", QString::fromStdString(fehler.message())}}));
    } catch (...) {
        QFile::remove(tmp);
        db::begleiter_entfernen(tmp);
        throw;
    }
    return ziel;
}

Plan planen(db::Datenbank& db, const std::optional<QDateTime>& jetzt, bool automatisch,
            const std::optional<QString>& zielordner, const std::optional<QVariant>& maximum) {
    // The copy is read through a second connection: it sees what is committed.
    db.con.commit();
    Plan plan;
    plan.quelle = db.pfad;
    plan.zeit = zeitpunkt(jetzt);
    plan.automatisch = automatisch;
    plan.ordner = ordner(db, zielordner);
    plan.ziel = QDir(plan.ordner).filePath(dateiname(automatisch ? QStringLiteral("auto") : QStringLiteral("manuell"), plan.zeit));
    plan.maximum = gesetzte_grenze(db, maximum);
    return plan;
}

void kopieren_und_begrenzen(const Plan& plan, const std::atomic<bool>* abbruch) {
    basis::reste_entfernen(plan.ordner, {KOPIE_REST});
    datei_sichern(plan.quelle, plan.ziel, abbruch);
    if (plan.automatisch) ordner_begrenzen(plan.ordner, plan.maximum);
}

void vermerken(db::Datenbank& db, const Plan& plan) {
    if (plan.automatisch) db.einstellung_setzen(QStringLiteral("sicherung_letzte"), basis::iso_sekunden(plan.zeit));
}

void hand_vermerken(db::Datenbank& db, const Plan& plan) {
    if (!plan.automatisch) db.einstellung_setzen(QStringLiteral("sicherung_letzte_hand"), basis::iso_sekunden(plan.zeit));
}

std::optional<QDateTime> letzte_handsicherung(db::Datenbank& db) {
    const QString text = db.einstellung(QStringLiteral("sicherung_letzte_hand"), QString()).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return basis::iso_lesen(text);
}

QString erstellen(db::Datenbank& db, const std::optional<QDateTime>& jetzt, bool automatisch,
                  const std::optional<QString>& zielordner, const std::optional<QVariant>& maximum) {
    const Plan plan = planen(db, jetzt, automatisch, zielordner, maximum);
    basis::reste_entfernen(plan.ordner, {KOPIE_REST});
    datei_sichern(plan.quelle, plan.ziel);
    vermerken(db, plan);
    if (plan.automatisch) ordner_begrenzen(plan.ordner, plan.maximum);
    return plan.ziel;
}

void ordner_begrenzen(const QString& ordner_pfad, int maximum) {
    QDir dir(ordner_pfad);
    if (!dir.exists()) return;
    QFileInfoList dateien = dir.entryInfoList({QStringLiteral("kelvaro-auto-*.db")}, QDir::Files | QDir::Hidden);
    neueste_zuerst(dateien);
    const int behalten = std::clamp(maximum, KLEINSTES_MAXIMUM, GROESSTES_MAXIMUM);
    // A file that cannot be deleted stays; the others still go.
    for (qsizetype i = behalten; i < dateien.size(); ++i) QFile::remove(dateien[i].absoluteFilePath());
}

void begrenzen(db::Datenbank& db, const std::optional<QString>& zielordner, const std::optional<QVariant>& maximum) {
    ordner_begrenzen(ordner(db, zielordner), gesetzte_grenze(db, maximum));
}

std::vector<Eintrag> liste(db::Datenbank& db) {
    QDir dir(ordner(db));
    if (!dir.exists()) return {};
    QFileInfoList dateien = dir.entryInfoList({QStringLiteral("kelvaro-*.db")}, QDir::Files | QDir::Hidden);
    neueste_zuerst(dateien);
    std::vector<Eintrag> ergebnis;
    for (const QFileInfo& d : dateien) {
        if (!d.lastModified().isValid()) continue;
        ergebnis.push_back({QDir::toNativeSeparators(d.filePath()), d.size(), d.lastModified()});
    }
    return ergebnis;
}

QString sql_grund(const db::SqlFehler& fehler, const QString& sonst) {
    // A write the system stopped (a full disk, the file-size limit) has its own reason, which
    // SQLite's words ("disk I/O error") do not tell.
    switch (fehler.systemnummer()) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
        return basis::schreibgrund(fehler.systemnummer(), fehler.roh());
    default: break;
    }
    QString grund;
    switch (fehler.grundcode()) {
    case SQLITE_FULL: grund = sprache::t("Auf dem Datenträger ist nicht genug Platz frei"); break;
    case SQLITE_IOERR: grund = sprache::t("Beim Lesen oder Schreiben einer Datei trat ein Fehler auf"); break;
    case SQLITE_CANTOPEN: grund = sprache::t("Die Datei lässt sich nicht öffnen"); break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: grund = sprache::t("Für die Datei fehlen die nötigen Rechte"); break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: grund = sprache::t("Die Datenbank wird gerade von einem anderen Vorgang benutzt"); break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: grund = sprache::t("Die Datenbank ist beschädigt"); break;
    case SQLITE_NOMEM: grund = sprache::t("Der Arbeitsspeicher reicht nicht aus"); break;
    default: grund = sonst.isEmpty() ? sprache::t("Die Datenbank hat einen Fehler gemeldet") : sonst;
    }
    return basis::mit_technischer_angabe(grund, fehler.roh());
}

namespace {

// Keys up to here leave room for every row the program adds later: at SQLite's last key
// (2^63 - 1) every new row of the table fails.
constexpr qint64 SCHLUESSEL_GRENZE = qint64(1) << 62;

QString bezeichner(const QString& name) { return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

QString einsetzen(const QString& text, const QString& tabelle) {
    return sprache::einsetzen(text, {{u"tabelle", db::tabelle_anzeige(tabelle)}, {u"grenze", basis::ganz_anzeige(SCHLUESSEL_GRENZE)}});
}

// One table of the program's own schema, as a new store has it.
struct Tabelle {
    struct Verweis {
        QString spalte;
        QString eltern;
        QString eltern_spalte;
    };
    QString name;
    QStringList spalten;            // in table order
    QString schluessel;             // the integer key (INTEGER PRIMARY KEY); empty without one
    bool zaehler = false;           // AUTOINCREMENT: its counter stands in sqlite_sequence
    std::vector<Verweis> verweise;  // its foreign keys
};

struct Programmschema {
    // Each after the tables its foreign keys name: copied in this order, a child row finds
    // every parent row that came in.
    std::vector<Tabelle> tabellen;
    // The indexes a new store has after its opening, by name, as the schema table holds them
    // (SQLite's own indexes of a table's keys aside: those come with the table).
    std::map<QString, QString> indizes;
};

// The program's own schema, read from a new store.
const Programmschema& programmschema() {
    static const Programmschema schema = [] {
        db::Datenbank leer(QStringLiteral(":memory:"));
        Programmschema aus;
        for (const db::Zeile& z : leer.con.abfrage(u"SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"))
            aus.indizes[db::als_text(z[0])] = db::als_text(z[1]);
        std::vector<Tabelle> offen;
        for (const db::Zeile& z : leer.con.abfrage(
                 u"SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name")) {
            Tabelle t;
            t.name = db::als_text(z[0]);
            t.zaehler = db::als_text(z[1]).contains(QStringLiteral("AUTOINCREMENT"), Qt::CaseInsensitive);
            int schluesselteile = 0;
            QString ganz;
            for (const db::Zeile& sp : leer.con.abfrage(u"SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid", {t.name})) {
                t.spalten << db::als_text(sp[0]);
                if (db::als_ganz(sp[2]).value_or(0) <= 0) continue;
                ++schluesselteile;
                if (db::als_text(sp[1]).compare(u"INTEGER", Qt::CaseInsensitive) == 0) ganz = db::als_text(sp[0]);
            }
            if (schluesselteile == 1) t.schluessel = ganz;
            for (const db::Zeile& v : leer.con.abfrage(u"SELECT \"from\", \"table\", \"to\" FROM pragma_foreign_key_list(?)", {t.name}))
                t.verweise.push_back({db::als_text(v[0]), db::als_text(v[1]), db::ist_null(v[2]) ? QString() : db::als_text(v[2])});
            offen.push_back(std::move(t));
        }
        std::vector<Tabelle> geordnet;
        std::set<QString> fertig;
        while (!offen.empty()) {
            auto bereit = std::find_if(offen.begin(), offen.end(), [&](const Tabelle& t) {
                return std::all_of(t.verweise.begin(), t.verweise.end(),
                                   [&](const Tabelle::Verweis& v) { return v.eltern == t.name || fertig.count(v.eltern); });
            });
            // The program's schema has no cycle; should one appear, its rows still come in whole.
            if (bereit == offen.end()) bereit = offen.begin();
            fertig.insert(bereit->name);
            geordnet.push_back(std::move(*bereit));
            offen.erase(bereit);
        }
        for (Tabelle& t : geordnet)
            for (Tabelle::Verweis& v : t.verweise)
                if (v.eltern_spalte.isEmpty())
                    for (const Tabelle& e : geordnet)
                        if (e.name == v.eltern) v.eltern_spalte = e.schluessel;
        aus.tabellen = std::move(geordnet);
        return aus;
    }();
    return schema;
}

// The SQL function ohne_steuerzeichen(x): a text without the control characters the import
// drops (basis::ohne_steuerzeichen); any other value as it is.
void ohne_steuerzeichen_sql(sqlite3_context* k, int, sqlite3_value** w) {
    if (sqlite3_value_type(w[0]) != SQLITE_TEXT) {
        sqlite3_result_value(k, w[0]);
        return;
    }
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(w[0]));
    const QByteArray sauber = basis::ohne_steuerzeichen(QString::fromUtf8(p, sqlite3_value_bytes(w[0]))).toUtf8();
    sqlite3_result_text(k, sauber.constData(), int(sauber.size()), SQLITE_TRANSIENT);
}

// The SQL function hat_steuerzeichen(x): 1 for a text that holds one of them.
void hat_steuerzeichen_sql(sqlite3_context* k, int, sqlite3_value** w) {
    const bool ja = sqlite3_value_type(w[0]) == SQLITE_TEXT &&
                    basis::hat_steuerzeichen(std::string_view(reinterpret_cast<const char*>(sqlite3_value_text(w[0])),
                                                              size_t(sqlite3_value_bytes(w[0]))));
    sqlite3_result_int(k, ja ? 1 : 0);
}

// The SQL function textlaenge(x): a text's length as db::textlaenge counts it, whole; a
// BLOB's bytes; NULL for anything else.
void textlaenge_sql(sqlite3_context* k, int, sqlite3_value** w) {
    const int typ = sqlite3_value_type(w[0]);
    if (typ == SQLITE_TEXT)
        sqlite3_result_int64(k, db::textlaenge(std::string_view(reinterpret_cast<const char*>(sqlite3_value_text(w[0])),
                                                                size_t(sqlite3_value_bytes(w[0])))));
    else if (typ == SQLITE_BLOB)
        sqlite3_result_int64(k, sqlite3_value_bytes(w[0]));
    else
        sqlite3_result_null(k);
}

void textfunktionen(db::Verbindung& con) {
    for (const auto& [name, funktion] : {std::pair{"ohne_steuerzeichen", &ohne_steuerzeichen_sql},
                                         std::pair{"hat_steuerzeichen", &hat_steuerzeichen_sql},
                                         std::pair{"textlaenge", &textlaenge_sql}})
        if (sqlite3_create_function_v2(con.roh(), name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, funktion, nullptr,
                                       nullptr, nullptr) != SQLITE_OK)
            throw db::sql_fehler(con.roh());
}

// The characters the texts of `tabelle` (just filled in the new store `con`) hold together,
// after a check that each of them fits its cap (db::lesegrenze) and that the rows stay within
// theirs: one pass over the table. Each text is counted whole, as the program holds it
// (db::textlaenge over all its bytes): SQLite's length() stops at a NUL, and the rest of the
// text behind it would pass uncounted. The control characters the import drops go, in the
// columns that hold any. `zeilen` and `text` count on over the tables of one file.
void texte_pruefen(db::Verbindung& con, const QString& tabelle, const Pruefmeldungen& meldungen, qint64& zeilen,
                   qint64& text) {
    QStringList spalten, auswahl{QStringLiteral("rowid")};
    std::vector<int> grenzen;
    for (const db::Zeile& sp : con.abfrage(u"SELECT name, type FROM main.pragma_table_info(?) ORDER BY cid", {tabelle})) {
        if (db::als_text(sp[1]).compare(u"TEXT", Qt::CaseInsensitive) != 0) continue;
        const QString spalte = db::als_text(sp[0]);
        spalten << spalte;
        auswahl << bezeichner(spalte);
        grenzen.push_back(db::lesegrenze(tabelle, spalte));
    }
    const QString name = bezeichner(tabelle);
    sqlite3_stmt* roh = nullptr;
    const QByteArray sql = QStringLiteral("SELECT %1 FROM main.%2").arg(auswahl.join(u", "), name).toUtf8();
    if (sqlite3_prepare_v2(con.roh(), sql.constData(), int(sql.size()), &roh, nullptr) != SQLITE_OK)
        throw db::sql_fehler(con.roh());
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> abfrage(roh, &sqlite3_finalize);
    std::vector<bool> mit_steuerzeichen(size_t(spalten.size()), false);
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(roh)) == SQLITE_ROW) {
        ++zeilen;
        for (int i = 0; i < spalten.size(); ++i) {
            const int typ = sqlite3_column_type(roh, i + 1);
            if (typ != SQLITE_TEXT && typ != SQLITE_BLOB) continue;
            qint64 laenge = 0;
            if (typ == SQLITE_TEXT) {
                const std::string_view t(reinterpret_cast<const char*>(sqlite3_column_text(roh, i + 1)),
                                         size_t(sqlite3_column_bytes(roh, i + 1)));
                laenge = db::textlaenge(t);
                if (!mit_steuerzeichen[size_t(i)] && laenge <= grenzen[size_t(i)] && basis::hat_steuerzeichen(t))
                    mit_steuerzeichen[size_t(i)] = true;
            } else {
                laenge = sqlite3_column_bytes(roh, i + 1);
            }
            if (laenge > grenzen[size_t(i)])
                throw basis::Eingabefehler(sprache::einsetzen(meldungen.text, {{u"tabelle", db::tabelle_anzeige(tabelle)},
                                                                               {u"spalte", db::spalte_anzeige(spalten[i])},
                                                                               {u"zeile", basis::ganz_anzeige(sqlite3_column_int64(roh, 0))},
                                                                               {u"grenze", basis::ganz_anzeige(grenzen[size_t(i)])}}));
            text += laenge;
        }
    }
    if (rc != SQLITE_DONE) throw db::sql_fehler(con.roh());
    if (zeilen > ZEILEN_HOECHSTENS)
        throw basis::Eingabefehler(sprache::einsetzen(meldungen.zeilen, {{u"tabelle", db::tabelle_anzeige(tabelle)}, {u"grenze", basis::ganz_anzeige(ZEILEN_HOECHSTENS)}}));
    if (text > GESAMTTEXT_HOECHSTENS)
        throw basis::Eingabefehler(
            sprache::einsetzen(meldungen.gesamttext, {{u"tabelle", db::tabelle_anzeige(tabelle)}, {u"grenze", basis::ganz_anzeige(GESAMTTEXT_HOECHSTENS)}}));
    for (int i = 0; i < spalten.size(); ++i) {
        if (!mit_steuerzeichen[size_t(i)]) continue;
        try {
            con.ausfuehren(QStringLiteral("UPDATE main.%1 SET %2 = ohne_steuerzeichen(%2) WHERE hat_steuerzeichen(%2)")
                               .arg(name, bezeichner(spalten[i])));
        } catch (const db::SqlFehler& f) {
            // Two keys that differ only in such a character.
            if (f.grundcode() == SQLITE_CONSTRAINT) throw basis::Eingabefehler(einsetzen(meldungen.zeile, tabelle));
            throw;
        }
    }
}

// A value of a number column as the message names it: a number in the interface language's
// form, a text quoted and cut short.
QString wert_text(const db::Wert& wert) {
    if (db::ist_text(wert)) {
        const QString text = std::get<QString>(wert);
        return u'„' + (text.size() > 40 ? text.left(40) + u'…' : text) + u'“';
    }
    if (db::ist_zahl(wert)) return basis::dezimal_anzeige(std::get<double>(wert));
    if (db::ist_ganz(wert)) return basis::ganz_anzeige(std::get<qint64>(wert));
    return db::beschreibung(wert);
}

// The numbers of `tabelle` (just filled in the new store `con`) within the ranges of the
// dialogs and the import: prices, VAT rates, factors and a source's wait, and the settings
// the settings dialog offers within its. A number column holds numbers or nothing: a text
// there (other than the empty one an earlier build may have left) refuses the file as a
// number out of range does.
void werte_pruefen(db::Verbindung& con, const QString& tabelle, const Pruefmeldungen& meldungen) {
    static const std::pair<QStringView, QStringView> SPALTEN[] = {
        {u"artikel", u"eigener_preis"}, {u"artikel", u"letzter_preis"}, {u"artikel", u"vorheriger_preis"},
        {u"artikel", u"letzter_streichpreis"}, {u"artikel", u"mwst_satz"}, {u"artikel", u"faktor"},
        {u"artikel", u"warte_ms"}, {u"verlauf", u"preis"}, {u"vk_verlauf", u"vk"},
    };
    const auto melden = [&](const QString& spalte, const QString& zeile, const db::Wert& wert, const QString& bereich) {
        throw basis::Eingabefehler(sprache::einsetzen(meldungen.wert, {{u"tabelle", db::tabelle_anzeige(tabelle)},
                                                                       {u"spalte", db::spalte_anzeige(spalte)},
                                                                       {u"zeile", zeile},
                                                                       {u"wert", wert_text(wert)},
                                                                       {u"bereich", bereich}}));
    };
    const QString name = bezeichner(tabelle);
    for (const auto& [in_tabelle, spalte] : SPALTEN) {
        if (in_tabelle != tabelle) continue;
        // A source's own wait holds the setting's range.
        const db::Zahlbereich bereich = spalte == u"warte_ms"
                                            ? db::Zahlbereich{db::einstellungsbereich(spalte)->min, db::einstellungsbereich(spalte)->max}
                                            : db::zahlbereich(spalte).value();
        const QString spalte_sql = bezeichner(spalte.toString());
        const auto zeile = con.erste(
            QStringLiteral("SELECT rowid, %1 FROM main.%2 WHERE (typeof(%1) IN ('text', 'blob') AND %1 <> '') OR "
                           "(typeof(%1) IN ('integer', 'real') AND NOT (%1 >= ? AND %1 <= ?)) LIMIT 1")
                .arg(spalte_sql, name),
            {bereich.von, bereich.bis});
        if (zeile)
            melden(spalte.toString(), basis::ganz_anzeige(db::als_ganz(zeile->wert(0)).value_or(0)), zeile->wert(1),
                   db::bereich_text(bereich.von, bereich.bis, 0));
    }
    if (tabelle != u"einstellungen") return;
    for (const db::Zeile& z : con.abfrage(u"SELECT schluessel, wert FROM main.einstellungen")) {
        const QString schluessel = db::als_text(z[0]);
        const db::Wert& wert = z[1];
        // This machine's own settings replace the file's.
        if (db::einstellungsbereich_text(schluessel).isEmpty() || db::ist_null(wert) ||
            eigene_einstellungen().contains(schluessel))
            continue;
        if (db::ist_text(wert) ? db::einstellung_zulaessig(schluessel, std::get<QString>(wert))
                               : db::einstellung_zulaessig(schluessel, db::als_text(wert)))
            continue;
        melden(QStringLiteral("wert"), u'„' + schluessel.left(100) + u'“', wert, db::einstellungsbereich_text(schluessel));
    }
}

// Builds the store `ziel` from the rows of the checked `kopie`, whose tables have the columns
// `vorhanden`: the program's schema, then table by table, parents first, the columns of that
// schema the file has, in one transaction. A row whose parent did not come in is left out;
// the number of those is returned. A row the schema refuses refuses the file, and so do a key
// the file does not hold as a whole number and a key or key counter beyond SCHLUESSEL_GRENZE,
// the keys read from the new store once the rows are in. Each table's counter ends above the
// larger of the largest key that came in and the file's counter. Nothing of the file but its
// rows comes in.
qint64 neu_aufbauen(const QString& kopie, const QString& ziel, const std::map<QString, std::set<QString>>& vorhanden,
                    const Pruefmeldungen& meldungen, const std::atomic<bool>* abbruch, int seitengroesse) {
    db::Optionen optionen;
    optionen.uri = true;
    db::Verbindung con(db::datei_uri(ziel), optionen);
    con.abbruch_bei(abbruch);
    textfunktionen(con);
    // A temporary until it replaces the copy: a crash leaves nothing worth keeping.
    con.wert(u"PRAGMA journal_mode = MEMORY");
    con.ausfuehren(u"PRAGMA synchronous = OFF");
    // Set before the first table: pages of the live database's size go into its log.
    if (seitengroesse > 0) con.ausfuehren(QStringLiteral("PRAGMA page_size = %1").arg(seitengroesse));
    // The tables as a new store has them; the indexes come after the rows, which is quicker
    // than keeping them up row by row.
    con.skript(db::SCHEMA);
    con.commit();
    // Each child row is tested against its parents by the copy itself: left out, not refused.
    con.ausfuehren(u"PRAGMA foreign_keys = OFF");
    con.ausfuehren(u"ATTACH DATABASE ? AS kopie", {db::datei_uri(kopie) + QStringLiteral("?mode=ro")});
    const bool mit_zaehlern =
        con.erste(u"SELECT 1 FROM kopie.sqlite_master WHERE type = 'table' AND name = 'sqlite_sequence'").has_value();

    qint64 ausgelassen = 0, zeilen = 0, text = 0;
    db::Transaktion t(con);
    for (const Tabelle& tabelle : programmschema().tabellen) {
        const auto da = vorhanden.find(tabelle.name);
        // Missing in a file of an earlier version: the table stays empty. The take-backs a
        // run left pending belong to the machine of that run: replayed at the opening, they
        // would write rows that no check here saw.
        if (da == vorhanden.end() || tabelle.name == u"teilruecknahme") continue;
        const std::set<QString>& spalten = da->second;
        const QString name = bezeichner(tabelle.name);

        // The file's key counter, when it is a whole number; its rows' keys are read from the
        // new store once they are in (below): the file's own MAX may be answered by an index
        // that does not agree with its table, and a text key sorts above every number.
        const bool mit_schluessel = !tabelle.schluessel.isEmpty() && spalten.count(tabelle.schluessel);
        qint64 oben = 0;
        if (mit_schluessel && tabelle.zaehler && mit_zaehlern) {
            oben = db::als_ganz(con.wert(QStringLiteral("SELECT MAX(seq) FROM kopie.sqlite_sequence "
                                                        "WHERE name = ? AND typeof(seq) = 'integer'"),
                                         {tabelle.name}))
                       .value_or(0);
            if (oben > SCHLUESSEL_GRENZE) throw basis::Eingabefehler(einsetzen(meldungen.schluessel, tabelle.name));
        }

        QStringList ziele, quellen, bedingungen;
        for (const QString& spalte : tabelle.spalten) {
            // A column the upkeep adds gets its default.
            if (!spalten.count(spalte)) continue;
            ziele << bezeichner(spalte);
            const QString q = QStringLiteral("q.") + bezeichner(spalte);
            if (spalte == u"nummer_schluessel") {
                // The key of the own number is worked out by the upkeep, never taken from a file.
                quellen << QStringLiteral("NULL");
            } else if (mit_schluessel && spalte == tabelle.schluessel) {
                // Only a whole number is a key the file gave its row: NULL would take a fresh
                // key, and the text '6' would become 6, either of them perhaps the key of a
                // gone parent whose rows would then pass to this one. Anything else goes in as
                // a text that is no number, which the key column refuses (a datatype
                // mismatch), and with it the file.
                quellen << QStringLiteral("CASE WHEN typeof(%1) = 'integer' OR (typeof(%1) = 'real' AND %1 = CAST(%1 AS INTEGER)) "
                                          "THEN %1 ELSE 'kein Schlüssel' END")
                               .arg(q);
            } else {
                quellen << q;
            }
        }
        for (const Tabelle::Verweis& v : tabelle.verweise)
            if (spalten.count(v.spalte))
                bedingungen << QStringLiteral("(q.%1 IS NULL OR EXISTS (SELECT 1 FROM main.%2 AS e WHERE e.%3 = q.%1))")
                                   .arg(bezeichner(v.spalte), bezeichner(v.eltern), bezeichner(v.eltern_spalte));
        // Along the table itself: an index of the file that covers every column could
        // otherwise be read in its place, and nothing checked that it agrees with the table.
        const QString sql = QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM kopie.%1 AS q NOT INDEXED").arg(name, ziele.join(u", "), quellen.join(u", ")) +
                            (bedingungen.isEmpty() ? QString() : QStringLiteral(" WHERE ") + bedingungen.join(u" AND "));
        try {
            con.ausfuehren(sql);
        } catch (const db::SqlFehler& f) {
            // NOT NULL, CHECK, UNIQUE, or a key that is no whole number.
            if (f.grundcode() == SQLITE_CONSTRAINT || f.grundcode() == SQLITE_MISMATCH)
                throw basis::Eingabefehler(einsetzen(meldungen.zeile, tabelle.name));
            throw;
        }
        if (!bedingungen.isEmpty()) {
            const qint64 uebernommen = con.geaendert();
            // Counted along the table itself, as the copy read it, not along an index of the file.
            ausgelassen +=
                db::als_ganz(con.wert(QStringLiteral("SELECT COUNT(*) FROM kopie.%1 NOT INDEXED").arg(name))).value_or(uebernommen) -
                uebernommen;
        }

        // The dashboard's memory of checked cases and first sightings, as an earlier version
        // kept it without a bound: beyond its cap it goes, and the cases show again, rather than
        // the whole backup refused.
        if (tabelle.name == u"einstellungen")
            con.ausfuehren(u"DELETE FROM main.einstellungen WHERE schluessel IN (?, ?) AND textlaenge(wert) > ?",
                           {auswertungen::QUITTIERUNGEN_SCHLUESSEL, auswertungen::ENTSTEHUNGEN_SCHLUESSEL,
                            qint64(db::lesegrenze(u"einstellungen", u"wert"))});
        texte_pruefen(con, tabelle.name, meldungen, zeilen, text);
        werte_pruefen(con, tabelle.name, meldungen);

        if (mit_schluessel) {
            // Every key is a whole number here. MAX over the key alone is read from the end of
            // the table, not by a scan.
            oben = std::max(oben, db::als_ganz(con.wert(QStringLiteral("SELECT MAX(%1) FROM main.%2")
                                                             .arg(bezeichner(tabelle.schluessel), name)))
                                      .value_or(0));
            if (oben > SCHLUESSEL_GRENZE) throw basis::Eingabefehler(einsetzen(meldungen.schluessel, tabelle.name));
        }
        if (mit_schluessel && tabelle.zaehler) {
            // The counter ends above every key that came in and the file's own counter.
            con.ausfuehren(u"DELETE FROM main.sqlite_sequence WHERE name = ?", {tabelle.name});
            if (oben > 0) con.ausfuehren(u"INSERT INTO main.sqlite_sequence (name, seq) VALUES (?, ?)", {tabelle.name, oben});
        }
    }
    t.fertig();
    con.commit();
    con.ausfuehren(u"DETACH DATABASE kopie");

    // The program's indexes over the copied rows, each sorted once, as a new store defines them;
    // the opening afterwards finds them in place. The sort spills to temporary files beyond a
    // modest cache, and helper threads share it.
    con.ausfuehren(u"PRAGMA cache_size = -16384");
    con.ausfuehren(u"PRAGMA threads = 3");
    std::set<QString> vorhanden_indizes;
    for (const db::Zeile& z : con.abfrage(u"SELECT name FROM sqlite_master WHERE type = 'index'"))
        vorhanden_indizes.insert(db::als_text(z[0]));
    for (const auto& [name, sql] : programmschema().indizes)
        if (!vorhanden_indizes.count(name)) con.ausfuehren(sql);
    con.commit();
    return ausgelassen;
}

// A file opened read-only through SQLite's own file layer, which shares its locks with every
// connection of this process to the same file, as SQLite's connections share them.
class Vfsdatei {
public:
    explicit Vfsdatei(const QString& pfad) : vfs_(sqlite3_vfs_find(nullptr)), name_(pfad.toUtf8()) {
        dateiname_ = sqlite3_create_filename(name_.constData(), "", "", 0, nullptr);
        datei_ = static_cast<sqlite3_file*>(sqlite3_malloc(vfs_->szOsFile));
        if (!dateiname_ || !datei_) {
            schliessen();
            throw sqlite_fehler(SQLITE_NOMEM);
        }
        std::memset(datei_, 0, size_t(vfs_->szOsFile));
        const int rc = vfs_->xOpen(vfs_, dateiname_, datei_, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, nullptr);
        if (rc != SQLITE_OK) {
            schliessen();
            throw sqlite_fehler(rc);
        }
    }
    ~Vfsdatei() { schliessen(); }
    Vfsdatei(const Vfsdatei&) = delete;
    Vfsdatei& operator=(const Vfsdatei&) = delete;
    sqlite3_file* operator->() const { return datei_; }
    sqlite3_file* roh() const { return datei_; }

private:
    void schliessen() {
        if (datei_ && datei_->pMethods) datei_->pMethods->xClose(datei_);
        sqlite3_free(datei_);
        sqlite3_free_filename(dateiname_);
        datei_ = nullptr;
        dateiname_ = nullptr;
    }
    sqlite3_vfs* vfs_;
    QByteArray name_;
    sqlite3_filename dateiname_ = nullptr;
    sqlite3_file* datei_ = nullptr;
};

// How long the restore waits for a writer of the chosen file to let a reader in.
constexpr int BELEGT_FRIST_MS = 3000;

basis::Laufzeitfehler belegt_fehler() {
    return basis::Laufzeitfehler(
        sprache::t("Die Datei wird gerade von einem anderen Programm benutzt und lässt sich deshalb nicht in einem "
                   "vollständigen Stand lesen. Schließen Sie das andere Programm (etwa ein zweites Kelvaro) oder "
                   "warten Sie, bis es fertig ist, und versuchen Sie es dann erneut. Ihr Datenstand ist unverändert."));
}

// The shared lock of a reader on the database `pfad`, as SQLite takes it for a read: while it
// is held no writer in the rollback journal commits, so the file holds one committed state,
// and the last connection in the write-ahead log neither checkpoints nor deletes its log.
// Waits BELEGT_FRIST_MS for a writer that is committing, then gives up with belegt_fehler.
class Lesesperre {
public:
    Lesesperre(const QString& pfad, const std::atomic<bool>* abbruch) : datei_(pfad) {
        QDeadlineTimer frist(BELEGT_FRIST_MS);
        for (;;) {
            const int rc = datei_->pMethods->xLock(datei_.roh(), SQLITE_LOCK_SHARED);
            if (rc == SQLITE_OK) return;
            if (rc != SQLITE_BUSY) throw sqlite_fehler(rc);
            if (frist.hasExpired()) throw belegt_fehler();
            basis::abbruch_pruefen(abbruch);
            QThread::msleep(5);
        }
    }
    ~Lesesperre() { datei_->pMethods->xUnlock(datei_.roh(), SQLITE_LOCK_NONE); }

    // The file is read through the lock's own handle only: the system's locks belong to the
    // process, and closing any other handle of it on the file would drop this one.
    qint64 groesse() const {
        sqlite3_int64 n = 0;
        const int rc = datei_->pMethods->xFileSize(datei_.roh(), &n);
        if (rc != SQLITE_OK) throw sqlite_fehler(rc);
        return n;
    }
    // Up to `n` bytes from `stelle`; fewer at the end of the file.
    qint64 lesen(char* ziel, qint64 stelle, qint64 n) const {
        n = std::clamp<qint64>(groesse() - stelle, 0, n);
        if (n == 0) return 0;
        const int rc = datei_->pMethods->xRead(datei_.roh(), ziel, int(n), stelle);
        if (rc != SQLITE_OK) throw sqlite_fehler(rc);
        return n;
    }
    QByteArray kopf() const {
        QByteArray k(100, '\0');
        k.truncate(qsizetype(lesen(k.data(), 0, k.size())));
        return k;
    }

private:
    Vfsdatei datei_;
};

const QByteArray SQLITE_KENNUNG("SQLite format 3", 16);

// Whether `pfad`, whose first bytes are `kopf`, can be read where it lies, without a copy first: one file with the rollback
// journal (header bytes 18 and 19 both 1) and nothing of SQLite's beside it. A file in the
// write-ahead log holds part of its content in the log, and a journal beside it would have
// to be rolled back into it; either needs files SQLite creates beside it.
bool allein_lesbar(const QString& pfad, const QByteArray& kopf) {
    for (const char* endung : db::BEGLEITER)
        if (QFileInfo::exists(pfad + QLatin1String(endung))) return false;
    return kopf.size() == 100 && kopf.startsWith(SQLITE_KENNUNG) && kopf[18] == 1 && kopf[19] == 1;
}

basis::Laufzeitfehler lesefehler(const QFile& datei) {
    return basis::Laufzeitfehler(sprache::t("Die Datei {pfad} kann nicht gelesen werden: {fehler}",
                                            {{u"pfad", QDir::toNativeSeparators(datei.fileName())}, {u"fehler", datei.errorString()}}));
}

// Copies the first `laenge` bytes of the file `von` to `nach`, then `nullen` zero bytes. The
// copy can be written whatever `von` allows: SQLite rolls an interrupted change back in it.
// With `gesperrt`, `von` is read through that lock's handle.
void datei_kopieren(const QString& von, const QString& nach, qint64 laenge, const std::atomic<bool>* abbruch,
                    qint64 nullen = 0, const Lesesperre* gesperrt = nullptr) {
    QFile quelle(von);
    if (!gesperrt && !quelle.open(QIODevice::ReadOnly)) throw lesefehler(quelle);
    QFile ziel(nach);
    int nummer = 0;
    const auto schreibfehler = [&] { return basis::schreibfehler(nach, basis::schreibnummer(nummer, ziel.size()), ziel.errorString()); };
    // Unbuffered: each failing write is seen at once, with its error number.
    errno = 0;
    if (!ziel.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        nummer = errno;
        throw schreibfehler();
    }
    QByteArray block(1 << 20, Qt::Uninitialized);
    const auto schreiben = [&](qint64 n) {
        errno = 0;
        if (ziel.write(block.constData(), n) != n) {
            nummer = errno;
            throw schreibfehler();
        }
    };
    for (qint64 rest = laenge, stelle = 0; rest > 0; stelle += block.size()) {
        basis::abbruch_pruefen(abbruch);
        const qint64 n = gesperrt ? gesperrt->lesen(block.data(), stelle, std::min<qint64>(block.size(), rest))
                                  : quelle.read(block.data(), std::min<qint64>(block.size(), rest));
        if (n < 0) throw lesefehler(quelle);
        if (n == 0) break;
        schreiben(n);
        rest -= n;
    }
    if (nullen <= 0) return;
    block.fill('\0', qsizetype(std::min<qint64>(block.size(), nullen)));
    for (qint64 rest = nullen; rest > 0; rest -= block.size()) schreiben(std::min<qint64>(block.size(), rest));
}

// What SQLite can use of the files beside a database, read as it reads them: the bytes from
// the start up to where it stops. Anything after that it never reads, however large the file
// (a sparse one holds gigabytes of nothing), so the copy ends there.

quint32 gross_endian(const QByteArray& daten, qsizetype stelle) {
    return qFromBigEndian<quint32>(daten.constData() + stelle);
}

bool zweierpotenz(quint32 n, quint32 von, quint32 bis) { return n >= von && n <= bis && (n & (n - 1)) == 0; }

// The running checksum of the write-ahead log over `daten` (a multiple of 8 bytes), its words
// in the byte order the log's magic number names.
void log_pruefsumme(const QByteArray& daten, bool gross, quint32& s1, quint32& s2) {
    const char* p = daten.constData();
    for (qsizetype i = 0; i + 8 <= daten.size(); i += 8) {
        const quint32 a = gross ? qFromBigEndian<quint32>(p + i) : qFromLittleEndian<quint32>(p + i);
        const quint32 b = gross ? qFromBigEndian<quint32>(p + i + 4) : qFromLittleEndian<quint32>(p + i + 4);
        s1 += a + s2;
        s2 += b + s1;
    }
}

// What log_nutzbar answers for a log that SQLite refuses to open with its database.
constexpr qint64 LOG_ABGELEHNT = -1;

// The write-ahead log: its header and its frames up to the last commit, as long as each frame
// carries the header's salts, a page number and the checksum that continues the chain. SQLite
// replays no frame after the first that breaks the chain, nor any after the last commit; a log
// no longer than its header, or with a broken one, it ignores whole (0). A whole header of
// another format version it refuses, and with it the database (LOG_ABGELEHNT).
qint64 log_nutzbar(QFile& log, const std::atomic<bool>* abbruch) {
    constexpr qint64 KOPF = 32, RAHMENKOPF = 24;
    if (log.size() <= KOPF) return 0;
    const QByteArray kopf = log.read(KOPF);
    if (kopf.size() < KOPF) return 0;
    const quint32 kennung = gross_endian(kopf, 0);
    const quint32 seite = gross_endian(kopf, 8);
    if ((kennung & ~1u) != 0x377f0682u || !zweierpotenz(seite, 512, 65536)) return 0;
    const bool gross = kennung & 1u;
    quint32 s1 = 0, s2 = 0;
    log_pruefsumme(kopf.left(24), gross, s1, s2);
    if (s1 != gross_endian(kopf, 24) || s2 != gross_endian(kopf, 28)) return 0;
    // Only once the header holds together does its version count.
    if (gross_endian(kopf, 4) != 3007000u) return LOG_ABGELEHNT;
    qint64 nutzbar = 0;
    for (qint64 stelle = KOPF;; stelle += RAHMENKOPF + seite) {
        basis::abbruch_pruefen(abbruch);
        const QByteArray rahmen = log.read(RAHMENKOPF + seite);
        if (rahmen.size() < RAHMENKOPF + seite || gross_endian(rahmen, 0) == 0 ||
            rahmen.mid(8, 8) != kopf.mid(16, 8))
            break;
        log_pruefsumme(rahmen.left(8), gross, s1, s2);
        log_pruefsumme(rahmen.mid(RAHMENKOPF), gross, s1, s2);
        if (s1 != gross_endian(rahmen, 16) || s2 != gross_endian(rahmen, 20)) break;
        // A commit: its frame names the size of the database after it.
        if (gross_endian(rahmen, 4) != 0) nutzbar = stelle + RAHMENKOPF + seite;
    }
    return nutzbar;
}

const QByteArray JOURNAL_KENNUNG("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);

// The rollback journal: segment after segment, each a header (padded to the sector size the
// first header names) and its records of page number, page and checksum, as far as SQLite
// plays it back. It stops at a header without the magic number, at a record with page 0 or
// the page of the lock byte, at a checksum that does not hold, and at the end of a record
// cut short. Records of pages beyond the database's size at the start are skipped unchecked.
// A journal without one whole header is none (0). `seite_der_datei` stands in for a page
// size the header leaves at 0, as versions before 3.5.8 wrote it.
qint64 journal_nutzbar(QFile& journal, quint32 seite_der_datei, const std::atomic<bool>* abbruch) {
    const qint64 groesse = journal.size();
    quint32 sektor = 0, seite = 0, seiten_vorher = 0;
    qint64 nutzbar = 0;
    for (qint64 kopf = 0;;) {
        if (!journal.seek(kopf)) break;
        const QByteArray k = journal.read(28);
        if (k.size() < 28 || !k.startsWith(JOURNAL_KENNUNG)) break;
        qint64 saetze = gross_endian(k, 8);
        const quint32 anfang = gross_endian(k, 12);
        if (kopf == 0) {
            sektor = gross_endian(k, 20);
            seite = gross_endian(k, 24) ? gross_endian(k, 24) : seite_der_datei;
            seiten_vorher = gross_endian(k, 16);
            if (!zweierpotenz(sektor, 32, 65536) || !zweierpotenz(seite, 512, 65536)) break;
        }
        qint64 stelle = kopf + sektor;
        // The header counts even where its records are cut off: the first one sets the size
        // the database goes back to.
        nutzbar = std::min(stelle, groesse);
        if (stelle > groesse || !journal.seek(stelle)) break;
        const qint64 satz = qint64(seite) + 8;
        // Written without syncing: records up to the end of the file, no further header.
        if (saetze == 0xffffffffLL) saetze = (groesse - stelle) / satz;
        bool weiter = true;
        for (qint64 i = 0; i < saetze; ++i, stelle += satz) {
            basis::abbruch_pruefen(abbruch);
            const QByteArray r = journal.read(satz);
            const quint32 nummer = r.size() == satz ? gross_endian(r, 0) : 0;
            if (nummer == 0 || nummer == 0x40000000u / seite + 1) {
                weiter = false;
                break;
            }
            if (nummer <= seiten_vorher) {
                quint32 summe = anfang;
                for (qint64 j = qint64(seite) - 200; j > 0; j -= 200) summe += quint8(r[4 + j]);
                if (summe != gross_endian(r, satz - 4)) {
                    weiter = false;
                    break;
                }
            }
            nutzbar = stelle + satz;
        }
        if (!weiter) break;
        kopf = (stelle + sektor - 1) / sektor * sektor;
    }
    return nutzbar;
}

// SQLite's largest sector size: a reader on a disk of that size asks for a first journal header
// as long, and leaves a shorter journal alone.
constexpr qint64 GROESSTER_SEKTOR = 65536;

// Whether SQLite counts the file `name` (its bytes as SQLite gets them) as there: its own
// file system layer decides, which takes an empty file for none and a folder for one.
bool sqlite_findet(const QByteArray& name) {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    int da = 0;
    const int rc = vfs->xAccess(vfs, name.constData(), SQLITE_ACCESS_EXISTS, &da);
    if (rc != SQLITE_OK) throw sqlite_fehler(rc);
    return da != 0;
}

// Whether a connection holds the lock of a writer on the database `pfad`, as SQLite asks before
// it plays a journal back: the journal beside it is that writer's, not an interrupted one.
bool schreibsperre_gehalten(const QString& pfad) {
    Vfsdatei datei(pfad);
    int gehalten = 0;
    const int rc = datei->pMethods->xCheckReservedLock(datei.roh(), &gehalten);
    if (rc != SQLITE_OK) throw sqlite_fehler(rc);
    return gehalten != 0;
}

// Whether another process has the database `pfad` open in the write-ahead log: each such
// connection holds a lock on the shared-memory index beside it. A file nobody has open is
// copied with its log as SQLite would find it; one in use is read through SQLite, which takes
// its snapshot under the index's locks. Where the locks cannot be asked, an index beside the
// file counts as use.
bool log_in_gebrauch(const QString& pfad) {
    const QString index = pfad + QStringLiteral("-shm");
    if (!QFileInfo(index).isFile()) return false;
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(index).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    // SQLite's lock bytes of the index: the writer, the checkpointer, recovery, the readers
    // and the one every open connection holds.
    struct flock frage {};
    frage.l_type = F_WRLCK;
    frage.l_whence = SEEK_SET;
    frage.l_start = 120;
    frage.l_len = 9;
    const int rc = ::fcntl(fd, F_GETLK, &frage);
    ::close(fd);
    return rc != 0 || frage.l_type != F_UNLCK;
#else
    return true;
#endif
}

// The size and time of the last change of the database `pfad` and its log: a copy taken while
// neither changed is one moment of both. The journal is left out: under the shared lock only
// a writer that holds its own lock writes one, and its journal is never copied.
QByteArray dateistand(const QString& pfad) {
    QByteArray stand;
    for (const char* endung : {"", "-wal"}) {
        const QFileInfo info(pfad + QLatin1String(endung));
        stand += QByteArray::number(info.exists() ? info.size() : -1) + ' ' +
                 QByteArray::number(info.exists() ? info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch() : 0) +
                 ' ';
#ifdef Q_OS_UNIX
        struct stat st {};
        if (::stat(QFile::encodeName(info.filePath()).constData(), &st) == 0)
            stand += QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ' ' + QByteArray::number(qint64(st.st_ino)) + ' ';
#endif
    }
    return stand;
}

// A digest of the content of the database `pfad` and its log: what the file's times, which move
// in coarse steps, cannot tell for certain. The file itself is read through the reader's lock
// `sperre` when one is held (closing another handle of it would drop that lock).
QByteArray inhaltsstand(const QString& pfad, const Lesesperre* sperre, const std::atomic<bool>* abbruch) {
    QCryptographicHash summe(QCryptographicHash::Md5);
    constexpr qint64 TEIL = qint64(4) << 20;
    if (sperre) {
        QByteArray puffer(int(TEIL), Qt::Uninitialized);
        for (qint64 stelle = 0;;) {
            basis::abbruch_pruefen(abbruch);
            const qint64 n = sperre->lesen(puffer.data(), stelle, TEIL);
            if (n <= 0) break;
            summe.addData(QByteArrayView(puffer.constData(), n));
            stelle += n;
        }
    }
    for (const char* endung : {"", "-wal"}) {
        if (sperre && !*endung) continue;
        QFile datei(pfad + QLatin1String(endung));
        summe.addData(QByteArray(endung) + (datei.exists() ? QByteArray("+") : QByteArray("-")));
        if (!datei.open(QIODevice::ReadOnly)) continue;
        while (!datei.atEnd()) {
            basis::abbruch_pruefen(abbruch);
            const QByteArray teil = datei.read(TEIL);
            if (teil.isEmpty()) break;
            summe.addData(teil);
        }
    }
    return summe.result();
}

// The committed state of the database `pfad`, which another process has open, into the new
// file `ziel`, as SQLite reads it: one read transaction over every page through its online
// backup. A writer that keeps SQLite's lock beyond BELEGT_FRIST_MS gives belegt_fehler.
void gelesen_kopieren(const QString& pfad, const QString& ziel, const std::atomic<bool>* abbruch) {
    db::begleiter_entfernen(ziel);
    QFile::remove(ziel);
    QDeadlineTimer frist(BELEGT_FRIST_MS);
    db::Verbindung quelle = db::Verbindung::nur_lesen(pfad, 20);
    db::Verbindung kopie(ziel);
    for (;;) {
        basis::abbruch_pruefen(abbruch);
        sqlite3_backup* b = sqlite3_backup_init(kopie.roh(), "main", quelle.roh(), "main");
        if (!b) throw db::sql_fehler(kopie.roh());
        const int rc = sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        if (rc == SQLITE_DONE) break;
        if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED)
            throw db::SqlFehler(QString::fromUtf8(sqlite3_errstr(rc)), rc, db::systemnummer(kopie.roh()));
        if (frist.hasExpired()) throw belegt_fehler();
        QThread::msleep(5);
    }
    // One file of its own, as the check expects it.
    kopie.wert(u"PRAGMA journal_mode = DELETE");
}

// The name of a super-journal at the end of `journal` (of a change to several files), read as
// SQLite reads it: length, checksum and magic number in the last 16 bytes, the name before
// them, no longer than a path of SQLite's. Empty when there is none, or its checksum fails.
QByteArray super_journal(QFile& journal) {
    const qint64 groesse = journal.size();
    if (groesse < 16 || !journal.seek(groesse - 16)) return {};
    const QByteArray ende = journal.read(16);
    if (ende.size() < 16 || ende.mid(8) != JOURNAL_KENNUNG) return {};
    const quint32 laenge = gross_endian(ende, 0);
    quint32 summe = gross_endian(ende, 4);
    if (laenge == 0 || laenge >= quint32(sqlite3_vfs_find(nullptr)->mxPathname) + 1 || laenge > groesse - 16) return {};
    if (!journal.seek(groesse - 16 - laenge)) return {};
    const QByteArray name = journal.read(laenge);
    if (name.size() != qsizetype(laenge)) return {};
    // SQLite subtracts each byte as a char of this platform.
    for (const char c : name) summe -= quint32(c);
    if (summe != 0) return {};
    // Read up to its first zero byte, as a file name.
    return QByteArray(name.constData());
}

// The database `pfad` with what SQLite can use of its write-ahead log and its rollback journal,
// as plain files, to `ziel` and the same names beside it. SQLite opened at `pfad` would create
// its own files beside it (or fail in a folder the user may only read) and, for an interrupted
// change, write the file itself; the copy is the program's own. The shared-memory index of the
// log is SQLite's to build anew. A log or journal SQLite would refuse to open refuses the
// backup (`beschaedigt`). A journal is copied only where SQLite would play it back: not while
// a writer holds the database, nor when it names a super-journal (the last bytes of a journal
// of a change to several files) that SQLite does not find, which means that change was
// committed. The journal's copy never holds that name: SQLite would delete the file wherever
// the name points; without it, the change is rolled back, as SQLite rolls it back.
void mit_log_kopieren(const QString& pfad, const QString& ziel, const std::atomic<bool>* abbruch,
                      const QString& beschaedigt, const Lesesperre& sperre) {
    db::begleiter_entfernen(ziel);
    datei_kopieren(pfad, ziel, std::numeric_limits<qint64>::max(), abbruch, 0, &sperre);
    const QByteArray kopf = sperre.kopf();
    const quint32 seite = kopf.size() >= 18 ? qFromBigEndian<quint16>(kopf.constData() + 16) : 0;
    for (const char* endung : {"-wal", "-journal"}) {
        const QString begleiter = pfad + QLatin1String(endung);
        const bool log = qstrcmp(endung, "-wal") == 0;
        if (!sqlite_findet(begleiter.toUtf8())) continue;
        if (!log && schreibsperre_gehalten(pfad)) continue;
        // A folder, or anything else SQLite cannot read as its file, fails its opening.
        if (!QFileInfo(begleiter).isFile()) throw basis::Eingabefehler(beschaedigt);
        QFile datei(begleiter);
        if (!datei.open(QIODevice::ReadOnly)) throw lesefehler(datei);
        qint64 nutzbar = log ? log_nutzbar(datei, abbruch) : journal_nutzbar(datei, seite == 1 ? 65536 : seite, abbruch);
        if (nutzbar == LOG_ABGELEHNT) throw basis::Eingabefehler(beschaedigt);
        if (nutzbar == 0) continue;
        qint64 nullen = 0;
        if (!log) {
            if (const QByteArray super = super_journal(datei); !super.isEmpty()) {
                if (!sqlite_findet(super)) continue;
                // After the rollback SQLite reads the super-journal, to delete it once no
                // journal it lists needs it; one it cannot read fails the opening.
                // By its bytes, as SQLite names it: a folder name that is no UTF-8 must not
                // miss the file SQLite found.
                const std::filesystem::path liste = bytepfad(super);
                std::error_code fehler;
                if (!std::filesystem::is_regular_file(liste, fehler)) throw basis::Eingabefehler(beschaedigt);
                if (std::ifstream probe(liste, std::ios::binary); !probe)
                    throw basis::Laufzeitfehler(sprache::t("Die Datei {pfad} kann nicht gelesen werden: {fehler}",
                                                           {{u"pfad", QDir::toNativeSeparators(QFile::decodeName(super))},
                                                            {u"fehler", qt_error_string(errno)}}));
            }
            // Zeros after the cut, as far as the file reaches, up to SQLite's largest sector
            // size: a reader with such sectors asks for that much of a first header, and zeros
            // hold no name. Where the copy ends at the cut, only a crafted journal has the magic
            // number there that would read as the end of one.
            nullen = std::min(datei.size(), GROESSTER_SEKTOR) - nutzbar;
            if (nullen <= 0 && datei.seek(nutzbar - 8) && datei.read(8) == JOURNAL_KENNUNG) throw basis::Eingabefehler(beschaedigt);
        }
        datei_kopieren(begleiter, ziel + QLatin1String(endung), nutzbar, abbruch, nullen);
    }
}

// The new store of a check that could not be written (a full disk, the file-size limit),
// with its German reason.
struct Schreibabbruch : basis::Laufzeitfehler {
    using basis::Laufzeitfehler::Laufzeitfehler;
};

// The check of kopie_pruefen on `quelle`, whose new store goes to `ziel` (which may be
// `quelle`). With `nur_lesen`, nothing at `quelle` is written: a file that allein_lesbar let
// through.
qint64 pruefen_und_aufbauen(const QString& quelle, const QString& ziel, bool nur_lesen, const Pruefmeldungen& meldungen,
                            const std::atomic<bool>* abbruch, int seitengroesse) {
    try {
        std::map<QString, std::set<QString>> vorhanden;
        {
            db::Verbindung con = nur_lesen ? db::Verbindung::nur_lesen(quelle) : db::Verbindung(quelle);
            // The check and the copy read the whole file: a large one takes a while.
            con.abbruch_bei(abbruch);
            vorhanden = tabellenspalten(con);
            for (const char16_t* noetig : {u"artikel", u"verlauf", u"feld", u"einstellungen"})
                if (!vorhanden.count(QString::fromUtf16(noetig))) throw basis::Eingabefehler(meldungen.unvollstaendig);
            // The live database keeps UTF-8, and SQLite attaches no file of another encoding.
            if (db::als_text(con.wert(u"PRAGMA encoding")).compare(u"UTF-8", Qt::CaseInsensitive) != 0)
                throw basis::Eingabefehler(meldungen.kodierung);
            // Every page, every row's cells, NOT NULL and CHECK: the quick check. Whether the
            // file's indexes agree with their tables it leaves out, which the full check spends
            // most of its time on: no index of the file is read or taken over.
            const auto antwort = con.erste(u"PRAGMA quick_check");
            if (!antwort || db::als_text(antwort->wert(0)).toLower() != u"ok")
                throw basis::Eingabefehler(meldungen.beschaedigt);
            // One file, as a read-only attach reads it: no log beside it.
            if (!nur_lesen) con.wert(u"PRAGMA journal_mode = DELETE");
        }
        // A column the program reads and the upkeep does not add: another program's table.
        for (const Tabelle& tabelle : programmschema().tabellen) {
            const auto da = vorhanden.find(tabelle.name);
            if (da == vorhanden.end()) continue;
            for (const QString& spalte : tabelle.spalten)
                if (!da->second.count(spalte) && !db::spalte_nachgeruestet(tabelle.name, spalte))
                    throw basis::Eingabefehler(meldungen.unvollstaendig);
        }
        basis::abbruch_pruefen(abbruch);
        // The new store beside its place, under a name the tidying of that place knows.
        basis::Arbeitsrest neu(ziel + QStringLiteral(".tmp"));
        QFile::remove(neu.pfad());
        db::begleiter_entfernen(neu.pfad());
        const qint64 ausgelassen = neu_aufbauen(quelle, neu.pfad(), vorhanden, meldungen, abbruch, seitengroesse);
        basis::abbruch_pruefen(abbruch);
        {
            // The upkeep of an opening: indexes, default settings, what an earlier version
            // lacks, the keys of the own numbers.
            db::Datenbank geoeffnet(neu.pfad());
            // Then planner statistics of its own, over the rows as they will be used: without
            // any, the planner guesses and may take other indexes for the list and the
            // evaluations. The file's statistics are no table of the program and never came
            // in; a crafted file could set them to mislead the planner. A sample of each index
            // keeps this quick on a large store.
            geoeffnet.con.ausfuehren(u"PRAGMA analysis_limit = 2000");
            geoeffnet.con.ausfuehren(u"ANALYZE main");
            geoeffnet.con.commit();
        }
        db::begleiter_entfernen(ziel);
        std::error_code fehler;
        std::filesystem::rename(fs_pfad(neu.pfad()), fs_pfad(ziel), fehler);
        if (fehler)
            throw basis::Laufzeitfehler(sprache::t("Die Datei {pfad} kann nicht geschrieben werden: {fehler}",
                                                   {{u"pfad", QDir::toNativeSeparators(ziel)},
                                                    {u"fehler", QString::fromLocal8Bit(fehler.message().c_str())}}));
        neu.behalten();
        return ausgelassen;
    } catch (const db::SqlFehler& f) {
        // SQLite's English words would reach the user.
        switch (f.grundcode()) {
        case SQLITE_INTERRUPT:
            throw;
        case SQLITE_FULL:
        case SQLITE_IOERR:
            // The new store could not be written: the disk or the size limit, not the file.
            if (db::schreibfehler_der_datei(f, ziel)) throw Schreibabbruch(sql_grund(f));
            throw basis::Laufzeitfehler(sql_grund(f));
        case SQLITE_CANTOPEN:
        case SQLITE_NOMEM:
            throw basis::Laufzeitfehler(sql_grund(f));
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            throw basis::Eingabefehler(meldungen.beschaedigt);
        default:
            throw basis::Eingabefehler(meldungen.unvollstaendig);
        }
    } catch (const basis::Abgebrochen&) {
        throw db::SqlFehler(QStringLiteral("interrupted"), SQLITE_INTERRUPT);
    }
}

}  // namespace

qint64 kopie_pruefen(const QString& kopie, const Pruefmeldungen& meldungen, const std::atomic<bool>* abbruch,
                     int seitengroesse) {
    return pruefen_und_aufbauen(kopie, kopie, false, meldungen, abbruch, seitengroesse);
}

void reste_entfernen(const QString& ordner_pfad) {
    basis::reste_entfernen(ordner_pfad, {KOPIE_REST});
    pruefkopien_entfernen(db::data_dir());
}

namespace {

// The rows of the backup `echt` (its first bytes `kopf`) into the new store `kopie`: read where
// it lies, or copied first; the number of rows left out.
qint64 einlesen(const QString& echt, const QByteArray& kopf, const basis::Arbeitsrest& kopie, const Pruefmeldungen& meldungen,
                const std::atomic<bool>* abbruch, int seitengroesse, std::optional<Lesesperre>& sperre) {
    qint64 ohne_eltern = 0;
    if (allein_lesbar(echt, kopf)) {
        // The shared lock keeps out only writers that take it: another program that rewrites the
        // file in place (a sync tool) shows in its state, and what was read meanwhile, a mix or
        // "damaged", is read again.
        // The file's times move in steps too coarse to show every write: a refusal is the
        // file's own only when its content stayed the same around a second read.
        bool inhalt_vergleichen = false;
        try {
        for (int versuch = 1;; ++versuch) {
            const QByteArray vorher = dateistand(echt);
            const QByteArray inhalt = inhalt_vergleichen ? inhaltsstand(echt, sperre ? &*sperre : nullptr, abbruch) : QByteArray();
            std::exception_ptr fehler;
            try {
                ohne_eltern = pruefen_und_aufbauen(echt, kopie.pfad(), true, meldungen, abbruch, seitengroesse);
            } catch (const db::SqlFehler&) {
                throw;  // stopped
            } catch (const basis::Fehler&) {
                fehler = std::current_exception();
            }
            if (dateistand(echt) == vorher) {
                if (!fehler) break;
                if (inhalt_vergleichen && inhaltsstand(echt, sperre ? &*sperre : nullptr, abbruch) == inhalt)
                    std::rethrow_exception(fehler);
                inhalt_vergleichen = true;
            }
            if (versuch == 3) throw belegt_fehler();
        }
        } catch (const basis::Abgebrochen&) {
            throw db::SqlFehler(QStringLiteral("interrupted"), SQLITE_INTERRUPT);
        }
    } else {
        // No database of SQLite's at all: nothing to copy.
        if (!kopf.startsWith(SQLITE_KENNUNG)) throw basis::Eingabefehler(meldungen.unvollstaendig);
        try {
            // A file in the write-ahead log that another program has open changes under the
            // shared lock too (its writer appends, its checkpoints write the file): SQLite reads
            // it. One nobody has open is copied as SQLite would find it; should it change
            // during the copy all the same, the copy is taken again.
            bool inhalt_vergleichen = false;
            for (int versuch = 1;; ++versuch) {
                if (log_in_gebrauch(echt)) {
                    gelesen_kopieren(echt, kopie.pfad(), abbruch);
                    break;
                }
                const QByteArray vorher = dateistand(echt);
                const QByteArray inhalt = inhalt_vergleichen ? inhaltsstand(echt, sperre ? &*sperre : nullptr, abbruch) : QByteArray();
                std::exception_ptr fehler;
                try {
                    mit_log_kopieren(echt, kopie.pfad(), abbruch, meldungen.beschaedigt, *sperre);
                } catch (const basis::Eingabefehler&) {
                    fehler = std::current_exception();  // the file's own only when it held still
                }
                if (dateistand(echt) == vorher && !log_in_gebrauch(echt)) {
                    if (!fehler) break;
                    if (inhalt_vergleichen && inhaltsstand(echt, sperre ? &*sperre : nullptr, abbruch) == inhalt)
                    std::rethrow_exception(fehler);
                    inhalt_vergleichen = true;
                }
                if (versuch == 3) throw belegt_fehler();
            }
        } catch (const basis::Abgebrochen&) {
            throw db::SqlFehler(QStringLiteral("interrupted"), SQLITE_INTERRUPT);
        } catch (const db::SqlFehler& f) {
            if (f.grundcode() == SQLITE_INTERRUPT) throw;
            // SQLite's file system layer failed to answer where SQLite would fail to open.
            throw basis::Laufzeitfehler(sql_grund(f));
        }
        sperre.reset();
        ohne_eltern = kopie_pruefen(kopie.pfad(), meldungen, abbruch, seitengroesse);
    }
    return ohne_eltern;
}

// A restore refused before the store changed, said of the backup the user chose.
basis::Laufzeitfehler einspielfehler(const QString& sicherung, const QString& grund) {
    return basis::Laufzeitfehler(sprache::t("Die Sicherung {pfad} lässt sich nicht einspielen: {grund} Ihr Datenstand ist "
                                            "unverändert.",
                                            {{u"pfad", QDir::toNativeSeparators(sicherung)}, {u"grund", grund}}));
}

}  // namespace

std::unique_ptr<basis::Arbeitsrest> vorbereiten(const QString& pfad, int seitengroesse, const std::atomic<bool>* abbruch,
                                                qint64* ausgelassen) {
    // Nothing left out, should the check fail.
    if (ausgelassen) *ausgelassen = 0;
    const QString echt = echter_pfad(pfad);
    const Pruefmeldungen meldungen{
        sprache::t("Die Datei ist keine vollständige Kelvaro-Sicherung."), sprache::t("Die Sicherungsdatei ist beschädigt."),
        sprache::t("Die Sicherungsdatei speichert ihre Texte als UTF-16; Kelvaro-Datenbanken verwenden UTF-8. Sie "
                   "wird nicht eingespielt."),
        sprache::t("Die Sicherungsdatei enthält in der Tabelle „{tabelle}“ Zeilen, die Kelvaro so nicht speichern "
                   "kann. Sie wird nicht eingespielt."),
        sprache::t("Die Sicherungsdatei enthält in der Tabelle „{tabelle}“ einen Schlüssel oder Schlüsselzähler über "
                   "{grenze}; neue Einträge fänden danach keinen Schlüssel mehr. Sie wird nicht eingespielt."),
        sprache::t("Die Sicherungsdatei enthält in der Tabelle „{tabelle}“, Zeile {zeile}, Spalte „{spalte}“ einen Text "
                   "von mehr als {grenze} Zeichen. Sie wird nicht eingespielt."),
        sprache::t("Die Sicherungsdatei enthält mehr als {grenze} Zeilen (bis zur Tabelle „{tabelle}“). Sie wird nicht "
                   "eingespielt."),
        sprache::t("Die Texte der Sicherungsdatei umfassen mehr als {grenze} Zeichen (bis zur Tabelle „{tabelle}“). Sie "
                   "wird nicht eingespielt."),
        sprache::t("Die Sicherungsdatei enthält in der Tabelle „{tabelle}“, Zeile {zeile}, Spalte „{spalte}“ den Wert "
                   "{wert} außerhalb des zulässigen Bereichs ({bereich}). Sie wird nicht eingespielt.")};
    // Told in the program's words here: opening it would put SQLite's words in the message.
    if (!QFileInfo(echt).isFile())
        throw basis::Eingabefehler(sprache::t("Die ausgewählte Sicherungsdatei ist nicht mehr vorhanden."));
    if (QFile probe(echt); !probe.open(QIODevice::ReadOnly)) throw lesefehler(probe);
    const QString daten = db::data_dir();
    pruefkopien_entfernen(daten, echt);
    auto kopie = std::make_unique<basis::Arbeitsrest>(daten, PRUEFKOPIE_STAMM, PRUEFKOPIE_ENDUNG);
    // Read under SQLite's shared lock, held until the rows are out: no writer of another
    // program commits meanwhile, so what comes in is one committed state of the file.
    std::optional<Lesesperre> sperre;
    QByteArray kopf;
    try {
        sperre.emplace(echt, abbruch);
        kopf = sperre->kopf();
    } catch (const basis::Abgebrochen&) {
        throw db::SqlFehler(QStringLiteral("interrupted"), SQLITE_INTERRUPT);
    } catch (const db::SqlFehler& f) {
        throw basis::Laufzeitfehler(sql_grund(f));
    }
    // A single file is read where it lies: the rows come out of it into the new store at once,
    // without a whole copy of it first.
    qint64 ohne_eltern = 0;
    try {
        ohne_eltern = einlesen(echt, kopf, *kopie, meldungen, abbruch, seitengroesse, sperre);
    } catch (const Schreibabbruch& f) {
        throw einspielfehler(pfad, f.meldung());
    }
    if (ausgelassen) *ausgelassen = ohne_eltern;
    return kopie;
}


void pruefen(const QString& pfad, const std::atomic<bool>* abbruch) { vorbereiten(pfad, 0, abbruch); }

void nicht_die_laufende(const QString& pfad, const QString& laufend) {
    std::error_code fehler;
    // One file under two names (a link, another spelling of the path) is still the one file.
    if (!std::filesystem::equivalent(fs_pfad(echter_pfad(pfad)), fs_pfad(echter_pfad(laufend)), fehler) || fehler) return;
    throw basis::Eingabefehler(sprache::t("Die ausgewählte Datei ist die Datenbank, mit der Kelvaro gerade arbeitet, "
                                          "keine Sicherung. Wählen Sie eine Sicherungsdatei aus, zum Beispiel aus dem "
                                          "Sicherungsordner."));
}

Plan notkopie_planen(db::Datenbank& db, const std::optional<QDateTime>& jetzt) {
    Plan plan;
    plan.quelle = db.pfad;
    plan.zeit = zeitpunkt(jetzt);
    plan.automatisch = false;
    plan.ordner = ordner(db);
    plan.ziel = QDir(plan.ordner).filePath(dateiname(QStringLiteral("vor-wiederherstellung"), plan.zeit));
    db.con.commit();
    return plan;
}

QString notkopie(db::Datenbank& db, const std::optional<QDateTime>& jetzt) {
    const Plan plan = notkopie_planen(db, jetzt);
    return datei_sichern(plan.quelle, plan.ziel);
}

const QStringList& eigene_einstellungen() {
    static const QStringList SCHLUESSEL = {
        // where the program writes, and how many automatic copies the folder keeps
        QStringLiteral("sicherung_ordner"), QStringLiteral("auto_export_ordner"), QStringLiteral("sicherung_max"),
        // the mail report: the account the stored password belongs to, its switch, and when
        // and what this machine last sent
        QStringLiteral("mail_aktiv"), QStringLiteral("mail_server"), QStringLiteral("mail_port"),
        QStringLiteral("mail_sicherheit"), QStringLiteral("mail_benutzer"), QStringLiteral("mail_absender"),
        QStringLiteral("mail_empfaenger"), QStringLiteral("mail_intervall"), QStringLiteral("mail_schwelle"),
        QStringLiteral("mail_nur_wichtige"), QStringLiteral("mail_letzter_versand")};
    return SCHLUESSEL;
}

namespace {

// This machine's own settings as a store holds them: each with its value, or none when absent.
using Eigene = std::vector<std::pair<QString, std::optional<db::Wert>>>;

Eigene eigene_lesen(db::Verbindung& con) {
    Eigene eigene;
    for (const QString& schluessel : eigene_einstellungen()) {
        const auto zeile = con.erste(u"SELECT wert FROM einstellungen WHERE schluessel = ?", {schluessel});
        eigene.emplace_back(schluessel, zeile ? std::optional<db::Wert>(zeile->wert(0)) : std::nullopt);
    }
    return eigene;
}

void eigene_schreiben(db::Verbindung& con, const Eigene& eigene) {
    for (const auto& [schluessel, wert] : eigene) {
        if (wert)
            con.ausfuehren(u"INSERT OR REPLACE INTO einstellungen (schluessel, wert) VALUES (?, ?)", {schluessel, *wert});
        else
            con.ausfuehren(u"DELETE FROM einstellungen WHERE schluessel = ?", {schluessel});
    }
}

}  // namespace

void eigene_einstellungen_behalten(const QString& live, const QString& ziel) {
    Eigene eigene;
    for (const QString& schluessel : eigene_einstellungen()) eigene.emplace_back(schluessel, std::nullopt);
    if (QFileInfo(live).isFile()) {
        try {
            db::Verbindung con = db::Verbindung::nur_lesen(live);
            eigene = eigene_lesen(con);
        } catch (const db::SqlFehler&) {
            // A store that does not read has no settings to keep: the defaults hold.
        }
    }
    db::Verbindung con(ziel);
    eigene_schreiben(con, eigene);
    con.commit();
}

int seitengroesse(db::Datenbank& db) { return int(db::als_ganz(db.con.wert(u"PRAGMA page_size")).value_or(0)); }

void einspielen(db::Datenbank& db, const QString& vorbereitet, const QString& notkopie, bool* kopiert,
                const QString& sicherung) {
    if (kopiert) *kopiert = false;
    db.con.commit();
    const Eigene eigene = eigene_lesen(db.con);
    QString kopiergrund;
    try {
        db::Verbindung quelle = db::Verbindung::nur_lesen(vorbereitet);
        seiten_kopieren(db.con.roh(), quelle.roh());
    } catch (const db::SqlFehler& f) {
        // The store that could not take the pages (a full disk, the file-size limit) is named.
        const auto schreibfehler = db::schreibfehler_der_datei(f, db.pfad);
        kopiergrund = schreibfehler ? schreibfehler->meldung() : sql_grund(f);
    } catch (const basis::Laufzeitfehler& f) {
        // Only the opening fails so; its text ends in SQLite's words.
        kopiergrund = basis::mit_technischer_angabe(sprache::t("Die Datei lässt sich nicht öffnen"), f.meldung());
    }
    if (!kopiergrund.isEmpty()) throw einspielfehler(sicherung.isEmpty() ? vorbereitet : sicherung, kopiergrund);
    if (kopiert) *kopiert = true;
    try {
        eigene_schreiben(db.con, eigene);
        db.con.commit();
        // The copy was upgraded when it was checked; this adds what the check could not know.
        db.oeffnungspflege();
    } catch (const std::exception& e) {
        const auto* sql = dynamic_cast<const db::SqlFehler*>(&e);
        const QString grund =
            sql ? sql_grund(*sql, sprache::t("Die eingespielten Daten lassen sich nicht für diese Programmversion einrichten"))
                : basis::fehlertext(e);
        bool zurueck = false;
        if (!notkopie.isEmpty()) {
            try {
                db.con.rollback();
                db::Verbindung vorher = db::Verbindung::nur_lesen(notkopie);
                seiten_kopieren(db.con.roh(), vorher.roh());
                db.con.commit();
                zurueck = true;
            } catch (const std::exception&) {
            }
        }
        const QString ort = QDir::toNativeSeparators(notkopie);
        if (zurueck)
            throw basis::Laufzeitfehler(sprache::t("Die Wiederherstellung ist fehlgeschlagen: {grund} Ihr vorheriger "
                                                   "Stand wurde aus der Notfallkopie zurückgeholt. Die Notfallkopie "
                                                   "liegt unter: {pfad}",
                                                   {{u"grund", grund}, {u"pfad", ort}}));
        if (notkopie.isEmpty())
            throw basis::Laufzeitfehler(sprache::t("Die Wiederherstellung ist fehlgeschlagen: {grund}", {{u"grund", grund}}));
        throw basis::Laufzeitfehler(sprache::t("Die Wiederherstellung ist fehlgeschlagen: {grund} Ihr vorheriger Stand "
                                               "ließ sich nicht zurückholen. Stellen Sie die Notfallkopie wieder her; "
                                               "sie liegt unter: {pfad}",
                                               {{u"grund", grund}, {u"pfad", ort}}));
    }
    // The whole store went through the write-ahead log, whose file would otherwise stay that
    // large beside the store until the program ends. The restore is done either way: a
    // reader that holds the log back leaves it for later.
    try {
        db.con.wert(u"PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const db::SqlFehler&) {
    }
}

QString ausgelassen_meldung(qint64 ausgelassen) {
    if (ausgelassen <= 0) return QString();
    return sprache::t_n("{n} Zeile ohne zugehörige Quelle wurde nicht übernommen.",
                        "{n} Zeilen ohne zugehörige Quelle wurden nicht übernommen.", ausgelassen);
}

QString wiederhergestellt_meldung(qint64 ausgelassen) {
    const QString fertig = sprache::t("Datenstand wiederhergestellt.");
    if (ausgelassen <= 0) return fertig;
    return fertig + u' ' + ausgelassen_meldung(ausgelassen);
}

QString wiederherstellen(db::Datenbank& db, const QString& pfad, const std::optional<QDateTime>& jetzt,
                         qint64* ausgelassen) {
    nicht_die_laufende(pfad, db.pfad);
    const std::unique_ptr<basis::Arbeitsrest> vorbereitet = vorbereiten(pfad, seitengroesse(db), nullptr, ausgelassen);
    const QString kopie = notkopie(db, jetzt);
    einspielen(db, vorbereitet->pfad(), kopie);
    return kopie;
}

}  // namespace sicherungen
