// HTML character references: the expected texts are what Python's html.unescape gives for the
// same input, except where HTML5 keeps a control or non-character that Python drops.
#include "basis/html_zeichen.h"
#include "basis/html_zeichen_tabelle.h"

#include <QtTest>

#include <cstring>

using namespace basis;

// Runs html_zeichen_dekodieren on short texts and compares the whole result, so the characters
// around a reference are checked along with it. wie_html5 is called once for each row that
// wie_html5_data lays down. tabelle_vollstaendig walks the name table and sends each entry through
// the decoder, which ties the table to the lookup, and langer_text gives it a large input with
// nothing to decode. The tests share no state and can run in any order.
class TestHtmlZeichen : public QObject {
    Q_OBJECT

private slots:
    // The column names are what QFETCH looks up in wie_html5, and each value must have the type of
    // its column. Most rows are named after their input, so a failure shows the text that broke.
    void wie_html5_data() {
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("leer") << QString::fromUtf16(u"") << QString::fromUtf16(u"");
        QTest::newRow("plain") << QString::fromUtf16(u"plain") << QString::fromUtf16(u"plain");
        QTest::newRow("&amp;") << QString::fromUtf16(u"&amp;") << QString::fromUtf16(u"&");
        QTest::newRow("&amp") << QString::fromUtf16(u"&amp") << QString::fromUtf16(u"&");
        QTest::newRow("&AMP;") << QString::fromUtf16(u"&AMP;") << QString::fromUtf16(u"&");
        // A name without its semicolon may run into more letters: amp is matched and x stays as
        // text.
        QTest::newRow("&ampx") << QString::fromUtf16(u"&ampx") << QString::fromUtf16(u"&x");
        QTest::newRow("&amp;x") << QString::fromUtf16(u"&amp;x") << QString::fromUtf16(u"&x");
        QTest::newRow("&lt;b&gt;") << QString::fromUtf16(u"&lt;b&gt;") << QString::fromUtf16(u"<b>");
        QTest::newRow("&notin;") << QString::fromUtf16(u"&notin;") << QString::fromUtf16(u"\u2209");
        // No entry covers notit;, so the longest name that fits is not, which gives U+00AC, and
        // it; stays. The next row falls back the same way, because notin is a name only with its
        // semicolon.
        QTest::newRow("&notit;") << QString::fromUtf16(u"&notit;") << QString::fromUtf16(u"\u00ACit;");
        QTest::newRow("&notin") << QString::fromUtf16(u"&notin") << QString::fromUtf16(u"\u00ACin");
        QTest::newRow("&copy2024") << QString::fromUtf16(u"&copy2024") << QString::fromUtf16(u"\u00A92024");
        QTest::newRow("&quot;Hi&quot;") << QString::fromUtf16(u"&quot;Hi&quot;") << QString::fromUtf16(u"\"Hi\"");
        QTest::newRow("&#38;") << QString::fromUtf16(u"&#38;") << QString::fromUtf16(u"&");
        QTest::newRow("&#x26;") << QString::fromUtf16(u"&#x26;") << QString::fromUtf16(u"&");
        QTest::newRow("&#X26;") << QString::fromUtf16(u"&#X26;") << QString::fromUtf16(u"&");
        QTest::newRow("&#65") << QString::fromUtf16(u"&#65") << QString::fromUtf16(u"A");
        QTest::newRow("&#65x") << QString::fromUtf16(u"&#65x") << QString::fromUtf16(u"Ax");
        QTest::newRow("&#x41g") << QString::fromUtf16(u"&#x41g") << QString::fromUtf16(u"Ag");
        QTest::newRow("&#0;") << QString::fromUtf16(u"&#0;") << QString::fromUtf16(u"\uFFFD");
        QTest::newRow("&#x0;") << QString::fromUtf16(u"&#x0;") << QString::fromUtf16(u"\uFFFD");
        QTest::newRow("&#xD800;") << QString::fromUtf16(u"&#xD800;") << QString::fromUtf16(u"\uFFFD");
        QTest::newRow("&#xDFFF;") << QString::fromUtf16(u"&#xDFFF;") << QString::fromUtf16(u"\uFFFD");
        QTest::newRow("&#x110000;") << QString::fromUtf16(u"&#x110000;") << QString::fromUtf16(u"\uFFFD");
        // Twenty digits exceed 64 bits, so a plain running sum could wrap back into the valid
        // range. The number has to count as too large and give U+FFFD.
        QTest::newRow("&#99999999999999999999;") << QString::fromUtf16(u"&#99999999999999999999;") << QString::fromUtf16(u"\uFFFD");
        // Numbers from 128 to 159 are read as Windows-1252 bytes: 0x80 gives U+20AC, and 150,
        // which is 0x96, gives U+2013. 0x81 has no character there and stays U+0081.
        QTest::newRow("&#128;") << QString::fromUtf16(u"&#128;") << QString::fromUtf16(u"\u20AC");
        QTest::newRow("&#x80;") << QString::fromUtf16(u"&#x80;") << QString::fromUtf16(u"\u20AC");
        QTest::newRow("&#x81;") << QString::fromUtf16(u"&#x81;") << QString::fromUtf16(u"\u0081");
        QTest::newRow("&#x9F;") << QString::fromUtf16(u"&#x9F;") << QString::fromUtf16(u"\u0178");
        QTest::newRow("&#150;") << QString::fromUtf16(u"&#150;") << QString::fromUtf16(u"\u2013");
        QTest::newRow("&#x1F600;") << QString::fromUtf16(u"&#x1F600;") << QString::fromUtf16(u"\U0001F600");
        QTest::newRow("&#13;") << QString::fromUtf16(u"&#13;") << QString::fromUtf16(u"\u000D");
        QTest::newRow("&") << QString::fromUtf16(u"&") << QString::fromUtf16(u"&");
        QTest::newRow("&;") << QString::fromUtf16(u"&;") << QString::fromUtf16(u"&;");
        // Without a single digit there is no reference, so the text stays whole, semicolon
        // included.
        QTest::newRow("&#;") << QString::fromUtf16(u"&#;") << QString::fromUtf16(u"&#;");
        QTest::newRow("&#x;") << QString::fromUtf16(u"&#x;") << QString::fromUtf16(u"&#x;");
        QTest::newRow("&#xZ;") << QString::fromUtf16(u"&#xZ;") << QString::fromUtf16(u"&#xZ;");
        QTest::newRow("& amp;") << QString::fromUtf16(u"& amp;") << QString::fromUtf16(u"& amp;");
        QTest::newRow("&unknown;") << QString::fromUtf16(u"&unknown;") << QString::fromUtf16(u"&unknown;");
        QTest::newRow("&nbsp;x") << QString::fromUtf16(u"&nbsp;x") << QString::fromUtf16(u"\u00A0x");
        QTest::newRow("&NotNestedGreaterGreater;") << QString::fromUtf16(u"&NotNestedGreaterGreater;") << QString::fromUtf16(u"\u2AA2\u0338");
        // The name has 32 characters with its semicolon, so a lookup window shorter than that
        // would miss it.
        QTest::newRow("&CounterClockwiseContourIntegral;") << QString::fromUtf16(u"&CounterClockwiseContourIntegral;") << QString::fromUtf16(u"\u2233");
        QTest::newRow("&acE;") << QString::fromUtf16(u"&acE;") << QString::fromUtf16(u"\u223E\u0333");
        QTest::newRow("&ThickSpace;") << QString::fromUtf16(u"&ThickSpace;") << QString::fromUtf16(u"\u205F\u200A");
        // The first ampersand starts no reference and stays; the scan must take up again at the
        // second one, not after it.
        QTest::newRow("a&&amp;b") << QString::fromUtf16(u"a&&amp;b") << QString::fromUtf16(u"a&&b");
        QTest::newRow("&Euml") << QString::fromUtf16(u"&Euml") << QString::fromUtf16(u"\u00CB");
        QTest::newRow("&eacute;t&eacute;") << QString::fromUtf16(u"&eacute;t&eacute;") << QString::fromUtf16(u"\u00E9t\u00E9");
        QTest::newRow("&euro;") << QString::fromUtf16(u"&euro;") << QString::fromUtf16(u"\u20AC");
        QTest::newRow("&hellip;") << QString::fromUtf16(u"&hellip;") << QString::fromUtf16(u"\u2026");
        QTest::newRow("&nbsp") << QString::fromUtf16(u"&nbsp") << QString::fromUtf16(u"\u00A0");
        QTest::newRow("&#x20AC;&#8364;") << QString::fromUtf16(u"&#x20AC;&#8364;") << QString::fromUtf16(u"\u20AC\u20AC");
        QTest::newRow("&sup2;&sup23") << QString::fromUtf16(u"&sup2;&sup23") << QString::fromUtf16(u"\u00B2\u00B23");
        // Decoding happens once: the ampersand that comes out does not join the amp; behind it to
        // form a new reference.
        QTest::newRow("&amp;amp;") << QString::fromUtf16(u"&amp;amp;") << QString::fromUtf16(u"&amp;");
        QTest::newRow("Milch &amp; Honig 1,99&nbsp;&euro;") << QString::fromUtf16(u"Milch &amp; Honig 1,99&nbsp;&euro;") << QString::fromUtf16(u"Milch & Honig 1,99\u00A0\u20AC");
        QTest::newRow("&ouml;l&auml;&szlig;") << QString::fromUtf16(u"&ouml;l&auml;&szlig;") << QString::fromUtf16(u"\u00F6l\u00E4\u00DF");
        QTest::newRow("&#x00000041;") << QString::fromUtf16(u"&#x00000041;") << QString::fromUtf16(u"A");
        QTest::newRow("&#0000065;") << QString::fromUtf16(u"&#0000065;") << QString::fromUtf16(u"A");
        QTest::newRow("&lt") << QString::fromUtf16(u"&lt") << QString::fromUtf16(u"<");
        QTest::newRow("&ltx;") << QString::fromUtf16(u"&ltx;") << QString::fromUtf16(u"<x;");
        QTest::newRow("&gt&lt") << QString::fromUtf16(u"&gt&lt") << QString::fromUtf16(u"><");
        QTest::newRow("&AElig;&aelig") << QString::fromUtf16(u"&AElig;&aelig") << QString::fromUtf16(u"\u00C6\u00E6");
        QTest::newRow("&frac12;&frac34") << QString::fromUtf16(u"&frac12;&frac34") << QString::fromUtf16(u"\u00BD\u00BE");
        // HTML5 keeps these (a parse error, the character stays); Python drops them.
        QTest::newRow("steuerzeichen bleibt") << QString::fromUtf16(u"a&#1;b") << QString::fromUtf16(u"a\u0001b");
        QTest::newRow("DEL bleibt") << QString::fromUtf16(u"&#x7F;") << QString::fromUtf16(u"\u007F");
        QTest::newRow("nichtzeichen bleibt") << QString::fromUtf16(u"&#xFFFF;") << QString::fromUtf16(u"\uFFFF");
    }
    void wie_html5() {
        QFETCH(QString, eingabe);
        QFETCH(QString, erwartet);
        QCOMPARE(html_zeichen_dekodieren(eingabe), erwartet);
    }

