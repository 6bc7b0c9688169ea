// The settings dialog as a whole: controls loaded from the settings, the stored text forms, one
// all-or-nothing save, the mail checks, the provider coupling, the web-login guard and the
// main window's command.
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/sprache.h"
#include "abkuerzungen/abkuerzungen_dialog.h"
#include "benachrichtigungen/mail_passwort.h"
#include "db/datenbank.h"
#include "einstellungen/befehl.h"
#include "einstellungen/einstellungen.h"
#include "plattform/geheimnisse_attrappe.h"
#include "sprache/sprache.h"
#include "updater/herunterladen.h"
#include "vokabular/vokabular.h"
#include "wege/wege.h"
#include "zeitplan/zeitplan.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

#include <memory>

using einstellungen::EinstellungenDialog;

namespace {

// Decodes literals as UTF-8, needed for the German quotes, bullets and umlauts in the expected
// texts.
QString s(const char* t) { return QString::fromUtf8(t); }

// Every key the dialog writes, in the order of writing.
const QStringList SCHLUESSEL{
    s("zeitplan_aktiv"),      s("zeitplan_modus"),       s("zeitplan_stunden"),     s("zeitplan_uhrzeit"),
    s("in_ablage_minimieren"), s("mit_windows_starten"),  s("mail_aktiv"),           s("mail_intervall"),
    s("mail_schwelle"),       s("mail_nur_wichtige"),    s("mail_empfaenger"),      s("mail_server"),
    s("mail_port"),           s("mail_sicherheit"),      s("mail_benutzer"),        s("mail_absender"),
    s("warte_ms"),            s("timeout_s"),            s("pause_ms"),             s("bilder_laden"),
    s("pruefung_aktiv"),      s("pruefschwelle"),        s("verlauf_max"),          s("preisbeleg_modus"),
    s("preisbeleg_schwelle"), s("preisbeleg_max"),       s("preisbeleg_speicher_mb"), s("speicher_auto"),
    s("csv_trenner"),         s("auto_export"),          s("auto_export_ordner"),   s("auto_export_format"),
    s("sicherung_aktiv"),     s("sicherung_intervall"),  s("sicherung_ordner"),     s("sicherung_max"),
    s("sprache"),             s("nachfassen_ms"),        s("schrittleiste"),        s("hilfe_knoepfe"),
    s("web_anmeldedaten_aktiv"), s("user_agent"),        s("markt_land"),           s("markt_bereich"),
};

// Reads every row of the table, including keys the dialog does not write. The map sorts by key, so
// two snapshots are equal when their contents are, whatever order the rows come in.
QMap<QString, QString> alle_einstellungen(db::Datenbank& d) {
    QMap<QString, QString> m;
    for (const auto& z : d.con.abfrage(u"SELECT schluessel, wert FROM einstellungen"))
        m.insert(db::als_text(z[0]), db::als_text(z[1]));
    return m;
}

}  // namespace

// A test usually prepares settings, opens a dialog, changes its controls and saves, then compares
// the table with what was expected or with a snapshot taken before. Boxes are answered by a local
// Antworten object, whose answers must be queued before the step that opens the box.
class TestEinstellungsdialog : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // The dialogs get this as a plain pointer. They are locals of the tests and so are gone before
    // cleanup closes the database.
    std::unique_ptr<db::Datenbank> datenbank;
    // Points to the store without owning it, for the test that makes the store unreachable.
    plattform::Geheimnisattrappe* speicher = nullptr;

    // The constructor loads the controls from the database, so a setting a test wants to see
    // loaded has to be stored before this call.
    std::unique_ptr<EinstellungenDialog> dialog() { return std::make_unique<EinstellungenDialog>(datenbank.get()); }

    // Saves with the scripted prompts; whether the dialog closed as accepted.
    static bool speichern(EinstellungenDialog& d) {
        // A refused save leaves the result at 0, which equals Rejected, and the dialog can be
        // corrected and saved again, as the test on encryption does.
        d.speichern();
        return d.result() == QDialog::Accepted;
    }

    // Mail report on with everything it needs but the fields under test.
    static void mail_vollstaendig(EinstellungenDialog& d) {
        // Fills in the sender but neither user name nor password. That is complete in itself,
        // since without a user name there is no login and so no password is needed.
        d.mail_aktiv->setChecked(true);
        d.mail_server->setText(s("smtp.beispiel.test"));
        d.mail_empfaenger->setText(s("a@beispiel.test"));
        d.mail_absender->setText(s("bericht@beispiel.test"));
    }

