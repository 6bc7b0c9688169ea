// The action cases in the evaluations window: the to-do tile's compact table, acknowledging a
// row and the rebuild that hides it until the article's data change, showing acknowledged
// cases again, and the all-cases dialog whose rebuilds replace the tile that opened it.

#include "auswertungen/auswertungen_fenster.h"
#include "auswertungen/faelle.h"
#include "basis/uhr.h"
#include "db/datenbank.h"

#include "bib/antworten.h"
#include "bib/auswertungen_warten.h"
#include "bib/datenordner.h"
#include "bib/zeile_einfuegen.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QToolButton>
#include <QtTest>

#include <memory>

using auswertungen::AuswertungenFenster;
using db::Benannt;
using db::Wert;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// Runs the 0 ms timers, waits for the gathering they start and runs the deletions of replaced
// tiles.
void weiter(basis::TestUhr& uhr, AuswertungenFenster& f) {
    uhr.vorspulen(0);
    QVERIFY(testbib::geladen(f));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTableWidget* todo_tabelle(AuswertungenFenster& f) {
    QWidget* todo = f.findChild<QWidget*>(s("todo"));
    return todo ? todo->findChild<QTableWidget*>(s("handlungstabelle")) : nullptr;
}

QToolButton* geprueft(QTableWidget* t, int zeile) { return t->cellWidget(zeile, 5)->findChild<QToolButton*>(s("geprueft")); }

// Closes the cases dialog when it is still open as its checks end: a failed check returns
// from them early, and exec() would otherwise wait for a dialog nobody closes.
struct DialogSchliessen {
    AuswertungenFenster& fenster;
    ~DialogSchliessen() {
        auto* dialog = fenster.findChild<QDialog*>(s("alle_handlungen"));
        if (!dialog || !dialog->isVisible()) dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) dialog->reject();
    }
};

}  // namespace

