/*
 * Turns numbers, dates and changes between periods into finished display texts. The overloads that
 * take text parse it first and then hand on to the ones that take a value, so a dash for missing
 * input is decided in one place per form. The delta functions add an arrow and a tone to a number
 * written by _zahl, and _delta_html wraps such a text in its colour. No state is kept, and
 * language-dependent separators and date orders come from the basis functions.
 */
#include "auswertungen/zahltexte.h"

#include "basis/anzeige.h"
#include "basis/uhr.h"
#include "basis/zahlen.h"
#include "basis/zeit.h"
#include "sprache/sprache.h"

#include <QRegularExpression>

#include <cmath>

namespace auswertungen {

namespace {

const QString STRICH = QStringLiteral("—");

// A numeric text as a number; anything else none, shown as "—".
std::optional<double> zahl_aus_text(const QString& text) {
    // Blank text ends here; otherwise dezimal_lesen is asked only when float_lesen reads nothing.
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    if (auto d = basis::float_lesen(t)) return d;
    return basis::dezimal_lesen(t);
}

}  // namespace

// -0.3 with no decimals arrives from zahl_anzeige as "0" and leaves as "-0"; the startsWith test
// prevents a second minus. NaN is excluded because its sign bit can be set without meaning
// anything.
QString _zahl(std::optional<double> wert, int stellen) {
    if (!wert) return STRICH;
    QString text = basis::zahl_anzeige(*wert, stellen);
    // zahl_anzeige drops the sign of a value that rounds to zero; these texts keep it.
    if (!std::isnan(*wert) && std::signbit(*wert) && !text.startsWith(u'-')) text.prepend(u'-');
    return text;
}

QString _zahl(const QString& wert, int stellen) { return _zahl(zahl_aus_text(wert), stellen); }

QString _geld(std::optional<double> w) {
    // Tested here as well as in _zahl, since a missing amount would otherwise read "— €".
    if (!w) return STRICH;
    return _zahl(w, 2) + QStringLiteral(" €");
}

QString _geld(const QString& w) { return _geld(zahl_aus_text(w)); }

QString mit_vorzeichen(double wert, int stellen) {
    QString betrag = basis::zahl_de(std::fabs(wert), stellen, false);
    // zahl_de writes German form, and with grouping off the only comma is the decimal one: -10.06
    // with one place goes "10,1", "10.1", "-10.1".
    betrag.replace(u',', u'.');
    // The side of the value decides, also where it rounds to zero: a small fall stays "-0.0".
    const bool negativ = !std::isnan(wert) && std::signbit(wert);
    return (negativ ? QStringLiteral("-") : QStringLiteral("+")) + betrag;
}

QString _proz(std::optional<double> wert) {
    if (!wert) return STRICH;
    return basis::prozent_mit_vorzeichen(*wert, 1);
}

QString _proz(const QString& wert) { return _proz(zahl_aus_text(wert)); }

QString _abweichungsmarke(std::optional<double> wert) {
    if (!wert) return STRICH;
    // The arrow looks at the unrounded value: 2.04 gets "↑" although its text is rounded to 2.0,
    // while exactly 2 still gets "≈".
    const QString pfeil = *wert > 2 ? QStringLiteral("↑") : *wert < -2 ? QStringLiteral("↓") : QStringLiteral("≈");
    return pfeil + u' ' + _proz(wert);
}

// Only none means now; an invalid date-time is passed on and gives an empty text.
QString _zeitstempel(std::optional<QDateTime> wert) {
    const QDateTime zeit = wert.value_or(basis::jetzt());
    return basis::anzeige_zeit(zeit, u" ");
}

std::optional<QDateTime> _zeitwert(const QDateTime& wert) {
    if (!wert.isValid()) return std::nullopt;
    return wert;
}

std::optional<QDateTime> _zeitwert(const QString& wert) {
    QString text = wert.trimmed();
    if (text.isEmpty()) return std::nullopt;
    // The basic-form pattern below knows numeric offsets only, so this step is also what lets
    // "20240305T0708Z" match.
    text.replace(u'Z', QStringLiteral("+00:00"));
    std::optional<QDateTime> zeit = basis::iso_lesen(text);
    if (!zeit) {
        // The basic form: 20240305, 20240305T0708, 20240305T070809.5+0100.
        static const QRegularExpression grund(QStringLiteral(
            R"(^(\d{4})(\d{2})(\d{2})(?:[T ](\d{2})(\d{2})?(\d{2})?([.,]\d+)?)?([+-]\d{2}(?::?\d{2})?)?$)"));
        // The pattern checks digit counts, not ranges, so month 13 matches and iso_lesen has the
        // last word. "20240305T070809.5+0100" is rebuilt as "2024-03-05T07:08:09.5+0100".
        const QRegularExpressionMatch m = grund.match(text);
        if (!m.hasMatch()) return std::nullopt;
        QString erweitert = m.captured(1) + u'-' + m.captured(2) + u'-' + m.captured(3);
        if (!m.captured(4).isEmpty()) {
            erweitert += u'T' + m.captured(4);
            if (!m.captured(5).isEmpty()) erweitert += u':' + m.captured(5);
            if (!m.captured(6).isEmpty()) erweitert += u':' + m.captured(6) + m.captured(7);
        }
        erweitert += m.captured(8);
        zeit = basis::iso_lesen(erweitert);
        if (!zeit) return std::nullopt;
    }
    // A value with another time spec is moved to local time, which can change the day: 23:30 UTC
    // on 5 March is 00:30 on 6 March one hour further east.
    if (zeit->timeSpec() == Qt::LocalTime) return zeit;
    const QDateTime lokal = zeit->toLocalTime();
    return QDateTime(lokal.date(), lokal.time());
}

QString _datumstext(const QDateTime& wert) {
    const std::optional<QDateTime> zeit = _zeitwert(wert);
    if (!zeit) return STRICH;
    return basis::datum_anzeige(zeit->date());
}

QString _datumstext(const QString& wert) {
    const std::optional<QDateTime> zeit = _zeitwert(wert);
    if (!zeit) return STRICH;
    // The second pass through _zeitwert matters: iso_lesen can return a value that is present but
    // invalid, and this turns it into a dash.
    return _datumstext(*zeit);
}

Delta _raten_delta(std::optional<double> aktuell, std::optional<double> vorher) {
    if (!aktuell || !vorher) return {sprache::t("Keine Vergleichsdaten zur Vorperiode"), QStringLiteral("neutral")};
    const double d = *aktuell - *vorher;
    QString pfeil = QStringLiteral("≈");
    QString ton = QStringLiteral("neutral");
    // Below 0.05 points the single decimal would read zero, so the change stays "≈" and neutral.
    // 96.7 after 96.0 gives 0.7, "↑" and "gut".
    if (!(std::fabs(d) < 0.05)) {
        pfeil = d > 0 ? QStringLiteral("↑") : QStringLiteral("↓");
        ton = d > 0 ? QStringLiteral("gut") : QStringLiteral("schlecht");
    }
    return {sprache::t("{pfeil} {wert} Prozentpunkte zur Vorperiode",
                       {{u"pfeil", pfeil}, {u"wert", _zahl(std::fabs(d), 1)}}),
            ton};
}

Delta _anzahl_delta(std::optional<double> aktuell, std::optional<double> vorher) {
    const auto ganz = [](std::optional<double> w) -> long long {
        // NaN and infinity must not reach the cast, whose result would be undefined for them.
        if (!w || !std::isfinite(*w)) return 0;
        return static_cast<long long>(std::trunc(*w));
    };
    const long long jetzt = ganz(aktuell), frueher = ganz(vorher);
    const QString neutral = QStringLiteral("neutral");
    if (frueher == 0)
        return {jetzt != 0 ? sprache::t("Neu in dieser Periode") : sprache::t("≈ 0 % zur Vorperiode"), neutral};
    // The zero case above keeps this division defined. 15 after 12 gives 3 * 100 / 12 = 25 and
    // "↑". The arrow follows the unrounded result, so 10001 after 10000 shows "↑" beside a rounded
    // zero.
    const double d = static_cast<double>(jetzt - frueher) * 100.0 / static_cast<double>(frueher);
    const QString pfeil = d > 0 ? QStringLiteral("↑") : d < 0 ? QStringLiteral("↓") : QStringLiteral("≈");
    return {sprache::t("{pfeil} {wert} % zur Vorperiode", {{u"pfeil", pfeil}, {u"wert", _zahl(std::fabs(d), 1)}}),
            neutral};
}

QString _delta_html(const QString& delta, const QString& status, const std::map<QString, QString>& farben) {
    const char* rolle = status == u"gut" ? "gut" : status == u"schlecht" ? "fehler" : "schrift_leise";
    const auto it = farben.find(QString::fromLatin1(rolle));
    // A palette without the role leaves the colour value empty instead of failing.
    const QString farbe = it != farben.end() ? it->second : QString();
    return QStringLiteral("<span style=\"color:") + farbe + QStringLiteral(";font-weight:600\">") + delta +
           QStringLiteral("</span>");
}

}  // namespace auswertungen
