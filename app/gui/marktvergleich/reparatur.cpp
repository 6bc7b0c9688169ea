// The search-address repair run before a browser search: each ticked retailer not yet checked
// in this window has its start page read in a hidden view, at most three at once, and the
// address its own search form uses is stored without a question. Then the controls are freed
// and the search that asked for the run starts.
#include "marktvergleich/marktvergleich_dialog.h"

#include "basis/fehler.h"
#include "basis/url.h"
#include "db/datenbank.h"
#include "haendler/suchadresse.h"
#include "marktvergleich/hintergrundansicht.h"
#include "sprache/sprache.h"
#include "webjs/formular.h"

#include <QDebug>
#include <QProgressBar>
#include <QUrl>
#include <QWebEngineView>

#include <algorithm>

namespace marktvergleich {

using sprache::t;

namespace {

constexpr int GLEICHZEITIG = 3;
// After a load report the page gets a moment for forms that scripts build late; a page that
// never reports is read in whatever state it has.
constexpr int NACH_LADEN_MS = 1800;
constexpr int SPAETESTENS_MS = 9000;

}  // namespace

void MarktvergleichDialog::_adressen_reparieren(const QStringList& domains, std::function<void()> danach) {
    // The search side refuses to start while a run is under way; a second run would mix
    // both runs' counts.
    if (_repair_aktiv > 0) return;
    QStringList offen;
    for (const QString& domain : domains)
        if (!domain.isEmpty() && !_adresse_geprueft.contains(domain) && !offen.contains(domain)) offen << domain;
    if (offen.isEmpty()) {
        if (danach) danach();
        return;
    }

    _repair_stempel.neu();
    _repair_todo = offen;
    _repair_danach = std::move(danach);
    _repair_aktiv = 0;
    _repair_views.clear();

    _sperren(true);
    balken->setVisible(true);
    balken->setRange(0, 0);
    _melden(t("Suchadressen der Händler werden geprüft …"));

    const int anfangs = std::min<int>(GLEICHZEITIG, int(offen.size()));
    // A retailer that cannot even be loaded ends at once and hands its place on, so the queue
    // may run dry before all three places are given.
    for (int i = 0; i < anfangs && !_repair_todo.isEmpty(); ++i) _repair_naechste();
}

void MarktvergleichDialog::_repair_naechste() {
    if (_repair_todo.isEmpty()) {
        if (_repair_aktiv > 0) return;
        // Taken out first, so that the follow-up runs at most once even if it starts a run.
        std::function<void()> danach = std::move(_repair_danach);
        _repair_danach = nullptr;
        _sperren(false);
        balken->setVisible(false);
        if (danach) danach();
        return;
    }

    const QString domain = _repair_todo.takeLast();
    _adresse_geprueft.insert(domain);
    ++_repair_aktiv;
    auto stand = std::make_shared<Reparaturstand>();
    stand->domain = domain;
    const quint64 marke = _repair_stempel.stand();

    const QUrl start(QStringLiteral("https://www.") + domain + u'/');
    if (!start.isValid() || !basis::ist_web_adresse(start.toString())) {
        // Nothing can be loaded, so nothing can be read: the place is free at once.
        stand->fertig = true;
        _repair_ende(stand);
        return;
    }

    QWebEngineView* ansicht = hintergrundansicht(this, QStringLiteral("marktvergleich_reparatur:") + domain);
    stand->ansicht = ansicht;
    _repair_views.push_back(ansicht);

    // Every load report, failed ones too, lets the page be read a little later; the first
    // trigger reads, the others find `fertig` set.
    connect(ansicht, &QWebEngineView::loadFinished, this,
            basis::geschuetzt_als("marktvergleich.repair_geladen", [this, marke, stand](bool) {
                browser::einmal_gestempelt(
                    NACH_LADEN_MS, this, _repair_stempel, marke, [this, stand] { _repair_form(stand); },
                    "marktvergleich.repair_lesen");
            }));
    browser::einmal_gestempelt(
        SPAETESTENS_MS, this, _repair_stempel, marke, [this, stand] { _repair_form(stand); },
        "marktvergleich.repair_spaetestens");
    ansicht->load(start);
}

void MarktvergleichDialog::_repair_form(const std::shared_ptr<Reparaturstand>& stand) {
    if (!stand || stand->fertig || stand->beendet) return;
    stand->fertig = true;
    QWebEnginePage* seite = stand->ansicht ? stand->ansicht->page() : nullptr;
    if (!seite) {
        _repair_ende(stand);
        return;
    }
    const quint64 marke = _repair_stempel.stand();
    // The engine may never answer (a page whose script never yields): the place is freed
    // after a while all the same, so the controls are not locked for good. Fifteen seconds
    // are far more than the form script needs on any page that still responds.
    browser::einmal_gestempelt(
        REPARATUR_WACHE_MS, this, _repair_stempel, marke, [this, stand] { _repair_ende(stand); },
        "marktvergleich.repair_wache");
    browser::skript_gestempelt(
        seite, this, _repair_stempel, marke, webjs::suchformular_js(),
        [this, stand](const QVariant& wert) {
            if (stand->beendet) return;
            _repair_uebernehmen(stand->domain, wert);
            _repair_ende(stand);
        },
        "marktvergleich.repair_da");
}

void MarktvergleichDialog::_repair_uebernehmen(const QString& domain, const QVariant& rohdaten) {
    try {
        const basis::Json kandidaten = webjs::suchformular_lesen(rohdaten);
        if (kandidaten.empty()) return;
        const basis::Json& erster = kandidaten.front();
        const auto neu =
            haendler::suchadresse_aus_formular(QString::fromStdString(erster.value("ziel", std::string())),
                                               QString::fromStdString(erster.value("parameter", std::string())));
        if (!neu) return;
        // Stored without a question: a consent page or another site the start page led to
        // must not become this retailer's search address.
        if (!basis::host_gehoert_zu(basis::url_host(*neu), domain)) return;
        db::Datenbank::Haendlerangaben angaben;
        angaben.such_url = *neu;
        db.haendler_setzen(domain, angaben);
    } catch (const std::exception& e) {
        // The run goes on and the old address stays; the log keeps why.
        qWarning().noquote() << QStringLiteral("Marktvergleich: Suchadresse für %1 nicht gespeichert: %2")
                                    .arg(domain, basis::fehlertext(e));
    }
}

void MarktvergleichDialog::_repair_ende(const std::shared_ptr<Reparaturstand>& stand) {
    if (!stand || stand->beendet) return;
    stand->beendet = true;
    if (_repair_aktiv > 0) --_repair_aktiv;
    QWebEngineView* ansicht = stand->ansicht.data();
    stand->ansicht = nullptr;
    _repair_views.erase(std::remove_if(_repair_views.begin(), _repair_views.end(),
                                       [ansicht](const QPointer<QWebEngineView>& v) { return !v || v == ansicht; }),
                        _repair_views.end());
    ansicht_freigeben(ansicht, this);
    _repair_naechste();
}

void MarktvergleichDialog::_repair_stoppen(bool schliessen) {
    // Retailers left in the queue are not marked as checked: the next search checks them.
    _repair_todo.clear();
    _repair_danach = nullptr;
    if (!schliessen || _repair_aktiv == 0) return;
    // Every timer, load report and answer of the run is stale from here on.
    _repair_stempel.neu();
    for (const QPointer<QWebEngineView>& ansicht : _repair_views) ansicht_freigeben(ansicht.data(), this);
    _repair_views.clear();
    _repair_aktiv = 0;
    _sperren(false);
    balken->setVisible(false);
}

}  // namespace marktvergleich
