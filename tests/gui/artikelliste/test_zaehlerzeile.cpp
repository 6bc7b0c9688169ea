// The counter line of the filter bar: where its row leaves less room than the whole line, it
// drops its parts from the end one at a time, each part it shows whole, never below its first.
#include "artikelliste/zaehler.h"
#include "artikelliste/zaehlerzeile.h"

#include <QtTest>

class TestZaehlerzeile : public QObject {
    Q_OBJECT

    const QStringList teile{QStringLiteral("257 von 1.205 Artikeln"), QStringLiteral("412 von 3.200 Quellen"),
                            QStringLiteral("667 Artikel geändert"), QStringLiteral("3 Fehler")};

private slots:
    // Room for exactly the first k parts, and one pixel less than that: k parts, then k - 1.
    void teile_einzeln_fallen_data() {
        QTest::addColumn<int>("teile_gezeigt");
        QTest::addColumn<int>("weniger");
        for (int k = 1; k <= 4; ++k) {
            QTest::addRow("%d ganz", k) << k << 0;
            if (k > 1) QTest::addRow("%d ein pixel zu wenig", k) << k << 1;
        }
    }
    void teile_einzeln_fallen() {
        QFETCH(int, teile_gezeigt);
        QFETCH(int, weniger);
        artikelliste::Zaehlerzeile zeile;
        zeile.setText(teile.join(artikelliste::ZAEHLER_TRENNER));
        // The width the label needs for the first k parts, as its size hint measures a line.
        artikelliste::Zaehlerzeile probe;
        probe.setText(teile.mid(0, teile_gezeigt).join(artikelliste::ZAEHLER_TRENNER));
        zeile.resize(probe.sizeHint().width() - weniger, zeile.sizeHint().height());
        const int erwartet = weniger ? teile_gezeigt - 1 : teile_gezeigt;
        QCOMPARE(zeile.gezeigter_text(), teile.mid(0, erwartet).join(artikelliste::ZAEHLER_TRENNER));
        QCOMPARE(zeile.gekuerzt(), erwartet < teile.size());
        QCOMPARE(zeile.text(), teile.join(artikelliste::ZAEHLER_TRENNER));
    }

    // Narrower than even its first part: the first part stays, and the least width asks for it.
    void erster_teil_bleibt() {
        artikelliste::Zaehlerzeile zeile;
        zeile.setText(teile.join(artikelliste::ZAEHLER_TRENNER));
        zeile.resize(10, 20);
        QCOMPARE(zeile.gezeigter_text(), teile.first());
        artikelliste::Zaehlerzeile probe;
        probe.setText(teile.first());
        QCOMPARE(zeile.minimumSizeHint().width(), probe.sizeHint().width());
    }
};

QTEST_MAIN(TestZaehlerzeile)
#include "test_zaehlerzeile.moc"
