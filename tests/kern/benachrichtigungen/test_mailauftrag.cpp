// The due mail report prepared as a job on the test clock: when it is due and which period it
// covers, the job's entries with its workbook, the refused settings, the sender fallback, the
// period's bounds to the millisecond and the smallest change that counts.
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "basis/zeit.h"
#include "benachrichtigungen/mailauftrag.h"
#include "benachrichtigungen/mailbericht.h"
#include "bib/auswertungen_fixture.h"
#include "bib/datenordner.h"
#include "bib/fehler_von.h"
#include "bib/mappe_lesen.h"
#include "db/datenbank.h"

#include <QtTest>

#include <memory>

using basis::Json;
using benachrichtigungen::versand_vorbereiten;

namespace {

// Decodes the bytes as UTF-8; the expected texts hold an en dash, umlauts and German quotation
// marks, which would not compare equal if read in another encoding.
QString s(const char* text) { return QString::fromUtf8(text); }

// Reads times with or without milliseconds, so "2024-05-06T09:00:00" and "2024-05-06T09:00:00.250"
// both work. An unreadable text gives an invalid QDateTime and no error, so mistyped rows are not
// reported here.
QDateTime zeit(const QString& text) { return QDateTime::fromString(text, Qt::ISODateWithMs); }

// at() throws on a missing key and get() on a value that is not a string, so a lost field ends the
// test instead of passing as an empty text.
QString text(const Json& j, const char* schluessel) { return QString::fromStdString(j.at(schluessel).get<std::string>()); }

// Returns the keys in the order the object iterates them. The expected lists are not alphabetical,
// so comparing with them pins the insertion order as well as the names, and basis::Json has to
// keep that order.
QStringList schluessel(const Json& j) {
    QStringList aus;
    for (const auto& [k, v] : j.items()) aus << QString::fromStdString(k);
    return aus;
}

// get_binary() throws unless the value is of the binary type. The QByteArray copies the bytes, so
// the result may outlive the Json it came from.
QByteArray bytes_von(const Json& binaer) {
    const auto& b = binaer.get_binary();
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}


}  // namespace

