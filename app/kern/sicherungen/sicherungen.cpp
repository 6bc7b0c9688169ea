#include "sicherungen/sicherungen.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "sprache/sprache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sqlite3.h>

#include "basis/abbruch.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

namespace sicherungen {

namespace {

// A copy on its way ("kelvaro-auto-….db.tmp", datei_sichern) and the restore's check copy in
// the data folder.
const QString KOPIE_REST = QStringLiteral("kelvaro-*.db.tmp");
const QString PRUEFKOPIE_STAMM = QStringLiteral("_wiederherstellung_");
const QString PRUEFKOPIE_REST = QStringLiteral("_wiederherstellung_*.db");
const QString PRUEFKOPIE_ENDUNG = QStringLiteral(".db");

// The check copies in `daten` that no running job holds, with any copy on its way under them.
void pruefkopien_entfernen(const QString& daten) {
    basis::reste_entfernen(daten, {PRUEFKOPIE_REST, PRUEFKOPIE_REST + QStringLiteral(".tmp")});
}

QDateTime zeitpunkt(const std::optional<QDateTime>& jetzt) { return jetzt ? *jetzt : basis::jetzt(); }

QString dateiname(const QString& art, const QDateTime& zeit) {
    return QStringLiteral("kelvaro-") + art + u'-' + zeit.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + u'-' +
           QUuid::createUuid().toString(QUuid::Id128).toLower() + QStringLiteral(".db");
}

std::filesystem::path fs_pfad(const QString& pfad) { return std::filesystem::path(pfad.toStdU16String()); }

// One step of SQLite's online backup over all pages; the destination is rolled back by
// SQLite when the step fails.
void seiten_kopieren(sqlite3* ziel, sqlite3* quelle) {
    sqlite3_backup* b = sqlite3_backup_init(ziel, "main", quelle, "main");
    if (!b) throw db::SqlFehler(QString::fromUtf8(sqlite3_errmsg(ziel)), sqlite3_extended_errcode(ziel));
    const int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) throw db::SqlFehler(QString::fromUtf8(sqlite3_errstr(rc)), rc);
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

// The absolute path with links resolved, as far as the file exists.
QString echter_pfad(const QString& pfad) {
    const QFileInfo info(pfad);
    const QString echt = info.canonicalFilePath();
    return echt.isEmpty() ? info.absoluteFilePath() : echt;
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

QString datei_sichern(const QString& quelle, const QString& ziel) {
    const QString ordner_pfad = QFileInfo(ziel).absolutePath();
    if (!QDir().mkpath(ordner_pfad))
        throw basis::Laufzeitfehler(sprache::t("Der Sicherungsordner kann nicht angelegt werden: {pfad}", {{u"pfad", ordner_pfad}}));
    const QString tmp = ziel + QStringLiteral(".tmp");
    // Held while the copy is written: what a killed process left is told from a running copy.
    basis::Arbeitsrest sperre(tmp);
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
            seiten_kopieren(kopie.roh(), leser.roh());
            // The copy is one file of its own, whatever journal its source used.
            kopie.wert(u"PRAGMA journal_mode = DELETE");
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

void kopieren_und_begrenzen(const Plan& plan) {
    basis::reste_entfernen(plan.ordner, {KOPIE_REST});
    datei_sichern(plan.quelle, plan.ziel);
    if (plan.automatisch) ordner_begrenzen(plan.ordner, plan.maximum);
}

void vermerken(db::Datenbank& db, const Plan& plan) {
    if (plan.automatisch) db.einstellung_setzen(QStringLiteral("sicherung_letzte"), basis::iso_sekunden(plan.zeit));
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

namespace {

// The German reason first, the technical detail after it.
QString mit_technischer_angabe(const QString& grund, const QString& fehler) {
    return sprache::t("{grund} (technische Angabe: {fehler}).", {{u"grund", grund}, {u"fehler", fehler}});
}

}  // namespace

QString sql_grund(const db::SqlFehler& fehler, const QString& sonst) {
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
    return mit_technischer_angabe(grund, fehler.meldung());
}

namespace {

// An index, trigger or view as the schema table holds it.
struct Schemaobjekt {
    QString art;
    QString tabelle;
    QString sql;
    bool operator==(const Schemaobjekt&) const = default;
};

// The indexes, triggers and views of `con` by name (of the kinds in `arten`), without
// SQLite's own indexes of a table's keys: those come with the table.
std::map<QString, Schemaobjekt> schemaobjekte(db::Verbindung& con, const QStringList& arten) {
    std::map<QString, Schemaobjekt> aus;
    for (const db::Zeile& z : con.abfrage(u"SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type <> 'table'")) {
        const QString art = db::als_text(z[0]);
        if (!arten.contains(art)) continue;
        const QString name = db::als_text(z[1]);
        if (art == u"index" && db::ist_null(z[3]) && name.startsWith(QStringLiteral("sqlite_autoindex_"))) continue;
        aus[name] = {art, db::als_text(z[2]), db::als_text(z[3])};
    }
    return aus;
}

const QStringList ALLE_ARTEN = {QStringLiteral("index"), QStringLiteral("trigger"), QStringLiteral("view")};
// What the upkeep of an opening never touches: checked before it runs, so that nothing of
// the file's own fires during it.
const QStringList OHNE_INDEX = {QStringLiteral("trigger"), QStringLiteral("view")};

// The program's schema as a new file has it after the upkeep of an opening.
struct Programmschema {
    std::map<QString, std::set<QString>> spalten;  // every table with its columns
    std::map<QString, Schemaobjekt> objekte;       // indexes, triggers and views
};

const Programmschema& programmschema() {
    static const Programmschema schema = [] {
        db::Datenbank leer(QStringLiteral(":memory:"));
        return Programmschema{tabellenspalten(leer.con), schemaobjekte(leer.con, ALLE_ARTEN)};
    }();
    return schema;
}

// Whether `con` holds an object of the kinds `arten` that the program's schema does not
// define as it stands there: of another name, or of the program's name on other columns.
bool fremde_objekte(db::Verbindung& con, const QStringList& arten) {
    const std::map<QString, Schemaobjekt>& eigene = programmschema().objekte;
    for (const auto& [name, objekt] : schemaobjekte(con, arten)) {
        const auto it = eigene.find(name);
        if (it == eigene.end() || !(it->second == objekt)) return true;
    }
    return false;
}

// A key counter beyond its table's largest key makes every new row of that table fail once
// it reaches the end of the key range. Set back to the largest key, the next row takes the
// key after it, as SQLite would give it without a counter.
void schluesselzaehler_richten(db::Verbindung& con) {
    if (!con.erste(u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_sequence'")) return;
    std::set<QString> tabellen;
    for (const db::Zeile& z : con.abfrage(u"SELECT name FROM sqlite_master WHERE type = 'table'"))
        tabellen.insert(db::als_text(z[0]));
    std::set<QString> gezaehlt;
    for (const db::Zeile& z : con.abfrage(u"SELECT DISTINCT name FROM sqlite_sequence WHERE typeof(name) = 'text'"))
        gezaehlt.insert(db::als_text(z[0]));
    for (const QString& tabelle : gezaehlt) {
        // Only the program's own tables get rows from the program; their keys are row ids.
        if (!programmschema().spalten.count(tabelle) || !tabellen.count(tabelle)) continue;
        const qint64 groesster =
            db::als_ganz(con.wert(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM \"%1\"").arg(tabelle))).value_or(0);
        con.ausfuehren(u"UPDATE sqlite_sequence SET seq = ? WHERE name = ? AND (typeof(seq) <> 'integer' OR seq > ?)",
                       {groesster, tabelle, groesster});
    }
    con.commit();
}

}  // namespace

void kopie_pruefen(const QString& kopie, const Pruefmeldungen& meldungen, const std::atomic<bool>* abbruch,
                   int seitengroesse) {
    try {
        {
            db::Verbindung con(kopie);
            // The full integrity check reads the whole file: a large one takes a while.
            con.abbruch_bei(abbruch);
            QStringList tabellen;
            for (const db::Zeile& z : con.abfrage(u"SELECT name FROM sqlite_master WHERE type = 'table'"))
                tabellen << db::als_text(z[0]);
            for (const char16_t* noetig : {u"artikel", u"verlauf", u"feld", u"einstellungen"})
                if (!tabellen.contains(QString::fromUtf16(noetig))) throw basis::Eingabefehler(meldungen.unvollstaendig);
            // The live database keeps UTF-8; SQLite takes no pages of another encoding into it.
            if (db::als_text(con.wert(u"PRAGMA encoding")).compare(u"UTF-8", Qt::CaseInsensitive) != 0)
                throw basis::Eingabefehler(meldungen.kodierung);
            const auto antwort = con.erste(u"PRAGMA integrity_check");
            if (!antwort || db::als_text(antwort->wert(0)).toLower() != u"ok")
                throw basis::Eingabefehler(meldungen.beschaedigt);
            if (fremde_objekte(con, OHNE_INDEX)) throw basis::Eingabefehler(meldungen.fremd);
            schluesselzaehler_richten(con);
            // A live database in the write-ahead log takes pages of its own size only.
            con.wert(u"PRAGMA journal_mode = DELETE");
            if (seitengroesse > 0 && db::als_ganz(con.wert(u"PRAGMA page_size")).value_or(0) != seitengroesse) {
                con.ausfuehren(QStringLiteral("PRAGMA page_size = %1").arg(seitengroesse));
                con.ausfuehren(u"VACUUM");
            }
        }
        basis::abbruch_pruefen(abbruch);
        // The upkeep of an opening: an older file gains what it lacks, a foreign one with the
        // program's table names but other columns fails here or in the comparison after it.
        std::map<QString, std::set<QString>> vorhanden;
        bool fremd = false;
        {
            db::Datenbank geoeffnet(kopie);
            vorhanden = tabellenspalten(geoeffnet.con);
            // After the upkeep: it drops the indexes of earlier versions and adds the new ones.
            fremd = fremde_objekte(geoeffnet.con, ALLE_ARTEN);
        }
        for (const auto& [tabelle, spalten] : programmschema().spalten) {
            const auto it = vorhanden.find(tabelle);
            if (it == vorhanden.end()) throw basis::Eingabefehler(meldungen.unvollstaendig);
            for (const QString& spalte : spalten)
                if (!it->second.count(spalte)) throw basis::Eingabefehler(meldungen.unvollstaendig);
        }
        if (fremd) throw basis::Eingabefehler(meldungen.fremd);
    } catch (const db::SqlFehler& f) {
        // SQLite's English words would reach the user.
        switch (f.grundcode()) {
        case SQLITE_INTERRUPT:
            throw;
        case SQLITE_FULL:
        case SQLITE_IOERR:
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

void reste_entfernen(const QString& ordner_pfad) {
    basis::reste_entfernen(ordner_pfad, {KOPIE_REST});
    pruefkopien_entfernen(db::data_dir());
}

std::unique_ptr<basis::Arbeitsrest> vorbereiten(const QString& pfad, int seitengroesse, const std::atomic<bool>* abbruch) {
    const QString echt = echter_pfad(pfad);
    const Pruefmeldungen meldungen{
        sprache::t("Die Datei ist keine vollständige Kelvaro-Sicherung."), sprache::t("Die Sicherungsdatei ist beschädigt."),
        sprache::t("Die Sicherungsdatei enthält Trigger, Sichten oder Indizes, die Kelvaro nicht anlegt. Sie wird "
                   "nicht eingespielt."),
        sprache::t("Die Sicherungsdatei speichert ihre Texte als UTF-16; Kelvaro-Datenbanken verwenden UTF-8. Sie "
                   "wird nicht eingespielt.")};
    // Told in the program's words here: opening it would put SQLite's words in the message.
    if (!QFileInfo(echt).isFile())
        throw basis::Eingabefehler(sprache::t("Die ausgewählte Sicherungsdatei ist nicht mehr vorhanden."));
    if (QFile probe(echt); !probe.open(QIODevice::ReadOnly))
        throw basis::Laufzeitfehler(sprache::t("Die Datei {pfad} kann nicht gelesen werden: {fehler}",
                                               {{u"pfad", QDir::toNativeSeparators(echt)}, {u"fehler", probe.errorString()}}));
    const QString daten = db::data_dir();
    pruefkopien_entfernen(daten);
    auto kopie = std::make_unique<basis::Arbeitsrest>(daten, PRUEFKOPIE_STAMM, PRUEFKOPIE_ENDUNG);
    try {
        // Through SQLite, not byte by byte: a backup in the write-ahead log holds part of its
        // content in the log beside it.
        datei_sichern(echt, kopie->pfad());
    } catch (const db::SqlFehler& f) {
        if (f.grundcode() == SQLITE_NOTADB) throw basis::Eingabefehler(meldungen.unvollstaendig);
        if (f.grundcode() == SQLITE_CORRUPT) throw basis::Eingabefehler(meldungen.beschaedigt);
        if (f.grundcode() == SQLITE_INTERRUPT) throw;
        throw basis::Laufzeitfehler(sql_grund(f));
    }
    kopie_pruefen(kopie->pfad(), meldungen, abbruch, seitengroesse);
    return kopie;
}

void pruefen(const QString& pfad, const std::atomic<bool>* abbruch) { vorbereiten(pfad, 0, abbruch); }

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

int seitengroesse(db::Datenbank& db) { return int(db::als_ganz(db.con.wert(u"PRAGMA page_size")).value_or(0)); }

void einspielen(db::Datenbank& db, const QString& vorbereitet, const QString& notkopie, bool* kopiert) {
    if (kopiert) *kopiert = false;
    db.con.commit();
    QString kopiergrund;
    try {
        db::Verbindung quelle = db::Verbindung::nur_lesen(vorbereitet);
        seiten_kopieren(db.con.roh(), quelle.roh());
    } catch (const db::SqlFehler& f) {
        kopiergrund = sql_grund(f);
    } catch (const basis::Laufzeitfehler& f) {
        // Only the opening fails so; its text ends in SQLite's words.
        kopiergrund = mit_technischer_angabe(sprache::t("Die Datei lässt sich nicht öffnen"), f.meldung());
    }
    if (!kopiergrund.isEmpty())
        throw basis::Laufzeitfehler(sprache::t("Die Sicherung lässt sich nicht einspielen: {grund} Ihr bisheriger Stand "
                                               "ist unverändert.",
                                               {{u"grund", kopiergrund}}));
    if (kopiert) *kopiert = true;
    try {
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
}

QString wiederherstellen(db::Datenbank& db, const QString& pfad, const std::optional<QDateTime>& jetzt) {
    const std::unique_ptr<basis::Arbeitsrest> vorbereitet = vorbereiten(pfad, seitengroesse(db));
    const QString kopie = notkopie(db, jetzt);
    einspielen(db, vorbereitet->pfad(), kopie);
    return kopie;
}

}  // namespace sicherungen
