// The undo history's recording and the reset point of the last price run.

#include "rueckgaengig/schrittverlauf.h"

#include "basis/fehler.h"
#include "basis/json_puffer.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "plattform/laufsperre.h"
#include "rueckgaengig/beschreibung.h"
#include "rueckgaengig/kopie.h"
#include "sprache/sprache.h"

#include <QByteArray>
#include <QFileInfo>
#include <QRandomGenerator>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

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

// The reset points that runs of this process opened and have not closed yet: every other
// point still marked "laufend" belongs to a process that is gone.
std::set<QString>& offene_abrufe() {
    static std::set<QString> kennungen;
    return kennungen;
}

// Whether a price run of another process reads pages on this store now: it holds the run lock
// in the database's folder. Its reset point is its own to close; a take-back of it would meet
// its next results.
bool fremder_lauf(const db::Datenbank& datenbank) {
    if (datenbank.pfad.isEmpty() || !QFileInfo(datenbank.pfad).isFile()) return false;
    plattform::Laufsperre probe(QFileInfo(datenbank.pfad).absolutePath());
    if (!probe.nehmen()) return QFileInfo::exists(probe.datei());
    probe.freigeben();
    return false;
}

// The child tables whose newest id a run's step notes, with the key of their map in the
// run's part of the entry ("verlauf" there holds only what trimming may take).
struct Abruftabelle {
    const char* schluessel;
    const char16_t* tabelle;
};
constexpr Abruftabelle ABRUFTABELLEN[] = {
    {"felder", u"feld"},
    {"verlauf", u"verlauf"},
    {"preisbelege", u"preisbeleg"},
    {"produkt_snapshots", u"produkt_snapshot"},
    {"produkt_ereignisse", u"produkt_ereignis"},
};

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
                                              const std::vector<qint64>& ids,
                                              const std::function<void()>& je_zeile = {}) {
    std::unordered_map<qint64, Json> gruppen;
    kopie::kinder_durchgehen(con, tabelle, ganz, ids, [&](qint64 artikel_id, Json&& satz) {
        if (je_zeile) je_zeile();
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

// Whether a run's step keeps what it notes per source in the store (abruf_vorher, under its
// reset point's identifier) rather than in its own stored form.
bool satzweise(const Json& e) {
    if (!e.is_object()) return false;
    const auto a = e.find("abruf");
    if (a == e.end() || !a->is_object()) return false;
    const auto f = a->find("satzweise");
    const auto k = e.find("abruf_kennung");
    return f != a->end() && f->is_boolean() && f->get<bool>() && k != e.end() && k->is_string() && !k->empty();
}

bool ist_notiz(std::string_view schluessel) {
    for (const Abruftabelle& t : ABRUFTABELLEN)
        if (schluessel == t.schluessel) return true;
    return false;
}

// The stored form as compact JSON text. An entry of merken() is in that form already, up to
// a missing "nachher_neu": written as it is, without a copy of what can be gigabytes. The
// notes of a step that keeps them per source are left empty: the store holds them.
std::string speichertext(const Json& e) {
    if (!e.is_object()) return basis::json_text(e, basis::JsonStil::kompakt);
    const bool neu_fehlt = !e.contains("nachher_neu");
    if (!aufsteigend(e, "vorher_ids") || !aufsteigend(e, "bestand_vorher") || (!neu_fehlt && !aufsteigend(e, "nachher_neu")))
        return speichertext(Schrittverlauf::_eintrag_fuer_speicher(e));
    const bool ohne_notizen = satzweise(e);
    std::string text;
    const auto objekt = [&](const Json& o, const auto& wert_anhaengen) {
        text.push_back('{');
        bool erst = true;
        for (const auto& [schluessel, wert] : o.get_ref<const Json::object_t&>()) {
            if (!erst) text.push_back(',');
            erst = false;
            basis::json_zeichenkette_anhaengen(text, schluessel, basis::JsonStil::kompakt);
            text.push_back(':');
            wert_anhaengen(schluessel, wert);
        }
        return erst;
    };
    const bool leer = objekt(e, [&](const std::string& schluessel, const Json& wert) {
        if (ohne_notizen && schluessel == "abruf" && wert.is_object()) {
            objekt(wert, [&](const std::string& s, const Json& w) {
                if (ist_notiz(s)) text += "{}";
                else basis::json_anhaengen(text, w, basis::JsonStil::kompakt);
            });
            text.push_back('}');
        } else {
            basis::json_anhaengen(text, wert, basis::JsonStil::kompakt);
        }
    });
    if (neu_fehlt) text += leer ? R"("nachher_neu":[])" : R"(,"nachher_neu":[])";
    text.push_back('}');
    return text;
}

// The stored form of a step as speichertext() gives it, packed as qCompress packs it (the
// zlib stream without qCompress's length in front), written and packed in pieces: the step
// of a large run holds the row of every source, and its text is never whole in memory. The
// id lists are put into their stored form in place and back after, so the step is not
// copied either; it must not be read elsewhere meanwhile.
QByteArray speichertext_gepackt(Json& e) {
    z_stream strom{};
    if (deflateInit(&strom, 6) != Z_OK) throw basis::Laufzeitfehler(QStringLiteral("zlib: deflateInit"));
    QByteArray aus;
    std::string puffer;
    const auto abgeben = [&](bool ende) {
        if (!ende && puffer.size() < (std::size_t(1) << 20)) return;
        strom.next_in = reinterpret_cast<Bytef*>(puffer.data());
        strom.avail_in = uInt(puffer.size());
        char stueck[1 << 16];
        int antwort = Z_OK;
        do {
            strom.next_out = reinterpret_cast<Bytef*>(stueck);
            strom.avail_out = sizeof stueck;
            antwort = deflate(&strom, ende ? Z_FINISH : Z_NO_FLUSH);
            if (antwort == Z_STREAM_ERROR) throw basis::Laufzeitfehler(QStringLiteral("zlib: deflate"));
            aus.append(stueck, qsizetype(sizeof stueck - strom.avail_out));
        } while (strom.avail_out == 0 || (ende && antwort != Z_STREAM_END));
        puffer.clear();
    };
    // Lists and objects of the first levels piece by piece, in the compact style's form;
    // whatever lies deeper as the writer writes it.
    const std::function<void(const Json&, int)> schreiben = [&](const Json& w, int tiefe) {
        if (tiefe >= 3 || !w.is_structured() || w.empty()) {
            basis::json_anhaengen(puffer, w, basis::JsonStil::kompakt);
            abgeben(false);
            return;
        }
        puffer.push_back(w.is_object() ? '{' : '[');
        bool erst = true;
        if (w.is_object()) {
            for (const auto& [schluessel, wert] : w.get_ref<const Json::object_t&>()) {
                if (!erst) puffer.push_back(',');
                erst = false;
                basis::json_zeichenkette_anhaengen(puffer, schluessel, basis::JsonStil::kompakt);
                puffer.push_back(':');
                schreiben(wert, tiefe + 1);
            }
        } else {
            for (const Json& wert : w) {
                if (!erst) puffer.push_back(',');
                erst = false;
                schreiben(wert, tiefe + 1);
            }
        }
        puffer.push_back(w.is_object() ? '}' : ']');
    };

    std::vector<std::pair<const char*, std::optional<Json>>> vorher;
    const auto zuruecklegen = [&] {
        for (auto& [schluessel, alt] : vorher) {
            if (alt) e[schluessel] = std::move(*alt);
            else e.erase(schluessel);
        }
        vorher.clear();
    };
    try {
        if (e.is_object()) {
            for (const char* schluessel : {"vorher_ids", "bestand_vorher", "nachher_neu"}) {
                std::vector<qint64> ids;
                std::optional<Json> alt;
                if (const auto it = e.find(schluessel); it != e.end()) {
                    if (it->is_array())
                        for (const Json& id : *it)
                            if (id.is_number_integer()) ids.push_back(id.get<qint64>());
                    alt = std::move(*it);
                }
                vorher.emplace_back(schluessel, std::move(alt));
                e[schluessel] = id_liste(std::move(ids));
            }
            schreiben(e, 0);
        } else {
            puffer = speichertext(e);
        }
        zuruecklegen();
        abgeben(true);
    } catch (...) {
        zuruecklegen();
        deflateEnd(&strom);
        throw;
    }
    deflateEnd(&strom);
    return aus;
}

// Adds to a step the own tier rows of the own-number keys it does not hold yet, and the
// keys themselves (also those without rows: undo then removes what the command adds).
void staffel_dazu(db::Datenbank& datenbank, Json& e, const std::set<QString>& schluessel) {
    // Both keys first: adding a key to the ordered object may move the other's value.
    for (const char* k : {"staffel_schluessel", "eigene_staffel"})
        if (!e[k].is_array()) e[k] = Json::array();
    Json& liste = e["staffel_schluessel"];
    Json& zeilen = e["eigene_staffel"];
    std::set<std::string> bekannt;
    for (const Json& n : liste)
        if (n.is_string()) bekannt.insert(n.get<std::string>());
    Json neu = Json::array();
    for (const QString& s : schluessel)
        if (!s.isEmpty() && bekannt.insert(s.toStdString()).second) neu.push_back(s.toStdString());
    if (neu.empty()) return;
    for (const db::Zeile& z :
         datenbank.con.abfrage(u"SELECT * FROM eigene_staffel WHERE nummer_schluessel IN "
                               u"(SELECT value FROM json_each(?)) ORDER BY id",
                               {QString::fromStdString(basis::json_text(neu, basis::JsonStil::kompakt))}))
        zeilen.push_back(_zeile_zu_dict(z));
    for (Json& n : neu) liste.push_back(std::move(n));
}

}  // namespace

namespace {
// Leaves a copy that was called off.
struct Abgebrochen {};
// schritt_lesen() without catching the call-off.
Eintrag schritt_lesen_bis(db::Datenbank& datenbank, const QString& beschreibung,
                          const std::optional<QList<qint64>>& artikel_ids, bool alle, bool mit_vorlagen,
                          bool nur_artikel, const std::function<bool()>& weiter);
}  // namespace

Eintrag Schrittverlauf::merken(const QString& beschreibung, const std::optional<QList<qint64>>& artikel_ids, bool alle,
                               bool mit_vorlagen, bool nur_artikel) {
    Eintrag eintrag = schritt_lesen(*db, beschreibung, artikel_ids, alle, mit_vorlagen, nur_artikel);
    aufnehmen(eintrag);
    return eintrag;
}

void Schrittverlauf::aufnehmen(const Eintrag& eintrag) {
    if (!eintrag) return;
    stapel.push_back(eintrag);
    while (stapel.size() > std::size_t(TIEFE)) stapel.erase(stapel.begin());
}

Eintrag schritt_lesen(db::Datenbank& datenbank, const QString& beschreibung,
                      const std::optional<QList<qint64>>& artikel_ids, bool alle, bool mit_vorlagen, bool nur_artikel,
                      const std::function<bool()>& weiter) {
    try {
        return schritt_lesen_bis(datenbank, beschreibung, artikel_ids, alle, mit_vorlagen, nur_artikel, weiter);
    } catch (const Abgebrochen&) {
        return nullptr;
    }
}

namespace {

Eintrag schritt_lesen_bis(db::Datenbank& datenbank, const QString& beschreibung,
                          const std::optional<QList<qint64>>& artikel_ids, bool alle, bool mit_vorlagen,
                          bool nur_artikel, const std::function<bool()>& weiter) {
    const auto pruefen = [&] {
        if (weiter && !weiter()) throw Abgebrochen{};
    };
    db::Datenbank* const db = &datenbank;
    // Every article row, in list order, read straight into its copy: one read serves the
    // list of what exists and the copies of the rows the step covers.
    std::vector<std::pair<qint64, Json>> bestand;
    kopie::zeilen_lesen(db->con, QStringLiteral("SELECT * FROM artikel ") + db::Datenbank::ARTIKELFOLGE, {}, "id",
                        [&](qint64 id, Json&& satz) {
                            pruefen();
                            bestand.emplace_back(id, std::move(satz));
                        });
    std::unordered_map<qint64, std::size_t> nach_id;
    std::vector<qint64> bestand_ids;
    bestand_ids.reserve(bestand.size());
    for (std::size_t i = 0; i < bestand.size(); ++i) {
        bestand_ids.push_back(bestand[i].first);
        nach_id.emplace(bestand[i].first, i);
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
    // An object's pairs have a const key, so growing their vector copies every row copied
    // so far: room for all of them first.
    artikel.get_ref<Json::object_t&>().reserve(ids.size());
    for (const qint64 id : ids) {
        const auto it = nach_id.find(id);
        if (it == nach_id.end() || !gesehen.insert(id).second) continue;
        Json& satz = bestand[it->second].second;
        const auto nummer = satz.find("eigene_nummer");
        const QString s = nummer != satz.end() && nummer->is_string()
                              ? db::nummer_schluessel(QString::fromStdString(nummer->get_ref<const std::string&>()))
                              : QString();
        if (!s.isEmpty()) schluessel.insert(s);
        kopie::anhaengen(artikel, kopie::id_text(id), std::move(satz));
        kopiert.push_back(id);
    }

    if (!nur_artikel && !kopiert.empty()) {
        for (const kopie::Kindtabelle& k : kopie::KINDTABELLEN) {
            std::unordered_map<qint64, Json> gruppen = kinder_lesen(
                db->con, k.tabelle, kopie::ganze_tabelle(kopiert.size(), bestand.size()), kopiert, pruefen);
            Json& karte = e[k.schluessel];
            karte.get_ref<Json::object_t&>().reserve(kopiert.size());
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
    e["staffel_schluessel"] = Json::array();
    e["eigene_staffel"] = Json::array();
    staffel_dazu(*db, e, schluessel);

    if (mit_vorlagen) {
        Json& vorlagen = e["vorlagen"];
        for (const Json& v : db->alle_vorlagen()) {
            const std::string domain = v.value("domain", std::string());
            if (!domain.empty()) vorlagen[domain] = v.value("felder", Json::array());
        }
    }

    pruefen();
    return eintrag;
}

}  // namespace

namespace {

// The run's part of a step: the newest id of each child table now, and empty maps for what
// the run notes on its way.
Json abruf_teil(db::Datenbank& datenbank) {
    Json abruf = Json::object();
    Json& marken = abruf["marken"] = Json::object();
    for (const Abruftabelle& t : ABRUFTABELLEN)
        marken[t.schluessel] =
            db::als_ganz(datenbank.con.wert(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM %1")
                                                .arg(kopie::bezeichner(QString::fromUtf16(t.tabelle)))))
                .value_or(0);
    for (const Abruftabelle& t : ABRUFTABELLEN) abruf[t.schluessel] = Json::object();
    return abruf;
}

}  // namespace

// The ids of a step's article copies and of its run notes, for the lookups of every result:
// an ordered object is searched linearly, which at 300,000 sources cost half a millisecond a
// result. Kept for the last step noted (one run at a time) and made anew whenever one of the
// maps has another size than it counted (another step, a map changed elsewhere).
struct Notizindex {
    std::weak_ptr<Json> eintrag;
    std::size_t artikel_n = 0, felder_n = 0, verlauf_n = 0;
    std::unordered_set<qint64> erfasst, notiert, verlauf;

    static void ids_von(const Json& karte, std::unordered_set<qint64>& ids) {
        ids.clear();
        ids.reserve(karte.size());
        for (const auto& [schluessel, wert] : karte.items()) ids.insert(std::strtoll(schluessel.c_str(), nullptr, 10));
    }
    void sichern(const Eintrag& e, const Json& artikel, const Json& felder, const Json& verlaeufe) {
        if (eintrag.lock() == e && artikel_n == artikel.size() && felder_n == felder.size() && verlauf_n == verlaeufe.size())
            return;
        eintrag = e;
        ids_von(artikel, erfasst);
        ids_von(felder, notiert);
        ids_von(verlaeufe, verlauf);
        artikel_n = artikel.size();
        felder_n = felder.size();
        verlauf_n = verlaeufe.size();
    }
};

namespace {

// What vor_ergebnis() notes, for any caller that holds the store; true when the source is one
// the step covers. With `notiz`, that gets the source's note: its list of each note map
// (history only where trimming took rows).
bool vor_ergebnis_notieren(db::Datenbank& datenbank, const Eintrag& eintrag, qint64 artikel_id, qint64 verlauf_max,
                           Json* notiz, Notizindex* index);

void vor_ergebnis_vormerken(db::Datenbank& datenbank, const Eintrag& eintrag, qint64 artikel_id, qint64 verlauf_max,
                            Notizindex* index = nullptr) {
    const bool speichern = eintrag && satzweise(*eintrag);
    Json notiz = Json::object();
    if (!vor_ergebnis_notieren(datenbank, eintrag, artikel_id, verlauf_max, speichern ? &notiz : nullptr, index) ||
        !speichern)
        return;
    // Written in the result's own transaction: whatever the process meets afterwards, the
    // store holds the source's old rows exactly when it holds what the result changed. Written
    // at every result, also a repeated one: a result that rolled back took its note along.
    // One row per source: it replaces the note an earlier point left, so notes are never
    // deleted in bulk (300,000 of them take over a second), and one of another point is
    // never read.
    datenbank.con.ausfuehren(
        u"INSERT OR REPLACE INTO abruf_vorher (artikel_id, kennung, daten) VALUES (?, ?, ?)",
        {artikel_id, QString::fromStdString((*eintrag)["abruf_kennung"].get<std::string>()),
         qCompress(QByteArray::fromStdString(basis::json_text(notiz, basis::JsonStil::kompakt)), 6).mid(4)});
}

bool vor_ergebnis_notieren(db::Datenbank& datenbank, const Eintrag& eintrag, qint64 artikel_id, qint64 verlauf_max,
                           Json* notiz, Notizindex* index) {
    if (!eintrag || !eintrag->is_object()) return false;
    Json& e = *eintrag;
    const auto a = e.find("abruf");
    const auto artikel = e.find("artikel");
    if (a == e.end() || !a->is_object() || artikel == e.end() || !artikel->is_object()) return false;
    const std::string schluessel = kopie::id_text(artikel_id);
    Json& abruf = *a;
    // Every key first: adding one to the ordered object may move the others' values.
    for (const Abruftabelle& t : ABRUFTABELLEN)
        if (!abruf[t.schluessel].is_object()) abruf[t.schluessel] = Json::object();
    if (index) index->sichern(eintrag, *artikel, abruf["felder"], abruf["verlauf"]);
    if (index ? !index->erfasst.count(artikel_id) : !artikel->contains(schluessel)) return false;
    const auto mk = abruf.find("marken");
    if (mk == abruf.end() || !mk->is_object()) return false;
    const Json& marken = *mk;
    auto karte_von = [&](const char* name) -> Json& { return abruf[name]; };
    auto lesen = [&](const QString& sql, const std::vector<db::Wert>& parameter) {
        Json liste = Json::array();
        kopie::zeilen_lesen(datenbank.con, sql, parameter, nullptr,
                            [&](qint64, Json&& satz) { liste.push_back(std::move(satz)); });
        return liste;
    };

    // Fields, receipts and identity rows as they were before the run's first result for the
    // source; a later result of the same run must not replace that copy.
    const bool neu_notiert = index ? !index->notiert.count(artikel_id) : !karte_von("felder").contains(schluessel);
    for (const Abruftabelle& t : ABRUFTABELLEN) {
        if (t.tabelle == std::u16string_view(u"verlauf")) continue;
        if (neu_notiert) {
            Json liste = lesen(QStringLiteral("SELECT * FROM %1 WHERE artikel_id = ? ORDER BY id")
                                   .arg(kopie::bezeichner(QString::fromUtf16(t.tabelle))),
                               {artikel_id});
            if (notiz) (*notiz)[t.schluessel] = liste;
            kopie::anhaengen(karte_von(t.schluessel), schluessel, std::move(liste));
            if (index && t.tabelle == std::u16string_view(u"feld")) {
                index->notiert.insert(artikel_id);
                index->felder_n = karte_von("felder").size();
            }
        } else if (notiz) {
            // A later result of the source: its first note, looked up (rare, and linear).
            const Json& karte = karte_von(t.schluessel);
            if (const auto liste = karte.find(schluessel); liste != karte.end()) (*notiz)[t.schluessel] = *liste;
        }
    }

    // History rows from before the run that trimming after one more row would take: every row
    // past the newest verlauf_max - 1. Usually none or one, so a run never copies the history.
    if (verlauf_max <= 0) return true;
    const auto m = marken.find("verlauf");
    if (m == marken.end() || !m->is_number_integer()) return true;
    Json& verlauf = karte_von("verlauf");
    auto stelle = !index || index->verlauf.count(artikel_id) ? verlauf.find(schluessel) : verlauf.end();
    std::unordered_set<qint64> schon;
    if (stelle != verlauf.end())
        for (const Json& r : *stelle)
            if (const auto id = r.find("id"); id != r.end() && id->is_number_integer()) schon.insert(id->get<qint64>());
    Json neu = lesen(QStringLiteral("SELECT * FROM (SELECT * FROM verlauf WHERE artikel_id = ? "
                                    "ORDER BY zeitpunkt DESC, id DESC LIMIT -1 OFFSET ?) WHERE id <= ? ORDER BY id"),
                     {artikel_id, verlauf_max - 1, m->get<qint64>()});
    if (stelle == verlauf.end()) {
        if (neu.empty()) return true;
        kopie::anhaengen(verlauf, schluessel, Json::array());
        stelle = std::prev(verlauf.end());
        if (index) {
            index->verlauf.insert(artikel_id);
            index->verlauf_n = verlauf.size();
        }
    }
    for (Json& r : neu) {
        const auto id = r.find("id");
        if (id != r.end() && id->is_number_integer() && schon.count(id->get<qint64>())) continue;
        stelle->push_back(std::move(r));
    }
    if (notiz) (*notiz)["verlauf"] = *stelle;
    return true;
}

}  // namespace

Eintrag Schrittverlauf::abruf_merken(const QString& beschreibung, const QList<qint64>& artikel_ids) {
    // Read first: a failed read pushes nothing.
    Json abruf = abruf_teil(*db);
    Eintrag eintrag = merken(beschreibung, artikel_ids, false, false, true);
    (*eintrag)["abruf"] = std::move(abruf);
    return eintrag;
}

void Schrittverlauf::vor_ergebnis(const Eintrag& eintrag, qint64 artikel_id, qint64 verlauf_max) {
    if (!notizindex_) notizindex_ = std::make_shared<Notizindex>();
    vor_ergebnis_vormerken(*db, eintrag, artikel_id, verlauf_max, notizindex_.get());
}

void zuruecksetzen_vormerken(db::Datenbank& datenbank, const Eintrag& eintrag, const QList<qint64>& artikel_ids) {
    if (!eintrag || artikel_ids.isEmpty()) return;
    if (!eintrag->is_object()) *eintrag = Json::object();
    // The marks are taken now, before the command writes: what it adds to a covered source
    // after them goes again with undo, as after a price run.
    if (const auto a = eintrag->find("abruf"); a == eintrag->end() || !a->is_object())
        (*eintrag)["abruf"] = abruf_teil(datenbank);
    // A history limit of one row notes every history row from before the marks.
    for (const qint64 id : artikel_ids) vor_ergebnis_vormerken(datenbank, eintrag, id, 1);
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
    return stapel.empty() ? QString() : beschreibung_gezeigt(text_von(*stapel.back(), "beschreibung"));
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
    return abruf_vormerken(eintrag, abruf_vormerkung(eintrag), artikel_anzahl, automatisch);
}

Schrittverlauf::Vormerkung Schrittverlauf::abruf_vormerkung(const Eintrag& eintrag) {
    if (!eintrag) return {};
    Vormerkung v;
    v.kennung = neue_kennung();
    if (!eintrag->is_object()) *eintrag = Json::object();
    (*eintrag)["abruf_kennung"] = v.kennung.toStdString();
    v.daten = speichertext_gepackt(*eintrag);
    return v;
}

QString Schrittverlauf::abruf_vormerken(const Eintrag& eintrag, const Vormerkung& vormerkung, qint64 artikel_anzahl,
                                        bool automatisch) {
    if (!eintrag || vormerkung.kennung.isEmpty()) return QString();
    db->con.ausfuehren(
        u"INSERT OR REPLACE INTO abruf_ruecksetzung (id, kennung, gestartet, beendet, status, beschreibung, "
        u"artikel_anzahl, automatisch, daten) VALUES (1, ?, ?, '', 'laufend', ?, ?, ?, ?)",
        {vormerkung.kennung, basis::iso_jetzt(), text_von(*eintrag, "beschreibung"), artikel_anzahl,
         qint64(automatisch ? 1 : 0), vormerkung.daten});
    db->con.commit();
    offene_abrufe().insert(vormerkung.kennung);
    // From now on what the run notes per source goes into the store with the source's result.
    if (const auto a = eintrag->find("abruf"); a != eintrag->end() && a->is_object()) (*a)["satzweise"] = true;
    return vormerkung.kennung;
}

QByteArray Schrittverlauf::abschlussdaten(const Json& eintrag) {
    // qCompress puts a four-byte length in front of a plain zlib stream; the stored form is
    // the stream alone.
    return qCompress(QByteArray::fromStdString(speichertext(eintrag)), 6).mid(4);
}

bool Schrittverlauf::abruf_abschliessen(const QString& kennung, const QString& status, const Eintrag& eintrag) {
    if (kennung.isEmpty()) return false;
    if (eintrag && eintrag->is_object() && text_von(*eintrag, "abruf_kennung") == kennung)
        return abruf_daten_abschliessen(kennung, status, abschlussdaten(*eintrag));
    return abruf_daten_abschliessen(kennung, status, QByteArray());
}

bool Schrittverlauf::abruf_daten_abschliessen(const QString& kennung, const QString& status, const QByteArray& daten) {
    if (kennung.isEmpty()) return false;
    const bool geaendert = abruf_daten_schreiben(*db, kennung, status, daten);
    abruf_beendet(kennung);
    return geaendert;
}

bool Schrittverlauf::abruf_daten_schreiben(db::Datenbank& datenbank, const QString& kennung, const QString& status,
                                           const QByteArray& daten) {
    if (kennung.isEmpty()) return false;
    db::Verbindung& con = datenbank.con;
    const QString endstatus = status.isEmpty() ? QStringLiteral("abgeschlossen") : status;
    if (!daten.isEmpty()) {
        con.ausfuehren(u"UPDATE abruf_ruecksetzung SET beendet = ?, status = ?, daten = ? WHERE id = 1 AND kennung = ?",
                       {basis::iso_jetzt(), endstatus, daten, kennung});
    } else {
        con.ausfuehren(u"UPDATE abruf_ruecksetzung SET beendet = ?, status = ? WHERE id = 1 AND kennung = ?",
                       {basis::iso_jetzt(), endstatus, kennung});
    }
    const bool geaendert = con.geaendert() > 0;
    con.commit();
    return geaendert;
}

void Schrittverlauf::abruf_beendet(const QString& kennung) { offene_abrufe().erase(kennung); }

bool Schrittverlauf::unterbrochene_abrufe_schliessen() {
    // The point of a run that goes on in another process is not interrupted.
    if (fremder_lauf(*db)) return false;
    Json offen = Json::array();
    for (const QString& k : offene_abrufe()) offen.push_back(k.toStdString());
    db->con.ausfuehren(u"UPDATE abruf_ruecksetzung SET beendet = ?, status = 'unterbrochen' "
                       u"WHERE status = 'laufend' AND kennung NOT IN (SELECT value FROM json_each(?))",
                       {basis::iso_jetzt(), QString::fromStdString(basis::json_text(offen, basis::JsonStil::kompakt))});
    const bool geaendert = db->con.geaendert() > 0;
    db->con.commit();
    return geaendert;
}

std::optional<db::Zeile> Schrittverlauf::abruf_info() {
    ausstehendes_fertigstellen();
    return db->con.erste(u"SELECT kennung, gestartet, beendet, status, beschreibung, artikel_anzahl, automatisch "
                         u"FROM abruf_ruecksetzung WHERE id = 1");
}

namespace {

[[noreturn]] void punkt_beschaedigt(const QString& grund) {
    throw basis::Eingabefehler(
        sprache::t("Der Stand vor dem letzten Abruf lässt sich nicht wiederherstellen: {grund}", {{u"grund", grund}}));
}

// An id of the stored form: an integer, or an integral number or decimal text standing for one.
qint64 id_von(const Json& wert) {
    if (wert.is_number_integer()) return wert.get<qint64>();
    if (wert.is_number_float()) {
        const double d = wert.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) return qint64(d);
    } else if (wert.is_string()) {
        bool ok = false;
        const qint64 id = QString::fromStdString(wert.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok) return id;
    }
    punkt_beschaedigt(sprache::t("„{wert}“ ist keine Artikelnummer der Datenbank.",
                                 {{u"wert", QString::fromStdString(basis::json_text(wert, basis::JsonStil::kompakt))}}));
}

// The map `schluessel` of `e` keyed by ids in decimal, as the take-back reads it; an empty
// or missing one becomes an empty map. One id written twice: the later value at the first
// place, as a JSON reader keeps a repeated key.
void id_karte(Json& e, const char* schluessel) {
    const auto it = e.find(schluessel);
    if (it == e.end() || it->is_null() || (it->is_array() && it->empty())) {
        e[schluessel] = Json::object();
        return;
    }
    if (!it->is_object())
        punkt_beschaedigt(sprache::t("„{teil}“ ist keine Zuordnung nach Artikeln.", {{u"teil", QString::fromLatin1(schluessel)}}));
    Json karte = Json::object();
    auto& paare = static_cast<Json::object_t::Container&>(karte.get_ref<Json::object_t&>());
    paare.reserve(it->size());
    std::unordered_map<qint64, size_t> stellen;
    for (auto k = it->begin(); k != it->end(); ++k) {
        const qint64 id = id_von(Json(k.key()));
        if (const auto [platz, neu] = stellen.emplace(id, paare.size()); !neu)
            paare[platz->second].second = std::move(k.value());
        else
            paare.emplace_back(kopie::id_text(id), std::move(k.value()));
    }
    *it = std::move(karte);
}

}  // namespace

Json Schrittverlauf::_eintrag_aus_speicher(Json daten) {
    Json e = daten.is_object() ? std::move(daten) : Json::object();
    if (const auto z = e.find("zeit"); z == e.end() || !z->is_string() || !basis::iso_lesen(QString::fromStdString(z->get<std::string>())))
        e["zeit"] = basis::iso_jetzt().toStdString();
    for (const char* s : {"vorher_ids", "bestand_vorher", "nachher_neu"}) {
        std::vector<qint64> ids;
        if (const auto it = e.find(s); it != e.end() && it->is_array())
            for (const Json& id : *it) ids.push_back(id_von(id));
        e[s] = id_liste(std::move(ids));
    }
    for (const char* s : {"artikel", "felder", "verlauf", "preisbelege", "produkt_snapshots", "produkt_ereignisse"})
        id_karte(e, s);
    // A run's own notes are keyed by ids the same way ("marken" holds table marks).
    if (const auto a = e.find("abruf"); a != e.end() && a->is_object())
        for (const Abruftabelle& t : ABRUFTABELLEN)
            if (a->contains(t.schluessel)) id_karte(*a, t.schluessel);
    return e;
}

namespace {

// A stored stream (a plain zlib stream) unpacked; empty when it is damaged. qUncompress wants
// a length in front, which it takes as a first guess of the size and doubles while it is short.
QByteArray entpacken(const QByteArray& gepackt) {
    if (gepackt.isEmpty()) return QByteArray();
    QByteArray mit_laenge(4, '\0');
    const quint32 schaetzung = quint32(std::min<qint64>(qint64(gepackt.size()) * 8 + 1024, 0x7fffffff));
    for (int i = 0; i < 4; ++i) mit_laenge[i] = char((schaetzung >> (8 * (3 - i))) & 0xff);
    return qUncompress(mit_laenge + gepackt);
}

// Adds to a run's part the notes the store keeps per source under `kennung`, where the part
// has none of that source yet (a point closed by an earlier version holds them itself). A note
// that cannot be read is left out: its source then counts as not restored.
void notizen_dazu(db::Verbindung& con, Json& abruf, const QString& kennung) {
    for (const Abruftabelle& t : ABRUFTABELLEN)
        if (!abruf[t.schluessel].is_object()) abruf[t.schluessel] = Json::object();
    std::unordered_set<std::string> notiert;
    for (const auto& [schluessel, liste] : abruf["felder"].items()) notiert.insert(schluessel);
    kopie::zeilen_lesen(con, QStringLiteral("SELECT artikel_id, daten FROM abruf_vorher WHERE kennung = ? ORDER BY artikel_id"),
                        {kennung}, "artikel_id", [&](qint64 artikel_id, Json&& satz) {
                            const auto d = satz.find("daten");
                            if (d == satz.end() || !d->is_binary()) return;
                            const auto& roh = d->get_binary();
                            const QByteArray text =
                                entpacken(QByteArray(reinterpret_cast<const char*>(roh.data()), qsizetype(roh.size())));
                            auto notiz = basis::json_versuchen(std::string_view(text.constData(), size_t(text.size())));
                            if (!notiz || !notiz->is_object()) return;
                            const auto felder = notiz->find("felder");
                            if (felder == notiz->end() || !felder->is_array()) return;
                            for (const Abruftabelle& t : ABRUFTABELLEN) {
                                const auto liste = notiz->find(t.schluessel);
                                if (liste != notiz->end() && !liste->is_array()) return;
                            }
                            const std::string schluessel = kopie::id_text(artikel_id);
                            if (!notiert.insert(schluessel).second) return;
                            for (const Abruftabelle& t : ABRUFTABELLEN)
                                if (const auto liste = notiz->find(t.schluessel); liste != notiz->end())
                                    kopie::anhaengen(abruf[t.schluessel], schluessel, std::move(*liste));
                        });
}

// The covered sources that have history rows past the run's mark but no note: the run (or a
// later command) changed their fields, receipts or identity rows in ways the point cannot
// take back.
qint64 ohne_notiz(db::Verbindung& con, const Json& e) {
    const auto a = e.find("abruf");
    if (a == e.end() || !a->is_object()) return 0;
    const auto mk = a->find("marken");
    if (mk == a->end() || !mk->is_object()) return 0;
    const auto m = mk->find("verlauf");
    if (m == mk->end() || !m->is_number_integer()) return 0;
    std::unordered_set<qint64> notiert;
    if (const auto f = a->find("felder"); f != a->end() && f->is_object())
        for (const auto& [schluessel, liste] : f->items()) notiert.insert(id_von(Json(schluessel)));
    std::unordered_set<qint64> erfasst;
    if (const auto art = e.find("artikel"); art != e.end() && art->is_object())
        for (const auto& [schluessel, satz] : art->items()) erfasst.insert(id_von(Json(schluessel)));
    qint64 anzahl = 0;
    for (const db::Zeile& z : con.abfrage(u"SELECT DISTINCT artikel_id FROM verlauf WHERE id > ?", {m->get<qint64>()})) {
        const qint64 id = db::als_ganz(z.wert(0)).value_or(0);
        if (erfasst.count(id) && !notiert.count(id)) ++anzahl;
    }
    return anzahl;
}

}  // namespace

std::set<QString> Schrittverlauf::eigene_abrufe() { return offene_abrufe(); }

Eintrag ruecksetzpunkt_lesen(db::Datenbank& datenbank, const std::set<QString>& eigene, qint64* nicht_zurueckgesetzt) {
    if (nicht_zurueckgesetzt) *nicht_zurueckgesetzt = 0;
    const auto zeile = datenbank.con.erste(u"SELECT kennung, status, daten FROM abruf_ruecksetzung WHERE id = 1");
    if (!zeile) return nullptr;
    const QString kennung = db::als_text((*zeile)[u"kennung"]);
    if (db::als_text((*zeile)[u"status"]) == u"laufend" && !eigene.count(kennung) && fremder_lauf(datenbank))
        throw basis::Eingabefehler(sprache::t("Der letzte Abruf läuft noch in einem anderen Kelvaro-Fenster. Er lässt "
                                              "sich verwerfen, sobald er dort beendet ist."));
    const QByteArray json = entpacken(db::als_blob((*zeile)[u"daten"]));
    if (json.isEmpty()) punkt_beschaedigt(sprache::t("Die gespeicherten Daten sind beschädigt."));
    auto gelesen = basis::json_versuchen(std::string_view(json.constData(), size_t(json.size())));
    if (!gelesen || !gelesen->is_object()) punkt_beschaedigt(sprache::t("Die gespeicherten Daten sind kein lesbarer Schritt."));
    auto eintrag = std::make_shared<Json>(Schrittverlauf::_eintrag_aus_speicher(std::move(*gelesen)));
    if (const auto a = eintrag->find("abruf"); a != eintrag->end() && a->is_object())
        notizen_dazu(datenbank.con, *a, kennung);
    // Counted before the take-back, which removes the history rows it looks at.
    if (nicht_zurueckgesetzt) *nicht_zurueckgesetzt = ohne_notiz(datenbank.con, *eintrag);
    // Taking it back also deletes the reset point (the entry carries its identifier).
    (*eintrag)["abruf_kennung"] = kennung.toStdString();
    return eintrag;
}

QString Schrittverlauf::abruf_zuruecknehmen(qint64* nicht_zurueckgesetzt) {
    if (nicht_zurueckgesetzt) *nicht_zurueckgesetzt = 0;
    ausstehendes_fertigstellen();
    qint64 offen = 0;
    const Eintrag eintrag = ruecksetzpunkt_lesen(*db, offene_abrufe(), &offen);
    if (!eintrag) return QString();
    const QString gezeigt = schritt_zuruecknehmen(*db, *eintrag);
    abruf_zurueckgenommen(text_von(*eintrag, "abruf_kennung"));
    if (nicht_zurueckgesetzt) *nicht_zurueckgesetzt = offen;
    return gezeigt;
}

void Schrittverlauf::abruf_zurueckgenommen(const QString& kennung) {
    // The run's own step, when still held, must not be taken back a second time later.
    stapel.erase(std::remove_if(stapel.begin(), stapel.end(),
                                [&](const Eintrag& e) { return e && text_von(*e, "abruf_kennung") == kennung; }),
                 stapel.end());
}

void Schrittverlauf::ausstehendes_fertigstellen() {
    ausstehend_abwarten = nullptr;
    if (auto fertig = std::exchange(ausstehend, {})) fertig();
}

void staffel_vormerken(db::Datenbank& datenbank, const Eintrag& eintrag, const QStringList& nummern) {
    if (!eintrag) return;
    if (!eintrag->is_object()) *eintrag = Json::object();
    std::set<QString> schluessel;
    for (const QString& n : nummern) schluessel.insert(db::nummer_schluessel(n));
    staffel_dazu(datenbank, *eintrag, schluessel);
}

}  // namespace rueckgaengig
