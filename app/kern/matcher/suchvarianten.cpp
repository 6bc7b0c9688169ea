/*
 * Builds the ordered search terms for one product. suchvarianten combines an identity text with
 * property words from the SUCHWORT table, while such_leiter shortens brand, identity words and
 * model step by step. Both trim their parts and remove repeated terms, so a caller can try the
 * results from first to last.
 */
#include "matcher/suchvarianten.h"

#include "basis/text.h"
#include "matcher/eigenschaften.h"
#include "matcher/werte.h"

#include <QHash>

#include <utility>

namespace matcher {

namespace {

// Tag -> (word appended to a term, adjective put in front of it).
const QHash<QString, std::pair<QString, QString>>& SUCHWORT() {
    // The keys also act as a filter: suchvarianten drops a tag that has no entry here.
    static const QHash<QString, std::pair<QString, QString>> t = {
        {QStringLiteral("vegan"), {QStringLiteral("vegan"), QStringLiteral("veganes")}},
        {QStringLiteral("vegetarisch"), {QStringLiteral("vegetarisch"), QStringLiteral("vegetarisches")}},
        {QStringLiteral("pflanzlich"), {QStringLiteral("pflanzlich"), QStringLiteral("pflanzliches")}},
        {QStringLiteral("glutenfrei"), {QStringLiteral("glutenfrei"), QStringLiteral("glutenfreies")}},
        {QStringLiteral("laktosefrei"), {QStringLiteral("laktosefrei"), QStringLiteral("laktosefreies")}},
        {QStringLiteral("zuckerfrei"), {QStringLiteral("zuckerfrei"), QStringLiteral("zuckerfreies")}},
        {QStringLiteral("bio"), {QStringLiteral("bio"), QStringLiteral("bio")}},
    };
    return t;
}

// Non-empty parts joined by single blanks, trimmed.
QString verbinden(const QStringList& teile) {
    // Empty parts are left out before joining, so a missing brand or model leaves no double blank.
    QStringList da;
    for (const QString& t : teile)
        if (!t.isEmpty()) da.append(t);
    return basis::trimmen(da.join(u' '));
}

}  // namespace

QStringList suchvarianten(const QString& identitaet, const std::optional<QStringList>& eigenschaften) {
    const QString ident = basis::trimmen(identitaet);
    if (ident.isEmpty()) return {};
    QStringList tags;
    if (eigenschaften)
        for (const QString& tag : *eigenschaften)
            if (SUCHWORT().contains(tag)) tags.append(tag);
    if (tags.isEmpty()) return {ident};
    QStringList woerter;
    for (const QString& tag : std::as_const(tags)) woerter.append(SUCHWORT().value(tag).first);
    // All tags are appended in the first variant, but only the first tag becomes an adjective in
    // the second: "Eis" with vegan and bio gives "Eis vegan bio", "veganes Eis" and "Eis".
    return ohne_wiederholung({
        basis::trimmen(ident + u' ' + woerter.join(u' ')),
        basis::trimmen(SUCHWORT().value(tags.first()).second + u' ' + ident),
        ident,
    });
}

QStringList such_leiter(const QString& produkt, const QString& marke, const QString& modell) {
    const QStringList ident = begriff_teile(produkt).ident;
    const QString m = basis::trimmen(marke);
    const QString mod = basis::trimmen(modell);
    const QString voll = ident.join(u' ');
    const QString kopf = ident.isEmpty() ? QString() : ident.last();
    QStringList stufen = {verbinden({m, voll, mod}), verbinden({m, voll})};
    // With a single identity word this step would repeat the one before it. Brand "M", words "rote
    // linsen" and model "X" give "M rote linsen X", "M rote linsen" and "M linsen".
    if (!kopf.isEmpty() && kopf != voll) stufen.append(verbinden({m, kopf}));
    QStringList leiter = ohne_wiederholung(stufen);
    // Keeps the ladder from ever being an empty list, so its first entry can be read without a
    // check.
    if (leiter.isEmpty()) leiter.append(QString());
    return leiter;
}

}  // namespace matcher
