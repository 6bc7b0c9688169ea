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

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace sicherungen {

namespace {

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
    try {
        if (QFileInfo::exists(tmp) && !QFile::remove(tmp))
            throw basis::Laufzeitfehler(sprache::t("Die Datei {pfad} kann nicht gelöscht werden.", {{u"pfad", tmp}}));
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
        throw;
    }
    return ziel;
}

Plan planen(db::Datenbank& db, const std::optional<QDateTime>& jetzt, bool automatisch,
            const std::optional<QString>& zielordner, const std::optional<QVariant>& maximum) {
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
    datei_sichern(plan.quelle, plan.ziel);
    if (plan.automatisch) ordner_begrenzen(plan.ordner, plan.maximum);
}

void vermerken(db::Datenbank& db, const Plan& plan) {
    if (plan.automatisch) db.einstellung_setzen(QStringLiteral("sicherung_letzte"), basis::iso_sekunden(plan.zeit));
}

QString erstellen(db::Datenbank& db, const std::optional<QDateTime>& jetzt, bool automatisch,
                  const std::optional<QString>& zielordner, const std::optional<QVariant>& maximum) {
    const Plan plan = planen(db, jetzt, automatisch, zielordner, maximum);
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

void pruefen(const QString& pfad, const std::atomic<bool>* abbruch) {
    const QString echt = echter_pfad(pfad);
    const QString unvollstaendig = sprache::t("Die Datei ist keine vollständige Kelvaro-Sicherung.");
    const QString beschaedigt = sprache::t("Die Sicherungsdatei ist beschädigt.");
    db::Verbindung con = db::Verbindung::nur_lesen(echt);
    // The full integrity check reads the whole file: a large one takes a while.
    con.abbruch_bei(abbruch);
    try {
        QStringList tabellen;
        for (const db::Zeile& z : con.abfrage(u"SELECT name FROM sqlite_master WHERE type = 'table'"))
            tabellen << db::als_text(z[0]);
        for (const char16_t* noetig : {u"artikel", u"verlauf", u"feld", u"einstellungen"})
            if (!tabellen.contains(QString::fromUtf16(noetig))) throw basis::Eingabefehler(unvollstaendig);
        const auto antwort = con.erste(u"PRAGMA integrity_check");
        if (!antwort || db::als_text(antwort->wert(0)).toLower() != u"ok") throw basis::Eingabefehler(beschaedigt);
    } catch (const db::SqlFehler& f) {
        // SQLite's English words would reach the user; these two cases have German ones.
        if (f.grundcode() == SQLITE_NOTADB) throw basis::Eingabefehler(unvollstaendig);
        if (f.grundcode() == SQLITE_CORRUPT) throw basis::Eingabefehler(beschaedigt);
        throw;
    }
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

void einspielen(db::Datenbank& db, const QString& pfad, bool* kopiert) {
    if (kopiert) *kopiert = false;
    const QString echt = echter_pfad(pfad);
    db.con.commit();
    {
        db::Verbindung quelle = db::Verbindung::nur_lesen(echt);
        seiten_kopieren(db.con.roh(), quelle.roh());
    }
    if (kopiert) *kopiert = true;
    db.con.commit();
    // The copy may come from an earlier version: its schema is brought up as at opening.
    db.oeffnungspflege();
}

QString wiederherstellen(db::Datenbank& db, const QString& pfad, const std::optional<QDateTime>& jetzt) {
    pruefen(pfad);
    const QString kopie = notkopie(db, jetzt);
    einspielen(db, pfad);
    return kopie;
}

}  // namespace sicherungen
