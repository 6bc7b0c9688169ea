#include "einheiten/einheiten.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/muster.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "sprache/sprache.h"

#include <QChar>

#include <algorithm>
#include <charconv>
#include <limits>

namespace einheiten {

namespace {

QRegularExpression bauen(const char* muster) {
    return basis::suchmuster(QString::fromUtf8(muster), u"Inhaltserkennung",
                             basis::Schreibung::ohne_gross_klein);
}

// A lone surrogate can be neither part of a match nor a word character, digit, comma or point
// in front of one; as U+FFFD (one code unit as well) it matches the same and lets the text
// pass as valid UTF-16.
QString reinigen(QStringView text) {
    QString aus = text.toString();
    const qsizetype n = aus.size();
    QChar* z = aus.data();
    for (qsizetype i = 0; i < n; ++i) {
        if (z[i].isHighSurrogate() && i + 1 < n && z[i + 1].isLowSurrogate())
            ++i;
        else if (z[i].isSurrogate())
            z[i] = QChar(QChar::ReplacementCharacter);
    }
    return aus;
}

// One search on a text from reinigen(). The engine would otherwise check the rest of the
// text for valid UTF-16 on every call, which makes a text with many skipped matches cost
// quadratic time. An engine fault is an error, never "no match".
QRegularExpressionMatch suche(const QRegularExpression& muster, QStringView text, qsizetype ab) {
    QRegularExpressionMatch m = muster.match(text, ab, QRegularExpression::NormalMatch,
                                             QRegularExpression::DontCheckSubjectStringMatchOption);
    if (!m.isValid())
        throw basis::Laufzeitfehler(
            sprache::t("Interner Fehler der Inhaltserkennung: Suche mit dem Muster „{muster}“ abgebrochen.",
                       {{u"muster", muster.pattern().left(60)}}));
    return m;
}

#define EH_ZAHL "\\d+(?:[.,]\\d+)?"

// A run of Unicode decimal digits as a whole number; nullopt when it does not fit, so that the
// caller skips that match instead of reading a wrapped count.
std::optional<long long> ganz_lesen(QStringView ziffern) {
    long long wert = 0;
    for (char32_t c : basis::codepunkte(ziffern)) {
        const int d = QChar::digitValue(c);
        if (d < 0)
            return std::nullopt;
        if (wert > (std::numeric_limits<long long>::max() - d) / 10)
            return std::nullopt;
        wert = wert * 10 + d;
    }
    return wert;
}

Inhaltsangabe bilden(double menge, const QString& wort, const Einheit& e, long long packs,
                     QString text) {
    Inhaltsangabe i;
    i.menge = menge;
    i.einheit = wort;
    i.basis = e.art;
    i.gebinde = packs;
    // Same order as written: amount times factor, then times the packs.
    i.gesamt = menge * e.faktor * static_cast<double>(packs);
    i.text = std::move(text);
    return i;
}

// The first piece count ("10er") in `text` whose count fits.
std::optional<std::pair<long long, QRegularExpressionMatch>> erste_stueckzahl(QStringView text) {
    qsizetype pos = 0;
    while (pos <= text.size()) {
        QRegularExpressionMatch m = suche(STUECKZAHL(), text, pos);
        if (!m.hasMatch())
            return std::nullopt;
        if (auto n = ganz_lesen(m.capturedView(1)))
            return std::make_pair(*n, std::move(m));
        pos = m.capturedEnd();
    }
    return std::nullopt;
}

}  // namespace

const std::vector<std::pair<QString, Einheit>>& EINHEITEN() {
    static const std::vector<std::pair<QString, Einheit>> tabelle = [] {
        std::vector<std::pair<QString, Einheit>> t;
        const auto dazu = [&t](std::initializer_list<const char*> woerter, QLatin1StringView art,
                               double faktor) {
            for (const char* w : woerter)
                t.emplace_back(QString::fromUtf8(w), Einheit{QString(art), faktor});
        };
        dazu({"mg"}, GEWICHT, 0.001);
        dazu({"g", "gr", "gramm"}, GEWICHT, 1);
        dazu({"kg", "kilo", "kilogramm"}, GEWICHT, 1000);
        dazu({"t"}, GEWICHT, 1000000);
        dazu({"ml"}, VOLUMEN, 1);
        dazu({"cl"}, VOLUMEN, 10);
        dazu({"dl"}, VOLUMEN, 100);
        dazu({"l", "ltr", "liter"}, VOLUMEN, 1000);
        dazu({"stk", "st", "stück", "stueck", "pkg", "packung", "paket", "beutel", "dose",
              "flasche", "glas", "sack", "karton", "kt", "tray", "palette", "blatt", "rolle"},
             STUECK, 1);
        dazu({"m", "meter"}, LAENGE, 1);
        dazu({"cm"}, LAENGE, 0.01);
        dazu({"lfm"}, LAENGE, 1);
        dazu({"m2", "m²", "qm"}, FLAECHE, 1);
        return t;
    }();
    return tabelle;
}

std::optional<Einheit> einheit_zu(QStringView wort) {
    static const QHash<QString, Einheit> nach_wort = [] {
        QHash<QString, Einheit> h;
        for (const auto& [w, e] : EINHEITEN())
            h.insert(w, e);
        return h;
    }();
    const auto it = nach_wort.constFind(wort.toString());
    if (it == nach_wort.constEnd())
        return std::nullopt;
    return *it;
}

const QHash<QString, QString>& BASIS_NAME() {
    static const QHash<QString, QString> h{
        {QString(GEWICHT), QStringLiteral("kg")},    {QString(VOLUMEN), QStringLiteral("l")},
        {QString(STUECK), QStringLiteral("Stück")}, {QString(LAENGE), QStringLiteral("m")},
        {QString(FLAECHE), QStringLiteral("m²")},
    };
    return h;
}

const QHash<QString, double>& BASIS_FAKTOR() {
    static const QHash<QString, double> h{
        {QString(GEWICHT), 1000.0}, {QString(VOLUMEN), 1000.0}, {QString(STUECK), 1.0},
        {QString(LAENGE), 1.0},     {QString(FLAECHE), 1.0},
    };
    return h;
}

// The look-behinds keep every match from starting inside a digit run, so no pattern tries a
// long run of digits once per digit: the search stays linear on any input length.
const QRegularExpression& GEBINDE() {
    static const QRegularExpression re =
        bauen("(?<![\\w,.])(\\d+)\\s*[x×*]\\s*(" EH_ZAHL ")\\s*([a-zA-Zµ²]+)");
    return re;
}

const QRegularExpression& EINZEL() {
    static const QRegularExpression re = bauen("(?<![\\w,.])(" EH_ZAHL ")\\s*([a-zA-Zµ²]+)");
    return re;
}

const QRegularExpression& STUECKZAHL() {
    // "\s*-?\s*" written so that a long blank run is not split in every possible way; "er"
    // starts with neither a blank nor "-", so the matches are the same.
    static const QRegularExpression re = bauen("(?<![\\w])(\\d++)\\s*+(?:-\\s*+)?er(?![\\w])");
    return re;
}

std::optional<double> _zahl(QStringView text) {
    QString t = text.toString();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return basis::float_lesen(t);
}

std::optional<Inhaltsangabe> inhalt_lesen(QStringView eingabe) {
    if (eingabe.isEmpty())
        return std::nullopt;
    QString text = reinigen(eingabe);
    text.replace(QChar(0x00A0), QLatin1Char(' '));

    // Multi-packs: the first usable one anywhere in the text wins.
    for (qsizetype pos = 0; pos <= text.size();) {
        const QRegularExpressionMatch m = suche(GEBINDE(), text, pos);
        if (!m.hasMatch())
            break;
        pos = m.capturedEnd();
        const auto packs = ganz_lesen(m.capturedView(1));
        const auto menge = _zahl(m.capturedView(2));
        const QString wort = basis::klein(m.capturedView(3));
        const auto e = einheit_zu(wort);
        if (packs && menge && e)
            return bilden(*menge, wort, *e, *packs, m.captured(0));
    }

    // Single amounts: the first usable one, times a piece count in front of it.
    for (qsizetype pos = 0; pos <= text.size();) {
        const QRegularExpressionMatch m = suche(EINZEL(), text, pos);
        if (!m.hasMatch())
            break;
        pos = m.capturedEnd();
        const auto menge = _zahl(m.capturedView(1));
        const QString wort = basis::klein(m.capturedView(2));
        const auto e = einheit_zu(wort);
        if (!menge || !e)
            continue;
        long long packs = 1;
        if (e->art != STUECK) {
            if (auto zahl = erste_stueckzahl(QStringView(text).left(m.capturedStart())))
                packs = zahl->first;
        }
        return bilden(*menge, wort, *e, packs, m.captured(0));
    }

    // A bare piece count.
    if (auto zahl = erste_stueckzahl(text)) {
        Inhaltsangabe i;
        i.menge = static_cast<double>(zahl->first);
        i.menge_ganz = true;
        i.einheit = QString(STUECK);
        i.basis = QString(STUECK);
        i.gebinde = 1;
        i.gesamt = static_cast<double>(zahl->first);
        i.text = zahl->second.captured(0);
        return i;
    }
    return std::nullopt;
}

bool vergleichbar(const std::optional<Inhaltsangabe>& a, const std::optional<Inhaltsangabe>& b) {
    return a && b && a->basis == b->basis;
}

double mengen_aehnlichkeit(const std::optional<Inhaltsangabe>& a,
                           const std::optional<Inhaltsangabe>& b) {
    if (!vergleichbar(a, b))
        return 0.0;
    const double x = a->gesamt;
    const double y = b->gesamt;
    if (!(x > 0) || !(y > 0))
        return 0.0;
    return basis::runden(std::min(x, y) / std::max(x, y), 4);
}

QString als_text(const std::optional<Inhaltsangabe>& inhalt) {
    if (!inhalt)
        return {};
    // %g of the C locale, whatever locale the process runs in.
    char puffer[64];
    const auto r = std::to_chars(puffer, puffer + sizeof puffer, inhalt->menge,
                                 std::chars_format::general, 6);
    QString zahl = QString::fromLatin1(puffer, r.ptr - puffer);
    // The decimal sign of the interface language; no grouping, so "1500 g" stays one word. The
    // C text holds no ',': with its point made a comma it is the German form.
    zahl = basis::anzeige_trenner(zahl.replace(QLatin1Char('.'), QLatin1Char(',')));
    if (inhalt->gebinde > 1)
        return QStringLiteral("%1 × %2 %3").arg(basis::ganz_anzeige(inhalt->gebinde), zahl, inhalt->einheit);
    return QStringLiteral("%1 %2").arg(zahl, inhalt->einheit);
}

QString zusammenhalten(const QString& text) {
    static const QRegularExpression muster = [] {
        QStringList woerter;
        for (const auto& [wort, einheit] : EINHEITEN()) woerter << QRegularExpression::escape(wort);
        // The longest first, so "ml" is taken before "m".
        std::sort(woerter.begin(), woerter.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
        woerter << QStringLiteral("x") << QStringLiteral("×") << QStringLiteral("%");
        QRegularExpression r(QStringLiteral("(?<=\\d)[ \\t]+(?=(?:") + woerter.join(u'|') + QStringLiteral(")(?!\\w))"),
                             QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
        r.optimize();
        return r;
    }();
    QString aus = text;
    // Also the blank after the "x" of "6 x 0,33 l".
    static const QRegularExpression mal(QStringLiteral("(?<=\\d\u00a0[x×])[ \\t]+(?=\\d)"),
                                        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    aus.replace(muster, QStringLiteral("\u00a0"));
    aus.replace(mal, QStringLiteral("\u00a0"));
    return aus;
}

Grundpreis grundpreis(double preis, const std::optional<Inhaltsangabe>& inhalt) {
    if (!inhalt || inhalt->gesamt == 0.0)
        return {};
    const auto faktor = BASIS_FAKTOR().constFind(inhalt->basis);
    if (faktor == BASIS_FAKTOR().constEnd())
        return {};  // a kind this unit does not know has no unit price
    const double menge = inhalt->gesamt / *faktor;
    if (!(menge > 0))
        return {};
    return {preis / menge, QStringLiteral("€/") + BASIS_NAME().value(inhalt->basis)};
}

}  // namespace einheiten
