// The notices bar on its own: it shows the list its owner keeps, filled after the bar was
// made, and colours each showing from the palette that is current then, so a theme switch
// between two showings reaches it.

#include "basis/json.h"
#include "db/datenbank.h"
#include "mitteilungen/mitteilungsleiste.h"
#include "theme/farben.h"

#include "bib/antworten.h"
#include "bib/datenordner.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <vector>

using basis::Json;

namespace {

Json mitteilung(const char* id, const char* wichtigkeit, const char* titel) {
    Json m = Json::object();
    m["id"] = id;
    m["wichtigkeit"] = wichtigkeit;
    m["titel"] = titel;
    m["text"] = "";
    return m;
}

}  // namespace

class TestMitteilungsleiste : public QObject {
    Q_OBJECT

private slots:
    void farben_je_anzeige_data() {
        QTest::addColumn<bool>("erst_dunkel");
        QTest::addColumn<bool>("dann_dunkel");
        QTest::addColumn<QString>("wichtigkeit");
        QTest::addColumn<QString>("grund");
        QTest::newRow("hell, dann dunkel") << false << true << "warnung" << "hinweis_grund";
        QTest::newRow("dunkel, dann hell") << true << false << "info" << "auswahl";
        QTest::newRow("kritisch, hell dann dunkel") << false << true << "kritisch" << "fehler_grund";
    }
    void farben_je_anzeige() {
        QFETCH(bool, erst_dunkel);
        QFETCH(bool, dann_dunkel);
        QFETCH(QString, wichtigkeit);
        QFETCH(QString, grund);
        const QString schrift = QStringLiteral("schrift");
        // Without a difference between the palettes the test would prove nothing.
        QVERIFY(theme::palette(erst_dunkel).at(grund) != theme::palette(dann_dunkel).at(grund));
        QVERIFY(theme::palette(erst_dunkel).at(schrift) != theme::palette(dann_dunkel).at(schrift));

        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        db::Datenbank datenbank;
        std::vector<Json> offen;
        bool dunkel = erst_dunkel;
        QWidget fenster;
        auto* leiste = new mitteilungen::Mitteilungsleiste(
            datenbank, offen, [&dunkel]() -> const theme::Palette& { return theme::palette(dunkel); }, &fenster);
        fenster.show();

        // Filled after the bar was made, as the background services do.
        const QByteArray w = wichtigkeit.toUtf8();
        offen = {mitteilung("m1", w.constData(), "Titel")};
        leiste->_mitteilung_anzeigen();
        QVERIFY(leiste->isVisible());
        QVERIFY(leiste->styleSheet().contains(QStringLiteral("background: ") + theme::palette(erst_dunkel).at(grund)));

        dunkel = dann_dunkel;
        leiste->_mitteilung_anzeigen();
        const QString stil = leiste->styleSheet();
        QVERIFY2(stil.contains(QStringLiteral("background: ") + theme::palette(dann_dunkel).at(grund)), qPrintable(stil));
        QVERIFY2(stil.contains(QStringLiteral("color: ") + theme::palette(dann_dunkel).at(schrift)), qPrintable(stil));
        QVERIFY(!stil.contains(theme::palette(erst_dunkel).at(grund)));
        // A critical notice asks once per life of the bar, not again for the new colours.
        QCOMPARE(antworten.gefragt().size(), wichtigkeit == QLatin1String("kritisch") ? 1 : 0);

        // Reading it empties the owner's list and hides the bar.
        leiste->findChild<QPushButton*>(QStringLiteral("btn_mitteilung_schliessen"))->click();
        QVERIFY(offen.empty());
        QVERIFY(leiste->isHidden());
    }
};

QTEST_MAIN(TestMitteilungsleiste)
#include "test_mitteilungsleiste.moc"
