/*
 * Maps case, trims, splits, compares and cuts UTF-16 text. Case mapping takes a short path for
 * ASCII and otherwise goes through ICU, while comparison and conversion to code points share one
 * decoder that joins surrogate pairs. No function keeps state between calls.
 */
#include "basis/text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <vector>

namespace basis {

namespace {

// Runs an ICU whole-string mapping, growing the buffer once if the first guess is short.
template <typename Abbildung>
QString icu_abbilden(QStringView text, Abbildung abbildung) {
    if (text.isEmpty()) return QString();
    const auto* quelle = reinterpret_cast<const UChar*>(text.utf16());
    const auto laenge = static_cast<int32_t>(text.size());
    // Case mapping can lengthen a text (one "ß" becomes "SS"), so the first guess has 16 units to
    // spare.
    std::vector<UChar> ziel(static_cast<size_t>(laenge) + 16);
    UErrorCode fehler = U_ZERO_ERROR;
    int32_t n = abbildung(ziel.data(), static_cast<int32_t>(ziel.size()), quelle, laenge, &fehler);
    if (fehler == U_BUFFER_OVERFLOW_ERROR) {
        // On overflow ICU returns the length it needs, so the second call fits. The error code
        // must be reset before it, because ICU functions return at once when it already holds a
        // failure.
        ziel.resize(static_cast<size_t>(n));
        fehler = U_ZERO_ERROR;
        n = abbildung(ziel.data(), static_cast<int32_t>(ziel.size()), quelle, laenge, &fehler);
    }
    // ICU fails here only on invalid arguments or memory exhaustion; keep the text then.
    if (U_FAILURE(fehler)) return text.toString();
    // The length is passed along because a buffer of exactly n units has no room for a closing
    // zero. ICU only warns of that, and U_FAILURE does not count warnings.
    return QString(reinterpret_cast<const QChar*>(ziel.data()), n);
}

bool ist_hoch(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool ist_tief(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The code point starting at index i; advances i past it.
char32_t naechster(QStringView t, qsizetype& i) {
    const char16_t c = t[i].unicode();
    if (ist_hoch(c) && i + 1 < t.size() && ist_tief(t[i + 1].unicode())) {
        const char16_t d = t[i + 1].unicode();
        i += 2;
        // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(d) - 0xDC00);
    }
    // A lone surrogate comes back as its own value, and i still moves on, so loops over a text
    // come to an end.
    ++i;
    return c;
}

// Most texts here (addresses, own numbers, selectors) are plain ASCII, where folding, lower-
// and upper-casing are the ASCII mappings; ICU is needed only beyond.
bool nur_ascii(QStringView text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

QString ascii_abbilden(QStringView text, char16_t von, char16_t bis, int versatz) {
    QString ergebnis(text.size(), Qt::Uninitialized);
    QChar* ziel = ergebnis.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Only the given range is shifted: an offset of 32 turns 'A' (65) into 'a' (97), and -32
        // goes the other way.
        ziel[i] = QChar(c >= von && c <= bis ? char16_t(c + versatz) : c);
    }
    return ergebnis;
}

}  // namespace

QString falten(QStringView text) {
    if (nur_ascii(text)) return ascii_abbilden(text, u'A', u'Z', 'a' - 'A');
    return icu_abbilden(text, [](UChar* z, int32_t zk, const UChar* q, int32_t ql, UErrorCode* f) {
        return u_strFoldCase(z, zk, q, ql, U_FOLD_CASE_DEFAULT, f);
    });
}

QString klein(QStringView text) {
    if (nur_ascii(text)) return ascii_abbilden(text, u'A', u'Z', 'a' - 'A');
    return icu_abbilden(text, [](UChar* z, int32_t zk, const UChar* q, int32_t ql, UErrorCode* f) {
        return u_strToLower(z, zk, q, ql, "", f);
    });
}

QString gross(QStringView text) {
    if (nur_ascii(text)) return ascii_abbilden(text, u'a', u'z', 'A' - 'a');
    return icu_abbilden(text, [](UChar* z, int32_t zk, const UChar* q, int32_t ql, UErrorCode* f) {
        return u_strToUpper(z, zk, q, ql, "", f);
    });
}

bool ist_leerraum(char32_t c) {
    // Other control characters, NUL among them, are not white space.
    if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F);
    if (c < 0x85) return false;
    switch (c) {
        case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
        case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

// Every white-space character lies in the BMP, so looking at single UTF-16 units is exact.
QString trimmen(QStringView text) {
    qsizetype a = 0, e = text.size();
    while (a < e && ist_leerraum(text[a].unicode())) ++a;
    while (e > a && ist_leerraum(text[e - 1].unicode())) --e;
    // For blank text a has reached e, so the length is 0 and the result is empty.
    return text.mid(a, e - a).toString();
}

QString trimmen_links(QStringView text) {
    qsizetype a = 0;
    while (a < text.size() && ist_leerraum(text[a].unicode())) ++a;
    return text.mid(a).toString();
}

QString trimmen_rechts(QStringView text) {
    qsizetype e = text.size();
    while (e > 0 && ist_leerraum(text[e - 1].unicode())) --e;
    return text.left(e).toString();
}

QStringList woerter_teilen(QStringView text) {
    QStringList woerter;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && ist_leerraum(text[i].unicode())) ++i;
        const qsizetype anfang = i;
        while (i < n && !ist_leerraum(text[i].unicode())) ++i;
        // White space at the end of the text leaves i at n with no word begun; the test keeps an
        // empty word out.
        if (i > anfang) woerter.append(text.mid(anfang, i - anfang).toString());
    }
    return woerter;
}

int codepunkt_vergleich(QStringView a, QStringView b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Equal units outside surrogates need no decoding.
        const char16_t x = a[i].unicode(), y = b[j].unicode();
        // An equal high surrogate is left to the decoder, because the low halves behind it may
        // differ.
        if (x == y && !ist_hoch(x)) {
            ++i;
            ++j;
            continue;
        }
        // U+10000 is stored as D800 DC00, whose first unit is below 0xFFFF; comparing decoded
        // values puts it after U+FFFF all the same.
        const char32_t p = naechster(a, i), q = naechster(b, j);
        if (p != q) return p < q ? -1 : 1;
    }
    // Here one text is the beginning of the other, and the shorter sorts first: "ab" before "abc".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

void codepunkt_sortieren(QStringList& liste) {
    std::stable_sort(liste.begin(), liste.end(),
                     [](const QString& x, const QString& y) { return codepunkt_vergleich(x, y) < 0; });
}

std::u32string codepunkte(QStringView text) {
    std::u32string punkte;
    // A text never has more code points than units, so this space is enough for the whole loop.
    punkte.reserve(static_cast<size_t>(text.size()));
    qsizetype i = 0;
    while (i < text.size()) punkte.push_back(naechster(text, i));
    return punkte;
}

QString aus_codepunkten(const std::u32string& punkte) {
    QString text;
    text.reserve(static_cast<qsizetype>(punkte.size()));
    for (char32_t p : punkte) {
        // Values past the last code point have no UTF-16 form and become the replacement
        // character.
        if (p > 0x10FFFF) p = 0xFFFD;
        if (p >= 0x10000) {
            // The reverse of naechster: for U+1F600 the rest is 0xF600, whose upper bits 0x3D and
            // lower bits 0x200 give D83D DE00.
            text.append(QChar(char16_t(0xD800 + ((p - 0x10000) >> 10))));
            text.append(QChar(char16_t(0xDC00 + ((p - 0x10000) & 0x3FF))));
        } else {
            text.append(QChar(char16_t(p)));
        }
    }
    return text;
}

qsizetype laenge_codepunkte(QStringView text) {
    qsizetype n = 0, i = 0;
    while (i < text.size()) {
        naechster(text, i);
        ++n;
    }
    return n;
}

QString anfang_codepunkte(const QString& text, qsizetype n) {
    // With at most n units there are at most n code points, so the text is returned whole without
    // counting.
    if (text.size() <= n) return text;
    qsizetype pos = 0;
    for (qsizetype gezaehlt = 0; pos < text.size() && gezaehlt < n; ++gezaehlt)
        pos += (text[pos].isHighSurrogate() && pos + 1 < text.size() && text[pos + 1].isLowSurrogate()) ? 2 : 1;
    return text.left(pos);
}

QString anfang_einheiten(const QString& text, qsizetype n) {
    if (text.size() <= n) return text;
    // Unit n - 1 is the last one kept, and it exists because the text is longer than n. For "a"
    // plus a surrogate pair and n = 2 it is the high half, so n drops to 1 and "a" remains.
    if (n > 0 && text[n - 1].isHighSurrogate()) --n;
    // A negative n must give an empty text, but QString::left returns the whole string for a
    // negative count.
    return text.left(std::max<qsizetype>(n, 0));
}

QString ohne_steuerzeichen(QString text) {
    text.removeIf([](QChar c) {
        const char16_t z = c.unicode();
        return (z < 0x20 && z != u'\t' && z != u'\n' && z != u'\r') || (z >= 0x7f && z <= 0x9f);
    });
    return text;
}

// Looks at bytes without decoding. A byte from 0x80 to 0x9F alone proves nothing, since it also
// continues ordinary letters ("Ü" is C3 9C); only after 0xC2 does it stand for a C1 character.
bool hat_steuerzeichen(std::string_view utf8) {
    for (size_t i = 0; i < utf8.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters without this cast.
        const auto b = static_cast<unsigned char>(utf8[i]);
        if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7f) return true;
        // C1: U+0080 to U+009F, two bytes from 0xC2.
        if (b == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(utf8[i + 1]) <= 0x9f)
            return true;
    }
    return false;
}

}  // namespace basis
