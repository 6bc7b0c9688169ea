/*
 * Builds the scripts that record, replay, list and check a shop's market choice, and turns what
 * they answer into checked records. Each builder merges shared script code into a template through
 * `zusammen` and then fills in its data through `einsetzen`. Replay and market list need two
 * evaluations: the start script first, then the matching result expression, repeated while it
 * gives "null". The market check has no such expression; the value of its own script goes to
 * `pruefung_lesen`. The readers copy members by name and type, so whatever else an answer holds is
 * left behind.
 */
#include "webjs/marktwechsel.h"

#include "markttraining/konsole.h"
#include "markttraining/rezepte.h"
#include "webjs/einsetzen.h"
#include "webjs/skriptdatei.h"
#include "basis/text.h"

#include <cmath>

namespace webjs {

namespace {

// Visibility test, element text, normalisation, words and pause: the same in every script.
const QString GEMEINSAM = skript(u"webjs/skripte/marktwechsel_gemeinsam.js");

const QString RECORDER = skript(u"webjs/skripte/marktwechsel_aufzeichnen.js");

// The shared chooser functions of the replay and the market list.
const QString WAHLHILFEN = skript(u"webjs/skripte/marktwechsel_wahlhilfen.js");

const QString WIEDERGABE = skript(u"webjs/skripte/marktwechsel_wiedergeben.js");

const QString MARKTLISTE = skript(u"webjs/skripte/marktliste_lesen.js");

const QString PRUEFUNG = skript(u"webjs/skripte/markt_pruefen.js");

QString zusammen(const QString& vorlage, bool hilfen) {
    QString text = vorlage;
    // The program's own code goes in as code, before the data go in as literals.
    if (hilfen) text.replace(QStringLiteral("__WAHLHILFEN__"), WAHLHILFEN);
    // Comes after the chooser functions, so that a `__GEMEINSAM__` marker inside them is filled as
    // well; in the other order it would stay in the script.
    text.replace(QStringLiteral("__GEMEINSAM__"), GEMEINSAM);
    return text;
}

// Anything but an array counts as no steps, so the scripts find an array in `schritte` in every
// case.
basis::Json schrittliste(const basis::Json& schritte) { return schritte.is_array() ? schritte : basis::Json::array(); }

// Members of an answer, each taken only when it has its type, texts cut to their size.
void text_nehmen(basis::Json& aus, const basis::Json& ein, const char* name, qsizetype hoechstens) {
    const auto it = ein.find(name);
    // A missing or wrongly typed member leaves `aus` untouched, so a default set before the call
    // survives.
    if (it != ein.end() && it->is_string())
        aus[name] = basis::anfang_codepunkte(QString::fromStdString(it->get<std::string>()), hoechstens).toStdString();
}
void zahl_nehmen(basis::Json& aus, const basis::Json& ein, const char* name, qint64 hoechstens) {
    const auto it = ein.find(name);
    if (it == ein.end() || !it->is_number()) return;
    const double zahl = it->get<double>();
    // Checked before the cast, because converting NaN or a double out of range to an integer is
    // undefined. Unfit values are left out, not clamped: with a limit of 10000, 3.0 is stored as
    // 3, while 2.5, -1 and 10001 store nothing.
    if (std::isfinite(zahl) && zahl >= 0 && zahl <= double(hoechstens) && std::floor(zahl) == zahl)
        aus[name] = static_cast<qint64>(zahl);
}
bool wahr(const basis::Json& ein, const char* name) {
    const auto it = ein.find(name);
    return it != ein.end() && it->is_boolean() && it->get<bool>();
}
basis::Json textliste(const basis::Json& ein, const char* name, size_t hoechstens, qsizetype laenge) {
    basis::Json liste = basis::Json::array();
    const auto it = ein.find(name);
    if (it == ein.end() || !it->is_array()) return liste;
    for (const auto& teil : *it) {
        // Counts accepted entries, so skipped ones use up no place.
        if (liste.size() >= hoechstens) break;
        if (!teil.is_string()) continue;
        const QString text = QString::fromStdString(teil.get<std::string>());
        // An overlong entry is dropped whole, unlike in `text_nehmen`, which cuts.
        if (text.isEmpty() || basis::laenge_codepunkte(text) > laenge) continue;
        liste.push_back(text.toStdString());
    }
    return liste;
}

constexpr qsizetype ADRESSE = 4096;
constexpr qsizetype GRUND = 300;
constexpr qint64 SCHRITTZAHL = 10000;

}  // namespace

const QString& training_js() {
    // Built on the first call and kept, so the returned reference stays valid and the prefix is
    // read once.
    static const QString text = einsetzen(zusammen(RECORDER, false),
                                          {{QStringLiteral("PREFIX"), markttraining::konsole_prefix().toStdString()}});
    return text;
}

QString wiedergabe_js(const basis::Json& schritte, const QString& ziel) {
    basis::Json auftrag = basis::Json::object();
    auftrag["schritte"] = schrittliste(schritte);
    auftrag["ziel"] = ziel.toStdString();
    return einsetzen(zusammen(WIEDERGABE, true), {{QStringLiteral("AUFTRAG"), auftrag}});
}

// `|| null` makes an unset global give the text "null"; `JSON.stringify(undefined)` would give no
// text at all.
QString wiedergabe_ergebnis_js() { return QStringLiteral("JSON.stringify(window.__kvMarktWiedergabeErgebnis || null)"); }

QString marktliste_js(const basis::Json& schritte) {
    const basis::Json alle = schrittliste(schritte);
    basis::Json vorher = basis::Json::array();
    for (const auto& s : alle) {
        // The steps up to the first "treffer" go in separately: of A, treffer, B, `schritte` gets
        // A and `alleSchritte` all three. Without a "treffer" step both lists are equal. The
        // object test comes first because `value` throws on other types.
        if (s.is_object() && s.value("aktion", basis::Json()) == basis::Json("treffer")) break;
        vorher.push_back(s);
    }
    basis::Json auftrag = basis::Json::object();
    auftrag["schritte"] = vorher;
    auftrag["alleSchritte"] = alle;
    auftrag["hoechstens"] = MAX_MARKTLISTE;
    auftrag["zeichen"] = MAX_MARKTZEICHEN;
    return einsetzen(zusammen(MARKTLISTE, true), {{QStringLiteral("AUFTRAG"), auftrag}});
}

QString marktliste_ergebnis_js() { return QStringLiteral("JSON.stringify(window.__kvMarktlisteErgebnis || null)"); }

QString pruefung_js(const QString& ziel) {
    return einsetzen(zusammen(PRUEFUNG, false), {{QStringLiteral("ZIEL"), ziel.toStdString()}});
}

std::optional<basis::Json> wiedergabe_ergebnis_lesen(const QVariant& antwort) {
    const auto ein = markttraining::ergebnis_aus_js(antwort);
    if (!ein) return std::nullopt;
    basis::Json aus = basis::Json::object();
    // `ok` is the one member set in every record; the others appear only when the answer holds a
    // usable value.
    aus["ok"] = wahr(*ein, "ok");
    zahl_nehmen(aus, *ein, "schritte", SCHRITTZAHL);
    text_nehmen(aus, *ein, "url", ADRESSE);
    text_nehmen(aus, *ein, "seitentext", 5000);
    zahl_nehmen(aus, *ein, "schritt", SCHRITTZAHL);
    text_nehmen(aus, *ein, "grund", GRUND);
    text_nehmen(aus, *ein, "text", 500);
    return aus;
}

std::optional<basis::Json> marktliste_ergebnis_lesen(const QVariant& antwort) {
    const auto ein = markttraining::ergebnis_aus_js(antwort);
    if (!ein) return std::nullopt;
    basis::Json aus = basis::Json::object();
    basis::Json maerkte = textliste(*ein, "maerkte", size_t(MAX_MARKTLISTE), 180);
    // The raw array is measured because `maerkte` is already capped: 10001 entries give 10000
    // names at most, yet must count as cut.
    const auto roh = ein->find("maerkte");
    // Cut by the page's reader, or here: the list says so either way.
    const bool abgeschnitten =
        wahr(*ein, "abgeschnitten") || (roh != ein->end() && roh->is_array() && roh->size() > size_t(MAX_MARKTLISTE));
    // Needs at least one usable name, and must be worked out before the move below empties
    // `maerkte`.
    aus["ok"] = wahr(*ein, "ok") && !maerkte.empty();
    aus["maerkte"] = std::move(maerkte);
    aus["abgeschnitten"] = abgeschnitten;
    aus["grund"] = "";
    text_nehmen(aus, *ein, "grund", GRUND);
    zahl_nehmen(aus, *ein, "schritt", SCHRITTZAHL);
    zahl_nehmen(aus, *ein, "gelernteSchritte", SCHRITTZAHL);
    zahl_nehmen(aus, *ein, "praefixSchritte", SCHRITTZAHL);
    text_nehmen(aus, *ein, "titel", GRUND);
    text_nehmen(aus, *ein, "url", ADRESSE);
    const auto d = ein->find("diagnose");
    if (d != ein->end() && d->is_object()) {
        basis::Json diagnose = basis::Json::object();
        text_nehmen(diagnose, *d, "bereit", 40);
        text_nehmen(diagnose, *d, "sichtbarkeit", 40);
        for (const char* name : {"textlaenge", "marktschalter", "marktbereiche", "auswahlfelder"})
            zahl_nehmen(diagnose, *d, name, qint64(1) << 40);
        aus["diagnose"] = std::move(diagnose);
    }
    return aus;
}

std::optional<basis::Json> pruefung_lesen(const QVariant& antwort) {
    const auto ein = markttraining::ergebnis_aus_js(antwort);
    if (!ein) return std::nullopt;
    basis::Json aus = basis::Json::object();
    aus["passt"] = wahr(*ein, "passt");
    // Text members start as "" here, so callers find them even when the answer lacks them.
    aus["ziel"] = "";
    text_nehmen(aus, *ein, "ziel", 500);
    aus["nachweis"] = "";
    text_nehmen(aus, *ein, "nachweis", 300);
    aus["sichtbareMaerkte"] = textliste(*ein, "sichtbareMaerkte", 8, 180);
    aus["titel"] = "";
    text_nehmen(aus, *ein, "titel", GRUND);
    aus["url"] = "";
    text_nehmen(aus, *ein, "url", ADRESSE);
    // No evidence, no match: a page cannot claim one with an empty proof.
    if (aus["nachweis"].get<std::string>().empty()) aus["passt"] = false;
    return aus;
}

}  // namespace webjs
