// A profile's status and disk use: the size text, sizes of one folder and of all profile
// folders (shared folders once, links never followed), the kinds of stored browser data and
// their newest time, and the status of a profile whose login a former run left on disk.
#include "bib/webtest.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "browser/status.h"
#include "db/datenbank.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <chrono>
#include <filesystem>

namespace {

// Drives the size and status functions of the browser module with files of known length and time,
// then with cookies the engine itself wrote. The helpers build folders below the data folder, a
// folder map names them as profiles, and the tests compare the returned texts and lists. The map
// is shared by the whole process, so each test sets its own before asking for anything. The login
// test needs two processes: it starts this same program again to fill a profile, waits for its
// end, and only then reads the folder.
QString s(const char* text) { return QString::fromUtf8(text); }

// The data folder is asked for on each call, so a path follows the folder in force at that moment.
QString daten(const QString& relativ) { return QDir(db::data_dir()).filePath(relativ); }

// Makes missing parent folders and replaces an existing file. The file is closed on return, so its
// full length is on disk for the counting that follows. A failed QVERIFY leaves only this helper:
// the test is marked as failed, but the caller runs on.
void datei(const QString& pfad, qint64 groesse) {
    QVERIFY(QDir().mkpath(QFileInfo(pfad).path()));
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.write(QByteArray(groesse, 'x')) == groesse);
}

// Sets the modification time of a file or folder to a local wall time.
void zeit_setzen(const QString& pfad, const QDateTime& zeit) {
    namespace fs = std::filesystem;
    // Milliseconds since the epoch are independent of the time zone; the local wall time was
    // already resolved by QDateTime. The file clock may count from another epoch, hence the
    // conversion by from_sys below.
    const auto sys = std::chrono::system_clock::time_point(std::chrono::milliseconds(zeit.toMSecsSinceEpoch()));
    std::error_code fehler;
    fs::last_write_time(fs::path(pfad.toStdU16String()), std::chrono::file_clock::from_sys(sys), fehler);
    QVERIFY2(!fehler, fehler.message().c_str());
}

const QString SHOP = s("www.stand-shop.test");
const QString ANDERER = s("www.wenig-shop.test");

}  // namespace

// QtTest runs the slots in the order they are declared. Tests that fill the folder map empty it as
// their last step; the child half does not need to, because its process ends.
class TestWebStatus : public QObject {
    Q_OBJECT

private slots:
    // Runs in the child process as well, since QtTest calls it even when a single test is named on
    // the command line. That is how the child gets its two shops.
    void initTestCase() {
        testbib::testweb().handler(SHOP, s("/anmelden"), [](const testbib::Anfrage&) {
            auto antwort = testbib::Antwort::html(s("<p>Willkommen</p>"));
            // Max-Age makes the cookies persistent; session cookies would not be kept for the
            // parent process to read. Two belong to the www host and one to the parent domain, and
            // they are expected together as three for stand-shop.test.
            antwort.cookies << s("sitzung=1; Path=/; Max-Age=86400") << s("warenkorb=2; Path=/; Max-Age=86400")
                            << s("markt=3; Domain=stand-shop.test; Path=/; Max-Age=86400");
            return antwort;
        });
        // A second shop with fewer than three cookies.
        testbib::testweb().handler(ANDERER, s("/"), [](const testbib::Anfrage&) {
            auto antwort = testbib::Antwort::html(s("<p>Hallo</p>"));
            antwort.cookies << s("besuch=1; Path=/; Max-Age=86400");
            return antwort;
        });
    }
    void cleanupTestCase() { browser::profile_abbauen(); }

