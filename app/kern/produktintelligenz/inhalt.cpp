/*
 * Reads the pack size out of free text and measures how alike two product titles are. A text is
 * first reduced to single blanks, then searched for an optional pack count, an amount and a unit;
 * the hit is converted to a base unit and multiplied by the packs, and the resulting record yields
 * the key by which contents are compared. Titles take another path: both are cut down to their
 * significant words before a sequence ratio and a word overlap are taken. The pattern and the stop
 * words are the only shared data, built on first use and not changed afterwards.
 */
#include "produktintelligenz/inhalt.h"

#include "basis/aehnlichkeit.h"
#include "basis/muster.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "preise/preistext.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace produktintelligenz {

namespace {

// The leading look-behind is no condition of its own: a match that fails at the start of a
// digit run fails at every later digit of it too (the same digits follow), so it only keeps
// the search from retrying long digit runs once per digit.
const QRegularExpression& MENGE_RE() {
    // The word boundary after the unit keeps "500 grob" from reading as 500 g. In "2 x 500 g" the
    // optional group takes the 2 and the amount is 500; in "500 g" that group stays unset.
    static const QRegularExpression re = basis::suchmuster(
        QStringLiteral("(?<!\\d)(?:(?<pack>\\d+(?:[.,]\\d+)?)\\s*[x\\x{00d7}]\\s*)?"
                       "(?<menge>\\d+(?:[.,]\\d+)?)\\s*"
                       "(?<einheit>kg|g|mg|l|ml|cl|stück|stueck|stk)\\b"),
        u"Inhaltserkennung", basis::Schreibung::ohne_gross_klein);
    return re;
}

QString roh_bilden(QStringView text) {
    QString t = text.toString();
    t.replace(QChar(0x00A0), QLatin1Char(' '));
    return basis::woerter_teilen(t).join(QLatin1Char(' '));
}

// A lone surrogate would make the engine refuse the text; as U+FFFD (also one code unit, and
// equally no digit, blank or letter) it gives the same match.
QString gueltig(const QString& text) {
    if (text.isValidUtf16())
        return text;
    QString aus = text;
    // data() detaches the copy, so the caller's text keeps its own characters.
    QChar* z = aus.data();
    for (qsizetype i = 0; i < aus.size(); ++i) {
        if (z[i].isHighSurrogate() && i + 1 < aus.size() && z[i + 1].isLowSurrogate())
            ++i;
        else if (z[i].isSurrogate())
            z[i] = QChar(QChar::ReplacementCharacter);
    }
    return aus;
}

// Expects case-folded text: a capital letter would count as a separator.
bool ist_wortzeichen(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'ä' || c == U'ö' ||
           c == U'ü' || c == U'ß';
}

// Looked up after folding, so entries must be lower case. Umlauts are not rewritten on the way,
// which is why "für" and "fuer" both stand here.
const QSet<QString>& STOP() {
    static const QSet<QString> s{
        QStringLiteral("am"),  QStringLiteral("and"), QStringLiteral("das"),  QStringLiteral("der"),
        QStringLiteral("die"), QStringLiteral("für"), QStringLiteral("fuer"), QStringLiteral("im"),
        QStringLiteral("in"),  QStringLiteral("mit"), QStringLiteral("the"),  QStringLiteral("und"),
        QStringLiteral("von"), QStringLiteral("with"),
    };
    return s;
}

// -0.0 and 0.0 are equal records, so they must hash alike.
size_t zahl_hash(const std::optional<double>& x, size_t seed) {
    // A missing number gets a fixed hash of its own; should it collide with a real one, operator==
    // still tells the records apart.
    if (!x)
        return ::qHash(0x5eedu, seed);
    return ::qHash(*x == 0.0 ? 0.0 : *x, seed);
}

}  // namespace

Inhalt::Inhalt(QString roh, std::optional<double> gesamt, QString einheit,
               std::optional<double> packungen)
    : roh_(std::move(roh)),
      gesamt_(gesamt),
      einheit_(std::move(einheit)),
      packungen_(packungen) {}

// The pack count is not part of the key: "2 x 500 g" and "1 kg" both give "g" and 1000 and so
// count as the same content. Rounding removes the residue of the floating-point conversion, which
// would otherwise make equal amounts differ.
std::optional<Schluessel> Inhalt::schluessel() const {
    if (!gesamt_ || einheit_.isEmpty())
        return std::nullopt;
    return Schluessel{einheit_, basis::runden(*gesamt_, 6)};
}

// Covers the same four fields as operator==; a field added to the record must not be hashed unless
// it is compared too.
size_t qHash(const Inhalt& inhalt, size_t seed) noexcept {
    QtPrivate::QHashCombine kombi;
    seed = kombi(seed, inhalt.roh());
    seed = kombi(seed, zahl_hash(inhalt.gesamt(), 0));
    seed = kombi(seed, inhalt.einheit());
    seed = kombi(seed, zahl_hash(inhalt.packungen(), 0));
    return seed;
}

