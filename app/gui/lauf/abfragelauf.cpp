#include "lauf/abfragelauf.h"
#include "lauf/lebende_laeufe.h"
#include "lauf/satz.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/url.h"
#include "basis/zahlen.h"
#include "browser/renderansicht.h"
#include "browser/dienst.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "db/domain.h"
#include "db/feldliste.h"
#include "kontoschutz/kontoschutz.h"
#include "sprache/sprache.h"
#include "vokabular/laufzustaende.h"
#include "webjs/einsetzen.h"
#include "webjs/feldlesen.h"
#include "webjs/produktdaten.h"
#include "webjs/ruhe.h"
#include "webjs/skriptdatei.h"

#include <QBuffer>
#include <QDebug>
#include <QElapsedTimer>
#include <QPixmap>
#include <QThreadPool>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>

namespace lauf {

using basis::Json;

const QString ANSTUPSEN_JS = webjs::skript(u"lauf/skripte/anstupsen.js");
const QString DYNAMIK_ANSTUPSEN_JS = webjs::skript(u"lauf/skripte/dynamik_anstupsen.js");

namespace {

// Scrolls the price element into the middle of the view before the picture is taken.
const QString SCROLL_JS = webjs::skript(u"lauf/skripte/preisstelle_zeigen.js");

// The name of the reading installed before a load on the run's pages.
const QString VORAB_NAME = QStringLiteral("kelvaro-vorablesung");
const QString VORAB_BIBLIOTHEK = QStringLiteral("kelvaro-vorablesung-bibliothek");

// How long the first read waits for the installed reading's report after the load's.
constexpr qint64 VORAB_FRIST_MS = 500;

namespace zustand = vokabular::laufzustand;

const QString TEXT_BLOCKIERT = zustand::BLOCKIERT.toString();
const QString TEXT_UNERREICHBAR = zustand::UNERREICHBAR.toString();
const QString TEXT_ZEIT = zustand::ZEIT.toString();
const QString TEXT_NICHT_FRISCH = zustand::NICHT_FRISCH.toString();
const QString TEXT_KEINE_ANTWORT = zustand::KEINE_ANTWORT.toString();

// Why a page's renderer ended, as the status of the posting it was reading.
QString absturzgrund(QWebEnginePage::RenderProcessTerminationStatus status) {
    switch (status) {
    case QWebEnginePage::CrashedTerminationStatus:
        return zustand::ABSTURZ.toString();
    case QWebEnginePage::KilledTerminationStatus:
        return zustand::ABSTURZ_BEENDET.toString();
    case QWebEnginePage::AbnormalTerminationStatus:
    case QWebEnginePage::NormalTerminationStatus:
        break;
    }
    return zustand::ABSTURZ_UNERWARTET.toString();
}

std::atomic<quint64> naechster_token{1};

// Real time in µs since the epoch, the clock a page's own timing counts from.
qint64 epoch_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

QString q(const std::string& s) { return QString::fromStdString(s); }

using satz::glied;
using satz::text_von;

[[noreturn]] void keine_ganze_zahl(const QString& was) {
    throw basis::Eingabefehler(sprache::t("Keine ganze Zahl: {wert}", {{u"wert", was}}));
}

qint64 ganz_aus_text(const QString& text) {
    const auto z = basis::ganzzahl_lesen(basis::trimmen(text));
    if (!z) keine_ganze_zahl(text);
    return *z;
}

qint64 ganz_aus_double(double d) {
    if (!std::isfinite(d) || std::fabs(d) > 9.0e18) keine_ganze_zahl(basis::float_text(d));
    return qint64(std::trunc(d));
}

// A whole number from a setting: an integer, a real number cut toward zero, or a text
// that spells a whole number.
qint64 ganz(const QVariant& wert) {
    switch (wert.typeId()) {
    case QMetaType::Bool:
        return wert.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return wert.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return ganz_aus_double(wert.toDouble());
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return ganz_aus_text(wert.toString());
    default:
        keine_ganze_zahl(wert.toString());
    }
}

qint64 ganz(const Json& wert) {
    if (wert.is_boolean()) return wert.get<bool>() ? 1 : 0;
    if (wert.is_number_integer()) return wert.get<qint64>();
    if (wert.is_number_unsigned()) return qint64(wert.get<quint64>());
    if (wert.is_number_float()) return ganz_aus_double(wert.get<double>());
    if (wert.is_string()) return ganz_aus_text(q(wert.get<std::string>()));
    keine_ganze_zahl(text_von(wert));
}

std::optional<double> reell(const QVariant& wert) {
    switch (wert.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return wert.toDouble();
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return basis::float_lesen(wert.toString());
    default:
        return std::nullopt;
    }
}

std::optional<double> reell(const Json& wert) {
    if (wert.is_number()) return wert.get<double>();
    if (wert.is_string()) return basis::float_lesen(q(wert.get<std::string>()));
    return std::nullopt;
}

// The article id of a posting, sent with every signal.
qint64 artikel_id(const Json& posting) {
    const Json& id = glied(glied(posting, "artikel"), "id");
    if (id.is_null()) throw basis::Eingabefehler(sprache::t("Der Posten hat keine Artikelnummer."));
    if (id.is_boolean()) keine_ganze_zahl(text_von(id));
    if (id.is_number_float()) {
        const double d = id.get<double>();
        if (d != std::trunc(d)) keine_ganze_zahl(text_von(id));
    }
    return ganz(id);
}

// Only http and https pages with a host are ever loaded.
bool ladbar(const QString& adresse) {
    const QUrl url(adresse, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString schema = url.scheme().toLower();
    return schema == QStringLiteral("http") || schema == QStringLiteral("https");
}

// The profile a posting is read in ("Standard" for none).
QString profil_von(const Json& posting) {
    const QString name = text_von(glied(posting, "profil"));
    return name.isEmpty() ? browser::STANDARD : name;
}

// Whether a field needs the page's images: the product-image field without a stored value,
// or read through a selector of its own.
bool braucht_bilder(const Json& feld) {
    if (!feld.is_object() || !db::ist_produktbild_feld(feld)) return false;
    const QString wert = basis::trimmen(text_von(glied(feld, "letzter_wert")));
    const QString selektor = basis::trimmen(text_von(glied(feld, "selektor")));
    return wert.isEmpty() || selektor != QStringLiteral("@image");
}

QString code_praefix(const QString& text, qsizetype n) {
    const std::u32string punkte = basis::codepunkte(text);
    if (qsizetype(punkte.size()) <= n) return text;
    return basis::aus_codepunkten(punkte.substr(0, size_t(n)));
}

Json feldergebnis(const Json& feld, const QString& status) {
    Json r = Json::object();
    r["feld_id"] = glied(feld, "id");
    r["wert"] = "";
    r["zahl"] = nullptr;
    r["waehrung"] = nullptr;
    r["status"] = status.toStdString();
    r["ausweichweg"] = "";
    return r;
}

// The short page record of a posting that was never read.
Json kurzer_seitensatz(const QString& seitenstatus) {
    Json r = Json::object();
    r["feld_id"] = "__aktion__";
    r["streichpreis"] = "";
    r["aktion_text"] = "";
    r["staffel"] = "";
    r["staffelpreis"] = "";
    r["staffelmenge"] = "";
    r["seitenstatus"] = seitenstatus.toStdString();
    r["status"] = "ok";
    r["wert"] = "";
    r["zahl"] = nullptr;
    r["waehrung"] = nullptr;
    r["ausweichweg"] = "";
    return r;
}

const Json& felder_von(const Json& posting) {
    static const Json keine = Json::array();
    const Json& f = glied(posting, "felder");
    return f.is_array() ? f : keine;
}

// The runs alive in the process, each with what its page owes it: whether the run waits for
// an answer of its page, and that page.
struct LebenderLauf {
    const Abfragelauf* lauf;
    std::function<std::pair<bool, const QWebEnginePage*>()> wartet;
};

std::vector<LebenderLauf>& laeufe() {
    static std::vector<LebenderLauf> liste;
    return liste;
}

}  // namespace

Json _felder_als_dicts(const Json& felder) {
    Json neu = Json::array();
    if (!felder.is_array()) return neu;
    for (const Json& eintrag : felder) {
        if (eintrag.is_object()) {
            neu.push_back(eintrag);
            continue;
        }
        bool paare = eintrag.is_array();
        if (paare) {
            for (const Json& p : eintrag) {
                if (!p.is_array() || p.size() != 2 || !p[0].is_string()) {
                    paare = false;
                    break;
                }
            }
        }
        if (!paare) {
            // Left as it is: the step that reads it fails inside the guard.
            neu.push_back(eintrag);
            continue;
        }
        Json m = Json::object();
        for (const Json& p : eintrag) m[p[0].get<std::string>()] = p[1];
        neu.push_back(std::move(m));
    }
    return neu;
}

// --- Construction

namespace {

// CBOR reads every positive whole number back as unsigned. A posting whose whole numbers
// were signed (the sources' records: as SQLite gives them) gets them signed again, one read
// from a text keeps them unsigned, so an unpacked posting has the kinds of the one packed.
// The packed form is one byte for that, then the CBOR.
bool positive_mit_vorzeichen(const Json& wert) {
    if (wert.is_structured()) return std::any_of(wert.begin(), wert.end(), positive_mit_vorzeichen);
    return wert.is_number_integer() && !wert.is_number_unsigned() && wert.get<std::int64_t>() >= 0;
}

void ganzzahlen_vorzeichen(Json& wert) {
    if (wert.is_structured()) {
        for (Json& kind : wert) ganzzahlen_vorzeichen(kind);
    } else if (wert.is_number_unsigned()) {
        const std::uint64_t zahl = wert.get<std::uint64_t>();
        if (zahl <= std::uint64_t(std::numeric_limits<std::int64_t>::max())) wert = std::int64_t(zahl);
    }
}

}  // namespace

Postenliste::Postenliste(Json liste) {
    if (!liste.is_array()) return;
    gepackt_.reserve(liste.size());
    for (Json& p : liste) {
        gepackt_.push_back(packen(p));
        p = Json();  // freed as it is packed
    }
}

std::string Postenliste::packen(const Json& posten) {
    std::string aus(1, positive_mit_vorzeichen(posten) ? 's' : 'u');
    Json::to_cbor(posten, aus);
    return aus;
}

Json Postenliste::entpacken(const std::string& gepackt) {
    if (gepackt.empty()) return Json();
    Json wert = Json::from_cbor(gepackt.begin() + 1, gepackt.end());
    if (gepackt.front() == 's') ganzzahlen_vorzeichen(wert);
    return wert;
}

const Json& Postenliste::operator[](std::size_t i) const {
    auto stelle = offen_.find(i);
    if (stelle == offen_.end()) stelle = offen_.emplace(i, entpacken(gepackt_[i])).first;
    return stelle->second;
}

const Json& Postenliste::at(std::size_t i) const {
    if (i >= gepackt_.size()) throw std::out_of_range("Postenliste: Index außerhalb der Posten");
    return (*this)[i];
}

void Postenliste::freigeben_bis(std::size_t i) { offen_.erase(offen_.begin(), offen_.lower_bound(i)); }

Json Postenliste::als_json() const {
    Json liste = Json::array();
    for (const std::string& p : gepackt_) liste.push_back(entpacken(p));
    return liste;
}

Laufposten Abfragelauf::vorbereiten(Json posten) {
    if (posten.is_null()) posten = Json::array();
    if (!posten.is_array()) throw basis::Eingabefehler(sprache::t("Die Posten sind keine Liste."));
    for (Json& p : posten) {
        if (!p.is_object()) continue;
        const Json& felder = glied(p, "felder");
        if (!felder.is_array()) continue;
        const bool alle_objekte = std::all_of(felder.begin(), felder.end(), [](const Json& f) { return f.is_object(); });
        if (!alle_objekte) p["felder"] = _felder_als_dicts(felder);
    }
    Laufposten fertig;
    // One variant list per retailer domain, shared by its postings, so a variant learned
    // from one repaired page is offered to the retailer's later pages of this run.
    std::map<QString, std::shared_ptr<Json>> je_domain;
    fertig.domains.reserve(posten.size());
    fertig.posten.reservieren(posten.size());
    for (Json& p : posten) {
        QString domain;
        if (p.is_object()) {
            const Json& url = glied(glied(p, "artikel"), "url");
            if (url.is_string()) domain = db::domain_von(q(url.get<std::string>()));
        }
        std::shared_ptr<Json>& liste = je_domain[domain];
        if (p.is_object() && p.contains("vorlagen")) {
            if (!liste && p["vorlagen"].is_array()) liste = std::make_shared<Json>(std::move(p["vorlagen"]));
            p.erase("vorlagen");
        }
        fertig.domains.push_back(domain);
        fertig.posten.anhaengen(p);
        p = Json();  // freed as it is packed
    }
    fertig.vorlagen.reserve(fertig.domains.size());
    for (const QString& domain : fertig.domains) {
        std::shared_ptr<Json>& liste = je_domain[domain];
        if (!liste) liste = std::make_shared<Json>(Json::array());
        fertig.vorlagen.push_back(liste);
    }
    return fertig;
}

Abfragelauf::Abfragelauf(Json posten, const QVariant& standard_warte_ms, const QVariant& timeout_s,
                         const QVariant& pause_ms, const QVariant& nachfassen_ms, QObject* parent,
                         const QString& beleg_modus, const QVariant& beleg_schwelle)
    : Abfragelauf(vorbereiten(std::move(posten)), standard_warte_ms, timeout_s, pause_ms, nachfassen_ms, parent,
                  beleg_modus, beleg_schwelle) {}

Abfragelauf::Abfragelauf(Laufposten vorbereitet, const QVariant& standard_warte_ms, const QVariant& timeout_s,
                         const QVariant& pause_ms, const QVariant& nachfassen_ms, QObject* parent,
                         const QString& beleg_modus, const QVariant& beleg_schwelle)
    : QObject(parent),
      posten_(std::move(vorbereitet.posten)),
      vorlagen_(std::move(vorbereitet.vorlagen)),
      domains_(std::move(vorbereitet.domains)) {
    // Postings not made ready by vorbereiten() are made ready here, so every index has its list.
    const std::size_t n = posten_.size();
    if (vorlagen_.size() != n || domains_.size() != n) {
        Laufposten neu = vorbereiten(posten_.als_json());
        posten_ = std::move(neu.posten);
        vorlagen_ = std::move(neu.vorlagen);
        domains_ = std::move(neu.domains);
    }
    standard_warte_ = std::max<qint64>(0, ganz(standard_warte_ms));
    timeout_ms_ = std::max<qint64>(5, ganz(timeout_s)) * 1000;
    pause_ms_ = std::max<qint64>(0, ganz(pause_ms));
    nachfassen_ms_ = std::max<qint64>(0, ganz(nachfassen_ms));

    QString modus = basis::trimmen(beleg_modus).toLower();
    if (modus.isEmpty()) modus = QStringLiteral("aus");
    static const QStringList MODI{QStringLiteral("aus"), QStringLiteral("text"), QStringLiteral("bild"),
                                  QStringLiteral("beides")};
    beleg_modus_ = MODI.contains(modus) ? modus : QStringLiteral("aus");

    const auto schwelle = reell(beleg_schwelle);
    if (!schwelle) {
        beleg_schwelle_ = 5.0;
    } else {
        beleg_schwelle_ = (std::isnan(*schwelle) || *schwelle < 0.0) ? 0.0 : *schwelle;
    }

    stand_.lesebudget_ms = nachfassen_ms_;
    stand_.bekannt_fehlt_ab_ms = 0;
    token_ = naechster_token.fetch_add(1);

    // Each timer hands its mark back; a mark of an earlier step is dropped.
    reparaturfrist_ = std::make_unique<basis::Takt>(this, [this](quint64 m) {
        if (stempel_gilt(m)) geschuetzt("_reparatur_beenden", [this] { _reparatur_beenden(); });
    });
    timeout_ = std::make_unique<basis::Takt>(this, [this](quint64 m) {
        if (stempel_gilt(m) && phase_ == Phase::laden)
            geschuetzt("_zeitueberschreitung", [this] { _zeitueberschreitung(); });
    });
    wartetakt_ = std::make_unique<basis::Takt>(this, [this](quint64 m) {
        if (stempel_gilt(m) && phase_ == Phase::erste_wartezeit) geschuetzt("_auslesen", [this] { _auslesen(); });
    });
    nachfasstakt_ = std::make_unique<basis::Takt>(this, [this](quint64 m) {
        if (stempel_gilt(m) && phase_ == Phase::lesen)
            geschuetzt("_lesen_anstossen", [this] { _lesen_anstossen(); });
    });
    vorabfrist_ = std::make_unique<basis::Takt>(this, [this](quint64 m) {
        if (!stempel_gilt(m) || phase_ != Phase::erste_wartezeit || !vorab_warten_) return;
        // The handed-over reading did not come (no injected document, an answer too large
        // for the bridge): the page is read after its load as without it.
        vorab_warten_ = false;
        vorab_aufgegeben_ = true;
        if (bildseite_aktiv_ && seite_) anstupsen(ANSTUPSEN_JS);
        geschuetzt("_auslesen", [this] { _auslesen(); });
    });
    ladetakt_ = std::make_unique<basis::Takt>(this, [this](quint64 m) {
        if (stempel_gilt(m) && phase_ == Phase::slot)
            geschuetzt("_geschuetzt_laden", [this] { _geschuetzt_laden(); });
    });
    // The deadline belongs to the posting, not to one step: its mark is the posting number.
    frist_ = std::make_unique<basis::Takt>(this, [this](quint64 m) {
        if (!laeuft() || m != quint64(index_) + 1) return;
        if (phase_ == Phase::laden || phase_ == Phase::erste_wartezeit || phase_ == Phase::lesen)
            geschuetzt("_frist_abgelaufen", [this] { _frist_abgelaufen(); });
    });
    skriptfrist_ = std::make_unique<basis::Takt>(this, [this](quint64 m) {
        if (stempel_gilt(m) && phase_ == Phase::lesen && lesung_offen_)
            geschuetzt("_keine_antwort", [this] { _keine_antwort(); });
    });
    // Last: a constructor that throws leaves nothing behind.
    laeufe().push_back({this, [this] { return std::pair<bool, const QWebEnginePage*>(wartet_auf_seite(), seite_.data()); }});
}

Abfragelauf::~Abfragelauf() {
    std::erase_if(laeufe(), [this](const LebenderLauf& l) { return l.lauf == this; });
    abgebrochen_ = true;
    ++stempel_;
    delete vorrat_.data();
    for (auto& [seite, ansicht] : beleg_ansichten_) delete ansicht.data();
    beleg_ansichten_.clear();
    // Pages go before the members their signals would reach.
    for (auto& [name, info] : seiten_) {
        if (!info.seite) continue;
        disconnect(info.seite, nullptr, this, nullptr);
        delete info.seite.data();
    }
    seiten_.clear();
    // The postings of a large run take the better part of a second to free: freed beside.
    if (posten_.size() > 1000) {
        auto rest = std::make_shared<Postenliste>(std::move(posten_));
        QThreadPool::globalInstance()->start([rest] { *rest = Postenliste(); });
    }
}

// --- Public operations

void Abfragelauf::starten() {
    if (phase_ != Phase::erstellt) return;  // a run is started once
    if (posten_.empty()) {
        phase_ = Phase::ende;
        fertig_melden();
        return;
    }
    geschuetzt("_naechster", [this] { _naechster(); });
}

void Abfragelauf::abbrechen() {
    if (fertig_gesendet_) return;
    abgebrochen_ = true;
    phase_ = Phase::abgebrochen;
    neuer_stempel();
    timeout_->stop();
    wartetakt_->stop();
    nachfasstakt_->stop();
    ladetakt_->stop();
    reparaturfrist_->stop();
    vorabfrist_->stop();
    frist_->stop();
    skriptfrist_->stop();
    lesung_offen_ = false;
    reparatur_aktiv_ = false;
    for (auto& [name, info] : seiten_) {
        if (info.seite) info.seite->triggerAction(QWebEnginePage::Stop);
    }
    ansichten_verwerfen();
    vorrat_verwerfen();
    fertig_melden();
}

void Abfragelauf::gruppe_anhalten(const QVariant& artikel_id_wert, const QString& grund) {
    if (index_ >= int(posten_.size())) return;
    const Json& p = _aktuell();
    const qint64 aktuell = artikel_id(p);
    const qint64 gegeben = ganz(artikel_id_wert);
    if (aktuell != gegeben) return;
    if (!basis::json_wahr(glied(p, "vorabtest"))) return;
    angehaltene_gruppen_[_gruppenschluessel(p)] = grund;
}

const Json& Abfragelauf::vorlagen(int index) const {
    static const Json LEER = Json::array();
    if (index < 0 || index >= int(vorlagen_.size())) return LEER;
    return *vorlagen_[std::size_t(index)];
}

void Abfragelauf::variante_anbieten(const QString& domain, const Json& variante) {
    const Json& name = glied(variante, "name");
    for (std::size_t i = 0; i < vorlagen_.size(); ++i) {
        if (domains_[i] != domain) continue;
        Json& liste = *vorlagen_[i];
        const bool bekannt = std::any_of(liste.begin(), liste.end(), [&](const Json& v) {
            return v.is_object() && v.contains("name") && v["name"] == name;
        });
        if (!bekannt) liste.push_back(variante);
    }
}

Abfragelauf::Gruppenschluessel Abfragelauf::_gruppenschluessel(const Json& eintrag) {
    const Json& artikel = glied(eintrag, "artikel");
    QString netzort;
    const Json& url = glied(artikel, "url");
    if (url.is_string()) {
        QString adresse = q(url.get<std::string>());
        if (!adresse.contains(QStringLiteral("://"))) adresse.prepend(QStringLiteral("https://"));
        const basis::UrlTeile teile = basis::url_teilen(adresse);
        netzort = teile.netzort;
        // An unbalanced IPv6 bracket makes the address unreadable.
        if (netzort.count(QLatin1Char('[')) != netzort.count(QLatin1Char(']'))) netzort.clear();
        netzort = basis::falten(netzort);
    }
    const QString profil = text_von(glied(eintrag, "profil"));
    const QString vorlage = text_von(glied(artikel, "vorlage_name"));
    return {netzort, profil, vorlage};
}

// --- Pages and views

browser::BrowserSeite* Abfragelauf::_seite_fuer(const QString& profilname) {
    const QString name = profilname.isEmpty() ? browser::STANDARD : profilname;
    seiten_erneuern(name);
    const auto it = seiten_.find(name);
    if (it != seiten_.end() && it->second.seite) return it->second.seite;
    browser::BrowserSeite* seite = vorrat_nehmen(name);
    if (!seite) seite = browser::neue_seite(this, name);
    // Nobody watches the run's pages: a page's dialog must not stop the run.
    seite->stumm_setzen(true);
    // Nor their icon: without a cache the shop would be asked for it at every page.
    seite->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    webjs::ruhe_einrichten(seite);
    QPointer<QWebEnginePage> p(seite);
    connect(seite, &QWebEnginePage::loadStarted, this, [this, p] {
        if (p) _geladen_gestartet(p);
    });
    // A load's end comes in two signals: loadFinished, which only says whether it succeeded,
    // and loadingChanged, which also carries the server's answer to the main document (Qt 6.4
    // sends it second). A failed load is judged once both are there, so that a page the
    // server says is gone is told from one that cannot be reached.
    connect(seite, &QWebEnginePage::loadingChanged, this, [this, p](const QWebEngineLoadingInfo& info) {
        if (!p || p != seite_.data()) return;
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
            http_status_ = 0;
            http_bekannt_ = false;
            return;
        }
        http_status_ = info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain ? info.errorCode() : 0;
        http_bekannt_ = true;
        if (ende_wartet_) {
            ende_wartet_ = false;
            _geladen(p, false);
        }
    });
    connect(seite, &QWebEnginePage::loadFinished, this, [this, p](bool erfolg) {
        if (!p) return;
        if (!erfolg && p == seite_.data() && !http_bekannt_) {
            ende_wartet_ = true;
            return;
        }
        _geladen(p, erfolg);
    });
    connect(seite, &browser::BrowserSeite::skriptmeldung, this, [this, p](const QVariantMap& daten) {
        if (p) geschuetzt("_vorablesung", [&] { _vorablesung(p, daten); });
    });
    connect(seite, &QWebEnginePage::renderProcessTerminated, this,
            [this, p](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (p) geschuetzt("_seite_beendet", [&] { _seite_beendet(p, status); });
            });
    Seiteninfo info;
    info.seite = seite;
    seiten_[name] = info;
    return seite;
}

QWebEngineView* Abfragelauf::_renderansicht_fuer(QWebEnginePage* seite) {
    auto it = beleg_ansichten_.find(seite);
    if (it != beleg_ansichten_.end() && it->second) return it->second;
    QWebEngineView* ansicht = browser::verborgene_ansicht(seite);
    beleg_ansichten_[seite] = ansicht;
    return ansicht;
}

void Abfragelauf::seite_zum_erneuern(QWebEnginePage* seite) {
    if (Seiteninfo* info = info_von(seite)) info->erneuern = true;
}

// Drops the pages marked to be made anew (only that of profile `nur` when given), so the
// next use makes a fresh one. Called from timers and the run's own steps only, never from a
// signal of the page; the page and its view go through deleteLater all the same, as a late
// engine call may still be queued for them.
void Abfragelauf::seiten_erneuern(const QString& nur) {
    for (auto it = seiten_.begin(); it != seiten_.end();) {
        Seiteninfo& info = it->second;
        if (!info.erneuern || !info.seite || info.seite == seite_ || (!nur.isEmpty() && it->first != nur)) {
            ++it;
            continue;
        }
        browser::BrowserSeite* alt = info.seite;
        const auto ansicht = beleg_ansichten_.find(alt);
        if (ansicht != beleg_ansichten_.end()) {
            if (ansicht->second) {
                ansicht->second->hide();
                ansicht->second->deleteLater();
            }
            beleg_ansichten_.erase(ansicht);
        }
        disconnect(alt, nullptr, this, nullptr);
        alt->triggerAction(QWebEnginePage::Stop);
        alt->deleteLater();
        it = seiten_.erase(it);
    }
}

void Abfragelauf::vorrat_anlegen() {
    const std::size_t naechster = std::size_t(index_) + 1;
    if (naechster >= posten_.size() || !posten_[naechster].is_object()) return;
    const Json& p = posten_[naechster];
    const QString name = profil_von(p);
    const QString adresse = basis::adresse_ergaenzen(text_von(glied(glied(p, "artikel"), "url")));
    if (!ladbar(adresse)) return;
    // Every posting gets a page of its own, also where it stays at the site: a renderer keeps
    // in its memory what one document loaded (the shop's price script among it) and gives it
    // to the next document of the site without asking the server.
    if (vorrat_ && vorrat_profil_ == name) return;
    vorrat_verwerfen();
    // Without it (a damaged profile record, field records the reading cannot take) the next
    // posting makes its page itself and meets the fault there.
    try {
        browser::BrowserSeite* seite = browser::neue_seite(this, name);
        seite->stumm_setzen(true);
        webjs::ruhe_einrichten(seite);
        vorrat_ = seite;
        vorrat_profil_ = name;
        // The library's own text, as the page will have it injected, so that its compiled
        // code is found again; then one reading of a small page of its own.
        seite->runJavaScript(webjs::vorablese_bibliothek_js(), webjs::DATEN_WELT);
        seite->runJavaScript(webjs::vorablese_aufwaermen_js(felder_von(p)), webjs::DATEN_WELT);
    } catch (const std::exception&) {
    }
}

browser::BrowserSeite* Abfragelauf::vorrat_nehmen(const QString& profilname) {
    if (!vorrat_ || vorrat_profil_ != profilname) return nullptr;
    browser::BrowserSeite* seite = vorrat_;
    vorrat_ = nullptr;
    return seite;
}

void Abfragelauf::vorrat_verwerfen() {
    if (vorrat_) vorrat_->deleteLater();
    vorrat_ = nullptr;
}

void Abfragelauf::ansichten_verwerfen() {
    for (auto& [seite, ansicht] : beleg_ansichten_) {
        if (!ansicht) continue;
        ansicht->hide();
        ansicht->deleteLater();
    }
    beleg_ansichten_.clear();
}

Abfragelauf::Seiteninfo* Abfragelauf::info_von(QWebEnginePage* seite) {
    for (auto& [name, info] : seiten_) {
        if (info.seite == seite) return &info;
    }
    return nullptr;
}

QString Abfragelauf::seitentitel() const { return seite_ ? seite_->title() : QString(); }

// --- Guard

void Abfragelauf::geschuetzt(const char* wo, const std::function<void()>& schritt) {
    try {
        schritt();
        return;
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Abfragelauf %1: Fehler in %2: %3")
                                    .arg(token_)
                                    .arg(QString::fromLatin1(wo), basis::fehlertext(e));
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Abfragelauf %1: unbekannter Fehler in %2")
                                    .arg(token_)
                                    .arg(QString::fromLatin1(wo));
    }
    _rueckruf_fehler(QString::fromLatin1(wo));
}

void Abfragelauf::_rueckruf_fehler(const QString& wo) {
    if (im_rueckruf_fehler_) return;
    im_rueckruf_fehler_ = true;
    try {
        nachfasstakt_->stop();
        reparaturfrist_->stop();
        timeout_->stop();
        wartetakt_->stop();
        vorabfrist_->stop();
        frist_->stop();
        skriptfrist_->stop();
        lesung_offen_ = false;
        // After the delivery of the posting only the move on may be missing.
        if (laeuft() && phase_ == Phase::abschluss && zugestellt_bis_ == quint64(index_) + 1) {
            weiter_ohne_ergebnis();
        } else if (laeuft() && phase_ != Phase::pause && phase_ != Phase::ende) {
            if (reparatur_aktiv_ && reparatur_basis_ && reparatur_basis_->is_array() && !reparatur_basis_->empty()) {
                reparatur_aktiv_ = false;
                const Json basis_kopie = *reparatur_basis_;
                _abschliessen(basis_kopie);
            } else {
                reparatur_aktiv_ = false;
                _alle_felder_mit_status(zustand::INTERN.mit(wo));
            }
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Abfragelauf %1: Fehler beim Abschluss nach %2: %3")
                                    .arg(token_)
                                    .arg(wo, basis::fehlertext(e));
        // The posting still ends and the run goes on, so a quiet run always ends.
        try {
            weiter_ohne_ergebnis();
        } catch (...) {
        }
    } catch (...) {
        try {
            weiter_ohne_ergebnis();
        } catch (...) {
        }
    }
    im_rueckruf_fehler_ = false;
}

// Moves on from the current posting: advances the index once, schedules the next posting
// after the pause and reports progress. Emits no `ergebnis` itself, so the error path can
// use it when finishing a posting failed and the run must still go on.
void Abfragelauf::weiter_ohne_ergebnis() {
    if (abgebrochen_ || phase_ == Phase::pause || phase_ == Phase::ende) return;
    if (index_ >= int(posten_.size())) return;
    zugestellt_bis_ = quint64(index_) + 1;
    ++index_;
    phase_ = Phase::pause;
    const quint64 m = neuer_stempel();
    zeitanteile_.warten_ms += pause_ms_;
    basis::einmal(int(std::min<qint64>(pause_ms_, std::numeric_limits<int>::max())), this, [this, m] {
        if (stempel_gilt(m) && phase_ == Phase::pause) geschuetzt("_naechster", [this] { _naechster(); });
    });
    const int n = int(posten_.size());
    emit fortschritt(index_, n,
                     sprache::t("{index} von {anzahl} erledigt", {{u"index", basis::ganz_anzeige(index_)}, {u"anzahl", basis::ganz_anzeige(n)}}));
}

// --- Small helpers

const Json& Abfragelauf::_aktuell() const {
    if (index_ < 0 || index_ >= int(posten_.size())) throw std::out_of_range("Abfragelauf: Index außerhalb der Posten");
    return posten_[size_t(index_)];
}

bool Abfragelauf::laeuft() const { return !abgebrochen_ && index_ < int(posten_.size()); }

quint64 Abfragelauf::neuer_stempel() { return ++stempel_; }

void Abfragelauf::fertig_melden() {
    if (fertig_gesendet_) return;
    fertig_gesendet_ = true;
    emit fertig();
}

void Abfragelauf::anstupsen(const QString& skript) {
    if (seite_) seite_->runJavaScript(skript, webjs::DATEN_WELT);
}

// --- One posting: take up, load, read

void Abfragelauf::_naechster() {
    if (abgebrochen_) return;
    // The postings read are packed again only: the one before stays, a step of it may still
    // be on its way out.
    if (index_ > 1) posten_.freigeben_bis(std::size_t(index_) - 1);
    const int n = int(posten_.size());
    if (index_ >= n) {
        ansichten_verwerfen();
        vorrat_verwerfen();
        phase_ = Phase::ende;
        seite_ = nullptr;
        seiten_erneuern();
        neuer_stempel();
        fertig_melden();
        return;
    }
    if (wartet_vor_seite()) {
        phase_ = Phase::pause;
        const quint64 m = neuer_stempel();
        basis::einmal(WARTEN_VOR_SEITE_MS, this, [this, m] {
            if (stempel_gilt(m) && phase_ == Phase::pause) geschuetzt("_naechster", [this] { _naechster(); });
        });
        return;
    }
    phase_ = Phase::aufnahme;
    neuer_stempel();
    slot_verfallen_ = false;
    start_gesehen_ = false;
    lesung_offen_ = false;
    seite_ = nullptr;
    ladeadresse_.clear();
    bildseite_aktiv_ = false;
    const Json& p = _aktuell();
    reparatur_aktiv_ = false;
    reparatur_versucht_ = false;
    reparatur_basis_.reset();
    am_dienst_vorbei_ = false;
    dienst_offen_ = false;
    ruhefolge_.vergessen();
    const Json& artikel = glied(p, "artikel");

    const auto angehalten = angehaltene_gruppen_.find(_gruppenschluessel(p));
    if (angehalten != angehaltene_gruppen_.end() && !angehalten->second.isEmpty() &&
        !basis::json_wahr(glied(p, "vorabtest"))) {
        ++vorab_uebersprungen_;
        const QString status = zustand::VORABTEST.mit(angehalten->second);
        Json liste = Json::array();
        for (const Json& feld : felder_von(p)) liste.push_back(feldergebnis(feld, status));
        liste.push_back(kurzer_seitensatz(status));
        _abschliessen(liste);
        return;
    }

    const QString nummer = text_von(glied(artikel, "eigene_nummer"));
    emit fortschritt(index_, n, sprache::t("{nummer} wird abgefragt …", {{u"nummer", nummer}}));
    if (!laeuft()) return;  // cancelled from the progress handler

    // Only an address without any scheme gets "https://"; "file:///x" stays itself and is
    // refused below, never read as the host "file".
    const QString adresse = basis::adresse_ergaenzen(text_von(glied(artikel, "url")));

    try {
        // Made ahead for this posting: its page replaces the profile's, and with it the renderer
        // that holds what the earlier documents loaded.
        if (vorrat_ && vorrat_profil_ == profil_von(p)) {
            const auto bisher = seiten_.find(vorrat_profil_);
            if (bisher != seiten_.end() && bisher->second.seite) bisher->second.erneuern = true;
        }
        seite_ = _seite_fuer(text_von(glied(p, "profil")));
        http_status_ = 0;
        http_bekannt_ = false;
        ende_wartet_ = false;
    } catch (const basis::Laufzeitfehler& f) {
        // A damaged profile record loads nothing; its reason is the status.
        _alle_felder_mit_status(f.meldung());
        return;
    }
    bool bilder = false;
    for (const Json& feld : felder_von(p)) bilder = bilder || braucht_bilder(feld);
    browser::seitenbilder_setzen(seite_, browser::bilder_laden_aktiv() || bilder);
    bildseite_aktiv_ = bilder;
    const auto vorhanden = beleg_ansichten_.find(seite_.data());
    if (bilder) {
        _renderansicht_fuer(seite_)->show();
        try {
            seite_->setVisible(true);
        } catch (...) {
        }
    } else if (vorhanden != beleg_ansichten_.end() && vorhanden->second) {
        vorhanden->second->hide();
    }

    // Anything but an http(s) address with a host never reaches the engine.
    if (!ladbar(adresse)) {
        _alle_felder_mit_status(TEXT_UNERREICHBAR);
        return;
    }

    const auto [rest, grund] = kontoschutz::instanz().blockierung(adresse);
    if (rest > 0) {
        const QString status = zustand::PAUSIERT.mit(grund.isEmpty() ? TEXT_BLOCKIERT : grund);
        _alle_felder_mit_status(status, status);
        return;
    }
    ladeadresse_ = adresse;
    const qint64 warten = kontoschutz::instanz().reservieren(adresse, std::max<qint64>(1250, pause_ms_));
    if (warten > 0) {
        phase_ = Phase::slot;
        emit fortschritt(index_, n, sprache::t("{nummer}: lokaler Kontoschutz koordiniert den Seitenaufruf …", {{u"nummer", nummer}}));
        if (phase_ != Phase::slot || !laeuft()) return;
        zeitanteile_.warten_ms += warten;
        ladetakt_->start(warten, stempel_);
        return;
    }
    phase_ = Phase::slot;
    geschuetzt("_geschuetzt_laden", [this] { _geschuetzt_laden(); });
}

void Abfragelauf::_geschuetzt_laden() {
    if (!laeuft()) return;
    if (!seite_ || ladeadresse_.isEmpty()) return;
    const auto [rest, grund] = kontoschutz::instanz().blockierung(ladeadresse_);
    if (rest > 0) {
        const QString status = zustand::PAUSIERT.mit(grund.isEmpty() ? TEXT_BLOCKIERT : grund);
        _alle_felder_mit_status(status, status);
        return;
    }
    // Asked again right before the load: an import may have begun, or a reading come to wait
    // for the store, during the retailer's pacing slot. The load waits on the program's clock
    // and then takes a fresh slot, so the retailer's spacing counts from the load that happens.
    if (wartet_vor_seite()) {
        slot_verfallen_ = true;
        ladetakt_->start(WARTEN_VOR_SEITE_MS, neuer_stempel());
        return;
    }
    if (slot_verfallen_) {
        slot_verfallen_ = false;
        if (_takt_buchen()) return;
    }
    phase_ = Phase::laden;
    const quint64 m = neuer_stempel();
    // The engine reports loads late (queued). On an idle page, a load end before our start
    // is an earlier load's. On a page still loading, ours replaces that load and brings no
    // start of its own, and only its end comes.
    start_gesehen_ = seite_->isLoading();
    // The document the page shows now may become ready before ours replaces it, and then
    // runs the reading installed for ours: its answer names its address.
    vorab_altes_dokument_ = seite_->url() != QUrl(ladeadresse_) ? seite_->url() : QUrl();
    _vorablesung_einrichten(m);
    timeout_->start(timeout_ms_, m);
    // However often the page loads again by itself, the posting ends once its load time
    // and its whole wait for the fields have passed.
    qint64 warten = 0;
    try {
        const auto [erst, rest] = wartezeiten();
        warten = erst + rest;
    } catch (const std::exception&) {
        // An unreadable wait fails the posting after its load, as without the deadline.
    }
    frist_->start(timeout_ms_ + warten + nachfassen_ms_, quint64(index_) + 1);
    ladebeginn_ms_ = basis::monoton_ms();
    ladebeginn_us_ = epoch_us();
    geladen_us_ = 0;
    seitenzeiten_.reset();
    if (am_dienst_vorbei_)
        seite_->triggerAction(QWebEnginePage::ReloadAndBypassCache);
    else
        seite_->setUrl(QUrl(ladeadresse_));
    vorrat_anlegen();
}

std::pair<qint64, qint64> Abfragelauf::wartezeiten() const {
    const Json& w = glied(glied(posten_.at(size_t(index_)), "artikel"), "warte_ms");
    qint64 wunsch = standard_warte_;
    if (!(w.is_null() || (w.is_string() && basis::trimmen(q(w.get<std::string>())).isEmpty()))) {
        const qint64 eigen = ganz(w);
        if (eigen != 0) wunsch = eigen;
    }
    const qint64 warten = std::max<qint64>(0, wunsch);
    const qint64 erst = std::min<qint64>(warten, 250);
    return {erst, std::max<qint64>(0, warten - erst)};
}

void Abfragelauf::_vorablesung_einrichten(quint64 marke) {
    QWebEngineScriptCollection& skripte = seite_->scripts();
    for (const QWebEngineScript& alt : skripte.find(VORAB_NAME)) skripte.remove(alt);
    vorab_kennung_.clear();
    vorab_antwort_.reset();
    vorab_warten_ = false;
    vorab_aufgegeben_ = false;
    vorabfrist_->stop();
    // Only where the first read would come right after the load report (a wait would read
    // another state of the page); a picture page is nudged first, as after the load report.
    // A posting this cannot be made for reads after the load as before (and fails there as
    // before).
    QString quelltext;
    try {
        if (wartezeiten().first != 0) return;
        const QString kennung = QStringLiteral("%1-%2").arg(token_).arg(marke);
        quelltext = webjs::vorablesen_js(felder_von(_aktuell()), kennung, bildseite_aktiv_ ? ANSTUPSEN_JS : QString());
        vorab_kennung_ = kennung;
    } catch (const std::exception&) {
        return;
    }
    if (skripte.find(VORAB_BIBLIOTHEK).isEmpty()) {
        QWebEngineScript bibliothek;
        bibliothek.setName(VORAB_BIBLIOTHEK);
        bibliothek.setWorldId(webjs::DATEN_WELT);
        bibliothek.setInjectionPoint(QWebEngineScript::DocumentReady);
        bibliothek.setRunsOnSubFrames(false);
        bibliothek.setSourceCode(webjs::vorablese_bibliothek_js());
        skripte.insert(bibliothek);
    }
    QWebEngineScript skript;
    skript.setName(VORAB_NAME);
    skript.setWorldId(webjs::DATEN_WELT);
    skript.setInjectionPoint(QWebEngineScript::DocumentReady);
    skript.setRunsOnSubFrames(false);
    skript.setSourceCode(quelltext);
    skripte.insert(skript);
}

void Abfragelauf::_vorablesung(QWebEnginePage* von, const QVariantMap& daten) {
    // Untrusted until checked: the page's own load, the mark of this load, the first
    // answer only, and only before the load's first read.
    if (!laeuft() || von != seite_.data() || vorab_kennung_.isEmpty() || vorab_antwort_) return;
    if (phase_ != Phase::laden && phase_ != Phase::erste_wartezeit) return;
    const QVariant art = daten.value(QStringLiteral("art"));
    const QVariant kennung = daten.value(QStringLiteral("kennung"));
    const QVariant antwort = daten.value(QStringLiteral("antwort"));
    if (art.typeId() != QMetaType::QString || art.toString() != QLatin1String("vorablesung")) return;
    if (kennung.typeId() != QMetaType::QString || kennung.toString() != vorab_kennung_) return;
    if (antwort.typeId() != QMetaType::QString) return;
    if (vorab_altes_dokument_.isValid() && QUrl(daten.value(QStringLiteral("adresse")).toString()) == vorab_altes_dokument_)
        return;
    vorab_antwort_ = antwort.toString();
    vorab_ruhe_ = daten.value(QStringLiteral("ruhe"));
    seitenzeiten_ = seitenzeiten_lesen(daten.value(QStringLiteral("zeiten")));
    if (vorab_warten_) {
        // The load was reported first: the first read was waiting for this answer.
        vorab_warten_ = false;
        vorabfrist_->stop();
        zeitanteile_.skript_us += vorab_uhr_.nsecsElapsed() / 1000;
        geschuetzt("_auslesen", [this] { _auslesen(); });
    }
}

std::optional<Abfragelauf::Seitenzeiten> Abfragelauf::seitenzeiten_lesen(const QVariant& roh) {
    // The page's figures, untrusted: finite numbers in the order a load makes them.
    const QVariantMap z = roh.toMap();
    const auto zahl = [&](const char* schluessel) -> std::optional<double> {
        const QVariant w = z.value(QLatin1String(schluessel));
        if (w.typeId() != QMetaType::Double && w.typeId() != QMetaType::LongLong && w.typeId() != QMetaType::Int)
            return std::nullopt;
        const double d = w.toDouble();
        return std::isfinite(d) ? std::optional(d) : std::nullopt;
    };
    const auto ursprung = zahl("ursprung"), dom = zahl("dom"), ladeende = zahl("ladeende");
    const auto lesebeginn = zahl("lesebeginn"), leseende = zahl("leseende"), bereit = zahl("bereit");
    if (!ursprung || !dom || !ladeende || !lesebeginn || !leseende) return std::nullopt;
    if (*ursprung <= 0 || *dom < 0 || *ladeende < *dom || *leseende < *lesebeginn) return std::nullopt;
    Seitenzeiten s;
    s.ladeende_ms = *ursprung + *ladeende;
    // The library reports when it is ready: its world and code were made after the document's
    // DOMContentLoaded, before its load event ended.
    if (bereit && *bereit >= *dom && *bereit <= *ladeende) s.einspritzen_ms = *bereit - *dom;
    s.lesen_ms = *leseende - *lesebeginn;
    return s;
}

void Abfragelauf::seitenzeiten_zaehlen() {
    const std::optional<Seitenzeiten> z = std::exchange(seitenzeiten_, std::nullopt);
    if (!z || ladebeginn_us_ <= 0 || geladen_us_ <= 0) return;
    const auto us = [](double ms) { return qint64(std::llround(ms * 1000.0)); };
    const qint64 ende = us(z->ladeende_ms);
    // Two clocks of one machine: a little apart at most, else the figures are not this load's.
    if (ende < ladebeginn_us_ - 2000 || ende > geladen_us_ + 2000) return;
    const qint64 einspritzen = us(z->einspritzen_ms), lesen = us(z->lesen_ms);
    zeitanteile_.navigation_us += std::max<qint64>(0, ende - ladebeginn_us_ - einspritzen);
    zeitanteile_.einspritzen_us += einspritzen;
    zeitanteile_.seitenlesen_us += lesen;
    zeitanteile_.signal_us += std::max<qint64>(0, geladen_us_ - ende - lesen);
    ++zeitanteile_.seitenzeiten;
}

void Abfragelauf::_geladen_gestartet(QWebEnginePage* von) {
    if (!laeuft() || von != seite_.data()) return;
    // A reading handed over before belongs to a document that is being replaced; the new
    // document brings its own.
    vorab_antwort_.reset();
    vorab_warten_ = false;
    vorab_aufgegeben_ = false;
    vorabfrist_->stop();
    // So is the answer whether a service worker controls it: the new one is asked at its end.
    dienst_offen_ = false;
    ruhefolge_.vergessen();
    vorab_ruhe_ = QVariant();
    if (phase_ == Phase::laden || phase_ == Phase::erste_wartezeit || phase_ == Phase::lesen) start_gesehen_ = true;
    if (phase_ == Phase::erste_wartezeit || phase_ == Phase::lesen) {
        // The page loads again by itself while it is read. Until the new document has
        // loaded, a reading could mix values of the old one with values of the new one, so
        // the reading pauses, and the load limit applies to the new load.
        const quint64 m = neuer_stempel();
        wartetakt_->stop();
        nachfasstakt_->stop();
        skriptfrist_->stop();
        lesung_offen_ = false;
        stand_.bestes.clear();
        phase_ = Phase::laden;
        ladebeginn_ms_ = basis::monoton_ms();
        ladebeginn_us_ = epoch_us();
        geladen_us_ = 0;
        seitenzeiten_.reset();
        timeout_->start(timeout_ms_, m);
    }
}

void Abfragelauf::_geladen(QWebEnginePage* von, bool erfolg) {
    if (!laeuft() || von != seite_.data()) return;
    // Ours: the load this posting asked for, or the page loading again by itself while it
    // is read (which starts the reading afresh).
    const bool unsere = phase_ == Phase::laden || phase_ == Phase::erste_wartezeit || phase_ == Phase::lesen;
    if (!unsere || !start_gesehen_) return;
    geschuetzt("_geladen", [this, erfolg] {
        start_gesehen_ = false;
        timeout_->stop();
        zeitanteile_.laden_ms += basis::monoton_ms() - ladebeginn_ms_;
        geladen_us_ = epoch_us();
        // The page was reached, and its server says the product page is gone: whatever the
        // error page shows, nothing on it is the article's value.
        if (http_status_ == 404 || http_status_ == 410) {
            _alle_felder_mit_status(zustand::NICHT_GEFUNDEN.mit(QString::number(http_status_)));
            return;
        }
        if (!erfolg) {
            _alle_felder_mit_status(TEXT_UNERREICHBAR);
            return;
        }
        _dienst_pruefen();
    });
}

void Abfragelauf::_dienst_pruefen() {
    if (!seite_) return;
    dienst_offen_ = true;
    const quint64 m = neuer_stempel();
    QPointer<Abfragelauf> selbst(this);
    browser::dienst_fragen(seite_, this, [selbst, m](bool gesteuert) {
        if (!selbst || !selbst->stempel_gilt(m) || !selbst->dienst_offen_) return;
        // Still the load's end, for what an error in it reports.
        selbst->geschuetzt("_geladen", [&] { selbst->_dienst_geprueft(gesteuert); });
    });
}

void Abfragelauf::_dienst_geprueft(bool gesteuert) {
    dienst_offen_ = false;
    if (!laeuft() || !seite_) return;
    if (!gesteuert) {
        _lesen_beginnen();
        return;
    }
    if (am_dienst_vorbei_) {
        // Loaded past the worker, yet a worker controls the document (the page went on to a
        // document of its own, or its worker claimed it): what it reads may be an old copy.
        _alle_felder_mit_status(TEXT_NICHT_FRISCH);
        return;
    }
    // A shop app's service worker answers the page's reads, its own and other hosts', from its
    // own store, which neither the profile's missing HTTP cache nor the shop reaches. The
    // engine's reload past the cache loads the page without the worker, and the document it
    // brings reads from the servers. That load waits its turn in the retailer's pacing.
    nachfasstakt_->stop();
    skriptfrist_->stop();
    lesung_offen_ = false;
    am_dienst_vorbei_ = true;
    ++am_cache_vorbei_;
    stand_.bestes.clear();
    phase_ = Phase::slot;
    if (_takt_buchen()) return;
    _geschuetzt_laden();
}

bool Abfragelauf::_takt_buchen() {
    const quint64 m = neuer_stempel();
    const qint64 warten = kontoschutz::instanz().reservieren(ladeadresse_, std::max<qint64>(1250, pause_ms_));
    if (warten <= 0) return false;
    zeitanteile_.warten_ms += warten;
    ladetakt_->start(warten, m);
    return true;
}

void Abfragelauf::_lesen_beginnen() {
    phase_ = Phase::erste_wartezeit;
    const quint64 m = neuer_stempel();
    // The installed reading nudges the picture page itself, right before it reads.
    if (bildseite_aktiv_ && seite_ && vorab_kennung_.isEmpty()) anstupsen(ANSTUPSEN_JS);
    const auto [erst, rest] = wartezeiten();
    stand_.lesebudget_ms = nachfassen_ms_ + rest;
    stand_.bekannt_fehlt_ab_ms = rest;
    zeitanteile_.warten_ms += erst;
    wartetakt_->start(erst, m);
}

void Abfragelauf::_zeitueberschreitung() {
    if (abgebrochen_) return;
    if (!laeuft()) return;
    zeitanteile_.laden_ms += basis::monoton_ms() - ladebeginn_ms_;
    if (seite_) {
        // A load that never ends may be a page whose own scripts hold its renderer: the
        // engine then reports nothing reliable for the next load on it.
        seite_zum_erneuern(seite_);
        seite_->triggerAction(QWebEnginePage::Stop);
    }
    _alle_felder_mit_status(TEXT_ZEIT);
}

void Abfragelauf::_frist_abgelaufen() {
    if (!laeuft()) return;
    if (phase_ == Phase::laden) zeitanteile_.laden_ms += basis::monoton_ms() - ladebeginn_ms_;
    if (seite_) {
        // Loading again and again, or held by its own scripts: the next posting gets a
        // fresh page.
        seite_zum_erneuern(seite_);
        seite_->triggerAction(QWebEnginePage::Stop);
    }
    _alle_felder_mit_status(TEXT_ZEIT);
}

void Abfragelauf::_keine_antwort() {
    if (!laeuft()) return;
    // Its own scripts hold the page: stopping it would change nothing. It is made anew
    // before its next use; its answer, should it still come, no longer counts.
    if (seite_) seite_zum_erneuern(seite_);
    _alle_felder_mit_status(TEXT_KEINE_ANTWORT);
}

void Abfragelauf::_seite_beendet(QWebEnginePage* von, QWebEnginePage::RenderProcessTerminationStatus status) {
    qWarning().noquote() << QStringLiteral("Abfragelauf %1: Darstellungsprozess einer Seite beendet (%2)")
                                .arg(token_)
                                .arg(int(status));
    seite_zum_erneuern(von);
    if (!laeuft() || von != seite_.data()) return;
    switch (phase_) {
    case Phase::laden:
    case Phase::erste_wartezeit:
    case Phase::lesen:
        _alle_felder_mit_status(absturzgrund(status));
        return;
    case Phase::reparatur:
        // The reading itself was complete: the posting keeps it.
        _reparatur_beenden();
        return;
    default:
        // Between postings or while the finished one is pictured: the next use makes the
        // page anew.
        return;
    }
}

void Abfragelauf::_alle_felder_mit_status(const QString& status, const QString& seitenstatus) {
    Json liste = Json::array();
    for (const Json& feld : felder_von(_aktuell())) liste.push_back(feldergebnis(feld, status));
    if (!seitenstatus.isEmpty()) liste.push_back(kurzer_seitensatz(seitenstatus));
    _abschliessen(liste);
}

void Abfragelauf::_auslesen() {
    if (!laeuft() || !seite_) return;
    if (!vorab_antwort_ && !vorab_kennung_.isEmpty() && !vorab_aufgegeben_) {
        // The installed reading reads right after the page's load event; its report may come
        // just after the load's. A short wait for it instead of a second reading of the page.
        vorab_warten_ = true;
        vorab_uhr_.start();
        vorabfrist_->start(VORAB_FRIST_MS, stempel_);
        return;
    }
    vorab_warten_ = false;
    stand_.bestes.clear();
    stand_.runde = 0;
    lesestart_ms_ = basis::monoton_ms();
    phase_ = Phase::lesen;
    if (vorab_antwort_) {
        // The installed reading answered with the load: it is this first read.
        const QVariant antwort(*vorab_antwort_);
        const QVariant ruhe = std::exchange(vorab_ruhe_, QVariant());
        vorab_antwort_.reset();
        neuer_stempel();
        ++vorab_gelesen_;
        seitenzeiten_zaehlen();
        geschuetzt("_gelesen", [&] { _gelesen(antwort, ruhe); });
        return;
    }
    geschuetzt("_lesen_anstossen", [this] { _lesen_anstossen(); });
}

void Abfragelauf::_lesen_anstossen() {
    if (!laeuft() || !seite_) return;
    phase_ = Phase::lesen;
    vorab_antwort_.reset();
    const Json& felder = felder_von(_aktuell());
    // The question how the page's requests stand goes first, in the reading's own task, so the
    // answer tells of the page as it was read; it is fetched right after the reading's.
    const QString skript = QStringLiteral("window.__kvRuheLesung = (\n") + webjs::ruhe_frage_js() +
                           QStringLiteral("\n);\n") + webjs::extract_many_js(felder, false, true);
    const quint64 m = neuer_stempel();
    QPointer<Abfragelauf> selbst(this);
    QElapsedTimer uhr;
    uhr.start();
    lesung_offen_ = true;
    // A page whose own scripts never return never answers either.
    skriptfrist_->start(timeout_ms_, m);
    auto antwort = std::make_shared<QVariant>();
    seite_->runJavaScript(skript, webjs::DATEN_WELT, [antwort](const QVariant& a) { *antwort = a; });
    seite_->runJavaScript(QStringLiteral("window.__kvRuheLesung"), webjs::DATEN_WELT,
                          [selbst, m, uhr, antwort](const QVariant& ruhe) {
        // Only the answer of the read still current counts.
        if (!selbst || !selbst->stempel_gilt(m) || selbst->phase_ != Phase::lesen) return;
        selbst->lesung_offen_ = false;
        selbst->skriptfrist_->stop();
        selbst->zeitanteile_.skript_us += uhr.nsecsElapsed() / 1000;
        selbst->geschuetzt("_gelesen", [&] { selbst->_gelesen(*antwort, ruhe); });
    });
}

void Abfragelauf::_gelesen(const QVariant& rohdaten, const QVariant& ruhe_antwort) {
    if (!laeuft()) return;
    const qint64 verstrichen = basis::monoton_ms() - lesestart_ms_;
    const webjs::Ruhefolge::Urteil urteil = ruhefolge_.urteilen(ruhe_antwort);
    // Asked as the reading was taken: a worker that claimed the document since its load
    // answers its reads from its own store.
    if (urteil == webjs::Ruhefolge::Urteil::dienst) {
        _dienst_geprueft(true);
        return;
    }
    // Read while the page's own requests were still open, or right after they changed: what it
    // shows may be the price it kept, the current one still on its way. It is read again in the
    // run's pacing until it has settled; past the read budget it was never read settled.
    if (urteil == webjs::Ruhefolge::Urteil::unruhig) {
        const qint64 rest = stand_.lesebudget_ms - verstrichen;
        if (rest <= 0) {
            _alle_felder_mit_status(TEXT_NICHT_FRISCH);
            return;
        }
        stand_.bestes.clear();
        ++ungesetzt_gelesen_;
        const quint64 m = stempel_;
        emit fortschritt(index_, int(posten_.size()),
                         sprache::t("{nummer}: warte, bis die Seite ihren Preis vom Server hat …",
                                    {{u"nummer", text_von(glied(glied(_aktuell(), "artikel"), "eigene_nummer"))}}));
        if (!stempel_gilt(m)) return;  // the progress handler cancelled the run
        const qint64 d = std::clamp<qint64>(rest, 50, RUHE_TAKT_MS);
        zeitanteile_.warten_ms += d;
        nachfasstakt_->start(d, m);
        return;
    }
    QElapsedTimer uhr;
    uhr.start();
    Entscheidung e = auswerten(stand_, zaehler_, _aktuell(), rohdaten, verstrichen);
    zeitanteile_.auswertung_us += uhr.nsecsElapsed() / 1000;
    ++zeitanteile_.lesungen;
    if (e.fertig) {
        if (!_reparatur_starten(e.ergebnisse)) _abschliessen(e.ergebnisse);
        return;
    }
    anstupsen(e.bild_offen ? ANSTUPSEN_JS : DYNAMIK_ANSTUPSEN_JS);
    const quint64 m = stempel_;
    emit fortschritt(index_, int(posten_.size()), e.fortschritt_text);
    if (!stempel_gilt(m)) return;  // the progress handler cancelled the run
    zeitanteile_.warten_ms += e.verzoegerung_ms;
    nachfasstakt_->start(e.verzoegerung_ms, m);
}

// --- Repair: the phase itself lives in reparatur.cpp.

void Abfragelauf::_reparatur_beenden() {
    if (!reparatur_aktiv_ || abgebrochen_) return;
    reparatur_aktiv_ = false;
    reparaturfrist_->stop();
    const Json basis_kopie = reparatur_basis_ ? *reparatur_basis_ : Json::array();
    _abschliessen(basis_kopie);
}

// --- Finishing a posting

void Abfragelauf::_abschliessen(const Json& ergebnisse) {
    nachfasstakt_->stop();
    frist_->stop();
    skriptfrist_->stop();
    lesung_offen_ = false;
    phase_ = Phase::abschluss;
    neuer_stempel();
    std::optional<Json> beleg = _preisbeleg(ergebnisse);
    if (beleg && (beleg_modus_ == QStringLiteral("bild") || beleg_modus_ == QStringLiteral("beides"))) {
        try {
            _bildbeleg_starten(ergebnisse, *beleg);
            return;
        } catch (const std::exception& e) {
            qWarning().noquote() << QStringLiteral("Abfragelauf %1: Bildbeleg nicht möglich: %2")
                                        .arg(token_)
                                        .arg(basis::fehlertext(e));
        }
    }
    _abschluss_senden(ergebnisse, beleg);
}

std::optional<Json> Abfragelauf::_preisbeleg(const Json& ergebnisse) {
    if (beleg_modus_ == QStringLiteral("aus")) return std::nullopt;
    const Json& p = _aktuell();
    const Json& artikel = glied(p, "artikel");
    const Json& letzter = glied(artikel, "letzter_preis");
    if (letzter.is_boolean()) return std::nullopt;
    const auto alt = reell(letzter);
    if (!alt || std::isnan(*alt) || !(*alt > 0.0)) return std::nullopt;
    if (text_von(glied(artikel, "letzter_status")) != QStringLiteral("ok")) return std::nullopt;

    const Json& felder = felder_von(p);
    std::map<QString, const Json*> feld_nach_id;
    for (const Json& f : felder) {
        if (!f.is_object()) continue;
        const QString k = feld_schluessel(glied(f, "id"));
        if (!feld_nach_id.count(k)) feld_nach_id[k] = &f;
    }
    const Json* preis = nullptr;
    for (const Json& r : ergebnisse) {
        if (!r.is_object()) continue;
        const auto it = feld_nach_id.find(feld_schluessel(glied(r, "feld_id")));
        if (it == feld_nach_id.end() || !basis::json_wahr(glied(*it->second, "ist_preis"))) continue;
        if (text_von(glied(r, "status")) != QStringLiteral("ok") || !glied(r, "zahl").is_number()) continue;
        preis = &r;
        break;
    }
    if (!preis) return std::nullopt;
    const double neu = glied(*preis, "zahl").get<double>();
    const double aenderung = std::fabs(neu - *alt);
    const double prozent = aenderung / *alt * 100.0;
    if (!(aenderung > 0.0001) || prozent < beleg_schwelle_) return std::nullopt;

    const QString titel = seitentitel();
    const QString url = text_von(glied(artikel, "url"));
    QString text;
    if (beleg_modus_ == QStringLiteral("text") || beleg_modus_ == QStringLiteral("beides")) {
        QStringList zeilen{QStringLiteral("Seitentitel: ") + titel, QStringLiteral("Adresse: ") + url};
        for (const Json& r : ergebnisse) {
            if (!r.is_object()) continue;
            const auto it = feld_nach_id.find(feld_schluessel(glied(r, "feld_id")));
            if (it == feld_nach_id.end()) continue;
            QString wert = text_von(glied(r, "wert"));
            wert.replace(QChar(u'\0'), QChar(u' '));
            wert = code_praefix(basis::trimmen(wert), 500);
            if (wert.isEmpty()) wert = QStringLiteral("—");
            zeilen << text_von(glied(*it->second, "name")) + QStringLiteral(": ") + wert;
        }
        text = code_praefix(zeilen.join(QLatin1Char('\n')), 6000);
    }

    QString preis_selektor = text_von(glied(*preis, "ausweichweg"));
    if (preis_selektor.isEmpty()) {
        const auto it = feld_nach_id.find(feld_schluessel(glied(*preis, "feld_id")));
        preis_selektor = text_von(glied(*it->second, "selektor"));
    }

    Json b = Json::object();
    b["alter_preis"] = *alt;
    b["neuer_preis"] = neu;
    b["aenderung_prozent"] = basis::runden((neu - *alt) / *alt * 100.0, 3);
    b["waehrung"] = text_von(glied(*preis, "waehrung")).toStdString();
    b["url"] = url.toStdString();
    b["titel"] = titel.toStdString();
    b["text"] = text.toStdString();
    b["modus"] = beleg_modus_.toStdString();
    b["preis_selektor"] = preis_selektor.toStdString();
    return b;
}

void Abfragelauf::_bildbeleg_starten(const Json& ergebnisse, Json beleg) {
    if (!seite_) {
        _abschluss_senden(ergebnisse, beleg);
        return;
    }
    QWebEngineView* ansicht = _renderansicht_fuer(seite_);
    ansicht->show();
    QString selektor;
    if (beleg.contains("preis_selektor")) {
        selektor = text_von(beleg["preis_selektor"]);
        beleg.erase("preis_selektor");
    }
    if (!selektor.isEmpty())
        seite_->runJavaScript(webjs::einsetzen(SCROLL_JS, {{QStringLiteral("SELEKTOR"), selektor.toStdString()}}),
                              webjs::DATEN_WELT);
    const quint64 m = stempel_;
    QPointer<QWebEngineView> pv(ansicht);
    zeitanteile_.warten_ms += 450;
    basis::einmal(450, this, [this, m, pv, ergebnisse, beleg] {
        if (!stempel_gilt(m) || phase_ != Phase::abschluss) return;
        geschuetzt("aufnehmen", [&] { aufnehmen(m, pv, ergebnisse, beleg); });
    });
}

void Abfragelauf::aufnehmen(quint64 marke, QPointer<QWebEngineView> ansicht, Json ergebnisse, Json beleg) {
    if (!stempel_gilt(marke)) return;
    QByteArray bild;
    if (ansicht) {
        try {
            QPixmap pix = ansicht->grab();
            if (!pix.isNull()) {
                if (pix.width() > 960 || pix.height() > 675)
                    pix = pix.scaled(960, 675, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                QByteArray bytes;
                QBuffer puffer(&bytes);
                if (puffer.open(QIODevice::WriteOnly)) {
                    if (pix.save(&puffer, "JPEG", 62)) bild = bytes;
                    puffer.close();
                }
            }
        } catch (...) {
            bild.clear();
        }
        ansicht->hide();
    }
    _abschluss_senden(ergebnisse, beleg, bild);
}

void Abfragelauf::_abschluss_senden(const Json& ergebnisse, std::optional<Json> b, const QByteArray& bild) {
    nachfasstakt_->stop();
    reparaturfrist_->stop();
    reparatur_aktiv_ = false;
    const qint64 id = artikel_id(_aktuell());
    phase_ = Phase::abschluss;
    neuer_stempel();
    zugestellt_bis_ = quint64(index_) + 1;
    if (b && b->is_object() && !b->empty()) {
        b->erase("preis_selektor");
        emit beleg(id, *b, bild);
    }
    emit ergebnis(id, ergebnisse);
    weiter_ohne_ergebnis();
}

namespace detail {

bool ein_lauf_wartet_auf_seite(const std::function<bool(const QWebEnginePage&)>& ausgenommen) {
    for (const LebenderLauf& l : laeufe()) {
        const auto [wartet, seite] = l.wartet();
        if (wartet && !(ausgenommen && seite && ausgenommen(*seite))) return true;
    }
    return false;
}

}  // namespace detail

}  // namespace lauf
