// Quantity tiers from the price and quantity texts of a tier table: the three ways in
// their order, quantity labels, splitting and de-duplication. A tier list is compared as
// one text "label=price;label=price" so that order, labels and prices show at once.
#include "basis/zahlen.h"
#include "preise/staffeln.h"

#include <QtTest>

using namespace preise;

namespace {
// An empty list becomes the empty text, so an expected "" in the rows below means that no tier was
// found.
QString als_text(const std::vector<Staffel>& staffeln) {
    QStringList aus;
    for (const Staffel& s : staffeln) {
        QString preis = basis::float_text(s.preis);
        // The number text of a whole amount ends in ".0"; cutting that off lets the rows write 5 €
        // as "5", while 5.99 stays as it is.
        if (preis.endsWith(QStringLiteral(".0")))
            preis.chop(2);
        aus << s.menge + u'=' + preis;
    }
    return aus.join(u';');
}
}  // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus "_data". The column
// names and types set there must match the QFETCH lines, or the fetch aborts the run.
class TestStaffeln : public QObject {
    Q_OBJECT

private slots:
    void staffeln_data() {
        QTest::addColumn<QString>("preise");
        QTest::addColumn<QString>("mengen");
        QTest::addColumn<QString>("erwartet");

        // Quantities without a price text give no tier.
        QTest::newRow("leer") << "" << "1-9 | ab 10" << "";
        QTest::newRow("blank") << " \u00a0 " << "1-9" << "";
        // Way 1: row by row.
        QTest::newRow("weg1") << "5,99 € | 4,99 €" << "1-9 | ab 10" << "1–9=5.99;10+=4.99";
        // One price and one quantity already pair up; way 1 needs no second row.
        QTest::newRow("weg1-eine-staffel") << "4,99 €" << "ab 10" << "10+=4.99";
        // The row without a price drops out together with its quantity 10, and the row before it
        // keeps its own pair.
        QTest::newRow("weg1-zeile-ohne-preis") << "5,99 € | auf Anfrage" << "1-9 | 10" << "1–9=5.99";
        // A price of zero is no tier price, so quantity 1 disappears and 10 remains.
        QTest::newRow("weg1-null-faellt") << "0,00 € | 4,99 €" << "1 | 10" << "10=4.99";
        // "Stück" holds no digits and gives an empty label, which drops the row although its price
        // reads well.
        QTest::newRow("weg1-zeile-ohne-menge") << "5,99 € | 4,99 €" << "Stück | 10" << "10=4.99";
        QTest::newRow("weg1-zeilenumbruch") << "5,99 €\r\n4,99 €" << "1–9\n10+" << "1–9=5.99;10+=4.99";
        // Three prices against two quantities cannot be paired by row, and the price text names no
        // quantity for the other two ways.
        QTest::newRow("ungleich-viele") << "5,99 € | 4,99 € | 3,99 €" << "1-9 | 10+" << "";
        // Way 2: colon rows, also when way 1 applied and found nothing.
        QTest::newRow("weg2") << "1-9 Stück: 5,99 € | ab 10 Stück: 4,99 €" << "" << "1–9=5.99;10+=4.99";
        // One part on each side, so way 1 applies, but "Stück" yields no label; the empty result
        // lets the colon row speak.
        QTest::newRow("weg2-nach-leerem-weg1") << "1-9: 5,99 €" << "Stück" << "1–9=5.99";
        // The first colon divides the row: "ab 5" becomes the label, and the price is read from
        // "3,00 €: Aktion".
        QTest::newRow("weg2-erster-doppelpunkt") << "ab 5: 3,00 €: Aktion" << "" << "5+=3";
        QTest::newRow("weg2-ganze-euro") << "1-9: 5 € | ab 10: 4 €" << "" << "1–9=5;10+=4";
        // Three quantity parts do not match two prices, so the quantity text has no influence on
        // the result.
        QTest::newRow("weg2-mengentext-unbenutzt") << "1-9: 5 € | ab 10: 4 €" << "a | b | c" << "1–9=5;10+=4";
        // Way 3: the scan.
        QTest::newRow("weg3") << "ab 10 Stück nur 4,99 € ab 50 Stück nur 4,49 €" << "" << "10+=4.99;50+=4.49";
        QTest::newRow("weg3-doppelpunkt-ohne-menge") << "Staffelpreise: 5 Stk. 3,20 € / 10 Stk. 2,90 €" << ""
                                                     << "5=3.2;10=2.9";
        // The scan asks for decimals, unlike the colon rows, where "5 €" is a price.
        QTest::newRow("weg3-ohne-nachkomma") << "10 Stück 5 €" << "" << "";
        QTest::newRow("weg3-eur-klein") << "10 St. je 2,50 eur" << "" << "10=2.5";
        QTest::newRow("weg3-bereich") << "1 - 9 Stk. 5,99 EUR" << "" << "1–9=5.99";
        QTest::newRow("weg3-plus") << "10+ Stk. 4,99€" << "" << "10+=4.99";
        QTest::newRow("weg3-ab-vier-blanks") << "ab    10 Stück 4,99 €" << "" << "10+=4.99";
        // Up to four blanks may stand between "ab" and the number. With five the word is no longer
        // tied to it and the label loses its "+".
        QTest::newRow("weg3-ab-fuenf-blanks") << "ab     10 Stück 4,99 €" << "" << "10=4.99";
        // A separator between quantity and price ends the search, so the two are not joined.
        QTest::newRow("weg3-nicht-ueber-trenner") << "10 Stück | 4,99 €" << "" << "";
        QTest::newRow("weg3-hoechstens-45") << QStringLiteral("10 ") + QString(46, u'x') + QStringLiteral("4,99 €") << ""
                                            << "";
        // The longest filler that still connects: 45 characters after the blank are accepted, 46
        // in the row above are not.
        QTest::newRow("weg3-genau-45") << QStringLiteral("10 ") + QString(45, u'x') + QStringLiteral("4,99 €") << ""
                                       << "10=4.99";
        // The word "Euro" names the currency; a longer word of letters does not.
        QTest::newRow("weg3-euro-wort") << "ab 10 Stück 4,99 Euro" << "" << "10+=4.99";
        QTest::newRow("weg3-europa-kein-wort") << "ab 10 Stück 4,99 Europa" << "" << "";
        QTest::newRow("weg3-ziffern-anderer-schrift") << QString::fromUtf8("١٠ Stück 2,50 €") << "" << "10=2.5";
        QTest::newRow("ohne-menge") << "Preis 4,99 €" << "" << "";
        // De-duplication by label and price; order of finding kept, no sorting.
        QTest::newRow("doppelt-einmal") << "5,99 € | 5,99 € | 4,99 €" << "1-9 | 1–9 | 10" << "1–9=5.99;10=4.99";
        // Label and price together decide what is a duplicate, so an equal price at another
        // quantity stays, as does another price at the same quantity in the next row.
        QTest::newRow("gleicher-preis-zwei-mengen") << "5,00 € | 5,00 €" << "1 | 2" << "1=5;2=5";
        QTest::newRow("zwei-preise-eine-menge") << "5,00 € | 4,00 €" << "1 | 1" << "1=5;1=4";
        QTest::newRow("unsortiert") << "3,99 € | 5,99 €" << "50 | 1" << "50=3.99;1=5.99";
        // Compared at four decimals: a fifth one does not tell two prices apart, a fourth does.
        QTest::newRow("doppelt-fuenfte-stelle") << "5,99 € | 5,99004 €" << "1 | 1" << "1=5.99";
        QTest::newRow("verschieden-vierte-stelle") << "5,9901 € | 5,99 €" << "1 | 1" << "1=5.9901;1=5.99";
    }
    void staffeln() {
        QFETCH(QString, preise);
        QFETCH(QString, mengen);
        QFETCH(QString, erwartet);
        QCOMPARE(als_text(staffeln_aus_text(preise, mengen)), erwartet);
    }

