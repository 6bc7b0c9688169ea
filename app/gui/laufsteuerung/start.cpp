// Run start, the follow-up query after a market assignment, and the schedule.
#include "laufsteuerung/laufsteuerung.h"

#include "abrufplan/abrufplan.h"
#include "basis/anzeige.h"
#include "basis/bote.h"
#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/zahlen.h"
#include "db/artikelzahl.h"
#include "db/datenbank.h"
#include "db/nachholen.h"
#include "db/domain.h"
#include "db/feldliste.h"
#include "db/verbindung.h"
#include "lauf/abfragelauf.h"
#include "laufsteuerung/satz.h"
#include "rueckgaengig/beschreibung.h"
#include "rueckgaengig/schrittverlauf.h"
#include "sprache/sprache.h"
#include "zeitplan/zeitplan.h"

#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>

using basis::Json;
using sprache::t;

namespace laufsteuerung {

namespace {

// A timing setting as a whole number; a stored text that is none gives the fallback, so a
// hand-edited setting cannot leave a half-set-up run behind.
QVariant ganze_einstellung(db::Datenbank& db, const QString& schluessel, long long standard) {
    const QString text = db.einstellung(schluessel, QString::number(standard));
    return QVariant(qlonglong(basis::ganzzahl_lesen(basis::trimmen(text)).value_or(standard)));
}

// The reference values of a source in the order the run's same-product check reads them.
const char* const REFERENZSCHLUESSEL[] = {"ean", "hersteller_nr", "haendler_nr", "marke",
                                          "inhalt", "bezeichnung", "bild_url"};

// The run's postings of `zeilen` (ids `ids`) in the order they are read: each source's record,
// its fields, its profile, its domain's template variants (read once per domain) and the
// reference values of its same-product check. `felder_von` gives a source's fields,
// `varianten_von` a domain's variants: on the own connection or on a worker's. The rows and
// records are taken over: each is freed once its posting holds it, so the sources are never
// held twice over. With `varianten` the postings carry no variant list of their own; each
// domain's list is left there once instead, for the run that holds them per domain. With
// `ablegen` each posting is handed to it as made, and what it gives back is planned instead.
Json posten_bilden(std::vector<db::Zeile>& zeilen, std::vector<std::optional<Json>>& artikel,
                   const QList<qint64>& gewaehlte_ids, const std::function<Json(qint64)>& felder_von,
                   const std::function<Json(const QString&)>& varianten_von,
                   std::map<QString, Json>* varianten = nullptr, const std::function<Json(Json)>& ablegen = {}) {
    Json posten = Json::array();
    posten.get_ref<Json::array_t&>().reserve(zeilen.size());
    // One variant read per retailer domain; the postings of a domain share its list.
    std::map<QString, Json> eigene_varianten;
    std::map<QString, Json>& varianten_je_domain = varianten ? *varianten : eigene_varianten;
    for (std::size_t i = 0; i < zeilen.size(); ++i) {
        db::Zeile zeile = std::move(zeilen[i]);
        Json felder = felder_von(gewaehlte_ids.at(qsizetype(i)));
        const QString domain = db::domain_von(db::als_text(zeile.wert("url")));
        auto stelle = varianten_je_domain.find(domain);
        if (stelle == varianten_je_domain.end()) stelle = varianten_je_domain.emplace(domain, varianten_von(domain)).first;

        std::map<QString, QString> letzte_werte;
        if (felder.is_array()) {
            for (const Json& feld : felder) {
                if (!feld.is_object()) continue;
                letzte_werte[text_von(feld.value("name", Json()))] = text_von(feld.value("letzter_wert", Json()));
            }
        }
        const db::Datenbank::Produktwerte werte = db::Datenbank::_produktwerte(zeile, letzte_werte);
        Json referenz = Json::object();
        for (const char* schluessel : REFERENZSCHLUESSEL) {
            const auto w = werte.find(QString::fromLatin1(schluessel));
            referenz[schluessel] = (w != werte.end() ? w->second : QString()).toStdString();
        }

        Json eintrag = Json::object();
        // A record not made ahead (none was needed before) is made here, from its row.
        if (i < artikel.size() && artikel[i]) {
            eintrag["artikel"] = std::move(*artikel[i]);
            artikel[i].reset();
        } else {
            eintrag["artikel"] = db::feld_als_json(zeile);
        }
        eintrag["felder"] = std::move(felder);
        eintrag["profil"] = db::Datenbank::profil_von(zeile).toStdString();
        if (!varianten) eintrag["vorlagen"] = stelle->second;
        eintrag["referenz"] = std::move(referenz);
        posten.push_back(ablegen ? ablegen(std::move(eintrag)) : std::move(eintrag));
    }
    std::vector<db::Zeile>().swap(zeilen);
    std::vector<std::optional<Json>>().swap(artikel);
    return abrufplan::posten_planen(std::move(posten));
}

// What the fetch plan reads of a posting (abrufplan::posten_planen), with the posting's
// number `nr`: planned in place of the posting, which waits packed meanwhile.
const char* const PLANSCHLUESSEL[] = {"id", "wichtig", "letzter_status", "letzte_pruefung", "url", "vorlage_name"};

Json planstueck(const Json& posten, std::size_t nr) {
    Json stueck = Json::object();
    Json artikel = Json::object();
    if (const auto satz = posten.find("artikel"); satz != posten.end() && satz->is_object())
        for (const char* schluessel : PLANSCHLUESSEL)
            if (const auto w = satz->find(schluessel); w != satz->end()) artikel[schluessel] = *w;
    stueck["artikel"] = std::move(artikel);
    if (const auto profil = posten.find("profil"); profil != posten.end()) stueck["profil"] = *profil;
    stueck["nr"] = nr;
    return stueck;
}

// The postings of a run over many sources, packed as each is made, in the fetch order and made
// ready for the run as Abfragelauf::vorbereiten makes them: the sources are never all held in
// their JSON form. `varianten` gets each domain's variant list.
lauf::Laufposten posten_gepackt_bilden(std::vector<db::Zeile>& zeilen, const QList<qint64>& gewaehlte_ids,
                                       const std::function<Json(qint64)>& felder_von,
                                       const std::function<Json(const QString&)>& varianten_von,
                                       std::map<QString, Json>& varianten) {
    lauf::Postenliste gebaut;
    gebaut.reservieren(zeilen.size());
    std::vector<QString> domains;
    domains.reserve(zeilen.size());
    // The records are made from the rows as each posting is made.
    std::vector<std::optional<Json>> artikel;
    const Json plan = posten_bilden(zeilen, artikel, gewaehlte_ids, felder_von, varianten_von, &varianten, [&](Json p) {
        const Json& felder = p["felder"];
        if (felder.is_array() && !std::all_of(felder.begin(), felder.end(), [](const Json& f) { return f.is_object(); }))
            p["felder"] = lauf::_felder_als_dicts(felder);
        const Json& url = p["artikel"].is_object() ? p["artikel"].value("url", Json()) : Json();
        domains.push_back(url.is_string() ? db::domain_von(QString::fromStdString(url.get<std::string>())) : QString());
        Json stueck = planstueck(p, gebaut.size());
        gebaut.anhaengen(p);
        return stueck;
    });
    lauf::Laufposten fertig;
    fertig.posten.reservieren(plan.size());
    fertig.domains.reserve(plan.size());
    for (const Json& stueck : plan) {
        const std::size_t nr = stueck["nr"].get<std::size_t>();
        std::string gepackt = gebaut.nehmen(nr);
        if (basis::json_wahr(stueck.value("vorabtest", Json()))) {
            // The group's pre-test is marked as the plan marks it: last in the posting.
            Json p = lauf::Postenliste::entpacken(gepackt);
            p.erase("vorabtest");
            p["vorabtest"] = true;
            gepackt = lauf::Postenliste::packen(p);
        }
        fertig.posten.anhaengen_gepackt(std::move(gepackt));
        fertig.domains.push_back(std::move(domains[nr]));
    }
    return fertig;
}

}  // namespace

// The preparation of a run over many sources, on a worker: everything but the writes the
// run needs before its first page.
struct Laufsteuerung::Startvorbereitung {
    // Asked for.
    QString pfad;
    bool alle = true;
    QList<qint64> ids;            // the chosen sources, when not all
    bool zugang_pruefen = false;  // whether the sources' access problems are wanted
    bool mit_schritt = false;     // whether the undo step is taken
    bool automatisch = false;
    std::shared_ptr<std::atomic<bool>> abbruch;
    // Made: the sources in run order, their ids, the access problems, the undo step, the
    // sources that lack the fields for their read (then no postings yet), and the postings
    // with the step's reset point.
    bool gelesen = false;
    std::vector<db::Zeile> zeilen;
    QList<qint64> gewaehlte_ids;
    std::vector<Zugangsproblem> probleme;
    rueckgaengig::Eintrag schritt;
    std::vector<qint64> fehlen;
    std::shared_ptr<lauf::Laufposten> posten;
    std::optional<rueckgaengig::Schrittverlauf::Vormerkung> vormerkung;
    QString fehler;
};

namespace {

// A preparation that was cancelled ends here, on the worker.
struct Vorbereitung_abgebrochen {};

void abbruch_pruefen(const std::atomic<bool>& abbruch) {
    if (abbruch.load(std::memory_order_relaxed)) throw Vorbereitung_abgebrochen{};
}

// The rows and records of 100,000 sources take the better part of a second to free: a
// preparation that starts no run is freed on a worker.
template <typename T>
void nebenher_freigeben(std::shared_ptr<T> daten) {
    // Emptied there: whichever copy of the task goes last then frees only the shell.
    if (daten && daten.use_count() == 1) QThreadPool::globalInstance()->start([d = std::move(daten)] { *d = T{}; });
}

}  // namespace

void Laufsteuerung::abfragen(bool alle, bool automatisch, std::optional<QList<qint64>> ids, bool zugang_erneut_pruefen) {
    // The summary and follow-ups of the run before are that run's: its end under way is
    // finished first.
    _ende_abwarten();
    // Both must never read pages at the same time; this also holds for a refused start.
    _zugang_startpruefung_abbrechen();
    if (laeuft() || start_vorbereitet_) return;
    if (!a_.db) return;
    db::Datenbank& db = *a_.db;

    if (!ids && !alle) ids = a_.markierte_ids ? a_.markierte_ids() : QList<qint64>();
    // Over many sources the whole preparation runs on a worker from a read-only connection (a
    // store in a file, nothing uncommitted), and the run starts when it is in.
    const qint64 menge = ids ? qint64(ids->size()) : db.anzahl_artikel();
    if (menge > 0 && menge >= posten_nebenher_ab_ && !db.con.in_transaktion() && QFileInfo(db.pfad).isFile()) {
        // Another process on the same data must not read the same pages with the same profiles.
        // Held from here on; every way out before the run exists gives it back.
        if (!_laufsperre_nehmen()) return;
        auto auftrag = std::make_shared<Startvorbereitung>();
        auftrag->pfad = db.pfad;
        auftrag->alle = !ids;
        if (ids) auftrag->ids = *ids;
        auftrag->zugang_pruefen = !zugang_erneut_pruefen && !automatisch && !a_.still;
        auftrag->mit_schritt = a_.schritte != nullptr;
        auftrag->automatisch = automatisch;
        auftrag->abbruch = abbruch_ = std::make_shared<std::atomic<bool>>(false);
        start_vorbereitet_ = true;
        _knoepfe_sperren(true);
        melden(t("Abfrage wird vorbereitet …"));
        _nebenher_vorbereiten(std::move(auftrag));
        return;
    }

    std::vector<db::Zeile> zeilen;
    if (ids) {
        for (const qint64 id : *ids)
            if (auto zeile = db.artikel(id)) zeilen.push_back(std::move(*zeile));
    } else {
        zeilen = db.alle_artikel();
    }
    if (zeilen.empty()) {
        melden(t("Keine Artikel zum Abfragen – bitte erst auswählen."));
        return;
    }

    std::vector<std::optional<Json>> artikel;
    artikel.reserve(zeilen.size());
    for (const db::Zeile& zeile : zeilen) artikel.emplace_back(db::feld_als_json(zeile));

    if (!zugang_erneut_pruefen) {
        if (!_zugang_vor_abfrage_pruefen(artikel, automatisch)) return;
        // The access dialog runs its own event loop: a timer may have started a run meanwhile.
        if (laeuft() || start_vorbereitet_) return;
    }
    if (!_laufsperre_nehmen()) return;
    Sperrwache sperrwache{this};

    QList<qint64> gewaehlte_ids;
    for (const db::Zeile& zeile : zeilen) gewaehlte_ids.append(db::als_ganz(zeile.wert("id")).value_or(0));

    // The description is stored data, not a text for the user's language. The step notes the
    // sources' rows only, and where each child table ends: a copy of every field and history
    // row of a whole catalogue would hold the window for half a minute and take gigabytes
    // before each run. What a result changes is noted when it comes (_ergebnis).
    // It counts articles, as it says, not their sources.
    rueckgaengig::Eintrag schritt;
    if (a_.schritte) {
        const qint64 artikel_zahl = db::artikel_anzahl(zeilen);
        const QString beschreibung = rueckgaengig::beschreibung(rueckgaengig::ABFRAGE, artikel_zahl);
        schritt = a_.schritte->abruf_merken(beschreibung, gewaehlte_ids);
    }

    Json posten = posten_bilden(
        zeilen, artikel, gewaehlte_ids, [&db](qint64 id) { return db.abruffelder_ergaenzen(id); },
        [&db](const QString& domain) { return db.varianten(domain); });
    sperrwache.an_den_lauf = true;
    _lauf_starten(std::move(posten), nullptr, schritt, std::nullopt, automatisch);
}

void Laufsteuerung::_nebenher_vorbereiten(std::shared_ptr<Startvorbereitung> auftrag) {
    const basis::Bote bote = basis::Bote::an(this);
    QPointer<Laufsteuerung> selbst(this);
    QThreadPool::globalInstance()->start([bote, selbst, auftrag]() mutable {
        Startvorbereitung& a = *auftrag;
        const std::atomic<bool>& abbruch = *a.abbruch;
        try {
            db::Datenbank leser(db::Datenbank::NurLesen{}, a.pfad);
            if (!a.gelesen) {
                if (a.alle) {
                    a.zeilen = leser.alle_artikel();
                } else {
                    for (const qint64 id : a.ids) {
                        if (auto zeile = leser.artikel(id)) a.zeilen.push_back(std::move(*zeile));
                        abbruch_pruefen(abbruch);
                    }
                }
                abbruch_pruefen(abbruch);
                a.gelesen = true;
                if (a.zeilen.empty()) throw Vorbereitung_abgebrochen{};
                for (const db::Zeile& zeile : a.zeilen) a.gewaehlte_ids.append(db::als_ganz(zeile.wert("id")).value_or(0));
                abbruch_pruefen(abbruch);
                if (a.zugang_pruefen) {
                    // The records are made for the check only; the postings make them again from
                    // the rows, one at a time, so they are never all held beside the undo step.
                    std::vector<std::optional<Json>> artikel;
                    artikel.reserve(a.zeilen.size());
                    for (const db::Zeile& zeile : a.zeilen) artikel.emplace_back(db::feld_als_json(zeile));
                    a.probleme = _zugangsprobleme_aus_artikeln(artikel);
                    // The window asks first; the start then begins anew.
                    if (!a.probleme.empty()) throw Vorbereitung_abgebrochen{};
                }
                // The step as abfragen() takes it, on a history of its own over this connection;
                // the window puts it on its own when the run starts.
                if (a.mit_schritt) {
                    rueckgaengig::Schrittverlauf verlauf(leser);
                    a.schritt = verlauf.abruf_merken(
                        rueckgaengig::beschreibung(rueckgaengig::ABFRAGE, db::artikel_anzahl(a.zeilen)), a.gewaehlte_ids);
                    abbruch_pruefen(abbruch);
                    // The reset point's packed copy of the step now, while the postings are not
                    // made yet: its text takes as much room as the step itself.
                    a.vormerkung = rueckgaengig::Schrittverlauf::abruf_vormerkung(a.schritt);
                    abbruch_pruefen(abbruch);
                }
                // The fields a source lacks for its read are written by the window, then read here.
                a.fehlen = leser.abruffelder_fehlen(std::vector<qint64>(a.gewaehlte_ids.begin(), a.gewaehlte_ids.end()));
                if (!a.fehlen.empty()) throw Vorbereitung_abgebrochen{};
            }
            db::Datenbank::Felderkarte karte = db::Datenbank::felder_je_quelle(leser.con);
            abbruch_pruefen(abbruch);
            // A source's field rows are freed once its last posting holds them as records (a
            // source chosen twice has two postings).
            std::unordered_map<qint64, int> offen;
            for (const qint64 id : a.gewaehlte_ids) ++offen[id];
            std::map<QString, Json> varianten;
            lauf::Laufposten fertig = posten_gepackt_bilden(
                a.zeilen, a.gewaehlte_ids,
                [&karte, &offen, &abbruch](qint64 id) {
                    abbruch_pruefen(abbruch);
                    Json liste = Json::array();
                    if (const auto eintrag = karte.find(id); eintrag != karte.end()) {
                        for (const db::Zeile& f : eintrag->second) liste.push_back(db::feld_als_json(f));
                        if (--offen[id] <= 0) karte.erase(eintrag);
                    }
                    return liste;
                },
                [&leser](const QString& domain) { return db::Datenbank::varianten(leser.con, domain); }, varianten);
            db::Datenbank::Felderkarte().swap(karte);
            abbruch_pruefen(abbruch);
            // Each domain's variant list is held once, shared by its postings, as the run holds it.
            std::map<QString, std::shared_ptr<Json>> listen;
            fertig.vorlagen.reserve(fertig.domains.size());
            for (std::size_t i = 0; i < fertig.domains.size(); ++i) {
                std::shared_ptr<Json>& liste = listen[fertig.domains[i]];
                if (!liste) {
                    const auto v = varianten.find(fertig.domains[i]);
                    liste = std::make_shared<Json>(v != varianten.end() && v->second.is_array() ? std::move(v->second)
                                                                                                : Json::array());
                }
                fertig.vorlagen.push_back(liste);
            }
            a.posten = std::make_shared<lauf::Laufposten>(std::move(fertig));
        } catch (const Vorbereitung_abgebrochen&) {
        } catch (const std::exception& e) {
            a.fehler = basis::fehlertext(e);
        }
        // What a cancelled preparation read is freed here, not on the window's thread; so is
        // all of it when the window has gone.
        if (abbruch.load()) auftrag.reset();
        bote.senden([selbst, auftrag = std::move(auftrag)]() mutable {
            // A cancelled preparation starts nothing.
            if (!selbst || !auftrag || auftrag->abbruch->load()) {
                nebenher_freigeben(std::move(auftrag));
                return;
            }
            basis::geschuetzt("abfragen", [&] { selbst->_start_fortsetzen(std::move(auftrag)); });
        });
    });
}

void Laufsteuerung::_start_fortsetzen(std::shared_ptr<Startvorbereitung> auftrag) {
    Startvorbereitung& a = *auftrag;
    // Whatever way this takes, what is left of the preparation is freed beside.
    struct Freigabe {
        std::shared_ptr<Startvorbereitung>& daten;
        ~Freigabe() { nebenher_freigeben(std::move(daten)); }
    } freigabe{auftrag};
    // The run lock was taken for this preparation.
    Sperrwache sperrwache{this};
    auto beenden = [this] {
        start_vorbereitet_ = false;
        abbruch_.reset();
        _knoepfe_sperren(false);
    };
    if (!a.fehler.isEmpty()) {
        beenden();
        basis::fehler_melden(QStringLiteral("abfragen"), a.fehler);
        melden(t("Die Abfrage konnte nicht vorbereitet werden: {fehler}", {{u"fehler", a.fehler}}));
        return;
    }
    if (a.zeilen.empty() && !a.posten) {
        beenden();
        melden(t("Keine Artikel zum Abfragen – bitte erst auswählen."));
        return;
    }
    if (!a.probleme.empty()) {
        // Asked without the run lock and without the preparation, as a start of few sources is;
        // the start then begins anew, without asking again.
        beenden();
        sperrwache.an_den_lauf = true;
        _laufsperre_freigeben();
        melden(QString());
        const std::vector<Zugangsproblem> probleme = std::move(a.probleme);
        const bool alle = a.alle, automatisch = a.automatisch;
        const QList<qint64> ids = a.ids;
        nebenher_freigeben(std::move(auftrag));
        if (_zugangsdialog(probleme, false) != QStringLiteral("weiter")) return;
        if (alle) abfragen(true, automatisch, std::nullopt, true);
        else abfragen(false, automatisch, ids, true);
        return;
    }
    if (!a.posten) {
        // The fields some sources lack are written here, in one go, and the worker reads again.
        if (!a_.db) {
            beenden();
            return;
        }
        try {
            a_.db->abruffelder_ergaenzen(a.fehlen);
        } catch (const std::exception& e) {
            beenden();
            basis::fehler_melden(QStringLiteral("abfragen"), basis::fehlertext(e));
            melden(t("Die Abfrage konnte nicht vorbereitet werden: {fehler}", {{u"fehler", basis::fehlertext(e)}}));
            return;
        }
        a.fehlen.clear();
        sperrwache.an_den_lauf = true;
        _nebenher_vorbereiten(std::move(auftrag));
        return;
    }
    start_vorbereitet_ = false;
    abbruch_.reset();
    if (a_.schritte && a.schritt) a_.schritte->aufnehmen(a.schritt);
    sperrwache.an_den_lauf = true;
    _lauf_starten(Json(), std::move(a.posten), a.schritt, std::move(a.vormerkung), a.automatisch);
}

void Laufsteuerung::_vorbereitung_abbrechen() {
    if (abbruch_) abbruch_->store(true);
    abbruch_.reset();
    if (!start_vorbereitet_) return;
    start_vorbereitet_ = false;
    _laufsperre_freigeben();
    _knoepfe_sperren(false);
    melden(t("Abfrage abgebrochen, bevor sie begann: Es wurde nichts gelesen."));
}

void Laufsteuerung::_lauf_starten(Json posten, std::shared_ptr<lauf::Laufposten> vorbereitet, const rueckgaengig::Eintrag& schritt,
                                  std::optional<rueckgaengig::Schrittverlauf::Vormerkung> vormerkung, bool automatisch) {
    if (!a_.db) {
        _laufsperre_freigeben();
        _knoepfe_sperren(false);
        return;
    }
    db::Datenbank& db = *a_.db;
    // The run lock was taken for this run.
    Sperrwache sperrwache{this};
    const int anzahl = int(vorbereitet ? vorbereitet->posten.size() : posten.size());

    _knoepfe_sperren(true);
    if (a_.balken) {
        a_.balken->setVisible(true);
        a_.balken->setRange(0, anzahl);
        a_.balken->setValue(0);
        a_.balken->setToolTip(t("Vollständige Preisabfrage mit allen eingerichteten Feldern"));
    }

    Laufwerte werte;
    const QString schwelle_text = db.einstellung(QStringLiteral("preisbeleg_schwelle"), QStringLiteral("5.0"));
    werte.beleg_schwelle = QVariant(basis::dezimal_lesen(basis::trimmen(schwelle_text)).value_or(5.0));
    werte.standard_warte_ms = ganze_einstellung(db, QStringLiteral("warte_ms"), 2500);
    werte.timeout_s = ganze_einstellung(db, QStringLiteral("timeout_s"), 45);
    werte.pause_ms = ganze_einstellung(db, QStringLiteral("pause_ms"), 800);
    werte.nachfassen_ms = ganze_einstellung(db, QStringLiteral("nachfassen_ms"), 9000);
    werte.beleg_modus = db.einstellung(QStringLiteral("preisbeleg_modus"), QStringLiteral("aus"));
    werte.posten = std::move(posten);
    werte.vorbereitet = std::move(vorbereitet);

    // Without a run object the controls must not stay locked.
    auto zuruecknehmen = [this] {
        _knoepfe_sperren(false);
        if (a_.balken) a_.balken->setVisible(false);
    };
    lauf::Abfragelauf* lauf = nullptr;
    try {
        lauf = lauf_erzeugen(werte);
    } catch (...) {
        zuruecknehmen();
        throw;
    }
    if (!lauf) {
        zuruecknehmen();
        return;
    }
    lauf_setzen(lauf);
    sperrwache.an_den_lauf = true;

    stand_ = Laufstand{};
    stand_._lauf_automatisch = automatisch;
    const double start = double(basis::monoton_ms()) / 1000.0;
    stand_._lauf_start_monoton = start;
    stand_._lauf_eta_letzter_erledigt = 0;
    stand_._lauf_eta_letzte_zeit = start;
    stand_._lauf_schritt = schritt;
    stand_._lauf_ruecksetzkennung.clear();

    if (a_.schritte && schritt) {
        // A reset point that cannot be written (a busy database) must not stop the run.
        try {
            stand_._lauf_ruecksetzkennung = vormerkung
                                                ? a_.schritte->abruf_vormerken(schritt, *vormerkung, anzahl, automatisch)
                                                : a_.schritte->abruf_vormerken(schritt, anzahl, automatisch);
        } catch (...) {
            stand_._lauf_ruecksetzkennung.clear();
        }
    }

    connect(lauf, &lauf::Abfragelauf::fortschritt, this, [this](int erledigt, int gesamt, const QString& text) {
        basis::geschuetzt("_fortschritt", [&] { _fortschritt(erledigt, gesamt, text); });
    });
    connect(lauf, &lauf::Abfragelauf::beleg, this,
            [this](qint64 artikel_id, const Json& beleg, const QByteArray& bild) {
                basis::geschuetzt("_preisbeleg_merken", [&] { _preisbeleg_merken(artikel_id, beleg, bild); });
            });
    connect(lauf, &lauf::Abfragelauf::ergebnis, this, [this](qint64 artikel_id, const Json& ergebnisse) {
        basis::geschuetzt("_ergebnis", [&] { _ergebnis(artikel_id, ergebnisse); });
    });
    // While an import of this process writes, or readings wait for the store, no further page
    // is loaded: the run waits, then goes on.
    lauf->vor_jeder_seite([this] {
        if (!warteschlange_.empty()) return true;
        if (!db::import_schreibt(a_.db->pfad)) return false;
        melden(t("Ein Import schreibt gerade in die Datenbank; die Abfrage wartet, bis er fertig ist."));
        return true;
    });
    connect(lauf, &lauf::Abfragelauf::fertig, this,
            [this] { basis::geschuetzt("_lauf_beendet", [this] { _lauf_beendet(); }); });

    QPointer<lauf::Abfragelauf> gestartet(lauf);
    try {
        lauf->starten();
    } catch (const std::exception& e) {
        // A run that failed to start is ended like a cancelled one, so nothing stays locked.
        basis::fehler_melden(QStringLiteral("abfragen"), basis::fehlertext(e));
        if (gestartet && laeuft() && a_.lauf->data() == gestartet.data()) gestartet->abbrechen();
    }
}

bool Laufsteuerung::_zugang_vor_abfrage_pruefen(const std::vector<std::optional<basis::Json>>& artikel, bool automatisch) {
    if (automatisch || a_.still) return true;
    const std::vector<Zugangsproblem> probleme = _zugangsprobleme_aus_artikeln(artikel);
    if (probleme.empty()) return true;
    return _zugangsdialog(probleme, false) == QStringLiteral("weiter");
}

void Laufsteuerung::_marktzuordnung_gespeichert(qint64 artikel_id) {
    _marktzuordnung_abrufe.insert(artikel_id);
    if (a_.filterlisten_fuellen) a_.filterlisten_fuellen();
    if (a_.tabelle_laden) a_.tabelle_laden();
    if (a_.detail_anzeigen) a_.detail_anzeigen();
    // Only after the dialog's signal emission has returned.
    basis::einmal(0, this, [this] { _marktzuordnung_abrufen(); });
}

void Laufsteuerung::_marktzuordnung_abrufen() {
    // The run end asks again.
    if (laeuft()) return;
    QList<qint64> ids(_marktzuordnung_abrufe.begin(), _marktzuordnung_abrufe.end());
    std::sort(ids.begin(), ids.end());
    if (ids.isEmpty()) return;
    _marktzuordnung_abrufe.clear();
    abfragen(true, false, ids, true);
}

void Laufsteuerung::_zeitplan_pruefen() {
    // Beside an import of this process no run starts (the next check after its end does), and
    // a stamp of the last run that still waits for the store is no run due.
    if (laeuft() || start_vorbereitet_ || vermerk_offen_ || !a_.db || db::import_schreibt(a_.db->pfad)) return;
    if (!zeitplan::ist_faellig(*a_.db)) return;
    melden(t("Zeitplan: Abfrage wird gestartet …"));
    abfragen(true, true);
}

void Laufsteuerung::zeitplan_anzeigen() {
    if (!a_.db || !a_.zeitplananzeige) return;
    db::Datenbank& db = *a_.db;
    auto [kurz, tipp] = zeitplan::anzeige(db);
    // The system's own task component, in its own words.
    if (zeitplan::aufgabe_vorhanden()) {
        kurz += zeitplan::aufgabe_kurzhinweis();
        tipp += QStringLiteral("   ·   ") + zeitplan::aufgabe_hinweis();
    }
    a_.zeitplananzeige->setText(kurz);
    a_.zeitplananzeige->setToolTip(tipp);
}

}  // namespace laufsteuerung
