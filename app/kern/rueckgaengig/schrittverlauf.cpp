// The undo history's recording and the reset point of the last price run.

#include "rueckgaengig/schrittverlauf.h"

#include "basis/zeit.h"
#include "db/datenbank.h"
#include "rueckgaengig/kopie.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace rueckgaengig {

using basis::Json;

namespace {

// 128 bits from the system's cryptographic source as 32 lower-case hex digits: the
// identifier names the reset point that a later undo takes back, so it must not be guessable.
QString neue_kennung() {
    quint32 teile[4];
    QRandomGenerator::system()->fillRange(teile);
    QByteArray bytes;
    for (const quint32 t : teile)
        for (int i = 3; i >= 0; --i) bytes.append(static_cast<char>((t >> (8 * i)) & 0xff));
    return QString::fromLatin1(bytes.toHex());
}

QString text_von(const Json& eintrag, const char* schluessel) {
    if (!eintrag.is_object()) return QString();
    const auto it = eintrag.find(schluessel);
    if (it == eintrag.end() || it->is_null()) return QStringLiteral("");
    return basis::json_wert_text(*it, basis::JsonStil::python_roh);
}

Json id_liste(std::vector<qint64> ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    Json liste = Json::array();
    for (const qint64 id : ids) liste.push_back(id);
    return liste;
}

// All rows of `tabelle` of the given articles, grouped by article, in id order.
std::unordered_map<qint64, Json> kinder_lesen(db::Verbindung& con, const char16_t* tabelle, bool ganz,
                                              const std::vector<qint64>& ids) {
    std::unordered_map<qint64, Json> gruppen;
    kopie::kinder_durchgehen(con, tabelle, ganz, ids, [&](qint64 artikel_id, Json&& satz) {
        Json& liste = gruppen[artikel_id];
        if (liste.is_null()) liste = Json::array();
        liste.push_back(std::move(satz));
    });
    return gruppen;
}

// Fields come in the order of `felder` of the store: by `sortierung`, then id.
void felder_ordnen(Json& liste) {
    auto zahl = [](const Json& satz, const char* s) -> double {
        const auto it = satz.find(s);
        return it != satz.end() && it->is_number() ? it->get<double>() : 0.0;
    };
    std::stable_sort(liste.begin(), liste.end(), [&](const Json& a, const Json& b) {
        const double sa = zahl(a, "sortierung"), sb = zahl(b, "sortierung");
        if (sa != sb) return sa < sb;
        return zahl(a, "id") < zahl(b, "id");
    });
}

bool aufsteigend(const Json& e, const char* schluessel) {
    const auto it = e.find(schluessel);
    if (it == e.end() || !it->is_array()) return false;
    for (std::size_t i = 0; i < it->size(); ++i) {
        if (!(*it)[i].is_number_integer()) return false;
        if (i > 0 && (*it)[i - 1].get<qint64>() >= (*it)[i].get<qint64>()) return false;
    }
    return true;
}

// The stored form as compact JSON text. An entry of merken() is in that form already, up to
// a missing "nachher_neu": written as it is, without a copy of what can be gigabytes.
std::string speichertext(const Json& e) {
    const bool neu_fehlt = !e.contains("nachher_neu");
    if (!aufsteigend(e, "vorher_ids") || !aufsteigend(e, "bestand_vorher") || (!neu_fehlt && !aufsteigend(e, "nachher_neu")))
        return basis::json_text(Schrittverlauf::_eintrag_fuer_speicher(e), basis::JsonStil::kompakt);
    std::string text = basis::json_text(e, basis::JsonStil::kompakt);
    if (neu_fehlt) {
        text.pop_back();  // the closing brace
        text += R"(,"nachher_neu":[]})";
    }
    return text;
}

}  // namespace

