// The database file format: a fresh file holds exactly the tables, columns and indexes the
// program expects; an old file is brought to the same columns and its data converted; the
// keys, cascades and id sequences behave as the writers rely on.
#include "bib/datenordner.h"
#include "bib/werte.h"
#include "db/datenbank.h"
#include "db/zeilen.h"

#include <QtTest>

#include <map>

using db::Datenbank;
using db::Verbindung;
using db::Wert;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// A value that cannot be read as a whole number becomes -999, which no test expects, so a NULL
// fails the comparison instead of passing as 0.
qint64 ganz(const Wert& w) { return db::als_ganz(w).value_or(-999); }

// The order inside each list counts: spalten_in_reihenfolge() compares it with the physical order
// of a fresh file. The keys also drive the table list and the migration test, so a new table or
// column of the format has to be entered here.
const std::map<QString, QStringList>& erwartete_spalten() {
    static const std::map<QString, QStringList> spalten{
        {s("artikel"),
         {"id", "eigene_nummer", "bezeichnung", "bereich", "browserprofil", "url", "selektor", "warte_ms",
          "letzter_preis", "letzte_waehrung", "letzter_rohtext", "letzte_pruefung", "letzter_status",
          "vorheriger_preis", "geaendert", "wichtig", "eigener_preis", "vk_preisbasis", "mwst_satz", "mwst_auto",
          "letzte_aktion", "letzte_staffel", "letzter_streichpreis", "letzter_aktion_text", "letzte_aktionsart",
          "letzte_aktionspruefung", "letzter_produkthinweis", "ean", "marke", "hersteller_nr", "inhalt", "notiz",
          "faktor", "quell_preisbasis", "bild_url", "vorlage_name", "vorlage_geprueft", "aktiv", "sortierung",
          "nummer_schluessel"}},
        {s("feld"),
         {"id", "artikel_id", "name", "selektor", "selektor_alt", "ist_preis", "sortierung", "letzter_wert",
          "letzte_zahl", "vorheriger_wert", "vorherige_zahl", "letzter_status"}},
        {s("browserprofil"), {"name", "ordner", "beschreibung", "angelegt_am"}},
        {s("abkuerzung"), {"kurz", "art", "lang", "eigen"}},
        {s("shop_suche"),
         {"domain", "anzeige_name", "gross", "eigen", "im_vergleich", "such_art", "suchfeld_selektor", "such_url",
          "treffer_selektor", "titel_selektor", "preis_selektor", "link_selektor", "marke_selektor",
          "nummer_selektor", "geaendert_am"}},
        {s("match_entscheidung"), {"eigene_nummer", "domain", "url", "entscheidung", "titel", "punkte", "zeit"}},
        {s("shop_vorlage"), {"domain", "felder_json", "geaendert_am"}},
        {s("vorlage_variante"),
         {"id", "domain", "name", "art", "felder_json", "herkunft_id", "herkunft_nr", "herkunft_url", "angelegt_am",
          "geaendert_am"}},
        {s("verlauf"),
         {"id", "artikel_id", "zeitpunkt", "preis", "waehrung", "rohtext", "status", "werte_json", "nachweis_json",
          "aktion"}},
        {s("produkt_snapshot"),
         {"id", "artikel_id", "zeitpunkt", "zuletzt_gesehen", "ean", "hersteller_nr", "haendler_nr", "marke",
          "inhalt", "bezeichnung", "bild_url", "nachweis", "preis", "bestaetigt", "nachweis_seite"}},
        {s("produkt_ereignis"),
         {"id", "artikel_id", "zeitpunkt", "art", "schwere", "schluessel", "titel", "details", "erledigt"}},
        {s("abruf_ruecksetzung"),
         {"id", "kennung", "gestartet", "beendet", "status", "beschreibung", "artikel_anzahl", "automatisch",
          "daten"}},
        {s("abruf_vorher"), {"artikel_id", "kennung", "daten"}},
        {s("vk_verlauf"), {"id", "eigene_nummer", "zeitpunkt", "vk", "basis"}},
        {s("eigene_staffel"), {"id", "eigene_nummer", "ab_menge", "preis", "nummer_schluessel"}},
        {s("preisbeleg"),
         {"id", "artikel_id", "zeitpunkt", "alter_preis", "neuer_preis", "aenderung_prozent", "waehrung", "titel",
          "url", "textnachweis", "bild_datei"}},
        {s("einstellungen"), {"schluessel", "wert"}},
        {s("teilruecknahme"), {"id", "daten"}},
    };
    return spalten;
}

