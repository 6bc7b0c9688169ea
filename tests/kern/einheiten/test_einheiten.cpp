// Package contents read from text: which amount counts (multi-pack, single amount, piece
// count), unit words, number reading, display text, similarity and unit prices.
// Amounts are compared as float_text, so that a last-digit error shows.
#include "basis/zahlen.h"
#include "bib/sprache.h"
#include "einheiten/einheiten.h"
#include "sprache/sprache.h"

#include <QtTest>

#include <limits>

using namespace einheiten;

namespace {
// Builds a content by hand, for values that reading a text would not give, such as the base "zz"
// or an amount of 2/3 g. `gesamt` is taken as passed and not worked out, so the caller keeps it in
// step with amount, pack count and unit factor.
std::optional<Inhaltsangabe> angabe(double menge, const char* einheit, QLatin1StringView art,
                                    long long gebinde, double gesamt) {
    // `text` and `menge_ganz` are not filled in here, so a test built on this helper must not rest
    // on them.
    Inhaltsangabe i;
    i.menge = menge;
    i.einheit = QString::fromUtf8(einheit);
    i.basis = QString(art);
    i.gebinde = gebinde;
    i.gesamt = gesamt;
    return i;
}
}  // namespace

// Qt Test runs each slot once per row of the slot with the same name plus `_data`. Columns are
// fetched by the name given to addColumn, so a renamed column has to change in both slots. The
// class has no fields, so no test hands anything to the next.
class TestEinheiten : public QObject {
    Q_OBJECT

private slots:
    // The size and both ends of the table are pinned, so adding, dropping or moving a unit at the
    // ends shows up here and the count has to follow.
    void tabellen() {
        QCOMPARE(EINHEITEN().size(), size_t(39));
        QCOMPARE(EINHEITEN().front().first, QStringLiteral("mg"));
        QCOMPARE(EINHEITEN().back().first, QStringLiteral("qm"));
        // A factor leads from the written unit to the base of its kind: 500 mg × 0.001 = 0.5 g,
        // and one t is 1000000 g.
        QCOMPARE(einheit_zu(u"mg")->faktor, 0.001);
        QCOMPARE(einheit_zu(u"t")->faktor, 1000000.0);
        QCOMPARE(einheit_zu(u"cm")->art, QString(LAENGE));
        QCOMPARE(einheit_zu(u"stück")->art, QString(STUECK));
        QCOMPARE(einheit_zu(u"m²")->art, QString(FLAECHE));
        // Only singular forms; no shortened or upper-case lookup.
        QVERIFY(!einheit_zu(u"dosen"));
        // "0,5 KG" is nevertheless read as kg in `lesen`: lower-casing is the reader's job, and
        // the lookup takes the word as it stands.
        QVERIFY(!einheit_zu(u"KG"));
        QCOMPARE(BASIS_NAME().value(QString(STUECK)), QStringLiteral("Stück"));
        QCOMPARE(BASIS_NAME().value(QString(FLAECHE)), QStringLiteral("m²"));
        // Leads from the base to the unit of the price: 1980 ml / 1000 = 1.98 l, the divisor of
        // the "liter" row in `grundpreise_data`.
        QCOMPARE(BASIS_FAKTOR().value(QString(VOLUMEN)), 1000.0);
    }

