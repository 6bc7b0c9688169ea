/*
 * Turns one answer of the reading script into a decision: finish the posting or read the page
 * again. The answer is indexed by field id, each field of the posting gets a result and a quality
 * from 0 to 2, and the better of the new and the kept result stays in the caller's Lesestand. The
 * fields still below 2, the time left and the state of the tier table then settle the decision.
 * Progress between reads lives in that Lesestand, so the reads of one posting must share it. A
 * block signal on the page ends the waiting at once.
 */
#include "lauf/auswertung.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "db/feldliste.h"
#include "kontoschutz/kontoschutz.h"
#include "preise/staffeln.h"
#include "preise/seitentext.h"
#include "preise/verifiziert.h"
#include "preisstellen_reparatur/preisstellen_reparatur.h"
#include "sprache/sprache.h"
#include "webjs/antwort.h"
#include "webjs/seitentext.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace lauf {

// These texts are also compared as data: ENDGUELTIG repeats the second one, and BEKANNT_FEHLEND
// holds both in lower case. Rewording one here without the other lists changes which fields are
// waited for.
const std::map<QString, QString> FEHLERTEXT{
    {QStringLiteral("nicht_gefunden"), QStringLiteral("auf der Seite nicht gefunden")},
    {QStringLiteral("kein_selektor"), QStringLiteral("nicht eingerichtet")},
};

// A field without a selector gains nothing from another read, so _guete grades this status 2 and
// the field does not stay open.
const std::vector<QString> ENDGUELTIG{QStringLiteral("nicht eingerichtet")};

