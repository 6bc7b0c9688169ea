// The evaluations window's report commands and its tile choice, offscreen over the fixture
// store with scripted answers: the report's file name on the test clock, saving through the
// save dialog (cancelled, a refused target, a writer that throws), mailing through a fake
// mail service in a pool job (set-up notice, confirmation, the temporary folder on every way
// out, buttons while the job runs, a window gone meanwhile), the report buttons and the
// price index while the dashboard gathers, and the tile choice dialog per preset.

#include "auswertungen/auswertungen_fenster.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/auswertungen_fixture.h"
#include "bib/auswertungen_warten.h"
#include "bib/datenordner.h"
#include "sprache/sprache.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <mutex>

using auswertungen::AuswertungenFenster;
using testbib::Antworten;
using namespace testfixture;

namespace {

// The literals here hold umlauts, dashes and quotation marks as UTF-8, so they are decoded as
// such; a Latin-1 conversion would garble them and break the comparisons with the window's texts.
QString s(const char* t) { return QString::fromUtf8(t); }

// A file that cannot be opened gives an empty array, so a check such as startsWith("%PDF") fails
// plainly when the file is missing.
QByteArray lesen(const QString& pfad) {
    QFile datei(pfad);
    return datei.open(QIODevice::ReadOnly) ? datei.readAll() : QByteArray();
}

// What the fake mail service was given, and how it answers.
struct Postfach {
    // Handed out by the configuration hook when it is called, so a test can replace it up to the
    // click on the mail button.
    basis::Json konfiguration = basis::Json::object();
    // The send runs in a pool thread while the test runs in the main thread; this guards what the
    // send records.
    std::mutex sperre;
    // Counted after the wait at the semaphore, so a held send does not show here until it is
    // released.
    int aufrufe = 0;
    basis::Json erhalten;
    QString betreff, text, dateiname;
    QByteArray pdf;
    QString fehler;  // thrown when not empty
    // Looked at when a send starts, so a test sets it before it clicks.
    bool halten = false;
    QSemaphore tor;  // a held send waits here
};

// Both hooks hold their own shared pointer, so the mailbox lives on for a running send even after
// the test or the window has let go of it.
auswertungen::Berichtversand versand(const std::shared_ptr<Postfach>& post) {
    auswertungen::Berichtversand v;
    v.konfiguration = [post](db::Datenbank&, const QString&) { return post->konfiguration; };
    v.pdf_bericht_senden = [post](const basis::Json& k, const QString& betreff, const QString& text,
                                  const QByteArray& pdf, const QString& name) -> int {
        // The wait comes before the lock. Waiting with the lock held would block a test that takes
        // it before releasing the send.
        if (post->halten) post->tor.acquire();
        const std::lock_guard<std::mutex> lock(post->sperre);
        ++post->aufrufe;
        post->erhalten = k;
        post->betreff = betreff;
        post->text = text;
        post->pdf = pdf;
        post->dateiname = name;
        // Thrown after the recording, so a failed send still leaves its count and its contents to
        // check; the guard frees the lock on the way out.
        if (!post->fehler.isEmpty()) throw basis::Laufzeitfehler(post->fehler);
        // The number of recipients is the service's answer: the two addresses set in init() give
        // 2, which the result box then names. A configuration without the list gives 0.
        return static_cast<int>(k.value("empfaenger", basis::Json::array()).size());
    };
    return v;
}

// Empty arguments are stored as empty strings under their keys, so the set-up tests cover a value
// that is present but blank, not a missing key.
basis::Json konfiguration(const char* server, QStringList empfaenger, const char* absender, const char* benutzer) {
    basis::Json k = basis::Json::object();
    k["server"] = server;
    k["port"] = 587;
    basis::Json liste = basis::Json::array();
    for (const QString& e : empfaenger) liste.push_back(e.toStdString());
    k["empfaenger"] = liste;
    k["absender"] = absender;
    k["benutzer"] = benutzer;
    return k;
}

// A window whose report writer can be made to fail or throw; it records every path.
class Probefenster : public AuswertungenFenster {
public:
    using AuswertungenFenster::AuswertungenFenster;
    // echt runs the real writer, falsch returns false without touching the disk, wirft leaves a
    // partial file and throws.
    enum class Schreiber { echt, falsch, wirft };
    Schreiber schreiber = Schreiber::echt;
    QStringList pfade;

