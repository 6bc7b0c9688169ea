// Time texts: the ISO forms with seconds, microseconds and offset, reading the ISO 8601
// forms back, and the interface form. Runs in Europe/Berlin so that
// local time has an offset and a summer time.
#include "basis/uhr.h"
#include "basis/stempel.h"
#include "basis/zeit.h"

#include <QScopeGuard>
#include <QTimeZone>
#include <QtTest>

#include <ctime>

namespace {

// Builds a local time in whatever zone TZ names when it is used. The tables may call it because Qt
// Test runs initTestCase, which sets the zone, before any of them.
QDateTime lokal(int j, int mo, int t, int h, int mi, int s, int ms = 0) {
    return QDateTime(QDate(j, mo, t), QTime(h, mi, s, ms), Qt::LocalTime);
}

// Wall time to the millisecond and the kind of zone, as one comparable text.
QString beschreiben(const QDateTime& z) {
    QString art;
    switch (z.timeSpec()) {
    case Qt::LocalTime: art = QStringLiteral("lokal"); break;
    case Qt::UTC: art = QStringLiteral("utc"); break;
    // A fixed offset appears in seconds, for example -19800 for -05:30.
    default: art = QString::number(z.offsetFromUtc()); break;
    }
    return z.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'|' + art;
}

}  // namespace