// The columns that files of older versions lack.
const std::map<QString, QStringList>& migrierte_spalten() {
    // The migration test drops exactly these columns and expects them back. A column added to the
    // format later belongs here and in erwartete_spalten(); entered only there, its migration
    // would go untested by that comparison.
    static const std::map<QString, QStringList> spalten{
        {s("verlauf"), {"werte_json", "nachweis_json", "aktion"}},
        {s("artikel"),
         {"bereich", "vorheriger_preis", "geaendert", "wichtig", "eigener_preis", "notiz", "aktiv", "ean", "marke",
          "hersteller_nr", "inhalt", "vk_preisbasis", "mwst_satz", "mwst_auto", "letzte_aktion", "letzte_staffel",
          "letzter_streichpreis", "letzter_aktion_text", "letzte_aktionsart", "letzte_aktionspruefung",
          "letzter_produkthinweis", "faktor", "quell_preisbasis", "bild_url", "vorlage_name", "vorlage_geprueft",
          "browserprofil", "nummer_schluessel"}},
        {s("eigene_staffel"), {"nummer_schluessel"}},
        {s("shop_suche"), {"anzeige_name", "gross", "eigen", "im_vergleich", "such_art", "suchfeld_selektor"}},
        {s("feld"), {"selektor_alt", "vorheriger_wert", "vorherige_zahl"}},
        {s("produkt_snapshot"), {"haendler_nr", "marke", "bild_url", "nachweis", "nachweis_seite"}},
    };
    return spalten;
}

// Returns the first column of each row in the order of the query. Callers compare whole lists, so
// their SQL has to carry an ORDER BY.
QStringList namen(Verbindung& con, const QString& sql) {
    QStringList n;
    for (const db::Zeile& z : con.abfrage(sql)) n << db::als_text(z[0]);
    return n;
}

// cid is the position of the column in the table, so the list shows the physical order.
QStringList spalten_von(Verbindung& con, const QString& tabelle) {
    return namen(con, s("SELECT name FROM pragma_table_info('%1') ORDER BY cid").arg(tabelle));
}

// Every column with its declaration, independent of the physical order.
std::map<QString, QString> deklarationen(Verbindung& con, const QString& tabelle) {
    // Each column becomes "type|not null|default|key"; INTEGER DEFAULT 0 reads INTEGER|0|'0'|0.
    // The default goes through beschreibung(), which writes a missing one as NULL and so keeps it
    // apart from a default of empty text. The four values are filled in by one arg() call, so a
    // percent sign in a value is not taken for a placeholder.
    std::map<QString, QString> d;
    for (const db::Zeile& z : con.abfrage(s("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('%1')").arg(tabelle)))
        d[db::als_text(z[0])] =
            s("%1|%2|%3|%4").arg(db::als_text(z[1]), db::als_text(z[2]), db::beschreibung(z[3]), db::als_text(z[4]));
    return d;
}

// The whole content, schema included, as text: equal dumps mean nothing changed.
QString abzug(const QString& datei) {
    // Read only, so that taking the dump cannot itself change what is compared.
    Verbindung con = Verbindung::nur_lesen(datei);
    QString text;
    for (const db::Zeile& t : con.abfrage(u"SELECT type, name, sql FROM sqlite_master ORDER BY type, name")) {
        text += db::als_text(t[0]) + u' ' + db::als_text(t[1]) + u' ' + db::als_text(t[2]) + u'\n';
        // Indexes have no rows of their own to read; their definition is already in the line
        // above.
        if (db::als_text(t[0]) != u"table") continue;
        // Sorting by rowid gives a fixed order, and it needs tables that have a rowid.
        // sqlite_sequence is listed in sqlite_master too, so a change to an id counter shows up in
        // the dump.
        for (const db::Zeile& z : con.abfrage(s("SELECT * FROM \"%1\" ORDER BY rowid").arg(db::als_text(t[1])))) {
            // beschreibung() keeps NULL, empty text and numbers apart, so a NULL turned into ''
            // counts as a change.
            for (const Wert& w : z.werte()) text += db::beschreibung(w) + u'|';
            text += u'\n';
        }
    }
    return text;
}

