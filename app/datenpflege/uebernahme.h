#pragma once
// Taking over a handover package: data moved from another computer is staged in the data
// folder and put in place of the current data at the next start, before anything opens the
// database.

#include <QString>

#include <utility>

namespace datenpflege {

// Puts a staged handover package in place of the current data and returns (true, path of the
// folder that keeps the previous data). With nothing staged it changes nothing and returns
// (false, ""). Errors beyond single file moves reach the caller.
//
// Staging a package is not part of this edition yet, so nothing can be staged and the answer
// is always (false, ""). The unit that stages packages fills in the takeover here.
std::pair<bool, QString> uebernahme_anwenden();

}  // namespace datenpflege
