#pragma once
// What the evaluations window needs to mail its report: the mail settings and the sender.
// Both belong to the mail unit, which plugs them in; until then the window's mail command
// says that it is not available.

#include "auftraege/auftraege.h"
#include "basis/json.h"

#include <QString>

#include <functional>

namespace db {
class Datenbank;
}

namespace auswertungen {

struct Berichtversand {
    // The mail settings record, read afresh on the GUI thread (keys "server", "empfaenger" as
    // a list, "absender", "benutzer" and what the sender needs besides); throws when the
    // stored settings cannot be read.
    std::function<basis::Json(db::Datenbank& db, const QString& datenordner)> konfiguration;
    // Runs on a pool thread.
    auftraege::PdfBerichtSenden pdf_bericht_senden;

    bool vorhanden() const { return konfiguration && pdf_bericht_senden; }
};

}  // namespace auswertungen