// The slots share the process-wide zone set in initTestCase. A test that needs another zone has to
// put it back before it ends.
class TestZeit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Setting the variable is not enough: tzset makes the C library read it again. The
        // comparison then proves that the zone took effect, as Berlin is 3600 seconds ahead in
        // December. If it fails, Qt Test runs none of the other tests.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        QCOMPARE(lokal(2026, 12, 21, 12, 0, 0).offsetFromUtc(), 3600);
    }

    // One time per row and the expected output of four writers: seconds, microseconds, offset form
    // and interface form.
    void schreiben_data() {
        QTest::addColumn<QDateTime>("zeit");
        QTest::addColumn<QString>("sekunden");
        QTest::addColumn<QString>("mikro");
        QTest::addColumn<QString>("versatz");
        QTest::addColumn<QString>("anzeige");
        // 123 ms appear as .123000, since the microsecond form has six digits. The other three
        // forms drop the fraction.
        QTest::newRow("winter") << lokal(2026, 12, 21, 19, 36, 22, 123) << "2026-12-21T19:36:22"
                                << "2026-12-21T19:36:22.123000" << "2026-12-21T19:36:22+01:00" << "21.12.2026  19:36";
        QTest::newRow("sommer") << lokal(2026, 7, 1, 8, 5, 9) << "2026-07-01T08:05:09" << "2026-07-01T08:05:09.000000"
                                << "2026-07-01T08:05:09+02:00" << "01.07.2026  08:05";
        // The fraction is cut off, not rounded. Rounding 59.999 up would move this time into the
        // next year.
        QTest::newRow("nicht-gerundet") << lokal(2026, 12, 31, 23, 59, 59, 999) << "2026-12-31T23:59:59"
                                        << "2026-12-31T23:59:59.999000" << "2026-12-31T23:59:59+01:00"
                                        << "31.12.2026  23:59";
        // UTC values are written as local wall time; only the offset form keeps their zone.
        QTest::newRow("utc") << QDateTime(QDate(2026, 12, 21), QTime(18, 36, 22, 5), Qt::UTC) << "2026-12-21T19:36:22"
                             << "2026-12-21T19:36:22.005000" << "2026-12-21T18:36:22+00:00" << "21.12.2026  19:36";
        // 23:30 UTC is 00:30 in Berlin, so the local forms show the next day and even the next
        // year, while the offset form stays on 31 December.
        QTest::newRow("utc-datumswechsel") << QDateTime(QDate(2026, 12, 31), QTime(23, 30), Qt::UTC)
                                           << "2027-01-01T00:30:00" << "2027-01-01T00:30:00.000000"
                                           << "2026-12-31T23:30:00+00:00" << "01.01.2027  00:30";
        // 10:00 at -05:30 is 15:30 UTC and therefore 16:30 in Berlin in winter.
        QTest::newRow("fester-versatz-negativ") << QDateTime(QDate(2026, 3, 1), QTime(10, 0), QTimeZone(-(5 * 3600 + 1800)))
                                                << "2026-03-01T16:30:00" << "2026-03-01T16:30:00.000000"
                                                << "2026-03-01T10:00:00-05:30" << "01.03.2026  16:30";
        // 5415 seconds are 1 h 30 min 15 s: 10:00:00 less that is 08:29:45 UTC, or 09:29:45 in
        // Berlin. The offset form adds its seconds here, while the other rows show only hours and
        // minutes.
        QTest::newRow("versatz-mit-sekunden") << QDateTime(QDate(2026, 3, 1), QTime(10, 0), QTimeZone(5415))
                                              << "2026-03-01T09:29:45" << "2026-03-01T09:29:45.000000"
                                              << "2026-03-01T10:00:00+01:30:15" << "01.03.2026  09:29";
        // An invalid QDateTime gives an empty text in all four forms.
        QTest::newRow("ungueltig") << QDateTime() << "" << "" << "" << "";
    }
    void schreiben() {
        QFETCH(QDateTime, zeit);
        // QTEST compares with the column named in its second argument, so the expected texts need
        // no QFETCH of their own.
        QTEST(basis::iso_sekunden(zeit), "sekunden");
        QTEST(basis::iso_mikro(zeit), "mikro");
        QTEST(basis::iso_mit_versatz(zeit), "versatz");
        QTEST(basis::anzeige_zeit(zeit), "anzeige");
    }

    // The expected text is in the form of beschreiben, so each row also fixes which kind of zone
    // the reader returns.
    void lesen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");  // empty: nullopt
        // A date alone means midnight, and a text without an offset is taken as local time.
        QTest::newRow("datum") << "2026-12-21" << "2026-12-21T00:00:00.000|lokal";
        QTest::newRow("stunde") << "2026-12-21T19" << "2026-12-21T19:00:00.000|lokal";
        QTest::newRow("minuten") << "2026-12-21T19:36" << "2026-12-21T19:36:00.000|lokal";
        QTest::newRow("sekunden") << "2026-12-21T19:36:22" << "2026-12-21T19:36:22.000|lokal";
        QTest::newRow("leerzeichen") << "2026-12-21 19:36:22" << "2026-12-21T19:36:22.000|lokal";
        QTest::newRow("bruch-1") << "2026-12-21T19:36:22.5" << "2026-12-21T19:36:22.500|lokal";
        QTest::newRow("bruch-3") << "2026-12-21T19:36:22.123" << "2026-12-21T19:36:22.123|lokal";
        // Digits after the third are cut off: .123999 stays 123 ms and does not become 124.
        QTest::newRow("bruch-6-abgeschnitten") << "2026-12-21T19:36:22.123999" << "2026-12-21T19:36:22.123|lokal";
        QTest::newRow("bruch-7") << "2026-12-21T19:36:22.1234567" << "2026-12-21T19:36:22.123|lokal";
        QTest::newRow("bruch-komma") << "2026-12-21T19:36:22,25" << "2026-12-21T19:36:22.250|lokal";
        QTest::newRow("z") << "2026-12-21T19:36:22Z" << "2026-12-21T19:36:22.000|utc";
        // A zero offset of either sign gives the same kind of value as Z, not a fixed offset of 0.
        QTest::newRow("null-versatz") << "2026-12-21T19:36:22+00:00" << "2026-12-21T19:36:22.000|utc";
        QTest::newRow("minus-null") << "2026-12-21T19:36:22-00:00" << "2026-12-21T19:36:22.000|utc";
        QTest::newRow("plus-eins") << "2026-12-21T19:36:22+01:00" << "2026-12-21T19:36:22.000|3600";
        QTest::newRow("minus-halb") << "2026-12-21T19:36:22-05:30" << "2026-12-21T19:36:22.000|-19800";
        // The colon may be left out: 0130 is 3600 + 1800 = 5400 seconds.
        QTest::newRow("versatz-kompakt") << "2026-12-21T19:36:22+0130" << "2026-12-21T19:36:22.000|5400";
        QTest::newRow("versatz-stunde") << "2026-12-21T19:36:22+01" << "2026-12-21T19:36:22.000|3600";
        QTest::newRow("versatz-sekunden") << "2026-12-21T19:36:22+01:30:15" << "2026-12-21T19:36:22.000|5415";
        // 14 hours, or 50400 seconds, is the widest offset accepted in both directions.
        QTest::newRow("versatz-14") << "2026-12-21T19:36:22+14:00" << "2026-12-21T19:36:22.000|50400";
        QTest::newRow("versatz-minus-14") << "2026-12-21T19:36:22-14:00" << "2026-12-21T19:36:22.000|-50400";
        // Well-formed (offsets under 24 hours are), but Qt's fixed offsets stop at 14.
        QTest::newRow("versatz-ueber-14") << "2026-12-21T19:36:22+14:01" << "";
        QTest::newRow("bruch-und-z") << "2026-12-21T19:36:22.12Z" << "2026-12-21T19:36:22.120|utc";
        QTest::newRow("minuten-und-versatz") << "2026-12-21T19:36+01:00" << "2026-12-21T19:36:00.000|3600";
        QTest::newRow("schalttag") << "2028-02-29" << "2028-02-29T00:00:00.000|lokal";
        QTest::newRow("jahr-1") << "0001-01-01" << "0001-01-01T00:00:00.000|lokal";
        QTest::newRow("30-februar") << "2026-02-30" << "";
        // The day must exist in its year: 29 February is read for 2028 above but refused for 2027.
        QTest::newRow("kein-schalttag") << "2027-02-29" << "";
        QTest::newRow("monat-13") << "2026-13-01" << "";
        QTest::newRow("jahr-0") << "0000-01-01" << "";
        // 24:00 is not taken as the end of the day; hours run from 0 to 23.
        QTest::newRow("stunde-24") << "2026-12-21T24:00" << "";
        QTest::newRow("minute-60") << "2026-12-21T19:60" << "";
        QTest::newRow("sekunde-60") << "2026-12-21T19:36:60" << "";
        QTest::newRow("sekunde-einstellig") << "2026-12-21T19:36:2" << "";
        // A separator must be followed by something: neither a bare point nor a bare T is
        // accepted.
        QTest::newRow("punkt-ohne-bruch") << "2026-12-21T19:36:22." << "";
        QTest::newRow("nur-trenner") << "2026-12-21T" << "";
        QTest::newRow("anderer-trenner") << "2026-12-21x19:36" << "";
        QTest::newRow("text-danach") << "2026-12-21T19:36:22 Uhr" << "";
        // Blanks around the text are not trimmed; the whole text has to match.
        QTest::newRow("leerzeichen-danach") << "2026-12-21T19:36:22 " << "";
        QTest::newRow("leerzeichen-davor") << " 2026-12-21" << "";
        QTest::newRow("kleines-z") << "2026-12-21T19:36:22z" << "";
        QTest::newRow("versatz-24") << "2026-12-21T19:36:22+24:00" << "";
        QTest::newRow("versatz-einstellig") << "2026-12-21T19:36:22+1:00" << "";
        // An offset needs a time before it; at least hour and minutes, as in the row
        // "minuten-und-versatz", are read with one.
        QTest::newRow("versatz-am-datum") << "2026-12-21+01:00" << "";
        QTest::newRow("z-dann-text") << "2026-12-21T19:36:22Zx" << "";
        QTest::newRow("einstelliger-monat") << "2026-1-05" << "";
        // The last character is an Arabic-Indic digit one. Only ASCII digits count, even though
        // Unicode classes it as a decimal digit.
        QTest::newRow("fremde-ziffern") << QStringLiteral("2026-12-2\u0661") << "";
        QTest::newRow("leer") << "" << "";
        QTest::newRow("unsinn") << "gestern" << "";
    }
    void lesen() {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        const std::optional<QDateTime> z = basis::iso_lesen(text);
        // nullopt becomes a null QString, which equals the empty text in the table, so unreadable
        // input and an empty expectation match.
        QCOMPARE(z ? beschreiben(*z) : QString(), erwartet);
    }

    // What the writers produce, the reader takes back: the same instant (to the precision
    // written) and, for the offset form, the same offset.
    void hin_und_zurueck_data() {
        // No row falls into the autumn hour that occurs twice. Its local text carries no offset
        // and could not say which of the two instants was meant.
        QTest::addColumn<QDateTime>("zeit");
        QTest::newRow("winter") << lokal(2026, 12, 21, 19, 36, 22, 123);
        // 7 ms must be written as .007000; without the leading zeros it would read back as 700 ms.
        QTest::newRow("sommer") << lokal(2026, 7, 1, 8, 5, 9, 7);
        QTest::newRow("utc") << QDateTime(QDate(2026, 5, 2), QTime(1, 2, 3, 456), Qt::UTC);
        QTest::newRow("versatz") << QDateTime(QDate(2026, 5, 2), QTime(1, 2, 3), QTimeZone(-3 * 3600));
    }
    void hin_und_zurueck() {
        QFETCH(QDateTime, zeit);
        // The seconds forms drop the milliseconds, so the same amount is taken off the expected
        // time.
        const QDateTime sekundengenau = zeit.addMSecs(-zeit.time().msec());
        QCOMPARE(basis::iso_lesen(basis::iso_sekunden(zeit)).value(), sekundengenau);
        // Nothing is lost in this form, as QDateTime holds no more than milliseconds and the text
        // has six places. The value read is local even for the UTC row; the comparison holds
        // because it is by instant.
        QCOMPARE(basis::iso_lesen(basis::iso_mikro(zeit)).value(), zeit);
        const QDateTime mit_versatz = basis::iso_lesen(basis::iso_mit_versatz(zeit)).value();
        QCOMPARE(mit_versatz, sekundengenau);
        // Needs its own check, since the comparison of the two times above ignores the offset.
        QCOMPARE(mit_versatz.offsetFromUtc(), zeit.offsetFromUtc());
    }

    // Stored texts in the interface's forms: the wall time as stored, never moved into local
    // time; a local time inside the spring clock change does not exist and shows as nothing.
    void gespeicherte_texte_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("zeit");
        QTest::addColumn<QString>("uhrzeit");
        QTest::newRow("sekunden") << "2026-12-21T19:36:59" << "21.12.2026  19:36" << "19:36";
        QTest::newRow("blank statt T") << "2026-07-01 08:05" << "01.07.2026  08:05" << "08:05";
        QTest::newRow("nur datum") << "2026-07-01" << "01.07.2026  00:00" << "00:00";
        // Here 10:00 stays 10:00. anzeige_zeit shows 16:30 for the same instant in the table of
        // schreiben, because it converts to local time.
        QTest::newRow("versatz bleibt") << "2026-03-01T10:00:00-05:30" << "01.03.2026  10:00" << "10:00";
        QTest::newRow("utc bleibt") << "2026-07-01T10:00:00Z" << "01.07.2026  10:00" << "10:00";
        // On this night Berlin's clocks go from 02:00 straight to 03:00, so 02:30 does not occur
        // and both forms are empty.
        QTest::newRow("zeitumstellung") << "2026-03-29T02:30:00" << "" << "";
        // A text that cannot be read comes back as stored in the long form, so the user still sees
        // something, but the clock form is left empty.
        QTest::newRow("unmoeglich") << "2026-02-30T10:00:00" << "2026-02-30T10:00:00" << "";
        QTest::newRow("kein datum") << "gestern" << "gestern" << "";
        QTest::newRow("leer") << "" << "" << "";
    }
    void gespeicherte_texte() {
        QFETCH(QString, text);
        QTEST(basis::gespeicherte_zeit_text(text), "zeit");
        QTEST(basis::gespeicherte_uhrzeit_text(text), "uhrzeit");
    }

    // The batch reader gives the instant iso_lesen's value gives, every few minutes through
    // the days around clock changes: Berlin's at 02:00 and 03:00, Lord Howe's half hour, and
    // São Paulo's of 2018, whose clocks jumped at midnight (that day began at 01:00).
    void zeitpunkte_wie_einzeln_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("tag");
        // States whether wall times are skipped on that day; the test then expects to have met
        // invalid times exactly in those rows.
        QTest::addColumn<bool>("luecke");  // the clocks jump forward
        QTest::newRow("Berlin Frühjahr") << QByteArray("Europe/Berlin") << QDate(2026, 3, 29) << true;
        QTest::newRow("Berlin Herbst") << QByteArray("Europe/Berlin") << QDate(2026, 10, 25) << false;
        QTest::newRow("Lord Howe Frühjahr") << QByteArray("Australia/Lord_Howe") << QDate(2026, 10, 4) << true;
        QTest::newRow("Lord Howe Herbst") << QByteArray("Australia/Lord_Howe") << QDate(2026, 4, 5) << false;
        QTest::newRow("São Paulo Mitternacht") << QByteArray("America/Sao_Paulo") << QDate(2018, 11, 4) << true;
        QTest::newRow("São Paulo Herbst") << QByteArray("America/Sao_Paulo") << QDate(2018, 2, 18) << false;
    }
    void zeitpunkte_wie_einzeln() {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, tag);
        QFETCH(bool, luecke);
        const QByteArray vorher = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
        // Puts the earlier zone back on every way out of the function. QCOMPARE and QSKIP return
        // early, and without the guard the tests that follow would run in the wrong zone.
        const auto zurueck = qScopeGuard([&] {
            qputenv("TZ", vorher);
            // The C library picks up the restored variable only with this call.
            tzset();
        });
        // Without the zone's file the C library falls back to UTC, and nothing is tested.
        if (lokal(tag.year(), 1, 15, 12, 0, 0).offsetFromUtc() == lokal(tag.year(), 7, 15, 12, 0, 0).offsetFromUtc())
            QSKIP("Zeitzone nicht installiert");

        // One reader takes all texts of the row in turn, so anything it might carry from one call
        // to the next is tested as well.
        basis::Zeitpunktleser leser;
        int verglichen = 0, ungueltig = 0;
        // From the day before to the day after, in steps that are no divisor of an hour.
        for (qint64 s = -86400; s < 2 * 86400; s += 419) {
            // The wall time is counted in UTC, which has no clock changes. Counting in local time
            // would step over the very hour that does not exist and so leave out the cases of
            // interest.
            const QDateTime wand = QDateTime(tag, QTime(0, 0), Qt::UTC).addSecs(s);
            // Each wall time is read in three forms. The second has a four-digit fraction, .0007,
            // which must be cut to 0 ms and not rounded to 1. The third has a fixed offset, so it
            // stays valid even inside a gap.
            for (const QString& text : {wand.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")),
                                        wand.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("7"),
                                        wand.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss+05:30"))}) {
                const std::optional<QDateTime> einzeln = basis::iso_lesen(text);
                // Both an empty optional and an invalid QDateTime count as no instant here, so the
                // two readers are compared on equal terms.
                const std::optional<qint64> erwartet =
                    einzeln && einzeln->isValid() ? std::optional<qint64>(einzeln->toMSecsSinceEpoch()) : std::nullopt;
                QCOMPARE(leser.ms_seit_epoche(text), erwartet);
                ++verglichen;
                // The bool adds 1 for each text without an instant.
                ungueltig += !erwartet;
            }
        }
        // Guards against a loop that hardly runs: three days are 259200 seconds, which in steps of
        // 419 makes 619 wall times and, with three forms each, 1857 comparisons.
        QVERIFY(verglichen > 1500);
        // Spring forward leaves wall times that do not exist; they give none here too.
        QCOMPARE(ungueltig > 0, luecke);
        // Texts that are no time at all must give nullopt even from a reader that has already
        // handled many valid ones.
        QCOMPARE(leser.ms_seit_epoche(u"2026-02-30T10:00:00"), std::nullopt);
        QCOMPARE(leser.ms_seit_epoche(u"gestern"), std::nullopt);
        QCOMPARE(leser.ms_seit_epoche(u""), std::nullopt);
    }

    // Whole seconds between two instants as QDateTime::secsTo counts them, fractions and
    // times before 1970 included.
    void sekunden_zwischen_data() {
        // The expected value is not in the table: QDateTime::secsTo supplies it for the same pair,
        // so the two ways of counting must agree.
        QTest::addColumn<QDateTime>("von");
        QTest::addColumn<QDateTime>("bis");
        const auto utc = [](int j, int mo, int t, int h, int mi, int s, int ms) {
            return QDateTime(QDate(j, mo, t), QTime(h, mi, s, ms), Qt::UTC);
        };
        // The second fields differ by one although only 200 ms lie between the times. Subtracting
        // the whole seconds would give 1; the next row does the same backwards.
        QTest::newRow("unter einer Sekunde") << utc(2026, 3, 1, 10, 0, 0, 900) << utc(2026, 3, 1, 10, 0, 1, 100);
        QTest::newRow("rückwärts") << utc(2026, 3, 1, 10, 0, 1, 100) << utc(2026, 3, 1, 10, 0, 0, 900);
        // In milliseconds this runs from -1500 to 400, a distance of 1900. Rounding each end down
        // to whole seconds first would give 2 instead of 1.
        QTest::newRow("über 1970") << utc(1969, 12, 31, 23, 59, 58, 500) << utc(1970, 1, 1, 0, 0, 0, 400);
        // One millisecond short of ten days, so the last second is not complete: 863999 and not
        // 864000.
        QTest::newRow("Tage") << utc(2026, 3, 1, 10, 0, 0, 0) << utc(2026, 3, 11, 9, 59, 59, 999);
        // The wall clock shows two hours, but the hour from 02:00 to 03:00 is skipped, so only
        // 3600 seconds pass.
        QTest::newRow("über die Umstellung") << lokal(2026, 3, 29, 1, 30, 0) << lokal(2026, 3, 29, 3, 30, 0);
    }
    void sekunden_zwischen() {
        QFETCH(QDateTime, von);
        QFETCH(QDateTime, bis);
        QCOMPARE(basis::sekunden_zwischen(von.toMSecsSinceEpoch(), bis.toMSecsSinceEpoch()), von.secsTo(bis));
    }

    void jetzt_von_der_uhr() {
        // iso_jetzt takes its time from this test clock. The 999 ms are cut off in the text and
        // not rounded up to second 23.
        basis::TestUhr uhr(lokal(2026, 12, 21, 19, 36, 22, 999));
        QCOMPARE(basis::iso_jetzt(), QStringLiteral("2026-12-21T19:36:22"));
        // Moving the clock on must show in the very next call, so iso_jetzt has to ask the clock
        // each time.
        uhr.vorspulen(1);
        QCOMPARE(basis::iso_jetzt(), QStringLiteral("2026-12-21T19:36:23"));
    }

    // The due test of the periodic fetches: now is 2026-01-15 10:00 local; the interval is
    // six hours unless the row says a day.
    void stempel_faellig_data() {
        QTest::addColumn<QDateTime>("jetzt");
        QTest::addColumn<QString>("stempel");
        QTest::addColumn<qint64>("intervall");
        QTest::addColumn<bool>("faellig");
        const QDateTime jetzt = lokal(2026, 1, 15, 10, 0, 0);
        // Typed as qint64 because the value must match the type of its column; a plain int would
        // be refused by Qt Test.
        const qint64 sechs = 6 * 3600;
        // An empty or unreadable stamp counts as due, so a first fetch is not held back.
        QTest::newRow("leer") << jetzt << "" << sechs << true;
        QTest::newRow("kein Datum") << jetzt << "gestern" << sechs << true;
        QTest::newRow("5 h 59 min") << jetzt << "2026-01-15T04:01:00" << sechs << false;
        QTest::newRow("1 s zu früh") << jetzt << "2026-01-15T04:00:01" << sechs << false;
        // The limit is inclusive: an age of exactly 21600 seconds is due, one second less is not.
        QTest::newRow("genau 6 h") << jetzt << "2026-01-15T04:00:00" << sechs << true;
        QTest::newRow("eben jetzt") << jetzt << "2026-01-15T10:00:00" << sechs << false;
        // A stamp ahead of the clock is due at once. Otherwise a clock that had been set wrongly
        // could hold up the fetch until that time is reached.
        QTest::newRow("in der Zukunft") << jetzt << "2026-01-15T10:00:01" << sechs << true;
        // This is 09:00 local, only one hour old, and still due: a stamp with an offset or Z is
        // not accepted as one. The UTC row even names the present instant.
        QTest::newRow("mit Versatz") << jetzt << "2026-01-15T09:00:00+01:00" << sechs << true;
        QTest::newRow("UTC") << jetzt << "2026-01-15T09:00:00Z" << sechs << true;
        // The age is 5 h 59 min 59.5 s, so it is not due yet. Cutting off the fraction would make
        // it exactly six hours.
        QTest::newRow("mit Bruchteil") << jetzt << "2026-01-15T04:00:00.500" << sechs << false;
        // One day is 24 hours, not a change of date: the autumn night has 25 of them.
        QTest::newRow("Tag über die Umstellung, 23 h") << lokal(2026, 10, 25, 11, 0, 0) << "2026-10-24T13:00:00"
                                                       << qint64(86400) << false;
        // 12:00 in summer time and 11:00 in winter time are both 10:00 UTC, so a full 24 hours
        // have passed although the wall clock shows only 23.
        QTest::newRow("Tag über die Umstellung, 24 h") << lokal(2026, 10, 25, 11, 0, 0) << "2026-10-24T12:00:00"
                                                       << qint64(86400) << true;
    }
    void stempel_faellig() {
        QFETCH(QDateTime, jetzt);
        QFETCH(QString, stempel);
        QFETCH(qint64, intervall);
        QFETCH(bool, faellig);
        // Must exist before the call below: stempel_faellig is given only the stamp and the
        // interval and takes the present time from the clock.
        basis::TestUhr uhr(jetzt);
        QCOMPARE(basis::stempel_faellig(stempel, intervall), faellig);
    }
};

// A main without a graphical interface is enough here. The .moc include after it belongs to the
// Q_OBJECT class defined in this source.
QTEST_GUILESS_MAIN(TestZeit)
#include "test_zeit.moc"
