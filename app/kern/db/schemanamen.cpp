/*
 * Turns schema identifiers into labels in the interface language. Both public functions pass their
 * own constant table and a place name to one shared search, which compares the identifier with
 * each entry and hands the German text of the first match to the translation. The German text is
 * itself the lookup key, so rewording it here also changes which catalogue entry is found. Nothing
 * is kept between calls, and an identifier without an entry comes back unchanged.
 */
#include "db/schemanamen.h"

#include "sprache/sprache.h"

#include <utility>

namespace db {

namespace {

// Schema name, and the German name a user knows it by (the catalogue's key under the place).
using Namen = std::pair<const char*, const char*>;

// Each table that SCHEMA creates has an entry here, in the same order. The order has no effect on
// the search, but a table added to SCHEMA without an entry would appear in messages under its
// schema name.
constexpr Namen TABELLEN[] = {
    {"artikel", "Artikel und Händlerquellen"},
    {"feld", "Erfasste Felder"},
    {"browserprofil", "Märkte / Profile"},
    {"abkuerzung", "Abkürzungen"},
    {"shop_suche", "Händlersuchen"},
    {"match_entscheidung", "Treffer-Entscheidungen"},
    {"shop_vorlage", "Händler-Vorlagen"},
    {"vorlage_variante", "Vorlagen-Varianten"},
    {"verlauf", "Preisverlauf"},
    {"produkt_snapshot", "Produktstände"},
    {"produkt_ereignis", "Produktänderungen"},
    {"abruf_ruecksetzung", "Preisabfragen (Rücknahme)"},
    {"abruf_vorher", "Preisabfragen (Stand davor)"},
    {"vk_verlauf", "Verlauf des eigenen Verkaufspreises"},
    {"eigene_staffel", "Eigene Staffelpreise"},
    {"preisbeleg", "Preisbelege"},
    {"einstellungen", "Einstellungen"},
    {"teilruecknahme", "Rücknahme eines Imports"},
};

// Keyed by the column name alone, without its table, so one label has to suit each table using
// that name: "titel" serves match_entscheidung, produkt_ereignis and preisbeleg alike. Different
// columns may share a label, as nachweis and nachweis_json do. Columns without an entry, such as
// sortierung or aktiv, are shown by their schema name.
constexpr Namen SPALTEN[] = {
    {"angelegt_am", "Angelegt am"},
    {"anzeige_name", "Anzeigename"},
    {"art", "Art"},
    {"basis", "Preisbasis"},
    {"beendet", "Beendet"},
    {"bereich", "Bereich"},
    {"beschreibung", "Beschreibung"},
    {"bezeichnung", "Bezeichnung"},
    {"bild_datei", "Bilddatei"},
    {"bild_url", "Bildadresse"},
    {"browserprofil", "Markt / Profil"},
    {"details", "Einzelheiten"},
    {"domain", "Händler"},
    {"ean", "EAN"},
    {"eigene_nummer", "Eigene Artikelnummer"},
    {"eigener_preis", "Eigener Preis"},
    {"entscheidung", "Entscheidung"},
    {"faktor", "Faktor"},
    {"felder_json", "Felder"},
    {"geaendert_am", "Geändert am"},
    {"gestartet", "Gestartet"},
    {"haendler_nr", "Händler-Artikelnummer"},
    {"herkunft_nr", "Herkunft (Artikelnummer)"},
    {"herkunft_url", "Herkunft (Adresse)"},
    {"hersteller_nr", "Herstellernummer"},
    {"inhalt", "Inhalt"},
    {"kennung", "Kennung"},
    {"kurz", "Abkürzung"},
    {"lang", "Langform"},
    {"letzte_aktionsart", "Letzte Aktionsart"},
    {"letzte_aktionspruefung", "Letzte Aktionsprüfung"},
    {"letzte_pruefung", "Letzte Prüfung"},
    {"letzte_waehrung", "Letzte Währung"},
    {"letzter_aktion_text", "Letzter Aktionstext"},
    {"letzter_preis", "Letzter Preis"},
    {"letzter_produkthinweis", "Letzter Produkthinweis"},
    {"letzter_rohtext", "Letzter Seitentext"},
    {"letzter_status", "Letzter Status"},
    {"letzter_streichpreis", "Letzter Streichpreis"},
    {"letzter_wert", "Letzter Wert"},
    {"link_selektor", "Preisstelle (Link)"},
    {"marke", "Marke"},
    {"marke_selektor", "Preisstelle (Marke)"},
    {"mwst_satz", "MwSt.-Satz"},
    {"nachweis", "Nachweis"},
    {"nachweis_json", "Nachweis"},
    {"name", "Name"},
    {"notiz", "Notiz"},
    {"nummer_schluessel", "Artikelnummer (Vergleichsform)"},
    {"nummer_selektor", "Preisstelle (Artikelnummer)"},
    {"ordner", "Ordner"},
    {"preis", "Preis"},
    {"preis_selektor", "Preisstelle (Preis)"},
    {"quell_preisbasis", "Preisbasis der Quelle"},
    {"rohtext", "Seitentext"},
    {"schluessel", "Schlüssel"},
    {"schwere", "Schwere"},
    {"selektor", "Preisstelle"},
    {"selektor_alt", "Weitere Preisstellen"},
    {"status", "Status"},
    {"such_art", "Suchart"},
    {"such_url", "Suchadresse"},
    {"suchfeld_selektor", "Preisstelle (Suchfeld)"},
    {"textnachweis", "Textnachweis"},
    {"titel", "Titel"},
    {"titel_selektor", "Preisstelle (Titel)"},
    {"treffer_selektor", "Preisstelle (Treffer)"},
    {"url", "Adresse"},
    {"vk", "Eigener VK"},
    {"vk_preisbasis", "Preisbasis des eigenen VK"},
    {"vorheriger_preis", "Vorheriger Preis"},
    {"vorheriger_wert", "Vorheriger Wert"},
    {"vorlage_geprueft", "Vorlage geprüft"},
    {"vorlage_name", "Vorlage"},
    {"waehrung", "Währung"},
    {"warte_ms", "Wartezeit (ms)"},
    {"wert", "Wert"},
    {"werte_json", "Werte"},
    {"zeit", "Zeit"},
    {"zeitpunkt", "Zeitpunkt"},
    {"zuletzt_gesehen", "Zuletzt gesehen"},
};

// Taking the array by reference lets the compiler deduce N, so tables of different length share
// this search and no length has to be kept in step by hand. For "url" in SPALTEN the text
// "Adresse" is looked up under the place "Spalte".
template <std::size_t N>
QString anzeige(const Namen (&tabelle)[N], const char* bezug, QStringView name) {
    // The comparison is exact and case-sensitive: "artikel" is found, "Artikel" is not.
    // QLatin1String suffices because the identifiers are plain ASCII; the labels contain umlauts
    // and go to the translation as they are.
    for (const auto& [schema, text] : tabelle)
        if (name == QLatin1String(schema)) return sprache::t_bei(bezug, text);
    // toString copies the characters, so the result stays valid after the buffer behind the view
    // is gone.
    return name.toString();
}

}  // namespace

// The place name is part of the catalogue lookup; changing it here alone would miss the
// translations filed under it.
QString tabelle_anzeige(QStringView tabelle) { return anzeige(TABELLEN, "Tabelle", tabelle); }

// A place of its own lets a column text be translated differently from an equal table text.
QString spalte_anzeige(QStringView spalte) { return anzeige(SPALTEN, "Spalte", spalte); }

}  // namespace db
