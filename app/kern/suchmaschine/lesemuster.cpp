#include "suchmaschine/lesemuster.h"

#include "basis/fehler.h"

namespace suchmaschine {

QRegularExpression seitenmuster(const QString& muster, bool punkt_alles) {
    QRegularExpression::PatternOptions optionen =
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
    if (punkt_alles) optionen |= QRegularExpression::DotMatchesEverythingOption;
    QRegularExpression re(muster, optionen);
    if (!re.isValid())
        throw basis::Laufzeitfehler(
            QStringLiteral("Interner Fehler der Produktseitenerkennung: Suchmuster nicht verwendbar (%1).")
                .arg(re.errorString()));
    re.optimize();
    return re;
}

QRegularExpressionMatch erster_treffer(const QString& text, const QRegularExpression& kopf,
                                       const QRegularExpression& ganz) {
    qsizetype pos = 0;
    while (pos <= text.size()) {
        const QRegularExpressionMatch k = kopf.match(text, pos);
        if (!k.hasMatch()) break;
        QRegularExpressionMatch m = ganz.match(text, k.capturedStart(), QRegularExpression::NormalMatch,
                                               QRegularExpression::AnchorAtOffsetMatchOption);
        if (m.hasMatch()) return m;
        const qsizetype ende = text.indexOf(u'>', k.capturedEnd());
        if (ende < 0) break;
        pos = ende + 1;
    }
    return QRegularExpressionMatch();
}

}  // namespace suchmaschine