namespace {

using basis::Json;
using sprache::t;

// Longest text taken from the reading script's answer; real page texts are far shorter.
constexpr qsizetype MAX_TEXT = 20000;

// Searched as parts of the folded field name, hence the lower case.
constexpr std::array<const char16_t*, 4> STAFFELWOERTER{u"staffel", u"mengenpreis", u"bulk", u"tier"};
// Compared as a whole with the folded last status of a field. "leer" is the status _als_ergebnis
// gives a non-price field whose text was empty.
constexpr std::array<const char16_t*, 3> BEKANNT_FEHLEND{u"auf der seite nicht gefunden", u"leer",
                                                         u"nicht eingerichtet"};
constexpr std::array<const char16_t*, 2> AKTIONSNAMEN{u"aktionshinweis", u"aktionshinweis / coupon"};
constexpr std::array<const char16_t*, 2> AKTIONSWEGE{u"@aktion_text", u"@aktionshinweis"};

// Neither "ok" nor listed in ENDGUELTIG, so a price field with this status stays open and is read
// again while time remains.
const QString PREIS_UNSICHER = QStringLiteral("Preisstelle nicht sicher bestätigt");
// Serves in both directions: the id under which the script delivers the page facts, and the
// `feld_id` of the page record that closes the result list.
const QString AKTION_ID = QStringLiteral("__aktion__");

template <std::size_t N>
bool eines_von(const QString& text, const std::array<const char16_t*, N>& liste) {
    return std::any_of(liste.begin(), liste.end(), [&](const char16_t* e) { return text == QStringView(e); });
}

// A key holding null yields a pointer to that null, while a missing key or a record that is no
// object yields nullptr. The pointer reaches into `satz` and must not outlive it.
const Json* wert_von(const Json& satz, const char* schluessel) {
    if (!satz.is_object()) return nullptr;
    const auto it = satz.find(schluessel);
    return it == satz.end() ? nullptr : &*it;
}

// A text of the script's answer: only a string counts, capped.
QString antworttext(const Json& satz, const char* schluessel) {
    const Json* w = wert_von(satz, schluessel);
    if (!w || !w->is_string()) return {};
    QString text = QString::fromStdString(w->get<std::string>());
    if (text.size() > MAX_TEXT) {
        // Never keep half of a surrogate pair.
        text.truncate(text.at(MAX_TEXT - 1).isHighSurrogate() ? MAX_TEXT - 1 : MAX_TEXT);
    }
    return text;
}

// A value of a field record or field result as text (null and a missing key: empty).
QString satztext(const Json& satz, const char* schluessel) {
    const Json* w = wert_von(satz, schluessel);
    return w ? basis::json_wert_text(*w, basis::JsonStil::python_roh) : QString();
}

bool wahr(const Json& satz, const char* schluessel) {
    const Json* w = wert_von(satz, schluessel);
    return w && basis::json_wahr(*w);
}

Json text_oder_null(const QString& text) {
    return text.isEmpty() ? Json(nullptr) : Json(text.toStdString());
}

Json feldergebnis(const Json& id, const QString& wert, std::optional<double> zahl, const QString& waehrung,
                  const QString& status, const QString& ausweichweg) {
    Json e = Json::object();
    e["feld_id"] = id;
    e["wert"] = wert.toStdString();
    e["zahl"] = zahl ? Json(*zahl) : Json(nullptr);
    // A currency is kept only beside a number; without one it becomes null, as does an empty
    // currency text.
    e["waehrung"] = zahl ? text_oder_null(waehrung) : Json(nullptr);
    e["status"] = status.toStdString();
    e["ausweichweg"] = ausweichweg.toStdString();
    return e;
}

bool ist_staffelfeld(const Json& feld) {
    const QString name = basis::falten(satztext(feld, "name"));
    return std::any_of(STAFFELWOERTER.begin(), STAFFELWOERTER.end(),
                       [&](const char16_t* w) { return name.contains(QStringView(w)); });
}

// An earlier status of "not found", "empty" or "not set up" excuses a price field too. The rule by
// name or path below it is for non-price fields, so a price is not excused merely because of what
// it is called.
bool unkritisch_leer(const Json& feld) {
    if (eines_von(basis::falten(basis::trimmen(satztext(feld, "letzter_status"))), BEKANNT_FEHLEND)) return true;
    if (wahr(feld, "ist_preis")) return false;
    return eines_von(basis::falten(basis::trimmen(satztext(feld, "name"))), AKTIONSNAMEN) ||
           eines_von(basis::falten(basis::trimmen(satztext(feld, "selektor"))), AKTIONSWEGE);
}

const Json* bestes_von(const std::map<QString, Json>& bestes, const Json& feld) {
    const Json* id = wert_von(feld, "id");
    if (!id) return nullptr;
    const auto it = bestes.find(feld_schluessel(*id));
    return it == bestes.end() ? nullptr : &it->second;
}

// The answer's entries by id; the later of two entries with one id counts. The page wrote
// the answer: only what the bounded reader takes counts, anything else is no answer.
std::map<QString, Json> eintraege_von(const QVariant& rohdaten) {
    std::map<QString, Json> eintraege;
    // A missing, null or non-text answer gives an empty map, as does one the reader refuses. The
    // fields then get the "not found" result, which a later read can replace.
    if (!rohdaten.isValid() || rohdaten.isNull() || rohdaten.metaType().id() != QMetaType::QString) return eintraege;
    if (rohdaten.toString().isEmpty()) return eintraege;
    const std::optional<Json> antwort = webjs::feldantwort_lesen(rohdaten);
    if (!antwort) return eintraege;
    if (antwort->is_array()) {
        for (const Json& eintrag : *antwort) {
            // An entry that is no record rejects the whole answer, whereas a record without an id
            // is merely skipped.
            if (!eintrag.is_object())
                throw basis::Laufzeitfehler(t("Die Antwort des Leseskripts enthält einen Eintrag, der kein Datensatz ist."));
            const Json* id = wert_von(eintrag, "id");
            if (!id) continue;
            eintraege[feld_schluessel(*id)] = eintrag;
        }
        return eintraege;
    }
    // An empty object and an empty string are answers without entries, like an empty list.
    if (antwort->is_object() && antwort->empty()) return eintraege;
    if (antwort->is_string() && antwort->get_ref<const std::string&>().empty()) return eintraege;
    throw basis::Laufzeitfehler(t("Die Antwort des Leseskripts ist keine Liste von Datensätzen."));
}

// Carries the same keys as a field result besides the page facts, so a reader of the result list
// can treat its last entry like the others. Facts that are missing or no string become empty
// texts.
Json seitensatz(const Json& fakten) {
    Json s = Json::object();
    s["feld_id"] = AKTION_ID.toStdString();
    for (const char* k : {"streichpreis", "aktion_text", "staffel", "staffelpreis", "staffelmenge", "produktname", "marke",
                          "gtin", "haendler_nr", "hersteller_nr", "inhalt", "produktbild", "seitenstatus"})
        s[k] = antworttext(fakten, k).toStdString();
    s["login_sichtbar"] = wahr(fakten, "login_sichtbar");
    s["konto_angemeldet"] = wahr(fakten, "konto_angemeldet");
    s["status"] = "ok";
    s["wert"] = "";
    s["zahl"] = nullptr;
    s["waehrung"] = nullptr;
    s["ausweichweg"] = "";
    return s;
}

}  // namespace

