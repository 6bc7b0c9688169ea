// Which template variant a source uses and whether its set-up is finished: the binding
// columns `vorlage_name` and `vorlage_geprueft`, the set-up test and the per-domain counts
// and overview built on it.

#include "db/datenbank.h"

#include "basis/json.h"
#include "basis/text.h"
#include "basis/zeit.h"
#include "db/domain.h"
#include "db/feldliste.h"
#include "db/zeilen.h"

#include <map>

namespace db {

namespace {

std::string utf8(const QString& t) { return t.toUtf8().toStdString(); }

// Set-up state of one source; the first matching rule decides.
enum class Stand { offen, ungeprueft, eingerichtet };

Stand stand_von(bool felder_eingerichtet, const QString& vorlage_name, const QString& vorlage_geprueft) {
    if (!felder_eingerichtet || vorlage_name.isEmpty()) return Stand::offen;
    // Nothing is trimmed: a name of blanks is a name.
    return vorlage_geprueft.isEmpty() ? Stand::ungeprueft : Stand::eingerichtet;
}

// Every use field (all but the product image) has a selector that is not blank, and there
// is at least one.
bool nutzfelder_eingerichtet(const std::vector<Zeile>& felder) {
    const std::vector<Zeile> nutz = nutzfelder(felder);
    if (nutz.empty()) return false;
    for (const Zeile& f : nutz)
        if (basis::trimmen(text_oder(f, u"selektor", QStringLiteral(""))).isEmpty()) return false;
    return true;
}

bool nutzfelder_eingerichtet(const basis::Json& felder) {
    const basis::Json nutz = nutzfelder(felder);
    if (nutz.empty()) return false;
    for (const basis::Json& f : nutz) {
        const auto it = f.find("selektor");
        const QString selektor =
            it == f.end() || it->is_null() ? QString() : basis::json_wert_text(*it, basis::JsonStil::python_roh);
        if (basis::trimmen(selektor).isEmpty()) return false;
    }
    return true;
}

QString zeilen_text(const Zeile& artikel, const char16_t* spalte) {
    return text_oder(artikel, QStringView(spalte), QStringLiteral(""));
}

QString satz_text(const basis::Json& satz, const char* schluessel) {
    const auto it = satz.find(schluessel);
    if (it == satz.end() || it->is_null()) return QStringLiteral("");
    return basis::json_wert_text(*it, basis::JsonStil::python_roh);
}

Stand stand_der_zeile(const Zeile& artikel, const std::vector<Zeile>& felder) {
    return stand_von(nutzfelder_eingerichtet(felder), zeilen_text(artikel, u"vorlage_name"),
                     zeilen_text(artikel, u"vorlage_geprueft"));
}

}  // namespace

void Datenbank::artikel_variante_merken(qint64 artikel_id, const QString& name, bool geprueft) {
    con.ausfuehren(u"UPDATE artikel SET vorlage_name = ?, vorlage_geprueft = ? WHERE id = ?",
                   {name.isNull() ? QStringLiteral("") : name, geprueft ? basis::iso_jetzt() : QStringLiteral(""),
                    artikel_id});
    con.commit();
}

void Datenbank::artikel_variante_offen_markieren(qint64 artikel_id) {
    con.ausfuehren(u"UPDATE artikel SET vorlage_geprueft = '' WHERE id = ?", {artikel_id});
    con.commit();
}

bool Datenbank::artikel_einrichtung_offen(const Zeile& artikel, const std::vector<Zeile>* felder) {
    std::vector<Zeile> gelesen;
    if (!felder) {
        // A row without a usable id has no fields in the store.
        if (const std::optional<qint64> id = als_ganz(wert_oder(artikel, u"id"))) gelesen = this->felder(*id);
        felder = &gelesen;
    }
    return stand_der_zeile(artikel, *felder) != Stand::eingerichtet;
}

bool Datenbank::artikel_einrichtung_offen(const std::optional<Zeile>& artikel, const std::vector<Zeile>* felder) {
    if (!artikel) return true;
    return artikel_einrichtung_offen(*artikel, felder);
}

bool Datenbank::artikel_einrichtung_offen(const basis::Json& artikel, const basis::Json* felder) {
    if (!artikel.is_object()) return true;
    bool eingerichtet = false;
    if (felder) {
        eingerichtet = nutzfelder_eingerichtet(*felder);
    } else {
        std::vector<Zeile> gelesen;
        if (const std::optional<qint64> id = als_ganz(Wert(satz_text(artikel, "id")))) gelesen = this->felder(*id);
        eingerichtet = nutzfelder_eingerichtet(gelesen);
    }
    return stand_von(eingerichtet, satz_text(artikel, "vorlage_name"), satz_text(artikel, "vorlage_geprueft")) !=
           Stand::eingerichtet;
}

basis::Json Datenbank::domain_uebersicht(const QString& domain) {
    qint64 gesamt = 0, eingerichtet = 0;
    const std::vector<Zeile> quellen = artikel_mit_domain(domain);
    std::vector<qint64> ids;
    ids.reserve(quellen.size());
    for (const Zeile& q : quellen)
        if (const std::optional<qint64> id = als_ganz(wert_oder(q, u"id"))) ids.push_back(*id);
    // The fields of all the domain's sources in one read instead of one per source.
    const Felderkarte karte = ids.empty() ? Felderkarte() : felder_der_quellen(ids);
    static const std::vector<Zeile> keine;
    for (const Zeile& q : quellen) {
        ++gesamt;
        const std::optional<qint64> id = als_ganz(wert_oder(q, u"id"));
        const auto f = id ? karte.find(*id) : karte.end();
        if (!artikel_einrichtung_offen(q, f == karte.end() ? &keine : &f->second)) ++eingerichtet;
    }
    basis::Json satz = basis::Json::object();
    satz["gesamt"] = gesamt;
    satz["eingerichtet"] = eingerichtet;
    satz["offen"] = gesamt - eingerichtet;
    return satz;
}

basis::Json Datenbank::variantenuebersicht() {
    std::map<QString, basis::Json, Codepunktfolge> uebersicht;
    const auto eintrag = [](const QString& domain, qint64 artikel, basis::Json varianten, qint64 offen,
                            qint64 ungeprueft) {
        basis::Json satz = basis::Json::object();
        satz["domain"] = utf8(domain);
        satz["artikel"] = artikel;
        satz["varianten"] = std::move(varianten);
        satz["offen"] = offen;
        satz["ungeprueft"] = ungeprueft;
        return satz;
    };

    // Every address's domain once, and every source's fields in one query. Only the columns
    // the set-up state and the use counts read: the whole rows of every source and field
    // would cost more than everything else of the overview.
    Felderkarte felderkarte;
    for (Zeile& f : con.abfrage(u"SELECT artikel_id, name, selektor FROM feld ORDER BY artikel_id, sortierung, id"))
        if (const std::optional<qint64> id = als_ganz(f[0])) felderkarte[*id].push_back(std::move(f));
    QuellenJeDomain je_domain;
    for (Zeile& z : con.abfrage(u"SELECT id, url, vorlage_name, vorlage_geprueft FROM artikel")) {
        const QString domain = domain_von(text_oder(z, u"url", QStringLiteral("")));
        if (!domain.isEmpty()) je_domain[domain].push_back(std::move(z));
    }
    static const std::vector<Zeile> keine;
    for (const auto& [domain, quellen] : je_domain) {
        qint64 offen = 0, ungeprueft = 0;
        for (const Zeile& q : quellen) {
            const auto f = felderkarte.find(ganz_oder(q, u"id"));
            switch (stand_der_zeile(q, f == felderkarte.end() ? keine : f->second)) {
            case Stand::offen: ++offen; break;
            case Stand::ungeprueft: ++ungeprueft; break;
            case Stand::eingerichtet: break;
            }
        }
        uebersicht.emplace(domain, eintrag(domain, qint64(quellen.size()), _varianten_mit(domain, quellen), offen,
                                           ungeprueft));
    }

    // Domains known only from their templates.
    for (const char16_t* sql : {u"SELECT DISTINCT domain FROM vorlage_variante", u"SELECT DISTINCT domain FROM shop_vorlage"}) {
        for (const Zeile& z : con.abfrage(QStringView(sql))) {
            const QString domain = text_oder(z, u"domain", QStringLiteral(""));
            if (uebersicht.contains(domain)) continue;
            uebersicht.emplace(domain, eintrag(domain, 0, _varianten_mit(domain, keine), 0, 0));
        }
    }

    basis::Json liste = basis::Json::array();
    for (auto& [domain, satz] : uebersicht) liste.push_back(std::move(satz));
    return liste;
}

}  // namespace db
