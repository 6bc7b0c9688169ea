// The display forms of numbers, amounts, percentages, sizes and dates, each in both interface
// languages: German writes the decimal comma and the day first, English the point and the
// international date order. Stored forms are left to their own tests.
#include "basis/anzeige.h"
#include "preise/preistext.h"
#include "sprache/sprache.h"

#include <QDoubleSpinBox>
#include <QtTest>

#include <functional>
#include <limits>

namespace {

// Decodes the literal's bytes as UTF-8, so that signs outside ASCII such as "€" and "−" arrive as
// single characters.
QString s(const char* text) { return QString::fromUtf8(text); }

// Day 30 cannot be taken for a month, so swapped fields would show. The 41 seconds tell cutting
// from rounding: the minute has to stay 17:53.
const QDateTime ABEND(QDate(2026, 12, 30), QTime(17, 53, 41));

using Form = std::function<QString()>;

}  // namespace

// QTest can carry a type in a data column only if the meta-type system knows it. The macro
// specialises a global Qt template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Form)

class TestAnzeige : public QObject {
    Q_OBJECT

private slots:
    // The chosen language outlives a test function. This runs after each data row, even one that
    // failed halfway, so an English choice does not leak into the next.
    void cleanup() { sprache::waehlen(s("de")); }

    void formen_data() {
        // The rows hold a callable, not a finished text: this function runs before formen() picks
        // a language, and a text built here would be stuck in whichever one was set then.
        QTest::addColumn<Form>("form");
        QTest::addColumn<QString>("deutsch");
        QTest::addColumn<QString>("englisch");
        // The signed percentages expect a no-break space before the percent sign. Built from its
        // code point, it cannot be mistaken for an ordinary blank in the rows below.
        const QString nbsp(QChar(0x00a0));

        QTest::newRow("zahl") << Form([] { return basis::zahl_anzeige(1234567.891, 2); }) << s("1.234.567,89")
                              << s("1,234,567.89");
        // The third argument switches off the grouping alone; the decimal sign still follows the
        // language.
        QTest::newRow("zahl ohne gruppen") << Form([] { return basis::zahl_anzeige(19600.5, 1, false); }) << s("19600,5")
                                           << s("19600.5");
        QTest::newRow("betrag") << Form([] { return preise::betrag_anzeige(14.99); }) << s("14,99") << s("14.99");
        QTest::newRow("betrag tausend") << Form([] { return preise::betrag_anzeige(1234.5); }) << s("1.234,50")
                                        << s("1,234.50");
        // A number of a page's data, digit for digit: the field table and the evidence viewer alike.
        QTest::newRow("datenzahl") << Form([] { return preise::datenzahl_anzeige(s("14.99")); }) << s("14,99") << s("14.99");
        // With a number of decimals given, the text is filled up to it (.5 becomes ,50) and
        // grouped.
        QTest::newRow("datenzahl tausend") << Form([] { return preise::datenzahl_anzeige(s("1234567.5"), 2); })
                                           << s("1.234.567,50") << s("1,234,567.50");
        // Eighteen significant digits are more than a double can hold, so this row fails as soon
        // as the text takes a detour through one.
        QTest::newRow("datenzahl alle stellen") << Form([] { return preise::datenzahl_anzeige(s("0.123456789012345678")); })
                                                << s("0,123456789012345678") << s("0.123456789012345678");
        // Without a number of decimals a whole number keeps its bare digits, with no group signs.
        QTest::newRow("datenzahl ganz bleibt") << Form([] { return preise::datenzahl_anzeige(s("4006381333931")); })
                                               << s("4006381333931") << s("4006381333931");
        // Text that is no plain number comes back untouched, so the comma stays in English too.
        QTest::newRow("datenzahl kein wert") << Form([] { return preise::datenzahl_anzeige(s("14,99 €"), 2); })
                                             << s("14,99 €") << s("14,99 €");
        QTest::newRow("anzahl") << Form([] { return basis::ganz_anzeige(19600); }) << s("19.600") << s("19,600");
        QTest::newRow("anzahl klein") << Form([] { return basis::ganz_anzeige(999); }) << s("999") << s("999");
        QTest::newRow("anzahl negativ") << Form([] { return basis::ganz_anzeige(-1000); }) << s("-1.000") << s("-1,000");
        // The smallest value has no positive counterpart in long long: code that negates it to
        // split off the sign would overflow.
        QTest::newRow("anzahl kleinste") << Form([] { return basis::ganz_anzeige(std::numeric_limits<long long>::min()); })
                                         << s("-9.223.372.036.854.775.808") << s("-9,223,372,036,854,775,808");

        QTest::newRow("prozent") << Form([] { return basis::prozent_anzeige(96.66); }) << s("96,7 %") << s("96.7 %");
        // 12.25 is exact in binary and so a true tie. It goes to the even digit, 12,2; rounding
        // half up would give 12,3.
        QTest::newRow("prozent gerade") << Form([] { return basis::prozent_anzeige(12.25); }) << s("12,2 %") << s("12.2 %");
        // Also a tie, between 99 and 100, and 100 is the even one.
        QTest::newRow("prozent ganz") << Form([] { return basis::prozent_anzeige(99.5, 0); }) << s("100 %") << s("100 %");
        QTest::newRow("prozent ohne gruppen") << Form([] { return basis::prozent_anzeige(1234.5); }) << s("1234,5 %")
                                              << s("1234.5 %");
        QTest::newRow("änderung") << Form([] { return basis::prozent_mit_vorzeichen(-10.6); }) << "-10,6" + nbsp + "%"
                                  << "-10.6" + nbsp + "%";
        QTest::newRow("änderung plus") << Form([] { return basis::prozent_mit_vorzeichen(12.5); }) << "+12,5" + nbsp + "%"
                                       << "+12.5" + nbsp + "%";

        // Every decimal the value's shortest text has, at least as many as asked.
        QTest::newRow("dezimal mindestens") << Form([] { return basis::dezimal_anzeige(14.99, 2); }) << s("14,99")
                                            << s("14.99");
        QTest::newRow("dezimal aufgefüllt") << Form([] { return basis::dezimal_anzeige(19.0, 1); }) << s("19,0")
                                            << s("19.0");
        // The second argument is a minimum, not a rounding: three decimals stay although two were
        // asked for.
        QTest::newRow("dezimal mehr") << Form([] { return basis::dezimal_anzeige(0.899, 2); }) << s("0,899") << s("0.899");
        QTest::newRow("dezimal ganz") << Form([] { return basis::dezimal_anzeige(1234.0); }) << s("1.234") << s("1,234");
        QTest::newRow("dezimal 0.1") << Form([] { return basis::dezimal_anzeige(0.1, 0); }) << s("0,1") << s("0.1");
        // A shortest text in exponent form is passed on as it is, without padding or grouping.
        QTest::newRow("dezimal exponent") << Form([] { return basis::dezimal_anzeige(1e16, 2); }) << s("1e+16")
                                          << s("1e+16");
        QTest::newRow("dezimal nan") << Form([] { return basis::dezimal_anzeige(std::nan(""), 2); }) << s("nan") << s("nan");

        // Bytes are cut, not rounded: 1023.9 would otherwise read 1024, the very value at which KB
        // begins.
        QTest::newRow("bytes") << Form([] { return basis::groesse_anzeige(1023.9); }) << s("1023 Bytes") << s("1023 Bytes");
        QTest::newRow("KB an der grenze") << Form([] { return basis::groesse_anzeige(1024); }) << s("1,0 KB") << s("1.0 KB");
        // The unit is chosen before rounding. 1048575 is below 1048576 and stays in KB; divided by
        // 1024 it is 1023.999, which rounds to 1024,0.
        QTest::newRow("knapp MB") << Form([] { return basis::groesse_anzeige(1048575); }) << s("1024,0 KB") << s("1024.0 KB");
        QTest::newRow("MB") << Form([] { return basis::groesse_anzeige(3.2 * 1048576); }) << s("3,2 MB") << s("3.2 MB");
        // GB is the largest unit, so the number in front of it simply grows, and it is not
        // grouped.
        QTest::newRow("GB bleibt") << Form([] { return basis::groesse_anzeige(2048.0 * 1073741824); }) << s("2048,0 GB")
                                   << s("2048.0 GB");

        QTest::newRow("datum") << Form([] { return basis::datum_anzeige(QDate(2026, 12, 30)); }) << s("30.12.2026")
                               << s("2026-12-30");
        QTest::newRow("datum ungültig") << Form([] { return basis::datum_anzeige(QDate()); }) << QString() << QString();
        QTest::newRow("achsentag") << Form([] { return basis::tag_monat_anzeige(QDate(2026, 11, 30)); }) << s("30.11.")
                                   << s("11-30");
        // Without a second argument two blanks part date and time; the next row replaces them with
        // one.
        QTest::newRow("zeit") << Form([] { return basis::anzeige_zeit(ABEND); }) << s("30.12.2026  17:53")
                              << s("2026-12-30  17:53");
        QTest::newRow("zeit im satz") << Form([] { return basis::anzeige_zeit(ABEND, u" "); }) << s("30.12.2026 17:53")
                                      << s("2026-12-30 17:53");
        QTest::newRow("gespeicherte zeit") << Form([] { return basis::gespeicherte_zeit_text(s("2026-12-30T17:53:41")); })
                                           << s("30.12.2026  17:53") << s("2026-12-30  17:53");
        // A stored offset is not converted: the wall time as it was written.
        QTest::newRow("gespeicherte zeit mit versatz")
            << Form([] { return basis::gespeicherte_zeit_text(s("2026-12-30T23:30:00+05:00"), u" "); })
            << s("30.12.2026 23:30") << s("2026-12-30 23:30");
        // Unreadable stored text is shown as it stands instead of being dropped.
        QTest::newRow("gespeicherte zeit unlesbar") << Form([] { return basis::gespeicherte_zeit_text(s("gestern")); })
                                                    << s("gestern") << s("gestern");
        QTest::newRow("gespeichertes datum") << Form([] { return basis::gespeichertes_datum_text(s("2026-12-30T18:07:00")); })
                                             << s("30.12.2026") << s("2026-12-30");
        QTest::newRow("gespeichertes datum allein") << Form([] { return basis::gespeichertes_datum_text(s("2026-12-30")); })
                                                    << s("30.12.2026") << s("2026-12-30");
        // A date without its day counts as unreadable; no first of the month is made up.
        QTest::newRow("gespeichertes datum unlesbar") << Form([] { return basis::gespeichertes_datum_text(s("2026-12")); })
                                                      << s("2026-12") << s("2026-12");
        // Here the input is already written day first, so it is English that needs the reordering.
        QTest::newRow("dokumentdatum") << Form([] { return basis::dokumentdatum_anzeige(s("21.12.2026")); })
                                       << s("21.12.2026") << s("2026-12-21");
        QTest::newRow("dokumentdatum unlesbar") << Form([] { return basis::dokumentdatum_anzeige(s("Dezember 2026")); })
                                                << s("Dezember 2026") << s("Dezember 2026");
    }
    void formen() {
        QFETCH(Form, form);
        QFETCH(QString, deutsch);
        QFETCH(QString, englisch);
        // The same callable is called once per language, so the display functions must look up the
        // language on every call and not keep an earlier one.
        sprache::waehlen(s("de"));
        QCOMPARE(form(), deutsch);
        sprache::waehlen(s("en"));
        QCOMPARE(form(), englisch);
    }