    // The path is recorded before anything can fail, so the length of pfade counts attempts and
    // not successes.
    bool _pdf_schreiben(const QString& pfad, auswertungen::Berichtzeiten* zeiten = nullptr) override {
        pfade << pfad;
        if (schreiber == Schreiber::wirft) {
            // Half a file, as a writer may leave one behind.
            QFile datei(pfad);
            // With a file inside, the report's folder cannot be removed as an empty one, so the
            // tests see whether its contents go too. The QFile closes while the exception unwinds,
            // before the caller's own clean-up runs.
            if (datei.open(QIODevice::WriteOnly)) datei.write("%PDF-1.4 halb");
            throw basis::Laufzeitfehler(s("Der Bericht ist abgebrochen."));
        }
        if (schreiber == Schreiber::falsch) return false;
        // The qualified name calls the base version directly; an unqualified call would come back
        // to this override without end.
        return AuswertungenFenster::_pdf_schreiben(pfad, zeiten);
    }
};

// A missing button ends the whole test run with its name in the output, instead of a null pointer
// being used at the call.
QPushButton* knopf(QWidget& w, const char* name) {
    auto* k = w.findChild<QPushButton*>(QString::fromLatin1(name));
    if (!k) qFatal("no button %s", name);
    return k;
}

// Runs `handlung` on the modal dialog that opens next, from inside its event loop.
void im_dialog(std::function<void(QDialog&)> handlung) {
    // Must be called before the click that opens the dialog, because that click does not return
    // until the dialog closes. The timer fires once an event loop runs, which is then the dialog's
    // own. The action is moved into the timer's lambda since this function returns first; it has
    // to close the dialog, or the click hangs.
    QTimer::singleShot(0, qApp, [handlung = std::move(handlung)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) qFatal("no modal dialog open");
        handlung(*dialog);
    });
}

QMap<QString, QCheckBox*> kaestchen(QDialog& dialog) {
    QMap<QString, QCheckBox*> k;
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        k.insert(box->objectName().mid(QStringLiteral("wahl_").size()), box);
    return k;
}

// Keeps the order in which the dialog holds its boxes. The tests compare it with lists in
// catalogue order, so the dialog has to create the boxes in that order.
QStringList angehakt(QDialog& dialog) {
    QStringList ids;
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        if (box->isChecked()) ids << box->objectName().mid(QStringLiteral("wahl_").size());
    return ids;
}

// Finds the button by its role and not by its label, so it does not depend on the interface
// language.
void klicken(QDialog& dialog, QDialogButtonBox::StandardButton welcher) {
    dialog.findChild<QDialogButtonBox*>()->button(welcher)->click();
}

// The twelve standard tiles of the overview preset, in the order in which Ok has to store them.
// "bereiche" is not among them, which the test of the Standard button relies on.
const QStringList UEBERBLICK_KATALOGFOLGE = {
    s("k_artikel"),      s("k_quellen"),     s("k_abdeckung"), s("k_letzter"),        s("k_bewegungen"),
    s("k_auffaellig"),   s("datenqualitaet"), s("quellenstatus"), s("position"), s("top_abweichler"),
    s("preisindex"),     s("todo")};

}  // namespace

