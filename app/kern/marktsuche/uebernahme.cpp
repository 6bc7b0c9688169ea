#include "marktsuche/uebernahme.h"

#include "basis/text.h"
#include "basis/url.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/feldliste.h"
#include "db/verbindung.h"
#include "db/zeilen.h"
#include "haendler/katalog.h"
#include "sprache/sprache.h"

#include <algorithm>

using sprache::t;

namespace marktsuche {

namespace {

// A text member of a hit; a missing one reads as empty. Whole numbers count as their digits
// (a GTIN read from structured data may come as a number).
QString feld_text(const basis::Json& treffer, const char* name) {
    if (!treffer.is_object()) return QString();
    const auto it = treffer.find(name);
    if (it == treffer.end()) return QString();
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    if (it->is_number_integer()) return basis::json_wert_text(*it, basis::JsonStil::kompakt);
    return QString();
}

double feld_zahl(const basis::Json& treffer, const char* name) {
    if (!treffer.is_object()) return 0.0;
    const auto it = treffer.find(name);
    return it != treffer.end() && it->is_number() ? it->get<double>() : 0.0;
}

bool nicht_leer(const std::optional<basis::Json>& liste) {
    return liste && liste->is_array() && !liste->empty();
}

bool nur_ascii(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The ids of the sources at `domain`, in the order of the full article list. Reading every
// whole row for one retailer costs more than an adoption may; only id and address are read,
// and only rows whose address contains the domain (SQLite's LIKE folds ASCII letters only,
// so a domain with other letters reads all addresses); domain_von then decides exactly.
std::vector<qint64> quellen_der_domain(db::Datenbank& db, const QString& domain) {
    QString sql = QStringLiteral("SELECT id, url FROM artikel");
    std::vector<db::Wert> parameter;
    if (nur_ascii(domain)) {
        QString muster = domain;
        muster.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
        sql += QStringLiteral(" WHERE url LIKE ? ESCAPE '\\'");
        parameter.emplace_back(QStringLiteral("%") + muster + QStringLiteral("%"));
    }
    // The order of the full article list.
    sql += QStringLiteral(" ORDER BY sortierung, eigene_nummer COLLATE NOCASE, url COLLATE NOCASE, id");
    std::vector<qint64> ids;
    for (const db::Zeile& z : db.con.abfrage(sql, parameter))
        if (db::domain_von(db::als_text(z[1])) == domain) ids.push_back(db::als_ganz(z[0]).value_or(0));
    return ids;
}

// The store's rule for a retailer's layout (the set-up source that stands last in the list
// wins), over the narrow read above.
std::optional<basis::Json> aufbau_der_domain(db::Datenbank& db, const QString& domain) {
    const std::vector<qint64> ids = quellen_der_domain(db, domain);
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        const std::vector<db::Zeile> zeilen = db.felder(*it);
        if (!db::hat_eingerichtete_nutzfelder(zeilen)) continue;
        basis::Json vorlage = basis::Json::array();
        for (const db::Zeile& f : zeilen) {
            basis::Json satz = basis::Json::object();
            satz["name"] = db::text_oder(f, u"name").toStdString();
            satz["selektor"] = db::text_oder(f, u"selektor").toStdString();
            satz["ist_preis"] = db::ganz_oder(f, u"ist_preis", 0) != 0;
            vorlage.push_back(std::move(satz));
        }
        return vorlage;
    }
    return std::nullopt;
}

}  // namespace

QString treffer_adresse(const basis::Json& treffer) { return basis::trimmen(feld_text(treffer, "url")); }

QString treffer_domain(const basis::Json& treffer) {
    const QString url = treffer_adresse(treffer);
    const QString shop = basis::trimmen(feld_text(treffer, "shop"));
    // A page reached from another host (a web-search click, a redirect) belongs to the
    // retailer of its own address, not to the one being searched.
    if (!shop.isEmpty() && basis::host_gehoert_zu(basis::url_host(url), shop)) return shop;
    return db::domain_von(url);
}

std::optional<Uebernahme> uebernahme_pruefen(const basis::Json& treffer) {
    const QString url = treffer_adresse(treffer);
    if (url.isEmpty()) return Uebernahme{};
    if (!basis::ist_web_adresse(url)) {
        Uebernahme abgelehnt;
        abgelehnt.meldung = t("Die Adresse „{adresse}“ ist keine Webadresse. Erlaubt sind nur http- und https-Adressen.",
                              {{u"adresse", url}});
        abgelehnt.art = QStringLiteral("fehler");
        return abgelehnt;
    }
    return std::nullopt;
}

QString nummer_frage(const basis::Json& treffer) {
    return t("Ihre eigene Artikelnummer für diesen Fund:\n   {titel}\n   bei {shop}",
             {{u"titel", basis::anfang_codepunkte(feld_text(treffer, "titel"), 70)},
              {u"shop", haendler::anzeigename(treffer_domain(treffer))}});
}

std::optional<basis::Json> vorlage_fuer_haendler(db::Datenbank& db, const QString& domain) {
    if (domain.isEmpty()) return std::nullopt;
    if (std::optional<basis::Json> vorlage = db.vorlage_holen(domain); nicht_leer(vorlage)) return vorlage;
    if (std::optional<basis::Json> aufbau = aufbau_der_domain(db, domain); nicht_leer(aufbau)) return aufbau;
    return std::nullopt;
}

Uebernahme uebernehmen(db::Datenbank& db, const basis::Json& treffer, const std::optional<db::Zeile>& artikel,
                       const QString& eigene_nummer, const QString& profil) {
    if (std::optional<Uebernahme> abgelehnt = uebernahme_pruefen(treffer)) return *abgelehnt;

    const QString url = treffer_adresse(treffer);
    const QString domain = treffer_domain(treffer);
    const QString titel = feld_text(treffer, "titel");
    const QString nummer = basis::trimmen(artikel ? db::text_oder(*artikel, u"eigene_nummer") : eigene_nummer);
    // A source without own number would belong to no article.
    if (nummer.isEmpty()) return Uebernahme{};

    QString bezeichnung = artikel ? db::text_oder(*artikel, u"bezeichnung") : QString();
    if (basis::trimmen(bezeichnung).isEmpty()) bezeichnung = titel;

    Uebernahme ergebnis;
    ergebnis.domain = domain;
    {
        // Source and decision stand or fall together.
        db::Arbeitseinheit einheit(db.con);
        const std::optional<basis::Json> vorlage = vorlage_fuer_haendler(db, domain);

        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = nummer;
        neu.bezeichnung = basis::anfang_codepunkte(bezeichnung, 160);
        neu.url = url;
        neu.browserprofil = profil;
        neu.ean = feld_text(treffer, "ean");
        neu.marke = feld_text(treffer, "marke");
        neu.felder = vorlage ? *vorlage : basis::Json();
        ergebnis.artikel_id = db.artikel_anlegen(neu);

        db.match_merken(nummer, domain, url, QStringLiteral("bestaetigt"), titel, feld_zahl(treffer, "passgenauigkeit"));
        einheit.abschliessen();
        ergebnis.mit_vorlage = vorlage.has_value();
    }
    ergebnis.angelegt = true;

    const QString name = haendler::anzeigename(domain);
    if (ergebnis.mit_vorlage) {
        ergebnis.meldung = t("Als Wettbewerbsquelle bei {shop} angelegt – der Preis kommt bei der nächsten Abfrage.",
                             {{u"shop", name}});
        ergebnis.art = QStringLiteral("gut");
    } else {
        ergebnis.meldung = t("Als Quelle bei {shop} angelegt. Für diesen Shop gibt es noch keine Vorlage – den Artikel "
                             "einmal öffnen und „Felder erkennen und testen“ drücken.",
                             {{u"shop", name}});
        ergebnis.art = QStringLiteral("warnung");
    }
    return ergebnis;
}

}  // namespace marktsuche
