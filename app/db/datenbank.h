#pragma once
// The data-access object over the program's one SQLite file. The main window holds the one
// long-lived instance and hands it to every component; start-up opens a short-lived one only
// to read the interface language. Methods that change data commit at their end unless they
// take `sofort_sichern` and the caller passes false. Errors of SQLite reach the caller
// unchanged; refusals the user is to see come back as (flag, finished German message).
//
// One class, one file per concern: opening, folders, schema upkeep and settings in
// datenbank.cpp, the schema text in schema.cpp, maintenance in pflege.cpp, start-up repairs
// of the reading store in lesespeicher.cpp, browser profiles in profile.cpp, the dictionary
// in woerterbuch.cpp. Later units add their own files.

#include "db/verbindung.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace db {

// Name of the product-image field that every field list holds.
inline const QString PRODUKTBILD_NAME = QStringLiteral("Produktbild");

// (success, finished German message)
using Antwort = std::pair<bool, QString>;

// The one key under which own article numbers are compared everywhere: Unicode whitespace
// trimmed at both ends, then full case folding. The same function is registered on every
// connection of `Datenbank` as the SQL function `nummer_schluessel(x)`, so that a selection
// in SQL and the write that follows it in C++ always reach the same rows.
QString nummer_schluessel(QStringView eigene_nummer);
// Registers `nummer_schluessel` on a connection (also on copies opened elsewhere).
void nummer_schluessel_registrieren(Verbindung& con);

// The program's data folder (roaming) and local folder; both exist after the call. A folder
// left under an earlier product name is taken over when the program folder is missing.
QString data_dir();
QString lokal_dir();

namespace detail {
// The program folder inside `basis`, with the takeover of an earlier folder.
QString ordner_mit_umzug(const QString& basis);

// Renames a file or folder (a file already at `nach` is replaced); false on an
// operating-system error. The takeovers use it; tests put a failing one in its place.
extern std::function<bool(const QString& von, const QString& nach)> umbenennen;

// The amount of a price text, for price fields whose value the start-up repair restores
// from the history. The price parser installs it; while none is set, no amount is read.
extern std::function<std::optional<double>(const QString& text)> preisleser;
}  // namespace detail

// The schema script: CREATE TABLE/INDEX IF NOT EXISTS statements, run at every opening.
extern const QString SCHEMA;

// The 46 default settings in table order, inserted at every opening when missing.
const std::vector<std::pair<QString, QString>>& STANDARD_EINSTELLUNGEN();

struct Groessen {
    qint64 vorher = 0;
    qint64 nachher = 0;
    qint64 frei = 0;
};

struct WoerterbuchEintrag {
    QString kurz;
    QString art;
    QString lang;
    qint64 eigen = 0;
};

// Insertion-ordered mapping short form -> long form; a later row with the same short form
// replaces the value in place (as a dict does).
using Woerterbuch = std::vector<std::pair<QString, QString>>;

class Datenbank {
public:
    // Opens `pfad`, or the default file in the data folder (with takeover of an earlier
    // file) when empty; runs schema, migration, dictionary seed, the record "Standard", the
    // default settings and the two start-up repairs. Throws on any failure.
    explicit Datenbank(const QString& pfad = QString());
    ~Datenbank();
    Datenbank(const Datenbank&) = delete;
    Datenbank& operator=(const Datenbank&) = delete;

    // Path of "kelvaro.db" in the data folder after a takeover of an earlier file.
    static QString datenbankpfad();

    QString pfad;
    Verbindung con;
    int wiederhergestellte_preise = 0;
    int wiederhergestellte_feldwerte = 0;
    int bereinigte_seitenhinweise = 0;

    // Settings. `einstellung_wert` gives nullopt for a stored NULL; `einstellung` gives a
    // null QString then (isNull() true), the stored text otherwise, `standard` without row.
    std::optional<QString> einstellung_wert(const QString& schluessel, const QString& standard = QStringLiteral(""));
    QString einstellung(const QString& schluessel, const QString& standard = QStringLiteral(""));
    // Stores the text form and commits: text unchanged, integers in decimal, floats as the
    // shortest round-trip text with ".0" ("5.0"), booleans as "True"/"False".
    void einstellung_setzen(const QString& schluessel, const QString& wert);
    void einstellung_setzen(const QString& schluessel, const char* wert);
    void einstellung_setzen(const QString& schluessel, qint64 wert);
    void einstellung_setzen(const QString& schluessel, int wert);
    void einstellung_setzen(const QString& schluessel, double wert);
    void einstellung_setzen(const QString& schluessel, bool wert);

    // "PRAGMA optimize" (errors ignored), then close without commit.
    void schliessen();

    // Maintenance.
    Groessen datenbank_optimieren();
    QMap<QString, qint64> alles_loeschen(bool auch_einstellungen = true);

    // Start-up repairs and receipts of the reading store.
    int letzte_werte_wiederherstellen();
    int seitenhinweise_bereinigen();
    int preisbelege_loeschen(std::optional<qint64> artikel_id = std::nullopt, bool sofort_sichern = true);

    // Browser profile records.
    std::vector<Zeile> profile(bool mit_internen = false);
    QStringList profilnamen(bool mit_internen = false);
    QString profil_ordner(const QString& name);
    Antwort profil_anlegen(const QString& name, const QString& beschreibung = QString());
    Antwort profil_loeschen(const QString& name);
    bool profil_umbenennen(const QString& alt, const QString& neu);
    void profil_notiz_setzen(const QString& name, const QString& text);
    int artikel_profil_setzen(const QList<qint64>& artikel_ids, const QString& name);
    static QString profil_von(const Zeile& artikel);
    std::set<std::pair<QString, QString>> geloeste_zuordnungen();
    void zuordnung_loesen(const QString& shop, const QString& profil, bool geloest = true);

    // Abbreviation dictionary.
    int woerterbuch_grundstock();
    int woerterbuch_zuruecksetzen(bool nur_fehlende = false);
    Woerterbuch woerterbuch(const QString& art = QString());
    std::vector<WoerterbuchEintrag> woerterbuch_eintraege(const QString& suchtext = QString());
    Antwort abkuerzung_setzen(const QString& kurz, const QString& lang, const QString& art = QStringLiteral("abkuerzung"));
    void abkuerzung_loeschen(const QString& kurz, const QString& art = QStringLiteral("abkuerzung"));
    std::pair<qint64, qint64> abkuerzungen_anzahl();

    // Article sources and their fields (artikel.cpp); also artikel_mit_domain (vorlagen.cpp)
    // and produktbasis_bestaetigen (beobachtung.cpp).
    // <artikel>
    // </artikel>

    // Group overview (gruppen.cpp).
    // <gruppen>
    // </gruppen>

    // Group master data, price basis and VAT of groups (stammdaten.cpp).
    // <stammdaten>
    // </stammdaten>

private:
    void nachruesten();
};

}  // namespace db
