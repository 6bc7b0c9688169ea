#include "basis/zahlen.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "sprache/sprache.h"

#include <unicode/uchar.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

// std::to_chars / std::from_chars are used throughout: they are exact, correctly rounded
// and, unlike printf and strtod, ignore the locale (Qt sets LC_ALL from the environment,
// so a German locale would turn "." into ",").

namespace basis {

namespace {

// Decimal digits of the exact value, rounded half to even at `stellen` places (>= 0).
std::string fest(double x, int stellen) {
    // 309 integer digits + point + up to 323 places + sign fit.
    std::array<char, 700> puffer;
    const auto r = std::to_chars(puffer.data(), puffer.data() + puffer.size(), x,
                                 std::chars_format::fixed, stellen);
    return std::string(puffer.data(), r.ptr);
}

double zurueck_lesen(const std::string& text) {
    double wert = 0.0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), wert);
    if (r.ec == std::errc::result_out_of_range)
        throw Eingabefehler(sprache::t("Der gerundete Wert ist zu groß."));
    return wert;
}

// Rounds the whole number |x| to a multiple of 10^m (m >= 1), half to even, exactly.
double runden_links(double x, int m) {
    const bool negativ = std::signbit(x);
    const double betrag = std::fabs(x);
    const double ganz = std::trunc(betrag);
    const bool rest = betrag != ganz;  // exact: subtracting the integer part loses nothing
    std::string ziffern = fest(ganz, 0);
    if (ziffern.size() < static_cast<size_t>(m) + 1)
        ziffern.insert(0, static_cast<size_t>(m) + 1 - ziffern.size(), '0');
    const size_t behalten = ziffern.size() - static_cast<size_t>(m);
    const char erste = ziffern[behalten];
    bool auf = erste > '5';
    if (erste == '5') {
        bool mehr = rest;
        for (size_t i = behalten + 1; i < ziffern.size() && !mehr; ++i) mehr = ziffern[i] != '0';
        auf = mehr || ((ziffern[behalten - 1] - '0') % 2 == 1);
    }
    ziffern.resize(behalten);
    if (auf) {
        size_t i = ziffern.size();
        while (i > 0 && ziffern[i - 1] == '9') ziffern[--i] = '0';
        if (i == 0)
            ziffern.insert(0, 1, '1');
        else
            ++ziffern[i - 1];
    }
    ziffern += "e" + std::to_string(m);
    const double wert = zurueck_lesen(ziffern);
    return negativ ? -wert : wert;
}

bool ist_ziffer(char32_t c) { return c >= '0' && c <= '9'; }

// ASCII copy of a view when it holds ASCII only.
std::optional<std::string> ascii(QStringView text) {
    std::string s;
    s.reserve(static_cast<size_t>(text.size()));
    for (QChar c : text) {
        if (c.unicode() >= 0x80) return std::nullopt;
        s.push_back(static_cast<char>(c.unicode()));
    }
    return s;
}

// [+-]? (digits+ ('.' digits*)? | '.' digits+) from position i; returns the end or npos.
size_t dezimal_ende(std::string_view s, size_t i) {
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t ziffern = 0;
    while (i < s.size() && ist_ziffer(static_cast<unsigned char>(s[i]))) ++i, ++ziffern;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && ist_ziffer(static_cast<unsigned char>(s[i]))) ++i, ++ziffern;
    }
    return ziffern == 0 ? std::string_view::npos : i;
}

// Parses validated number text. from_chars leaves the value alone when it is out of
// range; then the position of the first significant digit tells overflow from underflow.
std::optional<double> zahl_aus(std::string_view s, bool unendlich_erlaubt) {
    const bool negativ = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
    double wert = 0.0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), wert, std::chars_format::general);
    if (r.ec == std::errc()) return negativ ? -wert : wert;
    if (r.ec != std::errc::result_out_of_range) return std::nullopt;
    long long stelle = 0;  // decimal exponent of the first significant digit, plus one
    size_t i = 0;
    while (i < s.size() && s[i] == '0') ++i;
    if (i < s.size() && ist_ziffer(static_cast<unsigned char>(s[i]))) {
        while (i < s.size() && ist_ziffer(static_cast<unsigned char>(s[i]))) ++i, ++stelle;
        while (i < s.size() && s[i] != 'e' && s[i] != 'E') ++i;
    } else if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] == '0') ++i, --stelle;
        while (i < s.size() && s[i] != 'e' && s[i] != 'E') ++i;
    }
    if (i < s.size()) {  // exponent, saturated
        ++i;
        bool eneg = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
        long long e = 0;
        while (i < s.size()) {
            e = std::min<long long>(e * 10 + (s[i++] - '0'), 1'000'000'000LL);
        }
        stelle += eneg ? -e : e;
    }
    if (stelle > 0) {
        if (!unendlich_erlaubt) return std::nullopt;
        wert = std::numeric_limits<double>::infinity();
    } else {
        wert = 0.0;
    }
    return negativ ? -wert : wert;
}

