// Copying selected cells of the article list's table: the text and HTML forms on the
// clipboard, the status message, and the running frame with its two timers.
#include "artikelliste/artikelliste.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "tabellen/kopieren.h"
#include "tabellen/tabellenklassen.h"
#include "tabellen/zoomtabelle.h"
#include "theme/farben.h"
#include "vokabular/vokabular.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidgetItem>
#include <QTest>
#include <QTimer>

#include <utility>

using artikelliste::Artikelliste;
using tabellen::KopierRahmen;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

using Zellen = QList<std::pair<int, int>>;

// A list with its table of 30 rows whose cells read "r<row>c<column>" (the check column has
// check items without text), shown so that cells have places on screen.
struct Aufbau {
    testbib::Datenordner ordner;
    db::Datenbank datenbank;
    theme::Palette farben;
    QWidget halter;
    Artikelliste* liste;
    tabellen::ZoomTabelle* tabelle;

    explicit Aufbau(theme::Palette palette = theme::palette(false)) : farben(std::move(palette)) {
        liste = new Artikelliste(datenbank, farben, &halter);
        tabelle = liste->tabelle_bauen(&halter);
        tabelle->setRowCount(30);
        for (int r = 0; r < 30; ++r) {
            auto* haken = new QTableWidgetItem();
            haken->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            haken->setCheckState(Qt::Unchecked);
            tabelle->setItem(r, 0, haken);
            for (int c = 1; c < tabelle->columnCount(); ++c)
                tabelle->setItem(r, c, new QTableWidgetItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
        }
        halter.resize(700, 300);
        tabelle->resize(700, 300);
        halter.show();
        if (!QTest::qWaitForWindowExposed(&halter)) qFatal("Fenster nicht sichtbar");
    }

    void waehlen(const Zellen& zellen) {
        for (const auto& [zeile, spalte] : zellen)
            tabelle->selectionModel()->select(tabelle->model()->index(zeile, spalte), QItemSelectionModel::Select);
    }

    KopierRahmen* rahmen() const { return tabelle->viewport()->findChild<KopierRahmen*>(QStringLiteral("kopier_rahmen")); }
    QTimer* takt() const { return liste->findChild<QTimer*>(QStringLiteral("kopier_takt")); }
    QTimer* stopp() const { return liste->findChild<QTimer*>(QStringLiteral("kopier_stopp")); }

    QRect zellrechteck(int zeile, int spalte) const { return tabelle->visualItemRect(tabelle->item(zeile, spalte)); }
};

QString ablage_text() {
    return QApplication::clipboard()->mimeData()->text();
}

}  // namespace

class TestKopierenTabelle : public QObject {
    Q_OBJECT

private slots:
    void nichts_gewaehlt() {
        Aufbau a;
        QApplication::clipboard()->setText(QStringLiteral("vorher"));
        QSignalSpy meldungen(a.liste, &Artikelliste::melden);
        a.liste->auswahl_kopieren();
        QCOMPARE(ablage_text(), QStringLiteral("vorher"));
        QVERIFY(meldungen.isEmpty());
        QVERIFY(!a.rahmen());
    }

    void text_und_html_data() {
        QTest::addColumn<Zellen>("zellen");
        QTest::addColumn<QList<QStringList>>("matrix");
        QTest::addColumn<QString>("meldung");
        const QString eine = s("1 Zeile kopiert – als Tabelle in Excel, Teams und E-Mail einfügbar.");
        QTest::newRow("eine Zelle") << Zellen{{3, 2}} << QList<QStringList>{{"r3c2"}} << eine;
        // Two cells apart give the rectangle of their rows by their columns.
        QTest::newRow("zwei Zellen auseinander")
            << Zellen{{4, 5}, {1, 2}} << QList<QStringList>{{"r1c2", ""}, {"", "r4c5"}}
            << s("2 Zeilen kopiert – als Tabelle in Excel, Teams und E-Mail einfügbar.");
        // The check column's items carry no text.
        QTest::newRow("ganze Zeile mit Hakenspalte")
            << Zellen{{2, 0}, {2, 1}, {2, 3}} << QList<QStringList>{{"", "r2c1", "r2c3"}} << eine;
        QTest::newRow("Zeilen aufsteigend, Zelle ohne Auswahl leer")
            << Zellen{{6, 1}, {5, 2}, {5, 1}} << QList<QStringList>{{"r5c1", "r5c2"}, {"r6c1", ""}}
            << s("2 Zeilen kopiert – als Tabelle in Excel, Teams und E-Mail einfügbar.");
    }
    void text_und_html() {
        QFETCH(Zellen, zellen);
        QFETCH(QList<QStringList>, matrix);
        QFETCH(QString, meldung);
        Aufbau a;
        QSignalSpy meldungen(a.liste, &Artikelliste::melden);
        a.waehlen(zellen);
        a.liste->auswahl_kopieren();

        QStringList zeilen;
        for (const QStringList& z : matrix) zeilen << z.join(u'\t');
        const QMimeData* daten = QApplication::clipboard()->mimeData();
        QCOMPARE(daten->text(), zeilen.join(u'\n'));
        QCOMPARE(daten->html(), tabellen::_kopiertabelle_html(matrix));
        QCOMPARE(meldungen.count(), 1);
        QCOMPARE(meldungen.last().at(0).toString(), meldung);
    }

