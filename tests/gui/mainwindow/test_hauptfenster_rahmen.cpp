// The frame of the main window class: its class tables, the static helpers, the wait-cursor
// guard, the slots that take any signal, the theme property and closing.
#include "artikelliste/artikelliste.h"
#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "datenpflegebefehle/datenpflegebefehle.h"
#include "db/datenbank.h"
#include "db/gruppen.h"
#include "db/zeile.h"
#include "detailbereich/detailbereich.h"
#include "fenster/fenster.h"
#include "importdialog/importdialog.h"
#include "layouthilfe/layouthilfe.h"
#include "mainwindow/hauptfenster.h"
#include "mainwindow/rahmen.h"
#include "sprache/sprache.h"
#include "vokabular/vokabular.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Builds database rows from name and selector pairs, so that `_feldaufbau` can be checked with
// rows as well as with JSON. A pair such as {"Preis", ".p"} becomes one row with "Preis" under
// `name` and ".p" under `selektor`.
std::vector<db::Zeile> feldzeilen(const QList<std::pair<QString, QString>>& felder) {
    // All rows share this one column list. The values below must be given in the same order,
    // because a row pairs names and values by position.
    const auto spalten = std::make_shared<const QStringList>(QStringList{"name", "selektor"});
    std::vector<db::Zeile> aus;
    for (const auto& [name, selektor] : felder) aus.emplace_back(spalten, std::vector<db::Wert>{name, selektor});
    return aus;
}

}  // namespace

