#include "browser/status.h"

#include "basis/anzeige.h"
#include "basis/zahlen.h"
#include "db/datenbank.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <system_error>

namespace browser {

namespace {

namespace fs = std::filesystem;

// What the engine keeps directly in a profile folder, with the label the user reads. The
// labels are fixed German texts, not translated.
struct Teil {
    const char* eintrag;
    const char* bezeichnung;
};
constexpr Teil TEILE[] = {
    {"Cookies", "Anmeldungen (Cookies)"},
    {"Local Storage", "Lokaler Speicher"},
    {"Session Storage", "Sitzungsspeicher"},
    {"Network", "Netzwerkdaten"},
    {"cache", "Zwischenspeicher"},
};

// Adds the size of every regular file below `ordner`. Links are skipped, files and links
// to folders alike, so the walk never leaves the folder. The engine writes its cache
// meanwhile: an entry that vanishes or cannot be read counts nothing and the walk goes on.
void addieren(const fs::path& ordner, std::uintmax_t& summe) {
    std::error_code fehler;
    fs::directory_iterator eintrag(ordner, fs::directory_options::skip_permission_denied, fehler);
    if (fehler) return;
    const fs::directory_iterator ende;
    while (eintrag != ende) {
        const fs::file_status art = eintrag->symlink_status(fehler);
        if (!fehler && !fs::is_symlink(art)) {
            if (fs::is_directory(art)) {
                addieren(eintrag->path(), summe);
            } else if (fs::is_regular_file(art)) {
                const std::uintmax_t groesse = eintrag->file_size(fehler);
                if (!fehler) summe += groesse;
            }
        }
        fehler.clear();
        eintrag.increment(fehler);
        if (fehler) return;
    }
}

std::uintmax_t ordnergroesse(const QString& wurzel) {
    const fs::path pfad(wurzel.toStdU16String());
    std::error_code fehler;
    const fs::file_status art = fs::symlink_status(pfad, fehler);
    if (fehler || !fs::is_directory(art)) return 0;
    std::uintmax_t summe = 0;
    addieren(pfad, summe);
    return summe;
}

}  // namespace

QString groesse_text(double bytes) {
    double wert = bytes;
    for (const char* einheit : {"B", "KB", "MB", "GB"}) {
        if (wert < 1024) return basis::zahl_anzeige(wert, 0, false) + u' ' + QLatin1String(einheit);
        wert /= 1024;
    }
    return basis::zahl_anzeige(wert, 1, false) + QStringLiteral(" TB");
}

QString groesse_lesbar(const QString& name) {
    std::uintmax_t summe = 0;
    if (!name.isEmpty()) {
        summe = ordnergroesse(speicherort(name));
    } else {
        // Every distinct folder of the map once; only checked profile folders inside the
        // data folder, and none is created for counting.
        std::set<QString> ordner;
        for (const auto& [profilname, ordnername] : ordnerzuordnung()) ordner.insert(ordnername);
        for (const QString& ordnername : ordner)
            if (const std::optional<QString> pfad = profilpfad(ordnername)) summe += ordnergroesse(*pfad);
    }
    return groesse_text(static_cast<double>(summe));
}

Profilstand profil_stand(const QString& name) {
    // An empty name is the default profile here too, also for the size (an empty name
    // would mean all profiles there).
    const QString profilname = name.isEmpty() ? STANDARD : name;
    Profilstand stand;
    stand.ordner = speicherort(profilname);
    stand.shops = gespeicherte_shops(profilname);
    stand.groesse = groesse_lesbar(profilname);
    stand.eingerichtet = profil_eingerichtet(profilname);

    const QDir ordner(stand.ordner);
    qint64 neueste = 0;
    for (const Teil& teil : TEILE) {
        const QFileInfo info(ordner.filePath(QLatin1String(teil.eintrag)));
        if (!info.exists()) continue;
        stand.teile << QString::fromUtf8(teil.bezeichnung);
        // A folder's own time: it changes when entries in it come or go.
        const QDateTime zeit = info.lastModified();
        if (zeit.isValid()) neueste = std::max(neueste, zeit.toMSecsSinceEpoch());
    }
    if (neueste != 0)
        stand.zuletzt = basis::anzeige_zeit(QDateTime::fromMSecsSinceEpoch(neueste));
    return stand;
}

}  // namespace browser
