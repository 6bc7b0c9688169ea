#pragma once
// The program's identity: its name (application name, folders, titles, the product that
// signed documents must name), the tagline under the word mark, the earlier product names
// whose folders and database files are taken over, and the version.

#include <QString>
#include <QStringList>

namespace basis {

inline const QString PROGRAMM = QStringLiteral("Kelvaro");
inline const QString SLOGAN = QStringLiteral("Know the market. Price with confidence.");
// In the order in which their folders and files are looked for.
inline const QStringList FRUEHERE_NAMEN{QStringLiteral("Halvexa"), QStringLiteral("Dunmora")};
inline const QString VERSION = QStringLiteral("0.9.3");

}  // namespace basis
