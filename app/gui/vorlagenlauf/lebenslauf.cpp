// The run object itself: construction with its derived timing values, start, cancel and
// the end summary.
#include "vorlagenlauf/vorlagenlauf.h"
#include "vorlagenlauf/intern.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "webjs/picker.h"
#include "webjs/preisstellen.h"

#include <algorithm>

namespace vorlagenlauf {

using namespace intern;
using basis::Json;

// Turns the results of a run into one JSON record and controls the run's life from its timers to
// the single fertig signal. Work started by a timer passes through _schritt, which turns an error
// into a cancel. Cancelling and destroying both draw a new stamp, so callbacks holding the old one
// are dropped. fertig_gesendet_ is the shared latch: once it is set, starting, cancelling and
// ending do nothing.
Json zusammenfassung(const QString& domain, const Json& ergebnisse, const std::set<QString>& optimierte,
                     const QStringList& neue, int bekannte_treffer, int freie_suchen, bool abgebrochen,
                     const QString& blockiergrund) {
    int geprueft = 0, zugeordnet = 0, automatisch = 0, ohne_preis = 0, vorgemerkt = 0;
    Json je_variante = Json::object();
    if (ergebnisse.is_array()) {
        for (const Json& satz : ergebnisse) {
            ++geprueft;
            if (wahr_von(satz, "vorgemerkt")) ++vorgemerkt;
            const QString variante = text_von(satz, "variante");
            // A record without a variant counts as checked and perhaps as vorgemerkt, but in none
            // of the counts below. Five records, three with a variant, give zugeordnet 3 and
            // ohne_treffer 2.
            if (variante.isEmpty()) continue;
            ++zugeordnet;
            if (wahr_von(satz, "automatisch")) ++automatisch;
            if (wahr_von(satz, "preis_fehlt")) ++ohne_preis;
            Json& zahl = je_variante[s(variante)];
            // The lookup creates a null entry for a new name, so the first hit sets 1 and later
            // ones add to it: A, B, A gives A 2 and B 1.
            zahl = zahl.is_number_integer() ? zahl.get<int>() + 1 : 1;
        }
    }
    QStringList optimiert(optimierte.begin(), optimierte.end());
    basis::codepunkt_sortieren(optimiert);
    Json satz = Json::object();
    satz["domain"] = s(domain);
    satz["geprueft"] = geprueft;
    satz["zugeordnet"] = zugeordnet;
    satz["ohne_treffer"] = geprueft - zugeordnet;
    satz["je_variante"] = std::move(je_variante);
    satz["automatisch"] = automatisch;
    satz["layout_ohne_preis"] = ohne_preis;
    satz["vorgemerkt"] = vorgemerkt;
    satz["vorlagen_optimiert"] = basis::json_liste(optimiert);
    satz["vorlagen_neu"] = basis::json_liste(neue);
    satz["bekannte_treffer"] = bekannte_treffer;
    satz["freie_suchen"] = freie_suchen;
    satz["abgebrochen"] = abgebrochen;
    satz["blockiert"] = s(blockiergrund);
    satz["ergebnisse"] = ergebnisse.is_array() ? ergebnisse : Json::array();
    return satz;
}

// Negative waits become 0, and the load time-out is at least five seconds: a timeout_s of 2 gives
// 5000 ms. Nothing loads until starten().
Vorlagenlauf::Vorlagenlauf(db::Datenbank& datenbank, const QString& domain_, std::vector<db::Zeile> artikel_liste,
                           const Json& varianten_, int warte_ms_, int timeout_s, int pause_ms_, int nachfassen_ms_,
                           bool entdecken_, QObject* parent)
    : QObject(parent),
      db(datenbank),
      domain(domain_),
      artikel(std::move(artikel_liste)),
      varianten(varianten_.is_array() ? varianten_ : Json::array()),
      entdecken(entdecken_),
      warte_ms(std::max(0, warte_ms_)),
      timeout_ms(std::max(5, timeout_s) * 1000),
      pause_ms(std::max(0, pause_ms_)),
      nachfassen_ms(std::max(0, nachfassen_ms_)) {
    _erkennen_skript = webjs::PICKER_JS + u'\n' + webjs::erkennen_js();
    // The lead is capped at 750 ms and leaves at least 500 ms of the wait: warte_ms 900 gives 400,
    // 2000 gives 750. At 500 or less it is 0, which nachlese() takes as no early reading.
    if (entdecken && !varianten.empty()) _vorpruefung_vorsprung = std::min(750, std::max(0, warte_ms - 500));
    // Each timer hands its target the stamp it was started with; the target drops a stale one.
    _timeout = std::make_unique<basis::Takt>(this, [this](quint64 m) {
        _schritt("Vorlagenlauf._zeitueberschreitung", [&] { _zeitueberschreitung(m); });
    });
    _wartetakt = std::make_unique<basis::Takt>(this, [this](quint64 m) {
        _schritt("Vorlagenlauf._pruefen", [&] { _pruefen(m); });
    });
    _nachfasstakt = std::make_unique<basis::Takt>(this, [this](quint64 m) {
        _schritt("Vorlagenlauf._lesen_anstossen", [&] { _lesen_anstossen(m); });
    });
    _ladetakt = std::make_unique<basis::Takt>(this, [this](quint64 m) {
        _schritt("Vorlagenlauf._geschuetzt_laden", [&] { _geschuetzt_laden(m); });
    });
    echtzeit_.start();
}

Vorlagenlauf::~Vorlagenlauf() {
    abgebrochen = true;
    fertig_gesendet_ = true;  // a run deleted while going reports nothing more
    marke_ = stempel_.neu();
    // Pages go before the members their signals would reach.
    for (auto& [name, seite_] : _seiten) {
        // An entry may hold no page. The signals are cut before the delete, so that nothing the
        // page emits while dying reaches this half-destroyed object.
        if (!seite_) continue;
        disconnect(seite_, nullptr, this, nullptr);
        delete seite_.data();
    }
    _seiten.clear();
}

// Steps may nest: an inner one handles its own error and returns normally, so the outer one does
// not cancel a second time.
void Vorlagenlauf::_schritt(const char* ort, const std::function<void()>& arbeit) {
    if (basis::geschuetzt(ort, arbeit)) return;
    // The guard has reported the error (a store that failed, most likely). Going on would
    // leave the article half done: the run ends here, once, as cancelled.
    if (fertig_gesendet_) return;
    basis::geschuetzt(ort, [this] { abbrechen(); });
    if (!fertig_gesendet_) {
        // Even the cancel failed: the end must still be reported.
        fertig_gesendet_ = true;
        emit fertig(zusammenfassung(domain, ergebnisse, _optimierte_vorlagen, _neue_vorlagen, _bekannte_treffer,
                                    _freie_suchen, true, blockiergrund));
    }
}

void Vorlagenlauf::starten() {
    if (gestartet_ || fertig_gesendet_) return;
    gestartet_ = true;
    _schritt("Vorlagenlauf.starten", [this] {
        // Without variants a run makes sense only when discovering, as _pruefen() then searches
        // automatically. Otherwise fertig is emitted before starten() returns, so receivers must
        // be connected beforehand.
        if (artikel.empty() || (varianten.empty() && !entdecken)) {
            _beenden();
            return;
        }
        _schritt("Vorlagenlauf._naechster", [this] { _naechster(); });
    });
}

void Vorlagenlauf::abbrechen() {
    if (fertig_gesendet_) return;
    // Set before _beenden() builds the summary, which reports this flag.
    abgebrochen = true;
    marke_ = stempel_.neu();  // everything still under way is stale now
    _timeout->stop();
    _wartetakt->stop();
    _nachfasstakt->stop();
    _ladetakt->stop();
    for (const QString& name : seitenfolge_) {
        // find() adds no empty entry for a name that has no page.
        const auto it = _seiten.find(name);
        if (it != _seiten.end() && it->second) it->second->triggerAction(QWebEnginePage::Stop);
    }
    _beenden();
}

void Vorlagenlauf::_beenden() {
    // The end is reported once, whichever way the run ends.
    if (fertig_gesendet_) return;
    // Set before the emit: a directly connected receiver that calls abbrechen() then returns at
    // once instead of causing a second report.
    fertig_gesendet_ = true;
    emit fertig(zusammenfassung(domain, ergebnisse, _optimierte_vorlagen, _neue_vorlagen, _bekannte_treffer,
                                _freie_suchen, abgebrochen, blockiergrund));
}

}  // namespace vorlagenlauf
