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
#include "db/schemanamen.h"
#include "db/einstellungsgrenzen.h"
#include "db/stammdatengrenzen.h"
#include "paket/bauen.h"
#include "paket/einspielen.h"
#include "plattform/geheimnisse_attrappe.h"
#include "sicherungen/sicherungen.h"
#include "sprache/sprache.h"
#include "uebergabe/pruefung.h"
#include "bib/sprache.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <memory>

using db::Datenbank;
using testbib::zahl;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

using Einstellungen = std::vector<std::pair<QString, QString>>;

// A mail account as the settings dialog stores it.
Einstellungen konto(const char* server, const char* benutzer, const char* empfaenger, const char* port) {
    // User and sender get the same address, and the account is switched on with a last dispatch
    // already recorded. Whatever the parameters don't cover is the same for each account, so two
    // accounts differ just in server, user, sender, recipient and port.
    return {{s("mail_aktiv"), s("1")},          {s("mail_server"), s(server)},         {s("mail_port"), s(port)},
            {s("mail_sicherheit"), s("ssl")},   {s("mail_benutzer"), s(benutzer)},     {s("mail_absender"), s(benutzer)},
            {s("mail_empfaenger"), s(empfaenger)}, {s("mail_intervall"), s("woechentlich")},
            {s("mail_letzter_versand"), s("2026-04-30T06:00:00")}};
}

// Writes the rows by plain SQL instead of through `einstellung_setzen`, so a backup can hold
// whatever a test wants in it. An existing key is overwritten, and the closing commit also takes
// in anything else pending on `con`.
void setzen(db::Verbindung& con, const Einstellungen& werte) {
    for (const auto& [schluessel, wert] : werte)
        con.ausfuehren(u"INSERT OR REPLACE INTO einstellungen (schluessel, wert) VALUES (?, ?)", {schluessel, wert});
    con.commit();
}

}  // namespace

