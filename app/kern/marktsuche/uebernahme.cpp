/*
 * Turns a market-search hit into a stored competitor source and builds the texts shown around that
 * step. uebernehmen first runs uebernahme_pruefen, then settles the own number and the name, and
 * writes the source and its match decision inside one Arbeitseinheit. Address and retailer domain
 * come from treffer_adresse and treffer_domain, for the questions as well as for the stored
 * record. Nothing is kept between calls; the database object is passed in.
 */
#include "marktsuche/uebernahme.h"

#include "basis/text.h"
#include "basis/url.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/feldliste.h"
#include "db/verbindung.h"
#include "db/zeilen.h"
#include "haendler/katalog.h"
#include "haendler/markt.h"
#include "matcher/bewertung.h"
#include "matcher/vergleichssatz.h"
#include "sprache/sprache.h"

#include <algorithm>

using sprache::t;

namespace marktsuche {

// Unlike text_von, this also takes whole numbers, so a numeric `ean` of 4001234567890 becomes
// those digits. A fraction such as 12.5, a bool or null reads as empty.
QString feld_text(const basis::Json& treffer, const char* name) {
    if (!treffer.is_object()) return QString();
    const auto it = treffer.find(name);
    if (it == treffer.end()) return QString();
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    if (it->is_number_integer()) return basis::json_wert_text(*it, basis::JsonStil::kompakt);
    return QString();
}

namespace {

double feld_zahl(const basis::Json& treffer, const char* name) {
    if (!treffer.is_object()) return 0.0;
    const auto it = treffer.find(name);
    return it != treffer.end() && it->is_number() ? it->get<double>() : 0.0;
}

// An empty list does not count as a template, so vorlage_fuer_haendler goes on to its next place
// to look.
bool nicht_leer(const std::optional<basis::Json>& liste) {
    return liste && liste->is_array() && !liste->empty();
}

}  // namespace

QString treffer_adresse(const basis::Json& treffer) { return basis::trimmen(feld_text(treffer, "url")); }

QString treffer_domain(const basis::Json& treffer, const char* feld) {
    const QString url = treffer_adresse(treffer);
    const QString shop = basis::trimmen(feld_text(treffer, feld));
    // A page reached from another host (a web-search click, a redirect) belongs to the
    // retailer of its own address, not to the one being searched.
    if (!shop.isEmpty() && basis::host_gehoert_zu(basis::url_host(url), shop)) return shop;
    return db::domain_von(url);
}

std::optional<Uebernahme> uebernahme_pruefen(const basis::Json& treffer) {
    const QString url = treffer_adresse(treffer);
    // nullopt means go ahead, so a hit without an address must return a value: an outcome with
    // `angelegt` false and no text. Testing this first keeps such a hit from getting the error
    // message below.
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

QString nummer_frage(const basis::Json& treffer, const QString& name) {
    return t("Ihre eigene Artikelnummer für diesen Fund:\n   {titel}\n   bei {shop}",
             {{u"titel", basis::anfang_codepunkte(feld_text(treffer, "titel"), 70)},
              {u"shop", name.isEmpty() ? haendler::anzeigename(treffer_domain(treffer)) : name}});
}

bool vermutlich_anderes_produkt(const db::Zeile& artikel, const basis::Json& treffer) {
    const basis::Json wertung = matcher::bewerten(matcher::vergleichssatz(artikel), treffer);
    // The level is compared as literal text, so it must stay equal to what matcher::bewerten
    // writes in `stufe`; a different spelling there would make this return false without an error.
    return feld_text(wertung, "stufe") == QLatin1String("vermutlich falsch");
}

QString artikel_benennung(const db::Zeile& artikel) {
    const QString nummer = basis::trimmen(db::text_oder(artikel, u"eigene_nummer"));
    const QString name = basis::trimmen(db::text_oder(artikel, u"bezeichnung"));
    // A name of blanks only counts as missing, and the number then stands alone without empty
    // quotation marks.
    if (name.isEmpty()) return nummer;
    return t("{nummer} „{name}“", {{u"nummer", nummer}, {u"name", basis::anfang_codepunkte(name, 70)}});
}

QString artikel_frage(const db::Zeile& artikel, const basis::Json& treffer, bool anderes_produkt,
                      const QString& name) {
    const QString frage = t("„{titel}“ bei {shop} als Quelle zum Artikel {artikel} hinzufügen?",
                            {{u"titel", basis::anfang_codepunkte(feld_text(treffer, "titel"), 70)},
                             {u"shop", name.isEmpty() ? haendler::anzeigename(treffer_domain(treffer)) : name},
                             {u"artikel", artikel_benennung(artikel)}});
    // The verdict is passed in by the caller and not judged here. The warning goes before the
    // question, with a blank line between them.
    if (!anderes_produkt) return frage;
    return t("Dieser Treffer ist nach Bezeichnung, Marke und Kennnummern vermutlich ein anderes Produkt als der "
             "Artikel {artikel}.",
             {{u"artikel", artikel_benennung(artikel)}}) +
           QStringLiteral("\n\n") + frage;
}

std::optional<basis::Json> vorlage_fuer_haendler(db::Datenbank& db, const QString& domain) {
    if (domain.isEmpty()) return std::nullopt;
    if (std::optional<basis::Json> vorlage = db.vorlage_holen(domain); nicht_leer(vorlage)) return vorlage;
    if (std::optional<basis::Json> aufbau = db.vorlage_fuer_domain(domain); nicht_leer(aufbau)) return aufbau;
    return std::nullopt;
}

Uebernahme uebernehmen(db::Datenbank& db, const basis::Json& treffer, const std::optional<db::Zeile>& artikel,
                       const QString& eigene_nummer, const QString& profil) {
    // The check runs again here, so a caller that skipped it still writes nothing for an unusable
    // address.
    if (std::optional<Uebernahme> abgelehnt = uebernahme_pruefen(treffer)) return *abgelehnt;

    const QString url = treffer_adresse(treffer);
    const QString domain = treffer_domain(treffer);
    const QString titel = feld_text(treffer, "titel");
    // A given article decides the number, and `eigene_nummer` is then ignored, even when the
    // article's own number is blank.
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

        // The decision is stored under the same number, domain and address as the source. The
        // title goes in uncut, while the name above ends after 160 code points, and the fit is the
        // raw number from the hit, 0 when it has none.
        db.match_merken(nummer, domain, url, QStringLiteral("bestaetigt"), titel, feld_zahl(treffer, "passgenauigkeit"));
        // An exception before this call leaves the block with the unit unfinished, so the new
        // source is rolled back together with the decision.
        einheit.abschliessen();
        ergebnis.mit_vorlage = vorlage.has_value();
    }
    ergebnis.angelegt = true;

    const QString name = haendler::haendlername(db, domain);
    if (ergebnis.mit_vorlage) {
        ergebnis.meldung = t("Als Wettbewerbsquelle bei {shop} angelegt – der Preis kommt bei der nächsten Abfrage.",
                             {{u"shop", name}});
        ergebnis.art = QStringLiteral("gut");
    } else {
        ergebnis.meldung = t("Als Quelle bei {shop} angelegt. Für diesen Händler gibt es noch keine Vorlage – den Artikel "
                             "einmal öffnen und „Felder erkennen und testen“ drücken.",
                             {{u"shop", name}});
        ergebnis.art = QStringLiteral("warnung");
    }
    return ergebnis;
}

}  // namespace marktsuche