private slots:
    // Runs before each test and each data row, so triggers, deleted keys or stored passwords do
    // not carry over. The secret store is exchanged before a dialog exists, because the dialog
    // asks for it while it is built.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        auto neu = std::make_unique<plattform::Geheimnisattrappe>();
        speicher = neu.get();
        plattform::geheimnisspeicher_setzen(std::move(neu));
        datenbank = std::make_unique<db::Datenbank>(ordner->datei(s("roaming/test.db")));
    }
    void cleanup() {
        // The database is closed first, since its file lies in the folder that is removed last.
        datenbank.reset();
        plattform::geheimnisspeicher_setzen(nullptr);
        speicher = nullptr;
        ordner.reset();
    }

    // ---- loading and the stored text forms

    void gespeicherte_form_data() {
        // Stored is the text found in the database, written the text the dialog would store after
        // loading it, without a change by the user.
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QString>("geschrieben");
        auto zeile = [](const char* name, const char* k, const char* vorher, const char* nachher) {
            QTest::newRow(name) << s(k) << s(vorher) << s(nachher);
        };
        zeile("haken an", "zeitplan_aktiv", "1", "1");
        // Only "1" ticks a box; any other text, even "True", is read as off and written back as
        // "0".
        zeile("haken nur bei 1", "zeitplan_aktiv", "True", "0");
        zeile("haken aus", "in_ablage_minimieren", "0", "0");
        // Decimal settings are written with a decimal place, so "5" becomes "5.0" although the
        // value is the same.
        zeile("dezimal ganz", "mail_schwelle", "5", "5.0");
        zeile("dezimal halb", "mail_schwelle", "12.5", "12.5");
        zeile("dezimal obere grenze", "mail_schwelle", "1000.0", "1000.0");
        // Values beyond the range are moved to its edge, here 1000.1 to 1000.0, and not replaced
        // by the default.
        zeile("dezimal ueber grenze", "mail_schwelle", "1000.1", "1000.0");
        zeile("dezimal untere grenze", "preisbeleg_schwelle", "0.1", "0.1");
        zeile("dezimal unter grenze", "preisbeleg_schwelle", "0.05", "0.1");
        // Text that is no number falls back to the default, 5.0, the same value a missing key
        // gives.
        zeile("dezimal unlesbar", "mail_schwelle", "fünf", "5.0");
        zeile("ganz", "warte_ms", "1200", "1200");
        zeile("ganz obere grenze", "zeitplan_stunden", "168", "168");
        zeile("ganz ueber grenze", "zeitplan_stunden", "169", "168");
        zeile("ganz unter grenze", "zeitplan_stunden", "0", "1");
        zeile("ganz unlesbar", "zeitplan_stunden", "24h", "24");
        // Zero is a valid value here and means no limit, so it must not be raised to 1 as
        // zeitplan_stunden is two rows above.
        zeile("unbegrenzt", "verlauf_max", "0", "0");
        zeile("uhrzeit kurz", "zeitplan_uhrzeit", "6:30", "06:30");
        // 25:00 is no time of day, so the default 06:00 takes its place; the short form in the row
        // before is only padded to two digits.
        zeile("uhrzeit unlesbar", "zeitplan_uhrzeit", "25:00", "06:00");
        zeile("wahl daten", "mail_sicherheit", "ssl", "ssl");
        zeile("wahl fremd", "mail_sicherheit", "tls", "starttls");
        // The separator is itself white space and has to come through untouched, while the text
        // field in the next row loses its blanks and its tab.
        zeile("tabulator", "csv_trenner", "\t", "\t");
        zeile("text getrimmt", "mail_server", "  smtp.beispiel.test \t", "smtp.beispiel.test");
        zeile("empfaenger ein text", "mail_empfaenger", "a@x.test; b@x.test", "a@x.test; b@x.test");
        // The country is found regardless of case and written in the form of the list, "AT"; an
        // unknown choice, as in the next row, falls back to a fixed entry.
        zeile("land klein", "markt_land", "at", "AT");
        zeile("bereich fremd", "markt_bereich", "alles", "food");
        zeile("sprache", "sprache", "en", "en");
    }
    void gespeicherte_form() {
        QFETCH(QString, schluessel);
        QFETCH(QString, gespeichert);
        QFETCH(QString, geschrieben);
        datenbank->einstellung_setzen(schluessel, gespeichert);
        auto d = dialog();
        // Gives the pairs a save would write, without saving, so no box can interfere here.
        const auto werte = d->_werte();
        QString wert;
        // A key that is absent from the pairs leaves wert empty, which matches none of the
        // expected texts and fails the row.
        for (const auto& [k, v] : werte)
            if (k == schluessel) wert = v;
        QCOMPARE(wert, geschrieben);
    }

    // Saved untouched, every key is written, a missing one with what its control showed, and
    // the values read back into the controls of a new dialog.
    void jeder_schluessel_geschrieben() {
        // With the keys gone, the dialog has nothing to load and shows its defaults; saving it
        // untouched must still write them all.
        for (const QString& k : SCHLUESSEL)
            datenbank->con.ausfuehren(u"DELETE FROM einstellungen WHERE schluessel = ?", {k});
        testbib::Antworten antworten;
        auto d = dialog();
        QStringList reihenfolge;
        for (const auto& [k, v] : d->_werte()) reihenfolge << k;
        // Compares the order as well as the set. A key added to the dialog has to be entered in
        // SCHLUESSEL at the same position.
        QCOMPARE(reihenfolge, SCHLUESSEL);
        QVERIFY(speichern(*d));
        const auto gespeichert = alle_einstellungen(*datenbank);
        for (const QString& k : SCHLUESSEL) QVERIFY2(gespeichert.contains(k), qPrintable(k));
        QCOMPARE(gespeichert.value(s("mail_schwelle")), s("5.0"));
        QCOMPARE(gespeichert.value(s("zeitplan_uhrzeit")), s("06:00"));
        QCOMPARE(gespeichert.value(s("speicher_auto")), s("1"));
        QCOMPARE(gespeichert.value(s("mail_port")), s("587"));

        // Changed values come back in a new dialog.
        d = dialog();
        // From here on the way back is tested: one control of each kind is changed, saved and
        // looked for in a dialog built afterwards.
        d->zeitplan_an->setChecked(true);
        d->zeitplan_modus->setCurrentIndex(d->zeitplan_modus->findData(s("taeglich")));
        d->zeitplan_uhrzeit->setTime(QTime(7, 45));
        d->mail_schwelle->setValue(7.5);
        d->trenner->setCurrentIndex(d->trenner->findData(s(",")));
        // The outer blanks are there to be trimmed; the next dialog shows "/tmp/export".
        d->auto_ordner->setText(s("  /tmp/export  "));
        d->verlauf_max->setValue(0);
        QVERIFY(speichern(*d));
        d = dialog();
        QVERIFY(d->zeitplan_an->isChecked());
        QCOMPARE(d->zeitplan_modus->currentData().toString(), s("taeglich"));
        QCOMPARE(d->zeitplan_uhrzeit->time(), QTime(7, 45));
        QCOMPARE(d->mail_schwelle->value(), 7.5);
        QCOMPARE(d->trenner->currentData().toString(), s(","));
        QCOMPARE(d->auto_ordner->text(), s("/tmp/export"));
        // The lowest value of the box shows a word in place of the number, so the text is compared
        // and not the value 0.
        QCOMPARE(d->verlauf_max->text(), s("unbegrenzt"));
        // No box may have come up without a queued answer, which would mean that saving asked
        // something unexpected.
        QCOMPARE(antworten.unbeantwortet(), 0);
    }

    // While the dialog is open another window stores a setting (a second connection, as a
    // second Kelvaro process on the same data); the user changes another one and saves: the
    // other window's value stays, nothing is asked.
    void fremde_einstellung_bleibt() {
        testbib::Antworten antworten;
        auto d = dialog();
        {
            // Written after the dialog has loaded, so its controls still show the old values of
            // both keys. The block closes the second connection before the save.
            db::Datenbank zweite(datenbank->pfad);
            zweite.einstellungen_setzen({{s("warte_ms"), s("4000")}, {s("schrittleiste"), s("0")}});
        }
        // Moved relative to the loaded value, so that it counts as a change whatever the default
        // is.
        d->timeout->setValue(d->timeout->value() + 5);
        const QString zeitlimit = QString::number(d->timeout->value());
        QVERIFY(speichern(*d));
        // Both windows changed something, but no key was changed by both, so there is no conflict
        // to decide.
        QCOMPARE(antworten.gefragt().size(), 0);
        QCOMPARE(datenbank->einstellung(s("warte_ms")), s("4000"));
        QCOMPARE(datenbank->einstellung(s("schrittleiste")), s("0"));
        QCOMPARE(datenbank->einstellung(s("timeout_s")), zeitlimit);
    }

    // Both changed the wait after loading: asked before anything is written, the answer
    // decides; the user's other change is written either way, going back writes nothing and
    // keeps the dialog open.
    void beide_geaendert_data() {
        // antwort is the button pressed: 0 keeps the value of this dialog, 1 the stored one, 2
        // goes back. warte is what the database holds for the wait afterwards.
        QTest::addColumn<int>("antwort");
        QTest::addColumn<QString>("warte");
        QTest::addColumn<bool>("gespeichert");
        QTest::newRow("meine") << 0 << s("3000") << true;
        QTest::newRow("gespeicherte") << 1 << s("4000") << true;
        QTest::newRow("zurück") << 2 << s("4000") << false;
    }
    void beide_geaendert() {
        QFETCH(int, antwort);
        QFETCH(QString, warte);
        QFETCH(bool, gespeichert);
        testbib::Antworten antworten;
        // Fixed starting values: the wait is loaded as 2500, stored as 4000 from outside and set
        // to 3000 here, so three different numbers show which side won.
        datenbank->einstellungen_setzen({{s("warte_ms"), s("2500")}, {s("pause_ms"), s("800")}});
        auto d = dialog();
        // Has to come after the dialog is built; earlier, 4000 would be the loaded value and there
        // would be no conflict. The temporary object closes its connection at the end of the
        // statement.
        db::Datenbank(datenbank->pfad).einstellung_setzen(s("warte_ms"), s("4000"));
        d->warte->setValue(3000);
        d->pause->setValue(900);
        antworten.knopf_nummer(antwort);
        QCOMPARE(speichern(*d), gespeichert);
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt()[0].titel, s("Inzwischen anders gespeichert"));
        QVERIFY2(antworten.gefragt()[0].text.contains(s("• Wartezeit nach dem Laden: hier „3000“, gespeichert „4000“")),
                 qPrintable(antworten.gefragt()[0].text));
        // The pause was changed on this side only, so the question must not mention it.
        QVERIFY(!antworten.gefragt()[0].text.contains(s("Pause")));
        QCOMPARE(datenbank->einstellung(s("warte_ms")), warte);
        // The pause goes from 800 to 900 with either choice of value; after going back it is still
        // 800, since nothing at all was written.
        QCOMPARE(datenbank->einstellung(s("pause_ms")), gespeichert ? s("900") : s("800"));
    }

    // A write failing in the middle of the keys leaves every key, the autostart entry and the
    // mail password as they were, and the dialog open.
    void fehlschlag_aendert_nichts() {
        const QString datenordner = db::data_dir();
        // Stored beforehand, so that a password written too early would show up as a replaced one.
        benachrichtigungen::passwort_speichern(datenordner, s("altes Kennwort"));
        // Makes SQLite refuse just the key "sprache". 36 keys stand before it in the order of
        // writing, so the changed schedule and wait would already be written when the failure
        // comes and have to be taken back.
        datenbank->con.ausfuehren(u"CREATE TRIGGER sperre BEFORE UPDATE ON einstellungen "
                                  u"WHEN NEW.schluessel = 'sprache' BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
        // The second trigger covers inserting, so the write fails whichever way the key is stored.
        datenbank->con.ausfuehren(u"CREATE TRIGGER sperre_neu BEFORE INSERT ON einstellungen "
                                  u"WHEN NEW.schluessel = 'sprache' BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
        // Commits both triggers, so that taking back the failed save cannot remove them along with
        // it.
        datenbank->con.commit();
        const auto vorher = alle_einstellungen(*datenbank);
        const bool autostart_vorher = zeitplan::autostart_gesetzt();

        testbib::Antworten antworten;
        auto d = dialog();
        // One change for each thing that must stay as it was: settings before the failing key, the
        // autostart entry, the mail password and the failing key itself. The autostart entry and
        // the password lie outside the settings table, so a database rollback alone would not
        // restore them.
        d->zeitplan_an->setChecked(!d->zeitplan_an->isChecked());
        d->warte->setValue(4321);
        d->autostart_haken->setChecked(!autostart_vorher);
        d->mail_passwort->setText(s("neues Kennwort"));
        d->sprachwahl->setCurrentIndex(d->sprachwahl->findData(s("en")));
        QVERIFY(!speichern(*d));

        QCOMPARE(alle_einstellungen(*datenbank), vorher);
        QCOMPARE(zeitplan::autostart_gesetzt(), autostart_vorher);
        QCOMPARE(benachrichtigungen::passwort_laden(datenordner), s("altes Kennwort"));
        // Exactly one box: the failure is reported once, and neither the restart note nor another
        // message follows it.
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt().first().titel, s("Einstellungen nicht gespeichert"));
        // No restart note for a language that was not stored.
        QVERIFY(antworten.gefragt().first().text.contains(s("gesperrt")));
    }

    void autostart_folgt_haken() {
        testbib::Antworten antworten;
        // The test relies on starting without an entry; one left behind would make the checks on
        // the ticked box meaningless.
        QVERIFY(!zeitplan::autostart_gesetzt());
        auto d = dialog();
        QVERIFY(!d->autostart_haken->isChecked());
        d->autostart_haken->setChecked(true);
        QVERIFY(speichern(*d));
        QVERIFY(zeitplan::autostart_gesetzt());
        QCOMPARE(datenbank->einstellung(s("mit_windows_starten")), s("1"));
        // The box shows the entry, not the mirror setting.
        datenbank->einstellung_setzen(s("mit_windows_starten"), s("0"));
        // The setting was turned to "0" by hand while the entry still exists, so a dialog that
        // read the setting would show the box unticked.
        d = dialog();
        QVERIFY(d->autostart_haken->isChecked());
    }

    void unlesbare_zahl_abgelehnt() {
        testbib::Antworten antworten;
        const auto vorher = alle_einstellungen(*datenbank);
        auto d = dialog();
        // setValue cannot leave a spin box without a number, so the text is removed in the line
        // edit inside it.
        d->warte->findChild<QLineEdit*>()->setText(QString());
        QVERIFY(!speichern(*d));
        QCOMPARE(alle_einstellungen(*datenbank), vorher);
        QCOMPARE(antworten.gefragt().size(), 1);
        // The refusal is a warning that names the field by its label, and it comes before anything
        // is written, so the table equals the snapshot.
        QCOMPARE(antworten.gefragt().first().meldungsart, rueckfrage::Art::warnung);
        QVERIFY(antworten.gefragt().first().text.contains(s("„Wartezeit nach dem Laden“")));
    }

    // An empty stored text means that the key is missing, which the dialog shows as "auto". Only
    // the row in which the language really changes expects the restart note; writing "auto" for a
    // missing key is no change.
    void sprachwechsel_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QString>("gewaehlt");
        QTest::addColumn<bool>("hinweis");
        QTest::newRow("unveraendert") << QString() << s("auto") << false;
        QTest::newRow("auto nach de") << QString() << s("de") << true;
        QTest::newRow("en nach en") << s("en") << s("en") << false;
    }
    void sprachwechsel() {
        QFETCH(QString, gespeichert);
        QFETCH(QString, gewaehlt);
        QFETCH(bool, hinweis);
        // Removes the key instead of storing an empty text, because the two are different cases.
        if (gespeichert.isEmpty())
            datenbank->con.ausfuehren(u"DELETE FROM einstellungen WHERE schluessel = 'sprache'");
        else
            datenbank->einstellung_setzen(s("sprache"), gespeichert);
        datenbank->con.commit();
        testbib::Antworten antworten;
        auto d = dialog();
        d->sprachwahl->setCurrentIndex(d->sprachwahl->findData(gewaehlt));
        // This key comes after "sprache" in the order of writing, so its value shows that the
        // restart note did not cut the save short.
        d->markt_land->setCurrentIndex(d->markt_land->findData(s("AT")));
        QVERIFY(speichern(*d));
        QCOMPARE(antworten.gefragt().size(), hinweis ? 1 : 0);
        if (hinweis) QCOMPARE(antworten.gefragt().first().titel, s("Neustart nötig"));
        // Keys after the language are written too.
        QCOMPARE(datenbank->einstellung(s("markt_land")), s("AT"));
        QCOMPARE(datenbank->einstellung(s("sprache")), gewaehlt);
    }

    // ---- the mail report check and the password

    void mailpruefung_data() {
        // kennwort is what is typed in, vorhanden whether a password was stored earlier. fehlt
        // lists the expected items, separated by "|".
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("empfaenger");
        QTest::addColumn<QString>("absender");
        QTest::addColumn<QString>("benutzer");
        QTest::addColumn<QString>("kennwort");
        QTest::addColumn<bool>("vorhanden");
        QTest::addColumn<QString>("fehlt");  // the listed items, "" when nothing is missing
        // The password is not listed as missing here: it is asked for only together with a user
        // name.
        QTest::newRow("alles leer") << "" << "" << "" << "" << "" << false
                                    << s("SMTP-Server|Empfänger|Absender oder Benutzername");
        QTest::newRow("server nur blanks") << "   " << "a@x.test" << "b@x.test" << "" << "" << false << s("SMTP-Server");
        // The user name stands in for the missing sender, but it brings a login and with it the
        // need for a password.
        QTest::newRow("benutzer ohne kennwort") << "h" << "a@x.test" << "" << "u@x.test" << "" << false << s("Kennwort");
        QTest::newRow("kennwort gespeichert") << "h" << "a@x.test" << "" << "u@x.test" << "" << true << "";
        QTest::newRow("absender ohne benutzer") << "h" << "a@x.test" << "b@x.test" << "" << "" << false << "";
        // Blanks count as a password and are stored as typed, whereas a server of blanks counts as
        // empty. Trimming the password would change it.
        QTest::newRow("kennwort aus blanks") << "h" << "a@x.test" << "" << "u@x.test" << "  " << false << "";
    }
    void mailpruefung() {
        QFETCH(QString, server);
        QFETCH(QString, empfaenger);
        QFETCH(QString, absender);
        QFETCH(QString, benutzer);
        QFETCH(QString, kennwort);
        QFETCH(bool, vorhanden);
        QFETCH(QString, fehlt);
        // Stored before the dialog is built, because the dialog looks for an existing password
        // while loading.
        if (vorhanden) benachrichtigungen::passwort_speichern(db::data_dir(), s("gespeichert"));
        const auto vorher = alle_einstellungen(*datenbank);
        testbib::Antworten antworten;
        auto d = dialog();
        QCOMPARE(d->_mail_passwort_vorhanden, vorhanden);
        QCOMPARE(d->mail_passwort->placeholderText(),
                 vorhanden ? s("gespeichert – leer lassen zum Beibehalten") : s("SMTP- oder App-Kennwort"));
        d->mail_aktiv->setChecked(true);
        d->mail_server->setText(server);
        d->mail_empfaenger->setText(empfaenger);
        d->mail_absender->setText(absender);
        d->mail_benutzer->setText(benutzer);
        d->mail_passwort->setText(kennwort);
        const bool gespeichert = speichern(*d);
        QCOMPARE(gespeichert, fehlt.isEmpty());
        if (fehlt.isEmpty()) {
            // The user name is stored trimmed, the password in the next line exactly as entered.
            QCOMPARE(datenbank->einstellung(s("mail_benutzer")), benutzer.trimmed());
            if (!kennwort.isEmpty()) QCOMPARE(benachrichtigungen::passwort_laden(db::data_dir()), kennwort);
            return;
        }
        QCOMPARE(alle_einstellungen(*datenbank), vorher);
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt().first().titel, s("E-Mail-Bericht unvollständig"));
        QStringList punkte;
        // Rebuilds the list of the box, one bullet per item, so that the order of the items is
        // compared too.
        for (const QString& teil : fehlt.split(u'|')) punkte << s("  • ") + teil;
        QCOMPARE(antworten.gefragt().first().text, s("Bitte noch ausfüllen:\n\n") + punkte.join(u'\n'));
    }

    // The password never lands in the settings; typed with the report off it is stored all
    // the same, in the protected store only.
    void kennwort_nur_geschuetzt() {
        testbib::Antworten antworten;
        auto d = dialog();
        QCOMPARE(d->mail_passwort->echoMode(), QLineEdit::Password);
        QVERIFY(d->mail_passwort->text().isEmpty());
        // The mail report stays off in this test, and the password is stored nevertheless.
        d->mail_passwort->setText(s("Geheim-123"));
        QVERIFY(speichern(*d));
        QCOMPARE(benachrichtigungen::passwort_laden(db::data_dir()), s("Geheim-123"));
        // Goes through the values of all settings, so the password would be found under whatever
        // key it had landed.
        for (const QString& wert : alle_einstellungen(*datenbank)) QVERIFY(!wert.contains(s("Geheim-123")));
        // Reads the raw bytes of the secret file: being in the right place is not enough, it must
        // not be there as plain text either.
        QFile datei(benachrichtigungen::_geheimnis_pfad(db::data_dir()));
        QVERIFY(datei.open(QIODevice::ReadOnly));
        QVERIFY(!datei.readAll().contains("Geheim-123"));
        // The new dialog knows that a password exists but does not put it into the field, so an
        // empty field on saving means keep the old one.
        d = dialog();
        QVERIFY(d->mail_passwort->text().isEmpty());
        QVERIFY(d->_mail_passwort_vorhanden);
    }

    // A login over no encryption is refused only where mail is sent: while the report is off,
    // a stored account of that kind must not stop the other settings (the language) from
    // being saved. The refusal names the fields to change.
    void ohne_verschluesselung_mit_benutzer_data() {
        // The same stored account in both rows; only the switch for the report decides whether the
        // save is refused.
        QTest::addColumn<bool>("bericht_an");
        QTest::newRow("Bericht aus") << false;
        QTest::newRow("Bericht an") << true;
    }
    void ohne_verschluesselung_mit_benutzer() {
        QFETCH(bool, bericht_an);
        // Stored directly, since with the report on the dialog would not accept this combination.
        datenbank->einstellung_setzen(s("mail_sicherheit"), s("keine"));
        datenbank->einstellung_setzen(s("mail_benutzer"), s("u@x.test"));
        const auto vorher = alle_einstellungen(*datenbank);
        testbib::Antworten antworten;
        auto d = dialog();
        QCOMPARE(d->mail_sicherheit->currentData().toString(), s("keine"));
        QCOMPARE(d->mail_benutzer->text(), s("u@x.test"));
        d->sprachwahl->setCurrentIndex(d->sprachwahl->findData(s("en")));
        if (bericht_an) {
            // Everything else is filled in, so that the missing encryption is the one reason left
            // for refusing and no box about missing fields comes first.
            mail_vollstaendig(*d);
            d->mail_passwort->setText(s("Geheim-123"));
        }
        QCOMPARE(speichern(*d), !bericht_an);
        if (!bericht_an) {
            // Looks through the titles and does not demand an empty list, because the changed
            // language may bring its restart note.
            for (const auto& frage : antworten.gefragt()) QVERIFY(frage.titel != s("Anmeldung ohne Verschlüsselung"));
            QCOMPARE(datenbank->einstellung(s("sprache")), s("en"));
            QCOMPARE(datenbank->einstellung(s("mail_sicherheit")), s("keine"));
            return;
        }
        QCOMPARE(alle_einstellungen(*datenbank), vorher);
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt().first().titel, s("Anmeldung ohne Verschlüsselung"));
        QCOMPARE(antworten.gefragt().first().text,
                 s("Mit Benutzername meldet sich Kelvaro nur über STARTTLS oder SSL/TLS an, damit das Kennwort nie "
                   "unverschlüsselt übertragen wird. Wählen Sie bei „Port und Sicherheit“ STARTTLS oder SSL/TLS, oder "
                   "leeren Sie das Feld „Benutzername“."));
        // Without a user name there is no login, and the account may be stored.
        d->mail_benutzer->clear();
        // The same dialog is saved again after the correction. The report is still on, and the
        // sender filled in earlier makes up for the missing user name.
        QVERIFY(speichern(*d));
        QCOMPARE(datenbank->einstellung(s("mail_sicherheit")), s("keine"));
    }

    // ---- mail provider coupling

    void kopplung_data() {
        // aenderung names the control and its new value in one text, for example "port:465". The
        // last two columns hold what both controls show afterwards.
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("sicherheit");
        QTest::addColumn<QString>("aenderung");  // "sicherheit:<wert>" or "port:<zahl>"
        QTest::addColumn<int>("port_danach");
        QTest::addColumn<QString>("sicherheit_danach");
        // The standard ports 25, 465 and 587 follow the chosen encryption: choosing ssl turns 587
        // into 465.
        QTest::newRow("ssl bei 587") << 587 << "starttls" << "sicherheit:ssl" << 465 << "ssl";
        QTest::newRow("keine bei 465") << 465 << "ssl" << "sicherheit:keine" << 25 << "keine";
        QTest::newRow("starttls bei 25") << 25 << "keine" << "sicherheit:starttls" << 587 << "starttls";
        QTest::newRow("ssl bei 25") << 25 << "keine" << "sicherheit:ssl" << 465 << "ssl";
        // 2525 is none of the standard ports, so it counts as chosen by the user and is left
        // alone.
        QTest::newRow("eigener port bleibt") << 2525 << "starttls" << "sicherheit:ssl" << 2525 << "ssl";
        QTest::newRow("465 waehlt ssl") << 2525 << "keine" << "port:465" << 465 << "ssl";
        QTest::newRow("587 waehlt starttls") << 2525 << "ssl" << "port:587" << 587 << "starttls";
        // In the other direction only 465 and 587 choose an encryption. 25 leaves it as it is, and
        // so does 586, the neighbour in the next row.
        QTest::newRow("25 waehlt nichts") << 2525 << "ssl" << "port:25" << 25 << "ssl";
        QTest::newRow("586 waehlt nichts") << 2525 << "ssl" << "port:586" << 586 << "ssl";
    }
    void kopplung() {
        QFETCH(int, port);
        QFETCH(QString, sicherheit);
        QFETCH(QString, aenderung);
        QFETCH(int, port_danach);
        QFETCH(QString, sicherheit_danach);
        datenbank->einstellung_setzen(s("mail_port"), port);
        datenbank->einstellung_setzen(s("mail_sicherheit"), sicherheit);
        auto d = dialog();
        // Loading coupled nothing.
        QCOMPARE(d->mail_port->value(), port);
        QCOMPARE(d->mail_sicherheit->currentData().toString(), sicherheit);
        // Splits at the first colon: the part before it names the control, the rest is the value.
        const auto [was, wert] = std::pair{aenderung.section(u':', 0, 0), aenderung.section(u':', 1)};
        if (was == s("port"))
            d->mail_port->setValue(wert.toInt());
        else
            d->mail_sicherheit->setCurrentIndex(d->mail_sicherheit->findData(wert));
        QCOMPARE(d->mail_port->value(), port_danach);
        QCOMPARE(d->mail_sicherheit->currentData().toString(), sicherheit_danach);
        // The flag must be down again once the change is through, also in the rows where one
        // control has moved the other.
        QVERIFY(!d->_mail_kopplung_aktiv);
    }

    // Covers both ways into the recognition: the button, which may overwrite and gives a message,
    // and leaving the user field, which works silently and fills in only an empty server.
    void erkennung_data() {
        QTest::addColumn<QString>("absender");
        QTest::addColumn<QString>("benutzer");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("ausdruecklich");
        QTest::addColumn<QString>("server_danach");
        QTest::addColumn<QString>("benutzer_danach");
        QTest::addColumn<QString>("meldung");  // "" for none
        QTest::addColumn<bool>("hilfeknopf");
        const QString keine = s("Für diese E-Mail-Domain sind keine sicheren Standardwerte hinterlegt. Bitte "
                                "verwenden Sie die Angaben Ihres E-Mail-Anbieters.");
        // The domain of the sender decides even though the user name belongs to a known provider,
        // so nothing is filled in and the message says so.
        QTest::newRow("absender gewinnt") << "ich@firma.test" << "ich@gmx.de" << "" << true << "" << "ich@gmx.de"
                                          << keine << false;
        QTest::newRow("benutzer bleibt") << "" << "ich@gmx.de" << "" << true << "mail.gmx.net" << "ich@gmx.de"
                                         << s("Die SMTP-Einstellungen für GMX wurden eingetragen.") << true;
        // Blanks and case do not hinder the recognition. The user name is taken from the sender
        // without the blank but with its capitals kept.
        QTest::newRow("absender fuellt benutzer") << "Ich@Web.de " << "" << "" << true << "smtp.web.de" << "Ich@Web.de"
                                                  << s("Die SMTP-Einstellungen für WEB.DE wurden eingetragen.") << true;
        // Text with two at signs is no address and is passed over, so the user name decides. The
        // silent way fills in the server without a message.
        QTest::newRow("zwei at uebersprungen") << "a@b@gmx.de" << "ich@gmail.com" << "" << false << "smtp.gmail.com"
                                               << "ich@gmail.com" << "" << true;
        // The server is already filled in and stays, yet the help button appears, since the
        // provider itself was recognised.
        QTest::newRow("still mit server") << "" << "ich@icloud.com" << "eigener.test" << false << "eigener.test"
                                          << "ich@icloud.com" << "" << true;
        QTest::newRow("ausdruecklich ueberschreibt") << "" << "ich@icloud.com" << "eigener.test" << true
                                                     << "smtp.mail.me.com" << "ich@icloud.com"
                                                     << s("Die SMTP-Einstellungen für iCloud Mail wurden eingetragen.")
                                                     << true;
        QTest::newRow("still unbekannt") << "" << "ich@firma.test" << "" << false << "" << "ich@firma.test" << ""
                                         << false;
    }
    void erkennung() {
        QFETCH(QString, absender);
        QFETCH(QString, benutzer);
        QFETCH(QString, server);
        QFETCH(bool, ausdruecklich);
        QFETCH(QString, server_danach);
        QFETCH(QString, benutzer_danach);
        QFETCH(QString, meldung);
        QFETCH(bool, hilfeknopf);
        testbib::Antworten antworten;
        // Neither value matches the 587 with starttls that is filled in, so an untouched pair can
        // be told from a filled one.
        datenbank->einstellung_setzen(s("mail_port"), 2525);
        datenbank->einstellung_setzen(s("mail_sicherheit"), s("ssl"));
        auto d = dialog();
        d->mail_absender->setText(absender);
        d->mail_benutzer->setText(benutzer);
        d->mail_server->setText(server);
        // Setting a text from code does not emit editingFinished, so the silent way is triggered
        // by emitting the signal.
        if (ausdruecklich)
            d->btn_mail_erkennen->click();
        else
            emit d->mail_benutzer->editingFinished();
        QCOMPARE(d->mail_server->text(), server_danach);
        QCOMPARE(d->mail_benutzer->text(), benutzer_danach);
        // Derived from the expectation: the server changes exactly in the rows where the
        // provider's settings are filled in, and port and encryption must change in the same rows.
        const bool gefuellt = server_danach != server;
        // The provider's pair is taken unchanged, not coupled on the way.
        QCOMPARE(d->mail_port->value(), gefuellt ? 587 : 2525);
        QCOMPARE(d->mail_sicherheit->currentData().toString(), gefuellt ? s("starttls") : s("ssl"));
        QCOMPARE(antworten.gefragt().size(), meldung.isEmpty() ? 0 : 1);
        if (!meldung.isEmpty()) QCOMPARE(antworten.gefragt().first().text, meldung);
        // isHidden is asked and not isVisible, because the dialog is not shown here and none of
        // its children would count as visible.
        QCOMPARE(!d->btn_mail_hilfe->isHidden(), hilfeknopf);
        QCOMPARE(d->_mail_hilfe_url.isEmpty(), !hilfeknopf);
    }

    void hilfeseite() {
        testbib::Antworten antworten;
        datenbank->einstellung_setzen(s("mail_benutzer"), s("ich@gmail.com"));
        auto d = dialog();
        // The constructor shows the provider's hint at once.
        QVERIFY(d->mail_kennwort_hilfe->text().contains(s("App-Passwort")));
        QVERIFY(!d->btn_mail_hilfe->isHidden());
        // The page is not opened in a browser; Antworten records the address, of which only scheme
        // and host are compared.
        d->btn_mail_hilfe->click();
        QCOMPARE(antworten.geoeffnet().size(), 1);
        QCOMPARE(antworten.geoeffnet().first().scheme(), s("https"));
        QCOMPARE(antworten.geoeffnet().first().host(), s("support.google.com"));
        // Another address refreshes the hint to the general text; the button goes.
        d->mail_benutzer->setText(s("ich@firma.test"));
        // The hint follows on leaving the field, not on each letter, so the signal has to be
        // emitted after setText.
        emit d->mail_benutzer->editingFinished();
        QVERIFY(d->mail_kennwort_hilfe->text().startsWith(s("Verwenden Sie das SMTP-Kennwort Ihres Anbieters.")));
        QVERIFY(d->btn_mail_hilfe->isHidden());
    }

    // ---- web-login permission

    void web_anmeldung_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<int>("antwort");  // button index; -1 closes the box (Escape)
        // angehakt is the state of the box after the answer, warnungen how many boxes came.
        QTest::addColumn<bool>("angehakt");
        QTest::addColumn<int>("warnungen");
        QTest::newRow("bestaetigt") << "0" << 0 << true << 1;
        QTest::newRow("abgelehnt") << "0" << 1 << false << 1;
        QTest::newRow("escape") << "0" << -1 << false << 1;
        // Where the permission is already stored, ticking again asks nothing, even after the box
        // was cleared in between; the queued answer stays unused.
        QTest::newRow("schon an") << "1" << 0 << true << 0;
    }
    void web_anmeldung() {
        QFETCH(QString, gespeichert);
        QFETCH(int, antwort);
        QFETCH(bool, angehakt);
        QFETCH(int, warnungen);
        datenbank->einstellung_setzen(s("web_anmeldedaten_aktiv"), gespeichert);
        testbib::Antworten antworten;
        auto d = dialog();
        QVERIFY(d->web_anmeldedaten->isEnabled());
        // Loading a stored "1" ticks the box without a question; only a tick by the user may ask.
        QCOMPARE(antworten.gefragt().size(), 0);
        // Cleared first, since setting a ticked box to ticked changes nothing and would not reach
        // the guard.
        if (gespeichert == s("1")) d->web_anmeldedaten->setChecked(false);
        // The answer is queued before the tick because the box opens inside setChecked.
        antworten.knopf_nummer(antwort);
        d->web_anmeldedaten->setChecked(true);
        QCOMPARE(d->web_anmeldedaten->isChecked(), angehakt);
        QCOMPARE(antworten.gefragt().size(), warnungen);
        if (warnungen) {
            const auto& f = antworten.gefragt().first();
            QCOMPARE(f.titel, s("Sichere Anmeldedaten aktivieren"));
            QCOMPARE(f.knoepfe, (QStringList{s("Verstanden, aktivieren"), s("Nicht aktivieren")}));
            // Enter picks "Nicht aktivieren", so the function cannot be turned on by confirming
            // without reading.
            QCOMPARE(f.vorgabe_knopf, 1);
            QVERIFY(f.informativ.endsWith(s("\n\nMöchten Sie die Funktion aktivieren?")));
        }
        // Nothing is written before saving; "Abbrechen" keeps the setting.
        QCOMPARE(datenbank->einstellung(s("web_anmeldedaten_aktiv")), gespeichert);
        d->reject();
        QCOMPARE(datenbank->einstellung(s("web_anmeldedaten_aktiv")), gespeichert);
    }

    // The stored setting is off, so a consent given in this dialog is not remembered: clearing the
    // box and ticking it again brings the warning a second time. The saved value is that of the
    // last answer.
    void web_anmeldung_fragt_jedes_mal() {
        testbib::Antworten antworten;
        auto d = dialog();
        antworten.knopf_nummer(0);
        d->web_anmeldedaten->setChecked(true);
        d->web_anmeldedaten->setChecked(false);
        antworten.knopf_nummer(0);
        d->web_anmeldedaten->setChecked(true);
        QCOMPARE(antworten.gefragt().size(), 2);
        QVERIFY(speichern(*d));
        QCOMPARE(datenbank->einstellung(s("web_anmeldedaten_aktiv")), s("1"));
    }

    void web_anmeldung_ohne_speicher() {
        // Set before the dialog is built, since the dialog decides while loading whether the
        // controls for logins can be used.
        speicher->erreichbar = false;
        auto d = dialog();
        QVERIFY(!d->web_anmeldedaten->isEnabled());
        QVERIFY(!d->btn_anmeldedaten_verwalten->isEnabled());
    }

    // ---- browser identity

    void kennungswahl() {
        const auto& kennungen = vokabular::BROWSERKENNUNGEN();
        // The test uses entries 0 and 1 of the list and needs both.
        QVERIFY(kennungen.size() >= 2);
        datenbank->einstellung_setzen(s("user_agent"), kennungen.at(1).kennung);
        auto d = dialog();
        // The stored text equals the second known identity, so the list shows that entry and the
        // free text field stays hidden.
        QCOMPARE(d->kennungswahl->currentIndex(), 1);
        QVERIFY(d->user_agent->isHidden());
        // The last entry stands for an identity of one's own and brings out the text field.
        d->kennungswahl->setCurrentIndex(d->kennungswahl->count() - 1);
        QVERIFY(!d->user_agent->isHidden());
        d->user_agent->setText(s("  Eigene/1.0  "));
        testbib::Antworten antworten;
        QVERIFY(speichern(*d));
        QCOMPARE(datenbank->einstellung(s("user_agent")), s("Eigene/1.0"));
        d = dialog();
        // A stored text that matches no known identity leads to the last entry and is shown in the
        // field.
        QCOMPARE(d->kennungswahl->currentIndex(), d->kennungswahl->count() - 1);
        QCOMPARE(d->user_agent->text(), s("Eigene/1.0"));
        // Going back to a known entry puts its text into the field, replacing the user's own.
        d->kennungswahl->setCurrentIndex(0);
        QCOMPARE(d->user_agent->text(), kennungen.at(0).kennung);
    }

    // ---- the action buttons: each reaches its command

    void aktionsknopf_data() {
        // Pairs the object name of a button with the name of its command. These are the commands
        // the main window supplies; in this test nothing is connected to them.
        QTest::addColumn<QString>("knopf");
        QTest::addColumn<QString>("befehl");
        const std::pair<const char*, const char*> zeilen[] = {
            {"btn_sicherung_jetzt", "Jetzt sichern …"},
            {"btn_sicherung_laden", "Sicherung wiederherstellen …"},
            {"btn_sicherungsordner", "Sicherungsordner öffnen"},
            {"btn_update", "Nach Updates suchen"},
        };
        for (const auto& [k, b] : zeilen) QTest::newRow(k) << s(k) << s(b);
    }
    void aktionsknopf() {
        QFETCH(QString, knopf);
        QFETCH(QString, befehl);
        testbib::Antworten antworten;
        auto d = dialog();
        // Found by object name, so a button renamed in the dialog fails at the check below rather
        // than crashing on a null pointer.
        auto* k = d->findChild<QPushButton*>(knopf);
        QVERIFY(k);
        k->click();
        QCOMPARE(antworten.nicht_gebaut().size(), 1);
        // The name of the command in the message shows that the button reached its own command and
        // not that of a neighbour.
        QVERIFY2(antworten.nicht_gebaut().first().contains(befehl), qPrintable(antworten.nicht_gebaut().first()));
        QCOMPARE(d->result(), 0);
    }

    // Where the main window's backup commands are wired in, the buttons pass them the folder
    // and count the fields show (unsaved, trimmed); a made copy renews the last-backup line,
    // and the update tab's restore button is usable only while the pre-update copy exists.
    void sicherungsknoepfe_reichen_felder_weiter() {
        testbib::Antworten antworten;
        auto d = dialog();
        // Each connected command writes one line here: its name, whether it got this dialog as
        // parent (1 for yes), and the values passed.
        QStringList rufe;
        d->sicherungsknoepfe.sicherung_jetzt = [&](QWidget* w, const QString& ordner, int maximum) -> std::optional<QString> {
            rufe << s("jetzt|%1|%2|%3").arg(w == d.get()).arg(ordner).arg(maximum);
            // Records the time of the copy as a setting, because that is where the dialog reads it
            // when it renews the line.
            datenbank->einstellung_setzen(s("sicherung_letzte_hand"), s("2026-03-07T08:09:00"));
            return s("/x/kopie.db");
        };
        // Returns false, as when nothing was restored, so the dialog stays usable for the clicks
        // that follow.
        d->sicherungsknoepfe.sicherung_wiederherstellen = [&](QWidget* w, const QString& ordner) {
            rufe << s("laden|%1|%2").arg(w == d.get()).arg(ordner);
            return false;
        };
        d->sicherungsknoepfe.sicherungsordner_oeffnen = [&](const QString& ordner) { rufe << s("ordner|") + ordner; };
        d->sicherungsknoepfe.datenbank_wiederherstellen = [&](const QString& pfad, QWidget* w) {
            rufe << s("update|%1|%2").arg(w == d.get()).arg(pfad);
            return false;
        };
        // Typed but not saved. The commands have to get "/mein/ordner" and 7 from the fields, not
        // the values in the database.
        d->sicherung_ordner->setText(s("  /mein/ordner  "));
        d->sicherung_max->setValue(7);
        d->btn_sicherung_jetzt->click();
        d->btn_sicherung_laden->click();
        d->btn_sicherungsordner->click();
        QCOMPARE(rufe, (QStringList{s("jetzt|1|/mein/ordner|7"), s("laden|1|/mein/ordner"), s("ordner|/mein/ordner")}));
        // The copy made by hand counts as such; the automatic ones have none yet.
        QCOMPARE(d->sicherung_stand->text(),
                 s("Noch keine automatische Sicherung.\nLetzte Sicherung von Hand: 07.03.2026  08:09"));
        // Stored behind the dialog's back, so the line does not change until it is refreshed by
        // the next call.
        datenbank->einstellung_setzen(s("sicherung_letzte"), s("2026-03-08T01:00:00"));
        d->_sicherung_stand_aktualisieren();
        QCOMPARE(d->sicherung_stand->text(),
                 s("Letzte automatische Sicherung: 08.03.2026  01:00\nLetzte Sicherung von Hand: 07.03.2026  08:09"));

        // No copy from before an update exists yet, so there is nothing this button could restore.
        QVERIFY(!d->btn_update_wiederherstellen->isEnabled());
        const QString kopie = updater::datenbank_sicherung_pfad();
        QDir().mkpath(QFileInfo(kopie).path());
        QFile f(kopie);
        // Opening for writing creates an empty file, and that is enough: the button depends on the
        // file being there, not on its contents.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        d->_sicherung_stand_aktualisieren();
        QVERIFY(d->btn_update_wiederherstellen->isEnabled());
        d->btn_update_wiederherstellen->click();
        // The button passes the path of that copy, not the backup folder entered in the dialog.
        QCOMPARE(rufe.last(), s("update|1|") + kopie);
        QVERIFY(antworten.nicht_gebaut().isEmpty());
    }

    // Where the main window's update check is wired in, the update button asks it with the
    // dialog and the button itself, and no stand-in box comes.
    void update_knopf_fragt_das_hauptfenster() {
        testbib::Antworten antworten;
        auto d = dialog();
        QList<QPair<QWidget*, QPushButton*>> rufe;
        // Records both arguments: the dialog as parent and the button that was clicked.
        d->update_suchen = [&](QWidget* dialog, QPushButton* ausloeser) { rufe.append({dialog, ausloeser}); };
        d->btn_update->click();
        QCOMPARE(rufe, (QList<QPair<QWidget*, QPushButton*>>{{d.get(), d->btn_update}}));
        QVERIFY(antworten.gefragt().isEmpty());
    }

    // The buttons whose actions are built reach them: each asks or reports in its own box
    // first (here with the fields empty and nothing stored), and none is a stand-in.
    void aktion_erreicht_data() {
        // Pairs a button with the title of the first box its action opens.
        QTest::addColumn<QString>("knopf");
        QTest::addColumn<QString>("titel");
        QTest::newRow("testmail") << s("btn_mail_test") << s("Testmail unvollständig");
        QTest::newRow("speicher") << s("btn_speicher_opt") << s("Speicher sicher optimieren");
        QTest::newRow("preisnachweise") << s("btn_preisbelege_loeschen") << s("Preisnachweise");
        QTest::newRow("alles loeschen") << s("btn_alles_loeschen") << s("Alle Daten löschen");
    }
    void aktion_erreicht() {
        QFETCH(QString, knopf);
        QFETCH(QString, titel);
        testbib::Antworten antworten;
        auto d = dialog();
        // With server and recipient empty the test mail stops at its check and reports what is
        // missing, so nothing is sent.
        d->mail_server->clear();
        d->mail_empfaenger->clear();
        auto* k = d->findChild<QPushButton*>(knopf);
        QVERIFY(k);
        k->click();
        QVERIFY(antworten.nicht_gebaut().isEmpty());
        QVERIFY(!antworten.gefragt().isEmpty());
        QCOMPARE(antworten.gefragt().first().titel, titel);
        // Escape on the first box: the dialog stays open.
        QCOMPARE(d->result(), 0);
    }

    // The storage lines are filled when the dialog opens.
    void speicherzeilen() {
        // Both lines are read without any click. On a new database the evidence line has to say 0
        // rather than stay empty.
        auto d = dialog();
        QVERIFY(d->speicher_stand->text().contains(s("Gesamt gespeichert")));
        QVERIFY(d->preisbeleg_stand->text().startsWith(s("Derzeit: 0 Nachweise")));
    }

    // The automation tab shows the rhythm the schedule runs by: "taeglich" is daily, any other
    // stored text the interval, with its hint.
    void gespeicherter_rhythmus_data() {
        QTest::addColumn<QString>("modus");
        QTest::addColumn<QString>("gezeigt");
        QTest::newRow("taeglich") << s("taeglich") << s("taeglich");
        // Outer blanks do not matter; the text is still recognised as daily.
        QTest::newRow("taeglich mit blanks") << s(" taeglich ") << s("taeglich");
        QTest::newRow("intervall") << s("intervall") << s("intervall");
        QTest::newRow("leer") << QString() << s("intervall");
        QTest::newRow("stündlich") << s("stündlich") << s("intervall");
        QTest::newRow("xyz") << s("xyz") << s("intervall");
    }
    void gespeicherter_rhythmus() {
        QFETCH(QString, modus);
        QFETCH(QString, gezeigt);
        datenbank->einstellung_setzen(s("zeitplan_aktiv"), s("1"));
        datenbank->einstellung_setzen(s("zeitplan_modus"), modus);
        // The number appears in the hint of the interval rows, "alle 6 Stunden"; the daily rows do
        // not use it.
        datenbank->einstellung_setzen(s("zeitplan_stunden"), s("6"));
        auto d = dialog();
        QCOMPARE(d->zeitplan_modus->currentData().toString(), gezeigt);
        QVERIFY2(d->zeitplan_rhythmus_hinweis->text().startsWith(gezeigt == u"taeglich"
                                                                   ? s("Aktiv: Die Abfrage startet jeden Tag")
                                                                   : s("Aktiv: Die Abfrage wiederholt sich alle 6 Stunden")),
                 qPrintable(d->zeitplan_rhythmus_hinweis->text()));
        // Saving stores the rhythm shown.
        testbib::Antworten antworten;
        // Saving replaces text that is not understood: a stored "xyz" becomes "intervall", so
        // dialog and database agree afterwards.
        QVERIFY(speichern(*d));
        QCOMPARE(datenbank->einstellung(s("zeitplan_modus")), gezeigt);
    }

    // The dictionary line in the dictionary's own words, its counts in the language's form.
    void woerterbuch_zeile_data() {
        // 1200 is large enough to need a thousands separator, a point in German and a comma in
        // English.
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("text");
        QTest::newRow("de") << s("de") << s("Derzeit 1.200 Einträge, davon 3 eigene.");
        QTest::newRow("en") << s("en") << s("Currently 1,200 entries, 3 of them your own.");
    }
    void woerterbuch_zeile() {
        QFETCH(QString, sprache);
        QFETCH(QString, text);
        // Emptied first, so that the counts come only from the rows inserted below.
        datenbank->con.ausfuehren(u"DELETE FROM abkuerzung");
        // qint64(i < 3) is 1 for the numbers 0, 1 and 2 and 0 for the rest, which makes 3 own
        // entries among 1200.
        for (int i = 0; i < 1200; ++i)
            datenbank->con.ausfuehren(u"INSERT INTO abkuerzung (kurz, lang, eigen) VALUES (?, ?, ?)",
                                      {QStringLiteral("k%1").arg(i), QStringLiteral("lang %1").arg(i), qint64(i < 3)});
        datenbank->con.commit();
        // Chosen before the dialog is built, since the line is composed on opening. The object has
        // a name so that it lives until the end of the test.
        const testbib::Sprache gewaehlt(sprache);
        auto d = dialog();
        QCOMPARE(d->woerterbuch_stand->text(), text);
    }

    void woerterbuch_oeffnet_dialog() {
        auto d = dialog();
        QString geoeffnet;
        // The click opens a modal dialog and does not return until that is closed. The timer is
        // set beforehand and fires inside the event loop of the modal dialog.
        QTimer::singleShot(0, this, [&] {
            QWidget* oben = QApplication::activeModalWidget();
            if (auto* w = qobject_cast<abkuerzungen::AbkuerzungenDialog*>(oben)) {
                geoeffnet = s("abkuerzungen");
                w->reject();
            } else if (oben) {
                // Closes any other modal window as well, so that a wrong dialog leads to a failed
                // comparison and not to a test that hangs.
                oben->close();
            }
        });
        d->btn_woerterbuch->click();
        QCOMPARE(geoeffnet, s("abkuerzungen"));
    }

    // ---- the main window's command

    void befehl_data() {
        // Both ways out of the dialog: only after saving may the main window refresh its displays.
        QTest::addColumn<bool>("speichern");
        QTest::newRow("gespeichert") << true;
        QTest::newRow("abgebrochen") << false;
    }
    void befehl() {
        QFETCH(bool, speichern);
        // Checks that the settings are registered as a target other parts of the program can lead
        // to.
        QVERIFY(wege::erreichbar(wege::Ziel::einstellungen));
        testbib::Antworten antworten;
        QStringList aufrufe;
        einstellungen::Einstellungsbefehl::Anbindung a;
        a.zeitplan_anzeigen = [&] { aufrufe << s("zeitplan"); };
        a.schritte_anzeigen = [&] { aufrufe << s("schritte"); };
        einstellungen::Einstellungsbefehl b(*datenbank, std::move(a));
        // Stays -1 if the timer finds no settings dialog, so that case fails the comparison with
        // 5.
        int reiter = -1;
        // Set before the command is called, because b.einstellungen() blocks until the dialog is
        // closed. The captured locals are still alive when it fires.
        QTimer::singleShot(0, this, [&] {
            auto* d = qobject_cast<EinstellungenDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            reiter = d->reiter->currentIndex();
            (speichern ? d->btn_speichern : d->btn_abbrechen)->click();
        });
        // The tab is asked for by its name and has to be the sixth, index 5.
        b.einstellungen(s("Erweitert"));
        QCOMPARE(reiter, 5);
        // The order counts too: schedule first, then steps. After cancelling neither is called.
        QCOMPARE(aufrufe, speichern ? (QStringList{s("zeitplan"), s("schritte")}) : QStringList{});
    }

    // Opened from a window other than the main window (the cockpit), the settings open over
    // that window; without one, over the main window.
    void befehl_ueber_einem_fenster() {
        testbib::Antworten antworten;
        QWidget haupt;
        QDialog cockpit;
        einstellungen::Einstellungsbefehl::Anbindung a;
        // The main window serves as parent when the call names no other window.
        a.eltern = &haupt;
        einstellungen::Einstellungsbefehl b(*datenbank, std::move(a));
        // The casts give both list entries the type QWidget*; a QDialog* next to nullptr would not
        // form a list the loop can use.
        for (QWidget* ueber : {static_cast<QWidget*>(&cockpit), static_cast<QWidget*>(nullptr)}) {
            QWidget* eltern = nullptr;
            QTimer::singleShot(0, this, [&] {
                auto* d = qobject_cast<EinstellungenDialog*>(QApplication::activeModalWidget());
                if (!d) return;
                // Read while the dialog is open, because it is gone once the call below returns.
                eltern = d->parentWidget();
                d->btn_abbrechen->click();
            });
            // No tab is named here; only the parent window differs between the two rounds.
            b.einstellungen(std::nullopt, ueber);
            QCOMPARE(eltern, ueber ? ueber : &haupt);
        }
    }
};

// Builds the main function with the application object the widgets need. The moc include below
// belongs after the class, which it refers to.
QTEST_MAIN(TestEinstellungsdialog)
#include "test_einstellungsdialog.moc"
