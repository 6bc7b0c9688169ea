// Seeding the retailer table from the built-in catalogue, and the table as the market
// search lists it.
#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "haendler/markt.h"
#include "sprache/sprache.h"

namespace haendler {

namespace {

// A column the row lacks gives an empty text, so callers can read optional columns without
// checking first.
QString text_von(const db::Zeile& zeile, QAnyStringView spalte) {
    return zeile.hat(spalte) ? db::als_text(zeile[spalte]) : QString();
}

// False both for a missing column and for one that holds no set value, so a caller cannot tell the
// two apart.
bool gesetzt(const db::Zeile& zeile, QAnyStringView spalte) { return zeile.hat(spalte) && db::ist_gesetzt(zeile[spalte]); }

}  // namespace

// The version of the last applied shop-rule catalogue; empty counts as 0.
qint64 regelkatalog_version(db::Datenbank& db) {
    // A readable value such as " 7 " is trimmed and gives 7. Text that is no whole number throws;
    // in grundstock_anlegen this happens after the withdrawn domains have been removed, so that
    // removal has already run by then.
    const QString wert = db.einstellung(QStringLiteral("shopregeln_katalog"), QStringLiteral("0"));
    if (wert.isEmpty()) return 0;
    const std::optional<long long> zahl = basis::ganzzahl_lesen(basis::trimmen(wert));
    if (!zahl) throw basis::Eingabefehler(sprache::t("Ungültige Version des Händlerregel-Katalogs: {wert}", {{u"wert", wert}}));
    return *zahl;
}


// Returns only the number of newly created entries; updated ones are not counted. A second run
// finds the entries of the first and creates none of them again.
int grundstock_anlegen(db::Datenbank& db) {
    // Withdrawn domains go first. An entry the user made under the same domain carries `eigen` and
    // stays.
    for (const QString& domain : ABGEZOGEN()) {
        const std::optional<db::Zeile> eintrag = db.suchvorlage_holen(domain);
        if (eintrag && !gesetzt(*eintrag, u"eigen")) db.haendler_loeschen(domain);
    }
    // Once a rule catalogue above version 0 has been applied, existing entries are left alone
    // below; missing ones can still be created.
    const bool regeln_angewandt = regelkatalog_version(db) > 0;

    const QString bereich = bereich_aktiv(db);
    const QString land = land_aktiv(db);
    // Must run before _eingerichtete_laender: for a filled table without the onboarding flag this
    // call may itself store the countries set up. Read the other way round, the set would still be
    // empty and this run would create nothing.
    const bool noetig = onboarding_noetig(db);
    const QSet<QString> eingerichtet = _eingerichtete_laender(db);
    const QSet<QString> abgelehnt = _abgelehnte(db);

    int angelegt = 0;
    for (const Haendler& h : als_dicts()) {
        if (!AKTIVE_LAENDER().contains(h.land)) continue;
        const std::optional<db::Zeile> eintrag = db.suchvorlage_holen(h.domain);
        if (eintrag) {
            // User entries are never overwritten from the catalogue.
            if (gesetzt(*eintrag, u"eigen") || regeln_angewandt) continue;
            const QString url = text_von(*eintrag, u"such_url");
            // Skips the write when address, name and wholesale flag already agree, so an unchanged
            // table costs only reads.
            if (url == h.such_url && text_von(*eintrag, u"anzeige_name") == h.name && gesetzt(*eintrag, u"gross") == h.gross)
                continue;
            // Bringing a catalogue entry up to date is upkeep: a failure leaves it as it was.
            try {
                db::Datenbank::Haendlerangaben angaben;
                angaben.name = h.name;
                angaben.such_url = h.such_url;
                angaben.gross = h.gross ? 1 : 0;
                db.haendler_setzen(h.domain, angaben);
                // Setting an entry never clears its address; the catalogue's has none.
                if (h.such_url.isEmpty() && !url.isEmpty()) {
                    db.con.ausfuehren(u"UPDATE shop_suche SET such_url = '' WHERE domain = ?", {h.domain});
                    db.con.commit();
                }
            } catch (const std::exception&) {
            }
            continue;
        }
        const QString herkunft = h.land.isEmpty() ? QStringLiteral("DE") : h.land;
        // A missing retailer is added only for the active country, and only if that is also set
        // up. With AT active and DE and AT both set up, a missing rewe.de stays missing.
        if (noetig || !eingerichtet.contains(herkunft) || herkunft != land || abgelehnt.contains(h.domain) ||
            !bereich_passt(h.bereich, bereich))
            continue;
        katalog_eintrag_anlegen(db, h);
        ++angelegt;
    }
    return angelegt;
}

// The stored name wins; an empty one falls back to the catalogue name, then to the domain.
QString haendlername(const QString& domain, const QString& gespeichert) {
    return gespeichert.isEmpty() ? anzeigename(domain) : gespeichert;
}

QString haendlername(db::Datenbank& db, const QString& domain) {
    for (const db::Zeile& zeile : db.haendler_liste())
        if (text_von(zeile, u"domain") == domain) return haendlername(domain, text_von(zeile, u"anzeige_name"));
    return haendlername(domain);
}

// Seeding comes first so that new entries appear in the same list. This call can therefore write;
// eintraege only reads.
std::vector<Eintrag> aus_datenbank(db::Datenbank& db) {
    grundstock_anlegen(db);
    return eintraege(db);
}

std::vector<Eintrag> eintraege(db::Datenbank& db) {
    std::vector<Eintrag> liste;
    for (const db::Zeile& zeile : db.haendler_liste()) {
        Eintrag e;
        e.domain = text_von(zeile, u"domain");
        const std::optional<Haendler> h = nach_domain(e.domain);
        e.name = haendlername(e.domain, text_von(zeile, u"anzeige_name"));
        e.such_url = text_von(zeile, u"such_url");
        // Either source is enough: metro.de stays wholesale even when its row says otherwise.
        e.gross = gesetzt(zeile, u"gross") || (h && h->gross);
        e.eigen = gesetzt(zeile, u"eigen");
        // A row without this column counts as taking part in the comparison; otherwise the stored
        // value decides.
        e.im_vergleich = !zeile.hat(u"im_vergleich") || db::ist_gesetzt(zeile[u"im_vergleich"]);
        // Retailers unknown to the catalogue keep the defaults of Eintrag for note, area and
        // country.
        if (h) {
            e.hinweis = h->hinweis;
            e.bereich = h->bereich;
            e.land = h->land;
        }
        liste.push_back(std::move(e));
    }
    return liste;
}

}  // namespace haendler
