/*
 * Turns a schedule into the text the operating system expects, writes it to disk and has the
 * system's own tools load it. Each tool call passes through befehl_ausfuehren, which uses either a
 * replacement runner or QProcess; erfolgreich then judges the result and fehler_von words a
 * failure. The runner slot is the one piece of shared changeable state and is guarded by a mutex.
 * The task functions report failure in their returned pair, whereas writing and deleting the
 * autostart entry throw. Windows and Linux each have their own version of these functions, but the
 * systemd and desktop-entry text builders are compiled on both.
 */
#include "plattform/aufgabe.h"

#include "basis/fehler.h"
#include "plattform/ordner.h"
#include "sprache/sprache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QSaveFile>

#ifdef Q_OS_WIN
#include <QSettings>
#include <QTemporaryDir>
#include <windows.h>
#endif

namespace plattform {

using sprache::t;

namespace {

// A function-local static is built on first use, so the lock works even when another file's static
// initialisation runs a command.
QMutex& laeufer_sperre() {
    static QMutex m;
    return m;
}

// Touch the returned slot only while holding laeufer_sperre; an empty function in it means the
// real runner.
Befehlslaeufer& laeufer_ablage() {
    static Befehlslaeufer l;
    return l;
}

// Blocks the calling thread. Starting and finishing each get the full limit, so with 20000 ms a
// call can take about 42 seconds, counting the 2 seconds after a kill.
Befehlsergebnis echt_ausfuehren(const QString& programm, const QStringList& argumente, int zeitgrenze_ms) {
    Befehlsergebnis erg;
    QProcess p;
#ifdef Q_OS_WIN
    // Keeps a console tool from opening a console window of its own.
    p.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* a) {
        a->flags |= CREATE_NO_WINDOW;
    });
#endif
    // The two streams stay apart because fehler_von prefers error output to normal output.
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // A tool that asks a question reads end of file instead of waiting for an answer until the
    // time limit.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(programm, argumente, QIODevice::ReadOnly);
    if (!p.waitForStarted(zeitgrenze_ms)) {
        erg.fehlertext = t("„{programm}“ konnte nicht gestartet werden: {fehler}",
                           {{u"programm", programm}, {u"fehler", p.errorString()}});
        return erg;
    }
    erg.gestartet = true;
    if (!p.waitForFinished(zeitgrenze_ms)) {
        erg.zeitueberschritten = true;
        p.kill();
        // Gives the killed process a moment to end before `p` is destroyed. The exit code stays -1
        // on this path and the output is not collected.
        p.waitForFinished(2000);
        erg.fehlertext = t("„{programm}“ hat nicht rechtzeitig geantwortet.", {{u"programm", programm}});
        return erg;
    }
    erg.ausgabe = QString::fromLocal8Bit(p.readAllStandardOutput());
    erg.fehlerausgabe = QString::fromLocal8Bit(p.readAllStandardError());
    // The exit code means nothing after a crash; -1 makes sure erfolgreich does not take it for
    // success.
    erg.exitcode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (p.exitStatus() != QProcess::NormalExit)
        erg.fehlertext = t("„{programm}“ ist abgestürzt.", {{u"programm", programm}});
    return erg;
}

// A failed command as the text the user gets: its error output, else its normal output,
// else why it did not run or end.
QString fehler_von(const Befehlsergebnis& e) {
    // On these two paths the output fields were not filled, so the runner's own text is the one to
    // show.
    if (!e.gestartet || e.zeitueberschritten) return e.fehlertext;
    const QString fehler = e.fehlerausgabe.trimmed();
    if (!fehler.isEmpty()) return fehler;
    const QString normal = e.ausgabe.trimmed();
    if (!normal.isEmpty()) return normal;
    // Reached, for example, by a tool that crashed without printing anything.
    if (!e.fehlertext.isEmpty()) return e.fehlertext;
    return t("Der Befehl endete mit dem Code {code}.", {{u"code", QString::number(e.exitcode)}});
}

