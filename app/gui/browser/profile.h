#pragma once
// The registry of persistent browser profiles: one web-engine profile per named browser
// profile, each with its own storage folder and disk cache directly in the data folder, so a
// retailer shop stays logged in (or set to a branch) per profile. Every web-engine profile of
// the program comes from `profil`; nothing else creates one. GUI thread only.
//
// A profile's network side (its cookie database) is made once per process and never renewed:
// no cache path, type or size changes after its first page, no clearing of its HTTP cache; a
// renewed side may start without the cookie database and then neither reads nor writes the
// user's logins. Readings stay fresh all the same: a profile keeps no HTTP cache, chosen at its
// creation, so every read of a page, from every host and at any time, comes from the server.
// A shop's service worker answers from its own store; a price run loads a page it controls once
// more past it (lauf/abfragelauf.h).

#include <QPointer>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

class QWebEnginePage;
class QWebEngineProfile;

namespace db {
class Datenbank;
}

namespace browser {

// The default profile's name and its storage folder.
inline const QString STANDARD = QStringLiteral("Standard");
inline const QString STANDARD_ORDNER = QStringLiteral("browser");

// The profile of that name (empty: "Standard"), made and registered on first use; later
// calls return the same object. A folder name that is no profile folder, or an error of the
// engine or the file system, throws; nothing is registered then.
QWebEngineProfile* profil(const QString& name = STANDARD);

// The full path of the profile's storage folder, created when missing. The folder name comes
// from the folder map (a name it does not hold: "browser"); an empty one, or one that is not "browser" or
// "browser_" followed by [a-z0-9_-] is refused with basis::Laufzeitfehler, as is a folder
// that resolves outside the data folder.
QString speicherort(const QString& name = STANDARD);

// Whether `ordner` may name a profile folder: "browser" or "browser_" + [a-z0-9_-]+.
bool ist_profilordner(const QString& ordner);

// Replaces the map profile name -> storage folder: "Standard" maps to "browser", then every
// entry of `zuordnung`. An empty folder stays empty, and `speicherort` refuses such a profile
// (for "Standard" it means "browser"). Profiles that exist keep the folder they were made with.
void ordnerzuordnung_setzen(const std::map<QString, QString>& zuordnung);
// Whether profile `name` has an entry in the folder map and another name of the map names the
// same folder (a restored backup or a package can hold two records of one folder): its data
// then belongs to both.
bool ordner_geteilt(const QString& name);
// The same from every stored profile record, internal ones included; after each creation or
// rename of a profile, so that a new name never resolves to the default profile's folder.
void ordnerzuordnung_aus(db::Datenbank& datenbank);
const std::map<QString, QString>& ordnerzuordnung();

// Moves what the registry holds for profile `alt` (the profile object, its recorded user
// agent, its cookie mirror) to the name `neu`; empty names mean "Standard".
void profilname_umbenennen(const QString& alt, const QString& neu);

// A profile record made or renamed in `datenbank` (its answers as there), with the registry
// and the folder map following at once, so the name never resolves to another folder.
std::pair<bool, QString> profil_anlegen(db::Datenbank& datenbank, const QString& name,
                                        const QString& beschreibung = QString());
bool profil_umbenennen(db::Datenbank& datenbank, const QString& alt, const QString& neu);

// Whether the profile's storage folder already holds engine data ("Cookies", "Local
// Storage" or "Network"); creates the folder when missing.
bool profil_eingerichtet(const QString& name = STANDARD);

// Makes the default profile and each named one ahead of use; an error of one is ignored.
void profile_vorwaermen(const QStringList& namen = {});

// Starts the engine's own processes ahead of the first page the user waits for: a hidden
// page of an off-the-record profile of its own loads an empty document, and page and profile
// are then deleted, so no stored profile looks set up by it. Once per process, returning at
// once with that page; a later call does nothing and gives null.
QPointer<QWebEnginePage> motor_vorwaermen();
// Whether that warm-up has loaded its page; false before, while it runs and after it failed.
bool motor_bereit();
// Whether it was started and has not ended yet: a page loaded now waits for the engine.
bool motor_startet();

// The names of the profiles made so far, in the order they were made.
QStringList profilnamen();

// Decides once per process, before the engine starts, whether the program switches its
// sandbox off: only for the superuser, whom Chromium refuses it; what anyone else set stays
// as set, with a warning when it switches the sandbox off (detail::sandkasten_pruefen). The
// engine reads this when its first page or profile is made, whichever profile that is, so
// start-up calls it right after the application object; opening a profile calls it again for
// other entry points.
void sandkasten_fuer_root();

// Asks every profile's cookie store to load all cookies, then runs the event loop for
// `wartezeit_ms` milliseconds, so the engine writes its pending cookie work. Returns at once
// when no profile exists.
void daten_sichern(int wartezeit_ms = 1200);
// The same wait, ended as soon as the engine has answered: `ruhe_ms` after the last cookie the
// stores reported (or after the request, when none comes), at most `wartezeit_ms`. For the
// quit, whose last writes the profiles' end makes (profile_abbauen).
void daten_sichern_bis_ruhe(int wartezeit_ms, int ruhe_ms);
// Its first half, for callers that wait by a timer of their own: asks every profile's cookie
// store to load all cookies. False when no profile exists: then there is nothing to wait for.
bool daten_sichern_anstossen();

// The end of the process: deletes the pages still made on the profiles, then the profiles,
// while the application object still lives; only then does the engine write every cookie.
// Where the system shows the process's open files (Linux), it then waits, at most 5 s, until
// the engine has closed every profile's cookie file, which it does after that last write.
void profile_abbauen();

// --- Engine settings for all profiles

// The browser identification of all profiles; empty gives each its engine default without
// the "QtWebEngine/..." token.
void user_agent_setzen(const QString& ua);
const QString& user_agent();

// Whether the profiles load images automatically (pages may override it).
void bilder_laden_setzen(bool an);
bool bilder_laden_aktiv();

// The engine's user agent without its own product token, blanks trimmed.
QString ohne_engine_kennung(const QString& ua);

// The path of the profile folder `ordner` in the data folder, or nothing when the name is no
// profile folder or the folder there is a link (which could lead anywhere). Creates nothing.
std::optional<QString> profilpfad(const QString& ordner);

namespace detail {
// Switches the engine's sandbox off (QTWEBENGINE_DISABLE_SANDBOX=1) only for the superuser,
// whom Chromium refuses it, and only when the variable is not set yet; true when it did. For
// any other user it changes nothing and warns on standard error when what the user set
// switches the sandbox off: the variable, whatever its value, or a switch that does
// (no-sandbox, disable-namespace-sandbox, disable-seccomp-filter-sandbox, disable-gpu-sandbox,
// single-process, in any spelling) in QTWEBENGINE_CHROMIUM_FLAGS or, where that is not set,
// in the engine's share of `argumente` (after "--webEngineArgs").
bool sandkasten_pruefen(bool als_root, const QStringList& argumente = {});
// Takes the profile `name` out of the registry (object, recorded user agent, folder entry)
// and gives back its object, null when none was made.
QWebEngineProfile* profil_austragen(const QString& name);
}  // namespace detail

}  // namespace browser
