// The schedule: next planned run and due state on the test clock, the description, the mark of
// an automatic run, and the task and autostart calls (through a recording command runner, so
// nothing reaches the real systemctl or the user's folders).
#include "basis/uhr.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "plattform/aufgabe.h"
#include "zeitplan/zeitplan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

using db::Datenbank;

namespace {

// Answers every command with the given exit code and records it.
struct Attrappe {
    // One entry per call: the program first, then its arguments.
    QList<QStringList> befehle;
    // The third value is the exit code. By default each command succeeds without output; a test
    // assigns another answer before the call it wants to fail.
    plattform::Befehlsergebnis antwort{true, false, 0, {}, {}, {}};

    Attrappe() {
        // The runner is process-wide and the lambda holds this object's address, so the object
        // must stay where it is while installed. The answer is read at each call, so changes take
        // effect at once.
        plattform::befehlslaeufer_setzen([this](const QString& p, const QStringList& a, int) {
            befehle.append(QStringList{p} + a);
            return antwort;
        });
    }
    // Takes the lambda out again before the object it points to is gone.
    ~Attrappe() { plattform::befehlslaeufer_setzen({}); }
};

// The odd 15 seconds let the rows tell apart a time in the current minute that has passed, 09:30,
// from one still ahead, 09:30:20.
const QDateTime JETZT(QDate(2026, 3, 10), QTime(9, 30, 15));

QString lesen(const QString& pfad) {
    QFile f(pfad);
    // A missing file gives a visible marker instead of empty text, so a failed comparison shows
    // that the file was not there.
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<fehlt>");
    return QString::fromUtf8(f.readAll());
}

}  // namespace

class TestZeitplan : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Replaced for each test by init(), so recorded commands and a changed answer do not carry
    // over into the next one.
    std::unique_ptr<Attrappe> attrappe;

    // Writes the five settings as raw text without checks. This is how the rows bring in values
    // the schedule has to cope with, such as "zwölf" hours or "gestern" as the last run.
    void setzen(Datenbank& d, const QString& aktiv, const QString& modus, const QString& stunden,
                const QString& uhrzeit, const QString& letzter) {
        d.einstellung_setzen(QStringLiteral("zeitplan_aktiv"), aktiv);
        d.einstellung_setzen(QStringLiteral("zeitplan_modus"), modus);
        d.einstellung_setzen(QStringLiteral("zeitplan_stunden"), stunden);
        d.einstellung_setzen(QStringLiteral("zeitplan_uhrzeit"), uhrzeit);
        d.einstellung_setzen(QStringLiteral("letzter_lauf"), letzter);
    }