// Four tables, no indexes. For artikel the numbers add up: 12 columns here and 28 in
// migrierte_spalten() make the 40 of erwartete_spalten(). The default 'neu' of feld.letzter_status
// is what the conversion test reads back for fields whose status was left alone.
const QString ALTES_SCHEMA = s(R"sql(
CREATE TABLE artikel (id INTEGER PRIMARY KEY AUTOINCREMENT, eigene_nummer TEXT NOT NULL, bezeichnung TEXT DEFAULT '',
    url TEXT NOT NULL, selektor TEXT DEFAULT '', warte_ms INTEGER DEFAULT 0, letzter_preis REAL, letzte_waehrung TEXT,
    letzter_rohtext TEXT, letzte_pruefung TEXT, letzter_status TEXT DEFAULT 'neu', sortierung INTEGER DEFAULT 0);
CREATE TABLE feld (id INTEGER PRIMARY KEY AUTOINCREMENT, artikel_id INTEGER NOT NULL REFERENCES artikel(id) ON DELETE CASCADE,
    name TEXT NOT NULL, selektor TEXT DEFAULT '', ist_preis INTEGER DEFAULT 0, sortierung INTEGER DEFAULT 0,
    letzter_wert TEXT, letzte_zahl REAL, letzter_status TEXT DEFAULT 'neu');
CREATE TABLE verlauf (id INTEGER PRIMARY KEY AUTOINCREMENT, artikel_id INTEGER NOT NULL REFERENCES artikel(id) ON DELETE CASCADE,
    zeitpunkt TEXT NOT NULL, preis REAL, waehrung TEXT, rohtext TEXT, status TEXT);
CREATE TABLE einstellungen (schluessel TEXT PRIMARY KEY, wert TEXT);
)sql");

}  // namespace