QString feld_schluessel(const basis::Json& id) { return basis::json_qtext(id, basis::JsonStil::kompakt); }

basis::Json _als_ergebnis(const basis::Json& feld, const basis::Json* treffer) {
    const Json* id = wert_von(feld, "id");
    // Only the presence of `ist_preis` is demanded; its truth value is evaluated further down.
    if (!id || !wert_von(feld, "ist_preis"))
        throw basis::Eingabefehler(t("Ein Feld des Postens hat keine Kennung oder keine Preisangabe."));

    const bool hat_lesung = treffer && treffer->is_object() && !treffer->empty();
    const Json* ok = hat_lesung ? wert_von(*treffer, "ok") : nullptr;
    // Only the boolean true counts as a successful reading. A missing `ok`, a 1 or the text "true"
    // leads to a failure status.
    if (!ok || !ok->is_boolean() || !ok->get<bool>()) {
        QString code = QStringLiteral("nicht_gefunden");
        if (hat_lesung) {
            const Json* fehler = wert_von(*treffer, "fehler");
            if (fehler && fehler->is_string()) code = antworttext(*treffer, "fehler");
        }
        const auto it = FEHLERTEXT.find(code);
        // An unknown code stays visible in the status: "xyz" becomes "Lesefehler: xyz". The value
        // stays empty, so _guete grades it 0.
        const QString status = it != FEHLERTEXT.end() ? it->second : QStringLiteral("Lesefehler: ") + code;
        return feldergebnis(*id, {}, std::nullopt, {}, status, {});
    }

    const QString text = antworttext(*treffer, "text");
    const QString weg = antworttext(*treffer, "selektor");
    const Json* haupt_w = wert_von(feld, "selektor");
    const QString haupt = haupt_w && haupt_w->is_string() ? QString::fromStdString(haupt_w->get<std::string>()) : QString();
    // Filled only when the script names a path other than the field's own selector, so an empty
    // text means that no detour was reported.
    const QString ausweich = !weg.isEmpty() && weg != haupt ? weg : QString();
    const bool aus_daten = antworttext(*treffer, "quelle") == u"daten";

    if (!wahr(feld, "ist_preis"))
        return feldergebnis(*id, text, std::nullopt, {}, text.isEmpty() ? QStringLiteral("leer") : QStringLiteral("ok"),
                            ausweich);

    const preise::Preisfund fund = preise::find_verified_price(QStringView(text), weg.isEmpty() ? haupt : weg, aus_daten);
    std::optional<double> zahl = fund.betrag;
    // The text as a whole is no single price here, so its parts are judged one by one. Parts read
    // as 12.5, 11.9 and 10 give 10.
    if (aus_daten && weg == u"@staffelpreis" && text.contains(u'|') &&
        preisstellen_reparatur::feldrolle(feld) == u"staffelpreis") {
        // A tier table from the page data: every tier must be a price; the lowest counts.
        std::optional<double> kleinste;
        for (const QString& teil : text.split(u'|')) {
            const preise::Preisfund f = preise::find_verified_price(basis::trimmen(teil), weg, true);
            if (!f.betrag || !(*f.betrag > 0)) {
                // One part without a positive price discards the minimum found so far; a damaged
                // table must not pass with the price of its readable rows.
                kleinste.reset();
                break;
            }
            kleinste = kleinste ? std::min(*kleinste, *f.betrag) : *f.betrag;
        }
        zahl = kleinste;
    }
    // The text is kept although the price is unconfirmed. That lifts the result to quality 1 when
    // there is text, above a field where nothing was found.
    if (!zahl) return feldergebnis(*id, text, std::nullopt, {}, PREIS_UNSICHER, {});
    if (aus_daten || wahr(*treffer, "attribut")) {
        // The data's price, or a value the markup holds, gives way where the page shows it as old
        // beside the price a person reads.
        const auto text_von = [&](const char* name) {
            const Json* w = wert_von(*treffer, name);
            return w && w->is_string() ? QString::fromStdString(w->get<std::string>()).left(2000) : QString();
        };
        // The replacement supplies text, amount and currency together, so the displayed value and
        // the number belong to the same price.
        if (const auto statt = preise::statt_datenpreis(zahl, text_von("preisbox"), {}, webjs::gestrichene_boxen(*treffer),
                                                        text_von("seitentext")))
            return feldergebnis(*id, preise::lesetext(statt->markiert).simplified(), statt->fund.betrag, statt->fund.waehrung,
                                QStringLiteral("ok"), ausweich);
    }
    return feldergebnis(*id, text, zahl, fund.waehrung, QStringLiteral("ok"), ausweich);
}

