/*
 * Decides whether a search word occurs among a hit's tokens and whether those tokens contradict a
 * wished property. _wort_treffer does the main test, from exact equality through prefixes and
 * compound endings to tokens joined together; _wort_drin prepares raw text for it. _geklebt
 * compares whole token lists without their gaps, and _widersprochen works from constant word
 * tables. Tokens are expected in the lower-case form that _tokens produces, with umlauts kept.
 */
#include "matcher/worttreffer.h"

#include "basis/text.h"
#include "matcher/woerter.h"

#include <QHash>
#include <QSet>

namespace matcher {

namespace {

// Tokens are not folded, so the umlaut spelling and its substitutes are listed separately.
const QSet<QString>& MIT_MARKER() {
    static const QSet<QString> t = {QStringLiteral("mit"), QStringLiteral("enthält"), QStringLiteral("enthaelt"),
                                    QStringLiteral("enthalt")};
    return t;
}

// Substances that contradict a tag when they follow a marker word.
const QHash<QString, QSet<QString>>& WIDERSPRUCH_STOFF() {
    static const QHash<QString, QSet<QString>> t = {
        {QStringLiteral("glutenfrei"), {QStringLiteral("gluten"), QStringLiteral("weizen")}},
        {QStringLiteral("laktosefrei"),
         {QStringLiteral("laktose"), QStringLiteral("milch"), QStringLiteral("milchpulver"), QStringLiteral("sahne")}},
        {QStringLiteral("zuckerfrei"), {QStringLiteral("zucker")}},
        {QStringLiteral("vegan"),
         {QStringLiteral("butter"), QStringLiteral("ei"), QStringLiteral("eier"), QStringLiteral("fisch"),
          QStringLiteral("fleisch"), QStringLiteral("gelatine"), QStringLiteral("honig"), QStringLiteral("huhn"),
          QStringLiteral("milch"), QStringLiteral("rind"), QStringLiteral("sahne"), QStringLiteral("schwein")}},
        {QStringLiteral("vegetarisch"),
         {QStringLiteral("fisch"), QStringLiteral("fleisch"), QStringLiteral("gelatine"), QStringLiteral("huhn"),
          QStringLiteral("rind"), QStringLiteral("schwein")}},
    };
    return t;
}

// Words that contradict a tag wherever they stand.
const QHash<QString, QSet<QString>>& WIDERSPRUCH_WORT() {
    static const QHash<QString, QSet<QString>> t = {
        {QStringLiteral("glutenfrei"), {QStringLiteral("glutenhaltig")}},
        {QStringLiteral("laktosefrei"), {QStringLiteral("laktosehaltig")}},
        {QStringLiteral("zuckerfrei"), {QStringLiteral("gezuckert"), QStringLiteral("zuckerhaltig")}},
    };
    return t;
}

bool hat_ziffer(const QString& wort) {
    for (QChar c : wort)
        if (c.isDigit()) return true;
    return false;
}

}  // namespace

bool _wort_treffer(const QStringList& tokens, const QString& wort) {
    if (wort.isEmpty()) return false;
    // Words with a digit must match exactly; otherwise the prefix rules below would let "1000mg"
    // pass for "1000m".
    if (hat_ziffer(wort)) return tokens.contains(wort);
    const qsizetype n = basis::laenge_codepunkte(wort);
    // Drops a final "s" from words of five or more characters: "müslis" also matches "müsli",
    // while "reis" stays whole.
    const QString basis = n > 4 && wort.endsWith(u's') ? wort.chopped(1) : wort;
    const qsizetype basis_n = basis::laenge_codepunkte(basis);
    const bool lang = n >= 4;
    for (const QString& tok : tokens) {
        if (tok == wort || tok == basis) return true;
        if (lang && (tok.startsWith(wort) || tok.startsWith(basis))) return true;
        const qsizetype tok_n = basis::laenge_codepunkte(tok);
        // The reverse direction: the token "apfel" counts for the word "apfelsaft", but only
        // tokens of at least four characters may do so.
        if (tok_n >= 4 && wort.startsWith(tok)) return true;
        // The end of a compound counts only with three or more characters in front: "milchreis"
        // matches "reis" (9 >= 4 + 3), "preis" does not (5 < 7).
        if (tok_n >= basis_n + 3 && tok.endsWith(basis)) return true;
    }
    // Split words: "kartoffel puffer" for "kartoffelpuffer", at most three tokens joined.
    if (n >= 5 && tokens.size() >= 2) {
        // Catches "tee beutel" for "teebeutel", where "tee" is too short for the prefix rule
        // above.
        for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
            QString verbunden = tokens[i];
            for (qsizetype j = i + 1; j < tokens.size() && j <= i + 2; ++j) {
                verbunden += tokens[j];
                if (verbunden == wort || verbunden == basis) return true;
                // Once the joined text is as long as the word, adding another token can no longer
                // make them equal.
                if (basis::laenge_codepunkte(verbunden) >= n) break;
            }
        }
    }
    return false;
}

// Token borders do not count: "rot wein" is also found in "brot weinessig", because
// "brotweinessig" contains "rotwein".
bool _geklebt(const QStringList& query_toks, const QStringList& ziel_toks) {
    const QString gq = query_toks.join(QString());
    return basis::laenge_codepunkte(gq) >= 5 && ziel_toks.join(QString()).contains(gq);
}

// The word is kept as one unit: "Vitamin C" becomes "vitaminc", the same token that _tokens makes
// from the text.
bool _wort_drin(const QString& wo, const QString& wort) {
    return _wort_treffer(_tokens(wo), _vereinheitlichen(basis::klein(wort)));
}

// `tag` must be spelled like the table keys. A tag without an entry, such as "bio", is
// contradicted only by "nicht" directly before it.
bool _widersprochen(const QString& tag, const QStringList& toks) {
    const auto woerter = WIDERSPRUCH_WORT().constFind(tag);
    if (woerter != WIDERSPRUCH_WORT().constEnd())
        for (const QString& tok : toks)
            if (woerter->contains(tok)) return true;
    static const QSet<QString> keine;
    const auto stoff = WIDERSPRUCH_STOFF().constFind(tag);
    const QSet<QString>& stoffe = stoff == WIDERSPRUCH_STOFF().constEnd() ? keine : *stoff;
    // Only direct neighbours count: "mit milch" contradicts "vegan", "mit frischer milch" does
    // not. Lists with fewer than two tokens skip the loop.
    for (qsizetype i = 0; i + 1 < toks.size(); ++i) {
        if (toks[i] == u"nicht" && toks[i + 1] == tag) return true;
        if (MIT_MARKER().contains(toks[i]) && stoffe.contains(toks[i + 1])) return true;
    }
    return false;
}

}  // namespace matcher