// Each test works on one path in a folder of its own. Opening it as Datenbank builds or migrates
// the file; a plain Verbindung does neither, so the tests use it to prepare old files beforehand
// and to inspect the result afterwards. The expected columns stand once, in the helpers above, and
// serve fresh and migrated files alike.
class TestSchema : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Only a path: init() creates no file here, so each test decides whether Datenbank meets
    // nothing or an old file.
    QString datei;

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        datei = ordner->datei(s("test.db"));
    }
    void cleanup() { ordner.reset(); }

    void frische_datei_hat_genau_die_tabellen_und_indizes() {
        // Opening creates the schema, and the file is closed again before it is read. The
        // read-only connection could not create anything, so this has to come first.
        Datenbank(datei).schliessen();
        Verbindung con = Verbindung::nur_lesen(datei);
        QStringList tabellen;
        for (const auto& [name, _] : erwartete_spalten()) tabellen << name;
        // SQLite creates this table itself as soon as a table with AUTOINCREMENT exists, so it is
        // not among the expected columns.
        tabellen << s("sqlite_sequence");
        // Both sides must be sorted alike; for these plain ASCII names QStringList and SQLite
        // agree on the order.
        tabellen.sort();
        // Statistics tables of SQLite's own optimiser may come and go.
        QCOMPARE(namen(con, s("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_stat%' ORDER BY name")),
                 tabellen);
        // The format's indexes and the history indexes, no automatic extras beyond the keys.
        QStringList indizes{"idx_artikel_liste", "idx_artikel_nummer_schluessel", "idx_eigene_staffel_nummer",
                            "idx_eigene_staffel_nummer_schluessel", "idx_feld_artikel", "idx_feld_folge",
                            "idx_feld_name", "idx_preisbeleg_artikel",
                            "idx_produktereignis_offen", "idx_produktsnapshot_artikel", "idx_variante_domain",
                            "idx_vk_verlauf_nummer", "idx_verlauf_artikel_zeit", "idx_verlauf_gute_preise",
                            "idx_verlauf_zeitfolge"};
        // The list above is not in order, idx_vk_verlauf_nummer stands before
        // idx_verlauf_artikel_zeit, so it is sorted before the comparison.
        indizes.sort();
        // Indexes that SQLite makes for PRIMARY KEY and UNIQUE have no SQL text; the condition
        // leaves them out.
        QCOMPARE(namen(con, s("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name")),
                 indizes);
    }

    void spalten_in_reihenfolge_data() {
        QTest::addColumn<QString>("tabelle");
        // The table name doubles as the row's tag, so a failure names the table.
        for (const auto& [name, _] : erwartete_spalten()) QTest::newRow(name.toUtf8().constData()) << name;
    }
    void spalten_in_reihenfolge() {
        QFETCH(QString, tabelle);
        Datenbank(datei).schliessen();
        Verbindung con = Verbindung::nur_lesen(datei);
        // The order is checked on a fresh file alone: in a migrated file the added columns stand
        // at the end, which is why the migration test compares by name.
        QCOMPARE(spalten_von(con, tabelle), erwartete_spalten().at(tabelle));
    }

    // One row for each index listed in frische_datei_hat_genau_die_tabellen_und_indizes(). The
    // notation is the column followed by + for ascending or - for descending, in index order:
    // "artikel_id+ zeitpunkt-" means by source, latest time first.
    void indexspalten_data() {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("spalten");
        QTest::newRow("feld") << "idx_feld_artikel" << "artikel_id+";
        QTest::newRow("variante") << "idx_variante_domain" << "domain+";
        QTest::newRow("snapshot") << "idx_produktsnapshot_artikel" << "artikel_id+ id+";
        QTest::newRow("ereignis") << "idx_produktereignis_offen" << "erledigt+ artikel_id+";
        QTest::newRow("vk") << "idx_vk_verlauf_nummer" << "eigene_nummer+";
        QTest::newRow("staffel") << "idx_eigene_staffel_nummer" << "eigene_nummer+";
        QTest::newRow("beleg") << "idx_preisbeleg_artikel" << "artikel_id+ zeitpunkt-";
        QTest::newRow("verlauf-zeit") << "idx_verlauf_artikel_zeit" << "artikel_id+ zeitpunkt+";
        QTest::newRow("gute-preise") << "idx_verlauf_gute_preise" << "artikel_id+ zeitpunkt+ preis+ status+";
        QTest::newRow("zeitfolge") << "idx_verlauf_zeitfolge" << "zeitpunkt+ artikel_id+ status+ preis+";
        QTest::newRow("liste") << "idx_artikel_liste" << "sortierung+ eigene_nummer+ url+";
        QTest::newRow("feld-folge") << "idx_feld_folge" << "artikel_id+ sortierung+";
        QTest::newRow("feld-name") << "idx_feld_name" << "name+";
        QTest::newRow("schluessel") << "idx_artikel_nummer_schluessel" << "nummer_schluessel+";
        QTest::newRow("staffel-schluessel") << "idx_eigene_staffel_nummer_schluessel" << "nummer_schluessel+";
    }
    void indexspalten() {
        QFETCH(QString, index);
        QFETCH(QString, spalten);
        Datenbank(datei).schliessen();
        Verbindung con = Verbindung::nur_lesen(datei);
        QStringList teile;
        for (const db::Zeile& z : con.abfrage(s("SELECT name, \"desc\" FROM pragma_index_xinfo('%1') WHERE key = 1 ORDER BY seqno").arg(index)))
            teile << db::als_text(z[0]) + (ganz(z[1]) ? u'-' : u'+');
        QCOMPARE(teile.join(u' '), spalten);
    }

    // Remove every column the migration adds from a fresh file: after the next opening all
    // declarations (type, NOT NULL, default, key) must equal those of a fresh file.
    void migration_ergibt_die_frischen_deklarationen() {
        // The second file is never altered and serves as the measure for the migrated one.
        const QString frisch = ordner->datei(s("frisch.db"));
        Datenbank(frisch).schliessen();
        Datenbank(datei).schliessen();
        {
            Verbindung con(datei);
            // The history indexes are dropped so that the next opening has to build them again,
            // which the last comparison checks.
            con.ausfuehren(u"DROP INDEX idx_verlauf_artikel_zeit");
            con.ausfuehren(u"DROP INDEX idx_verlauf_gute_preise");
            con.ausfuehren(u"DROP INDEX idx_verlauf_zeitfolge");
            // SQLite refuses to drop a column that an index still uses. This index and the next
            // one stand on nummer_schluessel, so both must go before the loop below.
            con.ausfuehren(u"DROP INDEX idx_artikel_nummer_schluessel");
            con.ausfuehren(u"DROP INDEX idx_eigene_staffel_nummer_schluessel");
            for (const auto& [tabelle, spalten] : migrierte_spalten())
                for (const QString& spalte : spalten) con.ausfuehren(s("ALTER TABLE %1 DROP COLUMN %2").arg(tabelle, spalte));
            // Proves that the columns really are gone; otherwise the comparison could pass with no
            // migration done.
            QVERIFY(!spalten_von(con, s("artikel")).contains(s("vorlage_name")));
        }
        Datenbank(datei).schliessen();
        Verbindung a = Verbindung::nur_lesen(frisch);
        Verbindung b = Verbindung::nur_lesen(datei);
        for (const auto& [tabelle, _] : erwartete_spalten()) {
            // Maps by column name, because the migrated file holds the added columns in another
            // place than the fresh one.
            const auto da = deklarationen(a, tabelle);
            const auto dbb = deklarationen(b, tabelle);
            for (const auto& [spalte, dekl] : da) {
                // Comes before at(), which would throw on a missing column; this way the message
                // names table and column.
                QVERIFY2(dbb.count(spalte), qPrintable(tabelle + u'.' + spalte));
                QCOMPARE(dbb.at(spalte), dekl);
            }
            // The loop walks the fresh columns only, so a surplus column in the migrated file
            // shows up just in the size.
            QCOMPARE(dbb.size(), da.size());
        }
        QCOMPARE(namen(b, s("SELECT name FROM sqlite_master WHERE name LIKE 'idx_verlauf%' ORDER BY name")),
                 (QStringList{"idx_verlauf_artikel_zeit", "idx_verlauf_gute_preise", "idx_verlauf_zeitfolge"}));
    }

    // An earlier file's history indexes that lead the kept ones go at the next opening; the
    // rows stay, and deleting a source still finds its history through an index.
    void alte_verlaufsindizes_gehen() {
        Datenbank(datei).schliessen();
        {
            Verbindung con(datei);
            con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('A-1', 'https://a.example/1')");
            // The artikel_id 1 relies on the source above being the first in a new file.
            con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) VALUES (1, '2026-01-01T10:00:00', 5, 'ok')");
            // The three indexes are beginnings of kept ones: (artikel_id) of
            // idx_verlauf_artikel_zeit, and both (zeitpunkt) and (zeitpunkt, artikel_id, status)
            // of idx_verlauf_zeitfolge. A search they serve finds the same leading columns there.
            con.ausfuehren(u"CREATE INDEX idx_verlauf_artikel ON verlauf(artikel_id)");
            con.ausfuehren(u"CREATE INDEX idx_verlauf_zeit ON verlauf(zeitpunkt)");
            con.ausfuehren(u"CREATE INDEX idx_verlauf_zeit_status ON verlauf(zeitpunkt, artikel_id, status)");
            con.commit();
        }
        Datenbank b(datei);
        QCOMPARE(namen(b.con, s("SELECT name FROM sqlite_master WHERE name LIKE 'idx_verlauf%' ORDER BY name")),
                 (QStringList{"idx_verlauf_artikel_zeit", "idx_verlauf_gute_preise", "idx_verlauf_zeitfolge"}));
        QCOMPARE(ganz(b.con.wert(u"SELECT COUNT(*) FROM verlauf")), qint64(1));
        QStringList plan;
        // EXPLAIN QUERY PLAN only describes the statement, so the row stays. The cascade from
        // artikel searches verlauf by the same column; with no fitting index, each deleted source
        // would cost a pass over the whole history.
        for (const db::Zeile& z : b.con.abfrage(u"EXPLAIN QUERY PLAN DELETE FROM verlauf WHERE artikel_id = 1"))
            plan << db::text_oder(z, u"detail");
        // The expected text is SQLite's own wording of the plan; the plan is passed as the message
        // so that a failure shows what was chosen instead.
        QVERIFY2(plan.join(u'\n').contains(u"USING COVERING INDEX idx_verlauf_artikel_zeit (artikel_id=?)"),
                 qPrintable(plan.join(u'\n')));
    }

    // Existing rows of an old file read each added column's default.
    void alte_zeilen_lesen_die_vorgaben_data() {
        // The expected values are written as beschreibung() gives them: text in quotes, NULL bare,
        // a REAL with its decimal point. The type is thereby checked as well: a mwst_satz stored
        // as the integer 19 would not equal 19.0.
        QTest::addColumn<QString>("tabelle");
        QTest::addColumn<QString>("spalte");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("vorlage_name") << "artikel" << "vorlage_name" << "''";
        QTest::newRow("wichtig") << "artikel" << "wichtig" << "0";
        QTest::newRow("quell_preisbasis") << "artikel" << "quell_preisbasis" << "'auto'";
        QTest::newRow("browserprofil") << "artikel" << "browserprofil" << "'Standard'";
        QTest::newRow("mwst_satz") << "artikel" << "mwst_satz" << "19.0";
        QTest::newRow("faktor") << "artikel" << "faktor" << "1.0";
        QTest::newRow("aktiv") << "artikel" << "aktiv" << "1";
        QTest::newRow("letzte_aktionsart") << "artikel" << "letzte_aktionsart" << "'regulaer'";
        QTest::newRow("eigener_preis") << "artikel" << "eigener_preis" << "NULL";
        QTest::newRow("aktion") << "verlauf" << "aktion" << "0";
        QTest::newRow("werte_json") << "verlauf" << "werte_json" << "NULL";
        QTest::newRow("selektor_alt") << "feld" << "selektor_alt" << "''";
        QTest::newRow("vorheriger_wert") << "feld" << "vorheriger_wert" << "NULL";
    }
    void alte_zeilen_lesen_die_vorgaben() {
        QFETCH(QString, tabelle);
        QFETCH(QString, spalte);
        QFETCH(QString, erwartet);
        {
            Verbindung con(datei);
            con.skript(ALTES_SCHEMA);
            // The rows have to be written before Datenbank opens the file, because only rows older
            // than the added columns show what such rows read from them.
            con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('A1', 'https://a.test/1'), ('A2', 'https://a.test/2')");
            con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis) VALUES (1, 'Preis', '.p', 1)");
            con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis) VALUES (1, '2025-01-01T10:00:00', 2.5)");
            con.commit();
        }
        Datenbank d(datei);
        // Takes the row with the lowest id, so the same query fits all three tables although
        // artikel holds two rows.
        const auto zeilen = d.con.abfrage(s("SELECT %1 FROM %2 ORDER BY id LIMIT 1").arg(spalte, tabelle));
        QCOMPARE(zeilen.size(), size_t(1));
        QCOMPARE(db::beschreibung(zeilen[0][0]), erwartet);
        // Columns are added at the end of the old table.
        QCOMPARE(spalten_von(d.con, s("artikel")).mid(0, 3), (QStringList{"id", "eigene_nummer", "bezeichnung"}));
    }

    // The four data conversions, each on sources set up to hit or miss its condition.
    void datenumwandlungen() {
        {
            Verbindung con(datei);
            con.skript(ALTES_SCHEMA);
            // The old schema has no bild_url. Added by hand, it lets the sources carry a picture
            // address before the conversion runs, as the cases from 3 onwards need.
            con.ausfuehren(u"ALTER TABLE artikel ADD COLUMN bild_url TEXT DEFAULT ''");
            const char* quellen[] = {
                "(1, 'A', 'https://x.test/a', '.preis', '')",             // earlier selector, no field
                "(2, 'B', 'https://x.test/b', '.preis', '')",             // earlier selector, has a field
                "(3, 'C', 'https://x.test/c', '', '  https://b.test/c.jpg ')",  // image field without selector
                "(4, 'D', 'https://x.test/d', '', 'https://b.test/d.jpg')",     // image field with selector
                "(5, 'E', 'https://x.test/e', '', ' https://b.test/e.png ')",   // no field, an image address
                "(6, 'F', 'https://x.test/f', '', 'https://b.test/f.jpg')",     // image field, NULL selector
                "(7, 'G', 'https://x.test/g', '', 'https://b.test/g.jpg')",     // blanks only in selector and value
                "(8, 'H', 'https://x.test/h', '', 'https://b.test/h.jpg')",     // a tab is no blank to SQL's trim
            };
            // The ids are given explicitly because the fields below refer to them by number.
            for (const char* q : quellen)
                con.ausfuehren(s("INSERT INTO artikel (id, eigene_nummer, url, selektor, bild_url) VALUES ") + s(q));
            // Source 2 already has a field, so its selector is not turned into one. The picture
            // field it gets is sorted behind the highest present: 3 + 1 = 4.
            con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis, sortierung) VALUES (2, 'Name', 'h1', 0, 3)");
            // The name is matched without regard to case and outer blanks, yet stays as written.
            // The empty selector becomes '@image' and ist_preis goes from 1 to 0, while the sort
            // value 2 remains.
            con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis, sortierung) VALUES (3, ' produktbild ', '', 1, 2)");
            // A selector of its own is kept, and ist_preis with it. Only the empty value is filled
            // from the picture address, and the status turns from 'Fehler' to 'ok'.
            con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis, sortierung, letzter_wert, letzter_status) "
                           u"VALUES (4, 'Produktbild', '.bild', 1, 0, '', 'Fehler')");
            // NULL is not treated like an empty selector: this field comes through unchanged, its
            // value included.
            con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis, sortierung, letzter_wert) "
                           u"VALUES (6, 'PRODUKTBILD', NULL, 1, 0, 'https://alt.test/f.jpg')");
            con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis, sortierung, letzter_wert) "
                           u"VALUES (7, 'Produktbild', '   ', 1, 0, '  ')");
            // char(9) is a tab. SQL's trim removes blanks only, so selector and value both count
            // as filled and the field is left alone.
            con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis, sortierung, letzter_wert) "
                           u"VALUES (8, 'Produktbild', char(9), 1, 0, char(9))");
            con.commit();
        }
        Datenbank d(datei);
        QStringList felder;
        // Sorted by source and then by field order, so that each expected line has a fixed place.
        for (const db::Zeile& z : d.con.abfrage(u"SELECT artikel_id, name, selektor, ist_preis, sortierung, letzter_wert, letzter_status "
                                                u"FROM feld ORDER BY artikel_id, sortierung, id")) {
            QStringList teile;
            for (const Wert& w : z.werte()) teile << db::beschreibung(w);
            felder << teile.join(u' ');
        }
        // Source 1 shows the order of the steps: its old selector becomes 'Preis' at 0, then the
        // picture field follows at 1. Were the picture field made first, the source would no
        // longer be without a field. Compare also 3 and 5: an existing field takes the address
        // with its outer blanks, a new one gets it trimmed.
        const QStringList erwartet{
            "1 'Preis' '.preis' 1 0 NULL 'neu'",
            "1 'Produktbild' '@image' 0 1 NULL 'neu'",
            "2 'Name' 'h1' 0 3 NULL 'neu'",
            "2 'Produktbild' '@image' 0 4 NULL 'neu'",
            "3 ' produktbild ' '@image' 0 2 '  https://b.test/c.jpg ' 'ok'",
            "4 'Produktbild' '.bild' 1 0 'https://b.test/d.jpg' 'ok'",
            "5 'Produktbild' '@image' 0 0 'https://b.test/e.png' 'ok'",
            "6 'PRODUKTBILD' NULL 1 0 'https://alt.test/f.jpg' 'neu'",
            "7 'Produktbild' '@image' 0 0 'https://b.test/g.jpg' 'ok'",
            "8 'Produktbild' '\t' 1 0 '\t' 'neu'",
        };
        QCOMPARE(felder, erwartet);
        // The field for source 5 was created by the conversion; its old selector must be empty
        // text and not NULL.
        QCOMPARE(d.con.wert(u"SELECT selektor_alt FROM feld WHERE artikel_id = 5"), Wert(s("")));
    }

    void zweimal_oeffnen_aendert_nichts_data() {
        QTest::addColumn<bool>("alt");
        QTest::newRow("frisch") << false;
        QTest::newRow("migriert") << true;
    }
    void zweimal_oeffnen_aendert_nichts() {
        QFETCH(bool, alt);
        if (alt) {
            Verbindung con(datei);
            con.skript(ALTES_SCHEMA);
            // The selector gives the first opening something to convert, so a conversion that ran
            // again at the second one would show, for example as another field.
            con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, selektor) VALUES ('A1', 'https://a.test/1', '.p')");
            con.ausfuehren(u"INSERT INTO einstellungen VALUES ('warte_ms', '100')");
            con.commit();
        }
        Datenbank(datei).schliessen();
        // The dump is taken after the first opening, since that one may build or migrate. From
        // here on, schema, rows and id counters must stay as they are.
        const QString vorher = abzug(datei);
        Datenbank(datei).schliessen();
        QCOMPARE(abzug(datei), vorher);
    }

    void kaskaden_und_wertverweise() {
        Datenbank d(datei);
        auto& con = d.con;
        // Two sources with the same set of rows: the first is deleted, the second shows that a
        // cascade does not reach too far.
        con.ausfuehren(u"INSERT INTO artikel (id, eigene_nummer, url) VALUES (1, 'N1', 'https://a.test/1'), (2, 'N2', 'https://a.test/2')");
        for (qint64 a : {1, 2}) {
            con.ausfuehren(u"INSERT INTO feld (artikel_id, name) VALUES (?, 'Preis')", {a});
            con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis) VALUES (?, '2025-01-01T00:00:00', 1.0)", {a});
            con.ausfuehren(u"INSERT INTO produkt_snapshot (artikel_id, zeitpunkt, zuletzt_gesehen) VALUES (?, 'z', 'z')", {a});
            con.ausfuehren(u"INSERT INTO produkt_ereignis (artikel_id, zeitpunkt, art, schwere, schluessel, titel) "
                           u"VALUES (?, 'z', 'paket', 'hoch', 'k', 'T')", {a});
            con.ausfuehren(u"INSERT INTO preisbeleg (artikel_id, zeitpunkt, alter_preis, neuer_preis, aenderung_prozent) "
                           u"VALUES (?, 'z', 1, 2, 100)", {a});
        }
        // From here the rows refer to source 1 by value, through its own number or herkunft_id, or
        // share its domain. They must outlive the source, so that decisions, price history, scale
        // prices and templates are not lost with it.
        con.ausfuehren(u"INSERT INTO match_entscheidung (eigene_nummer, domain, url, entscheidung) VALUES ('N1', 'a.test', 'u', 'bestaetigt')");
        con.ausfuehren(u"INSERT INTO vk_verlauf (eigene_nummer, zeitpunkt, vk) VALUES ('N1', 'z', 3.0)");
        con.ausfuehren(u"INSERT INTO eigene_staffel (eigene_nummer, ab_menge, preis) VALUES ('N1', 10, 5.99)");
        con.ausfuehren(u"INSERT INTO vorlage_variante (domain, name, felder_json, herkunft_id) VALUES ('a.test', 'v', '[]', 1)");
        con.commit();

        // SQLite follows cascades only on connections where foreign keys are switched on, so this
        // also checks the connection that Datenbank opens.
        con.ausfuehren(u"DELETE FROM artikel WHERE id = 1");
        con.commit();
        // For each table that hangs on artikel_id, 0 rows are left for source 1 and 1 row for
        // source 2.
        for (const char* t : {"feld", "verlauf", "produkt_snapshot", "produkt_ereignis", "preisbeleg"}) {
            QCOMPARE(ganz(con.wert(s("SELECT COUNT(*) FROM %1 WHERE artikel_id = 1").arg(s(t)))), 0);
            QCOMPARE(ganz(con.wert(s("SELECT COUNT(*) FROM %1 WHERE artikel_id = 2").arg(s(t)))), 1);
        }
        for (const char* t : {"match_entscheidung", "vk_verlauf", "eigene_staffel", "vorlage_variante"})
            QCOMPARE(ganz(con.wert(s("SELECT COUNT(*) FROM %1").arg(s(t)))), 1);
    }

    void schluessel_und_folgen() {
        Datenbank d(datei);
        auto& con = d.con;
        con.ausfuehren(u"INSERT INTO artikel (id, eigene_nummer, url) VALUES (1, 'N1', 'u')");
        // Adds one receipt to source 1 and returns its id.
        auto beleg = [&] {
            con.ausfuehren(u"INSERT INTO preisbeleg (artikel_id, zeitpunkt, alter_preis, neuer_preis, aenderung_prozent) "
                           u"VALUES (1, 'z', 1, 2, 100)");
            return con.letzte_id();
        };
        beleg();
        const qint64 zweite = beleg();
        // With all rows gone, a plain rowid would start at 1 again. AUTOINCREMENT remembers the
        // highest id given out, so after 1 and 2 the next is 3.
        con.ausfuehren(u"DELETE FROM preisbeleg");
        con.commit();
        // An id is never handed out again, so picture file names never repeat.
        QVERIFY(beleg() > zweite);

        // True only when the statement is refused by a constraint. Success and other SQL errors
        // both give false, so a misspelt table name cannot pass for a working key.
        auto scheitert = [&](const QString& sql) {
            try {
                con.ausfuehren(sql);
            } catch (const db::SqlFehler& f) {
                return f.ist_constraint();
            }
            return false;
        };
        // The table takes one row, with id 1; a second row with id 2 is refused.
        con.ausfuehren(u"INSERT INTO abruf_ruecksetzung (id, kennung, gestartet, daten) VALUES (1, 'a', 'z', x'00')");
        QVERIFY(scheitert(s("INSERT INTO abruf_ruecksetzung (id, kennung, gestartet, daten) VALUES (2, 'b', 'z', x'00')")));
        // Writing id 1 again therefore has to go through the conflict clause. Only kennung is in
        // the SET part, so it changes from 'a' to 'c' while gestartet and daten keep their first
        // values.
        con.ausfuehren(u"INSERT INTO abruf_ruecksetzung (id, kennung, gestartet, daten) VALUES (1, 'c', 'z2', x'01') "
                       u"ON CONFLICT(id) DO UPDATE SET kennung = excluded.kennung");
        QCOMPARE(con.wert(u"SELECT kennung FROM abruf_ruecksetzung"), Wert(s("c")));

        // The key is kurz together with art: 'zzq' may stand once as 'abkuerzung' and once as
        // 'synonym', but a second 'synonym' is refused even with another lang.
        con.ausfuehren(u"INSERT INTO abkuerzung (kurz, art, lang) VALUES ('zzq', 'abkuerzung', 'a')");
        con.ausfuehren(u"INSERT INTO abkuerzung (kurz, art, lang) VALUES ('zzq', 'synonym', 'b')");
        QVERIFY(scheitert(s("INSERT INTO abkuerzung (kurz, art, lang) VALUES ('zzq', 'synonym', 'c')")));
        // Left out, art falls back to 'abkuerzung', which is part of the key and so must never be
        // missing.
        con.ausfuehren(u"INSERT INTO abkuerzung (kurz, lang) VALUES ('zzr', 'x')");
        QCOMPARE(con.wert(u"SELECT art FROM abkuerzung WHERE kurz = 'zzr'"), Wert(s("abkuerzung")));

        // Within a domain a template name may occur once; the repeated insert below differs in
        // nothing and is refused.
        con.ausfuehren(u"INSERT INTO vorlage_variante (domain, name, felder_json) VALUES ('a.test', 'v', '[]')");
        QVERIFY(scheitert(s("INSERT INTO vorlage_variante (domain, name, felder_json) VALUES ('a.test', 'v', '[]')")));
        // Source 99 does not exist, so the foreign key refuses the field.
        QVERIFY(scheitert(s("INSERT INTO feld (artikel_id, name) VALUES (99, 'Preis')")));
        // url is NOT NULL without a default, so a source cannot be stored without an address.
        QVERIFY(scheitert(s("INSERT INTO artikel (eigene_nummer) VALUES ('ohne url')")));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestSchema)
#include "test_schema.moc"