    void lesen_data() {
        QTest::addColumn<QString>("text");
        // A row with "-" ends the check early in `lesen`; of its other columns only `anzeige` is
        // compared.
        QTest::addColumn<QString>("menge");  // "-" for no content
        QTest::addColumn<QString>("einheit");
        QTest::addColumn<QString>("basis");
        // Qt Test checks the type of every streamed value against its column, so the rows need the
        // LL suffix; a plain int would not match.
        QTest::addColumn<qlonglong>("gebinde");
        QTest::addColumn<QString>("gesamt");
        QTest::addColumn<QString>("teil");
        QTest::addColumn<QString>("anzeige");

        // A multi-pack anywhere wins.
        QTest::newRow("gebinde-vorn") << "2 x 500 g (1 kg)" << "500.0" << "g" << "g" << 2LL << "1000.0" << "2 x 500 g" << "2 × 500 g";
        // The single amount 1 kg stands first, yet the later multi-pack is taken. Both total 1000
        // g, so only `menge`, `gebinde` and `teil` tell the two readings apart.
        QTest::newRow("gebinde-hinten") << "1 kg (2 x 500 g)" << "500.0" << "g" << "g" << 2LL << "1000.0" << "2 x 500 g" << "2 × 500 g";
        // `menge` stays in the written unit while `gesamt` is in the base: 6 × 0.33 l × 1000 =
        // 1980 ml.
        QTest::newRow("ohne-leerzeichen") << "6x0,33l" << "0.33" << "l" << "ml" << 6LL << "1980.0" << "6x0,33l" << "6 × 0,33 l";
        QTest::newRow("gross-X") << "6 X 0,5 L" << "0.5" << "l" << "ml" << 6LL << "3000.0" << "6 X 0,5 L" << "6 × 0,5 l";
        QTest::newRow("stern") << "3*250g" << "250.0" << "g" << "g" << 3LL << "750.0" << "3*250g" << "3 × 250 g";
        QTest::newRow("mal-zeichen") << "Wasser 6 × 1,5 Liter" << "1.5" << "liter" << "ml" << 6LL << "9000.0" << "6 × 1,5 Liter" << "6 × 1,5 liter";
        // A pack count with a fraction makes no multi-pack, and the 5 behind the point is not
        // taken for one either. What is left is the single amount 100 g.
        QTest::newRow("packs-nur-ganz") << "2.5 x 100 g" << "100.0" << "g" << "g" << 1LL << "100.0" << "100 g" << "100 g";
        // Zero packs are kept as read and give a total of 0, which the similarity and the unit
        // price must cope with further down. The display leaves the count out, as it does for one
        // pack.
        QTest::newRow("null-packs") << "0 x 500 g" << "500.0" << "g" << "g" << 0LL << "0.0" << "0 x 500 g" << "500 g";
        // "er" is no unit, so there is no multi-pack; the text falls through to the piece count
        // 10, and the 3 does not multiply it.
        QTest::newRow("gebinde-ohne-einheit-uebersprungen") << "3 x 10er" << "10.0" << "stk" << "stk" << 1LL << "10.0" << "10er" << "10 stk";
        // Unit words: the whole letter run, lower-cased; a letter outside a-z, µ, ² ends it.
        QTest::newRow("stueck-umlaut") << "12 Stück" << "12.0" << "st" << "stk" << 1LL << "12.0" << "12 St" << "12 st";
        QTest::newRow("stk-punkt") << "3 Stk." << "3.0" << "stk" << "stk" << 1LL << "3.0" << "3 Stk" << "3 stk";
        // All letters lie within a-z, so the whole word is the unit. In "Stück" the run ends at
        // the ü and leaves "st", which is a unit as well.
        QTest::newRow("stueck-ue") << "6 Stueck" << "6.0" << "stueck" << "stk" << 1LL << "6.0" << "6 Stueck" << "6 stueck";
        QTest::newRow("kg-gross") << "0,5 KG" << "0.5" << "kg" << "g" << 1LL << "500.0" << "0,5 KG" << "0,5 kg";
        QTest::newRow("milligramm") << "500 mg" << "500.0" << "mg" << "g" << 1LL << "0.5" << "500 mg" << "500 mg";
        // The base of a length is the metre, not the smallest unit: 10 cm × 0.01 = 0.1 m.
        QTest::newRow("zentimeter") << "10 cm" << "10.0" << "cm" << "m" << 1LL << "0.1" << "10 cm" << "10 cm";
        QTest::newRow("quadratmeter") << "5 m²" << "5.0" << "m²" << "m2" << 1LL << "5.0" << "5 m²" << "5 m²";
        QTest::newRow("blatt-nach-A4") << "A4 Papier 500 Blatt" << "500.0" << "blatt" << "stk" << 1LL << "500.0" << "500 Blatt" << "500 blatt";
        // A number followed by a word that is no unit does not end the search; it goes on to 250
        // ml.
        QTest::newRow("kein-wort-uebersprungen") << "Art. 4711 Farbe rot 250 ml" << "250.0" << "ml" << "ml" << 1LL << "250.0" << "250 ml" << "250 ml";
        // Numbers: a point is always a decimal point; no amount from the middle of a number.
        QTest::newRow("punkt-dezimal") << "1.234 kg" << "1.234" << "kg" << "g" << 1LL << "1234.0" << "1.234 kg" << "1,234 kg";
        // Digits of other scripts count as digits too: these two are 1 and 2, so 12 kg = 12000 g,
        // and the display writes them as ASCII digits.
        QTest::newRow("unicode-ziffern") << QString::fromUtf8("١٢ kg") << "12.0" << "kg" << "g" << 1LL << "12000.0" << QString::fromUtf8("١٢ kg") << "12 kg";
        // The display keeps six significant digits and turns to an exponent beyond that; `menge`
        // and `gesamt` keep the full value.
        QTest::newRow("anzeige-exponent") << "1234567 g" << "1234567.0" << "g" << "g" << 1LL << "1234567.0" << "1234567 g" << "1,23457e+06 g";
        QTest::newRow("geschuetztes-leerzeichen") << QString::fromUtf8("500\u00a0g") << "500.0" << "g" << "g" << 1LL << "500.0" << "500 g" << "500 g";
        // Piece counts: in front of a single amount they multiply, unless it counts pieces.
        QTest::newRow("stueckzahl-allein") << "10er Pack Eier" << "10.0" << "stk" << "stk" << 1LL << "10.0" << "10er" << "10 stk";
        QTest::newRow("stueckzahl-bindestrich") << "12-er Pack" << "12.0" << "stk" << "stk" << 1LL << "12.0" << "12-er" << "12 stk";
        QTest::newRow("stueckzahl-gross") << "10 ER" << "10.0" << "stk" << "stk" << 1LL << "10.0" << "10 ER" << "10 stk";
        // 10 × 150 g = 1500 g. `teil` holds the amount only, unlike a multi-pack, where it spans
        // the count as well.
        QTest::newRow("stueckzahl-mal-menge") << QString::fromUtf8("10er Pack à 150 g") << "150.0" << "g" << "g" << 10LL << "1500.0" << "150 g" << "10 × 150 g";
        // Both numbers count the same pieces, so the result is 10 and not 10 × 10 = 100.
        QTest::newRow("stueckzahl-nicht-auf-stueck") << "10er Pack 10 Stück" << "10.0" << "st" << "stk" << 1LL << "10.0" << "10 St" << "10 st";
        // A piece count behind the amount is ignored: the total stays at 330 ml, not 24 × 330.
        QTest::newRow("stueckzahl-danach-zaehlt-nicht") << "Cola 0,33 l 24er" << "0.33" << "l" << "ml" << 1LL << "330.0" << "0,33 l" << "0,33 l";
        // The letter right before the digits rules out a piece count; otherwise this would be 10 ×
        // 5 kg.
        QTest::newRow("stueckzahl-im-wort-nicht") << "x10er 5 kg" << "5.0" << "kg" << "g" << 1LL << "5000.0" << "5 kg" << "5 kg";
        // Nothing found.
        QTest::newRow("dosen") << "3 Dosen" << "-" << "" << "" << 0LL << "" << "" << "";
        // The whole word is compared, so the g at the start of "gratis" does not make 500 g.
        QTest::newRow("gratis") << "500 gratis" << "-" << "" << "" << 0LL << "" << "" << "";
        // Two separators make no number, and the tail "5 g" or "000,5 g" must not be picked out of
        // it.
        QTest::newRow("komma-nach-punkt") << "1.000,5 g" << "-" << "" << "" << 0LL << "" << "" << "";
        QTest::newRow("stueckzahl-angeklebt") << "10erPack" << "-" << "" << "" << 0LL << "" << "" << "";
        QTest::newRow("ohne-ziffern") << "Milch" << "-" << "" << "" << 0LL << "" << "" << "";
        QTest::newRow("leer") << "" << "-" << "" << "" << 0LL << "" << "" << "";
        QTest::newRow("null") << QString() << "-" << "" << "" << 0LL << "" << "" << "";
    }