std::optional<double> _float(QStringView text) {
    if (text.isNull())
        return std::nullopt;
    QString t = basis::trimmen(text);
    // The points must go before the comma becomes one, or the decimal point would be deleted as
    // well: "1.234,5" turns into "1234,5" and then "1234.5". Without a comma the point is decimal,
    // so "2.5" stays 2.5.
    if (t.contains(QLatin1Char(','))) {
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    return basis::float_lesen(t);
}

Inhalt inhalt_normalisieren(QStringView text) {
    const QString roh = roh_bilden(text);
    if (roh.isEmpty())
        return Inhalt(roh);
    // Only the search uses the repaired text; the record keeps roh as it was read.
    const QString such = gueltig(roh);
    const QRegularExpressionMatch m = preise::suchen(MENGE_RE(), such);
    if (!m.hasMatch())
        return Inhalt(roh);

    const std::optional<double> menge = _float(m.capturedView(u"menge"));
    double packs = 1.0;
    // An unset group starts at -1. A count that is unreadable or zero falls back to one pack, so
    // "0 x 500 g" gives 500 g in 1.0 packs.
    if (m.capturedStart(u"pack") >= 0) {
        const auto p = _float(m.capturedView(u"pack"));
        if (p && *p != 0.0)
            packs = *p;
    }
    // Written as a negated comparison so that NaN is turned away too. "0 g" ends as a record
    // without a total, and therefore without a key.
    if (!menge || !(*menge > 0))
        return Inhalt(roh);

    double wert = *menge;
    // The pattern ignores case, so the unit is folded before the comparisons. "g" and "ml" match
    // no branch, being base units already.
    QString einheit = basis::falten(m.capturedView(u"einheit"));
    if (einheit == u"kg") {
        wert = wert * 1000.0;
        einheit = QStringLiteral("g");
    } else if (einheit == u"l") {
        wert = wert * 1000.0;
        einheit = QStringLiteral("ml");
    } else if (einheit == u"cl") {
        wert = wert * 10.0;
        einheit = QStringLiteral("ml");
    } else if (einheit == u"mg") {
        wert = wert / 1000.0;
        einheit = QStringLiteral("g");
    } else if (einheit == u"stück" || einheit == u"stueck" || einheit == u"stk") {
        einheit = QStringLiteral("Stück");
    }
    // "6 x 0,33 l" arrives here as 330 ml and 6 packs and becomes 1980 ml.
    return Inhalt(roh, wert * packs, einheit, packs);
}

// "Bio-Milch 3,5 % für Kinder" becomes "bio milch kinder": the digits 3 and 5 stand alone and are
// too short, and "für" is a stop word.
QString _text_normalisieren(QStringView text) {
    const QString gefaltet = basis::falten(text);
    // Every character outside the word set separates words.
    std::u32string getrennt;
    bool trenner = false;
    for (char32_t c : basis::codepunkte(gefaltet)) {
        if (ist_wortzeichen(c)) {
            getrennt.push_back(c);
            trenner = false;
        } else if (!trenner) {
            getrennt.push_back(U' ');
            trenner = true;
        }
    }
    QStringList behalten;
    for (const QString& wort : basis::woerter_teilen(basis::aus_codepunkten(getrennt))) {
        if (basis::laenge_codepunkte(wort) < 2 || STOP().contains(wort))
            continue;
        behalten.push_back(wort);
    }
    return behalten.join(QLatin1Char(' '));
}

double textaehnlichkeit(QStringView alt, QStringView neu) {
    const QString a = _text_normalisieren(alt);
    const QString b = _text_normalisieren(neu);
    // Settling empty titles here also guarantees that the union below has at least one word, so
    // the division cannot be by zero.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty() ? 1.0 : 0.0;
    const double quote = basis::sequenz_quote(a, b);

    const QStringList wa = a.split(QLatin1Char(' '));
    const QStringList wb = b.split(QLatin1Char(' '));
    const QSet<QString> sa(wa.begin(), wa.end());
    const QSet<QString> sb(wb.begin(), wb.end());
    // intersect and unite change the set they are called on, hence the copies. Repeated words
    // count once.
    const double beide = static_cast<double>(QSet<QString>(sa).intersect(sb).size());
    const double eines = static_cast<double>(QSet<QString>(sa).unite(sb).size());
    // The overlap ignores word order: "milch bio" against "bio milch" gives 2/2 = 1.0, whatever
    // the sequence ratio says. "bio milch" against "bio butter" has an overlap of 1/3.
    return std::max(quote, beide / eines);
}

}  // namespace produktintelligenz
