// Merging the template variants of one retailer domain that read the product page in the
// same technical way: the plan of alike groups per kind, and carrying it out.

#include "db/datenbank.h"

#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/text.h"
#include "basis/zeit.h"
#include "db/feldliste.h"
#include "db/zeilen.h"
#include "sprache/sprache.h"

#include <QSet>

#include <algorithm>
#include <tuple>
#include <vector>

namespace db {

using basis::Json;

namespace {

// A key of a record; null when it is missing or the value is no record.
const Json& eintrag(const Json& satz, const char* schluessel) {
    static const Json NICHTS = nullptr;
    return satz.is_object() && satz.contains(schluessel) ? satz.at(schluessel) : NICHTS;
}

// The text of a JSON text value.
QString qtext(const Json& w) { return basis::json_wert_text(w, basis::JsonStil::python_roh); }

std::string utf8(const QString& t) { return t.toUtf8().toStdString(); }

QString name_von(const Json& variante) {
    const Json& n = eintrag(variante, "name");
    return n.is_string() ? qtext(n) : QStringLiteral("");
}

// The use count of a variant record; absent, empty or unreadable counts 0.
qint64 anzahl(const Json& variante) {
    const Json& n = eintrag(variante, "artikel");
    if (n.is_number_integer()) return n.get<qint64>();
    if (n.is_number_float()) return static_cast<qint64>(n.get<double>());
    if (n.is_string()) {
        bool ok = false;
        const qint64 z = basis::trimmen(qtext(n)).toLongLong(&ok);
        return ok ? z : 0;
    }
    return 0;
}

bool hat_einfachen_preis(const Json& variante) {
    const Json& felder = eintrag(variante, "felder");
    if (!felder.is_array()) return false;
    return std::any_of(felder.begin(), felder.end(),
                       [](const Json& f) { return Datenbank::_technische_feldrolle(f) == u"preis"; });
}

// The target of a component without a variant of the standard name: most sources, then a
// name not given by automatic detection, then the shorter name; the earliest on a tie.
const Json* ziel_waehlen(const std::vector<const Json*>& komponente, const QString& standard) {
    for (const Json* v : komponente)
        if (name_von(*v) == standard) return v;
    const auto schluessel = [](const Json* v) {
        const QString name = name_von(*v);
        return std::make_tuple(anzahl(*v), !name.startsWith(QStringLiteral("Automatisch")),
                               -basis::laenge_codepunkte(name));
    };
    const Json* bester = komponente.front();
    for (const Json* v : komponente)
        if (schluessel(v) > schluessel(bester)) bester = v;
    return bester;
}

}  // namespace

Json Datenbank::varianten_zusammenfuehrungsplan(const QString& domain) {
    return varianten_zusammenfuehrungsplan_aus(varianten(domain));
}

Json Datenbank::varianten_zusammenfuehrungsplan_aus(const Json& alle) {
    if (!alle.is_array()) return Json::array();
    Json gruppen = Json::array();
    const std::pair<const char16_t*, const char16_t*> ARTEN[] = {{u"einzel", u"Einzelpreis"},
                                                                 {u"staffel", u"Staffelpreis"}};
    for (const auto& [art_roh, standard_roh] : ARTEN) {
        const QString art = QString::fromUtf16(art_roh);
        const QString standard = QString::fromUtf16(standard_roh);
        // Only variants with a plain price field take part, also tier-price ones.
        std::vector<const Json*> offen;
        for (const Json& v : alle)
            if (_technische_variantenart(v) == art && hat_einfachen_preis(v)) offen.push_back(&v);

        while (!offen.empty()) {
            // Single linkage: a candidate joins when it is alike to any member.
            std::vector<const Json*> komponente{offen.front()};
            offen.erase(offen.begin());
            QSet<QString> nachweise;
            for (bool dazu = true; dazu;) {
                dazu = false;
                const std::vector<const Json*> durchgang = offen;
                for (const Json* kandidat : durchgang) {
                    bool aehnlich = false;
                    for (size_t i = 0; i < komponente.size(); ++i) {
                        const auto [belegt, rollen] = _varianten_technisch_aehnlich(*kandidat, *komponente[i]);
                        if (!belegt) continue;
                        aehnlich = true;
                        for (const QString& r : rollen) nachweise.insert(r);
                    }
                    if (!aehnlich) continue;
                    komponente.push_back(kandidat);
                    std::erase(offen, kandidat);
                    dazu = true;
                }
            }
            if (komponente.size() < 2) continue;

            const Json* ziel = ziel_waehlen(komponente, standard);
            const QString zielname = name_von(*ziel);
            Json mitglieder = Json::array();
            Json namen = Json::array();
            Json entfernen = Json::array();
            qint64 artikel = 0;
            for (const Json* v : komponente) {
                mitglieder.push_back(*v);
                const QString name = name_von(*v);
                namen.push_back(utf8(name));
                if (v != ziel) entfernen.push_back(utf8(name));
                artikel += anzahl(*v);
            }
            Json nachweis = Json::array();
            for (const char* r : {"preis", "staffelpreis", "staffelmenge", "bezeichnung", "nummer"})
                if (nachweise.contains(QString::fromLatin1(r))) nachweis.push_back(r);

            Json gruppe = Json::object();
            gruppe["art"] = utf8(art);
            gruppe["ziel"] = utf8(zielname);
            gruppe["namen"] = std::move(namen);
            gruppe["entfernen"] = std::move(entfernen);
            gruppe["artikel"] = artikel;
            gruppe["felder"] = _variantenfelder_vereinen(mitglieder, zielname);
            gruppe["nachweis"] = std::move(nachweis);
            gruppen.push_back(std::move(gruppe));
        }
    }
    return gruppen;
}

Json Datenbank::varianten_zusammenfuehren(const QString& domain, const Json& gruppen) {
    if (!gruppen.is_null() && !gruppen.is_array())
        throw basis::Eingabefehler(sprache::t("Die Gruppen zum Zusammenführen sind keine Liste."));
    const Json liste = gruppen.is_null() || gruppen.empty() ? varianten_zusammenfuehrungsplan(domain) : gruppen;

    qint64 entfernt = 0;
    qint64 verschoben = 0;
    const QString jetzt = basis::iso_jetzt();

    // The bindings are read once. Moves of earlier groups are kept in step here, so a later
    // group that names an earlier target still finds the sources just moved to it.
    struct Bindung {
        Wert id;
        QString vorlage;
    };
    std::vector<Bindung> bindungen;
    for (const Zeile& q : artikel_mit_domain(domain))
        bindungen.push_back({wert_oder(q, u"id"), text_oder(q, u"vorlage_name", QStringLiteral(""))});

    Transaktion t(con);
    for (const Json& gruppe : liste) {
        QStringList namen;
        bool lesbar = true;
        const Json& roh = eintrag(gruppe, "namen");
        if (roh.is_array()) {
            for (const Json& n : roh) {
                // A name that is no text names no stored variant.
                if (!n.is_string()) lesbar = false;
                else if (const QString name = qtext(n); !namen.contains(name)) namen.push_back(name);
            }
        }
        const Json& ziel_roh = eintrag(gruppe, "ziel");
        const QString ziel = ziel_roh.is_string() ? qtext(ziel_roh) : QStringLiteral("");
        if (!lesbar || (!ziel_roh.is_null() && !ziel_roh.is_string())) continue;
        if (ziel.isEmpty() || !namen.contains(ziel) || namen.size() < 2) continue;

        // Inside the transaction: what earlier groups of this call deleted is gone.
        QSet<QString> vorhanden;
        for (const Zeile& z : con.abfrage(u"SELECT name FROM vorlage_variante WHERE domain = ?", {domain}))
            vorhanden.insert(als_text(z[0]));
        if (!std::all_of(namen.begin(), namen.end(), [&](const QString& n) { return vorhanden.contains(n); }))
            continue;

        const Json& felder = eintrag(gruppe, "felder");
        if (!basis::json_wahr(felder)) continue;
        const Json schlanke = _schlank(felder);
        const Json& art_roh = eintrag(gruppe, "art");
        const QString art = basis::json_wahr(art_roh) ? basis::json_wert_text(art_roh, basis::JsonStil::python_roh)
                                                      : art_erkennen(schlanke);
        const QString felder_json = vorlagentext(schlanke, domain);

        con.ausfuehren(u"UPDATE vorlage_variante SET art = ?, felder_json = ?, geaendert_am = ? WHERE domain = ? "
                       u"AND name = ?",
                       {art, felder_json, jetzt, domain, ziel});

        QStringList quellen = namen;
        quellen.removeAll(ziel);
        for (Bindung& b : bindungen) {
            if (!quellen.contains(b.vorlage)) continue;
            con.ausfuehren(u"UPDATE artikel SET vorlage_name = ? WHERE id = ?", {ziel, b.id});
            b.vorlage = ziel;
            ++verschoben;
        }
        for (const QString& name : quellen) {
            con.ausfuehren(u"DELETE FROM vorlage_variante WHERE domain = ? AND name = ?", {domain, name});
            ++entfernt;
        }
        con.ausfuehren(u"INSERT INTO shop_vorlage (domain, felder_json, geaendert_am) VALUES (?, ?, ?) "
                       u"ON CONFLICT (domain) DO UPDATE SET felder_json = excluded.felder_json, "
                       u"geaendert_am = excluded.geaendert_am",
                       {domain, felder_json, jetzt});
    }
    t.fertig();
    con.commit();

    Json ergebnis = Json::object();
    ergebnis["gruppen"] = static_cast<qint64>(liste.size());
    ergebnis["entfernt"] = entfernt;
    ergebnis["artikel"] = verschoben;
    return ergebnis;
}

}  // namespace db
