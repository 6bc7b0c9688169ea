// Text helpers: full case mappings, the white-space set, trimming and splitting, and
// code-point order where UTF-16 order differs.
#include "basis/text.h"

#include <QtTest>

using namespace basis;

class TestText : public QObject {
    Q_OBJECT

private slots:
    void faelle_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("gefaltet");
        QTest::addColumn<QString>("klein");
        QTest::addColumn<QString>("gross");
        QTest::newRow("leer") << "" << "" << "" << "";
        QTest::newRow("ascii") << "Kaffee 500g" << "kaffee 500g" << "kaffee 500g" << "KAFFEE 500G";
        QTest::newRow("eszett") << QStringLiteral("Straße") << QStringLiteral("strasse") << QStringLiteral("straße")
                                << QStringLiteral("STRASSE");
        QTest::newRow("umlaute") << QStringLiteral("MÜLLER äöü") << QStringLiteral("müller äöü")
                                 << QStringLiteral("müller äöü") << QStringLiteral("MÜLLER ÄÖÜ");
        QTest::newRow("ligatur") << QStringLiteral("\uFB01") << QStringLiteral("fi") << QStringLiteral("\uFB01")
                                 << QStringLiteral("FI");
        // Folding has no final-sigma rule; lower() has.
        QTest::newRow("sigma") << QStringLiteral("ΣΑΣ") << QStringLiteral("σασ") << QStringLiteral("σας")
                               << QStringLiteral("ΣΑΣ");
        QTest::newRow("i-mit-punkt") << QStringLiteral("\u0130") << QStringLiteral("i\u0307")
                                     << QStringLiteral("i\u0307") << QStringLiteral("\u0130");
        QTest::newRow("grosses-eszett") << QStringLiteral("\u1E9E") << QStringLiteral("ss") << QStringLiteral("ß")
                                        << QStringLiteral("\u1E9E");
        // Deseret, above U+FFFF: mapped as one code point, not as two surrogates.
        QTest::newRow("astral") << QStringLiteral("\U00010400") << QStringLiteral("\U00010428")
                                << QStringLiteral("\U00010428") << QStringLiteral("\U00010400");
        QTest::newRow("lange-wiederholung") << QString(300, QChar(0xDF)) << QString(600, u's') << QString(300, QChar(0xDF))
                                            << QString(600, u'S');
    }
    void faelle() {
        QFETCH(QString, text);
        QFETCH(QString, gefaltet);
        QFETCH(QString, klein);
        QFETCH(QString, gross);
        QCOMPARE(falten(text), gefaltet);
        QCOMPARE(basis::klein(text), klein);
        QCOMPARE(basis::gross(text), gross);
    }

    void leerraum_data() {
        QTest::addColumn<uint>("zeichen");
        QTest::addColumn<bool>("leer");
        for (uint c : {0x09u, 0x0Au, 0x0Bu, 0x0Cu, 0x0Du, 0x1Cu, 0x1Du, 0x1Eu, 0x1Fu, 0x20u, 0x85u, 0xA0u,
                       0x1680u, 0x2000u, 0x2005u, 0x200Au, 0x2028u, 0x2029u, 0x202Fu, 0x205Fu, 0x3000u})
            QTest::addRow("U+%04X", c) << c << true;
        for (uint c : {0x00u, 0x08u, 0x0Eu, 0x1Bu, 0x21u, 0x41u, 0x84u, 0x86u, 0x9Fu, 0x180Eu, 0x1FFFu, 0x200Bu,
                       0x200Cu, 0x2027u, 0x202Au, 0x2060u, 0x2FFFu, 0x3001u, 0xFEFFu, 0x10000u})
            QTest::addRow("U+%04X", c) << c << false;
    }
    void leerraum() {
        QFETCH(uint, zeichen);
        QFETCH(bool, leer);
        QCOMPARE(ist_leerraum(char32_t(zeichen)), leer);
    }

    void trimmen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("beide");
        QTest::addColumn<QString>("links");
        QTest::addColumn<QString>("rechts");
        QTest::addColumn<QStringList>("woerter");
        QTest::newRow("leer") << "" << "" << "" << "" << QStringList{};
        QTest::newRow("nur-leerraum") << QStringLiteral(" \t\u00A0\u3000") << "" << "" << "" << QStringList{};
        QTest::newRow("ascii") << "  a b  " << "a b" << "a b  " << "  a b" << QStringList{"a", "b"};
        QTest::newRow("unicode") << QStringLiteral("\u2003Käse\u00A0\u00A0jung\u2029")
                                 << QStringLiteral("Käse\u00A0\u00A0jung") << QStringLiteral("Käse\u00A0\u00A0jung\u2029")
                                 << QStringLiteral("\u2003Käse\u00A0\u00A0jung") << QStringList{"Käse", "jung"};
        QTest::newRow("trennzeichen") << QStringLiteral("\u001Cx\u001Fy\u001D") << QStringLiteral("x\u001Fy")
                                      << QStringLiteral("x\u001Fy\u001D") << QStringLiteral("\u001Cx\u001Fy")
                                      << QStringList{"x", "y"};
        // Zero-width blank and BOM are not white space: they stay, also inside words.
        QTest::newRow("nullbreite") << QStringLiteral("\u200Ba\uFEFF b\u200B") << QStringLiteral("\u200Ba\uFEFF b\u200B")
                                    << QStringLiteral("\u200Ba\uFEFF b\u200B") << QStringLiteral("\u200Ba\uFEFF b\u200B")
                                    << QStringList{QStringLiteral("\u200Ba\uFEFF"), QStringLiteral("b\u200B")};
        QTest::newRow("astral") << QStringLiteral(" \U0001F600 \U0001F600\u0085") << QStringLiteral("\U0001F600 \U0001F600")
                                << QStringLiteral("\U0001F600 \U0001F600\u0085") << QStringLiteral(" \U0001F600 \U0001F600")
                                << QStringList{QStringLiteral("\U0001F600"), QStringLiteral("\U0001F600")};
    }
    void trimmen() {
        QFETCH(QString, text);
        QFETCH(QString, beide);
        QFETCH(QString, links);
        QFETCH(QString, rechts);
        QFETCH(QStringList, woerter);
        QCOMPARE(basis::trimmen(text), beide);
        QCOMPARE(trimmen_links(text), links);
        QCOMPARE(trimmen_rechts(text), rechts);
        QCOMPARE(woerter_teilen(text), woerter);
    }

    void vergleich_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("vorzeichen");
        QTest::newRow("gleich") << "abc" << "abc" << 0;
        QTest::newRow("leer") << "" << "" << 0;
        QTest::newRow("praefix") << "ab" << "abc" << -1;
        QTest::newRow("praefix-umgekehrt") << "abc" << "ab" << 1;
        QTest::newRow("gross-vor-klein") << "Z" << "a" << -1;
        QTest::newRow("umlaut-nach-ascii") << QStringLiteral("ä") << "z" << 1;
        // UTF-16 would put U+10000 (D800 DC00) before U+FFFF.
        QTest::newRow("astral-nach-bmp") << QStringLiteral("\U00010000") << QStringLiteral("\uFFFF") << 1;
        QTest::newRow("astral-nach-e000") << QStringLiteral("x\U0001F600") << QStringLiteral("x\uE000") << 1;
        QTest::newRow("astral-untereinander") << QStringLiteral("\U0001F600") << QStringLiteral("\U0001F601") << -1;
        QTest::newRow("astral-gleich") << QStringLiteral("a\U0001F600b") << QStringLiteral("a\U0001F600b") << 0;
        // A lone high surrogate is the code point U+D800, below U+E000.
        QTest::newRow("einsames-surrogat") << QString(QChar(0xD800)) << QStringLiteral("\uE000") << -1;
    }
    void vergleich() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, vorzeichen);
        const int r = codepunkt_vergleich(a, b);
        QCOMPARE((r > 0) - (r < 0), vorzeichen);
        const int umgekehrt = codepunkt_vergleich(b, a);
        QCOMPARE((umgekehrt > 0) - (umgekehrt < 0), -vorzeichen);
    }

    void sortieren() {
        // Two equal texts with separate storage tell stability by their data pointers.
        const QString a1 = QString::fromLatin1("a"), a2 = QString::fromLatin1("a");
        QStringList liste{QStringLiteral("\U0001F600"), a1, QStringLiteral("\uFFFF"), "b", "B", QStringLiteral("ä"), a2,
                          QStringLiteral("\uE000")};
        codepunkt_sortieren(liste);
        const QStringList erwartet{"B", "a", "a", "b", QStringLiteral("ä"), QStringLiteral("\uE000"), QStringLiteral("\uFFFF"),
                                   QStringLiteral("\U0001F600")};
        QCOMPARE(liste, erwartet);
        QCOMPARE(liste[1].constData(), a1.constData());
        QCOMPARE(liste[2].constData(), a2.constData());
    }

    void codepunkte_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("laenge");
        QTest::newRow("leer") << "" << 0;
        QTest::newRow("ascii") << "abc" << 3;
        QTest::newRow("emoji") << QStringLiteral("a\U0001F600b") << 3;
        QTest::newRow("zwei-emoji") << QStringLiteral("\U0001F600\U0001F601") << 2;
        QTest::newRow("einsam-hoch") << QString(QChar(0xD83D)) + "x" << 2;
        QTest::newRow("einsam-tief") << "x" + QString(QChar(0xDE00)) << 2;
        QTest::newRow("vertauscht") << QString(QChar(0xDE00)) + QString(QChar(0xD83D)) << 2;
    }
    void codepunkte() {
        QFETCH(QString, text);
        QFETCH(int, laenge);
        const std::u32string p = basis::codepunkte(text);
        QCOMPARE(qsizetype(p.size()), qsizetype(laenge));
        QCOMPARE(laenge_codepunkte(text), qsizetype(laenge));
        QCOMPARE(aus_codepunkten(p), text);
    }

    void codepunkte_werte() {
        QCOMPARE(basis::codepunkte(QStringLiteral("a\U0001F600")), std::u32string(U"a\U0001F600"));
        QCOMPARE(aus_codepunkten(U"\U00010000\uFFFF"), QStringLiteral("\U00010000\uFFFF"));
        // Beyond Unicode: the replacement character.
        QCOMPARE(aus_codepunkten(std::u32string(1, char32_t(0x110000))), QStringLiteral("\uFFFD"));
    }
};

QTEST_GUILESS_MAIN(TestText)
#include "test_text.moc"
