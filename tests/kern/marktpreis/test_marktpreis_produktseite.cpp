// Whether a loaded page still shows the product address of a market check: retailer
// domain, path equality, the containment rule for long paths, and the addresses that never
// count.
#include "marktpreis/produktseite.h"

#include <QtTest>

// Qt Test calls vergleich once per row of vergleich_data, so a new case needs a row and no new
// code. Column names and types must match the QFETCH calls.
class TestMarktpreisProduktseite : public QObject {
    Q_OBJECT

private slots:
    void vergleich_data() {
        QTest::addColumn<QString>("seite");
        QTest::addColumn<QString>("produkt");
        QTest::addColumn<bool>("gleich");
        // The 27 characters exceed the minimum of 24, so rows that append to p reach the
        // containment rule.
        const QString p = QStringLiteral("https://www.kette.test/p/apfelsaft-naturtrueb-1-l");  // path of 27
        QTest::newRow("gleich") << p << p << true;
        QTest::newRow("schraegstrich-ende") << p + "/" << p << true;
        QTest::newRow("abfrage-und-fragment-zaehlen-nicht") << p + "?markt=7#preis" << p << true;
        QTest::newRow("andere-subdomain-gleicher-haendler") << QStringLiteral("https://shop.kette.test/p/apfelsaft-naturtrueb-1-l") << p << true;
        QTest::newRow("schema-gross") << QStringLiteral("HTTPS://www.kette.test/p/apfelsaft-naturtrueb-1-l") << p << true;
        // This path is too short for containment, so the match rests on equality after %C3%BC is
        // decoded to ü.
        QTest::newRow("prozentkodiert-gegen-umlaut")
            << QStringLiteral("https://www.kette.test/p/gr%C3%BCner-tee") << QString::fromUtf8("https://www.kette.test/p/grüner-tee") << true;
        // In a path, plus is a literal character; only form data reads it as a space, so a+b and
        // a%20b differ.
        QTest::newRow("plus-bleibt-plus")
            << QStringLiteral("https://www.kette.test/p/a+b") << QStringLiteral("https://www.kette.test/p/a%20b") << false;
        QTest::newRow("lang-enthalten") << p + "/variante-2" << p << true;
        // Containment works in both directions: here the loaded page has the shorter path.
        QTest::newRow("lang-enthalten-umgekehrt") << p << p + "/variante-2" << true;
        // "/p/apfelsaft-1-l-glas" has 21 characters: too short for the containment rule.
        QTest::newRow("kurz-nicht-enthalten")
            << QStringLiteral("https://www.kette.test/p/apfelsaft-1-l-glas/x") << QStringLiteral("https://www.kette.test/p/apfelsaft-1-l-glas") << false;
        // Exactly 24 characters: "/p/apfelsaft-1-l-glas-xy".
        QTest::newRow("genau-24-enthalten")
            << QStringLiteral("https://www.kette.test/p/apfelsaft-1-l-glas-xyz") << QStringLiteral("https://www.kette.test/p/apfelsaft-1-l-glas-xy") << true;
        // The contained path must reach the minimum: the page has 24 characters here, but the
        // product path has 23.
        QTest::newRow("23-nicht-enthalten")
            << QStringLiteral("https://www.kette.test/p/apfelsaft-1-l-glas-xy") << QStringLiteral("https://www.kette.test/p/apfelsaft-1-l-glas-x") << false;
        // The path "/" is contained in the product path too; its length of 1 keeps a redirect to
        // the start page from matching.
        QTest::newRow("umgeleitet-startseite") << QStringLiteral("https://www.kette.test/") << p << false;
        QTest::newRow("umgeleitet-suche") << QStringLiteral("https://www.kette.test/suche?q=apfelsaft") << p << false;
        QTest::newRow("anderes-produkt") << QStringLiteral("https://www.kette.test/p/orangensaft-1-l") << p << false;
        QTest::newRow("anderer-haendler") << QStringLiteral("https://www.andere-kette.test/p/apfelsaft-naturtrueb-1-l") << p << false;
        // The host ends in the text "kette.test" but belongs to another domain, so comparing bare
        // endings would wrongly match.
        QTest::newRow("nur-endung-gleich") << QStringLiteral("https://www.evil-kette.test/p/apfelsaft-naturtrueb-1-l") << p << false;
        // Same retailer and no path on either side: nothing identifies a product, so this is no
        // match.
        QTest::newRow("beide-ohne-pfad") << QStringLiteral("https://www.kette.test/") << QStringLiteral("https://www.kette.test") << false;
        // Even two identical addresses do not match without a web scheme.
        QTest::newRow("kein-web-schema") << QStringLiteral("file:///p/apfelsaft-naturtrueb-1-l") << QStringLiteral("file:///p/apfelsaft-naturtrueb-1-l") << false;
        QTest::newRow("leere-seite") << QString() << p << false;
        QTest::newRow("leere-produktadresse") << p << QString() << false;
        QTest::newRow("about-blank") << QStringLiteral("about:blank") << p << false;
    }
    void vergleich() {
        QFETCH(QString, seite);
        QFETCH(QString, produkt);
        QFETCH(bool, gleich);
        QCOMPARE(marktpreis::gleiche_produktseite(seite, produkt), gleich);
    }
};

// Runs the slots under QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMarktpreisProduktseite)
#include "test_marktpreis_produktseite.moc"
