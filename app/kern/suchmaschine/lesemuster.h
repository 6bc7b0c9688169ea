#pragma once
// The page readers' patterns: case-insensitive, Unicode classes, compiled once by the caller
// (a function-local static), and a leftmost search that stays linear on hostile pages.

#include <QRegularExpression>
#include <QString>

namespace suchmaschine {

// `muster` case-insensitive with Unicode properties (and the dot matching line breaks when
// asked), optimised. A pattern that does not compile is a fault of the program: throws
// basis::Laufzeitfehler.
QRegularExpression seitenmuster(const QString& muster, bool punkt_alles = false);

// The leftmost match of `ganz` in `text`, for a pattern that starts with what `kopf` finds
// and then cannot pass a ">" before its part that matters: tried at each match of `kopf`;
// when it fails there, it fails at every later start before the next ">" as well, so those
// are skipped. Gives the same match as `ganz.match(text)` without retrying one long tag
// from every position inside it.
QRegularExpressionMatch erster_treffer(const QString& text, const QRegularExpression& kopf,
                                       const QRegularExpression& ganz);

}  // namespace suchmaschine
