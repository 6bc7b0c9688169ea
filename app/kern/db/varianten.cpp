// Named template variants of a retailer domain: saving, listing with their use counts,
// reading, deleting and renaming them, and the first variant made from an older shop
// template. The domain's shop template follows the variants.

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

// A text entry of a record; missing, null and empty give the empty text.
QString satz_text(const basis::Json& satz, const char* schluessel) {
    if (!satz.is_object()) return QStringLiteral("");
    const auto it = satz.find(schluessel);
    if (it == satz.end() || it->is_null()) return QStringLiteral("");
    return basis::json_wert_text(*it, basis::JsonStil::python_roh);
}

// The origin id of a record: a whole number, else none.
Wert satz_id(const basis::Json& satz) {
    if (!satz.is_object()) return Wert();
    const auto it = satz.find("id");
    if (it == satz.end() || it->is_null()) return Wert();
    if (it->is_number_integer()) return Wert(it->get<qint64>());
    if (const std::optional<qint64> g = als_ganz(Wert(satz_text(satz, "id")))) return Wert(*g);
    return Wert();
}

// The domain's sources whose `vorlage_name` is `name` (exactly), by id.
std::vector<Wert> quellen_mit_name(const std::vector<Zeile>& quellen, const QString& name) {
    std::vector<Wert> ids;
    for (const Zeile& q : quellen)
        if (text_oder(q, u"vorlage_name", QStringLiteral("")) == name) ids.emplace_back(ganz_oder(q, u"id"));
    return ids;
}

bool variante_da(Verbindung& con, const QString& domain, const QString& name) {
    return con.erste(u"SELECT 1 FROM vorlage_variante WHERE domain = ? AND name = ?", {domain, name}).has_value();
}

// The variant records of the rows: every column, then "felder" (read back; empty when the
// stored text is no field list) and "artikel" (how many of `quellen` carry the name).
basis::Json variantensaetze(const std::vector<Zeile>& zeilen, const std::vector<Zeile>& quellen) {
    std::map<QString, qint64> nutzung;
    for (const Zeile& q : quellen) ++nutzung[text_oder(q, u"vorlage_name", QStringLiteral(""))];
    basis::Json liste = basis::Json::array();
    for (const Zeile& z : zeilen) {
        basis::Json satz = feld_als_json(z);
        satz["felder"] = Datenbank::_felder_lesen(wert_oder(z, u"felder_json")).value_or(basis::Json::array());
        const auto n = nutzung.find(text_oder(z, u"name", QStringLiteral("")));
        satz["artikel"] = n == nutzung.end() ? qint64(0) : n->second;
        liste.push_back(std::move(satz));
    }
    return liste;
}

// BINARY order of UTF-8 text is code point order; names are compared exactly.
std::vector<Zeile> variantenzeilen(Verbindung& con, const QString& domain) {
    return con.abfrage(u"SELECT * FROM vorlage_variante WHERE domain = ? ORDER BY name", {domain});
}

}  // namespace

basis::Json Datenbank::_varianten_mit(const QString& domain, const std::vector<Zeile>& quellen) {
    if (domain.isEmpty()) return basis::Json::array();
    return variantensaetze(variantenzeilen(con, domain), quellen);
}

basis::Json Datenbank::varianten(const QString& domain) { return varianten(con, domain); }

basis::Json Datenbank::varianten(Verbindung& con, const QString& domain) {
    if (domain.isEmpty()) return basis::Json::array();
    const std::vector<Zeile> zeilen = variantenzeilen(con, domain);
    if (zeilen.empty()) return basis::Json::array();

    // Only sources that carry one of the domain's variant names can count, so SQLite picks
    // those first: a run start asks this for every domain, and deriving the domain of every
    // source's address each time would be slow.
    basis::Json namen = basis::Json::array();
    for (const Zeile& z : zeilen) namen.push_back(utf8(text_oder(z, u"name", QStringLiteral(""))));
    std::vector<Zeile> quellen;
    for (Zeile& a : con.abfrage(u"SELECT id, url, COALESCE(vorlage_name, '') AS vorlage_name FROM artikel "
                                u"WHERE COALESCE(vorlage_name, '') IN (SELECT value FROM json_each(?))",
                                {basis::json_qtext(namen, basis::JsonStil::kompakt)}))
        if (domain_von(text_oder(a, u"url", QStringLiteral(""))) == domain) quellen.push_back(std::move(a));
    return variantensaetze(zeilen, quellen);
}

