/*
 * Fills the two search page scripts with their input and rebuilds their answers from known keys.
 * One pair reads hits with a stored template, the other derives a card selector from a marked
 * element. Answers are parsed under a common size limit, then copied field by field with a length
 * cap, so a key the page adds does not reach the caller.
 */
#include "webjs/suchskripte.h"

#include "basis/url.h"
#include "webjs/antwort.h"
#include "webjs/einsetzen.h"
#include "webjs/seitentext.h"
#include "webjs/skriptdatei.h"
#include "preise/seitentext.h"

#include <algorithm>

namespace webjs {

// Built during static initialisation. Other units' static objects must not use it in their own
// setup, as the order between units is not fixed.
const QString TREFFER_VORLAGE = mit_preistext(skript(u"webjs/skripte/vorlagentreffer_lesen.js"));
const QString KARTE_VORLAGE = skript(u"webjs/skripte/trefferkarte_erkennen.js");

namespace {

constexpr qsizetype MAX_ANTWORT = 8 * 1024 * 1024;

QString text_von(const basis::Json& j) { return antwort::text(j); }

std::string feld_text(const basis::Json& o, const char* name, qsizetype hoechst) { return antwort::feld(o, name, hoechst); }

std::optional<basis::Json> antwort_json(const QVariant& a) { return antwort::lesen(a, MAX_ANTWORT); }

// Used for the request and for the check of the answer, so both work with the same limit: 0 and -5
// give 30, 12 stays 12.
qint64 hoechstzahl(qint64 hoechstens) { return hoechstens > 0 ? hoechstens : 30; }

}  // namespace

QString treffer_lesen_js(const basis::Json& vorlage, qint64 hoechstens) {
    basis::Json r = basis::Json::object();
    for (const char* k : {"treffer", "titel", "preis", "link", "marke", "nummer"}) {
        std::string wert;
        if (vorlage.is_object()) {
            const std::string lang = std::string(k) + "_selektor";
            // The stored name wins as soon as it holds a text, even an empty one: `titel_selektor`
            // "" hides a `titel` of "h3". Only when it is absent or no text does the short name
            // count.
            if (const auto it = vorlage.find(lang); it != vorlage.end() && it->is_string())
                wert = it->get<std::string>();
            else if (const auto kurz = vorlage.find(k); kurz != vorlage.end() && kurz->is_string())
                wert = kurz->get<std::string>();
        }
        r[k] = wert;
    }
    r["hoechstens"] = hoechstzahl(hoechstens);
    return einsetzen(TREFFER_VORLAGE, {{QStringLiteral("VORLAGE"), r}});
}

QString karte_erkennen_js(const QString& selektor) {
    return einsetzen(KARTE_VORLAGE, {{QStringLiteral("SELEKTOR"), selektor.toStdString()}});
}

// Rebuilds the hit list; entries that are no object or have a blank title are skipped and take no
// place in the limit, since that counts accepted hits.
basis::Json vorlagen_treffer_lesen(const QVariant& antwort, qint64 hoechstens) {
    basis::Json liste = basis::Json::array();
    const auto gelesen = antwort_json(antwort);
    if (!gelesen || !gelesen->is_array()) return liste;
    const qint64 grenze = hoechstzahl(hoechstens);
    for (const auto& t : *gelesen) {
        if (static_cast<qint64>(liste.size()) >= grenze) break;
        if (!t.is_object()) continue;
        const std::string titel = feld_text(t, "titel", 300);
        // Trimming serves the test only; the title is stored with its spaces.
        if (QString::fromStdString(titel).trimmed().isEmpty()) continue;
        basis::Json h = basis::Json::object();
        h["titel"] = titel;
        // The marked price element's text as a person reads it; one that shows nothing but a
        // struck-through price leaves the amount to the tile.
        const QString preis = QString::fromStdString(feld_text(t, "preis_text", 200));
        h["preis_text"] = preise::nur_altpreis(preis) ? std::string() : preise::lesetext(preis).toStdString();
        h["kachel_text"] = feld_text(t, "kachel_text", 2000);
        const std::string url = feld_text(t, "url", 4096);
        // The address is checked after the cut, so the stored text is the one that passed.
        h["url"] = basis::ist_web_adresse(QString::fromStdString(url)) ? url : std::string();
        h["marke"] = feld_text(t, "marke", 200);
        h["artikelnummer"] = feld_text(t, "artikelnummer", 200);
        const std::string ean = feld_text(t, "ean", 64);
        h["ean"] = ean;
        // A source is only ever named for an EAN that is there.
        const std::string quelle = feld_text(t, "quelle_merkmale", 64);
        h["quelle_merkmale"] =
            (!ean.empty() && (quelle == "Attribut" || quelle == "strukturierte Daten")) ? quelle : std::string();
        h["rohtext"] = feld_text(t, "rohtext", 300);
        liste.push_back(std::move(h));
    }
    return liste;
}

std::optional<basis::Json> karte_lesen(const QVariant& antwort) {
    const auto gelesen = antwort_json(antwort);
    if (!gelesen || !gelesen->is_object()) return std::nullopt;
    const basis::Json& r = *gelesen;
    const std::string karte = feld_text(r, "karte", 2000);
    // A selector cut short would be another selector: refuse it whole.
    if (karte.empty() || text_von(r.value("karte", basis::Json())).size() > 2000) return std::nullopt;
    qint64 anzahl = 0;
    // A count of -3 becomes 0; a fraction, a text or a missing count leaves the 0 set above.
    if (const auto it = r.find("anzahl"); it != r.end() && it->is_number_integer())
        anzahl = std::max<qint64>(0, it->get<qint64>());
    const auto feld = r.find("feld");
    // The field selector follows the same rule as the card's, but its absence does not refuse the
    // finding.
    if (feld != r.end() && feld->is_string() && text_von(*feld).size() > 2000) return std::nullopt;
    basis::Json e = basis::Json::object();
    e["karte"] = karte;
    e["anzahl"] = anzahl;
    e["feld"] = feld_text(r, "feld", 2000);
    const auto rueck = r.find("rueckfall");
    // Only a real boolean true counts; a 1 or "true" gives false.
    e["rueckfall"] = rueck != r.end() && rueck->is_boolean() && rueck->get<bool>();
    e["text"] = feld_text(r, "text", 120);
    return e;
}

}  // namespace webjs
