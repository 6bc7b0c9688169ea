// The result handler: one result of a price run becomes stored data.
//
// Everything one result writes (source row and history, field rows, tier values, healed
// selectors, learned variants, the identity watch, the access status, the image address,
// the receipt, the trimmed history) is one unit of work: it becomes durable together at the
// end, or, when any step fails, not at all. The run state (id sets, review list, access
// problems, the variant offered to the run) follows the database: it is changed only once
// the result is committed, so a failed result counts as a problem and nothing else.
#include "laufsteuerung/laufsteuerung.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/zahlen.h"
#include "bilder/bilder.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/feldliste.h"
#include "db/nachholen.h"
#include "lauf/abfragelauf.h"
#include "laufsteuerung/satz.h"
#include "laufsteuerung/staffelmenge.h"
#include "preise/aktion.h"
#include "preise/preistext.h"
#include "preise/staffeln.h"
#include "preisstellen_reparatur/preisstellen_reparatur.h"
#include "produktintelligenz/aktion.h"
#include "rueckgaengig/schrittverlauf.h"
#include "shopzugang/shopzugang.h"
#include "sprache/sprache.h"
#include "vokabular/feldwerte.h"
#include "vokabular/laufzustaende.h"
#include "vokabular/vokabular.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QScopeGuard>

#include <array>
#include <cmath>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace laufsteuerung {

