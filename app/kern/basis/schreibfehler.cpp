/*
 * Builds the German message for a failed write in layers: an error number picks the reason, the
 * technical detail follows it in brackets, and the path goes in front. The overload for a Qt file
 * first settles which number to report, then passes through the same layers. Nothing is kept
 * between calls.
 */
#include "basis/schreibfehler.h"

#include "sprache/sprache.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace basis {

QString mit_technischer_angabe(const QString& grund, const QString& fehler) {
    return sprache::t("{grund} (technische Angabe: {fehler}).", {{u"grund", grund}, {u"fehler", fehler}});
}

QString schreibgrund(int nummer, const QString& sonst) {
    QString grund;
    switch (nummer) {
    // A used-up quota reads as a full disk; the guard is there because not every platform defines
    // EDQUOT.
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        grund = sprache::t("Auf dem Datenträger ist nicht genug Platz frei");
        break;
    case EFBIG: grund = sprache::t("Die Datei würde größer, als das System einer Datei erlaubt"); break;
    case ENOENT:
    case ENOTDIR: grund = sprache::t("Der Ordner der Datei ist nicht vorhanden"); break;
    case EACCES:
    case EPERM:
    case EROFS: grund = sprache::t("Für die Datei fehlen die nötigen Rechte"); break;
    default: grund = sprache::t("Beim Lesen oder Schreiben einer Datei trat ein Fehler auf");
    }
    return mit_technischer_angabe(grund, nummer != 0 ? qt_error_string(nummer) : sonst);
}

int schreibnummer(int nummer, qint64 erreicht) {
    if (nummer != 0) return nummer;
#ifdef Q_OS_UNIX
    rlimit grenze{};
    // With a limit of 1000 bytes, a file that stopped at 1000 gives EFBIG and one at 999 gives 0.
    // A negative size is kept out first, since the cast to the unsigned rlim_t would make it huge.
    if (erreicht >= 0 && getrlimit(RLIMIT_FSIZE, &grenze) == 0 && grenze.rlim_cur != RLIM_INFINITY &&
        rlim_t(erreicht) >= grenze.rlim_cur)
        return EFBIG;
#else
    Q_UNUSED(erreicht);
#endif
    return 0;
}

QString schreibfehler_text(const QString& pfad, int nummer, const QString& sonst) {
    return sprache::t("Die Datei {pfad} kann nicht geschrieben werden: {fehler}",
                      {{u"pfad", QDir::toNativeSeparators(pfad)}, {u"fehler", schreibgrund(nummer, sonst)}});
}

Laufzeitfehler schreibfehler(const QString& pfad, int nummer, const QString& sonst) {
    return Laufzeitfehler(schreibfehler_text(pfad, nummer, sonst));
}

QString schreibfehler_text(const QFileDevice& datei, int nummer, const QString& pfad) {
    // A save file's size is that of its temporary, the file that met the limit.
    const qint64 erreicht = datei.isOpen() ? datei.size() : QFileInfo(datei.fileName()).size();
    // `pfad` replaces only the name in the message; size and error text still come from `datei`.
    return schreibfehler_text(pfad.isEmpty() ? datei.fileName() : pfad, schreibnummer(nummer, erreicht), datei.errorString());
}

}  // namespace basis
