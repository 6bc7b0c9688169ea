#pragma once
// Tidying at start after a process that ended in the middle of its work: a price run's reset
// point still marked running, the receipt pictures of writes that did not finish, and the
// temporaries of backups, restores and hand-over packages.

namespace db {
class Datenbank;
}
namespace rueckgaengig {
class Schrittverlauf;
}

namespace datenpflege {

// Closes reset points of runs whose process is gone as "unterbrochen", tidies the receipt
// folder (Datenbank::preisbelege_aufraeumen) and removes the temporaries that killed backups
// (in the backup folder), restore checks, package checks, stagings and package builds left
// (sicherungen::reste_entfernen, uebergabe::reste_entfernen, uebergabe::bau_reste_entfernen).
// Every step runs even when one before fails; the first error then reaches the caller. Runs on
// the database's thread, after the window is up.
void nach_abbruch_aufraeumen(db::Datenbank& datenbank, rueckgaengig::Schrittverlauf& schritte);

}  // namespace datenpflege
