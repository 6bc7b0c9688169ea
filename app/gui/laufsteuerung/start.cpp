// Run start, the follow-up query after a market assignment, and the schedule.
#include "laufsteuerung/laufsteuerung.h"

#include "abrufplan/abrufplan.h"
#include "basis/anzeige.h"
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
#include <functional>
#include <memory>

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
// `varianten_von` a domain's variants: on the own connection or on a worker's.
Json posten_bilden(const std::vector<db::Zeile>& zeilen, const std::vector<std::optional<Json>>& artikel,
                   const QList<qint64>& gewaehlte_ids, const std::function<Json(qint64)>& felder_von,
                   const std::function<Json(const QString&)>& varianten_von) {
    Json posten = Json::array();
    // One variant read per retailer domain; the postings of a domain share its list.
    std::map<QString, Json> varianten_je_domain;
    for (std::size_t i = 0; i < zeilen.size(); ++i) {
        const db::Zeile& zeile = zeilen[i];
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
        eintrag["artikel"] = *artikel[i];
        eintrag["felder"] = std::move(felder);
        eintrag["profil"] = db::Datenbank::profil_von(zeile).toStdString();
        eintrag["vorlagen"] = stelle->second;
        eintrag["referenz"] = std::move(referenz);
        posten.push_back(std::move(eintrag));
    }
    return abrufplan::posten_planen(posten);
}

}  // namespace

void Laufsteuerung::abfragen(bool alle, bool automatisch, std::optional<QList<qint64>> ids, bool zugang_erneut_pruefen) {
    // Both must never read pages at the same time; this also holds for a refused start.
    _zugang_startpruefung_abbrechen();
    if (laeuft() || start_vorbereitet_) return;
    if (!a_.db) return;
    db::Datenbank& db = *a_.db;

    std::vector<db::Zeile> zeilen;
    auto einzeln = [&](const QList<qint64>& liste) {
        for (const qint64 id : liste)
            if (auto zeile = db.artikel(id)) zeilen.push_back(std::move(*zeile));
    };
    if (ids) {
        einzeln(*ids);
    } else if (alle) {
        zeilen = db.alle_artikel();
    } else {
        einzeln(a_.markierte_ids ? a_.markierte_ids() : QList<qint64>());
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
    // Another process on the same data must not read the same pages with the same profiles.
    // Held from here on by the run; every way out before it exists gives it back.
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

    // Over many sources the postings take seconds: they are built on a worker from a read-only
    // connection, and the run starts when they are in. The fields a source lacks for its read
    // are written first, here, in one go.
    if (int(zeilen.size()) >= posten_nebenher_ab_ && !db.con.in_transaktion() && QFileInfo(db.pfad).isFile()) {
        std::vector<qint64> ids(gewaehlte_ids.begin(), gewaehlte_ids.end());
        db.abruffelder_ergaenzen(ids);
        start_vorbereitet_ = true;
        _knoepfe_sperren(true);
        melden(t("Abfrage wird vorbereitet …"));
        sperrwache.an_den_lauf = true;
        auto bote = std::shared_ptr<QObject>(new QObject, [](QObject* b) { b->deleteLater(); });
        QPointer<Laufsteuerung> selbst(this);
        QThreadPool::globalInstance()->start([bote, selbst, pfad = db.pfad, zeilen = std::move(zeilen),
                                              artikel = std::move(artikel), gewaehlte_ids, schritt, automatisch]() mutable {
            std::optional<Json> posten;
            QString fehler;
            try {
                db::Verbindung leser = db::Verbindung::nur_lesen(pfad);
                const db::Datenbank::Felderkarte karte = db::Datenbank::felder_je_quelle(leser);
                posten = posten_bilden(
                    zeilen, artikel, gewaehlte_ids,
                    [&karte](qint64 id) {
                        Json liste = Json::array();
                        if (const auto eintrag = karte.find(id); eintrag != karte.end())
                            for (const db::Zeile& f : eintrag->second) liste.push_back(db::feld_als_json(f));
                        return liste;
                    },
                    [&leser](const QString& domain) { return db::Datenbank::varianten(leser, domain); });
            } catch (const std::exception& e) {
                fehler = basis::fehlertext(e);
            }
            QMetaObject::invokeMethod(
                bote.get(),
                [selbst, posten = std::move(posten), fehler, schritt, automatisch]() mutable {
                    if (!selbst) return;
                    basis::geschuetzt("abfragen", [&] { selbst->_start_fortsetzen(std::move(posten), fehler, schritt, automatisch); });
                },
                Qt::QueuedConnection);
        });
        return;
    }
    Json posten = posten_bilden(
        zeilen, artikel, gewaehlte_ids, [&db](qint64 id) { return db.abruffelder_ergaenzen(id); },
        [&db](const QString& domain) { return db.varianten(domain); });
    sperrwache.an_den_lauf = true;
    _lauf_starten(std::move(posten), schritt, automatisch);
}

void Laufsteuerung::_start_fortsetzen(std::optional<Json> posten, const QString& fehler,
                                      const rueckgaengig::Eintrag& schritt, bool automatisch) {
    start_vorbereitet_ = false;
    if (!posten) {
        _laufsperre_freigeben();
        _knoepfe_sperren(false);
        basis::fehler_melden(QStringLiteral("abfragen"), fehler);
        melden(t("Die Abfrage konnte nicht vorbereitet werden: {fehler}", {{u"fehler", fehler}}));
        return;
    }
    _lauf_starten(std::move(*posten), schritt, automatisch);
}

void Laufsteuerung::_lauf_starten(Json posten, const rueckgaengig::Eintrag& schritt, bool automatisch) {
    if (!a_.db) {
        _laufsperre_freigeben();
        _knoepfe_sperren(false);
        return;
    }
    db::Datenbank& db = *a_.db;
    // The run lock was taken for this run.
    Sperrwache sperrwache{this};
    const int anzahl = int(posten.size());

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
            stand_._lauf_ruecksetzkennung = a_.schritte->abruf_vormerken(schritt, anzahl, automatisch);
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
