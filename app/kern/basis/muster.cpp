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
            QStringLiteral("Interner Fehler der %1: Suchmuster nicht verwendbar (%2).")
                .arg(erkennung, re.errorString()));
    re.optimize();
    return re;
}

}  // namespace basis
