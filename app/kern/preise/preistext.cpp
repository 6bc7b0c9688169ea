#include "preise/preistext.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/muster.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "sprache/sprache.h"

#include <algorithm>
#include <vector>

namespace preise {

namespace {

// Currency signs and codes. A letter code counts only as a word of its own (or glued to
// digits): "Amateur", "Friseur" and "Europa" name no currency, "12,99EUR" and "EUR 5" do.
// The spelled-out "Euro" is the same currency. A "$" after a letter belongs to another
// dollar ("R$", "C$", "NT$", "MX$"), which is none of the program's currencies; only "US$"
// is the US dollar. At one position only one alternative can match, so their order does
// not matter.
#define KV_WAEHRUNG \
    "(?:€|(?<!\\p{L})(?:US)?\\$|£|(?<!\\p{L})(?:EURO|EUR|CHF|USD|GBP)(?!\\p{L}))"

QRegularExpression bauen(const char* muster, basis::Schreibung schreibung) {
    return basis::suchmuster(QString::fromUtf8(muster), u"Preiserkennung", schreibung);
}
constexpr auto GENAU = basis::Schreibung::genau;
constexpr auto OHNE_GK = basis::Schreibung::ohne_gross_klein;

[[noreturn]] void suchfehler(const QRegularExpression& muster) {
    throw basis::Laufzeitfehler(
        sprache::t("Interner Fehler der Preiserkennung: Suche mit dem Muster „{muster}“ abgebrochen.",
                   {{u"muster", muster.pattern().left(60)}}));
}

// UTF-16 index -> code point index; positions and distances of the rules count code points.
class Codepunkte {
public:
    explicit Codepunkte(QStringView text) {
        bool paare = false;
        for (QChar c : text)
            if (c.isSurrogate()) {
                paare = true;
                break;
            }
        if (!paare)
            return;
        index_.resize(text.size() + 1);
        qsizetype n = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            index_[i] = n;
            if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
                ++n;
        }
        index_[text.size()] = n;
    }
    qsizetype operator()(qsizetype i) const { return index_.empty() ? i : index_[i]; }

private:
    std::vector<qsizetype> index_;
};

bool ist_paar(QStringView t, qsizetype i) {  // t[i], t[i+1] form one code point
    return i + 1 < t.size() && t[i].isHighSurrogate() && t[i + 1].isLowSurrogate();
}

// `n` code points back from / forward from UTF-16 position `pos`, clamped to the text.
qsizetype zurueck(QStringView t, qsizetype pos, int n) {
    while (n-- > 0 && pos > 0) {
        --pos;
        if (pos > 0 && ist_paar(t, pos - 1))
            --pos;
    }
    return pos;
}
qsizetype vor(QStringView t, qsizetype pos, int n) {
    while (n-- > 0 && pos < t.size())
        pos += ist_paar(t, pos) ? 2 : 1;
    return pos;
}

// Replace-all, non-overlapping, left to right; `ersatz` builds the replacement of a match.
template <typename F>
QString ersetzen(const QRegularExpression& muster, QStringView text, F ersatz) {
    QString aus;
    qsizetype bis = 0;
    for (const auto& m : alle(muster, text)) {
        aus += text.mid(bis, m.capturedStart() - bis);
        aus += ersatz(m);
        bis = m.capturedEnd();
    }
    aus += text.mid(bis);
    return aus;
}

}  // namespace

// --- numbers ------------------------------------------------------------------------------
//
// The candidates are found by one pass over the text that decides once per number how far it
// reaches; the few rules that look at a number's surroundings run only where a number could
// take a blank-separated thousands group, which is rare.

namespace {

bool ziffer(QChar c) { return c.isDigit(); }
bool wortzeichen(QChar c) { return c.isLetterOrNumber() || c == u'_' || c.isMark(); }
bool blank(QChar c) { return c.isSpace(); }  // the no-break spaces included
// A separator between thousands groups.
// A line break never parts a number's groups.
bool zeilenende(QChar c) { return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029); }
bool gruppentrenner(QChar c) {
    return c == u'.' || c == u',' || c == u'\'' || c == u'’' || (blank(c) && !zeilenende(c));
}
bool strich(QChar c) {
    const char16_t u = c.unicode();
    return u == u'-' || (u >= 0x2010 && u <= 0x2015) || u == 0x2212 || u == 0xfe58 || u == 0xfe63 ||
           u == 0xff0d;
}
// What joins two whole numbers into one token with no blank: "12-34", "12/34", "40×60",
// "10:30", "15.01.2026".
bool verbinder(QChar c) {
    return strich(c) || c == u'/' || c == u'×' || c == u'x' || c == u'X' || c == u'*' || c == u':' || c == u'.' ||
           c == u',';
}
char16_t klein_ascii(QChar c) {
    const char16_t u = c.unicode();
    return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
}
bool gleich_ohne_gk(QStringView t, qsizetype i, QLatin1StringView wort) {
    if (i < 0 || i + wort.size() > t.size())
        return false;
    for (qsizetype k = 0; k < wort.size(); ++k)
        if (klein_ascii(t[i + k]) != char16_t(wort[k].toLatin1() | 0x20))
            return false;
    return true;
}

// The length of the currency sign or code that begins at `i`, 0 for none; the same currencies
// as CURRENCY_RE: a code only as a word of its own (or glued to digits), a "$" not after a
// letter unless it is "US$".
qsizetype waehrung_bei(QStringView t, qsizetype i) {
    if (i >= t.size())
        return 0;
    const QChar c = t[i];
    if (c == u'€' || c == u'£')
        return 1;
    const bool nach_buchstabe = i > 0 && t[i - 1].isLetter();
    if (c == u'$')
        return nach_buchstabe ? 0 : 1;
    if (nach_buchstabe || !c.isLetter())
        return 0;
    if (gleich_ohne_gk(t, i, QLatin1StringView("us$")))
        return 3;
    auto code = [&](QLatin1StringView wort) {
        const qsizetype ende = i + wort.size();
        return gleich_ohne_gk(t, i, wort) && (ende >= t.size() || !t[ende].isLetter());
    };
    for (const char* wort : {"euro", "eur", "chf", "usd", "gbp"})
        if (code(QLatin1StringView(wort)))
            return qsizetype(qstrlen(wort));
    return 0;
}

// The decimal part of a candidate that ends its whole part at `j`: 1 or 2 digits, or 4 and
// more (those can be no thousands group, and no digit of them is left behind: "29.1583"); or,
// printed with one blank after the separator, exactly two digits that end the amount: nothing
// but blanks and then a currency or the end of the text may follow ("1.837, 32 €", "559. 99").
// Lists such as "2, 3 Stück" and "Größe 5. 10 Stück" stay apart. Returns the candidate's end.
bool zahl_fuer_sich(QStringView t, qsizetype von);

qsizetype nachkomma(QStringView t, qsizetype anfang, qsizetype j) {
    const qsizetype n = t.size();
    if (j >= n || (t[j] != u'.' && t[j] != u','))
        return j;
    qsizetype k = j + 1;
    while (k < n && ziffer(t[k]))
        ++k;
    const qsizetype stellen = k - j - 1;
    if (stellen >= 4)
        return k;
    if (stellen >= 1)
        return j + 1 + std::min<qsizetype>(stellen, 2);
    // Not after a code's number: "T-1000, 77€" is the code and 77.
    if (j + 3 < n && t[j + 1] == u' ' && ziffer(t[j + 2]) && ziffer(t[j + 3]) && zahl_fuer_sich(t, anfang)) {
        qsizetype m = j + 4;
        while (m < n && blank(t[m]))
            ++m;
        if (m == n || waehrung_bei(t, m) > 0)
            return j + 4;
    }
    return j;
}

// The word that ends at `ende` (exclusive), letters only.
QStringView wort_vor(QStringView t, qsizetype ende) {
    qsizetype a = ende;
    while (a > 0 && t[a - 1].isLetter())
        --a;
    return t.mid(a, ende - a);
}

// Words that introduce an amount: "ab 1 299,00 €", "Preis: 1 299 €", "CHF 1 299.–", "EUR1 299".
// A number after any other word may be that word's ("Nr. 1234 999 €"), one glued to it a code's.
bool betragswort(QStringView wort) {
    static const QStringList WOERTER = {
        QStringLiteral("ab"),     QStringLiteral("von"),   QStringLiteral("bis"),   QStringLiteral("nur"),    QStringLiteral("statt"),  QStringLiteral("jetzt"),   QStringLiteral("je"),     QStringLiteral("für"),
        QStringLiteral("fuer"),   QStringLiteral("um"),    QStringLiteral("zu"),    QStringLiteral("uvp"),    QStringLiteral("rrp"),    QStringLiteral("vk"),      QStringLiteral("ca"),     QStringLiteral("circa"),
        QStringLiteral("kostet"), QStringLiteral("kosten"), QStringLiteral("betrag"), QStringLiteral("summe"), QStringLiteral("gesamt"), QStringLiteral("total"),  QStringLiteral("netto"),  QStringLiteral("brutto"),
        QStringLiteral("inkl"),   QStringLiteral("exkl"),  QStringLiteral("zzgl"),  QStringLiteral("angebot"), QStringLiteral("aktion"), QStringLiteral("sale"),   QStringLiteral("unser"),  QStringLiteral("neu"),
        QStringLiteral("alt"),    QStringLiteral("from"),  QStringLiteral("only"),  QStringLiteral("now"),    QStringLiteral("was"),    QStringLiteral("for"),     QStringLiteral("at"),     QStringLiteral("price"),
        QStringLiteral("euro"),   QStringLiteral("eur"),   QStringLiteral("chf"),   QStringLiteral("usd"),    QStringLiteral("gbp"),    QStringLiteral("fr"),      QStringLiteral("sfr")};
    if (wort.isEmpty())
        return false;
    const QString k = wort.toString().toLower();
    return WOERTER.contains(k) || k.endsWith(u"preis") || k.endsWith(u"price");
}