// Grade 2 depends on the status alone, so an "ok" with an empty value is final as well. Below
// that, 1 means there is some value and 0 means there is none.
int _guete(const basis::Json& ergebnis) {
    const Json* status = wert_von(ergebnis, "status");
    const QString s = status && status->is_string() ? QString::fromStdString(status->get<std::string>()) : QString();
    if (std::find(ENDGUELTIG.begin(), ENDGUELTIG.end(), s) != ENDGUELTIG.end()) return 2;
    if (s == u"ok") return 2;
    const Json* wert = wert_von(ergebnis, "wert");
    if (!wert || wert->is_null()) return 0;
    if (wert->is_string()) return wert->get_ref<const std::string&>().empty() ? 0 : 1;
    return 1;
}

bool _nur_bekannt_fehlende_felder(const basis::Json& felder, const std::vector<basis::Json>& offene_felder,
                                  const std::map<QString, basis::Json>& bestes) {
    if (offene_felder.empty()) return false;
    bool preis_gelesen = false;
    if (felder.is_array()) {
        for (const Json& feld : felder) {
            if (!wahr(feld, "ist_preis")) continue;
            const Json* b = bestes_von(bestes, feld);
            // Quality 2 alone is not enough, since "nicht eingerichtet" reaches it too without any
            // price having been read.
            if (!b || _guete(*b) != 2 || satztext(*b, "status") != u"ok") continue;
            const Json* zahl = wert_von(*b, "zahl");
            if (zahl && !zahl->is_null()) {
                preis_gelesen = true;
                break;
            }
        }
    }
    if (!preis_gelesen) return false;
    for (const Json& feld : offene_felder) {
        if (!unkritisch_leer(feld)) return false;
        const Json* b = bestes_von(bestes, feld);
        // A value that is not blank, such as an unconfirmed price text, shows that the page does
        // hold something for this field, so waiting may still pay off.
        if (b && !basis::trimmen(satztext(*b, "wert")).isEmpty()) return false;
    }
    return true;
}

