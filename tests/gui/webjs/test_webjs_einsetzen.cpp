// Filling page scripts: values go in as JSON literals in one pass.
#include "basis/json.h"
#include "webjs/einsetzen.h"

#include <QtTest>

// Each row parses its value text as JSON, lets webjs::einsetzen fill it into the script and
// compares the whole resulting text. SEL and DATEN are bound to the same value, so a row may use
// either placeholder; a name outside that map has to stay in the script as it stands.
class TestWebjsEinsetzen : public QObject {
    Q_OBJECT

private slots:
    void einsetzen_data() {
        QTest::addColumn<QString>("skript");
        QTest::addColumn<QString>("wert");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("Text") << "var a = __DATEN__;" << "\"x\"" << "var a = \"x\";";
        QTest::newRow("Anführungszeichen") << "f(__SEL__)" << "\"a\\\"); alert(1); (\\\"\""
                                             << "f(\"a\\\"); alert(1); (\\\"\")";
        QTest::newRow("Platzhalter im Wert bleibt") << "__SEL__ + __ANDERS__" << "\"__ANDERS__\""
                                                      << "\"__ANDERS__\" + __ANDERS__";
        // Parsing turns the escape into the real character U+2028, so the expected text shows it
        // being escaped again on output.
        QTest::newRow("Zeilentrenner") << "__SEL__" << "\"a\\u2028b\"" << "\"a\\u2028b\"";
        QTest::newRow("Umlaut maskiert") << "__SEL__" << "\"ä\"" << "\"\\u00e4\"";
        // The comparison is textual, so the space after each comma counts too.
        QTest::newRow("Liste") << "[__SEL__]" << "[1, \"b\", null]" << "[[1, \"b\", null]]";
        QTest::newRow("unbekannt bleibt") << "__FEHLT__ __SEL__" << "true" << "__FEHLT__ true";
        QTest::newRow("zweimal") << "__SEL__/__SEL__" << "2" << "2/2";
    }
    void einsetzen() {
        QFETCH(QString, skript);
        QFETCH(QString, wert);
        QFETCH(QString, erwartet);
        const auto json = basis::Json::parse(wert.toStdString());
        QCOMPARE(webjs::einsetzen(skript, {{QStringLiteral("SEL"), json}, {QStringLiteral("DATEN"), json}}), erwartet);
    }
};

QTEST_GUILESS_MAIN(TestWebjsEinsetzen)
#include "test_webjs_einsetzen.moc"