// Each test works on two stores: the live one at `datei` and a backup built by `sicherung_mit` in
// the same folder. Both paths hang on `ordner`, which exists only between `init` and `cleanup`.
class TestSicherungWerte : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    QString datei;  // the live store

    // A backup of two sources made by the program, then changed by `sql` ("?" is A-1's key).
    QString sicherung_mit(const QString& sql, const Einstellungen& einstellungen = {}) {
        const QString pfad = ordner->datei(s("fremd.db"));
        // A file left at this path would be opened with its old rows, and the count of two sources
        // that the tests rely on would no longer hold.
        QFile::remove(pfad);
        {
            // The scope closes this store before the path is returned, so callers copy or restore
            // a file that no connection from here still holds.
            Datenbank q(pfad);
            testbib::quelle_mit_verlauf(q, s("A-1"));
            testbib::quelle_mit_verlauf(q, s("B-2"));
            // The key of A-1 is bound whatever the statement is, so `sql` has to contain exactly
            // one placeholder, even when it changes a table that has no use for the key.
            if (!sql.isEmpty())
                q.con.ausfuehren(sql, {db::als_ganz(q.con.wert(u"SELECT id FROM artikel WHERE eigene_nummer = 'A-1'")).value_or(0)});
            q.con.commit();
            setzen(q.con, einstellungen);
        }
        return pfad;
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the store or the password of the one before.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        plattform::geheimnisspeicher_setzen(std::make_unique<plattform::Geheimnisattrappe>());
        // Only the path is set here; the store comes into being when a test first opens a
        // `Datenbank` on it.
        datei = ordner->datei(s("kelvaro.db"));
    }
    // Runs after a failed row too. The stores are locals of the test functions and are gone by
    // now, so the folder can be given up last.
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
        // Server, user, recipient and port all differ from the machine's own account below and
        // from the values expected without one (port 2525 against 465 and 587), so a single
        // setting taken from the backup would show.
        const QString pfad = sicherung_mit(QString(), konto("smtp.fremd.test", "jemand", "x@fremd.test", "2525"));
        {
            Datenbank d(datei);
            if (eigenes_konto) setzen(d.con, konto("smtp.hier.test", "ich@hier.test", "chef@hier.test", "465"));
            // The password is stored in both cases. Without an own account this is the dangerous
            // combination: a server taken from the backup would meet a password that is already
            // there.
            benachrichtigungen::passwort_speichern(db::data_dir(), s("geheim"));
        }
        std::vector<std::pair<QString, QString>> vorher;
        {
            Datenbank d(datei);
            // The fallback `<fehlt>` tells a missing key from one with an empty value, so the
            // comparison after the restore also notices a row that was added with an empty text.
            for (const QString& schluessel : sicherungen::eigene_einstellungen())
                vorher.emplace_back(schluessel, d.einstellung(schluessel, s("<fehlt>")));
        }
        for (int runde = 0; runde < 3; ++runde) {
            // Opening the store anew in each round stands for the start between two restores. The
            // time handed over moves on by a minute per round: 8:00, 8:01, 8:02.
            Datenbank d(datei);
            sicherungen::wiederherstellen(d, pfad, QDateTime(QDate(2026, 5, 1), QTime(8, runde)));
            // The live store began without sources, so two of them prove that the restore really
            // ran and that the unchanged settings are not just the result of nothing having
            // happened.
            QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel")), 2);
            for (const auto& [schluessel, wert] : vorher) QCOMPARE(d.einstellung(schluessel, s("<fehlt>")), wert);
            // Comparing single settings is not enough: this is the configuration put together from
            // them. Without an own account it has to come out as no server, no user, an empty
            // recipient list and port 587.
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

    // Numbers no dialog and no import would store, and texts in number columns, refuse a backup
    // and a hand-over alike, with the table, the row, the column and the range named; the live
    // data stay as they were. At the bound, and for what the program itself leaves (an empty
    // text, a factor of 0), it comes in.
    void zahlen_der_sicherung_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("meldung");  // the middle of the message; empty: comes in
        // Builds the expected text from the first offending table to the full stop; the sentence
        // around it differs between restore and hand-over and is added in the test. The row is 1
        // because A-1 is the first source put into the new store.
        const auto artikel = [](const char* spalte, const char* wert, const char* bereich) {
            return s("in der Tabelle „%1“, Zeile 1, Spalte „%2“ den Wert %3 außerhalb des zulässigen Bereichs (%4).")
                .arg(db::tabelle_anzeige(u"artikel"), db::spalte_anzeige(s(spalte)), s(wert), s(bereich));
        };
        // A settings row is named by its key in quotes instead of by a number. `wert` arrives with
        // its own quotation marks, since settings are stored as text and the message shows texts
        // quoted.
        const auto einstellung = [](const char* schluessel, const QString& wert, const char* bereich) {
            return s("in der Tabelle „%1“, Zeile „%2“, Spalte „%3“ den Wert %4 außerhalb des zulässigen "
                     "Bereichs (%5).")
                .arg(db::tabelle_anzeige(u"einstellungen"), s(schluessel), db::spalte_anzeige(u"wert"), wert, s(bereich));
        };
        // `wert` goes into the statement as raw SQL, so a row can pass a number, a quoted text or
        // an expression such as `printf`. Inside this function the name hides the helper `setzen`
        // from above.
        const auto setzen = [](const char* spalte, const char* wert) {
            return s("UPDATE artikel SET %1 = %2 WHERE id = ?").arg(s(spalte), s(wert));
        };
        // `? > 0` is true for the key of A-1 and is there only to use up the placeholder that
        // `sicherung_mit` binds. An UPDATE changes existing rows only, so the key must already be
        // in a new store, or the row would test nothing.
        const auto einstellen = [](const char* schluessel, const char* wert) {
            return s("UPDATE einstellungen SET wert = %2 WHERE schluessel = '%1' AND ? > 0").arg(s(schluessel), s(wert));
        };
        const char* preis = "0 bis 1.000.000.000.000";
        QTest::newRow("vk 1e300") << setzen("eigener_preis", "1e300") << artikel("eigener_preis", "1e+300", preis);
        // 1e400 is beyond the range of a double; SQLite reads the literal as infinity, which is
        // why the message says `inf`.
        QTest::newRow("vk 1e400") << setzen("eigener_preis", "1e400") << artikel("eigener_preis", "inf", preis);
        QTest::newRow("vk -12,50") << setzen("eigener_preis", "-12.5") << artikel("eigener_preis", "-12,5", preis);
        // SQLite keeps a text in a number column when it can't convert it, so such a value can
        // really be in a backup file.
        QTest::newRow("vk zwoelf euro") << setzen("eigener_preis", "'zwölf Euro'") << artikel("eigener_preis", "„zwölf Euro“", preis);
        // SQLite's `printf` repeats the character as often as the precision says, which makes five
        // million characters without a long literal. The message must shorten them.
        QTest::newRow("vk text von 5 mio zeichen") << setzen("eigener_preis", "printf('%.*c', 5000000, 'x')")
                                                  << artikel("eigener_preis", "„xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…“", preis);
        QTest::newRow("vk leerer text") << setzen("eigener_preis", "''") << QString();
        QTest::newRow("vk an der grenze") << setzen("eigener_preis", "1e12") << QString();
        QTest::newRow("letzter preis -1") << setzen("letzter_preis", "-1") << artikel("letzter_preis", "-1", preis);
        QTest::newRow("streichpreis inf") << setzen("letzter_streichpreis", "1e999") << artikel("letzter_streichpreis", "inf", preis);
        // Numbers in the message are written the German way: 1000 appears as 1.000, and -12.5
        // above as -12,5.
        QTest::newRow("mwst 1000") << setzen("mwst_satz", "1000") << artikel("mwst_satz", "1.000", "0 bis 100");
        QTest::newRow("mwst -50") << setzen("mwst_satz", "-50") << artikel("mwst_satz", "-50", "0 bis 100");
        QTest::newRow("mwst 100") << setzen("mwst_satz", "100") << QString();
        QTest::newRow("faktor 1e308") << setzen("faktor", "1e308") << artikel("faktor", "1e+308", "0 bis 1.000.000");
        QTest::newRow("faktor -2") << setzen("faktor", "-2") << artikel("faktor", "-2", "0 bis 1.000.000");
        QTest::newRow("faktor 0") << setzen("faktor", "0") << QString();
        QTest::newRow("faktor an der grenze") << setzen("faktor", "1000000") << QString();
        QTest::newRow("warte text von 5 mio zeichen") << setzen("warte_ms", "printf('%.*c', 5000000, 'w')")
                                                     << artikel("warte_ms", "„wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww…“", "0 bis 60.000");
        QTest::newRow("warte 60001") << setzen("warte_ms", "60001") << artikel("warte_ms", "60.001", "0 bis 60.000");
        // The first reading of A-1 is changed, hence row 1. The display names of table and column
        // are spelled out here instead of being looked up.
        QTest::newRow("verlauf -12,50") << s("UPDATE verlauf SET preis = -12.5 WHERE id = (SELECT MIN(id) FROM verlauf WHERE artikel_id = ?)")
                                        << s("in der Tabelle „Preisverlauf“, Zeile 1, Spalte „Preis“ den Wert -12,5 außerhalb des "
                                             "zulässigen Bereichs (0 bis 1.000.000.000.000).");
        // The stored text is read as a number before the check: `1e9` is a valid number, but far
        // above 300.
        QTest::newRow("timeout 1e9") << einstellen("timeout_s", "'1e9'") << einstellung("timeout_s", s("„1e9“"), "5 bis 300");
        QTest::newRow("timeout 300") << einstellen("timeout_s", "'300'") << QString();
        QTest::newRow("verlauf_max -1") << einstellen("verlauf_max", "'-1'") << einstellung("verlauf_max", s("„-1“"), "0 bis 100.000");
        // This setting is bounded by length, not by value. Of the 40,000 characters the message
        // shows the first 40 and an ellipsis.
        QTest::newRow("user agent 40000") << einstellen("user_agent", "printf('%.*c', 40000, 'u')")
                                          << einstellung("user_agent", s("„%1…“").arg(QString(40, u'u')), "höchstens 1.000 Zeichen");
        QTest::newRow("user agent 1000") << einstellen("user_agent", "printf('%.*c', 1000, 'u')") << QString();
    }
    void zahlen_der_sicherung() {
        QFETCH(QString, sql);
        QFETCH(QString, meldung);
        const QString pfad = sicherung_mit(sql);
        {
            Datenbank d(datei);
            testbib::quelle_mit_verlauf(d, s("LIVE-1"));
        }
        // The hand-over checks a copy of its own.
        const QString uebergabe = ordner->datei(s("uebergabe.db"));
        // `QFile::copy` does not overwrite, so an existing target would make the copy fail.
        QFile::remove(uebergabe);
        QVERIFY(QFile::copy(pfad, uebergabe));
        Datenbank d(datei);
        // An accepted backup replaces the live store: LIVE-1 goes, A-1 and B-2 come. The hand-over
        // check has no result to compare; an exception from it would fail the row.
        if (meldung.isEmpty()) {
            sicherungen::wiederherstellen(d, pfad);
            QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel")), 2);
            uebergabe::datenbank_pruefen(uebergabe);
            return;
        }
        // `meldung` ends in a full stop. `chopped(1)` takes it off so that the restore's closing
        // sentence can follow: `(0 bis 100).` becomes `(0 bis 100). Sie wird nicht eingespielt.`
        // The hand-over message below ends with `meldung` as it is.
        QCOMPARE(testbib::fehler_von<basis::Eingabefehler>([&] { sicherungen::wiederherstellen(d, pfad); }),
                 s("Die Sicherungsdatei enthält ") + meldung.chopped(1) + s(". Sie wird nicht eingespielt."));
        // Both counts are needed: the first shows that the live source is still there, the second
        // that nothing from the refused backup was added beside it.
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel WHERE eigene_nummer = 'LIVE-1'")), 1);
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel")), 1);
        QCOMPARE(testbib::fehler_von<basis::Eingabefehler>([&] { uebergabe::datenbank_pruefen(uebergabe); }),
                 s("Die enthaltene Datenbank enthält ") + meldung);
        // In English too.
        testbib::Sprache englisch(s("en"));
        // The same restore can be tried again because the refusal left the store unchanged. The
        // language object lives until the end of the function, so the German comparisons have to
        // come before it.
        const QString englische = testbib::fehler_von<basis::Eingabefehler>([&] { sicherungen::wiederherstellen(d, pfad); });
        QVERIFY2(englische.startsWith(s("The backup file contains")) && englische.contains(s("outside the allowed range")),
                 qPrintable(englische));
    }

    // Whatever the program's own writers store within the ranges comes back: a store filled
    // through them with generated values (prices from a cent to the bound, VAT rates, factors,
    // waits, readings, each number setting of the dialog and the browser identity at random
    // within its range and at its ends) restores from its backup and reads back from its
    // package, every value as it was.
    void eigene_werte_kommen_zurueck() {
        // The fixed seed gives the same values in every run, so a failure can be repeated. Adding
        // or moving a draw changes all values after it.
        QRandomGenerator zufall(167);
        const auto gleich = [&](double von, double bis) { return von + (bis - von) * zufall.generateDouble(); };
        // Spreads the values evenly over the orders of magnitude. Drawn evenly from 0.01 to 1e12,
        // hardly a price would be below a million. `von` must be above 0 because of the logarithm.
        const auto log_gleich = [&](double von, double bis) { return std::exp(gleich(std::log(von), std::log(bis))); };
        // Picks the lower end, the upper end or the random value at 1 : 1 : 4, so the bounds come
        // up often among 400 sources. `zufaellig` is drawn before the call, even when an end is
        // then chosen.
        const auto mitte_oder_ende = [&](double von, double bis, double zufaellig) {
            switch (zufall.bounded(6)) {
            case 0: return von;
            case 1: return bis;
            default: return zufaellig;
            }
        };
        constexpr int QUELLEN = 400;
        const QString quelle = ordner->datei(s("eigen.db"));
        Einstellungen einstellungen;
        {
            Datenbank d(quelle);
            for (int i = 0; i < QUELLEN; ++i) {
                Datenbank::NeuerArtikel neu;
                neu.eigene_nummer = s("G-%1").arg(i);
                neu.url = s("https://shop-%1.test/p/%2").arg(i % 7).arg(i);
                // About one source in five keeps no own price, so the missing value makes the
                // round trip too. The others are rounded to cents: 1234.5678 becomes 1234.57.
                if (zufall.bounded(5) > 0)
                    neu.eigener_preis = std::round(mitte_oder_ende(0, db::PREIS_HOECHSTENS, log_gleich(0.01, 1e12)) * 100) / 100;
                neu.mwst_satz = mitte_oder_ende(0, db::MWST_HOECHSTENS, std::round(gleich(0, 100) * 10) / 10);
                neu.faktor = mitte_oder_ende(1e-6, db::FAKTOR_HOECHSTENS, log_gleich(1e-3, 1e6));
                const db::Einstellungsbereich warte = db::einstellungsbereich(u"warte_ms").value();
                // `bounded` excludes its upper bound, hence the + 1, so the maximum can also be
                // drawn at random.
                neu.warte_ms = qint64(mitte_oder_ende(warte.min, warte.max, double(zufall.bounded(int(warte.max) + 1))));
                const qint64 id = d.artikel_anlegen(neu);
                for (int k = 0; k < 3; ++k) {
                    Datenbank::Lesung lesung;
                    lesung.artikel_id = id;
                    lesung.preis = std::round(log_gleich(0.01, 1e9) * 100) / 100;
                    lesung.status = s("ok");
                    d.ergebnis_speichern(lesung);
                }
            }
            for (const char* schluessel : {"warte_ms", "timeout_s", "pause_ms", "nachfassen_ms", "pruefschwelle", "verlauf_max",
                                           "preisbeleg_schwelle", "preisbeleg_max", "preisbeleg_speicher_mb", "zeitplan_stunden"}) {
                // `value()` throws when a key has no range, so a key that lost its range fails the
                // test instead of being passed over.
                const db::Einstellungsbereich b = db::einstellungsbereich(QString::fromLatin1(schluessel)).value();
                const double wert = mitte_oder_ende(b.min, b.max, gleich(b.min, b.max));
                // A range with `stellen` is written with one decimal, the others as whole numbers:
                // 2.34 becomes `2.3` or `2`. The later comparison is between texts, so the
                // expected form must be fixed here.
                einstellungen.emplace_back(s(schluessel), b.stellen ? QString::number(std::round(wert * 10) / 10, 'f', 1)
                                                                    : QString::number(qint64(std::round(wert))));
            }
            // The length runs from 0 to 1000, both included, so an empty text is possible as well.
            einstellungen.emplace_back(s("user_agent"), QString(int(zufall.bounded(1001)), u'a'));
            for (const auto& [schluessel, wert] : einstellungen) d.einstellung_setzen(schluessel, wert);
        }
        // One line per source, sorted by its own number rather than by id, so stores that number
        // their rows differently can be compared. The count of readings comes last so that it can
        // be cut off below.
        const auto werte = [](Datenbank& d) {
            QStringList zeilen;
            for (const db::Zeile& z : d.con.abfrage(u"SELECT eigene_nummer, eigener_preis, mwst_satz, faktor, warte_ms, "
                                                    u"letzter_preis, (SELECT COUNT(*) FROM verlauf v WHERE v.artikel_id = a.id) "
                                                    u"FROM artikel a ORDER BY eigene_nummer"))
                zeilen << QStringList{db::beschreibung(z[0]), db::beschreibung(z[1]), db::beschreibung(z[2]), db::beschreibung(z[3]),
                                      db::beschreibung(z[4]), db::beschreibung(z[5]), db::beschreibung(z[6])}
                              .join(u'|');
            return zeilen;
        };
        QStringList vorher;
        basis::Json paket;
        {
            Datenbank d(quelle);
            vorher = werte(d);
            paket::Bauoptionen optionen;
            optionen.mit_preisen = true;
            optionen.mit_verlauf = true;
            optionen.mit_einstellungen = true;
            paket = paket::paket_bauen(d, d.alle_artikel(), QString(), optionen);
        }
        // Makes sure the comparisons below are not made between two empty lists.
        QCOMPARE(vorher.size(), QUELLEN);
        {
            Datenbank d(datei);
            // The store file itself serves as the backup; the scopes above have closed it by now.
            sicherungen::wiederherstellen(d, quelle);
            QCOMPARE(werte(d), vorher);
            for (const auto& [schluessel, wert] : einstellungen) QCOMPARE(d.einstellung(schluessel), wert);
        }
        // The package goes into a new store because each of the 400 sources is expected to count
        // as new.
        const QString leer = ordner->datei(s("leer.db"));
        Datenbank d(leer);
        paket::Paketinhalt inhalt;
        // The package is handed on in memory, without being written to a file and read again, so
        // this part covers building and taking over only.
        inhalt.daten = paket;
        paket::Einspieloptionen optionen;
        optionen.einstellungen_uebernehmen = true;
        QCOMPARE(int(paket::paket_einspielen(d, inhalt, optionen).neu), QUELLEN);
        // The package merges readings of one time stamp; the numbers themselves come back.
        const auto ohne_verlauf = [](QStringList zeilen) {
            // Drops the last field, the count of readings. The list is passed by value, so
            // `vorher` itself stays as it is.
            for (QString& z : zeilen) z = z.section(u'|', 0, -2);
            return zeilen;
        };
        QCOMPARE(ohne_verlauf(werte(d)), ohne_verlauf(vorher));
        for (const auto& [schluessel, wert] : einstellungen) QCOMPARE(d.einstellung(schluessel), wert);
    }
};

// Supplies `main` without a graphical interface, so the test runs without a display. The include
// after it brings in the meta-object code that a `Q_OBJECT` class defined in a source file needs.
QTEST_GUILESS_MAIN(TestSicherungWerte)
#include "test_sicherung_werte.moc"
