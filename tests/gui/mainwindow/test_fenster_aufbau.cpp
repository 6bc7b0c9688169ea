// Building the main window: the services it primes from the stored settings, its owned
// objects, the start-up schedule in both modes, the closing messages, and the wiring of the
// main commands to their handlers.
#include "auftraege/auftraege.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "browser/instanzen.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "db/nachholen.h"
#include "db/teilruecknahme.h"
#include "db/verbindung.h"
#include "start/start.h"
#include "einstellungen/einstellungen.h"
#include "hilfe/handbuchfenster.h"
#include "mainwindow/hauptfenster.h"
#include "mainwindow/rahmen.h"
#include "matcher/tabellen.h"
#include "serverdienste/serverdienste.h"
#include "shopbefehle/shopbefehle.h"
#include "sprache/sprache.h"
#include "tabellen/zoomtabelle.h"
#include "theme/einrichtung.h"
#include "theme/farben.h"
#include "theme/schalter.h"
#include "uebergabe/uebernahme.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QTabWidget>
#include <QTimer>

#include <optional>

#include <algorithm>
#include <map>

namespace {

// Reads the literal as UTF-8, so umlauts, dashes and typographic quotes in the expected texts
// compare correctly with what the window shows.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

using Einstellungen = std::map<QString, QString>;

// Stores settings in the database at the standard place before a window opens it.
void vorher_einstellen(const Einstellungen& werte) {
    // Callers create a testbib::Datenordner first, since the standard place follows the current
    // data folder. The store is closed again before the window is built, so the constructor reads
    // the finished values through its own connection.
    db::Datenbank d;
    for (const auto& [schluessel, wert] : werte) d.einstellung_setzen(schluessel, wert);
    d.schliessen();
}

// A part of the window by its object name; null when there is none.
template <typename T>
T* teil(const QObject& wurzel, const char* name) {
    // findChild searches the whole subtree, not just direct children, and a part of that name but
    // of another type also gives null. The name is read as Latin-1, which suits plain object names
    // but not labels with other characters.
    return wurzel.findChild<T*>(QString::fromLatin1(name));
}

// Takes a QString because the names come partly from test data columns. Tests call it as ::knopf,
// since a local variable made by QFETCH with the same name would otherwise hide it.
QPushButton* knopf(Hauptfenster& f, const QString& name) {
    return f.findChild<QPushButton*>(name);
}

// Compares key sequences, not their spelling, and returns the first match in the window's subtree.
// Tests then emit activated() themselves, so they need neither a shown window nor keyboard focus.
QShortcut* kuerzel(Hauptfenster& f, const char* taste) {
    for (QShortcut* k : f.findChildren<QShortcut*>())
        if (k->key() == QKeySequence(s(taste))) return k;
    return nullptr;
}

// The zoom buttons are told apart by their dynamic property "rolle" and their label. The label
// must match exactly: the minus button carries the typographic minus sign, not the hyphen from the
// keyboard.
QPushButton* zoomknopf(Hauptfenster& f, const QString& text) {
    for (QPushButton* k : f.findChildren<QPushButton*>())
        if (k->property("rolle").toString() == u"zoomknopf" && k->text() == text) return k;
    return nullptr;
}

}  // namespace

// QTest runs each private slot as a test, and once per row where a slot of the same name ending in
// _data exists. A test that opens a window declares its data folder before it, so the window is
// destroyed while that folder still stands. Dictionaries, browser settings, job services and the
// template factory belong to the process instead, so tests that change them must reckon with what
// others leave behind.
class TestFensterAufbau : public QObject {
    Q_OBJECT

private slots:
    // ---- start-up schedule

    void zeitgeber_data() {
        // The rows cross the quiet mode with the stored state of the tour.
        QTest::addColumn<bool>("still");
        QTest::addColumn<QString>("tour");  // "-": setting removed
        // The delays in milliseconds in the order of registration. The lists are compared as a
        // whole, so a new timer, a dropped one or a changed order in the constructor needs a
        // change here too.
        QTest::addColumn<QList<int>>("erwartet");
        // The 3000 ms timer after the first is the pace of the line about another process; the
        // 0 ms one after it the column set-up's second fit: construction loads the list once.
        // The 2000 ms one tidies leftovers of an ended process; the last one is the engine's
        // warm-up. The detail pane's width waits for the window's first show.
        const QList<int> interaktiv{1500, 3000, 0, 2500, 3000, 4500, 7500, 8500, 1200, 1500, 11000, 2000, 0};
        // Without the setting the tour is still due, which adds one 1400 ms job at the very end of
        // the schedule.
        QTest::newRow("erster-start") << false << "-" << (interaktiv + QList<int>{1400});
        QTest::newRow("tour-0") << false << "0" << (interaktiv + QList<int>{1400});
        QTest::newRow("tour-gemacht") << false << "1" << interaktiv;
        // The setting is compared exactly: "1 " with a trailing space does not count as a tour
        // already seen, so the 1400 ms job is registered as on a first start.
        QTest::newRow("tour-mit-leerzeichen") << false << "1 " << (interaktiv + QList<int>{1400});
        // The quiet schedule is the interactive one without its run 2500, 3000, 4500, 7500, 8500,
        // 1200. The tour's 1400 is missing as well, even on a first start, so both quiet rows
        // expect the same list.
        QTest::newRow("still-erster-start") << true << "-" << QList<int>{1500, 3000, 0, 1500, 11000, 2000, 0};
        QTest::newRow("still-tour-gemacht") << true << "1" << QList<int>{1500, 3000, 0, 1500, 11000, 2000, 0};
    }
    // The test clock records what the constructor registers, so the schedule can be compared
    // before anything has fired. Only at the end is time moved on, by the longest delay in the
    // lists.
    void zeitgeber() {
        QFETCH(bool, still);
        QFETCH(QString, tour);
        QFETCH(QList<int>, erwartet);
        testbib::Datenordner ordner;
        // The row is deleted rather than blanked, so the window meets a missing setting and not an
        // empty one. The statement goes straight to the connection, hence the commit before
        // closing.
        if (tour == u"-") {
            db::Datenbank d;
            d.con.ausfuehren(u"DELETE FROM einstellungen WHERE schluessel = 'tour_gemacht'");
            d.con.commit();
            d.schliessen();
        } else {
            vorher_einstellen({{s("tour_gemacht"), tour}});
        }
        // Has to exist before the window: the timers compared below are registered during
        // construction.
        basis::TestUhr uhr;
        Hauptfenster fenster(still);
        auto* zeitplanwecker = teil<QTimer>(fenster, "zeitplanwecker");
        auto* mitteilungswecker = teil<QTimer>(fenster, "mitteilungswecker");
        QCOMPARE(uhr.registrierte(), erwartet);
        // Building the window does not show it; that stays with the caller.
        QVERIFY(!fenster.isVisible());

        QVERIFY(zeitplanwecker);
        QCOMPARE(zeitplanwecker->parent(), &fenster);
        // 60000 ms is one minute, and the notices timer's 1800000 ms below is half an hour. Both
        // are real repeating QTimers owned by the window, not jobs of the test clock.
        QCOMPARE(zeitplanwecker->interval(), 60000);
        QVERIFY(zeitplanwecker->isActive());
        QVERIFY(!zeitplanwecker->isSingleShot());
        // A quiet run has no notices timer at all, rather than a stopped one, so code using it
        // must expect null.
        if (still) {
            QVERIFY(!mitteilungswecker);
        } else {
            QVERIFY(mitteilungswecker);
            QCOMPARE(mitteilungswecker->parent(), &fenster);
            QCOMPARE(mitteilungswecker->interval(), 1800000);
            QVERIFY(mitteilungswecker->isActive());
            QVERIFY(!mitteilungswecker->isSingleShot());
        }
        // Each recurring timer is one of its kind on the window.
        const auto wecker = fenster.findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
        // Counts the running timers with this interval among the window's direct children. Timers
        // inside its widgets are left out, and a second timer started by mistake would give 2
        // instead of 1.
        const auto laeuft_mit = [&](int ms) {
            return std::count_if(wecker.begin(), wecker.end(), [&](QTimer* w) { return w->isActive() && w->interval() == ms; });
        };
        QCOMPARE(laeuft_mit(60000), 1);
        QCOMPARE(laeuft_mit(1800000), still ? 0 : 1);

        // Every job fires within 11 s and none of them throws out of its timer.
        uhr.vorspulen(11000);
    }

