// Building the hand-over package: the manifest's exact bytes, which folders and files go in and
// in which order (caches, links, foreign and invalid folder names stay out), the database copy,
// the temporary files beside the target (unique, gone afterwards, a user's files of similar
// names untouched, a killed build's removed by their recorded names), the names that Windows
// takes, a cancelled or failed build that leaves the old target as it was, the
// owner-only package, the flush, the size estimate and the size texts.
#include "uebergabe/konstanten.h"
#include "uebergabe/paket.h"
#include "uebergabe/pruefung.h"

#include "basis/reste.h"
#include "basis/abbruch.h"
#include "basis/anzeige.h"
#include "basis/json.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "bib/dateien.h"
#include "bib/datenordner.h"
#include "bib/dateigrenze.h"
#include "bib/fehler_von.h"
#include "bib/nur_lesbar.h"
#include "bib/sicherungsbestand.h"
#include "bib/zipbau.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <cerrno>

#include <quazip.h>
#include <quazipfile.h>

#include <csignal>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

using db::Datenbank;

namespace {

using testbib::lesen;
using testbib::schreiben;

QString s(const char* text) { return QString::fromUtf8(text); }

// JSON values compared as their compact text.
QString j(const basis::Json& wert) { return basis::json_qtext(wert, basis::JsonStil::kompakt); }

// The member names of an archive in their stored order, and one member's bytes.
QStringList mitglieder(const QString& pfad) {
    QuaZip zip(pfad);
    if (!zip.open(QuaZip::mdUnzip)) return {s("<kein ZIP>")};
    // Read from the directory's records: getFileNameList() cuts names at 256 bytes.
    QStringList namen;
    for (const QuaZipFileInfo64& info : zip.getFileInfoList64()) namen << info.name;
    return namen;
}

QByteArray mitglied(const QString& pfad, const QString& name) {
    QuaZip zip(pfad);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(name)) return "<fehlt>";
    QuaZipFile datei(&zip);
    if (!datei.open(QIODevice::ReadOnly)) return "<unlesbar>";
    return datei.readAll();
}

basis::Json manifest_von(const QString& pfad) { return basis::json_lesen(mitglied(pfad, uebergabe::_MANIFEST).toStdString()); }

void profil(Datenbank& d, const QString& name, const QString& ordner) {
    d.con.ausfuehren(u"INSERT INTO browserprofil (name, ordner) VALUES (?, ?)", {name, ordner});
    d.con.commit();
}

// The child's half of a killed build: it builds into `ziel`, reports "halb" once more than half
// is packed and waits there until the test kills it.
int halb_bauen(const QString& ziel) {
    Datenbank d;
    const uebergabe::Bauplan plan = uebergabe::bau_planen(d, ziel);
    uebergabe::paket_schreiben(plan, [](qint64 fertig, qint64 gesamt) {
        if (fertig <= gesamt / 2) return;
        std::cout << "halb" << std::endl;
        std::string zeile;
        while (std::getline(std::cin, zeile)) {
        }
        // The test is gone without killing: end as a killed build would, without tidying.
        std::_Exit(3);
    });
    return 2;
}

}  // namespace

