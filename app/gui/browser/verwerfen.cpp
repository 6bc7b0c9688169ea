#include "browser/verwerfen.h"

#include "basis/text.h"
#include "basis/uhr.h"
#include "browser/cookies.h"
#include "browser/profile.h"
#include "browser/seite.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>
#include <QWebEngineProfile>

#include <set>

namespace browser {

namespace {

constexpr int ERSTER_VERSUCH_MS = 700;
constexpr int NAECHSTER_VERSUCH_MS = 1200;
constexpr int WIEDERHOLUNGEN = 4;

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
    QStringList caches;
    for (const QString& pfad : alle_profilpfade()) caches << QDir(pfad).filePath(QStringLiteral("cache"));
    Cachestand stand;
    for (const QString& cache : caches) stand.vorher += groesse(cache);
    // Only a profile that has had a page has an open cache for the engine to clear. On any
    // other, clearing would first bring up the engine's network side (opening its cookie
    // database, starting its cache) and leave that work running after this call; a profile
    // deleted meanwhile (a discard, the end of the process) is torn down under it, which the
    // engine does not survive. Deleting the folder below is the whole clearing there.
    for (const QString& name : profilnamen())
        if (QWebEngineProfile* objekt = profil(name); detail::hatte_seiten(objekt)) objekt->clearHttpCache();
    for (const QString& cache : caches)
        if (!QFileInfo(cache).isSymLink()) QDir(cache).removeRecursively();
    for (const QString& cache : caches) stand.nachher += groesse(cache);
    stand.frei = std::max<qint64>(0, stand.vorher - stand.nachher);
    return stand;
}

}  // namespace browser