    void groesse_text_data() {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("text");
        // The first factor is a double, so the whole product is computed as one; in int, 1024 to
        // the fourth power would overflow.
        const double tb = 1024.0 * 1024 * 1024 * 1024;
        QTest::newRow("nichts") << 0.0 << s("0 B");
        QTest::newRow("knapp KB") << 1023.0 << s("1023 B");
        QTest::newRow("1 KB") << 1024.0 << s("1 KB");
        QTest::newRow("1,499 KB") << 1535.0 << s("1 KB");
        // 1536 / 1024 is exactly 1.5 and goes up to 2, while 2560 / 1024 is exactly 2.5 and goes
        // down to 2: ties go to the even digit.
        QTest::newRow("1,5 KB zur geraden") << 1536.0 << s("2 KB");
        QTest::newRow("2,5 KB zur geraden") << 2560.0 << s("2 KB");
        // The unit is chosen before rounding. 1048575 is below 1048576 and so stays in KB, where
        // 1023.999 rounds to 1024.
        QTest::newRow("knapp MB bleibt KB") << 1048575.0 << s("1024 KB");
        QTest::newRow("1 MB") << 1048576.0 << s("1 MB");
        QTest::newRow("Cache-Grenze") << 67108864.0 << s("64 MB");
        QTest::newRow("knapp TB") << tb - 1 << s("1024 GB");
        QTest::newRow("1 TB") << tb << s("1,0 TB");
        // Only TB carries a decimal, with a comma. 1.25 is exact in binary, so this is a true tie
        // and the even digit 2 wins.
        QTest::newRow("1,25 TB zur geraden") << 1.25 * tb << s("1,2 TB");
        QTest::newRow("viele TB") << 2048.0 * tb << s("2048,0 TB");
    }
    void groesse_text() {
        QFETCH(double, bytes);
        QFETCH(QString, text);
        QCOMPARE(browser::groesse_text(bytes), text);
    }

    // Every file below the folder counts, hidden and nested ones too; links to files or
    // folders outside never do.
    void groesse_eines_profils() {
        browser::ordnerzuordnung_setzen({{s("Maß"), s("browser_mass")}});
        const QString ordner = daten(s("browser_mass"));
        QVERIFY(!QFileInfo::exists(ordner));
        // Asking for one named profile creates its folder, unlike the total over all profiles.
        QCOMPARE(browser::groesse_lesbar(s("Maß")), s("0 B"));
        QVERIFY(QFileInfo(ordner).isDir());

        datei(ordner + s("/eins.bin"), 1000);
        datei(ordner + s("/unter/zwei.bin"), 24);
        datei(ordner + s("/.versteckt"), 512);
        datei(ordner + s("/a/b/c/tief.bin"), 512);
        QTemporaryDir draussen;
        datei(draussen.filePath(s("gross.bin")), 1 << 20);
        QVERIFY(QFile::link(draussen.filePath(s("gross.bin")), ordner + s("/verweis.bin")));
        QVERIFY(QFile::link(draussen.path(), ordner + s("/verweisordner")));
        // 1000 + 24 + 512 + 512 = 2048 bytes. Following either link would add 1 MiB and turn the
        // text into MB.
        QCOMPARE(browser::groesse_lesbar(s("Maß")), s("2 KB"));
        browser::ordnerzuordnung_setzen({});
    }

    // All profiles: each distinct folder of the map once, the default folder always, no
    // folder made for counting, and nothing outside the data folder.
    void groesse_aller_profile() {
        if (!browser::profilnamen().isEmpty()) QSKIP("Ein Profil besteht schon; sein Ordner wächst.");
        QTemporaryDir draussen;
        datei(draussen.filePath(s("gross.bin")), 1 << 20);
        datei(daten(s("browser/standard.bin")), 1024);
        datei(daten(s("browser_geteilt/geteilt.bin")), 2048);
        datei(daten(s("browser_c/c.bin")), 1024);
        datei(daten(s("sicherungen/fremd.bin")), 1 << 20);
        QVERIFY(QFile::link(draussen.path(), daten(s("browser_verweis"))));
        // "Fremd" lies inside the data folder and still must not count, as it is no browser
        // folder. The default folder is missing from the map on purpose.
        browser::ordnerzuordnung_setzen({{s("A"), s("browser_geteilt")},
                                         {s("B"), s("browser_geteilt")},
                                         {s("C"), s("browser_c")},
                                         {s("Fehlt"), s("browser_fehlt")},
                                         {s("Verweis"), s("browser_verweis")},
                                         {s("Fremd"), s("sicherungen")},
                                         {s("Oben"), s("../browser_x")}});
        // 1024 for the default folder, 2048 for the shared one and 1024 for browser_c make 4096
        // bytes. Counting the shared folder twice would give 6 KB, and any of the 1 MiB files
        // would give MB.
        QCOMPARE(browser::groesse_lesbar(), s("4 KB"));
        QCOMPARE(browser::groesse_lesbar(QString()), s("4 KB"));
        QVERIFY(!QFileInfo::exists(daten(s("browser_fehlt"))));
        browser::ordnerzuordnung_setzen({});
    }