Entscheidung auswerten(Lesestand& stand, Zaehler& zaehler, const basis::Json& posten, const QVariant& rohdaten,
                       qint64 verstrichen_ms) {
    // Done before `stand` is touched, so an answer that throws here leaves the kept results and
    // the round as they were.
    const std::map<QString, Json> eintraege = eintraege_von(rohdaten);
    static const Json keine_felder = Json::array();
    static const Json kein_artikel = Json::object();
    const Json* felder_w = wert_von(posten, "felder");
    const Json& felder = felder_w && felder_w->is_array() ? *felder_w : keine_felder;
    const Json* artikel_w = wert_von(posten, "artikel");
    const Json& artikel = artikel_w && artikel_w->is_object() ? *artikel_w : kein_artikel;

    std::vector<Json> offen;
    for (const Json& feld : felder) {
        const Json* id = wert_von(feld, "id");
        const QString schluessel = id ? feld_schluessel(*id) : QString();
        const auto treffer = id ? eintraege.find(schluessel) : eintraege.end();
        // A field without an id throws here, before its empty key could enter `stand.bestes`.
        Json ergebnis = _als_ergebnis(feld, treffer != eintraege.end() ? &treffer->second : nullptr);
        const int q = _guete(ergebnis);
        const auto vorher = stand.bestes.find(schluessel);
        bool ersetzen = vorher == stand.bestes.end();
        if (!ersetzen) {
            const int q_vorher = _guete(vorher->second);
            // A tier table that gained rows is the better reading at equal quality.
            const bool gewachsen = ist_staffelfeld(feld) && q == q_vorher &&
                                   basis::laenge_codepunkte(satztext(ergebnis, "wert")) >
                                       basis::laenge_codepunkte(satztext(vorher->second, "wert"));
            ersetzen = q > q_vorher || gewachsen;
        }
        if (ersetzen) {
            // Round 0 is the first read, so this counts results of quality 2 that a re-read
            // brought in, including a tier table that grew while already at 2.
            if (q == 2 && stand.runde > 0) ++zaehler.nachgefasst;
            stand.bestes[schluessel] = std::move(ergebnis);
        }
        // Judges the kept result, not the new one: a field read well once does not reopen when a
        // later read of it fails.
        if (_guete(stand.bestes[schluessel]) < 2) offen.push_back(feld);
    }

    const qint64 verstrichen = verstrichen_ms;
    qint64 rest = stand.lesebudget_ms - verstrichen;

    Json fakten = Json::object();
    if (const auto it = eintraege.find(feld_schluessel(Json(AKTION_ID.toStdString())));
        it != eintraege.end() && !it->second.empty())
        fakten = it->second;

    Entscheidung e;
    e.seitenstatus = basis::trimmen(antworttext(fakten, "seitenstatus"));
    if (kontoschutz::ist_sperrsignal(e.seitenstatus)) {
        // Without an article address there is no retailer to pause; the page still ends.
        const Json* url = wert_von(artikel, "url");
        if (url && url->is_string())
            kontoschutz::instanz().sperre_melden(QString::fromStdString(url->get<std::string>()), e.seitenstatus);
        e.sperre = true;
        // Using up the remaining time forces the finishing branch below, whatever is still open.
        rest = 0;
    }

    const bool staffel_erwartet = preisstellen_reparatur::staffel_erwartet(felder, artikel, fakten);
    const std::vector<preise::Staffel> staffeln =
        preise::staffeln_aus_text(antworttext(fakten, "staffelpreis"), antworttext(fakten, "staffelmenge"));
    // Fewer than two tiers counts as an incomplete table. The wait ends at `bekannt_fehlt_ab_ms`,
    // so a table that does not appear cannot use the whole reading budget.
    const bool auf_staffel_warten =
        staffel_erwartet && staffeln.size() < 2 && verstrichen < stand.bekannt_fehlt_ab_ms && rest > 0;
    const bool bekannt_fehlend =
        _nur_bekannt_fehlende_felder(felder, offen, stand.bestes) && verstrichen >= stand.bekannt_fehlt_ab_ms;

    // Three ways to finish: nothing is open, only excusable fields are open after the threshold,
    // or the time is used up. The last one ignores a pending tier table.
    if ((offen.empty() && !auf_staffel_warten) || (bekannt_fehlend && !auf_staffel_warten) || rest <= 0) {
        if (rest > 0 && (bekannt_fehlend || verstrichen < stand.bekannt_fehlt_ab_ms)) ++zaehler.beschleunigt;
        e.fertig = true;
        e.ergebnisse = Json::array();
        for (const Json& feld : felder) {
            const Json* id = wert_von(feld, "id");
            // The lookup cannot miss, because the loop over the same fields above left an entry
            // for each of them.
            e.ergebnisse.push_back(stand.bestes.at(feld_schluessel(*id)));
        }
        e.ergebnisse.push_back(seitensatz(fakten));
        return e;
    }

    ++stand.runde;
    e.bild_offen = std::any_of(offen.begin(), offen.end(), [](const Json& f) { return db::ist_produktbild_feld(f); });
    const QString nummer = satztext(artikel, "eigene_nummer");
    if (auf_staffel_warten)
        e.fortschritt_text = t("{nummer}: warte auf vollständige Preisstaffel …", {{u"nummer", nummer}});
    else
        e.fortschritt_text = sprache::t_n("{nummer}: warte auf {n} Feld …", "{nummer}: warte auf {n} Felder …",
                                          qint64(offen.size()), {{u"nummer", nummer}});

    // The delay grows with the round: 750, 1100, 1450, then 1800 ms as the ceiling.
    qint64 d = std::min<qint64>(400 + 350 * qint64(stand.runde), 1800);
    d = std::min(d, std::max<qint64>(50, rest));
    // Shortens the delay so that the next read falls on the threshold. With 1400 ms elapsed and a
    // threshold of 2000, 750 becomes 600. The floor of 50 ms prevents back-to-back reads.
    if (verstrichen < stand.bekannt_fehlt_ab_ms) d = std::min(d, std::max<qint64>(50, stand.bekannt_fehlt_ab_ms - verstrichen));
    e.verzoegerung_ms = int(d);
    return e;
}

}  // namespace lauf
