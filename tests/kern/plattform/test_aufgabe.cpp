// The system task and session autostart on Linux: unit files, the systemctl commands (through a
// recording runner, never the real tool), their failures, the quoting that keeps odd paths from
// changing a file's meaning, and the real runner on harmless commands.
#include "basis/fehler.h"
#include "bib/datenordner.h"
#include "bib/umgebung.h"
#include "plattform/aufgabe.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace plattform;

namespace {

// One command as the code under test issued it; zeitgrenze is in milliseconds, so the 20 s limit
// shows up as 20000.
struct Aufruf {
    QString programm;
    QStringList argumente;
    int zeitgrenze;
};

// Records every command; answers from a table keyed by the first argument after "--user".
struct Attrappe {
    QList<Aufruf> aufrufe;
    // Commands without an entry here succeed, so a test lists just the ones that should fail.
    QHash<QString, Befehlsergebnis> antworten;

    // The runner keeps a pointer to this object, so an Attrappe must stay where it was built and
    // exist before the first aufgabe_ call; otherwise that call would reach the real systemctl.
    Attrappe() {
        befehlslaeufer_setzen([this](const QString& p, const QStringList& a, int z) {
            aufrufe.append({p, a, z});
            // Index 0 is "--user", so {"--user", "enable", "--now", ...} gives the key "enable".
            // With fewer than two arguments the key is an empty string.
            const QString schluessel = a.size() > 1 ? a.at(1) : QString();
            if (antworten.contains(schluessel)) return antworten.value(schluessel);
            Befehlsergebnis ok;
            ok.gestartet = true;
            ok.exitcode = 0;
            return ok;
        });
    }
    // An empty function brings back the real runner, which echter_laeufer relies on, and drops the
    // pointer to this object before it dangles.
    ~Attrappe() { befehlslaeufer_setzen({}); }

