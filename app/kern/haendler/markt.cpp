/*
 * Keeps the user's market choice in the settings table: active country and area, the countries set
 * up, the declined retailers and whether onboarding is done. Readers clean up and default the
 * stored text on each call, so a missing or odd setting still gives a usable value.
 * onboarding_abschliessen writes the whole choice and creates the chosen retailers, while
 * onboarding_noetig fills in missing marks when retailers already exist. Seeding relies on these
 * values to decide what it may add.
 */
#include "haendler/markt.h"

#include "basis/text.h"
#include "db/datenbank.h"
#include "db/verbindung.h"

namespace haendler {

namespace {

const QString ONBOARDING = QStringLiteral("markt_onboarding");
const QString EINGERICHTET = QStringLiteral("markt_laender_eingerichtet");
const QString ABGELEHNT = QStringLiteral("markt_abgelehnt");

// Replaces only an empty text; trimming and upper-casing are left to the callers.
QString oder_de(const QString& land) { return land.isEmpty() ? QStringLiteral("DE") : land; }

}  // namespace

// Empty parts vanish, so "DE,,AT" gives two items and an empty setting none. Blanks are kept: "DE,
// AT" yields " AT", which would not match "AT".
QStringList liste_lesen(const QString& wert) { return wert.split(u',', Qt::SkipEmptyParts); }

// Sorting is needed because a QSet has no fixed order; the same set thus always gives the same
// text. Items must not contain a comma, or liste_lesen would split them.
QString liste_text(const QSet<QString>& menge) {
    QStringList liste(menge.begin(), menge.end());
    basis::codepunkt_sortieren(liste);
    return liste.join(u',');
}

QString land_aktiv(db::Datenbank& db) {
    // " at " becomes "AT". A text of blanks passes the first default and is caught by the check
    // after trimming. Codes without a table pass through unchanged.
    const QString land = basis::gross(basis::trimmen(oder_de(db.einstellung(QStringLiteral("markt_land"), QStringLiteral("DE")))));
    return land.isEmpty() ? QStringLiteral("DE") : land;
}

QString bereich_aktiv(db::Datenbank& db) {
    QString wert = db.einstellung(QStringLiteral("markt_bereich"), QStringLiteral("food"));
    if (wert.isEmpty()) wert = QStringLiteral("food");
    // " NonFood " is read as "nonfood"; an unknown word ends at "food".
    wert = basis::klein(basis::trimmen(wert));
    if (wert == QStringLiteral("food") || wert == QStringLiteral("nonfood") || wert == QStringLiteral("beides")) return wert;
    return QStringLiteral("food");
}

QSet<QString> _abgelehnte(db::Datenbank& db) {
    const QStringList teile = liste_lesen(db.einstellung(ABGELEHNT, QString()));
    return QSet<QString>(teile.begin(), teile.end());
}

QSet<QString> _eingerichtete_laender(db::Datenbank& db) {
    QSet<QString> laender;
    // Upper-casing merges "at" and "AT" into one country.
    for (const QString& teil : liste_lesen(db.einstellung(EINGERICHTET, QString()))) laender.insert(basis::gross(teil));
    return laender;
}

bool land_eingerichtet(db::Datenbank& db, const QString& land) {
    return _eingerichtete_laender(db).contains(basis::gross(oder_de(land)));
}

// Reads, extends and rewrites the whole list; entering a country twice changes nothing.
void land_eintragen(db::Datenbank& db, const QString& land) {
    QSet<QString> laender = _eingerichtete_laender(db);
    laender.insert(basis::gross(oder_de(land)));
    db.einstellung_setzen(EINGERICHTET, liste_text(laender));
}

// More than a query: with retailers present and no flag set, it stores the flag and, if none are
// recorded, the countries. Later calls then return at the first line.
bool onboarding_noetig(db::Datenbank& db) {
    if (db.einstellung(ONBOARDING, QStringLiteral("0")) == QStringLiteral("1")) return false;
    std::vector<db::Zeile> liste;
    try {
        liste = db.haendler_liste();
    } catch (...) {
        // A table that cannot be read counts as not set up.
        return true;
    }
    if (liste.empty()) return true;
    db.einstellung_setzen(ONBOARDING, QStringLiteral("1"));
    if (!_eingerichtete_laender(db).isEmpty()) return false;
    QSet<QString> laender;
    // Derives the countries from the retailers present: rewe.de and billa.at give "AT,DE". Domains
    // unknown to the catalogue add nothing, and if no country results, DE is taken.
    for (const db::Zeile& eintrag : db.haendler_liste())
        if (const std::optional<Haendler> h = nach_domain(db::als_text(eintrag[u"domain"]))) laender.insert(oder_de(h->land));
    if (laender.isEmpty()) laender.insert(QStringLiteral("DE"));
    db.einstellung_setzen(EINGERICHTET, liste_text(laender));
    return false;
}

void onboarding_abschliessen(db::Datenbank& db, const QString& land, const QString& bereich,
                             const QStringList& gewaehlte_domains) {
    // Trimmed but not upper-cased: "at" is stored as given, and land_aktiv, vorschlag and
    // land_eintragen upper-case it themselves.
    QString code = basis::trimmen(oder_de(land));
    if (code.isEmpty()) code = QStringLiteral("DE");
    const bool bekannt =
        bereich == QStringLiteral("food") || bereich == QStringLiteral("nonfood") || bereich == QStringLiteral("beides");
    const QString gebiet = bekannt ? bereich : QStringLiteral("food");

    // All of it or nothing: a half-stored onboarding would leave retailers declined or
    // countries set up that the user never got.
    db::Arbeitseinheit einheit(db.con);
    db.einstellung_setzen(QStringLiteral("markt_land"), code);
    db.einstellung_setzen(QStringLiteral("markt_bereich"), gebiet);

    const QSet<QString> gewaehlt(gewaehlte_domains.begin(), gewaehlte_domains.end());
    QSet<QString> abgelehnt = _abgelehnte(db);
    // Suggested but not chosen means declined, which keeps seeding from adding it later. If
    // rewe.de and lidl.de are suggested and only rewe.de is chosen, lidl.de is declined.
    for (const Haendler& h : vorschlag(gebiet, code))
        if (!gewaehlt.contains(h.domain)) abgelehnt.insert(h.domain);
    // Choosing a retailer lifts an earlier refusal; refusals from other countries or areas stay.
    for (const QString& domain : gewaehlt) abgelehnt.remove(domain);
    db.einstellung_setzen(ABGELEHNT, liste_text(abgelehnt));
    db.einstellung_setzen(ONBOARDING, QStringLiteral("1"));
    land_eintragen(db, code);

    // Goes through the whole catalogue, so a chosen domain from another country is created too.
    // Existing entries stay as they are, and unknown domains create nothing.
    for (const Haendler& h : als_dicts()) {
        if (!gewaehlt.contains(h.domain) || db.suchvorlage_holen(h.domain)) continue;
        katalog_eintrag_anlegen(db, h);
    }
    einheit.abschliessen();
}

// The address goes in with the search template, so the second write leaves it out. `eigen` = 0
// marks the entry as the catalogue's, which lets grundstock_anlegen update or withdraw it later.
void katalog_eintrag_anlegen(db::Datenbank& db, const Haendler& h) {
    db.suchvorlage_speichern(h.domain, basis::Json{{"such_url", h.such_url.toStdString()}, {"such_art", "url"}});
    db::Datenbank::Haendlerangaben angaben;
    angaben.name = h.name;
    angaben.gross = h.gross ? 1 : 0;
    angaben.eigen = 0;
    db.haendler_setzen(h.domain, angaben);
}

}  // namespace haendler
