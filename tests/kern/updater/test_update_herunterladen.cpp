// Receiving an update against the local test web over https: the file takes its place only
// when size and digest match, every failure leaves no partial file and an earlier file as it
// was; the file check, the hand-over on this system and the database copy before an update.
#include "auftraege/auftraege.h"
#include "basis/fehler.h"
#include "basis/programm.h"
#include "bib/fehler_von.h"
#include "bib/netzweb.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "plattform/update.h"
#include "updater/herunterladen.h"

#include <QCryptographicHash>
#include <QtTest>

#include <memory>
#include <mutex>

using testbib::Antwort;

namespace {

const QString DIENST = QStringLiteral("update.test");

QString s(const char* text) { return QString::fromUtf8(text); }

// Fills the body with a pattern that shifts by one every 251 bytes, so it does not repeat every
// 256. The byte at 0 is 0, but at 256 it is (1792 + 1) & 0xff = 1, and at 1048576, where the
// second block starts, it is 81. A block written twice or in the wrong place therefore changes the
// digest. The buffer may start uninitialized because the loop writes every byte.
QByteArray inhalt(qint64 laenge) {
    QByteArray b(laenge, Qt::Uninitialized);
    for (qint64 i = 0; i < laenge; ++i) b[i] = char((i * 7 + i / 251) & 0xff);
    return b;
}

// toHex() gives 64 lower-case digits. Case matters: the same length in capital letters is one of
// the refused inputs in ungueltige_angaben_data().
QString sha(const QByteArray& b) { return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex()); }

// A file that cannot be opened yields "<fehlt>" and not an empty array, so a missing file and an
// empty one stay distinguishable in a comparison.
QByteArray lesen(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

// Creates the parent folder first, so callers can write to a path whose folder does not exist yet.
// QVERIFY leaves only this helper when it fails: the test is marked as failed, but its caller runs
// on.
void schreiben(const QString& pfad, const QByteArray& b) {
    QDir().mkpath(QFileInfo(pfad).path());
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(b);
}

// Size and digest are taken from `b` here, once. A test that wants a mismatch changes the answer
// afterwards and leaves this record alone.
updater::Updatedatei datei_fuer(const QByteArray& b, const QString& name = s("Kelvaro-1.2.0") + plattform::update_endung()) {
    return {name, s("/v1/update/datei/") + name, b.size(), sha(b)};
}

}  // namespace

// Each download test builds a record with datei_fuer(), registers its path with anbieten(), sets
// the reply with antworten() and then calls updater::herunterladen(). QtTest uses one object for
// all slots, so `antwort` keeps its last value from test to test, while init() replaces `netz`
// before every data row. Request counts therefore start at zero for each row.
class TestUpdateHerunterladen : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Netzweb> netz;
    // Taken both where the test writes the answer and where the handler copies it, so the two may
    // run on different threads.
    std::mutex sperre;
    Antwort antwort;  // what the service answers next, under `sperre`

    void antworten(const Antwort& a) {
        std::lock_guard<std::mutex> g(sperre);
        antwort = a;
    }
    // The handler looks up `antwort` when a request arrives and not when it is registered, so
    // antworten() may come before or after this call. It captures `this` and returns a copy made
    // under the lock.
    void anbieten(const updater::Updatedatei& d) {
        netz->web.handler(DIENST, d.url, [this](const testbib::Anfrage&) {
            std::lock_guard<std::mutex> g(sperre);
            return antwort;
        });
    }
    // The default address names the same host as DIENST; with another host the handler from
    // anbieten() would not be reached. The limit is in seconds, and only the slow case shortens
    // it.
    static updater::Ladequelle quelle(const QString& basis = s("https://update.test"), int zeitlimit_s = 60) {
        updater::Ladequelle q;
        q.basis = basis;
        q.zeitlimit_s = zeitlimit_s;
        return q;
    }
    static Antwort datei_antwort(const QByteArray& b) {
        Antwort a;
        a.koerper = b;
        a.kopf.setzen(s("Content-Type"), s("application/octet-stream"));
        return a;
    }
    // The failure's message, or "<kein Fehler>", with its kind ("Eingabe"/"Laufzeit") in `art`.
    static QString fehler_von(const std::function<void()>& f, QString* art = nullptr) {
        // The inner handlers only note the kind and rethrow the same exception, so that the outer
        // helper can still turn it into its message. For an exception of another type, or none,
        // `art` stays as the caller passed it.
        return testbib::fehler_von([&] {
            try {
                f();
            } catch (const basis::Eingabefehler&) {
                if (art) *art = s("Eingabe");
                throw;
            } catch (const basis::Laufzeitfehler&) {
                if (art) *art = s("Laufzeit");
                throw;
            }
        });
    }

