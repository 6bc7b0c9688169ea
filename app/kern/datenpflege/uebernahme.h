#pragma once
// Taking over a handover package: data moved from another computer is staged in the data
// folder and put in place of the current data at the next start, before anything opens the
// database.

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace datenpflege {

// Puts a staged handover package in place of the current data and returns (true, path of the
// folder that keeps the previous data). With nothing staged it changes nothing and returns
// (false, ""). Errors beyond single file moves reach the caller. A takeover is recorded for
// letzte_uebernahme_holen().
//
// Staging a package is not part of this edition yet, so nothing can be staged and the answer
// is always (false, ""). The unit that stages packages fills in the takeover here.
std::pair<bool, QString> uebernahme_anwenden();

// What a takeover at this start did.
struct Uebernahme {
    // Folder with the safety copy of the previous data; empty when none was kept.
    QString sicherung;
    // The profile folders taken over.
    QStringList profile;
};

// Records the takeover of this start; a later record replaces an earlier one.
void uebernahme_merken(const Uebernahme& uebernahme);

// The takeover applied at this start, once: the record is forgotten, so a second call
// returns nullopt. nullopt when none was applied.
std::optional<Uebernahme> letzte_uebernahme_holen();

}  // namespace datenpflege
