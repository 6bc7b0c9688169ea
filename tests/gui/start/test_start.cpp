// The start-up sequence: its single steps, the terms gate on a real main window, and the
// built program started quietly as the scheduled task starts it.
#include "kern/shopregeln/test_shopregeln_signatur.h"

#include "agb/agb.h"
#include "bib/agb_zustimmen.h"
#include "bib/umgebung.h"
#include "basis/fehler.h"
#include "basis/programm.h"
#include "basis/reste.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/kindprozess.h"
#include "bib/programmstart.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "db/nachholen.h"
#include "db/verbindung.h"
#include "mainwindow/hauptfenster.h"
#include "plattform/instanz.h"
#include "sprache/sprache.h"
#include "start/start.h"
#include "uebergabe/uebernahme.h"

#include <sqlite3.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace {

// Sets or unsets an environment variable for one scope.
using testbib::Umgebung;

// Keeps "unset" and "set but empty" apart. qgetenv alone returns an empty array for both, and a
// variable put back from that would come back set although it had not existed before.
std::optional<QByteArray> jetziger_wert(const char* name) {
    return qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
}

// The data rows carry these values as int, because the test tables have an int column for them;
// the test functions cast them back with static_cast before they hand them to Dialogfahrer.
enum class Aktion { zustimmen, ablehnen, schliessen };

// Answers the modal terms dialog once it is up, as a user would.
class Dialogfahrer : public QObject {
public:
    // The gate blocks inside the modal dialog until that is answered, so the test cannot act on it
    // after the call. The timer goes on firing in the dialog's own event loop and answers from
    // there. The driver must therefore exist before the gate is called, and in the same thread.
    explicit Dialogfahrer(Aktion aktion) : aktion_(aktion) {
        connect(&takt_, &QTimer::timeout, this, [this] { pruefen(); });
        takt_.start(10);
    }
    // Counts dialogs, not timer ticks: 1 means that the gate asked exactly once, 0 that no dialog
    // came up at all.
    int gesehen = 0;
    bool aenderung_gezeigt = false;  // the change note of a renewed consent

private:
    // Runs on each tick. It returns without effect while there is no modal widget, while the modal
    // widget is some other window, or while the dialog exists but is not yet on screen.
    void pruefen() {
        auto* dialog = qobject_cast<agb::AGBDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        // The same dialog may still be up at the next tick and is then answered again, but it is
        // counted just once. A second dialog has a different pointer and raises the count.
        if (dialog != aktuell_) {
            aktuell_ = dialog;
            ++gesehen;
            // Read before the dialog is answered, because the answer may close it. The note is
            // recognised by the frame's object name, so renaming that frame in the dialog makes
            // this false without any other sign.
            aenderung_gezeigt = dialog->findChild<QFrame*>(QStringLiteral("agb_aenderungsfeld")) != nullptr;
        }
        if (aktion_ == Aktion::ablehnen) {
            dialog->findChild<QPushButton*>(QStringLiteral("agb_ablehnen"))->click();
        } else if (aktion_ == Aktion::schliessen) {
            dialog->close();
        } else {
            testbib::agb_zustimmen(*dialog);
        }
    }

    Aktion aktion_;
    QTimer takt_;
    // A QPointer turns null when the dialog is destroyed. With a plain pointer, a new dialog that
    // happened to get the same address would be taken for the old one and not counted.
    QPointer<agb::AGBDialog> aktuell_;
};

// The expected title and opening of the gate's error box, kept once for the tests that compare
// them. FEHLERANFANG ends with the blank line, so a test can append the expected reason directly.
const QString FEHLERTITEL = QStringLiteral("AGB konnten nicht geöffnet werden");
const QString FEHLERANFANG = QStringLiteral(
    "Die erforderlichen AGB konnten nicht sicher angezeigt werden. Kelvaro wird deshalb nicht gestartet.\n\n");

using testbib::programmumgebung;

// A data folder with the data "BISHER" and a staged package whose database holds the article
// "AUS-DEM-PAKET", its browser folder and a log beside the current database that is not the
// package's. Returns the data folder.
QString paket_gestuft(const testbib::Datenordner& ordner) {
    // The order of the steps matters. A db::Datenbank built here opens the store at its regular
    // place, so the package's database is first made there, then moved into the staging folder,
    // and the current one is made afterwards on the vacant path. The results of the file
    // operations are not checked here; gestuftes_paket_beim_start looks for bereit.json itself
    // before it relies on it.
    const QString daten = ordner.datei(QStringLiteral("roaming/Kelvaro"));
    const QString offen = daten + QStringLiteral("/_uebernahme_offen");
    auto datenbank_mit = [&](const char* nummer) {
        db::Datenbank d;
        d.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES (?, 'https://shop.test/a')",
                         {QString::fromUtf8(nummer)});
        d.con.commit();
        // Closed explicitly so that the file is complete and no longer in use when it is renamed.
        d.schliessen();
    };
    datenbank_mit("AUS-DEM-PAKET");
    QDir().mkpath(offen + QStringLiteral("/profile/browser_lager"));
    QFile::rename(daten + QStringLiteral("/kelvaro.db"), offen + QStringLiteral("/kelvaro.db"));
    // The first file has been moved away, so this creates a new store that holds just this one
    // article. Without the move, both numbers would end up in one file and the two databases could
    // not be told apart.
    datenbank_mit("BISHER");
    // A log that is not the new file's: replayed into it, it would corrupt it.
    for (const auto& [datei, inhalt] : {std::pair{QStringLiteral("/kelvaro.db-wal"), QByteArrayLiteral("alter Log")},
                                        std::pair{QStringLiteral("/_uebernahme_offen/bereit.json"), QByteArrayLiteral("{}")},
                                        std::pair{QStringLiteral("/_uebernahme_offen/profile/browser_lager/Cookies"),
                                                  QByteArrayLiteral("aus dem Paket")}}) {
        // Written after both databases are closed. Opening a store with a foreign log beside it
        // could make SQLite process or remove that log. The folder for Cookies exists already
        // through the mkpath above, as QFile creates no folders.
        QFile f(daten + datei);
        if (f.open(QIODevice::WriteOnly)) f.write(inhalt);
    }
    return daten;
}

// Opens the file read-only, so that looking at a result does not change it. The query has no ORDER
// BY; the callers compare against lists of one number, where the order cannot matter.
QStringList nummern_in(const QString& datei) {
    db::Verbindung con = db::Verbindung::nur_lesen(datei);
    QStringList n;
    for (const db::Zeile& z : con.abfrage(u"SELECT eigene_nummer FROM artikel")) n << db::als_text(z[0]);
    return n;
}

// The code tells three cases apart: -1 for a program that did not start or finish in time, -2 for
// one that crashed, otherwise its own exit code. A test that expects 0 or 1 thus cannot mistake a
// crash or a hang for a result.
struct Ergebnis {
    int code = -1;
    QString ausgabe;
    QString fehler;
};

// Runs the built program to its end and collects both output streams. It may take up to 10 seconds
// to come up and 90 more to finish; after that it is killed and reported as "did not finish".
Ergebnis starten(const testbib::Datenordner& ordner, const QStringList& argumente) {
    QProcess p;
    p.setProcessEnvironment(programmumgebung(ordner));
    p.start(testbib::programmdatei(), argumente);
    Ergebnis e;
    if (!p.waitForStarted(10000) || !p.waitForFinished(90000)) {
        p.kill();
        // Waits for the killed process to be gone, so that the QProcess is not destroyed while it
        // still runs and the data folder is not removed under a living program.
        p.waitForFinished();
        e.fehler = QStringLiteral("did not finish");
        return e;
    }
    // After a crash exitCode() has no meaning, so the exit status is looked at first.
    e.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    e.ausgabe = QString::fromUtf8(p.readAllStandardOutput());
    e.fehler = QString::fromUtf8(p.readAllStandardError());
    return e;
}