    // The table is complete and sorted, so the binary search finds every name.
    void tabelle_vollstaendig() {
        using namespace html_intern;
        // The exact counts, here and for the names without a semicolon below, catch a lost or
        // added entry, which the check of the order alone would not show.
        QCOMPARE(ZEICHENNAMEN_ANZAHL, std::size_t(2231));
        std::size_t ohne_semikolon = 0;
        for (std::size_t i = 0; i < ZEICHENNAMEN_ANZAHL; ++i) {
            // Strictly less, so a duplicate fails as well as a wrong order. strcmp compares bytes,
            // which puts AMP before amp.
            if (i > 0) QVERIFY2(std::strcmp(ZEICHENNAMEN[i - 1].name, ZEICHENNAMEN[i].name) < 0, ZEICHENNAMEN[i].name);
            const std::size_t laenge = std::strlen(ZEICHENNAMEN[i].name);
            // The semicolon is part of the stored name, so amp and amp; are separate entries.
            // Names must not be empty, or laenge - 1 would wrap.
            if (ZEICHENNAMEN[i].name[laenge - 1] != ';') ++ohne_semikolon;
            const QString name = QLatin1Char('&') + QLatin1String(ZEICHENNAMEN[i].name);
            QString erwartet;
            // zweites is 0 for a name with a single code point and then adds nothing. fromUcs4
            // turns a value above U+FFFF into a surrogate pair.
            for (char32_t c : {ZEICHENNAMEN[i].erstes, ZEICHENNAMEN[i].zweites})
                if (c) erwartet += QString::fromUcs4(&c, 1);
            QCOMPARE(html_zeichen_dekodieren(name), erwartet);
        }
        QCOMPARE(ohne_semikolon, std::size_t(106));
    }

    // A long run of ampersands and name characters stays linear and unchanged.
    void langer_text() {
        // Each ampersand is followed by 42 letters, 86,000 characters in all. No name is a prefix
        // of these letters, so all 2000 lookups fail and the text has to come through untouched.
        const QString text = QStringLiteral("&abcdefghijklmnopqrstuvwxyzabcdefghijklmnop").repeated(2000);
        QCOMPARE(html_zeichen_dekodieren(text), text);
    }
};

// Runs the slots under a QCoreApplication, without a display. The moc output is included below
// because the class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestHtmlZeichen)
#include "test_html_zeichen.moc"
