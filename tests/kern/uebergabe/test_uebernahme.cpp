// Taking over a staged hand-over package at start: what is set aside and moved in, which
// staged folders are refused, the database's companion files, and a failure on the way,
// after which the previous data must be back and the package must not be tried again.
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "bib/datenordner.h"
#include "bib/sicherungsbestand.h"
#include "bib/sprache.h"
#include "db/datenbank.h"
#include "sicherungen/sicherungen.h"
#include "db/verbindung.h"
#include "uebergabe/konstanten.h"
#include "uebergabe/uebernahme.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <functional>
#include <memory>

#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

void schreiben(const QString& datei, const QByteArray& inhalt) {
    QVERIFY(QDir().mkpath(QFileInfo(datei).path()));
    QFile f(datei);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(datei));
    f.write(inhalt);
}

QByteArray lesen(const QString& datei) {
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly)) return QByteArrayLiteral("<fehlt>");
    return f.readAll();
}

bool da(const QString& pfad) {
    const QFileInfo info(pfad);
    return info.exists() || info.isSymLink();
}

// The take-over backup folders in the data folder's `sicherungen`.
QStringList sicherungsordner(const QString& daten) {
    return QDir(daten + s("/sicherungen")).entryList({s("vor-uebernahme-*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// A failing take-over's message, or "kein Fehler".
QString fehler_von(const std::function<void()>& f) {
    try {
        f();
    } catch (const basis::Fehler& e) {
        return e.meldung();
    } catch (const std::exception& e) {
        return s("anderer Fehler: ") + QString::fromUtf8(e.what());
    }
    return s("kein Fehler");
}

// While it lives, the renames `verweigert` names fail as the operating system fails them;
// every other rename is the real one.
struct Umbenennen {
    std::function<bool(const QString&, const QString&)> echt = db::detail::umbenennen;
    explicit Umbenennen(std::function<bool(const QString& von, const QString& nach)> verweigert) {
        db::detail::umbenennen = [echt = echt, verweigert = std::move(verweigert)](const QString& von, const QString& nach) {
            return verweigert(von, nach) ? false : echt(von, nach);
        };
    }
    ~Umbenennen() { db::detail::umbenennen = echt; }
};

// A data folder with this computer's data, and a staged package beside it.
struct Bestand {
    // The moves are what these tests follow: the stand-in databases are a few bytes, and any
    // file opens; the opening itself has a test of its own.
    struct Oeffnen {
        std::function<qint64(const QString&)> echt = uebergabe::detail::datenbank_oeffnen;
        Oeffnen() { uebergabe::detail::datenbank_oeffnen = [](const QString&) { return qint64(0); }; }
        ~Oeffnen() { uebergabe::detail::datenbank_oeffnen = echt; }
    } oeffnen;
    testbib::Datenordner ordner;
    basis::TestUhr uhr{QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9))};
    QString daten = db::data_dir();
    QString offen = uebergabe::_pending_ordner();

    QString d(const QString& relativ) const { return daten + QLatin1Char('/') + relativ; }
    QString o(const QString& relativ) const { return offen + QLatin1Char('/') + relativ; }
    QString stempelordner() const { return d(s("sicherungen/vor-uebernahme-2026-03-01_14-05-09")); }

    // The live data: a database with the log of its last writes, two profiles, an earlier
    // backup and evidence pictures.
    void lebend() {
        schreiben(d(s("kelvaro.db")), "ALT");
        schreiben(d(s("kelvaro.db-wal")), "ALT-WAL");
        schreiben(d(s("kelvaro.db-shm")), "ALT-SHM");
        schreiben(d(s("kelvaro.db-journal")), "ALT-JOURNAL");
        schreiben(d(s("browser/Cookies")), "alt-standard");
        schreiben(d(s("browser_eigen/Cookies")), "nur-hier");
        schreiben(d(s("sicherungen/kelvaro-auto-1.db")), "frühere-sicherung");
        schreiben(d(s("preisbelege/alt.png")), "alt-bild");
    }

    void gestuft(bool mit_profilen = true, bool mit_belegen = true) {
        schreiben(o(uebergabe::_MANIFEST), R"({"typ": "kelvaro-vollpaket"})");
        schreiben(o(uebergabe::_DB_NAME), "NEU");
        if (mit_profilen) {
            schreiben(o(s("profile/browser/Cookies")), "neu-standard");
            schreiben(o(s("profile/browser_lager/Local Storage/x")), "neu-lager");
        }
        if (mit_belegen) schreiben(o(s("preisbelege/neu.png")), "neu-bild");
        marke();
    }

    void marke() { schreiben(o(uebergabe::_MARKE), R"({"vorgemerkt": "2026-03-01T14:00:00"})"); }

    // The live data and the whole package staged beside them: where most cases start.
    void bereit() {
        lebend();
        gestuft();
    }

    // After a failed take-over: the live data are all back where they were, with the
    // database's log, and the emptied backup folder is gone.
    void alles_zurueck() const {
        QCOMPARE(lesen(d(s("kelvaro.db"))), QByteArray("ALT"));
        QCOMPARE(lesen(d(s("kelvaro.db-wal"))), QByteArray("ALT-WAL"));
        QCOMPARE(lesen(d(s("browser/Cookies"))), QByteArray("alt-standard"));
        QCOMPARE(lesen(d(s("browser_eigen/Cookies"))), QByteArray("nur-hier"));
        QCOMPARE(lesen(d(s("preisbelege/alt.png"))), QByteArray("alt-bild"));
        QVERIFY(!da(d(s("browser_lager"))));
        QVERIFY(sicherungsordner(daten).isEmpty());
    }

    // The record of a failed take-over after which the previous data are back (handed to
    // `gemerkt` when given), and the package without its marker, so that no start tries it
    // again.
    void fehlschlag_vermerkt(std::optional<uebergabe::Uebernahme>* gemerkt = nullptr) const {
        const auto satz = uebergabe::letzte_uebernahme_holen();
        QVERIFY(satz);
        QVERIFY(satz->misslungen());
        QVERIFY(satz->wiederhergestellt);
        QVERIFY(!da(o(uebergabe::_MARKE)));
        if (gemerkt) *gemerkt = satz;
    }
};

}  // namespace

class TestUebernahme : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { uebergabe::letzte_uebernahme_holen(); }

    // ---- nothing staged: nothing changes, nothing is created

    void nichts_vorgemerkt_data() {
        QTest::addColumn<bool>("mit_db");
        QTest::addColumn<bool>("mit_marke");
        QTest::addColumn<bool>("db_als_ordner");
        QTest::newRow("kein Ordner") << false << false << false;
        QTest::newRow("nur die Datenbank") << true << false << false;
        QTest::newRow("nur die Marke") << false << true << false;
        QTest::newRow("Datenbank ist ein Ordner") << false << true << true;
    }
    void nichts_vorgemerkt() {
        QFETCH(bool, mit_db);
        QFETCH(bool, mit_marke);
        QFETCH(bool, db_als_ordner);
        Bestand b;
        b.lebend();
        if (mit_db) schreiben(b.o(uebergabe::_DB_NAME), "NEU");
        if (mit_marke) b.marke();
        if (db_als_ordner) QVERIFY(QDir().mkpath(b.o(uebergabe::_DB_NAME)));

        QCOMPARE(uebergabe::uebernahme_anwenden(), std::make_pair(false, QString()));
        QVERIFY(sicherungsordner(b.daten).isEmpty());
        QCOMPARE(lesen(b.d(s("kelvaro.db"))), QByteArray("ALT"));
        QCOMPARE(lesen(b.d(s("kelvaro.db-wal"))), QByteArray("ALT-WAL"));
        QCOMPARE(QFileInfo(b.offen).isDir(), mit_db || mit_marke);
        if (mit_db) QCOMPARE(lesen(b.o(uebergabe::_DB_NAME)), QByteArray("NEU"));
        QVERIFY(!uebergabe::letzte_uebernahme_holen());
    }

    // ---- a complete take-over

    void vollstaendige_uebernahme() {
        Bestand b;
        b.bereit();

        const auto [getan, pfad] = uebergabe::uebernahme_anwenden();
        QVERIFY(getan);
        QCOMPARE(pfad, QDir::toNativeSeparators(b.stempelordner()));
        const QString alt = b.stempelordner();

        // The package's data are in place ...
        QCOMPARE(lesen(b.d(s("kelvaro.db"))), QByteArray("NEU"));
        QCOMPARE(lesen(b.d(s("browser/Cookies"))), QByteArray("neu-standard"));
        QCOMPARE(lesen(b.d(s("browser_lager/Local Storage/x"))), QByteArray("neu-lager"));
        QCOMPARE(lesen(b.d(s("preisbelege/neu.png"))), QByteArray("neu-bild"));
        QVERIFY(!da(b.d(s("preisbelege/alt.png"))));
        // ... and no log of the old database lies beside the new one, where SQLite would
        // replay it into the new file.
        for (const char* endung : {"-wal", "-shm", "-journal"})
            QVERIFY2(!da(b.d(s("kelvaro.db") + s(endung))), endung);

        // The replaced data went to the backup folder under their own names, the database
        // with its companions.
        QCOMPARE(lesen(alt + s("/kelvaro.db")), QByteArray("ALT"));
        QCOMPARE(lesen(alt + s("/kelvaro.db-wal")), QByteArray("ALT-WAL"));
        QCOMPARE(lesen(alt + s("/kelvaro.db-shm")), QByteArray("ALT-SHM"));
        QCOMPARE(lesen(alt + s("/kelvaro.db-journal")), QByteArray("ALT-JOURNAL"));
        QCOMPARE(lesen(alt + s("/browser/Cookies")), QByteArray("alt-standard"));
        QCOMPARE(lesen(alt + s("/preisbelege/alt.png")), QByteArray("alt-bild"));
        QVERIFY(!da(alt + s("/browser_lager")));

        // What the package does not hold stays where it was.
        QCOMPARE(lesen(b.d(s("browser_eigen/Cookies"))), QByteArray("nur-hier"));
        QVERIFY(!da(alt + s("/browser_eigen")));
        QCOMPARE(lesen(b.d(s("sicherungen/kelvaro-auto-1.db"))), QByteArray("frühere-sicherung"));

        QVERIFY(!da(b.offen));
#ifdef Q_OS_UNIX
        // It holds the logins and cookies of the profiles set aside.
        QCOMPARE(QFileInfo(alt).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
#endif

        const auto satz = uebergabe::letzte_uebernahme_holen();
        QVERIFY(satz);
        QVERIFY(!satz->misslungen());
        QCOMPARE(satz->sicherung, pfad);
        QCOMPARE(satz->profile, QStringList({s("browser"), s("browser_lager")}));
        QVERIFY(!uebergabe::letzte_uebernahme_holen());
        // Taken over once: the next start finds nothing.
        QCOMPARE(uebergabe::uebernahme_anwenden(), std::make_pair(false, QString()));
    }

    void nur_die_datenbank_data() {
        QTest::addColumn<bool>("live_db");
        QTest::newRow("mit Datenbank") << true;
        QTest::newRow("ohne Datenbank") << false;
    }
    void nur_die_datenbank() {
        QFETCH(bool, live_db);
        Bestand b;
        b.lebend();
        if (!live_db) QVERIFY(QFile::remove(b.d(s("kelvaro.db"))));
        b.gestuft(false, false);

        QVERIFY(uebergabe::uebernahme_anwenden().first);
        QCOMPARE(lesen(b.d(s("kelvaro.db"))), QByteArray("NEU"));
        QCOMPARE(da(b.stempelordner() + s("/kelvaro.db")), live_db);
        // The stale log goes aside also without its database.
        QCOMPARE(lesen(b.stempelordner() + s("/kelvaro.db-wal")), QByteArray("ALT-WAL"));
        QVERIFY(!da(b.d(s("kelvaro.db-wal"))));
        QCOMPARE(lesen(b.d(s("browser/Cookies"))), QByteArray("alt-standard"));
        QCOMPARE(lesen(b.d(s("preisbelege/alt.png"))), QByteArray("alt-bild"));
        const auto satz = uebergabe::letzte_uebernahme_holen();
        QVERIFY(satz);
        QVERIFY(satz->profile.isEmpty());
    }

    // Only profile folder names come in: a staged `profile/sicherungen` would replace the
    // backups, anything else would be a stranger in the data folder.
    void profilnamen_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("angenommen");
        QTest::newRow("browser_a-1_z") << s("browser_a-1_z") << true;
        QTest::newRow("sicherungen") << s("sicherungen") << false;
        QTest::newRow("preisbelege") << s("preisbelege") << false;
        QTest::newRow("browser_x y") << s("browser_x y") << false;
        QTest::newRow("Browser") << s("Browser") << false;
        QTest::newRow("browser_ leer") << s("browser_") << false;
        QTest::newRow("browser_A") << s("browser_A") << false;
        QTest::newRow("browser_ä") << s("browser_ä") << false;
        QTest::newRow("browser_x.y") << s("browser_x.y") << false;
        QTest::newRow("browserx") << s("browserx") << false;
    }
    void profilnamen() {
        QFETCH(QString, name);
        QFETCH(bool, angenommen);
        Bestand b;
        b.lebend();
        schreiben(b.d(name + s("/a")), "alt");
        b.gestuft(false, false);
        schreiben(b.o(s("profile/") + name + s("/a")), "aus-dem-paket");

        QVERIFY(uebergabe::uebernahme_anwenden().first);
        QCOMPARE(lesen(b.d(name + s("/a"))), angenommen ? QByteArray("aus-dem-paket") : QByteArray("alt"));
        QCOMPARE(da(b.stempelordner() + QLatin1Char('/') + name), angenommen);
        QCOMPARE(lesen(b.d(s("sicherungen/kelvaro-auto-1.db"))), QByteArray("frühere-sicherung"));
        QCOMPARE(uebergabe::letzte_uebernahme_holen()->profile, angenommen ? QStringList{name} : QStringList());
        QVERIFY(!da(b.offen));
    }

#ifdef Q_OS_UNIX
    // A link in the staged profiles is never moved into the data folder.
    void profil_als_link() {
        Bestand b;
        b.lebend();
        schreiben(b.ordner.datei(s("fremd/Cookies")), "fremd");
        b.gestuft(false, false);
        QVERIFY(QDir().mkpath(b.o(s("profile"))));
        QVERIFY(QFile::link(b.ordner.datei(s("fremd")), b.o(s("profile/browser_link"))));
        QVERIFY(QFile::link(b.ordner.datei(s("fremd")), b.o(s("preisbelege"))));

        QVERIFY(uebergabe::uebernahme_anwenden().first);
        QVERIFY(!da(b.d(s("browser_link"))));
        QCOMPARE(lesen(b.d(s("preisbelege/alt.png"))), QByteArray("alt-bild"));
        QCOMPARE(lesen(b.ordner.datei(s("fremd/Cookies"))), QByteArray("fremd"));
        QVERIFY(uebergabe::letzte_uebernahme_holen()->profile.isEmpty());
    }
#endif

    // A refused rename makes phase 1 copy the entry aside, with its time stamps.
    void beiseitelegen_durch_kopie() {
        Bestand b;
        b.bereit();
        const QDateTime frueher(QDate(2025, 6, 1), QTime(8, 30));
        {
            QFile f(b.d(s("browser/Cookies")));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(frueher, QFileDevice::FileModificationTime));
        }
        const QString browser = b.d(s("browser"));
        const QString datenbank = b.d(s("kelvaro.db"));
        Umbenennen falle([&](const QString& von, const QString&) { return von == browser || von == datenbank; });

        QVERIFY(uebergabe::uebernahme_anwenden().first);
        QCOMPARE(lesen(b.stempelordner() + s("/browser/Cookies")), QByteArray("alt-standard"));
        QCOMPARE(QFileInfo(b.stempelordner() + s("/browser/Cookies")).lastModified(), frueher);
        QCOMPARE(lesen(b.stempelordner() + s("/kelvaro.db")), QByteArray("ALT"));
        QCOMPARE(lesen(b.d(s("browser/Cookies"))), QByteArray("neu-standard"));
        QCOMPARE(lesen(b.d(s("kelvaro.db"))), QByteArray("NEU"));
    }

    void zweite_uebernahme_derselben_sekunde() {
        Bestand b;
        b.lebend();
        schreiben(b.stempelordner() + s("/kelvaro.db"), "ERSTE");
        b.gestuft(false, false);

        const auto [getan, pfad] = uebergabe::uebernahme_anwenden();
        QVERIFY(getan);
        QCOMPARE(pfad, QDir::toNativeSeparators(b.stempelordner() + s("_2")));
        QCOMPARE(lesen(b.stempelordner() + s("/kelvaro.db")), QByteArray("ERSTE"));
        QCOMPARE(lesen(b.stempelordner() + s("_2/kelvaro.db")), QByteArray("ALT"));
    }

    // ---- failures: the previous data come back, the package is not tried again

    // Phase 2 fails at the entry whose target is named: what came in goes back, what was set
    // aside returns, with the database's log.
    void fehler_beim_hineinlegen_data() {
        QTest::addColumn<QString>("ziel");
        QTest::newRow("Datenbank") << s("kelvaro.db");
        QTest::newRow("Profil") << s("browser_lager");
        QTest::newRow("Preisbelege") << s("preisbelege");
    }
    void fehler_beim_hineinlegen() {
        QFETCH(QString, ziel);
        Bestand b;
        b.bereit();
        const QString gesperrt = b.d(ziel);
        const QString offen = b.offen;
        Umbenennen falle([&](const QString& von, const QString& nach) { return nach == gesperrt && von.startsWith(offen); });

        const QString meldung = fehler_von([] { uebergabe::uebernahme_anwenden(); });
        QVERIFY2(meldung.contains(ziel) && meldung.contains(s("nicht in den Datenordner")), qPrintable(meldung));

        b.alles_zurueck();
        QCOMPARE(lesen(b.d(s("kelvaro.db-shm"))), QByteArray("ALT-SHM"));
        QCOMPARE(lesen(b.d(s("kelvaro.db-journal"))), QByteArray("ALT-JOURNAL"));

        std::optional<uebergabe::Uebernahme> satz;
        b.fehlschlag_vermerkt(&satz);
        QVERIFY(satz);
        QCOMPARE(satz->fehler, meldung);
        QCOMPARE(satz->sicherung, QDir::toNativeSeparators(b.stempelordner()));
        QVERIFY(satz->profile.isEmpty());

        // The package is kept whole but without its marker: no start tries it again.
        QCOMPARE(lesen(b.o(uebergabe::_DB_NAME)), QByteArray("NEU"));
        QCOMPARE(lesen(b.o(s("profile/browser/Cookies"))), QByteArray("neu-standard"));
        QCOMPARE(uebergabe::uebernahme_anwenden(), std::make_pair(false, QString()));
        QCOMPARE(lesen(b.d(s("kelvaro.db"))), QByteArray("ALT"));
    }

    // The new database cannot leave the data folder again: the previous one stays in the
    // backup folder, and the record says so.
    void rueckweg_versperrt() {
        Bestand b;
        b.bereit();
        const QString belege = b.d(s("preisbelege"));
        const QString datenbank = b.d(s("kelvaro.db"));
        const QString offen = b.offen;
        Umbenennen falle([&](const QString& von, const QString& nach) {
            return (nach == belege && von.startsWith(offen)) || (von == datenbank && nach.startsWith(offen));
        });

        QVERIFY(fehler_von([] { uebergabe::uebernahme_anwenden(); }).contains(s("preisbelege")));
        QCOMPARE(lesen(b.d(s("kelvaro.db"))), QByteArray("NEU"));
        QCOMPARE(lesen(b.stempelordner() + s("/kelvaro.db")), QByteArray("ALT"));
        // Beside the database that stayed, no old log: it would be replayed into it.
        for (const char* endung : {"-wal", "-shm", "-journal"}) {
            QVERIFY2(!da(b.d(s("kelvaro.db") + s(endung))), endung);
            QVERIFY2(da(b.stempelordner() + s("/kelvaro.db") + s(endung)), endung);
        }
        // The rest came back.
        QCOMPARE(lesen(b.d(s("browser/Cookies"))), QByteArray("alt-standard"));
        QCOMPARE(lesen(b.d(s("preisbelege/alt.png"))), QByteArray("alt-bild"));

        const auto satz = uebergabe::letzte_uebernahme_holen();
        QVERIFY(satz && satz->misslungen());
        QVERIFY(!satz->wiederhergestellt);
        QCOMPARE(satz->sicherung, QDir::toNativeSeparators(b.stempelordner()));
        QVERIFY(!da(b.o(uebergabe::_MARKE)));
    }

