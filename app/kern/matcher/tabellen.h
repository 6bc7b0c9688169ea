#pragma once
// The matcher's built-in dictionary: abbreviations found in food-service shop titles and
// synonyms that bring variant spellings and unit words onto one word. Both are fixed for the
// life of the program; the stored dictionary is seeded and refilled from them, and the
// matcher's active tables start as copies of them.

#include <QHash>
#include <QString>

#include <memory>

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

// The active dictionary: one immutable snapshot of both tables, hashed for look-up and
// kept in their given order. woerterbuch_setzen swaps in a new snapshot as a whole, so a
// reader on any thread that took one snapshot works with one dictionary to its end.
struct AktivesWoerterbuch {
    QHash<QString, QString> abkuerzungen;
    QHash<QString, QString> synonyme;
    Tabelle abkuerzungen_liste;
    Tabelle synonyme_liste;
};

// The current snapshot; never null.
std::shared_ptr<const AktivesWoerterbuch> aktives_woerterbuch();

// The active tables in the order they were given (the built-in ones until the stored
// dictionary replaces them).
Tabelle aktive_abkuerzungen();
Tabelle aktive_synonyme();
// Replaces the active tables by copies of the given ones; nullopt leaves a table as it is,
// an empty table empties it. Of a short form given twice the last entry counts.
void woerterbuch_setzen(const std::optional<Tabelle>& abkuerzungen, const std::optional<Tabelle>& synonyme);
// The same with the dictionary stored in `datenbank` ("abkuerzung" and "synonym").
void woerterbuch_aus(db::Datenbank& datenbank);

}  // namespace matcher
