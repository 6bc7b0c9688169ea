// Number helpers: rounding on the exact double, shortest round-trip float text, strict
// and data-style parsing, German display. Results are compared as float_text, so that a
// wrong sign of zero or a last-digit error shows.
#include "basis/fehler.h"
#include "basis/zahlen.h"
#include "sprache/sprache.h"

#include <QtTest>

#include <clocale>
#include <cmath>
#include <limits>

using namespace basis;

namespace {
const double unendlich = std::numeric_limits<double>::infinity();
// NaN compares unequal to everything, itself included, so expected results are held as text: "nan"
// equals "nan", where a check with == would fail.
const double nan_wert = std::numeric_limits<double>::quiet_NaN();

// Folds an optional into one comparable text. "<keins>" cannot be confused with a number, and
// since the value goes through float_text, -0.0 stays distinct from 0.0, which == would treat as
// equal.
QString als_text(const std::optional<double>& w) { return w ? basis::float_text(*w) : QStringLiteral("<keins>"); }
}  // namespace

// Qt Test calls each private slot as a test. A slot named like another plus "_data" fills the
// table for it, and the test then runs once per row, so renaming one of such a pair means renaming
// both.
class TestZahlen : public QObject {
    Q_OBJECT

private slots:
    // Each row gives x, the number of places and the expected float_text. The string literals land
    // in the QString column because Qt's stream operator for test data turns them into QString.
    void runden_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("stellen");
        QTest::addColumn<QString>("erwartet");
        // The double 2.675 is 2.67499999999999982236431605997495353221893310546875.
        QTest::newRow("unter-der-mitte") << 2.675 << 2 << "2.67";
        // The double nearest to 1.005 lies just below it, at about 1.00499999999999989, so two
        // places give 1.00. The expected text is "1.0" because float_text drops the second zero.
        QTest::newRow("1.005") << 1.005 << 2 << "1.0";
        // Here x * 100 rounds to the tie and would mislead: the exact values decide.
        QTest::newRow("0.005") << 0.005 << 2 << "0.01";
        // 0.015 is stored slightly below the tie and goes down to 0.01, while 0.025 in the next
        // row is stored slightly above and goes up to 0.03. Multiplying by 100 first would turn
        // them into 1.5 and 2.5 and lose that difference.
        QTest::newRow("0.015") << 0.015 << 2 << "0.01";
        QTest::newRow("0.025") << 0.025 << 2 << "0.03";
        QTest::newRow("0.075") << 0.075 << 2 << "0.07";
        QTest::newRow("0.165") << 0.165 << 2 << "0.17";
        // 0.125 and 0.375 are exact ties: to the even digit.
        QTest::newRow("mitte-gerade-ab") << 0.125 << 2 << "0.12";
        // 0.375 lies exactly between 0.37 and 0.38. The 8 is even, so this tie goes up, while
        // 0.125 goes down to 0.12.
        QTest::newRow("mitte-gerade-auf") << 0.375 << 2 << "0.38";
        // With no places the tie rule works on whole numbers: 2.5 gives 2 and 3.5 gives 4.
        // std::round would give 3 for the first, as it moves ties away from zero.
        QTest::newRow("2.5") << 2.5 << 0 << "2.0";
        QTest::newRow("3.5") << 3.5 << 0 << "4.0";
        QTest::newRow("0.5") << 0.5 << 0 << "0.0";
        QTest::newRow("9.5") << 9.5 << 0 << "10.0";
        QTest::newRow("-2.5") << -2.5 << 0 << "-2.0";
        // The sign survives rounding to zero. Comparing doubles would not notice its loss, since
        // -0.0 == 0.0; the text does.
        QTest::newRow("-0.5-behaelt-vorzeichen") << -0.5 << 0 << "-0.0";
        QTest::newRow("-0.0001") << -0.0001 << 3 << "-0.0";
        QTest::newRow("123.456") << 123.456 << 1 << "123.5";
        // 0.1 + 0.2 is about 0.30000000000000004441. The 4 stands in the 17th place, so 16 places
        // cut it away and 17 places keep it.
        QTest::newRow("summe-16") << 0.1 + 0.2 << 16 << "0.3";
        QTest::newRow("summe-17") << 0.1 + 0.2 << 17 << "0.30000000000000004";
        // The exact decimal expansion of the double 0.1 ends after 55 places, so rounding to 323
        // or 400 must change nothing. A factor of 10^400 would not fit into a double.
        QTest::newRow("viele-stellen") << 0.1 << 323 << "0.1";
        QTest::newRow("jenseits-stellen") << 0.1 << 400 << "0.1";
        QTest::newRow("gross-unveraendert") << 1.5e300 << 2 << "1.5e+300";
        // Negative places round to tens, hundreds, ...
        QTest::newRow("hunderter") << 1234.5 << -2 << "1200.0";
        // 1250 is halfway between 1200 and 1300, and the even hundreds digit 2 wins. For 1350 the
        // candidates are 1300 and 1400, so the 4 wins and the value goes up.
        QTest::newRow("hunderter-mitte-gerade") << 1250.0 << -2 << "1200.0";
        QTest::newRow("hunderter-mitte-ungerade") << 1350.0 << -2 << "1400.0";
        // This is the next double above 1250. Being one step past the tie is enough to round up,
        // so the digits behind the tie have to be looked at down to the last one.
        QTest::newRow("hunderter-knapp-ueber-mitte") << 1250.0000000000002 << -2 << "1300.0";
        // Halfway between 0 and 10 the zero counts as the even digit, so 5 becomes 0, whereas 15
        // goes to 20.
        QTest::newRow("zehner-5") << 5.0 << -1 << "0.0";
        QTest::newRow("zehner-15") << 15.0 << -1 << "20.0";
        QTest::newRow("zehner-25") << 25.0 << -1 << "20.0";
        QTest::newRow("zehner-negativ") << -15.0 << -1 << "-20.0";
        QTest::newRow("zehner-negativ-null") << -4.0 << -1 << "-0.0";
        // All five digits are rounded away, yet 99999 is nearer to 100000 than to 0. The carry has
        // to create a sixth digit that x does not have.
        QTest::newRow("uebertrag") << 99999.0 << -5 << "100000.0";
        // A tie whose 5 is followed by fourteen zeros: 4.5e15 lies between 4e15 and 5e15, and the
        // even 4 wins. The result is below 1e16, so the text stays in fixed form.
        QTest::newRow("lange-mitte") << 4500000000000000.0 << -15 << "4000000000000000.0";
        // 123 is far less than half of 10^400, so the result is zero with the sign of x, although
        // 10^400 itself has no double.
        QTest::newRow("jenseits-links") << 123.0 << -400 << "0.0";
        QTest::newRow("jenseits-links-negativ") << -123.0 << -400 << "-0.0";
        // Infinities and NaN pass through unchanged for any number of places. runden_ganz differs
        // here: it throws for them.
        QTest::newRow("inf") << unendlich << 2 << "inf";
        QTest::newRow("-inf") << -unendlich << -2 << "-inf";
        QTest::newRow("nan") << nan_wert << 0 << "nan";
    }
    void runden() {
        QFETCH(double, x);
        QFETCH(int, stellen);
        QFETCH(QString, erwartet);
        QCOMPARE(basis::float_text(basis::runden(x, stellen)), erwartet);
    }

    // The largest double, about 1.798e308, would round at 308 places to 2e308, which no double can
    // hold. That is reported as Eingabefehler instead of returning infinity.
    void runden_ueberlauf() {
        QVERIFY_THROWS_EXCEPTION(Eingabefehler, basis::runden(1.7976931348623157e308, -308));
    }

    // The expected values need the LL suffix: Qt Test checks the type of each streamed value
    // against its column, and a plain int does not match qlonglong.
    void runden_ganz_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<qlonglong>("erwartet");
        QTest::newRow("2.5") << 2.5 << 2LL;
        QTest::newRow("3.5") << 3.5 << 4LL;
        QTest::newRow("-2.5") << -2.5 << -2LL;
        QTest::newRow("-3.5") << -3.5 << -4LL;
        // The largest double below 0.5. Adding 0.5 to it gives exactly 1.0 in double arithmetic,
        // so a floor(x + 0.5) would return 1 instead of 0.
        QTest::newRow("knapp-unter-halb") << 0.49999999999999994 << 0LL;
        QTest::newRow("2.6") << 2.6 << 3LL;
        QTest::newRow("gross") << 1e18 << 1000000000000000000LL;
        // -2^63 is exactly representable as a double and is the smallest qlonglong, so it still
        // converts. Its positive counterpart stands among the errors below.
        QTest::newRow("kleinste") << -9223372036854775808.0 << std::numeric_limits<long long>::min();
    }
    void runden_ganz() {
        QFETCH(double, x);
        QFETCH(qlonglong, erwartet);
        QCOMPARE(basis::runden_ganz(x), erwartet);
    }

    // Inputs with no qlonglong result: each must throw Eingabefehler, because converting such a
    // double to an integer is undefined in C++.
    void runden_ganz_fehler_data() {
        QTest::addColumn<double>("x");
        QTest::newRow("inf") << unendlich;
        QTest::newRow("-inf") << -unendlich;
        QTest::newRow("nan") << nan_wert;
        // One more than the largest qlonglong, 9223372036854775807. That maximum itself becomes
        // 2^63 when converted to double, so a check of the form x > maximum would let this value
        // through.
        QTest::newRow("2^63") << 9223372036854775808.0;
        QTest::newRow("1e19") << 1e19;
    }
    void runden_ganz_fehler() {
        QFETCH(double, x);
        QVERIFY_THROWS_EXCEPTION(Eingabefehler, basis::runden_ganz(x));
    }

    // The expected texts use the fewest digits that still read back as the same double, and a
    // finite number shows either a point or an exponent.
    void float_text_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("5") << 5.0 << "5.0";
        QTest::newRow("0.1") << 0.1 << "0.1";
        QTest::newRow("null") << 0.0 << "0.0";
        QTest::newRow("minus-null") << -0.0 << "-0.0";
        // The sum needs 17 significant digits to be told apart from its neighbour 0.3, while a
        // third in the next row is already unique with 16.
        QTest::newRow("summe") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("drittel") << 1.0 / 3.0 << "0.3333333333333333";
        QTest::newRow("123.456") << 123.456 << "123.456";
        QTest::newRow("100") << 100.0 << "100.0";
        // Fixed from 1e-4 up to below 1e16, exponent outside.
        QTest::newRow("0.0001") << 0.0001 << "0.0001";
        QTest::newRow("1e-05") << 1e-05 << "1e-05";
        QTest::newRow("-2.5e-05") << -2.5e-05 << "-2.5e-05";
        QTest::newRow("1.5e-07") << 1.5e-07 << "1.5e-07";
        QTest::newRow("1e15") << 1e15 << "1000000000000000.0";
        // Between 2^53 and 2^54 doubles are 2 apart, so this is the last one below 1e16 and the
        // last in fixed form. The exponent form begins with the next row.
        QTest::newRow("unter-1e16") << 9999999999999998.0 << "9999999999999998.0";
        QTest::newRow("1e16") << 1e16 << "1e+16";
        QTest::newRow("1e22") << 1e22 << "1e+22";
        QTest::newRow("1e100") << 1e100 << "1e+100";
        QTest::newRow("1.5e300") << 1.5e300 << "1.5e+300";
        QTest::newRow("1.2345678901234568e17") << 123456789012345680.0 << "1.2345678901234568e+17";
        QTest::newRow("groesste") << std::numeric_limits<double>::max() << "1.7976931348623157e+308";
        // The smallest positive double is about 4.94e-324, but no other double is nearer to
        // 5e-324, so a single digit is enough.
        QTest::newRow("kleinste-subnormale") << std::numeric_limits<double>::denorm_min() << "5e-324";
        QTest::newRow("inf") << unendlich << "inf";
        QTest::newRow("-inf") << -unendlich << "-inf";
        QTest::newRow("nan") << nan_wert << "nan";
    }
    // Checks float_text, then float_zeichen, which must give the same characters as a std::string,
    // and then the way back through float_lesen.
    void float_text() {
        QFETCH(double, x);
        QFETCH(QString, erwartet);
        QCOMPARE(basis::float_text(x), erwartet);
        QCOMPARE(QString::fromStdString(float_zeichen(x)), erwartet);
        // Round trip: the text reads back as the same double.
        if (std::isfinite(x)) QCOMPARE(als_text(basis::float_lesen(erwartet)), erwartet);
    }

    // Qt sets the C locale from the environment; a decimal comma there must not leak in.
    void unabhaengig_vom_gebietsschema() {
        // With a null pointer setlocale only queries. The returned text may be overwritten by the
        // next setlocale call, so it is copied into a QByteArray before the locale changes.
        const char* vorher = std::setlocale(LC_NUMERIC, nullptr);
        const QByteArray gesichert = vorher ? QByteArray(vorher) : QByteArray("C");
        // The second name is tried only if the first is not installed. A failed setlocale leaves
        // the locale as it was, so the skip has nothing to restore.
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE"))
            QSKIP("no German locale installed");
        // The three calls run under the decimal comma and only store their results. A failing
        // QCOMPARE returns from the function at once, so comparing here would leave the German
        // locale in force for the tests that follow.
        const QString text = basis::float_text(0.5);
        const double r = basis::runden(2.675, 2);
        const auto gelesen = basis::dezimal_lesen(u"1.25");
        std::setlocale(LC_NUMERIC, gesichert.constData());
        QCOMPARE(text, QStringLiteral("0.5"));
        QCOMPARE(r, 2.67);
        QCOMPARE(gelesen, std::optional<double>(1.25));
    }

    // Strict reading: an optional sign followed by ASCII digits and nothing else. The result
    // column is text so that one column covers both numbers and nullopt.
    void ganzzahl_lesen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");  // "<keins>" for nullopt
        const QString k = QStringLiteral("<keins>");
        QTest::newRow("null") << "0" << "0";
        QTest::newRow("plus") << "+5" << "5";
        QTest::newRow("minus") << "-12" << "-12";
        QTest::newRow("fuehrende-nullen") << "007" << "7";
        QTest::newRow("groesste") << "9223372036854775807" << "9223372036854775807";
        // The magnitude 9223372036854775808 does not fit into a positive qlonglong. A reader that
        // collects the digits first and negates afterwards would overflow on this valid input.
        QTest::newRow("kleinste") << "-9223372036854775808" << "-9223372036854775808";
        // One past either limit gives nullopt; the value is neither clamped to the limit nor
        // wrapped around.
        QTest::newRow("ueberlauf") << "9223372036854775808" << k;
        QTest::newRow("ueberlauf-negativ") << "-9223372036854775809" << k;
        QTest::newRow("sehr-lang") << "99999999999999999999999" << k;
        QTest::newRow("leer") << "" << k;
        QTest::newRow("nur-plus") << "+" << k;
        QTest::newRow("nur-minus") << "-" << k;
        QTest::newRow("doppeltes-minus") << "--1" << k;
        QTest::newRow("blank-vorn") << " 1" << k;
        QTest::newRow("blank-hinten") << "1 " << k;
        // Underscores, exponents and foreign digits are refused here, although float_lesen accepts
        // all three in its own table.
        QTest::newRow("unterstrich") << "1_000" << k;
        QTest::newRow("punkt") << "1.0" << k;
        QTest::newRow("exponent") << "1e3" << k;
        QTest::newRow("arabisch-indisch") << QStringLiteral("\u0661\u0662") << k;
        QTest::newRow("vollbreit") << QStringLiteral("\uFF11") << k;
    }
    void ganzzahl_lesen() {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        const auto w = basis::ganzzahl_lesen(text);
        QCOMPARE(w ? QString::number(*w) : QStringLiteral("<keins>"), erwartet);
    }

    // A sign and one point are allowed, and at least one digit must stand on either side of the
    // point. Exponents, blanks, inf and nan give nullopt.
    void dezimal_lesen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        const QString k = QStringLiteral("<keins>");
        QTest::newRow("einfach") << "1.5" << "1.5";
        QTest::newRow("minus") << "-0.25" << "-0.25";
        QTest::newRow("plus") << "+3" << "3.0";
        QTest::newRow("punkt-am-ende") << "1." << "1.0";
        QTest::newRow("punkt-am-anfang") << ".5" << "0.5";
        QTest::newRow("minus-punkt") << "-.5" << "-0.5";
        QTest::newRow("nullen") << "007.50" << "7.5";
        QTest::newRow("minus-null") << "-0" << "-0.0";
        // The text must become the nearest double, whose shortest text is "2.675" again. An error
        // in the last bit would show as a longer number.
        QTest::newRow("genau-gerundet") << "2.675" << "2.675";
        // The 1 stands in the 401st place, so the value is below the smallest double. That counts
        // as a successful reading of 0.0, whereas 10^400 in the next row gives nullopt.
        QTest::newRow("unterlauf") << "0." + QString(400, u'0') + "1" << "0.0";
        QTest::newRow("ueberlauf") << "1" + QString(400, u'0') << k;
        QTest::newRow("leer") << "" << k;
        QTest::newRow("nur-punkt") << "." << k;
        QTest::newRow("nur-vorzeichen") << "+" << k;
        QTest::newRow("zwei-punkte") << "1.2.3" << k;
        QTest::newRow("exponent") << "1e5" << k;
        QTest::newRow("komma") << "1,5" << k;
        QTest::newRow("blank") << " 1" << k;
        QTest::newRow("blank-hinten") << "1 " << k;
        QTest::newRow("inf") << "inf" << k;
        QTest::newRow("nan") << "nan" << k;
        QTest::newRow("unterstrich") << "1_0" << k;
        QTest::newRow("arabisch-indisch") << QStringLiteral("\u0661") << k;
    }
    void dezimal_lesen() {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        QCOMPARE(als_text(basis::dezimal_lesen(text)), erwartet);
    }

    // The tolerant reader for data: it trims white space, takes exponents, inf and nan in any
    // case, and underscores between digits.
    void float_lesen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        const QString k = QStringLiteral("<keins>");
        QTest::newRow("blanks") << " 1.5 " << "1.5";
        QTest::newRow("steuer-leerraum") << "\t\n-2e3\r\x0b\x0c" << "-2000.0";
        QTest::newRow("exponent-gross") << "1E-5" << "1e-05";
        QTest::newRow("plus-punkt-exponent") << "+.5e1" << "5.0";
        QTest::newRow("punkt-exponent") << "1.e2" << "100.0";
        // An underscore counts only with a digit on both sides, so this reads as 1000.0001. The
        // rows below cover it doubled, at either end and next to the point.
        QTest::newRow("unterstriche") << "1_000.000_1" << "1000.0001";
        QTest::newRow("unterstrich-im-exponent") << "1e1_0" << "10000000000.0";
        QTest::newRow("doppelter-unterstrich") << "1__0" << k;
        QTest::newRow("unterstrich-vorn") << "_1" << k;
        QTest::newRow("unterstrich-hinten") << "1_" << k;
        QTest::newRow("unterstrich-vor-punkt") << "1_.5" << k;
        QTest::newRow("unterstrich-nach-punkt") << "1._5" << k;
        // Removing underscores before looking at the words would turn this into "inf", so their
        // position has to be checked first.
        QTest::newRow("unterstrich-in-inf") << "in_f" << k;
        QTest::newRow("inf") << "inf" << "inf";
        QTest::newRow("INF") << "INF" << "inf";
        QTest::newRow("-Infinity") << "-Infinity" << "-inf";
        QTest::newRow("+iNfInItY") << "+iNfInItY" << "inf";
        QTest::newRow("nan") << " nan " << "nan";
        // The sign is accepted, but the text form of NaN carries none.
        QTest::newRow("-NaN") << "-NaN" << "nan";
        QTest::newRow("infinit") << "infinit" << k;
        QTest::newRow("infinityx") << "infinityx" << k;
        QTest::newRow("nan1") << "nan1" << k;
        QTest::newRow("leer") << "" << k;
        QTest::newRow("nur-blanks") << "   " << k;
        QTest::newRow("exponent-ohne-ziffer") << "1e" << k;
        QTest::newRow("nur-exponent") << "e5" << k;
        QTest::newRow("nur-punkt") << "." << k;
        // strtod would read this as 16; here only decimal notation counts.
        QTest::newRow("hex") << "0x10" << k;
        QTest::newRow("komma") << "1,5" << k;
        QTest::newRow("blank-innen") << "1 2" << k;
        QTest::newRow("blank-nach-vorzeichen") << "- 1" << k;
        // Overflow gives an infinity with the sign of the text. dezimal_lesen answers nullopt to
        // the same kind of input.
        QTest::newRow("ueberlauf") << "1e400" << "inf";
        QTest::newRow("ueberlauf-negativ") << "-1e400" << "-inf";
        QTest::newRow("ueberlauf-ziffern") << "1" + QString(400, u'0') << "inf";
        QTest::newRow("unterlauf") << "1e-400" << "0.0";
        QTest::newRow("unterlauf-negativ") << "-1e-400" << "-0.0";
        // The value is 1e-327, which rounds to zero although 1e-320 alone would still be a
        // subnormal double. Digits and exponent have to be judged together.
        QTest::newRow("unterlauf-nullen") << "0.0000001e-320" << "0.0";
        // The exponent itself is too large for a 64-bit integer and must still lead to infinity,
        // not to a wrapped-around exponent or a refusal.
        QTest::newRow("riesiger-exponent") << "1e99999999999999999999" << "inf";
        QTest::newRow("subnormal") << "5e-324" << "5e-324";
        // Unicode white space around is trimmed, Unicode decimal digits count.
        QTest::newRow("unicode-leerraum") << QStringLiteral("\u00A01.5\u2003\u3000") << "1.5";
        QTest::newRow("nel") << QStringLiteral("\u00852") << "2.0";
        QTest::newRow("arabisch-indisch") << QStringLiteral("\u0661\u0662\u0663.\u0665") << "123.5";
        QTest::newRow("vollbreit") << QStringLiteral("\uFF11\uFF12") << "12.0";
        // The zero-width blank and the byte order mark are not Unicode white space, so they are
        // not trimmed and make the text unreadable.
        QTest::newRow("nullbreite-blank") << QStringLiteral("\u200B1") << k;
        QTest::newRow("bom") << QStringLiteral("\uFEFF1") << k;
        QTest::newRow("del") << QStringLiteral("1\u007F") << k;
        // The superscript two has a digit value in Unicode but is no decimal digit, so it does not
        // count.
        QTest::newRow("hochgestellt") << QStringLiteral("\u00B2") << k;
        // U+001C..U+001F count as Unicode white space, yet they are not stripped: the
        // reader strips only blank, tab and line breaks, and these pass through unchanged.
        QTest::newRow("trennzeichen-1c") << QStringLiteral("\u001C1") << k;
    }
    void float_lesen() {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        QCOMPARE(als_text(basis::float_lesen(text)), erwartet);
    }

    // Rounding follows the same rule as runden; afterwards come the decimal comma and, if asked
    // for, points between groups of three.
    void zahl_de_data() {
        QTest::addColumn<double>("wert");
        QTest::addColumn<int>("stellen");
        QTest::addColumn<bool>("tausender");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("millionen") << 1234567.891 << 2 << true << "1.234.567,89";
        QTest::newRow("ohne-tausender") << 1234567.891 << 2 << false << "1234567,89";
        QTest::newRow("negativ") << -0.5 << 2 << true << "-0,50";
        QTest::newRow("negativ-tausender") << -1234.5 << 1 << true << "-1.234,5";
        // A value that rounds to zero loses its minus, so "-0,00" does not appear. -0.005 below
        // lies slightly beyond its tie, becomes -0,01 and keeps the sign.
        QTest::newRow("rundet-zu-null") << -0.004 << 2 << true << "0,00";
        QTest::newRow("rundet-zu-null-knapp") << -0.001 << 2 << true << "0,00";
        QTest::newRow("halber-cent-negativ") << -0.005 << 2 << true << "-0,01";
        QTest::newRow("rundet-zu-null-ganz") << -0.4 << 0 << true << "0";
        QTest::newRow("minus-null") << -0.0 << 2 << true << "0,00";
        QTest::newRow("ohne-stellen") << 1234567.0 << 0 << true << "1.234.567";
        QTest::newRow("mitte-gerade") << 2.5 << 0 << true << "2";
        QTest::newRow("mitte-ungerade") << 1.5 << 0 << true << "2";
        QTest::newRow("mitte-ganz-tausender") << 1234.5 << 0 << true << "1.234";
        QTest::newRow("unter-der-mitte") << 2.675 << 2 << true << "2,67";
        QTest::newRow("genaue-mitte") << 0.125 << 2 << true << "0,12";
        QTest::newRow("ueber-der-mitte") << 0.025 << 2 << true << "0,03";
        QTest::newRow("unter-der-mitte-klein") << 0.075 << 2 << true << "0,07";
        // Rounding carries into a seventh digit, so the groups must be formed from the rounded
        // number and not from the original one.
        QTest::newRow("uebertrag") << 999999.999 << 2 << true << "1.000.000,00";
        QTest::newRow("nullen") << 100.0 << 2 << true << "100,00";
        QTest::newRow("drei-ziffern") << 999.0 << 0 << true << "999";
        // Negative places round to hundreds, 12345 to 12300, and the text then has no decimal
        // part.
        QTest::newRow("negative-stellen") << 12345.0 << -2 << true << "12.300";
        // 1e21 is beyond the 64-bit integers and beyond the fixed form of float_text, yet every
        // digit is written out.
        QTest::newRow("sehr-gross") << 1e21 << 0 << true << "1.000.000.000.000.000.000.000";
        QTest::newRow("inf") << unendlich << 2 << true << "inf";
    }
    void zahl_de() {
        QFETCH(double, wert);
        QFETCH(int, stellen);
        QFETCH(bool, tausender);
        QFETCH(QString, erwartet);
        QCOMPARE(basis::zahl_de(wert, stellen, tausender), erwartet);
    }

    void ganz_de_data() {
        QTest::addColumn<qlonglong>("wert");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("0") << 0LL << "0";
        QTest::newRow("999") << 999LL << "999";
        // The minus must not count as a digit when grouping, or a point would follow it directly:
        // "-.999".
        QTest::newRow("-999") << -999LL << "-999";
        QTest::newRow("1000") << 1000LL << "1.000";
        QTest::newRow("-1000") << -1000LL << "-1.000";
        QTest::newRow("1234567") << 1234567LL << "1.234.567";
        QTest::newRow("groesste") << std::numeric_limits<long long>::max() << "9.223.372.036.854.775.807";
        // This value has no positive counterpart in long long, so its digits cannot be obtained by
        // simply negating it.
        QTest::newRow("kleinste") << std::numeric_limits<long long>::min() << "-9.223.372.036.854.775.808";
    }
    void ganz_de() {
        QFETCH(qlonglong, wert);
        QFETCH(QString, erwartet);
        QCOMPARE(basis::ganz_de(wert), erwartet);
    }

    // One signed percentage form for the whole interface; `sprache` "" follows the chosen
    // interface language.
    void prozent_mit_vorzeichen_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<double>("wert");
        QTest::addColumn<int>("stellen");
        QTest::addColumn<QString>("erwartet");
        // A no-break space, so that a line break cannot separate the number from its percent sign.
        const QString nbsp(QChar(0x00a0));
        QTest::newRow("de plus") << "de" << 22.5 << 1 << "+22,5" + nbsp + "%";
        QTest::newRow("en plus") << "en" << 22.5 << 1 << "+22.5" + nbsp + "%";
        QTest::newRow("de minus") << "de" << -16.1 << 1 << "-16,1" + nbsp + "%";
        QTest::newRow("en minus") << "en" << -16.1 << 1 << "-16.1" + nbsp + "%";
        QTest::newRow("null") << "de" << 0.0 << 1 << "+0,0" + nbsp + "%";
        // The sign follows the value before rounding: -0.0 and -0.04 both keep the minus. zahl_de
        // drops it in the same situation.
        QTest::newRow("minus null") << "en" << -0.0 << 1 << "-0.0" + nbsp + "%";
        QTest::newRow("kleiner fall") << "de" << -0.04 << 1 << "-0,0" + nbsp + "%";
        // 2.25 is exact and rounds to the even digit; 2.35 lies just above its tie.
        QTest::newRow("mitte gerade") << "de" << 2.25 << 1 << "+2,2" + nbsp + "%";
        QTest::newRow("ueber der mitte") << "en" << 2.35 << 1 << "+2.4" + nbsp + "%";
        // The double for 22.45 lies slightly below it, so this is no tie and goes down to 22,4.
        QTest::newRow("unter der mitte") << "de" << 22.45 << 1 << "+22,4" + nbsp + "%";
        QTest::newRow("uebertrag") << "en" << 99.96 << 1 << "+100.0" + nbsp + "%";
        QTest::newRow("ohne gruppen") << "de" << 1234.56 << 1 << "+1234,6" + nbsp + "%";
        QTest::newRow("ganze") << "de" << -19.5 << 0 << "-20" + nbsp + "%";
        // A language other than German gets the decimal point, just like English.
        QTest::newRow("andere sprache") << "fr" << 1.5 << 1 << "+1.5" + nbsp + "%";
    }
    void prozent_mit_vorzeichen() {
        QFETCH(QString, sprache);
        QFETCH(double, wert);
        QFETCH(int, stellen);
        QFETCH(QString, erwartet);
        QCOMPARE(basis::prozent_mit_vorzeichen(wert, stellen, sprache), erwartet);
    }

    // Without a language the interface's current one decides.
    void prozent_in_oberflaechensprache() {
        // The chosen language is shared by the whole program. The English text is therefore stored
        // and German selected again before the first comparison, as a failing QCOMPARE would leave
        // the function with English still set. 7.25 is an exact tie and gives 7.2.
        sprache::waehlen(QStringLiteral("en"));
        const QString englisch = basis::prozent_mit_vorzeichen(7.25);
        sprache::waehlen(QStringLiteral("de"));
        QCOMPARE(englisch, QStringLiteral("+7.2\u00a0%"));
        QCOMPARE(basis::prozent_mit_vorzeichen(7.25), QStringLiteral("+7,2\u00a0%"));
    }

    // Amounts on screen follow the interface language.
    void zahl_anzeige_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<double>("wert");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("de") << "de" << 1234567.891 << "1.234.567,89";
        QTest::newRow("en") << "en" << 1234567.891 << "1,234,567.89";
        QTest::newRow("en klein") << "en" << 12.99 << "12.99";
        QTest::newRow("en negativ") << "en" << -1000.0 << "-1,000.00";
        // As in zahl_de, an amount that rounds to zero is shown without a minus.
        QTest::newRow("en null ohne minus") << "en" << -0.001 << "0.00";
    }
    void zahl_anzeige() {
        QFETCH(QString, sprache);
        QFETCH(double, wert);
        QFETCH(QString, erwartet);
        sprache::waehlen(sprache);
        const QString gezeigt = basis::zahl_anzeige(wert, 2);
        // German is put back before the comparison, so a failing row does not change the language
        // for the tests after it.
        sprache::waehlen(QStringLiteral("de"));
        QCOMPARE(gezeigt, erwartet);
    }
};

// Builds a main with a QCoreApplication, which needs no display. The .moc include below it is
// required because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestZahlen)
#include "test_zahlen.moc"
