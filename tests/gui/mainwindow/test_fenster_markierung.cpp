// The main window's commands over ticked rows in the grouped view with a group unfolded and
// everything ticked: the list names a source twice (its group's row and its own), yet the
// ribbon's counts, the price run's postings, the delete question and the package each see
// every source and article once; so do "Änderungen gesehen", the retailer and query menus and
// the detail pane.
#include "artikelliste/artikelliste.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/beim_dialog.h"
#include "bib/datenordner.h"
#include "bib/scheinlauf.h"
#include "db/datenbank.h"
#include "detailbereich/detailbereich.h"
#include "mainwindow/hauptfenster.h"
#include "paket/exportdialog.h"
#include "paket/paket.h"
#include "tabellen/zoomtabelle.h"
#include "vokabular/vokabular.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidgetItem>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// The numbers a text names, in order ("2 Artikel mit 3 Quellen" gives 2, 3).
QList<int> zahlen_in(const QString& text) {
    static const QRegularExpression ZAHL(QStringLiteral("\\d+"));
    QList<int> aus;
    for (auto treffer = ZAHL.globalMatch(text); treffer.hasNext();) aus << treffer.next().captured().toInt();
    return aus;
}

}  // namespace

class TestFensterMarkierung : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<testbib::Antworten> antworten;
    std::unique_ptr<Hauptfenster> fenster;
    artikelliste::Artikelliste* liste = nullptr;
    tabellen::ZoomTabelle* tabelle = nullptr;
    QList<qint64> quellen;

    qint64 anlegen(const char* nummer, const char* url) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s(nummer);
        neu.bezeichnung = s("Artikel ") + s(nummer);
        neu.url = s(url);
        return fenster->db->artikel_anlegen(neu);
    }

    // The row of the group with own number `nummer`; -1 when the list shows none.
    int gruppenzeile(const QString& nummer) const {
        for (int zeile = 0; zeile < tabelle->rowCount(); ++zeile) {
            const QTableWidgetItem* haken = tabelle->item(zeile, vokabular::SPALTE_HAKEN);
            const QVariant schluessel = haken ? haken->data(Qt::UserRole + 2) : QVariant();
            if (schluessel.isValid() && db::nummer_schluessel(schluessel.toString()) == db::nummer_schluessel(nummer))
                return zeile;
        }
        return -1;
    }