Eintrag Schrittverlauf::merken(const QString& beschreibung, const std::optional<QList<qint64>>& artikel_ids, bool alle,
                               bool mit_vorlagen, bool nur_artikel) {
    const std::vector<db::Zeile> bestand = db->alle_artikel();
    std::unordered_map<qint64, const db::Zeile*> nach_id;
    std::vector<qint64> bestand_ids;
    bestand_ids.reserve(bestand.size());
    for (const db::Zeile& z : bestand) {
        const qint64 id = db::als_ganz(z.wert("id")).value_or(0);
        bestand_ids.push_back(id);
        nach_id.emplace(id, &z);
    }

    std::vector<qint64> ids;
    if (alle) ids = bestand_ids;
    else if (artikel_ids) ids.assign(artikel_ids->begin(), artikel_ids->end());

    auto eintrag = std::make_shared<Json>(Json::object());
    Json& e = *eintrag;
    e["beschreibung"] = beschreibung.toStdString();
    e["zeit"] = basis::iso_jetzt().toStdString();
    e["alle"] = alle;
    for (const char* karte : {"artikel", "felder", "verlauf", "preisbelege", "produkt_snapshots", "produkt_ereignisse",
                              "vorlagen"})
        e[karte] = Json::object();
    e["vorher_ids"] = id_liste(ids);
    e["nur_artikel"] = nur_artikel;
    e["bestand_vorher"] = id_liste(bestand_ids);

    // Article rows come from the one full read above, also without `nur_artikel`: it holds
    // every column of every row.
    std::vector<qint64> kopiert;
    std::unordered_set<qint64> gesehen;
    std::set<QString> schluessel;
    Json& artikel = e["artikel"];
    for (const qint64 id : ids) {
        const auto it = nach_id.find(id);
        if (it == nach_id.end() || !gesehen.insert(id).second) continue;
        kopie::anhaengen(artikel, kopie::id_text(id), _zeile_zu_dict(*it->second));
        kopiert.push_back(id);
        const QString s = db::nummer_schluessel(db::als_text(it->second->wert("eigene_nummer")));
        if (!s.isEmpty()) schluessel.insert(s);
    }

    if (!nur_artikel && !kopiert.empty()) {
        for (const kopie::Kindtabelle& k : kopie::KINDTABELLEN) {
            std::unordered_map<qint64, Json> gruppen =
                kinder_lesen(db->con, k.tabelle, kopie::ganze_tabelle(kopiert.size(), bestand.size()), kopiert);
            Json& karte = e[k.schluessel];
            for (const qint64 id : kopiert) {
                auto g = gruppen.find(id);
                Json liste = g == gruppen.end() ? Json::array() : std::move(g->second);
                if (k.tabelle == std::u16string_view(u"feld")) felder_ordnen(liste);
                kopie::anhaengen(karte, kopie::id_text(id), std::move(liste));
            }
        }
    }

    // Own tier prices belong to the own number, not to a source: a command that renames
    // numbers or replaces a group's tiers changes them, so the step keeps them too.
    Json schluessel_liste = Json::array();
    for (const QString& s : schluessel) schluessel_liste.push_back(s.toStdString());
    Json staffel = Json::array();
    if (!schluessel.empty()) {
        for (const db::Zeile& z :
             db->con.abfrage(u"SELECT * FROM eigene_staffel WHERE nummer_schluessel(eigene_nummer) IN "
                             u"(SELECT value FROM json_each(?)) ORDER BY id",
                             {QString::fromStdString(basis::json_text(schluessel_liste, basis::JsonStil::kompakt))}))
            staffel.push_back(_zeile_zu_dict(z));
    }
    e["staffel_schluessel"] = std::move(schluessel_liste);
    e["eigene_staffel"] = std::move(staffel);

    if (mit_vorlagen) {
        Json& vorlagen = e["vorlagen"];
        for (const Json& v : db->alle_vorlagen()) {
            const std::string domain = v.value("domain", std::string());
            if (!domain.empty()) vorlagen[domain] = v.value("felder", Json::array());
        }
    }

    stapel.push_back(eintrag);
    while (stapel.size() > std::size_t(TIEFE)) stapel.erase(stapel.begin());
    return eintrag;
}

void Schrittverlauf::abschliessen(const Eintrag& eintrag) {
    if (!eintrag) return;
    std::set<qint64> vorher;
    if (const auto it = eintrag->find("bestand_vorher"); it != eintrag->end() && it->is_array())
        for (const Json& id : *it)
            if (id.is_number_integer()) vorher.insert(id.get<qint64>());
    std::vector<qint64> neu;
    for (const db::Zeile& z : db->con.abfrage(u"SELECT id FROM artikel")) {
        const qint64 id = db::als_ganz(z.wert(0)).value_or(0);
        if (!vorher.count(id)) neu.push_back(id);
    }
    (*eintrag)["nachher_neu"] = id_liste(std::move(neu));
}

QString Schrittverlauf::naechste_beschreibung() const {
    return stapel.empty() ? QString() : text_von(*stapel.back(), "beschreibung");
}

Json Schrittverlauf::_eintrag_fuer_speicher(const Json& eintrag) {
    Json kopie = eintrag.is_object() ? eintrag : Json::object();
    for (const char* s : {"vorher_ids", "bestand_vorher", "nachher_neu"}) {
        std::vector<qint64> ids;
        if (const auto it = kopie.find(s); it != kopie.end() && it->is_array())
            for (const Json& id : *it)
                if (id.is_number_integer()) ids.push_back(id.get<qint64>());
        kopie[s] = id_liste(std::move(ids));
    }
    return kopie;
}

QString Schrittverlauf::abruf_vormerken(const Eintrag& eintrag, qint64 artikel_anzahl, bool automatisch) {
    if (!eintrag) return QString();
    const QString kennung = neue_kennung();
    if (!eintrag->is_object()) *eintrag = Json::object();
    (*eintrag)["abruf_kennung"] = kennung.toStdString();
    const QByteArray json = QByteArray::fromStdString(speichertext(*eintrag));
    // qCompress puts a four-byte length in front of a plain zlib stream; the stored form is
    // the stream alone.
    const QByteArray daten = qCompress(json, 6).mid(4);
    db->con.ausfuehren(
        u"INSERT OR REPLACE INTO abruf_ruecksetzung (id, kennung, gestartet, beendet, status, beschreibung, "
        u"artikel_anzahl, automatisch, daten) VALUES (1, ?, ?, '', 'laufend', ?, ?, ?, ?)",
        {kennung, basis::iso_jetzt(), text_von(*eintrag, "beschreibung"), artikel_anzahl,
         qint64(automatisch ? 1 : 0), daten});
    db->con.commit();
    return kennung;
}

bool Schrittverlauf::abruf_abschliessen(const QString& kennung, const QString& status) {
    if (kennung.isEmpty()) return false;
    db->con.ausfuehren(u"UPDATE abruf_ruecksetzung SET beendet = ?, status = ? WHERE id = 1 AND kennung = ?",
                       {basis::iso_jetzt(), status.isEmpty() ? QStringLiteral("abgeschlossen") : status, kennung});
    const bool geaendert = db->con.geaendert() > 0;
    db->con.commit();
    return geaendert;
}

}  // namespace rueckgaengig
