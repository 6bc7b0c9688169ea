// The settings dialog's test mail against a real SMTP peer (tests/bib/smtp_gegenstelle.py):
// implicit TLS and STARTTLS under the test certificate, a login with the password as typed
// or as stored, refusals by the peer and by the sender, the checks that stop before anything
// is built, and a dialog closed or destroyed while the peer holds back its answer.
#include "auftraege/auftraege.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "benachrichtigungen/mail_passwort.h"
#include "benachrichtigungen/smtp_versand.h"
#include "bib/antworten.h"
#include "bib/auswertungen_fixture.h"
#include "bib/datenordner.h"
#include "bib/smtp_gegenstelle.h"
#include "bib/testzertifikat.h"
#include "db/datenbank.h"
#include "einstellungen/testmail.h"
#include "plattform/geheimnisse.h"
#include "plattform/geheimnisse_attrappe.h"

#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QThreadPool>
#include <QtTest>

#include <memory>

using basis::Json;
using benachrichtigungen::Mailfelder;

namespace {

// Drives testmail_senden against a local SMTP peer process and reads the outcome from recorded
// message boxes and from what the peer logged. init gives each test a fresh data folder, fixed
// clock, database, secret store and dialog with one button; felder supplies the basic mail fields.
// The send runs as a pool job and its completion returns through the event loop, so tests wait
// with antwort when a box is due and with jobs_abwarten when none may appear. Tests that need the
// job caught midway let the peer wait for a file and create that file once the dialog or database
// is gone.
QString s(const char* text) { return QString::fromUtf8(text); }

// A missing key and a value that is no string both give an empty string, so a comparison fails
// with a readable message instead of an exception from get.
QString text(const Json& j, const char* schluessel) {
    const auto it = j.find(schluessel);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The caption init gives the button. The send replaces it while the job runs, and the tests
// compare against this constant to see that it was put back.
const QString KNOPF = s("Testmail mit Excel-Anhang senden");

}  // namespace

// init builds the members in the order of their declaration and cleanup takes them down in
// reverse, so the dialog goes before the recorder and the database it was used with. The
// certificate folder above them lasts for the whole run.
class TestTestmail : public QObject {
    Q_OBJECT

    QTemporaryDir ca;
    // Comes first and goes last, because the database and the password file live in it.
    std::unique_ptr<testbib::Datenordner> ordner;
    // Holds the time at 6 May 2024, 09:00, which fixes which readings count as the day's changes.
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<db::Datenbank> db;
    std::unique_ptr<testbib::Antworten> antworten;
    // Held by pointer so that a test can destroy the dialog while a job is still running.
    std::unique_ptr<QDialog> dialog;
    // Owned by the dialog. After dialog.reset() it points to a deleted button and must not be
    // used.
    QPushButton* knopf = nullptr;

    // The blanks around the address are deliberate: a successful send shows that they do no harm.
    // The two recipients in one string must arrive at the peer as two. Fields not set here keep
    // the defaults of Mailfelder.
    Mailfelder felder(quint16 port) {
        Mailfelder f;
        f.server = s(" 127.0.0.1 ");
        f.port = port;
        f.empfaenger = s("einkauf@x.test; chef@x.test");
        f.absender = s("bericht@kelvaro.test");
        return f;
    }

    // The one box the test mail showed, once it came.
    testbib::Antworten::Gefragt antwort() {
        // The macro leaves its function with a bare return on failure, which a function with a
        // return value does not allow, so it runs in a lambda. A timeout is recorded as a failure,
        // but execution goes on after the lambda.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(antworten->gefragt().size(), 1, 30000); }();
        // value(0) gives a default entry when the list is still empty after a timeout, where at(0)
        // would stop the program.
        return antworten->gefragt().value(0);
    }

