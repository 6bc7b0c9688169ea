// Taking back the newest undo step: one unit of work that deletes what the step added and
// writes every copied row back, so a failure leaves the database as it was.

#include "rueckgaengig/schrittverlauf.h"

#include "basis/fehler.h"
#include "db/datenbank.h"
#include "rueckgaengig/beschreibung.h"
#include "rueckgaengig/kopie.h"
#include "sprache/sprache.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace rueckgaengig {

using basis::Json;
using db::Wert;
using sprache::t;

namespace {

// Statements of one text collected into parameter sets and run together.
class Sammler {
public:
    explicit Sammler(db::Verbindung& con) : con_(con) {}
    void dazu(const QString& sql, std::vector<Wert> werte) {
        auto& saetze = offen_[sql];
        saetze.push_back(std::move(werte));
        if (saetze.size() >= 5000) {
            con_.ausfuehren_viele(sql, saetze);
            saetze.clear();
        }
    }
    void ausfuehren() {
        for (auto& [sql, saetze] : offen_)
            if (!saetze.empty()) con_.ausfuehren_viele(sql, saetze);
        offen_.clear();
    }

private:
    db::Verbindung& con_;
    std::map<QString, std::vector<std::vector<Wert>>> offen_;
};

using kopie::unvollstaendig;

const Json& karte(const Json& e, const char* schluessel, bool noetig) {
    static const Json leer = Json::object();
    const auto it = e.find(schluessel);
    if (it == e.end() || it->is_null()) {
        if (noetig) unvollstaendig();
        return leer;
    }
    if (!it->is_object()) unvollstaendig();
    return *it;
}

bool flag(const Json& e, const char* schluessel) {
    const auto it = e.find(schluessel);
    if (it == e.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0.0;
    return false;
}

qint64 als_id(const std::string& text) {
    bool ok = false;
    const qint64 id = QString::fromStdString(text).toLongLong(&ok);
    if (!ok) unvollstaendig();
    return id;
}

std::vector<qint64> ids_aus(const Json& e, const char* schluessel) {
    std::vector<qint64> ids;
    const auto it = e.find(schluessel);
    if (it == e.end() || it->is_null()) return ids;
    if (!it->is_array()) unvollstaendig();
    for (const Json& id : *it) {
        if (!id.is_number_integer()) unvollstaendig();
        ids.push_back(id.get<qint64>());
    }
    return ids;
}

QString ids_json(const std::vector<qint64>& ids) {
    Json liste = Json::array();
    for (const qint64 id : ids) liste.push_back(id);
    return QString::fromStdString(basis::json_text(liste, basis::JsonStil::kompakt));
}

// A receipt picture counts as there when its bare name names a file in the receipt folder.
bool bild_vorhanden(const QString& name) {
    if (name.isEmpty() || QFileInfo(name).fileName() != name || name.contains(u'\\')) return true;
    return QFileInfo(QDir(db::Datenbank::_preisbeleg_ordner()).filePath(name)).isFile();
}

QString text_aus(const Json& satz, const char* s) {
    const auto it = satz.find(s);
    return it != satz.end() && it->is_string() ? QString::fromStdString(it->get_ref<const std::string&>()) : QString();
}

}  // namespace

QString Schrittverlauf::zuruecknehmen() {
    ausstehendes_fertigstellen();
    if (stapel.empty()) return QString();
    const Eintrag eintrag = stapel.back();
    if (!eintrag) unvollstaendig();
    const QString gezeigt = schritt_zuruecknehmen(*db, *eintrag);
    zurueckgenommen(eintrag);
    return gezeigt;
}

void Schrittverlauf::zurueckgenommen(const Eintrag& eintrag) {
    stapel.erase(std::remove(stapel.begin(), stapel.end(), eintrag), stapel.end());
}

QString schritt_zuruecknehmen(db::Datenbank& datenbank, const Json& e, const std::function<void(qint64, qint64)>& fortschritt) {
    if (!e.is_object()) unvollstaendig();
    // The numbered parts below, for a progress display.
    constexpr qint64 TEILE = 8;
    const auto teil = [&](qint64 n) {
        if (fortschritt) fortschritt(n, TEILE);
    };
    teil(0);
    db::Datenbank* const db = &datenbank;
    const auto b = e.find("beschreibung");
    if (b == e.end()) unvollstaendig();
    const QString beschreibung =
        b->is_string() ? QString::fromStdString(b->get_ref<const std::string&>()) : QString();
    const bool nur = flag(e, "nur_artikel");
    const Json& artikel = karte(e, "artikel", true);
    const Json& felder = karte(e, "felder", !nur);
    const Json& verlauf = karte(e, "verlauf", !nur);
    const Json& belege = karte(e, "preisbelege", false);
    const Json& snapshots = karte(e, "produkt_snapshots", false);
    const Json& ereignisse = karte(e, "produkt_ereignisse", false);
    const Json& vorlagen = karte(e, "vorlagen", false);

    db::Verbindung& con = db->con;
    // Holds the commits of the store calls below (template saves), so everything becomes
    // durable at once or not at all.
    db::Arbeitseinheit einheit(con);
    // An open transaction for the direct writes of the row copies.
    db::Transaktion transaktion(con);
    Sammler s(con);
    std::vector<QString> bilder_weg;  // removed only after the commit

    // 1. The articles the step added go, with their receipts.
    const std::vector<qint64> neu = ids_aus(e, "nachher_neu");
    if (!neu.empty()) {
        const QString liste = ids_json(neu);
        for (const db::Zeile& z : con.abfrage(u"SELECT bild_datei FROM preisbeleg WHERE artikel_id IN "
                                              u"(SELECT value FROM json_each(?))",
                                              {liste}))
            bilder_weg.push_back(db::als_text(z.wert(0)));
        for (const qint64 id : neu) {
            s.dazu(QStringLiteral("DELETE FROM preisbeleg WHERE artikel_id = ?"), {id});
            s.dazu(QStringLiteral("DELETE FROM verlauf WHERE artikel_id = ?"), {id});
            s.dazu(QStringLiteral("DELETE FROM feld WHERE artikel_id = ?"), {id});
        }
        s.ausfuehren();
        for (const qint64 id : neu) s.dazu(QStringLiteral("DELETE FROM artikel WHERE id = ?"), {id});
        s.ausfuehren();
    }

    teil(1);
    // 2. The covered articles: their ids in the map's order.
    std::vector<std::pair<qint64, const Json*>> kopien;
    kopien.reserve(artikel.size());
    for (const auto& [schluessel, satz] : artikel.items()) {
        if (!satz.is_object()) unvollstaendig();
        kopien.emplace_back(als_id(schluessel), &satz);
    }
    std::vector<qint64> ids;
    ids.reserve(kopien.size());
    for (const auto& k : kopien) ids.push_back(k.first);
    const QString ids_text = ids_json(ids);

    // Lookups into the child maps by id text (a search in an ordered object is linear).
    auto index = [](const Json& k) {
        std::unordered_map<std::string, const Json*> i;
        i.reserve(k.size());
        for (const auto& [schluessel, liste] : k.items()) {
            if (!liste.is_array()) unvollstaendig();
            i.emplace(schluessel, &liste);
        }
        return i;
    };
    const auto i_felder = index(felder), i_verlauf = index(verlauf), i_belege = index(belege),
               i_snapshots = index(snapshots), i_ereignisse = index(ereignisse);
    auto liste_von = [](const auto& i, qint64 id) -> const Json* {
        const auto it = i.find(kopie::id_text(id));
        return it == i.end() ? nullptr : it->second;
    };

    // Receipts: those added since go with their pictures, those in both stay untouched,
    // those deleted since come back as rows.
    std::unordered_set<qint64> beleg_vorhanden;
    if (!nur && !ids.empty()) {
        std::unordered_map<qint64, std::unordered_set<qint64>> gespeichert;
        for (const auto& [id, satz] : kopien) {
            auto& menge = gespeichert[id];
            if (const Json* l = liste_von(i_belege, id))
                for (const Json& b : *l)
                    if (b.is_object() && b.contains("id") && b["id"].is_number_integer())
                        menge.insert(b["id"].get<qint64>());
        }
        for (const db::Zeile& z : con.abfrage(u"SELECT id, artikel_id, bild_datei FROM preisbeleg WHERE artikel_id IN "
                                              u"(SELECT value FROM json_each(?))",
                                              {ids_text})) {
            const qint64 beleg = db::als_ganz(z.wert(0)).value_or(0);
            const qint64 id = db::als_ganz(z.wert(1)).value_or(0);
            if (gespeichert[id].count(beleg)) {
                beleg_vorhanden.insert(beleg);
            } else {
                bilder_weg.push_back(db::als_text(z.wert(2)));
                s.dazu(QStringLiteral("DELETE FROM preisbeleg WHERE id = ?"), {beleg});
            }
        }
        s.ausfuehren();
    }

    teil(2);
    // The other child rows: a row that is in the copy and unchanged in the database stays as
    // it is (rewriting millions of unchanged history rows would hold the window for
    // minutes); every other row of the covered articles goes, and the copy's rows that are
    // not there come back below with their old ids. The result is the same as deleting all
    // and writing the copy back.
    std::unordered_set<const Json*> bleibt;
    if (!nur && !ids.empty()) {
        const bool ganz = kopie::ganze_tabelle(ids.size(), std::size_t(db->anzahl_artikel()));
        const std::pair<const char16_t*, const std::unordered_map<std::string, const Json*>*> kinder[] = {
            {u"verlauf", &i_verlauf}, {u"feld", &i_felder}, {u"produkt_snapshot", &i_snapshots},
            {u"produkt_ereignis", &i_ereignisse}};
        for (const auto& [tabelle, i] : kinder) {
            std::unordered_map<qint64, const Json*> nach_id;
            for (const qint64 id : ids)
                if (const Json* l = liste_von(*i, id))
                    for (const Json& r : *l)
                        if (const auto rid = r.find("id"); rid != r.end() && rid->is_number_integer())
                            nach_id.emplace(rid->get<qint64>(), &r);
            std::vector<qint64> weg;  // deleted after the read, not while it walks the table
            kopie::kinder_durchgehen(con, tabelle, ganz, ids, [&](qint64, Json&& satz) {
                const auto rid = satz.find("id");
                const qint64 id = rid != satz.end() && rid->is_number_integer() ? rid->get<qint64>() : 0;
                const auto kopiert = nach_id.find(id);
                if (kopiert != nach_id.end() && *kopiert->second == satz) bleibt.insert(kopiert->second);
                else weg.push_back(id);
            });
            const QString loeschen = QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(QString::fromUtf16(tabelle));
            for (const qint64 id : weg) s.dazu(loeschen, {id});
            s.ausfuehren();
        }
    }

    teil(3);
    // 3. The article rows: inserted again under their old id, or overwritten.
    std::unordered_set<qint64> bestehend;
    if (!ids.empty())
        for (const db::Zeile& z :
             con.abfrage(u"SELECT id FROM artikel WHERE id IN (SELECT value FROM json_each(?))", {ids_text}))
            bestehend.insert(db::als_ganz(z.wert(0)).value_or(0));
    {
        kopie::Zurueckschreiber neu_anlegen(con, QStringLiteral("artikel"));
        kopie::Zurueckschreiber ueberschreiben(con, QStringLiteral("artikel"), true);
        for (const auto& [id, satz] : kopien) {
            if (!bestehend.count(id)) {
                neu_anlegen.schreiben(*satz);
            } else if (satz->size() > 1) {
                // The row is addressed by the article's id, whatever the record says.
                Json mit_id = *satz;
                mit_id["id"] = id;
                ueberschreiben.schreiben(mit_id);
            }
        }
    }

    teil(4);
    // 4. The child rows with their old ids.
    int bilder_fehlen = 0;
    if (!nur) {
        kopie::Zurueckschreiber feld(con, QStringLiteral("feld")), verlaeufe(con, QStringLiteral("verlauf")),
            beleg(con, QStringLiteral("preisbeleg")), snapshot(con, QStringLiteral("produkt_snapshot")),
            ereignis(con, QStringLiteral("produkt_ereignis"));
        // The copied rows of one article that are not in the database unchanged.
        auto zurueck = [&](const auto& index, qint64 id, kopie::Zurueckschreiber& schreiber) {
            if (const Json* l = liste_von(index, id))
                for (const Json& r : *l)
                    if (!bleibt.count(&r)) schreiber.schreiben(r);
        };
        for (const auto& [id, satz] : kopien) {
            zurueck(i_felder, id, feld);
            zurueck(i_verlauf, id, verlaeufe);
            if (const Json* l = liste_von(i_belege, id))
                for (const Json& r : *l) {
                    const auto rid = r.find("id");
                    if (rid != r.end() && rid->is_number_integer() && beleg_vorhanden.count(rid->get<qint64>()))
                        continue;
                    beleg.schreiben(r);
                    // Deleting a receipt deletes its picture: the row comes back, the
                    // picture does not.
                    if (!bild_vorhanden(text_aus(r, "bild_datei"))) ++bilder_fehlen;
                }
            zurueck(i_snapshots, id, snapshot);
            zurueck(i_ereignisse, id, ereignis);
        }
    }

    teil(5);
    // 4b. What a price run wrote: the rows it added go (found by the newest ids noted at its
    // start), and the sources it read get the rows noted before their first result back
    // (fields with their values and selectors, receipts, identity rows, and the history
    // rows its trimming took).
    if (const auto a = e.find("abruf"); a != e.end() && !a->is_null()) {
        if (!a->is_object()) unvollstaendig();
        const Json& abruf = *a;
        const Json& marken = karte(abruf, "marken", true);
        auto marke = [&](const char* tabelle) {
            const auto m = marken.find(tabelle);
            if (m == marken.end() || !m->is_number_integer()) unvollstaendig();
            return m->get<qint64>();
        };
        if (!ids.empty()) {
            for (const db::Zeile& z : con.abfrage(u"SELECT id, bild_datei FROM preisbeleg WHERE id > ? AND artikel_id IN "
                                                  u"(SELECT value FROM json_each(?))",
                                                  {marke("preisbelege"), ids_text})) {
                bilder_weg.push_back(db::als_text(z.wert(1)));
                s.dazu(QStringLiteral("DELETE FROM preisbeleg WHERE id = ?"), {z.wert(0)});
            }
            s.ausfuehren();
            for (const auto& [schluessel, tabelle] : {std::pair{"verlauf", u"verlauf"}, std::pair{"felder", u"feld"},
                                                      std::pair{"produkt_snapshots", u"produkt_snapshot"},
                                                      std::pair{"produkt_ereignisse", u"produkt_ereignis"}})
                con.ausfuehren(QStringLiteral("DELETE FROM %1 WHERE id > ? AND artikel_id IN (SELECT value FROM json_each(?))")
                                   .arg(QString::fromUtf16(tabelle)),
                               {marke(schluessel), ids_text});
        }

        // The sources whose results were written, in the order they came.
        const Json& a_felder = karte(abruf, "felder", false);
        std::vector<qint64> gelesen;
        for (const auto& [schluessel, liste] : a_felder.items()) {
            if (!liste.is_array()) unvollstaendig();
            gelesen.push_back(als_id(schluessel));
        }
        const auto a_belege = index(karte(abruf, "preisbelege", false));
        const auto a_verlauf = index(karte(abruf, "verlauf", false));
        if (!gelesen.empty()) {
            const QString gelesen_text = ids_json(gelesen);
            // Receipts: the noted ones stay or come back, every other one goes with its picture.
            std::unordered_set<qint64> noch_da;
            std::unordered_set<qint64> notiert;
            for (const qint64 id : gelesen)
                if (const Json* l = liste_von(a_belege, id))
                    for (const Json& b : *l)
                        if (const auto bid = b.find("id"); bid != b.end() && bid->is_number_integer())
                            notiert.insert(bid->get<qint64>());
            for (const db::Zeile& z : con.abfrage(u"SELECT id, bild_datei FROM preisbeleg WHERE artikel_id IN "
                                                  u"(SELECT value FROM json_each(?))",
                                                  {gelesen_text})) {
                const qint64 beleg = db::als_ganz(z.wert(0)).value_or(0);
                if (notiert.count(beleg)) {
                    noch_da.insert(beleg);
                } else {
                    bilder_weg.push_back(db::als_text(z.wert(1)));
                    s.dazu(QStringLiteral("DELETE FROM preisbeleg WHERE id = ?"), {beleg});
                }
            }
            s.ausfuehren();

            // Fields and identity rows: exactly the noted rows, unchanged ones left alone.
            const std::pair<const char*, const char16_t*> tabellen[] = {
                {"felder", u"feld"}, {"produkt_snapshots", u"produkt_snapshot"}, {"produkt_ereignisse", u"produkt_ereignis"}};
            for (const auto& [schluessel, tabelle] : tabellen) {
                const auto i = index(karte(abruf, schluessel, false));
                std::unordered_map<qint64, const Json*> nach_id;
                for (const qint64 id : gelesen)
                    if (const Json* l = liste_von(i, id))
                        for (const Json& r : *l)
                            if (const auto rid = r.find("id"); rid != r.end() && rid->is_number_integer())
                                nach_id.emplace(rid->get<qint64>(), &r);
                std::unordered_set<const Json*> gleich;
                std::vector<qint64> weg;
                kopie::kinder_durchgehen(con, tabelle, false, gelesen, [&](qint64, Json&& satz) {
                    const auto rid = satz.find("id");
                    const qint64 id = rid != satz.end() && rid->is_number_integer() ? rid->get<qint64>() : 0;
                    const auto kopiert = nach_id.find(id);
                    if (kopiert != nach_id.end() && *kopiert->second == satz) gleich.insert(kopiert->second);
                    else weg.push_back(id);
                });
                const QString loeschen = QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(QString::fromUtf16(tabelle));
                for (const qint64 id : weg) s.dazu(loeschen, {id});
                s.ausfuehren();
                kopie::Zurueckschreiber schreiber(con, QString::fromUtf16(tabelle));
                for (const qint64 id : gelesen)
                    if (const Json* l = liste_von(i, id))
                        for (const Json& r : *l)
                            if (!gleich.count(&r)) schreiber.schreiben(r);
            }
            {
                kopie::Zurueckschreiber beleg(con, QStringLiteral("preisbeleg"));
                for (const qint64 id : gelesen)
                    if (const Json* l = liste_von(a_belege, id))
                        for (const Json& r : *l) {
                            const auto rid = r.find("id");
                            if (rid != r.end() && rid->is_number_integer() && noch_da.count(rid->get<qint64>())) continue;
                            beleg.schreiben(r);
                            if (!bild_vorhanden(text_aus(r, "bild_datei"))) ++bilder_fehlen;
                        }
            }
        }

        // History rows that trimming took come back with their old ids.
        std::vector<qint64> verlauf_ids;
        std::vector<const Json*> verlauf_saetze;
        for (const auto& [schluessel, liste] : a_verlauf)
            for (const Json& r : *liste)
                if (const auto rid = r.find("id"); rid != r.end() && rid->is_number_integer()) {
                    verlauf_ids.push_back(rid->get<qint64>());
                    verlauf_saetze.push_back(&r);
                } else {
                    unvollstaendig();
                }
        if (!verlauf_ids.empty()) {
            std::unordered_set<qint64> vorhanden;
            for (const db::Zeile& z :
                 con.abfrage(u"SELECT id FROM verlauf WHERE id IN (SELECT value FROM json_each(?))", {ids_json(verlauf_ids)}))
                vorhanden.insert(db::als_ganz(z.wert(0)).value_or(0));
            kopie::Zurueckschreiber verlaeufe(con, QStringLiteral("verlauf"));
            for (std::size_t i = 0; i < verlauf_saetze.size(); ++i)
                if (!vorhanden.count(verlauf_ids[i])) verlaeufe.schreiben(*verlauf_saetze[i]);
        }
    }

    teil(6);
    // 5. Own tier prices of the covered own numbers: the noted numbers' rows and the noted
    // rows (which a renaming may have moved to another number) make way for the copies.
    if (const auto k = e.find("staffel_schluessel"); k != e.end() && k->is_array() && !k->empty()) {
        Json schluessel = Json::array();
        for (const Json& n : *k)
            if (n.is_string()) schluessel.push_back(n);
        std::set<qint64> weg;
        const auto r = e.find("eigene_staffel");
        if (r != e.end() && r->is_array())
            for (const Json& satz : *r)
                if (satz.is_object() && satz.contains("id") && satz["id"].is_number_integer())
                    weg.insert(satz["id"].get<qint64>());
        for (const db::Zeile& z : con.abfrage(u"SELECT id FROM eigene_staffel WHERE nummer_schluessel IN "
                                              u"(SELECT value FROM json_each(?))",
                                              {QString::fromStdString(basis::json_text(schluessel, basis::JsonStil::kompakt))}))
            weg.insert(db::als_ganz(z.wert(0)).value_or(0));
        for (const qint64 id : weg) s.dazu(QStringLiteral("DELETE FROM eigene_staffel WHERE id = ?"), {id});
        s.ausfuehren();
        if (r != e.end() && r->is_array()) {
            kopie::Zurueckschreiber staffel(con, QStringLiteral("eigene_staffel"));
            for (const Json& satz : *r) staffel.schreiben(satz);
        }
    }

    // 6. Shop templates get their copied field lists back; newer ones stay.
    for (const auto& [domain, liste] : vorlagen.items())
        db->vorlage_speichern(QString::fromStdString(domain), liste);

    teil(7);
    // 7. The reset point goes only while it is the one made from this step (its notes per
    // source stay until a later run's replace them: none is read without its point).
    if (const QString kennung = text_aus(e, "abruf_kennung"); !kennung.isEmpty())
        con.ausfuehren(u"DELETE FROM abruf_ruecksetzung WHERE id = 1 AND kennung = ?", {kennung});

    con.nach_commit([db, bilder_weg] {
        for (const QString& name : bilder_weg) db->_preisbeleg_datei_entfernen(name);
    });
    transaktion.fertig();
    einheit.abschliessen();
    teil(TEILE);

    const QString gezeigt = beschreibung_gezeigt(beschreibung);
    if (bilder_fehlen > 0)
        return gezeigt + sprache::t_n(" (ohne Bild von {n} gelöschten Preisbeleg)",
                                      " (ohne Bilder von {n} gelöschten Preisbelegen)", bilder_fehlen);
    return gezeigt;
}

}  // namespace rueckgaengig
