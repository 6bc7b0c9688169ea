#pragma once
// A small stock for the backup tests: sources with three history rows each, and counts read
// from a database file or connection.

#include "db/datenbank.h"
#include "db/verbindung.h"

#include <QString>
#include <QStringList>

namespace testbib {

inline qint64 zahl(db::Verbindung& con, const QString& sql) { return db::als_ganz(con.wert(sql)).value_or(-1); }

// A source of number `nummer` at shop.test with three prices on three January days.
inline void quelle_mit_verlauf(db::Datenbank& d, const QString& nummer) {
    d.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES (?, ?)",
                     {nummer, QStringLiteral("https://shop.test/") + nummer});
    const qint64 id = d.con.letzte_id();
    for (int i = 0; i < 3; ++i)
        d.con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) VALUES (?, ?, ?, 'ok')",
                         {id, QStringLiteral("2026-01-0%1T10:00:00").arg(i + 1), 9.99 + i});
    d.con.commit();
}

// A database file with the program's four main table names but columns of its own (an id
// and a text), as another program might keep: the upkeep of an opening fails on it.
inline void fremde_tabellen(const QString& datei) {
    db::Verbindung con(datei);
    for (const char* tabelle : {"artikel", "verlauf", "feld", "einstellungen"})
        con.ausfuehren(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, text TEXT)").arg(QLatin1String(tabelle)));
    con.commit();
}

// Statements that rebuild the settings table without its key, as a hand-edited backup might
// hold it: nothing then stops a setting from standing twice. join("; ") gives a script.
inline QStringList einstellungen_ohne_schluessel() {
    return {QStringLiteral("CREATE TABLE e_neu (schluessel TEXT, wert TEXT)"),
            QStringLiteral("INSERT INTO e_neu SELECT * FROM einstellungen"), QStringLiteral("DROP TABLE einstellungen"),
            QStringLiteral("ALTER TABLE e_neu RENAME TO einstellungen")};
}

// The same with the theme setting standing twice: a row the program's schema refuses.
inline QStringList einstellung_doppelt() {
    return einstellungen_ohne_schluessel() << QStringLiteral("INSERT INTO einstellungen VALUES ('thema', 'dunkel')");
}

// Statements that make `verlauf` anew with the key, source and time columns declared as given
// (and `danach` after the closing parenthesis, " WITHOUT ROWID" say), its rows kept, as another
// tool might have rebuilt it. A script.
inline QString verlauf_neu(const char* id, const char* artikel = "artikel_id INTEGER NOT NULL REFERENCES artikel(id) ON DELETE CASCADE",
                           const char* zeit = "zeitpunkt TEXT NOT NULL", const char* danach = "") {
    return QStringLiteral("CREATE TABLE verlauf_neu (%1, %2, %3, preis REAL, waehrung TEXT, rohtext TEXT, status TEXT, "
                          "werte_json TEXT, nachweis_json TEXT, aktion INTEGER DEFAULT 0)%4; "
                          "INSERT INTO verlauf_neu SELECT * FROM verlauf; DROP TABLE verlauf; "
                          "ALTER TABLE verlauf_neu RENAME TO verlauf")
        .arg(QLatin1String(id), QLatin1String(artikel), QLatin1String(zeit), QLatin1String(danach));
}

// `verlauf` with a key column of no type: it keeps texts and NULL as they are.
inline QString verlauf_ohne_schluesseltyp() { return verlauf_neu("id"); }

// `artikel` copied into a table of the same columns without their declarations' rules (no
// key of its own, any value in `id`), its rows kept, foreign keys off. A script.
inline QString artikel_ohne_typen() {
    return QStringLiteral("PRAGMA foreign_keys = OFF; CREATE TABLE artikel_neu AS SELECT * FROM artikel; "
                          "DROP TABLE artikel; ALTER TABLE artikel_neu RENAME TO artikel");
}

// Every object of the schema as the schema table holds it, by name; SQLite's own planner
// statistics (sqlite_stat1, ...) aside, which a store in use may or may not have.
inline QStringList schema_von(db::Verbindung& con) {
    QStringList aus;
    for (const db::Zeile& z : con.abfrage(u"SELECT type, name, tbl_name, sql FROM sqlite_master "
                                          u"WHERE name NOT LIKE 'sqlite\\_stat%' ESCAPE '\\' ORDER BY name"))
        aus << QStringList{db::als_text(z[0]), db::als_text(z[1]), db::als_text(z[2]), db::als_text(z[3])}.join(u" | ");
    return aus;
}

// The number of sources in the database file `datei`, read without writing.
inline qint64 artikel_in(const QString& datei) {
    db::Verbindung con = db::Verbindung::nur_lesen(datei);
    return zahl(con, QStringLiteral("SELECT COUNT(*) FROM artikel"));
}

}  // namespace testbib
