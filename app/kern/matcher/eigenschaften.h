#pragma once
// Property tags (vegan, bio, ...) named in a text, and the parts of a search term: the words
// that identify the product and the wished properties. Fixed tables only; the user's
// dictionary plays no part.

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace matcher {

using Tags = QSet<QString>;

inline const QString EIG_BESTAETIGT = QStringLiteral("bestaetigt");
inline const QString EIG_UNVERIFIZIERT = QStringLiteral("unverifiziert");
inline const QString EIG_WIDERSPROCHEN = QStringLiteral("widersprochen");

// The seven property tags in their fixed order.
const QStringList& EIGENSCHAFTEN();

struct Begriffsteile {
    QStringList ident;  // identity words in term order, repeats kept
    Tags wunsch;        // wished properties, not widened

    bool operator==(const Begriffsteile&) const = default;
};

// The tag one token names; "" for none.
QString _eigenschaft_tag(const QString& tok);
// The tags a text names.
Tags eigenschaften_aus(const QString& text);
// The tags together with every tag they imply; unknown tags pass through.
Tags _eigenschaften_erweitern(const Tags& tags);
// Whether a token can identify a product (no filler word, no quantity, not too short).
bool _ist_identitaetswort(const QString& w);
// Identity words and wished properties of a search term.
Begriffsteile begriff_teile(const QString& begriff);
QStringList suchwoerter_aus(const QString& begriff);
// The chosen properties when given (even empty), else the term's wished properties.
Tags _wunsch_aus(const QString& begriff, const std::optional<QStringList>& eigenschaften = std::nullopt);

}  // namespace matcher
