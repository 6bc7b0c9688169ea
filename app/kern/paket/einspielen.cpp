#include "paket/einspielen.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/url.h"
#include "basis/zahlen.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/einstellungsgrenzen.h"
#include "db/stammdatengrenzen.h"
#include "db/jsonwert.h"
#include "sicherungen/sicherungen.h"
#include "sprache/sprache.h"

#include <QHash>

#include <cmath>

namespace paket {

using basis::Json;
using sprache::t;

namespace {

const QString STANDARD = QStringLiteral("Standard");

// The trimmed text of a member that must be text when set; an unset one gives "".
QString textwert(const Json& satz, const char* schluessel) {
    const auto it = satz.find(schluessel);
    if (it == satz.end() || !basis::json_wahr(*it)) return {};
    if (!it->is_string())
        throw basis::Eingabefehler(t("Ein Artikel des Pakets hat bei „{schluessel}“ keinen Text, sondern {wert}.",
                                     {{u"schluessel", QString::fromLatin1(schluessel)},
                                      {u"wert", basis::json_qtext(*it, basis::JsonStil::kompakt)}}));
    return basis::trimmen(basis::ohne_steuerzeichen(QString::fromStdString(it->get<std::string>())));
}

}  // namespace

Zuordnung zuordnen(db::Datenbank& db, const Json& satz, const Einspieloptionen& optionen,
                   const QSet<QString>& profile) {
    if (!satz.is_object())
        throw basis::Eingabefehler(t("Ein Artikel des Pakets ist kein Datensatz: {wert}",
                                     {{u"wert", basis::json_qtext(satz, basis::JsonStil::kompakt).left(80)}}));
    Zuordnung z;
    z.nummer = textwert(satz, "eigene_nummer");
    const QString adresse = textwert(satz, "url");
    if (z.nummer.isEmpty() || adresse.isEmpty()) return z;
    // A package is outside input: only web addresses become sources, never javascript:,
    // file: or the like, which the program would later load or hand to the desktop.
    z.url = basis::adresse_ergaenzen(adresse);
    if (!basis::ist_web_adresse(z.url)) {
        z.urteil = Urteil::adresse_abgelehnt;
        return z;
    }

    // Profile names are stored trimmed; an empty one is "Standard" everywhere.
    if (optionen.profil_ziel && !basis::trimmen(*optionen.profil_ziel).isEmpty()) {
        z.profil = basis::trimmen(*optionen.profil_ziel);
    } else {
        const auto it = satz.find("browserprofil");
        z.profil = it != satz.end() && basis::json_wahr(*it)
                       ? basis::trimmen(basis::ohne_steuerzeichen(basis::json_wert_text(*it, basis::JsonStil::kompakt)))
                       : QString();
    }
    if (z.profil.isEmpty() || (!profile.contains(z.profil) && !optionen.fehlende_profile_anlegen)) z.profil = STANDARD;

    const QString domain = db::domain_von(z.url);
    for (const db::Zeile& zeile : db.quellen_der_nummer(z.nummer)) {
        if (db::domain_von(db::als_text(zeile[u"url"])) != domain) continue;
        if (db::Datenbank::profil_von(zeile) != z.profil) continue;
        z.quelle = db::als_ganz(zeile[u"id"]);
        break;
    }
    if (z.quelle) z.urteil = optionen.aktualisieren ? Urteil::ueberschreiben : Urteil::vorhanden;
    else z.urteil = Urteil::neu;
    return z;
}

bool einstellung_uebernehmbar(const QString& schluessel) {
    // Keys that belong to this computer, this user's accounts and consents, or the state of
    // this installation's own runs and windows.
    static const QSet<QString> AUSGELASSEN = {
        // signed documents of the document service, kept as fetched
        QStringLiteral("agb_dokument"), QStringLiteral("konfig_dokument"), QStringLiteral("steuersaetze_dokument"),
        QStringLiteral("shopregeln_katalog"),
        // marks of this installation's runs and checks
        QStringLiteral("letzter_lauf"), QStringLiteral("sicherung_letzte"),
        QStringLiteral("sicherung_letzte_hand"),
        // window state
        QStringLiteral("fenster_geometrie"), QStringLiteral("teiler_stand"),
    };
    // Where and how much this machine writes, and its mail report (else a package would route
    // the reports, and the password, to another server).
    if (AUSGELASSEN.contains(schluessel) || sicherungen::eigene_einstellungen().contains(schluessel)) return false;
    // The consent to the terms.
    if (schluessel.startsWith(u"agb_zugestimmt_")) return false;
    if (schluessel.endsWith(u"_letzte_pruefung")) return false;
    if (schluessel.endsWith(u"_fenster") || schluessel.endsWith(u"_fenster_groesse") || schluessel.endsWith(u"_teiler"))
        return false;
    return true;
}

namespace {

const QString PROFIL_HERKUNFT = QStringLiteral("Aus einem Artikelpaket übernommen");

[[noreturn]] void unbrauchbar(const char* schluessel, const Json& wert) {
    throw basis::Eingabefehler(t("Das Paket hat bei „{schluessel}“ einen unbrauchbaren Wert: {wert}",
                                 {{u"schluessel", QString::fromLatin1(schluessel)},
                                  {u"wert", basis::json_qtext(wert, basis::JsonStil::kompakt).left(80)}}));
}

// The member or nullptr when absent.
const Json* feld(const Json& satz, const char* schluessel) {
    const auto it = satz.find(schluessel);
    return it == satz.end() ? nullptr : &*it;
}

// A control character (a NUL above all) is nobody's text: dropped as the import drops it.
QString text_form(const Json& wert) {
    return basis::ohne_steuerzeichen(basis::json_wert_text(wert, basis::JsonStil::kompakt));
}

// Text columns: the text form, `standard` when absent; a present null stays empty too, since
// the columns hold texts.
QString text_oder(const Json& satz, const char* schluessel, const QString& standard = QString()) {
    const Json* w = feld(satz, schluessel);
    if (!w) return standard;
    if (w->is_array() || w->is_object()) unbrauchbar(schluessel, *w);
    return text_form(*w);
}

// The text form of a set value, else `standard`.
QString gesetzt_oder(const Json& satz, const char* schluessel, const QString& standard = QString()) {
    const Json* w = feld(satz, schluessel);
    return w && basis::json_wahr(*w) ? text_form(*w) : standard;
}

// A column value as the package gives it; lists and objects have none.
db::Wert spaltenwert(const Json& satz, const char* schluessel, const db::Wert& standard) {
    const Json* w = feld(satz, schluessel);
    if (!w) return standard;
    const auto wert = db::json_als_wert(*w);
    if (!wert) unbrauchbar(schluessel, *w);
    return *wert;
}

// A whole number: a number cut toward zero, a text holding a whole number.
qint64 ganzzahl(const char* schluessel, const Json& w) {
    if (w.is_boolean()) return w.get<bool>() ? 1 : 0;
    if (w.is_number_integer()) return w.get<qint64>();
    if (w.is_number_float()) {
        const double d = w.get<double>();
        if (std::isfinite(d) && std::fabs(d) < 9.2e18) return static_cast<qint64>(std::trunc(d));
    }
    if (w.is_string())
        if (const auto zahl = basis::ganzzahl_lesen(basis::trimmen(QString::fromStdString(w.get<std::string>()))))
            return *zahl;
    unbrauchbar(schluessel, w);
}

// A floating-point number: a number, or a text holding one in machine notation.
std::optional<double> als_zahl(const Json& w) {
    if (w.is_number()) return w.get<double>();
    if (w.is_string()) return basis::float_lesen(QString::fromStdString(w.get<std::string>()));
    return std::nullopt;
}

QString wert_text(const Json& wert) { return basis::json_qtext(wert, basis::JsonStil::kompakt).left(80); }

QString nummer_von(const Json& satz) {
    const auto it = satz.find("eigene_nummer");
    return it != satz.end() && it->is_string() ? basis::trimmen(QString::fromStdString(it->get<std::string>())).left(100)
                                               : QString();
}

// The ranges of a record's numbers: those of the dialogs and the import.
const db::Zahlbereich PREIS = db::zahlbereich(u"preis").value();
const db::Zahlbereich MWST = db::zahlbereich(u"mwst_satz").value();
const db::Zahlbereich FAKTOR = db::zahlbereich(u"faktor").value();

QString ausserhalb_meldung(const Json& satz, const char* schluessel, const Json& wert, const QString& bereich) {
    return t("Der Artikel „{nummer}“ des Pakets hat bei „{schluessel}“ den Wert {wert} außerhalb des zulässigen "
             "Bereichs ({bereich}).",
             {{u"nummer", nummer_von(satz)}, {u"schluessel", QString::fromLatin1(schluessel)}, {u"wert", wert_text(wert)},
              {u"bereich", bereich}});
}

QString keine_zahl_meldung(const Json& satz, const char* schluessel, const Json& wert) {
    return t("Der Artikel „{nummer}“ des Pakets hat bei „{schluessel}“ keine Zahl, sondern {wert}.",
             {{u"nummer", nummer_von(satz)}, {u"schluessel", QString::fromLatin1(schluessel)}, {u"wert", wert_text(wert)}});
}

// A number of the record within `bereich`, else `fehler` says why it is refused: a number, or
// a text holding one in machine notation as earlier packages wrote it; any other text is
// none. nullopt for an absent or null value and for the empty text an earlier build left in
// a number column.
std::optional<double> zahl_in(const Json& satz, const char* schluessel, const Json* w, const db::Zahlbereich& bereich,
                              QString& fehler) {
    if (!w || w->is_null() || (w->is_string() && w->get_ref<const std::string&>().empty())) return std::nullopt;
    const std::optional<double> gelesen =
        w->is_string() ? basis::float_lesen(basis::trimmen(QString::fromStdString(w->get<std::string>()).left(64)))
                       : als_zahl(*w);
    if (!gelesen) {
        fehler = keine_zahl_meldung(satz, schluessel, *w);
        return std::nullopt;
    }
    const double zahl = *gelesen;
    if (!bereich.enthaelt(zahl)) {
        fehler = ausserhalb_meldung(satz, schluessel, *w, db::bereich_text(bereich.von, bereich.bis, 0));
        return std::nullopt;
    }
    return zahl;
}

// The same for a value the record must have right: its error ends the import.
std::optional<double> zahl_in(const Json& satz, const char* schluessel, const db::Zahlbereich& bereich) {
    QString fehler;
    const auto it = satz.find(schluessel);
    const auto zahl = zahl_in(satz, schluessel, it == satz.end() ? nullptr : &*it, bereich, fehler);
    if (!fehler.isEmpty()) throw basis::Eingabefehler(fehler);
    return zahl;
}

db::Wert als_wert(const std::optional<double>& zahl) { return zahl ? db::Wert(*zahl) : db::Wert(); }

std::optional<QString> text_oder_nichts(const Json* w) {
    if (!w || w->is_null()) return std::nullopt;
    return text_form(*w);
}

// A web address only; anything else (javascript:, file:, data:) is dropped.
QString bildadresse(const Json& satz) {
    const QString adresse = basis::trimmen(text_oder(satz, "bild_url"));
    return adresse.isEmpty() || basis::ist_web_adresse(adresse) ? adresse : QString();
}

Json feldliste(const Json& satz) {
    Json liste = Json::array();
    if (const Json* felder = feld(satz, "felder"); felder && !felder->is_null()) {
        if (!felder->is_array()) unbrauchbar("felder", *felder);
        for (const Json& f : *felder) {
            if (!f.is_object()) unbrauchbar("felder", f);
            Json neu = Json::object();
            neu["name"] = text_oder(f, "name", QStringLiteral("Preis")).toStdString();
            neu["selektor"] = text_oder(f, "selektor").toStdString();
            const Json* preis = feld(f, "ist_preis");
            neu["ist_preis"] = preis && basis::json_wahr(*preis);
            liste.push_back(std::move(neu));
        }
    }
    if (liste.empty()) liste.push_back({{"name", "Preis"}, {"selektor", ""}, {"ist_preis", true}});
    return liste;
}

// The master values every source carries, in the store's column names.
std::vector<std::pair<QString, db::Wert>> stammwerte(const Json& satz, const QString& profil) {
    std::vector<std::pair<QString, db::Wert>> w;
    w.emplace_back(QStringLiteral("bezeichnung"), text_oder(satz, "bezeichnung"));
    w.emplace_back(QStringLiteral("bereich"), text_oder(satz, "bereich"));
    const Json* warte = feld(satz, "warte_ms");
    const qint64 warte_ms = warte && !warte->is_null() ? ganzzahl("warte_ms", *warte) : qint64(0);
    // A source's own wait holds the setting's range.
    if (!db::einstellung_zulaessig(u"warte_ms", QString::number(warte_ms)))
        throw basis::Eingabefehler(ausserhalb_meldung(satz, "warte_ms", *warte, db::einstellungsbereich_text(u"warte_ms")));
    w.emplace_back(QStringLiteral("warte_ms"), warte_ms);
    w.emplace_back(QStringLiteral("browserprofil"), profil);
    w.emplace_back(QStringLiteral("notiz"), text_oder(satz, "notiz"));
    w.emplace_back(QStringLiteral("vk_preisbasis"), text_oder(satz, "vk_preisbasis", QStringLiteral("brutto")));
    w.emplace_back(QStringLiteral("mwst_satz"), satz.contains("mwst_satz") ? als_wert(zahl_in(satz, "mwst_satz", MWST)) : 19.0);
    w.emplace_back(QStringLiteral("quell_preisbasis"), text_oder(satz, "quell_preisbasis", QStringLiteral("auto")));
    w.emplace_back(QStringLiteral("faktor"), satz.contains("faktor") ? als_wert(zahl_in(satz, "faktor", FAKTOR)) : 1.0);
    for (const char* name : {"ean", "marke", "hersteller_nr", "inhalt"})
        w.emplace_back(QString::fromLatin1(name), text_oder(satz, name));
    w.emplace_back(QStringLiteral("bild_url"), bildadresse(satz));
    if (const Json* wichtig = feld(satz, "wichtig"))
        w.emplace_back(QStringLiteral("wichtig"), qint64(basis::json_wahr(*wichtig) ? 1 : 0));
    if (const auto preis = zahl_in(satz, "eigener_preis", PREIS)) w.emplace_back(QStringLiteral("eigener_preis"), *preis);
    return w;
}

const db::Wert& wert_von(const std::vector<std::pair<QString, db::Wert>>& werte, QStringView name) {
    static const db::Wert NICHTS;
    for (const auto& [n, w] : werte)
        if (n == name) return w;
    return NICHTS;
}

qint64 anlegen(db::Datenbank& db, const Zuordnung& z, const Json& satz, const Json& felder,
               const std::vector<std::pair<QString, db::Wert>>& werte) {
    db::Datenbank::NeuerArtikel neu;
    neu.eigene_nummer = z.nummer;
    neu.url = z.url;
    neu.felder = felder;
    neu.bezeichnung = db::als_text(wert_von(werte, u"bezeichnung"));
    neu.bereich = db::als_text(wert_von(werte, u"bereich"));
    neu.warte_ms = db::als_ganz(wert_von(werte, u"warte_ms")).value_or(0);
    neu.browserprofil = z.profil;
    neu.notiz = db::als_text(wert_von(werte, u"notiz"));
    neu.vk_preisbasis = db::als_text(wert_von(werte, u"vk_preisbasis"));
    neu.mwst_satz = wert_von(werte, u"mwst_satz");
    neu.quell_preisbasis = db::als_text(wert_von(werte, u"quell_preisbasis"));
    neu.faktor = wert_von(werte, u"faktor");
    neu.ean = db::als_text(wert_von(werte, u"ean"));
    neu.marke = db::als_text(wert_von(werte, u"marke"));
    neu.hersteller_nr = db::als_text(wert_von(werte, u"hersteller_nr"));
    neu.inhalt = db::als_text(wert_von(werte, u"inhalt"));
    neu.bild_url = db::als_text(wert_von(werte, u"bild_url"));
    neu.wichtig = db::als_ganz(wert_von(werte, u"wichtig")).value_or(0) != 0;
    if (satz.contains("eigener_preis")) neu.eigener_preis = wert_von(werte, u"eigener_preis");
    return db.artikel_anlegen(neu);
}

// Evidence as a row keeps it: a record, or the text of one; anything else is no evidence.
db::Wert nachweis_von(const Json* w) {
    if (!w) return {};
    if (w->is_object()) return w->empty() ? db::Wert{} : db::Wert(basis::json_qtext(*w, basis::JsonStil::kompakt));
    if (w->is_string() && !w->get_ref<const std::string&>().empty()) {
        const auto gelesen = basis::json_versuchen(w->get_ref<const std::string&>());
        if (gelesen && gelesen->is_object()) return QString::fromStdString(w->get<std::string>());
    }
    return {};
}

// A record's history as the store takes it: the rows oldest first (so ids ascend with
// time), each as the values of VERLAUF_EINFUEGEN with the source id still to be set, and
// the same row twice (time, price, currency and status equal, NULL equal to NULL) merged
// into its first occurrence, which keeps the first evidence any of them brought.
struct Verlaufsvorrat {
    bool vorhanden = false;  // the record brought a non-empty history array
    std::vector<std::vector<db::Wert>> zeilen;
    QString fehler;          // why the record is refused: a price that is none or out of range
};

constexpr QStringView VERLAUF_EINFUEGEN =
    u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, waehrung, rohtext, status, werte_json, aktion, "
    u"nachweis_json) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
// From this many rows on, more than the store holds, the index by time is built once at the end.
constexpr size_t VIELE_VERLAUFSZEILEN = 100'000;
enum Verlaufsspalte : size_t { V_ID, V_ZEITPUNKT, V_PREIS, V_WAEHRUNG, V_ROHTEXT, V_STATUS, V_WERTE, V_AKTION, V_NACHWEIS };

// No database here: it runs on the reading side of the import, beside the writing.
Verlaufsvorrat verlauf_vorbereiten(const Json& satz) {
    Verlaufsvorrat vorrat;
    const Json* verlauf = feld(satz, "verlauf");
    vorrat.vorhanden = verlauf && verlauf->is_array() && !verlauf->empty();
    if (!vorrat.vorhanden) return vorrat;
    QHash<QString, size_t> stellen;
    // Newest first in the package.
    for (auto it = verlauf->rbegin(); it != verlauf->rend(); ++it) {
        const Json& zeile = *it;
        if (!zeile.is_object()) continue;
        const QString zeitpunkt = basis::trimmen(gesetzt_oder(zeile, "zeitpunkt"));
        if (zeitpunkt.isEmpty()) continue;
        const std::optional<double> preis = zahl_in(satz, "verlauf.preis", feld(zeile, "preis"), PREIS, vorrat.fehler);
        if (!vorrat.fehler.isEmpty()) return vorrat;
        const auto waehrung = text_oder_nichts(feld(zeile, "waehrung"));
        const QString status = gesetzt_oder(zeile, "status");
        db::Wert nachweis = nachweis_von(feld(zeile, "nachweis_json"));

        const QString schluessel = zeitpunkt + QChar(0x1f) +
                                   (preis ? QString::number(*preis, 'g', 17) : QStringLiteral("-")) + QChar(0x1f) +
                                   (waehrung ? QStringLiteral("=") + *waehrung : QStringLiteral("-")) + QChar(0x1f) +
                                   status;
        if (const auto gleich = stellen.constFind(schluessel); gleich != stellen.constEnd()) {
            db::Wert& erster = vorrat.zeilen[*gleich][V_NACHWEIS];
            if (db::ist_null(erster)) erster = std::move(nachweis);
            continue;
        }
        db::Wert werte;
        if (const Json* w = feld(zeile, "werte_json"); w && !w->is_null())
            werte = w->is_object() || w->is_array() ? basis::json_qtext(*w, basis::JsonStil::kompakt) : text_form(*w);
        const Json* aktion = feld(zeile, "aktion");
        stellen.insert(schluessel, vorrat.zeilen.size());
        vorrat.zeilen.push_back({qint64(0), zeitpunkt, preis ? db::Wert(*preis) : db::Wert{},
                                 waehrung ? db::Wert(*waehrung) : db::Wert{}, gesetzt_oder(zeile, "rohtext"), status,
                                 std::move(werte), qint64(aktion && basis::json_wahr(*aktion) ? 1 : 0),
                                 std::move(nachweis)});
    }
    return vorrat;
}

// `neu`: the source was created by this import, so no row of it is stored yet.
int verlauf_uebernehmen(db::Datenbank& db, qint64 id, Verlaufsvorrat& vorrat, bool neu) {
    for (auto& zeile : vorrat.zeilen) zeile[V_ID] = id;
    if (neu) {
        db.con.ausfuehren_viele(VERLAUF_EINFUEGEN, vorrat.zeilen);
        return int(vorrat.zeilen.size());
    }
    int eingefuegt = 0;
    for (const auto& zeile : vorrat.zeilen) {
        const auto vorhanden = db.con.erste(u"SELECT id, nachweis_json FROM verlauf WHERE artikel_id = ? AND "
                                            u"zeitpunkt = ? AND preis IS ? AND waehrung IS ? AND status = ? LIMIT 1",
                                            {id, zeile[V_ZEITPUNKT], zeile[V_PREIS], zeile[V_WAEHRUNG], zeile[V_STATUS]});
        if (vorhanden) {
            if (!db::ist_null(zeile[V_NACHWEIS]) && db::als_text((*vorhanden)[u"nachweis_json"]).isEmpty())
                db.con.ausfuehren(u"UPDATE verlauf SET nachweis_json = ? WHERE id = ?",
                                  {zeile[V_NACHWEIS], (*vorhanden)[u"id"]});
            continue;
        }
        db.con.ausfuehren(VERLAUF_EINFUEGEN, zeile);
        ++eingefuegt;
    }
    return eingefuegt;
}

void feldwerte_uebernehmen(db::Datenbank& db, qint64 id, const Json& satz) {
    const Json* feldwerte = feld(satz, "feldwerte");
    if (!feldwerte || !basis::json_wahr(*feldwerte)) return;
    if (!feldwerte->is_object()) unbrauchbar("feldwerte", *feldwerte);
    for (const db::Zeile& f : db.felder(id)) {
        const auto it = feldwerte->find(db::als_text(f[u"name"]).toStdString());
        if (it == feldwerte->end() || !basis::json_wahr(*it)) continue;
        if (!it->is_object()) unbrauchbar("feldwerte", *it);
        std::optional<double> zahl;
        if (const Json* z = feld(*it, "zahl"); z && !z->is_null()) {
            zahl = als_zahl(*z);
            if (!zahl) unbrauchbar("feldwerte", *it);
        }
        db.feldwert_speichern(db::als_ganz(f[u"id"]).value_or(0), text_oder_nichts(feld(*it, "wert")), zahl,
                              QStringLiteral("ok"));
    }
}

void letzte_werte_uebernehmen(db::Datenbank& db, qint64 id, const Json& satz, const Json& letzter_preis,
                              bool mit_verlauf) {
    feldwerte_uebernehmen(db, id, satz);
    const auto preis = zahl_in(satz, "letzter_preis", PREIS);
    if (!preis) unbrauchbar("letzter_preis", letzter_preis);
    const QString status = gesetzt_oder(satz, "letzter_status", QStringLiteral("ok"));
    if (!mit_verlauf) {
        // No history came along: the price counts as a reading made now.
        db::Datenbank::Lesung lesung;
        lesung.artikel_id = id;
        lesung.preis = *preis;
        lesung.waehrung = text_oder_nichts(feld(satz, "letzte_waehrung"));
        lesung.status = status;
        db.ergebnis_speichern(lesung);
        return;
    }
    const Json* aktion = feld(satz, "letzte_aktion");
    const Json* staffel = feld(satz, "letzte_staffel");
    db.con.ausfuehren(
        u"UPDATE artikel SET letzter_preis = ?, letzte_waehrung = ?, letzter_rohtext = ?, letzte_pruefung = ?, "
        u"letzter_status = ?, letzte_aktion = ?, letzte_staffel = ?, letzter_streichpreis = ?, "
        u"letzter_aktion_text = ?, letzte_aktionsart = ?, letzte_aktionspruefung = ? WHERE id = ?",
        {*preis, spaltenwert(satz, "letzte_waehrung", {}), spaltenwert(satz, "letzter_rohtext", {}),
         spaltenwert(satz, "letzte_pruefung", {}), status, qint64(aktion && basis::json_wahr(*aktion) ? 1 : 0),
         qint64(staffel && basis::json_wahr(*staffel) ? 1 : 0), als_wert(zahl_in(satz, "letzter_streichpreis", PREIS)),
         gesetzt_oder(satz, "letzter_aktion_text").left(60),
         gesetzt_oder(satz, "letzte_aktionsart", QStringLiteral("regulaer")).left(24),
         gesetzt_oder(satz, "letzte_aktionspruefung").left(240), id});
    db.con.commit();
}

// One record; the counts go into `bericht`.
void satz_einspielen(db::Datenbank& db, const Json& satz, Verlaufsvorrat& verlauf, const Einspieloptionen& optionen,
                     QSet<QString>& profile, Bericht& bericht) {
    // Every number of the record holds its range, also one this import does not take.
    if (!verlauf.fehler.isEmpty()) throw basis::Eingabefehler(verlauf.fehler);
    for (const char* preis : {"letzter_preis", "letzter_streichpreis"}) zahl_in(satz, preis, PREIS);
    Zuordnung z = zuordnen(db, satz, optionen, profile);
    if (z.urteil == Urteil::unvollstaendig || z.urteil == Urteil::adresse_abgelehnt) {
        ++bericht.uebersprungen;
        if (z.urteil == Urteil::adresse_abgelehnt) ++bericht.adresse_abgelehnt;
        return;
    }
    if (!profile.contains(z.profil)) {
        // Only reached when missing profiles may be created.
        if (db.profil_anlegen(z.profil, PROFIL_HERKUNFT).first) {
            profile.insert(z.profil);
            bericht.profile << z.profil;
        } else {
            Einspieloptionen standard = optionen;
            standard.profil_ziel = QStringLiteral("Standard");
            z = zuordnen(db, satz, standard, profile);
        }
    }
    if (z.urteil == Urteil::vorhanden) {
        ++bericht.uebersprungen;
        return;
    }

    const Json felder = feldliste(satz);
    const auto werte = stammwerte(satz, z.profil);
    qint64 id = 0;
    if (z.quelle) {
        id = *z.quelle;
        auto mit_adresse = werte;
        mit_adresse.insert(mit_adresse.begin(), {QStringLiteral("url"), z.url});
        db.artikel_aktualisieren(id, mit_adresse, felder);
        ++bericht.aktualisiert;
    } else {
        id = anlegen(db, z, satz, felder, werte);
        ++bericht.neu;
    }

    const Json* aktiv = feld(satz, "aktiv");
    const Json* sortierung = feld(satz, "sortierung");
    const Json* mwst_auto = feld(satz, "mwst_auto");
    const qint64 mwst = !mwst_auto ? 1 : basis::json_wahr(*mwst_auto) ? ganzzahl("mwst_auto", *mwst_auto) : 0;
    db.con.ausfuehren(
        u"UPDATE artikel SET aktiv = ?, sortierung = ?, mwst_auto = ?, vorlage_name = ?, vorlage_geprueft = ? "
        u"WHERE id = ?",
        {qint64(!aktiv || basis::json_wahr(*aktiv) ? 1 : 0),
         sortierung && basis::json_wahr(*sortierung) ? ganzzahl("sortierung", *sortierung) : qint64(0), mwst,
         optionen.vorlagen_uebernehmen ? gesetzt_oder(satz, "vorlage_name") : QString(""),
         optionen.vorlagen_uebernehmen ? gesetzt_oder(satz, "vorlage_geprueft") : QString(""), id});
    db.con.commit();

    if (const Json* wichtig = feld(satz, "wichtig")) db.gruppen_prioritaet_setzen(z.nummer, basis::json_wahr(*wichtig));

    if (!optionen.preise_uebernehmen) return;
    if (verlauf.vorhanden) {
        bericht.verlauf += verlauf_uebernehmen(db, id, verlauf, !z.quelle);
        db.con.commit();
    }
    if (const Json* preis = feld(satz, "letzter_preis"); preis && !preis->is_null()) {
        letzte_werte_uebernehmen(db, id, satz, *preis, verlauf.vorhanden);
        ++bericht.preise;
    }
}

void vorlagen_uebernehmen(db::Datenbank& db, const Json& daten, Bericht& bericht) {
    const Json* varianten = feld(daten, "shop_varianten");
    if (varianten && basis::json_wahr(*varianten)) {
        if (!varianten->is_object()) unbrauchbar("shop_varianten", *varianten);
        for (const auto& [domain, liste] : varianten->items()) {
            if (!liste.is_array()) continue;
            for (const Json& v : liste) {
                if (!v.is_object()) continue;
                const Json* felder = feld(v, "felder");
                Json herkunft = {{"eigene_nummer", gesetzt_oder(v, "herkunft_nr").toStdString()},
                                 {"url", gesetzt_oder(v, "herkunft_url").toStdString()}};
                const Json* art = feld(v, "art");
                const QString name = db.variante_speichern(
                    basis::ohne_steuerzeichen(QString::fromStdString(domain)), text_oder(v, "name"),
                    felder && basis::json_wahr(*felder) ? *felder : Json::array(),
                    art && !art->is_null() ? text_form(*art) : QString(), herkunft);
                if (!name.isEmpty()) ++bericht.vorlagen;
            }
        }
        return;
    }
    const Json* vorlagen = feld(daten, "shop_vorlagen");
    if (!vorlagen || !basis::json_wahr(*vorlagen)) return;
    if (!vorlagen->is_object()) unbrauchbar("shop_vorlagen", *vorlagen);
    for (const auto& [domain, felder] : vorlagen->items()) {
        db.vorlage_speichern(basis::ohne_steuerzeichen(QString::fromStdString(domain)), felder);
        ++bericht.vorlagen;
    }
}

void einstellungen_uebernehmen(db::Datenbank& db, const Json& daten, Bericht& bericht) {
    const Json* einstellungen = feld(daten, "einstellungen");
    if (!einstellungen || !basis::json_wahr(*einstellungen)) return;
    if (!einstellungen->is_object()) unbrauchbar("einstellungen", *einstellungen);
    for (const auto& [schluessel, wert] : einstellungen->items()) {
        const QString name = basis::ohne_steuerzeichen(QString::fromStdString(schluessel));
        if (!einstellung_uebernehmbar(name)) {
            ++bericht.einstellungen_ausgelassen;
            continue;
        }
        const QString text = text_form(wert);
        if (!db::einstellung_zulaessig(name, text))
            throw basis::Eingabefehler(t("Die Einstellung „{schluessel}“ des Pakets hat den Wert {wert} außerhalb des "
                                         "zulässigen Bereichs ({bereich}).",
                                         {{u"schluessel", name.left(100)}, {u"wert", wert_text(wert)},
                                          {u"bereich", db::einstellungsbereich_text(name)}}));
        db.einstellung_setzen(name, text);
        ++bericht.einstellungen;
    }
}

}  // namespace

Bericht paket_einspielen(db::Datenbank& db, const Paketinhalt& paket, const Einspieloptionen& optionen,
                         const std::function<void(size_t, size_t)>& fortschritt) {
    Bericht bericht;
    // One unit of work: the store calls' own commits wait for its end, so a failing record
    // leaves nothing of the import behind.
    db::Arbeitseinheit einheit(db.con);
    const QStringList namen = db.profilnamen();
    QSet<QString> profile(namen.begin(), namen.end());
    const Json* artikel = feld(paket.daten, "artikel");
    const size_t gesamt = artikel && artikel->is_array() ? artikel->size() : 0;
    const size_t zeilen = paket.verlaufszeilen();
    const bool zeitindex_danach =
        optionen.preise_uebernehmen && zeilen >= VIELE_VERLAUFSZEILEN &&
        qint64(zeilen) >= db::als_ganz(db.con.wert(u"SELECT MAX(rowid) FROM verlauf")).value_or(0);
    if (zeitindex_danach) db.verlauf_zeitindex_aussetzen();
    // The rows are made ready beside the writing; their tree leaves the record there too.
    const auto vorarbeit = [&](Json& satz) -> std::any {
        Verlaufsvorrat vorrat = optionen.preise_uebernehmen ? verlauf_vorbereiten(satz) : Verlaufsvorrat{};
        if (satz.is_object()) satz.erase("verlauf");
        return vorrat;
    };
    paket.artikel_durchgehen(vorarbeit, [&](size_t index, const Json& satz, std::any& beilage) {
        satz_einspielen(db, satz, *std::any_cast<Verlaufsvorrat>(&beilage), optionen, profile, bericht);
        if (fortschritt) fortschritt(index + 1, gesamt);
    });
    if (zeitindex_danach) db.verlauf_zeitindex_anlegen();
    if (optionen.vorlagen_uebernehmen) vorlagen_uebernehmen(db, paket.daten, bericht);
    if (optionen.einstellungen_uebernehmen) einstellungen_uebernehmen(db, paket.daten, bericht);
    einheit.abschliessen();
    return bericht;
}

}  // namespace paket
