// Target names of stored web logins: cleaning the profile id, normalising the login host, and
// making and parsing the names.

#include "anmeldedaten/anmeldedaten.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "sprache/sprache.h"

#include <unicode/uidna.h>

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

bool laenge_ok(const std::u32string& label) { return !label.empty() && label.size() < 64; }

// IDNA 2003 ToASCII of one label (Nameprep with unassigned code points allowed, Punycode).
std::optional<std::u32string> label_nach_ascii(const std::u32string& label) {
    if (ist_ascii(label)) {
        if (laenge_ok(label)) return label;
        return std::nullopt;
    }
    const QString ein = basis::aus_codepunkten(label);
    // An ACE label has at most 63 characters; the room beyond shows an overlong one.
    std::u16string aus(128, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    UParseError fehler;
    // ICU's one IDNA 2003 entry; its successor implements the later rules, under which other
    // hosts would name other entries than before.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const int32_t laenge = uidna_toASCII(reinterpret_cast<const UChar*>(ein.utf16()), static_cast<int32_t>(ein.size()),
                                         reinterpret_cast<UChar*>(aus.data()), static_cast<int32_t>(aus.size()),
                                         UIDNA_ALLOW_UNASSIGNED, &fehler, &status);
#pragma GCC diagnostic pop
    if (U_FAILURE(status) || laenge < 0 || laenge > static_cast<int32_t>(aus.size())) return std::nullopt;
    aus.resize(static_cast<size_t>(laenge));
    std::u32string ace = basis::codepunkte(QStringView(aus.data(), static_cast<qsizetype>(aus.size())));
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
