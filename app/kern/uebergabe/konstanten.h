#pragma once
// The fixed names of the hand-over package, shared by the side that builds a package and the
// side that checks, stages and takes it over: a package written by one program version must be
// read by the next, so these never change.

#include <QString>
#include <QStringList>

namespace uebergabe {

// File extension of a package, without the dot, and the extensions of packages written under
// the earlier product name, which the open dialog offers as well.
inline const QString DATEIENDUNG = QStringLiteral("kvvoll");
inline const QStringList FRUEHERE_DATEIENDUNGEN = {QStringLiteral("hvvoll")};

// Member names inside the package.
inline const QString _MANIFEST = QStringLiteral("uebergabe.json");
inline const QString _TYP = QStringLiteral("kelvaro-vollpaket");
// The database member, and the live database's file name in the data folder.
inline const QString _DB_NAME = QStringLiteral("kelvaro.db");

// The staging folder in the data folder and its marker, written last.
inline const QString _PENDING = QStringLiteral("_uebernahme_offen");
inline const QString _MARKE = QStringLiteral("bereit.json");

// The web engine's cache folders: never packed, never counted.
inline const QStringList _UEBERSPRINGEN = {QStringLiteral("DawnCache"), QStringLiteral("ShaderCache"),
                                           QStringLiteral("cache"),     QStringLiteral("GPUCache"),
                                           QStringLiteral("GrShaderCache"), QStringLiteral("Code Cache")};

}  // namespace uebergabe
