#pragma once
// Linux only: the Secret Service schema of the web-login items, for code that must reach the
// items directly (tests that write an item as another program would). Include before any Qt
// header: GLib uses "signals" as a field name.

#include <QtGlobal>

#ifndef Q_OS_WIN
#undef signals
#include <libsecret/secret.h>

namespace plattform {

// Schema "Kelvaro.WebLogin" with the string attributes "profil", "host" and "benutzer".
const SecretSchema* schluesselbund_schema();

}  // namespace plattform
#endif
