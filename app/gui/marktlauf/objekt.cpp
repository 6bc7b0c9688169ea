// The run object: options, the derived word lists, the hidden page with its off-screen view,
// the two restartable timers, the start, and the plumbing every step goes through (guard,
// stamped timers, guarded script calls, progress).
#include "marktlauf/marktlauf.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "browser/profile.h"
#include "browser/renderansicht.h"
#include "browser/seite.h"
#include "webjs/produktdaten.h"
#include "webjs/ruhe.h"

#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

namespace marktlauf {

namespace {

QStringList ohne_leere(const QStringList& liste) {
    QStringList aus;
    for (const QString& s : liste)
        if (!s.isEmpty()) aus << s;
    return aus;
}

// A main document the server refused (403, 404, 5xx) did not load for the run's purposes:
// the engine still reports such an error page as loaded.
bool geladen(const QWebEngineLoadingInfo& info) {
    if (info.status() != QWebEngineLoadingInfo::LoadSucceededStatus) return false;
    return !(info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain && info.errorCode() >= 400);
}

}  // namespace

Marktlauf::Marktlauf(db::Datenbank& datenbank, const Laufoptionen& o, QObject* parent)
    : Lauf(parent),
      db_(datenbank),
      timeout_(this,
               [this](quint64 marke) {
                   if (stempel_.gilt(marke)) _schritt("Marktlauf._zeitueberschreitung", [this] { _zeitueberschreitung(); });
               }),
      wartetakt_(this, [this](quint64 marke) {
          if (stempel_.gilt(marke)) _schritt("Marktlauf._lesen", [this] { _lesen(); });
      }) {
    begriff_ = basis::trimmen(o.begriff);
    marke_ = basis::trimmen(o.marke);
    produkt_ = basis::trimmen(o.produkt);
    id_ = identitaet(begriff_, marke_, produkt_);
    domains_ = o.domains;
    artikel_ = o.artikel.is_object() ? o.artikel : basis::Json::object();
    mit_artikel_ = !artikel_.empty();
    eigenschaften_ = ohne_leere(o.eigenschaften);
    nur_bestaetigt_ = o.nur_bestaetigt;
    suchvarianten_ = ohne_leere(o.suchvarianten);
    if (suchvarianten_.isEmpty()) suchvarianten_ << begriff_;
    warte_ms_ = std::max(0, o.warte_ms);
    pause_ms_ = std::max(0, o.pause_ms);
    profil_ = o.profil.isEmpty() ? browser::STANDARD : o.profil;
    ueber_suchmaschine_ = o.ueber_suchmaschine;
    maschinen_liste_ = {QStringLiteral("DuckDuckGo"), QStringLiteral("Bing"), QStringLiteral("Google")};

    _seite_anlegen();
}

// Every search gets a page of its own, also at the same site: a renderer keeps in its memory what
// one document loaded (the shop's price script among it) and gives it to the next document of
// the site without asking the server. The page before goes with its view; its late reports
// reach no step.
void Marktlauf::_seite_anlegen() {
    if (seite_) {
        disconnect(seite_, nullptr, this, nullptr);
        seite_->triggerAction(QWebEnginePage::Stop);
        if (ansicht_) {
            ansicht_->hide();
            ansicht_->deleteLater();
        }
        seite_->deleteLater();
    }
    seite_benutzt_ = false;
    seite_ = browser::neue_seite(this, profil_);
    // Nobody watches the run's page: a page's own dialog must not stop the run.
    seite_->stumm_setzen(true);
    // The page's own requests are counted from each document's creation, for the reading.
    webjs::ruhe_einrichten(seite_);
    // Lazy hit lists render only in a page that is shown; the view never reaches a screen.
    ansicht_ = browser::verborgene_ansicht(seite_, this, QStringLiteral("marktlauf"));
    if (gesamt_start_) ansicht_->show();

    // A load the run stopped itself (time-out, cancel) or that a newer navigation replaced
    // reports "stopped" and belongs to no step.
    connect(seite_, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        const auto status = info.status();
        if (status == QWebEngineLoadingInfo::LoadStartedStatus || status == QWebEngineLoadingInfo::LoadStoppedStatus)
            return;
        const bool erfolg = geladen(info);
        _schritt("Marktlauf._geladen", [this, erfolg] { _lade_ende(erfolg); });
    });
    // A renderer that died leaves the load it was busy with unfinished: that load failed.
    connect(seite_, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus, int) {
                _schritt("Marktlauf._seite_beendet", [this] { _lade_ende(false); });
            });
    basis::geschuetzt("Marktlauf.seite_angelegt", [this] { emit seite_angelegt(seite_); });
}

