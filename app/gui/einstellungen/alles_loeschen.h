#pragma once
// Deleting all data from the settings dialog: three gates (a warning naming what goes, the
// offer of a backup, a typed confirmation word), then web logins, database, browser profile
// folders and product images in that order, and a summary. GUI thread.

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;

namespace db {
class Datenbank;
}
namespace rueckgaengig {
class Schrittverlauf;
}

namespace einstellungen {

// What the deletion needs of the main window.
struct AllesLoeschenUmfeld {
    db::Datenbank* db = nullptr;
    // True while a run (price run, template run, market check) works on the data: then
    // nothing is deleted.
    std::function<bool()> lauf_aktiv;
    // The backup command, true when the safety copy was written; empty while it is not
    // available. Without a written copy "Ja, Sicherung anlegen" deletes nothing.
    std::function<bool()> sicherung_erstellen;
    // The undo history, emptied after the deletion: its steps name rows that are gone.
    rueckgaengig::Schrittverlauf* schritte = nullptr;
    // Reloads the article list and the detail pane after the deletion.
    std::function<void()> neu_laden;
};

// What the deletion steps did.
struct Loeschbericht {
    QMap<QString, qint64> datenbank;  // the counts of Datenbank::alles_loeschen
    int web_zugaenge = 0;             // stored web logins deleted
    QStringList web_zugang_fehler;    // errors met while deleting them
    QStringList uebrig;               // profile folders in which locked files stayed
};

// The deletion without its gates: web logins, the database (settings back to defaults but
// language and theme), the undo history, every opened profile's cookies through the engine
// and then the profile folders, the product images. An unexpected failure of the database,
// profile or image step ends there and reaches the caller; what was deleted stays deleted.
Loeschbericht alles_loeschen_ausfuehren(const AllesLoeschenUmfeld& umfeld);

// The summary box's text.
QString loeschbericht_text(const Loeschbericht& bericht);

// The warning's text: what goes, with the counts of articles, their sources and the retailer
// templates.
QString loeschwarnung_text(qint64 artikel, qint64 quellen, qint64 vorlagen);

// The command behind "Alle Daten löschen …": refuses while a run is active, asks through
// the three gates, deletes with the wait cursor, shows the summary, reloads the main window's
// list and detail pane and closes `dialog` as accepted. Returns whether it deleted.
bool alles_loeschen(QDialog* dialog, const AllesLoeschenUmfeld& umfeld);

}  // namespace einstellungen
