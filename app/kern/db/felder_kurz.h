#pragma once
// The short field values the grouped list needs, over any connection to the file, so that
// they can be read on a second connection while the sources are read on the first.

#include "db/verbindung.h"

#include <QString>
#include <QStringList>

#include <map>

namespace db {

// As Datenbank::_felder_kurz, over `verbindung`.
std::map<qint64, std::map<QString, QString>> felder_kurz(Verbindung& verbindung, const QStringList& namen);

}  // namespace db
