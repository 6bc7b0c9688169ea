// The marked text of a page's price element or tile turned into what the price reader reads:
// cents set apart joined with the separator the amount's grouping leaves free, a footnote's
// mark after whole cents kept apart, old and crossed-out parts dropped while the rest still
// reads as a price, and the marks never left in any text.
#include "preise/preistext.h"
#include "preise/seitentext.h"

#include <QtTest>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// The test's own short forms of the marks: [ ] for an old part, ^ before cents set apart.
QString markiert(const char* kurz) {
    QString t = s(kurz);
    t.replace(u'[', QChar(preise::ALT_ANFANG));
    t.replace(u']', QChar(preise::ALT_ENDE));
    t.replace(u'^', QChar(preise::CENT_GRENZE));
    return t;
}

QString betrag(const QString& text) {
    const auto b = preise::find_price(text).betrag;
    return b ? QString::number(*b, 'f', 2) : s("-");
}

}  // namespace

class TestSeitentext : public QObject {
    Q_OBJECT
private slots:
    void lesen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lesetext");
        QTest::addColumn<QString>("sichttext");
        QTest::addColumn<QString>("betrag");  // as find_price reads lesetext; "-" for none

        QTest::newRow("ohne marken") << markiert("12,99 €") << s("12,99 €") << s("12,99 €") << s("12.99");
        QTest::newRow("cent hochgestellt") << markiert("89^99 €") << s("89,99 €") << s("89,99 €") << s("89.99");
        QTest::newRow("tausender punkt") << markiert("1.299^00 €") << s("1.299,00 €") << s("1.299,00 €") << s("1299.00");
        QTest::newRow("klein mit EUR") << markiert("49^95 EUR") << s("49,95 EUR") << s("49,95 EUR") << s("49.95");
        QTest::newRow("waehrung davor") << markiert("€ 149^99") << s("€ 149,99") << s("€ 149,99") << s("149.99");
        QTest::newRow("englisch komma") << markiert("$1,299^00") << s("$1,299.00") << s("$1,299.00") << s("1299.00");
        QTest::newRow("schweiz apostroph") << markiert("CHF 5'609^95") << s("CHF 5'609.95") << s("CHF 5'609.95")
                                           << s("5609.95");
        QTest::newRow("tausender leer") << markiert("1 299^00 €") << s("1 299,00 €") << s("1 299,00 €") << s("1299.00");
        // Cents are two digits: one digit set apart after a whole amount is a footnote's mark, and
        // so is any after a no-cents mark.
        QTest::newRow("ein cent-ziffer") << markiert("7^9 €") << s("7 €") << s("7 9 €") << s("7.00");
        QTest::newRow("fussnote ganzer betrag") << markiert("799^1 €") << s("799 €") << s("799 1 €") << s("799.00");
        QTest::newRow("fussnote nach strich") << markiert("1.299,–^2 €") << s("1.299,– €") << s("1.299,– 2 €") << s("1299.00");
        QTest::newRow("fussnote nach bindestrich") << markiert("49,-^1 €") << s("49,- €") << s("49,- 1 €") << s("49.00");
        QTest::newRow("zwei ziffern nach strich") << markiert("49,–^12 €") << s("49,– €") << s("49,– 12 €") << s("49.00");
        QTest::newRow("leer vor den cent") << markiert("89 ^ 99 €") << s("89,99 €") << s("89,99 €") << s("89.99");
        // A footnote's mark after an amount with its cents: never a third decimal.
        QTest::newRow("fussnote") << markiert("12,99^1 €") << s("12,99 €") << s("12,99 1 €") << s("12.99");
        QTest::newRow("drei ziffern keine cent") << markiert("12^345 €") << s("12 345 €") << s("12 345 €") << s("12345.00");
        QTest::newRow("nichts davor") << markiert("€^99") << s("€ 99") << s("€ 99") << s("99.00");
        QTest::newRow("marke am ende") << markiert("89^") << s("89") << s("89") << s("89.00");
        QTest::newRow("gruppe zu lang") << markiert("12.3456^00 €") << s("12.3456,00 €") << s("12.3456,00 €")
                                        << betrag(s("12.3456,00 €"));

