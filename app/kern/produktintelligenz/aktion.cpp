/*
 * Names the kind of a price from two flags and a hint text, and compares a shown comparison price
 * with the lowest observed regular price. The referenzpreis_pruefen overloads bring their input to
 * finite doubles, drop observations that are not above 0, and end in pruefen, which holds the
 * thresholds and the result texts. The two regular expressions are built at first use and not
 * changed afterwards.
 */
#include "produktintelligenz/aktion.h"

#include "basis/muster.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "preise/preistext.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace produktintelligenz {

namespace {

// Matched against the case-folded hint, so the patterns need no case-insensitive flag.
const QRegularExpression& COUPON_RE() {
    static const QRegularExpression re = basis::suchmuster(
        QStringLiteral("coupon|gutschein|code|app[- ]?preis"), u"Aktionserkennung");
    return re;
}

const QRegularExpression& KUNDENPREIS_RE() {
    static const QRegularExpression re = basis::suchmuster(
        QStringLiteral("mitglied|kundenkarte|club|payback|treue"), u"Aktionserkennung");
    return re;
}

bool findet(const QRegularExpression& re, QStringView text) {
    return preise::suchen(re, text).hasMatch();
}

// A not-a-number among the prices would spoil the minimum search, since its comparisons are false,
// and an infinite reference would be reported as a deviation; both become nullopt here.
std::optional<double> endlich(std::optional<double> x) {
    if (x && std::isfinite(*x))
        return x;
    return std::nullopt;
}

Referenzpruefung pruefen(std::optional<double> referenz, const std::vector<double>& preise) {
    if (!referenz)
        return {QStringLiteral("nicht_pruefbar"), std::nullopt,
                QStringLiteral("Kein eindeutiger Vergleichspreis vorhanden")};
    // One observation is too little to judge by, but its price is still returned as the minimum;
    // with none the minimum stays empty.
    if (preise.size() < 2) {
        std::optional<double> minimum;
        if (!preise.empty())
            minimum = preise.front();
        return {QStringLiteral("nicht_pruefbar"), minimum,
                QStringLiteral("Zu wenige eigene 30-Tage-Beobachtungen")};
    }
    const double minimum = *std::min_element(preise.begin(), preise.end());
    // One cent, or half a percent of the minimum where that is more.
    const double toleranz = std::max(0.01, minimum * 0.005);
    // Observed 10.00 and 12.00 give a minimum of 10.00 and a tolerance of 0.05: a reference of
    // 10.04 is plausible, 11.00 a deviation, and 9.90 falls through to the last return, because
    // the history holds no price that low.
    if (std::fabs(*referenz - minimum) <= toleranz)
        return {QStringLiteral("plausibel"), minimum,
                QStringLiteral("Vergleichspreis passt zum lokal beobachteten 30-Tage-Minimum")};
    if (*referenz > minimum + toleranz)
        return {QStringLiteral("abweichung"), minimum,
                QStringLiteral("Vergleichspreis liegt über einem niedrigeren lokal beobachteten Preis")};
    return {QStringLiteral("nicht_pruefbar"), minimum,
            QStringLiteral("Lokale Historie ist für eine eindeutige Bewertung unvollständig")};
}

void aufnehmen(std::vector<double>& preise, std::optional<double> wert) {
    if (wert && *wert > 0)
        preise.push_back(*wert);
}

}  // namespace

QString aktionsart(bool aktion, bool staffel, QStringView hinweis) {
    const QString text = basis::falten(hinweis);
    if (staffel)
        return QStringLiteral("staffel");
    if (!aktion)
        return QStringLiteral("regulaer");
    // Coupon words are tested first: "Payback-Coupon" matches both patterns and becomes "coupon".
    if (findet(COUPON_RE(), text))
        return QStringLiteral("coupon");
    if (findet(KUNDENPREIS_RE(), text))
        return QStringLiteral("kundenpreis");
    return QStringLiteral("aktion");
}

std::optional<double> referenzwert(const basis::Json& wert) {
    if (wert.is_number_float())
        return endlich(wert.get<double>());
    // is_number_integer is also true for unsigned values, so they are taken first; read as signed,
    // one above the long long range would turn negative.
    if (wert.is_number_unsigned())
        return static_cast<double>(wert.get<unsigned long long>());
    if (wert.is_number_integer())
        return static_cast<double>(wert.get<long long>());
    if (wert.is_string()) {
        const std::string& s = wert.get_ref<const std::string&>();
        return endlich(basis::float_lesen(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()))));
    }
    return std::nullopt;
}

Referenzpruefung referenzpreis_pruefen(std::optional<double> streichpreis,
                                       const std::vector<double>& vorherige_regulaere_preise) {
    std::vector<double> preise;
    for (double p : vorherige_regulaere_preise)
        aufnehmen(preise, endlich(p));
    return pruefen(endlich(streichpreis), preise);
}

Referenzpruefung referenzpreis_pruefen(double streichpreis,
                                       const std::vector<double>& vorherige_regulaere_preise) {
    // The explicit optional picks the overload above; a plain double would call this one again
    // without end.
    return referenzpreis_pruefen(std::optional<double>(streichpreis), vorherige_regulaere_preise);
}

Referenzpruefung referenzpreis_pruefen(const basis::Json& streichpreis,
                                       const basis::Json& vorherige_regulaere_preise) {
    std::vector<double> preise;
    // With a usable reference, ["10.5", null, 0, true] leaves only 10.5, so the result is
    // "nicht_pruefbar" with 10.5 as the minimum.
    if (vorherige_regulaere_preise.is_array())
        for (const basis::Json& eintrag : vorherige_regulaere_preise)
            aufnehmen(preise, referenzwert(eintrag));
    return pruefen(referenzwert(streichpreis), preise);
}

}  // namespace produktintelligenz