// Words whose own number stands right after them, so that the amount begins after that number:
// "Größe 38 129,95 €", "Pos. 5 129,00 €", "Set 5 999,00 €", "Art.-Nr. 1234 999 €". After any other
// word a number with a blank-separated group is one amount ("Sofa Lindholm 1 299,00 €").
bool etikettwort(QStringView wort) {
    static const QStringList WOERTER = {
        QStringLiteral("größe"),   QStringLiteral("grösse"),  QStringLiteral("groesse"), QStringLiteral("gr"),
        QStringLiteral("size"),    QStringLiteral("nr"),      QStringLiteral("no"),      QStringLiteral("nummer"),
        QStringLiteral("pos"),     QStringLiteral("position"), QStringLiteral("art"),    QStringLiteral("artikel"),
        QStringLiteral("set"),     QStringLiteral("modell"),  QStringLiteral("model"),   QStringLiteral("typ"),
        QStringLiteral("type"),    QStringLiteral("serie"),   QStringLiteral("variante"), QStringLiteral("version"),
        QStringLiteral("staffel"), QStringLiteral("stufe")};
    if (wort.isEmpty())
        return false;
    const QString k = wort.toString().toLower();
    return WOERTER.contains(k) || k.endsWith(u"nr") || k.endsWith(u"nummer");
}

// A model code's letters: one to three capitals that introduce no amount ("KS 120", "GSR 18",
// "HX3"); the number after them is the code's, as after a label's word ("KS 120 377,90 €").
bool codewort(QStringView wort) {
    if (wort.isEmpty() || wort.size() > 3 || betragswort(wort))
        return false;
    return std::all_of(wort.begin(), wort.end(), [](QChar c) { return c.isUpper(); });
}

// A year of four digits after a word ("Jahrgang 2019 74 €", "Kollektion 2026 87 €"): the year of
// a season or a collection, never the euros of cents set apart after it.
bool jahreszahl(QStringView t, qsizetype von) {
    if (von + 4 > t.size() || (von + 4 < t.size() && ziffer(t[von + 4])))
        return false;
    int jahr = 0;
    for (qsizetype i = von; i < von + 4; ++i) {
        if (t[i] < u'0' || t[i] > u'9')
            return false;
        jahr = jahr * 10 + (t[i].unicode() - u'0');
    }
    return jahr >= 1950 && jahr <= 2099;
}

// Whether the number that begins at `von` stands for itself: at the text's start, after a
// blank, a currency or a bracket, and not after a label's or a code's word ("Nr. 940619",
// "Modell 2025", "KS 120") nor glued to a letter, a dash or another number ("18V-55").
bool zahl_fuer_sich(QStringView t, qsizetype von) {
    if (von == 0)
        return true;
    const QChar c = t[von - 1];
    if (!blank(c))
        return !(c.isLetterOrNumber() || verbinder(c));
    qsizetype k = von - 1;
    while (k >= 0 && blank(t[k])) {
        if (zeilenende(t[k]))
            return true;
        --k;
    }
    if (k > 0 && (t[k] == u'.' || t[k] == u':'))
        --k;
    if (k < 0 || !t[k].isLetter())
        return true;
    const QStringView w = wort_vor(t, k + 1);
    return !(etikettwort(w) || codewort(w) || (jahreszahl(t, von) && !betragswort(w)));
}

bool ist_cent_ende(QStringView t, qsizetype bis) {  // "…,99" or "…,9" ends at `bis`
    return (bis >= 3 && (t[bis - 3] == u'.' || t[bis - 3] == u',') && ziffer(t[bis - 2]) && ziffer(t[bis - 1])) ||
           (bis >= 2 && (t[bis - 2] == u'.' || t[bis - 2] == u',') && ziffer(t[bis - 1]));
}

// Whether the number `z` belongs to something before it: glued to a letter, a dash or another
// number ("X-200", "12-34", "15.01.2026"), or after a word that does not introduce an amount
// ("Nr. 1234", "Größe 38").
bool eigene_zahl(QStringView t, const Zahlstelle& z) {
    if (z.von == 0)
        return false;
    const QChar c = t[z.von - 1];
    if (!blank(c))
        return c.isLetterOrNumber() || verbinder(c);
    qsizetype k = z.von - 1;
    while (k >= 0 && blank(t[k]))
        --k;
    if (k >= 0 && strich(t[k])) {  // the upper end of "12 - 34"
        do
            --k;
        while (k >= 0 && blank(t[k]));
        return k >= 0 && ziffer(t[k]);
    }
    if (k > 0 && (t[k] == u'.' || t[k] == u':'))
        --k;
    return k >= 0 && t[k].isLetter() && !betragswort(wort_vor(t, k + 1));
}

}  // namespace

bool zahl_eines_worts(QStringView t, const Zahlstelle& z) {
    if (z.von == 0)
        return false;
    const QChar c = t[z.von - 1];
    if (!blank(c))  // "A4", "2025/26", "X-200"; not a minus ("-5")
        return c.isLetterOrNumber() || (verbinder(c) && z.von >= 2 && t[z.von - 2].isLetterOrNumber());
    qsizetype k = z.von - 1;
    while (k >= 0 && blank(t[k]))
        --k;
    if (k > 0 && (t[k] == u'.' || t[k] == u':'))
        --k;
    return k >= 0 && t[k].isLetter() && !betragswort(wort_vor(t, k + 1));
}

namespace {

// Whether the number at `i`, whose first 1 to 3 digits `kopf` are followed by a blank and
// three more digits, takes them as its thousands group. Only where nothing but a blank stands
// between and the number stands for itself: at the text's start, after a currency, a minus,
// an opening bracket, a unit or any word but a label's ("Sofa Lindholm 1 299,00 €"). Not where
// it is the second of two numbers joined with no blank ("12-34 129,00", "40×60 129,00", "01/2026
// 129"), glued to a letter ("X-200 129,00", "A4 129,00"), or the number of a label ("Größe 38
// 129,95"). After a dash between blanks the pair is a range when its lower end is a price
// itself: grouped, with cents, or of three digits and no less than a tenth of the upper end
// ("999 – 1 299 €"); joined with no blank, when the lower end is grouped or has cents ("1 299-1
// 499", "9,99-1 299,00").
bool blankgruppe_erlaubt(QStringView t, qsizetype i, qsizetype kopf, const Zahlstelle* vorige) {
    if (i == 0)
        return true;
    const QChar c = t[i - 1];
    if (ziffer(c))
        return false;
    if (strich(c)) {
        if (i < 2)
            return true;
        const QChar d = t[i - 2];
        if (ziffer(d)) {
            if ((i >= 6 && ziffer(t[i - 6]) && gruppentrenner(t[i - 5]) && ziffer(t[i - 4]) && ziffer(t[i - 3])) ||
                (i >= 4 && (t[i - 4] == u'.' || t[i - 4] == u',') && ziffer(t[i - 3])))
                return true;
            // A lower end of two digits or more that is no less than a tenth of the upper end: a
            // range ("313–2 413 €"), whose upper end keeps its thousands; not a pair ("12-34 129,00").
            qsizetype a = i - 1;
            while (a > 0 && ziffer(t[a - 1]))
                --a;
            if (i - 1 - a < 2 || (a > 0 && (t[a - 1].isLetterOrNumber() || verbinder(t[a - 1]))))
                return false;
            const std::optional<double> u = _to_float(t.mid(a, i - 1 - a)), v = _to_float(t.mid(i, kopf));
            return u && v && *v * 10 <= *u;
        }
        return !d.isLetter();
    }
    if (c == u'.' || c == u':')
        return i >= 2 && !ziffer(t[i - 2]) && !etikettwort(wort_vor(t, i - 1));
    // "40x60 129,00" joins two numbers; in "HX3 995,95" the x is a code's letter.
    if (verbinder(c) && !c.isLetter())
        return i < 2 || !ziffer(t[i - 2]);
    if (c == u'x' || c == u'X') {
        if (i >= 2 && ziffer(t[i - 2]))
            return false;
        if (i < 2 || !t[i - 2].isLetter())
            return true;
    }
    if (c.isLetter())  // a code's number ("A4 129,00"), unless the word introduces the amount
        return betragswort(wort_vor(t, i));
    if (!blank(c))
        return true;

    qsizetype k = i - 1;
    while (k >= 0 && blank(t[k])) {
        if (zeilenende(t[k]))  // a number that begins a line belongs to nothing above it
            return true;
        --k;
    }
    if (k < 0)
        return true;
    const QChar e = t[k];
    // After a number of its own (a label's, a code's, one of a pair) the amount begins anew
    // ("Nr. 1234 1 299,00", "X-200 1 299,00"); after a bare number it is none's thousands.
    // After an amount with cents a new one begins ("73.860,62 73 803,- €").
    if (ziffer(e))
        return vorige && vorige->bis == k + 1 && (eigene_zahl(t, *vorige) || ist_cent_ende(t, vorige->bis));
    // After a label's word the number is the label's; a word after a number is that number's
    // unit ("60 cm 1 299,00", "10 Stk. 1 299,00"), and the amount with its thousands follows.
    auto nach_wort = [&](qsizetype ende) {
        const QStringView w = wort_vor(t, ende);
        qsizetype v = ende - w.size() - 1;
        while (v >= 0 && blank(t[v]))
            --v;
        return !(etikettwort(w) || codewort(w)) || (v >= 0 && ziffer(t[v]));
    };
    if (e.isLetter())
        return nach_wort(k + 1);
    if ((e == u'.' || e == u':') && k > 0 && t[k - 1].isLetter())
        return nach_wort(k);
    if (strich(e)) {
        qsizetype m = k - 1;
        while (m >= 0 && blank(t[m]))
            --m;
        if (m < 0 || !ziffer(t[m]) || !vorige || vorige->bis != m + 1)
            return true;
        // The number before the dash is a code's, a label's or one of a pair ("A4 – 8 507,–",
        // "Saison 2025/26 – 1 210,95"): no lower end, the amount after the dash stands alone.
        // A title is set apart from its price by a dash, an article number's parts by a hyphen
        // ("Set 5 – 87 902,00 €", "Art. 12 - 34 129,00 €").
        if (zahl_eines_worts(t, *vorige) && (!blank(t[vorige->von - 1]) || t[k] != u'-'))
            return true;
        const QStringView unten = t.mid(vorige->von, vorige->bis - vorige->von);
        if (ist_cent_ende(t, vorige->bis))
            return true;
        bool gruppiert = false;
        for (QChar z : unten)
            gruppiert = gruppiert || !ziffer(z);
        if (gruppiert)
            return true;
        if (unten.size() < 3)
            return false;
        const std::optional<double> u = _to_float(unten), v = _to_float(t.mid(i, kopf));
        return u && v && *v * 10 <= *u;
    }
    return true;
}

}  // namespace

