// Normalised package contents (record, comparison key, equality and hashing) and the
// similarity of product titles. Totals are compared as float_text, so that a last-digit
// error shows.
#include "basis/zahlen.h"
#include "produktintelligenz/inhalt.h"

#include <QSet>
#include <QtTest>

#include <unordered_set>

using namespace produktintelligenz;

namespace {
// Checks how a package text becomes an Inhalt with raw text, total in a base unit, unit and number
// of packs, and how two such records are compared: strictly by equality and hash, or loosely by
// the key of unit and total. A second group covers the title path, in which _text_normalisieren
// reduces a title to its telling words and textaehnlichkeit rates two titles from 0 to 1. Optional
// numbers go through one helper that writes "-" when there is none, so the tables can state a
// missing value as text.
QString zahl(const std::optional<double>& w) {
    return w ? basis::float_text(*w) : QStringLiteral("-");
}
}  // namespace

class TestInhalt : public QObject {
    Q_OBJECT

private slots:
    void normalisieren_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("roh");
        QTest::addColumn<QString>("gesamt");  // "-" for no value
        QTest::addColumn<QString>("einheit");
        QTest::addColumn<QString>("packungen");

        // The total covers all packs and is converted to the base unit: 6 x 0.5 l is 3 l, so 3000
        // ml, and the 6 is kept separately.
        QTest::newRow("gebinde-liter") << "6 x 0,5 l" << "6 x 0,5 l" << "3000.0" << "ml" << "6.0";
        QTest::newRow("kilo-gross") << "1,5 KG" << "1,5 KG" << "1500.0" << "g" << "1.0";
        QTest::newRow("milligramm") << "500 mg" << "500 mg" << "0.5" << "g" << "1.0";
        QTest::newRow("zentiliter") << "33 cl" << "33 cl" << "330.0" << "ml" << "1.0";
        QTest::newRow("stueck-gross") << QString::fromUtf8("3 STÜCK") << QString::fromUtf8("3 STÜCK") << "3.0" << "Stück" << "1.0";
        QTest::newRow("stk") << "12 Stk" << "12 Stk" << "12.0" << "Stück" << "1.0";
        QTest::newRow("stueck-ue") << "4 stueck" << "4 stueck" << "4.0" << "Stück" << "1.0";
        QTest::newRow("mal-zeichen") << QString::fromUtf8("2×250g") << QString::fromUtf8("2×250g") << "500.0" << "g" << "2.0";
        QTest::newRow("packs-mit-dezimal") << "2.5 x 100 g" << "2.5 x 100 g" << "250.0" << "g" << "2.5";
        // Zero packs count as one. Multiplying by 0 would turn a readable 500 g into a total of
        // nothing.
        QTest::newRow("null-packs-zaehlen-eins") << "0 x 500 g" << "0 x 500 g" << "500.0" << "g" << "1.0";
        // The leftmost quantity wins: "1 kg" is taken and the bracket ignored, so the number of
        // packs is 1 and not 2.
        QTest::newRow("linker-treffer") << "1 kg (2 x 500 g)" << "1 kg (2 x 500 g)" << "1000.0" << "g" << "1.0";
        // A multiplier counts when it stands before the quantity; "x 2" behind it is not read.
        QTest::newRow("packs-danach-nicht") << "500 g x 2" << "500 g x 2" << "500.0" << "g" << "1.0";
        QTest::newRow("kein-anfang-noetig") << "Zero500ml" << "Zero500ml" << "500.0" << "ml" << "1.0";
        // The match does not cover both separators: it begins after the dot with "000,5", which
        // reads as 0.5. Unlike _float, the search does not take the dot as a thousands separator.
        QTest::newRow("beginnt-nach-punkt") << "1.000,5 g" << "1.000,5 g" << "0.5" << "g" << "1.0";
        // The unit must end at a word boundary, and the hyphen is one. The same rule keeps the "l"
        // in "lt" and "Liter" from being read as litres.
        QTest::newRow("wortgrenze-bindestrich") << "100g-Packung" << "100g-Packung" << "100.0" << "g" << "1.0";
        // The raw text is trimmed and each run of white space, here with a no-break space, becomes
        // one blank.
        QTest::newRow("roh-zusammengezogen") << QString::fromUtf8("  Milch\u00a01 l ") << "Milch 1 l" << "1000.0" << "ml" << "1.0";
        QTest::newRow("roh-tab-zeilen") << "Milch\t\n 1   l" << "Milch 1 l" << "1000.0" << "ml" << "1.0";
        // Nothing recognised: no total, no unit, no packs.
        QTest::newRow("liter-ausgeschrieben") << QString::fromUtf8("2 × 1,5 Liter") << QString::fromUtf8("2 × 1,5 Liter") << "-" << "" << "-";
        QTest::newRow("lt") << "1 lt" << "1 lt" << "-" << "" << "-";
        QTest::newRow("stueckzahl") << "10er Pack Eier" << "10er Pack Eier" << "-" << "" << "-";
        // A quantity of zero counts as not recognised: unit and packs are dropped along with the
        // total.
        QTest::newRow("null-menge") << "0 g" << "0 g" << "-" << "" << "-";
        QTest::newRow("null-komma-null") << "0,0 kg" << "0,0 kg" << "-" << "" << "-";
        QTest::newRow("ohne-zahl") << "Milch" << "Milch" << "-" << "" << "-";
        QTest::newRow("leer") << "" << "" << "-" << "" << "-";
        QTest::newRow("blanks") << " \t " << "" << "-" << "" << "-";
        QTest::newRow("null") << QString() << "" << "-" << "" << "-";
    }

    void normalisieren() {
        QFETCH(QString, text);
        QFETCH(QString, roh);
        QFETCH(QString, gesamt);
        QFETCH(QString, einheit);
        QFETCH(QString, packungen);

        const Inhalt i = inhalt_normalisieren(text);
        QCOMPARE(i.roh(), roh);
        QCOMPARE(zahl(i.gesamt()), gesamt);
        QCOMPARE(i.einheit(), einheit);
        QCOMPARE(zahl(i.packungen()), packungen);
        QCOMPARE(i.schluessel().has_value(), gesamt != u"-");
        // Comparing with a record built from the raw text alone shows that no unit or number of
        // packs is left behind when nothing was recognised.
        if (gesamt == u"-")
            QCOMPARE(i, Inhalt(roh));
    }

    // The key holds the unit and the total rounded to six decimals. Raw text and number of packs
    // are left out, which lets differently written contents agree.
    void schluessel() {
        QCOMPARE(inhalt_normalisieren(u"6 x 0,5 l").schluessel(),
                 std::optional(Schluessel{QStringLiteral("ml"), 3000.0}));
        QCOMPARE(inhalt_normalisieren(u"0,1234567 kg").schluessel(),
                 std::optional(Schluessel{QStringLiteral("g"), 123.4567}));
        // Rounded on the exact value: 0.0000005 lies just below the tie.
        QCOMPARE(Inhalt(QString(), 0.0000005, QStringLiteral("g"), 1.0).schluessel()->gesamt, 0.0);
        // Seen from the row above, this is the other side of the rounding: 0.0000015 goes up to
        // 0.000002, which float_text writes as 2e-06.
        QCOMPARE(basis::float_text(Inhalt(QString(), 0.0000015, QStringLiteral("g"), 1.0).schluessel()->gesamt), QStringLiteral("2e-06"));
        // A total without a unit, or a unit without a total, has no key.
        QVERIFY(!Inhalt(QStringLiteral("x"), 5.0, QString(), 1.0).schluessel());
        QVERIFY(!Inhalt(QStringLiteral("x"), std::nullopt, QStringLiteral("g")).schluessel());
        // Same content, different text: records differ, keys agree.
        const Inhalt kilo = inhalt_normalisieren(u"1 kg");
        const Inhalt gramm = inhalt_normalisieren(u"1000 g");
        QVERIFY(kilo != gramm);
        QCOMPARE(kilo.schluessel(), gramm.schluessel());
        // Three packs of 330 ml and a single 990 ml have the same key, as the number of packs is
        // not part of it.
        QCOMPARE(inhalt_normalisieren(u"3 x 0,33 l").schluessel(), inhalt_normalisieren(u"990 ml").schluessel());
        // Equal totals are not enough: grams and millilitres are never converted into each other
        // here, so the unit keeps the keys apart.
        QVERIFY(inhalt_normalisieren(u"500 g").schluessel() != inhalt_normalisieren(u"500 ml").schluessel());
    }

    void gleichheit_und_hash() {
        const Inhalt a = inhalt_normalisieren(u"6 x 0,5 l");
        const Inhalt b = inhalt_normalisieren(u"6 x 0,5 l");
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        QCOMPARE(std::hash<Inhalt>{}(a), std::hash<Inhalt>{}(b));
        // Equality takes in the number of packs, unlike the key: 6 against 5 packs differ even
        // with the same text, total and unit.
        QVERIFY(a != Inhalt(a.roh(), a.gesamt(), a.einheit(), 5.0));
        // A missing number of packs is a state of its own and does not equal 1.
        QVERIFY(Inhalt(QStringLiteral("x")) != Inhalt(QStringLiteral("x"), std::nullopt, QString(), 1.0));

        // -0.0 and 0.0 are equal, so they share a hash.
        const Inhalt plus(QStringLiteral("x"), 0.0, QStringLiteral("g"), 1.0);
        const Inhalt minus(QStringLiteral("x"), -0.0, QStringLiteral("g"), 1.0);
        QCOMPARE(plus, minus);
        QCOMPARE(qHash(plus), qHash(minus));

        // Four records leave three entries: the two equal ones merge, while "1 kg" and "1000 g"
        // differ in their raw text. QSet relies on qHash and the standard set below on std::hash,
        // so both are put to use.
        QSet<Inhalt> menge{a, b, inhalt_normalisieren(u"1 kg"), inhalt_normalisieren(u"1000 g")};
        QCOMPARE(menge.size(), 3);
        std::unordered_set<Inhalt> std_menge{a, b, Inhalt()};
        QCOMPARE(std_menge.size(), size_t(2));
    }

    void zahl_lesen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("wert");
        QTest::newRow("komma") << "0,5" << "0.5";
        // With both separators present the dot groups thousands and is dropped, giving 1234.5; a
        // dot alone, as in the next row, is the decimal point.
        QTest::newRow("tausender-und-komma") << "1.234,5" << "1234.5";
        QTest::newRow("nur-punkt") << "1.5" << "1.5";
        QTest::newRow("umgeben") << "  7 " << "7.0";
        QTest::newRow("nicht-lesbar") << "abc" << "-";
        QTest::newRow("leer") << "" << "-";
        QTest::newRow("null") << QString() << "-";
    }

    void zahl_lesen() {
        QFETCH(QString, text);
        QFETCH(QString, wert);
        QCOMPARE(zahl(_float(text)), wert);
    }

    void titel_normalisieren_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ergebnis");
        // Words of one character are dropped: the text splits into "milch", "3", "5", "1" and "l",
        // and "milch" is left.
        QTest::newRow("stop-und-kurz") << "Milch 3,5% 1 l" << "milch";
        // Accented letters other than umlauts act as separators, so "Crème" falls apart into "cr"
        // and "me".
        QTest::newRow("akzent-trennt") << QString::fromUtf8("Café Crème") << "caf cr me";
        QTest::newRow("sz-gefaltet") << QString::fromUtf8("Straße") << "strasse";
        QTest::newRow("grosses-sz") << QString::fromUtf8("STRAẞE") << "strasse";
        QTest::newRow("umlaute-bleiben") << QString::fromUtf8("ÄÖÜ Test") << QString::fromUtf8("äöü test");
        // Folding resolves the ligature into "fi", and "mit" is dropped as a stop word.
        QTest::newRow("ligatur") << QString::fromUtf8("ﬁt mit Öl") << QString::fromUtf8("fit öl");
        QTest::newRow("stopwoerter") << QString::fromUtf8("Tee für die Kanne und the pot") << "tee kanne pot";
        // The dot separates too: "1.5l" becomes "1" and "5l", and the single "1" is then dropped.
        QTest::newRow("zeichen-trennen") << "Coca-Cola_Zero/1.5l" << "coca cola zero 5l";
        QTest::newRow("leer") << "" << "";
        QTest::newRow("null") << QString() << "";
    }

    void titel_normalisieren() {
        QFETCH(QString, text);
        QFETCH(QString, ergebnis);
        QCOMPARE(_text_normalisieren(text), ergebnis);
    }

    void aehnlichkeit_data() {
        QTest::addColumn<QString>("alt");
        QTest::addColumn<QString>("neu");
        QTest::addColumn<double>("wert");
        QTest::newRow("beide-fehlen") << QString() << QString() << 1.0;
        // Both titles consist of stop words and end up empty. Two empty titles count as equal,
        // whereas one empty side, as in the next rows, gives 0.
        QTest::newRow("beide-leer-nach-normalisierung") << "Der Die Das" << "und mit" << 1.0;
        QTest::newRow("einer-leer") << "x" << "Milch" << 0.0;
        QTest::newRow("anderer-leer") << "Milch" << "" << 0.0;
        QTest::newRow("fett-ignoriert") << "Milch 3,5% 1 l" << "Milch 1,5% 1 l" << 1.0;
        // The order of words does not count. Compared as plain character sequences, the two would
        // share just one of the words.
        QTest::newRow("wortfolge") << "ab cd" << "cd ab" << 1.0;
        QTest::newRow("sz") << QString::fromUtf8("Straße") << "Strasse" << 1.0;
        // The value is twice the matching characters over the sum of both lengths. "coca cola
        // zero" has 14 characters, "coca cola zero 5l" has 17, and 14 match: 28 / 31.
        QTest::newRow("coca-cola") << "Coca-Cola Zero 1,5 l" << "Coca Cola Zero 1.5l" << 0.9032258064516129;
        // "caf cr me" and "cafe creme" share "caf", " cr" and "me", so 8 characters: 16 / 19.
        QTest::newRow("cafe") << QString::fromUtf8("Café Crème") << "Cafe Creme" << 0.8421052631578947;
        QTest::newRow("nutella") << "Nutella 450g" << "Nutella Nuss-Nougat-Creme 450 g" << 0.5365853658536586;
        QTest::newRow("goldbaeren") << QString::fromUtf8("Haribo Goldbären 200g") << "Haribo Goldbaeren 200 g" << 0.9047619047619048;
        QTest::newRow("nichts-gemeinsam") << "abc def ghi" << "xyz" << 0.0;
        // In a second title of 200 characters or more, frequent characters start no block.
        QTest::newRow("haeufige-zeichen") << QString(150, QLatin1Char('a')) + QString(150, QLatin1Char('b'))
                                          << QString(150, QLatin1Char('b')) + QString(150, QLatin1Char('a')) << 0.0;
    }

    void aehnlichkeit() {
        QFETCH(QString, alt);
        QFETCH(QString, neu);
        QFETCH(double, wert);
        // Exact: QCOMPARE on doubles would accept a near miss.
        QCOMPARE(basis::float_text(textaehnlichkeit(alt, neu)), basis::float_text(wert));
    }

    // Page text with a lone surrogate is no error.
    void einzelne_surrogate() {
        // The first half of a surrogate pair stands without its second half. The content behind it
        // must still be found, and the raw text must keep the odd character unchanged.
        const QString text = QString(QChar(0xD800)) + QStringLiteral("Milch 1 l");
        const Inhalt i = inhalt_normalisieren(text);
        QCOMPARE(i.gesamt(), std::optional<double>(1000.0));
        QCOMPARE(i.roh(), text);
    }
};

QTEST_GUILESS_MAIN(TestInhalt)
#include "test_inhalt.moc"
