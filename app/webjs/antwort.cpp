#include "webjs/antwort.h"

namespace webjs::antwort {

std::optional<basis::Json> lesen(const QVariant& antwort, qsizetype hoechstens) {
    if (antwort.typeId() != QMetaType::QString) return std::nullopt;
    const QString text = antwort.toString();
    if (text.size() > hoechstens) return std::nullopt;
    return basis::json_versuchen(text.toStdString());
}

QString text(const basis::Json& wert) {
    return wert.is_string() ? QString::fromStdString(wert.get<std::string>()) : QString();
}

std::string feld(const basis::Json& objekt, const char* name, qsizetype hoechstens) {
    if (!objekt.is_object()) return {};
    const auto it = objekt.find(name);
    if (it == objekt.end()) return {};
    return text(*it).left(hoechstens).toStdString();
}

bool ist_zahl(const QVariant& wert) {
    switch (wert.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
    }
}

}  // namespace webjs::antwort
