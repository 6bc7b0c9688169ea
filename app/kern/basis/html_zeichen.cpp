/*
 * Replaces HTML character references in a text by the characters they stand for.
 * html_zeichen_dekodieren copies the text between ampersands and lets referenz try its luck at an
 * ampersand; referenz appends the decoded characters itself and returns the index to go on from,
 * or the ampersand's own index when it decoded nothing. Named references are found in a table,
 * numeric ones are computed and then corrected. Decoded output is not scanned again, so "&amp;lt;"
 * gives "&lt;".
 */
#include "basis/html_zeichen.h"

#include "basis/html_zeichen_tabelle.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace basis {

namespace {

using html_intern::ZEICHENNAMEN;
using html_intern::ZEICHENNAMEN_ANZAHL;
using html_intern::Zeichenname;

// The longest name in the table is 32 characters with its ";".
constexpr qsizetype MAX_NAME = 32;

// The binary search needs the table sorted in strcmp order; an entry out of place might not be
// found. A name with ";" and the same name without it are different keys.
const Zeichenname* name_suchen(const std::string& name) {
    const Zeichenname* anfang = ZEICHENNAMEN;
    const Zeichenname* ende = ZEICHENNAMEN + ZEICHENNAMEN_ANZAHL;
    const Zeichenname* p = std::lower_bound(anfang, ende, name, [](const Zeichenname& z, const std::string& n) {
        return std::strcmp(z.name, n.c_str()) < 0;
    });
    return (p != ende && name == p->name) ? p : nullptr;
}

void anhaengen(QString& aus, char32_t c) {
    if (QChar::requiresSurrogates(c)) {
        aus.append(QChar(QChar::highSurrogate(c)));
        aus.append(QChar(QChar::lowSurrogate(c)));
    } else {
        aus.append(QChar(char16_t(c)));
    }
}

// windows-1252 at 0x80..0x9F; 0 where the code page has no character (the value stays).
constexpr char32_t CP1252[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// 0x80 becomes U+20AC, while 0x81 has a 0 in the table and stays 0x81.
char32_t zahl_berichtigen(char32_t n) {
    if (n == 0 || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF))
        return 0xFFFD;
    if (n >= 0x80 && n <= 0x9F && CP1252[n - 0x80] != 0)
        return CP1252[n - 0x80];
    return n;
}

bool ist_namenszeichen(QChar c) {
    const char16_t u = c.unicode();
    return u != u'\t' && u != u'\n' && u != u'\f' && u != u' ' && u != u'<' && u != u'&' && u != u'#' && u != u';';
}

int ziffernwert(QChar c, bool hex) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (!hex) return -1;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// A reference starting at text[i] == '&'. Appends its characters and returns the index after
// it, or returns i when there is none there.
qsizetype referenz(QStringView text, qsizetype i, QString& aus) {
    const qsizetype n = text.size();
    qsizetype j = i + 1;
    if (j < n && text[j] == u'#') {
        ++j;
        const bool hex = j < n && (text[j] == u'x' || text[j] == u'X');
        if (hex) ++j;
        const qsizetype start = j;
        char32_t wert = 0;
        bool zu_gross = false;
        while (j < n) {
            const int z = ziffernwert(text[j], hex);
            if (z < 0) break;
            // Once the value exceeds 0x10FFFF it is no longer multiplied, so a long run of digits
            // cannot wrap round to a valid character. The digits are still consumed.
            if (!zu_gross) {
                wert = wert * (hex ? 16 : 10) + char32_t(z);
                if (wert > 0x10FFFF) zu_gross = true;
            }
            ++j;
        }
        if (j == start) return i;
        if (j < n && text[j] == u';') ++j;
        anhaengen(aus, zu_gross ? 0xFFFD : zahl_berichtigen(wert));
        return j;
    }
    // A run of name characters (at most MAX_NAME), then an optional ";".
    qsizetype k = j;
    while (k < n && k - j < MAX_NAME && ist_namenszeichen(text[k])) ++k;
    if (k == j) return i;
    std::string name;
    name.reserve(std::size_t(k - j + 1));
    for (qsizetype p = j; p < k; ++p) {
        const char16_t u = text[p].unicode();
        // One byte per UTF-16 unit keeps lengths in `name` equal to distances in `text`, which the
        // return value j + laenge below relies on.
        name.push_back(u < 0x80 ? char(u) : '\x01');  // no name holds a non-ASCII character
    }
    if (k < n && text[k] == u';') {
        name.push_back(';');
        if (const Zeichenname* z = name_suchen(name)) {
            anhaengen(aus, z->erstes);
            if (z->zweites) anhaengen(aus, z->zweites);
            return k + 1;
        }
        // The ";" comes off again, as the search below is for names without it. "&notx;" fails as
        // "notx;" and "notx", then matches "not"; "x;" stays text.
        name.pop_back();
    }
    // The longest legacy name (without ";") that starts the run; the rest stays text.
    for (std::size_t laenge = name.size(); laenge >= 2; --laenge) {
        if (const Zeichenname* z = name_suchen(name.substr(0, laenge))) {
            anhaengen(aus, z->erstes);
            if (z->zweites) anhaengen(aus, z->zweites);
            return j + qsizetype(laenge);
        }
    }
    return i;
}

}  // namespace

QString html_zeichen_dekodieren(QStringView text) {
    qsizetype amp = text.indexOf(u'&');
    if (amp < 0) return text.toString();
    QString aus;
    aus.reserve(text.size());
    qsizetype i = 0;
    while (amp >= 0) {
        aus.append(text.mid(i, amp - i));
        const qsizetype weiter = referenz(text, amp, aus);
        if (weiter == amp) {
            aus.append(u'&');
            // Stepping over the ampersand keeps the loop moving when nothing was decoded.
            i = amp + 1;
        } else {
            i = weiter;
        }
        amp = text.indexOf(u'&', i);
    }
    aus.append(text.mid(i));
    return aus;
}

}  // namespace basis
