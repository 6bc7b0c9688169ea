// Folding, word lists and tokens. The patterns are compiled once and shared read-only; the
// only shared state read is the dictionary snapshot, taken once per word list.

#include "matcher/woerter.h"

#include "basis/muster.h"
#include "basis/text.h"

#include <QRegularExpression>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace matcher {

namespace {

const QString ERKENNUNG = QStringLiteral("Produktabgleich");

// Lets the callers return early: ASCII text holds neither umlauts nor accents, so folding would
// not change it.
bool nur_ascii(QStringView text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

const QRegularExpression& trenner() {
    static const QRegularExpression re = basis::suchmuster(QStringLiteral("[^\\wäöüß]+"), ERKENNUNG);
    return re;
}

// Matches a whole piece that begins with a number and may end in letters, such as "500", "500g" or
// "3er". A piece like "b12" begins with a letter and does not match.
const QRegularExpression& mengenwort() {
    static const QRegularExpression re =
        basis::suchmuster(QStringLiteral("\\A\\d+(?:[.,]\\d+)?[a-zäöüß²]*\\z"), ERKENNUNG);
    return re;
}

// Joins a word of two or more letters with a single letter after it. The lookahead keeps "vitamin
// b12" apart, since there the "b" does not stand alone.
const QRegularExpression& einzelbuchstabe() {
    static const QRegularExpression re = basis::suchmuster(
        QStringLiteral("([a-zäöüß]{2,})[\\s\\-/]+([a-zäöüß])(?![a-zäöüß0-9])"), ERKENNUNG);
    return re;
}

// The letters after the number must end within four, so "7 mm" is joined while "500 gramm" stays
// as it is.
const QRegularExpression& zahl_mit_wort() {
    static const QRegularExpression re = basis::suchmuster(
        QStringLiteral("(\\d+(?:[.,]\\d+)?)[\\s\\-]*([a-zäöüß]{1,4})(?![a-zäöüß0-9])"), ERKENNUNG);
    return re;
}

bool ist_tokenzeichen(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'ä' || c == u'ö' || c == u'ü' ||
           c == u'ß';
}

bool ist_klein(char16_t c) { return (c >= u'a' && c <= u'z') || c == u'ä' || c == u'ö' || c == u'ü' || c == u'ß'; }
bool ist_gross(char16_t c) { return (c >= u'A' && c <= u'Z') || c == u'Ä' || c == u'Ö' || c == u'Ü'; }

// Follows one step only: with entries a to b and b to c, looking up "a" gives "b". A word without
// an entry comes back unchanged.
QString nachschlagen(const QHash<QString, QString>& tabelle, const QString& wort) {
    const auto it = tabelle.constFind(wort);
    return it == tabelle.constEnd() ? wort : *it;
}

}  // namespace

// woerter() compares these with pieces that are lower-cased but not yet folded, which is why "für"
// is listed with its umlaut. As "mit" and "ohne" are both in the set, "mit Zucker" and "ohne
// Zucker" leave the same significant word.
const QSet<QString>& FUELLWOERTER() {
    static const QSet<QString> woerter = {
        QStringLiteral("a"),   QStringLiteral("à"),   QStringLiteral("and"), QStringLiteral("aus"),
        QStringLiteral("ca"),  QStringLiteral("das"), QStringLiteral("der"), QStringLiteral("die"),
        QStringLiteral("für"), QStringLiteral("im"),  QStringLiteral("in"),  QStringLiteral("je"),
        QStringLiteral("mit"), QStringLiteral("of"),  QStringLiteral("ohne"), QStringLiteral("per"),
        QStringLiteral("pro"), QStringLiteral("the"), QStringLiteral("und"), QStringLiteral("von"),
    };
    return woerter;
}

QString _ohne_akzente(const QString& text) {
    // NFKD of ASCII is the text itself; most shop titles are ASCII after folding.
    if (nur_ascii(text)) return text;
    UErrorCode fehler = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(fehler);
    if (U_FAILURE(fehler)) return text;
    // Borrows the buffer of `text` without copying it, so `text` has to outlive `quelle`.
    const icu::UnicodeString quelle(false, reinterpret_cast<const char16_t*>(text.utf16()),
                                    static_cast<int32_t>(text.size()));
    const icu::UnicodeString zerlegt = nfkd->normalize(quelle, fehler);
    if (U_FAILURE(fehler)) return text;
    QString ergebnis;
    ergebnis.reserve(zerlegt.length());
    for (int32_t i = 0; i < zerlegt.length();) {
        // Steps by code point, so a character outside the BMP is appended as a whole pair.
        // Decomposed "é" is "e" plus a mark with a combining class other than 0; only the "e" is
        // kept.
        const UChar32 c = zerlegt.char32At(i);
        const int32_t breite = U16_LENGTH(c);
        if (u_getCombiningClass(c) == 0) ergebnis.append(QStringView(zerlegt.getBuffer() + i, breite));
        i += breite;
    }
    return ergebnis;
}

QString normalisieren(const QString& text) {
    if (text.isEmpty()) return QString();
    QString t = basis::klein(text);
    if (nur_ascii(t)) return t;
    // The umlauts must be spelled out before the decomposition, which would split "ä" into "a" and
    // a mark and turn "käse" into "kase" instead of "kaese".
    t.replace(u'ß', QLatin1String("ss"));
    t.replace(u'ä', QLatin1String("ae"));
    t.replace(u'ö', QLatin1String("oe"));
    t.replace(u'ü', QLatin1String("ue"));
    return _ohne_akzente(t);
}

QStringList woerter(const QString& text, bool abkuerzungen_aufloesen) {
    return woerter(text, abkuerzungen_aufloesen, *aktives_woerterbuch());
}

// Without matching dictionary entries "Bio Käse 500g mit Kräutern" gives "bio", "kaese",
// "kraeutern": the amount and the filler word drop out, the rest is folded. Repeated words stay in
// the list.
QStringList woerter(const QString& text, bool abkuerzungen_aufloesen, const AktivesWoerterbuch& woerterbuch) {
    if (text.isEmpty()) return {};
    const QString klein = basis::klein(text);
    const QSet<QString>& fuell = FUELLWOERTER();
    QStringList gesammelt;
    for (const QString& roh : klein.split(trenner())) {
        const QString stueck = basis::trimmen(roh);
        if (stueck.isEmpty() || fuell.contains(stueck)) continue;
        if (mengenwort().match(stueck).hasMatch()) continue;
        QString wort;
        // The abbreviation is looked up before the length test so that one- and two-letter
        // abbreviations can still be resolved. With the flag off, the end iterator sends each
        // piece straight to that test.
        const auto abk = abkuerzungen_aufloesen ? woerterbuch.abkuerzungen.constFind(stueck)
                                                : woerterbuch.abkuerzungen.constEnd();
        if (abk != woerterbuch.abkuerzungen.constEnd()) {
            wort = *abk;
        } else {
            // Counted before folding: "öl" has two code points and is dropped, although "oel"
            // would have three.
            if (basis::laenge_codepunkte(stueck) < 3) continue;
            wort = stueck;
        }
        // The first synonym look-up uses the unfolded word, so keys written with umlauts match
        // here; a resolved abbreviation passes through it too.
        gesammelt.append(normalisieren(nachschlagen(woerterbuch.synonyme, wort)));
    }
    // The second look-up catches synonym keys written in folded form ("kaese", "stueck").
    QStringList ergebnis;
    ergebnis.reserve(gesammelt.size());
    for (const QString& w : std::as_const(gesammelt)) {
        const QString wort = nachschlagen(woerterbuch.synonyme, w);
        // A synonym that maps to a single letter or to nothing drops out here. Folding runs again
        // because the replacement may itself contain umlauts.
        if (basis::laenge_codepunkte(wort) >= 2) ergebnis.append(normalisieren(wort));
    }
    return ergebnis;
}

QString _vereinheitlichen(const QString& text) {
    QString t = basis::klein(text);
    t.replace(einzelbuchstabe(), QStringLiteral("\\1\\2"));
    t.replace(zahl_mit_wort(), QStringLiteral("\\1\\2"));
    return t;
}

// "BioVegan 7 mm" becomes "bio", "vegan", "7mm". Letters outside a-z, the umlauts and "ß" end a
// token, so "crème" gives "cr" and "me".
QStringList _tokens(const QString& text) {
    if (text.isEmpty()) return {};
    // "BioVegan" -> "Bio Vegan" before lower-casing loses the boundary.
    QString getrennt;
    getrennt.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A break needs a lower-case letter right before the capital, so "USB" stays in one piece.
        if (i > 0 && ist_gross(text[i].unicode()) && ist_klein(text[i - 1].unicode())) getrennt.append(u' ');
        getrennt.append(text[i]);
    }
    const QString einheitlich = _vereinheitlichen(getrennt);
    QStringList tokens;
    qsizetype anfang = -1;
    // Runs one position past the end, where `drin` is false, so that a token reaching the end of
    // the text is closed as well.
    for (qsizetype i = 0; i <= einheitlich.size(); ++i) {
        const bool drin = i < einheitlich.size() && ist_tokenzeichen(einheitlich[i].unicode());
        if (drin && anfang < 0) anfang = i;
        if (!drin && anfang >= 0) {
            tokens.append(einheitlich.mid(anfang, i - anfang));
            anfang = -1;
        }
    }
    return tokens;
}

}  // namespace matcher
