#pragma once
// A test row with just the columns a test names: INSERT of the given values into `tabelle`.
// Returns the new row's id; the caller commits.

#include "db/verbindung.h"

#include <QString>
#include <QStringList>

namespace testbib {

inline qint64 zeile_einfuegen(db::Verbindung& con, const QString& tabelle, const db::Benannt& werte) {
    QStringList spalten, platz;
    for (const auto& [name, wert] : werte.werte()) {
        spalten << name;
        platz << u':' + name;
    }
    con.ausfuehren(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabelle, spalten.join(u','), platz.join(u',')),
                   werte);
    return con.letzte_id();
}

}  // namespace testbib
