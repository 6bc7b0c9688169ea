// Opening the database: the program folders and the takeover of folders and files left under
// earlier product names, the first start, files that cannot be opened, the settings store,
// a read-only reader in a worker thread and closing.
#include "basis/fehler.h"
#include "bib/werte.h"
#include "basis/uhr.h"
#include "bib/datenordner.h"
#include "bib/sprache.h"
#include "db/datenbank.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QtTest>

#include <sqlite3.h>
#include <unistd.h>

#include <optional>
#include <thread>

using db::Datenbank;
using db::Verbindung;
using db::Wert;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// Creates the missing parent folders first, because tests put files into the program folder before
// anything else has made it. A failed QVERIFY leaves only this helper: the test counts as failed,
// but its remaining lines still run.
void schreiben(const QString& pfad, const QByteArray& inhalt) {
    QDir().mkpath(QFileInfo(pfad).path());
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
}

// The marker text separates a file that cannot be opened from one that is merely empty, so a
// comparison with an expected content also fails when the file is gone.
QByteArray lesen(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

// Names in a folder, sorted; folders end in "/".
QStringList eintraege(const QString& ordner) {
    // Hidden entries are listed too, so a leftover with a leading dot would show up in the
    // comparisons. A folder that does not exist gives an empty list, the same as an empty one.
    QStringList n;
    for (const QFileInfo& i : QDir(ordner).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        n << i.fileName() + (i.isDir() ? s("/") : QString());
    return n;
}

// Replaces the rename of the takeovers while it lives.
struct Umbenennen {
    // The member initialiser copies the current function before the constructor body overwrites
    // it; the destructor puts that copy back. Tests give the object a block of its own so that the
    // code after the block runs with the real rename again.
    std::function<bool(const QString&, const QString&)> alt = db::detail::umbenennen;
    explicit Umbenennen(std::function<bool(const QString&, const QString&)> neu) { db::detail::umbenennen = std::move(neu); }
    ~Umbenennen() { db::detail::umbenennen = alt; }
};

// Sets up entries under `basis`: "Name/" is a folder holding a file "marke" with its name,
// "Name/-" an empty folder, "Name" a plain file.
void anlegen(const QString& basis, const QStringList& was) {
    // The content written is what later tells where a folder came from. "Halvexa/" becomes
    // Halvexa/marke with the text "Halvexa"; once the folder has been renamed to Kelvaro,
    // Kelvaro/marke still says "Halvexa". "Kelvaro/-" loses its last two characters and leaves
    // just the empty folder Kelvaro.
    for (const QString& e : was) {
        if (e.endsWith(QLatin1String("/-"))) {
            QDir().mkpath(basis + u'/' + e.chopped(2));
        } else if (e.endsWith(u'/')) {
            const QString name = e.chopped(1);
            schreiben(basis + u'/' + name + s("/marke"), name.toUtf8());
        } else {
            schreiben(basis + u'/' + e, "datei");
        }
    }
}

}  // namespace

class TestDatenbank : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;

    QString kelvaro() const { return ordner->roaming() + s("/Kelvaro"); }

private slots:
    // Qt Test calls init and cleanup around every test function and, for functions with data,
    // around every row. Each row therefore starts with a new set of folders and cannot meet files
    // that an earlier row left.
    void init() { ordner = std::make_unique<testbib::Datenordner>(); }
    void cleanup() { ordner.reset(); }

    // Own numbers are compared through one key; SQL and C++ must give the same groups.
    void nummer_schluessel_data() {
        QTest::addColumn<QString>("nummer");
        QTest::addColumn<QString>("schluessel");
        QTest::newRow("ascii") << " A-100 " << "a-100";
        QTest::newRow("umlaut") << "ÄRGER-1" << "ärger-1";
        // Simple lower-casing would keep the ß. The expected "ss" needs case folding, which may
        // lengthen the text.
        QTest::newRow("eszett") << "Straße7" << "strasse7";
        // A no-break space in front and an em space behind: trimming has to know Unicode white
        // space, not just the ASCII blank.
        QTest::newRow("geschuetztes-leerzeichen") << "\u00a0x1\u2003" << "x1";
        // Only the ends are trimmed; two blanks inside a number stay two, so "a  b" and "a b"
        // remain different numbers.
        QTest::newRow("innen-bleibt") << "a  b" << "a  b";
        QTest::newRow("leer") << "" << "";
    }
    void nummer_schluessel() {
        QFETCH(QString, nummer);
        QFETCH(QString, schluessel);
        QCOMPARE(db::nummer_schluessel(nummer), schluessel);
        // The SQL function belongs to the connection, so a database is opened to reach it. The
        // same input goes through the C++ function above and through SQL, and both must match the
        // same expected key. NULL has to stay NULL and not become the empty key.
        Datenbank d(ordner->datei(s("t.db")));
        QCOMPARE(db::als_text(d.con.wert(u"SELECT nummer_schluessel(?)", {nummer})), schluessel);
        QVERIFY(db::ist_null(d.con.wert(u"SELECT nummer_schluessel(NULL)")));
    }

    void ordner_uebernahme_data() {
        // The lists use the notation of anlegen before the call and of eintraege after it. The
        // latter writes "Kelvaro/" for a full and for an empty folder alike, so the column "marke"
        // is needed to tell a takeover from a newly made folder.
        QTest::addColumn<QStringList>("vorher");
        QTest::addColumn<QString>("marke");       // content of Kelvaro/marke, empty: none
        QTest::addColumn<QStringList>("nachher");  // entries of the base folder afterwards
        QTest::newRow("nichts") << QStringList{} << "" << QStringList{"Kelvaro/"};
        // With both earlier folders present only Halvexa is renamed; Dunmora stays where it is and
        // nothing is merged.
        QTest::newRow("halvexa-vor-dunmora") << QStringList{"Halvexa/", "Dunmora/"} << "Halvexa"
                                             << QStringList{"Dunmora/", "Kelvaro/"};
        QTest::newRow("nur-dunmora") << QStringList{"Dunmora/"} << "Dunmora" << QStringList{"Kelvaro/"};
        // A plain file named Halvexa is no candidate. It is passed over and left in place, and the
        // search goes on to Dunmora.
        QTest::newRow("halvexa-als-datei") << QStringList{"Halvexa", "Dunmora/"} << "Dunmora"
                                           << QStringList{"Halvexa", "Kelvaro/"};
        // The mere existence of Kelvaro decides, not its content: even an empty one prevents the
        // takeover, and Halvexa keeps its files.
        QTest::newRow("kelvaro-leer-stoppt") << QStringList{"Kelvaro/-", "Halvexa/"} << ""
                                             << QStringList{"Halvexa/", "Kelvaro/"};
    }
    void ordner_uebernahme() {
        QFETCH(QStringList, vorher);
        QFETCH(QString, marke);
        QFETCH(QStringList, nachher);
        anlegen(ordner->roaming(), vorher);
        QCOMPARE(db::data_dir(), kelvaro());
        QCOMPARE(eintraege(ordner->roaming()), nachher);
        if (!marke.isEmpty()) QCOMPARE(lesen(kelvaro() + s("/marke")), marke.toUtf8());
        // A second call only finds the folder.
        QCOMPARE(db::data_dir(), kelvaro());
        QCOMPARE(eintraege(ordner->roaming()), nachher);
    }

    void lokaler_ordner_und_leere_variable() {
        // The local folder follows the same takeover as the roaming one, here from Dunmora.
        anlegen(ordner->lokal(), {s("Dunmora/")});
        QCOMPARE(db::lokal_dir(), ordner->lokal() + s("/Kelvaro"));
        QCOMPARE(lesen(ordner->lokal() + s("/Kelvaro/marke")), QByteArray("Dunmora"));
        // The variable is set but empty. That has to count as not set, since otherwise the path
        // would be built on an empty base; the folder below the home directory is used and created
        // instead.
        qputenv("APPDATA", "");
        QCOMPARE(db::data_dir(), ordner->home() + s("/.local/share/Kelvaro"));
        QVERIFY(QFileInfo(ordner->home() + s("/.local/share/Kelvaro")).isDir());
    }

    void misslungene_ordner_uebernahme() {
        anlegen(ordner->roaming(), {s("Halvexa/"), s("Dunmora/")});
        {
            // Every rename fails inside this block. The call must still deliver a usable, empty
            // program folder. After the block the real rename is back, so the later call would be
            // able to move Halvexa; that it does not shows that the existing Kelvaro folder alone
            // ends the search.
            Umbenennen sperre([](const QString&, const QString&) { return false; });
            QCOMPARE(db::data_dir(), kelvaro());
        }
        QCOMPARE(eintraege(ordner->roaming()), (QStringList{"Dunmora/", "Halvexa/", "Kelvaro/"}));
        QCOMPARE(eintraege(kelvaro()), QStringList{});
        // The next call finds the program folder and leaves both earlier ones alone.
        db::data_dir();
        QCOMPARE(eintraege(ordner->roaming()), (QStringList{"Dunmora/", "Halvexa/", "Kelvaro/"}));
    }

    void ordner_nicht_anlegbar() {
        // A file occupies the name of the program folder, so the folder cannot be created. The
        // call has to throw and name the path in its message rather than return a path that is no
        // folder.
        schreiben(kelvaro(), "eine Datei");
        try {
            db::data_dir();
            QFAIL("kein Fehler");
        } catch (const basis::Laufzeitfehler& f) {
            QVERIFY2(f.meldung().contains(kelvaro()), qPrintable(f.meldung()));
        }
    }

    void datei_uebernahme_data() {
        QTest::addColumn<QStringList>("vorher");
        QTest::addColumn<QString>("pfad");
        // Each entry reads "name now=content", and the content is the name the file had at the
        // start. "kelvaro.db=halvexa.db" thus means that halvexa.db was renamed, while
        // "kelvaro.db=kelvaro.db" is a file that was there all along.
        QTest::addColumn<QStringList>("nachher");
        QTest::newRow("keine") << QStringList{} << "kelvaro.db" << QStringList{};
        QTest::newRow("halvexa-vor-dunmora") << QStringList{"halvexa.db", "dunmora.db"} << "kelvaro.db"
                                             << QStringList{"dunmora.db=dunmora.db", "kelvaro.db=halvexa.db"};
        QTest::newRow("nur-dunmora") << QStringList{"dunmora.db"} << "kelvaro.db" << QStringList{"kelvaro.db=dunmora.db"};
        QTest::newRow("kelvaro-da") << QStringList{"kelvaro.db", "halvexa.db"} << "kelvaro.db"
                                    << QStringList{"halvexa.db=halvexa.db", "kelvaro.db=kelvaro.db"};
        // SQLite finds its journal, log and shared-memory files by the name of the database. They
        // have to be renamed together with it, or changes that exist only in them would be lost to
        // the database.
        QTest::newRow("begleiter-ziehen-mit")
            << QStringList{"halvexa.db", "halvexa.db-journal", "halvexa.db-wal", "halvexa.db-shm"} << "kelvaro.db"
            << QStringList{"kelvaro.db=halvexa.db", "kelvaro.db-journal=halvexa.db-journal", "kelvaro.db-shm=halvexa.db-shm",
                           "kelvaro.db-wal=halvexa.db-wal"};
        // A journal without its database would be replayed into the file taken over.
        QTest::newRow("verwaister-begleiter") << QStringList{"halvexa.db", "kelvaro.db-journal"} << "kelvaro.db"
                                              << QStringList{"kelvaro.db=halvexa.db"};
    }
    void datei_uebernahme() {
        QFETCH(QStringList, vorher);
        QFETCH(QString, pfad);
        QFETCH(QStringList, nachher);
        // The files hold their own names as text and are no databases, which is enough here
        // because only the path is asked for and no Datenbank is constructed.
        for (const QString& n : vorher) schreiben(kelvaro() + u'/' + n, n.toUtf8());
        QCOMPARE(Datenbank::_datenbankpfad(), kelvaro() + u'/' + pfad);
        QStringList ist;
        for (const QString& n : eintraege(kelvaro())) ist << n + u'=' + QString::fromUtf8(lesen(kelvaro() + u'/' + n));
        QCOMPARE(ist, nachher);
    }

    void misslungene_datei_uebernahme() {
        const QString halvexa = kelvaro() + s("/halvexa.db");
        QDir().mkpath(kelvaro());
        {
            // A real database this time, since the second half of the test opens it and reads
            // settings from it. It is closed before the companion file is laid beside it by hand.
            Datenbank alt(halvexa);
            alt.einstellung_setzen(s("sprache"), s("en"));
            alt.schliessen();
        }
        schreiben(halvexa + s("-shm"), "shm");
        {
            // The companion moves, the file itself does not: the companion must come back.
            Umbenennen sperre([](const QString& von, const QString& nach) {
                // Paths ending in ".db" are refused and the others are really renamed. The way
                // back from kelvaro.db-shm to halvexa.db-shm passes as well, which the undo
                // depends on.
                return !von.endsWith(s(".db")) && QFile::rename(von, nach);
            });
            // When the database cannot be moved, its old path is returned, and the program works
            // on with the old file instead of starting an empty new one beside it.
            QCOMPARE(Datenbank::_datenbankpfad(), halvexa);
            QCOMPARE(eintraege(kelvaro()), (QStringList{"halvexa.db", "halvexa.db-shm"}));
            Datenbank d;
            QCOMPARE(d.pfad, halvexa);
            QCOMPARE(d.einstellung(s("sprache")), s("en"));
            d.einstellung_setzen(s("thema"), s("dunkel"));
            d.schliessen();
        }
        // The temporary ends with this statement, so its connection is gone before the next
        // opening renames the file.
        QCOMPARE(Datenbank(halvexa).einstellung(s("thema")), s("dunkel"));
        // The next opening tries again.
        Datenbank d;
        QCOMPARE(d.pfad, kelvaro() + s("/kelvaro.db"));
        QCOMPARE(d.einstellung(s("thema")), s("dunkel"));
    }

    void ordner_und_datei_aus_halvexa() {
        // Both takeovers run in one start: first the folder Halvexa becomes Kelvaro, then
        // halvexa.db inside it becomes kelvaro.db. The setting written before must come out at the
        // end of that chain.
        QDir().mkpath(ordner->roaming() + s("/Halvexa"));
        Datenbank(ordner->roaming() + s("/Halvexa/halvexa.db")).einstellung_setzen(s("listen_zoom"), 130);
        Datenbank d;
        QCOMPARE(d.pfad, kelvaro() + s("/kelvaro.db"));
        QCOMPARE(d.einstellung(s("listen_zoom")), s("130"));
        QVERIFY(!QFileInfo::exists(ordner->roaming() + s("/Halvexa")));
        QVERIFY(!QFileInfo::exists(kelvaro() + s("/halvexa.db")));
    }

    void erster_start() {
        // The clock stands at 08:05:09.700 so that the stored time shows how fractions are
        // treated: they are cut off, not rounded up to second 10.
        basis::TestUhr uhr(QDateTime(QDate(2026, 3, 1), QTime(8, 5, 9, 700)));
        Datenbank d;
        QCOMPARE(d.pfad, kelvaro() + s("/kelvaro.db"));
        QVERIFY(QFileInfo(d.pfad).isFile());
        const auto profil = d.con.abfrage(u"SELECT name, ordner, beschreibung, angelegt_am FROM browserprofil");
        QCOMPARE(profil.size(), size_t(1));
        QCOMPARE(profil[0]["name"], Wert(s("Standard")));
        QCOMPARE(profil[0]["ordner"], Wert(s("browser")));
        QCOMPARE(profil[0]["beschreibung"], Wert(s("Ursprüngliche Anmeldungen und Marktauswahl")));
        QCOMPARE(profil[0]["angelegt_am"], Wert(s("2026-03-01T08:05:09")));

        const auto& vorgaben = db::STANDARD_EINSTELLUNGEN();
        // The number is fixed on purpose of comparison with the table itself: whoever adds or
        // removes a default has to change it here and in the row check below.
        QCOMPARE(vorgaben.size(), size_t(46));
        // Ordering by rowid gives the order of insertion, so the loop checks the sequence of the
        // defaults as well as their keys and values.
        const auto zeilen = d.con.abfrage(u"SELECT schluessel, wert FROM einstellungen ORDER BY rowid");
        QCOMPARE(zeilen.size(), size_t(46));
        for (size_t i = 0; i < vorgaben.size(); ++i) {
            QCOMPARE(zeilen[i][0], Wert(vorgaben[i].first));
            QCOMPARE(zeilen[i][1], Wert(vorgaben[i].second));
        }
        QVERIFY(db::als_ganz(d.con.wert(u"SELECT COUNT(*) FROM abkuerzung WHERE eigen = 0")).value_or(0) > 0);
        QCOMPARE(d.wiederhergestellte_preise, 0);
        QCOMPARE(d.wiederhergestellte_feldwerte, 0);
        QCOMPARE(d.bereinigte_seitenhinweise, 0);
        // The first start must have committed its own writes. A transaction left open would keep
        // the write lock, and its rows would vanish on closing.
        QVERIFY(!d.con.in_transaktion());
        // A second program instance or a backup may hold the file for a moment: wait 5 s.
        // (The program's own busy handler keeps it; SQLite's busy_timeout pragma does not see it.)
        QCOMPARE(d.con.wartezeit(), 5000);
        // SQLite keeps this switch per connection and normally has it off, so each opening has to
        // turn it on.
        QCOMPARE(db::als_ganz(d.con.wert(u"PRAGMA foreign_keys")), 1);
    }

    void vorgaben_stichproben_data() {
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QString>("wert");
        QTest::newRow("erste") << "warte_ms" << "2500";
        QTest::newRow("leer") << "user_agent" << "";
        QTest::newRow("sprache") << "sprache" << "auto";
        QTest::newRow("uhrzeit") << "zeitplan_uhrzeit" << "06:00";
        QTest::newRow("schwelle") << "mail_schwelle" << "5.0";
        QTest::newRow("json") << "haendler_praxistests" << "[]";
        QTest::newRow("letzte") << "preisbeleg_speicher_mb" << "250";
    }
    void vorgaben_stichproben() {
        QFETCH(QString, schluessel);
        QFETCH(QString, wert);
        Datenbank d(ordner->datei(s("t.db")));
        // The fallback text exposes a key that is absent, which would otherwise look like the
        // empty default of user_agent.
        const QString ist = d.einstellung(schluessel, s("<fehlt>"));
        QCOMPARE(ist, wert);
        // Qt treats a null and an empty QString as equal, so the comparison above cannot notice a
        // null; this line does.
        QVERIFY(!ist.isNull());
    }

    void gegebener_pfad_beruehrt_keinen_datenordner() {
        anlegen(ordner->roaming(), {s("Halvexa/")});
        const QString anderswo = ordner->datei(s("anderswo/eigen.db"));
        QDir().mkpath(QFileInfo(anderswo).path());
        Datenbank d(anderswo);
        QCOMPARE(d.pfad, anderswo);
        QVERIFY(QFileInfo(anderswo).isFile());
        // Halvexa is still there under its old name: with a path given, the takeover of folders
        // did not run. The opening without a path further down does use the program folder.
        QCOMPARE(eintraege(ordner->roaming()), QStringList{"Halvexa/"});
        d.schliessen();
        // An empty text counts as no path.
        Datenbank standard{QString(s(""))};
        QCOMPARE(standard.pfad, kelvaro() + s("/kelvaro.db"));
    }

    void nicht_oeffenbar_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("grund");
        QTest::newRow("keine-datenbank") << "muell" << "keine Datenbank";
        // The empty reason is contained in any message, so this row checks just the path and the
        // general sentence.
        QTest::newRow("ordner") << "ordner" << "";
        QTest::newRow("ohne-schreibrecht") << "nurlesen" << "Schreibrechte";
    }
    void nicht_oeffenbar() {
        QFETCH(QString, art);
        QFETCH(QString, grund);
        const QString pfad = ordner->datei(s("kaputt.db"));
        bool gesperrt = false;
        if (art == u"muell") {
            // 35 bytes repeated 200 times make 7000, far more than the 100 bytes of an SQLite
            // header, so the file is judged by its content and not taken for an empty new
            // database.
            schreiben(pfad, QByteArray("Das ist keine Datenbank, nur Text. ").repeated(200));
        } else if (art == u"ordner") {
            QDir().mkpath(pfad);
        } else {
            // A valid database is made first, so that the missing write permission is the only
            // cause left for the failure.
            Datenbank(pfad).schliessen();
            // Root ignores permission bits. For root the file is made immutable with chattr
            // instead, and the row is skipped where that does not work.
            if (geteuid() != 0) {
                QFile::setPermissions(pfad, QFile::ReadOwner);
            } else if (QProcess::execute(s("chattr"), {s("+i"), pfad}) == 0) {
                gesperrt = true;
            } else {
                QSKIP("Als root ohne chattr lässt sich eine Datei nicht schreibschützen.");
            }
        }
        QString meldung;
        try {
            Datenbank d(pfad);
        } catch (const basis::Laufzeitfehler& f) {
            meldung = f.meldung();
        }
        // Lifted before the checks, because a failing QVERIFY returns at once and an immutable
        // file could not be deleted with the test folder.
        if (gesperrt) QProcess::execute(s("chattr"), {s("-i"), pfad});
        QVERIFY2(meldung.contains(s("„") + pfad + s("“")), qPrintable(meldung));
        QVERIFY2(meldung.contains(s("konnte nicht geöffnet werden")), qPrintable(meldung));
        QVERIFY2(meldung.contains(grund), qPrintable(meldung));
    }

    // Another program holds the write lock of a closed store (a sync tool: BEGIN IMMEDIATE and a
    // write) when the program starts: the opening waits for it as any statement does, and opens
    // once it is gone; a lock kept beyond the wait fails with the reason said once, in the
    // interface language.
    void oeffnen_unter_sperre_data() {
        QTest::addColumn<bool>("losgelassen");
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("grund");
        QTest::newRow("losgelassen") << true << "de" << "";
        QTest::newRow("gehalten") << false << "de" << "Die Datenbank wird von einem anderen Programm gesperrt.";
        QTest::newRow("gehalten, englisch") << false << "en" << "The database is locked by another program.";
    }
    void oeffnen_unter_sperre() {
        QFETCH(bool, losgelassen);
        QFETCH(QString, sprache);
        QFETCH(QString, grund);
        const QString pfad = ordner->datei(s("t.db"));
        // Creates the store and closes it, which leaves it in the plain journal. The opening under
        // test then has to switch it to the write-ahead log, and that switch is what the foreign
        // lock holds up.
        Datenbank(pfad).schliessen();
        QCOMPARE(db::als_text(Verbindung(pfad).wert(u"PRAGMA journal_mode")), s("delete"));
        Verbindung anderer(pfad);
        anderer.skript(u"BEGIN IMMEDIATE; UPDATE einstellungen SET wert = 'x' WHERE schluessel = 'user_agent'");
        int runden = 0;
        // The hook is called while the opening waits. On its third call it commits for the other
        // connection, which frees the lock and makes the value 'x' visible; in the held rows it
        // only counts, until the wait runs out.
        db::detail::beim_journal_warten = [&] {
            if (++runden == 3 && losgelassen) anderer.commit();
        };
        const testbib::Sprache gewaehlt(sprache);
        QString meldung;
        try {
            Datenbank d(pfad);
            QCOMPARE(d.einstellung(s("user_agent")), s("x"));
            QCOMPARE(db::als_text(d.con.wert(u"PRAGMA journal_mode")), s("wal"));
        } catch (const basis::Laufzeitfehler& f) {
            meldung = f.meldung();
        }
        // The hook refers to local variables of this function, so it is cleared before any check
        // can return.
        db::detail::beim_journal_warten = {};
        anderer.rollback();
        // Proves that the opening really waited and did not get past the lock by chance.
        QVERIFY(runden >= 3);
        if (losgelassen) {
            QVERIFY2(meldung.isEmpty(), qPrintable(meldung));
            return;
        }
        QVERIFY2(meldung.contains(pfad), qPrintable(meldung));
        QCOMPARE(meldung.count(grund), 1);
        // Nothing of the other language in it.
        QVERIFY2(!meldung.contains(sprache == u"de" ? s("locked") : s("gesperrt")), qPrintable(meldung));
        QVERIFY2(!meldung.contains(sprache == u"de" ? s("could not") : s("konnte")), qPrintable(meldung));
    }

    void einstellung_setzen_textformen_data() {
        // "art" selects the C++ type the value is passed as; "gespeichert" is the text that has to
        // arrive, since settings are kept as text.
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<QString>("gespeichert");
        QTest::newRow("text") << "text" << "abc" << "abc";
        QTest::newRow("leerer-text") << "text" << "" << "";
        // Passed as const char*. C++ converts a pointer to bool in preference to a QString, so
        // without handling of its own this text would end up as "True".
        QTest::newRow("zeichen") << "zeichen" << "Händler" << "Händler";
        QTest::newRow("ganz") << "int" << "3000" << "3000";
        // Lies beyond 32 bits and would be mangled if it went through int.
        QTest::newRow("negativ-64") << "int64" << "-9000000000" << "-9000000000";
        QTest::newRow("gleitkomma") << "double" << "7.5" << "7.5";
        // A whole number passed as double keeps its ".0", so the stored text differs from that of
        // the int 5.
        QTest::newRow("ganze-gleitkomma") << "double" << "5" << "5.0";
        QTest::newRow("klein") << "double" << "0.00001" << "1e-05";
        QTest::newRow("kurz") << "double" << "0.1" << "0.1";
        QTest::newRow("wahr") << "bool" << "1" << "True";
        QTest::newRow("falsch") << "bool" << "0" << "False";
    }
    void einstellung_setzen_textformen() {
        QFETCH(QString, art);
        QFETCH(QString, eingabe);
        QFETCH(QString, gespeichert);
        const QString pfad = ordner->datei(s("t.db"));
        Datenbank d(pfad);
        const QString k = s("testschluessel");
        // The key exists before the real write, so every row exercises the overwriting; the count
        // of 1 at the end shows that no second row was added.
        d.einstellung_setzen(k, s("vorher"));
        if (art == u"text")
            d.einstellung_setzen(k, eingabe);
        else if (art == u"zeichen")
            d.einstellung_setzen(k, eingabe.toUtf8().constData());
        else if (art == u"int")
            d.einstellung_setzen(k, eingabe.toInt());
        else if (art == u"int64")
            d.einstellung_setzen(k, eingabe.toLongLong());
        else if (art == u"double")
            d.einstellung_setzen(k, eingabe.toDouble());
        else
            d.einstellung_setzen(k, eingabe == u"1");
        QCOMPARE(d.einstellung(k), gespeichert);
        // Committed at once: another connection sees it.
        Verbindung anderer = Verbindung::nur_lesen(pfad);
        QCOMPARE(anderer.wert(u"SELECT wert FROM einstellungen WHERE schluessel = ?", {k}), Wert(gespeichert));
        QCOMPARE(db::als_ganz(anderer.wert(u"SELECT COUNT(*) FROM einstellungen WHERE schluessel = ?", {k})), 1);
    }

    void einstellung_lesen() {
        Datenbank d(ordner->datei(s("t.db")));
        // Three cases are kept apart: a missing key gives the fallback, a stored NULL gives a null
        // text or no value in spite of the fallback, and a stored empty text comes back empty but
        // not null.
        QCOMPARE(d.einstellung(s("gibt_es_nicht")), s(""));
        QVERIFY(!d.einstellung(s("gibt_es_nicht")).isNull());
        QCOMPARE(d.einstellung(s("gibt_es_nicht"), s("vorgabe")), s("vorgabe"));
        QCOMPARE(d.einstellung_wert(s("gibt_es_nicht"), s("vorgabe")).value_or(s("<nichts>")), s("vorgabe"));
        // The key is compared exactly.
        QCOMPARE(d.einstellung(s("WARTE_MS"), s("x")), s("x"));

        d.con.ausfuehren(u"UPDATE einstellungen SET wert = NULL WHERE schluessel = 'warte_ms'");
        d.con.commit();
        QVERIFY(d.einstellung(s("warte_ms"), s("vorgabe")).isNull());
        QVERIFY(!d.einstellung_wert(s("warte_ms"), s("vorgabe")).has_value());

        d.einstellung_setzen(s("leer"), s(""));
        QVERIFY(!d.einstellung(s("leer"), s("vorgabe")).isNull());
        QCOMPARE(d.einstellung(s("leer"), s("vorgabe")), s(""));
    }

    void oeffnen_behaelt_einstellungen() {
        const QString pfad = ordner->datei(s("t.db"));
        {
            Datenbank d(pfad);
            d.einstellung_setzen(s("timeout_s"), 60);
            d.einstellung_setzen(s("eigener_schluessel"), s("x"));
            // A missing default is filled in again on the next opening: pause_ms returns as 800. A
            // row that exists is left alone whatever it holds, so the NULL in thema and the
            // changed profile survive.
            d.con.ausfuehren(u"DELETE FROM einstellungen WHERE schluessel = 'pause_ms'");
            d.con.ausfuehren(u"UPDATE einstellungen SET wert = NULL WHERE schluessel = 'thema'");
            d.con.ausfuehren(u"UPDATE browserprofil SET ordner = 'browser_x', beschreibung = 'meins' WHERE name = 'Standard'");
            // Needed because closing discards what is not committed.
            d.con.commit();
            d.schliessen();
        }
        Datenbank d(pfad);
        QCOMPARE(d.einstellung(s("timeout_s")), s("60"));
        QCOMPARE(d.einstellung(s("eigener_schluessel")), s("x"));
        QCOMPARE(d.einstellung(s("pause_ms")), s("800"));
        QVERIFY(!d.einstellung_wert(s("thema")).has_value());
        QCOMPARE(d.con.wert(u"SELECT ordner || '/' || beschreibung FROM browserprofil WHERE name = 'Standard'"), Wert(s("browser_x/meins")));
    }

    void schliessen_trotz_sperre() {
        const QString pfad = ordner->datei(s("t.db"));
        Datenbank d(pfad);
        Verbindung anderer(pfad);
        // The foreign lock prevents the close from putting the file back into the plain journal.
        // It must neither throw nor leave the connection open.
        anderer.ausfuehren(u"BEGIN EXCLUSIVE");
        d.schliessen();
        QVERIFY(!d.con.offen());
        anderer.rollback();
    }

    // The close leaves one file in the plain journal, also beside a connection of the program's
    // that closes meanwhile (a worker stopped by the quit: it lets go when the close waits for
    // it). Beside one that stays (another program) the close ends all the same within a
    // second, and the log stays with that one.
    void schliessen_laesst_eine_datei_data() {
        QTest::addColumn<QString>("neben");
        QTest::newRow("allein") << "";
        QTest::newRow("neben einem Arbeiter") << "arbeiter";
        QTest::newRow("neben einem anderen Programm") << "programm";
    }
    void schliessen_laesst_eine_datei() {
        QFETCH(QString, neben);
        const QString pfad = ordner->datei(s("t.db"));
        Datenbank d(pfad);
        d.einstellung_setzen(s("user_agent"), s("vor dem Schliessen"));
        // Declared before the thread, so they are destroyed after it. If a check returns early,
        // the jthread joins on destruction while the semaphores it uses still exist.
        QSemaphore offen, zu;
        std::jthread arbeiter;
        if (!neben.isEmpty()) {
            arbeiter = std::jthread([&] {
                Verbindung eigene(pfad);
                // SQLite touches the file only on the first statement; without this read the
                // connection would not yet take part in the log.
                eigene.wert(u"SELECT COUNT(*) FROM einstellungen");
                offen.release();
                // The time limits keep a failed test from hanging for ever in the join.
                zu.tryAcquire(1, neben == u"arbeiter" ? 60000 : 20000);
            });
            QVERIFY(offen.tryAcquire(1, 20000));
        }
        int runden = 0;
        // The worker lets go only in the second waiting round, so the row passes only if the close
        // tries again after finding it there.
        db::detail::beim_journal_warten = [&] {
            if (++runden == 2 && neben == u"arbeiter") zu.release();
        };
        d.schliessen();
        db::detail::beim_journal_warten = {};
        const bool eine_datei = !QFileInfo::exists(pfad + s("-wal")) && !QFileInfo::exists(pfad + s("-shm"));
        if (neben == u"programm") {
            QVERIFY(runden > 0);
            // A second at most: its rounds, each at least 10 ms apart, are no more than that
            // many, however slow the machine.
            QVERIFY2(runden <= 1000 / 10 + 1, qPrintable(QString::number(runden)));
            // Has to be judged while the other connection is still open, hence the release
            // afterwards.
            QVERIFY(!eine_datei);
            zu.release();
        }
        // The worker's connection must be closed before the files and the journal mode are looked
        // at again.
        if (arbeiter.joinable()) arbeiter.join();
        if (neben != u"programm") {
            QVERIFY(eine_datei);
            QCOMPARE(db::als_text(Verbindung::nur_lesen(pfad).wert(u"PRAGMA journal_mode")), s("delete"));
        }
        QCOMPARE(db::als_text(Verbindung::nur_lesen(pfad).wert(u"SELECT wert FROM einstellungen WHERE schluessel = 'user_agent'")),
                 s("vor dem Schliessen"));
    }

    void schliessen_verwirft_offene_aenderungen() {
        const QString pfad = ordner->datei(s("t.db"));
        {
            Datenbank d(pfad);
            // Runs without a commit, so the close has to drop it and the default of 2500 is found
            // again.
            d.con.ausfuehren(u"UPDATE einstellungen SET wert = 'nie' WHERE schluessel = 'warte_ms'");
            d.schliessen();
        }
        QCOMPARE(Datenbank(pfad).einstellung(s("warte_ms")), s("2500"));
    }

    // A reader beside the program's instance, in a thread of its own: it reads what was
    // committed, with the program's SQL function, writes nothing, and its end leaves the
    // program's write-ahead log alone.
    void leser_in_eigenem_thread() {
        const QString pfad = ordner->datei(s("t.db"));
        Datenbank d(pfad);
        d.einstellung_setzen(s("warte_ms"), s("1234"));
        // Left uncommitted on purpose: the reader must still get 800 for pause_ms, while the
        // writing connection sees its own 'offen'.
        d.con.ausfuehren(u"UPDATE einstellungen SET wert = 'offen' WHERE schluessel = 'pause_ms'");
        QStringList gelesen;
        std::optional<int> schreibfehler;
        std::thread([&] {
            // Constructed inside the thread, because an instance refuses calls from any thread but
            // its own.
            Datenbank leser(Datenbank::NurLesen{}, pfad);
            gelesen << leser.einstellung(s("warte_ms")) << leser.einstellung(s("pause_ms"))
                    << db::als_text(leser.con.wert(u"SELECT nummer_schluessel(' Ab-1 ')"));
            // An exception leaving the thread function would end the whole process, so it is
            // caught here and its code is compared after the join.
            try {
                leser.einstellung_setzen(s("warte_ms"), s("1"));
            } catch (const db::SqlFehler& f) {
                schreibfehler = f.grundcode();
            }
        }).join();
        QCOMPARE(gelesen, (QStringList{s("1234"), s("800"), s("ab-1")}));
        QCOMPARE(schreibfehler, std::optional<int>(SQLITE_READONLY));
        QCOMPARE(db::als_text(d.con.wert(u"PRAGMA journal_mode")), s("wal"));
        QCOMPARE(d.einstellung(s("pause_ms")), s("offen"));
        d.con.rollback();
    }

    void anderer_thread_wird_abgewiesen() {
        Datenbank d(ordner->datei(s("t.db")));
        bool abgewiesen = false;
        std::thread t([&] {
            try {
                d.einstellung(s("warte_ms"));
            } catch (const basis::Laufzeitfehler&) {
                abgewiesen = true;
            }
        });
        // The join comes before the flag is read, so the two threads never access it at the same
        // time.
        t.join();
        QVERIFY(abgewiesen);
    }
};

// Supplies main with an application object that needs no display. The generated include after it
// is required because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestDatenbank)
#include "test_datenbank.moc"
