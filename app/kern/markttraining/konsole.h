#pragma once
// The console bridge between the program's injected page scripts and the program. A script
// reports an event as one console message: the prefix, then the event as a JSON object.
// The prefix is the marker followed by a token drawn from the system's random source once
// per process, so code of the visited page (which sees neither the program's scripts nor
// their console, when these run in their own script world) cannot forge events.

#include <QString>
#include <QStringView>
#include <QVariantMap>

namespace markttraining {

// The marker every console message of a program script begins with; alone (without the
// token) it marks a message to drop.
inline constexpr QStringView KONSOLE_MARKE = u"__KV_MARKTTRAINING_PREFIX__";

// Largest event text after the prefix that is decoded (UTF-8 bytes); longer ones are dropped.
inline constexpr qsizetype KONSOLE_MAX_BYTES = 1024 * 1024;

// The process's session token: 32 lower-case hex characters, the same for every call.
QString konsole_token();

// KONSOLE_MARKE followed by the token: what the program's scripts put before each event.
QString konsole_prefix();

// The prefix as a JavaScript string literal (with its quotes), for inserting into scripts.
QString konsole_prefix_js();

enum class KonsolenArt {
    fremd,      // not a bridge message: goes on to the ordinary console handling
    ereignis,   // a bridge message with a JSON object: `daten` holds it
    verworfen,  // carries the marker but no valid token, or no readable object: dropped
};

struct Konsolennachricht {
    KonsolenArt art = KonsolenArt::fremd;
    QVariantMap daten;
};

// Sorts one console message. Never throws.
Konsolennachricht konsole_lesen(const QString& nachricht);

}  // namespace markttraining
