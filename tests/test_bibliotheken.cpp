// The optional-component check: the linked spreadsheet library is always there and nothing is
// asked; for anything else the user is told, and nothing is fetched or started.
#include "bib/antworten.h"
#include "bibliotheken/bibliotheken.h"
#include "sprache/sprache.h"

#include <QApplication>
#include <QWidget>
#include <QtTest>

namespace {
// Second half of the question box's informative text. The test rows supply the first half, the
// line with name and purpose including its blank line, so the two are simply joined.
const QString SATZ = QStringLiteral(
    "Das Programm kann ihn jetzt selbst nachladen. Dafür ist eine Internetverbindung nötig, es dauert meist unter einer Minute.");
const QString HINWEIS = QStringLiteral(
    "Meist liegt es an fehlender Internetverbindung oder an einer Firewall.\n\n"
    "Ein Neustart über start.bat holt fehlende Bausteine ebenfalls nach.");
// The same sentence is expected twice: as the message installer_aufrufen() returns and as the
// details of the warning box, so one constant keeps both in step.
const QString NICHT_VORGESEHEN = QStringLiteral("Das Nachladen von Bausteinen ist in dieser Ausgabe nicht vorgesehen.");
}  // namespace

class TestBibliotheken : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this after each test row. The chosen language outlives a test, so without the
    // step back to German a test run after englisch() would compare German sentences with English
    // boxes.
    void cleanup() { sprache::waehlen(QStringLiteral("de")); }

    void tabelle() {
        const auto& bekannt = bibliotheken::BEKANNT();
        // The size comes first because the next checks look only at begin(); with exactly one
        // entry that is the whole table.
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
        // Must succeed without a box, whether or not a parent and a purpose are given; the empty
        // gefragt() below proves that nobody was asked.
        QVERIFY(bibliotheken::sicherstellen(bibliotheken::XLSX, mit_eltern ? &eltern : nullptr, zweck));
        QVERIFY(antworten.gefragt().isEmpty());
    }

    void installer_startet_nichts() {
        QCOMPARE(bibliotheken::detail::installer_aufrufen(QStringLiteral("xlsxwriter>=3.1")),
                 (bibliotheken::Ergebnis{false, NICHT_VORGESEHEN}));
    }

    void unbekannter_baustein_data() {
        QTest::addColumn<QString>("zweck");
        QTest::addColumn<int>("knopf");  // index of the own button; -1 closes the box
        QTest::addColumn<bool>("mit_eltern");
        QTest::addColumn<QString>("bedarf");
        QTest::newRow("ohne zweck, abgelehnt") << "" << 1 << false << "Gebraucht wird: pdfwerk.\n\n";
        QTest::newRow("mit zweck, geschlossen") << "Berichte drucken" << -1 << true
                                              << "Gebraucht wird: pdfwerk (Berichte drucken).\n\n";
        QTest::newRow("ohne zweck, nachladen") << "" << 0 << false << "Gebraucht wird: pdfwerk.\n\n";
        QTest::newRow("mit zweck, nachladen") << "Berichte drucken" << 0 << true
                                              << "Gebraucht wird: pdfwerk (Berichte drucken).\n\n";
    }
    void unbekannter_baustein() {
        QFETCH(QString, zweck);
        QFETCH(int, knopf);
        QFETCH(bool, mit_eltern);
        QFETCH(QString, bedarf);
        const QString modul = QStringLiteral("pdfwerk");
        testbib::Antworten antworten;
        // The answer has to be in place before sicherstellen() runs, since that call returns only
        // after its boxes have been dealt with.
        antworten.knopf_nummer(knopf);
        QWidget eltern;

        QVERIFY(!bibliotheken::vorhanden(modul));
        QVERIFY(!bibliotheken::sicherstellen(modul, mit_eltern ? &eltern : nullptr, zweck));
        // No override cursor may be left behind, also on the rows that try to fetch; it would
        // otherwise stay over the whole application.
        QVERIFY(!QApplication::overrideCursor());

        // Button 0 leads to a second box: the question, then the warning about the failed attempt.
        // Buttons 1 and -1 end after the question, so the list holds one entry and at(1) must not
        // be touched.
        const bool nachladen = knopf == 0;
        QCOMPARE(antworten.gefragt().size(), nachladen ? 2 : 1);
        const auto& frage = antworten.gefragt().at(0);
        QCOMPARE(frage.meldungsart, rueckfrage::Art::frage);
        QCOMPARE(frage.titel, QStringLiteral("Ergänzung wird gebraucht"));
        QCOMPARE(frage.text, QStringLiteral("Für diesen Schritt fehlt noch ein Baustein."));
        QCOMPARE(frage.informativ, bedarf + SATZ);
        QCOMPARE(frage.knoepfe, (QStringList{QStringLiteral("Jetzt nachladen"), QStringLiteral("Abbrechen")}));
        if (!nachladen) return;

        const auto& fehlschlag = antworten.gefragt().at(1);
        QCOMPARE(fehlschlag.meldungsart, rueckfrage::Art::warnung);
        QCOMPARE(fehlschlag.titel, QStringLiteral("Nachladen fehlgeschlagen"));
        QCOMPARE(fehlschlag.text, QStringLiteral("„pdfwerk“ konnte nicht nachgeladen werden."));
        QCOMPARE(fehlschlag.informativ, HINWEIS);
        QCOMPARE(fehlschlag.details, NICHT_VORGESEHEN);
        QCOMPARE(antworten.unbeantwortet(), 1);  // the failure box only needs Ok
    }

    // In English the boxes' sentences come from the shipped catalogue; the line with name and
    // purpose stays as it is.
    void englisch() {
        sprache::programmordner_setzen(QString());
        QCOMPARE(sprache::waehlen(QStringLiteral("en")), QStringLiteral("en"));
        testbib::Antworten antworten;
        antworten.knopf_nummer(0);
        QVERIFY(!bibliotheken::sicherstellen(QStringLiteral("pdfwerk"), nullptr, QStringLiteral("Berichte")));
        QCOMPARE(antworten.gefragt().size(), 2);
        QCOMPARE(antworten.gefragt().at(0).titel, QStringLiteral("Component needed"));
        // Only the beginning is compared, because the sentence after the blank line now comes from
        // the catalogue and no longer equals SATZ.
        QVERIFY(antworten.gefragt().at(0).informativ.startsWith(QStringLiteral("Gebraucht wird: pdfwerk (Berichte).\n\n")));
        QCOMPARE(antworten.gefragt().at(0).knoepfe.first(), QStringLiteral("Fetch now"));
        QCOMPARE(antworten.gefragt().at(1).titel, QStringLiteral("Fetching failed"));
        // Checked last, so that the texts of both boxes have been looked up by then.
        QVERIFY(sprache::fehlende().isEmpty());
    }
};

// Supplies main() with a QApplication, which the QWidget parents and the cursor check need.
QTEST_MAIN(TestBibliotheken)
#include "test_bibliotheken.moc"
