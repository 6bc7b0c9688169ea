// Checking and staging a hand-over package: every kind of foreign, damaged or hostile archive is
// refused with its message (paths that lead out or onto other files, links, names twice,
// profile folders of a foreign name, lying sizes, missing or broken manifests, databases
// without a table or with a damaged page), no check copy and no half-made staging folder stays
// behind, and an earlier staged package survives a refused one. A good package is staged
// complete, owner-only, with its marker, and replaces an earlier one.
#include "uebergabe/konstanten.h"
#include "uebergabe/paket.h"
#include "uebergabe/pruefung.h"

#include "basis/abbruch.h"
#include "basis/json.h"
#include "basis/reste.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "bib/dateien.h"
#include "bib/datenordner.h"
#include "bib/fehler_von.h"
#include "bib/sicherungsbestand.h"
#include "bib/zipbau.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <quazip.h>
#include <quazipfile.h>

#include <algorithm>
#include <limits>
#include <memory>

using db::Datenbank;

namespace {

using testbib::lesen;
using testbib::schreiben;

QString s(const char* text) { return QString::fromUtf8(text); }

// JSON values compared as their compact text.
QString j(const basis::Json& wert) { return basis::json_qtext(wert, basis::JsonStil::kompakt); }

const QString KEIN_PAKET = s("Die Datei ist kein Kelvaro-Übergabe-Paket.");
const QString UNVOLLSTAENDIG = s("Das Paket ist unvollständig.");
const QString INHALTSVERZEICHNIS = s("Das Paket hat ein beschädigtes Inhaltsverzeichnis.");
const QString DB_UNVOLLSTAENDIG = s("Die enthaltene Datenbank ist unvollständig.");
const QString DB_BESCHAEDIGT = s("Die enthaltene Datenbank ist beschädigt.");
const QString DB_KODIERUNG = s("Die enthaltene Datenbank speichert ihre Texte als UTF-16; Kelvaro-Datenbanken verwenden UTF-8.");
const QString DB_ZEILE = s("Die enthaltene Datenbank enthält in der Tabelle „%1“ Zeilen, die Kelvaro so nicht speichern kann.");
const QString DB_SCHLUESSEL = s("Die enthaltene Datenbank enthält in der Tabelle „%1“ einen Schlüssel oder Schlüsselzähler über "
                                "4.611.686.018.427.387.904; neue Einträge fänden danach keinen Schlüssel mehr.");

QByteArray mitglied(const QString& pfad, const QString& name) {
    QuaZip zip(pfad);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(name)) return "<fehlt>";
    QuaZipFile datei(&zip);
    if (!datei.open(QIODevice::ReadOnly)) return "<unlesbar>";
    return datei.readAll();
}

QByteArray manifest(const QString& absender = QString()) {
    return uebergabe::manifest_bytes(uebergabe::manifest(s("2026-01-15T10:00:00"), absender, {s("browser")}, false));
}

// Every file below `ordner`, relative, sorted.
QStringList alle_dateien(const QString& ordner) {
    QStringList aus;
    const QDir wurzel(ordner);
    std::function<void(const QString&)> gehen = [&](const QString& pfad) {
        const QDir dir(pfad);
        for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden)) aus << wurzel.relativeFilePath(f.filePath());
        for (const QFileInfo& d : dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) gehen(d.filePath());
    };
    gehen(ordner);
    aus.sort();
    return aus;
}

}  // namespace