    QList<QStringList> befehle() const {
        QList<QStringList> l;
        for (const Aufruf& a : aufrufe) l.append(QStringList{a.programm} + a.argumente);
        return l;
    }
};

// A command that started and ended by itself. The time-out flag and fehlertext keep their
// defaults, so existiert can switch on one flag at a time.
Befehlsergebnis beendet(int code, const QString& aus = {}, const QString& fehler = {}) {
    Befehlsergebnis e;
    e.gestartet = true;
    e.exitcode = code;
    e.ausgabe = aus;
    e.fehlerausgabe = fehler;
    return e;
}

QString lesen(const QString& pfad) {
    QFile f(pfad);
    // A missing file yields a marker instead of an error. A check that text is absent would pass
    // on that marker, so each test first checks for text that must be present.
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<fehlt>");
    return QString::fromUtf8(f.readAll());
}

// Reads one double-quoted systemd word back as systemd does (C escapes, %% and, in command
// lines, $$); `rest` gets what follows the closing quote.
QString systemd_lesen(const QString& wort, bool in_befehl, QString* rest = nullptr) {
    // Each way to fail has its own marker in angle brackets, so a failed comparison with the
    // expected value also tells which quoting rule was broken.
    if (!wort.startsWith(QLatin1Char('"'))) return QStringLiteral("<ohne anfuehrung>");
    QString aus;
    for (int i = 1; i < wort.size(); ++i) {
        const QChar c = wort.at(i);
        if (c == u'"') {
            // For "/opt/x" --auto the result is /opt/x and rest becomes " --auto" with its leading
            // blank. On the failure paths rest is left untouched.
            if (rest) *rest = wort.mid(i + 1);
            return aus;
        }
        if (c == u'\\') {
            const QChar n = wort.at(++i);
            if (n == u'n') aus += QLatin1Char('\n');
            else if (n == u't') aus += QLatin1Char('\t');
            else if (n == u'r') aus += QLatin1Char('\r');
            else if (n == u'x') {
                // For \x01, i stands on the x, the next two digits give 1, and i moves to the last
                // digit so that the loop steps past it. Each escape yields one QChar, so an umlaut
                // written as two escaped UTF-8 bytes would not read back as itself.
                aus += QChar(wort.mid(i + 1, 2).toInt(nullptr, 16));
                i += 2;
            } else aus += n;
        } else if (c == u'%') {
            // A single percent sign starts a specifier that systemd would expand, such as %h for
            // the home folder, so a literal one has to arrive doubled.
            if (wort.at(++i) != u'%') return QStringLiteral("<prozent-expansion>");
            aus += c;
        } else if (c == u'$' && in_befehl) {
            // Only command lines substitute variables. Elsewhere a dollar stands for itself, so a
            // doubled one would read back as two and fail the comparison.
            if (wort.at(++i) != u'$') return QStringLiteral("<variable>");
            aus += c;
        } else aus += c;
    }
    // Reached only when the closing quote never came.
    return QStringLiteral("<offen>");
}

// Reads an Exec value back: string escapes of the file first, then the quoting rule.
QString desktop_lesen(const QString& wert) {
    // The two passes undo two layers of escaping. A path part \d is quoted to \\d and then escaped
    // for the file to \\\\d; this pass turns that back into \\d and the loop below into \d.
    QString roh;
    for (int i = 0; i < wert.size(); ++i) {
        if (wert.at(i) == u'\\' && i + 1 < wert.size()) {
            const QChar n = wert.at(++i);
            roh += n == u'n' ? QChar(u'\n') : n == u't' ? QChar(u'\t') : n == u'r' ? QChar(u'\r') : n == u's' ? QChar(u' ') : n;
        } else roh += wert.at(i);
    }
    // The whole value has to be one quoted word, so a trailing argument such as --auto fails here.
    // The size check catches a lone quote, which is both the first and the last character.
    if (!roh.startsWith(QLatin1Char('"')) || !roh.endsWith(QLatin1Char('"')) || roh.size() < 2)
        return QStringLiteral("<ohne anfuehrung>");
    QString aus;
    for (int i = 1; i < roh.size() - 1; ++i) {
        const QChar c = roh.at(i);
        if (c == u'\\') {
            const QChar n = roh.at(++i);
            // Inside the quotes a backslash may precede just these four characters.
            if (n != u'"' && n != u'`' && n != u'$' && n != u'\\') return QStringLiteral("<falsches escape>");
            aus += n;
        } else if (c == u'"' || c == u'`' || c == u'$') {
            // A bare quote in the middle would mean that the word ended early, so "a" "b" is
            // caught here although it starts and ends with a quote.
            return QStringLiteral("<roh reserviert>");
        } else if (c == u'%') {
            // A single percent sign would be a field code such as %f, which the launcher replaces
            // or removes; %% stands for one literal sign.
            if (roh.at(++i) != u'%') return QStringLiteral("<feldcode>");
            aus += c;
        } else aus += c;
    }
    return aus;
}

// A daily plan. The first start falls on the same time of day, so the two fields cannot contradict
// each other.
Aufgabenplan taeglich_um(int h, int m) {
    Aufgabenplan p;
    p.taeglich = true;
    p.uhrzeit = QTime(h, m);
    p.erster_start = QDateTime(QDate(2026, 1, 16), p.uhrzeit);
    p.programm = QStringLiteral("/opt/kelvaro/kelvaro");
    return p;
}

// An interval plan. It leaves taeglich at its default, and anlegen_ersetzt_und_startet_neu checks
// that no calendar line results.
Aufgabenplan alle(int stunden) {
    Aufgabenplan p;
    p.stunden = stunden;
    p.erster_start = QDateTime(QDate(2026, 1, 16), QTime(10, 0));
    p.programm = QStringLiteral("/opt/kelvaro/kelvaro");
    return p;
}

// These lists are compared whole, so the argument order counts as well. They name the timer and
// not the service, because the timer is what starts the service.
const QStringList RELOAD{"systemctl", "--user", "daemon-reload"};
const QStringList ENABLE{"systemctl", "--user", "enable", "--now", "Kelvaro_Abfrage.timer"};
// Needed besides "enable --now", which leaves a timer that is already running alone, so a changed
// schedule would not take effect at once.
const QStringList RESTART{"systemctl", "--user", "restart", "Kelvaro_Abfrage.timer"};
const QStringList DISABLE{"systemctl", "--user", "disable", "--now", "Kelvaro_Abfrage.timer"};

}  // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for its
// namesake, which then runs once per row. init and cleanup surround each of these runs.
class TestAufgabe : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;

    // Spells the path out instead of asking systemd_ordner, so a wrong folder in the tested code
    // shows up. It needs ordner and thus works only between init and cleanup.
    QString einheit(const QString& endung) const {
        return ordner->home() + QStringLiteral("/.config/systemd/user/Kelvaro_Abfrage") + endung;
    }