namespace {


using basis::Json;
using db::Zeile;

std::string u8(const QString& text) { return text.toUtf8().toStdString(); }
QString q(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// A record's member as a number; nullopt unless it is a JSON number.
std::optional<double> zahl_von(const Json& satz, const char* schluessel) {
    if (!satz.is_object()) return std::nullopt;
    const auto it = satz.find(schluessel);
    if (it == satz.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

bool hat(const Json& satz, const char* schluessel) { return satz.is_object() && satz.contains(schluessel); }

// The field id a result record names; the page and repair records carry marker texts.
std::optional<qint64> feld_id_von(const Json& satz) {
    if (!satz.is_object()) return std::nullopt;
    const auto it = satz.find("feld_id");
    if (it == satz.end()) return std::nullopt;
    if (it->is_number_integer() || it->is_number_unsigned()) return it->get<qint64>();
    return std::nullopt;
}

bool ist_marke(const Json& satz, const char* marke) {
    if (!satz.is_object()) return false;
    const auto it = satz.find("feld_id");
    return it != satz.end() && it->is_string() && it->get<std::string>() == marke;
}

QString spalte(const Zeile& zeile, const char* name) {
    return zeile.hat(name) ? db::als_text(zeile[name]) : QString();
}

std::optional<double> zahlspalte(const Zeile& zeile, const char* name) {
    if (!zeile.hat(name) || db::ist_null(zeile[name])) return std::nullopt;
    return db::als_zahl(zeile[name]);
}

bool ist_preisfeld(const Zeile& feld) { return zahlspalte(feld, "ist_preis").value_or(0.0) != 0.0; }

QString werttext(const Json& werte, const QString& name) {
    return text_von(werte, u8(name).c_str());
}

// A value map (name -> text) as the product watch takes it.
std::map<QString, QString> als_textkarte(const Json& werte) {
    std::map<QString, QString> karte;
    if (werte.is_object())
        for (auto it = werte.begin(); it != werte.end(); ++it)
            karte[q(it.key())] = it->is_string() ? q(it->get<std::string>())
                                                 : basis::json_wert_text(*it, basis::JsonStil::kompakt);
    return karte;
}

// Page facts that stand for fields of the same meaning.
constexpr std::array<std::pair<const char*, const char16_t*>, 7> PRODUKTFAKTEN{{
    {"produktname", u"Bezeichnung beim Händler"},
    {"marke", u"Marke"},
    {"gtin", u"EAN"},
    {"haendler_nr", u"Artikelnummer des Händlers"},
    {"hersteller_nr", u"Herstellernummer"},
    {"inhalt", u"Inhalt / Gewicht"},
    {"produktbild", u"Produktbild"},
}};

// Page facts the evidence list shows beside the fields.
constexpr std::array<std::pair<const char16_t*, const char*>, 4> SEITENNACHWEISE{{
    {u"Seitenstatus", "seitenstatus"},
    {u"Aktionshinweis", "aktion_text"},
    {u"Automatischer Staffelpreis", "staffelpreis"},
    {u"Automatische Staffelmenge", "staffelmenge"},
}};

// Words of price fields that hold a tier, quantity, bulk or unit price rather than the
// regular price.
constexpr std::array<const char16_t*, 5> KEIN_REGULAERPREIS{u"staffel", u"mengenpreis", u"bulk", u"tier",
                                                           u"grundpreis"};

const QString METRO_GRUND = vokabular::laufzustand::METRO_STAFFEL_UNBESTAETIGT.toString();

// Whole-number setting, trimmed; nullopt when it is no whole number.
std::optional<qint64> ganze_einstellung(db::Datenbank& db, const QString& schluessel, const QString& standard) {
    const auto wert = basis::ganzzahl_lesen(basis::trimmen(db.einstellung(schluessel, standard)));
    if (!wert) return std::nullopt;
    return qint64(*wert);
}

// Run state of one result, applied to the run once the result is committed.
struct Nachtrag {
    bool erfolgreich = false;
    bool problem = false;
    bool geaendert = false;
    bool auffaellig = false;
    std::vector<QString> pruefgruende;
    std::optional<std::pair<Paar, Zugangsproblem>> zugangsproblem;
    int ausweichwege = 0;
    // (domain, {name, felder}) for the run's postings of that retailer.
    std::optional<std::pair<QString, Json>> variante;
};

// The text of a learned variant's layout: per field [name, selector or null, price flag],
// in field order. Fall-back selectors stay out, so a healed fall-back does not make a new
// variant.
QString variantensignatur(const Json& felder) {
    Json liste = Json::array();
    for (const Json& f : felder) {
        Json eintrag = Json::array();
        eintrag.push_back(u8(text_von(f, "name")));
        const auto sel = f.is_object() ? f.find("selektor") : f.end();
        if (!f.is_object() || sel == f.end() || sel->is_null())
            eintrag.push_back(nullptr);
        else
            eintrag.push_back(u8(text_von(f, "selektor")));
        bool preis = false;
        if (f.is_object() && f.contains("ist_preis")) {
            const Json& p = f["ist_preis"];
            if (p.is_boolean())
                preis = p.get<bool>();
            else if (p.is_number())
                preis = p.get<double>() != 0.0;
            else if (p.is_string())
                preis = basis::float_lesen(q(p.get<std::string>())).value_or(0.0) != 0.0;
        }
        eintrag.push_back(preis);
        liste.push_back(std::move(eintrag));
    }
    return basis::json_qtext(liste, basis::JsonStil::python_roh);
}

}  // namespace

void Laufsteuerung::_preisbeleg_merken(qint64 artikel_id, const basis::Json& beleg, const QByteArray& bild) {
    stand_._preisbelege_offen[artikel_id] = Preisbeleg{beleg, bild};
}

void Laufsteuerung::_bild_uebernehmen(qint64 artikel_id, const QString& adresse) {
    if (!a_.db) return;
    const QString url = basis::anfang_codepunkte(basis::trimmen(adresse), 500);
    if (!url.startsWith(u"http://", Qt::CaseInsensitive) && !url.startsWith(u"https://", Qt::CaseInsensitive)) return;
    // Only the two addresses: this runs for every stored reading.
    const std::optional<Zeile> artikel = a_.db->con.erste(u"SELECT url, bild_url FROM artikel WHERE id = ?", {artikel_id});
    if (!artikel) return;
    // The source's page named the picture: its server may serve it also where it is a local
    // one. A known address is asked again, so a picture an earlier fetch missed or a clean-up
    // took comes back; one in the cache costs nothing.
    const QString seite = spalte(*artikel, "url");
    if (spalte(*artikel, "bild_url") != url) {
        a_.db->con.ausfuehren(u"UPDATE artikel SET bild_url = ? WHERE id = ?", {url, artikel_id});
        a_.db->con.commit();
    }
    // Fetched once the reading is stored (at once outside a unit of work), and started from
    // the event loop after the result: setting up a request for a picture not in the cache
    // costs more than storing the whole reading, and nothing waits for it. The fetch runs in
    // the background and a picture that cannot be had is no error of the reading.
    a_.db->con.nach_commit([this, url, seite] {
        QMetaObject::invokeMethod(
            this,
            [this, url, seite] {
                ++stand_._bilder_angefragt;
                try {
                    bilder::holen(url, seite);
                } catch (...) {
                }
            },
            Qt::QueuedConnection);
    });
}

void Laufsteuerung::_ergebnis(qint64 artikel_id, basis::Json ergebnisse) {
    if (_marktzuordnung_abrufe.contains(artikel_id)) return;
    stand_._lauf_bearbeitet_ids.insert(artikel_id);

    // The receipt belongs to this result whatever becomes of it.
    WartendeLesung lesung;
    lesung.artikel_id = artikel_id;
    if (auto it = stand_._preisbelege_offen.find(artikel_id); it != stand_._preisbelege_offen.end()) {
        lesung.beleg = std::move(it->second);
        stand_._preisbelege_offen.erase(it);
    }
    if (!a_.db) return;
    lesung.ergebnisse = ergebnisse.is_array() ? std::move(ergebnisse) : Json::array();
    // Behind readings that wait, and beside an import (whose lock a try would only wait out),
    // a reading takes its turn: the order of the run is the order stored. Its first try waits
    // for another program's lock as briefly as the queue's do, so the window is not held.
    {
        const db::KurzesWarten kurz(a_.db->con);
        if (warteschlange_.empty() && !db::import_schreibt(a_.db->pfad) && _ergebnis_speichern(lesung)) return;
        try {
            lesung.nummer = db::als_text(a_.db->con.wert(u"SELECT eigene_nummer FROM artikel WHERE id = ?", {artikel_id}));
        } catch (const std::exception&) {
        }
    }
    // Where the number cannot be read (the store is busy), the source's id names the reading.
    if (lesung.nummer.isEmpty()) lesung.nummer = QString::number(artikel_id);
    warteschlange_.push_back(std::move(lesung));
    melden(sprache::t("Ergebnis von {nummer} wartet, bis die Datenbank frei ist; es wird dann gespeichert.",
                      {{u"nummer", warteschlange_.back().nummer}}));
    _nachholen_planen();
}

QStringList Laufsteuerung::ungespeicherte_nummern() const {
    QStringList nummern;
    for (const WartendeLesung& l : warteschlange_) nummern << l.nummer;
    return nummern;
}

void Laufsteuerung::_nachholen_planen() {
    if (nachholen_geplant_) return;
    nachholen_geplant_ = true;
    basis::einmal(db::NACHHOLEN_MS, this, [this] {
        nachholen_geplant_ = false;
        basis::geschuetzt("_nachholen", [this] { _nachholen(); });
    });
}

void Laufsteuerung::_nachholen() {
    if (!a_.db) return;
    while (!warteschlange_.empty()) {
        if (db::import_schreibt(a_.db->pfad)) {
            _nachholen_planen();
            return;
        }
        const db::KurzesWarten kurz(a_.db->con);
        if (!_ergebnis_speichern(warteschlange_.front())) {
            _nachholen_planen();
            return;
        }
        warteschlange_.pop_front();
    }
    if (ende_wartet_) {
        ende_wartet_ = false;
        _lauf_beendet();
    } else if (laeuft()) {
        melden(sprache::t("Gelesene Ergebnisse gespeichert; die Abfrage geht weiter."));
    }
}

QStringList Laufsteuerung::beim_beenden_speichern(int hoechstens_ms) {
    if (warteschlange_.empty() || !a_.db || !a_.db->con.offen() || a_.db->con.in_transaktion())
        return ungespeicherte_nummern();
    db::Verbindung& con = a_.db->con;
    const int wartezeit = con.wartezeit();
    const auto zurueck = qScopeGuard([&] { con.wartezeit_setzen(wartezeit); });
    QElapsedTimer uhr;
    uhr.start();
    // Each try waits for the store with what is left of the bound; one that meets it still
    // busy leaves the rest where they are.
    while (!warteschlange_.empty()) {
        const qint64 rest = hoechstens_ms - uhr.elapsed();
        if (rest <= 0) break;
        con.wartezeit_setzen(int(rest));
        if (!_ergebnis_speichern(warteschlange_.front())) break;
        warteschlange_.pop_front();
    }
    return ungespeicherte_nummern();
}

QString Laufsteuerung::_wartehinweis() const {
    QStringList teile;
    if (!warteschlange_.empty())
        teile << sprache::t_n("{n} gelesenes Ergebnis wartet, bis die Datenbank frei ist",
                              "{n} gelesene Ergebnisse warten, bis die Datenbank frei ist", qint64(warteschlange_.size()));
    if (stand_._lauf_nicht_gespeichert > 0)
        teile << sprache::t_n("{n} Ergebnis nicht gespeichert", "{n} Ergebnisse nicht gespeichert",
                              qint64(stand_._lauf_nicht_gespeichert));
    return teile.join(QStringLiteral(" · "));
}

bool Laufsteuerung::_ergebnis_speichern(WartendeLesung& wartend) {
    db::Datenbank& db = *a_.db;
    const qint64 artikel_id = wartend.artikel_id;
    // A copy: the steps below mark the records, and a try that meets a busy store comes again.
    Json ergebnisse = wartend.ergebnisse;
    const std::optional<Preisbeleg>& offener_beleg = wartend.beleg;

    QString nummer;
    Nachtrag nach;
    try {
        db::Arbeitseinheit einheit(db.con);
        // A setting that is no whole number keeps the default.
        const qint64 verlauf_max =
            ganze_einstellung(db, QStringLiteral("verlauf_max"), QStringLiteral("200")).value_or(200);
        // The run's undo step notes what this result may change or trim before it is written;
        // a result it could not note is not written, so undo never takes back half a run.
        if (a_.schritte && stand_._lauf_schritt) a_.schritte->vor_ergebnis(stand_._lauf_schritt, artikel_id, verlauf_max);

        // --- Entry: fields, current state, page record, value map.
        const std::vector<Zeile> feldzeilen = db.felder(artikel_id);
        std::map<qint64, const Zeile*> felder;
        for (const Zeile& f : feldzeilen)
            if (const auto id = db::als_ganz(f["id"])) felder.emplace(*id, &f);
        auto feld_von = [&](const Json& satz) -> const Zeile* {
            const auto id = feld_id_von(satz);
            if (!id) return nullptr;
            const auto it = felder.find(*id);
            return it == felder.end() ? nullptr : it->second;
        };
        // The columns the steps below read, not the whole wide row: this runs for every result.
        const std::optional<Zeile> artikelstand = db.con.erste(
            u"SELECT eigene_nummer, url, vorlage_name, vorheriger_preis, browserprofil FROM artikel WHERE id = ?",
            {artikel_id});
        if (artikelstand) nummer = spalte(*artikelstand, "eigene_nummer");

        Json ak_roh = Json::object();
        for (const Json& satz : ergebnisse) {
            if (ist_marke(satz, "__aktion__")) {
                ak_roh = satz;
                break;
            }
        }
        const QString seitenstatus = basis::trimmen(text_von(ak_roh, "seitenstatus"));

        // Field name -> value of this reading; a field read "ok" wins over a page fact.
        std::map<QString, QString> aktuelle_werte;
        for (const Json& satz : ergebnisse) {
            const Zeile* feld = feld_von(satz);
            if (!feld || text_von(satz, "status") != u"ok") continue;
            aktuelle_werte[spalte(*feld, "name")] = text_von(satz, "wert");
        }
        for (const auto& [schluessel, label] : PRODUKTFAKTEN) {
            const QString wert = basis::trimmen(text_von(ak_roh, schluessel));
            const QString name = QString::fromUtf16(label);
            if (!wert.isEmpty() && !aktuelle_werte.count(name)) aktuelle_werte[name] = wert;
        }

        // The evidence list, built at the moment it is stored.
        auto audit_felder = [&]() {
            Json liste = Json::array();
            for (const Json& satz : ergebnisse) {
                const Zeile* feld = feld_von(satz);
                if (!feld) continue;
                const QString wert = hat(satz, "_audit_wert") ? text_von(satz, "_audit_wert") : text_von(satz, "wert");
                const QString status =
                    hat(satz, "_audit_status") ? text_von(satz, "_audit_status") : text_von(satz, "status");
                QString stelle = text_von(satz, "ausweichweg");
                if (stelle.isEmpty()) stelle = spalte(*feld, "selektor");
                Json eintrag = Json::object();
                eintrag["name"] = u8(spalte(*feld, "name"));
                eintrag["wert"] = u8(wert);
                eintrag["status"] = u8(status);
                eintrag["preisstelle"] = u8(stelle);
                liste.push_back(std::move(eintrag));
            }
            for (const auto& [label, schluessel] : SEITENNACHWEISE) {
                const QString wert = basis::trimmen(text_von(ak_roh, schluessel));
                if (wert.isEmpty()) continue;
                Json eintrag = Json::object();
                eintrag["name"] = u8(QString::fromUtf16(label));
                eintrag["wert"] = u8(wert);
                eintrag["status"] = "ok";
                eintrag["preisstelle"] = "@produktdaten";
                liste.push_back(std::move(eintrag));
            }
            return liste;
        };

        // --- Tier checks.
        auto eintrag = [&](const char16_t* name) {
            const auto it = aktuelle_werte.find(QString::fromUtf16(name));
            return it == aktuelle_werte.end() ? QString() : it->second;
        };
        std::map<qint64, QString> normalisierte_feldwerte;
        const QString einzelne_staffelmenge =
            laufsteuerung::_staffelmenge_fuer_markierten_preis(feldzeilen, eintrag(u"Staffelpreis"), eintrag(u"Staffelmenge"));
        if (!einzelne_staffelmenge.isEmpty()) {
            aktuelle_werte[QStringLiteral("Staffelmenge")] = einzelne_staffelmenge;
            for (const Zeile& f : feldzeilen)
                if (basis::falten(spalte(f, "name")) == u"staffelmenge")
                    if (const auto id = db::als_ganz(f["id"])) normalisierte_feldwerte[*id] = einzelne_staffelmenge;
        }
        const bool ist_metro =
            artikelstand && db::domain_von(spalte(*artikelstand, "url")) == STAFFEL_PFLICHT_DOMAIN;
        bool ist_staffelvorlage =
            artikelstand && basis::falten(spalte(*artikelstand, "vorlage_name")).contains(u"staffel");
        if (!ist_staffelvorlage)
            for (const Zeile& f : feldzeilen)
                if (ist_preisfeld(f) && basis::falten(spalte(f, "name")).contains(u"staffel")) ist_staffelvorlage = true;
        const QString ak_staffelpreis = text_von(ak_roh, "staffelpreis");
        const QString ak_staffelmenge = text_von(ak_roh, "staffelmenge");
        const auto auto_staffeln = preise::staffeln_aus_text(ak_staffelpreis, ak_staffelmenge);
        const auto feld_staffeln = preise::staffeln_aus_text(eintrag(u"Staffelpreis"), eintrag(u"Staffelmenge"));
        bool regulaerer_preis_bestaetigt = false;
        for (const Json& satz : ergebnisse) {
            const Zeile* feld = feld_von(satz);
            if (!feld || !ist_preisfeld(*feld)) continue;
            const QString name = basis::falten(spalte(*feld, "name"));
            bool ausgenommen = false;
            for (const char16_t* wort : KEIN_REGULAERPREIS)
                if (name.contains(QString::fromUtf16(wort))) ausgenommen = true;
            if (!ausgenommen && text_von(satz, "status") == u"ok" && zahl_von(satz, "zahl")) {
                regulaerer_preis_bestaetigt = true;
                break;
            }
        }
        const bool staffel_sicher =
            preisstellen_reparatur::staffel_vollstaendig(auto_staffeln, feld_staffeln, regulaerer_preis_bestaetigt);
        QString ablehnungsgrund = seitenstatus;
        if (seitenstatus.isEmpty() && ist_metro && ist_staffelvorlage && !staffel_sicher) ablehnungsgrund = METRO_GRUND;

        // Stores the reading as failed with `status` for the source and every field.
        auto als_fehlschlag_speichern = [&](const QString& status, const QString& wertname) {
            db::Datenbank::Lesung lesung;
            lesung.artikel_id = artikel_id;
            lesung.status = status;
            lesung.werte = Json::object();
            lesung.werte[u8(wertname)] = u8(status);
            lesung.feldnachweise = audit_felder();
            db.ergebnis_speichern(lesung);
            for (const Zeile& f : feldzeilen)
                if (const auto id = db::als_ganz(f["id"])) db.feldwert_speichern(*id, QString(), std::nullopt, status);
            db.con.commit();
        };

        // A source deleted while the run went on has no rows left to hold the reading (the
        // history refers to the source), so nothing is stored; a shared access failure still
        // spares the rest of its group.
        bool gestoppt = false;
        if (!artikelstand) {
            if (!ablehnungsgrund.isEmpty()) {
                if (shopzugang::_ist_gemeinsamer_zugriffsfehler(ablehnungsgrund))
                    if (lauf::Abfragelauf* l = lauf()) l->gruppe_anhalten(QVariant(artikel_id), ablehnungsgrund);
                nach.problem = true;
            }
            gestoppt = true;
        }

        // --- Page rejection.
        if (!gestoppt && !ablehnungsgrund.isEmpty()) {
            const bool gemeinsam = shopzugang::_ist_gemeinsamer_zugriffsfehler(ablehnungsgrund);
            // The rest of the group is spared the same failure; asked for before anything
            // is stored, so that it holds even when storing fails.
            if (gemeinsam) {
                if (lauf::Abfragelauf* l = lauf()) l->gruppe_anhalten(QVariant(artikel_id), ablehnungsgrund);
                const QString url = spalte(*artikelstand, "url");
                const QString domain = db::domain_von(url);
                QString profil = db::Datenbank::profil_von(*artikelstand);
                if (profil.isEmpty()) profil = QStringLiteral("Standard");
                Zugangsproblem problem = Json::object();
                problem["domain"] = u8(domain);
                problem["profil"] = u8(profil);
                problem["url"] = u8(url);
                problem["grund"] = u8(ablehnungsgrund);
                nach.zugangsproblem.emplace(Paar{domain, profil}, std::move(problem));
                shopzugang::_shopzugang_setzen(&db, domain, profil, QStringLiteral("problem"));
            }
            als_fehlschlag_speichern(ablehnungsgrund, QStringLiteral("Seitenstatus"));
            nach.problem = true;
            gestoppt = true;
        }

        // --- Product identity.
        std::optional<double> preis_kandidat;
        std::optional<db::Datenbank::Produktbefund> produktbefund;
        if (!gestoppt) {
            for (const Json& satz : ergebnisse) {
                const Zeile* feld = feld_von(satz);
                if (!feld || !ist_preisfeld(*feld) || text_von(satz, "status") != u"ok") continue;
                if (const auto zahl = zahl_von(satz, "zahl")) {
                    preis_kandidat = zahl;
                    break;
                }
            }
            produktbefund = db.produktbeobachtung_pruefen(artikel_id, aktuelle_werte, preis_kandidat);
            if (produktbefund->veraenderung.blockieren) {
                db.produktbeobachtung_speichern(artikel_id, aktuelle_werte, preis_kandidat, produktbefund);
                const QString grund = produktbefund->veraenderung.gruende.join(QStringLiteral("; "));
                const QString status = grund.isEmpty() ? vokabular::laufzustand::IDENTITAET.toString()
                                                       : vokabular::laufzustand::IDENTITAET_GRUENDE.mit(grund);
                als_fehlschlag_speichern(status, QStringLiteral("Produktprüfung"));
                nach.problem = true;
                nach.auffaellig = true;
                nach.pruefgruende.push_back(vokabular::status_gezeigt(status));
                gestoppt = true;
            }
        }

        if (!gestoppt) {
            // --- Field values, plausibility and healing.
            std::optional<double> preis;
            std::optional<QString> waehrung;
            QString rohtext;
            std::optional<QString> preisstatus;
            Json werte = Json::object();
            bool etwas_geaendert = false;
            QStringList pruefen_noetig;

            std::vector<double> staffel_referenzen;
            for (const preise::Staffel& s : auto_staffeln) staffel_referenzen.push_back(s.preis);
            const std::optional<double> artikel_vorher =
                artikelstand ? zahlspalte(*artikelstand, "vorheriger_preis") : std::nullopt;
            double schwelle = 0.0;
            if (db.einstellung(QStringLiteral("pruefung_aktiv"), QStringLiteral("1")) == u"1")
                schwelle = basis::dezimal_lesen(db.einstellung(QStringLiteral("pruefschwelle"), QStringLiteral("30")))
                               .value_or(30.0);

            std::set<qint64> gespeichert;
            for (Json& satz : ergebnisse) {
                const Zeile* feld = feld_von(satz);
                if (!feld) continue;
                const qint64 feld_id = *feld_id_von(satz);
                const QString name = spalte(*feld, "name");
                const bool preisfeld = ist_preisfeld(*feld);
                QString status = text_von(satz, "status");
                const std::optional<double> zahl = zahl_von(satz, "zahl");

                const std::optional<double> letzte = zahlspalte(*feld, "letzte_zahl");
                if (schwelle > 0.0 && status == u"ok" && zahl && preisfeld && letzte && *letzte != 0.0) {
                    const double vorher = *letzte;
                    const double abweichung = std::fabs(*zahl - vorher) / vorher * 100.0;
                    std::vector<std::optional<double>> referenzen{zahlspalte(*feld, "vorherige_zahl"), artikel_vorher};
                    for (double r : staffel_referenzen) referenzen.emplace_back(r);
                    bool bestaetigt = false;
                    for (const auto& r : referenzen)
                        if (r && *r > 0.0 && std::fabs(*zahl - *r) / *r <= 0.005) bestaetigt = true;
                    if (abweichung > schwelle && !bestaetigt) {
                        status = QStringLiteral("prüfen");
                        pruefen_noetig.push_back(vokabular::preissprung_text(name, vorher, *zahl, abweichung));
                    }
                }

                const QString ausweichweg = text_von(satz, "ausweichweg");
                if (status == u"ok" && !ausweichweg.isEmpty()) {
                    db.selektor_heilen(feld_id, ausweichweg);
                    ++nach.ausweichwege;
                }

                const auto normiert = normalisierte_feldwerte.find(feld_id);
                const QString feldwert = normiert != normalisierte_feldwerte.end() ? normiert->second
                                                                                   : text_von(satz, "wert");
                satz["_audit_status"] = u8(status);
                satz["_audit_wert"] = u8(feldwert);
                // The row read above holds the field's last values until its first store; a
                // field named twice is read again.
                const bool erstmals = gespeichert.insert(feld_id).second;
                if (erstmals ? db.feldwert_speichern(*feld, feldwert, zahl, status)
                             : db.feldwert_speichern(feld_id, feldwert, zahl, status))
                    etwas_geaendert = true;
                werte[u8(name)] = u8(feldwert);

                if (preisfeld) {
                    const bool numerisch_ok = zahl && status == u"ok";
                    if (numerisch_ok && !preis) {
                        preis = zahl;
                        const auto w = satz.find("waehrung");
                        if (w != satz.end() && !w->is_null()) waehrung = text_von(satz, "waehrung");
                        rohtext = text_von(satz, "wert");
                        preisstatus = status;
                    } else if (zahl && status == u"prüfen" && preisstatus != u"ok") {
                        preisstatus = QStringLiteral("prüfen");
                    } else if (!preisstatus) {
                        preisstatus = status;
                    }
                }
            }
            if (!preisstatus) {
                preisstatus = QStringLiteral("ok");
                for (const Json& satz : ergebnisse) {
                    const QString status = text_von(satz, "status");
                    if (status != u"ok") {
                        preisstatus = status;
                        break;
                    }
                }
            }
            const QString status = *preisstatus;

            // --- Tier values the page found by itself.
            if (!ak_staffelpreis.isEmpty() && !ak_staffelmenge.isEmpty()) {
                if (db.staffelwerte_automatisch_speichern(artikel_id, ak_staffelpreis, ak_staffelmenge))
                    etwas_geaendert = true;
                // One tier is no tier table: a tier field's own reading stays the reading's value.
                const bool tabelle = auto_staffeln.size() >= 2;
                auto ohne_wert = [&](const char* name) {
                    const auto it = werte.find(name);
                    return it == werte.end() || !it->is_string() || it->get_ref<const std::string&>().empty();
                };
                if (tabelle || ohne_wert("Staffelpreis")) werte["Staffelpreis"] = u8(ak_staffelpreis);
                if (tabelle || ohne_wert("Staffelmenge")) werte["Staffelmenge"] = u8(ak_staffelmenge);
            }

            // --- The template variant of a repaired page. A source deleted meanwhile has no
            // address to tell the retailer by, so it teaches nothing.
            const Json* reparatur_meta = nullptr;
            for (const Json& satz : ergebnisse) {
                if (ist_marke(satz, "__reparatur__")) {
                    reparatur_meta = &satz;
                    break;
                }
            }
            if (status == u"ok" && reparatur_meta && reparatur_meta->is_object() && !reparatur_meta->empty() &&
                artikelstand) {
                QString name = text_von(*reparatur_meta, "vorlage");
                Json aktuelle_felder = Json::array();
                for (const Zeile& f : db.felder(artikel_id)) aktuelle_felder.push_back(db::feld_als_json(f));
                const QString domain = db::domain_von(spalte(*artikelstand, "url"));
                if (name.isEmpty()) {
                    // Stored as data, not in the interface language: the same layout must
                    // give the same variant whichever language the program shows.
                    const QByteArray digest = QCryptographicHash::hash(
                        variantensignatur(aktuelle_felder).toUtf8(), QCryptographicHash::Sha256);
                    const QString kennung = QString::fromLatin1(digest.toHex().left(10));
                    name = QStringLiteral("Automatisch erkannt ") + kennung;
                    // The variant keeps the whole source row it was learned from.
                    const std::optional<Zeile> herkunft = db.artikel(artikel_id);
                    db.variante_speichern(domain, name, aktuelle_felder, QString(),
                                          db::feld_als_json(herkunft ? *herkunft : *artikelstand), false);
                }
                db.artikel_variante_merken(artikel_id, name, true);
                werte["__preisstellen_reparatur__"] = u8(name);
                Json variante = Json::object();
                variante["name"] = u8(name);
                variante["felder"] = aktuelle_felder;
                nach.variante.emplace(domain, std::move(variante));
            }

            // --- Product facts, review list, id sets.
            for (const auto& [schluessel, label] : PRODUKTFAKTEN) {
                const QString name = QString::fromUtf16(label);
                const auto it = aktuelle_werte.find(name);
                if (it != aktuelle_werte.end() && !it->second.isEmpty() && !werte.contains(u8(name)))
                    werte[u8(name)] = u8(it->second);
            }
            if (!pruefen_noetig.isEmpty()) {
                nach.pruefgruende.push_back(pruefen_noetig.join(QStringLiteral("; ")));
                nach.auffaellig = true;
            }
            if (status == u"ok")
                nach.erfolgreich = true;
            else if (status != u"prüfen")
                nach.problem = true;

            _bild_uebernehmen(artikel_id, werttext(werte, QStringLiteral("Produktbild")));

            // --- Promotion and its reference check.
            preise::Aktion akt;
            if (!ak_roh.empty()) {
                preise::AktionOptionen optionen;
                optionen.staffel = ak_roh.contains("staffel") && basis::json_wahr(ak_roh["staffel"]);
                const Json streich = ak_roh.contains("streichpreis") && !ak_roh["streichpreis"].is_null()
                                         ? ak_roh["streichpreis"]
                                         : Json("");
                akt = preise::aktion_erkennen(preis, streich, text_von(ak_roh, "aktion_text"), optionen);
            }
            const QString art = produktintelligenz::aktionsart(akt.aktion, akt.staffel, akt.hinweis);
            QString referenztext;
            if (akt.aktion && akt.streichpreis)
                referenztext =
                    produktintelligenz::referenzpreis_pruefen(*akt.streichpreis, db.regulaere_preise(artikel_id, 30)).text;
            if (art != u"regulaer") werte["__aktionsart__"] = u8(art);
            if (!referenztext.isEmpty()) werte["__aktionspruefung__"] = u8(referenztext);

            // --- The reading itself.
            db::Datenbank::Lesung lesung;
            lesung.artikel_id = artikel_id;
            lesung.preis = preis;
            lesung.waehrung = waehrung;
            lesung.rohtext = rohtext;
            lesung.status = status;
            lesung.werte = std::move(werte);
            lesung.feld_geaendert = etwas_geaendert;
            lesung.aktion = akt.aktion;
            lesung.streichpreis = akt.streichpreis;
            lesung.aktion_text = akt.hinweis;
            lesung.staffel = akt.staffel;
            lesung.aktionsart = art;
            lesung.aktionspruefung = referenztext;
            lesung.feldnachweise = audit_felder();
            // The reading itself decides whether the source counts as changed (a new price or
            // field value): the change mark, the chip and the run's result line all follow it.
            if (db.ergebnis_speichern(lesung)) nach.geaendert = true;

            if (status == u"ok") {
                // A good reading shows that the retailer's access works again in this profile.
                if (artikelstand) {
                    const QString domain = db::domain_von(spalte(*artikelstand, "url"));
                    QString profil = db::Datenbank::profil_von(*artikelstand);
                    if (profil.isEmpty()) profil = QStringLiteral("Standard");
                    if (shopzugang::_shopzugang_rohstatus(db, domain, profil) == u"problem")
                        shopzugang::_shopzugang_setzen(&db, domain, profil, QStringLiteral("geprueft"));
                }
                const auto ereignis =
                    db.produktbeobachtung_speichern(artikel_id, als_textkarte(lesung.werte), preis, produktbefund);
                if (ereignis) {
                    nach.pruefgruende.push_back(ereignis->veraenderung.gruende.join(QStringLiteral("; ")));
                    nach.auffaellig = true;
                }
            }

            // --- The receipt: lost on any failure, the reading stays.
            if (offener_beleg && offener_beleg->beleg.is_object() && !offener_beleg->beleg.empty()) {
                try {
                    const QString max_text = basis::trimmen(db.einstellung(QStringLiteral("preisbeleg_max"), QStringLiteral("10")));
                    const QString mb_text =
                        basis::trimmen(db.einstellung(QStringLiteral("preisbeleg_speicher_mb"), QStringLiteral("250")));
                    const auto hoechstens = max_text.isEmpty() ? std::optional<long long>(10) : basis::ganzzahl_lesen(max_text);
                    const auto speicher_mb = mb_text.isEmpty() ? std::optional<long long>(250) : basis::ganzzahl_lesen(mb_text);
                    // Limits that are no whole numbers lose the receipt, like any other
                    // failure of this step.
                    if (hoechstens && speicher_mb)
                        db.preisbeleg_speichern(artikel_id, offener_beleg->beleg, offener_beleg->bild, *hoechstens,
                                                *speicher_mb);
                } catch (const std::exception&) {
                    // The store undoes its own part; when SQLite dropped the whole
                    // transaction instead, the reading is gone too and must not count.
                    if (!db.con.in_transaktion()) throw;
                }
            }

            // --- History length.
            db.verlauf_kuerzen(artikel_id, verlauf_max);
        }

        einheit.abschliessen();
    } catch (...) {
        // Another connection holds the store: nothing of the reading was written (the unit
        // rolled back), and it waits for its turn.
        try {
            throw;
        } catch (const std::exception& fehler) {
            if (db::besetzt(fehler) && !db.con.in_transaktion()) return false;
        } catch (...) {
        }
        stand_._lauf_problem_ids.insert(artikel_id);
        ++stand_._lauf_nicht_gespeichert;
        if (nummer.isEmpty()) nummer = QString::number(artikel_id);
        QString grund = sprache::t("Unbekannter Fehler.");
        try {
            throw;
        } catch (const std::exception& fehler) {
            grund = basis::fehlertext(fehler);
        } catch (...) {
        }
        const QString text =
            sprache::t("Ergebnis von {nummer} nicht gespeichert: {fehler}", {{u"nummer", nummer}, {u"fehler", grund}});
        melden(text);
        // Nobody reads the status line of a quiet run: every lost reading goes to its log.
        if (a_.still) basis::fehler_melden(QStringLiteral("Ergebnis speichern"), text);
        return true;
    }
    ++stand_._lauf_gespeichert;

    // Committed: now the run state follows.
    if (nach.erfolgreich) stand_._lauf_erfolgreich_ids.insert(artikel_id);
    if (nach.problem) stand_._lauf_problem_ids.insert(artikel_id);
    if (nach.geaendert) stand_._lauf_geaendert_ids.insert(artikel_id);
    if (nach.auffaellig) stand_._lauf_auffaellig_ids.insert(artikel_id);
    for (const QString& grund : nach.pruefgruende) stand_._pruefliste.emplace_back(artikel_id, grund);
    if (nach.zugangsproblem) stand_._lauf_zugangsprobleme.hinzufuegen(nach.zugangsproblem->first, nach.zugangsproblem->second);
    stand_._ausweichwege += nach.ausweichwege;
    if (nach.variante)
        if (lauf::Abfragelauf* l = lauf()) l->variante_anbieten(nach.variante->first, nach.variante->second);
    return true;
}

}  // namespace laufsteuerung
