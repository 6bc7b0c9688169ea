// Whole field lists written from a prepared set: the shop template carried onto a domain's
// sources, and the standard fields a source without a price field gets before it is read.

#include "db/datenbank.h"

#include "basis/json.h"
#include "basis/text.h"
#include "db/feldliste.h"
#include "db/zeilen.h"

#include <algorithm>
#include <functional>
#include <set>
#include <tuple>

namespace db {

namespace {

// The rows of standard fields a source with the fields `zeilen` gets before it is read; none
// where it has a price field.
std::vector<std::vector<Wert>> standardfelder(qint64 artikel_id, const std::vector<Zeile>& zeilen) {
    for (const Zeile& f : zeilen)
        if (ist_gesetzt(wert_oder(f, u"ist_preis"))) return {};

    // A source without a price field cannot be read: it gets the standard fields whose names
    // it lacks, so the page script finds price and product name by itself. Only the name
    // decides; a "Preis" that is no price field keeps the source without one.
    std::vector<QString> vorhanden;
    // Without any numbered field the new ones start at 0, as a written field list does.
    qint64 hoechste = -1;
    for (const Zeile& f : zeilen) {
        vorhanden.push_back(basis::falten(text_oder(f, u"name", QStringLiteral(""))));
        if (const std::optional<qint64> s = als_ganz(wert_oder(f, u"sortierung"))) hoechste = std::max(hoechste, *s);
    }
    const std::vector<std::tuple<QString, QString, qint64>> standard = {
        {QStringLiteral("Preis"), QStringLiteral("@price"), 1},
        {QStringLiteral("Bezeichnung beim Händler"), QStringLiteral("@name"), 0},
    };
    std::vector<std::vector<Wert>> saetze;
    for (const auto& [name, selektor, preis] : standard) {
        if (std::find(vorhanden.begin(), vorhanden.end(), basis::falten(name)) != vorhanden.end()) continue;
        saetze.push_back({artikel_id, name, selektor, QStringLiteral(""), preis, ++hoechste, QStringLiteral("neu")});
    }
    return saetze;
}

const char16_t* const STANDARDFELDER_SCHREIBEN =
    u"INSERT INTO feld (artikel_id, name, selektor, selektor_alt, ist_preis, sortierung, letzter_status) "
    u"VALUES (?, ?, ?, ?, ?, ?, ?)";

}  // namespace

basis::Json Datenbank::abruffelder_ergaenzen(qint64 artikel_id) {
    const std::vector<Zeile> zeilen = felder(artikel_id);
    const auto als_liste = [](const std::vector<Zeile>& z) {
        basis::Json liste = basis::Json::array();
        for (const Zeile& f : z) liste.push_back(feld_als_json(f));
        return liste;
    };
    // A source with a price field is left as it is, and so is the caller's open transaction.
    for (const Zeile& f : zeilen)
        if (ist_gesetzt(wert_oder(f, u"ist_preis"))) return als_liste(zeilen);
    const std::vector<std::vector<Wert>> saetze = standardfelder(artikel_id, zeilen);
    if (saetze.empty()) {
        con.commit();
        return als_liste(zeilen);
    }
    Transaktion t(con);
    con.ausfuehren_viele(STANDARDFELDER_SCHREIBEN, saetze);
    t.fertig();
    con.commit();
    return als_liste(felder(artikel_id));
}

namespace {

// The completion's rows for the sources of `ids`, each source once; `fuer` is called with each
// source that gets rows.
std::vector<std::vector<Wert>> fehlende_felder(Datenbank& db, const std::vector<qint64>& ids,
                                              const std::function<void(qint64)>& fuer) {
    const Datenbank::Felderkarte karte = db.felder_der_quellen(ids);
    static const std::vector<Zeile> KEINE;
    // A source that is gone gets nothing.
    std::set<qint64> vorhanden;
    for (const Zeile& z : db.con.abfrage_je_id(QStringLiteral("SELECT id FROM artikel WHERE id IN (%1)"), ids))
        if (const std::optional<qint64> id = als_ganz(z.wert(0))) vorhanden.insert(*id);
    std::vector<std::vector<Wert>> saetze;
    std::set<qint64> gesehen;
    for (const qint64 id : ids) {
        // A source chosen twice gets its fields once.
        if (!vorhanden.count(id) || !gesehen.insert(id).second) continue;
        const auto eintrag = karte.find(id);
        std::vector<std::vector<Wert>> neu = standardfelder(id, eintrag == karte.end() ? KEINE : eintrag->second);
        if (!neu.empty()) fuer(id);
        for (std::vector<Wert>& satz : neu) saetze.push_back(std::move(satz));
    }
    return saetze;
}

}  // namespace

std::vector<qint64> Datenbank::abruffelder_fehlen(const std::vector<qint64>& ids) {
    std::vector<qint64> fehlen;
    fehlende_felder(*this, ids, [&](qint64 id) { fehlen.push_back(id); });
    return fehlen;
}

void Datenbank::abruffelder_ergaenzen(const std::vector<qint64>& ids) {
    std::vector<std::vector<Wert>> saetze = fehlende_felder(*this, ids, [](qint64) {});
    if (!saetze.empty()) {
        Transaktion t(con);
        con.ausfuehren_viele(STANDARDFELDER_SCHREIBEN, saetze);
        t.fertig();
    }
    con.commit();
}

std::vector<Datenbank::Vorlagenziel> Datenbank::vorlagenziele(const QString& domain, std::optional<qint64> ausser) {
    std::vector<Vorlagenziel> ziele;
    for (const Zeile& q : artikel_mit_domain(domain)) {
        const qint64 id = ganz_oder(q, u"id");
        if (ausser && id == *ausser) continue;
        ziele.push_back({id, hat_eingerichtete_nutzfelder(felder(id))});
    }
    return ziele;
}

int Datenbank::vorlage_anwenden(const QString& domain, bool nur_leere, std::optional<qint64> ausser) {
    const std::optional<basis::Json> vorlage = vorlage_holen(domain);
    if (!vorlage || vorlage->empty()) return 0;

    // All targets are known before the first field list changes.
    std::vector<qint64> ziele;
    for (const Vorlagenziel& z : vorlagenziele(domain, ausser))
        if (!nur_leere || !z.eingerichtet) ziele.push_back(z.id);

    Transaktion t(con);
    // Each source gets its own copy of the template's records.
    for (const qint64 id : ziele) felder_ersetzen(id, basis::Json(*vorlage), false);
    t.fertig();
    con.commit();
    return static_cast<int>(ziele.size());
}

}  // namespace db
