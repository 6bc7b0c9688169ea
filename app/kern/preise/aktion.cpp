/*
 * Rates a price against a crossed-out price and a note. The three aktion_erkennen overloads differ
 * only in how they turn the crossed-out price into an optional number; bewerten then applies the
 * same rules to all of them. A promotion follows from a non-empty note or a large enough discount,
 * and a tier offer rules out both.
 */
#include "preise/aktion.h"

#include "basis/text.h"
#include "basis/zahlen.h"
#include "preise/preistext.h"
#include "preise/verifiziert.h"

namespace preise {

namespace {

// The first `n` code points.
QString anfang(const QString& text, qsizetype n) {
    if (basis::laenge_codepunkte(text) <= n)
        return text;
    // Cut by code points, so a surrogate pair is never split.
    std::u32string punkte = basis::codepunkte(text);
    punkte.resize(static_cast<size_t>(n));
    return basis::aus_codepunkten(punkte);
}

Aktion bewerten(std::optional<double> preis, std::optional<double> streich,
                QStringView aktion_text, const AktionOptionen& optionen) {
    const QString hinweis = basis::trimmen(aktion_text);
    const bool ist_staffel = optionen.staffel || suchen(STAFFEL_WORT_RE(), hinweis).hasMatch();
    const bool verkaufshinweis = !hinweis.isEmpty() && !ist_staffel;

    // The order matters: both values must exist before they are read, and 0 < preis < streich
    // keeps the divisor positive.
    const bool gueltig = !ist_staffel && preis && streich && *streich > *preis && *preis > 0 &&
                         (*streich - *preis) / *streich >= optionen.mindest_rabatt;

    Aktion a;
    // A note alone is enough: 9.80 against 10.00 is only 2 %, yet with a note it is a promotion,
    // without streichpreis and rabatt.
    a.aktion = verkaufshinweis || gueltig;
    a.staffel = ist_staffel && !a.aktion;
    if (gueltig) {
        a.streichpreis = streich;
        // 9.99 against 12.99 gives 23.09, so 23.
        a.rabatt = basis::runden_ganz((1.0 - *preis / *streich) * 100.0);
    }
    // Shortened only for the result: a tier word beyond the 40th code point was still found above.
    a.hinweis = anfang(hinweis, 40);
    return a;
}

// The crossed-out price from the text a page gives for it. Where the text names the current
// price as well ("Statt 12,99 € jetzt 9,99 €"), the old one stands before the current-price word.
std::optional<double> streich_aus_text(QStringView text) {
    const QRegularExpressionMatch jetzt = suchen(CURRENT_PRICE_WORD_RE(), text);
    // With no amount before the word the whole text is read: "Nur jetzt 9,99 €" gives 9.99, which
    // is no discount on a price of 9.99.
    if (jetzt.hasMatch() && jetzt.capturedStart() > 0) {
        const QStringView davor = text.first(jetzt.capturedStart());
        if (const std::optional<double> alt = find_price(davor).betrag)
            return alt;
    }
    if (const std::optional<double> zahl = zahl_aus_daten(text))
        return zahl;
    return std::nullopt;
}

}  // namespace

Aktion aktion_erkennen(std::optional<double> preis, const basis::Json& streichpreis,
                       QStringView aktion_text, AktionOptionen optionen) {
    std::optional<double> streich;
    const bool leer = streichpreis.is_null() ||
                      (streichpreis.is_string() && streichpreis.get_ref<const std::string&>().empty());
    if (!leer) {
        if (streichpreis.is_string()) {
            const std::optional<QString> text = textform(streichpreis);
            if (text)
                streich = streich_aus_text(*text);
        } else {
            // Numbers are taken directly; for other values the text form, if there is one, is
            // searched for a price.
            streich = zahl_aus_daten(streichpreis);
            if (!streich) {
                const std::optional<QString> text = textform(streichpreis);
                if (text)
                    streich = find_price(*text).betrag;
            }
        }
    }
    return bewerten(preis, streich, aktion_text, optionen);
}

Aktion aktion_erkennen(std::optional<double> preis, QStringView streichpreis,
                       QStringView aktion_text, AktionOptionen optionen) {
    std::optional<double> streich;
    if (!streichpreis.isEmpty())
        streich = streich_aus_text(streichpreis);
    return bewerten(preis, streich, aktion_text, optionen);
}

Aktion aktion_erkennen(std::optional<double> preis, double streichpreis, QStringView aktion_text,
                       AktionOptionen optionen) {
    return bewerten(preis, zahl_aus_daten(streichpreis), aktion_text, optionen);
}

}  // namespace preise