Marktlauf::~Marktlauf() {
    // The view first: it must not outlive the page it shows.
    delete ansicht_.data();
}

void Marktlauf::starten() {
    stempel_.neu();
    if (begriff_.isEmpty() || domains_.isEmpty()) {
        _beenden();
        return;
    }
    if (ansicht_) ansicht_->show();
    gesamt_start_ = basis::monoton_ms();
    _schritt("Marktlauf._naechster", [this] { _naechster(); });
}

void Marktlauf::_fuer_messung_vorbereiten() {
    stempel_.neu();
    index_ = 0;
    ergebnisse_.clear();
    geschlossen_ = domains_.isEmpty();
    gesamt_start_ = basis::monoton_ms();
    haendler_start_ = *gesamt_start_;
    such_index_ = int(suchvarianten_.size()) - 1;  // no further variant: the evaluation closes
    gesammelt_.clear();
    rueckfall_treffer_.clear();
    maschine_erledigt_ = true;
}

// --- Plumbing

bool Marktlauf::_haendler_offen() const { return !abgebrochen_ && !geschlossen_ && index_ < domains_.size(); }

void Marktlauf::_schritt(const char* ort, const std::function<void()>& arbeit) {
    const int bei = index_;
    if (basis::geschuetzt(ort, arbeit)) return;
    // The failing step's retailer cannot be checked; the run goes on with the next one.
    if (index_ != bei || !_haendler_offen()) return;
    basis::geschuetzt(ort, [this] {
        verify_laeuft_ = false;
        maschine_laeuft_ = false;
        timeout_.stop();
        _abschliessen({}, t_grund(QStringLiteral("nicht_erreichbar")), QStringLiteral("nicht_erreichbar"));
    });
}

void Marktlauf::_spaeter(int ms, const char* ort, std::function<void()> arbeit) {
    browser::einmal_gestempelt(
        ms, this, stempel_, stempel_.stand(), [this, ort, arbeit = std::move(arbeit)] { _schritt(ort, arbeit); }, ort);
}

void Marktlauf::_skript(const QString& js, int frist_ms, const char* ort, std::function<void(const QVariant&)> antwort) {
    const quint64 marke = stempel_.stand();
    auto erledigt = std::make_shared<bool>(false);
    auto einmal = [this, erledigt, ort, antwort = std::move(antwort)](const QVariant& wert) {
        if (*erledigt) return;
        *erledigt = true;
        _schritt(ort, [&] { antwort(wert); });
    };
    browser::skript_gestempelt(seite_, this, stempel_, marke, js, einmal, ort);
    // A page that never answers must not hold the run: after the page time-out the answer
    // counts as missing.
    browser::einmal_gestempelt(frist_ms, this, stempel_, marke, [einmal] { einmal(QVariant()); }, ort);
}

void Marktlauf::_skript_ohne_antwort(const QString& js) {
    if (seite_) seite_->runJavaScript(js, webjs::DATEN_WELT);
}

void Marktlauf::_fortschritt(const QString& text) {
    const int erledigt = index_;
    const int gesamt = int(domains_.size());
    basis::geschuetzt("Marktlauf.fortschritt", [&] { emit fortschritt(erledigt, gesamt, text); });
}

QString Marktlauf::_endadresse() const { return seite_ ? seite_->url().toString() : QString(); }

void installieren() {
    fabrik_setzen([](db::Datenbank& datenbank, const Laufoptionen& optionen, QObject* eltern) -> Lauf* {
        return new Marktlauf(datenbank, optionen, eltern);
    });
}

}  // namespace marktlauf