// Checks all three fields because a replacement runner can fill them in any combination.
bool erfolgreich(const Befehlsergebnis& e) {
    return e.gestartet && !e.zeitueberschritten && e.exitcode == 0;
}

// Writes `inhalt` to `pfad` in one step; the old file stays whole when anything fails.
void atomar_schreiben(const QString& pfad, const QByteArray& inhalt) {
    const QFileInfo info(pfad);
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(info.absolutePath()))
        throw basis::Laufzeitfehler(t("Der Ordner „{ordner}“ konnte nicht angelegt werden.",
                                      {{u"ordner", QDir::toNativeSeparators(info.absolutePath())}}));
    QSaveFile datei(pfad);
    // The chain stops at the first failing step. Without a successful commit, QSaveFile discards
    // its temporary file when it is destroyed.
    if (!datei.open(QIODevice::WriteOnly) || datei.write(inhalt) != inhalt.size() || !datei.commit())
        throw basis::Laufzeitfehler(t("Die Datei „{datei}“ konnte nicht geschrieben werden: {fehler}",
                                      {{u"datei", QDir::toNativeSeparators(pfad)}, {u"fehler", datei.errorString()}}));
}

#ifndef Q_OS_WIN
const QString SYSTEMCTL = QStringLiteral("systemctl");

Befehlsergebnis systemctl(const QStringList& argumente) {
    // --user addresses the user's own service manager, so no root rights are needed.
    return befehl_ausfuehren(SYSTEMCTL, QStringList{QStringLiteral("--user")} + argumente);
}
#endif

#ifdef Q_OS_WIN
// The key belongs to the current user, so writing it needs no administrator rights.
const QString RUN_SCHLUESSEL =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");

// Escapes <, >, & and the double quote, which is enough for element text: A&B becomes A&amp;B.
QString xml_text(const QString& s) {
    return s.toHtmlEscaped();
}

// The user's SID from whoami ("\"DOMAIN\\user\",\"S-1-5-...\""); empty when unknown.
QString benutzer_sid() {
    const Befehlsergebnis e = befehl_ausfuehren(QStringLiteral("whoami"),
                                                {QStringLiteral("/user"), QStringLiteral("/fo"),
                                                 QStringLiteral("csv"), QStringLiteral("/nh")});
    if (!erfolgreich(e)) return {};
    const QStringList teile = e.ausgabe.trimmed().split(QLatin1Char(','));
    if (teile.isEmpty()) return {};
    QString sid = teile.last().trimmed();
    if (sid.startsWith(QLatin1Char('"'))) sid.remove(0, 1);
    if (sid.endsWith(QLatin1Char('"'))) sid.chop(1);
    // Anything without the SID prefix counts as unknown, and aufgaben_xml then leaves the UserId
    // element out.
    return sid.startsWith(QLatin1String("S-")) ? sid : QString();
}

