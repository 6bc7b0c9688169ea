// Loading a page under the account protection and the retailer's budget, routing its load
// report and time-out to the phase under way, and reading a shop's hit list: postcode once,
// settle wait, template or generic reading, up to two repeated generic readings.
#include "marktlauf/marktlauf.h"

#include "basis/text.h"
#include "basis/url.h"
#include "basis/uhr.h"
#include "browser/dienst.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "db/zeilen.h"
#include "haendler/katalog.h"
#include "kontoschutz/kontoschutz.h"
#include "sprache/sprache.h"
#include "webjs/formular.h"
#include "webjs/ruhe.h"
#include "webjs/suchskripte.h"
#include "webjs/suchtreffer.h"

#include <QUrl>

#include <algorithm>
#include <utility>

namespace marktlauf {

using sprache::t;

namespace {

// Scrolls down and back, so a shop that builds its list when it scrolls into view builds it.
const QString SCROLL_ANSTOSS = QStringLiteral(
    "(function(){try{window.scrollTo(0,600);window.setTimeout(function(){window.scrollTo(0,0);},60);}catch(e){}})();");

basis::Json vorlage_als_json(const std::optional<db::Zeile>& zeile) {
    basis::Json v = basis::Json::object();
    if (!zeile) return v;
    for (const QString& spalte : zeile->spalten()) v[spalte.toStdString()] = db::text_oder(*zeile, spalte).toStdString();
    return v;
}

}  // namespace

bool Marktlauf::_gesperrt_schliessen(const QString& grund) {
    verify_laeuft_ = false;
    maschine_laeuft_ = false;
    // The pause reason is outside text: it fills the placeholder, it is never a source text.
    const QString text = t("Lokaler Kontoschutz pausiert diesen Händler nach einer Sicherheitsseite: {grund}",
                           {{u"grund", grund.isEmpty() ? t("Zugriff blockiert") : grund}});
    _abschliessen({}, text, QStringLiteral("zugriff"));
    return false;
}

bool Marktlauf::_seite_laden(const QString& url, int basis_timeout) {
    kontoschutz::LokalerKontoschutz& schutz = kontoschutz::instanz();
    const auto [pause, grund] = schutz.blockierung(url);
    if (pause != 0) return _gesperrt_schliessen(grund);
    const qint64 warte = schutz.reservieren(url, std::max(1250, pause_ms_));
    const quint64 generation = stempel_.neu();
    laden_offen_ = false;
    if (warte > 0) {
        // Waiting for the slot counts against neither budget.
        haendler_start_ += warte;
        if (gesamt_start_) *gesamt_start_ += warte;
        _fortschritt(t("Lokaler Kontoschutz koordiniert den Seitenaufruf …"));
        _spaeter(int(std::min<qint64>(warte, std::numeric_limits<int>::max())), "Marktlauf._seite_jetzt_laden",
                 [this, url, basis_timeout, generation] { _seite_jetzt_laden(url, basis_timeout, generation); });
        return true;
    }
    return _seite_jetzt_laden(url, basis_timeout, generation);
}

bool Marktlauf::_seite_jetzt_laden(const QString& url, int basis_timeout, quint64 generation) {
    if (abgebrochen_ || !stempel_.gilt(generation) || !_haendler_offen()) return false;
    const auto [pause, grund] = kontoschutz::instanz().blockierung(url);
    if (pause != 0) return _gesperrt_schliessen(grund);
    const std::optional<qint64> frist = lade_frist(_rest_haendler_ms(), basis_timeout);
    if (!frist) {
        _haendlerbudget_erreicht();
        return false;
    }
    // Made here, not before the slot: the page before may still be at work while the run waits.
    if (std::exchange(neue_suche_, false) && seite_benutzt_) _seite_anlegen();
    lade_marke_ = generation;
    laden_offen_ = true;
    timeout_.start(*frist, generation);
    // Only web addresses are ever opened (search addresses also come from imports and
    // repairs): anything else fails as a load that did not succeed.
    if (!basis::ist_web_adresse(url)) {
        _spaeter(0, "Marktlauf._geladen", [this] { _lade_ende(false); });
        return true;
    }
    seite_benutzt_ = true;
    if (std::exchange(dienst_neuladen_, false))
        seite_->triggerAction(QWebEnginePage::ReloadAndBypassCache);
    else
        seite_->setUrl(QUrl(url));
    return true;
}

void Marktlauf::_lade_ende(bool erfolg) {
    // Only the load the current step asked for counts.
    if (!laden_offen_ || !stempel_.gilt(lade_marke_)) return;
    // A product or engine page reports once; a shop search page may load again (a postcode
    // form sent) until its reading begins.
    if (verify_laeuft_ || maschine_laeuft_ || !erfolg) laden_offen_ = false;
    _geladen(erfolg);
}

void Marktlauf::_geladen(bool erfolg) {
    if (!_haendler_offen()) return;
    if (verify_laeuft_) {
        timeout_.stop();
        if (erfolg)
            _spaeter(800, "Marktlauf._verify_seite_lesen", [this] { _verify_seite_lesen(); });
        else
            _spaeter(150, "Marktlauf._verify_naechste", [this] { _verify_naechste(); });
        return;
    }
    if (maschine_laeuft_) {
        timeout_.stop();
        if (erfolg)
            _spaeter(1800, "Marktlauf._maschine_weiter", [this] { _maschine_weiter(); });
        else
            _spaeter(200, "Marktlauf._maschine_weiter_nach_fehler", [this] { _maschine_weiter_nach_fehler(); });
        return;
    }
    if (gelesen_fuer_ == index_) return;
    timeout_.stop();
    if (!erfolg) {
        if (ueber_suchmaschine_)
            _maschine_starten(QStringLiteral("nicht_erreichbar"), 0);
        else
            _abschliessen({}, t_grund(QStringLiteral("nicht_erreichbar")), QStringLiteral("nicht_erreichbar"));
        return;
    }
    // A new document: its requests are counted afresh.
    ruhefolge_.vergessen();
    ruhe_seit_ms_ = -1;
    _skript(browser::dienst_js(), SUCHSEITE_TIMEOUT_MS, "Marktlauf._dienst_geprueft",
            [this](const QVariant& antwort) { _dienst_geprueft(browser::dienst_gesteuert(antwort)); });
}

void Marktlauf::_dienst_geprueft(bool gesteuert) {
    if (!_haendler_offen() || gelesen_fuer_ == index_) return;
    if (gesteuert) {
        _am_dienst_vorbei();
        return;
    }
    const QString plz = basis::trimmen(db_.einstellung(QStringLiteral("standort_plz"), QString()));
    if (!plz.isEmpty() && !plz_versucht_) {
        plz_versucht_ = true;
        _skript_ohne_antwort(webjs::plz_eintragen_js(plz));
        wartetakt_.start(std::max(2600, warte_ms_), stempel_.stand());
        return;
    }
    wartetakt_.start(std::max(1500, warte_ms_), stempel_.stand());
}

// A shop app's service worker answers the page's reads from its own store, which the shop never
// sees: the engine's reload past the cache loads the page without it. A page it controls again
// after that is not read fresh.
void Marktlauf::_am_dienst_vorbei() {
    if (am_dienst_vorbei_) {
        _abschliessen({}, t_grund(QStringLiteral("nicht_frisch")), QStringLiteral("nicht_frisch"));
        return;
    }
    am_dienst_vorbei_ = true;
    dienst_neuladen_ = true;
    // The reload is read anew.
    gelesen_fuer_ = -1;
    _seite_laden(seite_->url().toString(), SUCHSEITE_TIMEOUT_MS);
}

// A worker may take the page over after the load's end, while the page waits to be read, and a
// shop app shows the price it kept at once while it fetches the current one. The question how
// the page's requests stand and whether a worker controls it is put in the reading's own task
// (webjs/ruhe.h); a reading of a page a worker controls is dropped, one taken while the page's
// requests were open is taken again in the run's pacing until the page has settled, or, past
// the search page's time-out, the retailer was not read fresh.
void Marktlauf::_lesen_mit_frage(const QString& lesen_js, const char* ort, void (Marktlauf::*weiter)(const QVariant&)) {
    const QString js = QStringLiteral("window.__kvRuheLesung = (\n") + webjs::ruhe_frage_js() + QStringLiteral("\n);\n") +
                       lesen_js;
    _skript(js, SUCHSEITE_TIMEOUT_MS, ort, [this, ort, weiter](const QVariant& rohdaten) {
        // A reading the page's scripts did not answer asks nothing more of them.
        if (!rohdaten.isValid()) {
            (this->*weiter)(rohdaten);
            return;
        }
        _skript(QStringLiteral("window.__kvRuheLesung"), SUCHSEITE_TIMEOUT_MS, ort,
                [this, rohdaten, weiter](const QVariant& ruhe) { _dienst_beim_lesen(rohdaten, ruhe, weiter); });
    });
}

void Marktlauf::_dienst_beim_lesen(const QVariant& rohdaten, const QVariant& ruhe_antwort,
                                   void (Marktlauf::*weiter)(const QVariant&)) {
    if (!_haendler_offen()) return;
    const webjs::Ruhefolge::Urteil urteil = ruhefolge_.urteilen(ruhe_antwort);
    if (urteil == webjs::Ruhefolge::Urteil::dienst) {
        _am_dienst_vorbei();
        return;
    }
    if (urteil == webjs::Ruhefolge::Urteil::ruhig) {
        ruhe_seit_ms_ = -1;
        (this->*weiter)(rohdaten);
        return;
    }
    const qint64 jetzt = basis::monoton_ms();
    if (ruhe_seit_ms_ < 0) ruhe_seit_ms_ = jetzt;
    const double rest = std::min<double>(double(SUCHSEITE_TIMEOUT_MS - (jetzt - ruhe_seit_ms_)), _rest_haendler_ms());
    if (rest <= 0) {
        _abschliessen({}, t_grund(QStringLiteral("nicht_frisch")), QStringLiteral("nicht_frisch"));
        return;
    }
    _spaeter(int(std::clamp<double>(rest, 50, RUHE_TAKT_MS)), "Marktlauf._lesen", [this] { _lesen(); });
}

void Marktlauf::_zeitueberschreitung() {
    if (!_haendler_offen()) return;
    // The load is given up: its late report belongs to no step.
    laden_offen_ = false;
    if (seite_) seite_->triggerAction(QWebEnginePage::Stop);
    if (verify_laeuft_) {
        _spaeter(0, "Marktlauf._verify_naechste", [this] { _verify_naechste(); });
        return;
    }
    if (maschine_laeuft_) {
        _maschine_weiter_nach_fehler();
        return;
    }
    if (ueber_suchmaschine_)
        _maschine_starten(QStringLiteral("zeitueberschreitung"), 0);
    else
        _abschliessen({}, t_grund(QStringLiteral("zeitueberschreitung")), QStringLiteral("zeitueberschreitung"));
}

void Marktlauf::_lesen() {
    if (!_haendler_offen()) return;
    gelesen_fuer_ = index_;
    const basis::Json vorlage = vorlage_als_json(db_.suchvorlage_holen(_aktuell()));
    if (!feld(vorlage, "treffer_selektor").isEmpty()) {
        _lesen_mit_frage(webjs::treffer_lesen_js(vorlage, HOECHSTENS_TREFFER), "Marktlauf._gelesen_alt",
                         &Marktlauf::_gelesen_alt);
        return;
    }
    _generisch_lesen();
}

void Marktlauf::_generisch_lesen() {
    _lesen_mit_frage(webjs::generische_treffer_js(HOECHSTENS_TREFFER, id_.pflicht, eigenschaften_, nur_bestaetigt_),
                     "Marktlauf._gelesen", &Marktlauf::_gelesen);
}

void Marktlauf::_gelesen_alt(const QVariant& rohdaten) {
    if (!_haendler_offen()) return;
    const basis::Json liste = webjs::vorlagen_treffer_lesen(rohdaten, HOECHSTENS_TREFFER);
    _auswerten(liste, liste.empty() ? QStringLiteral("nicht_erkannt") : QStringLiteral("ok"), 0);
}

void Marktlauf::_gelesen(const QVariant& rohdaten) {
    if (!_haendler_offen()) return;
    const basis::Json antwort = webjs::generische_treffer_lesen(rohdaten, HOECHSTENS_TREFFER);
    const auto it = antwort.find("treffer");
    const basis::Json liste = it != antwort.end() && it->is_array() ? *it : basis::Json::array();
    QString zustand = feld(antwort, "zustand");
    if (zustand.isEmpty()) zustand = liste.empty() ? QStringLiteral("nicht_erkannt") : QStringLiteral("ok");
    if (liste.empty() && (zustand == u"nicht_erkannt" || zustand == u"leer") && nachfassen_ < 2) {
        ++nachfassen_;
        _fortschritt(t("{shop}: warte auf die Trefferliste …", {{u"shop", haendler::anzeigename(_aktuell())}}));
        if (!_haendler_offen()) return;
        _skript_ohne_antwort(SCROLL_ANSTOSS);
        _spaeter(1800, "Marktlauf._lesen_wiederholen", [this] { _lesen_wiederholen(); });
        return;
    }
    const auto v = antwort.find("verworfen");
    const int verworfen = v != antwort.end() && v->is_number_integer() ? int(v->get<qint64>()) : 0;
    _auswerten(liste, zustand, verworfen);
}

void Marktlauf::_lesen_wiederholen() {
    if (!_haendler_offen()) return;
    _generisch_lesen();
}

}  // namespace marktlauf
