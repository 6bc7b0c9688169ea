// The main window's article commands with the real article dialog: one create window at a
// time, the marked source opened as its own work window.
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/webtest.h"
#include "db/datenbank.h"
#include "db/wert.h"
#include "db/zeilen.h"
#include "mainwindow/hauptfenster.h"
#include "picker/artikeldialog.h"
#include "stammdaten_dialoge/stammdatendialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QWebEngineView>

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

    // The first source has a struck-through price; the other retailer's page shows none. Its
    // detection knows such a field only as "a price", so a copied "Originalpreis" would land
    // on the page's normal price and be stored as the new source's original price. The new
    // source gets its price, and an original price only where the new page offers one.
    void weitere_quelle_ohne_streichpreis() {
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        basis::TestUhr uhr;
        Hauptfenster fenster(true);
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("W-1");
        neu.url = s("https://www.shop-a.test/p/1");
        neu.felder = basis::Json::array(
            {basis::Json{{"name", "Preis"}, {"selektor", ".preis"}, {"ist_preis", true}, {"wert", "3,99"}},
             basis::Json{{"name", "Originalpreis"}, {"selektor", ".alt"}, {"ist_preis", true}, {"wert", "4,99"}}});
        fenster.db->artikel_anlegen(neu);
        fenster.tabelle_laden();
        auto* tabelle = teil<QTableWidget>(fenster, "tabelle");
        auto* quelle = teil<QPushButton>(fenster, "btn_quelle");
        QVERIFY(tabelle && quelle);
        tabelle->selectRow(0);
        quelle->setEnabled(true);
        quelle->click();
        const QList<picker::ArtikelDialog*> dialoge = fenster.findChildren<picker::ArtikelDialog*>();
        QCOMPARE(dialoge.size(), 1);
        QPointer<picker::ArtikelDialog> d = dialoge.first();

        QSignalSpy geladen(d->ansicht, &QWebEngineView::loadFinished);
        d->feld_url->setText(s("https://www.dialog-erkennung.test/ohne_daten.html"));
        d->seite_laden();
        QVERIFY(geladen.wait(20000) && geladen.first().first().toBool());
        uhr.vorspulen(1000);
        d->auto_suchen();
        // The detection's pauses wait for the test clock: each attempt's answer arms the next
        // pause, which the test then runs out. The page is static, so no real time is needed.
        // The window's line about another process always has its next check waiting.
        const int stehend = 1;
        for (int runde = 0; runde < 10 && d && d->_auto_aktiv; ++runde) {
            testbib::warten_bis([&] { return !d || !d->_auto_aktiv || uhr.offene() > stehend; }, 20000);
            if (!d || !d->_auto_aktiv) break;
            uhr.vorspulen(5000);
        }
        QVERIFY(d && !d->_auto_aktiv);
        QString preisstelle;
        for (const basis::Json& feld : d->felder) {
            const std::string name = feld.value("name", std::string());
            QVERIFY2(name != "Originalpreis" || feld.value("selektor", std::string()).empty(),
                     feld.dump().c_str());
            if (name == "Preis") preisstelle = QString::fromStdString(feld.value("selektor", std::string()));
        }
        QVERIFY(!preisstelle.isEmpty());

        d->pruefen_und_schliessen();
        QTRY_VERIFY(d.isNull());
        QCOMPARE(fenster.db->anzahl_artikel(), qint64(2));
        const std::optional<db::Zeile> neue =
            fenster.db->con.erste(u"SELECT id FROM artikel WHERE url LIKE '%dialog-erkennung%'");
        QVERIFY(neue);
        for (const db::Zeile& feld : fenster.db->felder(db::ganz_oder(*neue, u"id")))
            QVERIFY2(db::als_text(feld[u"name"]) != s("Originalpreis") || db::als_text(feld[u"selektor"]).isEmpty(),
                     qPrintable(db::als_text(feld[u"selektor"])));
    }
};

KELVARO_WEBTEST_MAIN(TestWebArtikelbefehle)
#include "test_web_artikelbefehle.moc"