// `erster_start` must be valid, since an invalid date gives an empty StartBoundary. The time
// carries no zone, which the task scheduler reads as local time.
QString aufgaben_xml(const Aufgabenplan& plan, const QString& sid) {
    const QString start = plan.erster_start.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    QString ausloeser;
    // The time of day comes from `erster_start` here; `uhrzeit` is not used for the Windows task.
    if (plan.taeglich) {
        ausloeser = QStringLiteral(
                        "<CalendarTrigger><StartBoundary>%1</StartBoundary><Enabled>true</Enabled>"
                        "<ScheduleByDay><DaysInterval>1</DaysInterval></ScheduleByDay></CalendarTrigger>")
                        .arg(start);
    } else {
        // Six hours become PT6H. The repetition has no Duration element, so it goes on without
        // end.
        ausloeser = QStringLiteral(
                        "<TimeTrigger><Repetition><Interval>PT%1H</Interval><StopAtDurationEnd>false</StopAtDurationEnd>"
                        "</Repetition><StartBoundary>%2</StartBoundary><Enabled>true</Enabled></TimeTrigger>")
                        .arg(plan.stunden)
                        .arg(start);
    }
    // Either the complete element or nothing, never an empty UserId.
    const QString benutzer = sid.isEmpty() ? QString() : QStringLiteral("<UserId>%1</UserId>").arg(xml_text(sid));
    // A start while the last run is still going is ignored, a missed start is caught up when
    // possible, and a run is ended after four hours. The three texts are put in by a single arg
    // call, so a %1 inside the program path is not taken for a placeholder.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
               "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">"
               "<Triggers>%1</Triggers>"
               "<Principals><Principal id=\"Author\">%2<LogonType>InteractiveToken</LogonType>"
               "<RunLevel>LeastPrivilege</RunLevel></Principal></Principals>"
               "<Settings><MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>"
               "<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>"
               "<StopIfGoingOnBatteries>false</StopIfGoingOnBatteries><StartWhenAvailable>true</StartWhenAvailable>"
               "<Hidden>true</Hidden><Enabled>true</Enabled><ExecutionTimeLimit>PT4H</ExecutionTimeLimit></Settings>"
               "<Actions Context=\"Author\"><Exec><Command>%3</Command><Arguments>--auto</Arguments></Exec></Actions>"
               "</Task>\n")
        .arg(ausloeser, benutzer, xml_text(QDir::toNativeSeparators(plan.programm)));
}
#endif

}  // namespace

// A command already running keeps the runner it started with; the change applies to later calls.
void befehlslaeufer_setzen(Befehlslaeufer laeufer) {
    QMutexLocker l(&laeufer_sperre());
    laeufer_ablage() = std::move(laeufer);
}

// Copies the runner under the lock and calls it after release. Otherwise a slow tool would hold up
// other threads, and a runner that itself calls this function would deadlock on the non-recursive
// mutex.
Befehlsergebnis befehl_ausfuehren(const QString& programm, const QStringList& argumente, int zeitgrenze_ms) {
    Befehlslaeufer laeufer;
    {
        QMutexLocker l(&laeufer_sperre());
        laeufer = laeufer_ablage();
    }
    if (laeufer) return laeufer(programm, argumente, zeitgrenze_ms);
    return echt_ausfuehren(programm, argumente, zeitgrenze_ms);
}

QString konfig_basis() {
    const QString wert = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value such as "conf" is ignored, because the result would depend on the current
    // directory.
    if (!wert.isEmpty() && QDir::isAbsolutePath(wert)) return QDir::cleanPath(wert);
    return QDir::cleanPath(heimordner() + QStringLiteral("/.config"));
}

QString systemd_ordner() {
    return konfig_basis() + QStringLiteral("/systemd/user");
}

// `name` goes into the path unchanged, so it must be a plain file name, and the same one for
// writing, checking and deleting.
QString autostart_datei(const QString& name) {
    return konfig_basis() + QStringLiteral("/autostart/") + name + QStringLiteral(".desktop");
}

// Works character by character, so no escape is escaped again. With `in_befehl`, 50%$x becomes
// "50%%$$x"; without it the dollar stays single, because Environment= does not expand it and a
// doubled one would end up in the value. A control character such as 0x1b becomes \x1b, always
// with two digits.
QString systemd_wort(const QString& wert, bool in_befehl) {
    QString aus = QStringLiteral("\"");
    for (const QChar c : wert) {
        const char16_t u = c.unicode();
        if (u == u'\\') aus += QStringLiteral("\\\\");
        else if (u == u'"') aus += QStringLiteral("\\\"");
        else if (u == u'%') aus += QStringLiteral("%%");
        else if (u == u'$' && in_befehl) aus += QStringLiteral("$$");
        else if (u == u'\n') aus += QStringLiteral("\\n");
        else if (u == u'\t') aus += QStringLiteral("\\t");
        else if (u == u'\r') aus += QStringLiteral("\\r");
        else if (u < 0x20 || u == 0x7f)
            aus += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else aus += c;
    }
    aus += QLatin1Char('"');
    return aus;
}

