// Retailer entries and their search templates: what the market comparison knows of a retailer
// (display name, wholesale, added by the user, ticked for the comparison) and how its shop is
// searched and its hit cards are read. One row of `shop_suche` per retailer domain.

#include "db/datenbank.h"
#include "db/jsonwert.h"

#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/zeit.h"
#include "sprache/sprache.h"

namespace db {

namespace {

// The fifteen columns of an entry record, in table order.
constexpr QStringView SPALTEN =
    u"domain, anzeige_name, gross, eigen, im_vergleich, such_art, suchfeld_selektor, such_url, "
    u"treffer_selektor, titel_selektor, preis_selektor, link_selektor, marke_selektor, nummer_selektor, "
    u"geaendert_am";

struct Vorlagenschluessel {
    const char* name;
    const char* standard;
};

// The keys a search template is saved from, in the order of the insert below, with the value
// an absent key stands for.
constexpr Vorlagenschluessel VORLAGENSCHLUESSEL[] = {
    {"such_url", ""},         {"such_art", "url"},       {"suchfeld_selektor", ""},
    {"treffer_selektor", ""}, {"titel_selektor", ""},    {"preis_selektor", ""},
    {"link_selektor", ""},    {"marke_selektor", ""},    {"nummer_selektor", ""},
};

// A template value as the column stores it; lists and objects have no column form.
Wert spaltenwert(const basis::Json& wert, const char* schluessel) {
    if (std::optional<Wert> w = json_als_wert(wert)) return *w;
    throw basis::Eingabefehler(
        sprache::t("Der Wert „{schluessel}“ der Suchvorlage ist weder Text noch Zahl.",
                   {{u"schluessel", QString::fromUtf8(schluessel)}}));
}

// Inserts or replaces the domain's search template without committing; display name and
// flags of an existing row stay. Every value is converted before the statement runs.
void vorlage_schreiben(Verbindung& con, const QString& domain, const basis::Json& werte) {
    if (!werte.is_null() && !werte.is_object())
        throw basis::Eingabefehler(sprache::t("Die Suchvorlage ist keine Zuordnung von Schlüsseln zu Werten."));
    std::vector<Wert> parameter{domain};
    for (const auto& [name, standard] : VORLAGENSCHLUESSEL) {
        const auto it = werte.is_object() ? werte.find(name) : werte.end();
        parameter.push_back(werte.is_object() && it != werte.end() ? spaltenwert(*it, name)
                                                                   : Wert(QString::fromUtf8(standard)));
    }
    parameter.push_back(basis::iso_jetzt());
    con.ausfuehren(u"INSERT INTO shop_suche (domain, such_url, such_art, suchfeld_selektor, treffer_selektor, "
                   u"titel_selektor, preis_selektor, link_selektor, marke_selektor, nummer_selektor, geaendert_am) "
                   u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                   u"ON CONFLICT(domain) DO UPDATE SET such_url = excluded.such_url, such_art = excluded.such_art, "
                   u"suchfeld_selektor = excluded.suchfeld_selektor, treffer_selektor = excluded.treffer_selektor, "
                   u"titel_selektor = excluded.titel_selektor, preis_selektor = excluded.preis_selektor, "
                   u"link_selektor = excluded.link_selektor, marke_selektor = excluded.marke_selektor, "
                   u"nummer_selektor = excluded.nummer_selektor, geaendert_am = excluded.geaendert_am",
                   parameter);
}

}  // namespace

bool Datenbank::suchvorlage_speichern(const QString& domain, const basis::Json& werte) {
    if (domain.isEmpty()) return false;
    // A refused value (a NULL address) then leaves no transaction holding the write lock.
    Transaktion t(con);
    vorlage_schreiben(con, domain, werte);
    t.fertig();
    con.commit();
    return true;
}

std::optional<Zeile> Datenbank::suchvorlage_holen(const QString& domain) {
    return con.erste(QStringLiteral("SELECT %1 FROM shop_suche WHERE domain = ?").arg(SPALTEN), {domain});
}

std::vector<Zeile> Datenbank::suchvorlagen() {
    return con.abfrage(QStringLiteral("SELECT %1 FROM shop_suche ORDER BY domain").arg(SPALTEN));
}

bool Datenbank::haendler_setzen(const QString& domain, const Haendlerangaben& angaben) {
    if (domain.isEmpty()) return false;
    const QString adresse = angaben.such_url.value_or(QString());
    // Creating the entry and setting its columns is one change: a failure leaves no half entry.
    Transaktion t(con);
    if (!con.erste(u"SELECT 1 FROM shop_suche WHERE domain = ?", {domain})) {
        basis::Json werte = basis::Json::object();
        werte["such_url"] = adresse.toStdString();
        werte["such_art"] = "url";
        vorlage_schreiben(con, domain, werte);
    } else if (!adresse.isEmpty()) {
        con.ausfuehren(u"UPDATE shop_suche SET such_url = ? WHERE domain = ?", {adresse, domain});
    }
    if (!angaben.name.isEmpty())
        con.ausfuehren(u"UPDATE shop_suche SET anzeige_name = ? WHERE domain = ?", {angaben.name, domain});
    // Column names only from this fixed list.
    const std::pair<QStringView, const basis::Json*> flaggen[] = {
        {u"UPDATE shop_suche SET gross = ? WHERE domain = ?", &angaben.gross},
        {u"UPDATE shop_suche SET eigen = ? WHERE domain = ?", &angaben.eigen},
        {u"UPDATE shop_suche SET im_vergleich = ? WHERE domain = ?", &angaben.im_vergleich},
    };
    for (const auto& [sql, flagge] : flaggen) {
        if (flagge->is_null()) continue;
        con.ausfuehren(sql, {qint64(basis::json_wahr(*flagge) ? 1 : 0), domain});
    }
    t.fertig();
    con.commit();
    return true;
}

std::vector<Zeile> Datenbank::haendler_liste() {
    // BINARY comparison of UTF-8 is byte order: no case folding, no locale. The domain breaks
    // ties, so equal display names keep one order.
    return con.abfrage(QStringLiteral("SELECT %1 FROM shop_suche ORDER BY eigen DESC, "
                                      "CASE WHEN anzeige_name IS NULL OR anzeige_name = '' THEN domain "
                                      "ELSE anzeige_name END, domain")
                           .arg(SPALTEN));
}

void Datenbank::haendler_loeschen(const QString& domain) {
    con.ausfuehren(u"DELETE FROM shop_suche WHERE domain = ?", {domain});
    con.commit();
}

void Datenbank::suchvorlage_loeschen(const QString& domain) {
    // The search set-up is the entry itself: removing it removes the retailer entry as well.
    haendler_loeschen(domain);
}

}  // namespace db
