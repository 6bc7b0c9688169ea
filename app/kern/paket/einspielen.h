#pragma once
// Taking an article package over into the database: the one rule that decides what becomes
// of a record (shared by the import and its preview), and the import itself.

#include "basis/abbruch.h"
#include "basis/json.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <any>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace db {
class Datenbank;
}

namespace paket {

// A package as the reader keeps it: every key of the file, with the article records
// stripped of their `verlauf` rows (a large package holds millions of them). `artikel_
// durchgehen` hands out the complete records one by one, from the file when it came from
// one, else from `daten` itself.
struct Paketinhalt {
    // The package object; when `pfad` is set, the records' non-empty `verlauf` arrays are
    // left out (an empty one, or a `verlauf` that is no array, stays).
    basis::Json daten;
    QString pfad;  // the file for the second pass; empty: `daten` is complete
    // Whether the record at `index` brought history rows (so the import takes the direct path
    // for its last values even though `daten` no longer holds them).
    std::vector<bool> mit_verlauf;

    // Set by paket_einlesen: what the second pass checks the file against, so that a file
    // changed in between is refused instead of imported in a form nobody previewed.
    qint64 groesse = -1;
    QDateTime geaendert;
    // Where the rows left out stand, record by record (beside `mit_verlauf`): the bytes of
    // the `verlauf` array, the member's place among the record's members, the rows.
    struct Verlaufsbereich {
        qint64 von = 0;
        qint64 bis = 0;
        size_t platz = 0;
        size_t zeilen = 0;
    };
    std::vector<Verlaufsbereich> verlauf_bereiche;

    // The rows left out, in all.
    size_t verlaufszeilen() const;

    // Calls `je_satz(index, record)` for every article record in package order, the record
    // complete with its history. Throws what reading the file throws.
    void artikel_durchgehen(const std::function<void(size_t, const basis::Json&)>& je_satz) const;

    // The same with work done beforehand: `vorarbeit(record)` may change the record and returns
    // what `je_satz` receives beside it. For a record from the file it runs on another thread
    // than `je_satz`, a few records ahead, so it must not touch the database.
    using Vorarbeit = std::function<std::any(basis::Json& satz)>;
    using Satzannahme = std::function<void(size_t index, const basis::Json& satz, std::any& beilage)>;
    void artikel_durchgehen(const Vorarbeit& vorarbeit, const Satzannahme& je_satz) const;
};

// The caps on what a package holds in all: its rows (article records and their history rows)
// and the characters of all its texts, names included. A package over one is refused with
// the line where it passes it. Tests set smaller ones.
struct Paketgrenzen {
    qint64 zeilen;
    qint64 gesamttext;
};
extern Paketgrenzen paketgrenzen;

// Reads and checks the file in one streaming pass (the rules of paket_lesen, same messages)
// and keeps everything but the history rows. A file without history rows needs no second
// pass (`pfad` stays empty). `fortschritt(bytes gelesen, bytes gesamt)` may be empty; once
// `*abbruch` is true reading ends with basis::Abgebrochen. Any thread.
Paketinhalt paket_einlesen(const QString& pfad, const std::function<void(qint64, qint64)>& fortschritt = {},
                           const std::atomic<bool>* abbruch = nullptr);

struct Einspieloptionen {
    bool aktualisieren = false;
    bool vorlagen_uebernehmen = true;
    std::optional<QString> profil_ziel;  // none or empty: each record's own profile
    bool fehlende_profile_anlegen = true;
    bool einstellungen_uebernehmen = false;
    bool preise_uebernehmen = true;
};

struct Bericht {
    int neu = 0;
    int aktualisiert = 0;
    int uebersprungen = 0;      // incomplete, refused address, or present while not updating
    int adresse_abgelehnt = 0;  // of those: an address that is no web address (javascript:, file:, ...)
    int vorlagen = 0;
    int einstellungen = 0;
    int einstellungen_ausgelassen = 0;  // machine, account and consent keys left out
    int preise = 0;
    int verlauf = 0;
    QStringList profile;  // created, in order, each once
};

// What the import will do with one record.
enum class Urteil { unvollstaendig, adresse_abgelehnt, neu, ueberschreiben, vorhanden };

// The one matching rule of import and preview. `profile` is the set of existing profiles
// (Datenbank::profilnamen()); the target profile is `profil_ziel`, else the record's own,
// else "Standard", and "Standard" when it does not exist and may not be created. A record is
// the same source as a stored one of its own number (compared trimmed, case-blind) at the
// same retailer domain in the same profile; the lowest id wins.
struct Zuordnung {
    Urteil urteil = Urteil::unvollstaendig;
    QString nummer;  // trimmed
    QString url;     // completed and checked (http/https)
    QString profil;  // the target profile
    std::optional<qint64> quelle;  // the same-shop source, when one is stored
};
Zuordnung zuordnen(db::Datenbank& db, const basis::Json& satz, const Einspieloptionen& optionen,
                   const QSet<QString>& profile);

// Whether a settings key of a package is taken over at all: machine, account and consent
// keys (backup and export folders, mail account, terms consent, cached signed documents, run
// marks, window state) stay as they are on this computer.
bool einstellung_uebernehmbar(const QString& schluessel);

// Takes the package over in one unit of work: on an error nothing stays written and the error
// reaches the caller. `fortschritt(erledigt, gesamt)` per article record may be empty.
Bericht paket_einspielen(db::Datenbank& db, const Paketinhalt& paket, const Einspieloptionen& optionen = {},
                         const std::function<void(size_t, size_t)>& fortschritt = {});

}  // namespace paket
