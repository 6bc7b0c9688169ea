// The preview of the next mail report: the window's heading, table and hint over the fields
// as shown, cells in the German forms, the filter on prioritised articles, a failing history
// query, and that opening and closing it changes nothing.
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/auswertungen_fixture.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "einstellungen/mailvorschau.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <memory>

using benachrichtigungen::Mailfelder;

namespace {

// The literals hold umlauts and typographic quotes, so they are decoded explicitly as UTF-8.
QString s(const char* text) { return QString::fromUtf8(text); }

// The fixed present of the tests. Its 30 seconds matter in the heading, which shows 09:05 and so
// proves that seconds are dropped.
const QDateTime JETZT(QDate(2024, 5, 6), QTime(9, 5, 30));

// Times are written as ISO text relative to JETZT: 30 hours back gives 2024-05-05T03:05:30, six
// hours before the daily period begins.
QString vor_stunden(int stunden) { return JETZT.addSecs(-3600 * stunden).toString(Qt::ISODate); }

// Collects one row through data() with its default display role, so the tests compare the
// formatted text and not the numbers behind it.
QStringList zeile(const QAbstractItemModel* m, int r) {
    QStringList aus;
    for (int c = 0; c < m->columnCount(); ++c) aus << m->index(r, c).data().toString();
    return aus;
}

}  // namespace

