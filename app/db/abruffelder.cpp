// Fields to read and template variants for a price run: the standard fields a source without
// a price field gets before it is read, the named page layouts of a retailer domain, and the
// template assignment of a source.

#include "db/datenbank.h"

#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/text.h"
#include "basis/zeit.h"
#include "db/domain.h"
#include "db/feldliste.h"
#include "db/zeilen.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace db {

namespace {

QString qtext(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

std::string utf8(const QString& t) { return t.toUtf8().toStdString(); }

// The fall-back selectors of a field entry as a new list: a list is copied, a non-empty
// text is read as the JSON text of a list; anything else (absent, empty, false, unreadable
// text, a value that is no list) gives none.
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

// The stored form of a template's field list: the image field included, per field exactly
// name, selektor, selektor_alt (a list) and ist_preis (true or false). Every entry is read
// before anything is written, so an entry without a name fails the whole save.
basis::Json schlank(const basis::Json& felder) {
    basis::Json liste = basis::Json::array();
    for (const basis::Json& feld : produktbild_ergaenzen(felder)) {
        const auto name = feld.find("name");
        if (name == feld.end() || name->is_null())
            throw basis::Eingabefehler(QStringLiteral("Ein Feld der Feldliste hat keinen Namen."));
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

// The page kind of a slim list: a tier-price page when a field's name mentions tiers.
QString art_der_felder(const basis::Json& felder) {
    static const QString staffel = QStringLiteral("staffel");
    for (const basis::Json& feld : felder) {
        const auto name = feld.find("name");
        if (name == feld.end() || !name->is_string()) continue;
        if (basis::falten(qtext(name->get_ref<const std::string&>())).contains(staffel)) return staffel;
    }
    return QStringLiteral("einzel");
}

// A text entry of a record; missing, null and empty give the empty text.
QString satz_text(const basis::Json& satz, const char* schluessel) {
    if (!satz.is_object()) return QString();
    const auto it = satz.find(schluessel);
    if (it == satz.end() || it->is_null()) return QString();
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

}  // namespace

basis::Json Datenbank::abruffelder_ergaenzen(qint64 artikel_id) {
    const auto lesen = [&] {
        basis::Json liste = basis::Json::array();
        for (const Zeile& f : felder(artikel_id)) liste.push_back(feld_als_json(f));
        return liste;
    };
    basis::Json liste = lesen();
    for (const basis::Json& f : liste)
        if (const auto it = f.find("ist_preis"); it != f.end() && basis::json_wahr(*it)) return liste;

    // A source without a price field cannot be read: it gets the two standard fields it lacks.
    std::vector<QString> vorhanden;
    // Without any numbered field the new ones start at 0, as a written field list does.
    qint64 hoechste = -1;
    for (const basis::Json& f : liste) {
        vorhanden.push_back(basis::falten(satz_text(f, "name")));
        if (const std::optional<qint64> s = als_ganz(Wert(satz_text(f, "sortierung")))) hoechste = std::max(hoechste, *s);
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
    if (saetze.empty()) return liste;
    Transaktion t(con);
    con.ausfuehren_viele(u"INSERT INTO feld (artikel_id, name, selektor, selektor_alt, ist_preis, sortierung, "
                         u"letzter_status) VALUES (?, ?, ?, ?, ?, ?, ?)",
                         saetze);
    t.fertig();
    con.commit();
    return lesen();
}

basis::Json Datenbank::varianten(const QString& domain) {
    basis::Json liste = basis::Json::array();
    if (domain.isEmpty()) return liste;
    // BINARY order of UTF-8 text is code point order; names are compared exactly.
    const std::vector<Zeile> zeilen =
        con.abfrage(u"SELECT * FROM vorlage_variante WHERE domain = ? ORDER BY name", {domain});
    if (zeilen.empty()) return liste;

    // Use counts: the domain's sources by their template name. Only sources that carry one of
    // the domain's variant names can count, so SQLite picks those first; a run start asks
    // this for every domain, and reading every source row each time would be slow.
    std::map<QString, qint64> nutzung;
    basis::Json namen = basis::Json::array();
    for (const Zeile& z : zeilen) namen.push_back(utf8(text_oder(z, u"name", QStringLiteral(""))));
    for (const Zeile& a : con.abfrage(u"SELECT url, COALESCE(vorlage_name, '') FROM artikel WHERE COALESCE(vorlage_name, '') "
                                      u"IN (SELECT value FROM json_each(?))",
                                      {basis::json_qtext(namen, basis::JsonStil::kompakt)}))
        if (domain_von(als_text(a[0])) == domain) ++nutzung[als_text(a[1])];

    for (const Zeile& z : zeilen) {
        basis::Json satz = feld_als_json(z);
        basis::Json felder = basis::Json::array();
        if (const auto gelesen = basis::json_versuchen(utf8(text_oder(z, u"felder_json", QStringLiteral(""))))) {
            try {
                felder = produktbild_ergaenzen(*gelesen);
            } catch (const basis::Eingabefehler&) {
                // Not a field list: listed without fields.
            }
        }
        satz["felder"] = std::move(felder);
        const auto n = nutzung.find(text_oder(z, u"name", QStringLiteral("")));
        satz["artikel"] = n == nutzung.end() ? qint64(0) : n->second;
        liste.push_back(std::move(satz));
    }
    return liste;
}

QString Datenbank::variante_speichern(const QString& domain, const QString& name, const basis::Json& felder,
                                      const QString& art, const std::optional<basis::Json>& herkunft,
                                      bool standard_mitziehen) {
    if (domain.isEmpty() || felder.is_null() || (felder.is_array() && felder.empty())) return QString();
    QString genutzt = basis::trimmen(name);
    if (genutzt.isEmpty()) genutzt = QStringLiteral("Standard");
    const basis::Json schlanke = schlank(felder);
    const QString art_genutzt = art.isEmpty() ? art_der_felder(schlanke) : art;
    const QString felder_json = basis::json_qtext(schlanke, basis::JsonStil::python_roh);
    const QString jetzt = basis::iso_jetzt();

    Wert herkunft_id;
    QString herkunft_nr, herkunft_url;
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
                {QStringLiteral("hnr"), herkunft_nr.isNull() ? QStringLiteral("") : herkunft_nr},
                {QStringLiteral("hurl"), herkunft_url.isNull() ? QStringLiteral("") : herkunft_url},
                {QStringLiteral("jetzt"), jetzt}});
    // The variant is durable before the shop template is written: a failure there keeps it.
    con.commit();

    if (standard_mitziehen) {
        con.ausfuehren(u"INSERT OR REPLACE INTO shop_vorlage (domain, felder_json, geaendert_am) VALUES (?, ?, ?)",
                       {domain, felder_json, basis::iso_jetzt()});
        con.commit();
    }
    return genutzt;
}

void Datenbank::artikel_variante_merken(qint64 artikel_id, const QString& name, bool geprueft) {
    con.ausfuehren(u"UPDATE artikel SET vorlage_name = ?, vorlage_geprueft = ? WHERE id = ?",
                   {name.isNull() ? QStringLiteral("") : name, geprueft ? basis::iso_jetzt() : QStringLiteral(""),
                    artikel_id});
    con.commit();
}

}  // namespace db
