// Target names of stored web logins: cleaning the profile id, normalising the login host, and
// making and parsing the names.

#include "anmeldedaten/anmeldedaten.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "sprache/sprache.h"

#include <unicode/usprep.h>
#include <unicode/ustring.h>

#include <string>

using sprache::t;

namespace anmeldedaten {
namespace {

bool ist_sauberzeichen(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' ||
           u == '_' || u == '-';
}

bool ist_ascii(const std::u32string& text) {
    for (char32_t c : text)
        if (c >= 0x80) return false;
    return true;
}

bool ist_trenner(char32_t c) { return c == U'.' || c == 0x3002 || c == 0xFF0E || c == 0xFF61; }

// Punycode of RFC 3492 for one label (all code points; basic ones are copied first).
std::optional<std::u32string> punycode(const std::u32string& eingabe) {
    constexpr char32_t BASIS = 36, TMIN = 1, TMAX = 26, SKEW = 38, DAMP = 700, START_BIAS = 72,
                       START_N = 128;
    auto ziffer = [](char32_t d) -> char32_t { return d < 26 ? U'a' + d : U'0' + (d - 26); };
    auto anpassen = [&](std::uint64_t delta, std::uint64_t anzahl, bool erstes) {
        delta = erstes ? delta / DAMP : delta / 2;
        delta += delta / anzahl;
        std::uint64_t k = 0;
        while (delta > ((BASIS - TMIN) * TMAX) / 2) {
            delta /= BASIS - TMIN;
            k += BASIS;
        }
        return k + (BASIS - TMIN + 1) * delta / (delta + SKEW);
    };
    std::u32string aus;
    for (char32_t c : eingabe)
        if (c < 0x80) aus.push_back(c);
    const std::uint64_t b = aus.size();
    std::uint64_t h = b;
    if (b > 0) aus.push_back(U'-');
    std::uint64_t n = START_N, delta = 0, bias = START_BIAS;
    while (h < eingabe.size()) {
        std::uint64_t m = UINT64_MAX;
        for (char32_t c : eingabe)
            if (c >= n && c < m) m = c;
        delta += (m - n) * (h + 1);
        if (delta > 0xFFFFFFFFu) return std::nullopt;
        n = m;
        for (char32_t c : eingabe) {
            if (c < n) ++delta;
            if (c == n) {
                std::uint64_t q = delta;
                for (std::uint64_t k = BASIS;; k += BASIS) {
                    const std::uint64_t tt = k <= bias ? TMIN : (k >= bias + TMAX ? TMAX : k - bias);
                    if (q < tt) break;
                    aus.push_back(ziffer(static_cast<char32_t>(tt + (q - tt) % (BASIS - tt))));
                    q = (q - tt) / (BASIS - tt);
                }
                aus.push_back(ziffer(static_cast<char32_t>(q)));
                bias = anpassen(delta, h + 1, h == b);
                delta = 0;
                ++h;
            }
        }
        ++delta;
        ++n;
    }
    return aus;
}

// Nameprep of RFC 3491 (unassigned code points allowed), or nothing when it refuses the label.
std::optional<std::u32string> nameprep(const std::u32string& label) {
    UErrorCode status = U_ZERO_ERROR;
    UStringPrepProfile* profil = usprep_openByType(USPREP_RFC3491_NAMEPREP, &status);
    if (U_FAILURE(status)) return std::nullopt;
    const QString ein = basis::aus_codepunkten(label);
    std::u16string aus(ein.size() * 4 + 16, u'\0');
    UParseError fehler;
    auto vorbereiten = [&] {
        return usprep_prepare(profil, reinterpret_cast<const UChar*>(ein.utf16()),
                              static_cast<int32_t>(ein.size()), reinterpret_cast<UChar*>(aus.data()),
                              static_cast<int32_t>(aus.size()), USPREP_ALLOW_UNASSIGNED, &fehler, &status);
    };
    int32_t laenge = vorbereiten();
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        // Compatibility mappings can grow a character to many (U+FDFA to 18).
        status = U_ZERO_ERROR;
        aus.assign(static_cast<size_t>(laenge), u'\0');
        laenge = vorbereiten();
    }
    usprep_close(profil);
    if (U_FAILURE(status)) return std::nullopt;
    aus.resize(static_cast<size_t>(laenge));
    return basis::codepunkte(QStringView(aus.data(), static_cast<qsizetype>(aus.size())));
}

bool laenge_ok(const std::u32string& label) { return !label.empty() && label.size() < 64; }

// IDNA 2003 ToASCII of one label.
std::optional<std::u32string> label_nach_ascii(const std::u32string& label) {
    if (ist_ascii(label)) {
        if (laenge_ok(label)) return label;
        return std::nullopt;
    }
    auto vorbereitet = nameprep(label);
    if (!vorbereitet) return std::nullopt;
    if (ist_ascii(*vorbereitet)) {
        if (laenge_ok(*vorbereitet)) return vorbereitet;
        return std::nullopt;
    }
    if (vorbereitet->starts_with(U"xn--")) return std::nullopt;
    auto kodiert = punycode(*vorbereitet);
    if (!kodiert) return std::nullopt;
    std::u32string ace = U"xn--" + *kodiert;
    if (!laenge_ok(ace)) return std::nullopt;
    return ace;
}

// IDNA 2003 ToASCII of a whole host, label by label.
std::optional<std::u32string> idna_nach_ascii(const std::u32string& text) {
    if (text.empty()) return text;
    if (ist_ascii(text)) {
        // Only "." separates ASCII labels; the last one may be empty (a trailing dot).
        std::vector<std::u32string> labels{{}};
        for (char32_t c : text) {
            if (c == U'.')
                labels.emplace_back();
            else
                labels.back().push_back(c);
        }
        for (size_t i = 0; i + 1 < labels.size(); ++i)
            if (!laenge_ok(labels[i])) return std::nullopt;
        if (labels.back().size() >= 64) return std::nullopt;
        return text;
    }
    std::vector<std::u32string> labels{{}};
    for (char32_t c : text) {
        if (ist_trenner(c))
            labels.emplace_back();
        else
            labels.back().push_back(c);
    }
    bool punkt_am_ende = false;
    if (labels.back().empty()) {
        punkt_am_ende = true;
        labels.pop_back();
    }
    std::u32string aus;
    for (const auto& label : labels) {
        auto ascii = label_nach_ascii(label);
        if (!ascii) return std::nullopt;
        if (!aus.empty()) aus.push_back(U'.');
        aus += *ascii;
    }
    if (punkt_am_ende) aus.push_back(U'.');
    return aus;
}

}  // namespace

