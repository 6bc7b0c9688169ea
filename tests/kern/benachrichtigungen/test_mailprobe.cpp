// The settings dialog's trial of the mail fields: which fields a test mail cannot go without,
// the test mail's job (the last 24 hours whatever the interval, the fields as shown, the
// password as typed) and the report preview's period and heading.
#include "basis/uhr.h"
#include "benachrichtigungen/mailprobe.h"
#include "bib/auswertungen_fixture.h"
#include "bib/datenordner.h"
#include "bib/mappe_lesen.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"

#include <QtTest>

#include <memory>

using basis::Json;
using benachrichtigungen::Mailfelder;

namespace {

// The head lines hold "ä" and a middle dot, so the literals have to be read as UTF-8 to match.
QString s(const char* text) { return QString::fromUtf8(text); }

// Throws when the key is missing or its value is not a string; a null password, for one, would not
// pass as an empty one.
QString text(const Json& j, const char* schluessel) { return QString::fromStdString(j.at(schluessel).get<std::string>()); }

// Keeps the object's own order, so the comparisons below also fix the sequence of the job's
// fields.
QStringList schluessel(const Json& j) {
    QStringList aus;
    for (const auto& [k, v] : j.items()) aus << QString::fromStdString(k);
    return aus;
}

// Passed to the functions as an argument, so no test clock is needed. The 30 seconds tell apart
// what keeps them (the job's time, the start of the period) from the head line, which shows just
// 09:05.
const QDateTime JETZT(QDate(2024, 5, 6), QTime(9, 5, 30));

// A reading's time as text, counted back from JETZT in seconds: vor(24 * 3600) is
// "2024-05-05T09:05:30".
QString vor(qint64 sekunden) { return JETZT.addSecs(-sekunden).toString(Qt::ISODate); }

}  // namespace

