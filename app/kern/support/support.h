#pragma once
// The diagnostics package for support: one small ZIP file (".kvsupport") with one JSON record
// of program and system versions, counts of the stored records, how the sources' last states
// spread over a few classes (overall and per retailer domain), seventeen harmless settings and
// a fixed privacy note. No article names or numbers, prices, addresses, logins, mail data or
// free error texts ever enter it: each free text is reduced to a class or a domain, shortened
// and checked against an allowed form, or left out. Nothing here goes to the network.
//
// Synchronous, on the thread that owns the database connection (the GUI thread).

#include "basis/json.h"

#include <QString>
#include <QStringList>

#include <utility>

namespace db {
class Datenbank;
}

namespace support {

// Format version of the record (not the database's schema).
inline constexpr int SCHEMA = 1;
inline const QString ENDUNG = QStringLiteral(".kvsupport");
// Largest JSON member and largest package file.
inline constexpr qint64 MAX_BYTES = 2097152;
// The only settings whose values enter the record, in the record's order.
inline const QStringList ERLAUBTE_EINSTELLUNGEN = {
    QStringLiteral("warte_ms"),        QStringLiteral("timeout_s"),         QStringLiteral("pause_ms"),
    QStringLiteral("nachfassen_ms"),   QStringLiteral("bilder_laden"),      QStringLiteral("pruefung_aktiv"),
    QStringLiteral("pruefschwelle"),   QStringLiteral("verlauf_max"),       QStringLiteral("zeitplan_aktiv"),
    QStringLiteral("zeitplan_modus"),  QStringLiteral("zeitplan_stunden"),  QStringLiteral("listen_zoom"),
    QStringLiteral("thema"),           QStringLiteral("sprache"),           QStringLiteral("preisbeleg_modus"),
    QStringLiteral("preisbeleg_schwelle"), QStringLiteral("preisbeleg_max"),
};
// The one member of a package.
inline const QString MITGLIED = QStringLiteral("support.json");

// The record from the open database. Reads only; database errors reach the caller.
basis::Json diagnose_sammeln(db::Datenbank& db);

// Collects the record and writes it as a package at `ziel` (".kvsupport" appended unless the
// path ends in it, in any case). Returns the final path and the record written. Throws
// basis::Eingabefehler when the record is too large (nothing is written then) and
// basis::Laufzeitfehler when the file cannot be written (an existing file stays as it was).
std::pair<QString, basis::Json> paket_erstellen(db::Datenbank& db, const QString& ziel);

// Writes `satz` as a package at `ziel` as paket_erstellen does; returns the final path.
QString paket_schreiben(const basis::Json& satz, const QString& ziel);

// Reads and checks the package at `pfad` and returns its record. Throws basis::Eingabefehler
// for a package that is too large, holds anything but "support.json", is no ZIP archive, no
// UTF-8 JSON or not a record of this program's format; basis::Laufzeitfehler when the file
// cannot be read.
basis::Json paket_lesen(const QString& pfad);

// The member's text: the record indented by two blanks per level, non-ASCII as it is, one
// line feed at the end; UTF-8 without byte-order mark.
std::string _mitgliedtext(const basis::Json& satz);

// A value as text of at most `maximum` code points: runs of white space become one blank,
// none at the ends; the cut is not marked.
QString _kurz(const QString& text, int maximum = 100);

// The state class of a source's last status: "ok", "neu", "prüfen", "abgebrochen" or one of
// the six error classes.
QString _statusklasse(const QString& text);

// A stored settings value as the record may hold it: a plain number or one of a few known
// words, else the empty text.
QString _einstellungswert(const QString& text);

// The retailer domain of a source's address, from its host alone (no user information, no
// port); the empty text when the address has no host or cannot be split.
QString _domain(const QString& url);

}  // namespace support
