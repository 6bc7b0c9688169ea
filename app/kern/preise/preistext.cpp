#include "preise/preistext.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/muster.h"
#include "basis/text.h"
#include "basis/zahlen.h"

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
        QStringLiteral("Interner Fehler der Preiserkennung: Suche mit dem Muster „%1“ abgebrochen.")
            .arg(muster.pattern().left(60)));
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

// --- patterns -----------------------------------------------------------------------------

// The decimal part of a candidate: 1 or 2 digits, or 4 and more (those can be no
// thousands group, and no digit of them is left behind: "29.1583"); or, printed with one
// blank after the separator, exactly two digits that end the amount: nothing but blanks
// and then a currency or the end of the text may follow ("1.837, 32 €", "559. 99"). Lists
// such as "2, 3 Stück" and "Größe 5. 10 Stück" stay apart.
#define KV_NACHKOMMA \
    "(?:[.,](?:\\d{4,}|\\d{1,2})|[.,] \\d{2}(?=\\s*+(?i:" KV_WAEHRUNG "|$)))"

// A grouped number (groups of exactly three digits: a fourth digit ends the grouping), a
// plain run of digits, or a decimal part with no digit before it (".75 €"), each with its
// decimal part as above. A number that ends a pair of whole numbers joined by a dash with no
// blank ("12-34", "38-40") starts no group after a blank: in "Art. 12-34 129,00 €" the price
// stands apart. After an amount that is grouped or has cents ("1 299-1 499", "9,99-1 299,00")
// the pair is a range of prices, whose upper end may be grouped as well.
#define KV_STRICH "[-\\x{2010}-\\x{2015}\\x{2212}\\x{fe58}\\x{fe63}\\x{ff0d}]"
const QRegularExpression& NUM_RE() {
    static const QRegularExpression re = bauen(
        "(?:(?<!\\d" KV_STRICH ")|(?<=\\d[.,\\x{00a0}\\s'’]\\d{3}" KV_STRICH ")|(?<=[.,]\\d{2}" KV_STRICH ")|"
        "(?!\\d{1,3}[\\x{00a0}\\s]))"
        "\\d{1,3}(?:[.,\\x{00a0}\\s'’]\\d{3}(?!\\d))+" KV_NACHKOMMA "?|\\d+" KV_NACHKOMMA
        "?|(?<![\\w.,])[.,]\\d{1,2}(?!\\d)",
        GENAU);
    return re;
}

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
        "blatt|rolle|m|qm|lfm)\\b", OHNE_GK);
    return re;
}

const QRegularExpression& SPLIT_PRICE_AFTER_RE() {
    static const QRegularExpression re = bauen(
        "(?<!\\d)(\\d{1,6})\\s+(\\d{2})(\\s*" KV_WAEHRUNG ")(?![A-Za-z])", OHNE_GK);
    return re;
}

const QRegularExpression& SPLIT_PRICE_BEFORE_RE() {
    static const QRegularExpression re =
        bauen("(" KV_WAEHRUNG "\\s*)(\\d{1,6})\\s+(\\d{2})(?!\\d)", OHNE_GK);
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
        // are a thousands group ("12,500"), four and more are decimals ("0,1583").
        const QStringView nachkomma = QStringView(s).mid(s.lastIndexOf(u',') + 1);
        if (basis::laenge_codepunkte(nachkomma) != 3 && s.count(u',') == 1)
            s.replace(u',', u'.');
        else
            s.remove(u',');
    } else if (punkt) {
        const QStringView nachkomma = QStringView(s).mid(s.lastIndexOf(u'.') + 1);
        if (basis::laenge_codepunkte(nachkomma) == 3 || s.count(u'.') > 1)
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

Preisfund find_price(QStringView text) {
    if (text.isEmpty())
        return {};
    if (text.size() > MAX_PREISTEXT)
        text = text.first(ist_paar(text, MAX_PREISTEXT - 1) ? MAX_PREISTEXT + 1 : MAX_PREISTEXT);

    QString clean = text.toString();
    clean.replace(QChar(0x00a0), u' ').replace(QChar(0x202f), u' ');
    // "12 99 €" -> "12,99 €", then "€ 12 99" -> "€ 12,99".
    clean = ersetzen(SPLIT_PRICE_AFTER_RE(), clean, [](const QRegularExpressionMatch& m) {
        return m.captured(1) + u',' + m.captured(2) + m.captured(3);
    });
    clean = ersetzen(SPLIT_PRICE_BEFORE_RE(), clean, [](const QRegularExpressionMatch& m) {
        return m.captured(1) + m.captured(2) + u',' + m.captured(3);
    });

    const auto kandidaten = alle(NUM_RE(), clean);
    if (kandidaten.empty())
        return {};

    std::vector<std::pair<qsizetype, qsizetype>> grund;
    for (const auto& m : alle(GRUNDPREIS_VOLL_RE(), clean))
        grund.emplace_back(m.capturedStart(), m.capturedEnd());
    const auto waehrungen = alle(CURRENCY_RE(), clean);

    auto im_grundpreis = [&](const QRegularExpressionMatch& k) {
        const qsizetype a = k.capturedStart();
        for (const auto& [von, bis] : grund)
            if (von <= a && a < bis)
                return true;
        return false;
    };
    // A currency lying wholly within 6 characters either side of the number. The letter
    // rule of the currency pattern looks at the whole text, not at the window alone.
    auto waehrungsnah = [&](const QRegularExpressionMatch& k) {
        const qsizetype von = zurueck(clean, k.capturedStart(), 6);
        const qsizetype bis = vor(clean, k.capturedEnd(), 6);
        for (const auto& w : waehrungen)
            if (w.capturedStart() >= von && w.capturedEnd() <= bis)
                return true;
        return false;
    };

    const QRegularExpressionMatch* gewaehlt = nullptr;
    auto erster = [&](auto&& bedingung) {
        if (gewaehlt)
            return;
        for (const auto& k : kandidaten)
            if (bedingung(k)) {
                gewaehlt = &k;
                return;
            }
    };
    erster([&](const auto& k) { return waehrungsnah(k) && !im_grundpreis(k); });
    erster([&](const auto& k) { return waehrungsnah(k); });
    erster([&](const auto& k) { return !im_grundpreis(k); });
    erster([](const auto&) { return true; });

    Preisfund fund;
    fund.roh = gewaehlt->captured(0);
    fund.betrag = _to_float(fund.roh);

    if (!waehrungen.empty()) {
        const Codepunkte cp(clean);
        const qsizetype k_von = cp(gewaehlt->capturedStart());
        const qsizetype k_bis = cp(gewaehlt->capturedEnd());
        qsizetype bester_abstand = -1;
        for (const auto& w : waehrungen) {
            const qsizetype w_von = cp(w.capturedStart());
            const qsizetype w_bis = cp(w.capturedEnd());
            qsizetype abstand = 0;
            if (w_bis <= k_von)
                abstand = k_von - w_bis;
            else if (w_von >= k_bis)
                abstand = w_von - k_bis;
            if (bester_abstand < 0 || abstand < bester_abstand) {
                bester_abstand = abstand;
                fund.waehrung = _norm_currency(w.capturedView(1));
            }
        }
    }
    return fund;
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
