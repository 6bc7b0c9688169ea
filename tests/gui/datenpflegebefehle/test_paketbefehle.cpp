// The article package commands: which rows a package gets (marked, all, the safety copy
// always all), the proposed file and its failures, and reading a package in as one undo step
// that a cancelled import dialog leaves out of the history.
#include "datenpflegebefehle/datenpflegebefehle.h"

#include "basis/uhr.h"
#include "db/datenbank.h"
#include "paket/bauen.h"
#include "paket/exportdialog.h"
#include "paket/importdialog.h"
#include "paket/paket.h"
#include "rueckgaengig/schrittverlauf.h"
#include "sprache/sprache.h"
#include "bib/antworten.h"
#include "bib/beim_dialog.h"
#include "bib/datenordner.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using datenpflegebefehle::Datenpflegebefehle;
using db::Datenbank;

namespace {

// UTF-8 decoding matters because expected texts such as "auswählen" hold non-ASCII letters.
QString s(const char* text) { return QString::fromUtf8(text); }

// Falls back to -1 when the query yields no integer. No count can be -1, so a failed query can't
// pass a comparison with 0.
qint64 zahl(Datenbank& d, const char* sql) { return db::als_ganz(d.con.wert(QString::fromUtf8(sql))).value_or(-1); }

qint64 quelle(Datenbank& d, const QString& nummer) {
    d.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES (?, ?)", {nummer, s("https://shop.test/") + nummer});
    const qint64 id = d.con.letzte_id();
    d.con.commit();
    return id;
}

using testbib::BeimDialog;

// Counts entries by reading the written file back through paket_lesen. Each source is one entry,
// so an article with two sources counts as 2 here while the dialog says 1.
qsizetype artikel_im_paket(const QString& pfad) { return paket::paket_lesen(pfad).at("artikel").size(); }

}  // namespace

// Drives Datenpflegebefehle through its real dialogs against a fresh fixture per test. File
// questions and message boxes go to antworten, the package dialogs are answered by a BeimDialog
// set up beforehand, and the callbacks wired in bauen() write into the lists below, which the
// tests then compare.
class TestPaketbefehle : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Stands at 3 March 2025, 9:30, which makes the date in the proposed file name predictable.
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<Datenbank> db;
    std::unique_ptr<testbib::Antworten> antworten;
    std::unique_ptr<QWidget> fenster;
    // The commands hold a raw pointer to this object, so it has to outlive befehle.
    std::unique_ptr<rueckgaengig::Schrittverlauf> schritte;
    std::unique_ptr<Datenpflegebefehle> befehle;
    QStringList meldungen;
    // Names of the refresh callbacks in the order they were called, so a test can check the
    // sequence as well as the calls.
    QStringList gerufen;
    QList<qint64> markiert;
    // Read through a callback at the moment the command asks, so a test can flip it while an
    // import is under way.
    bool lauf = false;
    QList<qint64> ids;

    // Needs db, fenster and schritte to exist already, as their addresses are taken here. The
    // lambdas capture this and not values, so changes a test makes to markiert or lauf afterwards
    // still reach the command.
    void bauen() {
        Datenpflegebefehle::Anbindung a;
        a.fenster = fenster.get();
        a.melden = [this](const QString& text) { meldungen << text; };
        a.schritte = schritte.get();
        a.lauf_aktiv = [this] { return lauf; };
        a.markierte_ids = [this] { return markiert; };
        a.filterlisten_fuellen = [this] { gerufen << s("filterlisten_fuellen"); };
        a.tabelle_laden = [this] { gerufen << s("tabelle_laden"); };
        a.schritt_merken = [this](const QString& beschreibung) {
            return schritte->merken(beschreibung, std::nullopt, true, true);
        };
        a.schritt_abschliessen = [this](const rueckgaengig::Eintrag& e) { schritte->abschliessen(e); };
        // Takes the entries equal to e off the stack wherever they lie and keeps the rest in
        // order. If none is equal, the stack stays as it was.
        a.schritt_verwerfen = [this](const rueckgaengig::Eintrag& e) {
            auto& stapel = schritte->stapel;
            stapel.erase(std::remove(stapel.begin(), stapel.end(), e), stapel.end());
        };
        befehle = std::make_unique<Datenpflegebefehle>(*db, std::move(a));
    }

    // A package of two sources written from another database.
    QString fremdes_paket() {
        const QString pfad = ordner->datei(s("kollege.kvpaket"));
        // A separate database file keeps K-1 and K-2 out of the database under test. It is closed
        // when the function returns; only the package file is left for the import.
        Datenbank andere(ordner->datei(s("kollege.db")));
        quelle(andere, s("K-1"));
        quelle(andere, s("K-2"));
        paket::paket_schreiben(pfad, paket::paket_bauen(andere, andere.alle_artikel(), s("Kollege")));
        return pfad;
    }