// The environment is copied as it is now; if one of these variables changes later, the task has to
// be created again to pick it up.
QString service_inhalt(const QString& programm) {
    QString s = QStringLiteral("[Unit]\nDescription=Kelvaro scheduled price query\n\n[Service]\nType=oneshot\n");
    // The quiet run must open the same database as the program that set the task up, and
    // needs no display.
    static const char* const variablen[] = {"APPDATA", "LOCALAPPDATA", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                                            "XDG_CACHE_HOME"};
    for (const char* name : variablen) {
        // An unset variable is left out so that the usual default applies; one that is set but
        // empty is written as empty.
        if (!qEnvironmentVariableIsSet(name)) continue;
        // Name and value are quoted together as one word. Otherwise a space in
        // XDG_DATA_HOME=/home/a/my data would split it into two assignments.
        s += QStringLiteral("Environment=") +
             systemd_wort(QString::fromLatin1(name) + QLatin1Char('=') + qEnvironmentVariable(name), false) +
             QLatin1Char('\n');
    }
    s += QStringLiteral("Environment=") + systemd_wort(QStringLiteral("QT_QPA_PLATFORM=offscreen"), false) +
         QLatin1Char('\n');
    // --auto stands outside the quotes so that it arrives as a separate argument.
    s += QStringLiteral("ExecStart=") + systemd_wort(programm, true) + QStringLiteral(" --auto\n");
    return s;
}

// Does not use `erster_start`: the daily mode takes `uhrzeit`, and the interval counts from the
// moment the timer is activated.
QString timer_inhalt(const QString& name, const Aufgabenplan& plan) {
    QString s = QStringLiteral("[Unit]\nDescription=Kelvaro scheduled price query\n\n[Timer]\n");
    if (plan.taeglich) {
        // 07:30 gives *-*-* 07:30:00, every day. Persistent makes systemd catch up a run missed
        // while the machine was off.
        s += QStringLiteral("OnCalendar=*-*-* %1:00\nPersistent=true\n")
                 .arg(plan.uhrzeit.toString(QStringLiteral("HH:mm")));
    } else {
        // Both lines are needed: OnActiveSec brings the first run, and OnUnitActiveSec counts from
        // the last one, so alone it would have nothing to count from.
        s += QStringLiteral("OnActiveSec=%1h\nOnUnitActiveSec=%1h\n").arg(plan.stunden);
    }
    // `systemctl enable` needs the Install section to know which target the timer is linked to.
    s += QStringLiteral("Unit=%1.service\n\n[Install]\nWantedBy=timers.target\n").arg(name);
    return s;
}

// Applies two layers of escaping whose order matters: a$b is first quoted as "a\$b", and then the
// backslash is doubled for the file, giving "a\\$b". A single backslash in the path therefore ends
// up as four.
QString desktop_exec(const QString& programm) {
    // Quoting rule of the Exec key first ...
    QString zitiert = QStringLiteral("\"");
    for (const QChar c : programm) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') zitiert += QLatin1Char('\\');
        if (c == u'%') zitiert += QLatin1Char('%');  // a literal percent, not a field code
        zitiert += c;
    }
    zitiert += QLatin1Char('"');
    // ... then the string escapes of the file, which a reader undoes before unquoting.
    QString aus;
    for (const QChar c : zitiert) {
        if (c == u'\\') aus += QStringLiteral("\\\\");
        else if (c == u'\n') aus += QStringLiteral("\\n");
        else if (c == u'\t') aus += QStringLiteral("\\t");
        else if (c == u'\r') aus += QStringLiteral("\\r");
        else aus += c;
    }
    return aus;
}

