#pragma once
// Counts the disk flushes (fsync, fdatasync) of this process, whoever calls them: the test
// library defines both calls itself, so the program's code, Qt's and SQLite's reach them in
// place of the C library's, and passes each on to the system (Linux).
//
//   const qint64 vorher = testbib::flushes();
//   ...;
//   QCOMPARE(testbib::flushes() - vorher, 0);

#include <QtGlobal>

namespace testbib {

// The flushes since the process began.
qint64 flushes();

}  // namespace testbib
