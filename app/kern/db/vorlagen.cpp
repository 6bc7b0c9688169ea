// The shop template of a retailer domain, the slim form every stored template field list
// takes, the page kind judged from field names, and the sources grouped by retailer domain.

#include "db/datenbank.h"

#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/text.h"
#include "basis/zeit.h"
#include "db/domain.h"
#include "db/feldliste.h"
#include "db/zeilen.h"
#include "sprache/sprache.h"

#include <algorithm>
#include <map>

namespace db {

namespace {

std::string utf8(const QString& t) { return t.toUtf8().toStdString(); }

// The fall-back selectors of a field entry as a new list: a list is copied, a non-empty
// text is read as the JSON text of a list; anything else (absent, empty, false, unreadable
// text, a value that is no list, which only damaged data gives) yields none.
basis::Json alternativen(const basis::Json& feld) {
    basis::Json liste = basis::Json::array();
    const auto it = feld.find("selektor_alt");
    if (it == feld.end() || !basis::json_wahr(*it)) return liste;
    basis::Json wert = *it;
    if (wert.is_string()) {
        const auto gelesen = basis::json_versuchen(wert.get_ref<const std::string&>());
        if (!gelesen) return liste;
        wert = *gelesen;
    }
    if (wert.is_array())
        for (const basis::Json& e : wert) liste.push_back(e);
    return liste;
}

// Slims a list that already holds the image field. Every entry is read before the caller
// writes anything, so an entry without a name fails the whole save.
basis::Json schlank_aus(const basis::Json& ergaenzt) {
    basis::Json liste = basis::Json::array();
    for (const basis::Json& feld : ergaenzt) {
        const auto name = feld.find("name");
        if (name == feld.end() || name->is_null())
            throw basis::Eingabefehler(sprache::t("Ein Feld der Feldliste hat keinen Namen."));
        basis::Json satz = basis::Json::object();
        satz["name"] = *name;
        const auto selektor = feld.find("selektor");
        satz["selektor"] = selektor == feld.end() ? basis::Json("") : *selektor;
        satz["selektor_alt"] = alternativen(feld);
        const auto preis = feld.find("ist_preis");
        satz["ist_preis"] = preis != feld.end() && basis::json_wahr(*preis);
        liste.push_back(std::move(satz));
    }
    return liste;
}

// The page kind of the joined names.
QString art_der_namen(const QStringList& namen) {
    static const char* const staffelwoerter[] = {"staffel", "mengenpreis", "ab menge", "bulk", "tier"};
    const QString text = basis::klein(namen.join(u' '));
    for (const char* wort : staffelwoerter)
        if (text.contains(QLatin1String(wort))) return QStringLiteral("staffel");
    return text.isEmpty() ? QStringLiteral("unbekannt") : QStringLiteral("einzel");
}

}  // namespace

bool Datenbank::Codepunktfolge::operator()(const QString& a, const QString& b) const {
    return basis::codepunkt_vergleich(a, b) < 0;
}

// ---------------------------------------------------------------------------------------
// Slim field lists and page kinds

basis::Json Datenbank::_schlank(const basis::Json& felder) { return schlank_aus(produktbild_ergaenzen(felder)); }

basis::Json Datenbank::_schlank(const std::vector<Zeile>& felder) {
    return schlank_aus(produktbild_ergaenzen(felder));
}

QString Datenbank::art_erkennen(const basis::Json& felder) {
    QStringList namen;
    if (felder.is_array()) {
        for (const basis::Json& feld : felder) {
            const auto name = feld.is_object() ? feld.find("name") : feld.end();
            namen << (feld.is_object() && name != feld.end() && !name->is_null()
                          ? basis::json_wert_text(*name, basis::JsonStil::python_roh)
                          : QString());
        }
    }
    return art_der_namen(namen);
}

QString Datenbank::art_erkennen(const std::vector<Zeile>& felder) {
    QStringList namen;
    for (const Zeile& feld : felder) namen << text_oder(feld, u"name", QStringLiteral(""));
    return art_der_namen(namen);
}

std::optional<basis::Json> Datenbank::_felder_lesen(const Wert& felder_json) {
    if (!ist_text(felder_json) && !ist_blob(felder_json)) return std::nullopt;
    const std::optional<basis::Json> gelesen = basis::json_versuchen(utf8(als_text(felder_json)));
    // Damaged text, or a value that is no list of records, is no field list; failing here
    // would fail every reader of the domain's templates.
    if (!gelesen || !gelesen->is_array()) return std::nullopt;
    for (const basis::Json& feld : *gelesen)
        if (!feld.is_object()) return std::nullopt;
    return produktbild_ergaenzen(*gelesen);
}

// ---------------------------------------------------------------------------------------
// The shop template

void Datenbank::vorlage_speichern(const QString& domain, const basis::Json& felder) {
    if (domain.isEmpty() || felder.is_null() || (felder.is_array() && felder.empty())) return;
    const basis::Json schlanke = _schlank(felder);
    con.ausfuehren(u"INSERT INTO shop_vorlage (domain, felder_json, geaendert_am) VALUES (?, ?, ?) "
                   u"ON CONFLICT (domain) DO UPDATE SET felder_json = excluded.felder_json, "
                   u"geaendert_am = excluded.geaendert_am",
                   {domain, vorlagentext(schlanke, domain), basis::iso_jetzt()});
    con.commit();
}

std::optional<basis::Json> Datenbank::vorlage_holen(const QString& domain) {
    const std::optional<Zeile> zeile = con.erste(u"SELECT felder_json FROM shop_vorlage WHERE domain = ?", {domain});
    if (!zeile) return std::nullopt;
    return _felder_lesen((*zeile)[0]);
}

basis::Json Datenbank::alle_vorlagen() {
    std::map<QString, qint64> anzahl;
    for (const auto& [domain, n] : alle_domains()) anzahl[domain] = n;
    basis::Json liste = basis::Json::array();
    // BINARY order of UTF-8 text is code point order.
    for (const Zeile& z : con.abfrage(u"SELECT * FROM shop_vorlage ORDER BY domain")) {
        basis::Json satz = feld_als_json(z);
        const auto n = anzahl.find(text_oder(z, u"domain", QStringLiteral("")));
        satz["artikel"] = n == anzahl.end() ? qint64(0) : n->second;
        satz["felder"] = _felder_lesen(wert_oder(z, u"felder_json")).value_or(basis::Json::array());
        liste.push_back(std::move(satz));
    }
    return liste;
}

void Datenbank::vorlage_loeschen(const QString& domain) {
    con.ausfuehren(u"DELETE FROM shop_vorlage WHERE domain = ?", {domain});
    con.commit();
}

// ---------------------------------------------------------------------------------------
// Sources per retailer domain

Datenbank::QuellenJeDomain Datenbank::_quellen_je_domain() {
    QuellenJeDomain gruppen;
    for (const Zeile& z : alle_artikel()) {
        const QString domain = domain_von(text_oder(z, u"url", QStringLiteral("")));
        if (!domain.isEmpty()) gruppen[domain].push_back(z);
    }
    return gruppen;
}

std::vector<Zeile> Datenbank::artikel_mit_domain(const QString& domain) {
    if (domain.isEmpty()) return {};
    // The domain is told from id and address alone; only the domain's rows are read whole.
    // The list order ends with the id, so the subset comes in the order alle_artikel gives it.
    basis::Json ids = basis::Json::array();
    for (const Zeile& z : con.abfrage(u"SELECT id, url FROM artikel"))
        if (domain_von(als_text(z[1])) == domain)
            if (const std::optional<qint64> id = als_ganz(z[0])) ids.push_back(*id);
    if (ids.empty()) return {};
    // All ids travel in one parameter: no limit of bound parameters, and one sorted result.
    return con.abfrage(QStringLiteral("SELECT * FROM artikel WHERE id IN (SELECT value FROM json_each(?)) ") + ARTIKELFOLGE,
                       {basis::json_qtext(ids, basis::JsonStil::kompakt)});
}

std::vector<qint64> Datenbank::quellen_ids_mit_domain(const QString& domain) {
    if (domain.isEmpty()) return {};
    // Only id and address, and only rows whose address contains the domain: SQLite's LIKE
    // folds ASCII letters only, so a domain with other letters reads every address.
    // domain_von then decides exactly.
    QString sql = QStringLiteral("SELECT id, url FROM artikel");
    std::vector<Wert> parameter;
    const bool ascii = std::all_of(domain.begin(), domain.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        QString muster = domain;
        muster.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
        sql += QStringLiteral(" WHERE url LIKE ? ESCAPE '\\'");
        parameter.emplace_back(QStringLiteral("%") + muster + QStringLiteral("%"));
    }
    sql += u' ' + ARTIKELFOLGE;
    std::vector<qint64> ids;
    for (const Zeile& z : con.abfrage(sql, parameter))
        if (domain_von(als_text(z[1])) == domain) ids.push_back(als_ganz(z[0]).value_or(0));
    return ids;
}

std::vector<std::pair<QString, qint64>> Datenbank::alle_domains() { return alle_domains(con); }

std::vector<std::pair<QString, qint64>> Datenbank::alle_domains(Verbindung& con) {
    std::map<QString, qint64, Codepunktfolge> anzahl;
    // Only the address is needed; the list filter asks at every reload.
    for (const Zeile& z : con.abfrage(u"SELECT url FROM artikel")) {
        const QString domain = domain_von(als_text(z[0]));
        if (!domain.isEmpty()) ++anzahl[domain];
    }
    return {anzahl.begin(), anzahl.end()};
}

std::optional<Zeile> Datenbank::profil_preisnachweis(const QString& domain, const QString& profilname) {
    const QString profil = profilname.isEmpty() ? QStringLiteral("Standard") : profilname;
    basis::Json ids = basis::Json::array();
    for (const Zeile& q : artikel_mit_domain(domain))
        if (profil_von(q) == profil) ids.push_back(ganz_oder(q, u"id"));
    if (ids.empty()) return std::nullopt;
    // All ids travel in one parameter, so no count of sources reaches the limit of bound
    // parameters of a statement.
    return con.erste(u"SELECT v.zeitpunkt, v.preis, v.waehrung, a.id AS artikel_id, a.eigene_nummer, a.bezeichnung "
                     u"FROM verlauf v JOIN artikel a ON a.id = v.artikel_id "
                     u"WHERE v.artikel_id IN (SELECT value FROM json_each(?)) AND v.status = 'ok' "
                     u"AND v.preis IS NOT NULL AND v.preis > 0 "
                     u"ORDER BY v.zeitpunkt DESC, v.id DESC LIMIT 1",
                     {basis::json_qtext(ids, basis::JsonStil::kompakt)});
}

}  // namespace db