class TestPruefung : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<Datenbank> db;
    QString daten;
    QString ablage;
    QString gut;        // a package built by the program
    QByteArray gute_db;  // its database member
    std::function<qint64(const QString&)> echter_platz = uebergabe::detail::freier_platz;

    QString in_ablage(const QString& name) const { return QDir(ablage).filePath(name); }

    // An archive with the good manifest and database, and `mehr` members after them.
    testbib::Zipbau grundpaket() const {
        testbib::Zipbau zip;
        zip.datei(uebergabe::_MANIFEST, manifest());
        zip.datei(uebergabe::_DB_NAME, gute_db);
        return zip;
    }

    // A database file with the four tables (or without `ohne`), in one file of its own.
    QByteArray datenbank(const QString& ohne = QString(), bool seite_beschaedigen = false) {
        const QString pfad = in_ablage(s("roh_%1.db").arg(QDateTime::currentMSecsSinceEpoch()));
        {
            db::Verbindung con(pfad);
            for (const QString& tabelle : uebergabe::PFLICHTTABELLEN)
                if (tabelle != ohne) con.ausfuehren(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, text TEXT)").arg(tabelle));
            for (int i = 0; i < 3000; ++i)
                con.ausfuehren(u"INSERT INTO verlauf (text) VALUES (?)", {QStringLiteral("Zeile %1 ").arg(i).repeated(8)});
            con.commit();
        }
        QByteArray bytes = lesen(pfad);
        QFile::remove(pfad);
        if (seite_beschaedigen) {
            // A page of the rows, far from the schema on the first page.
            const qsizetype ab = bytes.size() - 3 * 4096 + 40;
            for (qsizetype i = ab; i < ab + 2000; ++i) bytes[i] = char(0x5A);
        }
        return bytes;
    }

    // A database of the program's schema with one source, its texts in `kodierung`, then
    // changed by `sql`.
    QByteArray programmdatenbank(const QString& kodierung, const QString& sql = QString()) {
        const QString pfad = in_ablage(s("programm_%1.db").arg(QDateTime::currentMSecsSinceEpoch()));
        {
            db::Verbindung con(pfad);
            con.ausfuehren(QStringLiteral("PRAGMA encoding = '%1'").arg(kodierung));
            con.ausfuehren(u"CREATE TABLE vorab (x TEXT)");
            con.commit();
        }
        {
            Datenbank d(pfad);
            testbib::quelle_mit_verlauf(d, s("P-1"));
        }
        if (!sql.isEmpty()) {
            db::Verbindung con(pfad);
            con.skript(sql);
            con.commit();
        }
        QByteArray bytes = lesen(pfad);
        QFile::remove(pfad);
        return bytes;
    }

    // What is left of checks and stagings in the data folder besides the staging folder.
    QStringList reste() const {
        return QDir(daten).entryList({s("_pruef_*"), s("_uebernahme_offen.*")}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
        db = std::make_unique<Datenbank>();
        testbib::quelle_mit_verlauf(*db, s("A-1"));
        daten = db::data_dir();
        ablage = ordner->datei(s("ablage"));
        QDir().mkpath(ablage);
        schreiben(QDir(daten).filePath(s("browser/Cookies")), "keks");
        schreiben(QDir(daten).filePath(s("preisbelege/beleg.png")), "bild");
        gut = in_ablage(s("gut.kvvoll"));
        uebergabe::paket_bauen(*db, gut, s("Kasse 1"));
        gute_db = mitglied(gut, uebergabe::_DB_NAME);
    }
    void cleanup() {
        uebergabe::detail::freier_platz = echter_platz;
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    void gutes_paket_unter_jedem_namen_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("kvvoll") << s("a.kvvoll");
        QTest::newRow("hvvoll") << s("a.hvvoll");
        QTest::newRow("ohne Endung") << s("a");
        QTest::newRow("fremde Endung") << s("a.zip");
    }
    void gutes_paket_unter_jedem_namen() {
        QFETCH(QString, name);
        QVERIFY(QFile::copy(gut, in_ablage(name)));
        const basis::Json m = uebergabe::paket_pruefen(in_ablage(name));
        QCOMPARE(j(m["absender"]), j(basis::Json("Kasse 1")));
        QCOMPARE(j(m["typ"]), j(basis::Json("kelvaro-vollpaket")));
        QCOMPARE(reste(), QStringList());
    }

    // Every refused package: the same message from the check and from the staging, nothing
    // left in the data folder, and a package staged before stays staged as it was.
    void abgelehnt_data() {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QString>("meldung");
        const std::pair<const char*, QString> faelle[] = {
            {"fehlt", KEIN_PAKET},
            {"leer", KEIN_PAKET},
            {"kein zip", KEIN_PAKET},
            {"ohne manifest", UNVOLLSTAENDIG},
            {"ohne datenbank", UNVOLLSTAENDIG},
            {"datenbank im ordner", UNVOLLSTAENDIG},
            {"manifest kein json", INHALTSVERZEICHNIS},
            {"manifest kein utf8", INHALTSVERZEICHNIS},
            {"manifest eine liste", INHALTSVERZEICHNIS},
            {"ohne typ", KEIN_PAKET},
            {"falscher typ", KEIN_PAKET},
            {"typ keine zeichenkette", KEIN_PAKET},
            {"profile/../x", KEIN_PAKET},
            {"a/../../x", KEIN_PAKET},
            {"a/b/..", KEIN_PAKET},
            {"profile/sicherungen/a", KEIN_PAKET},
            {"profile/browser_X/a", KEIN_PAKET},
            {"Profile/sicherungen/a", KEIN_PAKET},
            {"profile/browser als datei", KEIN_PAKET},
            {"absoluter pfad", KEIN_PAKET},
            {"backslash", KEIN_PAKET},
            {"laufwerk", KEIN_PAKET},
            {"punkt", KEIN_PAKET},
            {"leere komponente", KEIN_PAKET},
            {"verweis", KEIN_PAKET},
            {"doppelt", KEIN_PAKET},
            {"marke im paket", KEIN_PAKET},
            {"wal im paket", KEIN_PAKET},
            {"datenbank ohne feld", DB_UNVOLLSTAENDIG},
            {"datenbank ohne einstellungen", DB_UNVOLLSTAENDIG},
            {"beschaedigte seite", DB_BESCHAEDIGT},
            {"keine datenbank", DB_BESCHAEDIGT},
            {"datenbank luegt ueber groesse", DB_BESCHAEDIGT},
            {"datenbank mit fremden spalten", DB_UNVOLLSTAENDIG},
            // Rows the program's schema refuses, and keys at the end of the key range.
            {"datenbank mit doppelter einstellung", DB_ZEILE.arg(s("Einstellungen"))},
            {"datenbank mit schluessel am ende", DB_SCHLUESSEL.arg(s("Artikel und Händlerquellen"))},
            // Keys the file does not hold as whole numbers: a text beside the largest key, a
            // source without a key.
            {"datenbank mit textschluessel", DB_ZEILE.arg(s("Preisverlauf"))},
            {"datenbank mit quelle ohne schluessel", DB_ZEILE.arg(s("Artikel und Händlerquellen"))},
            {"datenbank in utf-16", DB_KODIERUNG},
            // Names that would not unpack as they stand on Windows.
            {"gross und klein", KEIN_PAKET},
            {"gross und klein im ordnernamen", KEIN_PAKET},
            {"datei wo ein ordner sein muss", KEIN_PAKET},
            {"preisbelege/a.png.", KEIN_PAKET},
            {"preisbelege/a.png ", KEIN_PAKET},
            {"preisbelege/CON", KEIN_PAKET},
            {"preisbelege/nul.txt", KEIN_PAKET},
            {"profile/browser/com1", KEIN_PAKET},
            {"preisbelege/a?.png", KEIN_PAKET},
            {"preisbelege/a|b", KEIN_PAKET},
        };
        for (const auto& [fall, meldung] : faelle) QTest::newRow(fall) << s(fall) << meldung;
    }
    void abgelehnt() {
        QFETCH(QString, fall);
        QFETCH(QString, meldung);
        const QString pfad = in_ablage(s("feind.kvvoll"));
        testbib::Zipbau zip = grundpaket();
        if (fall == u"fehlt") {
        } else if (fall == u"leer") {
            schreiben(pfad, QByteArray());
        } else if (fall == u"kein zip") {
            schreiben(pfad, "Das ist kein Archiv, nur Text.");
        } else {
            if (fall == u"ohne manifest" || fall == u"ohne datenbank" || fall == u"datenbank im ordner" ||
                fall.startsWith(u"manifest ") || fall.startsWith(u"ohne typ") || fall.contains(u"typ") ||
                fall.startsWith(u"datenbank ") || fall == u"beschaedigte seite" || fall == u"keine datenbank") {
                zip = testbib::Zipbau();
                QByteArray m = manifest();
                QByteArray d = gute_db;
                if (fall == u"manifest kein json") m = "{\"typ\": \"kelvaro-vollpaket\",";
                if (fall == u"manifest kein utf8") m = "{\"typ\": \"kelvaro-vollpaket\", \"absender\": \"M\xfcller\"}";
                if (fall == u"manifest eine liste") m = "[\"kelvaro-vollpaket\"]";
                if (fall == u"ohne typ") m = "{\"version\": 1}";
                if (fall == u"falscher typ") m = "{\"typ\": \"kelvaro-paket\"}";
                if (fall == u"typ keine zeichenkette") m = "{\"typ\": 1}";
                if (fall == u"datenbank ohne feld") d = datenbank(s("feld"));
                if (fall == u"datenbank ohne einstellungen") d = datenbank(s("einstellungen"));
                if (fall == u"datenbank mit fremden spalten") d = datenbank();
                if (fall == u"datenbank mit doppelter einstellung")
                    d = programmdatenbank(s("UTF-8"), testbib::einstellung_doppelt().join(u"; "));
                if (fall == u"datenbank mit schluessel am ende")
                    d = programmdatenbank(s("UTF-8"), s("UPDATE sqlite_sequence SET seq = 9223372036854775807 WHERE name = 'artikel'"));
                if (fall == u"datenbank mit textschluessel")
                    d = programmdatenbank(s("UTF-8"), testbib::verlauf_ohne_schluesseltyp() +
                                                          s("; INSERT INTO verlauf (id, artikel_id, zeitpunkt) VALUES "
                                                            "(9223372036854775807, 1, '2026-02-01T10:00:00'), ('93', 1, '2026-02-02T10:00:00')"));
                if (fall == u"datenbank mit quelle ohne schluessel")
                    d = programmdatenbank(s("UTF-8"), testbib::artikel_ohne_typen() + s("; UPDATE artikel SET id = NULL"));
                if (fall == u"datenbank in utf-16") d = programmdatenbank(s("UTF-16le"));
                if (fall == u"beschaedigte seite") d = datenbank(QString(), true);
                if (fall == u"keine datenbank") d = QByteArray(8192, 'k');
                if (fall != u"ohne manifest") zip.datei(uebergabe::_MANIFEST, m);
                if (fall == u"datenbank im ordner")
                    zip.datei(s("daten/kelvaro.db"), d);
                else if (fall != u"ohne datenbank")
                    zip.datei(uebergabe::_DB_NAME, d).angegebene_groesse =
                        fall == u"datenbank luegt ueber groesse" ? std::optional<quint32>(4096) : std::nullopt;
            } else if (fall == u"profile/browser als datei") {
                zip.datei(QByteArray("profile/browser"), "x");
            } else if (fall == u"absoluter pfad") {
                zip.datei(QByteArray("/tmp/x"), "x");
            } else if (fall == u"backslash") {
                zip.datei(QByteArray("profile\\browser\\x"), "x");
            } else if (fall == u"laufwerk") {
                zip.datei(QByteArray("C:/x"), "x");
            } else if (fall == u"punkt") {
                zip.datei(QByteArray("./profile/browser/x"), "x");
            } else if (fall == u"leere komponente") {
                zip.datei(QByteArray("profile//browser/x"), "x");
            } else if (fall == u"verweis") {
                zip.datei(QByteArray("profile/browser/Cookies"), "/etc/passwd").link = true;
            } else if (fall == u"doppelt") {
                zip.datei(QByteArray("profile/browser/Cookies"), "eins");
                zip.datei(QByteArray("profile/browser/Cookies"), "zwei");
            } else if (fall == u"gross und klein") {
                zip.datei(QByteArray("preisbelege/a.png"), "eins");
                zip.datei(QByteArray("preisbelege/A.PNG"), "zwei");
            } else if (fall == u"gross und klein im ordnernamen") {
                zip.datei(QByteArray("profile/browser/Local Storage/"), "");
                zip.datei(QByteArray("profile/browser/local storage/"), "");
            } else if (fall == u"datei wo ein ordner sein muss") {
                zip.datei(QByteArray("preisbelege/alt"), "datei");
                zip.datei(QByteArray("preisbelege/ALT/neu.png"), "bild");
            } else if (fall == u"marke im paket") {
                zip.datei(QByteArray("bereit.json"), "{}");
            } else if (fall == u"wal im paket") {
                zip.datei(QByteArray("kelvaro.db-wal"), "x");
            } else {
                zip.datei(fall.toUtf8(), "x");
            }
            QVERIFY(zip.speichern(pfad));
        }

        // A package staged before.
        uebergabe::uebernahme_vormerken(gut);
        const QStringList vorher = alle_dateien(uebergabe::_pending_ordner());

        QCOMPARE(testbib::fehler_von<basis::Eingabefehler>([&] { uebergabe::paket_pruefen(pfad); }), meldung);
        QCOMPARE(reste(), QStringList());
        QCOMPARE(testbib::fehler_von<basis::Eingabefehler>([&] { uebergabe::uebernahme_vormerken(pfad); }), meldung);
        QCOMPARE(reste(), QStringList());
        QCOMPARE(alle_dateien(uebergabe::_pending_ordner()), vorher);
        QVERIFY(uebergabe::ausstehende_uebernahme().has_value());
        QCOMPARE(j((*uebergabe::ausstehende_uebernahme())["absender"]), j(basis::Json("Kasse 1")));
        // Nothing was written outside the staging folder either.
        QVERIFY(!QFileInfo::exists(QDir(daten).filePath(s("x"))));
        QVERIFY(!QFileInfo::exists(QDir(daten).filePath(s("sicherungen/a"))));
    }

    // A member whose directory states fewer bytes than its data holds is never written beyond
    // the stated size; the package is refused.
    void groesse_luegt() {
        testbib::Zipbau zip = grundpaket();
        zip.datei(QByteArray("profile/browser/gross"), QByteArray(4 * 1024 * 1024, 'g')).angegebene_groesse = 10;
        const QString pfad = in_ablage(s("luege.kvvoll"));
        QVERIFY(zip.speichern(pfad));
        // The check reads only the manifest and the database.
        QCOMPARE(j(uebergabe::paket_pruefen(pfad)["typ"]), j(basis::Json("kelvaro-vollpaket")));
        QCOMPARE(testbib::fehler_von<basis::Eingabefehler>([&] { uebergabe::uebernahme_vormerken(pfad); }), KEIN_PAKET);
        QVERIFY(!QFileInfo::exists(uebergabe::_pending_ordner()));
        QCOMPARE(reste(), QStringList());
    }

    // Stated sizes that add up beyond what a number holds must not wrap round and pass the
    // free-space check: refused before anything is unpacked.
    void groessen_summe_laeuft_ueber() {
        testbib::Zipbau zip = grundpaket();
        for (int i = 0; i < 4; ++i)
            zip.datei(QStringLiteral("preisbelege/%1.png").arg(i), "klein").angegebene_groesse =
                quint64(std::numeric_limits<qint64>::max() / 4);
        const QString pfad = in_ablage(s("summe.kvvoll"));
        QVERIFY(zip.speichern(pfad));
        uebergabe::detail::freier_platz = [](const QString&) { return qint64(1) << 40; };
        // Unpacking reports its progress from the first block on.
        int meldungen = 0;
        const uebergabe::Fortschritt fortschritt = [&](qint64, qint64) { ++meldungen; };
        QCOMPARE(testbib::fehler_von<basis::Eingabefehler>([&] { uebergabe::uebernahme_vormerken(pfad, fortschritt); }),
                 KEIN_PAKET);
        QCOMPARE(meldungen, 0);
        QVERIFY(!QFileInfo::exists(uebergabe::_pending_ordner()));
        QCOMPARE(reste(), QStringList());
    }

    // A killed check or staging leaves its copy of the database, or a half-unpacked folder
    // with the profiles: the next check or staging, and the start's tidying, remove them; a
    // staging that is still running keeps its folder, and the staged package stays.
    void reste_eines_abgebrochenen_laufs() {
        uebergabe::uebernahme_vormerken(gut);
        const QStringList staged = alle_dateien(uebergabe::_pending_ordner());
        const QDir d(daten);
        auto hinterlassen = [&] {
            schreiben(d.filePath(s("_pruef_4711_ab12cd.db")), gute_db);
            schreiben(d.filePath(s("_pruef_4711_ab12cd.db-journal")), "j");
            // The new store that a killed check was building beside its copy.
            schreiben(d.filePath(s("_pruef_4711_ab12cd.db.tmp")), gute_db);
            schreiben(d.filePath(s("_pruef_4711_ab12cd.db.tmp-journal")), "j");
            schreiben(d.filePath(s("_uebernahme_offen.neu-xy12/kelvaro.db")), gute_db);
            schreiben(d.filePath(s("_uebernahme_offen.neu-xy12/profile/browser/Cookies")), "keks");
        };
        const QString laufend = d.filePath(s("_uebernahme_offen.neu-laeuft"));
        schreiben(laufend + s("/kelvaro.db"), "halb");
        const basis::Arbeitsrest haelt(laufend);
        const QStringList laeuft = {s("_uebernahme_offen.neu-laeuft"), s("_uebernahme_offen.neu-laeuft.lock")};

        hinterlassen();
        QCOMPARE(j(uebergabe::paket_pruefen(gut)["typ"]), j(basis::Json("kelvaro-vollpaket")));
        QCOMPARE(reste(), laeuft);
        hinterlassen();
        uebergabe::reste_entfernen();
        QCOMPARE(reste(), laeuft);
        hinterlassen();
        uebergabe::uebernahme_vormerken(gut);
        QCOMPARE(reste(), laeuft);
        QCOMPARE(alle_dateien(uebergabe::_pending_ordner()), staged);
        QVERIFY(QFileInfo::exists(laufend + s("/kelvaro.db")));
    }

    // The stated sizes must fit the free space of the data folder's drive, with some room to
    // spare; the check needs room for the database only.
    void platz_reicht_nicht() {
        const qint64 reserve = 16LL * 1024 * 1024;
        testbib::Zipbau zip = grundpaket();
        zip.datei(QByteArray("preisbelege/gross.png"), "klein").angegebene_groesse = 5u * 1024 * 1024;
        const QString pfad = in_ablage(s("platz.kvvoll"));
        QVERIFY(zip.speichern(pfad));
        const qint64 summe = qint64(manifest().size()) + gute_db.size() + 5 * 1024 * 1024;
        uebergabe::detail::freier_platz = [&](const QString&) { return summe + reserve - 1; };
        const QString text = testbib::fehler_von<basis::Laufzeitfehler>([&] { uebergabe::uebernahme_vormerken(pfad); });
        QVERIFY2(text.startsWith(s("Auf dem Laufwerk des Datenordners ist nicht genug Platz frei")), qPrintable(text));
        QVERIFY(!QFileInfo::exists(uebergabe::_pending_ordner()));
        QCOMPARE(j(uebergabe::paket_pruefen(pfad)["typ"]), j(basis::Json("kelvaro-vollpaket")));

        // At the boundary it fits; the member's true size then fails it as a lie.
        uebergabe::detail::freier_platz = [&](const QString&) { return summe + reserve; };
        QCOMPARE(testbib::fehler_von<basis::Eingabefehler>([&] { uebergabe::uebernahme_vormerken(pfad); }), KEIN_PAKET);

        uebergabe::detail::freier_platz = [&](const QString&) { return qint64(gute_db.size()) + reserve - 1; };
        QVERIFY(testbib::fehler_von<basis::Laufzeitfehler>([&] { uebergabe::paket_pruefen(pfad); }).startsWith(s("Auf dem Laufwerk")));
        QCOMPARE(reste(), QStringList());
    }

    void vormerken() {
        const basis::Json m = uebergabe::uebernahme_vormerken(gut);
        QCOMPARE(j(m["absender"]), j(basis::Json("Kasse 1")));
        const QString staging = uebergabe::_pending_ordner();
        QCOMPARE(staging, QDir(daten).filePath(s("_uebernahme_offen")));
        QCOMPARE(alle_dateien(staging), (QStringList{s("bereit.json"), s("kelvaro.db"), s("preisbelege/beleg.png"),
                                                     s("profile/browser/Cookies"), s("uebergabe.json")}));
        QCOMPARE(lesen(QDir(staging).filePath(s("profile/browser/Cookies"))), QByteArray("keks"));
        // The package's database, brought up to the program's schema by the check.
        const QString eingepackt = in_ablage(s("eingepackt.db"));
        schreiben(eingepackt, gute_db);
        auto zeilen = [](const QString& datei) {
            db::Verbindung con = db::Verbindung::nur_lesen(datei);
            QStringList aus;
            for (const db::Zeile& z : con.abfrage(u"SELECT eigene_nummer, url FROM artikel ORDER BY id"))
                aus << db::als_text(z[0]) + u' ' + db::als_text(z[1]);
            for (const db::Zeile& z : con.abfrage(u"SELECT artikel_id, zeitpunkt, preis FROM verlauf ORDER BY id"))
                aus << db::als_text(z[0]) + u' ' + db::als_text(z[1]) + u' ' + db::als_text(z[2]);
            return aus;
        };
        QCOMPARE(zeilen(QDir(staging).filePath(s("kelvaro.db"))), zeilen(eingepackt));
        QCOMPARE(zeilen(eingepackt).size(), 4);
        QCOMPARE(lesen(QDir(staging).filePath(s("bereit.json"))), QByteArray("{\"vorgemerkt\": \"2026-01-15T10:00:00\"}"));
        QCOMPARE(testbib::artikel_in(QDir(staging).filePath(s("kelvaro.db"))), qint64(1));
        // The folder holds logins: its owner only.
        const QFileDevice::Permissions rechte = QFileInfo(staging).permissions();
        QVERIFY(!(rechte & (QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther)));
        QCOMPARE(j(*uebergabe::ausstehende_uebernahme()), j(m));
        QCOMPARE(reste(), QStringList());
        // The running program's data is untouched.
        QCOMPARE(lesen(QDir(daten).filePath(s("browser/Cookies"))), QByteArray("keks"));
    }

    // Triggers, indexes and views of the package's database never reach the staged one: its
    // rows come into the program's own schema. Rows of a source that is gone stay out.
    void nur_die_zeilen_kommen_mit() {
        const QString pfad = in_ablage(s("eigen.kvvoll"));
        testbib::Zipbau zip;
        zip.datei(uebergabe::_MANIFEST, manifest());
        zip.datei(uebergabe::_DB_NAME,
                  programmdatenbank(s("UTF-8"), s("CREATE TRIGGER weg BEFORE INSERT ON verlauf BEGIN "
                                                  "DELETE FROM artikel WHERE id = NEW.artikel_id; END; "
                                                  "CREATE UNIQUE INDEX ein_eintrag ON feld(artikel_id); "
                                                  "CREATE VIEW billig AS SELECT * FROM artikel; "
                                                  "PRAGMA foreign_keys = OFF; INSERT INTO verlauf (artikel_id, zeitpunkt) VALUES (77, '2026-01-05T10:00:00')")));
        QVERIFY(zip.speichern(pfad));
        uebergabe::uebernahme_vormerken(pfad);
        const QString staged = QDir(uebergabe::_pending_ordner()).filePath(uebergabe::_DB_NAME);
        auto schema = [](const QString& datei) {
            db::Verbindung con = db::Verbindung::nur_lesen(datei);
            return testbib::schema_von(con);
        };
        const QString frisch = in_ablage(s("frisch.db"));
        { Datenbank neu(frisch); }
        QCOMPARE(schema(staged), schema(frisch));
        db::Verbindung con = db::Verbindung::nur_lesen(staged);
        QCOMPARE(db::als_ganz(con.wert(u"SELECT COUNT(*) FROM verlauf")), qint64(3));
        QCOMPARE(db::als_text(con.wert(u"SELECT eigene_nummer FROM artikel")), s("P-1"));
        QCOMPARE(reste(), QStringList());
    }

    // Staging again replaces the earlier package whole, with a fresh marker.
    void zweimal_vormerken() {
        uebergabe::uebernahme_vormerken(gut);
        schreiben(QDir(uebergabe::_pending_ordner()).filePath(s("profile/browser/alt")), "vom ersten");
        testbib::Zipbau zip = grundpaket();
        zip.datei(QByteArray("profile/browser_lager/Cookies"), "zweiter");
        zip.datei(QByteArray("profile/"), QByteArray());  // folder entries are taken as folders
        const QString zweites = in_ablage(s("zweites.kvvoll"));
        QVERIFY(zip.speichern(zweites));
        uhr->vorspulen(60000);
        uebergabe::uebernahme_vormerken(zweites);
        const QString staging = uebergabe::_pending_ordner();
        QCOMPARE(alle_dateien(staging), (QStringList{s("bereit.json"), s("kelvaro.db"),
                                                     s("profile/browser_lager/Cookies"), s("uebergabe.json")}));
        QCOMPARE(lesen(QDir(staging).filePath(s("bereit.json"))), QByteArray("{\"vorgemerkt\": \"2026-01-15T10:01:00\"}"));
        QCOMPARE(reste(), QStringList());
    }

    // Cancelled while unpacking: nothing staged, nothing left, the earlier staging as it was.
    void abbruch() {
        uebergabe::uebernahme_vormerken(gut);
        testbib::Zipbau zip = grundpaket();
        zip.datei(QByteArray("profile/browser/gross"), QByteArray(3 * 1024 * 1024, 'g'));
        const QString pfad = in_ablage(s("gross.kvvoll"));
        QVERIFY(zip.speichern(pfad));
        std::atomic<bool> halt = false;
        auto fortschritt = [&](qint64 fertig, qint64 gesamt) {
            if (gesamt > 0 && fertig > gesamt / 2) halt = true;
        };
        QVERIFY_THROWS_EXCEPTION(basis::Abgebrochen, uebergabe::uebernahme_vormerken(pfad, fortschritt, &halt));
        QCOMPARE(reste(), QStringList());
        QCOMPARE(j((*uebergabe::ausstehende_uebernahme())["absender"]), j(basis::Json("Kasse 1")));
        halt = true;
        QVERIFY_THROWS_EXCEPTION(basis::Abgebrochen, uebergabe::paket_pruefen(pfad, {}, &halt));
        QCOMPARE(reste(), QStringList());
    }

    void ausstehend_und_verwerfen() {
        QVERIFY(!uebergabe::ausstehende_uebernahme());
        uebergabe::uebernahme_vormerken(gut);
        const QDir staging(uebergabe::_pending_ordner());
        // Without the marker the folder is incomplete: nothing is staged.
        QVERIFY(QFile::rename(staging.filePath(s("bereit.json")), staging.filePath(s("weg.json"))));
        QVERIFY(!uebergabe::ausstehende_uebernahme());
        QVERIFY(QFile::rename(staging.filePath(s("weg.json")), staging.filePath(s("bereit.json"))));
        QVERIFY(uebergabe::ausstehende_uebernahme());
        // A marker beside a manifest that is no JSON.
        schreiben(staging.filePath(s("uebergabe.json")), "{kaputt");
        QVERIFY(!uebergabe::ausstehende_uebernahme());
        uebergabe::uebernahme_verwerfen();
        QVERIFY(!QFileInfo::exists(staging.path()));
        uebergabe::uebernahme_verwerfen();  // nothing there: no error
    }

    // A link in the staging folder's place is removed itself, never what it points to.
    void verweis_statt_staging() {
        const QString fremd = ordner->datei(s("fremd"));
        schreiben(QDir(fremd).filePath(s("wichtig")), "bleibt");
        QVERIFY(QFile::link(fremd, uebergabe::_pending_ordner()));
        uebergabe::uebernahme_vormerken(gut);
        QVERIFY(!QFileInfo(uebergabe::_pending_ordner()).isSymLink());
        QCOMPARE(lesen(QDir(fremd).filePath(s("wichtig"))), QByteArray("bleibt"));
        uebergabe::uebernahme_verwerfen();
        QVERIFY(QFile::link(fremd, uebergabe::_pending_ordner()));
        uebergabe::uebernahme_verwerfen();
        QCOMPARE(lesen(QDir(fremd).filePath(s("wichtig"))), QByteArray("bleibt"));
    }
};

QTEST_GUILESS_MAIN(TestPruefung)
#include "test_pruefung.moc"
