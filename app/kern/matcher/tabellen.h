#pragma once
// The matcher's built-in dictionary: abbreviations found in food-service shop titles and
// synonyms that bring variant spellings and unit words onto one word. Both are fixed for the
// life of the program; the stored dictionary is seeded and refilled from them, and the
// matcher's active tables start as copies of them.

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace db {
class Datenbank;
}

namespace matcher {

// Short form -> spelled-out form, all lower case and trimmed, in their fixed order. Every
// short form stands once (the lists behave as insertion-ordered mappings).
using Tabelle = std::vector<std::pair<QString, QString>>;

// 125 abbreviations.
const Tabelle& ABKUERZUNGEN();
// 18 synonyms: a word -> the word it is read as.
const Tabelle& SYNONYME();

// The tables the matcher works with: copies of the built-in ones until the stored
// dictionary replaces them. Returned as copies, so a reader on another thread never sees a
// table that is being replaced.
Tabelle aktive_abkuerzungen();
Tabelle aktive_synonyme();
// Replaces the active tables by copies of the given ones; nullopt leaves a table as it is.
void woerterbuch_setzen(const std::optional<Tabelle>& abkuerzungen, const std::optional<Tabelle>& synonyme);
// The same with the dictionary stored in `datenbank` ("abkuerzung" and "synonym").
void woerterbuch_aus(db::Datenbank& datenbank);

}  // namespace matcher
