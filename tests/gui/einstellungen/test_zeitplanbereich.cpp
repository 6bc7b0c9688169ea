// The settings dialog's schedule controls with a recording runner in place of the system's
// tool: the rhythm hint follows mode, interval and time; the task is set up with the values
// shown, removed, and its state shown; failures keep the status line and give the button back.
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "einstellungen/zeitplanbereich.h"
#include "plattform/aufgabe.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QtTest>

#include <memory>

namespace {

// Runs the schedule functions on a hand-built set of widgets while a recording command runner
// takes the place of the system's tool. Felder creates the widgets and hands them over as
// Zeitfelder; the runner installed in init notes each command in befehle and returns the current
// antwort, so a test steers success or failure by changing that value between calls. The timer
// file, by contrast, is really written and removed, and the message boxes are read from the
// recorder.
QString s(const char* t) { return QString::fromUtf8(t); }

// The schedule widgets as the dialog builds them.
struct Felder {
    // Declared first because the widgets below take it as their parent while they are being
    // constructed. It also deletes them when a Felder goes out of scope.
    QWidget fenster;
    QComboBox* modus = new QComboBox(&fenster);
    QSpinBox* stunden = new QSpinBox(&fenster);
    QTimeEdit* uhrzeit = new QTimeEdit(&fenster);
    QLabel* abstand = new QLabel(&fenster);
    QLabel* zeit = new QLabel(&fenster);
    QLabel* hinweis = new QLabel(&fenster);
    QPushButton* einrichten = new QPushButton(&fenster);
    QPushButton* weg = new QPushButton(&fenster);
    // Starts with a text that no schedule function writes, so fehlschlag can see that the line was
    // left alone.
    QLabel* status = new QLabel(s("alt"), &fenster);
    QCheckBox* an = new QCheckBox(&fenster);

    // The tests choose the mode by index, so the order matters: 0 is fixed intervals, 1 is once a
    // day. The second argument of addItem is the key stored with the entry.
    Felder() {
        modus->addItem(s("in festen Abständen"), s("intervall"));
        modus->addItem(s("einmal täglich"), s("taeglich"));
        stunden->setRange(1, 168);
        uhrzeit->setDisplayFormat(s("HH:mm"));
        // Starts with the four widgets hidden and disabled, so that hinweis can prove that
        // zeitfelder_zeigen shows and enables them.
        for (QWidget* w : {static_cast<QWidget*>(abstand), static_cast<QWidget*>(zeit), static_cast<QWidget*>(stunden),
                           static_cast<QWidget*>(uhrzeit)}) {
            w->hide();
            w->setEnabled(false);
        }
    }
    // The members are filled by position, so this order must match the declaration of Zeitfelder.
    // The result refers to widgets of this object and must not be used after it is gone.
    einstellungen::Zeitfelder zeitfelder() {
        return {modus, stunden, uhrzeit, abstand, zeit, hinweis, einrichten, weg, status, an};
    }
};

}  // namespace

