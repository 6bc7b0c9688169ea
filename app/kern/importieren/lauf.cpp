#include "importieren/lauf.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/json.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/nachholen.h"
#include "db/verbindung.h"
#include "sprache/sprache.h"

#include <sqlite3.h>

#include <map>
#include <optional>
#include <set>

namespace importieren {

namespace {

using db::Wert;

Wert als_wert(const std::optional<double>& zahl) { return zahl ? Wert(*zahl) : Wert(); }

std::vector<std::pair<Wert, Wert>> stufen(const Importeintrag& e) {
    std::vector<std::pair<Wert, Wert>> s;
    for (const auto& [menge, preis] : e.eigene_staffel) s.emplace_back(Wert(qint64(menge)), Wert(preis));
    return s;
}

basis::Json standardfelder() {
    basis::Json felder = basis::Json::array();
    felder.push_back({{"name", "Preis"}, {"selektor", ""}, {"ist_preis", true}});
    return felder;
}

void aktualisieren(db::Datenbank& datenbank, const Importeintrag& e) {
    const qint64 id = *e.vorhanden_id;
    const auto vorher = datenbank.artikel(id);
    std::vector<std::pair<QString, Wert>> quelle = {{QStringLiteral("url"), e.url}};
    if (e.hat_quell_preisbasis)
        quelle.emplace_back(QStringLiteral("quell_preisbasis"), e.quell_preisbasis.value_or(QStringLiteral("auto")));

    std::vector<std::pair<QString, Wert>> gruppe;
    auto text = [&](const char* name, const QString& wert) {
        if (!wert.isEmpty()) gruppe.emplace_back(QString::fromLatin1(name), wert);
    };
    text("bezeichnung", e.bezeichnung);
    if (e.eigener_preis) gruppe.emplace_back(QStringLiteral("eigener_preis"), *e.eigener_preis);
    if (e.hat_vk_preisbasis)
        gruppe.emplace_back(QStringLiteral("vk_preisbasis"), e.vk_preisbasis.value_or(QStringLiteral("brutto")));
    if (e.hat_mwst_satz && e.mwst_satz) gruppe.emplace_back(QStringLiteral("mwst_satz"), *e.mwst_satz);
    text("notiz", e.notiz);
    text("ean", e.ean);
    text("marke", e.marke);
    text("hersteller_nr", e.hersteller_nr);
    text("inhalt", e.inhalt);
    // Only a table with an area column speaks about the area; there an empty cell clears it.
    if (e.hat_bereich) gruppe.emplace_back(QStringLiteral("bereich"), e.bereich);

    datenbank.artikel_aktualisieren(id, quelle);
    // The readings of the old address belong to another page.
    if (vorher && adresse_wechselt(db::als_text((*vorher)[u"url"]), e)) datenbank.artikel_daten_zuruecksetzen(id);
    datenbank.gruppen_stammdaten_teilsetzen(e.eigene_nummer, gruppe);
    if (!e.eigene_staffel.empty()) datenbank.eigene_staffel_setzen(e.eigene_nummer, stufen(e));
    if (e.wichtig) datenbank.gruppen_prioritaet_setzen(e.eigene_nummer, *e.wichtig);
}

void anlegen(db::Datenbank& datenbank, const Importeintrag& e, const Importoptionen& optionen,
             std::map<QString, std::optional<basis::Json>>& vorlagen) {
    basis::Json felder = standardfelder();
    if (optionen.vorlage_uebernehmen) {
        const QString domain = db::domain_von(e.url);
        auto it = vorlagen.find(domain);
        if (it == vorlagen.end()) {
            std::optional<basis::Json> liste = datenbank.vorlage_holen(domain);
            if (!liste || !liste->is_array() || liste->empty()) {
                basis::Json eingerichtet = datenbank.vorlage_fuer_domain(domain);
                liste = eingerichtet.is_array() ? std::optional<basis::Json>(eingerichtet) : std::nullopt;
            }
            it = vorlagen.emplace(domain, std::move(liste)).first;
        }
        // A copy: the cached list is never handed to the store.
        if (it->second && it->second->is_array() && !it->second->empty()) felder = *it->second;
    }

    db::Datenbank::NeuerArtikel neu;
    neu.eigene_nummer = e.eigene_nummer;
    neu.bezeichnung = e.bezeichnung;
    neu.url = e.url;
    neu.felder = std::move(felder);
    neu.bereich = e.bereich;
    neu.browserprofil = optionen.browserprofil.isEmpty() ? QStringLiteral("Standard") : optionen.browserprofil;
    neu.eigener_preis = als_wert(e.eigener_preis);
    neu.vk_preisbasis = e.vk_preisbasis.value_or(QStringLiteral("brutto"));
    neu.mwst_satz = als_wert(e.mwst_satz);
    neu.quell_preisbasis = e.quell_preisbasis.value_or(QStringLiteral("auto"));
    neu.notiz = e.notiz;
    neu.ean = e.ean;
    neu.marke = e.marke;
    neu.hersteller_nr = e.hersteller_nr;
    neu.inhalt = e.inhalt;
    neu.wichtig = e.wichtig.value_or(false);
    datenbank.artikel_anlegen(neu);
    if (e.wichtig) datenbank.gruppen_prioritaet_setzen(e.eigene_nummer, *e.wichtig);
    if (!e.eigene_staffel.empty()) datenbank.eigene_staffel_setzen(e.eigene_nummer, stufen(e));
}

}  // namespace

QList<qint64> quellen_mit_neuer_adresse(const std::vector<Importeintrag>& eintraege) {
    // The builder already compared each update with its source's stored address.
    std::set<qint64> ids;
    for (const Importeintrag& e : eintraege)
        if (ist_aktualisierung(e.status) && e.vorhanden_id && e.verlauf_zuruecksetzen) ids.insert(*e.vorhanden_id);
    return QList<qint64>(ids.begin(), ids.end());
}

namespace {

// One entry on the store, counted into `ergebnis`; skipped entries change nothing.
void eintrag_ausfuehren(db::Datenbank& datenbank, const Importeintrag& e, const Importoptionen& optionen,
                        std::map<QString, std::optional<basis::Json>>& vorlagen, Importergebnis& ergebnis) {
    if (ist_aktualisierung(e.status) && e.vorhanden_id) {
        aktualisieren(datenbank, e);
        ++ergebnis.aktualisiert;
    } else if (ist_neu(e.status)) {
        anlegen(datenbank, e, optionen, vorlagen);
        ++ergebnis.angelegt;
        ergebnis.artikel.insert(e.eigene_nummer);
    }
}

void ergebnistext_setzen(Importergebnis& ergebnis) {
    // Each entry is a source; several sources of one own number make one article.
    const QString aktualisiert = sprache::t_n("{n} Quelle", "{n} Quellen", ergebnis.aktualisiert);
    if (ergebnis.angelegt == 0) {
        ergebnis.text = sprache::t("Keine Quelle angelegt, {aktualisiert} aktualisiert.", {{u"aktualisiert", aktualisiert}});
        return;
    }
    ergebnis.text = sprache::t("{quellen} zu {artikel} angelegt, {aktualisiert} aktualisiert.",
                               {{u"quellen", sprache::t_n("{n} Quelle", "{n} Quellen", ergebnis.angelegt)},
                                {u"artikel", sprache::t_n("{n} Artikel", "{n} Artikeln", qint64(ergebnis.artikel.size()))},
                                {u"aktualisiert", aktualisiert}});
}

}  // namespace

Importergebnis importieren(db::Datenbank& datenbank, const std::vector<Importeintrag>& eintraege,
                           const Importoptionen& optionen, const std::function<void(size_t, size_t)>& fortschritt) {
    Importergebnis ergebnis;
    // Retailer key -> its template (nullopt: none), looked up once per run.
    std::map<QString, std::optional<basis::Json>> vorlagen;
    try {
        db::Arbeitseinheit einheit(datenbank.con);
        size_t erledigt = 0;
        for (const Importeintrag& e : eintraege) {
            eintrag_ausfuehren(datenbank, e, optionen, vorlagen, ergebnis);
            if (fortschritt) fortschritt(++erledigt, eintraege.size());
        }
        einheit.abschliessen();
    } catch (const db::SqlFehler& f) {
        // A store that cannot grow (a full disk, the file-size limit) is said as such.
        if (auto schreibfehler = db::schreibfehler_der_datei(f, datenbank.pfad)) throw *schreibfehler;
        throw;
    }
    ergebnistext_setzen(ergebnis);
    return ergebnis;
}

Importergebnis importieren_nebenher(const QString& pfad, const std::vector<Importeintrag>& eintraege,
                                    const Importoptionen& optionen, const std::atomic<bool>& abbruch,
                                    const std::function<void(size_t, size_t)>& fortschritt) {
    // One transaction to the end: a failure, a quit, a crash or a second start never meets
    // half a run, SQLite takes the open transaction back wherever it ends.
    const db::Nebenarbeit neben(db::Nebenarbeit::AmStueck{});
    // Another process of the program (a second start) waits for the import's end by this mark.
    const db::Importmarke marke(pfad);
    db::Datenbank datenbank(db::Datenbank::Nebenschreiber{}, pfad);
    if (abbruch) throw Importabbruch{};
    // What an earlier program version left of a run in parts goes before this run's rows.
    datenbank.unterbrochene_importteile_zuruecknehmen();
    // A statement that takes long stops on the flag too.
    datenbank.con.abbruch_bei(&abbruch);
    Importergebnis ergebnis;
    try {
        ergebnis = importieren(datenbank, eintraege, optionen, [&](size_t erledigt, size_t gesamt) {
            if (abbruch) throw Importabbruch{};
            if (fortschritt) fortschritt(erledigt, gesamt);
        });
    } catch (const db::SqlFehler& f) {
        datenbank.con.abbruch_bei(nullptr);
        if (abbruch && f.grundcode() == SQLITE_INTERRUPT) throw Importabbruch{};
        throw;
    }
    datenbank.con.abbruch_bei(nullptr);
    // The receipts' pictures of sources that moved go now that their rows are gone for good
    // (this thread keeps their list).
    datenbank.preisbelegdateien_nachholen();
    return ergebnis;
}

void im_schritt_vormerken(db::Datenbank& datenbank, const rueckgaengig::Eintrag& schritt,
                          const std::vector<Importeintrag>& eintraege) {
    if (!schritt) return;
    QStringList nummern;
    for (const Importeintrag& e : eintraege)
        if (!e.eigene_staffel.empty() && !ist_uebersprungen(e.status)) nummern << e.eigene_nummer;
    if (!nummern.isEmpty()) rueckgaengig::staffel_vormerken(datenbank, schritt, nummern);
    rueckgaengig::zuruecksetzen_vormerken(datenbank, schritt, quellen_mit_neuer_adresse(eintraege));
}

}  // namespace importieren