std::vector<Zahlstelle> zahlen(QStringView t) {
    std::vector<Zahlstelle> aus;
    const qsizetype n = t.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = t[i];
        if (ziffer(c)) {
            qsizetype lauf = i + 1;
            while (lauf < n && ziffer(t[lauf]))
                ++lauf;
            const qsizetype kopf = lauf - i;
            qsizetype ende = lauf;
            // Groups of exactly three digits: a fourth digit ends the grouping.
            auto gruppe = [&](qsizetype j) {
                return j + 3 < n && gruppentrenner(t[j]) && ziffer(t[j + 1]) && ziffer(t[j + 2]) &&
                       ziffer(t[j + 3]) && (j + 4 >= n || !ziffer(t[j + 4]));
            };
            // A lone zero is never a thousands head: "0,899" is less than one.
            const bool null_kopf = kopf == 1 && t[i] == u'0';
            if (null_kopf && lauf + 1 < n && (t[lauf] == u'.' || t[lauf] == u',') && ziffer(t[lauf + 1])) {
                qsizetype k = lauf + 1;
                while (k < n && ziffer(t[k]))
                    ++k;
                aus.push_back({i, k});
                i = k;
                continue;
            }
            if (kopf <= 3 && gruppe(lauf) &&
                (!blank(t[lauf]) || blankgruppe_erlaubt(t, i, kopf, aus.empty() ? nullptr : &aus.back()))) {
                while (gruppe(ende))
                    ende += 4;
            }
            ende = nachkomma(t, i, ende);
            aus.push_back({i, ende});
            i = ende;
            continue;
        }
        // A decimal part with no digit before it (".75 €"); not after a letter ("Nr.12").
        if ((c == u'.' || c == u',') && i + 1 < n && ziffer(t[i + 1]) &&
            (i == 0 || !(wortzeichen(t[i - 1]) || t[i - 1] == u'.' || t[i - 1] == u','))) {
            qsizetype k = i + 1;
            while (k < n && ziffer(t[k]))
                ++k;
            if (k - i - 1 <= 2) {
                aus.push_back({i, k});
                i = k;
                continue;
            }
        }
        ++i;
    }
    return aus;
}

bool betragsform(QStringView t, const Zahlstelle& z) {
    for (qsizetype i = z.von; i < z.bis; ++i)
        if (!ziffer(t[i]))
            return true;
    qsizetype i = z.bis;
    if (i + 1 < t.size() && (t[i] == u',' || t[i] == u'.') && (strich(t[i + 1]) || t[i + 1] == QChar(0x2014)))
        return true;
    // A currency between two numbers may be the next one's ("12 - 34 € 129,00"): only one
    // with no number on its far side counts.
    auto ziffer_nach = [&](qsizetype j) {
        while (j < t.size() && blank(t[j]))
            ++j;
        return j < t.size() && ziffer(t[j]);
    };
    auto ziffer_vor = [&](qsizetype j) {
        while (j > 0 && blank(t[j - 1]))
            --j;
        return j > 0 && ziffer(t[j - 1]);
    };
    while (i < t.size() && blank(t[i]))
        ++i;
    if (const qsizetype w = waehrung_bei(t, i); w > 0 && !ziffer_nach(i + w))
        return true;
    i = z.von;
    while (i > 0 && blank(t[i - 1]))
        --i;
    for (const auto& [von, bis] : waehrungen(t.first(i)))
        if (bis == i && !ziffer_vor(von))
            return true;
    return false;
}

std::vector<std::pair<qsizetype, qsizetype>> waehrungen(QStringView t) {
    std::vector<std::pair<qsizetype, qsizetype>> aus;
    for (qsizetype i = 0; i < t.size();) {
        if (const qsizetype l = waehrung_bei(t, i)) {
            aus.emplace_back(i, i + l);
            i += l;
        } else {
            ++i;
        }
    }
    return aus;
}

// --- patterns -----------------------------------------------------------------------------

const QRegularExpression& CURRENCY_RE() {
    static const QRegularExpression re = bauen("(" KV_WAEHRUNG ")", OHNE_GK);
    return re;
}

const QRegularExpression& PRICE_SELECTOR_RE() {
    static const QRegularExpression re = bauen(
        "price|preis|amount|cost|offer|sale|special|promotion|bulk|tier|staffel|mengenrabatt|"
        "pricebox|price-box|price_box", OHNE_GK);
    return re;
}

const QRegularExpression& TITLE_SELECTOR_RE() {
    static const QRegularExpression re = bauen(
        "(?:^|[\\s>+~.#\\[:_-])h[12](?:$|[\\s>+~.#\\]:_-])|product[-_ ]?(?:title|name)|"
        "article[-_ ]?(?:title|name)|produkt[-_ ]?(?:titel|name)", OHNE_GK);
    return re;
}

const QRegularExpression& CURRENT_PRICE_WORD_RE() {
    static const QRegularExpression re = bauen(
        "\\b(?:jetzt|aktionspreis|angebotspreis|sonderpreis|sale\\s*preis|unser\\s+preis)\\b",
        OHNE_GK);
    return re;
}

const QRegularExpression& NON_PRICE_NUMBER_RE() {
    static const QRegularExpression re = bauen(
        "\\b(?:artikel(?:nummer)?|art\\.?\\s*-?\\s*nr\\.?|sku|ean|gtin)\\b|"
        "\\d(?:[.,]\\d+)?\\s*(?:kg|g|mg|l|ml|cl|dl|liter|stk|st|stück|stueck|pkg|pack(?:ung)?|"
        "blatt|rolle|meter)\\b", OHNE_GK);
    return re;
}

// The blank runs are possessive: what follows each of them cannot begin with a blank, so
// giving blanks back never finds another match; it only kept long blank runs from
// costing cubic time.
const QRegularExpression& ONLY_PRICE_RE() {
    static const QRegularExpression re = bauen(
        "^\\s*+(?:(?:vk|preis|price)\\s*+(?:\\([^)]*\\))?\\s*+[:\\-]?\\s*+)?" KV_WAEHRUNG
        "?\\s*+\\d{1,6}(?:[.,]\\d{1,2})?\\s*+" KV_WAEHRUNG
        "?(?:\\s*+(?:netto|brutto|inkl\\.?\\s*+mwst\\.?|exkl\\.?\\s*+mwst\\.?))?\\s*+$", OHNE_GK);
    return re;
}

// A digit, a run of digits, separators and blanks, an optional currency, "/", an optional
// count and a unit. The blank runs before and after the currency are folded into the run
// (it holds every blank) and the run is possessive (neither a currency nor "/" can begin
// inside it): the same matches, without the backtracking over long digit and blank runs.
const QRegularExpression& GRUNDPREIS_VOLL_RE() {
    static const QRegularExpression re = bauen(
        "\\d[\\d., \\x{00a0}\\s'’]*+(?:" KV_WAEHRUNG
        "\\s*)?/\\s*(?:\\d{1,4}\\s*)?(?:kg|g|mg|l|ml|cl|dl|liter|stk|st|stück|stueck|pkg|pack|"
        "blatt|rolle|m|qm|lfm|count)\\b", OHNE_GK);
    return re;
}

const QRegularExpression& SPLIT_PRICE_AFTER_RE() {
    static const QRegularExpression re = bauen(
        "(?<!\\d)(\\d{1,6})\\h+(\\d{2})(\\h*" KV_WAEHRUNG ")(?![A-Za-z])", OHNE_GK);
    return re;
}

const QRegularExpression& SPLIT_PRICE_BEFORE_RE() {
    static const QRegularExpression re =
        bauen("(" KV_WAEHRUNG "\\h*)(\\d{1,6})\\h+(\\d{2})(?!\\d)", OHNE_GK);
    return re;
}

const QRegularExpression& STAFFEL_WORT_RE() {
    static const QRegularExpression re = bauen(
        "preisvorteil|staffel|mengenrabatt|mengenstaffel|mengenvorteil|ab\\s+\\d+\\s*st", OHNE_GK);
    return re;
}

// --- matching -----------------------------------------------------------------------------

QRegularExpressionMatch suchen(const QRegularExpression& muster, QStringView text, qsizetype ab) {
    if (ab < 0 || ab > text.size())
        ab = text.size();
    QRegularExpressionMatch m = muster.match(text, ab);
    // An invalid match object is an engine fault (match limit, JIT stack, bad pattern),
    // not "nothing found".
    if (!m.isValid())
        suchfehler(muster);
    return m;
}

std::vector<QRegularExpressionMatch> alle(const QRegularExpression& muster, QStringView roh) {
    std::vector<QRegularExpressionMatch> aus;
    // Checked once: each search below starts at another offset and would check the whole rest
    // of the text again. The matches hold this copy; positions are those of `roh`.
    const QString text = basis::utf16_geprueft(roh.toString());
    qsizetype pos = 0;
    while (pos <= text.size()) {
        QRegularExpressionMatch m = basis::ab_suchen(muster, text, pos);
        if (!m.isValid())
            suchfehler(muster);
        if (!m.hasMatch())
            break;
        pos = m.capturedEnd();
        if (m.capturedLength() == 0)
            pos += ist_paar(text, pos) ? 2 : 1;
        aus.push_back(std::move(m));
    }
    return aus;
}

// --- reading ------------------------------------------------------------------------------

namespace {
// "0,899", "-0.899": a whole part of one zero, which no thousands grouping writes.
bool null_vorn(QStringView s) {
    if (s.startsWith(u'-') || s.startsWith(u'+'))
        s = s.mid(1);
    return s.size() >= 2 && s[0] == u'0' && (s[1] == u'.' || s[1] == u',');
}
}  // namespace

std::optional<double> _to_float(QStringView roh) {
    QString s;
    s.reserve(roh.size());
    for (QChar c : roh)
        if (c != u' ' && c != u'\'' && c != u'’')
            s += c;

    const bool punkt = s.contains(u'.');
    const bool komma = s.contains(u',');
    if (punkt && komma) {
        if (s.lastIndexOf(u',') > s.lastIndexOf(u'.')) {
            s.remove(u'.');
            s.replace(u',', u'.');
        } else {
            s.remove(u',');
        }
    } else if (komma) {
        // A single comma is a decimal comma unless exactly three digits follow it: those
        // are a thousands group ("12,500"), four and more are decimals ("0,1583"). After a
        // lone zero it is always decimal ("0,899").
        const QStringView nachkomma = QStringView(s).mid(s.lastIndexOf(u',') + 1);
        if ((basis::laenge_codepunkte(nachkomma) != 3 || null_vorn(s)) && s.count(u',') == 1)
            s.replace(u',', u'.');
        else
            s.remove(u',');
    } else if (punkt) {
        const QStringView nachkomma = QStringView(s).mid(s.lastIndexOf(u'.') + 1);
        if ((basis::laenge_codepunkte(nachkomma) == 3 && !null_vorn(s)) || s.count(u'.') > 1)
            s.remove(u'.');
    }

    const std::optional<double> wert = basis::float_lesen(s);
    if (!wert)
        return std::nullopt;
    return basis::runden(*wert, 4);
}

