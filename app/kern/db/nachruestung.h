#pragma once
// What the upkeep of an opening adds to files of earlier versions, for the checks of files from
// outside (datenbank.cpp).

#include <QStringView>

namespace db {

// Whether the upkeep of an opening adds the column `spalte` to the table `tabelle` when a file
// of an earlier version lacks it.
bool spalte_nachgeruestet(QStringView tabelle, QStringView spalte);

}  // namespace db
