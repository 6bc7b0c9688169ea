#include "haendler/suchadresse.h"

#include "basis/url.h"
#include "sprache/sprache.h"

#include <QByteArray>
#include <QStringView>

#include <tuple>
#include <utility>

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

QString platzhalter_gezeigt() {
    return sprache::aktuell() == u"de" ? PLATZHALTER : PLATZHALTER_ENGLISCH;
}

namespace {

// The first token at or after `ab`: its position and length, or -1.
std::pair<qsizetype, qsizetype> naechster_platzhalter(const QString& adresse, qsizetype ab) {
    const qsizetype deutsch = adresse.indexOf(PLATZHALTER, ab);
    const qsizetype englisch = adresse.indexOf(PLATZHALTER_ENGLISCH, ab);
    if (englisch < 0 || (deutsch >= 0 && deutsch < englisch)) return {deutsch, PLATZHALTER.size()};
    return {englisch, PLATZHALTER_ENGLISCH.size()};
}

}  // namespace

qsizetype platzhalter_stelle(const QString& adresse) {
    return naechster_platzhalter(adresse, 0).first;
}

bool hat_platzhalter(const QString& adresse) {
    return platzhalter_stelle(adresse) >= 0;
}

QString platzhalter_fuellen(const QString& adresse, const QString& wert) {
    // One pass from the left: a term that itself reads "{query}" is not filled again.
    QString aus;
    qsizetype i = 0;
    for (auto [stelle, laenge] = naechster_platzhalter(adresse, 0); stelle >= 0;
         std::tie(stelle, laenge) = naechster_platzhalter(adresse, i)) {
        aus += QStringView(adresse).mid(i, stelle - i);
        aus += wert;
        i = stelle + laenge;
    }
    aus += QStringView(adresse).mid(i);
    return aus;
}

QString platzhalter_speichern(const QString& adresse) {
    return platzhalter_fuellen(adresse, PLATZHALTER);
}

QString platzhalter_zeigen(const QString& adresse) {
    return platzhalter_fuellen(adresse, platzhalter_gezeigt());
}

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
