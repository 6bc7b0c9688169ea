// Price basis and VAT conversion. Pure functions: they read only the built-in set.

#include "db/preisbasis.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "db/domain.h"
#include "sprache/sprache.h"

namespace db {

namespace {

// What the stored numbers hold as text: a decimal number with a point, blanks around it
// allowed, also an exponent and "inf"/"nan" (basis::float_lesen).
std::optional<double> zahl_aus(const Wert& w) {
    switch (typ(w)) {
    // Whole numbers up to 2^53 convert to double exactly; larger ones may be rounded.
    case Typ::ganz: return static_cast<double>(std::get<qint64>(w));
    case Typ::zahl: return std::get<double>(w);
    case Typ::text: return basis::float_lesen(std::get<QString>(w));
    case Typ::blob: return basis::float_lesen(QString::fromUtf8(std::get<QByteArray>(w)));
    case Typ::null: break;
    }
    return std::nullopt;
}

// Tells a missing rate from an unreadable one. Only a text of length zero counts as empty, so the
// text "0" returns false here and goes through zahl_aus() instead.
bool ist_leer_oder_null(const Wert& w) {
    switch (typ(w)) {
    case Typ::null: return true;
    case Typ::ganz: return std::get<qint64>(w) == 0;
    case Typ::zahl: return std::get<double>(w) == 0.0;
    case Typ::text: return std::get<QString>(w).isEmpty();
    case Typ::blob: return std::get<QByteArray>(w).isEmpty();
    }
    return false;
}

// A rate of 19 gives 1.19. Callers pass a rate from mwst_normalisiert(), so the factor stays
// within 1..2 and dividing by it never meets zero.
double faktor(double satz) { return 1.0 + satz / 100.0; }

// NULL would end in the exception too, so both conversions return for an absent price before they
// call this.
double preis_zahl(const Wert& preis) {
    if (const std::optional<double> p = zahl_aus(preis)) return *p;
    throw basis::Eingabefehler(sprache::t("Der Preis „{wert}“ ist keine Zahl.", {{u"wert", als_text(preis)}}));
}

}  // namespace

// The set is built on the first call and lives until the program ends, so the reference stays
// valid. Entries are matched exactly against the result of domain_von().
const std::set<QString>& NETTO_DOMAINS() {
    static const std::set<QString> domains{QStringLiteral("metro.de"), QStringLiteral("selgros.de")};
    return domains;
}

QString effektive_preisbasis(const QString& basis, const QString& url) {
    // " Netto " becomes "netto"; an empty basis becomes "auto", which matches neither word below
    // and so leaves the choice to the retailer.
    const QString b = basis::falten(basis::trimmen(basis.isEmpty() ? QStringLiteral("auto") : basis));
    if (b == u"netto" || b == u"brutto") return b;
    return NETTO_DOMAINS().count(domain_von(url)) ? QStringLiteral("netto") : QStringLiteral("brutto");
}

double mwst_normalisiert(const Wert& mwst_satz) {
    // Must come before zahl_aus(): that returns nullopt for NULL, which would then be charged at
    // 19 % instead of 0 %.
    if (ist_leer_oder_null(mwst_satz)) return 0.0;
    const std::optional<double> x = zahl_aus(mwst_satz);
    if (!x) return 19.0;
    // min first, then max, in this order, as the stored rates were always limited: NaN gives 100.
    const double oben = *x < 100.0 ? *x : 100.0;
    // A rate of 250 was cut to 100 above, -5 becomes 0 here, and 19 passes both steps unchanged.
    return oben > 0.0 ? oben : 0.0;
}

std::optional<double> preis_als_brutto(const Wert& preis, const QString& basis, const Wert& mwst_satz, const QString& url) {
    if (ist_null(preis)) return std::nullopt;
    const double satz = mwst_normalisiert(mwst_satz);
    double p = preis_zahl(preis);
    // With a rate of 19, a net price of 10 becomes 11.9, while a gross price of 10 is returned as
    // it is.
    if (effektive_preisbasis(basis, url) == u"netto") p *= faktor(satz);
    return p;
}

std::optional<double> preis_als_brutto(std::optional<double> preis, const QString& basis, const Wert& mwst_satz,
                                       const QString& url) {
    return preis ? preis_als_brutto(Wert(*preis), basis, mwst_satz, url) : std::nullopt;
}

// A plain double converts equally well to Wert and to std::optional<double>; this exact match
// keeps such calls from being ambiguous.
std::optional<double> preis_als_brutto(double preis, const QString& basis, const Wert& mwst_satz, const QString& url) {
    return preis_als_brutto(Wert(preis), basis, mwst_satz, url);
}

std::optional<double> preis_als_netto(const Wert& preis, const QString& basis, const Wert& mwst_satz, const QString& url) {
    if (ist_null(preis)) return std::nullopt;
    const double satz = mwst_normalisiert(mwst_satz);
    double p = preis_zahl(preis);
    // The mirror of preis_als_brutto(): gross prices are divided, so 11.9 at 19 % gives about 10,
    // and net prices pass unchanged.
    if (effektive_preisbasis(basis, url) != u"netto") p /= faktor(satz);
    return p;
}

std::optional<double> preis_als_netto(std::optional<double> preis, const QString& basis, const Wert& mwst_satz,
                                      const QString& url) {
    return preis ? preis_als_netto(Wert(*preis), basis, mwst_satz, url) : std::nullopt;
}

std::optional<double> preis_als_netto(double preis, const QString& basis, const Wert& mwst_satz, const QString& url) {
    return preis_als_netto(Wert(preis), basis, mwst_satz, url);
}

}  // namespace db
