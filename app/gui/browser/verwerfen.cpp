#include "browser/verwerfen.h"

#include "basis/reste.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "browser/cookies.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "db/datenbank.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>
#include <QWebEngineProfile>

#include <optional>
#include <set>

namespace browser {

namespace {

constexpr int ERSTER_VERSUCH_MS = 700;
constexpr int NAECHSTER_VERSUCH_MS = 1200;
constexpr int WIEDERHOLUNGEN = 4;

// The marker beside a profile's cache that asks the next start to empty it.
const QString CACHE_MARKE = QStringLiteral("kelvaro-cache-leeren");

// The profile's cache folder "cache", or nothing when it is a link (which could lead anywhere).
std::optional<QString> cacheordner(const QString& profilordner) {
    const QString pfad = QDir(profilordner).filePath(QStringLiteral("cache"));
    if (QFileInfo(pfad).isSymLink()) return std::nullopt;
    return pfad;
}

bool ist_schulungsordner(const QString& ordner) {
    return basis::falten(ordner).startsWith(QLatin1String("browser_schulung"));
}

// True while some profile of the map uses the folder at `pfad` (again).
bool ordner_zugeordnet(const QString& pfad) {
    for (const auto& [name, ordner] : ordnerzuordnung())
        if (profilpfad(ordner) == pfad) return true;
    return false;
}

void ordner_loeschen(const QString& pfad, int versuch) {
    const QFileInfo info(pfad);
    if (!info.isDir() || info.isSymLink()) return;
    // A new profile that took the folder over meanwhile keeps it.
    if (ordner_zugeordnet(pfad)) return;
    if (QDir(pfad).removeRecursively()) return;
    if (versuch < WIEDERHOLUNGEN && QCoreApplication::instance())
        basis::einmal(NAECHSTER_VERSUCH_MS, QCoreApplication::instance(), [pfad, versuch] { ordner_loeschen(pfad, versuch + 1); });
}

// The folders of every known profile and the default one, each once, as checked paths.
std::set<QString> alle_profilpfade() {
    std::set<QString> ordner{STANDARD_ORDNER};
    for (const auto& [name, eintrag] : ordnerzuordnung()) ordner.insert(eintrag);
    std::set<QString> pfade;
    for (const QString& name : ordner)
        if (const auto pfad = profilpfad(name)) pfade.insert(*pfad);
    return pfade;
}

qint64 groesse(const QString& ordner) {
    qint64 summe = 0;
    QDirIterator it(ordner, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        summe += it.fileInfo().size();
    }
    return summe;
}

}  // namespace

bool profil_verwerfen(const QString& name, bool nur_schulung) {
    if (name.isEmpty() || name == STANDARD) return false;
    const auto eintrag = ordnerzuordnung().find(name);
    if (eintrag == ordnerzuordnung().end()) return false;
    const QString ordner = eintrag->second;
    if (nur_schulung && !ist_schulungsordner(ordner)) return false;
    // A profile whose folder falls back to the default one must not take its logins along,
    // nor one whose folder another record names too.
    if (ordner == STANDARD_ORDNER || ordner_geteilt(name)) return false;
    const std::optional<QString> ziel = profilpfad(ordner);
    if (!ziel) return false;

    QWebEngineProfile* objekt = detail::profil_austragen(name);
    detail::cookies_vergessen(name);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        ordner_loeschen(*ziel, WIEDERHOLUNGEN);
        return true;
    }
    auto spaeter_loeschen = [app, pfad = *ziel] {
        basis::einmal(ERSTER_VERSUCH_MS, app, [pfad] { ordner_loeschen(pfad, 0); });
    };
    if (objekt) {
        // The engine must not lose a profile under a page that still shows it, nor its
        // files while the profile lives: the folder (cache included) goes only after the
        // profile object did, however long its deletion waits for the event loop.
        detail::seiten_abbauen(objekt);
        QObject::connect(objekt, &QObject::destroyed, app, spaeter_loeschen);
        objekt->deleteLater();
    } else {
        spaeter_loeschen();
    }
    return true;
}

QStringList alle_profile_leeren() {
    QStringList geblieben;
    for (const QString& pfad : alle_profilpfade()) {
        if (!QFileInfo(pfad).isDir()) continue;
        if (QDir(pfad).removeRecursively()) continue;
        // What could go is gone; a held file keeps its folder in the answer.
        bool fehler = false;
        QDirIterator it(pfad, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (!QFile::remove(it.next())) fehler = true;
        if (fehler) geblieben << pfad;
    }
    return geblieben;
}

Cachestand cache_leeren() {
    // The profile folders whose network side is up: a page was made on them in this process.
    std::set<QString> offen;
    for (const QString& name : profilnamen())
        if (QWebEngineProfile* objekt = profil(name); detail::hatte_seiten(objekt))
            offen.insert(QFileInfo(objekt->persistentStoragePath()).canonicalFilePath());
    Cachestand stand;
    for (const QString& pfad : alle_profilpfade()) {
        const std::optional<QString> cache = cacheordner(pfad);
        if (!cache) continue;
        const qint64 groesse_vorher = groesse(*cache);
        stand.vorher += groesse_vorher;
        if (offen.count(QFileInfo(pfad).canonicalFilePath())) {
            // Marked only where there is something to empty.
            if (groesse_vorher > 0) {
                QFile marke(QDir(pfad).filePath(CACHE_MARKE));
                if (marke.open(QIODevice::WriteOnly)) ++stand.beim_naechsten_start;
            }
        } else {
            QDir(*cache).removeRecursively();
        }
        stand.nachher += groesse(*cache);
    }
    stand.frei = std::max<qint64>(0, stand.vorher - stand.nachher);
    return stand;
}

void cachereste_entfernen(bool andere_instanz) {
    // Every profile folder of the data folder, also one whose record has gone.
    const QDir daten(db::data_dir());
    for (const QString& eintrag : daten.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const std::optional<QString> pfad = profilpfad(eintrag);
        if (!pfad) continue;
        const std::optional<QString> cache = cacheordner(*pfad);
        if (!cache) continue;
        const QString marke = QDir(*pfad).filePath(CACHE_MARKE);
        if (!andere_instanz && QFileInfo::exists(marke)) {
            QDir(*cache).removeRecursively();
            QFile::remove(marke);
            continue;
        }
        // A run folder of an earlier version that a running process still uses is locked.
        basis::reste_entfernen(*cache, {QStringLiteral("lauf-*")});
    }
}

}  // namespace browser
