// Price reading from page text: candidate choice, currency, split cents, base prices,
// number reading, German amounts and structured-data values. Amounts are compared as
// float_text, so that a last-digit or sign error shows.
#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/muster.h"
#include "basis/zahlen.h"
#include "preise/preistext.h"

#include <QElapsedTimer>
#include <QtTest>

#include <climits>
#include <cmath>
#include <limits>

using namespace preise;

namespace {
// Shortest round-trip float text without a trailing ".0", so that rows read like the
// amounts.
QString als_text(const std::optional<double>& w) {
    // A missing amount gets a marker of its own, so that a table row can tell it from a real zero,
    // which prints as "0".
    if (!w)
        return QStringLiteral("<keins>");
    QString t = basis::float_text(*w);
    // 1299 prints as "1299.0" and becomes "1299", while "12.5" has no ".0" at its end and stays
    // whole.
    if (t.endsWith(QStringLiteral(".0")))
        t.chop(2);
    return t;
}
}  // namespace

// Qt Test calls a slot named x_data first to fill a table, then runs the slot x once for each row.
// QFETCH finds a column by the name of the variable, so column name, variable name and type must
// agree between the two slots.
class TestPreistext : public QObject {
    Q_OBJECT

private slots:
    // `roh` is the text the amount was read from, not always a literal piece of the input: split
    // cents come back joined by a comma ("12 99 €" gives "12,99"), and a narrow no-break blank
    // comes back as a plain one. `waehrung` is empty where no currency was recognised.
    void preis_finden_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("betrag");
        QTest::addColumn<QString>("waehrung");
        QTest::addColumn<QString>("roh");