QString _sauber(const QString& teil) {
    if (teil.isEmpty()) return {};
    const QString getrimmt = basis::trimmen(teil);
    QString aus;
    bool in_lauf = false;
    for (QChar c : getrimmt) {
        if (ist_sauberzeichen(c)) {
            aus.append(c);
            in_lauf = false;
        } else if (!in_lauf) {
            aus.append(u'_');
            in_lauf = true;
        }
    }
    return aus.left(120);
}

QString host_normalisieren(const QString& host) {
    if (host.isEmpty()) return {};
    QString text = basis::falten(basis::trimmen(host));
    while (text.endsWith(u'.')) text.chop(1);
    if (!text.startsWith(u'[')) {
        const qsizetype doppelpunkt = text.indexOf(u':');
        if (doppelpunkt >= 0) text.truncate(doppelpunkt);
    }
    const auto ascii = idna_nach_ascii(basis::codepunkte(text));
    if (!ascii) return {};
    const QString ergebnis = basis::aus_codepunkten(*ascii);
    if (ergebnis.isEmpty() || ergebnis.contains(u'/') || ergebnis.contains(u'*') ||
        ergebnis.contains(u' ') || !ergebnis.contains(u'.'))
        return {};
    return ergebnis;
}

QString _ziel(const QString& profil_id, const QString& host) {
    const QString profil = _sauber(profil_id);
    const QString normal = host_normalisieren(host);
    if (profil.isEmpty() || normal.isEmpty())
        throw basis::Eingabefehler(t("Browserprofil oder Login-Domain ist ungültig."));
    return PRAEFIX + profil + u'/' + normal;
}

std::optional<std::pair<QString, QString>> _ziel_lesen(const QString& ziel) {
    if (!ziel.startsWith(PRAEFIX, Qt::CaseSensitive)) return std::nullopt;
    const QString rest = ziel.mid(PRAEFIX.size());
    const qsizetype strich = rest.indexOf(u'/');
    if (strich < 0) return std::nullopt;
    const QString profil = rest.left(strich);
    const QString host = host_normalisieren(rest.mid(strich + 1));
    if (profil.isEmpty() || host.isEmpty()) return std::nullopt;
    return std::pair{profil, host};
}

}  // namespace anmeldedaten