bool ascii_gleich_ohne_fall(std::string_view s, std::string_view muster) {
    if (s.size() != muster.size()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != muster[i]) return false;
    }
    return true;
}

QString tausender_punkte(const std::string& ziffern) {
    QString aus;
    const size_t n = ziffern.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) aus.append(QLatin1Char('.'));
        aus.append(QLatin1Char(ziffern[i]));
    }
    return aus;
}

}  // namespace

double runden(double x, int stellen) {
    if (!std::isfinite(x)) return x;
    // Beyond these no decimal place changes a double (or every one rounds to zero).
    if (stellen > 323) return x;
    if (stellen < -308) return 0.0 * x;
    if (stellen >= 0) {
        // At 2^52 and above a double is a whole number already.
        if (std::fabs(x) >= 4503599627370496.0) return x;
        return zurueck_lesen(fest(x, stellen));
    }
    return runden_links(x, -stellen);
}

bool preise_gleich(double a, double b) { return std::abs(a - b) <= 0.0001 + 1e-9; }

long long runden_ganz(double x) {
    if (!std::isfinite(x))
        throw Eingabefehler(
            sprache::t("Der Wert {wert} lässt sich nicht zu einer ganzen Zahl runden.", {{u"wert", float_text(x)}}));
    double r = std::round(x);
    if (std::fabs(x - r) == 0.5) r = 2.0 * std::round(x / 2.0);
    // -2^63 is representable, 2^63 is not.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        throw Eingabefehler(sprache::t("Der Wert {wert} ist für eine ganze Zahl zu groß.", {{u"wert", float_text(x)}}));
    return static_cast<long long>(r);
}

std::string float_zeichen(double x) {
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    std::array<char, 64> puffer;
    const auto r = std::to_chars(puffer.data(), puffer.data() + puffer.size(), x,
                                 std::chars_format::scientific);
    const std::string_view wissenschaftlich(puffer.data(), static_cast<size_t>(r.ptr - puffer.data()));
    // "-d.ddde+XX": split into sign, digits and the exponent of the first digit.
    size_t i = 0;
    const bool negativ = wissenschaftlich[0] == '-';
    if (negativ) ++i;
    std::string ziffern;
    while (i < wissenschaftlich.size() && wissenschaftlich[i] != 'e') {
        if (wissenschaftlich[i] != '.') ziffern.push_back(wissenschaftlich[i]);
        ++i;
    }
    int exponent = 0;
    std::from_chars(wissenschaftlich.data() + i + 1 + (wissenschaftlich[i + 1] == '+' ? 1 : 0),
                    wissenschaftlich.data() + wissenschaftlich.size(), exponent);
    const int punkt = exponent + 1;  // digits d1 d2 ... mean 0.d1d2... * 10^punkt

    std::string aus = negativ ? "-" : "";
    if (punkt <= -4 || punkt > 16) {
        aus += ziffern[0];
        if (ziffern.size() > 1) {
            aus += '.';
            aus.append(ziffern, 1);
        }
        const int e = punkt - 1;
        aus += e < 0 ? "e-" : "e+";
        const int betrag = e < 0 ? -e : e;
        if (betrag < 10) aus += '0';
        aus += std::to_string(betrag);
    } else if (punkt <= 0) {
        aus += "0.";
        aus.append(static_cast<size_t>(-punkt), '0');
        aus += ziffern;
    } else if (static_cast<size_t>(punkt) >= ziffern.size()) {
        aus += ziffern;
        aus.append(static_cast<size_t>(punkt) - ziffern.size(), '0');
        aus += ".0";
    } else {
        aus.append(ziffern, 0, static_cast<size_t>(punkt));
        aus += '.';
        aus.append(ziffern, static_cast<size_t>(punkt));
    }
    return aus;
}

QString float_text(double x) { return QString::fromLatin1(float_zeichen(x)); }

std::optional<long long> ganzzahl_lesen(QStringView text) {
    qsizetype i = 0;
    bool negativ = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negativ = text[i++] == u'-';
    if (i == text.size()) return std::nullopt;
    const unsigned long long grenze = negativ ? 9223372036854775808ULL : 9223372036854775807ULL;
    unsigned long long wert = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        const unsigned ziffer = c - u'0';
        if (wert > (grenze - ziffer) / 10) return std::nullopt;
        wert = wert * 10 + ziffer;
    }
    if (negativ) return wert == 9223372036854775808ULL ? std::numeric_limits<long long>::min()
                                                       : -static_cast<long long>(wert);
    return static_cast<long long>(wert);
}

