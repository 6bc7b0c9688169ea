/*
 * Holds the retailer tables of four countries as program data and answers lookups over them. Each
 * table is written as rows without a country, gets its country code stamped on in one pass and is
 * stored under the same code in katalog(), which builds the whole set once at first use. The
 * searches by domain and by country and area walk that set in order and hand out copies, so
 * callers cannot alter the shared tables. Which countries are seeded is decided separately, by
 * LAENDER(), so a table can exist for lookups and suggestions without being seeded.
 */
#include "haendler/katalog.h"

#include "basis/text.h"

namespace haendler {

namespace {

// These spellings are compared exactly in bereich_passt and must match the area values that
// bereich_aktiv returns.
const QString FOOD = QStringLiteral("food");
const QString NONFOOD = QStringLiteral("nonfood");

// Builds one row from UTF-8 literals, so names and notes may contain umlauts and dashes. The
// country stays empty here; a row that did not pass through mit_land would count as German in
// places that treat an empty country as DE.
Haendler zeile(const char* name, const char* domain, const char* such_url, bool gross, const char* hinweis,
               const QString& bereich) {
    return Haendler{QString::fromUtf8(name), QString::fromUtf8(domain), QString::fromUtf8(such_url), gross,
                    QString::fromUtf8(hinweis), bereich, QString()};
}

// Works on its own copy of the table and returns it. The code given here must equal the key used
// in katalog(): vorschlag selects by the key, while seeding looks at the field in the row.
std::vector<Haendler> mit_land(std::vector<Haendler> tabelle, const QString& land) {
    for (Haendler& h : tabelle) h.land = land;
    return tabelle;
}

// Notes shared by several rows. They are plain char pointers because zeile does the UTF-8
// conversion.
const char* const NUR_ANGEMELDET_NETTO = "Preise erst nach Anmeldung; netto";
const char* const OFT_OHNE_PREIS = "Lebensmittel oft ohne Onlinepreis";
const char* const MEIST_OHNE_PREIS = "Meist ohne Onlinepreis";
// Used for rows whose search address is empty, such as cyberport.de.
const char* const AUS_SUCHFELD = "Adresse wird beim ersten Lauf aus dem Suchfeld gelesen";
const char* const NACH_MARKTWAHL = "Preise oft erst nach Marktwahl/Anmeldung";

// Row order is visible to callers, since vorschlag keeps it: here 17 food rows come first, then 12
// non-food ones. The only wholesale rows of the whole catalogue, Metro and Selgros, stand at the
// top. A new row needs a domain not used in any other table, because nach_domain stops at the
// first match.
std::vector<Haendler> deutschland() {
    return mit_land(
        {
            zeile("Metro", "metro.de", "https://www.metro.de/marktplatz/search?q={suche}", true, NUR_ANGEMELDET_NETTO, FOOD),
            zeile("Selgros", "selgros.de", "https://www.selgros.de/search?text={suche}", true,
                  "Sortiment erst nach Anmeldung sichtbar; netto", FOOD),
            zeile("REWE", "rewe.de", "https://www.rewe.de/suche/uebersicht?searchTerm={suche}&searchtype=standardSearch",
                  false, "Sehr schwere Seite; notfalls über Google gefunden", FOOD),
            zeile("Kaufland", "kaufland.de", "https://www.kaufland.de/s/?search_value={suche}", false, "", FOOD),
            zeile("EDEKA", "edeka24.de", "https://www.edeka24.de/index.php?cl=search&searchparam={suche}", false,
                  "Versandshop von EDEKA – die Preise in den Märkten können abweichen", FOOD),
            zeile("Globus", "globus.de", "https://produkte.globus.de/suche?q={suche}", false, "", FOOD),
            zeile("HIT", "hit.de", "https://www.hit.de/suche?q={suche}", false,
                  "Zeigt vor der Trefferliste einen Cookie-Hinweis - einmal bestaetigen", FOOD),
            zeile("Marktkauf", "marktkauf.de", "https://www.marktkauf.de/suche?q={suche}", false, "", FOOD),
            zeile("famila", "famila-nordost.de", "https://www.famila-nordost.de/suche?q={suche}", false, "Regional Nordost", FOOD),
            zeile("tegut", "tegut.com", "https://www.tegut.com/suche.html?q={suche}", false, "", FOOD),
            zeile("Mytime", "mytime.de", "https://www.mytime.de/search?q={suche}", false, "Lebensmittel-Versand", FOOD),
            zeile("Netto", "netto-online.de", "https://www.netto-online.de/search?q={suche}", false, "", FOOD),
            zeile("Penny", "penny.de", "https://www.penny.de/suche?q={suche}", false,
                  "Hat keine echte Produktsuche - laeuft ueber die Suchmaschine", FOOD),
            zeile("Lidl", "lidl.de", "https://www.lidl.de/q/search?q={suche}", false, OFT_OHNE_PREIS, FOOD),
            zeile("ALDI Süd", "aldi-sued.de", "https://www.aldi-sued.de/de/suchergebnisse.html?search={suche}", false,
                  OFT_OHNE_PREIS, FOOD),
            zeile("ALDI Nord", "aldi-nord.de", "https://www.aldi-nord.de/suchergebnisse.html?query={suche}", false,
                  OFT_OHNE_PREIS, FOOD),
            zeile("NORMA", "norma-online.de", "https://www.norma-online.de/de/suche/?q={suche}", false, "", FOOD),
            zeile("MediaMarkt", "mediamarkt.de", "https://www.mediamarkt.de/de/search.html?query={suche}", false, "", NONFOOD),
            zeile("Saturn", "saturn.de", "https://www.saturn.de/de/search.html?query={suche}", false, "", NONFOOD),
            zeile("Amazon", "amazon.de", "https://www.amazon.de/s?k={suche}", false, "", NONFOOD),
            zeile("OTTO", "otto.de", "https://www.otto.de/suche/{suche}/", false, "", NONFOOD),
            zeile("Cyberport", "cyberport.de", "", false, AUS_SUCHFELD, NONFOOD),
            zeile("notebooksbilliger", "notebooksbilliger.de", "", false, AUS_SUCHFELD, NONFOOD),
            zeile("Alternate", "alternate.de", "https://www.alternate.de/listing.xhtml?q={suche}", false, "", NONFOOD),
            zeile("Conrad", "conrad.de", "https://www.conrad.de/de/search.html?search={suche}", false, "", NONFOOD),
            zeile("OBI", "obi.de", "https://www.obi.de/search/{suche}/", false, "", NONFOOD),
            zeile("IKEA", "ikea.com", "https://www.ikea.com/de/de/search/?q={suche}", false, "", NONFOOD),
            zeile("Zalando", "zalando.de", "https://www.zalando.de/katalog/?q={suche}", false, "", NONFOOD),
            zeile("Douglas", "douglas.de", "https://www.douglas.de/de/search?q={suche}", false, "", NONFOOD),
        },
        QStringLiteral("DE"));
}

// Eight of the twelve rows have no search address. The empty text is stored as it is when the
// entry is created, so it must stay truly empty and not become a placeholder. Display names may
// repeat across countries, as MediaMarkt does; the domain tells the entries apart.
std::vector<Haendler> oesterreich() {
    return mit_land(
        {
            zeile("BILLA", "billa.at", "", false, "Preise teils erst nach Marktwahl", FOOD),
            zeile("SPAR", "spar.at", "", false, MEIST_OHNE_PREIS, FOOD),
            zeile("INTERSPAR", "interspar.at", "https://www.interspar.at/shop/lebensmittel/search/?q={suche}", false, "", FOOD),
            zeile("Hofer", "hofer.at", "", false, "ALDI Österreich; meist ohne Onlinepreis", FOOD),
            zeile("Lidl Österreich", "lidl.at", "https://www.lidl.at/q/search?q={suche}", false, OFT_OHNE_PREIS, FOOD),
            zeile("PENNY", "penny.at", "", false, MEIST_OHNE_PREIS, FOOD),
            zeile("MPREIS", "mpreis.at", "", false, "Regional; meist ohne Onlinepreis", FOOD),
            zeile("MediaMarkt", "mediamarkt.at", "https://www.mediamarkt.at/de/search.html?query={suche}", false, "", NONFOOD),
            zeile("Conrad", "conrad.at", "https://www.conrad.at/de/search.html?search={suche}", false, "", NONFOOD),
            zeile("e-tec", "e-tec.at", "", false, "", NONFOOD),
            zeile("Universal", "universal.at", "", false, "", NONFOOD),
            zeile("XXXLutz", "xxxlutz.at", "", false, "Möbel/Haushalt", NONFOOD),
        },
        QStringLiteral("AT"));
}

// Manor has an empty area and so fits both choices: "food" yields seven Swiss rows and "nonfood"
// also seven, although the table has thirteen.
std::vector<Haendler> schweiz() {
    return mit_land(
        {
            zeile("Migros", "migros.ch", "https://www.migros.ch/de/search?query={suche}", false, "", FOOD),
            zeile("Coop", "coop.ch", "https://www.coop.ch/de/search/?text={suche}", false, "", FOOD),
            zeile("Denner", "denner.ch", "", false, MEIST_OHNE_PREIS, FOOD),
            zeile("Lidl Schweiz", "lidl.ch", "", false, OFT_OHNE_PREIS, FOOD),
            zeile("ALDI Suisse", "aldi-suisse.ch", "", false, OFT_OHNE_PREIS, FOOD),
            zeile("Volg", "volg.ch", "", false, MEIST_OHNE_PREIS, FOOD),
            zeile("Digitec", "digitec.ch", "https://www.digitec.ch/de/search?q={suche}", false, "", NONFOOD),
            zeile("Galaxus", "galaxus.ch", "https://www.galaxus.ch/de/search?q={suche}", false, "", NONFOOD),
            zeile("Interdiscount", "interdiscount.ch", "https://www.interdiscount.ch/de/search?search={suche}", false, "",
                  NONFOOD),
            zeile("Brack", "brack.ch", "https://www.brack.ch/search?query={suche}", false, "", NONFOOD),
            zeile("microspot", "microspot.ch", "", false, "", NONFOOD),
            zeile("MediaMarkt", "mediamarkt.ch", "https://www.mediamarkt.ch/de/search.html?query={suche}", false, "", NONFOOD),
            zeile("Manor", "manor.ch", "", false, "", QString()),
        },
        QStringLiteral("CH"));
}

// This table is in katalog() but its code is not in LAENDER(), so grundstock_anlegen skips these
// rows. They can still be suggested, found by domain and created by onboarding_abschliessen when
// chosen. Four rows have an empty area, so "food" suggests nine retailers and "nonfood" eleven.
std::vector<Haendler> vereinigte_staaten() {
    return mit_land(
        {
            zeile("Walmart", "walmart.com", "https://www.walmart.com/search?q={suche}", false, "", QString()),
            zeile("Target", "target.com", "https://www.target.com/s?searchTerm={suche}", false, "", QString()),
            zeile("Costco", "costco.com", "https://www.costco.com/CatalogSearch?keyword={suche}", false,
                  "Sperrt automatischen Zugriff (Access Denied) und zeigt Preise nur mit Mitgliedschaft – i. d. R. keine "
                  "Treffer",
                  QString()),
            zeile("Amazon", "amazon.com", "https://www.amazon.com/s?k={suche}", false, "", QString()),
            zeile("eBay", "ebay.com", "https://www.ebay.com/sch/i.html?_nkw={suche}", false,
                  "Marktplatz; überwiegend Fanartikel/Merch – nicht für Lebensmittel", NONFOOD),
            zeile("Kroger", "kroger.com", "", false, NACH_MARKTWAHL, FOOD),
            zeile("Safeway", "safeway.com", "", false, NACH_MARKTWAHL, FOOD),
            zeile("Whole Foods", "wholefoodsmarket.com", "", false, MEIST_OHNE_PREIS, FOOD),
            zeile("Publix", "publix.com", "", false, MEIST_OHNE_PREIS, FOOD),
            zeile("Albertsons", "albertsons.com", "", false, NACH_MARKTWAHL, FOOD),
            zeile("Best Buy", "bestbuy.com", "https://www.bestbuy.com/site/searchpage.jsp?st={suche}", false, "", NONFOOD),
            zeile("Newegg", "newegg.com", "https://www.newegg.com/p/pl?d={suche}", false, "", NONFOOD),
            zeile("B&H Photo", "bhphotovideo.com", "https://www.bhphotovideo.com/c/search?q={suche}", false, "", NONFOOD),
            zeile("The Home Depot", "homedepot.com", "https://www.homedepot.com/s/{suche}", false, "", NONFOOD),
            zeile("Lowe's", "lowes.com", "https://www.lowes.com/search?searchTerm={suche}", false, "", NONFOOD),
            zeile("Macy's", "macys.com", "", false, "", NONFOOD),
        },
        QStringLiteral("US"));
}

// Upper-cases but does not trim: "at" becomes "AT", while " at" becomes " AT" and matches no
// table. Callers must trim first.
QString land_oder_de(const QString& land) { return land.isEmpty() ? QStringLiteral("DE") : basis::gross(land); }

}  // namespace

// The local static is built on the first call, and the language makes that initialisation
// thread-safe. The reference stays valid until the program ends, so callers may iterate over it
// without copying.
const std::vector<std::pair<QString, std::vector<Haendler>>>& katalog() {
    static const std::vector<std::pair<QString, std::vector<Haendler>>> tabellen{
        {QStringLiteral("DE"), deutschland()},
        {QStringLiteral("AT"), oesterreich()},
        {QStringLiteral("CH"), schweiz()},
        {QStringLiteral("US"), vereinigte_staaten()},
    };
    return tabellen;
}

// The list gives the order, the set below the quick membership test. Adding a code here also makes
// its table eligible for seeding.
const QStringList& LAENDER() {
    static const QStringList laender{QStringLiteral("DE"), QStringLiteral("AT"), QStringLiteral("CH")};
    return laender;
}

// Derived from LAENDER() so that the two cannot drift apart.
const QSet<QString>& AKTIVE_LAENDER() {
    static const QSet<QString> aktiv(LAENDER().begin(), LAENDER().end());
    return aktiv;
}

// A domain listed here must not also be in a country table: seeding would delete its entry and
// could then create it again in the same run, losing what was stored with it.
const QStringList& ABGEZOGEN() {
    static const QStringList domains{QStringLiteral("real.de"), QStringLiteral("bringmeister.de")};
    return domains;
}

// Joins the tables in the order DE, AT, CH, US. The country remains readable in each record
// because mit_land has set it, so flattening loses nothing.
std::vector<Haendler> als_dicts() {
    std::vector<Haendler> alle;
    for (const auto& [land, tabelle] : katalog()) alle.insert(alle.end(), tabelle.begin(), tabelle.end());
    return alle;
}

// A linear search over the tables, returning a copy. "REWE.de" finds nothing, since the catalogue
// domains are in lower case; callers must pass the domain in that form.
std::optional<Haendler> nach_domain(const QString& domain) {
    for (const auto& [land, tabelle] : katalog())
        for (const Haendler& h : tabelle)
            if (h.domain == domain) return h;
    return std::nullopt;
}

// Never fails: an unknown "beispiel.de" comes back unchanged, and an empty domain gives an empty
// name.
QString anzeigename(const QString& domain) {
    const std::optional<Haendler> h = nach_domain(domain);
    return h ? h->name : domain;
}

// "ch" gives "CHF" and an empty country "€". An untrimmed " ch" matches no case and also ends at
// "€", so a wrong code shows up as a wrong symbol, not as an error.
QString waehrung(const QString& land) {
    const QString code = land_oder_de(land);
    if (code == QStringLiteral("DE") || code == QStringLiteral("AT")) return QStringLiteral("€");
    if (code == QStringLiteral("CH")) return QStringLiteral("CHF");
    if (code == QStringLiteral("US")) return QStringLiteral("$");
    // The fallback for unknown codes; a new country with another currency needs its own case
    // above.
    return QStringLiteral("€");
}

// The two arguments are not interchangeable. "beides" is a wildcard only as the user's choice; a
// retailer open to both areas is marked by an empty area. An empty choice, in turn, matches only
// retailers with an empty area.
bool bereich_passt(const QString& bereich_wert, const QString& aktiv) {
    if (aktiv == QStringLiteral("beides")) return true;
    if (bereich_wert.isEmpty()) return true;
    return bereich_wert == aktiv;
}

// ("food", "de") gives the 17 German food rows and ("beides", "CH") all 13 Swiss ones. An unknown
// country gives an empty list, not the German table; only an empty code falls back to DE.
std::vector<Haendler> vorschlag(const QString& bereich, const QString& land) {
    const QString code = land_oder_de(land);
    std::vector<Haendler> liste;
    for (const auto& [tabellenland, tabelle] : katalog()) {
        // The tables are compared by their key; the country field in the rows is not looked at
        // here.
        if (tabellenland != code) continue;
        for (const Haendler& h : tabelle)
            if (bereich_passt(h.bereich, bereich)) liste.push_back(h);
    }
    return liste;
}

}  // namespace haendler