// The path cannot break out of its line, because desktop_exec turns line breaks into escapes.
QString desktop_inhalt(const QString& programm) {
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=Kelvaro\nExec=") + desktop_exec(programm) +
           QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
}

#ifdef Q_OS_WIN

QString aufgabe_kurzhinweis() {
    return QStringLiteral(" · Windows");
}
QString aufgabe_hinweis() {
    return QStringLiteral("Windows-Aufgabe aktiv");
}

// The temporary folder is deleted when `ordner` goes out of scope, so it has to live until
// schtasks has read the XML.
std::pair<bool, QString> aufgabe_anlegen(const QString& name, const Aufgabenplan& plan) {
    QTemporaryDir ordner;
    if (!ordner.isValid()) return {false, t("Kein temporärer Ordner verfügbar.")};
    const QString pfad = ordner.filePath(QStringLiteral("aufgabe.xml"));
    const QString xml = aufgaben_xml(plan, benutzer_sid());
    QByteArray daten("\xFF\xFE", 2);  // UTF-16 LE with byte order mark, as the XML declares
    // utf16() yields two bytes per unit, low byte first on Windows, so "<" is stored as 3C 00.
    daten.append(reinterpret_cast<const char*>(xml.utf16()), xml.size() * 2);
    try {
        atomar_schreiben(pfad, daten);
    } catch (const basis::Fehler& f) {
        return {false, f.meldung()};
    }
    // /F replaces an existing task of this name without asking.
    const Befehlsergebnis e = befehl_ausfuehren(
        QStringLiteral("schtasks.exe"),
        {QStringLiteral("/Create"), QStringLiteral("/TN"), name, QStringLiteral("/XML"),
         QDir::toNativeSeparators(pfad), QStringLiteral("/F")});
    if (!erfolgreich(e)) return {false, fehler_von(e)};
    return {true, QString()};
}

// /F drops the confirmation question, which nobody could answer here. Deleting a task that does
// not exist is reported as a failure.
std::pair<bool, QString> aufgabe_loeschen(const QString& name) {
    const Befehlsergebnis e = befehl_ausfuehren(
        QStringLiteral("schtasks.exe"), {QStringLiteral("/Delete"), QStringLiteral("/TN"), name, QStringLiteral("/F")});
    if (!erfolgreich(e)) return {false, fehler_von(e)};
    return {true, QString()};
}

bool aufgabe_existiert(const QString& name) {
    return erfolgreich(befehl_ausfuehren(QStringLiteral("schtasks.exe"),
                                         {QStringLiteral("/Query"), QStringLiteral("/TN"), name}));
}

bool autostart_vorhanden(const QString& name) {
    QSettings run(RUN_SCHLUESSEL, QSettings::NativeFormat);
    return run.status() == QSettings::NoError && run.contains(name);
}

// The quotes keep a path with spaces together as one command. `name` must hold no slash or
// backslash, which QSettings would take as a path into a subkey.
void autostart_schreiben(const QString& name, const QString& programm) {
    QSettings run(RUN_SCHLUESSEL, QSettings::NativeFormat);
    run.setValue(name, QLatin1Char('"') + QDir::toNativeSeparators(programm) + QLatin1Char('"'));
    // setValue reports nothing itself; sync forces the write so that status() shows whether it
    // worked.
    run.sync();
    if (run.status() != QSettings::NoError)
        throw basis::Laufzeitfehler(t("Der Autostart-Eintrag konnte nicht geschrieben werden."));
}

void autostart_loeschen(const QString& name) {
    QSettings run(RUN_SCHLUESSEL, QSettings::NativeFormat);
    // Removing a missing value does nothing, so that case ends without an exception.
    run.remove(name);
    run.sync();
    if (run.status() != QSettings::NoError)
        throw basis::Laufzeitfehler(t("Der Autostart-Eintrag konnte nicht entfernt werden."));
}

#else

QString aufgabe_kurzhinweis() {
    return QStringLiteral(" · systemd");
}
QString aufgabe_hinweis() {
    return QStringLiteral("systemd-Timer aktiv");
}

