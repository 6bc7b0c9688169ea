#pragma once
// The schedule of automatic price runs: when the next one is due (from the settings and the
// time of the last automatic run, on the program's clock), its description for the window,
// and the operating system's scheduled task and session autostart for the program.

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>

namespace db {
class Datenbank;
}

namespace zeitplan {

// Name of the scheduled task (Linux: of the systemd timer and service units).
inline constexpr char AUFGABENNAME[] = "Kelvaro_Abfrage";

// The next planned automatic run, or nullopt when the schedule is off or a setting it needs
// cannot be read. Daily: the first time at `zeitplan_uhrzeit` strictly after `letzter_lauf`
// (without a last run: today at that time). Interval: `letzter_lauf` plus `zeitplan_stunden`
// hours (without a last run: now). Reads only settings and the clock.
std::optional<QDateTime> naechster_lauf(db::Datenbank& db);

// Whether the next planned run exists and has been reached.
bool ist_faellig(db::Datenbank& db);

// Stores now, or `zeitpunkt` (the run's end, for a stamp written later), as `letzter_lauf`
// (ISO, to the second). Only automatic runs call this.
void lauf_vermerken(db::Datenbank& db, const QString& zeitpunkt = QString());

// The main window's schedule label: its text ("Automatik aus", "Täglich 06:00", "Alle 24 Std.")
// and its tool tip (the next run), both from one reading of the stored settings. A switched-on
// schedule whose interval or time cannot be read plans no run, so it shows as off, with the
// reason in the tool tip.
struct Anzeige {
    QString kurz;
    QString tipp;
};
Anzeige anzeige(db::Datenbank& db);
// The tool tip alone.
QString beschreibung(db::Datenbank& db);

// The state of the automatic runs as the settings' controls stand, for the note under them:
// `kurz` as the label would say it, `hinweis` one sentence. `modus` "taeglich" is daily at
// `uhrzeit`, anything else every `stunden` hours; off says so whatever the rhythm.
struct Zustandstexte {
    QString kurz;
    QString hinweis;
};
Zustandstexte zustand_texte(bool aktiv, const QString& modus, int stunden, const QString& uhrzeit);

// Sets up the system task that starts the program with "--auto", replacing an existing one.
// `modus` "taeglich" or "intervall", `stunden` 1..168, `uhrzeit` "H:mm" / "HH:mm" (optional
// ":ss"). Returns (true, a message naming the rhythm and the first start) or (false, why not).
std::pair<bool, QString> aufgabe_einrichten(const QString& modus, int stunden, const QString& uhrzeit);
// (true, "Die Aufgabe wurde entfernt.") or (false, the tool's error text).
std::pair<bool, QString> aufgabe_entfernen();
// Whether the task exists. Asks the system synchronously: call only on display refreshes.
bool aufgabe_vorhanden();

// The session autostart entry is the truth; `mit_windows_starten` only mirrors it.
bool autostart_gesetzt();
// On: writes the entry for a normal start (no "--auto"); off: removes it (missing is fine).
// Throws basis::Laufzeitfehler when the entry cannot be written or removed.
void autostart_setzen(bool an);

// Translated texts naming this system's task component, for the schedule label: the short
// marker (" · Windows" on Windows) and the tool tip sentence ("Windows-Aufgabe aktiv").
QString aufgabe_kurzhinweis();
QString aufgabe_hinweis();

// The stored rhythm `zeitplan_modus`: "taeglich" (blanks around it aside) is daily, anything
// else ("intervall", an empty text as an older store holds it, a value from elsewhere) every
// `zeitplan_stunden` hours.
bool taeglich_lesen(const QString& modus);

// Lenient readers of the two schedule settings; nullopt when unreadable.
std::optional<QTime> uhrzeit_lesen(const QString& text);
std::optional<int> stunden_lesen(const QString& text);

}  // namespace zeitplan
