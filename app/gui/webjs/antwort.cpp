#include "webjs/antwort.h"

#include <cmath>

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

std::optional<qint64> ganzzahl(const QVariant& wert, qint64 hoechstens) {
    switch (wert.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            break;
        default:
            return std::nullopt;
    }
    const double zahl = wert.toDouble();
    if (!std::isfinite(zahl) || zahl < 0 || zahl > double(hoechstens) || std::floor(zahl) != zahl) return std::nullopt;
    return static_cast<qint64>(zahl);
}

}  // namespace webjs::antwort