        QTest::newRow("alt und neu") << markiert("[99,99 €] 79,99 €") << s("79,99 €") << s("99,99 € 79,99 €") << s("79.99");
        QTest::newRow("neu und alt") << markiert("79,99 € [UVP 99,99 €]") << s("79,99 €") << s("79,99 € UVP 99,99 €")
                                     << s("79.99");
        QTest::newRow("nur alt") << markiert("[99,99 €]") << s("99,99 €") << s("99,99 €") << s("99.99");
        QTest::newRow("alt mit cent") << markiert("[1.499^00 €] 1.299^00 €") << s("1.299,00 €")
                                      << s("1.499,00 € 1.299,00 €") << s("1299.00");
        // A bare number beside a crossed-out price at its currency is no price of its own.
        QTest::newRow("rest ohne waehrung") << markiert("Größe 38 [129,95 €]") << s("Größe 38 129,95 €")
                                            << s("Größe 38 129,95 €") << s("129.95");
        // A bare amount with its cents beside a struck price with its currency is the price.
        QTest::newRow("alt und nackt mit cent") << markiert("[99,99 €] 79,99") << s("79,99") << s("99,99 € 79,99") << s("79.99");
        QTest::newRow("beides ohne waehrung") << markiert("[4.99] 3.39") << s("3.39") << s("4.99 3.39") << s("3.39");
        QTest::newRow("verschachtelt") << markiert("[statt [99,99 €] nur] 79,99 €") << s("79,99 €")
                                       << s("statt 99,99 € nur 79,99 €") << s("79.99");
        QTest::newRow("ende ohne anfang") << markiert("79,99 €] x") << s("79,99 € x") << s("79,99 € x") << s("79.99");
        QTest::newRow("anfang ohne ende") << markiert("79,99 € [99,99 €") << s("79,99 €") << s("79,99 € 99,99 €")
                                          << s("79.99");
        QTest::newRow("titel und alt") << markiert("Kinderwagen Serie 193\n[€ 2.499,00] € 2.166^50")
                                       << s("Kinderwagen Serie 193\n€ 2.166,50")
                                       << s("Kinderwagen Serie 193\n€ 2.499,00 € 2.166,50") << s("2166.50");
    }
    void lesen() {
        QFETCH(QString, text);
        QFETCH(QString, lesetext);
        QFETCH(QString, sichttext);
        QFETCH(QString, betrag);
        const QString gelesen = preise::lesetext(text);
        QCOMPARE(gelesen, lesetext);
        QCOMPARE(preise::sichttext(text), sichttext);
        QVERIFY(!preise::hat_marken(gelesen));
        QVERIFY(!preise::hat_marken(preise::sichttext(text)));
        QCOMPARE(::betrag(gelesen), betrag);
    }

    // A hit's price from the texts a script handed over: the price element's, else the tile's.
    void trefferpreis_data() {
        QTest::addColumn<QString>("preis_text");
        QTest::addColumn<QString>("kachel_text");
        QTest::addColumn<QString>("betrag");
        QTest::newRow("kachel alt und neu") << QString() << markiert("Grill Atlas\n[1.499,00 €] 1.299,00 €") << s("1299.00");
        QTest::newRow("kachel ohne waehrung") << QString() << s("Weizenmehl Type 405 AKTION! 3.96") << s("3.96");
        // Two amounts and no currency: no guess.
        QTest::newRow("zwei ohne waehrung") << QString() << s("Weizenmehl AKTION! 3.96 4.50") << s("-");
        QTest::newRow("ohne cent ohne waehrung") << QString() << s("Schrank 80 x 200") << s("-");
        // A price element that shows only a struck price leaves the tile to decide; alone it
        // is the only price shown.
        QTest::newRow("preisfeld nur alt") << markiert("[59,99 €]") << markiert("Liege Sun\n[59,99 €] 49,99 €") << s("49.99");
        QTest::newRow("nur alt ohne kachel") << markiert("[59,99 €]") << QString() << s("59.99");
        QTest::newRow("preisfeld vor kachel") << s("12,99 €") << markiert("Liege [15,99 €] 12,99 € 11,99 €") << s("12.99");
        QTest::newRow("nichts") << QString() << s("ausverkauft") << s("-");
    }
    void trefferpreis() {
        QFETCH(QString, preis_text);
        QFETCH(QString, kachel_text);
        QFETCH(QString, betrag);
        const auto b = preise::trefferpreis(preis_text, kachel_text).betrag;
        QCOMPARE(b ? QString::number(*b, 'f', 2) : s("-"), betrag);
    }

    // The tax note of the amount the reader takes: "b" gross, "n" net, "u" unclear, "-" none.
    void steuervermerk_data() {
        QTest::addColumn<QString>("kachel_text");
        QTest::addColumn<QString>("vermerk");
        QTest::newRow("inkl mwst") << s("Hafer 1,99 € inkl. MwSt.") << s("b");
        QTest::newRow("inkl der gesetzl mwst") << s("1,99 € inkl. der gesetzl. MwSt.") << s("b");
        QTest::newRow("brutto") << s("Kanne 16,80 € brutto") << s("b");
        QTest::newRow("inc vat") << s("Kettle £16.80 inc. VAT") << s("b");
        QTest::newRow("incl vat") << s("Kettle €16.80 incl VAT") << s("b");
        // A net amount alone is no price the reader takes, so it carries no note either.
        QTest::newRow("zzgl mwst") << s("Kanne 16,80 € zzgl. MwSt.") << s("-");
        QTest::newRow("netto") << s("Kanne 16,80 € netto") << s("-");
        QTest::newRow("ex vat") << s("Kettle €16.80 ex. VAT") << s("-");
        // Beside the price a net amount below it is no contradiction; above it, each net form is.
        QTest::newRow("netto darunter") << s("Kanne 19,99 € brutto, 16,80 € netto") << s("b");
        QTest::newRow("zzgl darueber") << s("Kanne 16,80 € brutto, 19,99 € zzgl. MwSt.") << s("u");
        QTest::newRow("ex vat darueber") << s("Kettle £16.80 inc. VAT, £19.99 ex. VAT") << s("u");
        QTest::newRow("excl vat darueber") << s("Kettle £16.80 inc. VAT, £19.99 excl. VAT") << s("u");
        // A net amount alone is no price; beside the gross one the gross one is, with its note.
        QTest::newRow("plus vat") << s("Kettle £19.99 plus VAT") << s("-");
        QTest::newRow("plus vat neben brutto") << s("100,00 € plus VAT (119,00 € inkl. MwSt.)") << s("b");
        QTest::newRow("exkl darueber") << s("Kanne 16,80 € inkl. MwSt., 19,99 € exkl.") << s("u");
        QTest::newRow("ohne vermerk") << s("Kanne 16,80 €") << s("-");
        QTest::newRow("kein preis") << s("Kanne inkl. MwSt.") << s("-");
        // The note goes with the amount it stands by: the gross price beside a net one.
        QTest::newRow("netto vor brutto") << s("Milchpulver 21,49 € netto 25,57 € inkl. MwSt.") << s("b");
        QTest::newRow("brutto vor netto") << s("Milchpulver 25,57 € inkl. MwSt. 21,49 € netto") << s("b");
        // A net amount above the gross one: no note can be trusted.
        QTest::newRow("vertauscht") << s("Preis 16,80 € brutto, 19,99 € netto") << s("u");
        // Too far from the amount to be its note.
        QTest::newRow("fern") << s("Kanne 16,80 € — Versand in 2 Tagen, alle Preise inkl. MwSt.") << s("-");
        QTest::newRow("nah an der grenze") << s("16,80 € Lieferung frei inkl. MwSt.") << s("b");
        // A word that only begins like a note is none.
        QTest::newRow("wortteil") << s("Inklusive Garantie 16,80 € Nettogewicht 5 kg") << s("-");
        QTest::newRow("grundpreis allein") << s("Grundpreis: 17,65 €/kg inkl. MwSt.") << s("-");
    }
    void steuervermerk() {
        QFETCH(QString, kachel_text);
        QFETCH(QString, vermerk);
        const preise::Steuervermerk v = preise::steuervermerk({}, kachel_text);
        const QString ist = v.unklar ? s("u") : v.brutto && !v.netto ? s("b") : v.netto && !v.brutto ? s("n") : !v.brutto ? s("-") : s("?");
        QCOMPARE(ist, vermerk);
        QVERIFY(!(v.unklar && (v.brutto || v.netto)));
    }

    void nur_altpreis_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("nur_alt");
        QTest::newRow("nur alt") << markiert("[59,99 €]") << true;
        QTest::newRow("alt und neu") << markiert("[59,99 €] 49,99 €") << false;
        QTest::newRow("ohne marken") << s("59,99 €") << false;
        QTest::newRow("alt ohne betrag") << markiert("[UVP] 49,99 €") << false;
        QTest::newRow("alt mit wort") << markiert("statt [59,99 €]") << true;
        QTest::newRow("leer") << QString() << false;
    }
    void nur_altpreis() {
        QFETCH(QString, text);
        QFETCH(bool, nur_alt);
        QCOMPARE(preise::nur_altpreis(text), nur_alt);
    }

    // A value of the page data gives way only where the page shows it struck through beside
    // another price.
    void datenpreis_data() {
        QTest::addColumn<double>("daten");
        QTest::addColumn<QString>("markiert");
        QTest::addColumn<QString>("betrag");
        QTest::newRow("daten gestrichen") << 1499.0 << markiert("[1.499,00 €] 1.299,00 €") << s("1299.00");
        QTest::newRow("daten wie gezeigt") << 1299.0 << markiert("[1.499,00 €] 1.299,00 €") << s("1299.00");
        QTest::newRow("anderer gestrichen") << 1499.0 << markiert("[1.399,00 €] 1.299,00 €") << s("1499.00");
        QTest::newRow("ungestrichen") << 1499.0 << s("1.499,00 € 1.299,00 €") << s("1499.00");
        QTest::newRow("nur gestrichen") << 1499.0 << markiert("[1.499,00 €]") << s("1499.00");
        QTest::newRow("nichts gezeigt") << 59.0 << QString() << s("59.00");
        QTest::newRow("daten null") << 0.0 << markiert("[1.499,00 €] 1.299,00 €") << s("-");
    }
    void datenpreis() {
        QFETCH(double, daten);
        QFETCH(QString, markiert);
        QFETCH(QString, betrag);
        const auto b = preise::datenpreis(daten, preise::trefferpreis({}, markiert), {markiert});
        QCOMPARE(b ? QString::number(*b, 'f', 2) : s("-"), betrag);
    }

    // Texts the page made odd: marks only, marks in long runs, a huge text. Nothing throws,
    // no mark is left, and the work stays bounded.
    void seltsam() {
        for (const QString& t : {markiert("^^^^"), markiert("[[[[]]]]"), markiert("]]][[["), QString(),
                                 markiert("1^2^3^4^5"), QString(50000, QChar(preise::CENT_GRENZE)),
                                 markiert("[").repeated(30000) + s("12,99 €")}) {
            QVERIFY(!preise::hat_marken(preise::lesetext(t)));
            QVERIFY(!preise::hat_marken(preise::sichttext(t)));
        }
        QCOMPARE(preise::lesetext(markiert("1^2^3")), s("1"));
        QCOMPARE(preise::lesetext(markiert("1^23^4")), s("1,23"));
    }
};

QTEST_APPLESS_MAIN(TestSeitentext)
#include "test_seitentext.moc"