#ifdef Q_OS_UNIX
    // An entry that can be neither moved nor copied aside stays in the data folder: the
    // staged one must not replace it with no copy kept, so nothing comes in.
    void eintrag_bleibt_liegen() {
        Bestand b;
        b.bereit();
        QCOMPARE(::mkfifo(QFile::encodeName(b.d(s("browser/rohr"))).constData(), 0600), 0);
        const QString browser = b.d(s("browser"));
        Umbenennen falle([&](const QString& von, const QString&) { return von == browser; });

        QVERIFY(fehler_von([] { uebergabe::uebernahme_anwenden(); }).contains(s("browser")));
        b.alles_zurueck();
        b.fehlschlag_vermerkt();
    }

    // A companion file of the database that can be neither moved nor copied aside stays in
    // the data folder: phase 1 itself ends the take-over. Phase 2 would not notice, as the
    // package brings no such file, and the old log would lie beside the new database.
    void begleiter_bleibt_liegen_data() {
        QTest::addColumn<QString>("name");
        for (const char* endung : db::BEGLEITER) {
            const QString name = uebergabe::_DB_NAME + QLatin1String(endung);
            QTest::newRow(qPrintable(name)) << name;
        }
    }
    void begleiter_bleibt_liegen() {
        QFETCH(QString, name);
        Bestand b;
        b.bereit();
        const QString begleiter = b.d(name);
        QVERIFY(QFile::remove(begleiter));
        QCOMPARE(::mkfifo(QFile::encodeName(begleiter).constData(), 0600), 0);
        Umbenennen falle([&](const QString& von, const QString&) { return von == begleiter; });

        QCOMPARE(fehler_von([] { uebergabe::uebernahme_anwenden(); }),
                 s("„%1“ im Datenordner ließ sich nicht beiseitelegen.").arg(name));
        // Not read: the pipe in a companion's place would block.
        QCOMPARE(lesen(b.d(s("kelvaro.db"))), QByteArray("ALT"));
        QVERIFY(QFileInfo(begleiter).exists());
        QCOMPARE(lesen(b.d(s("browser/Cookies"))), QByteArray("alt-standard"));
        QCOMPARE(lesen(b.d(s("preisbelege/alt.png"))), QByteArray("alt-bild"));
        QVERIFY(!da(b.d(s("browser_lager"))));
        QVERIFY(sicherungsordner(b.daten).isEmpty());
        b.fehlschlag_vermerkt();
        QCOMPARE(lesen(b.o(uebergabe::_DB_NAME)), QByteArray("NEU"));
    }
