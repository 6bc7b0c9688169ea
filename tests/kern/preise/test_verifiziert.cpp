// Accepting or refusing a page field's text as its price: the structured-data path, base
// prices alone, the current-price word, percentages, article numbers and quantities, the
// title selector, and the three grounds for acceptance. Amounts are compared as text, so
// that a wrong digit or a present amount on a refusal shows at once.
#include "basis/json.h"
#include "basis/zahlen.h"
#include "preise/verifiziert.h"

#include <QtTest>

using namespace preise;

namespace {
QString als_text(const Preisfund& f) {
    QString betrag = QStringLiteral("-");
    if (f.betrag) {
        betrag = basis::float_text(*f.betrag);
        if (betrag.endsWith(QStringLiteral(".0")))
            betrag.chop(2);
    }
    return betrag + u'|' + f.waehrung + u'|' + f.roh;
}
}  // namespace

class TestVerifiziert : public QObject {
    Q_OBJECT

private slots:
    void pruefen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selektor");
        QTest::addColumn<bool>("strukturiert");
        QTest::addColumn<QString>("erwartet");  // betrag|waehrung|roh, "-" for no amount

        QTest::newRow("waehrung") << "12,99 €" << ".price" << false << "12.99|EUR|12,99";
        QTest::newRow("nur-preis") << "12,99" << "span.value" << false << "12.99||12,99";
        // A net amount alone is a side amount, no price.
        // The price of one piece is the plain price; a price for a pack of pieces stays a base price.
        QTest::newRow("je-stueck") << "2,99 € / Stk." << "span" << false << "2.99|EUR|2,99";
        QTest::newRow("je-ein-stueck") << "2,99 € / 1 Stück" << "span" << false << "2.99|EUR|2,99";
        // A tier table whose quantities read "3+" (from three on): the first piece's price.
        QTest::newRow("staffel-plus") << "1 2,99 € 3+ 2,49 €" << "span" << false << "2.99|EUR|2,99";
        QTest::newRow("staffel-plus-kopf") << "Menge Preis je Stück 1 2,99 € 3+ 2,49 €" << "td" << false << "2.99|EUR|2,99";
        QTest::newRow("staffel-plus-ab-eins") << "1+ 2,99 € 10+ 2,49 € 50+ 1,99 €" << "span" << false << "2.99|EUR|2,99";
        QTest::newRow("staffel-plus-allein") << "3+ 2,49 €" << "span" << false << "2.49|EUR|2,49";
        // Without its "+" the second count reads as "€ 3" and two amounts compete.
        QTest::newRow("staffel-ohne-plus") << "1 2,99 € 3 2,49 €" << "span" << false << "-||2,99";
        // A "+" apart from the amount is no count's.
        QTest::newRow("plus-nach-betrag") << "€ 12 + Versand" << "span" << false << "12|EUR|12";
        QTest::newRow("je-zehn-stueck") << "2,99 € / 10 Stk." << "span" << false << "-||2,99 € / 10 Stk.";
        QTest::newRow("preis-netto") << "Preis: 12,99 netto" << "div" << false << "-||12,99";
        QTest::newRow("tausender-neutral") << "1.234,56" << "div" << false << "-||1.234,56";
        QTest::newRow("tausender-preisselektor") << "1.234,56" << ".price" << false << "1234.56||1.234,56";
        QTest::newRow("titel") << "12,99" << "h1.product-title" << false << "-||12,99";
        QTest::newRow("titel-mit-preiswort") << "12,99" << "h1 .price" << false << "12.99||12,99";
        QTest::newRow("titel-h2") << "12,99 €" << "div > h2" << false << "-||12,99";
        QTest::newRow("statt-jetzt") << "Statt 19,99 € jetzt 14,99 €" << "span" << false << "14.99|EUR|14,99";
        QTest::newRow("uvp-unser-preis") << "UVP 29,99 € Unser Preis 24,99 €" << "span" << false
                                         << "24.99|EUR|24,99";
        QTest::newRow("waehrung-vor-wort") << "€ jetzt 12,99" << "span" << false << "12.99||12,99";
        QTest::newRow("unser-preis-ohne-waehrung") << "Unser Preis: 12,99" << "span" << false << "-||12,99";
        QTest::newRow("prozent") << "Sie sparen 20 %" << "span" << false << "-||20";
        QTest::newRow("prozent-mit-waehrung") << "20 % Rabatt auf 12,99 €" << "span" << false
                                              << "12.99|EUR|12,99";
        QTest::newRow("prozent-preisselektor") << "20 %" << ".price" << false << "-||20";
        QTest::newRow("artikelnummer") << "Art.-Nr. 12345" << "span" << false << "-||12345";
        QTest::newRow("artikelnummer-mit-preis") << "Art.-Nr. 12345 12,99 €" << "span" << false
                                                 << "12.99|EUR|12,99";
        QTest::newRow("menge") << "500 g" << "span" << false << "-||500";
        QTest::newRow("menge-preisselektor") << "500 g" << ".price" << false << "-||500";
        QTest::newRow("stueck") << "ab 3 Stück je 9,99" << "span" << false << "-||9,99";
        QTest::newRow("nur-grundpreis") << "2,99 € / 1 kg" << "span" << false << "-||2,99 € / 1 kg";
        QTest::newRow("nur-grundpreis-preisselektor") << "1,29 €/kg" << ".price" << false << "-||1,29 €/kg";
        QTest::newRow("grundpreis-und-preis") << "Grundpreis: 1,99 €/kg, Preis 3,98 €" << "span" << false
                                              << "3.98|EUR|3,98";
        QTest::newRow("null") << "0,00 €" << "span" << false << "-||0,00";
        // A minus glued to the amount makes it a deduction, no price.
        QTest::newRow("minus") << "-5,00 €" << "span" << false << "-||5,00";
        QTest::newRow("keine-zahl") << "auf Anfrage" << ".price" << false << "-||auf Anfrage";
        QTest::newRow("geschuetzte-blanks") << "\u00a012,99\u202f€ " << "span" << false << "12.99|EUR|12,99";
        QTest::newRow("waehrungswort-im-wort") << "Friseur 12,99" << "span" << false << "-||12,99";
        QTest::newRow("chf") << "CHF 12.50" << "span" << false << "12.5|CHF|12.50";
        QTest::newRow("dollar") << "$5.99" << "span" << false << "5.99|USD|5.99";
        // The readings of the price reader carry over: a decimal part without a digit before
        // it, one blank after the separator, four decimals, dollars of other countries.
        QTest::newRow("ohne-ziffer-davor") << ".75 €" << "span" << false << "0.75|EUR|.75";
        QTest::newRow("blank-nach-komma") << "1.837, 32 €" << "span" << false << "1837.32|EUR|1.837, 32";
        QTest::newRow("blank-nach-punkt-preisselektor") << "559. 99" << ".price" << false << "559.99||559. 99";
        // Acceptance without currency still asks for a plain price text.
        QTest::newRow("blank-nach-punkt-neutral") << "559. 99" << "span" << false << "-||559. 99";
        QTest::newRow("liste-mit-blank") << "Größe 5. 10 Stück" << ".price" << false << "-||5";
        QTest::newRow("vier-stellen") << "29.1583" << ".price" << false << "29.1583||29.1583";
        QTest::newRow("vier-stellen-waehrung") << "0,1583 €" << "span" << false << "0.1583|EUR|0,1583";
        QTest::newRow("real-neutral") << "R$ 29,90" << "span" << false << "-||29,90";
        QTest::newRow("real-preisselektor") << "R$ 29,90" << ".price" << false << "29.9||29,90";
        QTest::newRow("neuseeland-neben-euro") << "NZ$ 20 / 12,99 €" << "span" << false << "12.99|EUR|12,99";
        QTest::newRow("us-dollar") << "US$ 5" << "span" << false << "5|USD|5";

