#pragma once
// The scheduled quiet run and the start with the session, behind the operating system.
//
// Windows: a task of the task scheduler (schtasks.exe with a task XML) and the value under
// HKCU\Software\Microsoft\Windows\CurrentVersion\Run. Linux: a systemd user timer with its
// service in $XDG_CONFIG_HOME/systemd/user, driven through `systemctl --user`, and the entry
// $XDG_CONFIG_HOME/autostart/<name>.desktop. Files are written atomically.
//
// Every tool runs through `befehl_ausfuehren` with an argument list (never a shell), without a
// window and with a time limit; tests replace the runner to record the commands and fake the
// exit codes.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>
#include <utility>

namespace plattform {

struct Befehlsergebnis {
    bool gestartet = false;           // the tool could be started at all
    bool zeitueberschritten = false;  // killed at the time limit
    int exitcode = -1;
    QString ausgabe;                  // standard output
    QString fehlerausgabe;            // standard error
    QString fehlertext;               // why it could not start (German), when not gestartet
};

using Befehlslaeufer =
    std::function<Befehlsergebnis(const QString& programm, const QStringList& argumente, int zeitgrenze_ms)>;

// Replaces the runner; an empty function restores the real one (QProcess).
void befehlslaeufer_setzen(Befehlslaeufer laeufer);

// The time limit of every tool command of this layer.
inline constexpr int BEFEHL_ZEITGRENZE_MS = 20000;

Befehlsergebnis befehl_ausfuehren(const QString& programm, const QStringList& argumente,
                                  int zeitgrenze_ms = BEFEHL_ZEITGRENZE_MS);

struct Aufgabenplan {
    bool taeglich = false;
    int stunden = 24;      // interval mode: hours between runs
    QTime uhrzeit;         // daily mode: time of day
    QDateTime erster_start;  // first start (the interval's anchor on Windows)
    QString programm;      // absolute path of the executable, started with "--auto"
};

// Creates the task `name`, replacing one that exists. (true, "") or (false, the tool's error
// output, else its normal output, or why it could not run).
std::pair<bool, QString> aufgabe_anlegen(const QString& name, const Aufgabenplan& plan);
// Removes the task. (true, "") or (false, as above).
std::pair<bool, QString> aufgabe_loeschen(const QString& name);
// Whether the task exists: the query ends with exit code 0; false on any failure.
bool aufgabe_existiert(const QString& name);

// Whether the user's autostart entry `name` exists and can be read.
bool autostart_vorhanden(const QString& name);
// Writes the entry that starts `programm` normally (no arguments). Throws
// basis::Laufzeitfehler when it cannot be written.
void autostart_schreiben(const QString& name, const QString& programm);
// Deletes the entry; a missing one is fine. Throws basis::Laufzeitfehler when it stays.
void autostart_loeschen(const QString& name);

// The untranslated German names of this system's components, for texts around the task:
// the short marker after the schedule label and the sentence for its tool tip.
QString aufgabe_kurzhinweis();   // " · Windows" / " · systemd"
QString aufgabe_hinweis();       // "Windows-Aufgabe aktiv" / "systemd-Timer aktiv"

// The Linux building blocks, public so that tests can check their form.
// The user's configuration base: XDG_CONFIG_HOME when absolute, else ~/.config.
QString konfig_basis();
QString systemd_ordner();                        // <konfig>/systemd/user
QString autostart_datei(const QString& name);    // <konfig>/autostart/<name>.desktop
// A value as one double-quoted systemd word: backslash, quote and control characters
// escaped, '%' doubled (no %-expansion); with `in_befehl` also '$' doubled (variable expansion
// of command lines).
QString systemd_wort(const QString& wert, bool in_befehl);
QString service_inhalt(const QString& programm);
QString timer_inhalt(const QString& name, const Aufgabenplan& plan);
// The Exec value of a desktop entry: the argument quoted by the desktop-entry rules, field
// codes escaped, then the string escapes of the file format applied.
QString desktop_exec(const QString& programm);
QString desktop_inhalt(const QString& programm);

}  // namespace plattform
