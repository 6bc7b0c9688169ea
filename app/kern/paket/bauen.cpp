/*
 * Turns database rows of sources into an article package, either as one JSON value or streamed
 * record by record into a file. Both ways run through one Bauer: kopf() gives the leading keys,
 * satz() builds a record, and rest() adds templates, variants and settings. Each satz() call also
 * notes the source's retailer domain, and rest() looks up templates for just those domains, so it
 * has to run after the last record. The JSON objects keep their insertion order, so the order of
 * the assignments is the order of the keys in the package. The streamed form writes history rows
 * as text by hand and must stay in step with satz().
 */
#include "paket/bauen.h"

#include "basis/json_puffer.h"
#include "basis/programm.h"
#include "basis/text.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/zeilen.h"
#include "paket/paket.h"

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace paket {

using basis::Json;
using db::Wert;
using db::Zeile;

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

// A column value in its stored JSON type; a BLOB as its UTF-8 text.
Json als_json(const Wert& w) {
    switch (db::typ(w)) {
    case db::Typ::null: return nullptr;
    case db::Typ::ganz: return std::get<qint64>(w);
    case db::Typ::zahl: return std::get<double>(w);
    case db::Typ::text: return utf8(std::get<QString>(w));
    case db::Typ::blob: return std::get<QByteArray>(w).toStdString();
    }
    return nullptr;
}

Json als_json(const db::Zeilenblick& z, int stelle) {
    switch (z.typ(stelle)) {
    case db::Typ::null: return nullptr;
    case db::Typ::ganz: return z.ganz(stelle);
    case db::Typ::zahl: return z.zahl(stelle);
    case db::Typ::text:
    // The text gets a string of its own, because the JSON value outlives the callback in which the
    // row is visited.
    case db::Typ::blob: return std::string(z.text(stelle));
    }
    return nullptr;
}

// Truth goes by the stored type, not by what a text says: the integer 0 and the real 0.0 are
// false, while the text "0" is true because it is not empty.
bool wahr(const db::Zeilenblick& z, int stelle) {
    switch (z.typ(stelle)) {
    case db::Typ::null: return false;
    case db::Typ::ganz: return z.ganz(stelle) != 0;
    case db::Typ::zahl: return z.zahl(stelle) != 0.0;
    case db::Typ::text:
    case db::Typ::blob: return !z.text(stelle).empty();
    }
    return false;
}

// A column as als_json(z, stelle) writes in the compact form, straight into `aus`.
void wert_schreiben(const db::Zeilenblick& z, int stelle, std::string& aus) {
    switch (z.typ(stelle)) {
    case db::Typ::null: aus += "null"; return;
    case db::Typ::ganz: aus += std::to_string(z.ganz(stelle)); return;
    // A real takes the detour through Json so that its digits come from the same writer as in a
    // record built by satz(); another formatter could give other bytes for the same number.
    case db::Typ::zahl: basis::json_anhaengen(aus, Json(z.zahl(stelle)), basis::JsonStil::kompakt); return;
    case db::Typ::text:
    case db::Typ::blob: basis::json_zeichenkette_anhaengen(aus, z.text(stelle), basis::JsonStil::kompakt); return;
    }
}

// The column, or `standard` when the row lacks it or holds NULL.
Json spalte(const Zeile& a, QAnyStringView name, const Wert& standard = Wert()) {
    return als_json(db::wert_oder(a, name, standard));
}

// The column when it is set (not NULL, 0 or empty), else `standard`.
Json gesetzt_oder(const Zeile& a, QAnyStringView name, Json standard) {
    const Wert w = db::wert_oder(a, name);
    return db::ist_gesetzt(w) ? als_json(w) : std::move(standard);
}

// A whole number: 0 for an unset value; a real cut toward zero; text holding no number is 0.
qint64 ganzzahl(const Wert& w) {
    if (!db::ist_gesetzt(w)) return 0;
    if (const auto g = db::als_ganz(w)) return *g;
    const auto z = db::als_zahl(w);
    if (!z || !std::isfinite(*z)) return 0;
    const double ganz = std::trunc(*z);
    // Converting a double outside the range of qint64 is undefined, so large values are caught
    // before the cast. The bound lies a little under 2^63, about 9.223e18: 1e19 becomes the
    // largest qint64, and so does 9.21e18. Infinity and NaN have already become 0 above.
    if (ganz >= 9.2e18) return std::numeric_limits<qint64>::max();
    if (ganz <= -9.2e18) return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(ganz);
}

// Sorts by code point, where QString's own comparison goes by UTF-16 units. The two differ beyond
// U+FFFF: U+1F600 begins with the unit D83D and would come before U+FF01, but by code point it
// comes after. This order decides how the domains follow one another in the package.
struct Codepunktweise {
    bool operator()(const QString& a, const QString& b) const { return basis::codepunkt_vergleich(a, b) < 0; }
};

// Gathers a package over one connection: the records one by one, the domains they use,
// then what follows the articles.
class Bauer {
public:
    Bauer(db::Datenbank& db, const Bauoptionen& optionen) : db_(db), o_(optionen) {}

    // Depends on nothing that satz() collects, so it can run before the first record, as the
    // streamed form needs, or after the last one.
    Json kopf(const QString& absender, const QString& erstellt) const {
        Json k = Json::object();
        k["art"] = utf8(PAKET_ART);
        k["fassung"] = PAKET_FASSUNG;
        k["programm"] = utf8(basis::PROGRAMM);
        k["programmfassung"] = utf8(basis::VERSION);
        k["erstellt"] = utf8(erstellt);
        k["absender"] = utf8(absender);
        return k;
    }

    // The record of one source; its history only when `verlauf_mit` (the streamed form
    // writes the history itself, see satz_schreiben).
    Json satz(const Zeile& a, bool verlauf_mit = true) {
        // An id that cannot be read as a whole number becomes 0, and fields and history are then
        // looked up under 0.
        const qint64 id = db::als_ganz(a[u"id"]).value_or(0);
        // Read once and used twice: for the markings in `felder` and, with prices, for the last
        // values in `feldwerte`.
        const std::vector<Zeile> felder = db_.felder(id);
        Json liste = Json::array();
        for (const Zeile& f : felder)
            liste.push_back({{"name", spalte(f, u"name")},
                             {"selektor", spalte(f, u"selektor")},
                             {"ist_preis", db::ist_gesetzt(db::wert_oder(f, u"ist_preis"))}});

        Json s = Json::object();
        s["eigene_nummer"] = als_json(a[u"eigene_nummer"]);
        s["bezeichnung"] = gesetzt_oder(a, u"bezeichnung", "");
        s["bereich"] = spalte(a, u"bereich", QStringLiteral(""));
        s["url"] = als_json(a[u"url"]);
        s["warte_ms"] = gesetzt_oder(a, u"warte_ms", 0);
        s["browserprofil"] = utf8(db::Datenbank::profil_von(a));
        s["eigener_preis"] = spalte(a, u"eigener_preis");
        s["vk_preisbasis"] = spalte(a, u"vk_preisbasis", QStringLiteral("brutto"));
        s["mwst_satz"] = spalte(a, u"mwst_satz", 19.0);
        s["quell_preisbasis"] = spalte(a, u"quell_preisbasis", QStringLiteral("auto"));
        s["faktor"] = spalte(a, u"faktor", 1.0);
        s["wichtig"] = db::ist_gesetzt(db::wert_oder(a, u"wichtig"));
        for (const char* name : {"notiz", "ean", "marke", "hersteller_nr", "inhalt", "bild_url"})
            s[name] = spalte(a, QLatin1StringView(name), QStringLiteral(""));
        // The default decides what NULL means: `aktiv` falls back to 1, so a source without a
        // value counts as active and just a stored 0 or empty value turns it off, whereas
        // `wichtig` without a value is false. `mwst_auto` below follows the same pattern: NULL
        // gives 1, a stored 0 stays 0.
        s["aktiv"] = db::ist_gesetzt(db::wert_oder(a, u"aktiv", qint64(1)));
        s["sortierung"] = ganzzahl(db::wert_oder(a, u"sortierung"));
        s["mwst_auto"] = ganzzahl(db::wert_oder(a, u"mwst_auto", qint64(1)));
        s["vorlage_name"] = spalte(a, u"vorlage_name", QStringLiteral(""));
        s["vorlage_geprueft"] = spalte(a, u"vorlage_geprueft", QStringLiteral(""));
        s["felder"] = std::move(liste);

        if (o_.mit_preisen) {
            for (const char* name : {"letzter_preis", "letzte_waehrung", "letzter_rohtext", "letzte_pruefung", "letzter_status"})
                s[name] = als_json(a[QLatin1StringView(name)]);
            s["letzte_aktion"] = db::ist_gesetzt(db::wert_oder(a, u"letzte_aktion"));
            s["letzte_staffel"] = db::ist_gesetzt(db::wert_oder(a, u"letzte_staffel"));
            s["letzter_streichpreis"] = spalte(a, u"letzter_streichpreis");
            s["letzter_aktion_text"] = spalte(a, u"letzter_aktion_text", QStringLiteral(""));
            s["letzte_aktionsart"] = spalte(a, u"letzte_aktionsart", QStringLiteral("regulaer"));
            s["letzte_aktionspruefung"] = spalte(a, u"letzte_aktionspruefung", QStringLiteral(""));
            // A later field of the same name replaces the value of an earlier one in place.
            Json werte = Json::object();
            for (const Zeile& f : felder)
                werte[utf8(db::text_oder(f, u"name", QStringLiteral("")))] = {{"wert", spalte(f, u"letzter_wert")},
                                                                             {"zahl", spalte(f, u"letzte_zahl")}};
            s["feldwerte"] = std::move(werte);
        }

        if (verlauf_mit && o_.mit_verlauf.value_or(false)) {
            Json verlauf = Json::array();
            // Newest first, with the id deciding between rows of the same time; the import walks
            // the list from its end to get the oldest first. The callback reads the columns by
            // position, and satz_schreiben() repeats this query, so a change to columns or order
            // has to be made in both places.
            db_.con.abfrage_stroemen(u"SELECT zeitpunkt, preis, waehrung, rohtext, status, werte_json, aktion, "
                                     u"nachweis_json FROM verlauf WHERE artikel_id = ? ORDER BY zeitpunkt DESC, id DESC",
                                     {id}, [&](const db::Zeilenblick& z) {
                                         Json r = Json::object();
                                         // Room for the eight keys below at once, so the object
                                         // does not have to grow while each row is filled.
                                         r.get_ref<Json::object_t&>().reserve(8);
                                         r["zeitpunkt"] = als_json(z, 0);
                                         r["preis"] = als_json(z, 1);
                                         r["waehrung"] = als_json(z, 2);
                                         r["rohtext"] = als_json(z, 3);
                                         r["status"] = als_json(z, 4);
                                         r["werte_json"] = als_json(z, 5);
                                         r["aktion"] = wahr(z, 6);
                                         r["nachweis_json"] = als_json(z, 7);
                                         verlauf.push_back(std::move(r));
                                     });
            s["verlauf"] = std::move(verlauf);
        }

        // Every source names its retailer, whatever the options.
        const QString domain = db::domain_von(db::text_oder(a, u"url", QStringLiteral("")));
        // The set keeps a domain once however many sources share it. A source whose address yields
        // no domain adds nothing, and so brings no template along.
        if (!domain.isEmpty()) domains_.insert(domain);
        return s;
    }

    // The record of satz(a) as its compact JSON text into `aus` (emptied first). The
    // history rows go from the statement straight into the text: a safety copy holds
    // millions of them, and a value object for each would cost more than the rest.
    void satz_schreiben(const Zeile& a, std::string& aus) {
        // Clearing normally keeps the allocated memory, so the caller can pass the same string for
        // each record without a new allocation every time.
        aus.clear();
        basis::json_anhaengen(aus, satz(a, false), basis::JsonStil::kompakt);
        if (!o_.mit_verlauf.value_or(false)) return;
        // The history is the record's last key: it goes in before the closing brace.
        aus.pop_back();
        // The leading comma is right because satz() has always written other keys before this one:
        // {"a":1} loses its brace and becomes {"a":1,"verlauf":[. A source without history ends as
        // "verlauf":[], just as satz() writes an empty array.
        aus += ",\"verlauf\":[";
        bool erste = true;
        const qint64 id = db::als_ganz(a[u"id"]).value_or(0);
        db_.con.abfrage_stroemen(u"SELECT zeitpunkt, preis, waehrung, rohtext, status, werte_json, aktion, "
                                 u"nachweis_json FROM verlauf WHERE artikel_id = ? ORDER BY zeitpunkt DESC, id DESC",
                                 {id}, [&](const db::Zeilenblick& z) {
                                     aus += erste ? "{" : ",{";
                                     erste = false;
                                     // The names stand in the column order of the query and carry
                                     // their own comma from the second on. They must match the
                                     // keys satz() sets for a history row, in the same order, or
                                     // the two forms of the package differ.
                                     static constexpr const char* namen[] = {
                                         "\"zeitpunkt\":", ",\"preis\":", ",\"waehrung\":", ",\"rohtext\":",
                                         ",\"status\":", ",\"werte_json\":", ",\"aktion\":", ",\"nachweis_json\":"};
                                     for (int i = 0; i < 8; ++i) {
                                         aus += namen[i];
                                         // Column 6 is `aktion`, which satz() writes as a boolean;
                                         // through wert_schreiben() a stored 1 would appear as the
                                         // number 1.
                                         if (i == 6)
                                             aus += wahr(z, 6) ? "true" : "false";
                                         else
                                             wert_schreiben(z, i, aus);
                                     }
                                     aus += '}';
                                 });
        // Closes the array and puts back the brace taken off the record above.
        aus += "]}";
    }

    // The keys after `artikel`.
    Json rest() {
        // Both objects are written even when templates are switched off or none are found; they
        // are then empty, so the keys of the package do not depend on the options.
        Json vorlagen = Json::object();
        Json varianten = Json::object();
        if (o_.mit_vorlagen) {
            for (const QString& domain : domains_) {
                const std::string schluessel = utf8(domain);
                // A domain whose template is missing, not an array or empty gets no key at all.
                // The same holds below for a domain without variants.
                if (const auto felder = db_.vorlage_holen(domain); felder && felder->is_array() && !felder->empty())
                    vorlagen[schluessel] = *felder;
                Json saetze = Json::array();
                for (const Json& v : db_.varianten(domain)) {
                    // Replaces a member that is absent or that json_wahr() does not count as set,
                    // so a variant with a null name is written as "Standard".
                    const auto oder = [&v](const char* name, Json standard) {
                        const auto it = v.find(name);
                        return it != v.end() && basis::json_wahr(*it) ? *it : std::move(standard);
                    };
                    Json r = Json::object();
                    r["name"] = oder("name", "Standard");
                    r["art"] = oder("art", "unbekannt");
                    r["felder"] = oder("felder", Json::array());
                    r["herkunft_nr"] = oder("herkunft_nr", "");
                    r["herkunft_url"] = oder("herkunft_url", "");
                    saetze.push_back(std::move(r));
                }
                if (!saetze.empty()) varianten[schluessel] = std::move(saetze);
            }
        }
        Json einstellungen = Json::object();
        // The table goes in whole, with NULL as null. Which keys are taken over is decided on
        // import, by einstellung_uebernehmbar().
        if (o_.mit_einstellungen)
            db_.con.abfrage_stroemen(u"SELECT schluessel, wert FROM einstellungen", {}, [&](const db::Zeilenblick& z) {
                einstellungen[std::string(z.text(0))] = als_json(z, 1);
            });

        Json r = Json::object();
        r["shop_vorlagen"] = std::move(vorlagen);
        r["shop_varianten"] = std::move(varianten);
        r["einstellungen"] = std::move(einstellungen);
        r["enthaelt"] = {{"preise", o_.mit_preisen},
                         {"verlauf", o_.mit_verlauf ? Json(*o_.mit_verlauf) : Json(nullptr)},
                         {"vorlagen", o_.mit_vorlagen},
                         {"einstellungen", o_.mit_einstellungen}};
        return r;
    }

private:
    db::Datenbank& db_;
    const Bauoptionen o_;
    // Filled by satz() and read by rest(). It is never emptied, so a Bauer serves one package.
    std::set<QString, Codepunktweise> domains_;
};

}  // namespace