    void lesen() {
        QFETCH(QString, text);
        QFETCH(QString, menge);
        QFETCH(QString, einheit);
        QFETCH(QString, basis);
        QFETCH(qlonglong, gebinde);
        QFETCH(QString, gesamt);
        QFETCH(QString, teil);
        QFETCH(QString, anzeige);

        const auto i = inhalt_lesen(text);
        // Called before the check for a content, because an empty optional has to give an empty
        // text as well.
        QCOMPARE(als_text(i), anzeige);
        if (menge == u"-") {
            QVERIFY(!i);
            return;
        }
        QVERIFY(i);
        QCOMPARE(basis::float_text(i->menge), menge);
        QCOMPARE(i->einheit, einheit);
        QCOMPARE(i->basis, basis);
        QCOMPARE(i->gebinde, gebinde);
        QCOMPARE(basis::float_text(i->gesamt), gesamt);
        QCOMPARE(i->text, teil);
    }

    // Both texts give the amount 10 in pieces; `menge_ganz` is what tells a count such as "10er"
    // from a number written with a unit.
    void stueckzahl_ist_ganz() {
        QVERIFY(inhalt_lesen(u"10er Pack Eier")->menge_ganz);
        QVERIFY(!inhalt_lesen(u"10 Stück")->menge_ganz);
    }