QString s(const char* t) { return QString::fromUtf8(t); }

// A child process that holds an import's mark beside the store `pfad` (kind_haelt_importmarke)
// until the file `pfad`.weiter comes; it marks its hold with `pfad`.halt.
std::future<std::pair<int, QString>> importmarke_im_kind(const QString& pfad) {
    // The call to kindprozess blocks until the child ends, so it gets a thread of its own while
    // the test goes on. The path is captured by value because the thread may outlive the caller's
    // variable. A future from std::async waits in its destructor: a caller that drops it without
    // creating the .weiter file hangs until the child gives up by itself.
    return std::async(std::launch::async, [pfad] { return testbib::kindprozess(s("kind_haelt_importmarke"), s("1"), pfad); });
}

}  // namespace

// QTest runs the private slots in the order of their declaration, and a slot with a partner named
// with _data once per row of that table. Tests that touch the data folder put a Datenordner of
// their own first, before anything that opens the store, so no row sees the data of another.
class TestStart : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this after each row, also after a failed one. The four settings belong to the
    // whole process, and a failing QVERIFY or QCOMPARE leaves its function at once, so a reset at
    // the end of a test would be skipped and the next row would run with a foreign terms file,
    // key, language or program path.
    void cleanup() {
        agb::detail::datei_ersetzen(QString());
        agb::detail::schluessel_ersetzen(QString());
        sprache::waehlen(QStringLiteral("de"));
        start::programmpfad_festlegen(QCoreApplication::applicationFilePath());
    }

    // ---- environment and arguments -----------------------------------------------------

    void umgebung_data() {
        // The column gesetzt separates a missing variable from an empty one. A missing variable
        // gets the program's default; one that the user set stays as it is, even when it is empty:
        // "Flags leer" goes in set and empty and must come out set and empty.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("gesetzt");
        QTest::addColumn<QByteArray>("vorher");
        QTest::addColumn<QByteArray>("nachher");
        const QByteArray flags = start::CHROMIUM_FLAGS_STANDARD;
        const QByteArray regeln = start::LOGGING_RULES_STANDARD;
        QTest::newRow("Flags fehlen") << QByteArray("QTWEBENGINE_CHROMIUM_FLAGS") << false << QByteArray() << flags;
        QTest::newRow("Flags gesetzt") << QByteArray("QTWEBENGINE_CHROMIUM_FLAGS") << true
                                       << QByteArray("--proxy-server=http://127.0.0.1:9") << QByteArray("--proxy-server=http://127.0.0.1:9");
        QTest::newRow("Flags leer") << QByteArray("QTWEBENGINE_CHROMIUM_FLAGS") << true << QByteArray() << QByteArray();
        QTest::newRow("Regeln fehlen") << QByteArray("QT_LOGGING_RULES") << false << QByteArray() << regeln;
        QTest::newRow("Regeln gesetzt") << QByteArray("QT_LOGGING_RULES") << true << QByteArray("*.debug=true")
                                        << QByteArray("*.debug=true");
        QTest::newRow("Regeln leer") << QByteArray("QT_LOGGING_RULES") << true << QByteArray() << QByteArray();
    }
    void umgebung() {
        QFETCH(QByteArray, name);
        QFETCH(bool, gesetzt);
        QFETCH(QByteArray, vorher);
        QFETCH(QByteArray, nachher);
        // Both variables come back as they were, whichever the row is about.
        Umgebung flags("QTWEBENGINE_CHROMIUM_FLAGS", jetziger_wert("QTWEBENGINE_CHROMIUM_FLAGS"));
        Umgebung regeln("QT_LOGGING_RULES", jetziger_wert("QT_LOGGING_RULES"));
        // Declared last, so it is undone first; the two guards above then restore the original
        // values. They are needed for both variables because the call under test may also fill in
        // the one that the row does not name.
        Umgebung u(name.constData(), gesetzt ? std::optional<QByteArray>(vorher) : std::nullopt);
        start::umgebung_vorbereiten();
        // Checked separately because qgetenv returns an empty array for a missing variable too. In
        // the two rows with an empty value the comparison alone would also pass if the variable
        // had been removed.
        QVERIFY(qEnvironmentVariableIsSet(name.constData()));
        QCOMPARE(qgetenv(name.constData()), nachher);
        start::umgebung_vorbereiten();  // a second start changes nothing further
        QCOMPARE(qgetenv(name.constData()), nachher);
    }

    // A second start while another window's import writes the store (its mark held by a
    // child process): a small window says so and waits as long as the import runs, then the
    // start goes on; its button cancels the start. Without an import nothing is shown. The
    // mark is looked at by the window's own timer, never by a pause of the test.
    void auf_import_warten_data() {
        QTest::addColumn<QString>("fall");
        QTest::newRow("kein Import") << s("kein Import");
        QTest::newRow("Import endet") << s("Import endet");
        QTest::newRow("abgebrochen") << s("abgebrochen");
    }
    void auf_import_warten() {
        QFETCH(QString, fall);
        QTemporaryDir ordner;
        // The store is a plain SQLite file with one table. The temporary connection closes at the
        // end of the statement, so the test itself does not hold the store open.
        const QString pfad = ordner.filePath(s("kelvaro.db"));
        { db::Verbindung(pfad).ausfuehren(u"CREATE TABLE t(x)"); }
        std::future<std::pair<int, QString>> kind;
        // Opening for writing creates the empty file, and the temporary QFile closes it at once.
        // The child looks only for the file's existence, so it needs no content.
        const auto weiter = [&] { QFile(pfad + s(".weiter")).open(QIODevice::WriteOnly); };
        // Runs on each way out, also when a check fails early. It is declared after the folder and
        // the future and is therefore executed before they are destroyed: first the child is
        // released, then awaited, and only then does its folder vanish. kind is not valid in the
        // row without an import, nor after get().
        const auto notfalls = qScopeGuard([&] {
            weiter();
            if (kind.valid()) kind.wait();
        });
        if (fall != u"kein Import") {
            kind = importmarke_im_kind(pfad);
            // The child signals that it holds the mark, so no guess about its start-up time is
            // needed. The check that follows makes sure that this process really sees the foreign
            // mark; otherwise the later result would prove nothing.
            QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(pfad + s(".halt")); }, 60000));
            QVERIFY(db::import_schreibt(pfad));
        } else {
            QVERIFY(!db::import_schreibt(pfad));
        }
        QString gezeigt;
        bool gesehen = false;
        QTimer schauen;
        // auf_import_warten returns only after its window is done, so the window is read and
        // answered from a timer that runs meanwhile. gesehen makes sure that this happens once: in
        // "Import endet" the window may stay up for further ticks until the child has let go.
        QObject::connect(&schauen, &QTimer::timeout, [&] {
            QWidget* fenster = QApplication::activeModalWidget();
            if (gesehen || !fenster || fenster->objectName() != u"importwarten") return;
            gesehen = true;
            // The texts of all labels are joined, so the exact comparison below also fails if the
            // window shows any additional label text.
            for (QLabel* l : fenster->findChildren<QLabel*>()) gezeigt += l->text();
            // In the cancelled row the child keeps its mark until the guard at the end, so the
            // return value false can only come from the button and not from an import that ended
            // meanwhile.
            if (fall == u"abgebrochen")
                fenster->findChild<QPushButton*>(s("start_abbrechen"))->click();
            else
                weiter();
        });
        schauen.start(20);
        const bool weiter_starten = start::auf_import_warten(pfad, 20);
        // True means that the start goes on. That holds without an import and after its end; only
        // the cancelled row expects false.
        QCOMPARE(weiter_starten, fall != u"abgebrochen");
        QCOMPARE(gesehen, fall != u"kein Import");
        if (gesehen) {
            QCOMPARE(gezeigt, s("Ein Import in einem anderen Kelvaro-Fenster schreibt gerade in die Datenbank. "
                                "Kelvaro startet, sobald der Import beendet ist."));
            QVERIFY(!gezeigt.contains(s("anderen Programm")));
        }
        if (fall == u"Import endet") {
            // get() waits until the child process has ended, so the check of the mark below cannot
            // come too early. It also empties the future, which makes the guard skip its wait. On
            // failure the last 2000 characters of the child's output are shown.
            const auto [code, text] = kind.get();
            QVERIFY2(code == 0, qPrintable(text.right(2000)));
            QVERIFY(!db::import_schreibt(pfad));
        }
    }
    // The child of auf_import_warten: holds an import's mark beside the store until the test's
    // file comes.
    void kind_haelt_importmarke() {
        // This is a slot like the others, so an ordinary run of the tests reaches it too. It skips
        // itself there, because the step variable is set only for a child process; otherwise it
        // would wait for a file that nobody creates.
        const QString pfad = qEnvironmentVariable("KELVARO_KIND_DATEN");
        if (qEnvironmentVariable("KELVARO_KIND_SCHRITT").isEmpty()) QSKIP("only as a child process");
        // The mark lasts as long as this object. The .halt file is created after it, so a parent
        // that sees the file can rely on the mark being held.
        const db::Importmarke marke(pfad);
        QFile(pfad + s(".halt")).open(QIODevice::WriteOnly);
        // 1,200,000 rounds of 100 microseconds are at least 120 seconds. That is longer than the
        // 60 seconds the parent waits for .halt, and it still lets the child end by itself if the
        // parent died without creating .weiter.
        for (int i = 0; i < 1200000 && !QFileInfo::exists(pfad + s(".weiter")); ++i) QThread::usleep(100);
    }

    // A start that failed on a busy store while another window's import holds its mark waits
    // and tries again; any other failure, or a busy store without that mark, is reported.
    void import_hielt_den_start_data() {
        // Only the row with both conditions expects another try. The other two each drop one of
        // them, so neither the error code nor the mark may be enough on its own.
        QTest::addColumn<bool>("besetzt");
        QTest::addColumn<bool>("marke");
        QTest::addColumn<bool>("erneut");
        QTest::newRow("besetzt, Import") << true << true << true;
        QTest::newRow("besetzt, anderes Programm") << true << false << false;
        QTest::newRow("anderer Fehler, Import") << false << true << false;
    }
    // No waiting window is involved here: the test hands over a ready-made error and checks only
    // the decision. The child must hold its mark before that, which is why the .halt file is
    // awaited first.
    void import_hielt_den_start() {
        QFETCH(bool, besetzt);
        QFETCH(bool, marke);
        QFETCH(bool, erneut);
        QTemporaryDir ordner;
        const QString pfad = ordner.filePath(s("kelvaro.db"));
        { db::Verbindung(pfad).ausfuehren(u"CREATE TABLE t(x)"); }
        std::future<std::pair<int, QString>> kind;
        const auto notfalls = qScopeGuard([&] {
            QFile(pfad + s(".weiter")).open(QIODevice::WriteOnly);
            if (kind.valid()) kind.wait();
        });
        if (marke) {
            kind = importmarke_im_kind(pfad);
            QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(pfad + s(".halt")); }, 60000));
        }
        // The errors are built without being thrown. They differ in SQLite's result code, busy
        // against an I/O error. The busy text speaks of another program even when the lock belongs
        // to an import in another window, so the text cannot tell the cases apart; the mark does.
        const std::exception_ptr fehler =
            besetzt ? std::make_exception_ptr(db::SqlFehler(s("Die Datenbank wird von einem anderen Programm gesperrt."), SQLITE_BUSY))
                    : std::make_exception_ptr(db::SqlFehler(s("disk I/O error"), SQLITE_IOERR));
        QCOMPARE(start::import_hielt_den_start(fehler, pfad), erneut);
    }

    // Pins the defaults as literal text. The test umgebung takes its expected values from the same
    // constants as the program, so a changed constant would pass there unnoticed.
    void umgebung_standardwerte() {
        QCOMPARE(QByteArray(start::CHROMIUM_FLAGS_STANDARD),
                 QByteArray("--disable-gpu --disable-gpu-compositing --disable-software-rasterizer --log-level=3"));
        QCOMPARE(QByteArray(start::LOGGING_RULES_STANDARD), QByteArray("qt.webenginecontext.info=false"));
        QCOMPARE(start::taskleisten_kennung(), QStringLiteral("Orsenhald.Kelvaro.Anwendung.0.9.3"));
    }

    // The switch counts only as a whole argument in exactly this spelling, but at any of the tried
    // positions: "--auto" is found first or third after the program name, while "--auto=1" and "
    // --auto" are not the switch. A loosened comparison would make a normal start run without its
    // windows.
    void still_data() {
        QTest::addColumn<QStringList>("argumente");
        QTest::addColumn<bool>("still");
        QTest::newRow("nur Programm") << QStringList{"kelvaro"} << false;
        QTest::newRow("--auto") << QStringList{"kelvaro", "--auto"} << true;
        QTest::newRow("an dritter Stelle") << QStringList{"kelvaro", "-x", "datei", "--auto"} << true;
        QTest::newRow("Großschreibung") << QStringList{"kelvaro", "--AUTO"} << false;
        QTest::newRow("ein Strich") << QStringList{"kelvaro", "-auto"} << false;
        QTest::newRow("mit Wert") << QStringList{"kelvaro", "--auto=1"} << false;
        QTest::newRow("mit Leerraum") << QStringList{"kelvaro", " --auto"} << false;
        QTest::newRow("ohne Striche") << QStringList{"kelvaro", "auto"} << false;
    }
    void still() {
        QFETCH(QStringList, argumente);
        QFETCH(bool, still);
        QCOMPARE(start::still_erkennen(argumente), still);
    }

    // The expected paths are written already cleaned, because QDir::absoluteFilePath only joins
    // and does not resolve "." or "..". For "a/../b/kelvaro" the program must therefore arrive at
    // the working folder plus "b/kelvaro". None of these folders need exist.
    void programmpfad_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("relativ");  // expected, relative to the working folder
        QTest::newRow("relativ") << QStringLiteral("bin/kelvaro") << QStringLiteral("bin/kelvaro");
        QTest::newRow("mit Punkt") << QStringLiteral("./kelvaro") << QStringLiteral("kelvaro");
        QTest::newRow("mit Rücksprung") << QStringLiteral("a/../b/kelvaro") << QStringLiteral("b/kelvaro");
    }
    void programmpfad() {
        QFETCH(QString, argument);
        QFETCH(QString, relativ);
        start::programmpfad_festlegen(argument);
        QCOMPARE(start::programmpfad(), QDir::current().absoluteFilePath(relativ));
        // Setting the program path must also move the folder that the language module works with;
        // the two would otherwise point to different places after a start from another folder.
        QCOMPARE(sprache::programmordner(), QFileInfo(QDir::current().absoluteFilePath(relativ)).absolutePath());
    }

    void programmpfad_absolut_und_ueber_path() {
        // An absolute path is taken over unchanged, and it does not matter whether a file exists
        // there.
        start::programmpfad_festlegen(QStringLiteral("/opt/kelvaro/kelvaro"));
        QCOMPARE(start::programmpfad(), QStringLiteral("/opt/kelvaro/kelvaro"));

        // A bare name is found where the shell found it.
        QTemporaryDir bin;
        const QString datei = bin.filePath(QStringLiteral("kelvaro-probe"));
        {
            QFile f(datei);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
        }
        // A search along PATH accepts only executable files. Without the execute permission the
        // probe would not be found and the name would be resolved against the working folder
        // instead.
        QFile::setPermissions(datei, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // PATH is replaced, not extended. The probe can then be found only in this folder, and no
        // folder of the system can supply the second name, which must not be found.
        Umgebung pfad("PATH", bin.path().toLocal8Bit());
        start::programmpfad_festlegen(QStringLiteral("kelvaro-probe"));
        QCOMPARE(start::programmpfad(), datei);

        // Not on PATH either: the working folder, as for any relative path.
        start::programmpfad_festlegen(QStringLiteral("kelvaro-gibt-es-nicht"));
        QCOMPARE(start::programmpfad(), QDir::current().absoluteFilePath(QStringLiteral("kelvaro-gibt-es-nicht")));
    }

    // ---- language ----------------------------------------------------------------------

    void sprache_data() {
        // A null QString already stands for "write nothing", so a stored SQL NULL needs the column
        // null_wert. The rows show the reading of the setting: " EN " is trimmed and lowered to
        // "en", while "fr", an empty value and NULL fall back to the system language like the
        // default.
        QTest::addColumn<QString>("gespeichert");  // null: leave the default
        QTest::addColumn<bool>("null_wert");
        QTest::addColumn<QString>("erwartet");     // empty: the system language
        QTest::newRow("Vorgabe auto") << QString() << false << QString();
        QTest::newRow("en") << QStringLiteral("en") << false << QStringLiteral("en");
        QTest::newRow("EN mit Leerraum") << QStringLiteral(" EN ") << false << QStringLiteral("en");
        QTest::newRow("de") << QStringLiteral("de") << false << QStringLiteral("de");
        QTest::newRow("fr") << QStringLiteral("fr") << false << QString();
        QTest::newRow("leer") << QStringLiteral("") << false << QString();
        QTest::newRow("NULL") << QString() << true << QString();
    }
    void sprache() {
        QFETCH(QString, gespeichert);
        QFETCH(bool, null_wert);
        QFETCH(QString, erwartet);
        testbib::Datenordner ordner;
        // The store is written, committed and closed again within this block, before
        // sprache_festlegen reads the setting for itself.
        if (!gespeichert.isNull() || null_wert) {
            db::Datenbank datenbank;
            if (null_wert)
                datenbank.con.ausfuehren(u"UPDATE einstellungen SET wert = NULL WHERE schluessel = 'sprache'");
            else
                datenbank.einstellung_setzen(QStringLiteral("sprache"), gespeichert);
            datenbank.con.commit();
        }
        const QString gewaehlt = start::sprache_festlegen();
        QCOMPARE(gewaehlt, erwartet.isEmpty() ? sprache::system_sprache() : erwartet);
        QCOMPARE(sprache::aktuell(), gewaehlt);
    }

    void sprache_ohne_lesbare_datenbank() {
        testbib::Datenordner ordner;
        // A folder in the place of the database file makes opening it fail. Choosing the language
        // must survive that, because the error messages that follow need a language themselves.
        QVERIFY(QDir().mkpath(ordner.datei(QStringLiteral("roaming/Kelvaro/kelvaro.db"))));
        QCOMPARE(start::sprache_festlegen(), sprache::system_sprache());
    }

    // The quiet start beside a running instance takes the stored language without touching
    // the data: a read-only look, no file or folder made.
    void sprache_lesend_data() {
        QTest::addColumn<QString>("lage");  // "gespeichert", "keine_datei", "ordner_statt_datei"
        QTest::addColumn<QString>("erwartet");  // empty: the system language
        QTest::newRow("gespeichert") << "gespeichert" << QStringLiteral("en");
        QTest::newRow("keine Datei") << "keine_datei" << QString();
        QTest::newRow("Ordner statt Datei") << "ordner_statt_datei" << QString();
    }
    void sprache_lesend() {
        QFETCH(QString, lage);
        QFETCH(QString, erwartet);
        testbib::Datenordner ordner;
        const QString datei = ordner.datei(QStringLiteral("roaming/Kelvaro/kelvaro.db"));
        if (lage == QLatin1String("gespeichert")) {
            db::Datenbank datenbank;
            datenbank.einstellung_setzen(QStringLiteral("sprache"), QStringLiteral("en"));
            // Closed before the first snapshot is taken. A write that happened at a later close
            // would otherwise look like a change made by the function under test.
            datenbank.schliessen();
        } else if (lage == QLatin1String("ordner_statt_datei")) {
            QVERIFY(QDir().mkpath(datei));
        }
        // Takes a snapshot of the whole tree, one text per entry with path, size and time of
        // change in milliseconds. Hidden entries count too. The list is sorted because
        // QDirIterator promises no order, and two equal states must give equal lists.
        const auto stand = [&] {
            QStringList eintraege;
            QDirIterator gang(ordner.roaming(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                              QDirIterator::Subdirectories);
            while (gang.hasNext()) {
                const QFileInfo info(gang.next());
                eintraege << info.filePath() + QLatin1Char(' ') + QString::number(info.size()) +
                                 QLatin1Char(' ') + QString::number(info.lastModified().toMSecsSinceEpoch());
            }
            eintraege.sort();
            return eintraege;
        };
        const QStringList vorher = stand();
        const QString gewaehlt = start::sprache_lesend_festlegen();
        QCOMPARE(gewaehlt, erwartet.isEmpty() ? sprache::system_sprache() : erwartet);
        QCOMPARE(sprache::aktuell(), gewaehlt);
        // Equal snapshots mean that nothing was added, removed, resized or rewritten. In the row
        // without a file this also catches a database or folder that the look itself would have
        // created.
        QCOMPARE(stand(), vorher);
    }

    // ---- errors of the start -----------------------------------------------------------

    // The program's own messages stay as they are; SQLite's, the system's and any library's
    // texts get a sentence in the interface language first.
    void fehler_fuer_nutzer_data() {
        // art selects the throw in the switch of the test; 5 lands in its default branch. For the
        // system error the row holds only the beginning of the message, because the rest is worded
        // by the platform.
        QTest::addColumn<int>("art");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("eigene Meldung") << 0 << QStringLiteral("Die Datei fehlt.");
        QTest::newRow("SQLite") << 1 << QStringLiteral("Die Datenbank hat einen Fehler gemeldet:\nno such table: x");
        QTest::newRow("Betriebssystem") << 2 << QStringLiteral("Das Betriebssystem hat einen Fehler gemeldet:\n");
        QTest::newRow("Bibliothek") << 3 << QStringLiteral("Ein unerwarteter Fehler ist aufgetreten:\nstoi");
        QTest::newRow("kein std::exception") << 4 << QStringLiteral("Unbekannter Fehler.");
        QTest::newRow("leerer Text") << 5 << QStringLiteral("Ein unerwarteter Fehler ist aufgetreten:");
    }
    void fehler_fuer_nutzer() {
        QFETCH(int, art);
        QFETCH(QString, erwartet);
        std::exception_ptr fehler;
        // Really thrown and caught, as the start itself meets its errors. current_exception also
        // holds the int 42, which has no what() and for which only the general sentence remains.
        try {
            switch (art) {
            case 0: throw basis::Eingabefehler(QStringLiteral("Die Datei fehlt."));
            case 1: throw db::SqlFehler(QStringLiteral("no such table: x"), 1);
            case 2: throw std::system_error(std::make_error_code(std::errc::permission_denied), "open");
            case 3: throw std::invalid_argument("stoi");
            case 4: throw 42;
            // With an empty what() the sentence ends at its colon. The row expects no line break
            // behind it, unlike the cases where a text follows.
            default: throw std::runtime_error("");
            }
        } catch (...) {
            fehler = std::current_exception();
        }
        const QString text = start::fehler_fuer_nutzer(fehler);
        if (art == 2) {
            // The system's own text follows unchanged.
            QVERIFY2(text.startsWith(erwartet), qPrintable(text));
            QCOMPARE(text.mid(erwartet.size()),
                     QString::fromLocal8Bit(std::system_error(std::make_error_code(std::errc::permission_denied), "open").what()));
        } else {
            QCOMPARE(text, erwartet);
        }
    }

    // Slots and timers word their reports the same way once start-up has set the rule up.
    void waechter_wortet_wie_der_start() {
        // The guard catches the exception, returns false and passes the text to the reporter set
        // here. The first string is not needed; the test compares only the message.
        QString gemeldet;
        basis::fehlermelder_setzen([&](const QString&, const QString& meldung) { gemeldet = meldung; });
        start::fehlerwortlaut_einrichten();
        QVERIFY(!basis::geschuetzt("probe", [] { throw db::SqlFehler(QStringLiteral("database is locked"), 5); }));
        QCOMPARE(gemeldet, QStringLiteral("Die Datenbank hat einen Fehler gemeldet:\ndatabase is locked"));
        QVERIFY(!basis::geschuetzt("probe", [] { throw basis::Eingabefehler(QStringLiteral("Die Datei fehlt.")); }));
        QCOMPARE(gemeldet, QStringLiteral("Die Datei fehlt."));
        // Both settings hold for the whole process, and the reporter refers to the local gemeldet,
        // so it must not stay in place after this function. The last check then shows that the
        // guard still catches the error when no reporter is set.
        basis::fehlerwortlaut_setzen({});
        basis::fehlermelder_setzen({});
        QVERIFY(!basis::geschuetzt("probe", [] { throw db::SqlFehler(QStringLiteral("database is locked"), 5); }));
    }

    void startfehler_melden_data() {
        QTest::addColumn<bool>("still");
        QTest::newRow("mit Oberflaeche") << false;
        QTest::newRow("still") << true;
    }
    void startfehler_melden() {
        QFETCH(bool, still);
        // Records the message boxes that the program would show, so no window waits for a click.
        // It has to exist before the error is reported.
        testbib::Antworten antworten;
        start::startfehler_melden(std::make_exception_ptr(db::SqlFehler(QStringLiteral("disk I/O error"), 10)), still);
        if (still) {
            QCOMPARE(antworten.gefragt().size(), 0);  // standard error only
            return;
        }
        QCOMPARE(antworten.gefragt().size(), 1);
        const auto& m = antworten.gefragt().at(0);
        QCOMPARE(m.meldungsart, rueckfrage::Art::kritisch);
        QCOMPARE(m.text, QStringLiteral("Die Datenbank hat einen Fehler gemeldet:\ndisk I/O error"));
        // The desktop appends the program's name to a title that does not end with it.
        QVERIFY2(!m.titel.contains(basis::PROGRAMM), qPrintable(m.titel));
        QVERIFY(!m.titel.isEmpty());
    }

    // ---- the terms gate ----------------------------------------------------------------

    void agb_tor_data() {
        // Where no dialog is expected, aktion is chosen so that an unexpected one would be
        // noticed. The rows with a sufficient stored consent decline, which would turn weiter to
        // false; the rows with unreadable terms agree, which would let the start through.
        QTest::addColumn<QString>("zugestimmt");  // null: nothing stored
        QTest::addColumn<QString>("datei");       // "", "leer", "leerraum", "fehlt", "kein_utf8"
        QTest::addColumn<int>("aktion");
        QTest::addColumn<bool>("weiter");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QString>("meldung_endet");  // empty: no message
        QTest::addColumn<QString>("danach");         // stored agreed version afterwards
        const int zu = int(Aktion::zustimmen), ab = int(Aktion::ablehnen), zs = int(Aktion::schliessen);
        const QString nicht_lesbar = QStringLiteral("\n\nDie mitgelieferte AGB-Datei ist nicht lesbar.");
        QTest::newRow("erstmals zugestimmt") << QString() << "" << zu << true << true << "" << "1";
        QTest::newRow("abgelehnt") << QString() << "" << ab << false << true << "" << "";
        QTest::newRow("geschlossen") << QString() << "" << zs << false << true << "" << "";
        QTest::newRow("gleiche Version") << "1" << "" << ab << true << false << "" << "1";
        // The shipped terms count as version 1, as the first row shows. A stored 2 is therefore
        // enough and stays as it is, whereas "zwei" is no number, counts as no consent and is
        // replaced by "1".
        QTest::newRow("größere Version") << "2" << "" << ab << true << false << "" << "2";
        QTest::newRow("keine Zahl") << "zwei" << "" << zu << true << true << "" << "1";
        QTest::newRow("leerer Text") << QString() << "leer" << zu << false << false << nicht_lesbar << "";
        QTest::newRow("nur Leerraum") << QString() << "leerraum" << zu << false << false << nicht_lesbar << "";
        QTest::newRow("Platzhalter") << QString() << "fehlt" << zu << false << false << nicht_lesbar << "";
        // A stored consent is sufficient without readable terms, so a missing file stops only
        // those starts that would have to show it.
        QTest::newRow("fehlt, aber zugestimmt") << "1" << "fehlt" << zu << true << false << "" << "1";
        QTest::newRow("kein UTF-8") << QString() << "kein_utf8" << zu << false << false
                                    << "\n\nDie mitgelieferte AGB-Datei ist kein gültiger UTF-8-Text." << "";
    }
    void agb_tor() {
        QFETCH(QString, zugestimmt);
        QFETCH(QString, datei);
        QFETCH(int, aktion);
        QFETCH(bool, weiter);
        QFETCH(bool, dialog);
        QFETCH(QString, meldung_endet);
        QFETCH(QString, danach);

        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        QTemporaryDir tmp;
        // With an empty column the shipped terms stay in use. "leer" writes a file of zero bytes,
        // and "fehlt" hands over a path under which no file exists.
        if (!datei.isEmpty()) {
            const QString pfad = tmp.filePath(QStringLiteral("agb.md"));
            QByteArray inhalt;
            if (datei == QLatin1String("leerraum")) inhalt = " \n\t \n";
            // A single byte E4 followed by "f" is no valid UTF-8 sequence. The literal is split
            // because a hex escape takes in all hex digits that follow: unsplit, the "f" would
            // become part of the escape.
            if (datei == QLatin1String("kein_utf8")) inhalt = "Gesch\xe4" "ftsbedingungen";
            if (datei != QLatin1String("fehlt")) {
                QFile f(pfad);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(inhalt);
            }
            agb::detail::datei_ersetzen(pfad);
        }

        // Opens its store in the folder that Datenordner has set up, so it comes after that one.
        // The stored version is written through the window's own connection, the one the gate
        // reads.
        Hauptfenster fenster(false);
        if (!zugestimmt.isNull()) fenster.db->einstellung_setzen(QStringLiteral("agb_zugestimmt_version"), zugestimmt);

        Dialogfahrer fahrer(static_cast<Aktion>(aktion));
        QCOMPARE(start::_agb_zustimmung(fenster), weiter);
        QCOMPARE(fahrer.gesehen, dialog ? 1 : 0);
        if (dialog) QVERIFY(!fahrer.aenderung_gezeigt);  // never agreed to a real version before

        if (meldung_endet.isEmpty()) {
            QCOMPARE(antworten.gefragt().size(), 0);
        } else {
            QCOMPARE(antworten.gefragt().size(), 1);
            const auto& m = antworten.gefragt().at(0);
            QCOMPARE(m.meldungsart, rueckfrage::Art::kritisch);
            QCOMPARE(m.titel, FEHLERTITEL);
            QVERIFY2(m.text.startsWith(FEHLERANFANG), qPrintable(m.text));
            QVERIFY2(m.text.endsWith(meldung_endet), qPrintable(m.text));
        }

        const QString gespeichert = fenster.db->einstellung(QStringLiteral("agb_zugestimmt_version"));
        // An empty danach means that the stored version is unchanged. In these rows nothing was
        // stored before, so the comparison is with an empty text, and refusing must not have
        // written anything.
        QCOMPARE(gespeichert.isNull() ? QString() : gespeichert, danach.isEmpty() ? zugestimmt : danach);
        const bool neu_zugestimmt = dialog && weiter;
        // The time of consent is written only when the user agrees in the dialog. In the rows that
        // pass because of an older consent it stays empty, as the test stored nothing but the
        // version.
        QCOMPARE(fenster.db->einstellung(QStringLiteral("agb_zugestimmt_am")).isEmpty(), !neu_zugestimmt);
        if (neu_zugestimmt) {
            // This is the date carried by the shipped terms, so it has to be adapted when they get
            // a new one.
            QCOMPARE(fenster.db->einstellung(QStringLiteral("agb_zugestimmt_stand")), QStringLiteral("21.12.2026"));
            QVERIFY(!agb::braucht_zustimmung(*fenster.db));
        }
        if (dialog && !weiter) QVERIFY(agb::braucht_zustimmung(*fenster.db));  // the next start asks again
    }

    // Errors the guard catches: a message box while the program runs; from the window's quit
    // on, standard error only, for a slot of the quit itself and for one that runs after it.
    void fehler_nach_dem_beenden_ohne_meldungsfenster() {
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        Hauptfenster fenster(false);
        // Turns off the question before closing. It would otherwise get in the way of close()
        // below, and the recorder would count it as a message of its own.
        fenster.db->einstellung_setzen(QStringLiteral("schliessen_bestaetigen"), QStringLiteral("0"));
        start::fehlermelder_einrichten(false);
        // The reporter and the wording rule are set for the whole process and would otherwise
        // still act in the tests that follow, also when a check fails here.
        const auto zurueck = qScopeGuard([] {
            basis::fehlermelder_setzen({});
            basis::fehlerwortlaut_setzen({});
        });
        // Comes before the test's own connection to the quit signal, since Qt runs directly
        // connected slots in the order in which they were connected.
        start::programmende_beachten(fenster);
        // Returns a guarded function that fails when it is called; the second pair of parentheses
        // at each use is that call. The place name only labels the report.
        const auto scheitern = [](const char* ort) {
            return basis::geschuetzt_ohne_argumente(ort, [] { throw basis::Laufzeitfehler(QStringLiteral("Absichtlich gescheitert.")); });
        };
        scheitern("vorher")();
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt().at(0).text, QStringLiteral("Absichtlich gescheitert."));

        int beim_beenden = 0, danach = 0;
        QObject::connect(&fenster, &Hauptfenster::beenden_angefordert, &fenster, [&] {
            ++beim_beenden;
            scheitern("beim_beenden")();
            // A single shot of 0 ms runs when control is back in the event loop, hence after the
            // quit signal has been handled. With the window as its context it would be dropped if
            // the window were destroyed first.
            QTimer::singleShot(0, &fenster, [&] {
                ++danach;
                scheitern("danach")();
            });
        });
        fenster.close();
        // close() emits the signal directly, so the first counter can be compared at once. The
        // second needs the event loop, which QTRY_COMPARE keeps running until the value is there
        // or its time is up.
        QCOMPARE(beim_beenden, 1);
        QTRY_COMPARE(danach, 1);
        // Still the one message from before the quit: neither of the two later failures has opened
        // a box.
        QCOMPARE(antworten.gefragt().size(), 1);
    }

    void agb_tor_entscheidung_scheitert() {
        // Without a settings table nothing can be decided: the shipped terms are shown all the
        // same, and the consent that cannot be recorded ends the start with the message.
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        Hauptfenster fenster(false);
        // The table is removed through the open window, after its creation has read what it needs.
        // From here on both reading the agreed version and recording a new one fail.
        fenster.db->con.ausfuehren(u"DROP TABLE einstellungen");
        Dialogfahrer fahrer(Aktion::zustimmen);
        QVERIFY(!start::_agb_zustimmung(fenster));
        QCOMPARE(fahrer.gesehen, 1);
        QVERIFY(!fahrer.aenderung_gezeigt);
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt().at(0).titel, FEHLERTITEL);
        // SQLite's own words come after a sentence that says who reported them.
        const QString text = antworten.gefragt().at(0).text;
        QVERIFY2(text.startsWith(FEHLERANFANG + QStringLiteral("Die Datenbank hat einen Fehler gemeldet:\n")),
                 qPrintable(text));
        // SQLite names the missing table at the end of its message, so this shows that its
        // original text is kept in full.
        QVERIFY2(text.endsWith(QStringLiteral("einstellungen")), qPrintable(text));
    }

    // Terms newer than the agreed version: the gate asks again, shows what changed, and
    // records the newer version only on consent.
    void agb_tor_erneute_zustimmung_data() {
        // Declining must leave the older consent at "1". If the gate recorded version 2 before the
        // answer, the next start would no longer ask.
        QTest::addColumn<int>("aktion");
        QTest::addColumn<bool>("weiter");
        QTest::addColumn<QString>("danach");
        QTest::newRow("zugestimmt") << int(Aktion::zustimmen) << true << "2";
        QTest::newRow("abgelehnt") << int(Aktion::ablehnen) << false << "1";
    }
    void agb_tor_erneute_zustimmung() {
        QFETCH(int, aktion);
        QFETCH(bool, weiter);
        QFETCH(QString, danach);
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        testregeln::Schluesselpaar paar;
        // The test cannot sign with the real key, so the program's public key is exchanged for
        // that of a fresh pair. This must come before the signed terms are used, as their
        // signature fits no other key. cleanup() takes the exchange back.
        agb::detail::schluessel_ersetzen(paar.oeffentlich_hex());
        Hauptfenster fenster(false);
        fenster.db->einstellung_setzen(QStringLiteral("agb_zugestimmt_version"), QStringLiteral("1"));
        // Puts signed terms of version 2 into the window's store, where the gate finds them beside
        // the agreed version 1. As 2 is greater than 1 it must ask again, and the change note in
        // this document is what the dialog has to show.
        agb::cache_schreiben(*fenster.db,
                             paar.signiert({{"schema", 2}, {"signierer", "agbserver"}, {"produkt", "Kelvaro"}, {"version", 2},
                                            {"stand", "01.03.2027"}, {"aenderungshinweis", "Ziffer 6 neu gefasst."},
                                            {"text", "# AGB\n\nNeue Fassung."}, {"erstellt", "2027-03-01"}, {"signatur", ""}}));

        Dialogfahrer fahrer(static_cast<Aktion>(aktion));
        QCOMPARE(start::_agb_zustimmung(fenster), weiter);
        QCOMPARE(fahrer.gesehen, 1);
        QVERIFY(fahrer.aenderung_gezeigt);
        QCOMPARE(antworten.gefragt().size(), 0);
        QCOMPARE(fenster.db->einstellung(QStringLiteral("agb_zugestimmt_version")), danach);
        // The test stored only the version beforehand, so after a refusal there is still no date.
        QCOMPARE(fenster.db->einstellung(QStringLiteral("agb_zugestimmt_stand")),
                 weiter ? QStringLiteral("01.03.2027") : QString());
    }

    // ---- neighbours of the start -------------------------------------------------------

    void nichts_zu_uebernehmen() {
        testbib::Datenordner ordner;
        // A start without a staged package is the normal case, so it must yield false with an
        // empty text and not an exception.
        QCOMPARE(uebergabe::uebernahme_anwenden(), std::make_pair(false, QString()));
    }

    // ---- the built program -------------------------------------------------------------

    // A staged package is in place before the program opens its database: the quiet run
    // works on the package's data, the previous data lie in the take-over backup folder.
    void gestuftes_paket_beim_start() {
        testbib::Datenordner ordner;
        const QString daten = paket_gestuft(ordner);
        const QString offen = daten + QStringLiteral("/_uebernahme_offen");
        // paket_gestuft does not report failed writes. Without this check a package that was never
        // staged would show up only later, as a puzzling result of the take-over.
        QVERIFY(QFileInfo::exists(offen + QStringLiteral("/bereit.json")));

        const Ergebnis e = starten(ordner, {QStringLiteral("--auto")});
        QVERIFY2(e.code == 0, qPrintable(QStringLiteral("code %1: %2").arg(e.code).arg(e.fehler)));

        QVERIFY(!QFileInfo::exists(offen));
        // The browser folder lay under profile/ in the package and must now lie directly in the
        // data folder.
        QVERIFY(QFileInfo::exists(daten + QStringLiteral("/browser_lager/Cookies")));
        const QStringList sicherungen = QDir(daten + QStringLiteral("/sicherungen"))
                                            .entryList({QStringLiteral("vor-uebernahme-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
        // Exactly one backup is expected. This also makes front() below valid, since a failed
        // comparison leaves the function.
        QCOMPARE(sicherungen.size(), 1);
        const QString alt = daten + QStringLiteral("/sicherungen/") + sicherungen.front();
        // The old log has to move together with the old database. Left in the data folder, it
        // would lie beside the package's database, to which it does not belong.
        QVERIFY(QFileInfo::exists(alt + QStringLiteral("/kelvaro.db-wal")));
        QCOMPARE(nummern_in(daten + QStringLiteral("/kelvaro.db")), QStringList{QStringLiteral("AUS-DEM-PAKET")});
        QCOMPARE(nummern_in(alt + QStringLiteral("/kelvaro.db")), QStringList{QStringLiteral("BISHER")});
    }

    // The start's take-over step: with another instance running beside this one the package
    // stays staged and the data as they are; alone, the package goes in.
    void uebernahme_nur_ohne_andere_instanz_data() {
        QTest::addColumn<bool>("andere");
        QTest::newRow("allein") << false;
        QTest::newRow("neben einer anderen Instanz") << true;
    }
    void uebernahme_nur_ohne_andere_instanz() {
        QFETCH(bool, andere);
        testbib::Datenordner ordner;
        // A runtime folder of its own keeps instances outside this test from being seen: a Kelvaro
        // running on the same machine would otherwise turn the row "allein" into the other case.
        // The folder is open to its owner only, as the XDG rules demand for XDG_RUNTIME_DIR.
        const QString laufzeit = ordner.datei(QStringLiteral("laufzeit"));
        QVERIFY(QDir().mkpath(laufzeit));
        QVERIFY(QFile::setPermissions(laufzeit, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        Umgebung laufzeitordner("XDG_RUNTIME_DIR", laufzeit.toLocal8Bit());
        const QString daten = paket_gestuft(ordner);
        std::optional<plattform::Instanzmarke> andere_instanz;
        // A second mark in the same process stands in for the other instance. It is set before the
        // test's own mark, as by a program that was already running, and is held until the end of
        // the function.
        if (andere) andere_instanz.emplace();
        plattform::Instanzmarke eigene;
        QVERIFY(eigene.gesetzt());
        // Checks the assumption of the row first. If the marks did not see each other, the results
        // below would say nothing about the take-over.
        QCOMPARE(eigene.andere_instanz_laeuft(), andere);

        QCOMPARE(start::uebernahme_beim_start(eigene), !andere);
        QCOMPARE(QFileInfo::exists(daten + QStringLiteral("/_uebernahme_offen/bereit.json")), andere);
        QCOMPARE(nummern_in(daten + QStringLiteral("/kelvaro.db")),
                 QStringList{andere ? QStringLiteral("BISHER") : QStringLiteral("AUS-DEM-PAKET")});
        // A record of the take-over exists only if one took place; a package that stayed staged
        // must not be reported as taken over.
        QCOMPARE(uebergabe::letzte_uebernahme_holen().has_value(), !andere);
    }

    // The start removes the run cache folders an earlier version left, alone or beside another
    // instance on the same data; a folder a run of the other instance uses (its lock held)
    // stays, as does the cache a profile opens at start. A cache the storage upkeep marked
    // while its profile was open is emptied when no other instance may hold it open.
    void cachereste_beim_start_data() {
        QTest::addColumn<bool>("andere");
        QTest::newRow("allein") << false;
        QTest::newRow("neben einer anderen Instanz") << true;
    }
    void cachereste_beim_start() {
        QFETCH(bool, andere);
        testbib::Datenordner ordner;
        const QString laufzeit = ordner.datei(QStringLiteral("laufzeit"));
        QVERIFY(QDir().mkpath(laufzeit));
        QVERIFY(QFile::setPermissions(laufzeit, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        Umgebung laufzeitordner("XDG_RUNTIME_DIR", laufzeit.toLocal8Bit());
        std::optional<plattform::Instanzmarke> andere_instanz;
        if (andere) andere_instanz.emplace();
        plattform::Instanzmarke eigene;
        QCOMPARE(eigene.andere_instanz_laeuft(), andere);
        const QDir daten(db::data_dir());
        // Creates a file of one byte together with its folders. A failed QVERIFY in here leaves
        // only the lambda, yet the row still counts as failed.
        const auto anlegen = [&](const QString& pfad) {
            QVERIFY(QDir().mkpath(QFileInfo(daten.filePath(pfad)).path()));
            QFile datei(daten.filePath(pfad));
            QVERIFY(datei.open(QIODevice::WriteOnly));
            datei.write("x");
        };
        // Three kinds of cache lie side by side: two left run folders in different profiles, an
        // ordinary cache that must stay, and a profile whose marker file asks for its cache to be
        // emptied.
        anlegen(QStringLiteral("browser/cache/lauf-alt/Cache/a"));
        anlegen(QStringLiteral("browser_markt/cache/lauf-3/Cache/b"));
        anlegen(QStringLiteral("browser_markt/cache/Cache/bleibt"));
        anlegen(QStringLiteral("browser_leeren/cache/Cache/alt"));
        anlegen(QStringLiteral("browser_leeren/kelvaro-cache-leeren"));
        // The other instance's run folder, locked as its run holds it.
        std::optional<basis::Arbeitsrest> lebt;
        if (andere) {
            // The lock is held as long as this object exists, hence beyond the call under test. If
            // it were released earlier, the folder would be one more leftover and would be
            // removed.
            lebt.emplace(daten.filePath(QStringLiteral("browser_markt/cache/lauf-lebt")));
            anlegen(QStringLiteral("browser_markt/cache/lauf-lebt/Cache/c"));
        }
        start::cachereste_beim_start(eigene);
        QVERIFY(!QFileInfo::exists(daten.filePath(QStringLiteral("browser/cache/lauf-alt"))));
        QVERIFY(!QFileInfo::exists(daten.filePath(QStringLiteral("browser_markt/cache/lauf-3"))));
        QVERIFY(QFileInfo::exists(daten.filePath(QStringLiteral("browser_markt/cache/Cache/bleibt"))));
        // When the test runs alone this file was never created, so the check has weight only in
        // the other row: there the locked run folder must keep its content.
        QCOMPARE(QFileInfo::exists(daten.filePath(QStringLiteral("browser_markt/cache/lauf-lebt/Cache/c"))), andere);
        QCOMPARE(QFileInfo::exists(daten.filePath(QStringLiteral("browser_leeren/cache/Cache/alt"))), andere);
        // The marker shares the fate of the cache. If the cache stays because of the other
        // instance, the marker must stay too, or a later start would not know that there is still
        // something to empty.
        QCOMPARE(QFileInfo::exists(daten.filePath(QStringLiteral("browser_leeren/kelvaro-cache-leeren"))), andere);
    }

    void stiller_start_auf_frischem_ordner() {
        testbib::Datenordner ordner;
        const Ergebnis e = starten(ordner, {QStringLiteral("--auto")});
        QVERIFY2(e.code == 0, qPrintable(QStringLiteral("code %1: %2").arg(e.code).arg(e.fehler)));

        const QString datei = ordner.datei(QStringLiteral("roaming/Kelvaro/kelvaro.db"));
        QVERIFY(QFileInfo(datei).isFile());
        db::Verbindung con = db::Verbindung::nur_lesen(datei);
        // A lower bound, so further tables do not break the test. If the count came back as null,
        // value_or(0) would make the check fail.
        QVERIFY(db::als_ganz(con.wert(u"SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'")).value_or(0) >= 16);
        // Checks only that each default setting has a row. The value is not compared, because a
        // setting may also be stored as NULL, like the time of consent below.
        for (const auto& [schluessel, wert] : db::STANDARD_EINSTELLUNGEN())
            QVERIFY2(con.erste(u"SELECT 1 FROM einstellungen WHERE schluessel = ?", {schluessel}), qPrintable(schluessel));
        // The start has worked out a concrete language but must not store it. If it did, a later
        // change of the system language would have no effect any more.
        QCOMPARE(db::als_text(con.wert(u"SELECT wert FROM einstellungen WHERE schluessel = 'sprache'")),
                 QStringLiteral("auto"));
        // No consent was asked for.
        QVERIFY(db::ist_null(con.wert(u"SELECT wert FROM einstellungen WHERE schluessel = 'agb_zugestimmt_am'")));
    }

    void stiller_start_neben_laufender_instanz() {
        testbib::Datenordner ordner;
        const QProcessEnvironment umgebung = programmumgebung(ordner);
        // The mark must lie in the same runtime folder in which the started program will look. The
        // value is therefore taken from the environment that starten passes on; with a different
        // folder the program would see no other instance and run normally.
        Umgebung laufzeit("XDG_RUNTIME_DIR", umgebung.value(QStringLiteral("XDG_RUNTIME_DIR")).toLocal8Bit());
        plattform::Instanzmarke marke;
        QVERIFY(marke.gesetzt());

        const Ergebnis e = starten(ordner, {QStringLiteral("--auto")});
        QCOMPARE(e.code, 0);
        // One line break means exactly one line of output, with no log lines of a run mixed in.
        QCOMPARE(e.ausgabe.count(QLatin1Char('\n')), 1);
        QVERIFY2(e.ausgabe.contains(QStringLiteral("läuft bereits")), qPrintable(e.ausgabe));
        // It left before touching any data.
        QVERIFY(!QFileInfo::exists(ordner.datei(QStringLiteral("roaming/Kelvaro/kelvaro.db"))));
    }

    // The line of a quiet start beside a running instance is in the stored language, and the
    // data stays untouched all the same.
    void stiller_start_neben_laufender_instanz_englisch() {
        testbib::Datenordner ordner;
        const QString datei = ordner.datei(QStringLiteral("roaming/Kelvaro/kelvaro.db"));
        {
            db::Datenbank datenbank;
            datenbank.einstellung_setzen(QStringLiteral("sprache"), QStringLiteral("en"));
            // Closed before content and time are noted, so that the test's own writing is finished
            // by then.
            datenbank.schliessen();
        }
        const auto inhalt = [&] {
            QFile f(datei);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray vorher = inhalt();
        // The time is compared in addition to the content, because a rewrite with the same bytes
        // would not show in the content.
        const QDateTime geaendert = QFileInfo(datei).lastModified();
        const QProcessEnvironment umgebung = programmumgebung(ordner);
        Umgebung laufzeit("XDG_RUNTIME_DIR", umgebung.value(QStringLiteral("XDG_RUNTIME_DIR")).toLocal8Bit());
        plattform::Instanzmarke marke;
        QVERIFY(marke.gesetzt());

        const Ergebnis e = starten(ordner, {QStringLiteral("--auto")});
        QCOMPARE(e.code, 0);
        // Only the test's own language changes here, to build the expected text, and only after
        // the program has ended. The program itself had to find "en" in the store.
        sprache::waehlen(QStringLiteral("en"));
        const QString erwartet =
            sprache::t("{programm} läuft bereits; der automatische Lauf entfällt.", {{u"programm", basis::PROGRAMM}});
        QCOMPARE(e.ausgabe.trimmed(), erwartet);
        QCOMPARE(inhalt(), vorher);
        QCOMPARE(QFileInfo(datei).lastModified(), geaendert);
        QVERIFY(!QFileInfo::exists(datei + QStringLiteral("-journal")));
    }

    void start_ohne_datenbank_endet_mit_fehler() {
        testbib::Datenordner ordner;
        // A folder under the name of the database file can be created on any system and makes
        // opening it fail without playing with permissions.
        QVERIFY(QDir().mkpath(ordner.datei(QStringLiteral("roaming/Kelvaro/kelvaro.db"))));
        const Ergebnis e = starten(ordner, {QStringLiteral("--auto")});
        // The quiet start must end by itself and write its reason to standard error. A message box
        // would wait for a click that never comes, and starten would return -1 after its time
        // limit.
        QCOMPARE(e.code, 1);
        QVERIFY2(e.fehler.contains(QStringLiteral("Die Datenbank konnte nicht geöffnet werden.")), qPrintable(e.fehler));
    }
};

// Provides the main function with a QApplication, which the windows and dialogs above need. The
// child processes enter through it as well and then run only the slot named in their call.
QTEST_MAIN(TestStart)
#include "test_start.moc"