// Both files must be in place before systemctl is told about them. If a later step fails they
// stay, and the next call overwrites them.
std::pair<bool, QString> aufgabe_anlegen(const QString& name, const Aufgabenplan& plan) {
    const QString ordner = systemd_ordner();
    const QString timer = name + QStringLiteral(".timer");
    const QString timer_datei = ordner + QLatin1Char('/') + timer;
    // Has to be asked before writing, since afterwards the file exists in any case.
    const bool bestand = QFileInfo::exists(timer_datei);
    try {
        atomar_schreiben(ordner + QLatin1Char('/') + name + QStringLiteral(".service"),
                         service_inhalt(plan.programm).toUtf8());
        atomar_schreiben(timer_datei, timer_inhalt(name, plan).toUtf8());
    } catch (const basis::Fehler& f) {
        return {false, f.meldung()};
    }
    // systemd works from its loaded copy of the unit files and sees new or changed ones only after
    // a reload.
    Befehlsergebnis e = systemctl({QStringLiteral("daemon-reload")});
    if (!erfolgreich(e)) return {false, fehler_von(e)};
    e = systemctl({QStringLiteral("enable"), QStringLiteral("--now"), timer});
    if (!erfolgreich(e)) return {false, fehler_von(e)};
    // An active timer keeps its old schedule until it is restarted.
    if (bestand) {
        e = systemctl({QStringLiteral("restart"), timer});
        if (!erfolgreich(e)) return {false, fehler_von(e)};
    }
    return {true, QString()};
}

// The timer is stopped and disabled while its unit file still exists, since systemctl reads the
// links to remove from it. If that fails, neither file is touched.
std::pair<bool, QString> aufgabe_loeschen(const QString& name) {
    const QString ordner = systemd_ordner();
    const QString timer = name + QStringLiteral(".timer");
    Befehlsergebnis e = systemctl({QStringLiteral("disable"), QStringLiteral("--now"), timer});
    if (!erfolgreich(e)) return {false, fehler_von(e)};
    for (const QString& datei : {ordner + QLatin1Char('/') + timer, ordner + QLatin1Char('/') + name + QStringLiteral(".service")}) {
        // A file that is already gone is skipped, so a half-finished removal does not fail here.
        if (QFileInfo::exists(datei) && !QFile::remove(datei))
            return {false, t("Die Datei „{datei}“ konnte nicht gelöscht werden.", {{u"datei", datei}})};
    }
    // Makes systemd forget the deleted units.
    e = systemctl({QStringLiteral("daemon-reload")});
    if (!erfolgreich(e)) return {false, fehler_von(e)};
    return {true, QString()};
}

// Asks whether the timer is enabled, not whether it is running at the moment.
bool aufgabe_existiert(const QString& name) {
    return erfolgreich(systemctl({QStringLiteral("is-enabled"), name + QStringLiteral(".timer")}));
}

bool autostart_vorhanden(const QString& name) {
    QFile datei(autostart_datei(name));
    // Opening the file tests readability as well, which a mere existence check would not.
    return datei.open(QIODevice::ReadOnly);
}

void autostart_schreiben(const QString& name, const QString& programm) {
    // atomar_schreiben also creates the autostart folder when the user has none yet.
    atomar_schreiben(autostart_datei(name), desktop_inhalt(programm).toUtf8());
}

void autostart_loeschen(const QString& name) {
    const QString pfad = autostart_datei(name);
    QFile datei(pfad);
    // Without this early return, remove() would fail on a missing file and lead to the exception
    // below.
    if (!datei.exists()) return;
    if (!datei.remove())
        throw basis::Laufzeitfehler(t("Die Datei „{datei}“ konnte nicht gelöscht werden: {fehler}",
                                      {{u"datei", pfad}, {u"fehler", datei.errorString()}}));
}

#endif

}  // namespace plattform
