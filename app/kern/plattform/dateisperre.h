#pragma once
// Shared locks on one byte of a file, for marks that end with their process (Linux and other
// POSIX systems). Locks of the open file where the system has them: each descriptor's lock is
// its own, so closing one never drops another's, a look through another descriptor sees it
// also within the holding process, and a holder never conflicts with itself. Elsewhere
// process record locks.

#include <QString>

namespace plattform {

// Opens (creating it, 0600, no link followed) `datei` and takes a shared lock on its first
// byte; the descriptor, or -1 where it cannot be opened or locked. Closing it ends the lock.
int geteilt_sperren(const QString& datei);
// Whether a lock other than the own descriptor's stands on the first byte of the file open at `fd`.
bool fremd_gesperrt(int fd);

}  // namespace plattform
