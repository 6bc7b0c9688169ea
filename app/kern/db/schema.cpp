// The file format of the program's database. Every statement only creates what is missing,
// so the script runs at every opening; columns that older files lack are added afterwards by
// the migration in datenbank.cpp, with the same declarations as here. No index here may name
// a column the migration adds: the script runs before the migration.

#include "db/datenbank.h"

namespace db {

// DEFAULT fills a column only when an INSERT leaves it out; an explicit NULL is stored as NULL, so
// readers of mwst_satz or vk_preisbasis must cope with NULL too. Tables with REFERENCES artikel
// lose their rows with the article, provided foreign keys are switched on for the connection, as
// SQLite requires. vk_verlauf, eigene_staffel and match_entscheidung hang on eigene_nummer instead
// and are untouched by such a delete, as is abruf_vorher, whose artikel_id carries no reference.
// CHECK (id = 1) limits abruf_ruecksetzung to one row. UNIQUE (artikel_id, art, schluessel) admits
// the same event once per article.
const QString SCHEMA = QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS artikel (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    eigene_nummer TEXT NOT NULL,
    bezeichnung TEXT DEFAULT '',
    bereich TEXT DEFAULT '',
    browserprofil TEXT DEFAULT 'Standard',
    url TEXT NOT NULL,
    selektor TEXT DEFAULT '',
    warte_ms INTEGER DEFAULT 0,
    letzter_preis REAL,
    letzte_waehrung TEXT,
    letzter_rohtext TEXT,
    letzte_pruefung TEXT,
    letzter_status TEXT DEFAULT 'neu',
    vorheriger_preis REAL,
    geaendert INTEGER DEFAULT 0,
    wichtig INTEGER DEFAULT 0,
    eigener_preis REAL,
    vk_preisbasis TEXT DEFAULT 'brutto',
    mwst_satz REAL DEFAULT 19,
    mwst_auto INTEGER DEFAULT 1,
    letzte_aktion INTEGER DEFAULT 0,
    letzte_staffel INTEGER DEFAULT 0,
    letzter_streichpreis REAL,
    letzter_aktion_text TEXT DEFAULT '',
    letzte_aktionsart TEXT DEFAULT 'regulaer',
    letzte_aktionspruefung TEXT DEFAULT '',
    letzter_produkthinweis TEXT DEFAULT '',
    ean TEXT DEFAULT '',
    marke TEXT DEFAULT '',
    hersteller_nr TEXT DEFAULT '',
    inhalt TEXT DEFAULT '',
    notiz TEXT DEFAULT '',
    faktor REAL DEFAULT 1,
    quell_preisbasis TEXT DEFAULT 'auto',
    bild_url TEXT DEFAULT '',
    vorlage_name TEXT DEFAULT '',
    vorlage_geprueft TEXT DEFAULT '',
    aktiv INTEGER DEFAULT 1,
    sortierung INTEGER DEFAULT 0,
    nummer_schluessel TEXT
);

CREATE TABLE IF NOT EXISTS feld (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    artikel_id INTEGER NOT NULL REFERENCES artikel(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    selektor TEXT DEFAULT '',
    selektor_alt TEXT DEFAULT '',
    ist_preis INTEGER DEFAULT 0,
    sortierung INTEGER DEFAULT 0,
    letzter_wert TEXT,
    letzte_zahl REAL,
    vorheriger_wert TEXT,
    vorherige_zahl REAL,
    letzter_status TEXT DEFAULT 'neu'
);
CREATE INDEX IF NOT EXISTS idx_feld_artikel ON feld(artikel_id);

CREATE TABLE IF NOT EXISTS browserprofil (
    name TEXT PRIMARY KEY,
    ordner TEXT NOT NULL,
    beschreibung TEXT DEFAULT '',
    angelegt_am TEXT
);

CREATE TABLE IF NOT EXISTS abkuerzung (
    kurz TEXT NOT NULL,
    art TEXT NOT NULL DEFAULT 'abkuerzung',
    lang TEXT NOT NULL,
    eigen INTEGER DEFAULT 0,
    PRIMARY KEY (kurz, art)
);

CREATE TABLE IF NOT EXISTS shop_suche (
    domain TEXT PRIMARY KEY,
    anzeige_name TEXT DEFAULT '',
    gross INTEGER DEFAULT 0,
    eigen INTEGER DEFAULT 0,
    im_vergleich INTEGER DEFAULT 1,
    such_art TEXT DEFAULT 'url',
    suchfeld_selektor TEXT DEFAULT '',
    such_url TEXT NOT NULL,
    treffer_selektor TEXT DEFAULT '',
    titel_selektor TEXT DEFAULT '',
    preis_selektor TEXT DEFAULT '',
    link_selektor TEXT DEFAULT '',
    marke_selektor TEXT DEFAULT '',
    nummer_selektor TEXT DEFAULT '',
    geaendert_am TEXT
);

CREATE TABLE IF NOT EXISTS match_entscheidung (
    eigene_nummer TEXT NOT NULL,
    domain TEXT NOT NULL,
    url TEXT NOT NULL,
    entscheidung TEXT NOT NULL,
    titel TEXT DEFAULT '',
    punkte INTEGER DEFAULT 0,
    zeit TEXT,
    PRIMARY KEY (eigene_nummer, domain, url)
);

CREATE TABLE IF NOT EXISTS shop_vorlage (
    domain TEXT PRIMARY KEY,
    felder_json TEXT NOT NULL,
    geaendert_am TEXT
);

CREATE TABLE IF NOT EXISTS vorlage_variante (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    domain TEXT NOT NULL,
    name TEXT NOT NULL,
    art TEXT DEFAULT 'unbekannt',
    felder_json TEXT NOT NULL,
    herkunft_id INTEGER,
    herkunft_nr TEXT DEFAULT '',
    herkunft_url TEXT DEFAULT '',
    angelegt_am TEXT,
    geaendert_am TEXT,
    UNIQUE (domain, name)
);
CREATE INDEX IF NOT EXISTS idx_variante_domain ON vorlage_variante(domain);

CREATE TABLE IF NOT EXISTS verlauf (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    artikel_id INTEGER NOT NULL REFERENCES artikel(id) ON DELETE CASCADE,
    zeitpunkt TEXT NOT NULL,
    preis REAL,
    waehrung TEXT,
    rohtext TEXT,
    status TEXT,
    werte_json TEXT,
    nachweis_json TEXT,
    aktion INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS produkt_snapshot (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    artikel_id INTEGER NOT NULL REFERENCES artikel(id) ON DELETE CASCADE,
    zeitpunkt TEXT NOT NULL,
    zuletzt_gesehen TEXT NOT NULL,
    ean TEXT DEFAULT '',
    hersteller_nr TEXT DEFAULT '',
    haendler_nr TEXT DEFAULT '',
    marke TEXT DEFAULT '',
    inhalt TEXT DEFAULT '',
    bezeichnung TEXT DEFAULT '',
    bild_url TEXT DEFAULT '',
    nachweis TEXT DEFAULT '',
    preis REAL,
    bestaetigt INTEGER DEFAULT 1,
    nachweis_seite INTEGER
);
CREATE INDEX IF NOT EXISTS idx_produktsnapshot_artikel ON produkt_snapshot(artikel_id, id);

CREATE TABLE IF NOT EXISTS produkt_ereignis (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    artikel_id INTEGER NOT NULL REFERENCES artikel(id) ON DELETE CASCADE,
    zeitpunkt TEXT NOT NULL,
    art TEXT NOT NULL,
    schwere TEXT NOT NULL,
    schluessel TEXT NOT NULL,
    titel TEXT NOT NULL,
    details TEXT DEFAULT '',
    erledigt INTEGER DEFAULT 0,
    UNIQUE (artikel_id, art, schluessel)
);
CREATE INDEX IF NOT EXISTS idx_produktereignis_offen ON produkt_ereignis(erledigt, artikel_id);

CREATE TABLE IF NOT EXISTS abruf_ruecksetzung (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    kennung TEXT NOT NULL,
    gestartet TEXT NOT NULL,
    beendet TEXT DEFAULT '',
    status TEXT DEFAULT 'laufend',
    beschreibung TEXT DEFAULT '',
    artikel_anzahl INTEGER DEFAULT 0,
    automatisch INTEGER DEFAULT 0,
    daten BLOB NOT NULL
);

CREATE TABLE IF NOT EXISTS abruf_vorher (
    artikel_id INTEGER PRIMARY KEY,
    kennung TEXT NOT NULL,
    daten BLOB NOT NULL
);

CREATE TABLE IF NOT EXISTS vk_verlauf (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    eigene_nummer TEXT NOT NULL,
    zeitpunkt TEXT NOT NULL,
    vk REAL,
    basis TEXT
);
CREATE INDEX IF NOT EXISTS idx_vk_verlauf_nummer ON vk_verlauf(eigene_nummer);

CREATE TABLE IF NOT EXISTS eigene_staffel (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    eigene_nummer TEXT NOT NULL,
    ab_menge INTEGER NOT NULL,
    preis REAL NOT NULL,
    nummer_schluessel TEXT
);
CREATE INDEX IF NOT EXISTS idx_eigene_staffel_nummer ON eigene_staffel(eigene_nummer);

CREATE TABLE IF NOT EXISTS preisbeleg (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    artikel_id INTEGER NOT NULL REFERENCES artikel(id) ON DELETE CASCADE,
    zeitpunkt TEXT NOT NULL,
    alter_preis REAL NOT NULL,
    neuer_preis REAL NOT NULL,
    aenderung_prozent REAL NOT NULL,
    waehrung TEXT DEFAULT '',
    titel TEXT DEFAULT '',
    url TEXT DEFAULT '',
    textnachweis TEXT DEFAULT '',
    bild_datei TEXT DEFAULT ''
);
CREATE INDEX IF NOT EXISTS idx_preisbeleg_artikel ON preisbeleg(artikel_id, zeitpunkt DESC);

CREATE TABLE IF NOT EXISTS einstellungen (
    schluessel TEXT PRIMARY KEY,
    wert TEXT
);

-- What takes back each committed part of a run that writes in parts (an import) until the run
-- is complete; rows left by a run that a quit or crash ended are taken back at the next opening.
CREATE TABLE IF NOT EXISTS teilruecknahme (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    daten BLOB NOT NULL
);
)sql");

}  // namespace db