private slots:
    // A new folder for each run matters: anlegen_taeglich_neu expects no restart, which holds only
    // if no earlier task left its unit files behind.
    void init() { ordner = std::make_unique<testbib::Datenordner>(); }
    void cleanup() {
        befehlslaeufer_setzen({});
        ordner.reset();
    }

    void ordner_folgen_xdg() {
        QCOMPARE(systemd_ordner(), ordner->home() + QStringLiteral("/.config/systemd/user"));
        {
            // The XDG rules demand absolute paths, so a relative value counts as not set and the
            // result falls back to .config in the home folder. The braces end this override before
            // the next one for the same variable begins.
            const testbib::Umgebung relativ("XDG_CONFIG_HOME", QByteArray("nicht/absolut"));
            QCOMPARE(konfig_basis(), ordner->home() + QStringLiteral("/.config"));
        }
        const testbib::Umgebung ohne("XDG_CONFIG_HOME", std::nullopt);
        QCOMPARE(autostart_datei(QStringLiteral("Kelvaro")),
                 ordner->home() + QStringLiteral("/.config/autostart/Kelvaro.desktop"));
    }

    // A new task: both files, reload, enable; no restart. Every command with the 20 s limit.
    void anlegen_taeglich_neu() {
        Attrappe a;
        const auto [ok, text] = aufgabe_anlegen(QStringLiteral("Kelvaro_Abfrage"), taeglich_um(6, 5));
        QVERIFY2(ok, qPrintable(text));
        QCOMPARE(a.befehle(), (QList<QStringList>{RELOAD, ENABLE}));
        for (const Aufruf& x : a.aufrufe) QCOMPARE(x.zeitgrenze, 20000);
        const QString timer = lesen(einheit(QStringLiteral(".timer")));
        // Hour 6 and minute 5 must come out padded as 06:05:00. The leading line break pins the
        // directive to the start of a line. Persistent makes systemd catch up on a run missed
        // while the machine was off.
        QVERIFY2(timer.contains(QStringLiteral("\nOnCalendar=*-*-* 06:05:00\nPersistent=true\n")), qPrintable(timer));
        QVERIFY(timer.contains(QStringLiteral("\nUnit=Kelvaro_Abfrage.service\n")));
        QVERIFY(timer.contains(QStringLiteral("[Install]\nWantedBy=timers.target\n")));
        QVERIFY(!timer.contains(QStringLiteral("OnActiveSec")));
        const QString service = lesen(einheit(QStringLiteral(".service")));
        QVERIFY(service.contains(QStringLiteral("\nType=oneshot\n")));
        // The program sits inside the quotes and --auto outside, so systemd passes the option as a
        // separate argument.
        QVERIFY(service.contains(QStringLiteral("\nExecStart=\"/opt/kelvaro/kelvaro\" --auto\n")));
        // The offscreen platform lets a Qt program run from a timer without a display.
        QVERIFY(service.contains(QStringLiteral("\nEnvironment=\"QT_QPA_PLATFORM=offscreen\"\n")));
        QVERIFY(service.contains(QStringLiteral("\nEnvironment=\"APPDATA=") + ordner->roaming() + QStringLiteral("\"\n")));
    }

    // Replacing an existing task rewrites the schedule and restarts the running timer.
    void anlegen_ersetzt_und_startet_neu() {
        Attrappe a;
        QVERIFY(aufgabe_anlegen(QStringLiteral("Kelvaro_Abfrage"), taeglich_um(6, 0)).first);
        a.aufrufe.clear();
        QVERIFY(aufgabe_anlegen(QStringLiteral("Kelvaro_Abfrage"), alle(12)).first);
        // No query is among the expected commands, so the earlier task has to be recognised
        // without asking systemctl.
        QCOMPARE(a.befehle(), (QList<QStringList>{RELOAD, ENABLE, RESTART}));
        const QString timer = lesen(einheit(QStringLiteral(".timer")));
        // The first directive sets the first run 12 hours after the timer starts, the second each
        // later run 12 hours after the service was last activated.
        QVERIFY2(timer.contains(QStringLiteral("\nOnActiveSec=12h\nOnUnitActiveSec=12h\n")), qPrintable(timer));
        // Leftovers of the daily plan would add a second trigger, so the old file must be replaced
        // and not extended.
        QVERIFY(!timer.contains(QStringLiteral("OnCalendar")));
        QVERIFY(!timer.contains(QStringLiteral("Persistent")));
    }

    void anlegen_fehler_data() {
        QTest::addColumn<QString>("schritt");
        QTest::addColumn<int>("art");  // 0 exit 1, 1 not started, 2 time-out
        QTest::addColumn<QString>("stderr_");
        QTest::addColumn<QString>("stdout_");
        QTest::addColumn<QString>("meldung");
        // Counts the commands including the one that fails: a failing reload stops after 1, a
        // failing enable after 2. Nothing may run after a failure.
        QTest::addColumn<int>("befehle");
        // The message is chosen in order: trimmed error output, then trimmed normal output, then a
        // sentence with the exit code. The "x" in the normal output shows that the error output
        // wins.
        QTest::newRow("reload-fehlerausgabe") << "daemon-reload" << 0 << "  Failed to connect to bus\n" << "x" << "Failed to connect to bus" << 1;
        // Error output of blanks only counts as empty, so the normal output is used.
        QTest::newRow("enable-normale-ausgabe") << "enable" << 0 << " \n" << " nur stdout \n" << "nur stdout" << 2;
        QTest::newRow("enable-stumm") << "enable" << 0 << "" << "" << "Der Befehl endete mit dem Code 1." << 2;
        QTest::newRow("nicht-startbar") << "daemon-reload" << 1 << "" << "" << "kein systemctl" << 1;
        QTest::newRow("zeitueberschreitung") << "enable" << 2 << "" << "" << "zu langsam" << 2;
    }
    void anlegen_fehler() {
        QFETCH(QString, schritt);
        QFETCH(int, art);
        QFETCH(QString, stderr_);
        QFETCH(QString, stdout_);
        QFETCH(QString, meldung);
        QFETCH(int, befehle);
        Attrappe a;
        Befehlsergebnis e = beendet(1, stdout_, stderr_);
        // The first two values are gestartet and zeitueberschritten, the last is fehlertext. For
        // these two kinds of failure that text must come back unchanged.
        if (art == 1) e = Befehlsergebnis{false, false, -1, {}, {}, QStringLiteral("kein systemctl")};
        if (art == 2) e = Befehlsergebnis{true, true, -1, {}, {}, QStringLiteral("zu langsam")};
        a.antworten.insert(schritt, e);
        const auto [ok, text] = aufgabe_anlegen(QStringLiteral("Kelvaro_Abfrage"), alle(3));
        QVERIFY(!ok);
        QCOMPARE(text, meldung);
        QCOMPARE(a.aufrufe.size(), befehle);
    }

    // A folder that cannot be made is a failure pair, not an exception, and runs no command.
    void anlegen_ordner_blockiert() {
        Attrappe a;
        // Only the parent is made as a folder. A plain file then takes the name "user", so
        // creating the unit folder has to fail.
        QDir().mkpath(ordner->home() + QStringLiteral("/.config/systemd"));
        QFile sperre(ordner->home() + QStringLiteral("/.config/systemd/user"));
        QVERIFY(sperre.open(QIODevice::WriteOnly));
        sperre.close();
        const auto [ok, text] = aufgabe_anlegen(QStringLiteral("Kelvaro_Abfrage"), alle(3));
        QVERIFY(!ok);
        QVERIFY2(text.contains(QStringLiteral("systemd/user")), qPrintable(text));
        QVERIFY(a.aufrufe.isEmpty());
    }

    void loeschen() {
        Attrappe a;
        QVERIFY(aufgabe_anlegen(QStringLiteral("Kelvaro_Abfrage"), alle(3)).first);
        a.aufrufe.clear();
        const auto [ok, text] = aufgabe_loeschen(QStringLiteral("Kelvaro_Abfrage"));
        QVERIFY2(ok, qPrintable(text));
        // The timer is stopped first; the reload comes last, because the manager forgets the units
        // only when it reads the folder again without them.
        QCOMPARE(a.befehle(), (QList<QStringList>{DISABLE, RELOAD}));
        QVERIFY(!QFile::exists(einheit(QStringLiteral(".timer"))));
        QVERIFY(!QFile::exists(einheit(QStringLiteral(".service"))));
    }

    // When the timer cannot be stopped its files stay, so the state on disk matches the system.
    void loeschen_fehler_laesst_dateien() {
        Attrappe a;
        QVERIFY(aufgabe_anlegen(QStringLiteral("Kelvaro_Abfrage"), alle(3)).first);
        // The line break at the end of the output must be gone from the reported text.
        a.antworten.insert(QStringLiteral("disable"), beendet(1, {}, QStringLiteral("Unit not loaded.\n")));
        const auto [ok, text] = aufgabe_loeschen(QStringLiteral("Kelvaro_Abfrage"));
        QVERIFY(!ok);
        QCOMPARE(text, QStringLiteral("Unit not loaded."));
        QVERIFY(QFile::exists(einheit(QStringLiteral(".timer"))));
    }

    void existiert_data() {
        QTest::addColumn<int>("art");  // 0 exit code below, 1 not started, 2 time-out
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("erwartet");
        QTest::newRow("aktiviert") << 0 << 0 << true;
        QTest::newRow("deaktiviert") << 0 << 1 << false;
        QTest::newRow("unbekannt") << 0 << 4 << false;
        // This row and the next keep exit code 0, so the result can turn false only because of the
        // flag that existiert sets.
        QTest::newRow("nicht-startbar") << 1 << 0 << false;
        QTest::newRow("zeitueberschreitung") << 2 << 0 << false;
    }
    void existiert() {
        QFETCH(int, art);
        QFETCH(int, code);
        QFETCH(bool, erwartet);
        Attrappe a;
        Befehlsergebnis e = beendet(code);
        if (art == 1) e.gestartet = false;
        if (art == 2) e.zeitueberschritten = true;
        a.antworten.insert(QStringLiteral("is-enabled"), e);
        QCOMPARE(aufgabe_existiert(QStringLiteral("Kelvaro_Abfrage")), erwartet);
        QCOMPARE(a.befehle(), (QList<QStringList>{{"systemctl", "--user", "is-enabled", "Kelvaro_Abfrage.timer"}}));
    }

    void systemd_quoting_data() {
        QTest::addColumn<QString>("wert");
        QTest::newRow("einfach") << "/opt/kelvaro/kelvaro";
        QTest::newRow("leerzeichen") << "/home/a b/Kel varo";
        // Unescaped, the inner quote would end the word and turn --evil into an argument of its
        // own.
        QTest::newRow("anfuehrung") << "/x/\" --evil \"/y";
        // The value ends in a backslash, which would swallow the closing quote if it were not
        // escaped.
        QTest::newRow("backslash") << "/x\\\" y\\";
        // A pair that is already doubled needs doubling too: %%n has to be written as %%%%n to
        // read back as %%n.
        QTest::newRow("prozent") << "/x/%h/%%n";
        QTest::newRow("dollar") << "/x/$HOME/${PATH}";
        // A raw line break would start a second directive. The control character at the end has to
        // survive as well.
        QTest::newRow("zeilenumbruch") << "/x\nExecStart=/bin/evil\r\t\x01";
        QTest::newRow("umlaut") << "/home/jörg/Kelvaro";
    }
    // Every odd value reads back to itself, as one word, on one line.
    void systemd_quoting() {
        QFETCH(QString, wert);
        for (const bool befehl : {false, true}) {
            const QString wort = systemd_wort(wert, befehl);
            QVERIFY(!wort.contains(QLatin1Char('\n')));
            QVERIFY(!wort.contains(QLatin1Char('\r')));
            // Preset to a value that cannot pass, so the empty string checked below proves that
            // the reader reached the closing quote with nothing after it.
            QString rest = QStringLiteral("<nichts>");
            QCOMPARE(systemd_lesen(wort, befehl, &rest), wert);
            QCOMPARE(rest, QString());
        }
        QVERIFY(!systemd_wort(QStringLiteral("a$b"), false).contains(QStringLiteral("$$")));
    }

    // A data folder with quotes, blanks and a line break stays one Environment line each; the
    // service has exactly its own directives.
    void service_mit_seltsamen_pfaden() {
        // If the line break got through, the text after it would form an ExecStart line of its
        // own.
        const QByteArray boese("/tmp/a b\"\nExecStart=/bin/evil \"%h$X");
        const testbib::Umgebung daten("XDG_DATA_HOME", boese);
        const testbib::Umgebung lokal("LOCALAPPDATA", std::nullopt);
        const QString programm = QStringLiteral("/opt/Kel varo/\"prog\" $1 %i");
        const QString inhalt = service_inhalt(programm);
        // Splitting at raw line breaks cuts the text where systemd would see lines, so an injected
        // directive becomes an entry of its own and raises the count of exec to 2.
        const QStringList zeilen = inhalt.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList exec;
        QStringList umgebung;
        for (const QString& z : zeilen) {
            // The offsets 10 and 12 are the lengths of "ExecStart=" and "Environment=". Lines that
            // match neither must be a section header, the description or the type; anything else
            // fails the test.
            if (z.startsWith(QLatin1String("ExecStart="))) exec << z.mid(10);
            else if (z.startsWith(QLatin1String("Environment="))) umgebung << systemd_lesen(z.mid(12), false);
            else QVERIFY2(z.startsWith(QLatin1Char('[')) || z.startsWith(QLatin1String("Description=")) ||
                              z == QLatin1String("Type=oneshot"),
                          qPrintable(z));
        }
        QCOMPARE(exec.size(), 1);
        QString rest;
        QCOMPARE(systemd_lesen(exec.first(), true, &rest), programm);
        QCOMPARE(rest, QStringLiteral(" --auto"));
        QVERIFY(umgebung.contains(QStringLiteral("XDG_DATA_HOME=") + QString::fromUtf8(boese)));
        QVERIFY(umgebung.contains(QStringLiteral("QT_QPA_PLATFORM=offscreen")));
        QVERIFY(umgebung.contains(QStringLiteral("APPDATA=") + ordner->roaming()));
        // A variable that is not set is left out altogether instead of being written with an empty
        // value.
        QVERIFY(!inhalt.contains(QStringLiteral("LOCALAPPDATA")));
    }

    void desktop_quoting_data() {
        QTest::addColumn<QString>("programm");
        QTest::newRow("einfach") << "/usr/bin/kelvaro";
        QTest::newRow("leerzeichen") << "/home/a b/kelvaro";
        QTest::newRow("reserviert") << "/x/\"a\"/`b`/$c/\\d";
        QTest::newRow("feldcode") << "/x/%f/%%u";
        // A raw line break would add a second Exec key, which the count of Exec lines would show.
        QTest::newRow("zeilenumbruch") << "/x\nExec=/bin/evil";
    }
    void desktop_quoting() {
        QFETCH(QString, programm);
        const QString inhalt = desktop_inhalt(programm);
        const QStringList zeilen = inhalt.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList exec;
        for (const QString& z : zeilen)
            if (z.startsWith(QLatin1String("Exec="))) exec << z.mid(5);
        QCOMPARE(exec.size(), 1);
        QCOMPARE(desktop_lesen(exec.first()), programm);
        // The session start opens the program without the option that the timer's service passes.
        QVERIFY(!exec.first().contains(QStringLiteral("--auto")));
        QVERIFY(zeilen.contains(QStringLiteral("Type=Application")));
        QVERIFY(zeilen.contains(QStringLiteral("Name=Kelvaro")));
    }

    void autostart_eintrag() {
        const QString datei = autostart_datei(QStringLiteral("Kelvaro"));
        QVERIFY(!autostart_vorhanden(QStringLiteral("Kelvaro")));
        autostart_loeschen(QStringLiteral("Kelvaro"));  // missing is fine
        autostart_schreiben(QStringLiteral("Kelvaro"), QStringLiteral("/opt/alt"));
        // Writing again under the same name replaces the entry; the checks below look for the new
        // path and the absence of the old one.
        autostart_schreiben(QStringLiteral("Kelvaro"), QStringLiteral("/opt/neu"));
        QVERIFY(autostart_vorhanden(QStringLiteral("Kelvaro")));
        const QString inhalt = lesen(datei);
        QVERIFY(inhalt.startsWith(QStringLiteral("[Desktop Entry]\n")));
        QVERIFY(inhalt.contains(QStringLiteral("\nExec=\"/opt/neu\"\n")));
        QVERIFY(!inhalt.contains(QStringLiteral("/opt/alt")));
        // Only the entry itself lands in the folder (no temporary leftovers).
        QCOMPARE(QDir(QFileInfo(datei).absolutePath()).entryList(QDir::Files), QStringList{"Kelvaro.desktop"});
        autostart_loeschen(QStringLiteral("Kelvaro"));
        QVERIFY(!autostart_vorhanden(QStringLiteral("Kelvaro")));
        QVERIFY(!QFile::exists(datei));
    }

    void autostart_unlesbar_und_unschreibbar() {
        const QString datei = autostart_datei(QStringLiteral("Kelvaro"));
        autostart_schreiben(QStringLiteral("Kelvaro"), QStringLiteral("/opt/k"));
        QFile::setPermissions(datei, QFileDevice::Permissions());
        // Permission bits do not stop root, so the test tries whether the file still opens and
        // skips the unreadable case if it does.
        const bool root = QFile(datei).open(QIODevice::ReadOnly);
        if (!root) QVERIFY(!autostart_vorhanden(QStringLiteral("Kelvaro")));
        // Gives the owner access again so that the rest of the test works on an ordinary file.
        QFile::setPermissions(datei, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(QFile::remove(datei));
        // The autostart folder is a file: writing must fail loudly.
        QVERIFY(QDir(QFileInfo(datei).absolutePath()).removeRecursively());
        // A file now has the folder's name, so the folder can be neither used nor created. This
        // also blocks root, unlike the permission bits above.
        QFile sperre(QFileInfo(datei).absolutePath());
        QVERIFY(sperre.open(QIODevice::WriteOnly));
        sperre.close();
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler,
                                 autostart_schreiben(QStringLiteral("Kelvaro"), QStringLiteral("/opt/k")));
        // The query answers false in the same situation in which writing throws.
        QVERIFY(!autostart_vorhanden(QStringLiteral("Kelvaro")));
    }

    // The real runner on harmless programs: exit codes, output, a missing tool and the limit.
    void echter_laeufer() {
        befehlslaeufer_setzen({});
        // One command covers three results: the exit code arrives unchanged, and the two output
        // streams stay apart.
        Befehlsergebnis e = befehl_ausfuehren(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo aus; echo fehl >&2; exit 3")});
        QVERIFY(e.gestartet);
        QVERIFY(!e.zeitueberschritten);
        QCOMPARE(e.exitcode, 3);
        QCOMPARE(e.ausgabe, QStringLiteral("aus\n"));
        QCOMPARE(e.fehlerausgabe, QStringLiteral("fehl\n"));

        // A program that cannot start is reported through gestartet and a text, not through an
        // exception.
        e = befehl_ausfuehren(ordner->pfad() + QStringLiteral("/gibt-es-nicht"), {});
        QVERIFY(!e.gestartet);
        QVERIFY(!e.fehlertext.isEmpty());

        QElapsedTimer uhr;
        uhr.start();
        // The limit of 300 ms cuts off a sleep of 10 s. Returning in under 5 s proves that the
        // runner did not wait for the end, with room for a slow machine.
        e = befehl_ausfuehren(QStringLiteral("sleep"), {QStringLiteral("10")}, 300);
        QVERIFY(e.gestartet);
        QVERIFY(e.zeitueberschritten);
        QVERIFY(uhr.elapsed() < 5000);
        QVERIFY(!e.fehlertext.isEmpty());
    }

    void hinweise_nennen_linux() {
        QCOMPARE(aufgabe_kurzhinweis(), QStringLiteral(" · systemd"));
        QCOMPARE(aufgabe_hinweis(), QStringLiteral("systemd-Timer aktiv"));
    }
};

// Creates a QCoreApplication instead of a GUI application, so the tests need no display.
QTEST_GUILESS_MAIN(TestAufgabe)
#include "test_aufgabe.moc"
