// The price-position repair of one posting: when the normal reading of a posting looks
// broken (or a tier table is expected), the page that is still loaded is searched for the
// positions again, the candidate position sets are read together with four identity
// probes in one pass, and the winning set replaces the broken readings once two reads in a
// row agree and the page still shows the own article. Every other end hands out exactly
// the results of the normal reading.

#include "lauf/abfragelauf.h"
#include "lauf/auswertung.h"
#include "lauf/satz.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "preise/staffeln.h"
#include "preisstellen_reparatur/preisstellen_reparatur.h"
#include "sprache/sprache.h"
#include "webjs/antwort.h"
#include "webjs/feldlesen.h"
#include "webjs/preisstellen.h"
#include "webjs/produktdaten.h"
#include "webjs/seitentext.h"

#include <QPointer>

#include <algorithm>
#include <map>
#include <string>

namespace reparatur = preisstellen_reparatur;

namespace lauf {

using basis::Json;

namespace {

// Deadline of the phase beyond the detection pauses: room for the probe reads.
constexpr qint64 FRIST_GRUND_MS = 6000;
// Pause between a read that found a winning set and the read that has to confirm it.
constexpr int NACHLESEN_MS = 350;
// Attempts count from 0, so there are at most four detections with three pauses between them; the
// deadline in _reparatur_starten adds up exactly those pauses.
constexpr int LETZTER_VERSUCH = 3;

using satz::glied;
using satz::text_von;

// Gives a reference into the posting or to a shared empty array, so callers can loop without a
// check. It must not be kept longer than the posting itself.
const Json& felder_von(const Json& posting) {
    static const Json keine = Json::array();
    const Json& f = glied(posting, "felder");
    return f.is_array() ? f : keine;
}

// Numbers and booleans count as filled, 0 and false included.
bool ist_leer(const Json& wert) {
    if (wert.is_null()) return true;
    if (wert.is_string()) return wert.get_ref<const std::string&>().empty();
    if (wert.is_object() || wert.is_array()) return wert.empty();
    return false;
}

// The first page record of a result list, an empty record when there is none.
Json seitensatz(const Json& ergebnisse) {
    if (ergebnisse.is_array()) {
        for (const Json& r : ergebnisse) {
            if (r.is_object() && glied(r, "feld_id") == Json("__aktion__")) return r;
        }
    }
    return Json::object();
}

// The page wait of a posting: the article's own when set and not 0, else the run's.
qint64 seitenwarte(const Json& artikel, qint64 standard) {
    const Json& w = glied(artikel, "warte_ms");
    if (w.is_number()) {
        const double d = w.get<double>();
        // A negative wait becomes 0 and does not fall back to the run's value: -200 gives 0, while
        // exactly 0 gives `standard`.
        if (d != 0.0) return std::max<qint64>(0, qint64(d));
    } else if (w.is_string()) {
        bool ok = false;
        const qint64 z = QString::fromStdString(w.get<std::string>()).trimmed().toLongLong(&ok);
        // Text that is no whole number falls through to the run's value; " 1500 " is trimmed and
        // gives 1500.
        if (ok && z != 0) return std::max<qint64>(0, z);
    }
    return std::max<qint64>(0, standard);
}

bool status_ok(const Json& ergebnis) { return glied(ergebnis, "status") == Json("ok"); }

// A record with its keys in code point order (the page facts inside a reading signature).
Json sortiert(const Json& satz) {
    // Two reads with equal facts in a different key order must give the same signature, or the
    // confirmation would fail for no reason. Only the top level is sorted.
    if (!satz.is_object()) return satz;
    std::map<std::string, const Json*> reihe;
    for (auto it = satz.begin(); it != satz.end(); ++it) reihe[it.key()] = &it.value();
    Json neu = Json::object();
    for (const auto& [k, v] : reihe) neu[k] = *v;
    return neu;
}

QStringView ansicht(const QString& s) { return QStringView(s); }

}  // namespace

// The token is the posting's index at the start of the repair. Once the run has moved on, been
// cancelled or ended the repair, steps still under way fail this test and do nothing.
bool Abfragelauf::_reparatur_gueltig(int token) const {
    return !abgebrochen_ && reparatur_aktiv_ && index_ == token && index_ < int(posten_.size());
}

// Entries that are no records are dropped silently, and an unusable answer gives an empty list.
// The normal evaluation throws for a foreign entry instead; here it costs at most a candidate.
Json Abfragelauf::_json_liste(const QVariant& roh) {
    Json liste = Json::array();
    const auto wert = webjs::feldantwort_lesen(roh);
    if (!wert || !wert->is_array()) return liste;
    for (const Json& e : *wert) {
        if (e.is_object()) liste.push_back(e);
    }
    return liste;
}

// False means that no repair begins and the caller goes on with its results. True means the repair
// has taken over the posting, even if a progress handler cancelled it at once.
// `reparatur_versucht_` blocks a second attempt.
bool Abfragelauf::_reparatur_starten(const Json& ergebnisse) {
    if (reparatur_versucht_ || abgebrochen_ || !seite_) return false;
    const Json& aktuell = _aktuell();
    const Json& felder = felder_von(aktuell);
    const Json& artikel = glied(aktuell, "artikel");
    const Json ak = seitensatz(ergebnisse);
    const bool staffel_pruefen = reparatur::staffel_erwartet(felder, artikel, ak);
    // An expected tier table is reason enough to search, even when the readings themselves look
    // sound.
    if (!staffel_pruefen && !reparatur::reparatur_noetig(felder, ergebnisse, artikel)) return false;

    reparatur_versucht_ = true;
    reparatur_aktiv_ = true;
    // The normal results are kept as the fallback, as the measure a candidate has to beat and as
    // the source for fields it fails to read.
    reparatur_basis_ = ergebnisse;
    reparatur_kandidaten_ = Json::array();
    reparatur_signatur_.clear();
    reparatur_runde_ = 0;
    erkennung_bestes_ = Json::object();
    erkennung_signatur_.clear();
    erkennung_stabil_ = 0;
    erkennung_staffel_pruefen_ = staffel_pruefen;

    // Reading time already spent on the posting counts toward the minimum detection time.
    const qint64 jetzt = basis::monoton_ms();
    // Must run before `phase_` changes below, since it tests for the reading phase. With a
    // threshold of 5000 ms and 3000 already spent, detection has to last at least another 2000.
    const qint64 verstrichen = (phase_ == Phase::lesen) ? std::max<qint64>(0, jetzt - lesestart_ms_) : 0;
    erkennung_mindest_ms_ = std::max<qint64>(0, stand_.bekannt_fehlt_ab_ms - verstrichen);
    erkennung_start_ms_ = jetzt;
    erkennung_warte_ = seitenwarte(artikel, standard_warte_);

    // Stopped before the phase changes, so that no pending re-read of the normal reading
    // interferes with the repair.
    nachfasstakt_->stop();
    phase_ = Phase::reparatur;
    // The callbacks and timers of this repair carry this stamp and are checked against it, which
    // lets late answers from an earlier step sequence be told apart.
    reparatur_marke_ = neuer_stempel();
    const Json warte = Json(erkennung_warte_);
    qint64 frist = FRIST_GRUND_MS;
    // Adds the pauses after attempts 0, 1 and 2; the last attempt has none.
    for (int v = 0; v < LETZTER_VERSUCH; ++v) frist += reparatur::erkennungs_pause(v, warte);
    reparaturfrist_->start(frist, reparatur_marke_);

    const int token = index_;
    const quint64 m = reparatur_marke_;
    // Handlers of this signal may run immediately and cancel the run, so the state has to be
    // checked again before the page is used.
    emit fortschritt(token, int(posten_.size()), sprache::t("Preisstellen werden automatisch geprüft …"));
    if (!reparatur_schritt_gilt(m, token)) return true;  // cancelled from the progress handler

    // Lazily built page parts need a rendered page; the view never reaches the screen.
    _renderansicht_fuer(seite_)->show();
    seite_->setVisible(true);
    _reparatur_erkennen(token, 0);
    return true;
}

void Abfragelauf::_reparatur_erkennen(int token, int versuch) {
    if (!_reparatur_gueltig(token) || !seite_) return;
    const Json& felder = felder_von(_aktuell());
    // Copied into the callback, because the answer must be checked against the requests as they
    // were sent, not against whatever posting is current when it arrives.
    const Json anfragen = webjs::erkennen_anfragen(felder);
    const QString skript = webjs::erkennen_js(felder, true);
    const quint64 m = reparatur_marke_;
    // The page may answer after the run object is gone; the guarded pointer turns that case into a
    // return.
    QPointer<Abfragelauf> selbst(this);
    seite_->runJavaScript(skript, webjs::DATEN_WELT, [selbst, m, token, versuch, anfragen](const QVariant& antwort) {
        if (!selbst || !selbst->reparatur_schritt_gilt(m, token)) return;
        // The answer is checked against the requests it was asked for; a text that is no
        // JSON at all counts as an attempt that found nothing.
        const auto roh = webjs::antwort::lesen(antwort);
        // A null value stands for an attempt that found nothing and lets detection continue.
        QVariant geprueft;
        if (!roh) {
            geprueft = QVariant();
        } else if (!roh->is_object()) {
            // JSON that is no object is passed on as an empty list, which _reparatur_erkannt takes
            // as a reason to end the repair.
            geprueft = QVariant(QStringLiteral("[]"));
        } else {
            const auto befund = webjs::erkennung_pruefen(antwort, anfragen);
            geprueft = befund ? QVariant(basis::json_qtext(*befund, basis::JsonStil::kompakt)) : QVariant();
        }
        selbst->geschuetzt("_reparatur_erkannt", [&] { selbst->_reparatur_erkannt(geprueft, token, versuch); });
    });
}

// Merges one detection into the collected findings, then either schedules the next attempt or
// builds the candidates and starts reading them.
void Abfragelauf::_reparatur_erkannt(const QVariant& roh, int token, int versuch) {
    if (!_reparatur_gueltig(token)) return;
    Json gefunden = Json::object();
    if (!roh.isNull() && !roh.toString().isEmpty()) {
        const auto wert = webjs::antwort::lesen(roh);
        if (wert) gefunden = *wert;
    }
    // A reported block or page state ends the repair at once, as further attempts would search a
    // page that is not showing the article normally.
    if (!gefunden.is_object() || !ist_leer(glied(gefunden, "sperre")) || !ist_leer(glied(gefunden, "zustand"))) {
        _reparatur_beenden();
        return;
    }
    const Json& aktuell = _aktuell();
    const Json& felder = felder_von(aktuell);
    const Json& artikel = glied(aktuell, "artikel");

    // Findings accumulate over the attempts, so a position seen once is available for the
    // candidates. The signature below covers this attempt alone and measures whether the page has
    // settled.
    erkennung_bestes_ = reparatur::erkennung_zusammenfuehren(erkennung_bestes_, gefunden);
    const QString sig = reparatur::erkennung_signatur(gefunden);
    // A value of 1 means that two attempts in a row gave the same signature; any change starts
    // again at 0.
    erkennung_stabil_ = (sig == erkennung_signatur_) ? erkennung_stabil_ + 1 : 0;
    erkennung_signatur_ = sig;

    bool vollstaendig = reparatur::erkennung_hat_preis(erkennung_bestes_, felder);
    // With an expected tier table a price alone is not complete; the table has to be as well.
    if (vollstaendig && reparatur::staffel_erwartet(felder, artikel, glied(erkennung_bestes_, "daten")))
        vollstaendig = reparatur::erkennung_staffel_vollstaendig(erkennung_bestes_);
    const bool warte_erfuellt = basis::monoton_ms() - erkennung_start_ms_ >= erkennung_mindest_ms_;
    // The earliest end is attempt 1, when the findings are complete, unchanged and the minimum
    // time has passed. Attempt 3 ends detection even with incomplete findings.
    const bool fertig = versuch >= LETZTER_VERSUCH ||
                        (versuch >= 1 && vollstaendig && erkennung_stabil_ >= 1 && warte_erfuellt);
    if (!fertig) {
        // Scrolls once, after the first attempt, so that the later attempts can see parts the page
        // builds on scrolling. Its result is not waited for.
        if (versuch == 0 && seite_) seite_->runJavaScript(reparatur::ERKENNUNG_SCROLL_JS, webjs::DATEN_WELT);
        const quint64 m = reparatur_marke_;
        const int pause = reparatur::erkennungs_pause(versuch, Json(erkennung_warte_));
        basis::einmal(pause, this, [this, m, token, versuch] {
            if (!reparatur_schritt_gilt(m, token)) return;
            geschuetzt("_reparatur_erkennen", [&] { _reparatur_erkennen(token, versuch + 1); });
        });
        return;
    }

    const Json& vorl = vorlagen(index_);
    reparatur_kandidaten_ = reparatur::kandidaten(felder, vorl.is_array() ? vorl : Json::array(), erkennung_bestes_,
                                                  reparatur_basis_ ? *reparatur_basis_ : Json::array(), artikel);
    if (!reparatur_kandidaten_.is_array() || reparatur_kandidaten_.empty()) {
        _reparatur_beenden();
        return;
    }
    _reparatur_lesen(token);
}

// Puts the fields of the candidates and the identity probes into one request. The ids keep them
// apart: field 17 of the first candidate becomes "0:17", and the probes begin with "probe:".
Json Abfragelauf::_reparatur_auftrag() const {
    Json auftrag = Json::array();
    int nummer = 0;
    for (const Json& kandidat : reparatur_kandidaten_) {
        for (const Json& feld : felder_von(kandidat)) {
            if (!feld.is_object()) continue;
            // A copy, so that the candidate keeps its original field ids for the repair record.
            Json kopie = feld;
            kopie["id"] = (QString::number(nummer) + QLatin1Char(':') + text_von(glied(feld, "id"))).toStdString();
            auftrag.push_back(std::move(kopie));
        }
        // Counts a candidate without fields too, because _reparatur_gelesen numbers the candidates
        // by their plain position in the list.
        ++nummer;
    }
    static const std::pair<const char*, const char*> PROBEN[] = {
        {"bezeichnung", "@name"}, {"ean", "@gtin"}, {"haendler_nr", "@sku"}, {"hersteller_nr", "@mpn"}};
    const Json& felder = felder_von(posten_[size_t(index_)]);
    for (const auto& [rolle, weg] : PROBEN) {
        // The probe and the field role have different names here: fields with the role "nummer"
        // supply the other paths for the "haendler_nr" probe.
        const QString ziel = QString::fromLatin1(rolle) == QStringLiteral("haendler_nr") ? QStringLiteral("nummer")
                                                                                         : QString::fromLatin1(rolle);
        QStringList alternativen;
        for (const Json& feld : felder) {
            if (!feld.is_object()) continue;
            if (reparatur::feldrolle(Json(feld)) == ziel) alternativen += webjs::wege_von(feld);
        }
        // The product name can also be taken from a heading; these two come after the paths of the
        // posting's own fields.
        if (ziel == QStringLiteral("bezeichnung"))
            alternativen << QStringLiteral(".ev-productview--container h2") << QStringLiteral("h1");
        Json alt = Json::array();
        QStringList gesehen;
        for (const QString& a : alternativen) {
            // Leaves out the probe's main path and repeated paths while keeping their order.
            if (a == QLatin1String(weg) || gesehen.contains(a)) continue;
            gesehen << a;
            alt.push_back(a.toStdString());
        }
        Json probe = Json::object();
        probe["id"] = std::string("probe:") + rolle;
        probe["name"] = rolle;
        probe["selektor"] = weg;
        probe["ist_preis"] = false;
        probe["selektor_alt"] = basis::json_text(alt, basis::JsonStil::python);
        auftrag.push_back(std::move(probe));
    }
    return auftrag;
}

// Runs for the first read and again for each confirming read. The request is rebuilt from the
// current candidates, so after the list is narrowed the winner has number 0.
void Abfragelauf::_reparatur_lesen(int token) {
    if (!_reparatur_gueltig(token) || !seite_) return;
    const QString skript = webjs::extract_many_js(_reparatur_auftrag(), true, true);
    const quint64 m = reparatur_marke_;
    QPointer<Abfragelauf> selbst(this);
    seite_->runJavaScript(skript, webjs::DATEN_WELT, [selbst, m, token](const QVariant& antwort) {
        if (!selbst || !selbst->reparatur_schritt_gilt(m, token)) return;
        selbst->geschuetzt("_reparatur_gelesen", [&] { selbst->_reparatur_gelesen(antwort, token); });
    });
}

// Checks that the page still shows the article, scores each candidate against the normal reading,
// and hands out the best one after a second, identical read.
void Abfragelauf::_reparatur_gelesen(const QVariant& roh, int token) {
    if (!_reparatur_gueltig(token)) return;

    std::map<std::string, Json> nach_id;
    // A later entry with the same id replaces an earlier one. The request uses text ids, so
    // entries with other ids are ignored.
    for (const Json& r : _json_liste(roh)) {
        const Json& id = glied(r, "id");
        if (id.is_string()) nach_id[id.get<std::string>()] = r;
    }
    Json ak = Json::object();
    if (const auto it = nach_id.find("__aktion__"); it != nach_id.end() && it->second.is_object()) ak = it->second;

    std::map<std::string, QString> probe;
    for (const auto& [id, r] : nach_id) {
        if (id.rfind("probe:", 0) != 0 || glied(r, "ok") != Json(true)) continue;
        const Json& t = glied(r, "text");
        // Cuts off the six characters of "probe:", so "probe:ean" is stored as "ean".
        probe[id.substr(6)] = t.is_string() ? QString::fromStdString(t.get<std::string>()) : QString();
    }
    static const std::pair<const char*, const char*> ERGAENZUNG[] = {
        {"produktname", "bezeichnung"}, {"gtin", "ean"}, {"haendler_nr", "haendler_nr"}, {"hersteller_nr", "hersteller_nr"}};
    for (const auto& [schluessel, name] : ERGAENZUNG) {
        const auto it = probe.find(name);
        // Probe texts only fill gaps; a fact the page already supplied is kept. The additions then
        // count in the identity check, the signature and the final page record.
        if (ist_leer(glied(ak, schluessel)) && it != probe.end() && !it->second.isEmpty())
            ak[schluessel] = it->second.toStdString();
    }
    Json probe_json = Json::object();
    for (const auto& [k, v] : probe) probe_json[k] = v.toStdString();

    const Json& aktuell = _aktuell();
    const Json& artikel = glied(aktuell, "artikel");
    const Json& ref = glied(aktuell, "referenz");
    // The posting's own reference is preferred for the identity check; the article record stands
    // in when it is missing or empty.
    const Json referenz = (ref.is_object() && !ref.empty()) ? ref : (artikel.is_object() ? artikel : Json::object());
    // Comes before any scoring: prices from a page with a status message or another product must
    // not replace the normal results, however complete they look.
    if (!ist_leer(glied(ak, "seitenstatus")) || !reparatur::produkt_passt(referenz, ak, probe_json)) {
        _reparatur_beenden();
        return;
    }

    const Json& felder = felder_von(aktuell);
    const Json basisliste = reparatur_basis_ ? *reparatur_basis_ : Json::array();
    const reparatur::Idmenge defekte = reparatur::defekte_felder(felder, basisliste);
    std::map<QString, Json> basis;
    int basis_ok = 0;
    for (const Json& r : basisliste) {
        const Json& fid = glied(r, "feld_id");
        if (fid == Json("__aktion__")) continue;
        basis[feld_schluessel(fid)] = r;
    }
    // Counts the results of the normal reading that are "ok" and not judged defective. This is the
    // score a candidate has to beat.
    for (const Json& r : basisliste) {
        const Json& fid = glied(r, "feld_id");
        if (fid == Json("__aktion__") || defekte.count(fid)) continue;
        if (status_ok(r)) ++basis_ok;
    }
    const auto basis_von = [&](const Json& feld) -> const Json* {
        const auto it = basis.find(feld_schluessel(glied(feld, "id")));
        return it == basis.end() ? nullptr : &it->second;
    };

    struct Bester {
        int punkte;
        Json kandidat;
        Json gelesen;
    };
    std::optional<Bester> beste;
    const bool staffel_neu = reparatur::staffel_erwartet(felder, artikel, ak);
    int nummer = 0;
    for (const Json& kandidat : reparatur_kandidaten_) {
        // Taken at the top of the loop, so the skips further down do not shift the numbering
        // against the request.
        const int n = nummer++;
        Json gelesen = Json::array();
        for (const Json& f : felder) {
            const std::string id = (QString::number(n) + QLatin1Char(':') + text_von(glied(f, "id"))).toStdString();
            const auto it = nach_id.find(id);
            // A field without an answer becomes a "not found" result, so `gelesen` has one entry
            // per field in the same order and can be walked by index.
            gelesen.push_back(_als_ergebnis(f, it == nach_id.end() ? nullptr : &it->second));
        }
        bool preis_ok = false;
        bool regulaer_ok = false;
        int punkte = 0;
        std::map<QString, QString> rollen;
        for (size_t i = 0; i < felder.size(); ++i) {
            const Json& f = felder[i];
            const Json& e = gelesen[i];
            const QString rolle = reparatur::feldrolle(Json(f));
            const Json& zahl = glied(e, "zahl");
            // A field earns its point through the candidate's own "ok", or through a sound normal
            // result that can stand in for it. A defective normal reading earns none.
            if (status_ok(e)) {
                if ((rolle == QStringLiteral("preis") || rolle == QStringLiteral("staffelpreis")) && zahl.is_number() &&
                    zahl.get<double>() > 0)
                    preis_ok = true;
                if (rolle == QStringLiteral("preis") && zahl.is_number()) regulaer_ok = true;
                const Json& w = glied(e, "wert");
                rollen[rolle] = w.is_string() ? QString::fromStdString(w.get<std::string>()) : QString();
                ++punkte;
            } else if (!defekte.count(glied(f, "id"))) {
                const Json* b = basis_von(f);
                if (b && status_ok(*b)) ++punkte;
            }
        }
        const bool staffel_pruefung = erkennung_staffel_pruefen_ || staffel_neu;
        // A set that reads many fields but no positive price is worthless here.
        if (!preis_ok) continue;
        // The score must rise, unless a tier check is running, where a tie is enough. With 3 sound
        // normal results a candidate needs 4 points, or 3 with the tier check.
        if (punkte < basis_ok || (punkte == basis_ok && !staffel_pruefung)) continue;
        if (staffel_neu) {
            const QString ak_preise = text_von(glied(ak, "staffelpreis"));
            const QString ak_mengen = text_von(glied(ak, "staffelmenge"));
            const QString f_preise = rollen.count(QStringLiteral("staffelpreis")) ? rollen[QStringLiteral("staffelpreis")] : QString();
            const QString f_mengen = rollen.count(QStringLiteral("staffelmenge")) ? rollen[QStringLiteral("staffelmenge")] : QString();
            const auto a = preise::staffeln_aus_text(ansicht(ak_preise), ansicht(ak_mengen));
            const auto b = preise::staffeln_aus_text(ansicht(f_preise), ansicht(f_mengen));
            // The tiers from the page facts and those from the candidate's fields are weighed
            // together with whether a regular price was read; an incomplete table rules the
            // candidate out.
            if (!reparatur::staffel_vollstaendig(a, b, regulaer_ok)) continue;
        }
        Json gemischt = Json::array();
        for (size_t i = 0; i < felder.size(); ++i) {
            const Json* b = basis_von(felder[i]);
            // The candidate's own "ok" result comes first; a normal "ok" result steps in where the
            // candidate failed.
            gemischt.push_back((b && status_ok(*b) && !status_ok(gelesen[i])) ? *b : gelesen[i]);
        }
        // Only a higher score displaces the leader, so the earlier candidate wins a tie.
        if (!beste || punkte > beste->punkte) beste = Bester{punkte, kandidat, std::move(gemischt)};
    }
    if (!beste) {
        _reparatur_beenden();
        return;
    }

    Json gelesen = std::move(beste->gelesen);
    // The page facts are part of the signature, so a change in them also prevents the
    // confirmation.
    const QString sig = reparatur::signatur(gelesen) + basis::json_qtext(sortiert(ak), basis::JsonStil::python);
    ++reparatur_runde_;
    if (sig != reparatur_signatur_) {
        // There are at most three reads. The first one differs from the empty signature, the
        // second can confirm it, and if it differs the third has the last chance.
        if (reparatur_runde_ >= 3) {
            _reparatur_beenden();
            return;
        }
        reparatur_signatur_ = sig;
        // The next read concerns the winner alone, so the confirmation cannot switch to another
        // candidate.
        reparatur_kandidaten_ = Json::array({beste->kandidat});
        const quint64 m = reparatur_marke_;
        basis::einmal(NACHLESEN_MS, this, [this, m, token] {
            if (!reparatur_schritt_gilt(m, token)) return;
            geschuetzt("_reparatur_lesen", [&] { _reparatur_lesen(token); });
        });
        return;
    }

    // Confirmed: the same reading twice in a row.
    for (Json& e : gelesen) {
        // Marks results whose value came by a path other than the field's own selector.
        if (status_ok(e) && !ist_leer(glied(e, "ausweichweg"))) e["repariert"] = true;
    }
    Json meta = ak;
    meta["feld_id"] = "__aktion__";
    meta["status"] = "ok";
    meta["wert"] = "";
    meta["zahl"] = nullptr;
    meta["waehrung"] = nullptr;
    meta["ausweichweg"] = "";
    // Cleared before the results are handed out, so that steps still under way fail
    // _reparatur_gueltig; stopping the deadline keeps it from ending a repair that has succeeded.
    reparatur_aktiv_ = false;
    reparaturfrist_->stop();

    Json liste = std::move(gelesen);
    liste.push_back(std::move(meta));
    // The winning positions travel as an extra record after the page record. A candidate meant
    // only for checking changed no positions, so it brings none.
    if (!basis::json_wahr(glied(beste->kandidat, "nur_pruefung"))) {
        Json satz = Json::object();
        satz["feld_id"] = "__reparatur__";
        const Json& name = glied(beste->kandidat, "name");
        satz["vorlage"] = name.is_string() ? name : Json("");
        const Json& kf = glied(beste->kandidat, "felder");
        satz["felder"] = kf.is_array() ? kf : Json::array();
        satz["status"] = "ok";
        satz["wert"] = "";
        satz["zahl"] = nullptr;
        satz["waehrung"] = nullptr;
        satz["ausweichweg"] = "";
        liste.push_back(std::move(satz));
    }
    _abschliessen(liste);
}

}  // namespace lauf