    // Waits until every job has ended and its queued completion has been delivered.
    void jobs_abwarten() {
        // Blocks this thread until the pool is idle. Completions queued for this thread cannot run
        // meanwhile, so they are still waiting afterwards and the next two lines deliver them.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() {
        // Fails rather than skips when the peer cannot be started. A failure in initTestCase keeps
        // the test functions from running.
        if (testbib::smtp_python().isEmpty()) QFAIL("python3 mit aiosmtpd fehlt (Debian-Paket python3-aiosmtpd)");
        // The send takes its certificate authority as a file path, so the PEM text is written out
        // once. The file is closed at the end of this function, before a test reads it.
        QFile f(ca.filePath(s("ca.pem")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(testbib::test_ca_pem());
    }
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        // Set before any test stores or reads a password, so passwords go to the test's own store.
        plattform::geheimnisspeicher_setzen(std::make_unique<plattform::Geheimnisattrappe>());
        // Names the test authority and leaves the other limits at their defaults. Without it the
        // peer's certificate would have no known issuer.
        benachrichtigungen::Versandgrenzen g;
        g.ca_datei = ca.filePath(s("ca.pem"));
        benachrichtigungen::versandgrenzen_setzen(g);
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2024, 5, 6), QTime(9, 0, 0)));
        db = std::make_unique<db::Datenbank>();
        antworten = std::make_unique<testbib::Antworten>();
        dialog = std::make_unique<QDialog>();
        knopf = new QPushButton(KNOPF, dialog.get());
        // Shown so that the later close() turns a visible dialog into a hidden one.
        dialog->show();
    }
    void cleanup() {
        // Comes first: a test that left early at a failed check may still have a job running, and
        // its completion must not arrive after the dialog and database are gone or during the next
        // test.
        jobs_abwarten();
        dialog.reset();
        antworten.reset();
        db.reset();
        uhr.reset();
        // The limits and the secret store are set for the whole process, so they are put back here
        // and not left to the next user.
        benachrichtigungen::versandgrenzen_setzen({});
        plattform::geheimnisspeicher_setzen(nullptr);
        ordner.reset();
    }

    // The title column decides which half of versand applies: "Testmail" means success, anything
    // else failure. An empty failure text in a failing row means that the exact wording is not
    // checked.
    void versand_data() {
        QTest::addColumn<QString>("modus");  // the peer's; empty: no peer at all
        QTest::addColumn<QStringList>("mehr");
        QTest::addColumn<QString>("sicherheit");
        QTest::addColumn<int>("port");  // 0: the peer's
        QTest::addColumn<QString>("benutzer");
        QTest::addColumn<QString>("absender");
        QTest::addColumn<QString>("passwort");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("fehler");  // what the failure text holds after the fixed lead
        QTest::addColumn<QString>("anmeldung");
        QTest::addColumn<QStringList>("protokoll");  // for failures: the peer's commands

        // A password with blanks around it is sent as typed; the user name stands in for the
        // empty sender even when it is no address.
        QTest::newRow("starttls mit anmeldung")
            << s("starttls") << QStringList{s("--benutzer"), s("max"), s("--passwort"), s(" geheim ")} << s("starttls")
            << 0 << s(" max ") << QString() << s(" geheim ") << s("Testmail") << QString() << s("max") << QStringList();
        // Without a user name no login takes place, which the peer reports as null. The peer's
        // mode is called "tls" where the mail field says "ssl".
        QTest::newRow("implizites tls ohne anmeldung")
            << s("tls") << QStringList() << s("ssl") << 0 << QString() << s("bericht@kelvaro.test") << QString()
            << s("Testmail") << QString() << QString() << QStringList();
        // The peer expects "richtig" and is given "falsch". Besides the failure itself, this row
        // checks that the typed password does not turn up in the message.
        QTest::newRow("falsches kennwort")
            << s("starttls") << QStringList{s("--benutzer"), s("max"), s("--passwort"), s("richtig")} << s("starttls")
            << 0 << s("max") << QString() << s("falsch") << s("Testmail fehlgeschlagen") << QString() << QString()
            << QStringList();
        // One of two recipients is refused. The whole mail must then fail, with nothing delivered
        // to the other one either.
        QTest::newRow("empfaenger abgelehnt")
            << s("starttls") << QStringList{s("--ablehnen"), s("chef@x.test")} << s("starttls") << 0 << QString()
            << s("bericht@kelvaro.test") << QString() << s("Testmail fehlgeschlagen") << QString() << QString()
            << QStringList();
        // A login is never made in the clear: refused before the peer sees a byte.
        QTest::newRow("keine verschluesselung mit benutzer")
            << s("klar") << QStringList() << s("keine") << 0 << s("max") << QString() << s("geheim")
            << s("Testmail fehlgeschlagen") << QString() << QString() << QStringList{};
        // The port and the encryption contradict each other, so no peer is needed and the row
        // gives its own port. Here the message is compared word for word.
        QTest::newRow("port 465 mit starttls")
            << QString() << QStringList() << s("starttls") << 465 << QString() << s("bericht@kelvaro.test") << QString()
            << s("Testmail fehlgeschlagen")
            << s("Port 465 benötigt SSL/TLS. Wählen Sie SSL/TLS oder verwenden Sie Port 587 mit STARTTLS.") << QString()
            << QStringList();
    }
    void versand() {
        QFETCH(QString, modus);
        QFETCH(QStringList, mehr);
        QFETCH(QString, sicherheit);
        QFETCH(int, port);
        QFETCH(QString, benutzer);
        QFETCH(QString, absender);
        QFETCH(QString, passwort);
        QFETCH(QString, titel);
        QFETCH(QString, fehler);
        QFETCH(QString, anmeldung);
        QFETCH(QStringList, protokoll);
        std::unique_ptr<testbib::Gegenstelle> peer;
        if (!modus.isEmpty()) {
            peer = std::make_unique<testbib::Gegenstelle>(modus, mehr);
            // A port of 0 means that the peer did not come up.
            QVERIFY(peer->port);
        }
        // One change within the day, one a week back that the weekly interval would add.
        const db::Wert nichts;
        // The readings run 1.0, 2.0, 2.5: a rise of 100 % on 2 May and one of 25 % on 6 May. Both
        // lie after the last send on 1 May and above the 5 % threshold, so a weekly report would
        // count 2, while the test mail must count 1.
        const qint64 a = testfixture::quelle(*db, "A-1", "Äpfel", "Obst", "https://www.shop-a.test/a", "", 1, nichts,
                                             nichts);
        testfixture::lesung(*db, a, s("2024-04-30T08:00:00"), 1.0);
        testfixture::lesung(*db, a, s("2024-05-02T08:00:00"), 2.0);
        testfixture::lesung(*db, a, s("2024-05-06T08:00:00"), 2.5);
        db->con.commit();
        // The time of the last regular report. It is compared again after the send, because a test
        // mail must not shift the schedule of the real ones.
        db->einstellung_setzen(s("mail_letzter_versand"), s("2024-05-01T07:00:00"));

        // The peer is null in the row that names its own port, so peer->port may be read only when
        // the column is 0.
        Mailfelder f = felder(port ? quint16(port) : peer->port);
        f.sicherheit = sicherheit;
        f.benutzer = benutzer;
        f.absender = absender;
        f.passwort = passwort;
        f.intervall = s("woechentlich");
        einstellungen::testmail_senden(dialog.get(), knopf, *db, f);
        // Holds for the failing rows too, including port 465: their refusal comes from the running
        // job and not from a check before it. The state is already set when testmail_senden
        // returns.
        QVERIFY(einstellungen::testmail_laeuft(dialog.get()));
        QVERIFY(!knopf->isEnabled());
        QCOMPARE(knopf->text(), s("Testmail wird versendet …"));

        const auto box = antwort();
        QCOMPARE(box.titel, titel);
        // Checked without another wait: the completion that showed the box must also have released
        // the button and ended the running state.
        QVERIFY(knopf->isEnabled());
        QCOMPARE(knopf->text(), KNOPF);
        QVERIFY(!einstellungen::testmail_laeuft(dialog.get()));
        QCOMPARE(db->einstellung(s("mail_letzter_versand")), s("2024-05-01T07:00:00"));
        if (titel == u"Testmail") {
            QCOMPARE(box.meldungsart, rueckfrage::Art::information);
            QCOMPARE(box.text, s("Die Testmail wurde erfolgreich versendet."));
            const std::optional<Json> m = peer->nachricht();
            QVERIFY(m);
            QCOMPARE(text(*m, "subject"), s("Kelvaro Testbericht"));
            // A user name, trimmed, takes precedence as the sender; " max " arrives as "max". The
            // sender field counts when there is no user name.
            QCOMPARE(text(*m, "from"), benutzer.trimmed().isEmpty() ? absender : benutzer.trimmed());
            QCOMPARE((*m)["rcpt_tos"], (Json{"einkauf@x.test", "chef@x.test"}));
            QCOMPARE((*m)["tls"], Json(true));
            // An empty column stands for a default Json, which is null, the value the peer reports
            // when nobody logged in.
            QCOMPARE(anmeldung.isEmpty() ? Json() : Json(anmeldung.toStdString()), (*m)["anmeldung"]);
            // Only the day's change, though the weekly interval is chosen.
            QVERIFY(text(*m, "text").contains(s("Preisänderungen ab 5,0 %: 1")));
            QCOMPARE((*m)["anhaenge"].size(), size_t(1));
            QCOMPARE(text((*m)["anhaenge"][0], "dateiname"), s("kelvaro_testbericht.xlsx"));
        } else {
            QCOMPARE(box.meldungsart, rueckfrage::Art::warnung);
            QVERIFY2(box.text.startsWith(s("Die Testmail konnte nicht versendet werden:\n\n")), qPrintable(box.text));
            // There must be a reason after the fixed lead, even where the row does not fix its
            // wording.
            QVERIFY(box.text.size() > s("Die Testmail konnte nicht versendet werden:\n\n").size());
            // Cuts off the lead up to and including its blank line; the 2 skips the two line
            // breaks.
            if (!fehler.isEmpty()) QCOMPARE(box.text.mid(box.text.indexOf(u"\n\n") + 2), fehler);
            if (peer) {
                QVERIFY(!peer->nachricht());
                // The other modes have a conversation before they fail, so the log is compared for
                // "klar" alone. Its expected list is empty: no command reached the peer.
                if (modus == u"klar") QCOMPARE(peer->protokoll(), protokoll);
            }
            // The password never shows in what the user is told.
            if (!passwort.isEmpty()) QVERIFY(!box.text.contains(passwort));
        }
    }

    // An empty password field means the stored password.
    void gespeichertes_kennwort() {
        // The peer accepts just this password, and the password field stays empty below. A
        // successful login therefore shows that the stored one was used.
        testbib::Gegenstelle peer(s("starttls"), {s("--benutzer"), s("max@x.test"), s("--passwort"), s("aus dem Speicher")});
        QVERIFY(peer.port);
        benachrichtigungen::passwort_speichern(db::data_dir(), s("aus dem Speicher"));
        Mailfelder f = felder(peer.port);
        f.benutzer = s("max@x.test");
        einstellungen::testmail_senden(dialog.get(), knopf, *db, f);
        QCOMPARE(antwort().titel, s("Testmail"));
        QCOMPARE((*peer.nachricht())["anmeldung"], Json("max@x.test"));
    }

    // Checks that stop before anything is built: one warning, no job, the button as it was.
    void abgewiesen_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("empfaenger");
        QTest::addColumn<QString>("benutzer");
        QTest::addColumn<QString>("absender");
        QTest::addColumn<QByteArray>("gespeichert");  // the password file's bytes; empty: none
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("text");
        // Shared by the three rows in which a required field is missing, since the message names
        // them together.
        const QString unvollstaendig =
            s("Für die Testmail werden SMTP-Server, Empfänger und Absender oder Benutzername benötigt.");
        // A server of blanks counts as missing.
        QTest::newRow("ohne server") << s(" ") << s("a@x.test") << s("max") << QString() << QByteArray()
                                     << s("Testmail unvollständig") << unvollstaendig;
        // The text is not empty, but nothing is left once it is split at semicolons, commas and
        // line breaks.
        QTest::newRow("empfaenger nur trennzeichen") << s("smtp.x.test") << s(" ;,\n ,") << s("max") << QString()
                                                     << QByteArray() << s("Testmail unvollständig") << unvollstaendig;
        QTest::newRow("weder benutzer noch absender") << s("smtp.x.test") << s("a@x.test") << s(" ") << QString()
                                                      << QByteArray() << s("Testmail unvollständig") << unvollstaendig;
        // A user name asks for a login, and there is neither a typed nor a stored password for it.
        QTest::newRow("kein kennwort") << s("smtp.x.test") << s("a@x.test") << s("max") << QString() << QByteArray()
                                       << s("Testmail unvollständig") << s("Bitte das SMTP- oder App-Kennwort eingeben.");
        // Read also without a user name; what the store says is shown as it is.
        QTest::newRow("kennwort unlesbar") << s("smtp.x.test") << s("a@x.test") << QString() << s("b@x.test")
                                           << QByteArray("kaputt") << s("Kennwort") << QString();
    }
    void abgewiesen() {
        QFETCH(QString, server);
        QFETCH(QString, empfaenger);
        QFETCH(QString, benutzer);
        QFETCH(QString, absender);
        QFETCH(QByteArray, gespeichert);
        QFETCH(QString, titel);
        QFETCH(QString, text);
        // Writes the bytes straight to the password file, past passwort_speichern, so that the
        // store meets content it did not produce. The file is closed at the end of the block,
        // before the send reads it.
        if (!gespeichert.isEmpty()) {
            QFile datei(benachrichtigungen::_geheimnis_pfad(db::data_dir()));
            QVERIFY(datei.open(QIODevice::WriteOnly));
            datei.write(gespeichert);
        }
        Mailfelder f;
        f.server = server;
        f.empfaenger = empfaenger;
        f.benutzer = benutzer;
        f.absender = absender;
        // A caption different from the usual one tells a button that was left alone from one that
        // was changed and then reset.
        knopf->setText(s("unverändert"));
        einstellungen::testmail_senden(dialog.get(), knopf, *db, f);
        // No waiting here: a check that stops early must have shown its box by the time
        // testmail_senden returns.
        QCOMPARE(antworten->gefragt().size(), 1);
        const auto box = antworten->gefragt().at(0);
        QCOMPARE(box.meldungsart, rueckfrage::Art::warnung);
        QCOMPARE(box.titel, titel);
        // An empty expected text means that the wording comes from the password store and is not
        // fixed here; it just must not be blank.
        if (text.isEmpty())
            QVERIFY(!box.text.isEmpty());
        else
            QCOMPARE(box.text, text);
        QVERIFY(!einstellungen::testmail_laeuft(dialog.get()));
        QVERIFY(knopf->isEnabled());
        QCOMPARE(knopf->text(), s("unverändert"));
    }

    // The answer of a dialog that is gone never shows; the job still ends normally and a
    // dialog that was only closed gets its button back.
    void geschlossen_vor_der_antwort_data() {
        QTest::addColumn<bool>("zerstoeren");
        QTest::newRow("geschlossen") << false;
        QTest::newRow("zerstoert") << true;
    }
    void geschlossen_vor_der_antwort() {
        QFETCH(bool, zerstoeren);
        QTemporaryDir tor;
        // The path is handed to the peer while no such file exists. Creating it is the signal to
        // go on.
        const QString frei = tor.filePath(s("frei"));
        testbib::Gegenstelle peer(s("starttls"), {s("--halten"), frei});
        QVERIFY(peer.port);
        einstellungen::testmail_senden(dialog.get(), knopf, *db, felder(peer.port));
        // Once DATA is in the log the job is in the middle of its conversation, so closing the
        // dialog now surely comes before the answer.
        QTRY_VERIFY_WITH_TIMEOUT(peer.protokoll().contains(s("DATA")), 30000);
        // knopf would dangle once the dialog is destroyed; a QPointer becomes null instead.
        QPointer<QPushButton> beobachtet(knopf);
        if (zerstoeren)
            dialog.reset();
        else
            dialog->close();
        // Opening for writing creates the empty file, which lets the peer answer.
        QFile(frei).open(QIODevice::WriteOnly);
        jobs_abwarten();
        QTRY_VERIFY(peer.nachricht().has_value());
        // Meaningful only after jobs_abwarten: before that, a box could still have been on its
        // way.
        QCOMPARE(antworten->gefragt().size(), 0);
        if (!zerstoeren) {
            QVERIFY(beobachtet && beobachtet->isEnabled());
            QCOMPARE(beobachtet->text(), KNOPF);
            QVERIFY(!einstellungen::testmail_laeuft(dialog.get()));
        }
    }

    // A test mail that comes back after quitting closed the database shows nothing and leaves
    // the dialog alone; the job still ends normally.
    void antwort_nach_geschlossener_datenbank() {
        QTemporaryDir tor;
        const QString frei = tor.filePath(s("frei"));
        testbib::Gegenstelle peer(s("starttls"), {s("--halten"), frei});
        QVERIFY(peer.port);
        QStringList gemeldet;
        // Collects errors that reach the global reporter, so that a completion failing on the
        // closed database would be noticed.
        basis::fehlermelder_setzen([&](const QString&, const QString& m) { gemeldet << m; });
        einstellungen::testmail_senden(dialog.get(), knopf, *db, felder(peer.port));
        QTRY_VERIFY_WITH_TIMEOUT(peer.protokoll().contains(s("DATA")), 30000);
        // Closed while the peer still holds its answer, so the completion is certain to find the
        // database shut.
        db->schliessen();
        QFile(frei).open(QIODevice::WriteOnly);
        jobs_abwarten();
        QTRY_VERIFY(!einstellungen::testmail_laeuft(dialog.get()));
        basis::fehlermelder_setzen({});
        QVERIFY(peer.nachricht().has_value());
        QCOMPARE(antworten->gefragt().size(), 0);
        QCOMPARE(gemeldet, QStringList());
        // Unlike after a plain close of the dialog, the button keeps its sending caption: the
        // completion must not touch the dialog at all.
        QCOMPARE(knopf->text(), s("Testmail wird versendet …"));
    }
};

QTEST_MAIN(TestTestmail)
#include "test_testmail.moc"