private slots:
    // A zone with summer time, so the rows across its change mean the same everywhere.
    void initTestCase() { qputenv("TZ", "Europe/Berlin"); }

    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        attrappe = std::make_unique<Attrappe>();
    }
    void cleanup() {
        // The runner is restored first, then the data folder goes.
        attrappe.reset();
        ordner.reset();
    }

    void naechster_lauf_data() {
        QTest::addColumn<QString>("aktiv");
        QTest::addColumn<QString>("modus");
        QTest::addColumn<QString>("stunden");
        QTest::addColumn<QString>("uhrzeit");
        QTest::addColumn<QString>("letzter");
        // The expectation is the planned moment itself, which may lie in the past when a run was
        // missed; the last column says whether it is due.
        QTest::addColumn<QString>("naechster");  // ISO, empty for none
        QTest::addColumn<bool>("faellig");
        // now is 2026-03-10 09:30:15
        QTest::newRow("aus") << "0" << "intervall" << "24" << "06:00" << "" << "" << false;
        // Exactly "1" switches the schedule on. A leading blank or "true" counts as off, although
        // the hours setting is trimmed.
        QTest::newRow("aktiv-nicht-genau-1") << " 1" << "intervall" << "24" << "06:00" << "" << "" << false;
        QTest::newRow("aktiv-true") << "true" << "taeglich" << "24" << "06:00" << "" << "" << false;
        // With no earlier run the next one is now, and therefore due.
        QTest::newRow("intervall-ohne-lauf") << "1" << "intervall" << "24" << "06:00" << "" << "2026-03-10T09:30:15" << true;
        // One second short: 24 hours after 09:30:16 is still ahead of 09:30:15. The next row is
        // the boundary, where planned time equal to now already counts as due.
        QTest::newRow("intervall-noch-nicht") << "1" << "intervall" << "24" << "06:00" << "2026-03-09T09:30:16" << "2026-03-10T09:30:16" << false;
        QTest::newRow("intervall-genau-jetzt") << "1" << "intervall" << "24" << "06:00" << "2026-03-09T09:30:15" << "2026-03-10T09:30:15" << true;
        // A missed run keeps its original moment: 168 hours after 1 March 10:00 is 8 March 10:00,
        // two days ago, and is not moved up to now.
        QTest::newRow("intervall-168") << "1" << "intervall" << "168" << "" << "2026-03-01T10:00:00" << "2026-03-08T10:00:00" << true;
        QTest::newRow("intervall-leerraum") << "1" << "intervall" << " 3 " << "" << "2026-03-10T08:00:00" << "2026-03-10T11:00:00" << false;
        // Clocks go forward in the night to 29 March. The interval is counted on the wall clock,
        // so 10:00 stays 10:00 although just 23 hours pass; counting real hours would give 11:00.
        QTest::newRow("intervall-ueber-sommerzeit") << "1" << "intervall" << "24" << "" << "2026-03-28T10:00:00" << "2026-03-29T10:00:00" << false;
        QTest::newRow("taeglich-ueber-sommerzeit") << "1" << "taeglich" << "24" << "06:00" << "2026-03-28T07:00:00" << "2026-03-29T06:00:00" << false;
        // The allowed hours run from 1 to 168. Zero and 169 are not pulled into the range; they
        // leave the schedule without a next run.
        QTest::newRow("intervall-0") << "1" << "intervall" << "0" << "06:00" << "" << "" << false;
        QTest::newRow("intervall-169") << "1" << "intervall" << "169" << "06:00" << "" << "" << false;
        // Whole numbers only: "2.5" is not rounded but unreadable.
        QTest::newRow("intervall-komma") << "1" << "intervall" << "2.5" << "06:00" << "" << "" << false;
        QTest::newRow("intervall-text") << "1" << "intervall" << "viel" << "06:00" << "" << "" << false;
        QTest::newRow("modus-leer-ist-intervall") << "1" << "" << "12" << "06:00" << "2026-03-10T00:00:00" << "2026-03-10T12:00:00" << false;
        // Any rhythm but "taeglich" is the interval, by the stored hours; the time plays no part.
        QTest::newRow("modus-gross-ist-intervall") << "1" << "Taeglich" << "1" << "06:00" << "2026-03-10T09:00:00" << "2026-03-10T10:00:00" << false;
        QTest::newRow("modus-fremd-ist-intervall") << "1" << "woechentlich" << "1" << "06:00" << "" << "2026-03-10T09:30:15" << true;
        // The unreadable time is ignored for an interval: 07:30:15 plus two hours is exactly now,
        // so the run is due.
        QTest::newRow("modus-stuendlich-ist-intervall") << "1" << "stündlich" << "2" << "quatsch" << "2026-03-10T07:30:15" << "2026-03-10T09:30:15" << true;
        QTest::newRow("modus-xyz-ist-intervall") << "1" << "xyz" << "3" << "06:00" << "2026-03-10T07:00:00" << "2026-03-10T10:00:00" << false;
        // Falling back to the interval does not repair the hours: unreadable ones still give no
        // next run.
        QTest::newRow("modus-xyz-stunden-unlesbar") << "1" << "xyz" << "zwölf" << "06:00" << "" << "" << false;
        QTest::newRow("modus-xyz-stunden-0") << "1" << "xyz" << "0" << "06:00" << "" << "" << false;
        // An unreadable last run is treated like none, so the schedule is due at once instead of
        // standing still.
        QTest::newRow("intervall-letzter-kaputt") << "1" << "intervall" << "5" << "" << "gestern" << "2026-03-10T09:30:15" << true;
        QTest::newRow("intervall-uhrzeit-egal") << "1" << "intervall" << "5" << "quatsch" << "2026-03-10T09:00:00" << "2026-03-10T14:00:00" << false;
        // A daily schedule that has never run takes today's time even when it has passed, so it is
        // due immediately.
        QTest::newRow("taeglich-ohne-lauf-vorbei") << "1" << "taeglich" << "24" << "06:00" << "" << "2026-03-10T06:00:00" << true;
        QTest::newRow("taeglich-ohne-lauf-spaeter") << "1" << "taeglich" << "24" << "21:15" << "" << "2026-03-10T21:15:00" << false;
        // Having run at 06:00:05 today, the next time after that mark is tomorrow at 06:00.
        QTest::newRow("taeglich-heute-gelaufen") << "1" << "taeglich" << "24" << "06:00" << "2026-03-10T06:00:05" << "2026-03-11T06:00:00" << false;
        // The next run lies strictly after the last one. Were equality allowed, a run marked
        // exactly at 06:00:00 would be due again the same day.
        QTest::newRow("taeglich-genau-auf-uhrzeit") << "1" << "taeglich" << "24" << "06:00" << "2026-03-10T06:00:00" << "2026-03-11T06:00:00" << false;
        // A run before today's time does not count for today: after 05:00 the next is 09:30, 15
        // seconds ago. The hour may be written with one digit.
        QTest::newRow("taeglich-vor-uhrzeit-gelaufen") << "1" << "taeglich" << "24" << "9:30" << "2026-03-10T05:00:00" << "2026-03-10T09:30:00" << true;
        // The first planned time after the last run counts, not the latest one missed: from 1
        // March 23:59:30 that is 2 March 23:59.
        QTest::newRow("taeglich-tage-her") << "1" << "taeglich" << "24" << "23:59" << "2026-03-01T23:59:30" << "2026-03-02T23:59:00" << true;
        // Seconds in the time are honoured: 09:30:20 is five seconds ahead, so not yet due.
        QTest::newRow("taeglich-sekunden") << "1" << "taeglich" << "24" << "09:30:20" << "2026-03-09T10:00:00" << "2026-03-10T09:30:20" << false;
        QTest::newRow("taeglich-kurz") << "1" << "taeglich" << "24" << "6:30" << "2026-03-10T07:00:00" << "2026-03-11T06:30:00" << false;
        // The counterpart to the ignored time: a daily schedule does not look at the hours.
        QTest::newRow("taeglich-stunden-egal") << "1" << "taeglich" << "nein" << "06:00" << "" << "2026-03-10T06:00:00" << true;
        // No wrapping to the next day or hour: 24:00 and 06:60 are invalid, as is a time without a
        // colon.
        QTest::newRow("taeglich-24-uhr") << "1" << "taeglich" << "24" << "24:00" << "" << "" << false;
        QTest::newRow("taeglich-minute-60") << "1" << "taeglich" << "24" << "06:60" << "" << "" << false;
        QTest::newRow("taeglich-ohne-doppelpunkt") << "1" << "taeglich" << "24" << "0600" << "" << "" << false;
        QTest::newRow("taeglich-leer") << "1" << "taeglich" << "24" << "" << "" << "" << false;
        // The empty expectation here does not mean "none": naechster_lauf() recognises this row by
        // its name and works out the value itself. In Berlin 08:00Z is 09:00, so the next run is
        // at 10:00.
        QTest::newRow("letzter-mit-versatz") << "1" << "intervall" << "1" << "" << "2026-03-10T08:00:00Z" << "" << false;
    }
    void naechster_lauf() {
        QFETCH(QString, aktiv);
        QFETCH(QString, modus);
        QFETCH(QString, stunden);
        QFETCH(QString, uhrzeit);
        QFETCH(QString, letzter);
        QFETCH(QString, naechster);
        QFETCH(bool, faellig);
        // Set up before the schedule is asked, because "now" for the due test comes from this
        // clock.
        basis::TestUhr uhr(JETZT);
        Datenbank d(ordner->datei(QStringLiteral("k.db")));
        setzen(d, aktiv, modus, stunden, uhrzeit, letzter);
        const auto n = zeitplan::naechster_lauf(d);
        if (QByteArray(QTest::currentDataTag()) == "letzter-mit-versatz") {
            // A zoned value counts as its local moment, one hour after it.
            QVERIFY(n);
            QCOMPARE(*n, QDateTime(QDate(2026, 3, 10), QTime(8, 0), Qt::UTC).toLocalTime().addSecs(3600));
            return;
        }
        // An empty column stands for no planned run, which must be an empty optional and not some
        // invalid date.
        if (naechster.isEmpty()) QVERIFY(!n);
        else {
            QVERIFY(n);
            QCOMPARE(n->toString(Qt::ISODate), naechster);
        }
        QCOMPARE(zeitplan::ist_faellig(d), faellig);
        QVERIFY(attrappe->befehle.isEmpty());  // the minute check asks no tool
    }

    // A run that found nothing leaves the mark: the schedule stays due. After the mark it is due
    // again only when the interval has passed; the mark is committed.
    void lauf_vermerken() {
        basis::TestUhr uhr(JETZT);
        const QString pfad = ordner->datei(QStringLiteral("k.db"));
        {
            Datenbank d(pfad);
            setzen(d, QStringLiteral("1"), QStringLiteral("intervall"), QStringLiteral("2"), QStringLiteral("06:00"), {});
            QVERIFY(zeitplan::ist_faellig(d));
            // One minute on, without a mark: being asked does not use up the due state. The mark
            // is then 09:31:15, the time of marking, not the time the run was planned.
            uhr.vorspulen(60000);
            QVERIFY(zeitplan::ist_faellig(d));
            zeitplan::lauf_vermerken(d);
            QCOMPARE(d.einstellung(QStringLiteral("letzter_lauf")), QStringLiteral("2026-03-10T09:31:15"));
            QVERIFY(!zeitplan::ist_faellig(d));
            // Stops one second before 11:31:15, the marked time plus two hours; the second added
            // next reaches it exactly.
            uhr.vorspulen(2 * 3600 * 1000 - 1000);
            QVERIFY(!zeitplan::ist_faellig(d));
            uhr.vorspulen(1000);
            QVERIFY(zeitplan::ist_faellig(d));
        }
        // The first database object has been closed by the end of its block, so the value read
        // here comes from the file.
        Datenbank wieder(pfad);
        QCOMPARE(wieder.einstellung(QStringLiteral("letzter_lauf")), QStringLiteral("2026-03-10T09:31:15"));
    }

    void lauf_vermerken_taeglich() {
        // Starts 400 ms past the planned time, the case in which a stored fraction would matter.
        basis::TestUhr uhr(QDateTime(QDate(2026, 3, 10), QTime(6, 0, 0, 400)));
        Datenbank d(ordner->datei(QStringLiteral("k.db")));
        setzen(d, QStringLiteral("1"), QStringLiteral("taeglich"), QStringLiteral("24"), QStringLiteral("06:00"), {});
        QVERIFY(zeitplan::ist_faellig(d));
        zeitplan::lauf_vermerken(d);
        // Milliseconds are dropped: the mark sits exactly on the planned time, and the next run
        // is tomorrow, not a second time today.
        QCOMPARE(d.einstellung(QStringLiteral("letzter_lauf")), QStringLiteral("2026-03-10T06:00:00"));
        QVERIFY(!zeitplan::ist_faellig(d));
        QCOMPARE(*zeitplan::naechster_lauf(d), QDateTime(QDate(2026, 3, 11), QTime(6, 0)));
    }

    // The label and its tool tip from one reading: a schedule the label shows as running has a
    // next run, and one it cannot plan shows as off with the reason.
    void anzeige_data() {
        QTest::addColumn<QString>("aktiv");
        QTest::addColumn<QString>("modus");
        QTest::addColumn<QString>("stunden");
        QTest::addColumn<QString>("uhrzeit");
        QTest::addColumn<QString>("letzter");
        QTest::addColumn<QString>("kurz");
        QTest::addColumn<QString>("tipp");
        // The placeholder takes the setting as stored, so users see the very text that could not
        // be read.
        const QString abstand = QStringLiteral(
            "Automatische Abfrage: aus – der gespeicherte Abstand „%1“ ist keine Stundenzahl von 1 bis 168. Bitte in "
            "den Einstellungen unter „Automatik“ neu wählen.");
        const QString uhrzeit = QStringLiteral(
            "Automatische Abfrage: aus – die gespeicherte Uhrzeit „%1“ ist keine Uhrzeit (erwartet: HH:MM). Bitte in "
            "den Einstellungen unter „Automatik“ neu wählen.");
        QTest::newRow("aus") << "0" << "taeglich" << "24" << "06:00" << "" << "Automatik aus" << "Automatische Abfrage: aus";
        // Off wins over a value it would not read.
        QTest::newRow("aus-mit-0") << "0" << "intervall" << "0" << "06:00" << "" << "Automatik aus"
                                   << "Automatische Abfrage: aus";
        // The label repeats the time as stored, "6:30", while the next run is written with two
        // digits, "06:30".
        QTest::newRow("taeglich-wie-gespeichert") << "1" << "taeglich" << "24" << "6:30" << "2026-03-10T07:00:00"
                                                  << "Täglich 6:30"
                                                  << "Automatische Abfrage: täglich um 6:30 (nächster Lauf 11.03. 06:30)";
        // Daily ignores the interval, whatever it holds.
        QTest::newRow("taeglich-abstand-0") << "1" << "taeglich" << "0" << "06:00" << "2026-03-10T07:00:00"
                                            << "Täglich 06:00"
                                            << "Automatische Abfrage: täglich um 06:00 (nächster Lauf 11.03. 06:00)";
        QTest::newRow("taeglich-25:00") << "1" << "taeglich" << "24" << "25:00" << "" << "Automatik aus: ungültig"
                                        << uhrzeit.arg("25:00");
        // Even an empty time is quoted, as a pair of empty quotation marks, and not replaced by a
        // default.
        QTest::newRow("taeglich-leer") << "1" << "taeglich" << "24" << "" << "" << "Automatik aus: ungültig"
                                       << uhrzeit.arg("");
        // The last run may lie ahead of the clock and is still the base: 31 December 20:05 plus 12
        // hours is 1 January 08:05. The text shows day and month without the year.
        QTest::newRow("intervall") << "1" << "intervall" << "12" << "06:00" << "2026-12-31T20:05:00" << "Alle 12 Std."
                                   << "Automatische Abfrage: alle 12 Std. (nächster Lauf 01.01. 08:05)";
        // Here the trimmed number is shown, not the stored text. Without an earlier run the next
        // one is now, given to the minute as 09:30.
        QTest::newRow("intervall-leerraum") << "1" << "intervall" << " 3" << "" << "" << "Alle 3 Std."
                                            << "Automatische Abfrage: alle 3 Std. (nächster Lauf 10.03. 09:30)";
        // One hour has its own wording, in the label and in the tool tip.
        QTest::newRow("intervall-1") << "1" << "intervall" << "1" << "06:00" << "" << "Jede Stunde"
                                     << "Automatische Abfrage: jede Stunde (nächster Lauf 10.03. 09:30)";
        // 168 hours are seven days, so 10 March 09:00 leads to 17 March 09:00.
        QTest::newRow("intervall-168") << "1" << "intervall" << "168" << "06:00" << "2026-03-10T09:00:00"
                                       << "Alle 168 Std." << "Automatische Abfrage: alle 168 Std. (nächster Lauf 17.03. 09:00)";
        // Any rhythm but "taeglich" runs every so many hours and shows the interval; its hours
        // unreadable, it is off as invalid, whatever the time holds.
        for (const char* modus : {"", "stündlich", "xyz", "woechentlich", "Taeglich", "-"}) {
            // The stored rhythm is not shown or complained about: 07:00 plus 12 hours gives 19:00,
            // and the broken time has no effect.
            QTest::newRow(qPrintable(QStringLiteral("rhythmus-„%1“").arg(QString::fromUtf8(modus))))
                << "1" << QString::fromUtf8(modus) << "12" << "kaputt" << "2026-03-10T07:00:00" << "Alle 12 Std."
                << "Automatische Abfrage: alle 12 Std. (nächster Lauf 10.03. 19:00)";
            // The complaint is about the hours, the setting that decides here, and not about the
            // unknown rhythm.
            QTest::newRow(qPrintable(QStringLiteral("rhythmus-„%1“-stunden-unlesbar").arg(QString::fromUtf8(modus))))
                << "1" << QString::fromUtf8(modus) << "zwölf" << "06:00" << "" << "Automatik aus: ungültig"
                << abstand.arg(QStringLiteral("zwölf"));
        }
        QTest::newRow("rhythmus-taeglich-uhrzeit-unlesbar") << "1" << "taeglich" << "12" << "kaputt" << ""
                                                            << "Automatik aus: ungültig" << uhrzeit.arg("kaputt");
        // Blanks around the rhythm are trimmed, but its letter case counts: " taeglich " is daily,
        // whereas "Taeglich" in the loop above is an interval.
        QTest::newRow("rhythmus-mit-leerraum") << "1" << " taeglich " << "24" << "06:00" << "2026-03-10T07:00:00"
                                               << "Täglich 06:00"
                                               << "Automatische Abfrage: täglich um 06:00 (nächster Lauf 11.03. 06:00)";
        // Covers both ends of the range, empty text, signs, fractions and words. "00" and "+0" are
        // quoted as stored, not shortened to "0".
        for (const char* wert : {"0", "169", "", "-1", "1.5", "zwölf", "00", "+0"})
            QTest::newRow(qPrintable(QStringLiteral("intervall-unlesbar-„%1“").arg(wert)))
                << "1" << "intervall" << wert << "06:00" << "" << "Automatik aus: ungültig"
                << abstand.arg(QString::fromUtf8(wert));
    }
    void anzeige() {
        QFETCH(QString, aktiv);
        QFETCH(QString, modus);
        QFETCH(QString, stunden);
        QFETCH(QString, uhrzeit);
        QFETCH(QString, letzter);
        QFETCH(QString, kurz);
        QFETCH(QString, tipp);
        basis::TestUhr uhr(JETZT);
        Datenbank d(ordner->datei(QStringLiteral("k.db")));
        setzen(d, aktiv, modus, stunden, uhrzeit, letzter);
        const zeitplan::Anzeige a = zeitplan::anzeige(d);
        QCOMPARE(a.kurz, kurz);
        QCOMPARE(a.tipp, tipp);
        // The description is the same text as the tool tip, so the two cannot tell users different
        // things.
        QCOMPARE(zeitplan::beschreibung(d), tipp);
        // What the label says is what the schedule does.
        QCOMPARE(a.kurz.startsWith(QStringLiteral("Automatik aus")), !zeitplan::naechster_lauf(d).has_value());
    }

    void standardwerte_sind_aus() {
        // A new database in which no setting has been written, so the built-in defaults answer.
        Datenbank d(ordner->datei(QStringLiteral("k.db")));
        QVERIFY(!zeitplan::ist_faellig(d));
        QCOMPARE(zeitplan::beschreibung(d), QStringLiteral("Automatische Abfrage: aus"));
    }

    void einrichten_ungueltig_data() {
        QTest::addColumn<QString>("modus");
        QTest::addColumn<int>("stunden");
        QTest::addColumn<QString>("uhrzeit");
        QTest::addColumn<QString>("meldung");
        // Setting up is stricter than reading: a rhythm that the stored schedule would treat as an
        // interval is refused here with a message.
        QTest::newRow("modus") << "woechentlich" << 24 << "06:00" << "Unbekannter Zeitplan-Modus „woechentlich“.";
        QTest::newRow("modus-leer") << "" << 24 << "06:00" << "Unbekannter Zeitplan-Modus „“.";
        // The hours are checked for an interval and the time for a daily task; einrichten_data
        // shows that the value not needed may be anything.
        QTest::newRow("stunden-0") << "intervall" << 0 << "06:00" << "Die Stundenzahl muss zwischen 1 und 168 liegen.";
        QTest::newRow("stunden-169") << "intervall" << 169 << "06:00" << "Die Stundenzahl muss zwischen 1 und 168 liegen.";
        QTest::newRow("uhrzeit") << "taeglich" << 24 << "24:00" << "Ungültige Uhrzeit „24:00“ (erwartet: HH:MM).";
        QTest::newRow("uhrzeit-text") << "taeglich" << 24 << "morgens" << "Ungültige Uhrzeit „morgens“ (erwartet: HH:MM).";
    }
    void einrichten_ungueltig() {
        QFETCH(QString, modus);
        QFETCH(int, stunden);
        QFETCH(QString, uhrzeit);
        QFETCH(QString, meldung);
        const auto [ok, text] = zeitplan::aufgabe_einrichten(modus, stunden, uhrzeit);
        QVERIFY(!ok);
        QCOMPARE(text, meldung);
        // The values are checked before anything happens, so a refusal runs no command and leaves
        // no timer file behind.
        QVERIFY(attrappe->befehle.isEmpty());
        QVERIFY(!QFile::exists(plattform::systemd_ordner() + QStringLiteral("/Kelvaro_Abfrage.timer")));
    }

    void einrichten_data() {
        QTest::addColumn<QString>("modus");
        QTest::addColumn<int>("stunden");
        QTest::addColumn<QString>("uhrzeit");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<QString>("timerzeile");
        // now is 10.03.2026 09:30:15
        QTest::newRow("taeglich-heute") << "taeglich" << 99 << "9:45"
                                        << "Die Aufgabe wurde eingerichtet: täglich um 09:45 Uhr, erster Start am 10.03.2026  09:45."
                                        << "OnCalendar=*-*-* 09:45:00";
        // 09:30:00 is 15 seconds past, so the first start is tomorrow. The zero hours are ignored
        // for a daily task, and the seconds are left out of the message.
        QTest::newRow("taeglich-morgen") << "taeglich" << 0 << "09:30:00"
                                         << "Die Aufgabe wurde eingerichtet: täglich um 09:30 Uhr, erster Start am 11.03.2026  09:30."
                                         << "OnCalendar=*-*-* 09:30:00";
        // 36 hours after 10 March 09:30 is 11 March 21:30. The unreadable time is not looked at.
        QTest::newRow("intervall") << "intervall" << 36 << "kaputt"
                                   << "Die Aufgabe wurde eingerichtet: alle 36 Std., erster Start am 11.03.2026  21:30."
                                   << "OnUnitActiveSec=36h";
        QTest::newRow("intervall-1") << "intervall" << 1 << "kaputt"
                                     << "Die Aufgabe wurde eingerichtet: jede Stunde, erster Start am 10.03.2026  10:30."
                                     << "OnUnitActiveSec=1h";
    }
    void einrichten() {
        QFETCH(QString, modus);
        QFETCH(int, stunden);
        QFETCH(QString, uhrzeit);
        QFETCH(QString, meldung);
        QFETCH(QString, timerzeile);
        basis::TestUhr uhr(JETZT);
        const auto [ok, text] = zeitplan::aufgabe_einrichten(modus, stunden, uhrzeit);
        QVERIFY2(ok, qPrintable(text));
        QCOMPARE(text, meldung);
        const QString ordner_ = plattform::systemd_ordner();
        // The line breaks on both sides make this a comparison of the whole line, so
        // "OnUnitActiveSec=1h" cannot be found as part of a longer entry.
        QVERIFY(lesen(ordner_ + QStringLiteral("/Kelvaro_Abfrage.timer")).contains(QLatin1Char('\n') + timerzeile + QLatin1Char('\n')));
        // The program path is in quotes, which keeps a path with blanks together, and --auto
        // follows outside them.
        QVERIFY(lesen(ordner_ + QStringLiteral("/Kelvaro_Abfrage.service"))
                    .contains(QStringLiteral("ExecStart=\"") + QCoreApplication::applicationFilePath() + QStringLiteral("\" --auto\n")));
        // Looks for this command among those recorded; others may come before or after it.
        QVERIFY(attrappe->befehle.contains(QStringList{"systemctl", "--user", "enable", "--now", "Kelvaro_Abfrage.timer"}));
    }

    void einrichten_werkzeugfehler() {
        // Files can be written while systemctl still refuses. The tool's own error text then
        // becomes the message, without its trailing line break.
        attrappe->antwort = {true, false, 1, {}, QStringLiteral("Failed to connect to bus: No medium found\n"), {}};
        const auto [ok, text] = zeitplan::aufgabe_einrichten(QStringLiteral("intervall"), 4, {});
        QVERIFY(!ok);
        QCOMPARE(text, QStringLiteral("Failed to connect to bus: No medium found"));
    }

    void entfernen() {
        QVERIFY(zeitplan::aufgabe_einrichten(QStringLiteral("intervall"), 4, {}).first);
        // Forgets the commands of setting up, so the first one recorded is the one that removes
        // the task.
        attrappe->befehle.clear();
        auto [ok, text] = zeitplan::aufgabe_entfernen();
        QVERIFY(ok);
        QCOMPARE(text, QStringLiteral("Die Aufgabe wurde entfernt."));
        QCOMPARE(attrappe->befehle.first(), (QStringList{"systemctl", "--user", "disable", "--now", "Kelvaro_Abfrage.timer"}));
        // This time the text stands in the other output field, the fourth value instead of the
        // fifth, and still has to reach the message, trimmed at both ends.
        attrappe->antwort = {true, false, 5, QStringLiteral(" Unit Kelvaro_Abfrage.timer not loaded. \n"), {}, {}};
        std::tie(ok, text) = zeitplan::aufgabe_entfernen();
        QVERIFY(!ok);
        QCOMPARE(text, QStringLiteral("Unit Kelvaro_Abfrage.timer not loaded."));
    }

    void vorhanden() {
        // Existence is decided by the exit code of is-enabled, and the default answer is 0. That
        // single command is all it may run.
        QVERIFY(zeitplan::aufgabe_vorhanden());
        QCOMPARE(attrappe->befehle, (QList<QStringList>{{"systemctl", "--user", "is-enabled", "Kelvaro_Abfrage.timer"}}));
        attrappe->antwort.exitcode = 1;
        QVERIFY(!zeitplan::aufgabe_vorhanden());
        // A tool that could not be started counts as "no task", the same as a non-zero exit code.
        attrappe->antwort = {false, false, -1, {}, {}, QStringLiteral("fehlt")};
        QVERIFY(!zeitplan::aufgabe_vorhanden());
    }

    void autostart() {
        const QString datei = plattform::autostart_datei(QStringLiteral("Kelvaro"));
        // Makes sure the path lies in the test's own folder before the calls below write and
        // delete there.
        QVERIFY(datei.startsWith(ordner->pfad()));
        QVERIFY(!zeitplan::autostart_gesetzt());
        zeitplan::autostart_setzen(false);  // nothing to remove is fine
        zeitplan::autostart_setzen(true);
        QVERIFY(zeitplan::autostart_gesetzt());
        const QString inhalt = lesen(datei);
        // The closing quote is followed directly by the line end: autostart opens the program
        // without arguments, unlike the timer's service, which adds --auto.
        QVERIFY(inhalt.contains(QStringLiteral("\nExec=\"") + QCoreApplication::applicationFilePath() + QStringLiteral("\"\n")));
        QVERIFY(!inhalt.contains(QStringLiteral("--auto")));
        zeitplan::autostart_setzen(false);
        QVERIFY(!zeitplan::autostart_gesetzt());
        // Autostart works through its file alone; no command is run for setting, asking or
        // removing it.
        QVERIFY(attrappe->befehle.isEmpty());
    }

    void hinweise() {
        QCOMPARE(zeitplan::aufgabe_kurzhinweis(), QStringLiteral(" · systemd"));
        QCOMPARE(zeitplan::aufgabe_hinweis(), QStringLiteral("systemd-Timer aktiv"));
        // The unit names expected in the tests above are written out, so a changed constant shows
        // up here as well as there.
        QCOMPARE(QString::fromLatin1(zeitplan::AUFGABENNAME), QStringLiteral("Kelvaro_Abfrage"));
    }
};

// No window is needed, so a QCoreApplication is enough; it also supplies the program path the unit
// and autostart checks compare with.
QTEST_GUILESS_MAIN(TestZeitplan)
#include "test_zeitplan.moc"
