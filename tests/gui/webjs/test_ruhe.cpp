// The answer to the question how a page's requests stand comes partly from the page's own
// world: only the question's form counts, and what it says decides whether the reading is one
// of a settled page. A generated set of answers as a page could make them (well-formed ones,
// each part missing, of the wrong kind, out of bounds or not finite) never throws, and only
// well-formed ones read.
#include "webjs/ruhe.h"

#include <QJsonDocument>
#include <QtTest>

#include <cmath>
#include <random>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// The program's world's answer around the counter's JSON text (or null for none).
QVariant antwort(const QString& zaehler, const char* dienst = "false") {
    // The counter's text as a JSON string: the one element of a JSON list, brackets cut off.
    QString innen = s("null");
    if (!zaehler.isNull()) {
        innen = QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{zaehler}).toJson(QJsonDocument::Compact));
        innen = innen.mid(1, innen.size() - 2);
    }
    return QVariant(s("{\"ruhe\": %1, \"dienst\": %2}").arg(innen, s(dienst)));
}

QString zaehler(double offen, double stand, double still) {
    return s("{\"offen\": %1, \"stand\": %2, \"still\": %3}").arg(offen).arg(stand).arg(still);
}

}  // namespace

class TestRuhe : public QObject {
    Q_OBJECT
private slots:
    // Whether a reading counts as one of a settled page, by the page's requests now and at the
    // question before, with the boundary of the quiet time.
    void ruhig_data() {
        QTest::addColumn<QVariant>("jetzt");
        QTest::addColumn<QVariant>("vorher");  // invalid: no question before
        QTest::addColumn<bool>("ruhig");
        const double grenze = webjs::RUHE_STILL_MS;
        QTest::newRow("ohne zähler") << antwort(QString()) << QVariant() << true;
        QTest::newRow("nie angefragt") << antwort(zaehler(0, 0, 5)) << QVariant() << true;
        QTest::newRow("offen") << antwort(zaehler(1, 3, 5000)) << QVariant() << false;
        QTest::newRow("eben beendet") << antwort(zaehler(0, 4, grenze - 1)) << QVariant() << false;
        QTest::newRow("an der grenze") << antwort(zaehler(0, 4, grenze)) << QVariant() << true;
        QTest::newRow("seither nichts") << antwort(zaehler(0, 4, 10)) << antwort(zaehler(0, 4, 0)) << true;
        QTest::newRow("seither geändert") << antwort(zaehler(0, 6, 10)) << antwort(zaehler(2, 4, 0)) << false;
        QTest::newRow("vorher offen, gleich") << antwort(zaehler(1, 4, 10)) << antwort(zaehler(1, 4, 0)) << false;
    }
    void ruhig() {
        QFETCH(QVariant, jetzt);
        QFETCH(QVariant, vorher);
        QFETCH(bool, ruhig);
        const std::optional<webjs::Ruhe> j = webjs::ruhe_lesen(jetzt);
        QVERIFY(j);
        const std::optional<webjs::Ruhe> v = vorher.isValid() ? webjs::ruhe_lesen(vorher) : std::nullopt;
        QCOMPARE(webjs::ruhig(*j, v), ruhig);
    }

    // Answers in turn: each judged against the one before of the same document; a worker's
    // answer and a new document leave nothing to compare with.
    void folge() {
        using U = webjs::Ruhefolge::Urteil;
        webjs::Ruhefolge folge;
        QCOMPARE(folge.urteilen(antwort(zaehler(0, 4, 10))), U::unruhig);
        QCOMPARE(folge.urteilen(antwort(zaehler(0, 4, 20))), U::ruhig);
        QCOMPARE(folge.urteilen(antwort(zaehler(0, 4, 20), "true")), U::dienst);
        QCOMPARE(folge.urteilen(QVariant()), U::unruhig);
        QCOMPARE(folge.urteilen(antwort(zaehler(0, 4, 30))), U::unruhig);
        folge.vergessen();
        QCOMPARE(folge.urteilen(antwort(zaehler(0, 4, 40))), U::unruhig);
        QCOMPARE(folge.urteilen(antwort(zaehler(0, 4, 50))), U::ruhig);
    }

    void dienst() {
        const auto j = webjs::ruhe_lesen(antwort(zaehler(0, 0, 0), "true"));
        QVERIFY(j && j->dienst && j->gezaehlt);
        QVERIFY(!webjs::ruhe_lesen(antwort(zaehler(0, 0, 0), "1")));
    }

    void unlesbar_data() {
        QTest::addColumn<QVariant>("roh");
        QTest::newRow("nichts") << QVariant();
        QTest::newRow("zahl") << QVariant(3);
        QTest::newRow("kein json") << QVariant(s("{ruhe:"));
        QTest::newRow("ohne dienst") << QVariant(s("{\"ruhe\": null}"));
        QTest::newRow("zähler kein text") << QVariant(s("{\"ruhe\": {\"offen\": 0}, \"dienst\": false}"));
        QTest::newRow("zähler kein json") << antwort(s("offen"));
        QTest::newRow("zähler unvollständig") << antwort(s("{\"offen\": 0, \"stand\": 1}"));
        QTest::newRow("negativ") << antwort(zaehler(-1, 1, 1));
        QTest::newRow("zu viele") << antwort(zaehler(2e6, 1, 1));
        QTest::newRow("offen als text") << antwort(s("{\"offen\": \"0\", \"stand\": 1, \"still\": 1}"));
        QTest::newRow("zu lang") << QVariant(s("{\"ruhe\": null, \"dienst\": false, \"x\": \"%1\"}").arg(QString(5000, u'a')));
    }
    void unlesbar() {
        QFETCH(QVariant, roh);
        QVERIFY(!webjs::ruhe_lesen(roh));
    }

    // Answers a page could make, generated: none throws, and each reads exactly when it is of
    // the question's form with bounded numbers.
    void erzeugte_antworten() {
        std::mt19937 zufall(169);
        const QStringList teile{s("0"), s("1"), s("-1"), s("3.5"), s("1e309"), s("\"2\""), s("null"), s("true"), s("[]"), s("{}"), s("9e15"), s("2e6")};
        int gelesen = 0, verworfen = 0;
        for (int i = 0; i < 3000; ++i) {
            QStringList felder;
            bool gueltig = true;
            for (const char* name : {"offen", "stand", "still"}) {
                if (zufall() % 7 == 0) {
                    gueltig = false;
                    continue;
                }
                const QString wert = teile[int(zufall() % teile.size())];
                bool zahl = false;
                const double d = wert.toDouble(&zahl);
                const double grenze = s(name) == u"offen" ? 1e6 : s(name) == u"stand" ? 9e15 : 1e308;
                if (!zahl || !std::isfinite(d) || (s(name) != u"still" && (d < 0 || d > grenze))) gueltig = false;
                felder << s("\"%1\": %2").arg(s(name), wert);
            }
            const QVariant roh = antwort(u'{' + felder.join(s(", ")) + u'}');
            const auto r = webjs::ruhe_lesen(roh);
            QCOMPARE(bool(r), gueltig);
            r ? ++gelesen : ++verworfen;
        }
        QVERIFY(gelesen > 100 && verworfen > 100);
        qInfo("%d gelesen, %d verworfen", gelesen, verworfen);
    }
};

QTEST_GUILESS_MAIN(TestRuhe)
#include "test_ruhe.moc"