// Qt Test runs init() and cleanup() around each data row, so settings, readings and clock changes
// of one row never reach the next. A slot named x_data supplies the rows of slot x.
class TestMailauftrag : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Not handed to the code under test, yet its results follow stellen(): the expected period
    // ends at exactly the time set here.
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<db::Datenbank> db;

    // Values go in as plain text, which lets the tests store things no number field would accept,
    // such as "7,5" or "abc".
    void setzen(const char* name, const QString& wert) { db->einstellung_setzen(s(name), wert); }

    // Complete mail settings, switched on, never sent.
    void einrichten() {
        setzen("mail_aktiv", s("1"));
        // The blanks around the name are deliberate: auftrag() expects the job's server without
        // them.
        setzen("mail_server", s(" smtp.kelvaro.test "));
        setzen("mail_port", s("587"));
        setzen("mail_absender", s("bericht@kelvaro.test"));
        // One text holds both addresses; the job has to split it at the semicolon and drop the
        // blank, giving an array of two.
        setzen("mail_empfaenger", s("a@x.test; b@x.test"));
        // Without a last send the report is due at once and its period is reckoned back from now,
        // so tests that leave this alone get a job.
        setzen("mail_letzter_versand", QString());
    }

    // An empty optional means switched off or not due. Refused settings come out as an
    // Eingabefehler instead, and a due report without any event is still a job.
    std::optional<Json> vorbereiten() { return versand_vorbereiten(*db, db::data_dir()); }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        // A Monday morning. Tests that never call stellen() depend on it: kleinste_aenderung()
        // puts its readings at 07:00 and 08:00 of this day so that they fall into the daily
        // period.
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
        db = std::make_unique<db::Datenbank>();
        einrichten();
    }
    // Runs even when a check has failed and left the test early. The database goes first and the
    // folder last, the reverse of init(), so the database object is gone before its folder is.
    void cleanup() {
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    // Only the calendar dates decide; the period runs from the last send (or a day, a week
    // back) up to now, as far as that is.
    void faellig_und_zeitraum_data() {
        QTest::addColumn<QString>("intervall");
        QTest::addColumn<QString>("letzter");
        QTest::addColumn<QString>("jetzt");
        QTest::addColumn<bool>("faellig");
        QTest::addColumn<QString>("seit");
        // The start is now minus one day with the milliseconds kept: 09:00:00.250 today gives
        // 09:00:00.250 yesterday.
        QTest::newRow("nie taeglich") << s("taeglich") << QString() << s("2024-05-06T09:00:00.250") << true
                                      << s("2024-05-05T09:00:00.250");
        QTest::newRow("nie woechentlich") << s("woechentlich") << QString() << s("2024-05-06T09:00:00") << true
                                          << s("2024-04-29T09:00:00");
        // A last send that cannot be read as a time counts as never sent: due, with the period one
        // day back.
        QTest::newRow("unlesbar taeglich") << s("taeglich") << s("gestern") << s("2024-05-06T09:00:00") << true
                                           << s("2024-05-05T09:00:00");
        // Well formed but with month 13, so the text must really be parsed as a date, not just
        // matched by its shape. The weekly fallback then gives 29 April.
        QTest::newRow("unlesbar woechentlich") << s("woechentlich") << s("2024-13-01T00:00:00") << s("2024-05-06T09:00:00")
                                               << true << s("2024-04-29T09:00:00");
        // Same calendar date as the last send, one millisecond before midnight: not due. The next
        // row is a millisecond later and due, although barely ten minutes have passed since
        // sending.
        QTest::newRow("vor mitternacht") << s("taeglich") << s("2024-05-06T23:50:00") << s("2024-05-06T23:59:59.999")
                                         << false << s("2024-05-06T23:50:00");
        QTest::newRow("mitternacht") << s("taeglich") << s("2024-05-06T23:50:00") << s("2024-05-07T00:00:00") << true
                                     << s("2024-05-06T23:50:00");
        // Almost 24 hours after the last send but still on its date, so elapsed hours do not make
        // a report due.
        QTest::newRow("kurz nach mitternacht gesendet") << s("taeglich") << s("2024-05-07T00:10:00")
                                                        << s("2024-05-07T23:59:59") << false << s("2024-05-07T00:10:00");
        // Six calendar days after Monday 6 May, one short of a week.
        QTest::newRow("sonntag") << s("woechentlich") << s("2024-05-06T18:00:00") << s("2024-05-12T23:59:00") << false
                                 << s("2024-05-06T18:00:00");
        // Seven calendar days make it due, although from 18:00 to midnight a week later is just 6
        // days and 6 hours.
        QTest::newRow("montag") << s("woechentlich") << s("2024-05-06T18:00:00") << s("2024-05-13T00:00:00") << true
                                << s("2024-05-06T18:00:00");
        // Skipped days are not lost: the period reaches back to the last send five days ago and is
        // not cut to the one day of the interval.
        QTest::newRow("tage ohne lauf") << s("taeglich") << s("2024-05-01T07:30:00") << s("2024-05-06T09:00:00") << true
                                        << s("2024-05-01T07:30:00");
        // A last send two days ahead, as after a clock set back, is kept as the start. The period
        // then begins after its end, which does no harm as nothing is due.
        QTest::newRow("letzter in der zukunft") << s("taeglich") << s("2024-05-10T08:00:00") << s("2024-05-08T09:00:00")
                                                << false << s("2024-05-10T08:00:00");
        // The report becomes due again once the date is one day past the stored one.
        QTest::newRow("zukunft erreicht") << s("taeglich") << s("2024-05-10T08:00:00") << s("2024-05-11T00:00:00") << true
                                          << s("2024-05-10T08:00:00");
    }
    void faellig_und_zeitraum() {
        QFETCH(QString, intervall);
        QFETCH(QString, letzter);
        QFETCH(QString, jetzt);
        QFETCH(bool, faellig);
        QFETCH(QString, seit);
        setzen("mail_intervall", intervall);
        setzen("mail_letzter_versand", letzter);
        uhr->stellen(zeit(jetzt));
        // Asked apart from the job, so the period is also checked in the rows where nothing is due
        // and no job exists.
        const auto zeitraum = benachrichtigungen::berichtszeitraum(*db);
        QCOMPARE(zeitraum.first, zeit(seit));
        QCOMPARE(zeitraum.second, zeit(jetzt));
        const std::optional<Json> auftrag = vorbereiten();
        QCOMPARE(auftrag.has_value(), faellig);
        // The job's time is cut to the second: the first 19 characters of
        // "2024-05-06T09:00:00.250" are "2024-05-06T09:00:00".
        if (auftrag) QCOMPARE(text(*auftrag, "zeitpunkt"), jetzt.left(19));
        // Preparing must not record a send. Even an unreadable last send stays as it was;
        // otherwise a report that never went out would count as sent.
        QCOMPARE(db->einstellung(s("mail_letzter_versand")), letzter);
    }

    // Switched off: never due, and nothing else is looked at (no server, a broken threshold).
    void aus_fehlerfrei() {
        setzen("mail_aktiv", s("0"));
        setzen("mail_server", QString());
        // With mail switched on, this value and the port below would each raise an Eingabefehler,
        // as fehler() shows. An empty result here proves that the switch is looked at first.
        setzen("mail_schwelle", s("7,5"));
        setzen("mail_port", s("abc"));
        QVERIFY(!vorbereiten());
        // "ja" does not switch mail on; einrichten() uses "1".
        setzen("mail_aktiv", s("ja"));
        QVERIFY(!vorbereiten());
    }

    void auftrag_data() {
        QTest::addColumn<QString>("intervall");
        QTest::addColumn<QString>("wichtige");
        QTest::addColumn<QString>("schwelle_text");
        QTest::addColumn<QString>("betreff");
        QTest::addColumn<double>("schwelle");
        QTest::addColumn<bool>("nur_wichtige");
        QTest::addColumn<int>("ereignisse");
        QTest::addColumn<QString>("seit");  // as the workbook shows it
        // Both changes, 25 % and 10 %, lie above the expected threshold of 5.0, and the period
        // starts seven days back.
        QTest::newRow("woche") << s("woechentlich") << s("0") << s("") << s("Kelvaro Wochenbericht – 06.05.2024") << 5.0
                               << false << 2 << s("29.04.2024 09:00");
        // Both changes pass 7.5 %, so it is the important-only switch that leaves one event.
        QTest::newRow("tag wichtige") << s("taeglich") << s("1") << s("7.5") << s("Kelvaro Tagesbericht – 06.05.2024")
                                      << 7.5 << true << 1 << s("05.05.2024 09:00");
        // An unknown interval is treated as daily, in the subject and in the period. "ja" does not
        // turn on the important-only filter, the blanks around 30.0 are accepted, and 25 % stays
        // below it: a job with no events.
        QTest::newRow("anderes intervall") << s("monatlich") << s("ja") << s(" 30.0 ") << s("Kelvaro Tagesbericht – 06.05.2024")
                                           << 30.0 << false << 0 << s("05.05.2024 09:00");
    }
    void auftrag() {
        QFETCH(QString, intervall);
        QFETCH(QString, wichtige);
        QFETCH(QString, schwelle_text);
        QFETCH(QString, betreff);
        QFETCH(double, schwelle);
        QFETCH(bool, nur_wichtige);
        QFETCH(int, ereignisse);
        QFETCH(QString, seit);
        setzen("mail_intervall", intervall);
        setzen("mail_nur_wichtige", wichtige);
        setzen("mail_schwelle", schwelle_text);
        // Within the last day: +25 % (important) and -10 %.
        const db::Wert nichts;
        // The 1.0 comes back as the event's own price and the closing 1 as its important mark. The
        // second source has neither, so its event carries a null price and drops out of the
        // important-only row.
        const qint64 a = testfixture::quelle(*db, "W-1", "Wichtig", "Obst", "https://www.shop-a.test/w", "", 1, 1.0, 2.5, 1);
        testfixture::lesung(*db, a, s("2024-05-05T12:00:00"), 2.0);
        testfixture::lesung(*db, a, s("2024-05-06T08:00:00"), 2.5);
        const qint64 b = testfixture::quelle(*db, "U-2", "Unwichtig", "Obst", "https://www.shop-b.test/u", "", 1, nichts, 0.9);
        testfixture::lesung(*db, b, s("2024-05-05T12:00:00"), 1.0);
        testfixture::lesung(*db, b, s("2024-05-06T08:00:00"), 0.9);
        db->con.commit();
        // The half second must not show: the job's time is expected as 09:00:00.
        uhr->stellen(QDateTime(QDate(2024, 5, 6), QTime(9, 0, 0, 500)));

        const std::optional<Json> j = vorbereiten();
        QVERIFY(j);
        // The outer parentheses are needed because the macro would otherwise split its arguments
        // at the commas inside the braces.
        QCOMPARE(schluessel(*j), (QStringList{s("config"), s("xlsx"), s("ereignisse"), s("zeitpunkt"), s("betreff"),
                                              s("dateiname"), s("schwelle"), s("nur_wichtige")}));
        const Json& config = (*j)["config"];
        QCOMPARE(schluessel(config), (QStringList{s("server"), s("port"), s("sicherheit"), s("benutzer"), s("absender"),
                                                  s("empfaenger"), s("passwort")}));
        QCOMPARE(text(config, "server"), s("smtp.kelvaro.test"));
        QCOMPARE(config["port"], Json(587));
        QCOMPARE(config["empfaenger"], (Json{"a@x.test", "b@x.test"}));
        QCOMPARE(text(config, "absender"), s("bericht@kelvaro.test"));
        QCOMPARE(text(*j, "zeitpunkt"), s("2024-05-06T09:00:00"));
        QCOMPARE(text(*j, "betreff"), betreff);
        QCOMPARE(text(*j, "dateiname"), s("kelvaro_aenderungen_2024-05-06.xlsx"));
        QCOMPARE((*j)["schwelle"].get<double>(), schwelle);
        // get<double>() would also accept an integer 5, so the type is checked apart: the
        // threshold has to stay a floating-point number in the job.
        QVERIFY((*j)["schwelle"].is_number_float());
        QCOMPARE((*j)["nur_wichtige"], Json(nur_wichtige));

        // The workbook lists exactly the job's events, in their order.
        QVERIFY((*j)["xlsx"].is_binary());
        const testbib::Gelesen m = testbib::mappe_lesen(bytes_von((*j)["xlsx"]));
        QCOMPARE(m.fehler, QString());
        const testbib::Gelesenes_blatt& blatt = m.blaetter.at(0);
        QCOMPARE(int((*j)["ereignisse"].size()), ereignisse);
        // Six rows stand above the events, the first event is in row 7, and a workbook without
        // events ends at row 6.
        QCOMPARE(blatt.letzte_zeile, 6 + ereignisse);
        for (int i = 0; i < ereignisse; ++i)
            QCOMPARE(blatt.zelle(s("B%1").arg(7 + i)).text, text((*j)["ereignisse"][std::size_t(i)], "eigene_nummer"));
        // B2 and D2 show the ends of the period to the minute, so the half second on the clock is
        // not seen here either.
        QCOMPARE(blatt.zelle(s("B2")).text, seit);
        QCOMPARE(blatt.zelle(s("D2")).text, s("06.05.2024 09:00"));
        // Indexing an empty array of a const Json is undefined, so the row without events has to
        // stop before the event checks.
        if (ereignisse == 0) return;
        // The 25 % change comes first in both remaining rows, being larger than the 10 % one.
        const Json& e = (*j)["ereignisse"][0];
        QCOMPARE(schluessel(e), (QStringList{s("artikel_id"), s("zeitpunkt"), s("eigene_nummer"), s("bezeichnung"),
                                             s("bereich"), s("shop"), s("url"), s("vorher"), s("jetzt"), s("aenderung"),
                                             s("prozent"), s("eigener_preis"), s("wichtig"), s("profil")}));
        QCOMPARE(e["artikel_id"], Json(a));
        // An event bears the time of its later reading, not of the one it is compared with.
        QCOMPARE(text(e, "zeitpunkt"), s("2024-05-06T08:00:00"));
        QCOMPARE(text(e, "shop"), s("shop-a.test"));
        // (2.5 - 2.0) / 2.0 gives 25 %, measured against the earlier price.
        QCOMPARE(e["prozent"].get<double>(), 25.0);
        QCOMPARE(e["eigener_preis"], Json(1.0));
        QCOMPARE(e["wichtig"], Json(true));
        QCOMPARE(text(e, "profil"), s("Standard"));
        // Json() is null: the key is still there when the article has no own price.
        if (ereignisse == 2) QCOMPARE((*j)["ereignisse"][1]["eigener_preis"], Json());
    }

    void fehler_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("wert");
        QTest::addColumn<QString>("meldung");
        const QString fehlt = s("E-Mail-Server oder Empfänger fehlt.");
        QTest::newRow("kein server") << s("mail_server") << s("  ") << fehlt;
        // Separators, blanks and line breaks alone leave no address, which counts the same as an
        // empty field.
        QTest::newRow("keine empfaenger") << s("mail_empfaenger") << s(" ;, \r\n") << fehlt;
        QTest::newRow("kein absender") << s("mail_absender") << QString() << s("Absender fehlt.");
        // The message quotes the stored text unchanged, so even a threshold of two blanks appears
        // with its blanks.
        const QString zahl = s("Die gespeicherte Mindeständerung „%1“ ist keine Zahl. Bitte tragen Sie in den "
                               "Einstellungen eine Zahl mit Dezimalpunkt ein, zum Beispiel 5.0.");
        QTest::newRow("komma") << s("mail_schwelle") << s("7,5") << zahl.arg(s("7,5"));
        QTest::newRow("wort") << s("mail_schwelle") << s("fünf") << zahl.arg(s("fünf"));
        QTest::newRow("nur blanks") << s("mail_schwelle") << s("  ") << zahl.arg(s("  "));
        QTest::newRow("nan") << s("mail_schwelle") << s("nan") << zahl.arg(s("nan"));
        const QString port = s("Der gespeicherte Mail-Port „%1“ ist keine ganze Zahl. Bitte tragen Sie in den "
                               "Einstellungen einen Port wie 587 oder 465 ein.");
        // Equal in value to 587 but not written as a whole number, hence refused.
        QTest::newRow("port mit punkt") << s("mail_port") << s("587.0") << port.arg(s("587.0"));
        QTest::newRow("port wort") << s("mail_port") << s("abc") << port.arg(s("abc"));
    }
    void fehler() {
        QFETCH(QString, name);
        QFETCH(QString, wert);
        QFETCH(QString, meldung);
        // Replaces one setting of the complete set from einrichten(), so the message can come from
        // this value alone.
        db->einstellung_setzen(name, wert);
        QCOMPARE(testbib::fehler_von<basis::Eingabefehler>([&] { vorbereiten(); }), meldung);
        QCOMPARE(db->einstellung(s("mail_letzter_versand")), QString());
    }

    // An empty sender: the user name sends; without both the job is refused.
    void absender_ersatz() {
        setzen("mail_absender", QString());
        setzen("mail_benutzer", s(" max@x.test "));
        const std::optional<Json> j = vorbereiten();
        QVERIFY(j);
        QCOMPARE(text((*j)["config"], "absender"), s("max@x.test"));
        QCOMPARE(text((*j)["config"], "benutzer"), s("max@x.test"));
        // The sender is still empty from above. The job is still due too, since preparing the
        // first one recorded no send.
        setzen("mail_benutzer", QString());
        QCOMPARE(testbib::fehler_von<basis::Eingabefehler>([&] { vorbereiten(); }), s("Absender fehlt."));
    }

    // The period ends at now to the millisecond while stored times are cut to the second,
    // and both ends count: a reading in the second of the preparation is in this report and,
    // from the stored end of its period on, in the next one too.
    void grenzen_in_der_sekunde_data() {
        QTest::addColumn<QString>("jetzt");
        QTest::addColumn<int>("erster");
        QTest::addColumn<int>("naechster");
        // The reading at 09:00:00 lies a millisecond ahead of now and is left out. The stored end
        // is 08:59:59, so the next report picks it up and nothing is lost.
        QTest::newRow("eine millisekunde davor") << s("2024-05-06T08:59:59.999") << 0 << 1;
        QTest::newRow("genau") << s("2024-05-06T09:00:00.000") << 1 << 1;
        // The period ends at 09:00:00.400 but is stored as 09:00:00, so the reading falls into
        // both reports: a repeat is accepted so that no change is missed.
        QTest::newRow("in der sekunde") << s("2024-05-06T09:00:00.400") << 1 << 1;
    }
    void grenzen_in_der_sekunde() {
        QFETCH(QString, jetzt);
        QFETCH(int, erster);
        QFETCH(int, naechster);
        const qint64 a = testfixture::quelle(*db, "G-1", "Grenze", "Obst", "https://www.shop-a.test/g", "", 1, db::Wert(), 2.0);
        // Gives the 09:00 reading a price to be compared with. It makes no event itself, as the
        // first row's count of 0 shows.
        testfixture::lesung(*db, a, s("2024-05-06T08:00:00"), 1.0);
        testfixture::lesung(*db, a, s("2024-05-06T09:00:00"), 2.0);
        db->con.commit();
        uhr->stellen(zeit(jetzt));
        const std::optional<Json> eins = vorbereiten();
        QVERIFY(eins);
        QCOMPARE(int((*eins)["ereignisse"].size()), erster);
        // As after a successful send: the next day's report starts at the stored end.
        setzen("mail_letzter_versand", text(*eins, "zeitpunkt"));
        // The interval is not set in this test; one calendar day is enough to be due again.
        uhr->stellen(QDateTime(QDate(2024, 5, 7), QTime(10, 0)));
        const std::optional<Json> zwei = vorbereiten();
        QVERIFY(zwei);
        QCOMPARE(int((*zwei)["ereignisse"].size()), naechster);
    }

    // Changes of at most 0.0001 and a previous price of 0 are no events, even at threshold 0.
    void kleinste_aenderung_data() {
        QTest::addColumn<double>("vorher");
        QTest::addColumn<double>("jetzt");
        QTest::addColumn<int>("ereignisse");
        // 0.0001 on 1.0 is 0.01 % and so above a threshold of 0; it is the smallest absolute
        // difference that rules it out.
        QTest::newRow("0.0001") << 1.0 << 1.0001 << 0;
        QTest::newRow("0.0002") << 1.0 << 1.0002 << 1;
        QTest::newRow("gleich") << 3.5 << 3.5 << 0;
        // With a previous price of 0 there is nothing to take a percentage of.
        QTest::newRow("von null") << 0.0 << 1.0 << 0;
        // The size of the change counts, not its direction.
        QTest::newRow("abwaerts 0.0002") << 1.0 << 0.9998 << 1;
    }
    void kleinste_aenderung() {
        QFETCH(double, vorher);
        QFETCH(double, jetzt);
        QFETCH(int, ereignisse);
        // With the usual 5 % all the tiny changes would be dropped by the threshold, and the limit
        // under test would never show.
        setzen("mail_schwelle", s("0.0"));
        const qint64 a = testfixture::quelle(*db, "K-1", "Klein", "Obst", "https://www.shop-a.test/k", "", 1, db::Wert(), jetzt);
        testfixture::lesung(*db, a, s("2024-05-06T07:00:00"), vorher);
        testfixture::lesung(*db, a, s("2024-05-06T08:00:00"), jetzt);
        db->con.commit();
        const std::optional<Json> j = vorbereiten();
        QVERIFY(j);
        QCOMPARE(int((*j)["ereignisse"].size()), ereignisse);
        QCOMPARE(testbib::mappe_lesen(bytes_von((*j)["xlsx"])).blaetter.at(0).letzte_zeile, 6 + ereignisse);
    }
};

// The class with Q_OBJECT is defined in this source file, so the .moc include below is needed for
// its meta-object code to be built in.
QTEST_MAIN(TestMailauftrag)
#include "test_mailauftrag.moc"