QString _norm_currency(QStringView zeichen) {
    const QString gross = basis::gross(zeichen);
    if (gross == u"€")
        return QStringLiteral("EUR");
    if (gross == u"$")
        return QStringLiteral("USD");
    if (gross == u"£")
        return QStringLiteral("GBP");
    if (gross == u"EURO")
        return QStringLiteral("EUR");
    if (gross == u"US$")
        return QStringLiteral("USD");
    return gross;
}

namespace {

const QRegularExpression& ROLLE_RE();
const QRegularExpression& NOTIZ_RE();
const QRegularExpression& GRUND_VOR_RE();
const QRegularExpression& ZUSATZ_RE();
const QRegularExpression& NACHROLLE_RE();
const QRegularExpression& STUFE_RE();
const QRegularExpression& BUENDEL_RE();

// Whether the character at `i` ends a phrase of a price text: a bar, a semicolon, a comma that
// is no decimal comma, a middle dot, a bullet, a slash, a dash between blanks or any long dash.
bool phrasenende(QStringView t, qsizetype i) {
    const QChar c = t[i];
    if (c == u'|' || c == u';' || c == u'/' || c == QChar(0x00b7) || c == QChar(0x2022) || c == QChar(0x2013) ||
        c == QChar(0x2014))
        return true;
    if (c == u',')
        return !(i > 0 && ziffer(t[i - 1]) && i + 1 < t.size() && ziffer(t[i + 1]));
    return strich(c) && i > 0 && blank(t[i - 1]) && i + 1 < t.size() && blank(t[i + 1]);
}

// A text as the reader sees it, its candidates and currencies, and the candidate it takes.
struct Lesung {
    QString text;
    std::vector<Zahlstelle> kandidaten;
    std::vector<std::pair<qsizetype, qsizetype>> waehrungen;
    std::vector<std::pair<qsizetype, qsizetype>> grund;  // base prices: "2,99 € / 1 kg"
    std::vector<std::pair<qsizetype, qsizetype>> stueck;  // prices of one piece: "8,99 €/Stk."
    const Zahlstelle* gewaehlt = nullptr;

