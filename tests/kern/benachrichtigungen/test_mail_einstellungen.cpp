// The mail settings record, the recipients split and the provider presets.

#include "basis/fehler.h"
#include "benachrichtigungen/mail_einstellungen.h"
#include "benachrichtigungen/mail_passwort.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "plattform/geheimnisse_attrappe.h"

#include <QtTest>

#include <memory>

using basis::Json;

namespace {
// Decodes as UTF-8, so literals with "ë" or the German quotes reach the code under test unchanged.
QString s(const char* text) { return QString::fromUtf8(text); }
}  // namespace

// The stored settings, the key store's fake and the password file meet in `konfiguration`, which
// builds one JSON record from them. The recipients split and the provider lookup are tested on
// plain strings, with no stored state.
class TestMailEinstellungen : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> db;

private slots:
    // QtTest calls this before every test function and again for every data row, so a port stored
    // by one row can't leak into the next.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        // The fake takes the place of the system's credential store, so saving a password here
        // leaves the user's own key ring alone.
        plattform::geheimnisspeicher_setzen(std::make_unique<plattform::Geheimnisattrappe>());
        db = std::make_unique<db::Datenbank>();
    }
    // Runs in the reverse order of `init`: the database object goes before the folder it was
    // created after.
    void cleanup() {
        db.reset();
        plattform::geheimnisspeicher_setzen(nullptr);
        ordner.reset();
    }

    void empfaenger_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("erwartet");
        QTest::newRow("leer") << QString() << QStringList{};
        // Blanks and line breaks between separators leave nothing behind: the result is an empty
        // list, not a list of empty strings.
        QTest::newRow("nur-trenner") << s(" ;, \r\n ; ") << QStringList{};
        QTest::newRow("gemischt") << s(" a@x.de ,b@y.de;; c@z.de\r\nd@w.de\n\n,a@x.de ")
                                  << QStringList{s("a@x.de"), s("b@y.de"), s("c@z.de"), s("d@w.de"), s("a@x.de")};
        // A blank inside a piece doesn't split it, so this text gives two entries, not four.
        QTest::newRow("keine-pruefung") << s("kein adresse; Max <m@x.de>")
                                        << QStringList{s("kein adresse"), s("Max <m@x.de>")};
    }
    void empfaenger() {
        QFETCH(QString, text);
        QFETCH(QStringList, erwartet);
        QCOMPARE(benachrichtigungen::_empfaenger(text), erwartet);
    }

    void anbieter_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("name");  // empty: no preset
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("hilfe");
        QTest::newRow("gmail") << s("max@gmail.com") << s("Gmail") << s("smtp.gmail.com") << s("gmail");
        // Upper case, outer blanks and trailing dots don't matter for the domain, and
        // googlemail.com shares the preset of gmail.com.
        QTest::newRow("googlemail-gross-blanks-punkt") << s("  Max.Muster@GoogleMail.COM.. ") << s("Gmail")
                                                       << s("smtp.gmail.com") << s("gmail");
        QTest::newRow("gmx-at") << s("a@gmx.at") << s("GMX") << s("mail.gmx.net") << s("gmx");
        QTest::newRow("webde") << s("a@web.de") << s("WEB.DE") << s("smtp.web.de") << s("webde");
        QTest::newRow("icloud-me") << s("a@me.com") << s("iCloud Mail") << s("smtp.mail.me.com") << s("icloud");
        // Only the part after the "@" decides; the part before it may be empty.
        QTest::newRow("nur-at-zeichen") << s("@icloud.com") << s("iCloud Mail") << s("smtp.mail.me.com") << s("icloud");
        QTest::newRow("ohne-at") << s("gmail.com") << QString() << QString() << QString();
        // A second "@" rules a preset out, even though the text ends in a known domain.
        QTest::newRow("zwei-at") << s("a@b@gmail.com") << QString() << QString() << QString();
        // The domain must match as a whole: gmx.de as the ending of a longer host isn't enough.
        QTest::newRow("subdomain") << s("a@mail.gmx.de") << QString() << QString() << QString();
        QTest::newRow("fremd") << s("a@example.org") << QString() << QString() << QString();
        QTest::newRow("leer") << QString() << QString() << QString() << QString();
    }
    void anbieter() {
        QFETCH(QString, adresse);
        QFETCH(QString, name);
        QFETCH(QString, server);
        QFETCH(QString, hilfe);
        const auto preset = benachrichtigungen::smtp_anbieter(adresse);
        // Rows without a preset must leave here, because the comparison below dereferences the
        // optional.
        if (name.isEmpty()) {
            QVERIFY(!preset);
            return;
        }
        QVERIFY(preset);
        // Port 587 and STARTTLS are fixed here, so a preset with another port or security needs
        // its own data columns.
        const Json erwartet = {{"name", name.toStdString()},
                               {"server", server.toStdString()},
                               {"port", 587},
                               {"sicherheit", "starttls"},
                               {"hilfe", hilfe.toStdString()}};
        QCOMPARE(*preset, erwartet);
    }

    void konfiguration_standard() {
        // Nothing stored: the defaults, and no password file means an empty password.
        const Json k = benachrichtigungen::konfiguration(*db, ordner->pfad());
        // No recipients means an empty array, not null or an empty string, so a caller can loop
        // over it unchecked.
        const Json erwartet = {{"server", ""},   {"port", 587},        {"sicherheit", "starttls"},
                               {"benutzer", ""}, {"absender", ""},     {"empfaenger", Json::array()},
                               {"passwort", ""}};
        QCOMPARE(k, erwartet);
        // The record keeps insertion order; sorted by name, "absender" would come first.
        QCOMPARE(k.begin().key(), std::string("server"));
    }

    void konfiguration_gespeichert() {
        // The outer blanks and the tab must be gone in the record, as with port and user name
        // below.
        db->einstellung_setzen(s("mail_server"), s("  smtp.example.org \t"));
        db->einstellung_setzen(s("mail_port"), s(" 465 "));
        db->einstellung_setzen(s("mail_sicherheit"), s("SSL"));
        db->einstellung_setzen(s("mail_benutzer"), s(" max "));
        db->einstellung_setzen(s("mail_absender"), s(""));
        db->einstellung_setzen(s("mail_empfaenger"), s("a@x.de; b@x.de"));
        db->con.commit();
        // Saved under the same folder that `konfiguration` gets, which is how it finds the
        // password file.
        benachrichtigungen::passwort_speichern(ordner->pfad(), s("gehëim"));
        const Json k = benachrichtigungen::konfiguration(*db, ordner->pfad());
        QCOMPARE(k["server"], Json("smtp.example.org"));
        QCOMPARE(k["port"], Json(465));
        QCOMPARE(k["sicherheit"], Json("SSL"));  // as stored: later counts as no TLS
        QCOMPARE(k["benutzer"], Json("max"));
        QCOMPARE(k["absender"], Json(""));
        QCOMPARE(k["empfaenger"], (Json{"a@x.de", "b@x.de"}));
        QCOMPARE(QString::fromStdString(k["passwort"].get<std::string>()), s("gehëim"));
        // The password never goes into the settings store.
        QCOMPARE(db->einstellung(s("mail_passwort"), s("<keine>")), s("<keine>"));
    }

    // An empty setting falls back to 587, and outer blanks are dropped. Anything else that isn't a
    // whole number is refused instead of being replaced by the default.
    void port_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<int>("port");  // 0: refused
        QTest::newRow("leer") << QString() << 587;
        QTest::newRow("blanks") << s("  25 ") << 25;
        QTest::newRow("dezimal") << s("587.0") << 0;
        QTest::newRow("komma") << s("7,5") << 0;
        QTest::newRow("text") << s("abc") << 0;
        // Eleven digits exceed a 32-bit int (at most 2147483647); the value must be refused, not
        // wrapped to some other port.
        QTest::newRow("zu-gross") << s("99999999999") << 0;
    }
    void port() {
        QFETCH(QString, gespeichert);
        QFETCH(int, port);
        db->einstellung_setzen(s("mail_port"), gespeichert);
        db->con.commit();
        // 0 is only the table's mark for "must throw", not a port that is expected back.
        if (port != 0) {
            QCOMPARE(benachrichtigungen::konfiguration(*db, ordner->pfad())["port"], Json(port));
            return;
        }
        try {
            benachrichtigungen::konfiguration(*db, ordner->pfad());
            QFAIL("ein unlesbarer Port muss scheitern");
        } catch (const basis::Eingabefehler& e) {
            // The message quotes the stored text as it was typed, so the user can recognise the
            // entry.
            QVERIFY2(e.meldung().contains(s("„") + gespeichert + s("“ ist keine ganze Zahl")), qPrintable(e.meldung()));
        }
    }

    void passwortfehler_geht_durch() {
        // A password file that does not open makes the whole record fail, not an empty password.
        QFile datei(benachrichtigungen::_geheimnis_pfad(ordner->pfad()));
        // Opening for writing creates the file but no folder, so the data folder must already
        // exist here.
        QVERIFY(datei.open(QIODevice::WriteOnly));
        datei.write("kaputt");
        // Closing flushes the bytes; otherwise `konfiguration` might still find an empty file.
        datei.close();
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, benachrichtigungen::konfiguration(*db, ordner->pfad()));
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestMailEinstellungen)
#include "test_mail_einstellungen.moc"