private slots:
    // When this check fails, QtTest runs none of the test slots, so a network setup that did not
    // succeed shows up once and not as a failure in every download.
    void initTestCase() { QVERIFY(auftraege::netz_vorbereiten()); }
    void init() { netz = std::make_unique<testbib::Netzweb>(); }
    void cleanup() { netz.reset(); }

    // Blocks of 1 MiB with a growing count, the last one (groesse, groesse); the request has
    // exactly its two headers, and trailing "/" of the base address do not show in the path.
    void erfolg_in_bloecken_mit_fortschritt() {
        // Two and a half blocks, 2621440 bytes, so that the last block is a partial one.
        const QByteArray b = inhalt(2 * 1048576 + 524288);
        const auto d = datei_fuer(b);
        anbieten(d);
        antworten(datei_antwort(b));
        // A partial file of an earlier attempt and a finished file of the same name are replaced.
        const QString ziel = updater::installer_pfad(d);
        schreiben(ziel + s(".part"), "alt-teil");
        schreiben(ziel, "alte Fassung");

        QList<QPair<qint64, qint64>> meldungen;
        const QString pfad = updater::herunterladen(
            d, [&](qint64 gelesen, qint64 gesamt) { meldungen.append({gelesen, gesamt}); }, quelle(s("https://update.test//")));
        QCOMPARE(pfad, ziel);
        QCOMPARE(lesen(pfad), b);
        QVERIFY(!QFileInfo::exists(ziel + s(".part")));
        // Traced for 2621440 bytes: 1048576 after the first block, 2097152 after the second, and
        // the total after the remaining 524288. The second number is the announced size each time.
        const QList<QPair<qint64, qint64>> erwartet{{1048576, b.size()}, {2097152, b.size()}, {b.size(), b.size()}};
        QCOMPARE(meldungen, erwartet);

        const auto anfragen = netz->web.anfragen();
        // The count is kept per exact path, so a request for "//v1/update/..." would not be
        // counted here.
        QCOMPARE(netz->web.anzahl(DIENST, d.url), 1);
        const testbib::Anfrage& a = anfragen.last();
        QVERIFY(a.tls);
        QCOMPARE(a.ziel, d.url);
        QCOMPARE(a.kopf.wert(s("Accept")), s("application/octet-stream"));
        QCOMPARE(a.kopf.wert(s("User-Agent")), basis::PROGRAMM + s("/") + basis::VERSION);
        // Host is part of every HTTP/1.1 request and is allowed beside the two set on purpose.
        // Names are compared in lower case because header names ignore case; an extra header fails
        // the test and is printed by name.
        for (const auto& [name, wert] : a.kopf.zeilen())
            QVERIFY2(QStringList({s("host"), s("accept"), s("user-agent")}).contains(name.toLower()), qPrintable(name));
    }

    // The empty {} stands for no callback and must not be called. The 1000 bytes also show that a
    // file much smaller than one block arrives whole.
    void ohne_rueckruf() {
        const QByteArray b = inhalt(1000);
        const auto d = datei_fuer(b);
        anbieten(d);
        antworten(datei_antwort(b));
        QCOMPARE(lesen(updater::herunterladen(d, {}, quelle())), b);
    }

    // `fall` selects the branch in fehler(), so a number changed here must change there too.
    // Content that does not match the record counts as "Eingabe", trouble on the way as
    // "Laufzeit". A body that is too long has its own message, while one that is too short or
    // empty shares the message of a wrong digest.
    void fehler_data() {
        QTest::addColumn<int>("fall");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<QString>("art");
        const QString groesser = s("Die Update-Datei ist größer als angekündigt.");
        const QString pruefsumme = s("Prüfsumme oder Größe des Updates stimmt nicht. Die Datei wurde verworfen.");
        const QString unvollstaendig = s("Das Update konnte nicht vollständig heruntergeladen werden.");
        QTest::newRow("ein Byte zu lang") << 0 << groesser << "Eingabe";
        QTest::newRow("zu kurz") << 1 << pruefsumme << "Eingabe";
        QTest::newRow("falsche Prüfsumme") << 2 << pruefsumme << "Eingabe";
        QTest::newRow("leer") << 3 << pruefsumme << "Eingabe";
        QTest::newRow("404") << 4 << unvollstaendig << "Laufzeit";
        QTest::newRow("500") << 5 << unvollstaendig << "Laufzeit";
        QTest::newRow("Verbindung abgebrochen") << 6 << unvollstaendig << "Laufzeit";
        QTest::newRow("langsam") << 7 << unvollstaendig << "Laufzeit";
        QTest::newRow("nur https") << 8 << unvollstaendig << "Laufzeit";
        QTest::newRow("abgebrochen im Rückruf") << 9 << "vom Benutzer abgebrochen" << "Laufzeit";
    }
    // Each failure leaves neither a partial file nor a new file, and an earlier file of that
    // name as it was.
    void fehler() {
        QFETCH(int, fall);
        QFETCH(QString, meldung);
        QFETCH(QString, art);
        // One full block plus ten bytes: the first progress report comes while data is still
        // outstanding, which is the moment at which case 9 aborts.
        const QByteArray b = inhalt(1048576 + 10);
        const auto d = datei_fuer(b);
        anbieten(d);
        Antwort a = datei_antwort(b);
        QString basis = s("https://update.test");
        std::shared_ptr<testbib::Tor> tor;
        switch (fall) {
        case 0: a.koerper += 'x'; break;
        case 1: a.koerper.chop(1); break;
        // Flips the lowest bit of one byte, here 35 to 34. The length stays right, so only the
        // digest can reveal the change.
        case 2: a.koerper[5] = char(a.koerper[5] ^ 1); break;
        case 3: a.koerper.clear(); break;
        case 4: a = Antwort::status_nur(404); break;
        case 5: a = Antwort::text(s("kaputt"), 500); break;
        case 6: a.abbrechen = true; break;
        // The gate stays closed until the download has returned, so the download has to end
        // through its own limit of one second.
        case 7:
            tor = std::make_shared<testbib::Tor>();
            a.tor = tor;
            break;
        // Only the scheme changes; record and answer stay valid, so the refusal can come from
        // nothing but the plain address.
        case 8: basis = s("http://update.test"); break;
        default: break;
        }
        antworten(a);
        const QString ziel = updater::installer_pfad(d);
        schreiben(ziel, "frühere Fassung");

        int aufrufe = 0;
        QString gefunden;
        const QString text = fehler_von(
            [&] {
                updater::herunterladen(
                    d,
                    [&](qint64, qint64) {
                        ++aufrufe;
                        // An exception from the callback has to reach the caller with its own
                        // text, not replaced by the general message about an incomplete download.
                        if (fall == 9) throw basis::Laufzeitfehler(s("vom Benutzer abgebrochen"));
                    },
                    quelle(basis, fall == 7 ? 1 : 60));
            },
            &gefunden);
        // Opened before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the held answer waiting.
        if (tor) tor->oeffnen();
        QCOMPARE(text, meldung);
        QCOMPARE(gefunden, art);
        QVERIFY(!QFileInfo::exists(ziel + s(".part")));
        QCOMPARE(lesen(ziel), QByteArray("frühere Fassung"));
        // An empty body causes no progress report at all, and after the callback has thrown it is
        // not called a second time.
        if (fall == 3) QCOMPARE(aufrufe, 0);
        if (fall == 9) QCOMPARE(aufrufe, 1);
    }

    // Each row spoils one aspect of a record that would otherwise pass: "x" with the platform's
    // ending, the matching path, five bytes and 64 lower-case digits.
    void ungueltige_angaben_data() {
        QTest::addColumn<QString>("datei");
        QTest::addColumn<QString>("url");
        QTest::addColumn<qint64>("groesse");
        QTest::addColumn<QString>("sha");
        const QString e = plattform::update_endung();
        const QString gut = s("a").repeated(64);
        QTest::newRow("Ordnerteil") << "../x" + e << "/v1/update/datei/../x" + e << qint64(5) << gut;
        QTest::newRow("andere Endung") << s("x.zip") << s("/v1/update/datei/x.zip") << qint64(5) << gut;
        QTest::newRow("anderer Pfad") << "x" + e << "/v1/andere/x" + e << qint64(5) << gut;
        QTest::newRow("Größe 0") << "x" + e << "/v1/update/datei/x" + e << qint64(0) << gut;
        // 629145601 is 600 * 1048576 + 1, one byte more than 600 MiB.
        QTest::newRow("Größe über der Grenze") << "x" + e << "/v1/update/datei/x" + e << qint64(629145601) << gut;
        QTest::newRow("Prüfsumme groß") << "x" + e << "/v1/update/datei/x" + e << qint64(5) << s("A").repeated(64);
    }
    void ungueltige_angaben() {
        QFETCH(QString, datei);
        QFETCH(QString, url);
        QFETCH(qint64, groesse);
        QFETCH(QString, sha);
        QString art;
        QCOMPARE(fehler_von([&] { updater::herunterladen({datei, url, groesse, sha}, {}, quelle()); }, &art),
                 s("Die Angaben zur Update-Datei sind ungültig."));
        QCOMPARE(art, s("Eingabe"));
        // The record has to be refused before anything is sent. The count is exact because init()
        // has just created a new web.
        QCOMPARE(netz->web.anfragen().size(), 0);
    }

    void ordner_nur_fuer_den_benutzer() {
        const QString ordner = updater::update_ordner();
        QVERIFY(ordner.startsWith(db::lokal_dir()));
        QVERIFY(!ordner.startsWith(QDir::tempPath()));
        // Masks out the owner's bits; what remains must be empty, so neither the group nor others
        // may read, write or enter the folder.
        QCOMPARE(QFileInfo(ordner).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                                    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
        // A link in its place is refused, not followed.
        QVERIFY(QDir(ordner).removeRecursively());
        QTemporaryDir anderswo;
        QVERIFY(QFile::link(anderswo.path(), ordner));
        QString art;
        QVERIFY(fehler_von([] { updater::update_ordner(); }, &art).contains(ordner));
        QCOMPARE(art, s("Laufzeit"));
    }

    void installer_pruefen_data() {
        QTest::addColumn<int>("fall");
        QTest::addColumn<bool>("gut");
        QTest::newRow("passt") << 0 << true;
        QTest::newRow("fehlt") << 1 << false;
        QTest::newRow("Ordner") << 2 << false;
        QTest::newRow("falsche Größe") << 3 << false;
        QTest::newRow("ein Byte geändert") << 4 << false;
    }
    void installer_pruefen() {
        QFETCH(int, fall);
        QFETCH(bool, gut);
        const QByteArray b = inhalt(3000);
        QTemporaryDir tmp;
        QString pfad = QDir(tmp.path()).filePath(s("mit Leerzeichen.deb"));
        QByteArray geschrieben = b;
        if (fall == 3) geschrieben.chop(1);
        // Changes the very last of the 3000 bytes while the size stays right, so a check that
        // stops reading early would miss it.
        if (fall == 4) geschrieben[2999] = char(geschrieben[2999] ^ 1);
        if (fall != 1 && fall != 2) schreiben(pfad, geschrieben);
        // A folder at the path exists but is no file, so testing for existence alone would not be
        // enough.
        if (fall == 2) QVERIFY(QDir().mkpath(pfad));
        QCOMPARE(updater::installer_pruefen(pfad, b.size(), sha(b)), gut);
        if (!gut) {
            QString art;
            // installer_starten() has to repeat the check by itself: a file altered after an
            // earlier successful check is refused here as well.
            QCOMPARE(fehler_von([&] { updater::installer_starten(pfad, b.size(), sha(b)); }, &art),
                     s("Die heruntergeladene Update-Datei ist nicht mehr unverändert vorhanden."));
            QCOMPARE(art, s("Eingabe"));
        }
    }

    // This system starts nothing: the checked package stays and the message says where.
    void uebergabe_ohne_installer() {
        // Without this, the test would hand 500 bytes of pattern to a real installer on such a
        // system.
        if (plattform::installer_startbar()) QSKIP("this system starts the installer itself");
        const QByteArray b = inhalt(500);
        QTemporaryDir tmp;
        const QString pfad = QDir(tmp.path()).filePath(s("Kelvaro 1.2.0.deb"));
        schreiben(pfad, b);
        const updater::Installation i = updater::installer_starten(pfad, b.size(), sha(b));
        QVERIFY(!i.gestartet);
        // The message names the resolved path, which can differ from `pfad` when the temporary
        // folder lies behind a link.
        QVERIFY(i.meldung.contains(QFileInfo(pfad).canonicalFilePath()));
        QVERIFY(i.meldung.contains(s("Paketverwaltung")));
        QCOMPARE(lesen(pfad), b);
    }

    void datenbank_kopie() {
        const QString pfad = updater::datenbank_sicherung_pfad();
        QCOMPARE(pfad, QDir(db::data_dir()).filePath(s("sicherungen/kelvaro-vor-update.db")));
        // Holds only while nothing has made a copy yet, so this check must stay above the first
        // datenbank_sichern().
        QVERIFY(!QFileInfo::exists(QFileInfo(pfad).path()));  // the path alone creates nothing

        db::Datenbank d;
        // The setting is changed between the two copies so that they can be told apart: 2222 in
        // the file proves that the second one replaced the first. `d` stays open throughout, so
        // the copy is taken from a database in use.
        d.einstellung_setzen(s("warte_ms"), s("1111"));
        QCOMPARE(updater::datenbank_sichern(d), pfad);
        d.einstellung_setzen(s("warte_ms"), s("2222"));
        // A leftover temporary copy is removed first; a second copy replaces the first.
        schreiben(pfad + s(".tmp"), "rest");
        QCOMPARE(updater::datenbank_sichern(d), pfad);
        QVERIFY(!QFileInfo::exists(pfad + s(".tmp")));
        db::Verbindung kopie = db::Verbindung::nur_lesen(pfad);
        QCOMPARE(kopie.wert(u"SELECT wert FROM einstellungen WHERE schluessel = 'warte_ms'"), db::Wert(s("2222")));
        QCOMPARE(kopie.wert(u"PRAGMA integrity_check"), db::Wert(s("ok")));
    }
};

// Runs the tests with a QCoreApplication and needs no display. The .moc file has to be included
// below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestUpdateHerunterladen)
#include "test_update_herunterladen.moc"