    static bool in(const std::vector<std::pair<qsizetype, qsizetype>>& stellen, const Zahlstelle& k) {
        for (const auto& [von, bis] : stellen)
            if (von <= k.von && k.von < bis)
                return true;
        return false;
    }
    bool im_grundpreis(const Zahlstelle& k) const { return in(grund, k); }
    // A currency lying wholly within 6 characters either side of the number; with `verbunden`
    // also no letter or digit between the two, and no separator after the number (and its
    // no-cents mark): a colon, a bar, a bracket or a dash parts a number from the currency of
    // the next one ("Größe 42: € 23,66", "Serie 193 | £987.60"); "EUR: 12,99" stays joined.
    bool waehrungsnah(const Zahlstelle& k, bool verbunden = false) const {
        if (waehrungen.empty())
            return false;
        const qsizetype ende = ohne_cent_ende(k.bis);
        const qsizetype von = zurueck(text, k.von, 6);
        const qsizetype bis = vor(text, ende, 6);
        auto frei = [&](qsizetype a, qsizetype b, bool davor) {
            for (qsizetype i = a; i < b; ++i) {
                const QChar c = text[i];
                if (c.isLetterOrNumber())
                    return false;
                if (!davor && (c == u':' || c == u'|' || c == u';' || c == u'/' || c == u'(' || c == u')' ||
                               c == u'[' || c == u']' || strich(c)))
                    return false;
            }
            return true;
        };
        // The currencies stand in order and apart: from the first that begins in the window.
        const auto ab = std::lower_bound(waehrungen.begin(), waehrungen.end(), von,
                                         [](const auto& w, qsizetype i) { return w.first < i; });
        for (auto it = ab; it != waehrungen.end() && it->first < bis; ++it)
            if (const auto& [w_von, w_bis] = *it; w_bis <= bis &&
                (!verbunden || (w_von >= k.bis ? frei(ende, w_von, false) : frei(w_bis, k.von, true))))
                return true;
        return false;
    }
    // The candidate that ends at `bis`, or nullptr.
    const Zahlstelle* kandidat_bis(qsizetype bis) const {
        const auto it = std::lower_bound(kandidaten.begin(), kandidaten.end(), bis,
                                         [](const Zahlstelle& z, qsizetype i) { return z.bis < i; });
        return it != kandidaten.end() && it->bis == bis ? &*it : nullptr;
    }
    // The end of an amount with its no-cents mark: "33,-", "700,–", "5'609.–", "12,--".
    qsizetype ohne_cent_ende(qsizetype bis) const {
        if (bis + 1 < text.size() && (text[bis] == u',' || text[bis] == u'.') &&
            (strich(text[bis + 1]) || text[bis + 1] == QChar(0x2014))) {
            bis += 2;
            if (bis < text.size() && strich(text[bis]))
                ++bis;
        }
        return bis;
    }
    // One of two numbers joined with no blank ("12-34", "01/2026", "40×60", "15.01.2026") or
    // by a dash between blanks ("12 - 34", "999 – 1 299").
    bool zusammengesetzt(const Zahlstelle& k) const {
        if ((k.von >= 2 && verbinder(text[k.von - 1]) && ziffer(text[k.von - 2])) ||
            (k.bis + 1 < text.size() && verbinder(text[k.bis]) && ziffer(text[k.bis + 1])))
            return true;
        // A year's or a code's number before a dash, and after it an amount written as one
        // ("Frühjahr 2026 – 8.982,95 €", "A4 – €2.600,90"): the dash parts the two, no pair.
        auto untere_gebunden = [&](qsizetype bis) {
            const Zahlstelle* z = kandidat_bis(bis);
            return z && zahl_eines_worts(text, *z) && betragsform(text, k);
        };
        // A line break parts the two: "EUR 135,57\n−21,26 €" is an amount and a deduction.
        auto ueber_strich = [&](qsizetype i, int schritt) {
            auto blanks = [&] {
                while (i >= 0 && i < text.size() && blank(text[i]) && !zeilenende(text[i]))
                    i += schritt;
            };
            blanks();
            if (i < 0 || i >= text.size() || !strich(text[i]))
                return false;
            i += schritt;
            blanks();
            return i >= 0 && i < text.size() && ziffer(text[i]) && !(schritt < 0 && untere_gebunden(i + 1));
        };
        return ueber_strich(k.von - 1, -1) || (ueber_strich(k.bis, 1) && !zahl_eines_worts(text, k));
    }
    // A code's number, glued to a letter or to a letter's dash: "X-200", "A4", "Nr.12"; not a
    // currency's ("EUR12").
    bool kennung(const Zahlstelle& k) const {
        auto waehrung_bis = [&](qsizetype i) {
            for (const auto& w : waehrungen)
                if (w.second == i)
                    return true;
            return false;
        };
        // Glued to a word after it ("2in1", "128GB", "108-tlg."), unless that is a currency ("12,99EUR").
        const qsizetype wort = k.bis + (k.bis + 1 < text.size() && strich(text[k.bis]) ? 1 : 0);
        if (wort < text.size() && text[wort].isLetter() && !waehrung_bei(text, wort))
            return true;
        if (k.von == 0)
            return false;
        const QChar c = text[k.von - 1];
        if (c.isLetter())
            return !waehrung_bis(k.von);
        return (strich(c) || c == u'/' || c == u'.') && k.von >= 2 && text[k.von - 2].isLetter() &&
               !waehrung_bis(k.von - 1);
    }
    // A count or measure: a unit or a percent sign follows ("10 Stk.", "40 x 60 cm", "10 %").
    bool menge(const Zahlstelle& k) const {
        static const QStringList EINHEITEN = {
            QStringLiteral("stk"), QStringLiteral("st"), QStringLiteral("stück"), QStringLiteral("stueck"), QStringLiteral("x"), QStringLiteral("g"), QStringLiteral("kg"), QStringLiteral("mg"), QStringLiteral("l"), QStringLiteral("ml"), QStringLiteral("cl"),
            QStringLiteral("dl"), QStringLiteral("liter"), QStringLiteral("m"), QStringLiteral("cm"), QStringLiteral("mm"), QStringLiteral("qm"), QStringLiteral("pkg"), QStringLiteral("pack"), QStringLiteral("packung"),
            QStringLiteral("blatt"), QStringLiteral("rolle"), QStringLiteral("rollen"), QStringLiteral("meter"), QStringLiteral("tage"), QStringLiteral("werktage"), QStringLiteral("wochen"),
            QStringLiteral("monate"), QStringLiteral("monaten"), QStringLiteral("jahre"), QStringLiteral("uhr"), QStringLiteral("pcs"), QStringLiteral("pieces"), QStringLiteral("days"),
            QStringLiteral("zoll"), QStringLiteral("inch"), QStringLiteral("gb"), QStringLiteral("tb"), QStringLiteral("mb"),
            QStringLiteral("mah"), QStringLiteral("ah"), QStringLiteral("w"), QStringLiteral("kw"), QStringLiteral("v"),
            QStringLiteral("hz"), QStringLiteral("ghz"), QStringLiteral("raten"), QStringLiteral("monatsraten"),
            QStringLiteral("payments"), QStringLiteral("interest"),
            QStringLiteral("größen"), QStringLiteral("groessen"), QStringLiteral("varianten"), QStringLiteral("farben"),
            QStringLiteral("bewertungen"), QStringLiteral("kundenbewertungen"), QStringLiteral("rezensionen"),
            QStringLiteral("reviews"), QStringLiteral("ratings"), QStringLiteral("sterne"), QStringLiteral("stars")};
        qsizetype i = k.bis;
        // A unit begins no line: "332,95\nqm = 44,95 €" is an amount and a base price.
        while (i < text.size() && blank(text[i]) && !zeilenende(text[i]))
            ++i;
        if (i >= text.size())
            return false;
        // A share, a count of something and a size in inches ("27\"", "27″ Monitor").
        if (text[i] == u'%' || text[i] == u'×' || text[i] == QChar(0x2605) ||
            (i == k.bis && (text[i] == u'"' || text[i] == QChar(0x2033))))
            return true;
        // A count from which on: "3+ 2,49 €" is a tier's quantity, never "€ 3" of the amount before.
        if (i == k.bis && text[i] == u'+' &&
            std::all_of(text.begin() + k.von, text.begin() + k.bis, [](QChar c) { return ziffer(c); }))
            return true;
        qsizetype e = i;
        while (e < text.size() && text[e].isLetter())
            ++e;
        return e > i && e - i <= 18 && EINHEITEN.contains(text.mid(i, e - i).toLower());
    }
    // The number of a label: a whole number after a word other than one that introduces an
    // amount, with a further number after blanks and currencies ("Pos. 5 129,00", "Nr. 1234 999",
    // "Nr. 1234 € 129,00").
    bool etikett(const Zahlstelle& k) const {
        for (qsizetype i = k.von; i < k.bis; ++i)
            if (!ziffer(text[i]))
                return false;
        qsizetype i = k.von - 1;
        while (i >= 0 && blank(text[i])) {
            if (zeilenende(text[i]))
                return false;
            --i;
        }
        if (i >= 0 && (text[i] == u'.' || text[i] == u':'))
            --i;
        if (i < 0 || !text[i].isLetter() || betragswort(wort_vor(text, i + 1)))
            return false;
        // A size's, a type's or a number's own word: "Type 405 AKTION! 3.96", "Größe 42".
        if (etikettwort(wort_vor(text, i + 1)))
            return true;
        qsizetype j = k.bis;
        for (qsizetype w = 0; j < text.size() && (blank(text[j]) || (w = waehrung_bei(text, j)) > 0); w = 0)
            j += w > 0 ? w : 1;
        if (j == k.bis)
            return false;
        const auto it = std::lower_bound(kandidaten.begin(), kandidaten.end(), j,
                                         [](const Zahlstelle& z, qsizetype i) { return z.von < i; });
        return it != kandidaten.end() && it->von == j;
    }
    // An amount in a side role, by what stands between it and the number before it: an old
    // price ("statt", "UVP", "vorher"), shipping ("zzgl. Versand"), a deposit, a net price
    // ("netto"), a saving ("du sparst") or a base price's amount ("100 g = 15,24 €").
    // An amount beside the price, never the price itself, named by a word after it: a deposit or
    // shipping, a VAT amount, a recommended price, a saving or a coupon's ("0,25 € Pfand", "1.49 +
    // 0.25 Pfand", "29,99 € UVP", "2,00 € Rabatt"); named before it, nebenrolle reads it.
    bool zusatz(const Zahlstelle& k) const { return zusatz_ende(k) >= 0; }
    // The end of the word that names `k` such an amount, or -1.
    qsizetype zusatz_ende(const Zahlstelle& k) const {
        const qsizetype nr = &k - kandidaten.data();
        const qsizetype bis = std::min(nr + 1 < qsizetype(kandidaten.size()) ? kandidaten[nr + 1].von : text.size(),
                                       vor(text, k.bis, 40));
        const QStringView danach = QStringView(text).mid(k.bis, bis - k.bis);
        if (std::none_of(danach.begin(), danach.end(), [](QChar c) { return c.isLetter(); }))
            return -1;
        const QRegularExpressionMatch m = suchen(ZUSATZ_RE(), danach);
        if (!m.hasMatch())
            return -1;
        const qsizetype wort_ende = k.bis + m.capturedEnd();
        // "1.299,00 € + Montage": what the plus adds is not this amount; and a line break ends
        // the amount's phrase before the word.
        const QStringView luecke = danach.first(m.capturedStart(1));
        if (luecke.contains(u'+') || std::any_of(luecke.begin(), luecke.end(), zeilenende))
            return -1;
        // A separator between the amount and the word ends the amount's phrase: the word begins
        // the next one ("4,70 € · Versand 6,90 €", "3,49 € – Versand 4,95 €"). A bracket opened
        // before the word holds it.
        const qsizetype nach_cent = std::min(luecke.size(), ohne_cent_ende(k.bis) - k.bis);
        bool klammer = false;
        for (qsizetype i = nach_cent; i < luecke.size(); ++i) {
            if (phrasenende(text, k.bis + i))
                return -1;
            klammer = klammer || luecke[i] == u'(' || luecke[i] == u'[';
        }
        // The word's phrase runs on to the next amount unless a separator ends it there: then the
        // word names this amount ("0,25 € Pfand | 1,49 €", "0,25 € (Pfand) 1,49 €", "29,99 € UVP\n19,99 €").
        if (nr + 1 >= qsizetype(kandidaten.size()))
            return wort_ende;
        const Zahlstelle& naechster = kandidaten[nr + 1];
        bool doppelpunkt = false;
        for (qsizetype i = wort_ende; i < naechster.von;) {
            if (const qsizetype w = waehrung_bei(text, i)) {  // "Pfand: EUR 0,25"
                i += w;
                continue;
            }
            const QChar c = text[i];
            if (c.isLetterOrNumber() || zeilenende(c) || c == u')' || c == u']' || phrasenende(text, i))
                return wort_ende;
            doppelpunkt = doppelpunkt || c == u':';
            ++i;
        }
        // "Pfand: 0,15 €", "9,99 € (Pfand 3,30 €)": the word names the amount after it.
        if (doppelpunkt || klammer || !waehrungsnah(naechster, true))
            return doppelpunkt || klammer ? -1 : wort_ende;
        // One phrase with an amount on either side of the word: the word names the one after it,
        // as it does at the start of a text ("0,19 € Pfand 0,25 €", "322,95 € UVP 369,14 €"), unless
        // the one before opens a charge's phrase ("zzgl. 0,25 € Pfand 1,29 €"). Never by size.
        return zugefuegt(k) ? wort_ende : -1;
    }
    // The start of the currency that ends at `i`, blanks in the line between allowed; `i` for none.
    qsizetype vor_waehrung(qsizetype i) const {
        qsizetype j = i;
        while (j > 0 && blank(text[j - 1]) && !zeilenende(text[j - 1]))
            --j;
        // The currencies stand in order and apart: their ends ascend as well.
        const auto w = std::lower_bound(waehrungen.begin(), waehrungen.end(), j,
                                        [](const auto& x, qsizetype e) { return x.second < e; });
        return w != waehrungen.end() && w->second == j ? w->first : i;
    }
    // Whether `k` is what "zzgl.", "inkl.", "plus" or "+" right before it adds ("zzgl. 0,25 €").
    bool zugefuegt(const Zahlstelle& k) const {
        qsizetype i = vor_waehrung(k.von);
        while (i > 0 && blank(text[i - 1]) && !zeilenende(text[i - 1]))
            --i;
        if (i > 0 && text[i - 1] == u'+')
            return true;
        if (i > 0 && text[i - 1] == u'.')
            --i;
        static const QStringList WOERTER = {QStringLiteral("zzgl"), QStringLiteral("zuzüglich"), QStringLiteral("inkl"),
                                            QStringLiteral("incl"), QStringLiteral("inklusive"), QStringLiteral("plus"),
                                            QStringLiteral("exkl"), QStringLiteral("excl")};
        const QStringView wort = wort_vor(text, i);
        return !wort.isEmpty() && WOERTER.contains(wort.toString().toLower());
    }
    // The end of what names an amount's side role after it, or -1: a net amount ("10,92 €
    // netto", "exkl. MwSt.") or a base price ("38,88 € pro 1 kg", "2,85 €/m²"); `grund` tells
    // which. Within the amount's line and up to the next number.
    qsizetype nachrolle(const Zahlstelle& k, bool* grund = nullptr) const {
        // The pattern stops at any digit but a base's count ("pro 1 kg"), so it never reads past
        // the next amount.
        const qsizetype bis = vor(text, k.bis, 40);
        const QStringView danach = QStringView(text).mid(k.bis, bis - k.bis);
        if (std::none_of(danach.begin(), danach.end(), [](QChar c) { return c.isLetter() || c == u'/'; }))
            return -1;
        const QRegularExpressionMatch m = suchen(NACHROLLE_RE(), danach);
        if (!m.hasMatch())
            return -1;
        if (grund)
            *grund = !m.hasCaptured(1);
        return k.bis + m.capturedEnd();
    }
    // A tier's amount after its quantity ("ab 3 Stück 8,99 €", "10 Stk. 7,17 €", "ab 2 Stück je
    // 11,99 €"): the quantity, 0 for none; `ab` where "ab" stands before the quantity. Without
    // "ab" a quantity makes a tier only in a list of them: "Schrauben 10 Stk. 203,01 €" is a
    // pack's price. A tier from one piece on is the plain price.
    qint64 stufe(const Zahlstelle& k, bool* ab_davor = nullptr) const {
        const qsizetype nr = &k - kandidaten.data();
        if (nr == 0)
            return 0;
        const Zahlstelle& p = kandidaten[nr - 1];
        if (p.bis - p.von > 5 || !std::all_of(text.begin() + p.von, text.begin() + p.bis, [](QChar c) { return ziffer(c); }))
            return 0;
        const QStringView zwischen = QStringView(text).mid(p.bis, k.von - p.bis);
        if (zwischen.size() > 24 || !suchen(STUFE_RE(), zwischen).hasMatch())
            return 0;
        const qint64 menge = QStringView(text).mid(p.von, p.bis - p.von).toLongLong();
        qsizetype w = p.von;
        while (w > 0 && blank(text[w - 1]))
            --w;
        const QString wort = wort_vor(text, w).toString().toLower();
        const bool ab = wort == u"ab" || wort == u"from" || wort == u"von" || zwischen.startsWith(u'+');
        if (ab_davor)
            *ab_davor = ab;
        // A bare count with no unit and no "ab" is a tier only with a unit: "3 8,99 €" is none.
        if (!ab && std::none_of(zwischen.begin(), zwischen.end(), [](QChar c) { return c.isLetter(); }))
            return 0;
        return menge;
    }
    // A multi-buy's amount: "2 für 20 €", "3 Stück für 10 €".
    bool buendel(const Zahlstelle& k) const {
        const qsizetype nr = &k - kandidaten.data();
        if (nr == 0)
            return false;
        const Zahlstelle& p = kandidaten[nr - 1];
        if (!std::all_of(text.begin() + p.von, text.begin() + p.bis, [](QChar c) { return ziffer(c); }))
            return false;
        const QStringView zwischen = QStringView(text).mid(p.bis, k.von - p.bis);
        if (zwischen.size() > 30 || !(zwischen.contains(u'f', Qt::CaseInsensitive) || zwischen.contains(u'z', Qt::CaseInsensitive)))
            return false;
        return suchen(BUENDEL_RE(), zwischen).hasMatch();
    }
    // A footnote's mark glued to the currency of an amount with cents: "12,99 €1", "9,99 EUR²".
    bool fussnote(const Zahlstelle& k) const {
        if (k.bis - k.von > 2 || k.von == 0)
            return false;
        for (qsizetype i = k.von; i < k.bis; ++i)
            if (!ziffer(text[i]))
                return false;
        const auto w = std::find_if(waehrungen.begin(), waehrungen.end(),
                                    [&](const auto& x) { return x.second == k.von; });
        if (w == waehrungen.end())
            return false;
        qsizetype i = w->first;
        while (i > 0 && blank(text[i - 1]))
            --i;
        return ist_cent_ende(text, i) && kandidat_bis(i);
    }
    bool nebenrolle(const Zahlstelle& k, const QRegularExpression& muster = ROLLE_RE()) const {
        const qsizetype nr = &k - kandidaten.data();
        // The role's words may hold a code's or a count's number ("mit Code SPAR10:", "pro 1 kg:",
        // "Finanzierung 12 ×"): the amount before is the first number that is neither.
        qsizetype vorher = nr - 1;
        while (vorher >= 0 && (kennung(kandidaten[vorher]) || menge(kandidaten[vorher])))
            --vorher;
        const qsizetype anfang = std::max(vorher >= 0 ? kandidaten[vorher].bis : 0, zurueck(text, k.von, 48));
        auto rolle_ab = [&](qsizetype a) {
            const QStringView davor = QStringView(text).mid(a, k.von - a);
            // Every role has a word or "=": most gaps between numbers have neither.
            if (std::none_of(davor.begin(), davor.end(), [](QChar c) { return c.isLetter() || c == u'='; }))
                return false;
            return suchen(muster, davor).hasMatch() && !(&muster == &ROLLE_RE() && suchen(NOTIZ_RE(), davor).hasMatch());
        };
        if (!rolle_ab(anfang))
            return false;
        // A word that names the amount before it is not this one's ("10,92 € netto 12,99 €",
        // "0,25 € (Pfand) 1,49 €").
        const qsizetype nach_vorigem =
            vorher >= 0 ? std::min(k.von, std::max(nachrolle(kandidaten[vorher]), zusatz_ende(kandidaten[vorher]))) : -1;
        return nach_vorigem <= anfang || rolle_ab(nach_vorigem);
    }
    // A minus glued to the amount ("-32,85 €", "Rabatt: −3,00 €"): a deduction. Not the dash of a
    // pair or a code ("12-34", "X-200").
    bool minus(const Zahlstelle& k) const {
        // Also with a currency between the minus and the number: "−EUR 336,98", "-€5".
        const qsizetype i = vor_waehrung(k.von);
        return i > 0 && strich(text[i - 1]) && (i < 2 || !text[i - 2].isLetterOrNumber());
    }
    QStringView roh(const Zahlstelle& k) const { return QStringView(text).mid(k.von, k.bis - k.von); }
};

// A footnote's mark set high after a word ("UVP¹").
#define KV_HOCH "[\\x{00b9}\\x{00b2}\\x{00b3}\\x{2070}-\\x{2079}]"

// The words of a charge beside the price: shipping, postage, packing, deposit, assembly.
#define KV_GEBUEHR \
    "(?:speditions)?versand(?:kosten)?(?:pauschale)?(?:\\s*(?:&|und|\\+)\\s*verpackung)?|porto|(?:mehrweg|einweg|flaschen)?pfand|verpackung|" \
    "liefer(?:kosten|gebühr|gebuehr|pauschale)|fracht(?:kosten)?|montage|aufbau(?:service)?|shipping|postage|deposit"

// What stands before an amount in a side role, up to the amount: the role's word, then
// nothing but signs, blanks and currencies. Roles: an old price, a charge, a net or VAT
// amount, a saving, a threshold ("versandkostenfrei ab 29 €"), a base price ("qm = 44,95 €",
// "pro kg 8,28 €").
const QRegularExpression& ROLLE_RE() {
    static const QRegularExpression re = bauen(
        "(?:(?<!\\p{L})(?:statt|anstatt|uvp|rrp|vorher|früher|frueher|bisher|ehemals|regulär(?:er\\s+preis)?|"
        "regulaer(?:er\\s+preis)?|ursprünglich(?:er\\s+preis)?|unverbindliche\\s+preisempfehlung|originalpreis|"
        "niedrigster\\s+preis(?:\\s+der\\s+letzten\\s+\\d{1,3}\\s+tage)?|"
        "alter\\s+preis|streichpreis|stattpreis|listenpreis|normalpreis|list(?:\\s+price)?|lieferung|(?<!inkl\\.\\s|inkl\\s|incl\\.\\s)(?:" KV_GEBUEHR ")|netto|exkl|excl|zzgl|"
        "ersparnis|sparst|sparen(?:\\s+sie)?(?:\\s*:?\\s*\\d{1,3}\\s*%\\s*(?=\\())?|(?:you\\s+)?save|(?<!%\\s)(?<!%)rabatt|gespart|discount|was|"
        "(?:versand(?:kosten)?|porto|liefer(?:kosten)?)frei(?:\\s+(?:ab|über|ueber))?|"
        "(?:kostenlose[rn]?|gratis)\\s*(?:versand|lieferung)(?:\\s+(?:ab|über|ueber))?|"
        "free\\s+(?:shipping|delivery)(?:\\s+on\\s+(?:all\\s+)?orders)?(?:\\s+(?:from|over|above))?|"
        "mindestbestellwert|typical\\s+price|"
        // Financing and rates, coupon prices, member and app prices.
        "(?:0\\s*%\\s*)?finanzierung(?:\\s+ab)?(?:\\s+\\d{1,3}\\s*(?:×|x|mal))?|finanzierungsrate|"
        "ratenzahlung|(?:monats)?raten?(?:\\s+(?:zu\\s+je|à|a|zu|von|je|ab))?|payments?\\s+of|instal(?:l)?ments?\\s+of|"
        "(?:monate|monaten)\\s+(?:zu\\s+je|à|a|je|zu)|mtl|monatlich|monthly|"
        "(?:(?:mit\\s+(?:dem\\s+)?|with\\s+)(?:code|promo|gutschein(?:code)?)|gutschein(?:code)?|rabattcode|aktionscode|"
        "promocode|coupon(?:code)?|voucher)(?:\\s*:?\\s*[\\p{L}\\p{N}][\\p{L}\\p{N}-]*)?(?:\\s+(?:nur|für|fuer))?|"
        "code\\s+[\\p{L}\\p{N}][\\p{L}\\p{N}-]*\\s*:|"
        "(?:für\\s+)?(?:club)?mitglieder(?:\\s+zahlen)?|mitgliederpreis|mitgliedspreis|members?(?:\\s+price)?|"
        "club-?preis|club\\s+price|kartenpreis|payback(?:-?preis)?|mit\\s+payback|"
        "app-?preis|app\\s+price|in\\s+der\\s+app|mit\\s+(?:der\\s+)?app(?:\\s+nur)?|kundenkartenpreis|mit\\s+kundenkarte|"
        "enthaltene\\s+(?:mwst|ust)\\.?|"
        "(?:mwst|ust|vat)(?:-?(?:anteil|betrag))?\\.?(?=\\s*\\()|davon\\s+(?:mwst|ust))(?!\\p{L}))"
        "(?:[^\\p{L}\\p{N}]|" KV_HOCH ")*+(?:" KV_WAEHRUNG "[^\\p{L}\\p{N}]*+)?$", OHNE_GK);
    return re;
}

// A charge's note that ends with its phrase before an amount: "zzgl. Versand:" or "zzgl. Versand"
// at a line's end names no amount ("Preis inkl. 19 % USt. zzgl. Versand: 240,49 €").
const QRegularExpression& NOTIZ_RE() {
    static const QRegularExpression re = bauen(
        "(?<!\\p{L})(?:zzgl|zuzüglich|inkl|exkl)\\.?\\s+(?:" KV_GEBUEHR ")\\h*(?::|\\n)[^\\p{L}\\p{N}]*+(?:" KV_WAEHRUNG
        "[^\\p{L}\\p{N}]*+)?$", OHNE_GK);
    return re;
}

// The same for a base price named before its amount: "Grundpreis 6,98 €", "qm = 44,95 €",
// "pro kg 8,28 €", "Preis pro 1 kg: 40,00 €".
const QRegularExpression& GRUND_VOR_RE() {
    static const QRegularExpression re = bauen(
        "(?:(?<!\\p{L})(?:grundpreis|basispreis|"
        "(?:pro|je|per)\\s+(?:kg|g|l|ml|m|m²|m2|qm|meter|liter|lfm)|"
        "(?:pro|je|per)\\s+\\d+(?:[.,]\\d+)?\\s*(?:kg|g|l|ml|m|m²|m2|qm|meter|liter|lfm)\\s*:)(?!\\p{L})|"
        "(?:kg|g|mg|l|ml|cl|dl|liter|stk|stück|stueck|m|m²|m2|qm|meter|lfm)\\.?\\s*=)"
        "[^\\p{L}\\p{N}]*+(?:" KV_WAEHRUNG "[^\\p{L}\\p{N}]*+)?$", OHNE_GK);
    return re;
}

// What follows an extra's amount: its currency, then the word that names its role.
const QRegularExpression& ZUSATZ_RE() {
    static const QRegularExpression re = bauen(
        "^[^\\p{L}\\p{N}]*+(?:" KV_WAEHRUNG "[^\\p{L}\\p{N}]*+)?(" KV_GEBUEHR "|mwst|ust|mehrwertsteuer|vat|"
        "uvp|rrp|unverbindliche\\s+preisempfehlung|originalpreis|streichpreis|listenpreis|"
        "rabatt|gespart|ersparnis|discount|gutschein(?:code)?|coupon|"
        "mit\\s+(?:(?:dem|der)\\s+)?(?:gutschein(?:code)?|code|coupon|app|kundenkarte|karte|payback))(?!\\p{L})",
        OHNE_GK);
    return re;
}

// What follows a net amount (group 1) or a base price in the same line: "€ netto",
// "exkl. MwSt.", "€ pro 1 kg", "€/m²", "€ je 100 g".
const QRegularExpression& NACHROLLE_RE() {
    static const QRegularExpression re = bauen(
        "^[^\\p{L}\\p{N}\\n/(\\[]*+(?:" KV_WAEHRUNG "[^\\p{L}\\p{N}\\n/(\\[]*+)?(?:"
        "(netto|exkl|excl|net|(?:zzgl|ohne|o|ex|plus)\\.?\\s*(?:mwst|ust|vat)|"
        "(?:pro|per|je|im|/)\\s*(?:monat|mon|mtl|month|mo)\\.?|a\\s+month|mtl|monatl(?:ich)?|monthly)(?!\\p{L})|"
        "(?:pro|je|per|/)\\s*(?:\\d+(?:[.,]\\d+)?\\s*)?"
        "(?:kg|g|mg|l|ml|cl|dl|liter|m|m²|m2|m³|qm|meter|lfm|kilo|kilogramm|gramm)(?![\\p{L}\\p{N}]))",
        OHNE_GK);
    return re;
}

// Between a tier's quantity and its amount: "+" right after it ("3+": from three on), its unit,
// then ":", "je", "à", "nur" or a currency.
const QRegularExpression& STUFE_RE() {
    static const QRegularExpression re = bauen(
        "^\\+?\\h*(?:stk|stück|stueck|st|x|pcs|pieces|teile|packungen|pack)?\\.?\\h*[:=]?\\h*"
        "(?:(?:je|à|a|nur|zu\\s+je|für\\s+je|for)\\h*)?(?:" KV_WAEHRUNG "\\h*)?$",
        OHNE_GK);
    return re;
}

// Between a multi-buy's count and its amount: "2 für", "3 Stück für", "2 for".
const QRegularExpression& BUENDEL_RE() {
    static const QRegularExpression re = bauen(
        "^\\h*(?:stk|stück|stueck|st)?\\.?\\h*(?:für|fuer|for|zum\\s+preis\\s+von)\\h*(?:" KV_WAEHRUNG "\\h*)?$",
        OHNE_GK);
    return re;
}

Lesung lesen(QStringView eingabe) {
    Lesung l;
    if (eingabe.isEmpty())
        return l;
    if (eingabe.size() > MAX_PREISTEXT)
        eingabe = eingabe.first(ist_paar(eingabe, MAX_PREISTEXT - 1) ? MAX_PREISTEXT + 1 : MAX_PREISTEXT);

    l.text = eingabe.toString();
    l.text.replace(QChar(0x00a0), u' ').replace(QChar(0x202f), u' ');
    l.waehrungen = waehrungen(l.text);
    // "12 99 €" -> "12,99 €", then "€ 12 99" -> "€ 12,99"; both need a currency.
    if (!l.waehrungen.empty()) {
        const qsizetype laenge = l.text.size();
        // Euros that belong to what stands before them are a code's or a label's number, and
        // the two digits after them are the price ("Art.-Nr. 940619 32 €", "18V-55 18€").
        const QString& vorher = l.text;
        l.text = ersetzen(SPLIT_PRICE_AFTER_RE(), vorher, [&](const QRegularExpressionMatch& m) {
            if (!zahl_fuer_sich(vorher, m.capturedStart(1)))
                return m.captured(0);
            return m.captured(1) + u',' + m.captured(2) + m.captured(3);
        });
        const QString& zwischen = l.text;
        l.text = ersetzen(SPLIT_PRICE_BEFORE_RE(), zwischen, [](const QRegularExpressionMatch& m) {
            return m.captured(1) + m.captured(2) + u',' + m.captured(3);
        });
        if (l.text.size() != laenge)
            l.waehrungen = waehrungen(l.text);
    }

    l.kandidaten = zahlen(l.text);
    if (l.kandidaten.empty())
        return l;
    if (l.text.contains(u'/'))
        for (const auto& m : alle(GRUNDPREIS_VOLL_RE(), l.text))
            (stueckpreis(m.capturedView()) ? l.stueck : l.grund).emplace_back(m.capturedStart(), m.capturedEnd());

    auto erster = [&](auto&& bedingung) {
        if (l.gewaehlt)
            return;
        for (const auto& k : l.kandidaten)
            if (bedingung(k)) {
                l.gewaehlt = &k;
                return;
            }
    };
    // A number joined to its currency wins over a bare one beside it ("Nr. 1234 999 €").
    erster([&](const auto& k) {
        return l.waehrungsnah(k, true) && !l.zusammengesetzt(k) && !l.im_grundpreis(k) && !l.etikett(k) &&
               !l.kennung(k);
    });
    erster([&](const auto& k) { return l.waehrungsnah(k) && !l.im_grundpreis(k); });
    erster([&](const auto& k) { return l.waehrungsnah(k); });
    erster([&](const auto& k) { return !l.im_grundpreis(k); });
    erster([](const auto&) { return true; });
    return l;
}

Preisfund fund_aus(const Lesung& l, const Zahlstelle* gewaehlt) {
    if (!gewaehlt)
        return {};
    Preisfund fund;
    fund.roh = l.roh(*gewaehlt).toString();
    fund.betrag = _to_float(fund.roh);

    if (!l.waehrungen.empty()) {
        const Codepunkte cp(l.text);
        const qsizetype k_von = cp(gewaehlt->von);
        const qsizetype k_bis = cp(gewaehlt->bis);
        qsizetype bester_abstand = -1;
        for (const auto& [von, bis] : l.waehrungen) {
            const qsizetype w_von = cp(von);
            const qsizetype w_bis = cp(bis);
            qsizetype abstand = 0;
            if (w_bis <= k_von)
                abstand = k_von - w_bis;
            else if (w_von >= k_bis)
                abstand = w_von - k_bis;
            if (bester_abstand < 0 || abstand < bester_abstand) {
                bester_abstand = abstand;
                fund.waehrung = _norm_currency(QStringView(l.text).mid(von, bis - von));
            }
        }
    }
    return fund;
}

// A text that is a range of prices and nothing else, with a currency ("58,99 € – 95,58 €", "von
// 29,00 € bis 71,34 €", "313–2 413 €"): its lower end, the price from which on, as the import reads
// a range. Nullptr for any other text, and for a range whose lower end is not the smaller.
const Zahlstelle* spanne_unten(const Lesung& l) {
    if (l.kandidaten.size() != 2 || l.waehrungen.empty())
        return nullptr;
    const QStringView t = l.text;
    const Zahlstelle &a = l.kandidaten[0], &b = l.kandidaten[1];
    // Past blanks, currencies and the words `woerter` from `i` up to `bis`; whether only they stand there.
    auto nur = [&](qsizetype i, qsizetype bis, std::initializer_list<const char*> woerter, bool strich_erlaubt) {
        int worte = 0, striche = 0;
        while (i < bis) {
            if (const qsizetype w = waehrung_bei(t, i)) {
                i += w;
            } else if (blank(t[i]) || t[i] == u'*') {
                ++i;
            } else if (strich_erlaubt && strich(t[i])) {
                while (i < bis && strich(t[i]))
                    ++i;
                ++striche;
            } else if (t[i].isLetter()) {
                const qsizetype von = i;
                while (i < bis && t[i].isLetter())
                    ++i;
                const QString wort = t.mid(von, i - von).toString().toLower();
                if (std::none_of(woerter.begin(), woerter.end(), [&](const char* w) { return wort == QLatin1String(w); }))
                    return false;
                ++worte;
            } else {
                return false;
            }
        }
        return !strich_erlaubt || worte + striche == 1;
    };
    if (!nur(0, a.von, {"ab", "von", "from"}, false) || !nur(l.ohne_cent_ende(a.bis), b.von, {"bis", "to"}, true) ||
        !nur(l.ohne_cent_ende(b.bis), t.size(), {}, false))
        return nullptr;
    const std::optional<double> u = _to_float(l.roh(a)), o = _to_float(l.roh(b));
    return u && o && *u > 0 && *u < *o && *o < GROESSTER_BETRAG ? &a : nullptr;
}

Einzelpreis einzeln(const Lesung& l) {
    if (!l.gewaehlt)
        return {};
    // What each candidate is, found once: the choice below asks for it several times.
    struct Merkmal {
        bool betrag = false;   // an amount at all: no pair, count, label's or code's number, EAN
        bool grund = false;    // part of a base price
        bool rolle = false;    // in a side role
        bool verbunden = false;  // joined to a currency
        bool basis = false;    // a base price named after it ("pro 1 kg")
        bool stufe = false;    // a tier from two pieces on
        bool neben = false;    // a side amount, never the price: an old price, a charge, a rate, ...
        bool stueck = false;   // the price of one piece ("8,99 €/Stk."), which a plain price beats
        bool minus = false;    // a deduction ("-32,85 €")
        double wert = 0;
    };
    // Whether two or more amounts stand after a quantity: a tier list. Found when first asked.
    std::optional<bool> liste;
    auto stufenliste = [&] {
        if (!liste) {
            int n = 0;
            for (const auto& k : l.kandidaten)
                if (l.stufe(k) > 0 && ++n >= 2)
                    break;
            liste = n >= 2;
        }
        return *liste;
    };
    // Found when first asked: a long run of bare numbers is settled by its first two.
    std::vector<std::optional<Merkmal>> merkmale(l.kandidaten.size());
    auto merkmal = [&](std::size_t i) -> const Merkmal& {
        if (merkmale[i])
            return *merkmale[i];
        const Zahlstelle& k = l.kandidaten[i];
        Merkmal& m = merkmale[i].emplace();
        m.verbunden = l.waehrungsnah(k, true);
        // The count of a multi-buy ("2 für 20 €") is no amount either.
        if (l.zusammengesetzt(k) || l.menge(k) || l.etikett(k) || l.kennung(k) ||
            l.zusatz(k) || l.fussnote(k) || (i + 1 < l.kandidaten.size() && l.buendel(l.kandidaten[i + 1])))
            return m;
        // "3 zum Preis von 2": a bare count after a multi-buy's words names pieces, no amount.
        if (l.buendel(k) && !betragsform(l.text, k))
            return m;
        const std::optional<double> wert = _to_float(l.roh(k));
        // A run of digits that begins with a zero ("000", "065") is a group or a code, no amount.
        const QStringView r = l.roh(k);
        if (!wert || *wert >= GROESSTER_BETRAG || (r.size() >= 2 && r[0] == u'0' && std::all_of(r.begin(), r.end(), ziffer)))
            return m;
        m.betrag = true;
        m.wert = *wert;
        m.grund = l.im_grundpreis(k);
        m.stueck = Lesung::in(l.stueck, k);
        qsizetype nach = l.nachrolle(k, &m.basis);
        if (nach < 0)
            m.basis = false;
        if (!m.basis && l.nebenrolle(k, GRUND_VOR_RE())) {
            m.basis = true;
            nach = k.bis;
        }
        // Also for an amount alone: a side amount alone is no price ("UVP 129,00 €").
        m.neben = (nach >= 0 && !m.basis) || l.nebenrolle(k);
        bool ab = false;
        const qint64 stueckzahl = l.kandidaten.size() > 1 ? l.stufe(k, &ab) : 0;
        m.stufe = stueckzahl >= 2 && (ab || stufenliste());
        // "10 Stück à 25,95 €": the price of each of a pack's pieces, which the pack's price beats.
        if (stueckzahl >= 2 && !m.stufe && !ab) {
            const QStringView zwischen = QStringView(l.text).mid(l.kandidaten[i - 1].bis, k.von - l.kandidaten[i - 1].bis);
            m.stueck = m.stueck || zwischen.contains(u'à') || zwischen.contains(u"je", Qt::CaseInsensitive);
        }
        // A deduction and an amount of nothing give way to any plain amount.
        m.minus = l.minus(k);
        m.rolle = m.stufe || m.neben || nach >= 0 || l.buendel(k) || m.minus || m.wert == 0;
        return m;
    };
    const std::size_t gewaehlt_nr = std::size_t(l.gewaehlt - l.kandidaten.data());
    // The one amount, or none; `zwei` where two amounts compete. With `grundpreise` a price
    // per unit counts as an amount, with `rollen` one in a side role.
    struct Wahl {
        const Zahlstelle* gewaehlt = nullptr;
        bool zwei = false;
    };
    auto waehlen = [&](bool grundpreise, bool rollen, bool stueck_weicht = false) -> Wahl {
        auto betrag = [&](std::size_t i) {
            const Merkmal& m = merkmal(i);
            // A tier's amount caught in a base price's pattern ("3,20 € / 10 Stk.") is a tier.
            return m.betrag && !m.neben && (grundpreise || !m.grund || m.stufe) && (rollen || !m.rolle) &&
                   !(stueck_weicht && m.stueck);
        };
        // Beside an amount at its currency only another amount at a currency competes; without
        // one, every amount does. Where the reader's own choice is no amount ("ab 10 Stk.
        // 129,00"), the one amount there is stands in for it.
        bool verbunden = false;
        bool neben_verbunden = false;  // an amount at a currency in a side role
        if (!l.waehrungen.empty())
            for (std::size_t i = 0; i < merkmale.size() && !verbunden; ++i) {
                verbunden = merkmal(i).verbunden && merkmal(i).betrag && !merkmal(i).neben &&
                            (grundpreise || !merkmal(i).grund);
                neben_verbunden = neben_verbunden || (merkmal(i).verbunden && merkmal(i).betrag && merkmal(i).neben);
            }
        // Where every amount at a currency is a side amount, a bare number after a word is that
        // word's, not the price ("Leuchte 25\nstatt 1.299,00 € ausverkauft").
        auto betrag_hier = [&](std::size_t i) {
            return betrag(i) &&
                   !(neben_verbunden && !verbunden && !merkmal(i).verbunden &&
                     !betragsform(l.text, l.kandidaten[i]) && zahl_eines_worts(l.text, l.kandidaten[i]));
        };
        std::optional<std::size_t> gewaehlt;
        if (betrag_hier(gewaehlt_nr) && (!verbunden || merkmal(gewaehlt_nr).verbunden))
            gewaehlt = gewaehlt_nr;
        for (std::size_t i = 0; i < merkmale.size(); ++i) {
            if (i == gewaehlt || !betrag_hier(i) || (verbunden && !merkmal(i).verbunden))
                continue;
            if (gewaehlt && merkmal(i).wert == merkmal(*gewaehlt).wert)
                continue;
            if (gewaehlt)
                return {nullptr, true};
            gewaehlt = i;
        }
        return {gewaehlt ? &l.kandidaten[*gewaehlt] : nullptr, false};
    };
    // A price per unit is no amount beside others, but where it alone is left it is the amount
    // ("12,99 €/Stk."); where two others leave the amount open it stays open. An amount in a
    // side role (an old price, shipping, a net price) likewise gives way to a plain one
    // ("17,89 € statt 19,53 €").
    // A piece's price gives way to a plain one ("12,90 € (1,29 €/Stk.)") and beside tiers is the
    // price ("90,00 € / Stück ab 100 Stück 78,09 €").
    Wahl wahl = waehlen(false, false, true);
    if (!wahl.gewaehlt && !wahl.zwei)
        wahl = waehlen(false, false);
    // No plain amount beside tiers: a tier list's first tier is the price ("5 Stk. 3,20 € / 10
    // Stk. 2,90 €"), where no other side amount is at a currency as well.
    if (!wahl.gewaehlt && !wahl.zwei) {
        std::optional<std::size_t> erste;
        bool andere = false;
        for (std::size_t i = 0; i < merkmale.size(); ++i) {
            const Merkmal& m = merkmal(i);
            if (!m.betrag || (m.grund && !m.stufe) || !m.rolle || (!l.waehrungen.empty() && !m.verbunden))
                continue;
            if (m.stufe)
                erste = erste ? erste : i;
            else if (!m.basis)
                andere = true;
        }
        if (erste && !andere)
            wahl = {&l.kandidaten[*erste], false};
    }
    if (!wahl.gewaehlt && !wahl.zwei)
        wahl = waehlen(false, true);
    if (!wahl.gewaehlt && !wahl.zwei && !l.grund.empty())
        wahl = waehlen(true, true);
    if (!wahl.gewaehlt)
        if (const Zahlstelle* unten = spanne_unten(l))
            return {fund_aus(l, unten), true};
    if (wahl.zwei)
        return {fund_aus(l, l.gewaehlt), false};
    const Zahlstelle* z = wahl.gewaehlt ? wahl.gewaehlt : l.gewaehlt;
    Einzelpreis e{fund_aus(l, z), wahl.gewaehlt != nullptr};
    const std::size_t nr = std::size_t(z - l.kandidaten.data());
    e.grundpreis = merkmal(nr).basis;
    e.minus = merkmal(nr).minus;
    return e;
}

}  // namespace

