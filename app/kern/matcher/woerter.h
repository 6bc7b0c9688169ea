#pragma once
// Text normalisation: folding, the significant words of a product text through the active
// dictionary, and plain tokens without dictionary. No function throws on text input; an
// empty text gives an empty result.

#include "matcher/tabellen.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

namespace matcher {

// Lower case, "ß" and umlauts spelled out, accents removed.
QString normalisieren(const QString& text);
// The significant words in folded form and text order; abbreviations of the active table
// are resolved when `abkuerzungen_aufloesen` is on.
QStringList woerter(const QString& text, bool abkuerzungen_aufloesen = true);
// The same with a dictionary snapshot the caller took once (for several texts that must be
// read with the same dictionary).
QStringList woerter(const QString& text, bool abkuerzungen_aufloesen, const AktivesWoerterbuch& woerterbuch);
// Lower-cased text with "vitamin c" and "7 mm" written together.
QString _vereinheitlichen(const QString& text);
// Lower-case runs of letters and digits, no dictionary.
QStringList _tokens(const QString& text);
// NFKD without combining marks.
QString _ohne_akzente(const QString& text);
// The words that never count as significant.
const QSet<QString>& FUELLWOERTER();
// (entries of the active abbreviation table, entries of the active synonym table).
std::pair<int, int> woerterbuch_stand();

}  // namespace matcher
