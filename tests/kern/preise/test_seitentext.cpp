// The marked text of a page's price element or tile turned into what the price reader reads:
// cents set apart joined with the separator the amount's grouping leaves free, a footnote's
// mark after whole cents kept apart, old and crossed-out parts dropped while the rest still
// reads as a price, and the marks never left in any text.
#include "preise/preistext.h"
#include "preise/seitentext.h"

#include <QtTest>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// The test's own short forms of the marks: [ ] for a part named old, { ] for a struck one, ^
// before cents set apart.
QString markiert(const char* kurz) {
    QString t = s(kurz);
    t.replace(u'[', QChar(preise::ALT_ANFANG));
    t.replace(u'{', QChar(preise::STRICH_ANFANG));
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
        // A struck price is never read, also where it is the only one shown; a price named old by
        // its markup only is then the price a person sees.
        QTest::newRow("gestrichen und neu") << markiert("{99,99 €] 79,99 €") << s("79,99 €") << s("99,99 € 79,99 €") << s("79.99");
        QTest::newRow("nur gestrichen") << markiert("{29,99 €] ausverkauft") << s("ausverkauft") << s("29,99 € ausverkauft")
                                        << s("-");
        QTest::newRow("gestrichen und benannt") << markiert("{39,99 €] [29,99 €]") << s("29,99 €") << s("39,99 € 29,99 €")
                                                << s("29.99");
        QTest::newRow("gestrichen in benanntem") << markiert("[UVP {39,99 €]] ausverkauft") << s("ausverkauft")
                                                 << s("UVP 39,99 € ausverkauft") << s("-");
        QTest::newRow("gestrichen allein bleibt") << markiert(" {25,99 €] ") << s("25,99 €") << s("25,99 €") << s("25.99");
        QTest::newRow("gestrichen ohne ende") << markiert("ausverkauft {29,99 €") << s("ausverkauft")
                                              << s("ausverkauft 29,99 €") << s("-");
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
        // A tile whose only amount is struck through has no price, with or without its price element.
        QTest::newRow("ausverkauft gestrichen") << QString() << markiert("Kaffeemühle\n{29,99 €] ausverkauft") << s("-");
        QTest::newRow("ausverkauft preisfeld") << markiert("{29,99 €]") << markiert("Kaffeemühle\n{29,99 €] ausverkauft") << s("-");
        // A struck price alone is its element's own (an old price's place).
        QTest::newRow("nur gestrichen ohne kachel") << markiert("{59,99 €]") << QString() << s("59.99");
        QTest::newRow("groesse neben gestrichen") << QString() << markiert("Laufschuh Größe 38\n{129,95 €] ausverkauft") << s("-");
        // A title's number beside an old price alone is no price either.
        QTest::newRow("titelzahl neben altpreis") << QString() << s("Leuchte 25\nstatt 1.299,00 € ausverkauft") << s("-");
        QTest::newRow("titelzahl neben gestrichen") << QString() << markiert("Leuchte 25\n{1.299,00 €] ausverkauft") << s("-");
        QTest::newRow("ganzer betrag an waehrung") << QString() << s("Kanne Nova\n999 €") << s("999.00");
        QTest::newRow("waehrung davor") << QString() << s("Laufschuh Größe 38 € 107") << s("107.00");
        QTest::newRow("geschuetztes leerzeichen") << QString() << s("18\u00a0€\n4229770955053") << s("18.00");
        QTest::newRow("gestrichen neben neu") << QString() << markiert("Liege Sun\n{59,99 €] 49,99 €") << s("49.99");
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
        QTest::newRow("daten durchgestrichen") << 1499.0 << markiert("{1.499,00 €] 1.299,00 €") << s("1299.00");
        // Named old by a word, before or after the amount.
        QTest::newRow("statt") << 1299.0 << s("999,00 € statt 1.299,00 €") << s("999.00");
        QTest::newRow("uvp davor") << 899.0 << s("UVP 899,00 €\n749,00 €") << s("749.00");
        // A net amount beside the gross price is no old price: the data keep it.
        QTest::newRow("netto") << 100.0 << s("119,00 € inkl. MwSt.\n100,00 € zzgl. MwSt.") << s("100.00");
    }
    void datenpreis() {
        QFETCH(double, daten);
        QFETCH(QString, markiert);
        QFETCH(QString, betrag);
        const auto b = preise::datenpreis(daten, preise::trefferpreis({}, markiert), {markiert});
        QCOMPARE(b ? QString::number(*b, 'f', 2) : s("-"), betrag);
    }

    // Where the page shows an amount as old: in any struck or old part, or by a word in its own phrase.
    void als_alt_gezeigt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("betrag");
        QTest::addColumn<bool>("alt");
        QTest::newRow("gestrichen") << markiert("{1.499,00 €] 1.299,00 €") << 1499.0 << true;
        QTest::newRow("der neue") << markiert("{1.499,00 €] 1.299,00 €") << 1299.0 << false;
        QTest::newRow("zweiter alter teil") << markiert("[1.499,00 €] 1.299,00 €\nZubehör {29,99 €] 19,99 €") << 29.99 << true;
        QTest::newRow("statt") << s("999,00 € statt 1.299,00 €") << 1299.0 << true;
        QTest::newRow("statt nicht beim preis") << s("999,00 € statt 1.299,00 €") << 999.0 << false;
        QTest::newRow("statt in klammern") << s("999,00 € (statt 1.299,00 €)") << 1299.0 << true;
        QTest::newRow("uvp danach") << s("29,99 € UVP\n19,99 €") << 29.99 << true;
        QTest::newRow("uvp in klammern danach") << s("562,99 € (UVP) 321,99 €") << 562.99 << true;
        QTest::newRow("uvp in der naechsten zeile") << s("Leuchte 1\n999,00 €\nUVP 1.299,00 €") << 999.0 << false;
        QTest::newRow("uvp nennt den vorigen") << s("562,99 € (UVP) 321,99 €") << 321.99 << false;
        QTest::newRow("wort vor dem vorigen betrag") << s("statt 1.399,00 € nur 1.299,00 €") << 1299.0 << false;
        QTest::newRow("zeile endet") << s("Statt\n1.299,00 €") << 1299.0 << false;
        QTest::newRow("komma endet") << s("Sonst statt UVP, heute nur 1.299,00 €") << 1299.0 << false;
        QTest::newRow("strich endet") << s("UVP – jetzt 1.299,00 €") << 1299.0 << false;
        QTest::newRow("niedrigster preis") << s("Niedrigster Preis der letzten 30 Tage: 899,00 €\n749,00 €") << 899.0 << true;
        QTest::newRow("uvp mit doppelpunkt") << s("UVP: 899,00 €") << 899.0 << true;
        QTest::newRow("englisch was") << s("Was £29.99 Now £19.99") << 29.99 << true;
        QTest::newRow("wortteil") << s("Wasserkocher 29,99 €") << 29.99 << false;
        QTest::newRow("original im namen") << s("Original Bosch Akku 899,00 €") << 899.0 << false;
        QTest::newRow("ohne betrag") << s("statt 1.299,00 €") << 999.0 << false;
        QTest::newRow("leer") << QString() << 5.0 << false;
    }
    void als_alt_gezeigt() {
        QFETCH(QString, text);
        QFETCH(double, betrag);
        QFETCH(bool, alt);
        QCOMPARE(preise::als_alt_gezeigt(text, betrag), alt);
    }

    // Whether the box around a proposed price place shows its amount as the price.
    void im_umfeld_preis_data() {
        QTest::addColumn<double>("betrag");
        QTest::addColumn<QString>("umfeld");
        QTest::addColumn<bool>("preis");
        QTest::newRow("allein") << 129.0 << s("129,00 € inkl. MwSt.") << true;
        QTest::newRow("leer") << 129.0 << QString() << true;
        QTest::newRow("statt allein") << 129.0 << s("statt 129,00 €") << false;
        QTest::newRow("uvp allein") << 129.0 << s("UVP 129,00 €") << false;
        QTest::newRow("statt neben preis") << 1299.0 << s("999,00 € statt 1.299,00 €") << false;
        QTest::newRow("preis neben statt") << 999.0 << s("999,00 € statt 1.299,00 €") << true;
        QTest::newRow("gestrichen im kasten") << 149.0 << markiert("{149,00 €] 119,00 €") << false;
        QTest::newRow("benannt alt im kasten") << 149.0 << markiert("[149,00 €] 119,00 €") << false;
        QTest::newRow("anderer preis daneben") << 11.90 << s("11,90 € netto 10,00 €") << true;
        QTest::newRow("preis neben gestrichen") << 119.0 << markiert("{149,00 €] 119,00 €") << true;
    }
    void im_umfeld_preis() {
        QFETCH(double, betrag);
        QFETCH(QString, umfeld);
        QFETCH(bool, preis);
        QCOMPARE(preise::im_umfeld_preis(betrag, umfeld), preis);
    }

    // The same give-way over a list of texts, as the run and the page hit hand them over.
    void datenpreis_liste() {
        const std::vector<QString> texte = {s("749,00 €"), s("Artikel Nova\nUVP 899,00 €\n749,00 €\ninkl. MwSt.")};
        const auto b = preise::datenpreis(899.0, preise::trefferpreis(texte[0]), texte);
        QCOMPARE(b ? QString::number(*b, 'f', 2) : s("-"), s("749.00"));
        QCOMPARE(*preise::datenpreis(899.0, preise::trefferpreis(texte[0]), std::vector<QString>{texte[0]}), 899.0);
    }

    // Texts the page made odd: marks only, marks in long runs, a huge text. Nothing throws,
    // no mark is left, and the work stays bounded.
    void seltsam() {
        for (const QString& t : {markiert("^^^^"), markiert("[[[[]]]]"), markiert("]]][[["), QString(),
                                 markiert("1^2^3^4^5"), QString(50000, QChar(preise::CENT_GRENZE)),
                                 markiert("[").repeated(30000) + s("12,99 €"),
                                 markiert("{").repeated(30000) + s("12,99 €"), markiert("{[{[]]]]]")}) {
            QVERIFY(!preise::hat_marken(preise::lesetext(t)));
            QVERIFY(!preise::hat_marken(preise::sichttext(t)));
        }
        QCOMPARE(preise::lesetext(markiert("1^2^3")), s("1"));
        QCOMPARE(preise::lesetext(markiert("1^23^4")), s("1,23"));
    }
};

QTEST_APPLESS_MAIN(TestSeitentext)
#include "test_seitentext.moc"