class TestUebergabePaket : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<Datenbank> db;
    QString daten;
    QString ablage;  // where the tests put their packages

    QString in_daten(const QString& relativ) const { return QDir(daten).filePath(relativ); }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2025, 3, 14), QTime(9, 5, 7)));
        db = std::make_unique<Datenbank>();
        daten = db::data_dir();
        ablage = ordner->datei(s("ablage"));
        QDir().mkpath(ablage);
    }
    void cleanup() {
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    void manifest_bytes_data() {
        QTest::addColumn<QString>("absender");
        QTest::addColumn<QStringList>("profile");
        QTest::addColumn<bool>("belege");
        QTest::addColumn<QByteArray>("erwartet");
        QTest::newRow("mit allem") << s("Müller & Söhne") << QStringList{s("browser"), s("browser_lager")} << true
                                   << QByteArray("{\n"
                                                 "  \"typ\": \"kelvaro-vollpaket\",\n"
                                                 "  \"version\": 1,\n"
                                                 "  \"erstellt\": \"2025-03-14T09:05:07\",\n"
                                                 "  \"absender\": \"M\xc3\xbcller & S\xc3\xb6hne\",\n"
                                                 "  \"profile\": [\n"
                                                 "    \"browser\",\n"
                                                 "    \"browser_lager\"\n"
                                                 "  ],\n"
                                                 "  \"hat_belege\": true,\n"
                                                 "  \"enthaelt_anmeldungen\": true\n"
                                                 "}");
        QTest::newRow("leer") << QString() << QStringList{} << false
                              << QByteArray("{\n"
                                            "  \"typ\": \"kelvaro-vollpaket\",\n"
                                            "  \"version\": 1,\n"
                                            "  \"erstellt\": \"2025-03-14T09:05:07\",\n"
                                            "  \"absender\": \"\",\n"
                                            "  \"profile\": [],\n"
                                            "  \"hat_belege\": false,\n"
                                            "  \"enthaelt_anmeldungen\": true\n"
                                            "}");
    }
    void manifest_bytes() {
        QFETCH(QString, absender);
        QFETCH(QStringList, profile);
        QFETCH(bool, belege);
        QFETCH(QByteArray, erwartet);
        QCOMPARE(uebergabe::manifest_bytes(uebergabe::manifest(s("2025-03-14T09:05:07"), absender, profile, belege)),
                 erwartet);
    }

    // What goes in and in which order: manifest, database, the profile folders by name (files
    // before sub-folders), the evidence pictures; nothing else of the data folder.
    void inhalt_und_reihenfolge() {
        testbib::quelle_mit_verlauf(*db, s("A-1"));
        profil(*db, s("Lager"), s(" browser_lager "));
        profil(*db, s("Zweit"), s("browser"));          // the same folder twice: packed once
        profil(*db, s("Leer"), s("   "));               // no folder: ignored
        profil(*db, s("Fehlt"), s("browser_fehlt"));    // no such folder: not listed
        profil(*db, s("Fremd"), s("sicherungen"));      // not a profile folder name
        profil(*db, s("Gross"), s("browser_Gross"));    // capitals are no profile folder name
        schreiben(in_daten(s("browser/Cookies")), "keks");
        schreiben(in_daten(s("browser/Default/Local Storage/leveldb/000003.log")), "speicher");
        schreiben(in_daten(s("browser/cache/index")), "weg");
        schreiben(in_daten(s("browser/Default/Code Cache/js/1")), "weg");
        schreiben(in_daten(s("browser/Default/GPUCache/data_0")), "weg");
        schreiben(in_daten(s("browser/Default/Cache/bleibt")), "gross geschrieben");
        schreiben(in_daten(s("browser/Default/caches/bleibt")), "mehrzahl");
        schreiben(in_daten(s("browser_lager/Cookies")), "lagerkeks");
        schreiben(in_daten(s("browser_Gross/Cookies")), "nein");
        schreiben(in_daten(s("sicherungen/Cookies")), "nein");
        schreiben(in_daten(s("sicherungen/automatisch/kelvaro-auto-1.db")), "nein");
        schreiben(in_daten(s("preisbelege/2025/beleg.png")), "bild");
        schreiben(in_daten(s("notiz.txt")), "nein");

        const QString ziel = QDir(ablage).filePath(s("paket.kvvoll"));
        QCOMPARE(uebergabe::paket_bauen(*db, ziel), ziel);
        QCOMPARE(mitglieder(ziel), (QStringList{s("uebergabe.json"), s("kelvaro.db"), s("profile/browser/Cookies"),
                                                s("profile/browser/Default/Cache/bleibt"),
                                                s("profile/browser/Default/Local Storage/leveldb/000003.log"),
                                                s("profile/browser/Default/caches/bleibt"),
                                                s("profile/browser_lager/Cookies"), s("preisbelege/2025/beleg.png")}));
        QCOMPARE(mitglied(ziel, s("profile/browser_lager/Cookies")), QByteArray("lagerkeks"));
        QCOMPARE(mitglied(ziel, s("preisbelege/2025/beleg.png")), QByteArray("bild"));

        const basis::Json m = manifest_von(ziel);
        QCOMPARE(j(m["profile"]), j(basis::json_liste({s("browser"), s("browser_lager")})));
        QCOMPARE(j(m["hat_belege"]), j(basis::Json(true)));
        QCOMPARE(j(m["absender"]), j(basis::Json("")));
        QCOMPARE(j(m["erstellt"]), j(basis::Json("2025-03-14T09:05:07")));

        // The database member is a complete copy with everything committed.
        const QString kopie = QDir(ablage).filePath(s("kopie.db"));
        schreiben(kopie, mitglied(ziel, s("kelvaro.db")));
        QCOMPARE(testbib::artikel_in(kopie), qint64(1));
    }

    // A change that is not committed yet is part of the copy: the build commits first.
    void offene_aenderung_kommt_mit() {
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('B-2', 'https://shop.test/b')");
        QVERIFY(db->con.in_transaktion());
        const QString ziel = QDir(ablage).filePath(s("paket.kvvoll"));
        uebergabe::paket_bauen(*db, ziel);
        const QString kopie = QDir(ablage).filePath(s("kopie.db"));
        schreiben(kopie, mitglied(ziel, s("kelvaro.db")));
        QCOMPARE(testbib::artikel_in(kopie), qint64(1));
    }

    void ohne_profile_und_belege() {
        QDir(in_daten(s("browser"))).removeRecursively();
        const QString ziel = QDir(ablage).filePath(s("paket.kvvoll"));
        uebergabe::paket_bauen(*db, ziel);
        QCOMPARE(mitglieder(ziel), (QStringList{s("uebergabe.json"), s("kelvaro.db")}));
        const basis::Json m = manifest_von(ziel);
        QCOMPARE(j(m["profile"]), j(basis::Json::array()));
        QCOMPARE(j(m["hat_belege"]), j(basis::Json(false)));
    }

    // Links are never followed, neither to files nor to folders: they could lead anywhere.
    void links_bleiben_draussen() {
        const QString draussen = ordner->datei(s("draussen"));
        schreiben(QDir(draussen).filePath(s("geheim")), "fremd");
        schreiben(in_daten(s("browser/Cookies")), "keks");
        QVERIFY(QFile::link(QDir(draussen).filePath(s("geheim")), in_daten(s("browser/verweis"))));
        QVERIFY(QFile::link(draussen, in_daten(s("browser/ordnerverweis"))));
        QVERIFY(QFile::link(draussen, in_daten(s("browser_verweis"))));
        profil(*db, s("Verweis"), s("browser_verweis"));
        const QString ziel = QDir(ablage).filePath(s("paket.kvvoll"));
        uebergabe::paket_bauen(*db, ziel);
        QCOMPARE(mitglieder(ziel), (QStringList{s("uebergabe.json"), s("kelvaro.db"), s("profile/browser/Cookies")}));
    }

    // Names a package cannot carry (the receiving side refuses them) are left out.
    void untragbare_namen_bleiben_draussen() {
        schreiben(in_daten(s("browser/gut")), "1");
        schreiben(in_daten(s("browser/a\\b")), "2");
        schreiben(in_daten(s("browser/c:d")), "3");
        const QString ziel = QDir(ablage).filePath(s("paket.kvvoll"));
        uebergabe::paket_bauen(*db, ziel);
        QCOMPARE(mitglieder(ziel), (QStringList{s("uebergabe.json"), s("kelvaro.db"), s("profile/browser/gut")}));
        QCOMPARE(j(uebergabe::paket_pruefen(ziel)["typ"]), j(basis::Json("kelvaro-vollpaket")));
    }

    // Names that would not unpack on Windows, or that differ from an earlier one of their
    // folder in letter case only, stay out: the package the program builds passes its check.
    void windows_fremde_namen_bleiben_draussen() {
        schreiben(in_daten(s("preisbelege/a.png")), "1");
        schreiben(in_daten(s("preisbelege/A.PNG")), "2");
        schreiben(in_daten(s("preisbelege/b.png.")), "3");
        schreiben(in_daten(s("preisbelege/c.png ")), "4");
        schreiben(in_daten(s("preisbelege/CON")), "5");
        schreiben(in_daten(s("preisbelege/aux.txt")), "6");
        schreiben(in_daten(s("preisbelege/d?.png")), "7");
        schreiben(in_daten(s("browser/Local Storage/x")), "8");
        schreiben(in_daten(s("browser/local storage/y")), "9");
        // Windows takes the superscripts one to three for the device's digit.
        schreiben(in_daten(s("preisbelege/COM¹")), "10");
        schreiben(in_daten(s("preisbelege/lpt².png")), "11");
        schreiben(in_daten(s("preisbelege/Com³")), "12");
        schreiben(in_daten(s("preisbelege/LPT7.txt")), "13");
        // The longest name Windows takes goes in.
        const QString lang = s("l").repeated(251) + s(".png");
        schreiben(in_daten(s("preisbelege/") + lang), "14");
        const QString ziel = QDir(ablage).filePath(s("paket.kvvoll"));
        uebergabe::paket_bauen(*db, ziel);
        QCOMPARE(mitglieder(ziel), (QStringList{s("uebergabe.json"), s("kelvaro.db"), s("profile/browser/Local Storage/x"),
                                                s("preisbelege/A.PNG"), s("preisbelege/") + lang}));
        QCOMPARE(j(uebergabe::paket_pruefen(ziel)["typ"]), j(basis::Json("kelvaro-vollpaket")));
    }

    // The rule that the build and the package check share.
    void namensteil_tragbar_data() {
        QTest::addColumn<QString>("teil");
        QTest::addColumn<bool>("tragbar");
        QTest::newRow("gewoehnlich") << s("beleg.png") << true;
        QTest::newRow("CON") << s("CON") << false;
        QTest::newRow("nul mit Endung") << s("nul.txt") << false;
        QTest::newRow("CONIN$") << s("conin$") << false;
        QTest::newRow("COM1") << s("COM1") << false;
        QTest::newRow("com9 mit Endung") << s("com9.txt") << false;
        QTest::newRow("COM0") << s("COM0") << false;
        QTest::newRow("COM10") << s("COM10") << true;
        QTest::newRow("LPT1") << s("LPT1") << false;
        QTest::newRow("lpt5") << s("lpt5") << false;
        QTest::newRow("Lpt9 mit Endung") << s("Lpt9.png") << false;
        QTest::newRow("LPT3 mit zwei Endungen") << s("LPT3.tar.gz") << false;
        QTest::newRow("LPT0") << s("LPT0") << false;
        QTest::newRow("LPT10") << s("LPT10") << true;
        QTest::newRow("LPT ohne Ziffer") << s("LPT") << true;
        QTest::newRow("LPTX") << s("LPTX.png") << true;
        QTest::newRow("Drucker im Namen") << s("LPT1-Warteschlange") << true;
        QTest::newRow("COM hoch 1") << s("COM¹") << false;
        QTest::newRow("lpt hoch 2 mit Endung") << s("lpt².png") << false;
        QTest::newRow("Com hoch 3") << s("Com³") << false;
        QTest::newRow("LPT hoch 1 mit Endung") << s("LPT¹.txt") << false;
        // Only the superscripts of Latin-1 count as digits there.
        QTest::newRow("COM hoch 4") << s("COM⁴") << true;
        QTest::newRow("COM hoch 1 und mehr") << s("COM¹0") << true;
        // The longest name Windows takes, in UTF-16 units.
        QTest::newRow("255 Zeichen") << s("a").repeated(255) << true;
        QTest::newRow("256 Zeichen") << s("a").repeated(256) << false;
        QTest::newRow("255 mit Endung") << s("b").repeated(251) + s(".png") << true;
        QTest::newRow("256 mit Endung") << s("b").repeated(252) + s(".png") << false;
        QTest::newRow("255 Einheiten mit Ersatzpaaren") << s("😀").repeated(127) + s("a") << true;
        QTest::newRow("256 Einheiten mit Ersatzpaaren") << s("😀").repeated(128) << false;
    }
    void namensteil_tragbar() {
        QFETCH(QString, teil);
        QFETCH(bool, tragbar);
        QCOMPARE(uebergabe::_namensteil_tragbar(teil), tragbar);
    }

    // The check refuses a package whose member names the build leaves out, and takes the
    // longest name the build packs.
    void pruefung_mit_derselben_regel_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("angenommen");
        QTest::newRow("COM hoch 1") << s("COM¹.png") << false;
        QTest::newRow("lpt hoch 2") << s("lpt².png") << false;
        QTest::newRow("LPT9") << s("LPT9") << false;
        QTest::newRow("255 Zeichen") << s("a").repeated(251) + s(".png") << true;
        QTest::newRow("256 Zeichen") << s("a").repeated(252) + s(".png") << false;
    }
    void pruefung_mit_derselben_regel() {
        QFETCH(QString, name);
        QFETCH(bool, angenommen);
        const QString gebaut = QDir(ablage).filePath(s("gebaut.kvvoll"));
        uebergabe::paket_bauen(*db, gebaut);
        testbib::Zipbau zip;
        zip.datei(uebergabe::_MANIFEST, mitglied(gebaut, uebergabe::_MANIFEST));
        zip.datei(uebergabe::_DB_NAME, mitglied(gebaut, uebergabe::_DB_NAME));
        zip.datei(s("preisbelege/") + name, "bild");
        const QString pfad = QDir(ablage).filePath(s("fremd.kvvoll"));
        QVERIFY(zip.speichern(pfad));
        QCOMPARE(testbib::fehler_von<basis::Eingabefehler>([&] { uebergabe::paket_pruefen(pfad); }),
                 angenommen ? s("<kein Fehler>") : s("Die Datei ist kein Kelvaro-Übergabe-Paket."));
    }

    // A killed build leaves half its archive beside the target (with the profiles' cookies)
    // and its database copy in the data folder: the next build and the start's tidying
    // remove them, never what a running build holds or a file of the user's.
    void reste_eines_abgebrochenen_baus() {
        const QDir ort(ablage);
        const QDir anderswo(ordner->datei(s("anderswo")));
        QDir().mkpath(anderswo.path());
        schreiben(ort.filePath(s("alt.kvvoll.ab12.kelvaro-teil")), "halbes archiv");
        schreiben(anderswo.filePath(s("x.kvvoll.cd34.kelvaro-teil")), "halbes archiv");
        schreiben(anderswo.filePath(s("eigenes.kvvoll")), "vom Benutzer");
        schreiben(in_daten(s("_paketbau_ef56.db")), "kopie");
        schreiben(in_daten(s("_paketbau_ef56.db.tmp-journal")), "j");
        schreiben(in_daten(s("_paketbau_gh78.ort")), anderswo.filePath(s("x.kvvoll.cd34.kelvaro-teil")).toUtf8());
        // A note must not make the tidying delete a file of the user's.
        schreiben(in_daten(s("_paketbau_ij90.ort")), anderswo.filePath(s("eigenes.kvvoll")).toUtf8());
        const QString laufend = ort.filePath(s("neu.kvvoll.zz99.kelvaro-teil"));
        schreiben(laufend, "wird geschrieben");
        auto reste = [&](const QDir& dir) {
            return dir.entryList({s("*.kelvaro-teil"), s("_paketbau_*")}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        {
            basis::Arbeitsrest haelt(laufend);
            uebergabe::paket_bauen(*db, ort.filePath(s("paket.kvvoll")));
            QCOMPARE(reste(ort), QStringList{s("neu.kvvoll.zz99.kelvaro-teil")});
            QVERIFY(QFileInfo::exists(laufend + s(".lock")));
            // Killed: the half archive stays, nobody holds its lock any more.
            haelt.behalten();
        }
        QVERIFY(QFileInfo::exists(laufend));
        QCOMPARE(reste(QDir(daten)), QStringList());
        QCOMPARE(reste(anderswo), QStringList());
        QCOMPARE(lesen(anderswo.filePath(s("eigenes.kvvoll"))), QByteArray("vom Benutzer"));

        schreiben(in_daten(s("_paketbau_kl12.db")), "kopie");
        schreiben(in_daten(s("_paketbau_mn34.ort")), laufend.toUtf8());
        uebergabe::bau_reste_entfernen();
        QCOMPARE(reste(QDir(daten)), QStringList());
        QCOMPARE(reste(ort), QStringList());
        QCOMPARE(mitglieder(ort.filePath(s("paket.kvvoll"))).mid(0, 2), (QStringList{s("uebergabe.json"), s("kelvaro.db")}));
    }

    // A build killed half-way leaves its note, half the archive (with the profiles' cookies)
    // and the lock its process held: the start's tidying removes them by the names the note
    // records, whatever wildcard characters the target's name holds, and the old package at
    // the target stays as it was.
    void abgebrochener_bau_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("eckige Klammern") << s("Filiale [Nord].kvvoll");
        QTest::newRow("Bereich") << s("[a-z].kvvoll");
        QTest::newRow("Klammer offen") << s("Filiale [Nord.kvvoll");
        QTest::newRow("Stern") << s("Filiale*.kvvoll");
        QTest::newRow("Fragezeichen") << s("Filiale?.kvvoll");
        QTest::newRow("alles") << s("*?[Nord]?*.kvvoll");
    }
    void abgebrochener_bau() {
        QFETCH(QString, name);
        const QDir ort(ablage);
        const QString ziel = ort.filePath(name);
        schreiben(ziel, "altes Paket");
        schreiben(in_daten(s("browser/Cookies")), QByteArray(3 * 1024 * 1024, 'k'));
        // The child opens the database on its own.
        db.reset();

        QProcess kind;
        kind.start(QCoreApplication::applicationFilePath(), {s("--halb-bauen"), ziel});
        QVERIFY(kind.waitForStarted(10000));
        while (!kind.canReadLine())
            QVERIFY2(kind.waitForReadyRead(60000), kind.readAllStandardError().right(2000).constData());
        QCOMPARE(kind.readLine().trimmed(), QByteArray("halb"));
        QCOMPARE(::kill(pid_t(kind.processId()), SIGKILL), 0);
        QVERIFY(kind.waitForFinished(10000));

        // As the killed build left them: beside the target half the archive and its lock, in
        // the data folder the note that names the archive, and the database copy.
        QStringList beim_ziel = ort.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        beim_ziel.removeOne(name);
        QCOMPARE(beim_ziel.size(), 2);
        const QString teil = beim_ziel[0];
        QVERIFY2(teil.startsWith(name + u'.') && teil.endsWith(s(".kelvaro-teil")), qPrintable(teil));
        QCOMPARE(beim_ziel[1], teil + s(".lock"));
        const QStringList notizen = QDir(daten).entryList({s("_paketbau_*.ort")}, QDir::Files | QDir::Hidden);
        QCOMPARE(notizen.size(), 1);
        QCOMPARE(lesen(in_daten(notizen[0])), ort.filePath(teil).toUtf8());
        QCOMPARE(QDir(daten).entryList({s("_paketbau_*.db")}, QDir::Files | QDir::Hidden).size(), 1);

        uebergabe::bau_reste_entfernen();
        QCOMPARE(ort.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{name});
        QCOMPARE(lesen(ziel), QByteArray("altes Paket"));
        QCOMPARE(QDir(daten).entryList({s("_paketbau_*")}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void unlesbare_datei_fehlt_nur() {
        if (geteuid() == 0) QSKIP("the superuser reads every file");
        schreiben(in_daten(s("browser/lesbar")), "ja");
        schreiben(in_daten(s("browser/gesperrt")), "nein");
        QVERIFY(QFile::setPermissions(in_daten(s("browser/gesperrt")), QFileDevice::Permissions()));
        const QString ziel = QDir(ablage).filePath(s("paket.kvvoll"));
        uebergabe::paket_bauen(*db, ziel);
        QCOMPARE(mitglieder(ziel), (QStringList{s("uebergabe.json"), s("kelvaro.db"), s("profile/browser/lesbar")}));
    }

    // Temporary files have names of their own: a user's files that happen to bear the names
    // derived from the target stay, also when the target itself ends in ".dbtmp".
    void temporaere_dateien_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("mit Endung") << s("paket.kvvoll");
        QTest::newRow("ohne Endung") << s("paket");
        QTest::newRow("endet auf dbtmp") << s("paket.dbtmp");
    }
    void temporaere_dateien() {
        QFETCH(QString, name);
        const QDir ort(ablage);
        const QStringList fremde{name + s(".tmp"), QFileInfo(name).completeBaseName() + s(".dbtmp"), name + s(".dbtmp")};
        for (const QString& f : fremde) schreiben(ort.filePath(f), "vom Benutzer");
        const QString ziel = ort.filePath(name);
        uebergabe::paket_bauen(*db, ziel);
        QStringList erwartet = fremde;
        erwartet << name;
        erwartet.removeDuplicates();
        erwartet.sort();
        QCOMPARE(ort.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), erwartet);
        for (const QString& f : fremde)
            if (f != name) QCOMPARE(lesen(ort.filePath(f)), QByteArray("vom Benutzer"));
        QCOMPARE(mitglieder(ziel).mid(0, 2), (QStringList{s("uebergabe.json"), s("kelvaro.db")}));
    }

    // The package holds logins: only its owner may read it, also when it replaced a file that
    // others could read.
    void nur_fuer_den_besitzer() {
        const QString ziel = QDir(ablage).filePath(s("paket.kvvoll"));
        schreiben(ziel, "alt");
        QVERIFY(QFile::setPermissions(ziel, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
        uebergabe::paket_bauen(*db, ziel);
        const QFileDevice::Permissions rechte = QFileInfo(ziel).permissions();
        QVERIFY(!(rechte & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther)));
        QVERIFY(rechte & QFileDevice::ReadOwner);
    }

    // Cancelled half-way (after the database, while the files are packed): the old target is
    // as it was, and nothing of the build is left in its folder.
    void abbruch_laesst_alles_wie_es_war() {
        schreiben(in_daten(s("browser/gross")), QByteArray(3 * 1024 * 1024, 'x'));
        const QString ziel = QDir(ablage).filePath(s("paket.kvvoll"));
        schreiben(ziel, "altes Paket");
        std::atomic<bool> abbruch = false;
        const uebergabe::Bauplan plan = uebergabe::bau_planen(*db, ziel);
        qint64 zuletzt = 0;
        auto fortschritt = [&](qint64 fertig, qint64 gesamt) {
            QVERIFY(fertig <= gesamt);
            zuletzt = fertig;
            if (fertig > gesamt / 2) abbruch = true;
        };
        QVERIFY_THROWS_EXCEPTION(basis::Abgebrochen, uebergabe::paket_schreiben(plan, fortschritt, &abbruch));
        QVERIFY(zuletzt > 0);
        QCOMPARE(lesen(ziel), QByteArray("altes Paket"));
        QCOMPARE(QDir(ablage).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{s("paket.kvvoll")});
    }

    // A failure of the file system reaches the caller with its text; the target stays.
    void fehler_erreicht_den_aufrufer() {
        const QString ziel = ordner->datei(s("gibt/es/nicht/paket.kvvoll"));
        const QString text = testbib::fehler_von<basis::Laufzeitfehler>([&] { uebergabe::paket_bauen(*db, ziel); });
        // The package the user named, not its temporary, with the reason.
        QVERIFY2(text.startsWith(s("Die Datei %1 kann nicht geschrieben werden: Der Ordner der Datei ist nicht vorhanden")
                                     .arg(QDir::toNativeSeparators(ziel))),
                 qPrintable(text));
        QVERIFY(!QFileInfo::exists(ziel));

        // A folder that takes no file.
        {
            const QString ort = ordner->datei(s("nur_lesbar"));
            QVERIFY(QDir().mkpath(ort));
            const QString darin = QDir(ort).filePath(s("paket.kvvoll"));
            QString gesperrt;
            {
                const testbib::NurLesbarerOrdner sperre(ort);
                gesperrt = testbib::fehler_von<basis::Laufzeitfehler>([&] { uebergabe::paket_bauen(*db, darin); });
            }
            QCOMPARE(gesperrt, s("Die Datei %1 kann nicht geschrieben werden: Für die Datei fehlen die nötigen Rechte "
                                 "(technische Angabe: %2).")
                                   .arg(QDir::toNativeSeparators(darin), qt_error_string(EACCES)));
            QCOMPARE(QDir(ort).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        }

        // A folder in the target's place: the rename fails, nothing else stays behind.
        const QString verzeichnis = QDir(ablage).filePath(s("ordner.kvvoll"));
        QDir().mkpath(QDir(verzeichnis).filePath(s("drin")));
        const QString zweiter = testbib::fehler_von<basis::Laufzeitfehler>([&] { uebergabe::paket_bauen(*db, verzeichnis); });
        QVERIFY2(zweiter.contains(s("kann nicht unter")), qPrintable(zweiter));
        QCOMPARE(QDir(ablage).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{s("ordner.kvvoll")});
    }

    // A file-size limit met by the database copy (in the data folder) or by the archive (beside
    // the target, under a name of its own): the message names the package the user chose, with
    // the reason, and nothing of either temporary stays.
    void grenze_nennt_das_paket_data() {
        QTest::addColumn<bool>("im_archiv");
        QTest::newRow("Datenbankkopie") << false;
        QTest::newRow("Archiv") << true;
    }
    void grenze_nennt_das_paket() {
        QFETCH(bool, im_archiv);
        db->con.ausfuehren(u"CREATE TABLE ballast (x BLOB)");
        db->con.ausfuehren(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                           u"INSERT INTO ballast SELECT randomblob(2000) FROM n");
        db->con.commit();
        const qint64 kopie = testbib::zahl(db->con, s("PRAGMA page_count")) * testbib::zahl(db->con, s("PRAGMA page_size"));
        // A picture that does not compress: the archive outgrows the copy.
        QByteArray bild(int(kopie), Qt::Uninitialized);
        QRandomGenerator zufall(7);
        for (char& c : bild) c = char(zufall.bounded(256));
        schreiben(in_daten(s("preisbelege/2025/beleg.png")), bild);
        const QString ziel = QDir(ablage).filePath(s("paket.kvvoll"));
        QString text;
        {
            const testbib::Dateigrenze grenze(im_archiv ? kopie + 8192 : kopie / 4);
            text = testbib::fehler_von<basis::Laufzeitfehler>([&] { uebergabe::paket_bauen(*db, ziel); });
        }
        QVERIFY2(text.startsWith(s("Die Datei %1 kann nicht geschrieben werden: ").arg(QDir::toNativeSeparators(ziel))),
                 qPrintable(text));
        QVERIFY2(!text.contains(s("_paketbau_")) && !text.contains(s(".kelvaro-teil")), qPrintable(text));
        QCOMPARE(QDir(ablage).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(QDir(daten).entryList({s("_paketbau_*")}, QDir::Files | QDir::Hidden), QStringList());
    }

    // The live database (or its log) as the target is refused before anything is written.
    void nicht_ueber_die_datenbank() {
        const QByteArray vorher = lesen(db->pfad);
        for (const char* endung : {"", "-wal"}) {
            const QString text = testbib::fehler_von<basis::Eingabefehler>(
                [&] { uebergabe::paket_bauen(*db, db->pfad + QLatin1String(endung)); });
            QVERIFY2(text.startsWith(s("Das Übergabe-Paket kann nicht an der Stelle der Datenbank")), qPrintable(text));
        }
        QCOMPARE(lesen(db->pfad), vorher);
        QVERIFY(testbib::zahl(db->con, s("SELECT COUNT(*) FROM einstellungen")) > 0);
    }

    void flush_zuerst_und_fehler_egal() {
        QStringList folge;
        const QString ziel = QDir(ablage).filePath(s("paket.kvvoll"));
        uebergabe::paket_bauen(*db, ziel, s("Kasse 2"), [&] {
            folge << s("flush");
            QVERIFY(!QFileInfo::exists(ziel));
            throw std::runtime_error("kaputt");
        });
        QCOMPARE(folge, QStringList{s("flush")});
        QCOMPARE(j(manifest_von(ziel)["absender"]), j(basis::Json("Kasse 2")));
    }

    // ZIP64 records (for packages beyond 4 GiB) are read by the check like the plain ones.
    void zip64_wird_gelesen() {
        schreiben(in_daten(s("browser/Cookies")), "keks");
        uebergabe::Bauplan plan = uebergabe::bau_planen(*db, QDir(ablage).filePath(s("gross.kvvoll")));
        plan.zip64 = true;
        uebergabe::paket_schreiben(plan);
        QCOMPARE(mitglied(plan.ziel, s("profile/browser/Cookies")), QByteArray("keks"));
        QCOMPARE(j(uebergabe::paket_pruefen(plan.ziel)["version"]), j(basis::Json(1)));
    }

    void schaetzung() {
        // Nothing there: no database file at its place, no folders.
        db.reset();
        for (const char* endung : {"", "-wal", "-shm"}) QFile::remove(uebergabe::_db_pfad() + QLatin1String(endung));
        {
            Datenbank fremd(ordner->datei(s("anderswo.db")));
            QDir(in_daten(s("browser"))).removeRecursively();
            QCOMPARE(uebergabe::groessen_schaetzung(fremd), qint64(0));
        }
        db = std::make_unique<Datenbank>();
        profil(*db, s("Lager"), s("browser_lager"));
        schreiben(in_daten(s("browser/a")), QByteArray(100, 'a'));
        schreiben(in_daten(s("browser/cache/b")), QByteArray(1000, 'b'));
        schreiben(in_daten(s("browser_lager/tief/Code Cache/c")), QByteArray(1000, 'c'));
        schreiben(in_daten(s("browser_lager/tief/d")), QByteArray(20, 'd'));
        schreiben(in_daten(s("preisbelege/e")), QByteArray(3, 'e'));
        schreiben(in_daten(s("sicherungen/f")), QByteArray(5000, 'f'));
        QCOMPARE(uebergabe::groessen_schaetzung(*db), QFileInfo(uebergabe::_db_pfad()).size() + 123);
    }

    void groesse_lesbar_data() {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << s("0 Bytes");
        QTest::newRow("1023") << 1023.0 << s("1023 Bytes");
        QTest::newRow("1024") << 1024.0 << s("1,0 KB");
        QTest::newRow("1536") << 1536.0 << s("1,5 KB");
        QTest::newRow("1048575") << 1048575.0 << s("1024,0 KB");
        QTest::newRow("1048576") << 1048576.0 << s("1,0 MB");
        QTest::newRow("5 GB") << 5.0 * 1024 * 1024 * 1024 << s("5,0 GB");
        QTest::newRow("2 TB") << 2.0 * 1024 * 1024 * 1024 * 1024 << s("2048,0 GB");
        QTest::newRow("Bruchteil") << 1023.9 << s("1023 Bytes");
    }
    void groesse_lesbar() {
        QFETCH(double, bytes);
        QFETCH(QString, text);
        QCOMPARE(basis::groesse_anzeige(bytes), text);
    }
};

int main(int argc, char** argv) {
    if (argc > 2 && qstrcmp(argv[1], "--halb-bauen") == 0) {
        QCoreApplication app(argc, argv);
        return halb_bauen(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestUebergabePaket test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_uebergabe_paket.moc"
