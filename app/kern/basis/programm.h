#pragma once
// The program's identity: its name (application name, folders, titles, the product that
// signed documents must name), the earlier product names whose folders and database files
// are taken over, and the version. The tagline under the word mark is a translated text of
// the header.

#include <QString>
#include <QStringList>

namespace basis {

inline const QString PROGRAMM = QStringLiteral("Kelvaro");
// In the order in which their folders and files are looked for.
inline const QStringList FRUEHERE_NAMEN{QStringLiteral("Halvexa"), QStringLiteral("Dunmora")};
inline const QString VERSION = QStringLiteral("0.9.3");

}  // namespace basis
