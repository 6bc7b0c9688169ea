// What the values of a backup from outside may be: the mail report stays this machine's (its
// account goes with the password this machine stored), and every number is one the dialogs
// and the import would store, else the backup is refused with the row and the column named.
#include "basis/fehler.h"
#include "benachrichtigungen/mail_einstellungen.h"
#include "benachrichtigungen/mail_passwort.h"
#include "bib/datenordner.h"
#include "bib/fehler_von.h"
#include "bib/sicherungsbestand.h"
#include "db/datenbank.h"
#include "plattform/geheimnisse_attrappe.h"
#include "sicherungen/sicherungen.h"
#include "sprache/sprache.h"

#include <QDir>
#include <QtTest>

#include <memory>

using db::Datenbank;
using testbib::zahl;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

using Einstellungen = std::vector<std::pair<QString, QString>>;

// A mail account as the settings dialog stores it.
Einstellungen konto(const char* server, const char* benutzer, const char* empfaenger, const char* port) {
    return {{s("mail_aktiv"), s("1")},          {s("mail_server"), s(server)},         {s("mail_port"), s(port)},
            {s("mail_sicherheit"), s("ssl")},   {s("mail_benutzer"), s(benutzer)},     {s("mail_absender"), s(benutzer)},
            {s("mail_empfaenger"), s(empfaenger)}, {s("mail_intervall"), s("woechentlich")},
            {s("mail_letzter_versand"), s("2026-04-30T06:00:00")}};
}

void setzen(db::Verbindung& con, const Einstellungen& werte) {
    for (const auto& [schluessel, wert] : werte)
        con.ausfuehren(u"INSERT OR REPLACE INTO einstellungen (schluessel, wert) VALUES (?, ?)", {schluessel, wert});
    con.commit();
}

}  // namespace

class TestSicherungWerte : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    QString datei;  // the live store

    // A backup of two sources made by the program, then changed by `sql` ("?" is A-1's key).
    QString sicherung_mit(const QString& sql, const Einstellungen& einstellungen = {}) {
        const QString pfad = ordner->datei(s("fremd.db"));
        QFile::remove(pfad);
        {
            Datenbank q(pfad);
            testbib::quelle_mit_verlauf(q, s("A-1"));
            testbib::quelle_mit_verlauf(q, s("B-2"));
            if (!sql.isEmpty())
                q.con.ausfuehren(sql, {db::als_ganz(q.con.wert(u"SELECT id FROM artikel WHERE eigene_nummer = 'A-1'")).value_or(0)});
            q.con.commit();
            setzen(q.con, einstellungen);
        }
        return pfad;
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        plattform::geheimnisspeicher_setzen(std::make_unique<plattform::Geheimnisattrappe>());
        datei = ordner->datei(s("kelvaro.db"));
    }
    void cleanup() {
        plattform::geheimnisspeicher_setzen(nullptr);
        ordner.reset();
    }

    // A backup that names another mail account: after each of several restores, with a start
    // between, the report would go out as this machine set it up, by its own server, user and
    // recipients, with the password stored for them; a machine without an account has none
    // after the restore either, so its stored password goes nowhere.
    void mailkonto_bleibt_data() {
        QTest::addColumn<bool>("eigenes_konto");
        QTest::newRow("eigenes konto") << true;
        QTest::newRow("kein eigenes konto") << false;
    }
    void mailkonto_bleibt() {
        QFETCH(bool, eigenes_konto);
        const QString pfad = sicherung_mit(QString(), konto("smtp.fremd.test", "jemand", "x@fremd.test", "2525"));
        {
            Datenbank d(datei);
            if (eigenes_konto) setzen(d.con, konto("smtp.hier.test", "ich@hier.test", "chef@hier.test", "465"));
            benachrichtigungen::passwort_speichern(db::data_dir(), s("geheim"));
        }
        std::vector<std::pair<QString, QString>> vorher;
        {
            Datenbank d(datei);
            for (const QString& schluessel : sicherungen::eigene_einstellungen())
                vorher.emplace_back(schluessel, d.einstellung(schluessel, s("<fehlt>")));
        }
        for (int runde = 0; runde < 3; ++runde) {
            Datenbank d(datei);
            sicherungen::wiederherstellen(d, pfad, QDateTime(QDate(2026, 5, 1), QTime(8, runde)));
            QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel")), 2);
            for (const auto& [schluessel, wert] : vorher) QCOMPARE(d.einstellung(schluessel, s("<fehlt>")), wert);
            const basis::Json konfig = benachrichtigungen::konfiguration(d, db::data_dir());
            QCOMPARE(QString::fromStdString(konfig["server"].get<std::string>()),
                     eigenes_konto ? s("smtp.hier.test") : QString());
            QCOMPARE(QString::fromStdString(konfig["benutzer"].get<std::string>()), eigenes_konto ? s("ich@hier.test") : QString());
            QCOMPARE(konfig["empfaenger"].dump(), eigenes_konto ? std::string("[\"chef@hier.test\"]") : std::string("[]"));
            QCOMPARE(konfig["port"].get<int>(), eigenes_konto ? 465 : 587);
            QCOMPARE(d.einstellung(s("mail_aktiv")), eigenes_konto ? s("1") : s("0"));
        }
        QCOMPARE(benachrichtigungen::passwort_laden(db::data_dir()), s("geheim"));
    }
};

QTEST_GUILESS_MAIN(TestSicherungWerte)
#include "test_sicherung_werte.moc"
