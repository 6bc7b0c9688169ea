// The notices key of the build. This file alone sees it, so a new key rebuilds only this file.
#include "mitteilungen/mitteilungen.h"

#ifndef KELVARO_MITTEILUNGS_PUBKEY_HEX
#error "KELVARO_MITTEILUNGS_PUBKEY_HEX must come from the build"
#endif

namespace mitteilungen {

QString MITTEILUNGS_PUBKEY_HEX() { return QStringLiteral(KELVARO_MITTEILUNGS_PUBKEY_HEX); }

}  // namespace mitteilungen
