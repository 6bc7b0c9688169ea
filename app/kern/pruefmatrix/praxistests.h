#pragma once
// The retailer check matrix without widgets: the user's stored records of real shop tests,
// the rule that turns the matrix rows into records, and the CSV file of the matrix.
//
// Stored under `haendler_praxistests` as compact JSON, one object per retailer:
//   [{"shop":"rewe.de","status":"bestanden","zeit":"2026-01-15T10:00","notiz":"…"}]

#include "basis/json.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace db {
class Datenbank;
}

namespace pruefmatrix {

inline const QString EINSTELLUNG = QStringLiteral("haendler_praxistests");

// The four test states, in the order the choice offers them.
inline const QString UNGEPRUEFT = QStringLiteral("ungeprueft");
inline const QString BESTANDEN = QStringLiteral("bestanden");
inline const QString TEILWEISE = QStringLiteral("teilweise");
inline const QString FEHLGESCHLAGEN = QStringLiteral("fehlgeschlagen");

// One retailer as the retailer page lists it: its key and the texts of the page columns
// "Zugang / Anmeldung", "Preisstelle", "Suche", "Artikel", "Letzte Abfrage", "Zustand".
struct Haendlerzeile {
    QString shop;
    QStringList texte;
};

// The stored records by retailer key (the later of two with the same key wins); empty for
// text that is no JSON array. Elements that are no object or have no usable `shop` are skipped.
QMap<QString, basis::Json> _haendler_praxistests(db::Datenbank& db);

// One matrix row at save time.
struct Matrixzeile {
    QString shop;
    QString status;                // the current choice
    QString status_beim_oeffnen;   // stored status, `ungeprueft` when none
    QString zeit_beim_oeffnen;     // stored `zeit` exactly as stored, empty when none
    QString notiz;                 // the cell's text, untrimmed
};

// "2026-01-15T10:00": local time to the minute.
QString iso_minuten(const QDateTime& zeit);

// The records to store, one per row in order: the time is renewed only when the status
// changed (and cleared for `ungeprueft`); the note is trimmed. `jetzt` is shared by all rows.
basis::Json datensaetze(const std::vector<Matrixzeile>& zeilen, const QDateTime& jetzt);

// Replaces the whole stored list (compact JSON) and commits.
void speichern(db::Datenbank& db, const basis::Json& saetze);

// "kelvaro_haendler_pruefmatrix_2026-01-15.csv"
QString vorgeschlagener_dateiname(const QDate& tag);

// Writes the header record and the rows for a spreadsheet: byte-order mark, ";", quoting
// where needed, CR LF, formula-like texts neutralised, through a temporary name. The error
// text when it failed (nothing is left under `pfad` then), else nullopt.
std::optional<QString> csv_exportieren(const QString& pfad, const QStringList& kopf, const QList<QStringList>& zeilen);

}  // namespace pruefmatrix