    // Folders a profile holds without a page: which parts are listed, in the fixed order,
    // and the newest part's own time.
    void teile_data() {
        QTest::addColumn<QString>("profil");
        QTest::addColumn<QStringList>("eintraege");
        QTest::addColumn<QList<int>>("tage");  // day in March 2026 of each entry's time
        QTest::addColumn<QStringList>("teile");
        QTest::addColumn<QString>("zuletzt");
        QTest::addColumn<bool>("eingerichtet");
        QTest::newRow("leer") << s("Leer") << QStringList{} << QList<int>{} << QStringList{} << QString() << false;
        QTest::newRow("nur Cache") << s("Cache") << QStringList{s("cache/")} << QList<int>{5}
                                   << QStringList{s("Zwischenspeicher")} << s("05.03.2026  09:15") << false;
        QTest::newRow("Netzwerk neuer") << s("Netz") << QStringList{s("Network/"), s("Cookies")} << QList<int>{7, 2}
                                        << QStringList{s("Anmeldungen (Cookies)"), s("Netzwerkdaten")}
                                        << s("07.03.2026  09:15") << true;
        QTest::newRow("Cookies neuer") << s("Keks") << QStringList{s("Network/"), s("Cookies")} << QList<int>{2, 9}
                                       << QStringList{s("Anmeldungen (Cookies)"), s("Netzwerkdaten")}
                                       << s("09.03.2026  09:15") << true;
        // The newest entry, day 12, is neither first nor last in the expected list, so the time
        // cannot come from a fixed position.
        QTest::newRow("alle") << s("Alle")
                              << QStringList{s("cache/"), s("Session Storage/"), s("Network/"), s("Local Storage/"), s("Cookies")}
                              << QList<int>{1, 12, 3, 4, 5}
                              << QStringList{s("Anmeldungen (Cookies)"), s("Lokaler Speicher"), s("Sitzungsspeicher"),
                                             s("Netzwerkdaten"), s("Zwischenspeicher")}
                              << s("12.03.2026  09:15") << true;
    }
    void teile() {
        QFETCH(QString, profil);
        QFETCH(QStringList, eintraege);
        QFETCH(QList<int>, tage);
        QFETCH(QStringList, teile);
        QFETCH(QString, zuletzt);
        QFETCH(bool, eingerichtet);
        // A folder per row keeps one row's entries out of the next row's list.
        const QString ordnername = s("browser_teile_") + profil.toLower();
        browser::ordnerzuordnung_setzen({{profil, ordnername}});
        const QString ordner = daten(ordnername);
        QVERIFY(QDir().mkpath(ordner));
        for (int i = 0; i < eintraege.size(); ++i) {
            QString pfad = QDir(ordner).filePath(eintraege[i]);
            // A trailing slash marks a folder, which gets a file inside so that it is not empty.
            if (pfad.endsWith(u'/')) {
                pfad.chop(1);
                datei(pfad + s("/inhalt.bin"), 10);
            } else {
                datei(pfad, 10);
            }
            // Must follow the writing, which would renew a folder's time. The file inside keeps
            // today's time, so the expected date proves that the folder's own time is read. The 30
            // seconds are cut off in the text, not rounded.
            zeit_setzen(pfad, QDateTime(QDate(2026, 3, tage[i]), QTime(9, 15, 30)));
        }

        const browser::Profilstand stand = browser::profil_stand(profil);
        QCOMPARE(QDir(stand.ordner), QDir(ordner));
        QCOMPARE(stand.teile, teile);
        QCOMPARE(stand.zuletzt, zuletzt);
        QCOMPARE(stand.eingerichtet, eingerichtet);
        // The fake cookie file is no database: no shops.
        QVERIFY(stand.shops.empty());
        QVERIFY(!stand.groesse.isEmpty());
        browser::ordnerzuordnung_setzen({});
    }

