// The optional-component check: the linked spreadsheet library is always there and nothing is
// asked; for anything else the user is told what is missing, and nothing is fetched or started.
#include "bib/antworten.h"
#include "bibliotheken/bibliotheken.h"
#include "sprache/sprache.h"

#include <QApplication>
#include <QWidget>
#include <QtTest>

namespace {
const QString SATZ = QStringLiteral(
    "Er gehört zum Programm und wird nicht aus dem Internet nachgeladen. "
    "Eine vollständige Neuinstallation des Programms bringt ihn mit.");
}  // namespace

class TestBibliotheken : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { sprache::waehlen(QStringLiteral("de")); }

    void tabelle() {
        const auto& bekannt = bibliotheken::BEKANNT();
        QCOMPARE(bekannt.size(), 1u);
        QCOMPARE(bekannt.begin()->first, bibliotheken::XLSX);
        QCOMPARE(bekannt.begin()->second.zweck, QStringLiteral("Excel-Dateien lesen und schreiben"));
    }

    void tabellenbibliothek_ist_da_data() {
        QTest::addColumn<bool>("mit_eltern");
        QTest::addColumn<QString>("zweck");
        QTest::newRow("ohne alles") << false << "";
        QTest::newRow("mit eltern und zweck") << true << "Excel-Dateien schreiben";
    }
    void tabellenbibliothek_ist_da() {
        QFETCH(bool, mit_eltern);
        QFETCH(QString, zweck);
        testbib::Antworten antworten;
        QWidget eltern;
        QVERIFY(bibliotheken::vorhanden(bibliotheken::XLSX));
        QVERIFY(bibliotheken::sicherstellen(bibliotheken::XLSX, mit_eltern ? &eltern : nullptr, zweck));
        QVERIFY(antworten.gefragt().isEmpty());
    }

    // A missing component is explained in one box; nothing is offered for download, nothing
    // is started, and the caller's feature stops.
    void fehlender_baustein_data() {
        QTest::addColumn<QString>("modul");
        QTest::addColumn<QString>("zweck");
        QTest::addColumn<bool>("mit_eltern");
        QTest::addColumn<QString>("bedarf");
        QTest::newRow("ohne zweck") << "pdfwerk" << "" << false << "Gebraucht wird: pdfwerk.\n\n";
        QTest::newRow("mit zweck und eltern") << "pdfwerk" << "Berichte drucken" << true
                                              << "Gebraucht wird: pdfwerk (Berichte drucken).\n\n";
    }
    void fehlender_baustein() {
        QFETCH(QString, modul);
        QFETCH(QString, zweck);
        QFETCH(bool, mit_eltern);
        QFETCH(QString, bedarf);
        testbib::Antworten antworten;
        QWidget eltern;

        QVERIFY(!bibliotheken::vorhanden(modul));
        QVERIFY(!bibliotheken::sicherstellen(modul, mit_eltern ? &eltern : nullptr, zweck));
        QVERIFY(!QApplication::overrideCursor());

        QCOMPARE(antworten.gefragt().size(), 1);
        const auto& box = antworten.gefragt().at(0);
        QCOMPARE(box.meldungsart, rueckfrage::Art::warnung);
        QCOMPARE(box.titel, QStringLiteral("Baustein fehlt"));
        QCOMPARE(box.text, QStringLiteral("Für diesen Schritt fehlt noch ein Baustein."));
        QCOMPARE(box.informativ, bedarf + SATZ);
        QCOMPARE(antworten.unbeantwortet(), 1);  // the box only needs Ok
    }

    // In English the box's sentences come from the shipped catalogue; the line with name and
    // purpose stays as it is.
    void englisch() {
        sprache::programmordner_setzen(QString());
        QCOMPARE(sprache::waehlen(QStringLiteral("en")), QStringLiteral("en"));
        testbib::Antworten antworten;
        QVERIFY(!bibliotheken::sicherstellen(QStringLiteral("pdfwerk"), nullptr, QStringLiteral("Berichte")));
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt().at(0).titel, QStringLiteral("Component missing"));
        QVERIFY(antworten.gefragt().at(0).informativ.startsWith(QStringLiteral("Gebraucht wird: pdfwerk (Berichte).\n\n")));
        QVERIFY(sprache::fehlende().isEmpty());
    }
};

QTEST_MAIN(TestBibliotheken)
#include "test_bibliotheken.moc"