        // The whole text one price, up to 40 characters.
        QTest::newRow("vk-etikett") << "VK: 3,49" << "span" << false << "3.49||3,49";
        QTest::newRow("inkl-mwst") << "3,49 inkl. MwSt." << "span" << false << "3.49||3,49";
        QTest::newRow("40-zeichen-mit-blanks") << QStringLiteral("Preis") + QString(31, u' ') + QStringLiteral("3,49") << "span" << false
                                               << "3.49||3,49";
        QTest::newRow("41-zeichen") << QStringLiteral("Preis") + QString(32, u' ') + QStringLiteral("3,49") << "span" << false << "-||3,49";
        QTest::newRow("41-zeichen-preisselektor") << QStringLiteral("Preis") + QString(32, u' ') + QStringLiteral("3,49") << "#preis" << false
                                                  << "3.49||3,49";
        QTest::newRow("41-zeichen-waehrung") << QStringLiteral("Preis") + QString(31, u' ') + QStringLiteral("3,49 €") << "span" << false
                                             << "3.49|EUR|3,49";

        // Structured values: a positive number, nothing else.
        QTest::newRow("daten-schluessel") << "12.99" << "@offers.price" << false << "12.99|EUR|12.99";
        QTest::newRow("daten-flag") << "12.99" << "span" << true << "12.99||12.99";
        QTest::newRow("daten-flag-und-schluessel") << "12.99" << "@price" << true << "12.99|EUR|12.99";
        QTest::newRow("daten-mit-text") << " 1.234,56 € " << "@price" << false << "1234.56|EUR|1.234,56 €";
        QTest::newRow("daten-prozent") << "20 %" << "span" << true << "20||20 %";
        QTest::newRow("daten-minus") << "-5" << "@price" << false << "-||-5";
        QTest::newRow("daten-text") << "abc" << "@price" << false << "-||abc";
        QTest::newRow("daten-null") << "0" << "@price" << false << "-||0";

