// Access problems, the access dialog and the start-up access check.
//
// A lost login, a refused shop or a missing market choice hits every source of one retailer
// in one browser profile alike, so problems are kept per pair (domain, profile) and shown in
// one dialog that opens the shop windows where the user logs in again.
//
// Shortly after start a short silent run reads one price field of one sample source per pair
// that the access store knows (and per pair at the two wholesalers that show prices only to
// logged-in customers). Each result updates the store as it arrives; problems are announced
// once at the end, by the dialog when the window is visible, else by a tray notice.
#include "laufsteuerung/laufsteuerung.h"

#include "ablage/ablage.h"
#include "basis/bote.h"
#include "basis/fehler.h"
#include "basis/programm.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/feldliste.h"
#include "lauf/abfragelauf.h"
#include "laufsteuerung/satz.h"
#include "rueckfrage/rueckfrage.h"
#include "shopzugang/shopzugang.h"
#include "sprache/sprache.h"
#include "vokabular/laufzustaende.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QSystemTrayIcon>
#include <QThreadPool>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <memory>

namespace laufsteuerung {

namespace {

using basis::Json;

const QString STANDARD = QStringLiteral("Standard");
const char* const SEITENRECORD = "__aktion__";

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string u(const QString& s) { return s.toStdString(); }

bool wahr_von(const Json& objekt, const char* schluessel) {
    if (!objekt.is_object()) return false;
    const auto it = objekt.find(schluessel);
    return it != objekt.end() && basis::json_wahr(*it);
}

// The browser profile of a source record; "Standard" when it names none.
QString profil_des_records(const Json& artikel) {
    const QString profil = text_von(artikel, "browserprofil");
    return profil.isEmpty() ? STANDARD : profil;
}

QString profil_der_zeile(const db::Zeile& artikel) {
    const QString profil = db::Datenbank::profil_von(artikel);
    return profil.isEmpty() ? STANDARD : profil;
}

QString zeilentext(const db::Zeile& zeile, const char* spalte) {
    return zeile.hat(spalte) ? db::als_text(zeile[spalte]) : QString();
}

bool ist_wahr(const db::Wert& w) {
    if (const std::optional<double> z = db::als_zahl(w)) return *z != 0.0;
    return db::ist_gesetzt(w);
}

void ablage_hinweis(const Anbindung& a) {
    ablage::Ablage* ablage = a.ablage ? a.ablage() : nullptr;
    if (!ablage) return;
    ablage->nachricht(basis::PROGRAMM,
                      sprache::t("Anmeldung erforderlich") + u'\n' +
                          sprache::t("Mindestens ein Händlerprofil muss erneut angemeldet oder einem Markt "
                                     "zugeordnet werden."),
                      QSystemTrayIcon::Warning, 10000);
}

// One source of the start-up check with what its ordering and sampling need.
struct Quelle {
    db::Zeile zeile;
    bool ok = false;
    QString pruefung;
    qint64 id = 0;
    QString domain;
    QString profil;
};

// What the start-up check reads: one posting per pair and the check record of each sample
// source by id.
struct Startauswahl {
    Json posten = Json::array();
    std::map<qint64, Json> meta;
};

// A choice that was cancelled ends here, on its worker.
struct Auswahl_abgebrochen {};

void auswahl_pruefen(const std::atomic<bool>* abbruch) {
    if (abbruch && abbruch->load(std::memory_order_relaxed)) throw Auswahl_abgebrochen{};
}

// The sample sources of the start-up check over `db`: the own connection, or a worker's
// read-only one (then `abbruch` stops it). Everything read of the sources stays in here, so on
// a worker it is freed there too.
Startauswahl startauswahl_treffen(db::Datenbank& db, const std::atomic<bool>* abbruch) {
    const Json zugangsdaten = shopzugang::_shopzugaenge_laden(&db);
    QHash<QString, QString> profile_nach_ordner;
    for (const db::Zeile& p : db.profile()) profile_nach_ordner.insert(zeilentext(p, "ordner"), zeilentext(p, "name"));

    std::vector<Quelle> quellen;
    std::vector<db::Zeile> zeilen = db.alle_artikel();
    auswahl_pruefen(abbruch);
    quellen.reserve(zeilen.size());
    for (db::Zeile& z : zeilen) {
        Quelle qu;
        qu.zeile = std::move(z);
        const db::Zeile& zeile = qu.zeile;
        qu.ok = basis::falten(basis::trimmen(zeilentext(zeile, "letzter_status"))) == QStringLiteral("ok");
        qu.pruefung = zeilentext(zeile, "letzte_pruefung");
        qu.id = zeile.hat("id") ? db::als_ganz(zeile["id"]).value_or(0) : 0;
        qu.domain = db::domain_von(zeilentext(zeile, "url"));
        qu.profil = profil_der_zeile(zeile);
        quellen.push_back(std::move(qu));
    }
    std::vector<db::Zeile>().swap(zeilen);
    auswahl_pruefen(abbruch);
    // Sources read well come first, then the most recently read, then the newest.
    std::stable_sort(quellen.begin(), quellen.end(), [](const Quelle& a, const Quelle& b) {
        if (a.ok != b.ok) return a.ok;
        if (const int v = QString::compare(a.pruefung, b.pruefung, Qt::CaseSensitive); v != 0) return v > 0;
        return a.id > b.id;
    });
    auswahl_pruefen(abbruch);

    // The field to read of a source: the first price field with a selector, else the first
    // field with one. Fields are read once per source.
    std::map<qint64, std::optional<Json>> lesefelder;
    auto lesefeld = [&](const Quelle& qu) -> const std::optional<Json>& {
        auto it = lesefelder.find(qu.id);
        if (it != lesefelder.end()) return it->second;
        auswahl_pruefen(abbruch);
        std::optional<Json> gewaehlt;
        std::optional<Json> erstes;
        for (const db::Zeile& f : db.felder(qu.id)) {
            if (basis::trimmen(zeilentext(f, "selektor")).isEmpty()) continue;
            if (!erstes) erstes = db::feld_als_json(f);
            if (f.hat("ist_preis") && ist_wahr(f["ist_preis"])) {
                gewaehlt = db::feld_als_json(f);
                break;
            }
        }
        return lesefelder.emplace(qu.id, gewaehlt ? gewaehlt : erstes).first->second;
    };
    auto posting = [](const Quelle& qu, const Json& feld, const QString& status) {
        Json p = Json::object();
        p["artikel"] = db::feld_als_json(qu.zeile);
        p["felder"] = Json::array({feld});
        p["profil"] = u(qu.profil);
        p["zugangsstatus"] = u(status);
        return p;
    };

    std::vector<std::pair<Paar, Json>> kandidaten;
    auto kandidat_setzen = [&](const Paar& paar, Json p) {
        for (auto& [schluessel, vorhanden] : kandidaten) {
            if (schluessel == paar) {
                vorhanden = std::move(p);
                return;
            }
        }
        kandidaten.emplace_back(paar, std::move(p));
    };
    auto hat_kandidat = [&](const Paar& paar) {
        return std::any_of(kandidaten.begin(), kandidaten.end(), [&](const auto& e) { return e.first == paar; });
    };

    // First the pairs the store knows.
    if (zugangsdaten.is_object()) {
        for (const auto& [gespeichert, ordner_karte] : zugangsdaten.items()) {
            if (!ordner_karte.is_object()) continue;
            const QString domain = shopzugang::_zugang_domain(q(gespeichert));
            for (const auto& [ordner, eintrag] : ordner_karte.items()) {
                const QString status = eintrag.is_object() ? text_von(eintrag, "status") : QString();
                if (status != QStringLiteral("angemeldet") && status != QStringLiteral("geprueft") &&
                    status != QStringLiteral("problem"))
                    continue;
                const QString profil = profile_nach_ordner.value(q(ordner));
                if (profil.isEmpty()) continue;
                const auto probe = std::find_if(quellen.begin(), quellen.end(), [&](const Quelle& qu) {
                    return qu.domain == domain && qu.profil == profil;
                });
                if (probe == quellen.end()) continue;
                const std::optional<Json>& feld = lesefeld(*probe);
                if (!feld) continue;
                kandidat_setzen({probe->domain, profil}, posting(*probe, *feld, status));
            }
        }
    }
    // Then every pair at the two wholesalers, whose prices need a customer login anyway.
    for (const Quelle& qu : quellen) {
        if (!shopzugang::START_ZUGANGS_DOMAINS.contains(qu.domain)) continue;
        const Paar paar{qu.domain, qu.profil};
        if (hat_kandidat(paar)) continue;
        const std::optional<Json>& feld = lesefeld(qu);
        if (!feld) continue;
        QString vorher = shopzugang::_shopzugang_rohstatus(db, qu.domain, qu.profil, &zugangsdaten);
        if (vorher.isEmpty()) vorher = QStringLiteral("geprueft");
        kandidat_setzen(paar, posting(qu, *feld, vorher));
    }
    Startauswahl auswahl;
    for (auto& [paar, p] : kandidaten) {
        const Json& artikel = p["artikel"];
        const QString url = text_von(artikel, "url");
        const qint64 id = artikel.contains("id") && artikel["id"].is_number_integer() ? artikel["id"].get<qint64>() : 0;
        Json eintrag = Json::object();
        eintrag["domain"] = u(db::domain_von(url));
        eintrag["profil"] = p["profil"];
        eintrag["url"] = u(url);
        eintrag["vorher"] = p["zugangsstatus"];
        p.erase("zugangsstatus");
        auswahl.meta[id] = std::move(eintrag);
        auswahl.posten.push_back(std::move(p));
    }
    return auswahl;
}

}  // namespace

// --- Problems from the sources' last status

std::vector<Zugangsproblem> Laufsteuerung::_zugangsprobleme_aus_artikeln(
    const std::vector<std::optional<basis::Json>>& artikel) {
    Problemkarte karte;
    for (const std::optional<Json>& eintrag : artikel) {
        if (!eintrag || !eintrag->is_object()) continue;
        const QString status = text_von(*eintrag, "letzter_status");
        if (!shopzugang::_ist_gemeinsamer_zugriffsfehler(status)) continue;
        const QString url = text_von(*eintrag, "url");
        const QString domain = db::domain_von(url);
        const QString profil = profil_des_records(*eintrag);
        Json problem = Json::object();
        problem["domain"] = u(domain);
        problem["profil"] = u(profil);
        problem["url"] = u(url);
        problem["grund"] = u(status);
        karte.hinzufuegen({domain, profil}, std::move(problem));
    }
    return karte.werte();
}

// --- The access dialog

QString Laufsteuerung::_zugangsdialog(const std::vector<Zugangsproblem>& probleme, bool nach_lauf, bool startpruefung) {
    if (probleme.empty()) return QStringLiteral("weiter");

    QStringList zeilen;
    for (const Zugangsproblem& p : probleme) {
        QString domain = text_von(p, "domain");
        if (domain.isEmpty()) domain = sprache::t("Händler");
        QString profil = text_von(p, "profil");
        if (profil.isEmpty()) profil = STANDARD;
        const QString zeile = domain + QStringLiteral(" · ") + profil;
        if (!zeilen.contains(zeile)) zeilen << zeile;
    }

    rueckfrage::Meldung m;
    m.art = rueckfrage::Art::warnung;
    m.titel = sprache::t("Anmeldung erforderlich");
    if (startpruefung)
        m.text = sprache::t("Die Startprüfung hat erkannt, dass eine Anmeldung abgelaufen ist oder eine Marktauswahl fehlt.");
    else if (nach_lauf)
        m.text = sprache::t("Kelvaro hat eine abgelaufene Anmeldung oder fehlende Marktauswahl erkannt. Die übrigen "
                            "Artikel dieser Profile wurden nicht unnötig geladen.");
    else
        m.text = sprache::t("Für diese Profile ist noch ein Zugangsproblem gespeichert. Öffnen Sie die Anmeldung oder "
                            "prüfen Sie den Zugang erneut.");
    QStringList punkte;
    for (const QString& zeile : zeilen) punkte << QStringLiteral("• ") + zeile;
    m.informativ = punkte.join(u'\n') + QStringLiteral("\n\n") +
                   sprache::t("Im Händlerfenster anmelden und danach „Zugang bestätigen“ klicken. Eine Zuweisung "
                              "anderer Artikel ist dafür nicht nötig.");

    const QString oeffnen = sprache::t("Anmeldung öffnen");
    const QString erneut = sprache::t("Zugang erneut prüfen");
    const QString spaeter = sprache::t("Später");
    m.eigene_knoepfe << rueckfrage::Knopf{oeffnen, QMessageBox::AcceptRole};
    const int erneut_index = nach_lauf ? -2 : int(m.eigene_knoepfe.size());
    if (!nach_lauf) m.eigene_knoepfe << rueckfrage::Knopf{erneut, QMessageBox::ActionRole};
    m.eigene_knoepfe << rueckfrage::Knopf{spaeter, QMessageBox::RejectRole};
    m.eigene_vorgabe = 0;

    const int wahl = rueckfrage::dienst().meldung_wahl(a_.fenster, m);
    if (wahl == 0) {
        _zugangsfenster_oeffnen(probleme);
        melden(sprache::t("Bitte anmelden bzw. den Markt wählen, im Händlerfenster „Zugang bestätigen“ klicken und "
                          "danach die Preise erneut aktualisieren."));
        return QStringLiteral("oeffnen");
    }
    if (wahl == erneut_index) return QStringLiteral("weiter");
    return QStringLiteral("spaeter");
}

void Laufsteuerung::_zugangsfenster_oeffnen(const std::vector<Zugangsproblem>& probleme) {
    // One window per profile, at the page of its first problem: a login is per profile, not
    // per retailer page.
    QSet<QString> erledigt;
    for (const Zugangsproblem& p : probleme) {
        QString profil = text_von(p, "profil");
        if (profil.isEmpty()) profil = STANDARD;
        if (erledigt.contains(profil)) continue;
        erledigt.insert(profil);
        if (a_.shop_fenster_zeigen) a_.shop_fenster_zeigen(profil, text_von(p, "url"));
    }
}

void Laufsteuerung::_zugangsprobleme_nach_lauf_anzeigen(const std::vector<Zugangsproblem>& probleme) {
    if (probleme.empty()) return;
    if (stand_._lauf_automatisch || a_.still) {
        // Nobody is at the screen to answer a dialog.
        ablage_hinweis(a_);
        return;
    }
    _zugangsdialog(probleme, true);
}

// --- The start-up access check

void Laufsteuerung::_zugang_startpruefung() {
    if (a_.still || laeuft() || start_vorbereitet_) return;
    if (!a_.zugangscheck_lauf->isNull() || zugang_abbruch_) return;
    if (a_.shopfenster_offen && a_.shopfenster_offen()) {
        // The user is logging in right now; reading the same profile beside that window
        // would disturb it.
        basis::einmal(3000, this, [this] { _zugang_startpruefung(); });
        return;
    }
    if (!a_.db) return;
    db::Datenbank& db = *a_.db;
    // Over many sources the choice reads on a worker from a read-only connection (a store in a
    // file, nothing uncommitted), and the check starts when it is in.
    if (!db.con.in_transaktion() && QFileInfo(db.pfad).isFile() && db.anzahl_artikel() >= posten_nebenher_ab_) {
        _zugang_nebenher_waehlen(db.pfad);
        return;
    }
    Startauswahl auswahl = startauswahl_treffen(db, nullptr);
    _zugang_startpruefung_starten(std::move(auswahl.posten), std::move(auswahl.meta));
}

void Laufsteuerung::_zugang_nebenher_waehlen(const QString& pfad) {
    auto abbruch = zugang_abbruch_ = std::make_shared<std::atomic<bool>>(false);
    const basis::Bote bote = basis::Bote::an(this);
    QPointer<Laufsteuerung> selbst(this);
    QThreadPool::globalInstance()->start([bote, selbst, abbruch, pfad] {
        Startauswahl auswahl;
        QString fehler;
        try {
            db::Datenbank leser(db::Datenbank::NurLesen{}, pfad);
            auswahl = startauswahl_treffen(leser, abbruch.get());
        } catch (const Auswahl_abgebrochen&) {
        } catch (const std::exception& e) {
            fehler = basis::fehlertext(e);
        }
        bote.senden([selbst, abbruch, auswahl = std::move(auswahl), fehler]() mutable {
            // The window has gone or the program quits: nothing starts.
            if (!selbst || QCoreApplication::closingDown()) return;
            Laufsteuerung& s = *selbst;
            // No second choice starts before this answer (not even after a cancel).
            s.zugang_abbruch_.reset();
            if (s.a_.shopfenster_offen && s.a_.shopfenster_offen()) {
                // Opening the shop window cancelled the choice: tried again after it, as
                // a check due while it is open.
                basis::einmal(3000, &s, [&s] { s._zugang_startpruefung(); });
                return;
            }
            if (abbruch->load()) return;
            if (!fehler.isEmpty()) {
                // A silent check: the log says why it did not run, the user is not asked.
                qWarning().noquote() << QStringLiteral("Zugangsprüfung beim Start entfällt: %1").arg(fehler);
                return;
            }
            // Meanwhile a run may have started, or the check by another way.
            if (s.laeuft() || s.start_vorbereitet_ || !s.a_.zugangscheck_lauf->isNull()) return;
            basis::geschuetzt("_zugang_startpruefung", [&] {
                s._zugang_startpruefung_starten(std::move(auswahl.posten), std::move(auswahl.meta));
            });
        });
    });
}

void Laufsteuerung::_zugang_startpruefung_starten(basis::Json posten, std::map<qint64, basis::Json> meta) {
    if (meta.empty()) return;
    _zugangscheck_meta = std::move(meta);
    _zugangscheck_probleme = Problemkarte();
    _zugangscheck_stumm = false;

    // Short fixed timings: the check reads one field per pair and must not hold up the user's
    // first price run; the user's run settings do not apply to it.
    Laufwerte werte;
    werte.posten = std::move(posten);
    werte.standard_warte_ms = 1400;
    werte.timeout_s = 25;
    werte.pause_ms = 300;
    werte.nachfassen_ms = 0;
    werte.beleg_modus = QStringLiteral("aus");
    lauf::Abfragelauf* lauf = lauf_erzeugen(werte);
    if (!lauf) return;
    zugangscheck_setzen(lauf);
    connect(lauf, &lauf::Abfragelauf::ergebnis, this, [this](qint64 artikel_id, const basis::Json& ergebnisse) {
        basis::geschuetzt("_zugang_startpruefung_ergebnis",
                          [&] { _zugang_startpruefung_ergebnis(artikel_id, ergebnisse); });
    });
    connect(lauf, &lauf::Abfragelauf::fertig, this,
            [this] { basis::geschuetzt("_zugang_startpruefung_beendet", [this] { _zugang_startpruefung_beendet(); }); });
    lauf->starten();
}

void Laufsteuerung::_zugang_startpruefung_ergebnis(qint64 artikel_id, const basis::Json& ergebnisse) {
    const auto it = _zugangscheck_meta.find(artikel_id);
    if (it == _zugangscheck_meta.end()) return;
    const Json& eintrag = it->second;
    const QString domain = text_von(eintrag, "domain");
    const QString profil = text_von(eintrag, "profil");

    static const Json leer = Json::object();
    const Json* seite = &leer;
    if (ergebnisse.is_array()) {
        for (const Json& r : ergebnisse) {
            if (text_von(r, "feld_id") == QLatin1String(SEITENRECORD)) {
                seite = &r;
                break;
            }
        }
    }
    QString seitenstatus = basis::trimmen(text_von(*seite, "seitenstatus"));
    const bool startdomain = shopzugang::START_ZUGANGS_DOMAINS.contains(shopzugang::_zugang_domain(domain));
    const bool login_sichtbar = wahr_von(*seite, "login_sichtbar");
    const bool konto = wahr_von(*seite, "konto_angemeldet");

    // At the wholesalers a login control without a customer account means the session is gone,
    // even when the page itself says nothing.
    if (startdomain && login_sichtbar && !konto && seitenstatus.isEmpty())
        seitenstatus = vokabular::laufzustand::SITZUNG_ABGELAUFEN.toString();

    if (shopzugang::_ist_gemeinsamer_zugriffsfehler(seitenstatus)) {
        Json problem = Json::object();
        problem["domain"] = eintrag.value("domain", Json(""));
        problem["profil"] = eintrag.value("profil", Json(""));
        problem["url"] = eintrag.value("url", Json(""));
        problem["grund"] = u(seitenstatus);
        problem["vorher"] = eintrag.value("vorher", Json(""));
        _zugangscheck_probleme.setzen({domain, profil}, std::move(problem));
        shopzugang::_shopzugang_setzen(a_.db, domain, profil, QStringLiteral("problem"));
        return;
    }

    bool gut = false;
    if (ergebnisse.is_array()) {
        for (const Json& r : ergebnisse) {
            if (!r.is_object() || text_von(r, "feld_id") == QLatin1String(SEITENRECORD)) continue;
            const auto zahl = r.find("zahl");
            if (text_von(r, "status") == QStringLiteral("ok") && zahl != r.end() && !zahl->is_null()) {
                gut = true;
                break;
            }
        }
    }
    // At the wholesalers a price on the page proves no login: they show prices to guests too.
    if (!gut || (startdomain && !konto)) return;
    const bool angemeldet = text_von(eintrag, "vorher") == QStringLiteral("angemeldet");
    shopzugang::_shopzugang_setzen(a_.db, domain, profil,
                                   angemeldet ? QStringLiteral("angemeldet") : QStringLiteral("geprueft"));
}

void Laufsteuerung::_zugang_startpruefung_beendet() {
    QObject* lauf = a_.zugangscheck_lauf->data();
    const std::vector<Zugangsproblem> probleme = _zugangscheck_probleme.werte();
    const bool stumm = _zugangscheck_stumm;

    zugangscheck_setzen(nullptr);
    if (lauf) lauf->deleteLater();
    if (a_.shopseite_gezeigt && a_.shopseite_gezeigt() && a_.shopliste_laden) a_.shopliste_laden();
    if (!probleme.empty() && !stumm) basis::einmal(0, this, [this, probleme] { _zugang_startpruefung_hinweis(probleme); });
}

void Laufsteuerung::_zugang_startpruefung_hinweis(const std::vector<Zugangsproblem>& probleme) {
    if (QCoreApplication::closingDown()) return;
    if (QApplication::activeModalWidget()) {
        // Never stack a second modal box on one the user is busy with.
        basis::einmal(750, this, [this, probleme] { _zugang_startpruefung_hinweis(probleme); });
        return;
    }
    if (!a_.fenster || !a_.fenster->isVisible()) {
        // Hidden in the tray: the dialog waits until the window is shown again.
        *a_.ausstehende_zugangsprobleme = probleme;
        ablage_hinweis(a_);
        return;
    }
    // The list may be the waiting list itself: keep it before emptying that.
    const std::vector<Zugangsproblem> liste = probleme;
    a_.ausstehende_zugangsprobleme->clear();
    _zugangsdialog(liste, false, true);
}

void Laufsteuerung::_zugang_startpruefung_abbrechen() {
    // A choice under way starts nothing when it answers.
    if (zugang_abbruch_) zugang_abbruch_->store(true);
    lauf::Abfragelauf* lauf = zugangscheck_lauf();
    if (!lauf) return;
    _zugangscheck_stumm = true;
    lauf->abbrechen();
}

}  // namespace laufsteuerung
