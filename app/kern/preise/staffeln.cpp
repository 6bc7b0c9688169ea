#include "preise/staffeln.h"

#include "basis/muster.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "preise/preistext.h"

#include <QChar>
#include <QRegularExpression>

#include <set>
#include <utility>

namespace preise {

namespace {

// Tier tables longer than this are no tier tables; the cap bounds the scan of way 3.
constexpr qsizetype MAX_STAFFELTEXT = 20000;

QRegularExpression bauen(const QString& muster,
                         basis::Schreibung schreibung = basis::Schreibung::genau) {
    return basis::suchmuster(muster, u"Staffelerkennung", schreibung);
}

const QRegularExpression& trenner_re() {
    static const QRegularExpression re = bauen(QStringLiteral("\\s*(?:\\||;|\\r?\\n)\\s*"));
    return re;
}

const QRegularExpression& menge_re() {
    static const QRegularExpression re =
        bauen(QStringLiteral("(?<!\\d)(\\d+)\\s*(?:[-–]\\s*(\\d+)|(\\+))?"));
    return re;
}

// Quantity, optional range end or "+", up to 45 other characters of the same row, a price
// with decimals and "€", the code EUR or the word "Euro" as a word of its own.
const QRegularExpression& scan_re() {
    static const QRegularExpression re =
        bauen(QStringLiteral("(?<!\\d)(\\d+)\\s*(?:[-–]\\s*(\\d+)|(\\+))?[^\\r\\n|;]{0,45}?"
                             "(\\d{1,6}(?:[.,]\\d{1,2}))\\s*(?:€|(?<!\\p{L})EURO?(?!\\p{L}))"),
              basis::Schreibung::ohne_gross_klein);
    return re;
}

const QRegularExpression& ab_am_ende_re() {
    static const QRegularExpression re =
        bauen(QStringLiteral("\\bab\\s*$"), basis::Schreibung::ohne_gross_klein);
    return re;
}

// A digit run as its number: leading zeros dropped, digits of any script as ASCII.
QString zahl_norm(QStringView ziffern) {
    QString aus;
    for (qsizetype i = 0; i < ziffern.size(); ++i) {
        char32_t c = ziffern[i].unicode();
        if (ziffern[i].isHighSurrogate() && i + 1 < ziffern.size() && ziffern[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(ziffern[i], ziffern[i + 1]);
            ++i;
        }
        const int wert = QChar::digitValue(c);
        if (wert < 0)
            continue;  // the pattern only hands over decimal digits
        if (aus.isEmpty() && wert == 0)
            continue;
        aus += QChar(u'0' + wert);
    }
    return aus.isEmpty() ? QStringLiteral("0") : aus;
}

QString bereich(QStringView a, QStringView b) {
    return zahl_norm(a) + u'–' + zahl_norm(b);
}

// The six characters (code points) before position `pos`.
QStringView davor(QStringView text, qsizetype pos) {
    qsizetype von = pos;
    for (int n = 0; n < 6 && von > 0; ++n) {
        --von;
        if (von > 0 && text[von].isLowSurrogate() && text[von - 1].isHighSurrogate())
            --von;
    }
    return text.mid(von, pos - von);
}

// Whether `text` holds the word start "ab" (any case), optional white space and then
// `ziffern` literally (a longer number may follow). Checked by hand: the digits change
// from row to row, and a pattern built per call would be compiled per call.
bool ab_vor(QStringView text, QStringView ziffern) {
    auto wortzeichen = [](char32_t c) { return c == U'_' || QChar::isLetterOrNumber(c); };
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if ((text[i] != u'a' && text[i] != u'A') || (text[i + 1] != u'b' && text[i + 1] != u'B'))
            continue;
        if (i > 0) {
            char32_t davor = text[i - 1].unicode();
            if (text[i - 1].isLowSurrogate() && i > 1 && text[i - 2].isHighSurrogate())
                davor = QChar::surrogateToUcs4(text[i - 2], text[i - 1]);
            if (wortzeichen(davor))
                continue;
        }
        qsizetype j = i + 2;
        while (j < text.size() && basis::ist_leerraum(text[j].unicode()))
            ++j;
        if (text.mid(j).startsWith(ziffern))
            return true;
    }
    return false;
}

void anhaengen(std::vector<Staffel>& raus, const QString& menge, std::optional<double> betrag) {
    if (!menge.isEmpty() && betrag && *betrag > 0)
        raus.push_back({menge, *betrag});
}

}  // namespace

QStringList teile(QStringView text) {
    QStringList aus;
    qsizetype bis = 0;
    auto nehmen = [&](QStringView teil) {
        QString t = basis::trimmen(teil);
        if (!t.isEmpty())
            aus.push_back(std::move(t));
    };
    for (const auto& m : alle(trenner_re(), text)) {
        nehmen(text.mid(bis, m.capturedStart() - bis));
        bis = m.capturedEnd();
    }
    nehmen(text.mid(bis));
    return aus;
}

QString menge_norm(QStringView text) {
    const QString t = basis::trimmen(text);
    const QRegularExpressionMatch m = suchen(menge_re(), t);
    if (!m.hasMatch())
        return {};
    if (m.hasCaptured(2))
        return bereich(m.capturedView(1), m.capturedView(2));
    if (m.hasCaptured(3) || ab_vor(t, m.capturedView(1)))
        return zahl_norm(m.capturedView(1)) + u'+';
    return zahl_norm(m.capturedView(1));
}

std::vector<Staffel> staffeln_aus_text(QStringView preise_text, QStringView mengen_text) {
    QString preise = basis::trimmen(preise_text);
    const QString mengen = basis::trimmen(mengen_text);
    if (preise.isEmpty())
        return {};
    if (preise.size() > MAX_STAFFELTEXT)
        preise.truncate(MAX_STAFFELTEXT);

    const QStringList preis_teile = teile(preise);
    const QStringList mengen_teile = teile(mengen);
    std::vector<Staffel> raus;

    // Way 1: the i-th quantity row belongs to the i-th price row.
    if (!mengen_teile.isEmpty() && preis_teile.size() == mengen_teile.size())
        for (qsizetype i = 0; i < preis_teile.size(); ++i)
            anhaengen(raus, menge_norm(mengen_teile[i]), find_price(preis_teile[i]).betrag);

    // Way 2: "quantity: price" rows inside the price text.
    if (raus.empty())
        for (const QString& teil : preis_teile) {
            const qsizetype doppelpunkt = teil.indexOf(u':');
            if (doppelpunkt < 0)
                continue;
            anhaengen(raus, menge_norm(QStringView(teil).left(doppelpunkt)),
                      find_price(QStringView(teil).mid(doppelpunkt + 1)).betrag);
        }

    // Way 3: quantity ... price € anywhere in the price text.
    if (raus.empty())
        for (const auto& m : alle(scan_re(), preise)) {
            const bool ist_ab = suchen(ab_am_ende_re(), davor(preise, m.capturedStart())).hasMatch();
            QString menge;
            if (m.hasCaptured(2))
                menge = bereich(m.capturedView(1), m.capturedView(2));
            else if (m.hasCaptured(3) || ist_ab)
                menge = zahl_norm(m.capturedView(1)) + u'+';
            else
                menge = zahl_norm(m.capturedView(1));
            anhaengen(raus, menge, _to_float(m.capturedView(4)));
        }

    // The same label with the same price (at 4 decimals) counts once, at its first place.
    std::set<std::pair<QString, double>> gesehen;
    std::vector<Staffel> eindeutig;
    for (Staffel& s : raus)
        if (gesehen.emplace(s.menge, basis::runden(s.preis, 4)).second)
            eindeutig.push_back(std::move(s));
    return eindeutig;
}

}  // namespace preise
