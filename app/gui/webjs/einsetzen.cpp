#include "webjs/einsetzen.h"

#include <QRegularExpression>

namespace webjs {

QString einsetzen(const QString& skript, const std::map<QString, basis::Json>& werte) {
    static const QRegularExpression PLATZHALTER(QStringLiteral("__([A-Z][A-Z0-9_]*?)__"));
    QString ergebnis;
    ergebnis.reserve(skript.size());
    qsizetype stand = 0;
    auto it = PLATZHALTER.globalMatch(skript);
    while (it.hasNext()) {
        const QRegularExpressionMatch treffer = it.next();
        const auto wert = werte.find(treffer.captured(1));
        if (wert == werte.end()) continue;
        ergebnis.append(QStringView(skript).mid(stand, treffer.capturedStart() - stand));
        // Escaped non-ASCII: the literal is plain ASCII whatever the page's encoding.
        ergebnis.append(basis::json_qtext(wert->second, basis::JsonStil::python));
        stand = treffer.capturedEnd();
    }
    ergebnis.append(QStringView(skript).mid(stand));
    return ergebnis;
}

}  // namespace webjs