    // Counts beyond the integer range skip that match instead of wrapping around.
    void riesige_zahlen() {
        // Thirty nines are far beyond a signed 64-bit integer, which ends at about 9.2e18.
        const QString lang(30, QLatin1Char('9'));
        // Only the first multi-pack is dropped. The search goes on to 2 x 100 g = 200 g and does
        // not fall back to the single amount 500 g.
        auto i = inhalt_lesen(QString(lang + QStringLiteral(" x 500 g 2 x 100 g")));
        QVERIFY(i);
        QCOMPARE(i->gebinde, 2LL);
        QCOMPARE(i->gesamt, 200.0);

        // Here only the count is dropped; the amount behind it stays and stands for one pack.
        i = inhalt_lesen(QString(lang + QStringLiteral("er 250 g")));
        QVERIFY(i);
        QCOMPARE(i->gebinde, 1LL);
        QCOMPARE(i->gesamt, 250.0);

        QVERIFY(!inhalt_lesen(QString(lang + QStringLiteral("er"))));
        // A piece count that does not fit is passed over in favour of the next one.
        i = inhalt_lesen(QString(lang + QStringLiteral("er 12er")));
        QVERIFY(i);
        QCOMPARE(i->menge, 12.0);

        // An amount itself may be large: it is a floating-point number.
        i = inhalt_lesen(QString(lang + QStringLiteral(" g")));
        QVERIFY(i);
        // The double nearest to thirty nines is 1e30 itself.
        QCOMPARE(i->gesamt, 1e30);
    }

    // Long runs of digits and blanks, and texts with many skipped matches, are searched in one
    // pass each, not retried per character or rechecked per match.
    void lange_eingaben() {
        // No time is measured here. A search that starts anew at every digit would take some 2e10
        // steps for this run and show only in the running time.
        QString text(200000, QLatin1Char('7'));
        text += QString(200000, QLatin1Char(' ')) + QStringLiteral("x 3 kg");
        auto i = inhalt_lesen(text);  // the pack count does not fit: that multi-pack is skipped
        QVERIFY(i);
        QCOMPARE(i->gebinde, 1LL);
        QCOMPARE(i->gesamt, 3000.0);

        // Blanks are allowed on both sides of the hyphen of a piece count, so both gaps are made
        // long.
        text = QStringLiteral("1") + QString(200000, QLatin1Char(' ')) + QStringLiteral("-") +
               QString(200000, QLatin1Char(' ')) + QStringLiteral("er");
        i = inhalt_lesen(text);
        QVERIFY(i);
        QCOMPARE(i->menge, 1.0);

        // Each "1 x 1" lacks a unit and is skipped; only the last pair is a multi-pack.
        text = QStringLiteral("1 x ").repeated(50000) + QStringLiteral("2 x 5 ml");
        i = inhalt_lesen(text);
        QVERIFY(i);
        QCOMPARE(i->text, QStringLiteral("2 x 5 ml"));
        QVERIFY(!inhalt_lesen(QStringLiteral("12 gx ").repeated(50000)));
    }

    // A lone surrogate in page text is no error and changes no match.
    void einzelne_surrogate() {
        // A QString holds UTF-16 units and may carry half a pair. One half stands directly before
        // the amount and one behind it, followed by a complete pair.
        const QString text = QString(QChar(0xD800)) + QStringLiteral("500 g ") + QChar(0xDC00) +
                             QStringLiteral("😀");
        const auto i = inhalt_lesen(text);
        QVERIFY(i);
        QCOMPARE(i->text, QStringLiteral("500 g"));
    }