QString Datenbank::variante_speichern(const QString& domain, const QString& name, const basis::Json& felder,
                                      const QString& art, const std::optional<basis::Json>& herkunft,
                                      bool standard_mitziehen) {
    if (domain.isEmpty() || felder.is_null() || (felder.is_array() && felder.empty())) return QString();
    QString genutzt = basis::trimmen(name);
    if (genutzt.isEmpty()) genutzt = QStringLiteral("Standard");
    const basis::Json schlanke = _schlank(felder);
    const QString art_genutzt = art.isEmpty() ? art_erkennen(schlanke) : art;
    const QString felder_json = vorlagentext(schlanke, domain);
    const QString jetzt = basis::iso_jetzt();

    Wert herkunft_id;
    QString herkunft_nr = QStringLiteral(""), herkunft_url = QStringLiteral("");
    if (herkunft) {
        herkunft_id = satz_id(*herkunft);
        herkunft_nr = satz_text(*herkunft, "eigene_nummer");
        herkunft_url = satz_text(*herkunft, "url");
    }

    // One statement: a new variant, or the existing one of that name updated in place (its
    // id and creation time stay; the origin only changes where a value is given).
    con.ausfuehren(
        u"INSERT INTO vorlage_variante (domain, name, art, felder_json, herkunft_id, herkunft_nr, herkunft_url, "
        u"angelegt_am, geaendert_am) VALUES (:domain, :name, :art, :felder, :hid, :hnr, :hurl, :jetzt, :jetzt) "
        u"ON CONFLICT (domain, name) DO UPDATE SET art = excluded.art, felder_json = excluded.felder_json, "
        u"herkunft_id = COALESCE(excluded.herkunft_id, herkunft_id), "
        u"herkunft_nr = CASE WHEN excluded.herkunft_nr != '' THEN excluded.herkunft_nr ELSE herkunft_nr END, "
        u"herkunft_url = CASE WHEN excluded.herkunft_url != '' THEN excluded.herkunft_url ELSE herkunft_url END, "
        u"geaendert_am = excluded.geaendert_am",
        Benannt{{QStringLiteral("domain"), domain},
                {QStringLiteral("name"), genutzt},
                {QStringLiteral("art"), art_genutzt},
                {QStringLiteral("felder"), felder_json},
                {QStringLiteral("hid"), herkunft_id},
                {QStringLiteral("hnr"), herkunft_nr},
                {QStringLiteral("hurl"), herkunft_url},
                {QStringLiteral("jetzt"), jetzt}});
    // The variant is durable before the shop template is written: a failure there keeps it.
    con.commit();

    if (standard_mitziehen) vorlage_speichern(domain, schlanke);
    return genutzt;
}

std::optional<basis::Json> Datenbank::variante_holen(const QString& domain, const QString& name) {
    const std::optional<Zeile> zeile =
        con.erste(u"SELECT felder_json FROM vorlage_variante WHERE domain = ? AND name = ?", {domain, name});
    if (!zeile) return std::nullopt;
    return _felder_lesen((*zeile)[0]);
}

bool Datenbank::variante_loeschen(const QString& domain, const QString& name) {
    // A name the domain has no variant of changes nothing: it must neither unbind sources
    // nor move or delete the shop template.
    if (domain.isEmpty() || !variante_da(con, domain, name)) return false;
    const std::vector<Wert> gebunden = quellen_mit_name(artikel_mit_domain(domain), name);

    Transaktion t(con);
    con.ausfuehren(u"DELETE FROM vorlage_variante WHERE domain = ? AND name = ?", {domain, name});
    std::vector<std::vector<Wert>> saetze;
    for (const Wert& id : gebunden) saetze.push_back({id});
    if (!saetze.empty())
        con.ausfuehren_viele(u"UPDATE artikel SET vorlage_name = '', vorlage_geprueft = '' WHERE id = ?", saetze);
    // Of several variants changed at the same second, the one saved last wins.
    const std::optional<Zeile> juengste = con.erste(
        u"SELECT felder_json FROM vorlage_variante WHERE domain = ? ORDER BY geaendert_am DESC, id DESC LIMIT 1",
        {domain});
    if (juengste)
        con.ausfuehren(u"UPDATE shop_vorlage SET felder_json = ?, geaendert_am = ? WHERE domain = ?",
                       {(*juengste)[0], basis::iso_jetzt(), domain});
    else
        con.ausfuehren(u"DELETE FROM shop_vorlage WHERE domain = ?", {domain});
    t.fertig();
    con.commit();
    return true;
}

bool Datenbank::variante_umbenennen(const QString& domain, const QString& alt, const QString& neu) {
    const QString neuer_name = basis::trimmen(neu);
    if (domain.isEmpty() || neuer_name.isEmpty() || neuer_name == alt) return false;
    if (variante_da(con, domain, neuer_name)) return false;
    // Reporting a rename for a variant that does not exist would be a rename that never
    // happened; the sources keep their name then too.
    if (!variante_da(con, domain, alt)) return false;
    const std::vector<Wert> gebunden = quellen_mit_name(artikel_mit_domain(domain), alt);

    Transaktion t(con);
    con.ausfuehren(u"UPDATE vorlage_variante SET name = ? WHERE domain = ? AND name = ?", {neuer_name, domain, alt});
    std::vector<std::vector<Wert>> saetze;
    for (const Wert& id : gebunden) saetze.push_back({neuer_name, id});
    if (!saetze.empty()) con.ausfuehren_viele(u"UPDATE artikel SET vorlage_name = ? WHERE id = ?", saetze);
    t.fertig();
    con.commit();
    return true;
}

bool Datenbank::varianten_nachziehen(const QString& domain) {
    if (domain.isEmpty()) return false;
    if (con.erste(u"SELECT 1 FROM vorlage_variante WHERE domain = ? LIMIT 1", {domain})) return false;
    const std::optional<basis::Json> vorlage = vorlage_holen(domain);
    if (!vorlage || vorlage->empty()) return false;
    const QString art = art_erkennen(*vorlage);
    variante_speichern(domain, art == u"staffel" ? QStringLiteral("Staffelpreis") : QStringLiteral("Einzelpreis"),
                       *vorlage, art, std::nullopt, true);
    return true;
}

}  // namespace db