Json paket_bauen(db::Datenbank& db, const std::vector<Zeile>& artikel_liste, const QString& absender,
                 const Bauoptionen& optionen) {
    // The time of building is taken once, when building begins, as the streamed form must
    // (its head is written first): both forms then give the same package.
    const QString erstellt = basis::iso_jetzt();
    Bauer bauer(db, optionen);
    Json artikel = Json::array();
    for (const Zeile& a : artikel_liste) artikel.push_back(bauer.satz(a));
    // Has to follow the loop, since the domains are complete only then. The keys are put together
    // afterwards in the order head, `artikel`, rest, which is also the order in which the streamed
    // form writes them.
    Json rest = bauer.rest();
    Json paket = bauer.kopf(absender, erstellt);
    paket["artikel"] = std::move(artikel);
    for (auto& [schluessel, wert] : rest.items()) paket[schluessel] = std::move(wert);
    return paket;
}

size_t paket_bauen_in_datei(const QString& datenbankpfad, const std::vector<Zeile>& artikel_liste,
                            const QString& absender, const Bauoptionen& optionen, const QString& ziel,
                            const std::function<void(size_t, size_t)>& fortschritt,
                            const std::atomic<bool>* abbruch) {
    basis::abbruch_pruefen(abbruch);
    db::Datenbank leser(db::Datenbank::NurLesen{}, datenbankpfad);
    // A cancel also stops a long statement; the statement's error then means the cancel.
    leser.con.abbruch_bei(abbruch);
    try {
        // One read transaction: every source, template and setting from the same state of
        // the file, even while the program writes meanwhile.
        leser.con.ausfuehren(u"BEGIN");
        // In SQLite a plain BEGIN does not read yet; the first SELECT fixes the state that the
        // transaction sees. This query does that at once, and its result is not needed. Without it
        // the state would be fixed only when the first record is read.
        leser.con.wert(u"SELECT COUNT(*) FROM sqlite_master");

        Bauer bauer(leser, optionen);
        Paketschreiber schreiber(ziel);
        schreiber.anfang(bauer.kopf(absender, basis::iso_jetzt()));
        const size_t gesamt = artikel_liste.size();
        std::string text;
        for (size_t i = 0; i < gesamt; ++i) {
            basis::abbruch_pruefen(abbruch);
            bauer.satz_schreiben(artikel_liste[i], text);
            schreiber.artikel_text(text);
            // Clearing the string does not give memory back, so after one source with a very long
            // history the buffer would stay that large for all the following ones. Above 64 MiB
            // (67108864 bytes) it is swapped for an empty string; smaller buffers are kept for
            // reuse.
            if (text.capacity() > (std::size_t(64) << 20)) std::string().swap(text);
            if (fortschritt) fortschritt(i + 1, gesamt);
        }
        Json rest = bauer.rest();
        // The last check before the file is completed: a cancel during the queries of rest() still
        // ends the work here.
        basis::abbruch_pruefen(abbruch);
        schreiber.abschliessen(rest);
        // Ends the read transaction. Nothing was written to the database, so there is nothing to
        // lose by rolling back.
        leser.con.rollback();
        return gesamt;
    } catch (const db::SqlFehler&) {
        // With the cancel flag set this throws Abgebrochen in place of the database error;
        // otherwise the original error goes on to the caller unchanged.
        basis::abbruch_pruefen(abbruch);
        throw;
    }
}

}  // namespace paket
