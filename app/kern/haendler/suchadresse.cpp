#include "haendler/suchadresse.h"

#include "basis/url.h"

#include <QByteArray>

namespace haendler {

namespace {

// A name such as "q[]" reaches the shop as the form would send it; only characters that
// would end the name, start a value or change its decoding are escaped.
QString name_sichern(const QString& name) {
    QString aus;
    aus.reserve(name.size());
    for (const QChar z : name) {
        const char16_t c = z.unicode();
        const bool brechend = c <= 0x20 || c == 0x7f || c == u'%' || c == u'&' || c == u'#' || c == u'=' ||
                              c == u'+';
        if (!brechend) {
            aus += z;
            continue;
        }
        aus += QStringLiteral("%%1").arg(int(c), 2, 16, QLatin1Char('0')).toUpper();
    }
    return aus;
}

}  // namespace

std::optional<QString> suchadresse_aus_formular(const QString& ziel, const QString& parameter) {
    if (parameter.isEmpty()) return std::nullopt;
    const basis::UrlTeile teile = basis::url_teilen(ziel);
    if (teile.netzort.isEmpty()) return std::nullopt;
    const QString schema = teile.schema.isEmpty() ? QStringLiteral("https") : teile.schema;
    // Only addresses a page may load become search addresses.
    if (schema != QLatin1String("http") && schema != QLatin1String("https")) return std::nullopt;

    QString pfad = teile.pfad;
    const qsizetype segment = pfad.lastIndexOf(u'/') + 1;
    const qsizetype semikolon = pfad.indexOf(u';', segment);
    if (semikolon >= 0) pfad.truncate(semikolon);
    if (!pfad.isEmpty() && !pfad.startsWith(u'/')) pfad.prepend(u'/');

    return schema + QStringLiteral("://") + teile.netzort + pfad + u'?' + name_sichern(parameter) +
           QStringLiteral("={suche}");
}

}  // namespace haendler