    // An empty name is the default profile, for the size too (not all profiles together).
    void stand_ohne_namen() {
        // 3 MiB in another profile: were the empty name taken as all profiles, the size below
        // would end in MB.
        datei(daten(s("browser_gross/gross.bin")), 3 << 20);
        browser::ordnerzuordnung_setzen({{s("Gross"), s("browser_gross")}});
        const browser::Profilstand stand = browser::profil_stand(QString());
        QCOMPARE(QDir(stand.ordner), QDir(daten(s("browser"))));
        QVERIFY2(stand.groesse.endsWith(s(" KB")), qPrintable(stand.groesse));
        QVERIFY2(browser::groesse_lesbar().endsWith(s(" MB")), qPrintable(browser::groesse_lesbar()));
        browser::ordnerzuordnung_setzen({});
    }

    // A login a former run of the program left on disk: the shops come from the cookie file.
    void stand_nach_anmeldung() {
        const QString daten_env = qEnvironmentVariable("APPDATA");
        QProcess kind;
        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        // The child copies this path into its own APPDATA, so both processes use one data folder.
        // The variable also tells the child half that it may run.
        umgebung.insert(s("KELVARO_KIND_DATEN"), daten_env);
        kind.setProcessEnvironment(umgebung);
        kind.start(QCoreApplication::applicationFilePath(), {s("kind_anmelden")});
        if (!kind.waitForFinished(90000)) kind.kill();
        QVERIFY2(kind.exitCode() == 0, (kind.readAllStandardOutput() + kind.readAllStandardError()).right(2000).constData());

        browser::ordnerzuordnung_setzen({{s("Angemeldet"), s("browser_angemeldet")}});
        const QDateTime vorher = QDateTime::currentDateTime().addSecs(-120);
        const browser::Profilstand stand = browser::profil_stand(s("Angemeldet"));
        const browser::Shopliste erwartet{{s("stand-shop.test"), 3}, {s("wenig-shop.test"), 1}};
        QCOMPARE(stand.shops, erwartet);
        QVERIFY(stand.eingerichtet);
        QCOMPARE(stand.teile.value(0), s("Anmeldungen (Cookies)"));
        QVERIFY(stand.groesse != s("0 B"));
        const QDateTime zuletzt = QDateTime::fromString(stand.zuletzt, s("dd.MM.yyyy  HH:mm"));
        QVERIFY2(zuletzt.isValid(), qPrintable(stand.zuletzt));
        // The text holds whole minutes only, so the parsed time can lie up to a minute before the
        // real one. A part written at 12:03:50 reads as 12:03:00, which is earlier than a `vorher`
        // of 12:03:40; the extra 60 seconds allow for that.
        QVERIFY(zuletzt >= vorher.addSecs(-60) && zuletzt <= QDateTime::currentDateTime());
        browser::ordnerzuordnung_setzen({});
    }

    // The child half of the test above: logs in at two shops and ends as the program does.
    void kind_anmelden() {
        const QString ziel = qEnvironmentVariable("KELVARO_KIND_DATEN");
        if (ziel.isEmpty()) QSKIP("Läuft nur als Kindprozess.");
        // Has to come before the page is created, so that the profile's folder lies where the
        // parent looks for it. The map below must name the same folder as the parent's.
        qputenv("APPDATA", ziel.toLocal8Bit());
        browser::ordnerzuordnung_setzen({{s("Angemeldet"), s("browser_angemeldet")}});
        {
            // The inner block destroys the page before the profiles are torn down; a web engine
            // profile must outlive its pages.
            std::unique_ptr<browser::BrowserSeite> seite(browser::neue_seite(nullptr, s("Angemeldet")));
            QVERIFY(testbib::laden(*seite, QUrl(s("http://www.stand-shop.test/anmelden"))));
            QVERIFY(testbib::laden(*seite, QUrl(s("http://www.wenig-shop.test/"))));
        }
        // Chromium writes cookies to disk with a delay, so saving comes after both logins and
        // before the teardown.
        browser::daten_sichern(300);
        browser::profile_abbauen();
    }
};

KELVARO_WEBTEST_MAIN(TestWebStatus)
#include "test_web_status.moc"
