/*
 * Decides which of two percentage rates, standard or reduced, applies to a category text by
 * searching it for words. The rules come from a set the caller passes, as a struct or as JSON, or
 * from one active set shared by the whole process. That active set sits behind a mutex and is
 * replaced as a whole, so a reader takes a pointer once and then works without the lock. Rates
 * pass through `satz_pruefen` before they are returned from a lookup.
 */
#include "steuer/steuer.h"

#include "basis/text.h"
#include "basis/zahlen.h"

#include <QMutex>
#include <QMutexLocker>

#include <cmath>

namespace steuer {

// Built on the first call and kept for the whole run, so the returned reference stays valid. The
// words are found anywhere in a category: "milch" also matches "Frischmilch".
const QStringList& DEFAULT_ERMAESSIGTE_BEREICHE() {
    static const QStringList liste = [] {
        QStringList l;
        for (const char* w : {"lebensmittel", "food", "mopro", "molkerei", "milch", "milchprodukt", "kaese", "käse",
                              "joghurt", "butter", "sahne", "quark", "obst", "gemuese", "gemüse", "frische",
                              "frischware", "backwaren", "brot", "broetchen", "brötchen", "gebaeck", "gebäck",
                              "fleisch", "wurst", "gefluegel", "geflügel", "fisch", "tiefkuehl", "tiefkühl", "tkk",
                              "tk-", "tk ", "grundnahrung", "konserven", "nudeln", "teigwaren", "reis", "mehl",
                              "zucker", "kaffee", "tee", "gewuerz", "gewürz", "suesswaren", "süsswaren", "snack",
                              "trockensortiment", "kolonialwaren", "eier"})
            l << QString::fromUtf8(w);
        return l;
    }();
    return liste;
}

const QStringList& NICHT_ERMAESSIGT() {
    static const QStringList liste{QStringLiteral("non-food"), QStringLiteral("nonfood"), QStringLiteral("non food")};
    return liste;
}

namespace {

// A local static is constructed on first use, so the mutex is ready even for a call made during
// static initialisation.
QMutex& sperre() {
    static QMutex m;
    return m;
}

// Hands out the shared pointer itself, so callers must hold `sperre()` for as long as they use the
// reference.
RegelnZeiger& aktiv_roh() {
    static RegelnZeiger aktiv = standard_regeln();
    return aktiv;
}

QString normiert(QStringView text) { return basis::klein(basis::trimmen(text)); }

// The shared test once the category text is normalised and the words are at hand.
template <typename Woerter>
bool enthaelt_ermaessigt(const QString& text, const Woerter& woerter) {
    if (text.isEmpty())
        return false;
    // Must come before the word search: "non-food" contains "food" and would otherwise count as
    // reduced.
    for (const QString& marke : NICHT_ERMAESSIGT())
        if (text.contains(marke))
            return false;
    for (const auto& eintrag : woerter) {
        const QString wort = normiert(eintrag);
        // Every text contains the empty string, so a blank word would make each category reduced.
        if (!wort.isEmpty() && text.contains(wort))
            return true;
    }
    return false;
}

// Text entries of a record's word list; entries of other kinds name no category.
QStringList woerter_aus(const basis::Json& liste) {
    QStringList w;
    if (!liste.is_array())
        return w;
    for (const auto& e : liste)
        if (e.is_string())
            w << QString::fromStdString(e.get<std::string>());
    return w;
}

// An empty object counts as no record, and the callers then use the active set.
bool ist_record(const basis::Json& regeln) { return regeln.is_object() && !regeln.empty(); }

}  // namespace

namespace detail {

double satz_pruefen(const basis::Json& wert, double vorgabe) {
    double zahl;
    if (wert.is_number_integer() || wert.is_number_unsigned() || wert.is_number_float()) {
        zahl = wert.get<double>();
    } else if (wert.is_string()) {
        const auto gelesen = basis::float_lesen(QString::fromStdString(wert.get<std::string>()));
        if (!gelesen)
            return vorgabe;
        zahl = *gelesen;
    } else {
        // Booleans included: true is no rate.
        return vorgabe;
    }
    // Both limits are valid rates: 0 and 100 pass, while -1, 100.5 and NaN give `vorgabe`.
    if (std::isfinite(zahl) && zahl >= 0.0 && zahl <= 100.0)
        return zahl;
    return vorgabe;
}

}  // namespace detail

RegelnZeiger standard_regeln() {
    static const RegelnZeiger standard = std::make_shared<const Regeln>(
        Regeln{DEFAULT_STANDARD, DEFAULT_ERMAESSIGT, DEFAULT_ERMAESSIGTE_BEREICHE()});
    return standard;
}

RegelnZeiger aktive_regeln() {
    QMutexLocker lock(&sperre());
    // Copying the pointer under the lock keeps this set alive for the caller even if
    // `regeln_setzen` replaces it a moment later.
    return aktiv_roh();
}

void regeln_setzen(RegelnZeiger regeln) {
    // Null restores the built-in rules.
    if (!regeln)
        regeln = standard_regeln();
    QMutexLocker lock(&sperre());
    aktiv_roh() = std::move(regeln);
}

// Anything but an object leaves the active set as it is. A missing or invalid rate becomes the
// built-in default, not the rate active so far. With {"ermaessigt": 5} the reduced rate is 5, the
// standard rate is DEFAULT_STANDARD and the words stay; an empty word array clears them.
void regeln_setzen(const basis::Json& regeln) {
    if (!regeln.is_object())
        return;
    // Under the lock, because the words may come from the active set: two documents applied
    // at once then follow each other instead of one losing the other's words.
    QMutexLocker lock(&sperre());
    auto neu = std::make_shared<Regeln>();
    neu->standard = detail::satz_pruefen(regeln.value("standard", basis::Json()), DEFAULT_STANDARD);
    neu->ermaessigt = detail::satz_pruefen(regeln.value("ermaessigt", basis::Json()), DEFAULT_ERMAESSIGT);
    const auto it = regeln.find("ermaessigte_bereiche");
    if (it != regeln.end() && it->is_array()) {
        for (const QString& eintrag : woerter_aus(*it)) {
            const QString wort = basis::trimmen(eintrag);
            if (!wort.isEmpty())
                neu->ermaessigte_bereiche << basis::klein(wort);
        }
    } else {
        // Reads `aktiv_roh` directly: `aktive_regeln` would lock the same non-recursive mutex
        // again and never return.
        neu->ermaessigte_bereiche = aktiv_roh()->ermaessigte_bereiche;
    }
    aktiv_roh() = std::move(neu);
}

basis::Json regeln_holen() {
    // One snapshot for all three values, so rates and words belong to the same set.
    const RegelnZeiger r = aktive_regeln();
    basis::Json liste = basis::Json::array();
    for (const QString& w : r->ermaessigte_bereiche)
        liste.push_back(w.toStdString());
    basis::Json ergebnis = basis::Json::object();
    ergebnis["standard"] = r->standard;
    ergebnis["ermaessigt"] = r->ermaessigt;
    ergebnis["ermaessigte_bereiche"] = std::move(liste);
    return ergebnis;
}

bool ist_ermaessigt(QStringView bereich, const Regeln& regeln) {
    return enthaelt_ermaessigt(normiert(bereich), regeln.ermaessigte_bereiche);
}

bool ist_ermaessigt(QStringView bereich, const basis::Json& regeln) {
    if (!ist_record(regeln))
        return ist_ermaessigt(bereich, *aktive_regeln());
    // A record without a word list reduces nothing; the active words are not borrowed, unlike in
    // `regeln_setzen`.
    return enthaelt_ermaessigt(normiert(bereich), woerter_aus(regeln.value("ermaessigte_bereiche", basis::Json())));
}

double satz_fuer_bereich(QStringView bereich, const Regeln& regeln) {
    // The active set holds checked rates already; a hand-built one is checked the same way.
    if (ist_ermaessigt(bereich, regeln))
        return detail::satz_pruefen(regeln.ermaessigt, DEFAULT_ERMAESSIGT);
    return detail::satz_pruefen(regeln.standard, DEFAULT_STANDARD);
}

double satz_fuer_bereich(QStringView bereich, const basis::Json& regeln) {
    if (!ist_record(regeln))
        return satz_fuer_bereich(bereich, *aktive_regeln());
    // Gaps in a record are filled from the defaults, never from the active set: {"ermaessigt": 5}
    // has no words, so every category gets DEFAULT_STANDARD.
    if (ist_ermaessigt(bereich, regeln))
        return detail::satz_pruefen(regeln.value("ermaessigt", basis::Json()), DEFAULT_ERMAESSIGT);
    return detail::satz_pruefen(regeln.value("standard", basis::Json()), DEFAULT_STANDARD);
}

}  // namespace steuer