    // Both parameters have defaults. With the price text alone there is no quantity to pair and no
    // colon, so the scan finds the tier.
    void staffeln_ohne_argumente() {
        QVERIFY(staffeln_aus_text().empty());
        QCOMPARE(als_text(staffeln_aus_text(u"ab 10 Stück 4,99 €")), QStringLiteral("10+=4.99"));
    }

    void menge_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("bereich-mit-blanks") << "1 - 9 Stück" << "1–9";
        QTest::newRow("bereich-halbgeviert") << "1–5" << "1–5";
        QTest::newRow("plus") << "7 +" << "7+";
        // "ab" may touch its number, and its case does not matter.
        QTest::newRow("ab-angeklebt") << "Ab10 Stück" << "10+";
        QTest::newRow("ab-gross") << "AB 3" << "3+";
        QTest::newRow("fuehrende-null") << "010" << "10";
        // Leading zeros go, but one zero stays so that the label is not empty.
        QTest::newRow("nur-nullen") << "000" << "0";
        QTest::newRow("bereich-nullen") << "01-09" << "1–9";
        QTest::newRow("ab-in-wort") << "Tab 5" << "5";
        QTest::newRow("abc") << "abc 3" << "3";
        // An underscore counts as part of a word, so this "ab" does not begin one; the opening
        // bracket in the next row does not.
        QTest::newRow("ab-nach-unterstrich") << "_ab 5" << "5";
        QTest::newRow("ab-in-klammer") << "(ab 5)" << "5+";
        QTest::newRow("ab-nach-umlaut") << QString::fromUtf8("Stückab 5") << "5";
        QTest::newRow("ab-spaeter-mit-laengerer-zahl") << "5 Stück ab 50" << "5+";
        // The first number makes the label, and an "ab" in front of 6 does not turn 5 into "5+".
        QTest::newRow("ab-andere-zahl") << "5 Stück ab 6" << "5";
        // The long dash is no range sign, so the label ends after the first number.
        QTest::newRow("geviertstrich-kein-bereich") << "1—9" << "1";
        QTest::newRow("ohne-ziffern") << "Stück" << "";
        QTest::newRow("arabisch-indisch") << QString::fromUtf8("ab ١٠") << "10+";
        QTest::newRow("leer") << "" << "";
    }
    void menge() {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        QCOMPARE(menge_norm(text), erwartet);
    }

    void teilen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("erwartet");
        QTest::newRow("alle-trenner") << " 5,99 € | 4,99 €;3,99 €\r\n2,99 €"
                                      << QStringList{"5,99 €", "4,99 €", "3,99 €", "2,99 €"};
        // A lone carriage return neither splits nor disappears inside a part.
        QTest::newRow("cr-allein-trennt-nicht") << "a\rb" << QStringList{"a\rb"};
        QTest::newRow("keine-leeren-teile") << "||" << QStringList{};
        QTest::newRow("leere-mitte") << "a | | b" << QStringList{"a", "b"};
        QTest::newRow("komma-schraegstrich-bleiben") << "1,99 € / 2,99 €, 3" << QStringList{"1,99 € / 2,99 €, 3"};
        // Protected blanks are trimmed from the ends of a part like ordinary ones.
        QTest::newRow("geschuetztes-leerzeichen") << QString::fromUtf8("\u00a0a\u00a0|\u00a0b") << QStringList{"a", "b"};
    }
    void teilen() {
        QFETCH(QString, text);
        QFETCH(QStringList, erwartet);
        QCOMPARE(teile(text), erwartet);
    }
};

QTEST_GUILESS_MAIN(TestStaffeln)
#include "test_staffeln.moc"