    // The start's checks that fall due while an import of this process writes start after
    // its end: none of the terms and configuration jobs begins beside the import, both do at the
    // first look after it.
    void startpruefungen_nach_dem_import() {
        // The import is played by a db::Nebenarbeit object: while it lives, the due checks have to
        // hold back.
        testbib::Datenordner ordner;
        basis::TestUhr uhr;
        Hauptfenster fenster(false);
        // The optional lets the test choose the moment the import begins and ends, by emplace and
        // reset, without a block of its own around the checks.
        std::optional<db::Nebenarbeit> import;
        import.emplace(db::Nebenarbeit::AmStueck{});
        // 11000 ms reaches the longest start delay, so the checks have fallen due. The four
        // further periods then cover repeated looks, which must hold back as well while the import
        // lasts.
        uhr.vorspulen(11000);
        uhr.vorspulen(4 * db::NACHHOLEN_MS);
        QVERIFY(!fenster.serverdienste()->agb_laeuft());
        QVERIFY(!fenster.serverdienste()->konfig_laeuft());
        import.reset();
        // Once seen, a flag stays set. A job may have begun and ended between two looks, so a
        // stored date of its last check counts as much as a job still running.
        bool agb = false, konfig = false;
        // Four quarter steps make up one period of NACHHOLEN_MS, so both jobs must have begun by
        // the first look after the import. The small steps give the test a chance to see a job
        // while it runs; the loop ends early once both were seen.
        for (int i = 0; i < 4 && !(agb && konfig); ++i) {
            uhr.vorspulen(db::NACHHOLEN_MS / 4);
            agb = agb || fenster.serverdienste()->agb_laeuft() || !fenster.db->einstellung(s("agb_letzte_pruefung")).isEmpty();
            konfig = konfig || fenster.serverdienste()->konfig_laeuft() ||
                     !fenster.db->einstellung(s("konfig_letzte_pruefung")).isEmpty();
        }
        QVERIFY(agb);
        QVERIFY(konfig);
    }

