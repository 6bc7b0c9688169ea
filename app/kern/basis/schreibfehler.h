#pragma once
// The one wording of a file write that failed: which file, and why in German, with the
// system's own words after it as a detail. Every writer of files (backups, exports, the
// import, packages, receipts, the picture cache) reports through it.

#include "basis/fehler.h"

#include <QString>

class QFileDevice;

namespace basis {

// "{grund} (technische Angabe: {fehler})."
QString mit_technischer_angabe(const QString& grund, const QString& fehler);

// The German reason for the system's error number `nummer` of a write (a full disk, the
// file-size limit, missing rights, else a general one), with the system's words as detail;
// `sonst` is the detail when `nummer` is 0.
QString schreibgrund(int nummer, const QString& sonst = QString());

// The error number of a write that stopped short. A short write sets none, and Qt's text
// then says "Unknown error": `nummer` when set, else the file-size limit's when the `erreicht`
// bytes of the file reach the process's limit, else 0.
int schreibnummer(int nummer, qint64 erreicht);

// "Die Datei {pfad} kann nicht geschrieben werden: {grund}" with schreibgrund's reason.
QString schreibfehler_text(const QString& pfad, int nummer, const QString& sonst = QString());
Laufzeitfehler schreibfehler(const QString& pfad, int nummer, const QString& sonst = QString());

// The same for a Qt file whose write, flush or commit failed just now; `nummer` is errno as
// it stood right after the failing call.
QString schreibfehler_text(const QFileDevice& datei, int nummer, const QString& pfad = QString());

}  // namespace basis
