#include "uebergabe/uebernahme.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "sicherungen/sicherungen.h"
#include "sprache/sprache.h"
#include "uebergabe/konstanten.h"
#include "uebergabe/pruefung.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

using sprache::t;

namespace uebergabe {

namespace detail {
std::function<qint64(const QString&)> datenbank_oeffnen = [](const QString& pfad) {
    const qint64 ausgelassen = datenbank_pruefen(pfad);
    // The package's folders are another machine's.
    sicherungen::eigene_einstellungen_behalten(QDir(db::data_dir()).filePath(_DB_NAME), pfad);
    return ausgelassen;
};
}  // namespace detail

namespace {

const QString PROFILE = QStringLiteral("profile");
const QString BELEGE = QStringLiteral("preisbelege");

struct Merker {
    QMutex sperre;
    std::optional<Uebernahme> letzte;
};

Merker& merker() {
    static Merker m;
    return m;
}

fs::path fs_pfad(const QString& pfad) {
#ifdef _WIN32
    return fs::path(pfad.toStdWString());
#else
    return fs::path(QFile::encodeName(pfad).toStdString());
#endif
}

QString grund(const std::error_code& f) { return QString::fromLocal8Bit(f.message().c_str()); }

QString name_von(const fs::path& pfad) {
#ifdef _WIN32
    return QString::fromStdWString(pfad.filename().wstring());
#else
    return QFile::decodeName(QByteArray::fromStdString(pfad.filename().string()));
#endif
}

// Something is there, also a dangling link.
bool belegt(const QString& pfad) {
    const QFileInfo info(pfad);
    return info.exists() || info.isSymLink();
}

// A real folder (not a link to one).
bool echter_ordner(const QString& pfad) {
    const QFileInfo info(pfad);
    return info.isDir() && !info.isSymLink();
}

// Copies a file with its time stamps and permissions, a folder with all its content, a link
// as a link. Anything else (a device, a pipe) cannot be copied.
void kopieren(const fs::path& von, const fs::path& nach, std::error_code& f) {
    const fs::file_status art = fs::symlink_status(von, f);
    if (f) return;
    if (fs::is_symlink(art)) {
        fs::copy_symlink(von, nach, f);
    } else if (fs::is_regular_file(art)) {
        if (!fs::copy_file(von, nach, fs::copy_options::none, f) || f) return;
        const auto zeit = fs::last_write_time(von, f);
        if (!f) fs::last_write_time(nach, zeit, f);
    } else if (fs::is_directory(art)) {
        if (!fs::create_directory(nach, von, f) && !f) f = std::make_error_code(std::errc::file_exists);
        if (f) return;
        for (fs::directory_iterator it(von, f), ende; !f && it != ende; it.increment(f)) {
            kopieren(it->path(), nach / it->path().filename(), f);
            if (f) return;
        }
        if (f) return;
        const auto zeit = fs::last_write_time(von, f);
        if (!f) fs::last_write_time(nach, zeit, f);
    } else {
        f = std::make_error_code(std::errc::operation_not_supported);
    }
}

// Moves an entry; when the rename is refused, a copy and the deletion of the original stand
// in. True when the entry left `von`. `kopiert` says that a complete copy stands at `nach`,
// also when the original could not be deleted in full (the answer is false then). A copy
// that did not finish is removed again, the original stays as it was.
bool verlegen(const QString& von, const QString& nach, bool& kopiert) {
    kopiert = false;
    if (belegt(nach)) return false;  // never over another entry
    if (db::detail::umbenennen(von, nach)) return true;
    std::error_code f;
    kopieren(fs_pfad(von), fs_pfad(nach), f);
    if (f) {
        std::error_code egal;
        fs::remove_all(fs_pfad(nach), egal);
        return false;
    }
    kopiert = true;
    std::error_code egal;
    fs::remove_all(fs_pfad(von), egal);
    return !belegt(von);
}

// The stamp of the backup folder's name, in local time.
QString stempel() { return basis::jetzt().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")); }

// The browser profile folders of the staged package: folders directly below its `profile`
// folder whose names are profile folder names. Anything else there (`sicherungen`, a link,
// a file) is left out and goes with the staging folder: a package must not replace the
// backups or reach outside the data folder.
QStringList gestufte_profile(const QString& offen) {
    const QString wurzel = QDir(offen).filePath(PROFILE);
    if (!echter_ordner(wurzel)) return {};
    QStringList namen;
    std::error_code f;
    for (fs::directory_iterator it(fs_pfad(wurzel), f), ende; !f && it != ende; it.increment(f)) {
        const QString name = name_von(it->path());
        if (!db::Datenbank::profilordner_gueltig(name)) continue;
        if (!echter_ordner(QDir(wurzel).filePath(name))) continue;
        namen << name;
    }
    if (f)
        throw basis::Laufzeitfehler(t("Die Profilordner des Übergabe-Pakets lassen sich nicht lesen: {grund}",
                                      {{u"grund", grund(f)}}));
    // The listing's order is the file system's; a fixed order makes the steps repeatable.
    std::sort(namen.begin(), namen.end());
    return namen;
}

QString neuer_sicherungsordner(const QString& daten) {
    const QDir sicherungen(QDir(daten).filePath(QStringLiteral("sicherungen")));
    const QString stamm = QStringLiteral("vor-uebernahme-") + stempel();
    // A second take-over within the same second must not put its entries over the first's.
    QString pfad = sicherungen.filePath(stamm);
    for (int n = 2; belegt(pfad); ++n) pfad = sicherungen.filePath(stamm + QStringLiteral("_%1").arg(n));
    std::error_code f;
    fs::create_directories(fs_pfad(pfad), f);
    if (f || !echter_ordner(pfad)) {
        const QString text = f ? grund(f) : t("An seiner Stelle liegt eine Datei.");
        throw basis::Laufzeitfehler(t("Der Sicherungsordner „{pfad}“ lässt sich nicht anlegen: {grund}",
                                      {{u"pfad", QDir::toNativeSeparators(pfad)}, {u"grund", text}}));
    }
    // It holds the logins and cookies of the profiles set aside.
    QFile::setPermissions(pfad, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return pfad;
}

// The staged database passes the package's check once more, which opens it as the start
// will open it, upkeep included: a package staged by an earlier version, or a staging folder
// changed since, must not bring in what the check refuses. Otherwise the take-over ends
// before anything is moved. What the failed opening left beside the file (a log) belongs to
// the package's database and goes with it.
qint64 datenbank_oeffnen(const QString& pfad) {
    try {
        return detail::datenbank_oeffnen(pfad);
    } catch (const std::exception& e) {
        db::begleiter_entfernen(pfad);
        const auto* sql = dynamic_cast<const db::SqlFehler*>(&e);
        throw basis::Laufzeitfehler(t("Die Datenbank des Übergabe-Pakets lässt sich nicht öffnen: {grund}",
                                      {{u"grund", sql ? sicherungen::sql_grund(*sql) : basis::fehlertext(e)}}));
    }
}

// One take-over, with what it has moved so far, so that a failure can move it all back.
class Lauf {
public:
    explicit Lauf(QString daten) : daten_(std::move(daten)) {}

    void sicherung_anlegen() { sicherung_ = neuer_sicherungsordner(daten_); }
    const QString& sicherung() const { return sicherung_; }

    // Phase 1: each entry that the package replaces goes into the backup folder. An entry
    // that stays in the data folder ends the take-over before anything is moved in: the
    // staged one would replace it with no copy kept.
    void beiseitelegen(const QStringList& namen) {
        for (const QString& name : namen) {
            const QString von = QDir(daten_).filePath(name);
            if (!belegt(von)) continue;
            bool kopiert = false;
            const bool weg = verlegen(von, QDir(sicherung_).filePath(name), kopiert);
            if (weg || kopiert) beiseite_.push_back({name, !weg});
        }
        for (const QString& name : namen)
            if (belegt(QDir(daten_).filePath(name)))
                throw basis::Laufzeitfehler(t("„{name}“ im Datenordner ließ sich nicht beiseitelegen.", {{u"name", name}}));
    }

    // Phase 2: the staged entry `von` takes the data folder's place `name`.
    void hineinlegen(const QString& von, const QString& name) {
        const QString nach = QDir(daten_).filePath(name);
        if (belegt(nach) || !db::detail::umbenennen(von, nach))
            throw basis::Laufzeitfehler(
                t("„{name}“ aus dem Übergabe-Paket ließ sich nicht in den Datenordner verschieben.", {{u"name", name}}));
        hinein_.push_back({von, nach});
    }

    // After a failure: what came in goes back to the staging folder, what was set aside goes
    // back to the data folder. True when the data folder holds the previous data again.
    bool zurueckholen() {
        bool ganz = true;
        for (auto it = hinein_.rbegin(); it != hinein_.rend(); ++it)
            if (!db::detail::umbenennen(it->second, it->first)) ganz = false;
        // The database first: its log may follow it only when it is back (or when there was
        // none and its place is free), never to lie beside the package's database.
        bool db_zurueck = !belegt(QDir(daten_).filePath(_DB_NAME));
        for (const Beiseite& eintrag : beiseite_) {
            const QString ort = QDir(daten_).filePath(eintrag.name);
            const bool begleiter = eintrag.name != _DB_NAME && eintrag.name.startsWith(_DB_NAME);
            if (begleiter && !db_zurueck) {
                ganz = false;
                continue;
            }
            // What a copy left behind when its original could not be deleted in full is a
            // part of the complete copy in the backup folder.
            if (eintrag.rest_geblieben && belegt(ort)) {
                std::error_code egal;
                fs::remove_all(fs_pfad(ort), egal);
            }
            bool kopiert = false;
            const bool zurueck = verlegen(QDir(sicherung_).filePath(eintrag.name), ort, kopiert);
            if (!zurueck) ganz = false;
            if (eintrag.name == _DB_NAME) db_zurueck = zurueck;
        }
        // Left empty, the backup folder would only puzzle the user.
        if (ganz && !sicherung_.isEmpty()) QDir().rmdir(sicherung_);
        return ganz;
    }

private:
    struct Beiseite {
        QString name;
        // Copied aside, but the original could not be deleted in full.
        bool rest_geblieben;
    };

    QString daten_;
    QString sicherung_;
    std::vector<Beiseite> beiseite_;
    std::vector<std::pair<QString, QString>> hinein_;
};

}  // namespace

QString _pending_ordner() { return QDir(db::data_dir()).filePath(_PENDING); }

std::pair<bool, QString> uebernahme_anwenden() {
    const QString offen = _pending_ordner();
    const QDir gestuft(offen);
    const QString gestufte_db = gestuft.filePath(_DB_NAME);
    if (!QFileInfo(gestuft.filePath(_MARKE)).isFile()) return {false, QString()};
    const QFileInfo db_info(gestufte_db);
    if (!db_info.isFile() || db_info.isSymLink()) return {false, QString()};

    const QString daten = db::data_dir();
    Lauf lauf(daten);
    QStringList profile;
    qint64 ausgelassen = 0;
    try {
        lauf.sicherung_anlegen();
        ausgelassen = datenbank_oeffnen(gestufte_db);
        profile = gestufte_profile(offen);
        const bool mit_belegen = echter_ordner(gestuft.filePath(BELEGE));

        QStringList namen{_DB_NAME};
        for (const char* endung : db::BEGLEITER) namen << _DB_NAME + QString::fromLatin1(endung);
        namen << profile;
        if (mit_belegen) namen << BELEGE;
        lauf.beiseitelegen(namen);

        // Only the database itself comes in: the package holds no journal, and one found in
        // the staging folder was never checked with it.
        lauf.hineinlegen(gestufte_db, _DB_NAME);
        for (const QString& name : profile) lauf.hineinlegen(QDir(gestuft.filePath(PROFILE)).filePath(name), name);
        if (mit_belegen) lauf.hineinlegen(gestuft.filePath(BELEGE), BELEGE);
    } catch (...) {
        QString text;
        try {
            throw;
        } catch (const std::exception& e) {
            text = basis::fehlertext(e);
        } catch (...) {
            text = t("Unbekannter Fehler.");
        }
        const bool ganz = lauf.zurueckholen();
        // Without its marker the package is never tried again; reading it in anew stages it
        // afresh. Otherwise every start would try and fail once more.
        QFile::remove(gestuft.filePath(_MARKE));
        Uebernahme fehlschlag;
        fehlschlag.sicherung = QDir::toNativeSeparators(lauf.sicherung());
        fehlschlag.fehler = text;
        fehlschlag.wiederhergestellt = ganz;
        uebernahme_merken(fehlschlag);
        throw basis::Laufzeitfehler(fehlschlag.fehler);
    }

    {
        std::error_code egal;
        fs::remove_all(fs_pfad(offen), egal);
    }
    const QString sicherung = QDir::toNativeSeparators(lauf.sicherung());
    uebernahme_merken(Uebernahme{sicherung, profile, QString(), true, ausgelassen});
    return {true, sicherung};
}

QString eingespielt_meldung(const Uebernahme& uebernahme) {
    // Filled in one pass: a path with braces is shown as it is.
    if (uebernahme.ausgelassen > 0)
        return t("Übergabe-Paket eingespielt. {ausgelassen} Ihr vorheriger Stand liegt als Sicherheitskopie unter: {pfad}",
                 {{u"ausgelassen", sicherungen::ausgelassen_meldung(uebernahme.ausgelassen)}, {u"pfad", uebernahme.sicherung}});
    return t("Übergabe-Paket eingespielt. Ihr vorheriger Stand liegt als Sicherheitskopie unter: {pfad}",
             {{u"pfad", uebernahme.sicherung}});
}

void uebernahme_merken(const Uebernahme& uebernahme) {
    Merker& m = merker();
    QMutexLocker halten(&m.sperre);
    m.letzte = uebernahme;
}

std::optional<Uebernahme> letzte_uebernahme_holen() {
    Merker& m = merker();
    QMutexLocker halten(&m.sperre);
    std::optional<Uebernahme> ergebnis;
    ergebnis.swap(m.letzte);
    return ergebnis;
}

}  // namespace uebergabe