// QtTest calls init before and cleanup after each test function and each data row, so every run
// starts from a newly filled database and may alter it or even drop a table.
class TestMailvorschau : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // No test calls the clock; it only has to exist while a test runs. mailvorschau_fenster is
    // handed JETZT directly, whereas mail_vorschau receives no time from its caller.
    std::unique_ptr<basis::TestUhr> uhr;
    // Opened after the folder has been set up and closed before it goes; both cleanup and the
    // reverse order of member destruction keep to this.
    std::unique_ptr<db::Datenbank> db;
    // A plain widget in the role of the settings dialog. Tests that own a preview hold it in a
    // local pointer, so it is destroyed before this parent and leaves the parent's child list by
    // itself.
    std::unique_ptr<QWidget> dialog;

    // A rise of 12.5 % on a four-digit price (prioritised), a fall of 3 % within the day, and
    // a fall of 50 % three days back.
    void fuellen() {
        const db::Wert nichts;
        // The last argument, 1, is passed for this article alone and is what shows up later as
        // "Ja" in the column "Priorisiert".
        const qint64 a = testfixture::quelle(*db, "A-1", "Kaffeemaschine", "Küche", "https://www.shop-a.test/a", "", 1,
                                             nichts, nichts, 1);
        // The older reading lies before the daily period and supplies the earlier price, the newer
        // one lies inside it: 1234.5 * 1.125 = 1388.8125.
        testfixture::lesung(*db, a, vor_stunden(30), 1234.5);
        testfixture::lesung(*db, a, vor_stunden(2), 1388.8125);
        const qint64 b = testfixture::quelle(*db, "B-2", "Tee", "Küche", "https://shop-b.test/b", "", 1, nichts, nichts);
        testfixture::lesung(*db, b, vor_stunden(30), 10.0);
        testfixture::lesung(*db, b, vor_stunden(3), 9.7);
        const qint64 c = testfixture::quelle(*db, "C-3", "Zucker", "", "https://www.shop-c.test/c", "", 1, nichts, nichts);
        // Both readings are older than 24 hours but younger than seven days, so this article
        // appears in the weekly preview and is absent from the daily one.
        testfixture::lesung(*db, c, vor_stunden(100), 2.0);
        testfixture::lesung(*db, c, vor_stunden(72), 1.0);
        db->con.commit();
    }

    // Takes a snapshot for comparing before and after: one "key=value" entry per setting, then the
    // number of history rows. The sorting makes two snapshots comparable, and COALESCE is needed
    // because joining text with NULL would turn the whole entry into NULL.
    QStringList einstellungen_und_verlauf() {
        QStringList aus;
        for (const db::Zeile& z : db->con.abfrage(u"SELECT schluessel || '=' || COALESCE(wert, '') FROM einstellungen "
                                                  u"ORDER BY schluessel"))
            aus << db::als_text(z[0]);
        aus << db::als_text(db->con.wert(u"SELECT COUNT(*) FROM verlauf"));
        return aus;
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(JETZT);
        db = std::make_unique<db::Datenbank>();
        dialog = std::make_unique<QWidget>();
        fuellen();
    }
    void cleanup() {
        dialog.reset();
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    // The fields are passed in without being saved, so the texts checked here must come from them.
    // With a threshold of 2.5 %, the changes of 12.5 % and 3 % both count, and the third article
    // drops out by its age.
    void fenster() {
        Mailfelder f;
        f.intervall = s("taeglich");
        f.schwelle = 2.5;
        std::unique_ptr<QDialog> w(einstellungen::mailvorschau_fenster(dialog.get(), *db, f, JETZT));
        QCOMPARE(w->parentWidget(), dialog.get());
        QCOMPARE(w->windowTitle(), s("Vorschau des E-Mail-Berichts"));
        QCOMPARE(w->size(), QSize(940, 560));
        // Heading and table are looked up by object name, so renaming them in the window breaks
        // these tests.
        auto* kopf = w->findChild<QLabel*>(s("vorschau_kopf"));
        QVERIFY(kopf);
        QVERIFY(kopf->wordWrap());
        QCOMPARE(kopf->text(),
                 s("Zeitraum: 05.05.2024 09:05 bis 06.05.2024 09:05 · Mindeständerung: 2,5 % · 2 Treffer"));

        auto* tabelle = w->findChild<QTableView*>(s("vorschau_tabelle"));
        QVERIFY(tabelle);
        const QAbstractItemModel* m = tabelle->model();
        QStringList koepfe;
        for (int c = 0; c < m->columnCount(); ++c) koepfe << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(koepfe, (QStringList{s("Eigene Nr."), s("Bezeichnung"), s("Bereich"), s("Händler"), s("Vorher"),
                                      s("Jetzt"), s("Änderung %"), s("Priorisiert")}));
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(zeile(m, 0), (QStringList{s("A-1"), s("Kaffeemaschine"), s("Küche"), s("shop-a.test"), s("1.234,50"),
                                           s("1.388,81"), s("+12,5 %"), s("Ja")}));
        // The fall is written with the true minus sign U+2212, not a hyphen. The escape takes
        // exactly four hex digits, so the 3 after it already belongs to the number.
        QCOMPARE(zeile(m, 1), (QStringList{s("B-2"), s("Tee"), s("Küche"), s("shop-b.test"), s("10,00"), s("9,70"),
                                           s("\u22123,0 %"), s("Nein")}));
        for (int c = 0; c < m->columnCount(); ++c) {
            // Columns 4 to 6 are the two prices and the change, aligned right. The others must
            // return an invalid value, which leaves the alignment to the view.
            const QVariant ausrichtung = m->index(0, c).data(Qt::TextAlignmentRole);
            if (c >= 4 && c <= 6)
                QCOMPARE(ausrichtung.toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
            else
                QVERIFY2(!ausrichtung.isValid(), qPrintable(QString::number(c)));
        }
        QCOMPARE(tabelle->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(tabelle->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(tabelle->verticalHeader()->isHidden());
        QCOMPARE(tabelle->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
        QCOMPARE(tabelle->horizontalHeader()->sectionResizeMode(0), QHeaderView::ResizeToContents);
        QVERIFY(!tabelle->horizontalHeader()->stretchLastSection());

        // This label is found by its dynamic property "rolle" instead of an object name; if
        // several carried the value, the last one would be taken.
        QLabel* hinweis = nullptr;
        for (auto* l : w->findChildren<QLabel*>())
            if (l->property("rolle").toString() == u"hinweis") hinweis = l;
        QVERIFY(hinweis);
        QVERIFY(hinweis->wordWrap());
        QCOMPARE(hinweis->text(), s("Die versendete Excel-Datei enthält zusätzlich das Blatt „Zuverlässigkeit“. Diese "
                                    "Vorschau verändert keine Daten."));
        auto* knoepfe = w->findChild<QDialogButtonBox*>();
        QVERIFY(knoepfe);
        QCOMPARE(knoepfe->buttons().size(), 1);
        QCOMPARE(knoepfe->buttons().at(0)->text(), s("Schließen"));
        // Without showing the window first, the visibility check below would pass even if the
        // button did nothing. Rejected is also the result of a dialog nobody has closed yet, so
        // the visibility is the stronger proof.
        w->show();
        knoepfe->buttons().at(0)->click();
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QVERIFY(!w->isVisible());
    }

    // The week brings the older fall; the filter keeps the prioritised article only.
    void auswahl_data() {
        QTest::addColumn<QString>("intervall");
        QTest::addColumn<bool>("nur_wichtige");
        QTest::addColumn<QStringList>("nummern");
        QTest::addColumn<QStringList>("priorisiert");
        // The expected order follows the size of the change regardless of its sign: 50 %, 12.5 %,
        // 3 %.
        QTest::newRow("woche") << s("woechentlich") << false << QStringList{s("C-3"), s("A-1"), s("B-2")}
                               << QStringList{s("Nein"), s("Ja"), s("Nein")};
        QTest::newRow("woche nur wichtige") << s("woechentlich") << true << QStringList{s("A-1")}
                                            << QStringList{s("Ja")};
        QTest::newRow("tag") << s("taeglich") << false << QStringList{s("A-1"), s("B-2")}
                             << QStringList{s("Ja"), s("Nein")};
    }
    void auswahl() {
        QFETCH(QString, intervall);
        QFETCH(bool, nur_wichtige);
        QFETCH(QStringList, nummern);
        QFETCH(QStringList, priorisiert);
        Mailfelder f;
        f.intervall = intervall;
        // A threshold of zero lets every change through, so interval and filter alone decide which
        // rows appear.
        f.schwelle = 0.0;
        f.nur_wichtige = nur_wichtige;
        std::unique_ptr<QDialog> w(einstellungen::mailvorschau_fenster(dialog.get(), *db, f, JETZT));
        const QAbstractItemModel* m = w->findChild<QTableView*>(s("vorschau_tabelle"))->model();
        QStringList n, p;
        for (int r = 0; r < m->rowCount(); ++r) {
            n << m->index(r, 0).data().toString();
            p << m->index(r, 7).data().toString();
        }
        QCOMPARE(n, nummern);
        QCOMPARE(p, priorisiert);
    }

    // Shown modally over the dialog, closed with Escape: nothing stored has changed.
    void oeffnen_und_schliessen() {
        // Puts the time of the last mail into the snapshot, so a preview that moved it forward
        // would be noticed.
        db->einstellung_setzen(s("mail_letzter_versand"), s("2024-05-01T07:00:00"));
        const QStringList vorher = einstellungen_und_verlauf();
        dialog->show();
        bool gesehen = false;
        // Has to be queued before the call below, which blocks until the window closes; the timer
        // then fires inside the window's own event loop. The captured locals are still alive at
        // that point.
        QTimer::singleShot(0, this, [&] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(modal);
            // Noted before the key press closes the window. A failing QVERIFY in here leaves only
            // the lambda, so this flag carries the finding out to the test.
            gesehen = modal->parentWidget() == dialog.get() && modal->isModal();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        Mailfelder f;
        einstellungen::mail_vorschau(dialog.get(), *db, f);
        QVERIFY(gesehen);
        QCOMPARE(einstellungen_und_verlauf(), vorher);
        // The closed window must be deleted, not merely hidden; otherwise each preview would leave
        // another child on the dialog.
        QCOMPARE(dialog->findChildren<QDialog*>().size(), 0);
    }

    // A history that cannot be read: a warning in place of the window.
    void lesefehler() {
        // Records the message boxes, so the warning can be read afterwards.
        testbib::Antworten antworten;
        // With the table gone, the history query fails inside the database itself.
        db->con.ausfuehren(u"DROP TABLE verlauf");
        einstellungen::mail_vorschau(dialog.get(), *db, Mailfelder{});
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt().at(0).titel, s("Vorschau nicht möglich"));
        // Only the fixed beginning is compared; the text after the blank line is left open.
        QVERIFY(antworten.gefragt().at(0).text.startsWith(
            s("Die Preisänderungen für die Vorschau konnten nicht gelesen werden:\n\n")));
        QCOMPARE(dialog->findChildren<QDialog*>().size(), 0);
    }
};

// Supplies main with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMailvorschau)
#include "test_mailvorschau.moc"