private slots:
    // Two articles with three sources: A-1 at two retailers, unfolded, and B-2; all ticked.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
        antworten = std::make_unique<testbib::Antworten>();
        fenster = std::make_unique<Hauptfenster>(false);
        quellen = {anlegen("A-1", "https://www.shop-a.test/p/1"), anlegen("A-1", "https://www.shop-b.test/p/1"),
                   anlegen("B-2", "https://www.shop-a.test/p/2")};
        liste = fenster->findChild<artikelliste::Artikelliste*>();
        tabelle = fenster->findChild<tabellen::ZoomTabelle*>(QStringLiteral("tabelle"));
        QVERIFY(liste && tabelle);
        QCOMPARE(liste->_ansicht(), s("gruppe"));
        fenster->tabelle_laden();
        QCOMPARE(tabelle->rowCount(), 2);
        // The sources cell unfolds its group, as a click on it does.
        emit tabelle->cellClicked(gruppenzeile(s("A-1")), vokabular::GRUPPE_QUELLEN());
        QCOMPARE(tabelle->rowCount(), 4);
        liste->tabelle_alles_markieren();
        // The list's own rule still names the unfolded sources twice.
        QCOMPARE(liste->_markierte_ids().size(), 5);
    }
    void cleanup() {
        fenster.reset();
        antworten.reset();
        uhr.reset();
        ordner.reset();
    }

    void band_zaehlt_jede_quelle_einmal() {
        QCOMPARE(liste->_markierung_zaehlen(), (std::pair{2, 3}));
        fenster->band_zustand();
        auto* label = fenster->findChild<QLabel*>(QStringLiteral("auswahllabel"));
        QVERIFY(label);
        QCOMPARE(zahlen_in(label->text()), (QList<int>{2, 3}));
    }

    // "Auswahl vollständig aktualisieren" plans one posting per source.
    void abfrage_liest_jede_quelle_einmal() {
        testbib::Scheinlauffabrik fabrik;
        fabrik.installieren(*fenster->laufsteuerung());
        fenster->abfragen(false);
        QVERIFY(fabrik.letzter);
        QList<qint64> gelesen;
        for (const basis::Json& posten : fabrik.letzter->werte.posten) gelesen << posten.at("artikel").at("id").get<qint64>();
        std::sort(gelesen.begin(), gelesen.end());
        QCOMPARE(gelesen, quellen);
        fabrik.letzter->abbrechen();
    }

    // The question counts 2 articles with 3 sources; answered no, nothing goes.
    void loeschen_fragt_nach_drei_quellen() {
        antworten->knopf(QMessageBox::No);
        QPushButton* knopf = fenster->_bandknopf(s("btn_loeschen"));
        QVERIFY(knopf);
        QVERIFY(knopf->isEnabled());
        knopf->click();
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(zahlen_in(antworten->gefragt().at(0).text), (QList<int>{2, 3}));
        QCOMPARE(fenster->db->alle_artikel().size(), std::size_t(3));
    }

    // "Artikel weitergeben" writes one record per source; its line counts the articles.
    void paket_enthaelt_jede_quelle_einmal() {
        const QString ziel = ordner->datei(s("weitergabe.kvpaket"));
        antworten->datei(ziel);
        QString hinweis;
        testbib::BeimDialog<paket::PaketExportDialog> annehmen([&](paket::PaketExportDialog* d) {
            for (QLabel* l : d->findChildren<QLabel*>())
                if (l->text().contains(s("Artikel werden"))) hinweis = l->text();
            d->accept();
        });
        fenster->paket_erzeugen(false);
        QCOMPARE(annehmen.gesehen, 1);
        QCOMPARE(zahlen_in(hinweis).value(0), 2);
        QCOMPARE(paket::paket_lesen(ziel).at("artikel").size(), std::size_t(3));
    }

    // The other places that hand the ticked sources to a command, one row each. The detail
    // pane shows one source apart from several, so its row ticks B-2's group row and its own
    // row only: named twice, it is still the one source whose fields the pane lists.
    void befehlsstellen_sehen_jede_quelle_einmal_data() {
        QTest::addColumn<QString>("stelle");
        QTest::newRow("Änderungen gesehen") << s("quittieren");
        QTest::newRow("Händlermenü: Markt zuweisen") << s("profil");
        QTest::newRow("Abfragemenü") << s("abfragemenue");
        QTest::newRow("Detailbereich") << s("detail");
    }
    void befehlsstellen_sehen_jede_quelle_einmal() {
        QFETCH(QString, stelle);
        if (stelle == u"quittieren") {
            fenster->db->con.ausfuehren(u"UPDATE artikel SET geaendert = 1");
            fenster->db->con.commit();
            // The reload keeps A-1 unfolded and drops the ticks.
            fenster->tabelle_laden();
            liste->tabelle_alles_markieren();
            QCOMPARE(liste->_markierte_ids().size(), 5);
            QPushButton* knopf = fenster->_bandknopf(s("btn_quittieren"));
            QVERIFY(knopf && knopf->isEnabled());
            knopf->click();
            QCOMPARE(fenster->findChild<QLabel*>(s("meldung"))->text(), s("3 Quellen als gesehen markiert."));
            QCOMPARE(fenster->db->anzahl_geaendert(), 0);
        } else if (stelle == u"profil") {
            fenster->db->profil_anlegen(s("Zweitmarkt"));
            antworten->menue(s("Markt / Anmeldung zuweisen …"));
            antworten->auswahl(std::nullopt);
            fenster->_bandknopf(s("btn_shops"))->click();
            QCOMPARE(antworten->gefragt().size(), 2);
            QCOMPARE(antworten->gefragt().at(1).art, s("auswahl"));
            QCOMPARE(zahlen_in(antworten->gefragt().at(1).text), QList<int>{3});
        } else if (stelle == u"abfragemenue") {
            fenster->_bandknopf(s("btn_abfrage"))->click();
            QCOMPARE(antworten->gefragt().size(), 1);
            const QStringList eintraege = antworten->gefragt().at(0).text.split(u'|');
            QVERIFY2(eintraege.contains(s("Auswahl aktualisieren (3)")), qPrintable(eintraege.join(u'|')));
        } else {
            const qint64 b = quellen.at(2);
            emit tabelle->cellClicked(gruppenzeile(s("B-2")), vokabular::GRUPPE_QUELLEN());
            QCOMPARE(tabelle->rowCount(), 5);
            const int gruppe = gruppenzeile(s("B-2"));
            tabelle->item(gruppe, vokabular::SPALTE_HAKEN)->setCheckState(Qt::Checked);
            tabelle->item(gruppe + 1, vokabular::SPALTE_HAKEN)->setCheckState(Qt::Checked);
            QCOMPARE(liste->_markierte_ids(), (QList<qint64>{b, b}));
            // No highlighted row: the pane shows what is ticked.
            tabelle->setCurrentCell(-1, -1);
            tabelle->clearSelection();
            fenster->findChild<detailbereich::Detailbereich*>()->detail_anzeigen();
            auto* feldtabelle = fenster->findChild<QTableWidget*>(s("feldtabelle"));
            QVERIFY(feldtabelle);
            const std::size_t felder = fenster->db->felder(b).size();
            QVERIFY(felder > 0);
            QCOMPARE(std::size_t(feldtabelle->rowCount()), felder);
            QCOMPARE(fenster->findChild<QLabel*>(s("stammwert_nummer"))->text(), s("B-2"));
        }
    }
};

QTEST_MAIN(TestFensterMarkierung)
#include "test_fenster_markierung.moc"
