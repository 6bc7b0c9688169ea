/*
 * Reads loosely typed search options into a record with defaults and limits, and builds the JSON
 * result of a search from its hits and the status per host. optionen_lesen() goes through three
 * local readers that treat missing, null and zero values differently, so the choice of reader is
 * part of each option's meaning. An unreadable number throws with the name of its key, and the
 * caller then gets no record at all. Statusliste holds one entry per host, which ergebnis_bauen()
 * turns into "haendler_status".
 */
#include "suchmaschine/auftrag.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "sprache/sprache.h"

#include <algorithm>
#include <cmath>

namespace suchmaschine {

namespace {

using basis::Json;

// The pointer leads into `satz` and is valid only as long as that lives. A key present with null
// gives a pointer, a missing key gives nullptr; the readers below rely on this difference.
const Json* feld(const Json& satz, const char* schluessel) {
    if (!satz.is_object()) return nullptr;
    const auto it = satz.find(schluessel);
    return it == satz.end() ? nullptr : &*it;
}

[[noreturn]] void unlesbar(const char* schluessel) {
    throw basis::Eingabefehler(sprache::t("Die Sucheinstellung „{name}“ ist keine Zahl.", {{u"name", QString::fromLatin1(schluessel)}}));
}

// A number, a numeric text or a flag as a finite number; nullopt for no value (null, false, 0,
// ""); throws for anything else.
std::optional<double> zahl(const Json& satz, const char* schluessel) {
    const Json* wert = feld(satz, schluessel);
    // Zero counts as not set: a "timeout" of 0 gives the default 8, while 1 is read as 1 and then
    // raised to the minimum of 2.
    if (!wert || !basis::json_wahr(*wert)) return std::nullopt;
    double x = 0;
    if (wert->is_boolean()) {
        x = wert->get<bool>() ? 1 : 0;
    } else if (wert->is_number()) {
        x = wert->get<double>();
    } else if (wert->is_string()) {
        const auto gelesen = basis::float_lesen(QString::fromStdString(wert->get<std::string>()));
        if (!gelesen) unlesbar(schluessel);
        x = *gelesen;
    } else {
        unlesbar(schluessel);
    }
    // optionen_lesen() sets only a lower bound for the timeouts, so infinity would otherwise get
    // through.
    if (!std::isfinite(x)) unlesbar(schluessel);
    return x;
}

// A whole number (a fraction is cut off) of a number or flag; `vorgabe` when the key is
// missing or null.
std::optional<long long> ganz(const Json& satz, const char* schluessel, std::optional<long long> vorgabe) {
    const Json* wert = feld(satz, schluessel);
    // Unlike in zahl(), 0 is a real value here, and text is refused even when it is numeric.
    if (!wert || wert->is_null()) return vorgabe;
    if (wert->is_boolean()) return wert->get<bool>() ? 1 : 0;
    if (wert->is_number_integer()) return wert->get<long long>();
    if (wert->is_number()) {
        const double x = wert->get<double>();
        if (!std::isfinite(x)) unlesbar(schluessel);
        // Limited before the cast, because converting a double outside the range of long long is
        // undefined. 2.9 becomes 2 and -2.9 becomes -2.
        return static_cast<long long>(std::clamp(std::trunc(x), -1e15, 1e15));
    }
    unlesbar(schluessel);
}

bool wahr(const Json& satz, const char* schluessel, bool vorgabe) {
    const Json* wert = feld(satz, schluessel);
    // The default applies only to a missing key. A null counts as false, so "fremde_zeigen": null
    // switches off what is on by default.
    if (!wert) return vorgabe;
    return basis::json_wahr(*wert);
}

}  // namespace

Optionen optionen_lesen(const Json& optionen) {
    Optionen o;
    o.timeout = std::max(2.0, zahl(optionen, "timeout").value_or(8.0));
    // Never shorter than the general timeout, which must therefore be read first: 10 and 5 give 10
    // for both.
    o.haendler_timeout = std::max(o.timeout, zahl(optionen, "haendler_timeout").value_or(o.timeout));

    // An explicit null means no limit, a missing key means 25. This is tested before ganz(), which
    // would turn both into 25. Negative numbers become 0.
    if (const Json* wert = feld(optionen, "max_treffer"); wert && wert->is_null()) {
        o.max_treffer = std::nullopt;
    } else {
        o.max_treffer = std::max<long long>(0, *ganz(optionen, "max_treffer", 25));
    }
    o.fremde_zeigen = wahr(optionen, "fremde_zeigen", true);
    // Clamping as long long comes before the narrowing to int, so large input ends at the limit:
    // 40000 gives 10000.
    o.maschine_limit = int(std::clamp<long long>(*ganz(optionen, "maschine_limit", 16), 0, 10'000));
    o.mindest_punkte = int(std::clamp<long long>(*ganz(optionen, "mindest_punkte", 45), -1'000'000, 1'000'000));
    // Anything but an array leaves the exclusions empty, and entries that are not strings are
    // skipped without an error.
    if (const Json* wert = feld(optionen, "ausschluss"); wert && wert->is_array()) {
        for (const Json& eintrag : *wert)
            if (eintrag.is_string()) o.ausschluss << QString::fromStdString(eintrag.get<std::string>());
    }
    o.merch_zeigen = wahr(optionen, "merch_zeigen", false);
    return o;
}

// A known host is overwritten and keeps its place; a new one is appended. This keeps hosts unique,
// so no entry overwrites another in the object that ergebnis_bauen() fills.
void Statusliste::setzen(const QString& host, const QString& status, int anzahl) {
    for (auto& [schluessel, wert] : eintraege_) {
        if (schluessel == host) {
            wert = Status{status, anzahl};
            return;
        }
    }
    eintraege_.append({host, Status{status, anzahl}});
}

std::optional<Status> Statusliste::wert(const QString& host) const {
    for (const auto& [schluessel, wert] : eintraege_)
        if (schluessel == host) return wert;
    return std::nullopt;
}

bool Statusliste::enthaelt(const QString& host) const { return wert(host).has_value(); }

Json ergebnis_bauen(const Json& treffer, const Statusliste& status, const QStringList& browser_offen,
                    const QString& begriff) {
    Json ergebnis = Json::object();
    ergebnis["treffer"] = treffer.is_array() ? treffer : Json::array();
    Json stand = Json::object();
    for (const auto& [host, wert] : status.eintraege())
        stand[host.toStdString()] = Json::array({wert.status.toStdString(), wert.anzahl});
    ergebnis["haendler_status"] = std::move(stand);
    ergebnis["browser_offen"] = basis::json_liste(browser_offen);
    ergebnis["begriff"] = begriff.toStdString();
    return ergebnis;
}

// Goes through ergebnis_bauen() so that an empty result has the same keys as a real one, and
// readers need no special case.
Json leeres_ergebnis() { return ergebnis_bauen(Json::array(), Statusliste(), QStringList(), QString()); }

}  // namespace suchmaschine
