#pragma once
// Which files this process itself holds open.

#include <QStringList>

#include <optional>

namespace plattform {

// Those of `pfade` (absolute paths of existing files) that some thread of this process holds
// open, in the order given; links are resolved on both sides. Linux reads the process's own
// file table (/proc/self/fd). nullopt where the system does not say (Windows), and when the
// table cannot be read.
std::optional<QStringList> selbst_offen(const QStringList& pfade);

}  // namespace plattform
