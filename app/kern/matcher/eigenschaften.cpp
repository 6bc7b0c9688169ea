/*
 * Splits product texts and search terms into property tags, such as vegan or sugar-free, and the
 * words that identify the product. Texts are cut into tokens and walked from left to right; an
 * "ohne" phrase is tried first, then the exact words, then the word beginnings. What carries no
 * tag counts as an identity word unless it is filler, a quantity or too short. The lookup tables
 * are built on first use and never change afterwards. Implied tags are added only by a separate
 * expansion step that callers have to request.
 */
#include "matcher/eigenschaften.h"

#include "basis/muster.h"
#include "matcher/woerter.h"

#include <QHash>
#include <QRegularExpression>

#include <utility>

namespace matcher {

namespace {

// Whole words only. A short word like "bio" would tag unrelated words if it were matched as a
// beginning.
const QHash<QString, QString>& EXAKT() {
    static const QHash<QString, QString> t = {
        {QStringLiteral("bio"), QStringLiteral("bio")},      {QStringLiteral("biologisch"), QStringLiteral("bio")},
        {QStringLiteral("oeko"), QStringLiteral("bio")},     {QStringLiteral("organic"), QStringLiteral("bio")},
        {QStringLiteral("veggie"), QStringLiteral("vegetarisch")},
    };
    return t;
}

// Tried in this order; the first beginning that fits wins.
const std::vector<std::pair<QString, QString>>& STAMM() {
    // Matching beginnings covers inflected forms, so "veganer" and "glutenfreies" need no entries
    // of their own. A shorter entry added before a longer one would hide it.
    static const std::vector<std::pair<QString, QString>> t = {
        {QStringLiteral("vegan"), QStringLiteral("vegan")},
        {QStringLiteral("pflanzlich"), QStringLiteral("pflanzlich")},
        {QStringLiteral("pflanzenbasiert"), QStringLiteral("pflanzlich")},
        {QStringLiteral("plantbased"), QStringLiteral("pflanzlich")},
        {QStringLiteral("vegetarisch"), QStringLiteral("vegetarisch")},
        {QStringLiteral("vegetarian"), QStringLiteral("vegetarisch")},
        {QStringLiteral("glutenfrei"), QStringLiteral("glutenfrei")},
        {QStringLiteral("glutenfree"), QStringLiteral("glutenfrei")},
        {QStringLiteral("laktosefrei"), QStringLiteral("laktosefrei")},
        {QStringLiteral("lactosefree"), QStringLiteral("laktosefrei")},
        {QStringLiteral("lowlactose"), QStringLiteral("laktosefrei")},
        {QStringLiteral("zuckerfrei"), QStringLiteral("zuckerfrei")},
        {QStringLiteral("sugarfree"), QStringLiteral("zuckerfrei")},
    };
    return t;
}

// Keys are the word that directly follows "ohne", values the tag for its absence. The lookup is
// exact, so inflected or compound forms need their own entry.
const QHash<QString, QString>& OHNE_FREI() {
    static const QHash<QString, QString> t = {
        {QStringLiteral("laktose"), QStringLiteral("laktosefrei")}, {QStringLiteral("lactose"), QStringLiteral("laktosefrei")},
        {QStringLiteral("gluten"), QStringLiteral("glutenfrei")},   {QStringLiteral("zucker"), QStringLiteral("zuckerfrei")},
        {QStringLiteral("sugar"), QStringLiteral("zuckerfrei")},
    };
    return t;
}

// Each set contains its own key, because the expansion takes over only the set. Implications are
// written out in full, since no second pass follows: "vegan" has to name "vegetarisch" itself and
// does not get it through "pflanzlich".
const QHash<QString, Tags>& IMPLIZIERT() {
    static const QHash<QString, Tags> t = {
        {QStringLiteral("vegan"), {QStringLiteral("vegan"), QStringLiteral("vegetarisch"), QStringLiteral("pflanzlich")}},
        {QStringLiteral("pflanzlich"), {QStringLiteral("pflanzlich"), QStringLiteral("vegetarisch")}},
        {QStringLiteral("vegetarisch"), {QStringLiteral("vegetarisch")}},
        {QStringLiteral("glutenfrei"), {QStringLiteral("glutenfrei")}},
        {QStringLiteral("laktosefrei"), {QStringLiteral("laktosefrei")}},
        {QStringLiteral("zuckerfrei"), {QStringLiteral("zuckerfrei")}},
        {QStringLiteral("bio"), {QStringLiteral("bio")}},
    };
    return t;
}

// Consulted only for letters attached to a number, as in "500g". A unit standing alone as a word
// is not looked up here.
const QSet<QString>& MENGENEINHEITEN() {
    static const QSet<QString> t = {
        QStringLiteral("beutel"), QStringLiteral("blatt"),   QStringLiteral("cl"),     QStringLiteral("cm"),
        QStringLiteral("dl"),     QStringLiteral("dose"),    QStringLiteral("flasche"), QStringLiteral("g"),
        QStringLiteral("glas"),   QStringLiteral("gr"),      QStringLiteral("gramm"),  QStringLiteral("karton"),
        QStringLiteral("kg"),     QStringLiteral("kilo"),    QStringLiteral("kilogramm"), QStringLiteral("kt"),
        QStringLiteral("l"),      QStringLiteral("liter"),   QStringLiteral("ltr"),    QStringLiteral("m"),
        QStringLiteral("mg"),     QStringLiteral("ml"),      QStringLiteral("packung"), QStringLiteral("paket"),
        QStringLiteral("palette"), QStringLiteral("pkg"),    QStringLiteral("qm"),     QStringLiteral("rolle"),
        QStringLiteral("sack"),   QStringLiteral("st"),      QStringLiteral("stk"),    QStringLiteral("stueck"),
        QStringLiteral("stück"),  QStringLiteral("t"),       QStringLiteral("tray"),
    };
    return t;
}

// Matches whole tokens only. Group 1 is the number with an optional decimal part, group 2 the
// letters after it, possibly none: "1,5l" gives "1,5" and "l".
const QRegularExpression& zahlwort() {
    static const QRegularExpression re =
        basis::suchmuster(QStringLiteral("\\A(\\d+(?:[.,]\\d+)?)([a-zäöüß]*)\\z"), u"Produktabgleich");
    return re;
}

// The tag of an "ohne" phrase at position i ("ohne Laktose"), or "".
QString ohne_tag(const QStringList& toks, qsizetype i) {
    // The bounds check comes before the next token is read, so a trailing "ohne" gives no tag. A
    // result that is not empty means two tokens were used, and callers have to advance by two.
    if (toks[i] != u"ohne" || i + 1 >= toks.size()) return QString();
    return OHNE_FREI().value(toks[i + 1]);
}

}  // namespace

// The seven tags that the tables above can yield, spelled like the keys of IMPLIZIERT.
const QStringList& EIGENSCHAFTEN() {
    static const QStringList t = {QStringLiteral("vegan"),       QStringLiteral("vegetarisch"), QStringLiteral("pflanzlich"),
                                  QStringLiteral("glutenfrei"),  QStringLiteral("laktosefrei"), QStringLiteral("zuckerfrei"),
                                  QStringLiteral("bio")};
    return t;
}

// The exact table is asked before the beginnings. An empty text means that the word carries no
// property.
QString _eigenschaft_tag(const QString& tok) {
    const auto exakt = EXAKT().constFind(tok);
    if (exakt != EXAKT().constEnd()) return *exakt;
    for (const auto& [anfang, tag] : STAMM())
        if (tok.startsWith(anfang)) return tag;
    return QString();
}

// Tokens schokolade, vegan, ohne, zucker give "vegan" and "zuckerfrei". Implied tags are not
// included; _eigenschaften_erweitern adds them.
Tags eigenschaften_aus(const QString& text) {
    const QStringList toks = _tokens(text);
    Tags tags;
    for (qsizetype i = 0; i < toks.size();) {
        const QString ohne = ohne_tag(toks, i);
        if (!ohne.isEmpty()) {
            tags.insert(ohne);
            i += 2;
            continue;
        }
        const QString tag = _eigenschaft_tag(toks[i]);
        if (!tag.isEmpty()) tags.insert(tag);
        ++i;
    }
    return tags;
}

// A tag without an entry is kept unchanged, so unknown properties are not lost. "vegan" and "bio"
// together become four tags: vegan, vegetarisch, pflanzlich and bio.
Tags _eigenschaften_erweitern(const Tags& tags) {
    Tags ergebnis;
    for (const QString& tag : tags) {
        const auto it = IMPLIZIERT().constFind(tag);
        if (it == IMPLIZIERT().constEnd())
            ergebnis.insert(tag);
        else
            ergebnis.unite(*it);
    }
    return ergebnis;
}

bool _ist_identitaetswort(const QString& w) {
    if (w.isEmpty() || FUELLWOERTER().contains(w)) return false;
    // A number with letters counts unless the letters are a unit: "500g" is dropped, "7up" stays.
    // A bare number needs at least two characters, so "5" is dropped and "50" stays.
    const QRegularExpressionMatch m = zahlwort().match(w);
    if (m.hasMatch()) {
        const QString buchstaben = m.captured(2);
        if (!buchstaben.isEmpty()) return !MENGENEINHEITEN().contains(buchstaben);
        return m.capturedLength(1) >= 2;
    }
    return w.size() >= 2;
}

// Each token ends up in one of the two parts or in neither. bio, hafermilch, ohne, zucker, 1l give
// the wishes "bio" and "zuckerfrei" and, if "hafermilch" is no filler word, that one identity
// word. The identity words keep their order and their duplicates.
Begriffsteile begriff_teile(const QString& begriff) {
    const QStringList toks = _tokens(begriff);
    Begriffsteile teile;
    for (qsizetype i = 0; i < toks.size();) {
        // Has to run before the single-word lookup, because "ohne" and its noun mean something
        // only together. If the next word is not in the table, "ohne" is treated like a normal
        // token.
        const QString ohne = ohne_tag(toks, i);
        if (!ohne.isEmpty()) {
            teile.wunsch.insert(ohne);
            i += 2;
            continue;
        }
        const QString tag = _eigenschaft_tag(toks[i]);
        if (!tag.isEmpty())
            teile.wunsch.insert(tag);
        else if (_ist_identitaetswort(toks[i]))
            teile.ident.append(toks[i]);
        ++i;
    }
    return teile;
}

QStringList suchwoerter_aus(const QString& begriff) { return begriff_teile(begriff).ident; }

Tags _wunsch_aus(const QString& begriff, const std::optional<QStringList>& eigenschaften) {
    // Only a missing list falls back to the term. A list that is present but empty means no
    // wishes, even if the term itself names properties.
    if (!eigenschaften) return begriff_teile(begriff).wunsch;
    Tags wunsch;
    for (const QString& tag : *eigenschaften)
        if (!tag.isEmpty()) wunsch.insert(tag);
    return wunsch;
}

}  // namespace matcher
