// Sequence ratio: results worked out by hand from the Ratcliff/Obershelp rules, the
// matching blocks, code points instead of UTF-16 units, and the rule for popular
// characters in texts of 200 code points and more.
#include "basis/aehnlichkeit.h"

#include <QtTest>

using namespace basis;

Q_DECLARE_METATYPE(std::vector<basis::Block>)

namespace {

// `anzahl` distinct CJK characters, none of them in the other texts of the tests.
QString verschiedene(int anzahl) {
    QString s;
    for (int i = 0; i < anzahl; ++i) s.append(QChar(char16_t(0x4E00 + i)));
    return s;
}

// A title of 210 characters: "frische " + 20 x "vollmilch " + "1l". Against "vollmilch 1l"
// every character of a but "1" is popular in it (20 times and more; the limit is
// 210 / 100 + 1 = 3), so only "1" at b[208] can start a block. That block grows left over
// the popular "vollmilch " down to b[198] and right over "l": one block holding all 12
// characters of a. Without the left extension only "1l" would match (b begins with "f",
// so the part left of it finds nothing), and an extension that stopped at popular
// characters would leave "1" alone.
const QString LANGER_TITEL = QStringLiteral("frische ") + QStringLiteral("vollmilch ").repeated(20) + QStringLiteral("1l");

}  // namespace

class TestAehnlichkeit : public QObject {
    Q_OBJECT

private slots:
    void quote_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("treffer");  // matched code points M; ratio = 2M / (|a| + |b|)
        QTest::addColumn<int>("summe");    // |a| + |b|
        // "kartoffel" then "puffer": 2 * 15 / 31.
        QTest::newRow("kartoffelpuffer") << "kartoffel puffer" << "kartoffelpuffer" << 15 << 31;
        QTest::newRow("apfelsaft") << "apfelsaft" << "apfel" << 5 << 14;
        QTest::newRow("abcd-bcde") << "abcd" << "bcde" << 3 << 8;
        // Not symmetric: the first longest block decides how the rest is split.
        QTest::newRow("tide-diet") << "tide" << "diet" << 1 << 8;
        QTest::newRow("diet-tide") << "diet" << "tide" << 2 << 8;
        QTest::newRow("qabxcd") << "qabxcd" << "abycdf" << 4 << 12;
        QTest::newRow("leer-vorn") << " abcd" << "abcd abcd" << 5 << 14;
        QTest::newRow("wiederholung") << "aaa" << "aa" << 2 << 5;
        QTest::newRow("gleich") << "abc" << "abc" << 3 << 6;
        QTest::newRow("fremd") << "abc" << "xyz" << 0 << 6;
        QTest::newRow("a-leer") << "" << "abc" << 0 << 3;
        QTest::newRow("b-leer") << "abc" << "" << 0 << 3;
        // One code point each, not two UTF-16 units: 2 * 1 / 4.
        QTest::newRow("emoji") << QStringLiteral("\U0001F600a") << QStringLiteral("\U0001F600b") << 1 << 4;
        QTest::newRow("emoji-verschieden") << QStringLiteral("\U0001F600") << QStringLiteral("\U0001F601") << 0 << 2;

        // b = 200 x "a": "a" occurs 200 > 200/100 + 1 = 3 times, so it is popular and
        // cannot start a block; the empty block at (0, 0) cannot grow since a[0] = "b".
        // Hence 0.0, where a b of 199 would give the block "a" x 10: 2 * 10 / 210.
        QTest::newRow("beliebt-200") << "b" + QString(10, u'a') << QString(200, u'a') << 0 << 211;
        QTest::newRow("unter-200") << "b" + QString(10, u'a') << QString(199, u'a') << 10 << 210;
        // "x" starts a block and its extension takes in the popular "a": (0, 0, 4).
        QTest::newRow("beliebt-erweitert") << "xaaa" << "x" + QString(199, u'a') << 4 << 204;
        // Threshold len/100 + 1 = 3: a character 3 times stays indexed, 4 times not.
        QTest::newRow("dreimal-erlaubt") << "q" << verschiedene(197) + "qqq" << 1 << 201;
        QTest::newRow("viermal-beliebt") << "q" << verschiedene(196) + "qqqq" << 0 << 201;
        QTest::newRow("viermal-bei-199") << "q" << verschiedene(195) + "qqqq" << 1 << 200;
        // Only b's counts matter: a may repeat the character freely.
        QTest::newRow("beliebt-nur-in-b") << QString(300, u'q') << verschiedene(197) + "qqq" << 3 << 500;
        // 2 * 12 / (12 + 210), see LANGER_TITEL.
        QTest::newRow("beliebt-links-erweitert") << "vollmilch 1l" << LANGER_TITEL << 12 << 222;
    }
    void quote() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, treffer);
        QFETCH(int, summe);
        QCOMPARE(sequenz_quote(a, b), 2.0 * treffer / summe);
    }

    void beide_leer() { QCOMPARE(sequenz_quote(u"", u""), 1.0); }

    void bloecke_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<std::vector<Block>>("erwartet");
        QTest::newRow("abxcd") << "abxcd" << "abcd" << std::vector<Block>{{0, 0, 2}, {3, 2, 2}, {5, 4, 0}};
        QTest::newRow("qabxcd") << "qabxcd" << "abycdf" << std::vector<Block>{{1, 0, 2}, {4, 3, 2}, {6, 6, 0}};
        // Of the equally long "abcd" blocks the earliest in a wins, then grows to " abcd".
        QTest::newRow("leer-vorn") << " abcd" << "abcd abcd" << std::vector<Block>{{0, 4, 5}, {5, 9, 0}};
        QTest::newRow("kartoffelpuffer") << "kartoffel puffer" << "kartoffelpuffer"
                                         << std::vector<Block>{{0, 0, 9}, {10, 9, 6}, {16, 15, 0}};
        QTest::newRow("beliebt-links-erweitert") << "vollmilch 1l" << LANGER_TITEL
                                                 << std::vector<Block>{{0, 198, 12}, {12, 210, 0}};
        QTest::newRow("leer") << "" << "" << std::vector<Block>{{0, 0, 0}};
        QTest::newRow("emoji-positionen") << QStringLiteral("\U0001F600\U0001F600xy") << QStringLiteral("xy")
                                          << std::vector<Block>{{2, 0, 2}, {4, 2, 0}};
    }
    void bloecke() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(std::vector<Block>, erwartet);
        const std::vector<Block> ist = passende_bloecke(a, b);
        QCOMPARE(ist.size(), erwartet.size());
        for (size_t i = 0; i < ist.size(); ++i) {
            QCOMPARE(ist[i].a, erwartet[i].a);
            QCOMPARE(ist[i].b, erwartet[i].b);
            QCOMPARE(ist[i].laenge, erwartet[i].laenge);
        }
    }
};

QTEST_GUILESS_MAIN(TestAehnlichkeit)
#include "test_aehnlichkeit.moc"
