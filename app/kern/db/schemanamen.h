#pragma once
// The names a message gives the store's tables and columns: what the user knows them as, in
// the interface language ("Artikel und Händlerquellen", "Bezeichnung"), never the schema's
// identifiers. A name the program does not know is shown as it stands.

#include <QString>
#include <QStringView>

namespace db {

QString tabelle_anzeige(QStringView tabelle);
QString spalte_anzeige(QStringView spalte);

}  // namespace db
