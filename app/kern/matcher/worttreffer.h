#pragma once
// Whether a word of a search term stands in a hit's tokens in one of the shapes shops write
// it (inflected, in a compound, split), and whether a hit contradicts a wished property.

#include <QString>
#include <QStringList>

namespace matcher {

// The word test on tokens as _tokens makes them; a yes/no decision.
bool _wort_treffer(const QStringList& tokens, const QString& wort);
// The term's words written together occur inside the hit's tokens written together
// (at least 5 characters).
bool _geklebt(const QStringList& query_toks, const QStringList& ziel_toks);
// The word test on a text and a word, both prepared as the tokens are.
bool _wort_drin(const QString& wo, const QString& wort);
// The tokens contradict the property tag ("mit Milch" against "vegan", "nicht bio").
bool _widersprochen(const QString& tag, const QStringList& toks);

}  // namespace matcher