class TestZeitplanbereich : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<testbib::Antworten> antworten;
    // One list per command: the program first, then its arguments.
    QList<QStringList> befehle;
    // What the runner returns for the next command. The runner reads it at each call, so a change
    // takes effect at once.
    plattform::Befehlsergebnis antwort;

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        antworten = std::make_unique<testbib::Antworten>();
        befehle.clear();
        // Tests overwrite single fields of this value, so it is set anew each time.
        antwort = {true, false, 0, {}, {}, {}};
        plattform::befehlslaeufer_setzen([this](const QString& p, const QStringList& a, int) {
            befehle.append(QStringList{p} + a);
            return antwort;
        });
    }
    void cleanup() {
        // The runner refers to this object and is process-wide, so it is removed before the rest
        // is taken down.
        plattform::befehlslaeufer_setzen({});
        antworten.reset();
        ordner.reset();
    }

    void hinweis_data() {
        QTest::addColumn<bool>("an");
        QTest::addColumn<int>("modus");
        QTest::addColumn<int>("stunden");
        QTest::addColumn<QTime>("uhrzeit");
        QTest::addColumn<QString>("text");
        // The sentence for two hours and more, with the count filled in by arg; one hour has its
        // own wording in its row.
        const QString abstand = s("Aktiv: Die Abfrage wiederholt sich alle %1 Stunden. Für einen festen täglichen "
                                  "Startzeitpunkt wählen Sie „einmal täglich“.");
        const QString aus = s("Aus: Solange das Programm läuft, startet keine Abfrage von selbst.");
        QTest::newRow("täglich 06:00") << true << 1 << 24 << QTime(6, 0)
                                       << s("Aktiv: Die Abfrage startet jeden Tag um 06:00 Uhr.");
        QTest::newRow("24 Stunden") << true << 0 << 24 << QTime(6, 0) << abstand.arg(24);
        // The count and its word agree.
        QTest::newRow("eine Stunde") << true << 0 << 1 << QTime(6, 0)
                                     << s("Aktiv: Die Abfrage wiederholt sich jede Stunde. Für einen festen täglichen "
                                          "Startzeitpunkt wählen Sie „einmal täglich“.");
        // The smallest count that takes the plural, next to the row for a single hour.
        QTest::newRow("zwei Stunden") << true << 0 << 2 << QTime(6, 0) << abstand.arg(2);
        // Unticked, the note says what the main window says: no automatic runs.
        QTest::newRow("aus, in Abständen") << false << 0 << 24 << QTime(6, 0) << aus;
        QTest::newRow("aus, täglich") << false << 1 << 24 << QTime(6, 0) << aus;
    }
    // Each of the four changes refreshes the hint; both fields are shown in either mode.
    void hinweis() {
        QFETCH(bool, an);
        QFETCH(int, modus);
        QFETCH(int, stunden);
        QFETCH(QTime, uhrzeit);
        QFETCH(QString, text);
        Felder f;
        const einstellungen::Zeitfelder z = f.zeitfelder();
        // Connects the four signals by hand, as no dialog does it here. The copy of z in each
        // lambda stays usable because f outlives the connections.
        QObject::connect(f.an, &QCheckBox::toggled, [z] { einstellungen::zeitfelder_zeigen(z); });
        QObject::connect(f.modus, &QComboBox::currentIndexChanged, [z] { einstellungen::zeitfelder_zeigen(z); });
        QObject::connect(f.stunden, &QSpinBox::valueChanged, [z] { einstellungen::zeitfelder_zeigen(z); });
        QObject::connect(f.uhrzeit, &QTimeEdit::timeChanged, [z] { einstellungen::zeitfelder_zeigen(z); });
        f.an->setChecked(an);
        f.modus->setCurrentIndex(modus);
        f.stunden->setValue(stunden);
        f.uhrzeit->setTime(uhrzeit);
        // Empties the hint, then changes the field the current mode does not use: 24 hours to 25
        // in daily mode, 06:00 to 06:01 in interval mode. The same text must come back, which
        // shows that this change refreshes the hint as well. At 168 the step goes down, since the
        // spin box would cut 169 back to 168 and send no signal.
        f.hinweis->clear();
        (modus == 1 ? f.stunden->setValue(stunden == 168 ? 167 : stunden + 1) : f.uhrzeit->setTime(uhrzeit.addSecs(60)));
        QCOMPARE(f.hinweis->text(), text);
        // The opposite tick must give another text, and ticking back must restore the first one.
        f.an->setChecked(!an);
        QVERIFY(f.hinweis->text() != text);
        f.an->setChecked(an);
        QCOMPARE(f.hinweis->text(), text);
        for (QWidget* w : {static_cast<QWidget*>(f.abstand), static_cast<QWidget*>(f.zeit), static_cast<QWidget*>(f.stunden),
                           static_cast<QWidget*>(f.uhrzeit)}) {
            // isHidden() and not isVisible(): the window is never shown, so its children would
            // count as not visible in any case.
            QVERIFY(!w->isHidden());
            QVERIFY(w->isEnabled());
        }
    }

    // Set up with the values shown, then removed: the remove button follows the outcome.
    void einrichten_und_entfernen() {
        Felder f;
        f.modus->setCurrentIndex(1);
        f.uhrzeit->setTime(QTime(7, 45));
        antwort.exitcode = 1;  // the query finds no timer
        einstellungen::aufgabe_status_aktualisieren(f.zeitfelder());
        // The failed query ends in the state "no timer", with nothing to remove, and not in an
        // error message.
        QVERIFY(!f.weg->isEnabled());
        QVERIFY(f.status->text().startsWith(s("Kein systemd-Timer eingerichtet.")));

        antwort.exitcode = 0;
        // Drops the query from above, so the check further down sees the commands of the set-up
        // alone.
        befehle.clear();
        einstellungen::aufgabe_einrichten(nullptr, f.zeitfelder());
        QVERIFY(f.weg->isEnabled());
        QVERIFY(f.einrichten->isEnabled());
        // overrideCursor() is null when no override is active, so a wait cursor left behind would
        // show up here.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(f.status->text().startsWith(s("systemd-Timer eingerichtet.")));
        QCOMPARE(antworten->gefragt().last().titel, s("systemd-Timer"));
        QCOMPARE(antworten->gefragt().last().meldungsart, rueckfrage::Art::information);
        QVERIFY(befehle.contains(QStringList{s("systemctl"), s("--user"), s("daemon-reload")}));
        // The commands are merely recorded, but the unit file is really written, so the chosen
        // time can be read back from it.
        QFile timer(plattform::systemd_ordner() + s("/Kelvaro_Abfrage.timer"));
        QVERIFY(timer.open(QIODevice::ReadOnly));
        QVERIFY(timer.readAll().contains("07:45"));

        einstellungen::aufgabe_entfernen(nullptr, f.zeitfelder());
        QVERIFY(!f.weg->isEnabled());
        QVERIFY(f.status->text().startsWith(s("Kein systemd-Timer eingerichtet.")));
        // Removing must delete the file as well as update the status line and the button.
        QVERIFY(!QFileInfo::exists(timer.fileName()));
    }

    // A failing tool: a warning with its text (the exit code when it said nothing), the status line
    // as it was, the set-up button enabled again.
    void fehlschlag_data() {
        QTest::addColumn<bool>("einrichten");
        QTest::addColumn<QString>("fehlerausgabe");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("Einrichten") << true << s("Failed to connect to bus") << s("Failed to connect to bus");
        // The exit code appears in the message only because the error output is empty; the row
        // above, with the same code, shows the tool's own text.
        QTest::newRow("Entfernen ohne Ausgabe") << false << QString() << s("Der Befehl endete mit dem Code 1.");
    }
    void fehlschlag() {
        QFETCH(bool, einrichten);
        QFETCH(QString, fehlerausgabe);
        QFETCH(QString, meldung);
        Felder f;
        // Enabled beforehand, so that the check at the end can tell whether the failure changed
        // it.
        f.weg->setEnabled(true);
        antwort.exitcode = 1;
        antwort.fehlerausgabe = fehlerausgabe;
        einrichten ? einstellungen::aufgabe_einrichten(nullptr, f.zeitfelder())
                   : einstellungen::aufgabe_entfernen(nullptr, f.zeitfelder());
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(antworten->gefragt().first().meldungsart, rueckfrage::Art::warnung);
        QCOMPARE(antworten->gefragt().first().text, meldung);
        // Neither failure may claim a new state: the line still holds the text from Felder.
        QCOMPARE(f.status->text(), s("alt"));
        QVERIFY(f.weg->isEnabled());
        QVERIFY(f.einrichten->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(TestZeitplanbereich)
#include "test_zeitplanbereich.moc"
