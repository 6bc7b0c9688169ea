// Storing one reading of a retailer source: its last values in `artikel` and one history
// row in `verlauf` with the field values and the evidence record. The record is built before
// the first write, so an error there leaves the database untouched; the writes run inside
// one guard, so a failing statement never leaves half a reading for a later commit.

#include "db/datenbank.h"

#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "basis/zeit.h"
#include "db/stammdatengrenzen.h"
#include "messnachweis/messnachweis.h"

#include <cmath>

namespace db {

namespace {

QString anfang(const QString& text, qsizetype n) { return basis::anfang_codepunkte(text, n); }

Wert als_wert(const std::optional<double>& zahl) { return zahl ? Wert(*zahl) : Wert(); }
Wert als_wert(const std::optional<QString>& text) { return text ? Wert(*text) : Wert(); }

// A page's text as the store keeps it: no longer than a restore takes it (db::lesegrenze).
QString gekuerzt(const QString& text) { return basis::anfang_einheiten(text, LANGTEXT_HOECHSTENS); }
// A record's text, or none when it is longer than that: half a record is no record.
Wert ganz_oder_nichts(Wert text) {
    if (const auto* t = std::get_if<QString>(&text); t && t->size() > LANGTEXT_HOECHSTENS) return Wert();
    return text;
}

}  // namespace

bool Datenbank::ergebnis_speichern(const Lesung& lesung) {
    const QString zeitpunkt = basis::iso_jetzt();
    const qint64 id = lesung.artikel_id;

    // The row as it stands before this reading: its last price and state decide the change.
    // Only the columns this store and the evidence record read (address, profile, master data
    // of the identity): the whole wide row costs more than the rest of the read.
    const std::optional<Zeile> zeile = con.erste(
        u"SELECT url, browserprofil, bezeichnung, ean, hersteller_nr, marke, inhalt, letzter_preis, letzter_status "
        u"FROM artikel WHERE id = ?",
        {id});
    const std::optional<Zeile>& vorher = zeile;

    basis::Json nachweis;
    if (lesung.nachweis) {
        nachweis = *lesung.nachweis;
    } else {
        nachweis = messnachweis::messnachweis_aus_abfrage(
            zeile, lesung.werte, lesung.preis ? basis::Json(*lesung.preis) : basis::Json(nullptr),
            lesung.waehrung.value_or(QString()), lesung.rohtext, lesung.status, zeile ? profil_von(*zeile) : QString(),
            lesung.feldnachweise);
    }
    Wert nachweis_json;
    try {
        nachweis_json = basis::json_qtext(nachweis, basis::JsonStil::kanonisch);
    } catch (const basis::Eingabefehler&) {
        // A handed-in record JSON cannot hold: the reading is stored without it.
    }
    nachweis_json = ganz_oder_nichts(std::move(nachweis_json));
    Wert werte_json;
    if (lesung.werte.is_object() && !lesung.werte.empty())
        werte_json = ganz_oder_nichts(basis::json_qtext(lesung.werte, basis::JsonStil::kompakt));
    const QString rohtext = gekuerzt(lesung.rohtext), status = gekuerzt(lesung.status);

    const std::optional<double> alter_preis = vorher ? als_zahl((*vorher)[u"letzter_preis"]) : std::nullopt;
    const bool preis_geaendert = vorher && als_text((*vorher)[u"letzter_status"]) == u"ok" &&
                                 lesung.status == u"ok" && lesung.preis && alter_preis &&
                                 !basis::preise_gleich(*lesung.preis, *alter_preis);
    const qint64 geaendert_setzen = preis_geaendert || lesung.feld_geaendert ? 1 : 0;

    Transaktion t(con);
    if (!lesung.preis) {
        con.ausfuehren(
            u"UPDATE artikel SET letzte_pruefung = ?, letzter_status = ?, "
            u"geaendert = CASE WHEN ? THEN 1 ELSE geaendert END WHERE id = ?",
            {zeitpunkt, status, geaendert_setzen, id});
    } else {
        const QString aktionsart = lesung.aktionsart.isEmpty() ? QStringLiteral("regulaer") : lesung.aktionsart;
        // One statement: SQLite reads the old values on the right-hand side, so a changed
        // price moves the one it replaces into vorheriger_preis.
        con.ausfuehren(
            u"UPDATE artikel SET vorheriger_preis = CASE WHEN ? THEN letzter_preis ELSE vorheriger_preis END, "
            u"letzter_preis = ?, letzte_waehrung = ?, letzter_rohtext = ?, letzte_pruefung = ?, "
            u"letzter_status = ?, letzte_aktion = ?, letzte_staffel = ?, letzter_streichpreis = ?, "
            u"letzter_aktion_text = ?, letzte_aktionsart = ?, letzte_aktionspruefung = ?, "
            u"geaendert = CASE WHEN ? THEN 1 ELSE geaendert END WHERE id = ?",
            {qint64(preis_geaendert ? 1 : 0), *lesung.preis, als_wert(lesung.waehrung), rohtext, zeitpunkt,
             status, qint64(lesung.aktion ? 1 : 0), qint64(lesung.staffel ? 1 : 0), als_wert(lesung.streichpreis),
             anfang(lesung.aktion_text, 60), anfang(aktionsart, 24), anfang(lesung.aktionspruefung, 240),
             geaendert_setzen, id});
    }
    con.ausfuehren(
        u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, waehrung, rohtext, status, werte_json, nachweis_json, "
        u"aktion) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {id, zeitpunkt, als_wert(lesung.preis), als_wert(lesung.waehrung), rohtext, status, werte_json,
         nachweis_json, qint64(lesung.aktion ? 1 : 0)});
    t.fertig();
    con.commit();
    return geaendert_setzen != 0;
}

}  // namespace db