    // A comma and a point both serve as the decimal sign, but only one of them may occur.
    void zahl_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("wert");
        QTest::newRow("komma") << "0,33" << "0.33";
        QTest::newRow("punkt") << "1.234" << "1.234";
        QTest::newRow("ganz") << "500" << "500.0";
        QTest::newRow("zwei-trenner") << "1.234,5" << "-";
        QTest::newRow("buchstaben") << "abc" << "-";
        QTest::newRow("leer") << "" << "-";
    }

    void zahl() {
        QFETCH(QString, text);
        QFETCH(QString, wert);
        const auto z = _zahl(text);
        QCOMPARE(z ? basis::float_text(*z) : QStringLiteral("-"), wert);
    }

    // The value is the smaller total divided by the larger one, in the base unit and rounded to
    // four decimals: 330 / 333 = 0.99099… becomes 0.991, 1000 / 3000 becomes 0.3333.
    void aehnlichkeit_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<double>("wert");
        QTest::newRow("gleich") << "500 g" << "0,5 kg" << 1.0;
        QTest::newRow("halb") << "500 g" << "1 kg" << 0.5;
        QTest::newRow("gerundet") << "330 ml" << "333 ml" << 0.991;
        QTest::newRow("symmetrisch") << "333 ml" << "330 ml" << 0.991;
        QTest::newRow("vier-stellen") << "1 kg" << "3 kg" << 0.3333;
        QTest::newRow("andere-art") << "500 g" << "500 ml" << 0.0;
        // A total of 0 gives 0.0.
        QTest::newRow("null-packs") << "0 x 500 g" << "500 g" << 0.0;
        QTest::newRow("eins-fehlt") << "500 g" << "Milch" << 0.0;
        // Two missing contents are not alike: nothing is known about either.
        QTest::newRow("beide-fehlen") << "" << "" << 0.0;
        QTest::newRow("stueck-gegen-zahl") << "10er" << "10 Stück" << 1.0;
    }

    void aehnlichkeit() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(double, wert);
        // Exact: QCOMPARE on doubles would accept an unrounded quotient.
        QCOMPARE(basis::float_text(mengen_aehnlichkeit(inhalt_lesen(a), inhalt_lesen(b))),
                 basis::float_text(wert));
    }

    // Needs two contents with the same base; the amounts do not matter. Two missing contents fail
    // here just as they score 0.0 above.
    void vergleichbarkeit() {
        const auto g = inhalt_lesen(u"500 g");
        QVERIFY(vergleichbar(g, inhalt_lesen(u"2 kg")));
        QVERIFY(!vergleichbar(g, inhalt_lesen(u"2 l")));
        QVERIFY(!vergleichbar(g, std::nullopt));
        QVERIFY(!vergleichbar(std::nullopt, g));
        QVERIFY(!vergleichbar(std::nullopt, std::nullopt));
    }

    void grundpreise_data() {
        QTest::addColumn<double>("preis");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("wert");  // float_text, "-" for none
        QTest::addColumn<QString>("einheit");
        // The expected value repeats the division by the total in kg, 500 / 1000 = 0.5, because
        // another order of operations may differ in the last digit.
        QTest::newRow("kilo") << 2.49 << "500 g" << basis::float_text(2.49 / 0.5) << "€/kg";
        QTest::newRow("liter") << 5.94 << "6 x 0,33 l" << basis::float_text(5.94 / 1.98) << "€/l";
        QTest::newRow("meter") << 1.0 << "10 cm" << basis::float_text(1.0 / 0.1) << "€/m";
        QTest::newRow("stueck") << 3.0 << "10er Pack Eier" << "0.3" << "€/Stück";
        QTest::newRow("flaeche") << 20.0 << "4 qm" << "5.0" << "€/m²";
        // No total means no price and no unit, instead of an infinite price.
        QTest::newRow("null-packs") << 2.0 << "0 x 500 g" << "-" << "";
        QTest::newRow("kein-inhalt") << 2.0 << "Milch" << "-" << "";
    }

    void grundpreise() {
        QFETCH(double, preis);
        QFETCH(QString, text);
        QFETCH(QString, wert);
        QFETCH(QString, einheit);
        const Grundpreis g = grundpreis(preis, inhalt_lesen(text));
        QCOMPARE(g.wert ? basis::float_text(*g.wert) : QStringLiteral("-"), wert);
        QCOMPARE(g.einheit, einheit);
    }

    // A base outside the known kinds gives an empty result even though the total is valid. The
    // second line is the counterpart with a known one: 2.00 for 1000 g is 2.0 per kg.
    void grundpreis_kennt_art_nicht() {
        QCOMPARE(grundpreis(2.0, angabe(1, "x", QLatin1StringView("zz"), 1, 1.0)), Grundpreis{});
        QCOMPARE(grundpreis(2.0, angabe(1, "kg", GEWICHT, 1, 1000.0)).wert, std::optional<double>(2.0));
    }

    // The content as shown, in both interface languages: the pack count grouped like every
    // count, the amount with the language's decimal sign and no grouping.
    void anzeige_data() {
        QTest::addColumn<double>("menge");
        QTest::addColumn<qlonglong>("gebinde");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("englisch");
        // The smallest power of ten still written out; the next one down switches to the exponent.
        QTest::newRow("klein") << 0.0001 << 1LL << "0,0001 g" << "0.0001 g";
        QTest::newRow("exponent-klein") << 0.00001 << 1LL << "1e-05 g" << "1e-05 g";
        QTest::newRow("sechs-stellen") << 123456.0 << 1LL << "123456 g" << "123456 g";
        QTest::newRow("gerundet") << 2.0 / 3.0 << 2LL << "2 × 0,666667 g" << "2 × 0.666667 g";
        QTest::newRow("ein-gebinde") << 5.5 << 1LL << "5,5 g" << "5.5 g";
        QTest::newRow("tausend gebinde") << 0.5 << 1000LL << "1.000 × 0,5 g" << "1,000 × 0.5 g";
    }

    void anzeige() {
        QFETCH(double, menge);
        QFETCH(qlonglong, gebinde);
        QFETCH(QString, text);
        QFETCH(QString, englisch);
        // Amount times packs is the right total only because g is the base unit itself, with
        // factor 1.
        const auto angegeben = angabe(menge, "g", GEWICHT, gebinde, menge * gebinde);
        QCOMPARE(als_text(angegeben), text);
        // The lambda ends the life of `en` before the comparison. The next row expects German
        // again, so the English setting must not outlast this one call.
        const QString gezeigt = [&] {
            const testbib::Sprache en(QStringLiteral("en"));
            return als_text(angegeben);
        }();
        QCOMPARE(gezeigt, englisch);
    }

    // A quantity and its unit stay on one line wherever a label wraps the text.
    void zusammenhalten_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        // Spelled out as a name because it looks like an ordinary blank in a literal.
        const QString nb(QChar(0x00a0));
        QTest::newRow("liter") << QStringLiteral("Rapsöl 5 l") << QStringLiteral("Rapsöl 5") + nb + u'l';
        // Only the blank between number and unit is replaced; those around the pair remain places
        // where a line may break.
        QTest::newRow("komma und gramm") << QStringLiteral("Käse 2,5 kg Block") << QStringLiteral("Käse 2,5") + nb + QStringLiteral("kg Block");
        QTest::newRow("gebinde") << QStringLiteral("Cola 6 x 0,33 l") << QStringLiteral("Cola 6") + nb + u'x' + nb + QStringLiteral("0,33") + nb + u'l';
        QTest::newRow("mal-zeichen") << QStringLiteral("12 × 1 l") << QStringLiteral("12") + nb + QStringLiteral("×") + nb + u'1' + nb + u'l';
        QTest::newRow("stueck") << QStringLiteral("Servietten 100 Stück") << QStringLiteral("Servietten 100") + nb + QStringLiteral("Stück");
        QTest::newRow("prozent") << QStringLiteral("Sahne 30 %") << QStringLiteral("Sahne 30") + nb + u'%';
        // A word that only begins like a unit is no unit; a number alone stays as it is.
        QTest::newRow("kein einheitswort") << QStringLiteral("5 liebe Grüße, 3 Gläser") << QStringLiteral("5 liebe Grüße, 3 Gläser");
        QTest::newRow("jahr") << QStringLiteral("Modell 2024 Edition") << QStringLiteral("Modell 2024 Edition");
        // QCOMPARE treats a null and an empty QString as equal, so this row does not settle which
        // of the two comes back.
        QTest::newRow("leer") << QString() << QString();
    }
    void zusammenhalten() {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        // The namespace is needed: inside the class the slot of the same name hides the function.
        QCOMPARE(einheiten::zusammenhalten(text), erwartet);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc file follows because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestEinheiten)
#include "test_einheiten.moc"
