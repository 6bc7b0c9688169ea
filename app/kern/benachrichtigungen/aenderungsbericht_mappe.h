#pragma once
// The Excel change report that travels with the mail report and the settings dialog's test
// mail: a sheet of the period's price changes (period, threshold and article choice above
// them) and a sheet of the price queries' reliability, built in memory. GUI thread only.

#include "benachrichtigungen/preisereignisse.h"

#include <QByteArray>
#include <QDateTime>

#include <vector>

namespace db {
class Datenbank;
}

namespace benachrichtigungen {

struct Aenderungsbericht {
    QByteArray xlsx;                        // the complete .xlsx file
    std::vector<Preisereignis> ereignisse;  // the events the first sheet lists, in its order
};

// The events of preisereignisse(db, seit, bis, schwelle, nur_wichtige), one row each, and the
// reliability of the calendar days from the date of `seit` to the date of `bis` (at least
// one) counted back from now. Every text goes through `t`. Reads only; database errors pass
// up, and a workbook that cannot be packed throws basis::Laufzeitfehler.
Aenderungsbericht excel_erstellen(db::Datenbank& db, const QDateTime& seit, const QDateTime& bis, double schwelle,
                                  bool nur_wichtige);

}  // namespace benachrichtigungen