#endif

    void sicherungsordner_nicht_anlegbar() {
        Bestand b;
        b.lebend();
        QVERIFY(QDir(b.d(s("sicherungen"))).removeRecursively());
        schreiben(b.d(s("sicherungen")), "eine Datei");
        b.gestuft();

        QVERIFY(fehler_von([] { uebergabe::uebernahme_anwenden(); }).contains(s("Sicherungsordner")));
        b.alles_zurueck();
        QCOMPARE(lesen(b.d(s("sicherungen"))), QByteArray("eine Datei"));
        b.fehlschlag_vermerkt();
        QCOMPARE(uebergabe::uebernahme_anwenden(), std::make_pair(false, QString()));
    }

    // A staged database that the package's check refuses (the program's table names with
    // other columns; a row the program's schema refuses, as a package staged by an earlier
    // version may bring) or that SQLite fails on: nothing comes in, the earlier data stay with
    // their log, and the record says why in German for the start's message.
    void datenbank_oeffnet_nicht_data() {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QString>("meldung");
        const QString anfang = s("Die Datenbank des Übergabe-Pakets lässt sich nicht öffnen: ");
        QTest::newRow("fremde spalten") << "fremde spalten" << anfang + s("Die enthaltene Datenbank ist unvollständig.");
        QTest::newRow("doppelte einstellung")
            << "doppelte einstellung"
            << anfang + s("Die enthaltene Datenbank enthält in der Tabelle „Einstellungen“ Zeilen, die Kelvaro so nicht "
                          "speichern kann.");
        // Keys as the new store holds them: a text key beside the largest, and a source without
        // a key that would take the readings of a gone one.
        QTest::newRow("textschluessel")
            << "textschluessel"
            << anfang + s("Die enthaltene Datenbank enthält in der Tabelle „Preisverlauf“ Zeilen, die Kelvaro so nicht "
                          "speichern kann.");
        QTest::newRow("quelle ohne schluessel")
            << "quelle ohne schluessel"
            << anfang + s("Die enthaltene Datenbank enthält in der Tabelle „Artikel und Händlerquellen“ Zeilen, die Kelvaro so nicht "
                          "speichern kann.");
        QTest::newRow("langer name")
            << "langer name"
            << anfang + s("Die enthaltene Datenbank enthält in der Tabelle „Artikel und Händlerquellen“, Zeile 1, Spalte „Bezeichnung“ einen "
                          "Text von mehr als 32.767 Zeichen.");
        QTest::newRow("platte voll") << "platte voll"
                                     << anfang + s("Auf dem Datenträger ist nicht genug Platz frei (technische Angabe: "
                                                   "database or disk is full).");
    }
    void datenbank_oeffnet_nicht() {
        QFETCH(QString, fall);
        QFETCH(QString, meldung);
        Bestand b;
        {
            // The real opening for this test: the live database is a real one.
            uebergabe::detail::datenbank_oeffnen = b.oeffnen.echt;
            db::Datenbank lebend(b.d(s("kelvaro.db")));
            lebend.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('A-1', 'https://shop.test/a')");
            lebend.con.commit();
        }
        const QByteArray alt = lesen(b.d(s("kelvaro.db")));
        schreiben(b.d(s("browser/Cookies")), "alt-standard");
        b.gestuft();
        QFile::remove(b.o(uebergabe::_DB_NAME));
        if (fall == u"fremde spalten") {
            testbib::fremde_tabellen(b.o(uebergabe::_DB_NAME));
        } else {
            {
                db::Datenbank paket(b.o(uebergabe::_DB_NAME));
                testbib::quelle_mit_verlauf(paket, s("P-1"));
            }
            db::Verbindung con(b.o(uebergabe::_DB_NAME));
            if (fall == u"textschluessel")
                con.skript(testbib::verlauf_ohne_schluesseltyp() +
                           s("; INSERT INTO verlauf (id, artikel_id, zeitpunkt) VALUES (9223372036854775807, 1, '2026-02-01T10:00:00'), "
                             "('93', 1, '2026-02-02T10:00:00')"));
            else if (fall == u"langer name")
                con.skript(s("UPDATE artikel SET bezeichnung = replace(hex(zeroblob(16384)), '0', 'x') WHERE id = 1"));
            else if (fall == u"quelle ohne schluessel")
                con.skript(testbib::artikel_ohne_typen() + s("; UPDATE artikel SET id = NULL"));
            else
                con.skript(testbib::einstellung_doppelt().join(u"; "));
        }
        if (fall == u"platte voll")
            uebergabe::detail::datenbank_oeffnen = [](const QString&) -> qint64 {
                throw db::SqlFehler(s("database or disk is full"), SQLITE_FULL);
            };

        QCOMPARE(fehler_von([] { uebergabe::uebernahme_anwenden(); }), meldung);
        b.fehlschlag_vermerkt();
        QCOMPARE(lesen(b.d(s("kelvaro.db"))), alt);
        QCOMPARE(lesen(b.d(s("browser/Cookies"))), QByteArray("alt-standard"));
        for (const char* endung : db::BEGLEITER) QVERIFY(!da(b.d(s("kelvaro.db") + QLatin1String(endung))));
        db::Datenbank wieder(b.d(s("kelvaro.db")));
        QCOMPARE(db::als_ganz(wieder.con.wert(u"SELECT COUNT(*) FROM artikel")), 1);
    }

    // The package's folders and count of copies are another machine's: the database that comes
    // in keeps this machine's, or none where this machine has none; its other settings come in.
    void eigene_ordner_bleiben() {
        Bestand b;
        uebergabe::detail::datenbank_oeffnen = b.oeffnen.echt;
        const QString eigener = b.d(s("eigene sicherungen"));
        {
            db::Datenbank lebend(b.d(s("kelvaro.db")));
            lebend.einstellung_setzen(s("sicherung_ordner"), eigener);
            lebend.einstellung_setzen(s("mail_server"), s("smtp.hier.test"));
            lebend.einstellung_setzen(s("mail_benutzer"), s("ich@hier.test"));
            lebend.con.ausfuehren(u"DELETE FROM einstellungen WHERE schluessel IN ('auto_export_ordner', 'sicherung_max', "
                                  u"'mail_empfaenger')");
            lebend.con.commit();
        }
        b.gestuft();
        QFile::remove(b.o(uebergabe::_DB_NAME));
        {
            db::Datenbank paket(b.o(uebergabe::_DB_NAME));
            testbib::quelle_mit_verlauf(paket, s("P-1"));
            paket.einstellung_setzen(s("sicherung_ordner"), s("/anderswo/sicherungen"));
            paket.einstellung_setzen(s("auto_export_ordner"), s("/anderswo/export"));
            paket.einstellung_setzen(s("sicherung_max"), s("2"));
            paket.einstellung_setzen(s("warte_ms"), s("4321"));
            // Another machine's mail account: this machine's stored password never goes to it.
            paket.einstellung_setzen(s("mail_aktiv"), s("1"));
            paket.einstellung_setzen(s("mail_server"), s("smtp.fremd.test"));
            paket.einstellung_setzen(s("mail_benutzer"), s("jemand"));
            paket.einstellung_setzen(s("mail_empfaenger"), s("x@fremd.test"));
        }
        QVERIFY(uebergabe::uebernahme_anwenden().first);
        db::Datenbank neu(b.d(s("kelvaro.db")));
        QCOMPARE(db::als_ganz(neu.con.wert(u"SELECT COUNT(*) FROM artikel")), qint64(1));
        QCOMPARE(neu.einstellung(s("warte_ms")), s("4321"));
        QCOMPARE(neu.einstellung(s("sicherung_ordner")), eigener);
        QCOMPARE(neu.einstellung(s("auto_export_ordner"), s("<fehlt>")), s("<fehlt>"));
        // The opening's default, not the package's count.
        QCOMPARE(neu.einstellung(s("sicherung_max"), s("<fehlt>")), QString::number(sicherungen::STANDARD_MAXIMUM));
        QCOMPARE(neu.einstellung(s("mail_server")), s("smtp.hier.test"));
        QCOMPARE(neu.einstellung(s("mail_benutzer")), s("ich@hier.test"));
        QCOMPARE(neu.einstellung(s("mail_aktiv")), s("0"));
        QCOMPARE(neu.einstellung(s("mail_empfaenger")), QString());
    }

    // The package's rows of sources it does not hold are left out, as a restore leaves them
    // out: the record counts them, and the start's line says how many.
    void waisen_werden_gezaehlt_data() {
        QTest::addColumn<int>("waisen");
        QTest::addColumn<QString>("meldung");
        const auto eingespielt = [](const char* ausgelassen) {
            return s("Übergabe-Paket eingespielt. %1Ihr vorheriger Stand liegt als Sicherheitskopie unter: ").arg(s(ausgelassen)) +
                   s("%1");
        };
        QTest::newRow("keine") << 0 << eingespielt("");
        QTest::newRow("eine") << 1 << eingespielt("1 Zeile ohne zugehörige Quelle wurde nicht übernommen. ");
        QTest::newRow("drei") << 3 << eingespielt("3 Zeilen ohne zugehörige Quelle wurden nicht übernommen. ");
    }
    void waisen_werden_gezaehlt() {
        QFETCH(int, waisen);
        QFETCH(QString, meldung);
        Bestand b;
        uebergabe::detail::datenbank_oeffnen = b.oeffnen.echt;
        b.lebend();
        b.gestuft();
        QFile::remove(b.o(uebergabe::_DB_NAME));
        {
            db::Datenbank paket(b.o(uebergabe::_DB_NAME));
            testbib::quelle_mit_verlauf(paket, s("P-1"));
            paket.con.ausfuehren(u"PRAGMA foreign_keys = OFF");
            for (int i = 0; i < waisen; ++i)
                paket.con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis) VALUES (77, '2026-01-05T10:00:00', 1.5)");
            paket.con.commit();
        }
        QVERIFY(uebergabe::uebernahme_anwenden().first);
        const auto satz = uebergabe::letzte_uebernahme_holen();
        QVERIFY(satz);
        QVERIFY(!satz->misslungen());
        QCOMPARE(satz->ausgelassen, qint64(waisen));
        QCOMPARE(uebergabe::eingespielt_meldung(*satz), meldung.arg(QDir::toNativeSeparators(b.stempelordner())));
        db::Datenbank neu(b.d(s("kelvaro.db")));
        QCOMPARE(db::als_ganz(neu.con.wert(u"SELECT COUNT(*) FROM verlauf")), qint64(3));
    }

    // The same line in English, the count in the English number form.
    void waisen_auf_englisch() {
        const testbib::Sprache englisch(s("en"));
        uebergabe::Uebernahme satz;
        satz.sicherung = s("/daten/{n}");
        satz.ausgelassen = 1234;
        QCOMPARE(uebergabe::eingespielt_meldung(satz), s("Hand-over package applied. 1,234 rows without their source were not taken "
                                                         "over. Your previous data is kept as a safety copy in: /daten/{n}"));
        satz.ausgelassen = 0;
        QCOMPARE(uebergabe::eingespielt_meldung(satz),
                 s("Hand-over package applied. Your previous data is kept as a safety copy in: /daten/{n}"));
    }

    // ---- the record

    void satz_wird_einmal_geholt() {
        QVERIFY(!uebergabe::letzte_uebernahme_holen());
        uebergabe::uebernahme_merken({s("/a"), {s("browser")}});
        uebergabe::uebernahme_merken({s("/b"), {}});
        const auto satz = uebergabe::letzte_uebernahme_holen();
        QVERIFY(satz);
        QCOMPARE(satz->sicherung, s("/b"));
        QVERIFY(!satz->misslungen());
        QVERIFY(!uebergabe::letzte_uebernahme_holen());
    }
};

QTEST_GUILESS_MAIN(TestUebernahme)
#include "test_uebernahme.moc"