std::optional<double> dezimal_lesen(QStringView text) {
    const auto s = ascii(text);
    if (!s || dezimal_ende(*s, 0) != s->size()) return std::nullopt;
    return zahl_aus(*s, false);
}

std::optional<double> float_lesen(QStringView text) {
    // Unicode white space becomes a blank and Unicode decimal digits become ASCII digits;
    // any other character from U+007F up makes the text unreadable.
    std::string s;
    s.reserve(static_cast<size_t>(text.size()));
    for (char32_t c : codepunkte(text)) {
        if (c < 0x7F) {
            s.push_back(static_cast<char>(c));
        } else if (ist_leerraum(c)) {
            s.push_back(' ');
        } else if (u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER) {
            s.push_back(static_cast<char>('0' + u_charDigitValue(static_cast<UChar32>(c))));
        } else {
            return std::nullopt;
        }
    }
    // Underscores only between two digits.
    if (s.find('_') != std::string::npos) {
        std::string ohne;
        char vorher = '\0';
        for (char c : s) {
            if (c == '_') {
                if (!ist_ziffer(static_cast<unsigned char>(vorher))) return std::nullopt;
            } else {
                if (vorher == '_' && !ist_ziffer(static_cast<unsigned char>(c))) return std::nullopt;
                ohne.push_back(c);
            }
            vorher = c;
        }
        if (vorher == '_') return std::nullopt;
        s = std::move(ohne);
    }
    // Only ASCII white space is stripped at this stage (U+001C..U+001F stay and refuse).
    const auto leer = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    size_t a = 0, e = s.size();
    while (a < e && leer(s[a])) ++a;
    while (e > a && leer(s[e - 1])) --e;
    std::string_view kern(s.data() + a, e - a);
    if (kern.empty()) return std::nullopt;

    size_t ende = dezimal_ende(kern, 0);
    if (ende != std::string_view::npos) {
        if (ende < kern.size() && (kern[ende] == 'e' || kern[ende] == 'E')) {
            size_t j = ende + 1;
            if (j < kern.size() && (kern[j] == '+' || kern[j] == '-')) ++j;
            const size_t ziffern_anfang = j;
            while (j < kern.size() && ist_ziffer(static_cast<unsigned char>(kern[j]))) ++j;
            if (j > ziffern_anfang) ende = j;
        }
        if (ende != kern.size()) return std::nullopt;
        return zahl_aus(kern, true);
    }
    bool negativ = false;
    if (kern[0] == '+' || kern[0] == '-') {
        negativ = kern[0] == '-';
        kern.remove_prefix(1);
    }
    if (ascii_gleich_ohne_fall(kern, "inf") || ascii_gleich_ohne_fall(kern, "infinity"))
        return negativ ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (ascii_gleich_ohne_fall(kern, "nan"))
        return negativ ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
    return std::nullopt;
}

QString zahl_de(double wert, int stellen, bool tausender) {
    if (std::isnan(wert)) return QStringLiteral("nan");
    if (std::isinf(wert)) return wert > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    if (stellen < 0) {
        wert = runden(wert, stellen);
        stellen = 0;
    }
    std::string s = fest(wert, std::min(stellen, 323));
    bool negativ = false;
    if (!s.empty() && s[0] == '-') {
        negativ = true;
        s.erase(0, 1);
    }
    if (s.find_first_not_of("0.") == std::string::npos) negativ = false;
    const size_t punkt = s.find('.');
    const std::string ganz = s.substr(0, punkt);
    QString aus = negativ ? QStringLiteral("-") : QString();
    aus += tausender ? tausender_punkte(ganz) : QString::fromLatin1(ganz);
    if (punkt != std::string::npos) {
        aus += QLatin1Char(',');
        aus += QString::fromLatin1(s.substr(punkt + 1));
    }
    return aus;
}

QString prozent_mit_vorzeichen(double wert, int stellen, QStringView sprachcode) {
    QString betrag = zahl_de(std::fabs(wert), stellen, false);
    const bool deutsch = sprachcode.isEmpty() ? sprache::aktuell() == QLatin1String("de") : sprachcode == u"de";
    if (!deutsch) betrag.replace(u',', u'.');
    const bool negativ = !std::isnan(wert) && std::signbit(wert);
    return (negativ ? QStringLiteral("-") : QStringLiteral("+")) + betrag + QChar(0x00a0) + u'%';
}

QString ganz_de(long long wert) {
    const bool negativ = wert < 0;
    // Through unsigned, so that the smallest long long has a magnitude too.
    const unsigned long long betrag = negativ ? 0ULL - static_cast<unsigned long long>(wert)
                                              : static_cast<unsigned long long>(wert);
    const QString ziffern = tausender_punkte(std::to_string(betrag));
    return negativ ? QLatin1Char('-') + ziffern : ziffern;
}

}  // namespace basis