    // Shortly after the start, not on its path, the window tidies what a process that ended
    // mid-run left: its reset point is closed as interrupted, a ".tmp" picture and a picture
    // no receipt names go.
    void nach_abbruch_aufgeraeumt() {
        // The leftovers are laid out by hand before the window exists: one row still marked as
        // running and two picture files.
        testbib::Datenordner ordner;
        QString bilder;
        {
            db::Datenbank d;
            // The status 'laufend' with no process behind it is what a run cut off midway leaves.
            // The row gets the fixed id 1 so that the last check can find it again.
            d.con.ausfuehren(u"INSERT INTO abruf_ruecksetzung (id, kennung, gestartet, status, daten) "
                             u"VALUES (1, 'vorher', '2026-01-01T08:00:00', 'laufend', x'00')");
            d.con.commit();
            // QFile does not create missing directories, so this call must return a folder that
            // exists already; otherwise opening the files below fails.
            bilder = db::Datenbank::_preisbeleg_ordner();
            d.schliessen();
        }
        // One file for each rule: the first goes because of its ".tmp" ending, the second because
        // no receipt in this fresh store names it.
        const QString halb = QDir(bilder).filePath(s("preisbeleg-3.jpg.tmp"));
        const QString verwaist = QDir(bilder).filePath(s("preisbeleg-4.jpg"));
        for (const QString& pfad : {halb, verwaist}) {
            QFile f(pfad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("jpeg");
        }
        basis::TestUhr uhr;
        Hauptfenster fenster(true);
        // Still there right after construction: the tidying belongs to the 2000 ms job and must
        // not slow the building of the window.
        QVERIFY(QFile::exists(halb));
        uhr.vorspulen(2000);
        QVERIFY(!QFile::exists(halb));
        QVERIFY(!QFile::exists(verwaist));
        // Read through the window's own connection. The reset point is kept and changes its
        // status; it is not deleted.
        QCOMPARE(db::als_text(fenster.db->con.wert(u"SELECT status FROM abruf_ruecksetzung WHERE id = 1")), s("unterbrochen"));
    }

    // The line about another process on the same data comes within the window's pace of that
    // process's mark, and goes within it once the mark is free; also when the data folder
    // changed meanwhile.
    void instanzhinweis_im_takt() {
        // The line is steered purely by a lock file in the data folder, taken and freed here,
        // while the test clock supplies the pace.
        testbib::Datenordner ordner;
        basis::TestUhr uhr;
        Hauptfenster fenster(false);
        auto* zeile = teil<QLabel>(fenster, "instanzhinweis");
        QVERIFY(zeile);
        // isHidden() asks for the widget's own state. The window is never shown in this test, so
        // isVisible() would be false for the line in either case and prove nothing.
        QVERIFY(zeile->isHidden());
        // A mark held by a running process: this one's, under another process's name.
        const auto fremde_marke = [] {
            // db::data_dir() is asked anew at each call, so the same lambda later puts its mark
            // into the second data folder.
            QDir().mkpath(QDir(db::data_dir()).filePath(s("instanzen")));
            auto marke = std::make_unique<QLockFile>(QDir(db::data_dir()).filePath(s("instanzen/1.lock")));
            // With a stale time of 0 the lock does not expire through age, however long the test
            // takes.
            marke->setStaleLockTime(0);
            // tryLock(0) does not wait. A lock that cannot be had gives null, which both callers
            // check before they go on.
            return marke->tryLock(0) ? std::move(marke) : nullptr;
        };
        std::unique_ptr<QLockFile> marke = fremde_marke();
        QVERIFY(marke);
        // 3000 ms is the second delay in the start-up schedule. One step of that length must be
        // enough for the line to appear, and after the release one more for it to go.
        uhr.vorspulen(3000);
        QVERIFY(!zeile->isHidden());
        QCOMPARE(zeile->text(), browser::instanzhinweis());
        // Destroying the QLockFile releases the lock and removes its file.
        marke.reset();
        uhr.vorspulen(3000);
        QVERIFY(zeile->isHidden());

        // From here the current data folder is another one, while the window still runs with the
        // database of the first. The mark is laid in the new folder, so the window must look up
        // the folder at each pass instead of keeping the path from its start.
        testbib::Datenordner anderer;
        marke = fremde_marke();
        QVERIFY(marke);
        uhr.vorspulen(3000);
        QVERIFY(!zeile->isHidden());
        marke.reset();
        uhr.vorspulen(3000);
        QVERIFY(zeile->isHidden());
    }

    // The window ends with its block while the clock lives on. A job left open would later call
    // into a destroyed window, so the count has to fall to 0.
    void fenster_weg_zeitgeber_weg() {
        testbib::Datenordner ordner;
        basis::TestUhr uhr;
        { Hauptfenster fenster(false); }
        QCOMPARE(uhr.offene(), 0);
    }

    // ---- owned objects and primed services

    void eigene_objekte() {
        // Checks the state right after construction, before any command has run.
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        QVERIFY(!fenster.beenden_erzwungen);
        QVERIFY(fenster.db);
        QVERIFY(fenster.schritte);
        // The steps work on the window's own database object, not on a second connection, so they
        // must not outlive it.
        QCOMPARE(fenster.schritte->db, fenster.db.get());
        QVERIFY(!fenster.schritte->moeglich());
        QVERIFY(fenster.lauf.isNull());
        QVERIFY(fenster._zugangscheck_lauf.isNull());
        // No work window is open: the window has no child windows but the choices' pop-ups.
        for (QWidget* w : fenster.findChildren<QWidget*>())
            QVERIFY2(!w->isWindow() || w->windowType() == Qt::Popup, w->metaObject()->className());
        QVERIFY(!fenster.parent());
        QVERIFY(!fenster.windowIcon().isNull());
        // The style rule hangs directly on the application, not on the window, and so stays when a
        // window is closed.
        QVERIFY(qApp->findChild<theme::Massregel*>(QString(), Qt::FindDirectChildrenOnly));
    }

    // Covers the exact values "dunkel" and "1" and several near misses. Whatever does not match
    // exactly falls back to the light theme or to pictures switched off.
    void thema_und_bilder_data() {
        QTest::addColumn<QString>("thema");
        QTest::addColumn<QString>("bilder");
        QTest::addColumn<bool>("dunkel");
        QTest::addColumn<bool>("bilder_an");
        QTest::newRow("dunkel") << "dunkel" << "1" << true << true;
        QTest::newRow("hell") << "hell" << "0" << false << false;
        // Exact comparisons: nothing is trimmed or folded.
        QTest::newRow("gross-geschrieben") << "Dunkel" << "true" << false << false;
        QTest::newRow("leerzeichen") << "dunkel " << " 1" << false << false;
        QTest::newRow("unbekannt") << "blau" << "ja" << false << false;
    }
    void thema_und_bilder() {
        QFETCH(QString, thema);
        QFETCH(QString, bilder);
        QFETCH(bool, dunkel);
        QFETCH(bool, bilder_an);
        testbib::Datenordner ordner;
        vorher_einstellen({{s("thema"), thema}, {s("bilder_laden"), bilder}});
        // The process-wide switch is first set to the opposite of the expected value. Otherwise
        // the check could pass although the window never touched it.
        browser::bilder_laden_setzen(!bilder_an);
        Hauptfenster fenster(true);
        QCOMPARE(fenster.dunkel(), dunkel);
        // Compares addresses: the window hands out the shared palette itself, not a copy of it.
        QCOMPARE(&fenster.farben(), &theme::palette(dunkel));
        QCOMPARE(browser::bilder_laden_aktiv(), bilder_an);
    }

    // The window passes two different lists on from the profile table: the folder map holds all
    // four profiles, the list for warming up leaves out the training profile.
    void browserprofile_und_kennung() {
        testbib::Datenordner ordner;
        {
            db::Datenbank d;
            // The first part of the returned pair tells whether the profile was created. The
            // training profile below goes in by SQL instead, which lets the test fix its folder
            // name.
            QVERIFY(d.profil_anlegen(s("Zentrale")).first);
            QVERIFY(d.profil_anlegen(s("Außendienst")).first);
            // An internal training profile: named, foldered and empty as such.
            d.con.ausfuehren(u"INSERT INTO browserprofil (name, ordner, beschreibung, angelegt_am) "
                             u"VALUES ('Schulung – Kasse', 'browser_schulung_kasse', '', '2026-01-01T00:00:00')");
            d.con.commit();
            d.einstellung_setzen(s("user_agent"), s("Mozilla/5.0 (Test) Kennung/1"));
            d.schliessen();
        }
        Hauptfenster fenster(true);
        const auto& zuordnung = browser::ordnerzuordnung();
        QCOMPARE(zuordnung.at(s("Standard")), s("browser"));
        QCOMPARE(zuordnung.at(s("Schulung – Kasse")), s("browser_schulung_kasse"));
        QVERIFY(zuordnung.at(s("Zentrale")).startsWith(u"browser_"));
        // Two created profiles, the training profile and "Standard", which is in the map although
        // this test never adds it.
        QCOMPARE(zuordnung.size(), size_t(4));
        // Training profiles are not warmed up; the standard profile comes first.
        const QStringList gewaermt = browser::profilnamen();
        // value(0) gives an empty string for an empty list, so a missing list shows up as a failed
        // comparison and not as an abort.
        QCOMPARE(gewaermt.value(0), s("Standard"));
        QVERIFY(gewaermt.contains(s("Außendienst")));
        QVERIFY(gewaermt.contains(s("Zentrale")));
        QVERIFY(!gewaermt.contains(s("Schulung – Kasse")));
        QCOMPARE(browser::user_agent(), s("Mozilla/5.0 (Test) Kennung/1"));
    }

    void leere_kennung_bleibt_leer() {
        testbib::Datenordner ordner;
        // The identification belongs to the process. The old value proves that a window without a
        // stored one clears it and does not leave what an earlier window had set.
        browser::user_agent_setzen(s("alt"));
        Hauptfenster fenster(true);
        QCOMPARE(browser::user_agent(), QString());
    }

    // Follows dictionary entries from the database into the matcher's two active tables, which the
    // window fills while it is built.
    void woerterbuch_aus_der_datenbank() {
        testbib::Datenordner ordner;
        {
            db::Datenbank d;
            // Without a third argument the entry becomes an abbreviation; "synonym" puts it into
            // the other table. Deleting "tk" without a kind removes the abbreviation alone, and
            // the synonym of the same short form stays.
            QVERIFY(d.abkuerzung_setzen(s("qqk"), s("quarkkeulchen")).first);
            QVERIFY(d.abkuerzung_setzen(s("qqs"), s("quarkspeise"), s("synonym")).first);
            d.abkuerzung_loeschen(s("tk"));
            d.schliessen();
        }
        Hauptfenster fenster(true);
        const matcher::Tabelle abk = matcher::aktive_abkuerzungen();
        const matcher::Tabelle syn = matcher::aktive_synonyme();
        // Looks for the exact pair, so a short form that leads to another long form does not count
        // as found.
        const auto hat = [](const matcher::Tabelle& tab, const char* kurz, const char* lang) {
            return std::find(tab.begin(), tab.end(), std::pair{s(kurz), s(lang)}) != tab.end();
        };
        QVERIFY(hat(abk, "qqk", "quarkkeulchen"));
        QVERIFY(!hat(abk, "qqs", "quarkspeise"));
        QVERIFY(hat(syn, "qqs", "quarkspeise"));
        QVERIFY(hat(syn, "tk", "tiefgekühlt"));
        QVERIFY(std::none_of(abk.begin(), abk.end(), [](const auto& p) { return p.first == u"tk"; }));
        QCOMPARE(abk, fenster.db->woerterbuch(s("abkuerzung")));
        // Restores the built-in tables for the tests that follow.
        matcher::woerterbuch_setzen(matcher::ABKUERZUNGEN(), matcher::SYNONYME());
    }

    // std::nullopt leaves a table as it is, while an empty table replaces it with nothing. After
    // the first call the abbreviations hold one pair and the synonyms are untouched; the second
    // keeps that one pair and empties the synonyms. The test counts on built-in synonyms at its
    // start, which the test before it restores.
    void woerterbuch_setzen_laesst_fehlende_tabelle() {
        matcher::woerterbuch_setzen(matcher::Tabelle{{s("a"), s("b")}}, std::nullopt);
        QCOMPARE(matcher::aktive_abkuerzungen(), (matcher::Tabelle{{s("a"), s("b")}}));
        QCOMPARE(matcher::aktive_synonyme(), matcher::SYNONYME());
        matcher::woerterbuch_setzen(std::nullopt, matcher::Tabelle{});
        QCOMPARE(matcher::aktive_abkuerzungen().size(), size_t(1));
        QVERIFY(matcher::aktive_synonyme().empty());
        matcher::woerterbuch_setzen(matcher::ABKUERZUNGEN(), matcher::SYNONYME());
    }

    // An empty folder is not the default one: the record stays without a folder, which
    // the profile lookup then refuses.
    void ordnerzuordnung_ohne_ordner() {
        browser::ordnerzuordnung_setzen({{s("A"), s("")}, {s("B"), s("browser_b")}});
        // "Standard" with the folder "browser" is added by the setter itself, since the map passed
        // in has just A and B.
        QCOMPARE(browser::ordnerzuordnung(),
                 (std::map<QString, QString>{{s("A"), s("")}, {s("B"), s("browser_b")}, {s("Standard"), s("browser")}}));
        browser::ordnerzuordnung_setzen({});
        // Even an empty map leaves that one entry, so this call also serves as the way back to the
        // initial state.
        QCOMPARE(browser::ordnerzuordnung().size(), size_t(1));
    }

    // ---- closing messages

    void wiederherstellung_data() {
        QTest::addColumn<int>("preise");
        QTest::addColumn<int>("feldwerte");
        QTest::addColumn<QString>("werte");  // empty: no message
        // Two zero counts mean there is nothing to report, which the function tells by an empty
        // optional and not by an empty text.
        QTest::newRow("nichts") << 0 << 0 << "";
        QTest::newRow("nur-preise") << 3 << 0 << "3 letzte Preise";
        // Singular and plural are chosen for each count separately: 1 gives "letzter Preis", 3
        // gives "letzte Preise". A part whose count is 0 is left out together with its comma, as
        // the two rows with one kind alone show.
        QTest::newRow("je einer") << 1 << 1 << "1 letzter Preis, 1 weiterer Feldwert";
        QTest::newRow("beides") << 3 << 5 << "3 letzte Preise, 5 weitere Feldwerte";
        QTest::newRow("nur-feldwerte") << 0 << 5 << "5 weitere Feldwerte";
        // Counts are grouped the German way, so 12000 reads "12.000", while the second part keeps
        // its own singular.
        QTest::newRow("gross") << 12000 << 1 << "12.000 letzte Preise, 1 weiterer Feldwert";
    }
    void wiederherstellung() {
        QFETCH(int, preise);
        QFETCH(int, feldwerte);
        QFETCH(QString, werte);
        const auto text = mainwindow::_wiederherstellungsmeldung(preise, feldwerte);
        // The empty column stands for the missing message, so the text must not be dereferenced on
        // this path.
        if (werte.isEmpty()) {
            QVERIFY(!text);
            return;
        }
        QVERIFY(text);
        QCOMPARE(*text, werte + s(" aus dem Preisverlauf wiederhergestellt; fehlgeschlagene Abrufe bleiben gekennzeichnet."));
    }

    // The article has no price of its own, but its history holds a successful one of 2.5. The
    // window's start brings it back, and the count of 1 must reach the status line.
    void wiederhergestellte_preise_in_der_statuszeile() {
        testbib::Datenordner ordner;
        {
            db::Datenbank d;
            d.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('A-1', 'https://shop.test/a')");
            // Has to be read before the next insert, because the history row also gets an id on
            // this connection.
            const qint64 id = d.con.letzte_id();
            d.con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, waehrung, rohtext, status) "
                             u"VALUES (?, '2026-01-01T10:00:00', 2.5, 'EUR', '2,50 €', 'ok')",
                             {id});
            d.con.commit();
            d.schliessen();
        }
        Hauptfenster fenster(true);
        auto* meldung = teil<QLabel>(fenster, "meldung");
        QVERIFY(meldung);
        QCOMPARE(meldung->text(),
                 s("1 letzter Preis aus dem Preisverlauf wiederhergestellt; fehlgeschlagene Abrufe bleiben gekennzeichnet."));
        // Plain text keeps characters that look like markup from being interpreted, which matters
        // for messages that carry paths or names.
        QCOMPARE(meldung->textFormat(), Qt::PlainText);
    }

    // An import that a crash cut off amid its parts: the start, which opens the store briefly to
    // read the language before the main window opens it, takes the parts back, and the window
    // says so once; the next start says nothing.
    void unterbrochener_import_in_der_statuszeile() {
        testbib::Datenordner ordner;
        // Called for its effect: it fetches a note about rolled-back parts that may still wait in
        // this process, so that the message checked below stems from this test.
        db::Datenbank::zurueckgenommene_importteile_abholen();
        qint64 vorher = 0;
        {
            db::Datenbank d;
            // Start and window read the language from the store, and the expected line is German.
            d.einstellung_setzen(s("sprache"), s("de"));
            vorher = d.anzahl_artikel();
            // Two parts of three articles each, so six rows are on disk when the import breaks
            // off. Taking back just the last part would leave three and miss the count stored in
            // vorher.
            for (int teil = 0; teil < 2; ++teil) {
                // The recording starts before the unit of work and the inserts, so that it sees
                // every change it must be able to undo.
                db::Aufzeichnung aufzeichnung(d.con);
                db::Arbeitseinheit einheit(d.con);
                for (int i = 0; i < 3; ++i)
                    d.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES (?, ?)",
                                     {QStringLiteral("IMP-%1-%2").arg(teil).arg(i), QStringLiteral("https://shop.test/%1/%2").arg(teil).arg(i)});
                // The undo data is noted inside the same unit as the rows. Both are committed
                // together, so no part can be in the store without the means to take it back.
                db::teil_vormerken(d.con, aufzeichnung.ruecknahme());
                einheit.abschliessen();
            }
            // The store is closed with both parts still noted and no end of the import recorded.
            // That is how the next start finds an import cut off.
            d.schliessen();
        }
        start::sprache_festlegen();
        {
            // The inner block ends this window before the second start opens the store again.
            Hauptfenster fenster(true);
            auto* meldung = teil<QLabel>(fenster, "meldung");
            QVERIFY(meldung);
            QCOMPARE(meldung->text(),
                     s("Ein beim letzten Beenden unterbrochener Import wurde zurückgenommen; die Artikel sind wie vor dem Import."));
            QCOMPARE(fenster.db->anzahl_artikel(), vorher);
        }
        // The second start finds no noted parts any more, and the note was already fetched by the
        // first window, so the line must not mention an import again.
        start::sprache_festlegen();
        Hauptfenster wieder(true);
        auto* meldung = teil<QLabel>(wieder, "meldung");
        QVERIFY(meldung);
        QVERIFY(!meldung->text().contains(u"Import"));
    }

    void ohne_wiederherstellung_bleibt_die_meldung() {
        testbib::Datenordner ordner;
        // The take-over note belongs to the process and is handed out once. This makes sure no
        // earlier test left one, which would change the status line checked below.
        QVERIFY(!uebergabe::letzte_uebernahme_holen());
        Hauptfenster fenster(false);
        auto* meldung = teil<QLabel>(fenster, "meldung");
        QVERIFY(meldung);
        QVERIFY(!meldung->text().contains(u"wiederhergestellt"));
        QVERIFY(!meldung->text().contains(u"Übergabe"));
    }

    // Both messages are due here, the restored price as well as the take-over. The line has room
    // for one, and the take-over wins.
    void uebergabe_ersetzt_die_wiederherstellung() {
        testbib::Datenordner ordner;
        {
            db::Datenbank d;
            d.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('A-1', 'https://shop.test/a')");
            d.con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, waehrung, rohtext, status) "
                             u"VALUES (?, '2026-01-01T10:00:00', 2.5, 'EUR', '2,50 €', 'ok')",
                             {d.con.letzte_id()});
            d.con.commit();
            d.schliessen();
        }
        // Braces in the path stay as they are: the path is not a template.
        const QString pfad = s("/daten/{zahl}/Sicherung {pfad} 50%");
        // Noted before the window is built, because the constructor fetches it.
        uebergabe::uebernahme_merken({pfad, {s("browser_a")}});
        {
            Hauptfenster fenster(true);
            QCOMPARE(teil<QLabel>(fenster, "meldung")->text(),
                     s("Übergabe-Paket eingespielt. Ihr vorheriger Stand liegt als Sicherheitskopie unter: ") + pfad);
        }
        // Taken once: the next window knows nothing of it.
        QVERIFY(!uebergabe::letzte_uebernahme_holen());
    }

    void uebergabe_ohne_sicherung() {
        testbib::Datenordner ordner;
        // An empty record is still a take-over: the message appears, and its text simply ends
        // after the colon and space because there is no path.
        uebergabe::uebernahme_merken({});
        Hauptfenster fenster(false);
        QCOMPARE(teil<QLabel>(fenster, "meldung")->text(), s("Übergabe-Paket eingespielt. Ihr vorheriger Stand liegt als Sicherheitskopie unter: "));
    }

    // Rows the take-over left out for want of their source are counted in the start's line,
    // before the path.
    void uebergabe_mit_ausgelassenen_zeilen() {
        testbib::Datenordner ordner;
        uebergabe::Uebernahme satz;
        satz.sicherung = s("/daten/{n}");
        // Shown as "1.234" with German grouping. The path contains "{n}" on purpose: putting the
        // count into the sentence must not touch braces that belong to the path.
        satz.ausgelassen = 1234;
        uebergabe::uebernahme_merken(satz);
        Hauptfenster fenster(false);
        QCOMPARE(teil<QLabel>(fenster, "meldung")->text(),
                 s("Übergabe-Paket eingespielt. 1.234 Zeilen ohne zugehörige Quelle wurden nicht übernommen. Ihr "
                   "vorheriger Stand liegt als Sicherheitskopie unter: /daten/{n}"));
    }

    // A take-over that failed at start is reported in a box (standard error in a quiet run),
    // with its cause and, when the previous data did not all come back, where they lie.
    void uebergabe_misslungen_data() {
        QTest::addColumn<bool>("still");
        QTest::addColumn<bool>("wiederhergestellt");
        QTest::newRow("zurückgeholt") << false << true;
        QTest::newRow("nicht zurückgeholt") << false << false;
        QTest::newRow("still") << true << false;
    }
    // One record with a failure goes through three cases: the old data came back, it did not, and
    // a quiet run in which no box may appear.
    void uebergabe_misslungen() {
        QFETCH(bool, still);
        QFETCH(bool, wiederhergestellt);
        testbib::Datenordner ordner;
        // Has to be in place before the window, because the box is already asked for during
        // construction.
        testbib::Antworten antworten;
        const QString pfad = s("/daten/sicherungen/vor-uebernahme-{x}");
        uebergabe::Uebernahme satz;
        satz.sicherung = pfad;
        satz.fehler = s("„browser“ aus dem Übergabe-Paket ließ sich nicht in den Datenordner verschieben.");
        satz.wiederhergestellt = wiederhergestellt;
        uebergabe::uebernahme_merken(satz);

        Hauptfenster fenster(still);
        QCOMPARE(teil<QLabel>(fenster, "meldung")->text(), s("Das Übergabe-Paket konnte nicht eingespielt werden."));
        // The window has taken the note, so a failure is not reported a second time by the next
        // one.
        QVERIFY(!uebergabe::letzte_uebernahme_holen());
        // Without anyone at the screen a box would hold up the run, so nothing is asked. The
        // status line has been set in this case too.
        if (still) {
            QCOMPARE(antworten.gefragt().size(), 0);
            return;
        }
        QCOMPARE(antworten.gefragt().size(), 1);
        const auto& box = antworten.gefragt().front();
        QCOMPARE(box.meldungsart, rueckfrage::Art::kritisch);
        QCOMPARE(box.titel, s("Übergabe-Paket nicht eingespielt"));
        QCOMPARE(box.informativ, s("Ursache: ") + satz.fehler);
        QVERIFY(box.text.startsWith(s("Das Übergabe-Paket konnte beim Start nicht eingespielt werden")));
        // The two texts exclude each other: the path to the copy is named when the old data did
        // not all come back, and otherwise the text says that it is still in use unchanged.
        QCOMPARE(box.text.contains(pfad), !wiederhergestellt);
        QCOMPARE(box.text.contains(s("unverändert in Gebrauch")), wiederhergestellt);
    }

    // ---- wiring

    // The article, query, retailer and help buttons open their menus under the button.
    void knopf_zeigt_menue_data() {
        QTest::addColumn<QString>("knopf");
        QTest::addColumn<QString>("erster");
        QTest::newRow("artikel") << s("btn_artikel") << s("Artikel anlegen …");
        QTest::newRow("abfrage") << s("btn_abfrage") << s("Alle Preise aktualisieren");
        QTest::newRow("shops") << s("btn_shops") << s("Händler öffnen und anmelden …");
        QTest::newRow("hilfe") << s("btn_hilfe") << s("Benutzerhandbuch …");
    }
    void knopf_zeigt_menue() {
        QFETCH(QString, knopf);
        QFETCH(QString, erster);
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        Hauptfenster fenster(false);
        QPushButton* k = ::knopf(fenster, knopf);
        QVERIFY(k);
        // click() does nothing on a disabled button, and the fresh store has no articles that
        // might have enabled it.
        k->setEnabled(true);
        k->click();
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt().front().art, s("menue"));
        // The recorded text joins the menu entries with "|". The separator added to the expected
        // entry makes the whole first entry match and not merely its beginning.
        QVERIFY2(antworten.gefragt().front().text.startsWith(erster + u'|'), qPrintable(antworten.gefragt().front().text));
        QVERIFY(antworten.nicht_gebaut().isEmpty());
    }

    // The import button opens the import menu; its package entry asks for the file.
    void import_knopf_zeigt_menue() {
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        Hauptfenster fenster(false);
        QPushButton* k = ::knopf(fenster, s("btn_import"));
        QVERIFY(k);
        k->setEnabled(true);
        // The choice is laid ready before the click, because the menu is shown and answered within
        // it.
        antworten.menue(s("Artikelpaket einlesen (.kvpaket) …"));
        k->click();
        QVERIFY(antworten.nicht_gebaut().isEmpty());
        const auto& gefragt = antworten.gefragt();
        QCOMPARE(gefragt.size(), 2);
        QCOMPARE(gefragt[0].art, s("menue"));
        QVERIFY2(gefragt[0].text.startsWith(s("Artikelliste aus Excel oder CSV …|Artikelpaket einlesen (.kvpaket) …")),
                 qPrintable(gefragt[0].text));
        QCOMPARE(gefragt[1].art, s("datei_oeffnen"));
        QCOMPARE(gefragt[1].titel, s("Artikelpaket auswählen"));
    }
    // The notices button runs a manual check: disabled while it runs, then the list.
    void mitteilungen_knopf_ruft_ab() {
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        // The loader is replaced before the window exists by one that delivers an empty list, so
        // the check needs no server and its result is known.
        auftraege::auftragsdienste().mitteilungen_laden = [] { return basis::Json::array(); };
        Hauptfenster fenster(false);
        QPushButton* k = ::knopf(fenster, s("btn_mitteilungen"));
        QVERIFY(k);
        k->click();
        // The click returns while the check is still running. The disabled button keeps a second
        // check from starting beside it.
        QVERIFY(!k->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(k->isEnabled(), 10000);
        // Put back after the button is enabled again, when the run has finished with the replaced
        // loader. The services are shared by the process, so later tests get the usual ones.
        auftraege::auftragsdienste() = auftraege::standard_auftragsdienste();
        QVERIFY(antworten.nicht_gebaut().isEmpty());
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt().at(0).text, s("Derzeit gibt es keine aktiven Mitteilungen."));
    }
    // The export button and Ctrl+E open the export menu, Ctrl+E on the page with the button.
    void export_erreicht_menue() {
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        Hauptfenster fenster(false);
        QPushButton* k = ::knopf(fenster, s("btn_export"));
        QVERIFY(k);
        k->setEnabled(true);
        k->click();
        // Leaves the page with the button, so the shortcut has to find its way back. The setting
        // "reiter" below reads "import", which shows that it changed the page before opening the
        // menu.
        fenster.reiter_waehlen(s("artikel"));
        QShortcut* kurz = kuerzel(fenster, "Ctrl+E");
        QVERIFY(kurz);
        emit kurz->activated();
        QCOMPARE(antworten.gefragt().size(), 2);
        for (const auto& frage : antworten.gefragt()) {
            QCOMPARE(frage.art, s("menue"));
            QVERIFY(frage.text.startsWith(s("Liste wie angezeigt – Excel (.xlsx)|")));
        }
        QCOMPARE(fenster.db->einstellung(s("reiter")), s("import"));
        QVERIFY(antworten.nicht_gebaut().isEmpty());
    }
    // The competitor search is built: with nothing marked it asks for a marked article.
    void suchen_erreicht_befehl() {
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        Hauptfenster fenster(false);
        QPushButton* k = ::knopf(fenster, s("btn_suchen"));
        QVERIFY(k);
        // Enabled by hand so that the click reaches the command, which itself must cope with an
        // empty selection.
        k->setEnabled(true);
        k->click();
        QVERIFY(antworten.nicht_gebaut().isEmpty());
        auto* meldung = teil<QLabel>(fenster, "meldung");
        QVERIFY(meldung);
        QCOMPARE(meldung->text(), s("Bitte einen Artikel markieren, der beim Wettbewerber gesucht werden soll."));
    }
    // The template manager is built: its button runs it, with no retailer chosen beforehand.
    void vorlagen_erreicht_verwaltung() {
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        QStringList aufrufe;
        shopbefehle::vorlagen_fabrik_setzen([&aufrufe](QWidget*, db::Datenbank&, const QString& domain) {
            aufrufe << s("vorlagen:") + domain;
            return shopbefehle::Vorlagenergebnis{};
        });
        {
            Hauptfenster fenster(false);
            QPushButton* k = ::knopf(fenster, s("btn_vorlagen"));
            QVERIFY(k);
            k->setEnabled(true);
            k->click();
        }
        // The factory holds a reference to the local list aufrufe, so it must be taken out before
        // this test returns.
        shopbefehle::vorlagen_fabrik_setzen({});
        QVERIFY(antworten.nicht_gebaut().isEmpty());
        QCOMPARE(aufrufe, QStringList{s("vorlagen:")});
    }
    // The header button opens the settings dialog on the main window, on its first tab.
    void einstellungen_knopf() {
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        Hauptfenster fenster(false);
        int reiter = -1;
        QWidget* eltern = nullptr;
        // The click blocks while the modal dialog is open. The timer is therefore set beforehand
        // and fires inside the dialog's own event loop, reads what is needed and closes it, so
        // that the click returns.
        QTimer::singleShot(0, &fenster, [&] {
            auto* d = qobject_cast<einstellungen::EinstellungenDialog*>(QApplication::activeModalWidget());
            // If some other window or none is modal, the start values -1 and null stay and the
            // comparisons below fail.
            if (!d) return;
            reiter = d->reiter->currentIndex();
            eltern = d->parentWidget();
            d->reject();
        });
        teil<QPushButton>(fenster, "btn_einstellungen")->click();
        QCOMPARE(reiter, 0);
        QCOMPARE(eltern, &fenster);
        QVERIFY(antworten.nicht_gebaut().isEmpty());
    }

    void preisabfrage_knopf() {
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        Hauptfenster fenster(false);
        auto* btn_alle = teil<QPushButton>(fenster, "btn_alle");
        auto* btn_auswahl = teil<QPushButton>(fenster, "btn_auswahl");
        auto* btn_stopp = teil<QPushButton>(fenster, "btn_stopp");
        auto* meldung = teil<QLabel>(fenster, "meldung");
        // With this policy Qt turns a right click into the signal that is emitted directly below.
        QCOMPARE(btn_alle->contextMenuPolicy(), Qt::CustomContextMenu);
        QCOMPARE(btn_alle->toolTip(),
                 s("Öffnet die Auswahl: alle oder markierte Artikel zuverlässig und vollständig aktualisieren."));
        QCOMPARE(btn_auswahl->toolTip(),
                 s("Aktualisiert die ausgewählten Artikel vollständig – einschließlich Preisen, Staffelpreisen, "
                   "Zusatzfeldern und fehlender Produktbilder."));
        // Both the click and the right click open the price-run menu.
        emit btn_alle->customContextMenuRequested(QPoint(4, 5));
        btn_alle->setEnabled(true);
        btn_alle->click();
        QCOMPARE(antworten.gefragt().size(), 2);
        for (const auto& frage : antworten.gefragt()) {
            QCOMPARE(frage.art, s("menue"));
            QCOMPARE(frage.text, s("Alle vollständig aktualisieren|Auswahl vollständig aktualisieren (0)|"
                                   "Letzten Abruf verwerfen …"));
        }
        // Discarding the last run is offered only while a reset point exists; it asks first.
        antworten.menue(s("Letzten Abruf verwerfen …"));
        // No reset point exists yet, so there is one more menu but no question: the count goes
        // from 2 to 3.
        btn_alle->click();
        QCOMPARE(antworten.gefragt().size(), 3);
        // Creates a reset point for a run over no articles, which is enough for the entry to be
        // offered. The next click adds the menu and the question, 3 + 2 = 5.
        fenster.schritte->abruf_vormerken(fenster.schritte->merken(s("Abfrage von 0 Artikeln"), QList<qint64>{}), 0);
        antworten.menue(s("Letzten Abruf verwerfen …"));
        btn_alle->click();
        QCOMPARE(antworten.gefragt().size(), 5);
        QCOMPARE(antworten.gefragt().last().titel, s("Letzten Abruf verwerfen"));
        // No answer was prepared for the question, and the reset point is still there afterwards:
        // nothing is discarded without consent.
        QVERIFY(fenster.schritte->abruf_info());
        QVERIFY(antworten.nicht_gebaut().isEmpty());

        // Without sources a start says so and no run ends that never started.
        QSignalSpy fertig(&fenster, &Hauptfenster::lauf_beendet);
        // Cleared first, so that the text checked below can only come from this click.
        meldung->clear();
        btn_auswahl->setEnabled(true);
        btn_auswahl->click();
        QCOMPARE(fertig.count(), 0);
        QCOMPARE(meldung->text(), s("Keine Artikel zum Abfragen – bitte erst auswählen."));
        // Cancelling without a run changes nothing.
        meldung->clear();
        // Normally there is nothing to cancel here; the button is enabled by hand to reach the
        // handler without a run.
        btn_stopp->setEnabled(true);
        btn_stopp->click();
        QCOMPARE(meldung->text(), QString());
        QCOMPARE(fertig.count(), 0);
    }

    void tabelle_und_fixieransicht() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* tabelle = teil<tabellen::ZoomTabelle>(fenster, "tabelle");
        auto* meldung = teil<QLabel>(fenster, "meldung");
        QVERIFY(tabelle);
        QVERIFY(tabelle->fixieransicht);
        // The frozen view has a header of its own. Both headers must be wired, or a click on the
        // fixed columns would do nothing.
        QHeaderView* koepfe[] = {tabelle->horizontalHeader(), tabelle->fixieransicht->horizontalHeader()};
        for (QHeaderView* kopf : koepfe) {
            meldung->clear();
            // Sections count from 0, so 3 is the fourth column, "Bereich".
            emit kopf->sectionClicked(3);
            QCOMPARE(meldung->text(), QStringLiteral("Spalte „Bereich“ markiert – mit Strg+C kopieren."));
        }
        QAbstractItemView* ansichten[] = {tabelle, tabelle->fixieransicht};
        for (QAbstractItemView* ansicht : ansichten) {
            // The signal carries an invalid index on purpose: the command goes by the marked rows
            // and must not rely on the index.
            meldung->clear();
            emit ansicht->doubleClicked(QModelIndex());
            // Nothing marked: the edit command says what it needs.
            QCOMPARE(meldung->text(), QStringLiteral("Bitte genau einen Artikel auswählen."));
        }
    }

    void tasten() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* listenzoom = teil<QSlider>(fenster, "listenzoom");
        QShortcut* handbuch = kuerzel(fenster, "F1");
        QVERIFY(handbuch);
        QCOMPARE(handbuch->parent(), &fenster);
        QCOMPARE(handbuch->context(), Qt::WindowShortcut);
        {
            testbib::Antworten antworten;
            emit handbuch->activated();
            QVERIFY(antworten.nicht_gebaut().isEmpty());
            auto* fenster_handbuch = fenster.findChild<hilfe::HandbuchFenster*>();
            QVERIFY(fenster_handbuch && fenster_handbuch->isVisible());
            // Closed at once, so that the manual does not stay open beside the checks that follow.
            fenster_handbuch->close();
        }

        QShortcut* zoom = kuerzel(fenster, "Ctrl+0");
        QVERIFY(zoom);
        // The shortcut belongs to the table, but its context is the whole window, so it also works
        // while the keyboard is in another field.
        QCOMPARE(zoom->parent(), teil<tabellen::ZoomTabelle>(fenster, "tabelle"));
        QCOMPARE(zoom->context(), Qt::WindowShortcut);
        listenzoom->setValue(130);
        emit zoom->activated();
        QCOMPARE(listenzoom->value(), 100);
    }

    void zoomregler() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* listenzoom = teil<QSlider>(fenster, "listenzoom");
        QPushButton* minus = zoomknopf(fenster, s("−"));
        QPushButton* plus = zoomknopf(fenster, s("+"));
        QVERIFY(minus && plus);
        QCOMPARE(listenzoom->value(), 100);
        // One click moves the slider by 10: from 100 down to 90, then twice up to 110.
        minus->click();
        QCOMPARE(listenzoom->value(), 90);
        plus->click();
        plus->click();
        QCOMPARE(listenzoom->value(), 110);
        // The wheel's wish moves the slider.
        emit teil<tabellen::ZoomTabelle>(fenster, "tabelle")->zoomGeaendert(150);
        QCOMPARE(listenzoom->value(), 150);
        // From 150 the first click reaches 160, and the other two change nothing, because 160 is
        // the upper end of the slider.
        for (int i = 0; i < 3; ++i) plus->click();
        QCOMPARE(listenzoom->value(), 160);
    }

    void themenknopf_und_schalter() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* schalter_thema = teil<theme::Themenschalter>(fenster, "schalter_thema");
        // A fresh store has no theme set, and the window then starts in the light one.
        QVERIFY(!fenster.dunkel());
        teil<QPushButton>(fenster, "btn_thema")->click();
        QVERIFY(fenster.dunkel());
        QCOMPARE(fenster.db->einstellung(s("thema")), s("dunkel"));

        // The switch follows the theme; toggling it to the current state changes nothing.
        schalter_thema->blockSignals(true);
        // Puts the switch out of step with the dark theme without telling the window. The signal
        // emitted next asks for dark while it is dark already, so a handler that merely flipped
        // the theme would be caught here.
        schalter_thema->setChecked(false);
        schalter_thema->blockSignals(false);
        emit schalter_thema->toggled(true);
        QVERIFY(fenster.dunkel());
        // Moves the switch back to dark with its signal, again without effect; only the following
        // step to false changes the theme and stores "hell".
        schalter_thema->setChecked(true);
        schalter_thema->setChecked(false);
        QVERIFY(!fenster.dunkel());
        QCOMPARE(fenster.db->einstellung(s("thema")), s("hell"));
    }
};

// Supplies main() with an application object and runs the slots in the order of their declaration.
// The moc file included after it is needed because a class with Q_OBJECT is defined in a source
// file.
QTEST_MAIN(TestFensterAufbau)
#include "test_fenster_aufbau.moc"
