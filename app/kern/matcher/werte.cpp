#include "matcher/werte.h"

#include "basis/text.h"

#include <QSet>

namespace matcher {

QString text_von(const basis::Json& satz, const char* schluessel) {
    if (!satz.is_object()) return QString();
    const auto it = satz.find(schluessel);
    if (it == satz.end()) return QString();
    if (it->is_string()) return QString::fromStdString(it->get_ref<const std::string&>());
    // A shop that sends its article number or EAN as a JSON number still names it.
    if (it->is_number()) return basis::json_wert_text(*it, basis::JsonStil::kompakt);
    return QString();
}

QStringList ohne_wiederholung(const QStringList& texte) {
    QStringList ergebnis;
    QSet<QString> gesehen;
    for (const QString& text : texte) {
        const QString klein = basis::klein(text);
        if (klein.isEmpty() || gesehen.contains(klein)) continue;
        gesehen.insert(klein);
        ergebnis.append(text);
    }
    return ergebnis;
}

}  // namespace matcher