        // Infinity is no price, however it is written.
        QTest::newRow("daten-inf") << "inf" << "@price" << false << "-||inf";
        QTest::newRow("daten-1e999") << "1e999" << "span" << true << "-||1e999";
        QTest::newRow("endlos-viele-ziffern") << QString(400, u'9') + QStringLiteral(" €") << ".price" << false
                                              << "-||" + QString(400, u'9');
        QTest::newRow("daten-nan") << "NaN" << "@price" << false << "-||NaN";

        QTest::newRow("leer") << "" << ".price" << false << "-||";
        QTest::newRow("blank") << " \u00a0\u202f\t" << "@price" << true << "-||";
    }
    void pruefen() {
        QFETCH(QString, text);
        QFETCH(QString, selektor);
        QFETCH(bool, strukturiert);
        QFETCH(QString, erwartet);
        QCOMPARE(als_text(find_verified_price(text, selektor, strukturiert)), erwartet);
    }

    // No value and a null selector; values of the page data by their text form.
    void werte() {
        QCOMPARE(find_verified_price(QStringView()), Preisfund{});
        QCOMPARE(find_verified_price(basis::Json(nullptr), u"@price"), Preisfund{});
        QCOMPARE(als_text(find_verified_price(QStringView(u"12,99"), QStringView())), QStringLiteral("12.99||12,99"));
        QCOMPARE(als_text(find_verified_price(basis::Json(0), u"@price")), QStringLiteral("-||0"));
        QCOMPARE(als_text(find_verified_price(basis::Json(12.5), u"@price")), QStringLiteral("12.5|EUR|12.5"));
        QCOMPARE(als_text(find_verified_price(basis::Json(19), u"span", true)), QStringLiteral("19||19"));
        QCOMPARE(als_text(find_verified_price(basis::Json("4,99 €"), u".preis")), QStringLiteral("4.99|EUR|4,99"));
        QCOMPARE(als_text(find_verified_price(basis::Json(true), u"@price")), QStringLiteral("-||True"));
        QCOMPARE(als_text(find_verified_price(5.0, u"@price")), QStringLiteral("5|EUR|5.0"));
        QCOMPARE(als_text(find_verified_price(-0.0, u"@price")), QStringLiteral("-||-0.0"));
    }

    void textform_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("text") << R"("12,99 €")" << "12,99 €";
        QTest::newRow("ganz") << "42" << "42";
        QTest::newRow("negativ") << "-7" << "-7";
        QTest::newRow("float") << "12.5" << "12.5";
        QTest::newRow("float-ganz") << "5.0" << "5.0";
        QTest::newRow("wahr") << "true" << "True";
        QTest::newRow("liste") << "[1,2]" << "[1, 2]";
    }
    void textform() {
        QFETCH(QString, json);
        QFETCH(QString, erwartet);
        const auto text = preise::textform(basis::Json::parse(json.toStdString()));
        QVERIFY(text);
        QCOMPARE(*text, erwartet);
    }

    // Long page texts: the tests stay bounded, and a currency far into the text still
    // counts for acceptance.
    void lange_texte() {
        QString ziffern;
        for (int i = 0; i < 100000; ++i)
            ziffern += QStringLiteral("1 ");
        QCOMPARE(als_text(find_verified_price(ziffern, u"span")), QStringLiteral("-||1"));

        const QString blanks = QStringLiteral("12,99") + QString(200000, u' ') + QStringLiteral("€");
        QCOMPARE(als_text(find_verified_price(blanks, u"span")), QStringLiteral("12.99||12,99"));

        const QString grund = QStringLiteral("2,99 € / 1 kg") + QString(100000, u' ') + QStringLiteral("x");
        QCOMPARE(find_verified_price(grund, u".price"), (Preisfund{std::nullopt, QString(), grund}));
    }
};

QTEST_GUILESS_MAIN(TestVerifiziert)
#include "test_verifiziert.moc"