private slots:
    void init() {
        // Qt Test runs init before every test function and every data row. The objects are built
        // in order of dependence: the history needs the database, and the commands need both plus
        // the window.
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2025, 3, 3), QTime(9, 30)));
        db = std::make_unique<Datenbank>();
        antworten = std::make_unique<testbib::Antworten>();
        fenster = std::make_unique<QWidget>();
        schritte = std::make_unique<rueckgaengig::Schrittverlauf>(*db);
        // One test object serves all tests, so plain members keep their contents from the previous
        // run unless they are reset here.
        meldungen.clear();
        gerufen.clear();
        markiert.clear();
        lauf = false;
        // A braced list is evaluated from left to right, so ids[0] is A-1, ids[1] is A-2 and
        // ids[2] is A-3. The data rows below rely on that.
        ids = {quelle(*db, s("A-1")), quelle(*db, s("A-2")), quelle(*db, s("A-3"))};
        bauen();
    }
    void cleanup() {
        // Reverse order of init: the commands go first, since they point to the history and the
        // window, and the history goes before the database it was built on.
        befehle.reset();
        schritte.reset();
        fenster.reset();
        antworten.reset();
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    // Which rows go into the file, and the count the dialog and the status line give.
    void zeilenwahl_data() {
        QTest::addColumn<bool>("sicherung");
        QTest::addColumn<QList<int>>("markiert");  // indexes into ids; -1: an id that is gone
        QTest::addColumn<int>("erwartet");
        QTest::addColumn<QString>("name");
        // Indexes 2 and 0 mark A-3 and A-1, so two of the three sources are written.
        QTest::newRow("zwei markiert") << false << QList<int>{2, 0} << 2 << s("kelvaro_artikel_2025-03-03.kvpaket");
        // Index 1 is A-2 and -1 becomes id 999, which has no row. The missing one is dropped from
        // file and count, leaving 1.
        QTest::newRow("markiert, einer fehlt") << false << QList<int>{1, -1} << 1 << s("kelvaro_artikel_2025-03-03.kvpaket");
        // An empty selection means all rows, hence 3.
        QTest::newRow("nichts markiert") << false << QList<int>{} << 3 << s("kelvaro_artikel_2025-03-03.kvpaket");
        // One row is marked, yet the safety copy holds all 3. It also proposes a different file
        // name.
        QTest::newRow("Sicherung trotz Markierung") << true << QList<int>{0} << 3 << s("kelvaro_sicherung_2025-03-03.kvpaket");
        QTest::newRow("Sicherung ohne Markierung") << true << QList<int>{} << 3 << s("kelvaro_sicherung_2025-03-03.kvpaket");
    }
    void zeilenwahl() {
        QFETCH(bool, sicherung);
        QFETCH(QList<int>, markiert);
        QFETCH(int, erwartet);
        QFETCH(QString, name);
        // The local markiert from QFETCH hides the member of the same name, so this-> is needed to
        // reach the selection the command reads.
        for (int i : markiert) this->markiert << (i < 0 ? 999 : ids[i]);
        const QString ziel = ordner->datei(s("paket.kvpaket"));
        // The answer has to be in place before the command runs, because paket_erzeugen asks for
        // the file before it returns.
        antworten->datei(ziel);
        QString hinweis;
        bool preise_vorgewaehlt = false;
        // Also set up before the call: the export dialog opens and closes inside paket_erzeugen.
        // The values the test needs are copied out here, while the dialog still exists.
        BeimDialog<paket::PaketExportDialog> annehmen([&](paket::PaketExportDialog* d) {
            for (QLabel* l : d->findChildren<QLabel*>())
                if (l->text().contains(s("in eine Datei geschrieben"))) hinweis = l->text();
            preise_vorgewaehlt = d->haken_preise->isChecked();
            d->accept();
        });
        QVERIFY(befehle->paket_erzeugen(sicherung));
        QCOMPARE(annehmen.gesehen, 1);
        // The number and the verb must agree: 1 gives "1 Artikel wird", 3 gives "3 Artikel
        // werden".
        QVERIFY2(hinweis.startsWith(QString::number(erwartet) + (erwartet == 1 ? s(" Artikel wird") : s(" Artikel werden"))),
                 qPrintable(hinweis));
        // The price box starts ticked for the safety copy and unticked for an ordinary package.
        QCOMPARE(preise_vorgewaehlt, sicherung);
        QCOMPARE(artikel_im_paket(ziel), erwartet);
        const auto& frage = antworten->gefragt().last();
        QCOMPARE(frage.titel, s("Datei speichern"));
        // The proposal is the dated name in the home directory; the file itself goes to ziel, the
        // path given as the answer.
        QCOMPARE(frage.text, QDir(QDir::homePath()).filePath(name));
        QCOMPARE(frage.filter, s("Kelvaro-Paket (*.kvpaket)"));
        QCOMPARE(meldungen, QStringList{s("%1 Artikel gespeichert unter %2").arg(erwartet).arg(ziel)});
    }

    // The dialog and the status line count articles: one article with two retailer sources is
    // one article, while the file holds both sources. In English the singular reads as one too.
    void artikel_nicht_quellen_gezaehlt_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("hinweis");
        QTest::addColumn<QString>("meldung");  // %1: the file
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("filter");
        QTest::newRow("de") << s("de") << s("1 Artikel wird in eine Datei geschrieben. Was soll enthalten sein?")
                            << s("1 Artikel gespeichert unter %1") << s("Datei speichern") << s("Kelvaro-Paket (*.kvpaket)");
        QTest::newRow("en") << s("en") << s("1 article will be written to a file. What should it contain?")
                            << s("1 article saved to %1") << s("Save file") << s("Kelvaro package (*.kvpaket)");
    }
    void artikel_nicht_quellen_gezaehlt() {
        QFETCH(QString, sprache);
        QFETCH(QString, hinweis);
        QFETCH(QString, meldung);
        QFETCH(QString, titel);
        QFETCH(QString, filter);
        // 'a-1 ' differs from A-1 in case and by a trailing space but still belongs to the same
        // article. The two marked rows are thus one article with two sources.
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('a-1 ', 'https://zweiter.test/a-1')");
        db->con.commit();
        markiert = {ids[0], db->con.letzte_id()};
        const QString ziel = ordner->datei(s("paket.kvpaket"));
        antworten->datei(ziel);
        QString gezeigt;
        BeimDialog<paket::PaketExportDialog> annehmen([&](paket::PaketExportDialog* d) {
            // Picks the label by its leading count. Had the dialog counted sources, its text would
            // start with 2, gezeigt would stay empty and the comparison below would fail.
            for (QLabel* l : d->findChildren<QLabel*>())
                if (l->text().startsWith(u'1')) gezeigt = l->text();
            d->accept();
        });
        sprache::waehlen(sprache);
        // The result is kept and checked only after the language is back to German. A failing
        // QVERIFY returns from the function at once, which would leave English set for the tests
        // that follow.
        const bool geschrieben = befehle->paket_erzeugen(false);
        sprache::waehlen(s("de"));
        QVERIFY(geschrieben);
        QCOMPARE(gezeigt, hinweis);
        QCOMPARE(artikel_im_paket(ziel), 2);
        QCOMPARE(meldungen, QStringList{meldung.arg(QDir::toNativeSeparators(ziel))});
        QCOMPARE(antworten->gefragt().last().titel, titel);
        QCOMPARE(antworten->gefragt().last().filter, filter);
    }

    void nichts_zu_speichern_data() {
        QTest::addColumn<bool>("leer");
        QTest::addColumn<bool>("sicherung");
        // A selection whose rows are all gone must not be treated like an empty selection, which
        // would write everything.
        QTest::newRow("alle Markierten fehlen") << false << false;
        QTest::newRow("leere Datenbank") << true << false;
        QTest::newRow("leere Datenbank, Sicherung") << true << true;
    }
    void nichts_zu_speichern() {
        QFETCH(bool, leer);
        QFETCH(bool, sicherung);
        if (leer) {
            db->con.ausfuehren(u"DELETE FROM artikel");
            db->con.commit();
        } else {
            markiert = {998, 999};
        }
        // Listens for any QDialog, not just the export dialog, and rejects it so that an
        // unexpected one would be counted instead of blocking the test.
        BeimDialog<QDialog> gezeigt([](QDialog* d) { d->reject(); });
        QVERIFY(!befehle->paket_erzeugen(sicherung));
        QCOMPARE(meldungen, QStringList{s("Es gibt keine Artikel zum Speichern.")});
        QCOMPARE(gezeigt.gesehen, 0);
        QVERIFY(antworten->gefragt().isEmpty());
    }

    void abgebrochen_nichts_geschrieben_data() {
        QTest::addColumn<bool>("dialog_annehmen");
        QTest::newRow("Auswahl abgebrochen") << false;
        QTest::newRow("Speichern abgebrochen") << true;
    }
    void abgebrochen_nichts_geschrieben() {
        QFETCH(bool, dialog_annehmen);
        BeimDialog<paket::PaketExportDialog> antwort([&](paket::PaketExportDialog* d) {
            if (dialog_annehmen)
                d->accept();
            else
                d->reject();
        });
        QVERIFY(!befehle->paket_erzeugen(false));
        // Cancelling the export dialog ends the command before the file question, so 0 questions.
        // Accepting it leads to that question, which has no file prepared here and so counts as
        // cancelled: 1 question.
        QCOMPARE(antworten->gefragt().size(), dialog_annehmen ? 1 : 0);
        QVERIFY(meldungen.isEmpty());
    }

    // A failed write: its box, no status line, no file, and the command says so to the
    // deletion of all data, which then deletes nothing.
    void schreibfehler() {
        // On Linux no file or directory can be created under /proc, so the write fails whatever
        // rights the test runs with.
        antworten->datei(s("/proc/kein/ort.kvpaket"));
        BeimDialog<paket::PaketExportDialog> annehmen([](paket::PaketExportDialog* d) { d->accept(); });
        QVERIFY(!befehle->sicherung_erstellen());
        QVERIFY(meldungen.isEmpty());
        const auto& box = antworten->gefragt().last();
        QCOMPARE(box.titel, s("Speichern fehlgeschlagen"));
        QCOMPARE(box.meldungsart, rueckfrage::Art::kritisch);
    }

    // Accepted import: one undo step named for it, the views refreshed, the result line; one
    // undo brings the articles back to before.
    void einlesen_als_ein_schritt() {
        const QString pfad = fremdes_paket();
        antworten->datei(pfad);
        // Clicks the button instead of calling accept(), so whatever the dialog does on OK runs
        // too.
        BeimDialog<paket::PaketImportDialog> ok([](paket::PaketImportDialog* d) { d->btn_ok->click(); });
        befehle->paket_einlesen();
        // The import goes on after paket_einlesen has returned. The result line is awaited while
        // the event loop runs, for up to 20 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(meldungen.size(), 1, 20000);
        QCOMPARE(ok.gesehen, 1);
        const auto& frage = antworten->gefragt().first();
        QCOMPARE(frage.titel, s("Artikelpaket auswählen"));
        QCOMPARE(frage.text, QDir::homePath());
        QCOMPARE(frage.filter, s("Kelvaro-Paket (*.kvpaket *.hvpaket);;JSON-Datei (*.json)"));
        // The three sources from init plus the two from the package.
        QCOMPARE(zahl(*db, "SELECT COUNT(*) FROM artikel"), 5);
        // The filter lists are refilled before the table is loaded.
        QCOMPARE(gerufen, (QStringList{s("filterlisten_fuellen"), s("tabelle_laden")}));
        QVERIFY2(meldungen.first().contains(s("2")), qPrintable(meldungen.first()));
        QCOMPARE(schritte->stapel.size(), size_t(1));
        QCOMPARE(schritte->naechste_beschreibung(), s("Artikelpaket eingelesen"));
        schritte->zuruecknehmen();
        QCOMPARE(zahl(*db, "SELECT COUNT(*) FROM artikel"), 3);
        QCOMPARE(zahl(*db, "SELECT COUNT(*) FROM artikel WHERE eigene_nummer LIKE 'K-%'"), 0);
    }

    // A cancelled import dialog leaves the history as it was.
    void einlesen_abgebrochen() {
        // An older step lies on the stack beforehand, so the test can tell dropping the import's
        // own step from clearing the whole history.
        schritte->merken(s("Vorher"), QList<qint64>{ids[0]});
        const QString pfad = fremdes_paket();
        antworten->datei(pfad);
        BeimDialog<paket::PaketImportDialog> abbrechen([](paket::PaketImportDialog* d) { d->reject(); });
        befehle->paket_einlesen();
        QTRY_COMPARE_WITH_TIMEOUT(abbrechen.gesehen, 1, 20000);
        // Waits a second time because a dialog that has been seen need not have been dealt with
        // yet; the stack may settle only after it closes.
        QTRY_COMPARE(schritte->stapel.size(), size_t(1));
        QCOMPARE(schritte->naechste_beschreibung(), s("Vorher"));
        QCOMPARE(zahl(*db, "SELECT COUNT(*) FROM artikel"), 3);
        QVERIFY(meldungen.isEmpty());
        QVERIFY(gerufen.isEmpty());
    }

    // No package: the box with the reader's reason, no step, no dialog.
    void kein_paket_data() {
        QTest::addColumn<QByteArray>("inhalt");
        // Three ways to fail: no content at all, valid JSON without the "artikel" list, and a
        // complete package whose "fassung" of 99 is too new.
        QTest::newRow("leer") << QByteArray();
        QTest::newRow("ohne artikel") << QByteArray(R"({"fassung": 2})");
        QTest::newRow("neuere Fassung") << QByteArray(R"({"fassung": 99, "artikel": []})");
    }
    void kein_paket() {
        QFETCH(QByteArray, inhalt);
        const QString pfad = ordner->datei(s("kaputt.kvpaket"));
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
        // Closing flushes the bytes to disk before the command reads the file.
        f.close();
        antworten->datei(pfad);
        BeimDialog<paket::PaketImportDialog> dialog([](paket::PaketImportDialog* d) { d->reject(); });
        befehle->paket_einlesen();
        // Two entries are expected: the file question first, then the error box once reading has
        // failed.
        QTRY_COMPARE_WITH_TIMEOUT(antworten->gefragt().size(), 2, 20000);
        const auto& box = antworten->gefragt().last();
        QCOMPARE(box.titel, s("Paket konnte nicht gelesen werden"));
        QVERIFY(!box.text.isEmpty());
        QCOMPARE(dialog.gesehen, 0);
        QVERIFY(!schritte->moeglich());
    }

    // During a price run nothing is read; a run that starts while the file is read stops
    // the import before its dialog.
    void waehrend_eines_laufs() {
        lauf = true;
        befehle->paket_einlesen();
        // The single entry is the refusal box, so the command stopped before asking for a file.
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(antworten->gefragt().first().titel, s("Einlesen nicht möglich"));

        lauf = false;
        antworten->datei(fremdes_paket());
        BeimDialog<paket::PaketImportDialog> dialog([](paket::PaketImportDialog* d) { d->reject(); });
        befehle->paket_einlesen();
        // Set only after the call has returned: the check at the start has then passed, and the
        // run is noticed when the read result is handled in the event loop. Set any earlier, it
        // would merely repeat the first half of the test.
        lauf = true;
        // Three entries in total: the box from the first half, the file question, and the second
        // refusal.
        QTRY_COMPARE_WITH_TIMEOUT(antworten->gefragt().size(), 3, 20000);
        QCOMPARE(antworten->gefragt().last().titel, s("Einlesen nicht möglich"));
        QCOMPARE(dialog.gesehen, 0);
        QVERIFY(!schritte->moeglich());
        QCOMPARE(zahl(*db, "SELECT COUNT(*) FROM artikel"), 3);
    }
};

// Supplies main() with a QApplication, which the widgets and dialogs in these tests need.
QTEST_MAIN(TestPaketbefehle)
#include "test_paketbefehle.moc"
