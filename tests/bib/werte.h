#pragma once
// Readable database values in failed QCOMPARE messages: NULL, 5, 5.0, 'text', x'00ff'.

#include "db/wert.h"

#include <QMetaType>
#include <QtTest>

Q_DECLARE_METATYPE(db::Wert)

namespace db {
inline char* toString(const Wert& w) { return qstrdup(beschreibung(w).toUtf8().constData()); }
}  // namespace db