    // Copy texts, line breaks and tabs inside a cell pass into the text unchanged; an empty
    // middle cell leaves two tabs and none at the end.
    void zellinhalte_unveraendert() {
        Aufbau a;
        a.tabelle->item(0, 1)->setText(QStringLiteral("zwei\nZeilen"));
        a.tabelle->item(0, 2)->setText(QString());
        a.tabelle->item(0, 3)->setText(QStringLiteral("angezeigt"));
        a.tabelle->item(0, 3)->setData(tabellen::KOPIERTEXT_ROLLE, QStringLiteral("mit\tTab"));
        a.waehlen({{0, 1}, {0, 2}, {0, 3}});
        a.liste->auswahl_kopieren();
        QCOMPARE(ablage_text(), QStringLiteral("zwei\nZeilen\t\tmit\tTab"));
        QVERIFY(QApplication::clipboard()->mimeData()->html().contains(QStringLiteral("<td style=\"border:1px solid #b8bec7;padding:4px 7px;vertical-align:top;white-space:nowrap\">zwei<br>Zeilen</td>")));
    }

    // Columns come out in the order the user sees them.
    void verschobene_spalte() {
        Aufbau a;
        QHeaderView* kopf = a.tabelle->horizontalHeader();
        kopf->moveSection(kopf->visualIndex(4), kopf->visualIndex(2));
        a.waehlen({{0, 2}, {0, 3}, {0, 4}});
        a.liste->auswahl_kopieren();
        QCOMPARE(ablage_text(), QStringLiteral("r0c4\tr0c2\tr0c3"));
    }

    void rahmen_um_die_kopie() {
        Aufbau a;
        a.waehlen({{1, 2}, {4, 5}});
        a.liste->auswahl_kopieren();
        KopierRahmen* rahmen = a.rahmen();
        QVERIFY(rahmen);
        QVERIFY(rahmen->isVisible());
        // The cells between the two copied ones lie inside the frame as well.
        const QRect umriss = a.zellrechteck(1, 2).united(a.zellrechteck(4, 5));
        QCOMPARE(rahmen->geometry(), umriss.adjusted(-1, -1, 1, 1));
        QCOMPARE(rahmen->farbe(), QColor(theme::palette(false).at(QStringLiteral("akzent"))));
        QVERIFY(a.takt()->isActive());
        QCOMPARE(a.takt()->interval(), 90);
        QVERIFY(a.stopp()->isActive());
        QVERIFY(a.stopp()->isSingleShot());
        QCOMPARE(a.stopp()->interval(), 4000);

        // A second copy moves the same frame and restarts its time.
        a.tabelle->clearSelection();
        QVERIFY(!rahmen->isVisible());
        a.waehlen({{0, 1}});
        a.liste->auswahl_kopieren();
        QCOMPARE(a.rahmen(), rahmen);
        QCOMPARE(a.liste->findChildren<QTimer*>(QStringLiteral("kopier_takt")).size(), 1);
        QVERIFY(rahmen->isVisible());
        QCOMPARE(rahmen->geometry(), a.zellrechteck(0, 1).adjusted(-1, -1, 1, 1));
        QVERIFY(a.stopp()->remainingTime() > 3000);

        // Scrolling ends the frame at once; the clipboard keeps the copy.
        a.tabelle->verticalScrollBar()->setValue(a.tabelle->verticalScrollBar()->value() + 3);
        QVERIFY(!rahmen->isVisible());
        QVERIFY(!a.takt()->isActive());
        QCOMPARE(ablage_text(), QStringLiteral("r0c1"));
    }

    void rahmen_endet_nach_vier_sekunden() {
        Aufbau a;
        a.waehlen({{2, 2}});
        a.liste->auswahl_kopieren();
        QVERIFY(a.rahmen()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!a.rahmen()->isVisible(), 6000);
        QVERIFY(!a.takt()->isActive());
    }

    // A range whose corner cell has no item is copied, but the frame has nothing to surround.
    void ecke_ohne_zelle() {
        Aufbau a;
        delete a.tabelle->takeItem(3, 2);
        QSignalSpy meldungen(a.liste, &Artikelliste::melden);
        a.waehlen({{3, 2}});
        a.liste->auswahl_kopieren();
        QCOMPARE(ablage_text(), QString());
        QCOMPARE(meldungen.count(), 1);
        QVERIFY(!a.rahmen() || !a.rahmen()->isVisible());
        QVERIFY(!a.takt() || !a.takt()->isActive());
    }

    void rahmenfarbe_ohne_akzent() {
        theme::Palette farben = theme::palette(false);
        farben.erase(QStringLiteral("akzent"));
        Aufbau a(farben);
        a.waehlen({{0, 1}});
        a.liste->auswahl_kopieren();
        QCOMPARE(a.rahmen()->farbe(), QColor(QStringLiteral("#1e6fff")));
    }
};

QTEST_MAIN(TestKopierenTabelle)
#include "test_kopieren_tabelle.moc"
