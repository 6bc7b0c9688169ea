// EAN candidates, the GS1 check digit and the search terms of an own article.

#include "matcher/suchbegriffe.h"

#include "basis/muster.h"
#include "basis/text.h"
#include "matcher/werte.h"
#include "matcher/woerter.h"

#include <QRegularExpression>

namespace matcher {

namespace {

const QRegularExpression& ean_muster() {
    // A run of 9 to 11 or of 15 and more digits holds no candidate, not even in part.
    static const QRegularExpression re =
        basis::suchmuster(QStringLiteral("(?<!\\d)(\\d{8}|\\d{12,14})(?!\\d)"), u"Produktabgleich");
    return re;
}

}  // namespace

QString ean_finden(const QStringList& texte) {
    for (const QString& text : texte) {
        if (text.isEmpty()) continue;
        const QRegularExpressionMatch m = ean_muster().match(text);
        if (m.hasMatch()) return m.captured(1);
    }
    return QString();
}

bool ean_gueltig(const QString& nummer) {
    const qsizetype n = nummer.size();
    if (n != 8 && n != 12 && n != 13 && n != 14) return false;
    int summe = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // Decimal digits of any script count by their value, as the EAN pattern finds them.
        if (nummer[i].category() != QChar::Number_DecimalDigit) return false;
        const qsizetype von_rechts = n - 1 - i;  // 0 is the check digit
        if (von_rechts > 0) summe += nummer[i].digitValue() * (von_rechts % 2 == 1 ? 3 : 1);
    }
    return (10 - summe % 10) % 10 == nummer[n - 1].digitValue();
}

QStringList suchbegriffe(const basis::Json& artikel) {
    const QString ean = basis::trimmen(text_von(artikel, "ean"));
    const QString han = basis::trimmen(text_von(artikel, "hersteller_nr"));
    const QString marke = basis::trimmen(text_von(artikel, "marke"));
    const QStringList namen = woerter(text_von(artikel, "bezeichnung"));
    const auto erste = [&](qsizetype n) { return namen.mid(0, n).join(u' '); };

    QStringList begriffe;
    if (!ean.isEmpty()) begriffe << ean;
    if (!han.isEmpty()) begriffe << han;
    if (!marke.isEmpty() && !namen.isEmpty()) begriffe << marke + u' ' + erste(4);
    if (!namen.isEmpty()) {
        begriffe << erste(5);
        if (namen.size() > 2) begriffe << erste(3);
    }
    if (namen.isEmpty() && !marke.isEmpty()) begriffe << marke;
    for (QString& begriff : begriffe) begriff = basis::trimmen(begriff);
    return ohne_wiederholung(begriffe);
}

}  // namespace matcher
