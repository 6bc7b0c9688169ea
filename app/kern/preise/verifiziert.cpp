#include "preise/verifiziert.h"

#include "basis/text.h"
#include "basis/zahlen.h"

#include <cmath>

namespace preise {

namespace {

// The longest text the tests on base prices and quantities look at. Their patterns start
// a run over digits and blanks at every digit, so a long run costs quadratic time; a price
// field's text is far shorter, and find_price reads no further either.
qsizetype lesbar(QStringView t) {
    if (t.size() <= MAX_PREISTEXT)
        return t.size();
    const bool paar = t[MAX_PREISTEXT - 1].isHighSurrogate() && t[MAX_PREISTEXT].isLowSurrogate();
    return paar ? MAX_PREISTEXT + 1 : MAX_PREISTEXT;
}

bool findet(const QRegularExpression& muster, QStringView text) {
    return suchen(muster, text).hasMatch();
}

// A price is a finite amount above 0: "inf" in page data or a run of hundreds of digits
// reads as infinity, which no page means as a price and no store or report can take.
bool preisbetrag(const std::optional<double>& betrag) {
    return betrag && *betrag > 0 && std::isfinite(*betrag);
}

Preisfund abgelehnt(const QString& roh) { return {std::nullopt, QString(), roh}; }

}  // namespace

std::optional<QString> textform(const basis::Json& wert) {
    if (wert.is_null())
        return std::nullopt;
    return basis::json_wert_text(wert, basis::JsonStil::python_roh);
}

Preisfund find_verified_price(QStringView text, QStringView selector, bool structured) {
    if (text.isNull())
        return {};

    QString rohtext = text.toString();
    rohtext.replace(QChar(0x00a0), u' ').replace(QChar(0x202f), u' ');
    rohtext = basis::trimmen(rohtext);
    if (rohtext.isEmpty())
        return {};

    // Structured data: the value is the price or nothing; the page's wording plays no part.
    const bool daten_schluessel = selector.startsWith(u'@');
    if (structured || daten_schluessel) {
        const std::optional<double> betrag = zahl_aus_daten(QStringView(rohtext));
        if (preisbetrag(betrag))
            return {betrag, daten_schluessel ? QStringLiteral("EUR") : QString(), rohtext};
        return abgelehnt(rohtext);
    }

    const QStringView vorn = QStringView(rohtext).first(lesbar(rohtext));

    // A base price ("2,99 € / 1 kg") with no other amount in a currency is not the price.
    auto grundpreise = alle(GRUNDPREIS_VOLL_RE(), vorn);
    std::erase_if(grundpreise, [](const QRegularExpressionMatch& m) { return stueckpreis(m.capturedView()); });
    if (!grundpreise.empty()) {
        QString ohne_grundpreis;
        qsizetype bis = 0;
        for (const auto& m : grundpreise) {
            ohne_grundpreis += QStringView(rohtext).mid(bis, m.capturedStart() - bis);
            bis = m.capturedEnd();
        }
        ohne_grundpreis += QStringView(rohtext).mid(bis);
        if (!findet(CURRENCY_RE(), ohne_grundpreis))
            return abgelehnt(rohtext);
    }

    // After "jetzt", "Unser Preis" and the like comes the current price; what stands
    // before it is the old one.
    // Where two amounts compete, a person cannot tell the price either: no price rather than
    // another number.
    const QRegularExpressionMatch aktuell = suchen(CURRENT_PRICE_WORD_RE(), rohtext);
    const Einzelpreis lesung = aktuell.hasMatch()
                                   ? einziger_preis(QStringView(rohtext).mid(aktuell.capturedStart()))
                                   : einziger_preis(rohtext);
    const Preisfund& fund = lesung.fund;
    const Preisfund ablehnung = abgelehnt(fund.roh.isEmpty() ? rohtext : fund.roh);
    // A base price alone ("2,85 €/m²", "25,16 € je 1 kg") is no field's price either.
    // A deduction alone ("Rabatt: −3,00 €") is no price either.
    if (!preisbetrag(fund.betrag) || !lesung.eindeutig || lesung.grundpreis || lesung.minus)
        return ablehnung;

    const bool hat_waehrung = findet(CURRENCY_RE(), rohtext);
    if (!hat_waehrung) {
        if (rohtext.contains(u'%'))
            return ablehnung;
        if (findet(NON_PRICE_NUMBER_RE(), vorn))
            return ablehnung;
    }

    const bool preis_selektor = findet(PRICE_SELECTOR_RE(), selector);
    if (findet(TITLE_SELECTOR_RE(), selector) && !preis_selektor)
        return ablehnung;

    if (hat_waehrung || preis_selektor)
        return fund;
    if (basis::laenge_codepunkte(rohtext) <= 40) {
        const QRegularExpressionMatch nur = suchen(ONLY_PRICE_RE(), rohtext);
        if (nur.hasMatch() && nur.capturedStart() == 0 && nur.capturedEnd() == rohtext.size())
            return fund;
    }
    return ablehnung;
}

Preisfund find_verified_price(double zahl, QStringView selector, bool structured) {
    const QString text = basis::float_text(zahl);
    return find_verified_price(QStringView(text), selector, structured);
}

Preisfund find_verified_price(const basis::Json& wert, QStringView selector, bool structured) {
    const std::optional<QString> text = textform(wert);
    if (!text)
        return {};
    return find_verified_price(text->isNull() ? QStringView(u"") : QStringView(*text), selector,
                               structured);
}

}  // namespace preise
