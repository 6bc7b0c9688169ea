// The main window's article commands with the real article dialog: one create window at a
// time, the marked source opened as its own work window.
#include "bib/webtest.h"
#include "db/datenbank.h"
#include "mainwindow/hauptfenster.h"
#include "picker/artikeldialog.h"
#include "stammdaten_dialoge/stammdatendialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

template <typename T>
T* teil(const QObject& wurzel, const char* name) {
    return wurzel.findChild<T*>(QString::fromLatin1(name));
}

}  // namespace

class TestWebArtikelbefehle : public QObject {
    Q_OBJECT

private slots:
    void anlegen_ein_fenster() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(true);
        auto* neu = teil<QPushButton>(fenster, "btn_neu");
        QVERIFY(neu);
        neu->click();
        neu->click();
        const QList<picker::ArtikelDialog*> dialoge = fenster.findChildren<picker::ArtikelDialog*>();
        QCOMPARE(dialoge.size(), 1);
        picker::ArtikelDialog* dialog = dialoge.first();
        QCOMPARE(dialog->windowTitle(), s("Artikel anlegen"));
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        // Cancelling writes nothing and frees the key.
        QPointer<picker::ArtikelDialog> weg(dialog);
        dialog->reject();
        QTRY_VERIFY(weg.isNull());
        QCOMPARE(fenster.db->anzahl_artikel(), qint64(0));
        neu->click();
        QCOMPARE(fenster.findChildren<picker::ArtikelDialog*>().size(), 1);
    }

    void bearbeiten_der_markierten_quelle() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(true);
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("A-1");
        neu.url = s("https://www.shop-a.test/p/1");
        fenster.db->artikel_anlegen(neu);
        fenster.tabelle_laden();
        auto* tabelle = teil<QTableWidget>(fenster, "tabelle");
        auto* bearbeiten = teil<QPushButton>(fenster, "btn_bearbeiten");
        auto* meldung = teil<QLabel>(fenster, "meldung");
        QVERIFY(tabelle && bearbeiten && meldung);
        // In the grouped view one group row means its master data.
        QCOMPARE(tabelle->rowCount(), 1);
        tabelle->selectRow(0);
        bearbeiten->setEnabled(true);
        bearbeiten->click();
        bearbeiten->click();
        const QList<stammdaten_dialoge::StammdatenDialog*> stamm = fenster.findChildren<stammdaten_dialoge::StammdatenDialog*>();
        QCOMPARE(stamm.size(), 1);
        QCOMPARE(stamm.first()->windowTitle(), s("Stammdaten des Artikels bearbeiten"));
        QVERIFY(!stamm.first()->isModal());
        QVERIFY(fenster.findChildren<picker::ArtikelDialog*>().isEmpty());

        // One source row: the source opens as its own work window, once.
        auto* ansicht = teil<QComboBox>(fenster, "ansichtswahl");
        QVERIFY(ansicht);
        ansicht->setCurrentIndex(ansicht->findData(s("einzeln")));
        fenster.tabelle_laden();
        tabelle->selectRow(0);
        bearbeiten->setEnabled(true);
        bearbeiten->click();
        bearbeiten->click();
        const QList<picker::ArtikelDialog*> dialoge = fenster.findChildren<picker::ArtikelDialog*>();
        QCOMPARE(dialoge.size(), 1);
        QCOMPARE(dialoge.first()->windowTitle(), s("Händlerquelle bearbeiten"));
        QVERIFY(dialoge.first()->nur_quelle);
    }

    // One more retailer for the marked source's number: prefilled, address empty, one window
    // per number.
    void weitere_quelle() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(true);
        auto* quelle = teil<QPushButton>(fenster, "btn_quelle");
        auto* meldung = teil<QLabel>(fenster, "meldung");
        QVERIFY(quelle && meldung);
        quelle->setEnabled(true);
        quelle->click();
        QCOMPARE(meldung->text(), s("Bitte einen Artikel markieren, zu dem eine weitere Quelle gehören soll."));

        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("W-1");
        neu.bezeichnung = s("Weizenmehl");
        neu.url = s("https://www.shop-a.test/p/1");
        neu.eigener_preis = db::Wert(12.5);
        neu.ean = s("4000000000001");
        fenster.db->artikel_anlegen(neu);
        fenster.tabelle_laden();
        auto* tabelle = teil<QTableWidget>(fenster, "tabelle");
        tabelle->selectRow(0);
        quelle->setEnabled(true);
        quelle->click();
        quelle->click();
        const QList<picker::ArtikelDialog*> dialoge = fenster.findChildren<picker::ArtikelDialog*>();
        QCOMPARE(dialoge.size(), 1);
        picker::ArtikelDialog* d = dialoge.first();
        QCOMPARE(d->windowTitle(), s("Weitere Quelle anlegen"));
        QVERIFY(d->weitere_quelle);
        QCOMPARE(d->feld_nummer->text(), s("W-1"));
        QCOMPARE(d->feld_bezeichnung->text(), s("Weizenmehl"));
        QCOMPARE(d->feld_vk->text(), s("12,50"));
        QCOMPARE(d->feld_ean->text(), s("4000000000001"));
        QVERIFY(d->feld_url->text().isEmpty());
    }
};

KELVARO_WEBTEST_MAIN(TestWebArtikelbefehle)
#include "test_web_artikelbefehle.moc"
