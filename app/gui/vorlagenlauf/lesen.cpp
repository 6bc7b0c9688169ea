// The reading rounds: one read job for every field of every variant, one script call per
// reading, the merge of what came back, and the rule when the reading is final.
#include "vorlagenlauf/vorlagenlauf.h"
#include "vorlagenlauf/intern.h"

#include "basis/uhr.h"
#include "browser/seite.h"
#include "browser/stempel.h"
#include "db/datenbank.h"
#include "db/feldliste.h"
#include "vokabular/laufzustaende.h"
#include "webjs/feldlesen.h"
#include "webjs/ruhe.h"
#include "webjs/skriptdatei.h"
#include "webjs/seitentext.h"

#include <QElapsedTimer>

#include <algorithm>
#include <set>

namespace vorlagenlauf {

using namespace intern;
using basis::Json;

namespace {

// Bounds for the untrusted answer of the read script.
constexpr qsizetype MAX_ANTWORT = 4 * 1024 * 1024;
constexpr qsizetype MAX_TEXT = 20000;

const QString SCROLL_JS = webjs::skript(u"vorlagenlauf/skripte/lesen_rollen.js");

}  // namespace

// The checked records of a reading: objects whose `id` is one of the job's keys, with the
// keys the run uses, each of the expected type. Anything else counts as not read.
Json antwort_pruefen(const QVariant& rohdaten, const QStringList& schluessel) {
    Json liste = Json::array();
    if (rohdaten.typeId() != QMetaType::QString) return liste;
    const QString text = rohdaten.toString();
    if (text.isEmpty() || text.size() > MAX_ANTWORT) return liste;
    std::optional<Json> gelesen = basis::json_versuchen(text.toStdString());
    if (!gelesen || !gelesen->is_array()) return liste;
    webjs::feldtexte_lesbar(*gelesen);
    // One record per job entry and the page facts; a longer answer is no answer of ours.
    if (gelesen->size() > std::size_t(schluessel.size()) + 1) return liste;
    const std::set<QString> bekannt(schluessel.begin(), schluessel.end());
    std::set<QString> gesehen;
    for (const Json& eintrag : *gelesen) {
        if (!eintrag.is_object()) continue;
        const QString kennung = text_von(eintrag, "id");
        if (!bekannt.count(kennung) || gesehen.count(kennung)) continue;
        gesehen.insert(kennung);
        Json satz = Json::object();
        satz["id"] = s(kennung);
        const Json& ok = glied(eintrag, "ok");
        satz["ok"] = ok.is_boolean() && ok.get<bool>();
        const Json& t = glied(eintrag, "text");
        if (t.is_string()) {
            if (t.get<std::string>().size() > std::size_t(MAX_TEXT) * 4) continue;
            const QString wert = q(t.get<std::string>());
            if (wert.size() > MAX_TEXT) continue;
            satz["text"] = s(wert);
        } else if (!t.is_null()) {
            continue;
        }
        for (const char* k : {"fehler", "weg", "selektor", "quelle"}) {
            const Json& w = glied(eintrag, k);
            if (w.is_string() && w.get<std::string>().size() <= std::size_t(MAX_TEXT)) satz[k] = w;
        }
        liste.push_back(std::move(satz));
    }
    return liste;
}


void einarbeiten(std::map<QString, QString>& bestes, std::map<QString, Json>& treffer, const Json& liste) {
    for (const Json& eintrag : liste) {
        const QString kennung = text_von(eintrag, "id");
        if (!wahr_von(eintrag, "ok")) {
            bestes.try_emplace(kennung, QString());
            continue;
        }
        const QString text = text_von(eintrag, "text");
        const auto alt = bestes.find(kennung);
        if (text.size() > (alt == bestes.end() ? 0 : alt->second.size())) {
            bestes[kennung] = text;
            treffer[kennung] = eintrag;
        }
    }
}

Nachlese nachlese(const Json& bewertung, const Json& varianten, const std::map<QString, QString>& bestes, int runde,
                  int& gnadenrunden, bool entdecken, int vorsprung, qint64 rest) {
    bool entschieden = true, eine_vollstaendig = false, staffel_sicher = false;
    for (const Json& b : bewertung) {
        const bool voll = wahr_von(b, "vollstaendig");
        const Json& gelesen = glied(b, "gelesen");
        if (!voll && !(gelesen.is_number_integer() && gelesen.get<int>() == 0)) entschieden = false;
        if (!voll) continue;
        eine_vollstaendig = true;
        const Json& preise = glied(b, "preise");
        if (!preise.is_number_integer() || preise.get<int>() <= 0) continue;
        bool staffel = text_von(b, "art") == QLatin1String("staffel");
        const Json& nummer = glied(b, "nummer");
        const int nr = nummer.is_number_integer() ? nummer.get<int>() : -1;
        if (!staffel && varianten.is_array() && nr >= 0 && std::size_t(nr) < varianten.size()) {
            const Json& felder = glied(varianten[std::size_t(nr)], "felder");
            if (felder.is_array()) {
                for (const Json& feld : felder) staffel = staffel || feldart(feld) == QLatin1String("staffel");
            }
        }
        staffel_sicher = staffel_sicher || staffel;
    }
    if (eine_vollstaendig) ++gnadenrunden;

    // Both identity kinds read by some field of some variant.
    std::set<QString> identitaet;
    jedes_feld(varianten, [&](int v, int f, const Json& feld) {
        const QString art = feldart(feld);
        if (art != QLatin1String("bezeichnung") && art != QLatin1String("nummer")) return;
        const auto b = bestes.find(feldschluessel(v, f));
        if (b != bestes.end() && !b->second.isEmpty()) identitaet.insert(art);
    });
    const bool produkt_sicher = identitaet.size() == 2;
    bool frueh_sinnvoll = (produkt_sicher && runde >= 1) || runde >= 3;
    // The pre-check reading came early: only a priced tier variant or the end of the
    // window ends it.
    const bool vorzeitig = entdecken && runde == 0 && vorsprung != 0;
    bool entschieden_zaehlt = true;
    if (vorzeitig && !staffel_sicher) {
        frueh_sinnvoll = false;
        entschieden_zaehlt = false;
    }
    Nachlese n;
    n.endgueltig = (entschieden_zaehlt && entschieden) || gnadenrunden > 2 || frueh_sinnvoll || staffel_sicher || rest <= 0;
    if (n.endgueltig) return n;
    qint64 abstand = std::min<qint64>(400 + 350 * qint64(runde + 1), 1500);
    if (vorzeitig) abstand = std::min<qint64>(abstand, vorsprung);
    n.warten_ms = std::min(abstand, std::max<qint64>(50, rest));
    return n;
}

Json auftrag(const Json& varianten, const std::map<QString, QStringList>& sitzungswege) {
    Json job = Json::array();
    jedes_feld(varianten, [&](int v, int f, const Json& feld) {
        QStringList ausweich = db::wegliste(feld, "selektor_alt");
        const auto wege = sitzungswege.find(feldart(feld));
        if (wege != sitzungswege.end()) {
            for (const QString& w : wege->second) {
                if (!w.isEmpty() && !ausweich.contains(w)) ausweich << w;
            }
        }
        Json eintrag = Json::object();
        eintrag["id"] = s(feldschluessel(v, f));
        eintrag["name"] = s(text_von(feld, "name"));
        eintrag["ist_preis"] = wahr_von(feld, "ist_preis");
        eintrag["selektor"] = s(text_von(feld, "selektor"));
        eintrag["selektor_alt"] =
            ausweich.isEmpty() ? std::string() : basis::json_text(basis::json_liste(ausweich), basis::JsonStil::kompakt);
        job.push_back(std::move(eintrag));
    });
    return job;
}

Json Vorlagenlauf::_bewerten() const {
    return bewerten(varianten, _bestes, _treffer, _formbasis, _vorlage_name_aktuell());
}

QString Vorlagenlauf::_vorlage_name_aktuell() const {
    if (index < 0 || index >= int(artikel.size())) return QString();
    return zeile_text(_aktuell(), "vorlage_name");
}

void Vorlagenlauf::_pruefen(quint64 marke) {
    if (!stempel_.gilt(marke) || !_aktiv() || !seite) return;
    // One chain of readings per article: a second start (the page reported another load
    // after the wait) is ignored.
    if (pruefung_begonnen_) return;
    pruefung_begonnen_ = true;
    _bestes.clear();
    _treffer.clear();
    _runde = 0;
    _auto_runde = 0;
    _gnadenrunden = 0;
    _auto_laeuft = false;
    _auto_versucht = false;
    _formbasis = Json::array();
    for (const db::Zeile& zeile : db.felder(zeile_id(_aktuell()))) {
        if (db::ist_produktbild_feld(zeile)) continue;
        _formbasis.push_back(db::feld_als_json(zeile));
    }
    lesestart_ms_ = basis::monoton_ms();
    if (entdecken && varianten.empty()) {
        _automatisch_suchen();
        return;
    }
    _lesen_anstossen(marke_);
}

void Vorlagenlauf::_lesen_anstossen(quint64 marke) {
    if (!stempel_.gilt(marke) || !_aktiv() || !seite) return;
    const Json job = auftrag(varianten, _sitzungswege);
    schluessel_.clear();
    for (const Json& eintrag : job) schluessel_ << text_von(eintrag, "id");
    // The question how the page's requests stand and whether a worker controls it goes first,
    // in the reading's own task (webjs/ruhe.h); its answer is fetched right after the reading's.
    const QString js = QStringLiteral("window.__kvRuheLesung = (\n") + webjs::ruhe_frage_js() + QStringLiteral("\n);\n") +
                       webjs::extract_many_js(job);
    skriptbeginn_us_ = echtzeit_.nsecsElapsed() / 1000;
    // A page that never answers must not hold the run: the load time-out guards the reading too.
    _timeout->start(timeout_ms, marke_);
    auto antwort = std::make_shared<QVariant>();
    browser::skript_gestempelt(
        seite, this, stempel_, marke_, js, [antwort](const QVariant& roh) { *antwort = roh; }, "Vorlagenlauf._gelesen");
    browser::skript_gestempelt(
        seite, this, stempel_, marke_, QStringLiteral("window.__kvRuheLesung"),
        [this, antwort](const QVariant& ruhe) { _schritt("Vorlagenlauf._gelesen", [&] { _gelesen(*antwort, ruhe); }); },
        "Vorlagenlauf._gelesen");
}

void Vorlagenlauf::_gelesen(const QVariant& rohdaten, const QVariant& ruhe_antwort) {
    if (!_aktiv()) return;
    _timeout->stop();
    const qint64 beginn_us = echtzeit_.nsecsElapsed() / 1000;
    zeitanteile_.skript_us += beginn_us - skriptbeginn_us_;
    ++zeitanteile_.lesungen;
    const webjs::Ruhefolge::Urteil urteil = ruhefolge_.urteilen(ruhe_antwort);
    // A worker that claimed the document since its load answers its reads from its own store.
    if (urteil == webjs::Ruhefolge::Urteil::dienst) {
        pruefung_begonnen_ = false;
        _dienst_geprueft(true);
        return;
    }
    // Read while the page's own requests for its price were open: read again in the run's
    // pacing until it has settled; past the read budget it was never read settled.
    if (urteil == webjs::Ruhefolge::Urteil::unruhig) {
        const qint64 rest = nachfassen_ms - (basis::monoton_ms() - lesestart_ms_);
        if (rest <= 0) {
            _abschliessen(QString(), vokabular::laufzustand::NICHT_FRISCH.toString());
            return;
        }
        const qint64 warten = std::clamp<qint64>(rest, 50, RUHE_TAKT_MS);
        zeitanteile_.warten_ms += warten;
        _nachfasstakt->start(warten, marke_);
        return;
    }

    einarbeiten(_bestes, _treffer, antwort_pruefen(rohdaten, schluessel_));
    const Json bewertung = _bewerten();
    const qint64 rest = nachfassen_ms - (basis::monoton_ms() - lesestart_ms_);
    const Nachlese n = nachlese(bewertung, varianten, _bestes, _runde, _gnadenrunden, entdecken, _vorpruefung_vorsprung, rest);
    if (n.endgueltig) {
        _entscheiden(bewertung);
        zeitanteile_.auswertung_us += echtzeit_.nsecsElapsed() / 1000 - beginn_us;
        return;
    }
    ++_runde;
    if (seite) browser::skript_gestempelt(seite, this, stempel_, marke_, SCROLL_JS, {}, "Vorlagenlauf.scrollen");
    zeitanteile_.warten_ms += n.warten_ms;
    _nachfasstakt->start(n.warten_ms, marke_);
    zeitanteile_.auswertung_us += echtzeit_.nsecsElapsed() / 1000 - beginn_us;
}

}  // namespace vorlagenlauf
