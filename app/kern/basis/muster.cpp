#include "basis/muster.h"

#include "basis/fehler.h"

namespace basis {

QRegularExpression suchmuster(const QString& muster, QStringView erkennung, Schreibung schreibung) {
    QRegularExpression::PatternOptions optionen = QRegularExpression::UseUnicodePropertiesOption;
    if (schreibung == Schreibung::ohne_gross_klein)
        optionen |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression re(muster, optionen);
    if (!re.isValid())
        throw Laufzeitfehler(
            intern("Interner Fehler der %1: Suchmuster nicht verwendbar (%2).")
                .arg(erkennung, re.errorString()));
    re.optimize();
    return re;
}

QString utf16_geprueft(const QString& text) {
    const qsizetype n = text.size();
    const QChar* z = text.constData();
    qsizetype i = 0;
    for (; i < n; ++i) {
        if (z[i].isHighSurrogate() && i + 1 < n && z[i + 1].isLowSurrogate())
            ++i;
        else if (z[i].isSurrogate())
            break;
    }
    if (i == n) return text;
    QString aus = text;
    QChar* w = aus.data();
    for (; i < n; ++i) {
        if (w[i].isHighSurrogate() && i + 1 < n && w[i + 1].isLowSurrogate())
            ++i;
        else if (w[i].isSurrogate())
            w[i] = QChar(QChar::ReplacementCharacter);
    }
    return aus;
}

QRegularExpressionMatch ab_suchen(const QRegularExpression& muster, const QString& geprueft, qsizetype ab,
                                  QRegularExpression::MatchOptions optionen) {
    if (ab < 0 || ab > geprueft.size()) ab = geprueft.size();
    return muster.match(geprueft, ab, QRegularExpression::NormalMatch,
                        optionen | QRegularExpression::DontCheckSubjectStringMatchOption);
}

}  // namespace basis