// The amount a person reads where there is one; where two compete or none is an amount, the
// reader's first choice stands, so that both functions always agree on the amount.
Preisfund find_price(QStringView text) {
    const Lesung l = lesen(text);
    if (l.kandidaten.size() == 1)  // most price texts: nothing competes with the one number
        return fund_aus(l, l.gewaehlt);
    return einzeln(l).fund;
}

Einzelpreis einziger_preis(QStringView text) { return einzeln(lesen(text)); }

bool stueckpreis(QStringView grundpreis) {
    const qsizetype strich = grundpreis.lastIndexOf(u'/');
    if (strich < 0)
        return false;
    QStringView rest = grundpreis.mid(strich + 1).trimmed();
    qsizetype i = 0;
    while (i < rest.size() && ziffer(rest[i]))
        ++i;
    if (i > 0 && rest.first(i) != u"1")
        return false;
    const QString einheit = rest.mid(i).trimmed().toString().toLower();
    return einheit == u"stk" || einheit == u"st" || einheit == u"stück" || einheit == u"stueck";
}

// --- display ------------------------------------------------------------------------------

QString format_de(std::optional<double> betrag) {
    if (!betrag)
        return {};
    return basis::zahl_de(*betrag, 2);
}

QString betrag_anzeige(std::optional<double> betrag) {
    if (!betrag) return {};
    return basis::zahl_anzeige(*betrag, 2);
}