class TestHandlungsfaelleFenster : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<db::Datenbank> db;

    // An own article at `eigen` gross with one good source at 10.00: above the market.
    void artikel(const QString& nummer, double eigen) {
        Benannt werte;
        werte[s("eigene_nummer")] = nummer;
        werte[s("url")] = s("https://www.shop-a.test/") + nummer;
        werte[s("eigener_preis")] = eigen;
        werte[s("letzter_preis")] = 10.0;
        werte[s("letzter_status")] = s("ok");
        werte[s("letzte_pruefung")] = s("2026-01-15T09:00:00");
        werte[s("mwst_auto")] = qint64(0);
        werte[s("vk_preisbasis")] = s("brutto");
        werte[s("quell_preisbasis")] = s("brutto");
        testbib::zeile_einfuegen(db->con, QStringLiteral("artikel"), werte);
        db->con.commit();
    }

    // The window with its tiles filled.
    std::unique_ptr<AuswertungenFenster> fenster(bool dunkel = false) {
        db->einstellung_setzen(s("dash_preset3"), s("preisaenderungen"));
        auto f = std::make_unique<AuswertungenFenster>(*db, dunkel);
        if (!testbib::geladen(*f)) qFatal("The gathering did not end.");
        return f;
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
        db = std::make_unique<db::Datenbank>();
    }
    void cleanup() {
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    void kompakte_tabelle() {
        artikel(s("A-1"), 12.5);
        artikel(s("B-2"), 13.0);
        auto f = fenster();
        QTableWidget* t = todo_tabelle(*f);
        QVERIFY(t);
        QCOMPARE(t->rowCount(), 2);
        QCOMPARE(t->item(0, 0)->text(), s("Kritisch"));
        QCOMPARE(t->item(0, 0)->foreground().color().name(), theme::HELL.at(s("fehler")));
        QCOMPARE(t->item(0, 1)->text(), s("15.01.2026"));
        QCOMPARE(t->item(0, 1)->toolTip(), s("15.01.2026 10:00"));
        QCOMPARE(t->item(0, 2)->text(), s("VK prüfen"));
        QVERIFY(t->item(0, 3)->text().startsWith(s("B-2 · ")));
        QCOMPARE(t->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(t->height(), t->horizontalHeader()->sizeHint().height() + 6 + t->rowHeight(0) + t->rowHeight(1));
        QVERIFY(t->rowHeight(0) >= t->cellWidget(0, 5)->sizeHint().height() + 4);
        QVERIFY(t->columnWidth(5) >= 86 + 28);
        QCOMPARE(t->horizontalHeader()->sectionResizeMode(4), QHeaderView::Stretch);
        QVERIFY(!t->horizontalHeader()->stretchLastSection());
        // No open callback: rows cannot be selected and the table has no tooltip.
        QCOMPARE(t->selectionMode(), QAbstractItemView::NoSelection);
        QVERIFY(t->toolTip().isEmpty());
        // Both cases are critical: two in the first badge, none in the second.
        std::unique_ptr<QWidget> badges(f->_handlungs_badges());
        QCOMPARE(badges->findChild<QLabel*>(s("badge_kritisch"))->text(), s("●  2 Kritisch"));
        QCOMPARE(badges->findChild<QLabel*>(s("badge_warnung"))->text(), s("●  0 Warnung"));
    }

    // Two articles with the same prices share a fingerprint; acknowledging one leaves the
    // other's row and case open.
    void gleicher_fingerabdruck() {
        artikel(s("A-1"), 12.5);
        artikel(s("B-2"), 12.5);
        auto f = fenster();
        QTableWidget* t = todo_tabelle(*f);
        QCOMPARE(t->rowCount(), 2);
        QCOMPARE(t->item(0, 0)->data(Qt::UserRole), t->item(1, 0)->data(Qt::UserRole));
        geprueft(t, 0)->click();
        QCOMPARE(t->rowCount(), 1);
        QVERIFY(t->item(0, 3)->text().startsWith(s("B-2")));
        weiter(*uhr, *f);
        QCOMPARE(todo_tabelle(*f)->rowCount(), 1);
        QVERIFY(todo_tabelle(*f)->item(0, 3)->text().startsWith(s("B-2")));
    }

    // The rebuild after an acknowledgement leaves the view where it was.
    void quittieren_haelt_die_stelle() {
        for (int i = 0; i < 7; ++i) artikel(QStringLiteral("N-%1").arg(i), 12.0 + i);
        db->einstellung_setzen(s("dash_preset3"), s("ueberblick"));
        auto f = std::make_unique<AuswertungenFenster>(*db, false);
        f->resize(1000, 600);
        f->show();
        QVERIFY(testbib::geladen(*f));
        QCoreApplication::processEvents();
        QScrollBar* leiste = f->roll->verticalScrollBar();
        QVERIFY(leiste->maximum() > 800);
        const int stelle = 700;
        leiste->setValue(stelle);
        geprueft(todo_tabelle(*f), 0)->click();
        weiter(*uhr, *f);
        QCoreApplication::processEvents();
        QCOMPARE(f->_handlungs_verdeckt.value_or(0), 1);
        QCOMPARE(leiste->value(), stelle);
    }

    // The badges and the tile's parts in the palette's colours, in both themes.
    void badges_und_kachel_data() {
        QTest::addColumn<bool>("dunkel");
        QTest::newRow("hell") << false;
        QTest::newRow("dunkel") << true;
    }
    void badges_und_kachel() {
        QFETCH(bool, dunkel);
        for (int i = 0; i < 6; ++i) artikel(QStringLiteral("N-%1").arg(i), 10.5 + 0.4 * i);  // 5 % ... 25 %
        auto f = fenster(dunkel);
        const theme::Palette& p = dunkel ? theme::DUNKEL : theme::HELL;
        std::unique_ptr<QWidget> badges(f->_handlungs_badges());
        auto* kritisch = badges->findChild<QLabel*>(s("badge_kritisch"));
        auto* warnung = badges->findChild<QLabel*>(s("badge_warnung"));
        // 25 % and 21 %: critical; 17 % and 13 %: warning; 9 % and 5 %: neither.
        QCOMPARE(kritisch->text(), s("●  2 Kritisch"));
        QCOMPARE(warnung->text(), s("●  2 Warnung"));
        QCOMPARE(kritisch->styleSheet(), s("color:") + p.at(s("fehler")) + s(";background:") + p.at(s("flaeche_alt")) +
                                             s(";border:1px solid ") + p.at(s("rand")) +
                                             s(";border-radius:8px;padding:2px 7px;font-size:8pt;font-weight:700"));
        QVERIFY(warnung->styleSheet().startsWith(s("color:") + p.at(s("warnung")) + s(";")));
        // No price event in the period: no conspicuity, both badges there with 0.
        std::unique_ptr<QWidget> auffaellig(f->_auffaelligkeits_badges());
        QCOMPARE(auffaellig->findChild<QLabel*>(s("badge_kritisch"))->text(), s("●  0 Kritisch"));
        QCOMPARE(auffaellig->findChild<QLabel*>(s("badge_warnung"))->styleSheet(), warnung->styleSheet());
        auto* reihe = qobject_cast<QHBoxLayout*>(badges->layout());
        QCOMPARE(reihe->spacing(), 6);
        QCOMPARE(reihe->contentsMargins(), QMargins());

        QWidget* todo = f->findChild<QWidget*>(s("todo"));
        auto* spalte = qobject_cast<QVBoxLayout*>(todo->layout());
        QCOMPARE(spalte->spacing(), 7);
        // Table, the all-cases button on the right, a stretch at the bottom.
        QCOMPARE(spalte->count(), 3);
        QCOMPARE(spalte->itemAt(1)->widget(), f->findChild<QPushButton*>(s("todo_alle")));
        QCOMPARE(spalte->itemAt(1)->alignment(), Qt::AlignRight);
        QCOMPARE(spalte->itemAt(1)->widget()->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(spalte->itemAt(2)->spacerItem());
    }

    void leere_liste() {
        auto f = fenster();
        QVERIFY(!todo_tabelle(*f));
        auto* gut = f->findChild<QLabel*>(s("todo_leer"));
        QCOMPARE(gut->text(), s("Alles im grünen Bereich – keine offenen Punkte."));
        QCOMPARE(gut->styleSheet(), s("color:") + theme::HELL.at(s("gut")) + s(";font-weight:700"));
        QVERIFY(!f->findChild<QPushButton*>(s("todo_alle")));
        QVERIFY(!f->findChild<QPushButton*>(s("todo_wieder")));
        std::unique_ptr<QTableWidget> t(f->_handlungstabelle({}));
        QCOMPARE(t->height(), t->horizontalHeader()->sizeHint().height() + 6);
    }

    // Acknowledged in the tile: the row goes at once, the rebuild keeps the case hidden, a
    // change of its data brings it back, and showing the acknowledged ones clears them all.
    void quittieren_und_wieder_einblenden() {
        artikel(s("A-1"), 12.5);
        artikel(s("B-2"), 13.0);
        auto f = fenster();
        QTableWidget* t = todo_tabelle(*f);
        QPointer<QTableWidget> alt = t;
        geprueft(t, 1)->click();
        QCOMPARE(t->rowCount(), 1);
        weiter(*uhr, *f);
        QVERIFY(!alt);
        t = todo_tabelle(*f);
        QCOMPARE(t->rowCount(), 1);
        QVERIFY(t->item(0, 3)->text().startsWith(s("B-2")));
        QCOMPARE(f->_handlungs_verdeckt.value_or(0), 1);
        QCOMPARE(f->findChild<QPushButton*>(s("todo_wieder"))->text(), s("1 geprüfte wieder einblenden"));
        QCOMPARE(db->einstellung(auswertungen::QUITTIERUNGEN_SCHLUESSEL, {}),
                 s("{\"a-1\":\"%1\"}").arg(auswertungen::fingerabdruck_kurz(s("[\"vk:[12.5,10.0,25.0]\"]"))));

        // Still hidden after a reload without changes.
        f->neu_laden();
        weiter(*uhr, *f);
        QCOMPARE(todo_tabelle(*f)->rowCount(), 1);

        // A-1's market price moves: its fingerprint changes and it is listed again.
        db->con.ausfuehren(u"UPDATE artikel SET letzter_preis = 10.2 WHERE eigene_nummer = 'A-1'");
        db->con.commit();
        f->neu_laden();
        weiter(*uhr, *f);
        QCOMPARE(todo_tabelle(*f)->rowCount(), 2);
        QVERIFY(!f->findChild<QPushButton*>(s("todo_wieder")));

        geprueft(todo_tabelle(*f), 0)->click();
        weiter(*uhr, *f);
        QCOMPARE(todo_tabelle(*f)->rowCount(), 1);
        f->findChild<QPushButton*>(s("todo_wieder"))->click();
        weiter(*uhr, *f);
        QCOMPARE(db->einstellung(auswertungen::QUITTIERUNGEN_SCHLUESSEL, {}), s("{}"));
        QCOMPARE(todo_tabelle(*f)->rowCount(), 2);
    }

    // The dialog's own rebuild replaces the tile whose button opened it, inside exec().
    void alle_faelle_dialog() {
        for (int i = 0; i < 7; ++i) artikel(QStringLiteral("N-%1").arg(i), 12.0 + i);
        auto f = fenster();
        QPushButton* alle = f->findChild<QPushButton*>(s("todo_alle"));
        QVERIFY(alle);
        QCOMPARE(alle->text(), s("Alle 7 Handlungspunkte anzeigen …"));
        QCOMPARE(todo_tabelle(*f)->rowCount(), 5);
        QPointer<QPushButton> knopf = alle;

        testbib::Antworten antworten;
        // The checks inside exec() end with `gelaufen`; any failure on the way closes the dialog.
        bool gelaufen = false;
        QTimer::singleShot(0, this, [&] {
            const DialogSchliessen schliessen{*f};
            auto* dialog = f->findChild<QDialog*>(s("alle_handlungen"));
            QVERIFY(dialog && dialog->isVisible());
            auto* t = dialog->findChild<QTableWidget*>(s("handlungstabelle"));
            QCOMPARE(t->rowCount(), 7);
            QCOMPARE(t->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
            QVERIFY(!dialog->findChild<QPushButton*>(s("wieder_einblenden"))->isVisible());
            const QString dritte = t->item(2, 3)->text();
            geprueft(t, 1)->click();
            QCOMPARE(t->rowCount(), 6);
            QCOMPARE(t->item(1, 3)->text(), dritte);
            // The rebuild runs while the dialog is open and replaces the tile behind it.
            weiter(*uhr, *f);
            QVERIFY(!knopf);
            QCOMPARE(todo_tabelle(*f)->rowCount(), 5);
            QCOMPARE(f->_handlungs_verdeckt.value_or(0), 1);

            // Return and No: nothing stored, the dialog stays. "Nein" is the default.
            antworten.eingabetaste();
            dialog->findChild<QPushButton*>(s("alle_quittieren"))->click();
            QVERIFY(dialog->isVisible());
            QCOMPARE(auswertungen::fallkarte(*db, auswertungen::QUITTIERUNGEN_SCHLUESSEL).size(), std::size_t(1));
            antworten.knopf(QMessageBox::No);
            dialog->findChild<QPushButton*>(s("alle_quittieren"))->click();
            QVERIFY(dialog->isVisible());
            QCOMPARE(auswertungen::fallkarte(*db, auswertungen::QUITTIERUNGEN_SCHLUESSEL).size(), std::size_t(1));
            // Yes: every case the dialog was opened with, and the dialog closes.
            antworten.knopf(QMessageBox::Yes);
            dialog->findChild<QPushButton*>(s("alle_quittieren"))->click();
            gelaufen = true;
        });
        alle->click();
        QVERIFY(gelaufen);
        QCOMPARE(antworten.gefragt().size(), 3);
        QVERIFY(!f->findChild<QDialog*>(s("alle_handlungen")));
        QCOMPARE(auswertungen::fallkarte(*db, auswertungen::QUITTIERUNGEN_SCHLUESSEL).size(), std::size_t(7));
        weiter(*uhr, *f);
        QVERIFY(!todo_tabelle(*f));
        QCOMPARE(f->findChild<QPushButton*>(s("todo_wieder"))->text(), s("7 geprüfte wieder einblenden"));
    }

    // Show again from the dialog: no question, the dialog closes, every case is open again.
    void dialog_wieder_einblenden() {
        for (int i = 0; i < 6; ++i) artikel(QStringLiteral("N-%1").arg(i), 12.0 + i);
        auto f = fenster();
        geprueft(todo_tabelle(*f), 0)->click();
        weiter(*uhr, *f);
        testbib::Antworten antworten;
        bool gelaufen = false;
        QTimer::singleShot(0, this, [&] {
            const DialogSchliessen schliessen{*f};
            auto* dialog = f->findChild<QDialog*>(s("alle_handlungen"));
            QVERIFY(dialog);
            auto* wieder = dialog->findChild<QPushButton*>(s("wieder_einblenden"));
            QVERIFY(wieder && !wieder->isHidden());
            QCOMPARE(wieder->text(), s("1 geprüfte wieder einblenden"));
            wieder->click();
            gelaufen = true;
        });
        // Five open, one hidden: the show-all button appears only above five.
        QVERIFY(!f->findChild<QPushButton*>(s("todo_alle")));
        f->_alle_handlungen_zeigen(f->_handlungsfaelle());
        QVERIFY(testbib::geladen(*f));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(gelaufen);
        QVERIFY(antworten.gefragt().isEmpty());
        QCOMPARE(db->einstellung(auswertungen::QUITTIERUNGEN_SCHLUESSEL, {}), s("{}"));
        QVERIFY(f->findChild<QPushButton*>(s("todo_alle")));
        QCOMPARE(f->_handlungs_verdeckt.value_or(-1), 0);
    }
};

QTEST_MAIN(TestHandlungsfaelleFenster)
#include "test_handlungsfaelle_fenster.moc"