    // A number the display functions wrote comes back in the interface language, grouped or
    // not; the other language's form and broken groups do not read.
    void zahl_lesen_data() {
        QTest::addColumn<QString>("sprachcode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("wert");  // float_text of the value; empty: no number
        QTest::newRow("de dezimal") << s("de") << s("14,99") << s("14.99");
        QTest::newRow("de unter tausend") << s("de") << s("999,99") << s("999.99");
        QTest::newRow("de tausend") << s("de") << s("1.000,00") << s("1000.0");
        QTest::newRow("de gruppen") << s("de") << s("1.234.567,89") << s("1234567.89");
        QTest::newRow("de ungruppiert") << s("de") << s("1234,56") << s("1234.56");
        // In German the point only groups: this is one thousand two hundred thirty-four, not
        // 1.234.
        QTest::newRow("de ganz gruppiert") << s("de") << s("1.234") << s("1234.0");
        // The typographic minus sign (U+2212) is read like the ASCII hyphen.
        QTest::newRow("de minuszeichen") << s("de") << s("−3,5") << s("-3.5");
        QTest::newRow("de plus") << s("de") << s("+5") << s("5.0");
        QTest::newRow("de blanks") << s("de") << s(" 12,5 ") << s("12.5");
        QTest::newRow("en dezimal") << s("en") << s("14.99") << s("14.99");
        QTest::newRow("en gruppen") << s("en") << s("1,234,567.89") << s("1234567.89");
        QTest::newRow("en minus") << s("en") << s("-1,000.50") << s("-1000.5");
        QTest::newRow("de englische form") << s("de") << s("1,234.56") << QString();
        QTest::newRow("en deutsche form") << s("en") << s("1.234,56") << QString();
        // Exactly three digits must follow a group sign. Otherwise an English 12.34 would silently
        // be read as 1234 in German.
        QTest::newRow("de kurze gruppe") << s("de") << s("12.34") << QString();
        QTest::newRow("de lange gruppe") << s("de") << s("1.2345,6") << QString();
        // Once a text is grouped, its first group may have at most three digits, though the same
        // digits without any group sign are fine.
        QTest::newRow("de erste gruppe zu lang") << s("de") << s("1234.567") << QString();
        QTest::newRow("de komma am ende") << s("de") << s("5,") << QString();
        QTest::newRow("de komma am anfang") << s("de") << s(",5") << QString();
        QTest::newRow("de zwei kommas") << s("de") << s("1,2,3") << QString();
        QTest::newRow("de mit waehrung") << s("de") << s("12,99 €") << QString();
        QTest::newRow("de leer") << s("de") << QString() << QString();
        QTest::newRow("de nur minus") << s("de") << s("-") << QString();
    }
    void zahl_lesen() {
        QFETCH(QString, sprachcode);
        QFETCH(QString, text);
        QFETCH(QString, wert);
        sprache::waehlen(sprachcode);
        const std::optional<double> gelesen = basis::anzeige_zahl_lesen(text);
        // An empty text stands for "no number", which float_text does not give for the values
        // here, so a refusal and a wrong value both show up in the comparison.
        QCOMPARE(gelesen ? basis::float_text(*gelesen) : QString(), wert);
    }

    // What the display writes reads back as the same amount, in both languages.
    void zahl_hin_und_zurueck() {
        for (const char* code : {"de", "en"}) {
            sprache::waehlen(s(code));
            // Each amount has at most two decimals, which the display writes in full, so exact
            // comparison of doubles holds. An amount like 0.005 would lose digits on the way.
            for (const double x : {0.0, 0.01, 14.99, 999.99, 1000.0, 1234.56, -98765.43, 12345678.9}) {
                const std::optional<double> gelesen = basis::anzeige_zahl_lesen(preise::betrag_anzeige(x));
                QVERIFY2(gelesen && *gelesen == x, qPrintable(preise::betrag_anzeige(x)));
            }
        }
    }

    // A spin box made after the language choice writes its number as the interface does.
    void drehfeld_folgt_sprache_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("text");
        QTest::newRow("de") << s("de") << s("5,0 %");
        QTest::newRow("en") << s("en") << s("5.0 %");
    }
    void drehfeld_folgt_sprache() {
        QFETCH(QString, sprache);
        QFETCH(QString, text);
        // Before "::" only namespaces and types are looked up, so the local variable of the same
        // name does not get in the way. The choice must come before the box is built, since a
        // widget takes its default locale on construction.
        sprache::waehlen(sprache);
        QDoubleSpinBox feld;
        // Set before the value, because the box rounds to its decimals; with the default of two
        // the text would read 5,00 %.
        feld.setDecimals(1);
        feld.setSuffix(s(" %"));
        feld.setValue(5.0);
        QCOMPARE(feld.text(), text);
        // The locale handed out for other formatting must agree with the one the box took.
        QCOMPARE(basis::anzeige_locale().toString(5.5, 'f', 1), sprache == u"de" ? s("5,5") : s("5.5"));
    }
};

// The spin box is a widget and needs a QApplication, so the guiless main would not do here.
QTEST_MAIN(TestAnzeige)
#include "test_anzeige.moc"