QString format_de_ganz(long long betrag) { return basis::ganz_de(betrag) + QStringLiteral(",00"); }

// --- structured data ----------------------------------------------------------------------

QString datenzahl_de(const QString& text, int mindest_stellen) {
    const auto ziffern = [](QStringView teil) {
        return !teil.isEmpty() && std::all_of(teil.begin(), teil.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    const bool minus = text.startsWith(u'-');
    const QStringView zahl = QStringView(text).mid(minus ? 1 : 0);
    const qsizetype punkt = zahl.indexOf(u'.');
    const QStringView ganz = punkt < 0 ? zahl : zahl.left(punkt);
    QString nachkomma = punkt < 0 ? QString() : zahl.mid(punkt + 1).toString();
    if (!ziffern(ganz) || (punkt >= 0 && !ziffern(nachkomma))) return text;
    if (punkt < 0 && mindest_stellen <= 0) return text;
    while (nachkomma.size() < mindest_stellen) nachkomma += u'0';

    QString ergebnis = minus ? QStringLiteral("-") : QString();
    for (qsizetype i = 0; i < ganz.size(); ++i) {
        if (i > 0 && (ganz.size() - i) % 3 == 0) ergebnis += u'.';
        ergebnis += ganz[i];
    }
    if (!nachkomma.isEmpty()) ergebnis += u',' + nachkomma;
    return ergebnis;
}

QString datenzahl_anzeige(const QString& text, int mindest_stellen) {
    const QString gezeigt = datenzahl_de(text, mindest_stellen);
    // Unchanged: no number of data, or a whole one left as it stands.
    if (gezeigt == text) return gezeigt;
    return basis::anzeige_trenner(gezeigt);
}

std::optional<double> zahl_aus_daten(QStringView text) {
    if (text.isNull())
        return std::nullopt;
    QString s = basis::trimmen(text);
    s.remove(u' ').remove(QChar(0x00a0));
    if (s.isEmpty())
        return std::nullopt;
    s.remove(QStringLiteral("€")).remove(QStringLiteral("EUR")).remove(QStringLiteral("eur"));
    s = basis::trimmen(s);
    if (const auto wert = basis::float_lesen(s))
        return basis::runden(*wert, 4);
    return find_price(text).betrag;
}

std::optional<double> zahl_aus_daten(double zahl) {
    // The shortest decimal text of a double reads back as the same double.
    return basis::runden(zahl, 4);
}

std::optional<double> zahl_aus_daten(const basis::Json& wert) {
    if (wert.is_string()) {
        const std::string& s = wert.get_ref<const std::string&>();
        const QString text = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
        return zahl_aus_daten(text.isNull() ? QStringView(u"") : QStringView(text));
    }
    if (wert.is_number_float())
        return zahl_aus_daten(wert.get<double>());
    if (wert.is_number_unsigned())
        return zahl_aus_daten(static_cast<double>(wert.get<unsigned long long>()));
    if (wert.is_number_integer())
        return zahl_aus_daten(static_cast<double>(wert.get<long long>()));
    // null; a truth value has no digits in its text form; lists and objects hold no amount.
    return std::nullopt;
}

}  // namespace preise