// The mail fields are handed over directly in a Mailfelder, so unlike the due report these tests
// need no stored settings. The two that are stored exist to show that they are ignored.
class TestMailprobe : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> db;

    // Changes whose later reading lies 2 hours, exactly one day, one day and a second, and
    // three days back; the two-hour one is a small change (2 %) of an important article, the
    // last two are of the same size (+50 %, -50 %) and so go by own number.
    void fuellen() {
        const db::Wert nichts;
        // The closing 1 marks the article as important, the only one of the four. Its earlier
        // reading is 30 hours old: outside the daily period, yet still the price that 10.2 is
        // compared with.
        const qint64 a = testfixture::quelle(*db, "A-1", "Äpfel", "Obst", "https://www.shop-a.test/a", "", 1, nichts,
                                             nichts, 1);
        testfixture::lesung(*db, a, vor(30 * 3600), 10.0);
        testfixture::lesung(*db, a, vor(2 * 3600), 10.2);
        // 4.0 to 5.0 is +25 %, with the later reading on the very edge of the daily period.
        const qint64 b = testfixture::quelle(*db, "B-2", "Birnen", "Obst", "https://www.shop-b.test/b", "", 1, nichts,
                                             nichts);
        testfixture::lesung(*db, b, vor(40 * 3600), 4.0);
        testfixture::lesung(*db, b, vor(24 * 3600), 5.0);
        // 4.0 to 6.0 is +50 %. One second beyond the edge, it appears in the weekly period but not
        // in the daily one.
        const qint64 c = testfixture::quelle(*db, "C-3", "Kirschen", "Obst", "https://www.shop-c.test/c", "", 1, nichts,
                                             nichts);
        testfixture::lesung(*db, c, vor(40 * 3600), 4.0);
        testfixture::lesung(*db, c, vor(24 * 3600 + 1), 6.0);
        // 2.0 to 1.0 is -50 %. Being as large as the C-3 change, it tests that order goes by size
        // without sign and then by number.
        const qint64 d = testfixture::quelle(*db, "D-4", "Datteln", "Obst", "https://www.shop-d.test/d", "", 1, nichts,
                                             nichts);
        testfixture::lesung(*db, d, vor(5 * 86400), 2.0);
        testfixture::lesung(*db, d, vor(3 * 86400), 1.0);
        db->con.commit();
    }

    // Keeps the order of the events, so comparing with a list checks the sorting as well as the
    // selection.
    QStringList nummern(const std::vector<benachrichtigungen::Preisereignis>& ereignisse) {
        QStringList aus;
        for (const auto& e : ereignisse) aus << e.eigene_nummer;
        return aus;
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<db::Datenbank>();
    }
    // The database is released before the folder it was opened in, the reverse of init().
    void cleanup() {
        db.reset();
        ordner.reset();
    }

    void pruefungen_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("empfaenger");
        QTest::addColumn<QString>("benutzer");
        QTest::addColumn<QString>("absender");
        QTest::addColumn<QString>("passwort");
        QTest::addColumn<bool>("vollstaendig");
        QTest::addColumn<bool>("kennwort_fehlt");
        QTest::newRow("vollstaendig") << s("smtp.x.test") << s("a@x.test") << s("max") << s("b@x.test") << s("pw")
                                      << true << false;
        // A blank sender is no gap as long as there is a user name to send as.
        QTest::newRow("benutzer als absender") << s("smtp.x.test") << s("a@x.test") << s("max") << s("  ") << s("pw")
                                               << true << false;
        // A missing password does not make the fields incomplete; it is a separate answer, so both
        // flags are true here.
        QTest::newRow("benutzer ohne kennwort") << s("smtp.x.test") << s("a@x.test") << s("max") << QString()
                                                << QString() << true << true;
        // A user name of blanks and a tab counts as none, and without a user no password is asked
        // for.
        QTest::newRow("ohne benutzer kein kennwort noetig")
            << s("smtp.x.test") << s("a@x.test") << s(" \t") << s("b@x.test") << QString() << true << false;
        // With the user name blank as well, nothing can stand in for the sender; the password
        // given does not help.
        QTest::newRow("weder benutzer noch absender")
            << s("smtp.x.test") << s("a@x.test") << s(" ") << s(" ") << s("pw") << false << false;
        // Commas, semicolons, blanks and line breaks alone hold no address.
        QTest::newRow("empfaenger nur trennzeichen")
            << s("smtp.x.test") << s(" ,;\n ; ,") << s("max") << QString() << s("pw") << false << false;
        QTest::newRow("server nur blanks") << s("  ") << s("a@x.test") << s("max") << QString() << s("pw") << false
                                           << false;
        // The password is not trimmed, so a single blank is a password, whereas in the server,
        // user and sender fields it counts as empty.
        QTest::newRow("kennwort aus blanks zaehlt") << s("smtp.x.test") << s("a@x.test") << s("max") << QString()
                                                    << s(" ") << true << false;
    }
    void pruefungen() {
        QFETCH(QString, server);
        QFETCH(QString, empfaenger);
        QFETCH(QString, benutzer);
        QFETCH(QString, absender);
        QFETCH(QString, passwort);
        QFETCH(bool, vollstaendig);
        QFETCH(bool, kennwort_fehlt);
        Mailfelder f;
        f.server = server;
        f.empfaenger = empfaenger;
        f.benutzer = benutzer;
        f.absender = absender;
        QCOMPARE(benachrichtigungen::testmail_vollstaendig(f), vollstaendig);
        // The password question is put for complete fields alone; in the other rows the last
        // column is just a placeholder.
        if (vollstaendig) QCOMPARE(benachrichtigungen::testmail_kennwort_fehlt(f, passwort), kennwort_fehlt);
    }

    // The fields as shown, not the stored settings; the last day before now, both ends
    // included, even with the weekly interval; the password exactly as typed.
    void testmail_auftrag() {
        fuellen();
        // At 50 % neither B-2 (+25 %) nor A-1 (+2 %) would be reported. Both appear below, so the
        // field's 1.5 was used.
        db->einstellung_setzen(s("mail_schwelle"), s("50.0"));
        // A period starting here would take in C-3, whose reading is at 09:05:29 that day. Its
        // absence shows that the last send plays no part.
        db->einstellung_setzen(s("mail_letzter_versand"), s("2024-05-05T08:00:00"));
        Mailfelder f;
        f.server = s("  smtp.x.test ");
        f.port = 2525;
        f.sicherheit = s("ssl");
        f.benutzer = s(" max ");
        // A blank sender must be replaced by the user name, trimmed to "max".
        f.absender = s("  ");
        // Line break, blank and trailing comma must leave no empty third address.
        f.empfaenger = s("a@x.test;\n b@x.test ,");
        // A week back would bring in C-3 and D-4 too, so the result shows that the interval is not
        // used.
        f.intervall = s("woechentlich");
        f.schwelle = 1.5;
        const Json j = benachrichtigungen::testmail_auftrag(*db, f, s(" geheim "), JETZT);

        QCOMPARE(schluessel(j), (QStringList{s("config"), s("xlsx"), s("ereignisse"), s("zeitpunkt"), s("betreff"),
                                            s("dateiname"), s("schwelle"), s("nur_wichtige")}));
        const Json& c = j["config"];
        QCOMPARE(schluessel(c), (QStringList{s("server"), s("port"), s("sicherheit"), s("benutzer"), s("absender"),
                                            s("empfaenger"), s("passwort")}));
        QCOMPARE(text(c, "server"), s("smtp.x.test"));
        QCOMPARE(c["port"], Json(2525));
        QCOMPARE(text(c, "sicherheit"), s("ssl"));
        QCOMPARE(text(c, "benutzer"), s("max"));
        QCOMPARE(text(c, "absender"), s("max"));
        QCOMPARE(c["empfaenger"], (Json{"a@x.test", "b@x.test"}));
        // Server and user lose their blanks, the password must not: they may belong to it.
        QCOMPARE(text(c, "passwort"), s(" geheim "));

        QCOMPARE(text(j, "zeitpunkt"), s("2024-05-06T09:05:30"));
        QCOMPARE(text(j, "betreff"), s("Kelvaro Testbericht"));
        QCOMPARE(text(j, "dateiname"), s("kelvaro_testbericht.xlsx"));
        QCOMPARE(j["schwelle"], Json(1.5));
        QCOMPARE(j["nur_wichtige"], Json(false));
        // B-2 exactly one day back is in; C-3 a second earlier and D-4 three days back are not.
        QStringList drin;
        for (const Json& e : j["ereignisse"]) drin << text(e, "eigene_nummer");
        // B-2 comes first with 25 % against 2 %; the important mark of A-1 does not move it ahead.
        QCOMPARE(drin, (QStringList{s("B-2"), s("A-1")}));
        const auto& b = j["xlsx"].get_binary();
        // The bytes are read back as a workbook, so a damaged one would show in mappe.fehler
        // rather than pass as merely not empty.
        const testbib::Gelesen mappe =
            testbib::mappe_lesen(QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())));
        QCOMPARE(mappe.fehler, QString());
        QCOMPARE(mappe.blaetter.size(), size_t(2));

        // A test mail leaves the last send alone; otherwise the next real report would start too
        // late and skip changes.
        QCOMPARE(db->einstellung(s("mail_letzter_versand")), s("2024-05-05T08:00:00"));
    }

    // No change in the day: still a job, with a workbook and no events.
    void testmail_ohne_aenderungen() {
        // fuellen() is not called, so the database has no readings at all.
        Mailfelder f;
        f.server = s("smtp.x.test");
        f.empfaenger = s("a@x.test");
        f.absender = s("b@x.test");
        f.nur_wichtige = true;
        const Json j = benachrichtigungen::testmail_auftrag(*db, f, QString(), JETZT);
        // An empty array, not null or a missing key, so a reader of the job can loop over it
        // without a special case.
        QCOMPARE(j["ereignisse"], Json::array());
        QVERIFY(!j["xlsx"].get_binary().empty());
        QCOMPARE(j["nur_wichtige"], Json(true));
        // The key is present with an empty text even when no password was typed.
        QCOMPARE(text(j["config"], "passwort"), QString());
    }

    void vorschau_data() {
        QTest::addColumn<QString>("intervall");
        QTest::addColumn<double>("schwelle");
        QTest::addColumn<bool>("nur_wichtige");
        QTest::addColumn<QString>("von");
        QTest::addColumn<QStringList>("nummern");
        QTest::addColumn<QString>("kopf");
        // C-3 misses the period by a second and A-1 the threshold with 2 %, which leaves B-2. The
        // head line uses the decimal comma.
        QTest::newRow("taeglich") << s("taeglich") << 5.0 << false << s("2024-05-05T09:05:30")
                                  << QStringList{s("B-2")}
                                  << s("Zeitraum: 05.05.2024 09:05 bis 06.05.2024 09:05 · Mindeständerung: 5,0 % · "
                                       "1 Treffer");
        // The longer period adds C-3 and D-4, both ahead of B-2 by size; 2 % is still below 2.5 %.
        QTest::newRow("woechentlich") << s("woechentlich") << 2.5 << false << s("2024-04-29T09:05:30")
                                      << QStringList{s("C-3"), s("D-4"), s("B-2")}
                                      << s("Zeitraum: 29.04.2024 09:05 bis 06.05.2024 09:05 · Mindeständerung: 2,5 % "
                                           "· 3 Treffer");
        // Compared with the row above, threshold 0 adds just the 2 % change of A-1, at the end as
        // the smallest.
        QTest::newRow("schwelle null") << s("woechentlich") << 0.0 << false << s("2024-04-29T09:05:30")
                                       << QStringList{s("C-3"), s("D-4"), s("B-2"), s("A-1")}
                                       << s("Zeitraum: 29.04.2024 09:05 bis 06.05.2024 09:05 · Mindeständerung: 0,0 % "
                                            "· 4 Treffer");
        // Same period and threshold as the row above, so the important mark alone cuts four events
        // to one.
        QTest::newRow("nur wichtige") << s("woechentlich") << 0.0 << true << s("2024-04-29T09:05:30")
                                      << QStringList{s("A-1")}
                                      << s("Zeitraum: 29.04.2024 09:05 bis 06.05.2024 09:05 · Mindeständerung: 0,0 % "
                                           "· 1 Treffer");
        // An unknown interval falls back to one day, the same as in the due report.
        QTest::newRow("unbekanntes intervall taeglich") << s("monatlich") << 0.0 << false << s("2024-05-05T09:05:30")
                                                        << QStringList{s("B-2"), s("A-1")}
                                                        << s("Zeitraum: 05.05.2024 09:05 bis 06.05.2024 09:05 · "
                                                             "Mindeständerung: 0,0 % · 2 Treffer");
    }
    void vorschau() {
        QFETCH(QString, intervall);
        QFETCH(double, schwelle);
        QFETCH(bool, nur_wichtige);
        QFETCH(QString, von);
        QFETCH(QStringList, nummern);
        QFETCH(QString, kopf);
        fuellen();
        Mailfelder f;
        f.intervall = intervall;
        f.schwelle = schwelle;
        f.nur_wichtige = nur_wichtige;
        const auto v = benachrichtigungen::berichtsvorschau(*db, f, JETZT);
        QCOMPARE(v.seit.toString(Qt::ISODate), von);
        QCOMPARE(v.bis, JETZT);
        // The QFETCH variable of the same name hides the method, hence this->.
        QCOMPARE(this->nummern(v.ereignisse), nummern);
        QCOMPARE(benachrichtigungen::vorschau_kopf(v), kopf);
    }

    // The head line's times and threshold in the interface language's form.
    void vorschau_englisch() {
        fuellen();
        Mailfelder f;
        f.intervall = s("woechentlich");
        f.schwelle = 2.5;
        const auto v = benachrichtigungen::berichtsvorschau(*db, f, JETZT);
        // The preview was made before the switch, so the language counts when the head line is
        // written, not when the changes are collected.
        sprache::waehlen(s("en"));
        const QString kopf = benachrichtigungen::vorschau_kopf(v);
        // Set back before the comparison: a failing QCOMPARE leaves the function at once, and the
        // later tests would then run in English.
        sprache::waehlen(s("de"));
        QCOMPARE(kopf, s("Period: 2024-04-29 09:05 to 2024-05-06 09:05 · Minimum change: 2.5 % · 3 matches"));
        // One hit: the singular.
        f.intervall = s("taeglich");
        // At 5 % over one day B-2 alone remains, which gives the single hit that the singular
        // needs. German cannot show this, as "Treffer" is the same for one and for many.
        f.schwelle = 5.0;
        const auto eine = benachrichtigungen::berichtsvorschau(*db, f, JETZT);
        QCOMPARE(eine.ereignisse.size(), std::size_t(1));
        sprache::waehlen(s("en"));
        const QString einzahl = benachrichtigungen::vorschau_kopf(eine);
        sprache::waehlen(s("de"));
        QCOMPARE(einzahl, s("Period: 2024-05-05 09:05 to 2024-05-06 09:05 · Minimum change: 5.0 % · 1 match"));
    }
};

// Supplies main(); the .moc include after it brings in the meta-object code through which Qt Test
// finds the private slots.
QTEST_MAIN(TestMailprobe)
#include "test_mailprobe.moc"