// Qt Test runs init() before and cleanup() after every test function and every data row, so no
// test sees another's store, answers or window. A slot ending in _data fills the table for the
// slot of the same name.
class TestBerichtBefehle : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // The day in the expected file names, 2026-06-30, comes from this clock and not from the
    // system's.
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<db::Datenbank> db;
    // Takes the scripted answers and logs what was asked, in order: file dialogs and message boxes
    // share the one list that gefragt() returns.
    std::unique_ptr<Antworten> antworten;
    std::shared_ptr<Postfach> post;
    // Works on *db, so it has to be destroyed before the database.
    std::unique_ptr<Probefenster> fenster;
    std::unique_ptr<QTemporaryDir> ablage;
    // The settings tab named in each call, with the same index as the window in
    // einstellungen_ueber.
    QList<std::optional<QString>> einstellungen;
    // The window each settings call opens over.
    QList<QWidget*> einstellungen_ueber;

    // Without mit_versand the window gets a Berichtversand whose hooks are not set, which stands
    // for a program without a mail service.
    void fenster_bauen(bool mit_versand = true) {
        // The old window goes first; assigning alone would build the new one while the old one
        // still works on the same database.
        fenster.reset();
        fenster = std::make_unique<Probefenster>(
            *db, false, nullptr, AuswertungenFenster::Oeffnen{},
            [this](const std::optional<QString>& reiter, QWidget* ueber) {
                einstellungen << reiter;
                einstellungen_ueber << ueber;
            },
            mit_versand ? versand(post) : auswertungen::Berichtversand{});
        // Waits until the dashboard has gathered, because the report buttons are disabled until
        // then and a click on them would do nothing.
        QVERIFY(testbib::geladen(*fenster));
    }

    // The temporary folder's entries: the report's own folder must not stay among them.
    static QStringList tempinhalt() {
        // Hidden entries are listed as well, so a leftover with a dotted name would show. The
        // listing is sorted by name, so two of them can be compared directly.
        return QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // The default "<nichts>" keeps "nothing stored" apart from a stored empty list, "[]".
    QString stand() const { return db->einstellung(s("dash_kacheln_v4_ueberblick"), s("<nichts>")); }

private slots:
    // The order matters: language, clock, answers and a filled store have to be in place before
    // the window is built, since it starts gathering in its construction.
    void init() {
        sprache::waehlen(s("de"));
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(JETZT);
        antworten = std::make_unique<Antworten>();
        db = std::make_unique<db::Datenbank>();
        fuellen(*db);
        post = std::make_shared<Postfach>();
        // A complete configuration: sender set, user name empty. With it a click on the mail
        // button gets past the set-up notice to the confirmation.
        post->konfiguration = konfiguration("smtp.test", {s("a@firma.test"), s("b@firma.test")}, "kelvaro@firma.test", "");
        einstellungen.clear();
        einstellungen_ueber.clear();
        ablage = std::make_unique<QTemporaryDir>();
        fenster_bauen();
    }
    void cleanup() {
        // A send the test held must not outlive it.
        if (post && post->halten) post->tor.release(100);
        // Waits for the pool before anything is taken down, so no job runs on into the next test
        // with its new clock and store.
        QThreadPool::globalInstance()->waitForDone();
        // The window before the database it works on.
        fenster.reset();
        post.reset();
        db.reset();
        antworten.reset();
        uhr.reset();
        ablage.reset();
        ordner.reset();
        // Two tests install a reporter that captures a local list by reference; left in place, it
        // would write to a list that no longer exists.
        basis::fehlermelder_setzen({});
        sprache::waehlen(s("de"));
    }

    // ---- File name ----

    // The preset's title in the interface language and the test clock's day, each read at the
    // call: a second before and at midnight give two names.
    void dateibasis_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QDateTime>("zeit");
        QTest::addColumn<QString>("erwartet");
        // Exactly one second before mitternacht, so the 1000 ms step in the test crosses the date
        // line.
        const QDateTime spaet(QDate(2026, 3, 4), QTime(23, 59, 59));
        const QDateTime mitternacht(QDate(2026, 3, 5), QTime(0, 0));
        QTest::newRow("überblick") << s("de") << s("ueberblick") << spaet << s("kelvaro_preis_monitoring_2026-03-04");
        QTest::newRow("mitternacht") << s("de") << s("ueberblick") << mitternacht
                                     << s("kelvaro_preis_monitoring_2026-03-05");
        // The umlaut stays in the file name. The title is otherwise lowered and joined with
        // underscores, as "Preis-Monitoring" becomes "preis_monitoring".
        QTest::newRow("umlaut") << s("de") << s("preisaenderungen") << mitternacht
                                << s("kelvaro_preisänderungen_2026-03-05");
        QTest::newRow("englisch") << s("en") << s("preisaenderungen") << spaet << s("kelvaro_price_changes_2026-03-04");
    }
    void dateibasis() {
        QFETCH(QString, sprache);
        QFETCH(QString, preset);
        QFETCH(QDateTime, zeit);
        QFETCH(QString, erwartet);
        sprache::waehlen(sprache);
        // Set directly instead of through _preset_setzen(), since the name needs the preset's id
        // and no newly gathered data.
        fenster->_preset = preset;
        uhr->stellen(zeit);
        QCOMPARE(fenster->_dateibasis(), erwartet);
        // From 23:59:59 on 4 March one second leads to 00:00 on 5 March, so the name has to
        // change. The midnight rows would stay within the same day and are left out.
        if (zeit.time() == QTime(23, 59, 59)) {
            uhr->vorspulen(1000);
            QVERIFY(fenster->_dateibasis() != erwartet);
        }
    }

    // ---- Saving ----

    // The dialog proposes the bare name with its suffix; the chosen path goes to the writer
    // as it is; the message names neither path nor size.
    void speichern_data() {
        QTest::addColumn<QString>("wahl");       // relative to the test folder
        QTest::addColumn<bool>("geschrieben");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("text");
        QTest::newRow("pdf") << s("bericht.pdf") << true << s("Gespeichert") << s("Die PDF-Datei wurde gespeichert.");
        // No suffix is added to a name chosen without one: the file has to exist as "bericht".
        QTest::newRow("ohne endung") << s("bericht") << true << s("Gespeichert")
                                     << s("Die PDF-Datei wurde gespeichert.");
        // The folder "fehlt" does not exist, so the file cannot be created there and the writer
        // reports failure.
        QTest::newRow("ordner fehlt") << s("fehlt/bericht.pdf") << false << s("Fehler")
                                      << s("Die PDF-Datei konnte nicht gespeichert werden.");
    }
    void speichern() {
        QFETCH(QString, wahl);
        QFETCH(bool, geschrieben);
        QFETCH(QString, titel);
        QFETCH(QString, text);
        const QString pfad = ablage->filePath(wahl);
        // Queues the path as the save dialog's answer. With that, the dialog, the writing and the
        // message all run inside the click below, and everything can be checked right after it.
        antworten->datei(pfad);
        knopf(*fenster, "btn_pdf")->click();
        QCOMPARE(fenster->pfade, QStringList{pfad});
        // Entry 0 is the save dialog, entry 1 the message that follows it.
        QCOMPARE(antworten->gefragt().size(), 2);
        const Antworten::Gefragt& dialog = antworten->gefragt().at(0);
        QCOMPARE(dialog.art, s("datei_speichern"));
        QCOMPARE(dialog.titel, s("Als PDF speichern"));
        QCOMPARE(dialog.text, s("kelvaro_preis_monitoring_2026-06-30.pdf"));
        QCOMPARE(dialog.endung, s("pdf"));
        const Antworten::Gefragt& meldung = antworten->gefragt().at(1);
        QCOMPARE(meldung.meldungsart, geschrieben ? rueckfrage::Art::information : rueckfrage::Art::warnung);
        QCOMPARE(meldung.titel, titel);
        QCOMPARE(meldung.text, text);
        QCOMPARE(QFileInfo(pfad).isFile(), geschrieben);
        if (geschrieben) QVERIFY(lesen(pfad).startsWith("%PDF"));
        // The folder holds the chosen file and nothing beside it. In the failing row it stays
        // empty, which also shows that the missing folder is not created on the way.
        QCOMPARE(QDir(ablage->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 geschrieben ? QStringList{wahl} : QStringList{});
    }

    void speichern_abgebrochen() {
        // No answer is queued, which the save dialog takes as cancelled. The one entry in the log
        // is that dialog; no message follows.
        knopf(*fenster, "btn_pdf")->click();
        QCOMPARE(antworten->gefragt().size(), 1);
        QVERIFY(fenster->pfade.isEmpty());
    }

    // An error inside the writer is none of the command's messages: the slot's guard has it.
    void speichern_schreiber_wirft() {
        QStringList gemeldet;
        // The reporter writes into the local list by reference, which works because the click runs
        // the command to its end before this function returns.
        basis::fehlermelder_setzen([&](const QString&, const QString& meldung) { gemeldet << meldung; });
        fenster->schreiber = Probefenster::Schreiber::wirft;
        antworten->datei(ablage->filePath(s("bericht.pdf")));
        knopf(*fenster, "btn_pdf")->click();
        QCOMPARE(gemeldet, QStringList{s("Der Bericht ist abgebrochen.")});
        // The one entry is the save dialog: neither the success nor the failure box appears.
        QCOMPARE(antworten->gefragt().size(), 1);
    }

    // ---- Mailing ----

    void mail_ohne_dienst() {
        // Replaces the window from init() by one without mail hooks. The command then ends in the
        // "not built" notice, before a report is written.
        fenster_bauen(false);
        knopf(*fenster, "btn_mail")->click();
        QCOMPARE(antworten->nicht_gebaut().size(), 1);
        QVERIFY(antworten->nicht_gebaut().at(0).contains(s("Bericht per E-Mail")));
        QVERIFY(fenster->pfade.isEmpty());
    }

    // Server, recipients and a sender (or else the user name) are needed; without one the
    // notice leads into the settings' automation tab, and nothing is written or sent.
    void mail_einrichten_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QStringList>("empfaenger");
        QTest::addColumn<QString>("absender");
        QTest::addColumn<QString>("benutzer");
        // Index of the button pressed: in the notice 0 leads to the settings and 1 cancels; in the
        // confirmation 1 cancels too.
        QTest::addColumn<int>("antwort");
        QTest::addColumn<bool>("hinweis");
        // How many times the settings are expected to open.
        QTest::addColumn<int>("einstellungen");
        const QStringList zwei = {s("a@firma.test"), s("b@firma.test")};
        QTest::newRow("kein server") << QString() << zwei << s("k@firma.test") << QString() << 0 << true << 1;
        QTest::newRow("keine empfänger") << s("smtp.test") << QStringList{} << s("k@firma.test") << QString() << 0
                                         << true << 1;
        QTest::newRow("kein absender") << s("smtp.test") << zwei << QString() << QString() << 0 << true << 1;
        QTest::newRow("hinweis abgebrochen") << QString() << zwei << s("k@firma.test") << QString() << 1 << true << 0;
        // The user name stands in for the missing sender, so the confirmation appears instead of
        // the notice. Answer 1 cancels it, and so this row sends nothing either.
        QTest::newRow("benutzer als absender") << s("smtp.test") << zwei << QString() << s("konto@firma.test") << 1
                                               << false << 0;
    }
    void mail_einrichten() {
        QFETCH(QString, server);
        QFETCH(QStringList, empfaenger);
        QFETCH(QString, absender);
        QFETCH(QString, benutzer);
        QFETCH(int, antwort);
        QFETCH(bool, hinweis);
        QFETCH(int, einstellungen);
        // The byte arrays are temporaries that live until the call has returned, so the pointers
        // into them stay valid for it. A null QString arrives as an empty string, not as a null
        // pointer.
        post->konfiguration = konfiguration(server.toUtf8().constData(), empfaenger, absender.toUtf8().constData(),
                                            benutzer.toUtf8().constData());
        antworten->knopf_nummer(antwort);
        knopf(*fenster, "btn_mail")->click();
        QCOMPARE(antworten->gefragt().size(), 1);
        const Antworten::Gefragt& box = antworten->gefragt().at(0);
        if (hinweis) {
            QCOMPARE(box.meldungsart, rueckfrage::Art::information);
            QCOMPARE(box.titel, s("E-Mail nicht eingerichtet"));
            QCOMPARE(box.text, s("Dieser Button erstellt den PDF-Bericht und versendet ihn direkt per E-Mail."));
            QVERIFY(box.informativ.startsWith(s("Bitte hinterlegen Sie zuerst unter Einstellungen > Automatik")));
            QCOMPARE(box.knoepfe, (QStringList{s("E-Mail einrichten …"), s("Abbrechen")}));
        } else {
            QCOMPARE(box.titel, s("PDF-Bericht per E-Mail senden?"));
        }
        // The fetched column hides the member of the same name, hence this->.
        QCOMPARE(this->einstellungen.size(), einstellungen);
        if (einstellungen) {
            QCOMPARE(this->einstellungen.at(0), std::optional<QString>(s("automatik")));
            QCOMPARE(einstellungen_ueber.at(0), static_cast<QWidget*>(fenster.get()));
        }
        QVERIFY(fenster->pfade.isEmpty());
        // A job started by mistake would have finished and been counted by the time the calls are
        // compared.
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(post->aufrufe, 0);
    }

    // The confirmation lists every recipient; anything but the send button ends the command.
    void mail_nicht_bestaetigt_data() {
        QTest::addColumn<int>("antwort");  // -2: no answer, as Escape
        QTest::newRow("abbrechen") << 1;
        QTest::newRow("escape") << -2;
        QTest::newRow("geschlossen") << -1;
    }
    void mail_nicht_bestaetigt() {
        QFETCH(int, antwort);
        // For -2 nothing is queued, so the box gets no answer at all; -1 is queued as an answer
        // that names no button.
        if (antwort != -2) antworten->knopf_nummer(antwort);
        const QStringList vorher = tempinhalt();
        knopf(*fenster, "btn_mail")->click();
        QCOMPARE(antworten->gefragt().size(), 1);
        const Antworten::Gefragt& frage = antworten->gefragt().at(0);
        QCOMPARE(frage.meldungsart, rueckfrage::Art::frage);
        QCOMPARE(frage.text, s("Der aktuelle Dashboard-Bericht wird als PDF per E-Mail versendet."));
        QCOMPARE(frage.informativ, s("Empfänger: a@firma.test, b@firma.test"));
        QCOMPARE(frage.knoepfe, (QStringList{s("Jetzt per E-Mail senden"), s("Abbrechen")}));
        QCOMPARE(frage.vorgabe_knopf, -1);
        QVERIFY(fenster->pfade.isEmpty());
        // The question comes before the report is written, so a refusal leaves no folder behind.
        QCOMPARE(tempinhalt(), vorher);
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(post->aufrufe, 0);
    }

    // The report is written into a folder of its own in the temporary folder, which is gone
    // before the mail leaves; both report buttons wait for the job; the result names the
    // count the service returns, or its message unchanged.
    void mail_senden_data() {
        // Empty means the send succeeds; otherwise the fake service throws this text and the
        // result box has to show it.
        QTest::addColumn<QString>("fehler");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("text");
        QTest::newRow("gesendet") << QString() << s("Gesendet") << s("Die Auswertung wurde an 2 Empfänger gesendet.");
        const QString port = s("Port 465 benötigt SSL/TLS. Wählen Sie SSL/TLS oder verwenden Sie Port 587 mit "
                               "STARTTLS.");
        QTest::newRow("fehlgeschlagen") << port << s("Versand fehlgeschlagen") << port;
        // The angle brackets have to reach the box as they came from the server, neither escaped
        // nor stripped.
        QTest::newRow("server-text") << s("<b>550</b> mailbox unavailable") << s("Versand fehlgeschlagen")
                                     << s("<b>550</b> mailbox unavailable");
    }
    void mail_senden() {
        QFETCH(QString, fehler);
        QFETCH(QString, titel);
        QFETCH(QString, text);
        post->fehler = fehler;
        // Holds the job at the semaphore, so the state between the click and the result can be
        // checked without racing it.
        post->halten = true;
        const QStringList vorher = tempinhalt();
        antworten->knopf_nummer(0);
        knopf(*fenster, "btn_mail")->click();

        // The click has returned while the send still waits: the report was already written during
        // the click, not in the job.
        QCOMPARE(fenster->pfade.size(), 1);
        const QFileInfo bericht(fenster->pfade.at(0));
        QCOMPARE(bericht.fileName(), s("kelvaro_preis_monitoring_2026-06-30.pdf"));
        // The report's folder lies directly in the temporary folder, one level above the file.
        QCOMPARE(QFileInfo(bericht.absolutePath()).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        QVERIFY(!QFileInfo::exists(bericht.absolutePath()));
        QCOMPARE(tempinhalt(), vorher);
        QVERIFY(!knopf(*fenster, "btn_pdf")->isEnabled());
        QVERIFY(!knopf(*fenster, "btn_mail")->isEnabled());
        // Just the confirmation so far; the result box must not come before the send has ended.
        QCOMPARE(antworten->gefragt().size(), 1);

        post->tor.release();
        // The job's end reaches the window through the event loop, which this macro keeps running
        // until the second box is logged or 30 seconds have passed.
        QTRY_COMPARE_WITH_TIMEOUT(antworten->gefragt().size(), 2, 30000);
        const Antworten::Gefragt& ergebnis = antworten->gefragt().at(1);
        QCOMPARE(ergebnis.meldungsart, fehler.isEmpty() ? rueckfrage::Art::information : rueckfrage::Art::warnung);
        QCOMPARE(ergebnis.titel, titel);
        QCOMPARE(ergebnis.text, text);
        QVERIFY(knopf(*fenster, "btn_pdf")->isEnabled());
        QVERIFY(knopf(*fenster, "btn_mail")->isEnabled());

        // These fields were written in the pool thread, so they are read under the same lock.
        const std::lock_guard<std::mutex> lock(post->sperre);
        QCOMPARE(post->aufrufe, 1);
        QVERIFY(post->erhalten == post->konfiguration);
        QCOMPARE(post->betreff, s("Kelvaro – Preis-Monitoring"));
        QCOMPARE(post->text, s("Die Kelvaro-Auswertung Preis-Monitoring ist angehängt."));
        QCOMPARE(post->dateiname, s("kelvaro_preis_monitoring_2026-06-30.pdf"));
        // The folder was gone before the send was released, so the bytes must have been read into
        // memory earlier. Header and end marker together show a whole PDF; trimmed() allows for a
        // line break after the marker.
        QVERIFY(post->pdf.startsWith("%PDF"));
        QVERIFY(post->pdf.trimmed().endsWith("%%EOF"));
    }

    // A writer that fails or throws: nothing is sent and the report's folder is gone.
    void mail_schreiber_versagt_data() {
        QTest::addColumn<bool>("wirft");
        QTest::newRow("falsch") << false;
        QTest::newRow("wirft") << true;
    }
    void mail_schreiber_versagt() {
        QFETCH(bool, wirft);
        fenster->schreiber = wirft ? Probefenster::Schreiber::wirft : Probefenster::Schreiber::falsch;
        QStringList gemeldet;
        basis::fehlermelder_setzen([&](const QString&, const QString& meldung) { gemeldet << meldung; });
        const QStringList vorher = tempinhalt();
        // Button 0 confirms the sending, so the command goes on to the writer.
        antworten->knopf_nummer(0);
        knopf(*fenster, "btn_mail")->click();
        QCOMPARE(fenster->pfade.size(), 1);
        // Here the path's folder must be gone although the writer failed; in the throwing row it
        // still held the half-written file.
        QVERIFY(!QFileInfo::exists(QFileInfo(fenster->pfade.at(0)).absolutePath()));
        QCOMPARE(tempinhalt(), vorher);
        // An exception goes to the error reporter and adds no box to the confirmation. A plain
        // false is the command's own case and brings a second box.
        if (wirft) {
            QCOMPARE(gemeldet, QStringList{s("Der Bericht ist abgebrochen.")});
            QCOMPARE(antworten->gefragt().size(), 1);
        } else {
            QCOMPARE(antworten->gefragt().size(), 2);
            QCOMPARE(antworten->gefragt().at(1).titel, s("Fehler"));
            QCOMPARE(antworten->gefragt().at(1).text, s("Die PDF-Datei konnte nicht erstellt werden."));
        }
        // No job was started, so nothing would enable the button later; it has to be usable again
        // right away.
        QVERIFY(knopf(*fenster, "btn_mail")->isEnabled());
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(post->aufrufe, 0);
    }

    // The window goes while its mail is on the way: the job ends, and no box appears.
    void mail_fenster_weg() {
        post->halten = true;
        antworten->knopf_nummer(0);
        knopf(*fenster, "btn_mail")->click();
        QCOMPARE(antworten->gefragt().size(), 1);
        // The send is still held at this point, so the window's destruction must not wait for the
        // job: the release comes after it, and the test would hang.
        fenster.reset();
        post->tor.release();
        post->halten = false;
        QThreadPool::globalInstance()->waitForDone();
        // Delivers whatever the finished job posted to the main thread, so a late result box would
        // be logged before the count below.
        QCoreApplication::processEvents();
        QCOMPARE(post->aufrufe, 1);
        QCOMPARE(antworten->gefragt().size(), 1);
    }

    // ---- Report buttons while the dashboard gathers ----

    // Right after construction and at a reload, until every part is in.
    void knoepfe_beim_laden() {
        // Built directly and not through fenster_bauen(), which would wait until the gathering is
        // over and miss the state under test.
        fenster = std::make_unique<Probefenster>(*db, false);
        // Round 0 looks at the gathering started by the construction, round 1 at the one started
        // by neu_laden().
        for (int runde = 0; runde < 2; ++runde) {
            if (runde == 1) fenster->neu_laden();
            QVERIFY2(fenster->laedt(), "the fixture store is read beside the window's connection");
            QVERIFY(!knopf(*fenster, "btn_pdf")->isEnabled());
            QVERIFY(!knopf(*fenster, "btn_mail")->isEnabled());
            // The tile choice does not depend on gathered data and stays available throughout.
            QVERIFY(knopf(*fenster, "btn_kacheln")->isEnabled());
            QVERIFY(testbib::geladen(*fenster));
            QVERIFY(knopf(*fenster, "btn_pdf")->isEnabled());
            QVERIFY(knopf(*fenster, "btn_mail")->isEnabled());
        }
    }

    // A preset without the index tile still gathers the index the report draws, for its
    // own filter and not the one the last preset read.
    void index_ohne_kachel() {
        fenster->_preset_setzen(s("preisaenderungen"));
        QVERIFY(testbib::geladen(*fenster));
        QVERIFY(!fenster->_preisindex_reihen().isEmpty());
        // The fixture has no such shop, so an index gathered for this filter is empty. Rows kept
        // from the earlier gathering would still be there and fail the last check.
        fenster->_filter["shop"] = "nicht-da.test";
        fenster->neu_laden();
        QVERIFY(testbib::geladen(*fenster));
        QVERIFY(fenster->_preisindex_reihen().isEmpty());
    }

    // ---- Tile choice ----

    // What the dialog shows and what Ok stores: ids in catalogue order under the preset's key,
    // retired ids as their successors, and the empty choice meaning the standard list.
    void kacheln_ok_data() {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("gespeichert");  // empty: nothing stored
        QTest::addColumn<QStringList>("ticks");    // what the dialog opens with, catalogue order
        QTest::addColumn<QStringList>("aendern");  // ids toggled before Ok
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("erstes öffnen preisänderungen")
            << s("preisaenderungen") << QString()
            << QStringList{s("k_bewegungen"), s("k_auffaellig"), s("verlauf"), s("todo")} << QStringList{}
            << s(R"(["k_bewegungen", "k_auffaellig", "verlauf", "todo"])");
        QTest::newRow("katalogfolge") << s("ueberblick") << s(R"(["todo", "k_artikel"])")
                                      << QStringList{s("k_artikel"), s("todo")} << QStringList{}
                                      << s(R"(["k_artikel", "todo"])");
        QTest::newRow("alte ids") << s("ueberblick") << s(R"(["heatmap", "bereiche", "preisalarme"])")
                                  << QStringList{s("bereiche"), s("todo")} << QStringList{s("k_letzter")}
                                  << s(R"(["k_letzter", "bereiche", "todo"])");
        // Unticking the last tile stores "[]", and reading the choice back then gives the twelve
        // standard tiles.
        QTest::newRow("leer") << s("ueberblick") << s(R"(["todo"])") << QStringList{s("todo")}
                              << QStringList{s("todo")} << s("[]");
    }
    void kacheln_ok() {
        QFETCH(QString, preset);
        QFETCH(QString, gespeichert);
        QFETCH(QStringList, ticks);
        QFETCH(QStringList, aendern);
        QFETCH(QString, erwartet);
        fenster->_preset_setzen(preset);
        if (!gespeichert.isEmpty()) db->einstellung_setzen(s("dash_kacheln_v4_") + preset, gespeichert);
        // The other preset gets a choice of its own, to show that Ok writes under the key of the
        // current preset and leaves this one alone.
        const QString anderer = preset == u"ueberblick" ? s("dash_kacheln_v4_preisaenderungen")
                                                        : s("dash_kacheln_v4_ueberblick");
        db->einstellung_setzen(anderer, s(R"(["todo"])"));
        // The count goes up when a gathering starts, so comparing it shows whether Ok reloaded the
        // dashboard.
        const quint64 ladung = fenster->_ladung;
        QStringList geoeffnet;
        QString frage;
        // The values are taken out of the dialog and compared after it has closed. A failing check
        // in here would leave just the lambda, with the dialog open and the click still waiting.
        im_dialog([&](QDialog& dialog) {
            geoeffnet = angehakt(dialog);
            frage = dialog.findChild<QLabel*>()->text();
            const auto boxen = kaestchen(dialog);
            // The ids have to belong to boxes in the dialog: value() gives a null pointer for an
            // unknown one.
            for (const QString& kid : aendern) boxen.value(kid)->toggle();
            klicken(dialog, QDialogButtonBox::Ok);
        });
        knopf(*fenster, "btn_kacheln")->click();
        QCOMPARE(geoeffnet, ticks);
        QCOMPARE(frage, s("Welche Kacheln sollen in „%1“ erscheinen?")
                            .arg(preset == u"ueberblick" ? s("Preis-Monitoring") : s("Preisänderungen")));
        QCOMPARE(db->einstellung(s("dash_kacheln_v4_") + preset, QString()), erwartet);
        QCOMPARE(db->einstellung(anderer, QString()), s(R"(["todo"])"));
        QVERIFY(fenster->_ladung > ladung);
        if (erwartet == u"[]") QCOMPARE(fenster->_auswahl_lesen().size(), 12);
    }

    // "Standard" ticks the preset's standard tiles and stores nothing; only Ok stores them, in
    // catalogue order (position and top_abweichler before preisindex).
    void kacheln_standard_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << true;
        QTest::newRow("abbrechen") << false;
    }
    void kacheln_standard() {
        QFETCH(bool, ok);
        // "bereiche" is not a standard tile, so the Standard button has to untick a box as well as
        // tick the others.
        db->einstellung_setzen(s("dash_kacheln_v4_ueberblick"), s(R"(["bereiche"])"));
        const quint64 ladung = fenster->_ladung;
        QStringList nach_standard;
        QString waehrenddessen;
        bool offen = false;
        im_dialog([&](QDialog& dialog) {
            dialog.findChild<QPushButton*>(s("btn_standard"))->click();
            nach_standard = angehakt(dialog);
            // Read while the dialog is still open, to show that the button alone has not changed
            // the store.
            waehrenddessen = stand();
            // Standard must leave the dialog open, so that the choice can still be changed or
            // dropped.
            offen = dialog.isVisible();
            klicken(dialog, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        });
        knopf(*fenster, "btn_kacheln")->click();
        QVERIFY(offen);
        QCOMPARE(nach_standard, UEBERBLICK_KATALOGFOLGE);
        QCOMPARE(waehrenddessen, s(R"(["bereiche"])"));
        if (ok) {
            // Builds the stored text by hand: the ids in quotes, separated by a comma and a space,
            // as in ["k_artikel", "k_quellen", …].
            QCOMPARE(stand(), s("[\"") + UEBERBLICK_KATALOGFOLGE.join(s("\", \"")) + s("\"]"));
            QVERIFY(fenster->_ladung > ladung);
        } else {
            QCOMPARE(stand(), s(R"(["bereiche"])"));
            // Cancel must not start a gathering either.
            QCOMPARE(fenster->_ladung, ladung);
        }
    }

    void kacheln_escape() {
        const quint64 ladung = fenster->_ladung;
        im_dialog([](QDialog& dialog) {
            // Changes a box first, so that an Escape that stored the choice would be noticed.
            kaestchen(dialog).value(s("verlauf"))->setChecked(true);
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        knopf(*fenster, "btn_kacheln")->click();
        // The key was never written: the default comes back, not an empty list.
        QCOMPARE(stand(), s("<nichts>"));
        QCOMPARE(fenster->_ladung, ladung);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestBerichtBefehle)
#include "test_bericht_befehle.moc"