// Qt Test runs the slots in the order they are declared, and some of them change state of the
// whole process, such as the override cursor and the language, so each must put back what it
// changed. Slots that build a main window create the `Datenordner` first: the window opens its
// database during construction, and the folder has to outlive it.
class TestHauptfensterRahmen : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other slots. The expected captions further down are German, so a
    // different starting language is reported here and not as a string of puzzling mismatches.
    void initTestCase() { QCOMPARE(sprache::aktuell(), QStringLiteral("de")); }

    // Compares the complete lists, so a column that is added, dropped, renamed or moved fails
    // here.
    void klassentabellen() {
        QCOMPARE(vokabular::SHOP_SPALTEN(),
                 (QStringList{"Händler", "Nächster Schritt", "Zugang / Anmeldung", "Preisstelle", "Suche", "Quellen",
                              "Letzte Abfrage", "Zustand"}));
        QCOMPARE(vokabular::MASCHINEN_SPALTEN(),
                 (QStringList{"item_no", "description", "category", "shop", "market", "url", "price", "currency",
                              "previous_price", "difference", "change_percent", "own_price", "gap_to_cheapest",
                              "factor", "status", "checked_at", "action_type"}));
    }

    // The helper raises a button's minimum width to what its current caption needs and never
    // lowers it again.
    void breite_sichern() {
        QPushButton knopf(QStringLiteral("Ein recht langer Knopftext"));
        knopf.setMinimumWidth(0);
        layouthilfe::_breite_sichern(&knopf);
        const int breite = knopf.sizeHint().width();
        QVERIFY(breite > 0);
        QCOMPARE(knopf.minimumWidth(), breite);

        // A shorter caption keeps the width of the longer one.
        knopf.setText(QStringLiteral("Kurz"));
        // "Kurz" has a smaller size hint than the long caption, so a helper that simply copied the
        // hint would shrink the minimum here.
        layouthilfe::_breite_sichern(&knopf);
        QCOMPARE(knopf.minimumWidth(), breite);

        // A button without a caption gets no minimum at all, and a null pointer is accepted
        // without effect.
        QPushButton ohne_text;
        layouthilfe::_breite_sichern(&ohne_text);
        QCOMPARE(ohne_text.minimumWidth(), 0);
        layouthilfe::_breite_sichern(nullptr);
    }

    // Emptying a layout works through nested layouts too: widgets are hidden at once but deleted
    // only when control is back in the event loop, so a signal handler may clear the layout its
    // own sender sits in.
    void layout_leeren() {
        QWidget traeger;
        auto* aussen = new QVBoxLayout(&traeger);
        // A `QPointer` turns null when its object is destroyed, which lets the checks below tell
        // "hidden" from "deleted".
        QPointer<QLabel> eins = new QLabel(QStringLiteral("1"));
        QPointer<QLabel> zwei = new QLabel(QStringLiteral("2"));
        aussen->addWidget(eins);
        auto* innen = new QHBoxLayout;
        QPointer<QLabel> drei = new QLabel(QStringLiteral("3"));
        innen->addWidget(drei);
        innen->addStretch();
        aussen->addLayout(innen);
        aussen->addWidget(zwei);
        aussen->addSpacerItem(new QSpacerItem(10, 10));
        QPointer<QHBoxLayout> innen_zeiger = innen;
        // Child widgets count as visible only once their parent is shown; without this the check
        // that they get hidden would start from nothing.
        traeger.show();
        QVERIFY(eins->isVisible());

        layouthilfe::layout_leeren(aussen);
        QCOMPARE(aussen->count(), 0);
        // The nested layout has lost its label and its stretch, yet it can still be asked for its
        // count: it too is destroyed later, as the check on `innen_zeiger` shows.
        QCOMPARE(innen->count(), 0);
        QVERIFY(eins && zwei && drei);  // deletion is deferred
        QVERIFY(eins->isHidden() && zwei->isHidden() && drei->isHidden());

        // Deferred deletions wait for an event loop to pick them up. None runs here, so they are
        // delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!eins && !zwei && !drei);
        QVERIFY(!innen_zeiger);
        layouthilfe::layout_leeren(nullptr);
    }

    // The clock time is cut out, not rounded or converted: 00:00:59.123456 gives "00:00", and
    // 08:05 with an offset of +05:00 stays "08:05". A date alone counts as midnight, and whatever
    // cannot be read as a point in time gives an empty text.
    void uhrzeit_data() {
        QTest::addColumn<QString>("zeitpunkt");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("sekunden") << "2026-03-01T08:05:09" << "08:05";
        QTest::newRow("blank statt T") << "2026-03-01 23:59" << "23:59";
        QTest::newRow("mikrosekunden") << "2026-03-01T00:00:59.123456" << "00:00";
        QTest::newRow("versatz bleibt") << "2026-03-01T08:05:00+05:00" << "08:05";
        QTest::newRow("nur datum") << "2026-03-01" << "00:00";
        QTest::newRow("leer") << "" << "";
        QTest::newRow("kein wert") << QString() << "";
        QTest::newRow("kaputt") << "gestern" << "";
        // The form is right but the day does not exist, so the text has to be checked as a real
        // date and not just sliced.
        QTest::newRow("unmoeglich") << "2026-02-30T10:00:00" << "";
    }
    void uhrzeit() {
        QFETCH(QString, zeitpunkt);
        QFETCH(QString, erwartet);
        QCOMPARE(mainwindow::_uhrzeit(zeitpunkt), erwartet);
    }

    // `_feldaufbau` reduces a field list to sorted pairs of name and selector, so two lists can be
    // compared whatever order their fields come in. Fields whose selector is empty, null or absent
    // drop out, and a missing list gives the same empty result as a list without usable fields.
    void feldaufbau() {
        using Aufbau = mainwindow::Feldaufbau;
        QCOMPARE(mainwindow::_feldaufbau(basis::Json()), Aufbau{});
        QCOMPARE(mainwindow::_feldaufbau(std::optional<std::vector<db::Zeile>>()), Aufbau{});
        QCOMPARE(mainwindow::_feldaufbau(basis::Json::parse(R"([{"name": "Preis", "selektor": ""},
                                                                 {"name": "Bild", "selektor": null},
                                                                 {"name": "Menge"}])")),
                 Aufbau{});

        // Four fields go in and three come out: "Bild" has no selector. Both "Preis" fields stay
        // because their selectors differ, and `ist_preis` plays no part in the result.
        const basis::Json a = basis::Json::parse(R"([{"name": "Preis", "selektor": ".p", "ist_preis": true},
                                                    {"name": "Bild", "selektor": ""},
                                                    {"name": "Marke", "selektor": "@brand"},
                                                    {"name": "Preis", "selektor": ".a"}])");
        const basis::Json b = basis::Json::parse(R"([{"name": "Preis", "selektor": ".a"},
                                                    {"name": "Marke", "selektor": "@brand"},
                                                    {"name": "Preis", "selektor": ".p"}])");
        // Sorted by name first and by selector second, hence ".a" before ".p" under the shared
        // name "Preis".
        const Aufbau erwartet{{"Marke", "@brand"}, {"Preis", ".a"}, {"Preis", ".p"}};
        QCOMPARE(mainwindow::_feldaufbau(a), erwartet);
        QCOMPARE(mainwindow::_feldaufbau(b), erwartet);
        QCOMPARE(mainwindow::_feldaufbau(feldzeilen({{"Preis", ".p"}, {"Bild", ""}, {"Marke", "@brand"},
                                                       {"Preis", ".a"}})),
                 erwartet);
        // Code-point order: upper case before lower case, "Z" before "Ä".
        QCOMPARE(mainwindow::_feldaufbau(feldzeilen({{"Ärger", "x"}, {"zahl", "x"}, {"Zahl", "x"}})),
                 (Aufbau{{"Zahl", "x"}, {"zahl", "x"}, {"Ärger", "x"}}));
    }

    // The entry is looked up by its stored data, not by its visible text. A value that is not
    // found selects the first entry, here "Alle", instead of leaving the old choice in place.
    void auswahl_setzen() {
        QComboBox feld;
        feld.addItem(QStringLiteral("Alle"), QString());
        feld.addItem(QStringLiteral("A"), QStringLiteral("a"));
        feld.addItem(QStringLiteral("B"), QStringLiteral("b"));
        layouthilfe::_auswahl_setzen(&feld, QStringLiteral("b"));
        QCOMPARE(feld.currentIndex(), 2);
        layouthilfe::_auswahl_setzen(&feld, QStringLiteral("B"));  // data search is case-sensitive
        QCOMPARE(feld.currentIndex(), 0);
        // Moves the box off index 0 first, so that the fallback in the next step shows as a real
        // change.
        layouthilfe::_auswahl_setzen(&feld, QStringLiteral("a"));
        QCOMPARE(feld.currentIndex(), 1);
        layouthilfe::_auswahl_setzen(&feld, QStringLiteral("fehlt"));
        QCOMPARE(feld.currentIndex(), 0);
        layouthilfe::_auswahl_setzen(nullptr, QStringLiteral("a"));
    }

    // Sizes step up by a factor of 1024, and only the plain byte count is shown without a decimal
    // place.
    void groesse_lesbar_data() {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("0") << 0.0 << "0 Bytes";
        QTest::newRow("1023") << 1023.0 << "1023 Bytes";
        QTest::newRow("bruchteil abgeschnitten") << 1023.9 << "1023 Bytes";
        QTest::newRow("1024") << 1024.0 << "1,0 KB";
        QTest::newRow("1536") << 1536.0 << "1,5 KB";
        // The unit is chosen before rounding: 1048575 / 1024 is about 1023.999, which is still
        // below the step to MB and is then rounded to "1024,0 KB".
        QTest::newRow("ein byte unter MB") << 1048575.0 << "1024,0 KB";
        QTest::newRow("1 MB") << 1048576.0 << "1,0 MB";
        // The leading 5.0 makes the whole product a double; the same product in int would
        // overflow.
        QTest::newRow("5 GB") << 5.0 * 1024 * 1024 * 1024 << "5,0 GB";
        // GB is the largest unit, so 2 * 1024^4 bytes appear as 2048 GB.
        QTest::newRow("2048 GB") << 2.0 * 1024 * 1024 * 1024 * 1024 << "2048,0 GB";
    }
    void groesse_lesbar() {
        QFETCH(double, bytes);
        QFETCH(QString, erwartet);
        QCOMPARE(basis::groesse_anzeige(bytes), erwartet);
    }

    void sanduhr() {
        QVERIFY(!QApplication::overrideCursor());
        {
            fenster::Sanduhr uhr;
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QVERIFY(!QApplication::overrideCursor());
    }

    void sanduhr_bei_fehler() {
        // An outer override stays in place; the failure passes on.
        QApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
        bool gefangen = false;
        try {
            // Qt keeps override cursors on a stack. The guard's destructor runs while the
            // exception unwinds, before the handler's body, and takes off only its own entry,
            // which brings the cross cursor back.
            fenster::Sanduhr uhr;
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            throw basis::Laufzeitfehler(QStringLiteral("kaputt"));
        } catch (const basis::Laufzeitfehler& e) {
            gefangen = e.meldung() == QStringLiteral("kaputt");
        }
        QVERIFY(gefangen);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
        // Removes the entry this test set itself. That none is left afterwards also shows that the
        // guard did not leave a second one behind.
        QApplication::restoreOverrideCursor();
        QVERIFY(!QApplication::overrideCursor());
    }

    void fenster_rahmen() {
        testbib::Datenordner ordner;
        Hauptfenster fenster;
        QVERIFY(!fenster.still());
        QCOMPARE(fenster.property("dunkel"), QVariant(false));
        QVERIFY(!fenster.dunkel());

        const QString titel = fenster.windowTitle();
        // The start-up help must neither rename the window nor bring it up.
        fenster._hilfe_beim_start();
        QCOMPARE(fenster.windowTitle(), titel);
        QVERIFY(!fenster.isVisible());

        // The slots of the list and the detail pane serve signals with three, one or no
        // arguments.
        auto* liste = fenster.findChild<artikelliste::Artikelliste*>();
        auto* bereich = fenster.findChild<detailbereich::Detailbereich*>();
        QVERIFY(liste && bereich);
        QTableWidget tabelle(2, 3);
        QSpinBox zahl;
        QPushButton knopf;
        // The connections by text are resolved at run time: a renamed slot, or one that demands
        // more arguments than the signal has, still compiles and only shows up as a false result
        // here.
        QVERIFY(connect(tabelle.horizontalHeader(), SIGNAL(sectionMoved(int, int, int)), liste,
                        SLOT(_reihenfolge_geaendert())));
        QVERIFY(connect(&zahl, SIGNAL(valueChanged(int)), bereich, SLOT(_staffelvergleich_hoehe_aktualisieren())));
        QVERIFY(connect(&knopf, SIGNAL(pressed()), bereich, SLOT(_detailfeldtabelle_hoehe_aktualisieren())));
        QVERIFY(connect(&knopf, SIGNAL(clicked(bool)), bereich, SLOT(_detailfeldtabelle_hoehe_aktualisieren())));
        // Each of these steps fires one or more of the signals connected above, so the slots
        // really run: the section move, the changed number, and the click with its `pressed` and
        // `clicked`.
        tabelle.horizontalHeader()->moveSection(0, 2);
        zahl.setValue(3);
        knopf.click();
        QVERIFY(QMetaObject::invokeMethod(liste, "_reihenfolge_geaendert"));
        for (const char* name : {"_staffelvergleich_hoehe_aktualisieren", "_detailfeldtabelle_hoehe_aktualisieren"})
            QVERIFY(QMetaObject::invokeMethod(bereich, name));
    }

    void schliessen_geht_an_die_basis() {
        testbib::Datenordner ordner;
        basis::TestUhr uhr;  // holds the quit that closing queues
        testbib::Antworten antworten;
        // The answer has to be lined up before `close()`, which asks its question while it runs.
        antworten.knopf_nummer(0);  // "Beenden"
        Hauptfenster fenster;
        fenster.show();
        QVERIFY(fenster.isVisible());
        QVERIFY(fenster.close());
        QVERIFY(!fenster.isVisible());
    }

    // A close the user calls off still stops a running compaction of the store at once: it
    // would hold the store's write lock for its whole rebuild, and every write of the window
    // from then on (its size, a splitter) would wait for it. It comes again at the next start.
    void abgebrochenes_schliessen_haelt_die_verdichtung_an() {
        testbib::Datenordner ordner;
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        antworten.knopf_nummer(1);  // "Abbrechen"
        Hauptfenster fenster;
        fenster.show();
        auto* pflege = fenster.findChild<datenpflegebefehle::Datenpflegebefehle*>();
        QVERIFY(pflege);
        db::Datenbank& d = *fenster.db;
        d.einstellung_setzen(QStringLiteral("sicherung_aktiv"), QStringLiteral("0"));
        // With backups switched off the check starts none. Waiting until the commands are idle
        // keeps earlier work from mixing with the compaction started below.
        QVERIFY(!pflege->_automatische_sicherung_pruefen());
        QTRY_VERIFY(!pflege->beschaeftigt());
        // Gives the compaction something to do: 200 rows of 3000 bytes are written and the first
        // 150 deleted, which frees about 450000 bytes, while 20000 small rows stay behind to be
        // copied.
        d.con.ausfuehren(u"CREATE TABLE fuellung (id INTEGER PRIMARY KEY, daten BLOB)");
        for (int i = 0; i < 200; ++i) d.con.ausfuehren(u"INSERT INTO fuellung (daten) VALUES (zeroblob(3000))");
        d.con.ausfuehren(u"CREATE TABLE kleinteile (x INTEGER)");
        d.con.ausfuehren(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                         u"INSERT INTO kleinteile (x) SELECT i FROM n");
        d.con.ausfuehren(u"DELETE FROM fuellung WHERE id <= 150");
        d.con.commit();
        d.einstellung_setzen(QStringLiteral("speicher_auto"), QStringLiteral("1"));
        d.einstellung_setzen(QStringLiteral("speicher_auto_zuletzt"), QString());
        QSemaphore im_vacuum;
        std::atomic<bool> angehalten{false};
        std::atomic<bool> losgelassen{false};
        bool erster = true;
        // Holds the compaction at a known point: the first call reports that it has got there,
        // then waits for the stop flag or for 60 seconds, and records which of the two ended the
        // wait. Later calls pass straight through.
        pflege->_im_verdichten = [&](const std::atomic<bool>& abbruch) {
            if (!erster) return;
            erster = false;
            im_vacuum.release();
            QElapsedTimer warten;
            warten.start();
            while (!abbruch && warten.elapsed() < 60000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            (abbruch ? angehalten : losgelassen) = true;
        };
        // The hook refers to local variables, so it must be gone before they are. The guard is
        // declared after them and therefore runs first, also when a failed check leaves the test
        // early.
        const auto ende = qScopeGuard([&] {
            pflege->beim_beenden();
            pflege->_im_verdichten = {};
        });
        pflege->_automatische_speicherpflege_pruefen();
        // Closing before the compaction has reached the hook would leave nothing to stop, and the
        // test would prove nothing.
        QVERIFY(QTest::qWaitFor([&] { return im_vacuum.available() > 0; }, 20000));
        QVERIFY(!fenster.close());
        QVERIFY(fenster.isVisible());
        QVERIFY(QTest::qWaitFor([&] { return angehalten || losgelassen; }, 20000));
        QVERIFY2(angehalten, "the called-off close left the compaction running");
    }

    // Closing the main window while the import dialog writes: the import stops at its next row
    // and nothing of it stays, before anything on the way out writes to the store (such a
    // write would wait for the import's end, and the whole file would go in first).
    void schliessen_waehrend_des_imports() {
        testbib::Datenordner ordner;
        basis::TestUhr uhr;  // holds the quit that closing queues
        testbib::Antworten antworten;
        antworten.knopf_nummer(0);  // "Beenden"
        constexpr int ZEILEN = 20000;
        const QString csv = ordner.datei(QStringLiteral("gross.csv"));
        {
            // The inner block closes the file, so its whole content is on disk before the dialog
            // reads it.
            QFile datei(csv);
            QVERIFY(datei.open(QIODevice::WriteOnly));
            QByteArray inhalt = "Artikelnummer;URL\n";
            for (int i = 0; i < ZEILEN; ++i) inhalt += QStringLiteral("Q-%1;https://www.shop-c.test/q%1\n").arg(i).toUtf8();
            datei.write(inhalt);
        }
        // Held by pointer so that the window, and its database with it, can be destroyed before
        // the store is counted again at the end.
        auto fenster = std::make_unique<Hauptfenster>();
        fenster->show();
        const QString pfad = fenster->db->pfad;
        const qint64 vorher = fenster->db->anzahl_artikel();
        auto* dialog = new importdialog::ImportDialog(*fenster->db, fenster.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        QSignalSpy gelesen(dialog, &importdialog::ImportDialog::datei_verarbeitet);
        dialog->datei_laden(csv);
        // The signal may already have arrived before the wait begins, and `wait` only notices
        // later ones, so the count is looked at first.
        QVERIFY(gelesen.count() > 0 || gelesen.wait(60000));
        QVERIFY(dialog->btn_import->isEnabled());

        std::atomic<int> geschrieben{0};
        QSemaphore weiter;
        bool weiter_erhalten = true;
        bool geschlossen = false;
        Hauptfenster* hf = fenster.get();
        // Runs after each written row, on the importing thread. At row 10 it queues the close for
        // the window's thread and holds the import until that call has begun, so the close is sure
        // to meet an import with rows already written.
        dialog->_im_lauf_nach_zeile = [&](size_t n) {
            geschrieben = int(n);
            if (n != 10) return;
            QMetaObject::invokeMethod(hf, [&] {
                // Must come before `close()`: closing has to see the import end, and the import is
                // waiting for exactly this release.
                weiter.release();
                geschlossen = hf->close();
            }, Qt::QueuedConnection);
            // Only noted here and checked by the test function later, since a failing `QVERIFY`
            // inside this lambda would return from the lambda alone.
            weiter_erhalten = weiter.tryAcquire(1, 60000);
        };
        // The dialog deletes itself on closing, so it may be gone by the time it is asked whether
        // it still writes.
        QPointer<importdialog::ImportDialog> offen(dialog);
        dialog->btn_import->click();
        QVERIFY(QTest::qWaitFor([&] { return geschlossen; }, 120000));
        QVERIFY(weiter_erhalten);
        QVERIFY2(geschrieben < ZEILEN, qPrintable(QString::number(geschrieben)));
        QVERIFY(!offen || !offen->schreibt());
        fenster.reset();
        db::Verbindung nachher = db::Verbindung::nur_lesen(pfad);
        // The ten or more rows written before the stop must have been rolled back. The fallback of
        // -1 can never equal a count, so a missing value fails too.
        QCOMPARE(db::als_ganz(nachher.wert(u"SELECT COUNT(*) FROM artikel")).value_or(-1), vorher);
    }

    // Last: the retailer table's captions keep the language they were built in.
    void sprachwechsel_aendert_die_haendlerspalten_nicht() {
        const QStringList deutsch = vokabular::SHOP_SPALTEN();
        QTemporaryDir programm;
        QVERIFY(QDir(programm.path()).mkpath(QStringLiteral("app/sprachen")));
        QFile datei(QDir(programm.path()).filePath(QStringLiteral("app/sprachen/en.json")));
        QVERIFY(datei.open(QIODevice::WriteOnly));
        // Only a few captions are translated. The file is closed before the language is chosen, so
        // the text is not still sitting in the write buffer when it is read.
        datei.write(R"({"Händler": "Retailer", "Suche": "Search", "Zustand": "State"})");
        datei.close();
        sprache::programmordner_setzen(programm.path());
        QCOMPARE(sprache::waehlen(QStringLiteral("en")), QStringLiteral("en"));
        // Shows that the switch took effect; without it, unchanged captions below would say
        // nothing.
        QCOMPARE(sprache::t("Händler"), QStringLiteral("Retailer"));

        QCOMPARE(vokabular::SHOP_SPALTEN(), deutsch);
        QCOMPARE(vokabular::SHOP_SPALTEN().size(), 8);
        QCOMPARE(vokabular::MASCHINEN_SPALTEN().size(), 17);

        // Puts language and programme folder back, as the temporary folder disappears with this
        // function.
        sprache::waehlen(QStringLiteral("de"));
        sprache::programmordner_setzen(QString());
    }
};

// Supplies `main` with a `QApplication`, which the widgets and override cursors need. The
// generated file is included below because the `Q_OBJECT` class is defined in this source file and
// not in a header.
QTEST_MAIN(TestHauptfensterRahmen)
#include "test_hauptfenster_rahmen.moc"