        // Choice of the candidate.
        // An old price after "statt" gives way to the plain one.
        QTest::newRow("statt vor jetzt") << "Statt 19,99 € jetzt 14,99 €" << "14.99" << "EUR" << "14,99";
        // Both amounts stand one blank before a "€", so the order in the text decides.
        QTest::newRow("erster-waehrungsnaher") << "19,99 € oder 14,99 €" << "19.99" << "EUR" << "19,99";
        QTest::newRow("menge-davor") << "500 g 2,99 €" << "2.99" << "EUR" << "2,99";
        // The sole number lies inside a base price. It is still taken, because leaving out base
        // prices must not leave the text without an amount.
        QTest::newRow("alles-im-grundpreis") << "2,99 € / 1 kg" << "2.99" << "EUR" << "2,99";
        // The base-price span begins at 12,99 here, as `grundpreis_spanne` shows, so both numbers
        // lie inside it. The one at the currency must still win.
        QTest::newRow("grundpreis-faengt-frueh-an") << "12,99 2,99 €/kg" << "2.99" << "EUR" << "2,99";
        // The base price comes first and has a currency beside it, but is written with "=" and no
        // "/". Without knowledge of this form 5,98 would be the amount.
        QTest::newRow("grundpreis-ohne-schraegstrich") << "(1 kg = 5,98 €) 2,99 €" << "2.99" << "EUR" << "2,99";
        // With no currency the first number is taken. "Code" does not disqualify 4711, whereas
        // "Art." in the next row does, and there the amount is 12.50.
        QTest::newRow("ohne-waehrung-erster") << "Code 4711 oder 12.50" << "4711" << "" << "4711";
        QTest::newRow("ohne-waehrung-etikett") << "Art. 4711 kostet 12.50" << "12.5" << "" << "12.50";
        QTest::newRow("nur-zahl") << "12.50" << "12.5" << "" << "12.50";
        QTest::newRow("tausender-punkt") << "1.299" << "1299" << "" << "1.299";
        QTest::newRow("englisch") << "1,234.56 USD" << "1234.56" << "USD" << "1,234.56";
        // 10 also stands one blank from "EUR". The earlier number is taken, and with it the
        // currency next to it.
        QTest::newRow("zwei-waehrungen") << "5 EUR 10 USD" << "5" << "EUR" << "5";
        // The candidate ends after two decimals and the 7 is dropped, not rounded: 1234.56, where
        // rounding would give 1234.57. Four and more decimals are kept, as the rows further down
        // show.
        QTest::newRow("hoechstens-zwei-nachkommastellen") << "1234,567" << "1234.56" << "" << "1234,56";
        // The sign is lost here, so a caller that needs negative values cannot use this reader;
        // `zahl_aus_daten` keeps the minus.
        QTest::newRow("minus-nie-im-kandidaten") << "-5,00 €" << "5" << "EUR" << "5,00";
        // Zero is a found amount. A test for "found" must ask whether the optional holds a value,
        // not whether the value is non-zero.
        QTest::newRow("null-ist-ein-betrag") << "0,00 €" << "0" << "EUR" << "0,00";
        // A decimal part with no digit before it; not after a letter ("Nr.12").
        QTest::newRow("punkt-ohne-ziffer-davor") << ".75 €" << "0.75" << "EUR" << ".75";
        QTest::newRow("komma-ohne-ziffer-davor") << "nur ,99 €" << "0.99" << "EUR" << ",99";
        // If the point were taken as a decimal separator here, the number would be 0.12.
        QTest::newRow("punkt-nach-buchstabe") << "Nr.12" << "12" << "" << "12";
        // One blank after the separator: two digits that end the amount are its cents.
        QTest::newRow("blank-nach-komma") << "1.837, 32 €" << "1837.32" << "EUR" << "1.837, 32";
        // The end of the text ends the amount just as a currency does, so the cents join without
        // any currency.
        QTest::newRow("blank-nach-punkt-textende") << "559. 99" << "559.99" << "" << "559. 99";
        QTest::newRow("blank-nach-komma-code") << "5, 99 EUR" << "5.99" << "EUR" << "5, 99";
        // One digit after the blank is the next item of a list, not a tenth: 2, not 2.3.
        QTest::newRow("blank-liste-eine-ziffer") << "2, 3 Stück" << "2" << "" << "2";
        // Two digits follow the blank, but then comes a word, so they do not end an amount: 5, not
        // 5.10.
        QTest::newRow("blank-liste-mit-wort") << "Größe 5. 10 Stück" << "5" << "" << "5";
        // Three digits after the blank are neither decimals nor a thousands group: the result is
        // 12, not 12.345 or 12345.
        QTest::newRow("blank-drei-ziffern") << "12, 345" << "12" << "" << "12";
        QTest::newRow("tab-nach-trenner") << "559.\t99" << "559" << "" << "559";
        // Four and more decimals are no thousands group; no digit is left behind.
        QTest::newRow("punkt-vier-stellen") << "29.1583" << "29.1583" << "" << "29.1583";
        QTest::newRow("komma-vier-stellen") << "0,1583 €" << "0.1583" << "EUR" << "0,1583";
        // The value is rounded to four decimals while `roh` keeps all five, so reading `roh` by
        // eye need not give `betrag` to the last digit.
        QTest::newRow("fuenf-stellen-gerundet") << "29.15834" << "29.1583" << "" << "29.15834";
        QTest::newRow("tausender-und-vier-stellen") << "1.234,5678 €" << "1234.5678" << "EUR" << "1.234,5678";
        // Split cents, no-break spaces.
        QTest::newRow("cent-getrennt-vor-waehrung") << "12 99 €" << "12.99" << "EUR" << "12,99";
        // The currency may stand on either side for split cents to join. Without one they stay two
        // numbers, as "12 15" in `wie_gelesen_data` shows.
        QTest::newRow("cent-getrennt-nach-waehrung") << "€ 12 99" << "12.99" << "EUR" << "12,99";
        QTest::newRow("cent-getrennt-code") << "3 25 EUR" << "3.25" << "EUR" << "3,25";
        QTest::newRow("geschuetzte-leerzeichen") << QString::fromUtf8("12\u00a099\u00a0€") << "12.99" << "EUR" << "12,99";
        QTest::newRow("schmales-geschuetztes") << QString::fromUtf8("1\u202f234,50 €") << "1234.5" << "EUR" << "1 234,50";
        // A candidate and its currency are found, yet the tab makes the conversion to a number
        // fail. A filled `roh` or `waehrung` is therefore no proof that `betrag` holds a value.
        QTest::newRow("tab-im-tausender-liest-nicht") << "1\t234,50 €" << "<keins>" << "EUR" << "1\t234,50";
        // Currency words count only as words of their own (or glued to digits).
        QTest::newRow("europa-keine-waehrung") << "Europa 12,99" << "12.99" << "" << "12,99";
        QTest::newRow("friseur-keine-waehrung") << "Friseur   12" << "12" << "" << "12";
        // If the "eur" at the end of "Amateur" counted as a currency, 5 would stand right next to
        // one and come before 3,99.
        QTest::newRow("amateur-neben-euro") << "Amateur 5 3,99 €" << "3.99" << "EUR" << "3,99";
        QTest::newRow("euro-ausgeschrieben") << "12 99 Euro" << "12.99" << "EUR" << "12,99";
        QTest::newRow("euro-wort-nach-betrag") << "4,99 Euro" << "4.99" << "EUR" << "4,99";
        QTest::newRow("euros-ist-kein-code") << "Euros 5" << "5" << "" << "5";
        QTest::newRow("code-an-ziffern") << "12,99EUR" << "12.99" << "EUR" << "12,99";
        QTest::newRow("code-davor") << "EUR 5" << "5" << "EUR" << "5";
        QTest::newRow("code-klein") << "5 chf" << "5" << "CHF" << "5";
        QTest::newRow("pfund") << "£3.50" << "3.5" << "GBP" << "3.50";
        // A "$" after letters is another country's dollar, which the program does not name.
        QTest::newRow("real") << "R$ 29,90" << "29.9" << "" << "29,90";
        // An unnamed dollar leaves the currency empty but does not cost the amount, which is then
        // read as from a text without currency.
        QTest::newRow("kanada") << "C$5" << "5" << "" << "5";
        QTest::newRow("australien") << "A$ 12.50" << "12.5" << "" << "12.50";
        QTest::newRow("taiwan") << "NT$ 300" << "300" << "" << "300";
        QTest::newRow("mexiko") << "MX$ 99" << "99" << "" << "99";
        QTest::newRow("us-dollar-mit-kuerzel") << "US$ 5" << "5" << "USD" << "5";
        QTest::newRow("dollar-nach-ziffer") << "5$" << "5" << "USD" << "5";
        // The currency may lie far away; the nearest wins, ties to the first.
        QTest::newRow("waehrung-weit-weg") << "Preis 12,99 zuzüglich Versand in CHF" << "12.99" << "CHF" << "12,99";
        // Both signs are one blank away from the 5, so the earlier one gives the currency.
        QTest::newRow("gleich-nah-erste") << "$ 5 €" << "5" << "USD" << "5";
        // Windows and distances count code points, not UTF-16 units.
        QTest::newRow("fenster-sechs") << "1 5     €" << "5" << "EUR" << "5";
        // Six blanks put the "€" in seventh place after the 5, out of its window, so no number
        // counts as standing at a currency and the first one, 1, is taken. With five blanks, in
        // the row before, 5 wins. The currency is reported in both cases.
        QTest::newRow("fenster-sieben") << "1 5      €" << "1" << "EUR" << "1";
        // Five emoji are five code points but ten UTF-16 units. Counted in units, the "€" would be
        // out of reach of the 2 and the result would be 1.
        QTest::newRow("fenster-emoji") << QString::fromUtf8("1 2🙂🙂🙂🙂🙂€") << "2" << "EUR" << "2";
        QTest::newRow("fenster-davor-sechs") << "€     5 und 9 $" << "5" << "EUR" << "5";
        // With one blank more than in the row before, the 5 is out of reach of the "€", and the 9
        // beside the "$" takes over together with its own currency.
        QTest::newRow("fenster-davor-sieben") << "€      5 und 9 $" << "9" << "USD" << "9";
        QTest::newRow("fenster-davor-emoji") << QString::fromUtf8("€🙂🙂🙂🙂🙂5 und 9 $") << "5" << "EUR" << "5";
        // The "€" is two code points from the 5 and the "$" one, so the "$" wins. In UTF-16 units
        // the emoji counts two, which would make a tie and give EUR.
        QTest::newRow("abstand-emoji") << QString::fromUtf8("€  5🙂$") << "5" << "USD" << "5";
        // Nothing found.
        QTest::newRow("leer") << "" << "<keins>" << "" << "";
        // Without a number the currency is dropped too, although a "€" is there: the result is an
        // empty find, not half a one.
        QTest::newRow("ohne-ziffern") << "Preis auf Anfrage €" << "<keins>" << "" << "";
    }
    void preis_finden() {
        QFETCH(QString, text);
        QFETCH(QString, betrag);
        QFETCH(QString, waehrung);
        QFETCH(QString, roh);
        // All three fields are compared because they can go wrong separately: the right amount may
        // come with the currency of its neighbour or with digits cut off in `roh`.
        const Preisfund fund = find_price(text);
        QCOMPARE(als_text(fund.betrag), betrag);
        QCOMPARE(fund.waehrung, waehrung);
        QCOMPARE(fund.roh, roh);
    }

    // Texts with numbers beside the amount, each with what a person reads: the amount the
    // reader takes, and what it gives where it may only take a single clear amount (an import
    // cell): that amount, or "unklar" where another number could be the amount as well.
    void wie_gelesen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("betrag");
        QTest::addColumn<QString>("einzeln");
        // This is a word `als_text` never returns, so "several possible amounts" stays distinct
        // from "<keins>", which means there is clearly no amount.
        const QString unklar = QStringLiteral("unklar");
        // Two numbers joined with no blank, or a pair with a dash between blanks, before the amount.
        QTest::newRow("artikel strich") << "Art. 12-34 129,00 €" << "129" << "129";
        // The danger in this group is the blank before 129: "34 129,00" has the shape of a grouped
        // number and would read as 34129.
        QTest::newRow("artikel strich mit blanks") << "Art. 12 - 34 129,00 €" << "129" << "129";
        QTest::newRow("artikel schraegstrich") << "Art. 12/34 129,00 €" << "129" << "129";
        QTest::newRow("masse mal") << QString::fromUtf8("Maße 40×60 129,00 €") << "129" << "129";
        // Here the currency stands between the measure and the amount, so both numbers are near
        // it. The unit "cm" marks 60 as a measure.
        QTest::newRow("masse x mit einheit") << "40 x 60 cm € 129,00" << "129" << "129";
        QTest::newRow("staffel strich blanks") << "10 - 19 129,00 €" << "129" << "129";
        QTest::newRow("staffel schraegstrich") << "10/19 129,00 €" << "129" << "129";
        QTest::newRow("modell mit strich") << "Modell X-200 129,00 €" << "129" << "129";
        // The number at the currency wins over a bare one; an EAN or a year is no amount.
        QTest::newRow("nummer vor betrag") << "Nr. 1234 999 €" << "999" << "999";
        QTest::newRow("datum vor betrag") << "Stand 15.01.2026 249 €" << "249" << "249";
        // 2026 and 129,00 each stand one blank from the "€", and 2026 comes first, so distance and
        // order alone would pick the year.
        QTest::newRow("monat und jahr vor waehrung") << "01/2026 € 129,00" << "129" << "129";
        QTest::newRow("ean vor betrag") << "EAN 4006381333931 999 €" << "999" << "999";
        // The two readers part here. `find_price` falls back to the number as the last one left,
        // while the strict reading refuses it, so that an import cell does not turn an EAN into a
        // price.
        QTest::newRow("ean allein") << "EAN 4006381333931" << "4006381333931" << unklar;
        QTest::newRow("nummer vor waehrung") << "Nr. 1234 € 129,00" << "129" << "129";
        QTest::newRow("modell vor waehrung") << "Modell X-200 € 129,00" << "129" << "129";
        // A label's number is not the amount's thousands group.
        QTest::newRow("position") << "Pos. 5 129,00 €" << "129" << "129";
        QTest::newRow("groesse") << QString::fromUtf8("Größe 38 129,95 €") << "129.95" << "129.95";
        QTest::newRow("groesse doppelpunkt") << QString::fromUtf8("Größe: 38 129,95 €") << "129.95" << "129.95";
        QTest::newRow("set") << "Set 5 999,00 €" << "999" << "999";
        // The 1 cannot be a thousands group, because two digits and not three follow the blank. It
        // must not join as "1 10" with split cents either.
        QTest::newRow("titel mit nummer") << "Artikel Testware Testware 1 10,30 €" << "10.3" << "10.3";
        // With no currency the first number would be 10, but the unit after it marks it as a
        // quantity.
        QTest::newRow("menge vor betrag ohne waehrung") << "ab 10 Stk. 129,00" << "129" << "129";
        QTest::newRow("position ohne waehrung") << "Pos. 5 129,00" << "129" << "129";
        // Thousands after a blank stay where the number stands for itself.
        QTest::newRow("tausender") << "1 299,00 €" << "1299" << "1299";
        // "ab" is not a label such as "Set" or "Pos.", so the 1 belongs to the amount. Treating
        // every word before a number as a label would give 299 here.
        QTest::newRow("ab tausender") << "ab 1 299,00 €" << "1299" << "1299";
        QTest::newRow("franken tausender") << QString::fromUtf8("CHF 1 299.–") << "1299" << "1299";
        QTest::newRow("preis doppelpunkt tausender") << "Preis: 1 299 €" << "1299" << "1299";
        QTest::newRow("euro davor tausender") << "€ 1 299,00" << "1299" << "1299";
        QTest::newRow("geschuetzter blank tausender") << QString::fromUtf8("Set 1 299,00 €") << "299" << "299";
        QTest::newRow("minus tausender") << "-1 299,00 €" << "1299" << "1299";
        // After any word but a label's the grouped number is the amount.
        QTest::newRow("wort vor tausender") << "Nur online 1 299,00 €" << "1299" << "1299";
        // A point at the end of the word before the number does not make it a label: "MwSt."
        // leaves 1 299 whole, while "Gr." and "Art.-Nr." below cut their number off.
        QTest::newRow("abkuerzung vor tausender") << "Preis inkl. MwSt. 1 299,00 €" << "1299" << "1299";
        QTest::newRow("wort vor ganzem tausender") << "Special 1 299 €" << "1299" << "1299";
        QTest::newRow("titel vor tausender") << "Sofa Lindholm 1 299,00 €" << "1299" << "1299";
        QTest::newRow("wort doppelpunkt tausender") << "Lindholm: 1 299,00 €" << "1299" << "1299";
        QTest::newRow("kurzes etikett") << "Gr. 38 129,95 €" << "129.95" << "129.95";
        QTest::newRow("modell etikett") << "Modell 5 999,00 €" << "999" << "999";
        QTest::newRow("artikelnummer etikett") << "Art.-Nr. 5 999,00 €" << "999" << "999";
        QTest::newRow("code an buchstabe") << "A4 129,00 €" << "129" << "129";
        // After a label's or a code's number, or a unit, the amount begins anew with its thousands.
        QTest::newRow("groesse vor tausender") << QString::fromUtf8("Größe 38 1 299,00 €") << "1299" << "1299";
        // The label takes 1234 and nothing more. Without a fresh start after it, the 1 would be
        // lost and 299 would be read.
        QTest::newRow("nummer vor tausender") << "Nr. 1234 1 299,00 €" << "1299" << "1299";
        QTest::newRow("modell vor tausender") << "Modell X-200 1 299,00 €" << "1299" << "1299";
        // "cm" closes the measure, so the 1 after it opens a new number and is not a further part
        // of the size.
        QTest::newRow("einheit vor tausender") << "40 x 60 cm 1 299,00 €" << "1299" << "1299";
        QTest::newRow("paar vor tausender") << "Art. 12-34 1 299,00 €" << "1299" << "1299";
        // A range's upper end keeps its thousands after a lower end that is a price, also with
        // no blank round the dash; a text that is a range alone reads its lower end, the price from
        // which on, as the import reads it; a part of the upper end is never the amount.
        QTest::newRow("spanne tausender") << QString::fromUtf8("999 – 1 299 €") << "999" << "999";
        // 12 is far too small to be the lower end for 34129, so "12 – 34" is a pair, like an
        // article number, and 129 is the amount. Read as a range, the text would give 12.
        QTest::newRow("spanne kleines unteres ende") << QString::fromUtf8("12 – 34 129 €") << "129" << "129";
        // The lower end carries cents and is taken as a price although it is far below 1299. Read
        // as a pair, the text would give 299.
        QTest::newRow("spanne cent tausender") << "9,99-1 299,00 €" << "9.99" << "9.99";
        // 313 is a plausible lower end for 2413, so the 2 stays with 413 and the lower end is the
        // amount. Without that, 413, a part of the upper end, could come out.
        QTest::newRow("spanne ohne blanks tausender") << QString::fromUtf8("313–2 413 €") << "313" << "313";
        // The lower end must be no less than a tenth of the upper end; below it the two are a pair
        // and the amount stands after them, as with blanks round the dash.
        QTest::newRow("spanne zehntel grenze") << QString::fromUtf8("20–2 413 €") << "20" << "20";
        // The rows fix the limit to the unit: for "2 413" a lower end of 20 still makes a range
        // and 19 does not. 20 is ten times the 2 before the blank; "12 999" in
        // `zahlen_finden_data` has its limit at 120 in the same way.
        QTest::newRow("paar unter zehntel") << QString::fromUtf8("19–2 413 €") << "413" << "413";
        // Two amounts with currencies are still one clear reading when the whole text is a rising
        // range: the lower end.
        QTest::newRow("spanne bis") << QString::fromUtf8("von 29,00 € bis 71,34 €") << "29" << "29";
        // The second amount is the smaller one, so this is no range but two competing amounts.
        // `find_price` takes the first and the strict reading refuses.
        QTest::newRow("spanne absteigend") << QString::fromUtf8("14,99 € – 12,99 €") << "14.99" << unklar;
        // Without a currency even a rising pair is not clear enough for the strict reading.
        QTest::newRow("spanne ohne waehrung") << QString::fromUtf8("12,99 – 14,99") << "12.99" << unklar;
        // Where two amounts stand at currencies, or two bare ones stand side by side, no single
        // reading is clear.
        QTest::newRow("zwei betraege") << "19,99 € jetzt 14,99 €" << "19.99" << unklar;
        // "Statt" removes 19,99 from the choice, so a single amount is left. The same two amounts
        // without that word, in the row before, are unclear.
        QTest::newRow("alter preis und betrag") << "Statt 19,99 € jetzt 14,99 €" << "14.99" << "14.99";
        // A repeated amount does not compete with itself; what counts is whether the values
        // differ.
        QTest::newRow("zwei gleiche betraege") << "12,99 € (12,99 €)" << "12.99" << "12.99";
        // With a currency these would be split cents, 12.15. Without one they are two numbers, and
        // either could be the amount.
        QTest::newRow("zwei zahlen") << "12 15" << "12" << unklar;
        // A percentage is not a rival amount, so the reading stays clear.
        QTest::newRow("prozent neben betrag") << "12,99 € - 10 %" << "12.99" << "12.99";
        QTest::newRow("grundpreis neben betrag") << "2,99 € (1 kg = 5,98 €)" << "2.99" << "2.99";
        // The two base prices differ from each other, but both are left out beside a plain amount,
        // so their disagreement does not matter.
        QTest::newRow("zwei grundpreise neben betrag") << "2,99 € (1 kg = 5,98 €, 1 kg = 6,10 €)" << "2.99" << "2.99";
        // A price per unit that stands alone is the amount; beside another amount it is none.
        QTest::newRow("stueckpreis allein") << "12,99 €/Stk." << "12.99" << "12.99";
        QTest::newRow("kilopreis allein") << "4,99 €/kg" << "4.99" << "4.99";
        QTest::newRow("stueckpreis mit blanks") << QString::fromUtf8("9,99 € / Stück") << "9.99" << "9.99";
        QTest::newRow("kilopreis neben betrag") << "1,99 € 4,99 €/kg" << "1.99" << "1.99";
        // With no plain amount to fall back on, two different unit prices compete, and the text is
        // unclear like any two amounts.
        QTest::newRow("zwei kilopreise") << "4,99 €/kg 5,99 €/kg" << "4.99" << unklar;
        // 4,99 wins in `find_price` by its currency. For the strict reading it is a unit price
        // beside other numbers, and 12 or 15 could be the price as well.
        QTest::newRow("zwei zahlen und kilopreis") << "12 oder 15: 4,99 €/kg" << "4.99" << unklar;
        // No number at all counts as a clear result: `eindeutig` is true and the amount is empty.
        // A caller must check both before using the value.
        QTest::newRow("ohne zahl") << "auf Anfrage" << "<keins>" << "<keins>";
    }
    void wie_gelesen() {
        QFETCH(QString, text);
        QFETCH(QString, betrag);
        QFETCH(QString, einzeln);
        QCOMPARE(als_text(find_price(text).betrag), betrag);
        const Einzelpreis e = einziger_preis(text);
        // `eindeutig` is asked first, so whatever `fund` holds for an unclear text never reaches
        // the comparison.
        QCOMPARE(e.eindeutig ? als_text(e.fund.betrag) : QStringLiteral("unklar"), einzeln);
    }

    // The candidates themselves, where a blank might join a label's number to the amount.
    void zahlen_finden_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("zahlen");
        QTest::newRow("groesse") << QString::fromUtf8("Größe 38 129,95 €") << QStringList{"38", "129,95"};
        QTest::newRow("ab") << "ab 1 299,00 €" << QStringList{"1 299,00"};
        QTest::newRow("titel") << "Sofa Lindholm 1 299,00 €" << QStringList{"1 299,00"};
        QTest::newRow("set") << "Set 5 999,00 €" << QStringList{"5", "999,00"};
        QTest::newRow("modell") << "X-200 129,00" << QStringList{"200", "129,00"};
        QTest::newRow("strichpaar") << "12-34 129,00" << QStringList{"12", "34", "129,00"};
        // Both ends are grouped, so the dash has to split between two complete numbers: neither
        // "299-1" nor a bare 499 may come out.
        QTest::newRow("bereich gruppiert") << "1 299-1 499" << QStringList{"1 299", "1 499"};
        QTest::newRow("kette") << "1.234.567,89" << QStringList{"1.234.567,89"};
        // A group has exactly three digits. Taking "1 234" here would leave a stray 5 behind.
        QTest::newRow("vierte ziffer") << "1 2345" << QStringList{"1", "2345"};
        // The span covers the blank after the comma, since the cents belong to the candidate;
        // `_to_float` has to accept that blank, which its own rows check.
        QTest::newRow("nachkomma mit blank") << "1.837, 32 €" << QStringList{"1.837, 32"};
        QTest::newRow("nur nachkomma") << "nur ,99 und Nr.12" << QStringList{",99", "12"};
        // A range's upper end keeps its thousands while the lower end is at least a tenth of it.
        QTest::newRow("spanne ein zehntel") << QString::fromUtf8("999 – 9 990 €") << QStringList{"999", "9 990"};
        QTest::newRow("spanne ein hundertstel") << QString::fromUtf8("999 – 12 999 €") << QStringList{"999", "12 999"};
        QTest::newRow("spanne zehntel grenze") << QString::fromUtf8("120 – 12 999 €") << QStringList{"120", "12 999"};
        // 119 is one below ten times the 12 before the blank. The range breaks up, and with it the
        // upper end: 12 and 999 become separate candidates.
        QTest::newRow("spanne unter zehntel") << QString::fromUtf8("119 – 12 999 €") << QStringList{"119", "12", "999"};
        // A label's number ("…nr") is not the amount's thousands group.
        QTest::newRow("bestellnummer") << QString::fromUtf8("Bestellnr. 12 129,00 €") << QStringList{"12", "129,00"};
        // Capital letters before the number make it a model code. Otherwise 120 would join the
        // amount as 120377.90.
        QTest::newRow("modellcode") << QString::fromUtf8("Wanderrucksack KS 120 377,90 €") << QStringList{"120", "377,90"};
        QTest::newRow("code mit x") << QString::fromUtf8("Bettwäsche HX3 995,95 €") << QStringList{"3", "995,95"};
        QTest::newRow("mass mit x") << QString::fromUtf8("40x60 129,00 €") << QStringList{"40", "60", "129,00"};
        // The 4 belongs to the code "A4" and is no lower end, so the dash opens neither a range
        // nor a pair, and 8 507 keeps its thousands. The ",–" that stands for no cents is not part
        // of the span.
        QTest::newRow("code strich gruppiert") << QString::fromUtf8("Stehlampe A4 – 8 507,– EUR") << QStringList{"4", "8 507"};
        // After a lone zero, three digits behind the comma are decimals, as no thousands group
        // starts with 0. All three stay in the span.
        QTest::newRow("null komma") << "0,899 und 0,001" << QStringList{"0,899", "0,001"};
        // 1000 belongs to the code "T-1000", so the two digits after the comma and blank are not
        // its cents. Joined, they would give 1000.77.
        QTest::newRow("code komma blank") << QString::fromUtf8("T-1000, 77€") << QStringList{"1000", "77"};
    }
    void zahlen_finden() {
        QFETCH(QString, text);
        QFETCH(QStringList, zahlen);
        QStringList ist;
        // `von` and `bis` are positions in the QString itself with `bis` one past the end, so they
        // are UTF-16 indexes, even though the reader measures its windows in code points.
        for (const Zahlstelle& z : preise::zahlen(text))
            ist << text.mid(z.von, z.bis - z.von);
        // Comparing whole lists also checks order and number of candidates: a digit left behind or
        // a span reported twice fails the row.
        QCOMPARE(ist, zahlen);
    }

    // A null view and a null string both give a default `Preisfund`, compared as a whole, so no
    // field may carry a leftover value.
    void preis_finden_ohne_text() {
        QCOMPARE(find_price(QStringView()), Preisfund{});
        QCOMPARE(find_price(QString()), Preisfund{});
    }

    // Long runs of digits and blanks are read in bounded time and never end in an engine
    // fault; only the start of an overlong text is looked at.
    void lange_texte() {
        QString ziffern;
        // This builds 40000 characters in which every number might start a group or split cents, a
        // hard case for a pattern that tries many ways to join.
        for (int i = 0; i < 20000; ++i)
            ziffern += QStringLiteral("1 ");
        ziffern += QStringLiteral("€");
        QElapsedTimer uhr;
        uhr.start();
        Preisfund fund;
        fund = find_price(ziffern);
        // The 1s must not be glued together: neither a thousands group nor cents can be made of
        // single digits.
        QCOMPARE(als_text(fund.betrag), QStringLiteral("1"));
        QCOMPARE(fund.waehrung, QString());  // beyond the part that is read

        // The trailing "x" makes the pattern fail at the very end, after 5000 blanks that it could
        // divide among its optional parts in many ways.
        const QString blanks = QStringLiteral("5") + QString(5000, u' ') + QStringLiteral("x");
        QVERIFY(!suchen(ONLY_PRICE_RE(), blanks).hasMatch());
        // There is no "/" to find, so each start within the digits is a dead end. `suchen` throws
        // when the engine gives up, so this line also proves that the search ran to its end.
        QVERIFY(!suchen(GRUNDPREIS_VOLL_RE(), QString(5000, u'1') + QString(5000, u' ')).hasMatch());
        // The bound covers all three searches together and is wide enough for slow machines. It
        // catches runaway backtracking, not a small loss of speed.
        QVERIFY(uhr.elapsed() < 30000);
    }

    // A fault of the engine is an error, never "no match".
    void suchfehler_ist_fehler() {
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler,
                                 suchen(QRegularExpression(QStringLiteral("(")), u"abc"));
        // Each "a" can be matched by either of two equal branches, so 40 of them followed by a "b"
        // leave about 2 to the power of 40 ways to try before the "$" has failed for good. The
        // engine stops at its match limit long before that.
        const QRegularExpression explodiert(QStringLiteral("(?:a|a)+(?:a|a)+$"));
        const QString text = QString(40, u'a') + u'b';
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, suchen(explodiert, text));
        // The search for all matches must report the fault as well; an empty list would look like
        // a text without numbers.
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, alle(explodiert, text));
    }

    // The one builder of the readers' patterns: Unicode classes, the case flag on request,
    // and an unusable pattern as an error that names the reading unit.
    void suchmuster_bauen() {
        const QRegularExpression ziffer = basis::suchmuster(QStringLiteral("^\\d\\w$"), u"Preiserkennung");
        QVERIFY(ziffer.match(QString::fromUtf8("١é")).hasMatch());
        // The Unicode classes widen what counts as a digit but do not blur the two classes: "a" is
        // still no \d.
        QVERIFY(!ziffer.match(QStringLiteral("a1")).hasMatch());

        // The "é" is the point of this pair: folding it to "É" needs Unicode rules, where folding
        // ASCII letters alone would fail on the last character.
        const QString muster = QStringLiteral("café");
        QVERIFY(!basis::suchmuster(muster, u"Preiserkennung").match(u"CAFÉ").hasMatch());
        QVERIFY(basis::suchmuster(muster, u"Preiserkennung", basis::Schreibung::ohne_gross_klein)
                    .match(u"CAFÉ")
                    .hasMatch());

        try {
            basis::suchmuster(QStringLiteral("(ab"), u"Staffelerkennung");
            QFAIL("an unusable pattern must throw");
        } catch (const basis::Laufzeitfehler& f) {
            // Start and end of the message are compared, and the part between them is left open
            // because it is the regex engine's own wording and may change with its version.
            QVERIFY2(f.meldung().startsWith(
                         QStringLiteral("Interner Fehler der Staffelerkennung: Suchmuster nicht verwendbar (")),
                     qPrintable(f.meldung()));
            QVERIFY(f.meldung().endsWith(QStringLiteral(").")));
        }
    }

    // These rows feed `_to_float` a bare number, with no text around it that could settle what a
    // separator means. Its form alone has to decide.
    void zahl_lesen_data() {
        QTest::addColumn<QString>("roh");
        QTest::addColumn<QString>("erwartet");
        // With a single separator the digits after it decide: three make a thousands group, two or
        // four make decimals. The same holds for the comma below.
        QTest::newRow("punkt-tausender") << "1.234" << "1234";
        QTest::newRow("punkt-dezimal") << "1.23" << "1.23";
        QTest::newRow("punkt-vier") << "1.2345" << "1.2345";
        QTest::newRow("punkt-mehrfach") << "1.234.567" << "1234567";
        QTest::newRow("komma-tausender") << "1,234" << "1234";
        QTest::newRow("komma-dezimal") << "1,23" << "1.23";
        QTest::newRow("komma-eine") << "12,5" << "12.5";
        // The three-digit rule applies here too: 12500, not 12.5. Whoever passes weights or
        // measures with three decimals gets a value a thousand times too large.
        QTest::newRow("komma-drei") << "12,500" << "12500";
        // A repeated separator cannot be a decimal mark, so all of them are dropped. The length of
        // the groups is not checked.
        QTest::newRow("komma-mehrfach") << "1,2,3" << "123";
        // When both separators occur, the last one is the decimal mark, which covers the German
        // and the English form with one rule.
        QTest::newRow("deutsch") << "1.234,5" << "1234.5";
        QTest::newRow("englisch") << "1,234.5" << "1234.5";
        QTest::newRow("komma-am-ende") << "12," << "12";
        QTest::newRow("apostroph") << "1'234,50" << "1234.5";
        QTest::newRow("typografischer-apostroph") << "1’234" << "1234";
        QTest::newRow("leerzeichen") << "1 234" << "1234";
        QTest::newRow("leer") << "" << "<keins>";
        // A tab is not accepted as a group separator and makes the whole number unreadable,
        // instead of ending it at the 1.
        QTest::newRow("tab") << "1\t234,50" << "<keins>";
        // Rounded, not cut: cutting after four decimals would give 0.1234.
        QTest::newRow("gerundet-auf-vier") << "0.123456" << "0.1235";
        // Digits of other scripts count by their value, in line with the Unicode \d of the search
        // patterns.
        QTest::newRow("arabisch-indisch") << QString::fromUtf8("١٢,٥") << "12.5";
        QTest::newRow("ohne-ziffer-davor") << ".75" << "0.75";
        QTest::newRow("komma-ohne-ziffer-davor") << ",75" << "0.75";
        QTest::newRow("blank-nach-komma") << "1.837, 32" << "1837.32";
        QTest::newRow("blank-nach-punkt") << "559. 99" << "559.99";
        QTest::newRow("komma-vier") << "0,1583" << "0.1583";
        QTest::newRow("komma-fuenf") << "12,34567" << "12.3457";
    }
    void zahl_lesen() {
        QFETCH(QString, roh);
        QFETCH(QString, erwartet);
        // The result is an optional, so empty or unreadable input shows as "<keins>" and not as 0.
        QCOMPARE(als_text(_to_float(roh)), erwartet);
    }

    void waehrung_normieren_data() {
        QTest::addColumn<QString>("zeichen");
        QTest::addColumn<QString>("code");
        QTest::newRow("euro-zeichen") << "€" << "EUR";
        QTest::newRow("dollar") << "$" << "USD";
        QTest::newRow("pfund") << "£" << "GBP";
        QTest::newRow("eur-klein") << "eur" << "EUR";
        QTest::newRow("eur-gemischt") << "Eur" << "EUR";
        QTest::newRow("euro-wort") << "Euro" << "EUR";
        QTest::newRow("chf") << "chf" << "CHF";
        QTest::newRow("gbp") << "gbp" << "GBP";
        // The country letters before the "$" are accepted in lower case too and must not end up in
        // the code.
        QTest::newRow("us-dollar") << "us$" << "USD";
    }
    void waehrung_normieren() {
        QFETCH(QString, zeichen);
        QFETCH(QString, code);
        QCOMPARE(_norm_currency(zeichen), code);
    }

    void betrag_deutsch_data() {
        QTest::addColumn<double>("betrag");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("tausender") << 1234.5 << "1.234,50";
        // The sign has to stay out of the grouping, or a number with three leading digits could
        // come out as "-.123".
        QTest::newRow("negativ") << -1234.5 << "-1.234,50";
        QTest::newRow("null") << 0.0 << "0,00";
        // A value that rounds to zero has no minus sign; the rounded value decides.
        QTest::newRow("negativ-gegen-null") << -0.001 << "0,00";
        QTest::newRow("minus-null") << -0.0 << "0,00";
        // The sign is decided after rounding: -0.004999 becomes 0.00 and loses its minus, while
        // -0.005 in the next row rounds to -0.01 and keeps it.
        QTest::newRow("knapp-unter-halbem-cent") << -0.004999 << "0,00";
        QTest::newRow("halber-cent-negativ") << -0.005 << "-0,01";
        QTest::newRow("negativ-klein") << -0.01 << "-0,01";
        // The double nearest to 2.675 lies slightly below it, so 2,67 is correctly rounded.
        // Multiplying by 100 and rounding would risk 2,68.
        QTest::newRow("unter-der-mitte") << 2.675 << "2,67";
        // 0.125 is exact in binary, so this is a true tie, and it goes to the even digit: 0,12. By
        // the same rule 0.375 below becomes 0,38.
        QTest::newRow("mitte-gerade") << 0.125 << "0,12";
        QTest::newRow("mitte-gerade-auf") << 0.375 << "0,38";
        QTest::newRow("millionen") << 1234567.891 << "1.234.567,89";
        // 1e22 is exactly representable as a double, so every printed digit is determined. A
        // detour through a 64-bit integer would overflow.
        QTest::newRow("ohne-exponent") << 1e22 << "10.000.000.000.000.000.000.000,00";
        // Values that are not finite have no digits to group and must pass through as words,
        // without "," or added zeros.
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "nan";
        QTest::newRow("inf") << std::numeric_limits<double>::infinity() << "inf";
        QTest::newRow("minus-inf") << -std::numeric_limits<double>::infinity() << "-inf";
    }
    void betrag_deutsch() {
        QFETCH(double, betrag);
        QFETCH(QString, erwartet);
        QCOMPARE(format_de(betrag), erwartet);
    }

    void betrag_deutsch_ganz_und_leer() {
        QCOMPARE(format_de(12), QStringLiteral("12,00"));
        QCOMPARE(format_de(-1234), QStringLiteral("-1.234,00"));
        QCOMPARE(format_de(999), QStringLiteral("999,00"));
        // The magnitude of LLONG_MIN does not fit into a long long, so code that negates the
        // number before formatting it would overflow at this one value.
        QCOMPARE(format_de(LLONG_MIN), QStringLiteral("-9.223.372.036.854.775.808,00"));
        // No amount gives an empty text, not "0,00", so that a missing price cannot be taken for a
        // free article.
        QCOMPARE(format_de(std::nullopt), QString());
        QCOMPARE(format_de(std::optional<double>()), QString());
    }

    void zahl_aus_text_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        // In data a point followed by three digits is a decimal point, while `_to_float` reads the
        // same form as thousands. Swapping the two readers would change such values by a factor of
        // 1000.
        QTest::newRow("punkt-ist-dezimal") << "12.345" << "12.345";
        // This is no plain decimal number, so the price reader's rules for separators apply.
        QTest::newRow("deutsch-ueber-preisleser") << "1.234,56" << "1234.56";
        QTest::newRow("mit-euro") << "12,50 €" << "12.5";
        QTest::newRow("eur-davor") << "EUR12.5" << "12.5";
        QTest::newRow("Eur-bleibt") << "Eur 5" << "5";
        // The minus survives here, unlike in `find_price`, where "-5,00 €" gives 5.
        QTest::newRow("negativ") << "-5" << "-5";
        QTest::newRow("exponent") << "1e3" << "1000";
        QTest::newRow("leerzeichen-entfernt") << QString::fromUtf8(" 1 234.5\u00a0") << "1234.5";
        QTest::newRow("gerundet") << "12.34567" << "12.3457";
        QTest::newRow("ohne-ziffern") << "kostenlos" << "<keins>";
        QTest::newRow("leer") << "" << "<keins>";
        QTest::newRow("blank") << "   " << "<keins>";
    }
    void zahl_aus_text() {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        // The explicit view selects the text overload; `zahl_aus_daten` also takes doubles and
        // JSON values, which `zahl_aus_werten` checks.
        QCOMPARE(als_text(zahl_aus_daten(QStringView(text))), erwartet);
    }

    // A data number shown in German form, digit for digit; everything else stays as it is.
    void datenzahl_data() {
        QTest::addColumn<QString>("text");
        // `mindestens` is the least number of decimals: shorter ones are filled with zeros and
        // longer ones are never cut.
        QTest::addColumn<int>("mindestens");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("preis") << "14.99" << 0 << "14,99";
        QTest::newRow("preis als preis") << "14.99" << 2 << "14,99";
        QTest::newRow("eine stelle") << "14.5" << 0 << "14,5";
        QTest::newRow("aufgefuellt") << "14.5" << 2 << "14,50";
        // Eighteen decimals survive because the text itself is rewritten. A detour through a
        // double would keep about 17 significant digits at best.
        QTest::newRow("alle stellen bleiben") << "0.123456789012345678" << 2 << "0,123456789012345678";
        QTest::newRow("tausender") << "1234567.5" << 2 << "1.234.567,50";
        QTest::newRow("drei stellen") << "123.45" << 0 << "123,45";
        QTest::newRow("tausend genau") << "1000.0" << 0 << "1.000,0";
        QTest::newRow("negativ") << "-1234.5" << 2 << "-1.234,50";
        // With 0 decimals asked for, a whole number stays untouched, so an EAN gets no thousands
        // points. With 2, as in the next row, it is treated as a price, grouped and filled up.
        QTest::newRow("ganz bleibt") << "4006381333931" << 0 << "4006381333931";
        QTest::newRow("ganz als preis") << "1299" << 2 << "1.299,00";
        QTest::newRow("null als preis") << "0" << 2 << "0,00";
        // A text already in German form must come back unchanged, so applying the function twice
        // does no harm to a price.
        QTest::newRow("schon deutsch") << "14,99" << 2 << "14,99";
        QTest::newRow("deutsch mit tausender") << "1.299,00" << 2 << "1.299,00";
        QTest::newRow("mit waehrung") << "14.99 EUR" << 2 << "14.99 EUR";
        // Even one leading blank makes the text something other than a data number. It is returned
        // with the blank, not trimmed.
        QTest::newRow("blank") << " 14.99" << 2 << " 14.99";
        QTest::newRow("punkt am ende") << "14." << 2 << "14.";
        QTest::newRow("punkt am anfang") << ".5" << 2 << ".5";
        QTest::newRow("zwei punkte") << "1.2.3" << 2 << "1.2.3";
        QTest::newRow("plus") << "+5.0" << 2 << "+5.0";
        QTest::newRow("exponent") << "1e3" << 2 << "1e3";
        QTest::newRow("nur minus") << "-" << 2 << "-";
        // ASCII digits alone count here, in contrast to `_to_float`, which reads other scripts'
        // digits.
        QTest::newRow("arabische ziffern") << QString::fromUtf8("٣.5") << 2 << QString::fromUtf8("٣.5");
        QTest::newRow("leer") << "" << 2 << "";
    }
    void datenzahl() {
        QFETCH(QString, text);
        QFETCH(int, mindestens);
        QFETCH(QString, erwartet);
        QCOMPARE(datenzahl_de(text, mindestens), erwartet);
    }

    void zahl_aus_werten() {
        QCOMPARE(als_text(zahl_aus_daten(QStringView())), QStringLiteral("<keins>"));
        QCOMPARE(als_text(zahl_aus_daten(1.23456)), QStringLiteral("1.2346"));
        using basis::Json;
        QCOMPARE(als_text(zahl_aus_daten(Json(12))), QStringLiteral("12"));
        // Four decimals are kept, so 2.675 is not brought to cents here; that happens when
        // `format_de` prints it.
        QCOMPARE(als_text(zahl_aus_daten(Json(2.675))), QStringLiteral("2.675"));
        QCOMPARE(als_text(zahl_aus_daten(Json("12,50 €"))), QStringLiteral("12.5"));
        // A JSON true must not turn into 1, which a plain numeric conversion would do.
        QCOMPARE(als_text(zahl_aus_daten(Json(true))), QStringLiteral("<keins>"));
        QCOMPARE(als_text(zahl_aus_daten(Json(nullptr))), QStringLiteral("<keins>"));
        // An array is not unpacked, even when it holds a single number.
        QCOMPARE(als_text(zahl_aus_daten(Json::array({12}))), QStringLiteral("<keins>"));
        QCOMPARE(als_text(zahl_aus_daten(Json(""))), QStringLiteral("<keins>"));
    }

    // The patterns the later readers of this unit use, on the cases that tell them apart.
    void muster_data() {
        // The column holds a name and not the pattern, and `muster` looks the name up in its
        // table. A new pattern needs an entry there before a row can use it.
        QTest::addColumn<QString>("muster");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("trifft");
        QTest::newRow("waehrung-zeichen") << "CURRENCY" << "5$" << true;
        QTest::newRow("waehrung-amateur") << "CURRENCY" << "Amateur" << false;
        QTest::newRow("waehrung-eur-wort") << "CURRENCY" << "in Eur." << true;
        QTest::newRow("waehrung-us-dollar") << "CURRENCY" << "US$" << true;
        // The same rule as in `preis_finden_data`, tested on the pattern alone: "R$" and "nt$" do
        // not match at all, while "US$" does, and so does a "$" after a bracket.
        QTest::newRow("waehrung-real") << "CURRENCY" << "R$" << false;
        QTest::newRow("waehrung-nt-dollar") << "CURRENCY" << "nt$" << false;
        QTest::newRow("waehrung-dollar-nach-klammer") << "CURRENCY" << "($5)" << true;
        QTest::newRow("selektor-preis") << "PRICE_SELECTOR" << "span.Preis-Wert" << true;
        QTest::newRow("selektor-titel-kein-preis") << "PRICE_SELECTOR" << "div.title" << false;
        QTest::newRow("titel-h1") << "TITLE_SELECTOR" << "h1" << true;
        QTest::newRow("titel-h2-klasse") << "TITLE_SELECTOR" << "div > h2.name" << true;
        // "th1" and "#h12" contain "h1" as a part of something longer; the tag name has to stand
        // alone to mark a title.
        QTest::newRow("titel-h1-in-wort") << "TITLE_SELECTOR" << "th1" << false;
        QTest::newRow("titel-h12") << "TITLE_SELECTOR" << "#h12" << false;
        QTest::newRow("titel-produkt") << "TITLE_SELECTOR" << ".Produkt_Name" << true;
        QTest::newRow("titel-article") << "TITLE_SELECTOR" << "article-title" << true;
        QTest::newRow("jetzt") << "CURRENT_PRICE_WORD" << "Jetzt nur" << true;
        QTest::newRow("jetzt-in-wort") << "CURRENT_PRICE_WORD" << "jetztpreis" << false;
        QTest::newRow("sale-preis") << "CURRENT_PRICE_WORD" << "Sale Preis" << true;
        QTest::newRow("unser-preis") << "CURRENT_PRICE_WORD" << "unser  Preis" << true;
        QTest::newRow("art-nr") << "NON_PRICE_NUMBER" << "Art.-Nr. 123" << true;
        QTest::newRow("artnr") << "NON_PRICE_NUMBER" << "ArtNr 123" << true;
        QTest::newRow("ean") << "NON_PRICE_NUMBER" << "EAN: 400" << true;
        QTest::newRow("gramm") << "NON_PRICE_NUMBER" << "500 g" << true;
        QTest::newRow("liter") << "NON_PRICE_NUMBER" << "2x 0,5 l" << true;
        QTest::newRow("stueck") << "NON_PRICE_NUMBER" << "3 Stück" << true;
        QTest::newRow("preis-keine-menge") << "NON_PRICE_NUMBER" << "12,99 €" << false;
        QTest::newRow("nur-preis") << "ONLY_PRICE" << "Preis: 12,99 €" << true;
        QTest::newRow("nur-preis-vk") << "ONLY_PRICE" << "VK (netto) - EUR 5 netto" << true;
        QTest::newRow("nur-preis-mwst") << "ONLY_PRICE" << " 12,99 € inkl. MwSt. " << true;
        // The pattern knows no thousands groups, so a text that is nothing but a price of 1.234,56
        // € is not recognised by it. A caller cannot take "no match" to mean that other words are
        // present.
        QTest::newRow("nur-preis-tausender") << "ONLY_PRICE" << "1.234,56 €" << false;
        QTest::newRow("nur-preis-ab") << "ONLY_PRICE" << "ab 12,99 €" << false;
        QTest::newRow("grundpreis") << "GRUNDPREIS_VOLL" << "2,99 € / 100 g" << true;
        QTest::newRow("grundpreis-eur") << "GRUNDPREIS_VOLL" << "1 234,5 EUR/kg" << true;
        // A slash after the amount is not enough: a unit of quantity has to follow, so a monthly
        // rate is no base price.
        QTest::newRow("grundpreis-ohne-einheit") << "GRUNDPREIS_VOLL" << "2,99 € / Monat" << false;
        QTest::newRow("staffel-ab") << "STAFFEL_WORT" << "ab 3 Stück" << true;
        QTest::newRow("staffel-rabatt") << "STAFFEL_WORT" << "Mengenrabatt" << true;
        // "ab" counts with a quantity after it, not as a word by itself.
        QTest::newRow("staffel-ab-lager") << "STAFFEL_WORT" << "ab Lager" << false;
    }
    void muster() {
        QFETCH(QString, muster);
        QFETCH(QString, text);
        QFETCH(bool, trifft);
        const QHash<QString, const QRegularExpression*> tabelle = {
            {"CURRENCY", &CURRENCY_RE()},
            {"PRICE_SELECTOR", &PRICE_SELECTOR_RE()},
            {"TITLE_SELECTOR", &TITLE_SELECTOR_RE()},
            {"CURRENT_PRICE_WORD", &CURRENT_PRICE_WORD_RE()},
            {"NON_PRICE_NUMBER", &NON_PRICE_NUMBER_RE()},
            {"ONLY_PRICE", &ONLY_PRICE_RE()},
            {"GRUNDPREIS_VOLL", &GRUNDPREIS_VOLL_RE()},
            {"STAFFEL_WORT", &STAFFEL_WORT_RE()},
        };
        // `value` gives a null pointer for a name that is not in the table, and it is dereferenced
        // at once, so a misspelt name in a row crashes the test instead of failing it.
        QCOMPARE(suchen(*tabelle.value(muster), text).hasMatch(), trifft);
    }

    // The base-price span starts at the first digit of the run before "/", also when the
    // run holds blanks and a currency follows it.
    void grundpreis_spanne() {
        const QString text = QStringLiteral("Nur 12,99 2,99 € / 1 kg heute");
        const auto m = suchen(GRUNDPREIS_VOLL_RE(), text);
        QVERIFY(m.hasMatch());
        // The match takes in 12,99 although the base price proper is 2,99. Code that leaves out
        // all numbers inside this span therefore leaves out 12,99 as well, which is why
        // `find_price` needs its fallback for texts whose numbers all lie within it.
        QCOMPARE(m.captured(0), QStringLiteral("12,99 2,99 € / 1 kg"));
    }
};

// This main creates a QCoreApplication, so the test runs without a display. The .moc include after
// it is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPreistext)
#include "test_preistext.moc"
