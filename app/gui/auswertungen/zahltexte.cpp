/*
 * Formats numbers in the German form first and then adapts the separators to the language. The
 * percentage texts build on mit_vorzeichen, whose decimal point _proz turns back into a comma for
 * German.
 */
#include "auswertungen/zahltexte.h"

#include "basis/zahlen.h"
#include "sprache/sprache.h"

#include <cmath>

namespace auswertungen {

namespace {

const QString STRICH = QStringLiteral("—");

bool deutsch() { return sprache::aktuell() == QLatin1String("de"); }

// German separators to English ones, both at once.
QString englisch(const QString& deutsch_geschrieben) {
    QString aus = deutsch_geschrieben;
    for (QChar& c : aus) {
        // 1.234,50 becomes 1,234.50; two replacements one after the other would end in 1.234.50.
        if (c == u'.') c = u',';
        else if (c == u',') c = u'.';
    }
    return aus;
}

}  // namespace

QString _zahl(std::optional<double> wert, int stellen) {
    if (!wert) return STRICH;
    const QString text = basis::zahl_de(*wert, stellen);
    return deutsch() ? text : englisch(text);
}

QString mit_vorzeichen(double wert, int stellen) {
    QString betrag = basis::zahl_de(std::fabs(wert), stellen, false);
    betrag.replace(u',', u'.');
    // The side of the value decides, also where it rounds to zero: a small fall stays "-0.0".
    const bool negativ = !std::isnan(wert) && std::signbit(wert);
    return (negativ ? QStringLiteral("-") : QStringLiteral("+")) + betrag;
}

QString _proz(std::optional<double> wert) {
    if (!wert) return STRICH;
    QString text = mit_vorzeichen(*wert, 1);
    if (deutsch()) text.replace(u'.', u',');
    return text + QChar(0x00a0) + u'%';
}

QString _abweichungsmarke(std::optional<double> wert) {
    if (!wert) return STRICH;
    // The unrounded value is compared, and both limits belong to "≈": 2.0 gets "≈", while 2.04
    // gets "↑" although both read +2.0.
    const QString pfeil = *wert > 2 ? QStringLiteral("↑") : *wert < -2 ? QStringLiteral("↓") : QStringLiteral("≈");
    return pfeil + u' ' + _proz(wert);
}

}  // namespace auswertungen
