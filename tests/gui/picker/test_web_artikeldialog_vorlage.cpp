// The template offer of the article dialog in real pages: after the product page has loaded,
// every stored variant of the shop is tried in one reading (fall-back ways included), the one
// that fits the page's layout is offered and, taken over, test-read; a page no variant fits
// gets the warning; a shop without variants starts the detection instead.

#include "artikeldialog_vorlage_hilfe.h"

#include <QLabel>
#include <QLineEdit>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

using basis::Json;
using picker::ArtikelDialog;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
Json j(const char* text) { return basis::json_lesen(text); }

using vorlagetest::DOMAIN;
using vorlagetest::SHOP;

}  // namespace

class TestWebArtikeldialogVorlage : public QObject {
    Q_OBJECT

    std::unique_ptr<vorlagetest::Webumfeld> umfeld;
    db::Datenbank* datenbank = nullptr;
    testbib::Antworten* antworten = nullptr;

    vorlagetest::Dialog dialog(const QString& seite) {
        ArtikelDialog::Vorgaben v;
        v.dunkel = false;
        v.datenbank = datenbank;
        vorlagetest::Dialog d(new ArtikelDialog(v));
        d->feld_url->setText(SHOP + seite);
        d->resize(1280, 900);
        d->show();
        return d;
    }
    bool gefragt(const QString& titel) { return vorlagetest::gefragt(*antworten, titel); }

private slots:
    void init() {
        umfeld = std::make_unique<vorlagetest::Webumfeld>();
        datenbank = &umfeld->datenbank;
        antworten = &umfeld->antworten;
    }
    void cleanup() { umfeld.reset(); }

    // The variant of the page's layout is offered complete, taken over and test-read.
    void passende_variante_data() {
        QTest::addColumn<QString>("seite");
        QTest::addColumn<QString>("variante");
        QTest::addColumn<QString>("gelesen");
        QTest::addColumn<QString>("preis");
        QTest::newRow("einzelpreis ueber ausweichweg") << s("bohrer.html") << s("Einzelpreis") << s("2 von 2") << s("19,49 EUR");
        QTest::newRow("staffelseite") << s("schrauben-staffel.html") << s("Staffelpreis") << s("4 von 4") << s("12,50 EUR");
    }
    void passende_variante() {
        QFETCH(QString, seite);
        QFETCH(QString, variante);
        QFETCH(QString, gelesen);
        QFETCH(QString, preis);
        datenbank->variante_speichern(DOMAIN, s("Einzelpreis"), j(vorlagetest::EINZEL));
        datenbank->variante_speichern(DOMAIN, s("Staffelpreis"), j(vorlagetest::STAFFEL));
        antworten->knopf(QMessageBox::Yes);
        auto d = dialog(seite);
        d->seite_laden();

        QTRY_VERIFY_WITH_TIMEOUT(gefragt(s("Passende Vorlage gefunden")), 20000);
        const auto frage = antworten->gefragt().last();
        QVERIFY2(frage.text.startsWith(s("Diese Seite passt zur Vorlage „%1“.").arg(variante)), qPrintable(frage.text));
        QVERIFY2(frage.text.contains(s("Auf dieser Seite gelesen: ") + gelesen), qPrintable(frage.text));
        QCOMPARE(d->_vorlage_name, variante);
        Json erwartet = j(variante == s("Einzelpreis") ? vorlagetest::EINZEL : vorlagetest::STAFFEL);
        QCOMPARE(vorlagetest::namen(d->felder), vorlagetest::namen(erwartet) << s("Produktbild"));
        // The test reading 400 ms later fills the values.
        QTRY_COMPARE_WITH_TIMEOUT(vorlagetest::text(d->felder[0], "wert"), preis, 15000);
    }

    // No stored variant fits the page: the warning, no question, the fields stay.
    void keine_passt() {
        datenbank->variante_speichern(DOMAIN, s("Staffelpreis"), j(vorlagetest::STAFFEL));
        auto d = dialog(s("bohrer.html"));
        const Json vorher = d->felder;
        d->seite_laden();
        QTRY_COMPARE_WITH_TIMEOUT(d->status_titel->text(),
                                  s("Für diesen Händler gibt es zwar Vorlagen, aber keine passt auf diese Seite. Das ist "
                                    "offenbar ein weiterer Seitentyp – bitte die Felder markieren und als neue Vorlage "
                                    "speichern."),
                                  20000);
        QVERIFY(!gefragt(s("Passende Vorlage gefunden")));
        QCOMPARE(vorlagetest::namen(d->felder), vorlagetest::namen(vorher));
        QVERIFY(d->_vorlage_geprueft);
    }

    // A shop without variants: the offer is decided at once and the detection starts.
    void ohne_varianten_erkennung() {
        auto d = dialog(s("schrauber.html"));
        d->seite_laden();
        QTRY_VERIFY_WITH_TIMEOUT(d->_vorlage_geprueft, 20000);
        const int lauf = d->_auto_lauf;
        QTRY_VERIFY_WITH_TIMEOUT(d->_auto_lauf > lauf, 5000);
        QVERIFY(antworten->gefragt().isEmpty());
    }
};

KELVARO_WEBTEST_MAIN(TestWebArtikeldialogVorlage)
#include "test_web_artikeldialog_vorlage.moc"
