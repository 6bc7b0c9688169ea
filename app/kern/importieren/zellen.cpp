#include "importieren/zellen.h"

#include "basis/zahlen.h"

namespace importieren {

QString zelltext(const Zellwert& wert) {
    struct Text {
        QString operator()(std::monostate) const { return {}; }
        QString operator()(const QString& s) const { return s; }
        QString operator()(qint64 n) const { return QString::number(n); }
        QString operator()(double d) const { return basis::float_text(d); }
        QString operator()(bool b) const { return b ? QStringLiteral("True") : QStringLiteral("False"); }
        QString operator()(const QDate& d) const { return d.toString(Qt::ISODate); }
        QString operator()(const QTime& z) const { return z.toString(QStringLiteral("HH:mm:ss")); }
        QString operator()(const QDateTime& dz) const { return dz.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
        QString operator()(const UnlesbareZahl& z) const { return z.roh; }
    };
    return std::visit(Text{}, wert);
}

bool zelle_nichtig(const Zellwert& wert) {
    if (std::holds_alternative<std::monostate>(wert)) return true;
    if (const auto* s = std::get_if<QString>(&wert)) return s->isEmpty();
    if (const auto* n = std::get_if<qint64>(&wert)) return *n == 0;
    if (const auto* d = std::get_if<double>(&wert)) return *d == 0.0;
    if (const auto* b = std::get_if<bool>(&wert)) return !*b;
    return false;
}

std::optional<double> zellzahl(const Zellwert& wert) {
    if (const auto* n = std::get_if<qint64>(&wert)) return double(*n);
    if (const auto* d = std::get_if<double>(&wert)) return *d;
    return std::nullopt;
}

bool zelle_datum(const Zellwert& wert) {
    return std::holds_alternative<QDate>(wert) || std::holds_alternative<QTime>(wert) ||
           std::holds_alternative<QDateTime>(wert);
}

}  // namespace importieren
