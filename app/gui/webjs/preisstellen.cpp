/*
 * Turns a field list into detection requests, fills them into page scripts, and rebuilds the
 * scripts' answers into records whose shape the program decides. The request list links the two
 * halves: the checker must get the same list the script was built from, because answer entries are
 * matched to requests by position and index. Answer values pass type and size checks before they
 * are copied, and a list entry that fails them counts as not found without failing the whole
 * answer. Proposals from the product data record need no script; they use the data reader's key
 * table.
 */
#include "webjs/preisstellen.h"

#include "basis/text.h"
#include "basis/url.h"
#include "webjs/antwort.h"
#include "webjs/einsetzen.h"
#include "webjs/feldlesen.h"
#include "webjs/picker.h"
#include "webjs/produktdaten.h"
#include "webjs/skriptdatei.h"
#include "preise/seitentext.h"
#include "preise/verifiziert.h"
#include "webjs/seitentext.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace webjs {

namespace {

// Both templates are loaded once, during static initialisation; einsetzen fills their placeholders
// per call, so the constants stay unchanged.
const QString ERKENNEN_VORLAGE = mit_preistext(skript(u"webjs/skripte/preisstellen_erkennen.js"));
const QString AUTO_VIELE_VORLAGE = skript(u"webjs/skripte/preisstellen_finden.js");

// Oversized answers are no positions of ours; a page cannot flood the program.
constexpr qsizetype HOECHSTENS_ANTWORT = 8 * 1024 * 1024;
// Counted in UTF-16 units, as QString::size does; a selector of exactly 4000 still passes.
constexpr qsizetype HOECHSTENS_SELEKTOR = 4000;
constexpr qsizetype HOECHSTENS_VARIANTEN = 12;

// Accepts a JSON value of whatever type, so callers must still test for an object or an array.
std::optional<basis::Json> json_von(const QVariant& a) { return antwort::lesen(a, HOECHSTENS_ANTWORT); }

// A selector text from an answer: a non-blank string of sane size, else nullopt.
std::optional<QString> selektor_von(const basis::Json& wert) {
    if (!wert.is_string()) return std::nullopt;
    const QString s = QString::fromStdString(wert.get<std::string>());
    // Trimming serves the blank test alone; the selector is returned with its outer spaces as the
    // page gave it.
    if (basis::trimmen(s).isEmpty() || s.size() > HOECHSTENS_SELEKTOR) return std::nullopt;
    return s;
}

// The result is a JSON string in each case: "" stands for a missing key or a value of another
// type, and a longer text is cut to its first `hoechstens` UTF-16 units. Callers can therefore
// store it without a null check.
basis::Json text_gekappt(const basis::Json& objekt, const char* schluessel, qsizetype hoechstens) {
    const auto it = objekt.find(schluessel);
    if (it == objekt.end() || !it->is_string()) return "";
    return QString::fromStdString(it->get<std::string>()).left(hoechstens).toStdString();
}

// The pointer leads into `objekt`, so it is valid only while that value lives and is not changed.
// A key holding JSON null gives a non-null pointer; nullptr means that the key is absent or
// `objekt` is no object.
const basis::Json* feld(const basis::Json& objekt, const char* schluessel) {
    if (!objekt.is_object()) return nullptr;
    const auto it = objekt.find(schluessel);
    return it == objekt.end() ? nullptr : &*it;
}

// A field record's text value ("" for absent or null; numbers as their text).
QString feldtext(const basis::Json& f, const char* schluessel) {
    const basis::Json* w = feld(f, schluessel);
    if (!w || w->is_null()) return {};
    return basis::json_wert_text(*w, basis::JsonStil::python);
}

// The program's own text per page block and product state; a page's text is never shown.
const std::map<std::string, std::string>& SPERRE_TEXT() {
    static const std::map<std::string, std::string> t = {
        {"anmeldung", "Anmeldung erforderlich, um Preise zu sehen"},
        {"markt", "Markt oder Filiale muss ausgewählt werden"},
        {"zugriff", "Händlerseite verlangt eine Zugriffsprüfung"},
    };
    return t;
}
// The keys double as the list of accepted states: art_text turns an `art` missing here into null,
// so a new state from the script stays invisible until it has an entry in this table.
const std::map<std::string, std::string>& ZUSTAND_TEXT() {
    static const std::map<std::string, std::string> t = {
        {"nicht_gefunden", "Produktseite nicht gefunden"},
        {"nicht_verfuegbar", "Artikel aktuell nicht verfügbar"},
    };
    return t;
}

// Only the `art` word is looked up from the answer; both values of the result come from the table.
// {"art": "markt", "text": "abc"} thus yields the table's sentence for "markt" and drops "abc".
// Each nullptr returned here becomes a JSON null.
basis::Json art_text(const basis::Json* wert, const std::map<std::string, std::string>& bekannt) {
    if (!wert || !wert->is_object()) return nullptr;
    const basis::Json* art = feld(*wert, "art");
    if (!art || !art->is_string()) return nullptr;
    const auto it = bekannt.find(art->get<std::string>());
    if (it == bekannt.end()) return nullptr;
    basis::Json e = basis::Json::object();
    e["art"] = it->first;
    e["text"] = it->second;
    return e;
}

// The answer's entry for request `anfrage`, when it is that request's entry (same index,
// same kind where the request names one); nullptr otherwise.
const basis::Json* passender_eintrag(const basis::Json* liste, std::size_t i, const basis::Json& anfrage, bool mit_art) {
    // The entry is taken by list position and then confirmed by its `index`, because the two
    // numbers can differ: with a product image at field 1, request 1 carries index 2, and liste[1]
    // must carry 2 as well.
    if (!liste || !liste->is_array() || i >= liste->size()) return nullptr;
    const basis::Json& e = (*liste)[i];
    if (!e.is_object()) return nullptr;
    const basis::Json* index = feld(e, "index");
    const basis::Json* soll = feld(anfrage, "index");
    if (!index || !soll || !index->is_number_integer() || *index != *soll) return nullptr;
    // The answer to auto_viele_js is matched without the kind; the detection's answer must repeat
    // it.
    if (mit_art) {
        const basis::Json* art = feld(e, "art");
        const basis::Json* soll_art = feld(anfrage, "art");
        if (!art || !soll_art || *art != *soll_art) return nullptr;
    }
    // Callers read `gefunden` with at() and get<bool>(), which would throw on a missing key or
    // another type. This check is what lets them do so.
    const basis::Json* gefunden = feld(e, "gefunden");
    if (!gefunden || !gefunden->is_boolean()) return nullptr;
    return &e;
}

}  // namespace

// The position of a kind in this list becomes its request index when no field list is given, so
// reordering the list changes those indexes. The words must stay the same as those art_aus_name
// returns and ist_preisart compares.
const QStringList& ERKENNBARE_ARTEN() {
    static const QStringList arten = {QStringLiteral("preis"),     QStringLiteral("bezeichnung"), QStringLiteral("staffel"),
                                      QStringLiteral("grundpreis"), QStringLiteral("nummer"),      QStringLiteral("einheit"),
                                      QStringLiteral("verfuegbar")};
    return arten;
}

bool ist_preisart(const QString& art) {
    return art == QLatin1String("preis") || art == QLatin1String("grundpreis") || art == QLatin1String("staffel");
}

// Looks for word parts in the lower-cased name, and the first group that matches wins.
// "Staffelmenge" is "staffel" and not "einheit", because "staffel" is tested before "menge".
// `ist_preis` decides only when no group matches.
QString art_aus_name(const QString& name, bool ist_preis) {
    const QString n = basis::klein(name);
    const auto hat = [&](std::initializer_list<const char*> woerter) {
        // The word list is UTF-8, so it is decoded as such; otherwise the umlaut in "verfüg" would
        // not match.
        return std::any_of(woerter.begin(), woerter.end(), [&](const char* w) { return n.contains(QString::fromUtf8(w)); });
    };
    if (hat({"grundpreis"})) return QStringLiteral("grundpreis");
    if (hat({"staffel"})) return QStringLiteral("staffel");
    if (hat({"nummer", "sku", "ean"})) return QStringLiteral("nummer");
    if (hat({"bezeichnung", "name", "titel"})) return QStringLiteral("bezeichnung");
    if (hat({"einheit", "inhalt", "menge"})) return QStringLiteral("einheit");
    if (hat({"verfüg", "verfueg", "bestand"})) return QStringLiteral("verfuegbar");
    return ist_preis ? QStringLiteral("preis") : QStringLiteral("bezeichnung");
}

basis::Json erkennen_anfragen(const std::optional<basis::Json>& felder) {
    basis::Json anfragen = basis::Json::array();
    // A value that is no array falls through to the default kinds, just like an absent or empty
    // list.
    if (felder && felder->is_array() && !felder->empty()) {
        std::int64_t index = 0;
        for (const basis::Json& roh : *felder) {
            // A row that is no record counts as an empty one.
            const basis::Json f = roh.is_object() ? roh : basis::Json::object();
            const QString name = feldtext(f, "name");
            const basis::Json* preisflagge = feld(f, "ist_preis");
            const bool ist_preis = preisflagge && basis::json_wahr(*preisflagge);
            // Compared trimmed and case-folded, so " PRODUKTBILD " is skipped too. A list that
            // holds nothing but the image gives an empty request array, not the default kinds.
            if (basis::falten(basis::trimmen(name)) != QLatin1String("produktbild")) {
                basis::Json a = basis::Json::object();
                a["index"] = index;
                a["art"] = art_aus_name(name, ist_preis).toStdString();
                a["ist_preis"] = ist_preis;
                // A field for the old price looks for what the current price's search leaves out.
                static const QRegularExpression ALT(QStringLiteral("streich|uvp|statt|vorher|altpreis|alter preis|\\bold\\b|\\bwas\\b"));
                // The word boundaries keep short words from matching inside longer ones: "Old
                // price" is marked, "Goldpreis" is not. The key is left out, rather than set to
                // false, for other fields.
                if (ist_preis && basis::klein(name).contains(ALT)) a["altpreis"] = true;
                anfragen.push_back(std::move(a));
            }
            // Counts skipped rows as well, so that `index` stays the position in the caller's
            // list: Preis, Produktbild, EAN gives the indexes 0 and 2.
            ++index;
        }
        return anfragen;
    }
    const QStringList& arten = ERKENNBARE_ARTEN();
    for (qsizetype i = 0; i < arten.size(); ++i) {
        basis::Json a = basis::Json::object();
        a["index"] = static_cast<std::int64_t>(i);
        a["art"] = arten[i].toStdString();
        a["ist_preis"] = ist_preisart(arten[i]);
        anfragen.push_back(std::move(a));
    }
    return anfragen;
}

// The order of the pieces matters: the picker and the data reader install functions that the
// detection template builds on, and the template comes last because the value of the final
// statement is what the run returns. The cache is cleared before the detection can ask for the
// record. The line breaks keep one piece from running into the next.
QString erkennen_js(const std::optional<basis::Json>& felder, bool frisch) {
    QString js = PICKER_JS;
    js += QLatin1Char('\n');
    if (frisch) js += QStringLiteral("window.__hvDatenZwischen = null;\n");
    js += DATEN_LESER_JS;
    js += QLatin1Char('\n');
    js += einsetzen(ERKENNEN_VORLAGE, {{QStringLiteral("ARTEN"), erkennen_anfragen(felder)},
                                       {QStringLiteral("RECAPTCHA"), RECAPTCHA_HINWEIS.toStdString()}});
    return js;
}

// Only an answer that is no object is refused as a whole. A missing or malformed part becomes its
// empty form instead: `daten` an empty object, a `seite` entry not found, `sperre` and `zustand`
// null, `ueberschrift` "".
std::optional<basis::Json> erkennung_pruefen(const QVariant& antwort, const basis::Json& anfragen) {
    const auto wert = json_von(antwort);
    if (!wert || !wert->is_object()) return std::nullopt;
    basis::Json erg = basis::Json::object();

    basis::Json daten = basis::Json::object();
    if (const basis::Json* d = feld(*wert, "daten"); d && d->is_object()) {
        // daten_pruefen expects an answer as JSON text, so the nested object is written out again
        // to pass the same limits as a record read on its own. If it is refused, `daten` stays
        // empty.
        const auto geprueft = daten_pruefen(QString::fromStdString(basis::json_text(*d, basis::JsonStil::kompakt)));
        if (geprueft)
            for (const auto& [k, v] : *geprueft) daten[k.toStdString()] = v.toStdString();
    }
    // Gathered once from the whole answer, since both the data price and the candidates of each
    // request are compared with these boxes.
    const std::vector<QString> boxen = gestrichene_boxen(*wert);
    // A data price the page shows as old is no price to offer: the page's own place is proposed.
    if (const auto it = daten.find("price"); it != daten.end() && it->is_string()) {
        const auto text_von = [&](const char* name, qsizetype hoechstens) {
            const basis::Json t = text_gekappt(*wert, name, hoechstens);
            return t.is_string() ? QString::fromStdString(t.get<std::string>()) : QString();
        };
        // The amount is compared as a number, not as text, because data and page may write the
        // same price differently. Only the `price` key can be erased below; an old price under
        // `streichpreis` stays in the record.
        const auto betrag = preise::zahl_aus_daten(QStringView(QString::fromStdString(it->get<std::string>())));
        if (preise::statt_datenpreis(betrag, text_von("preisbox", 300), {}, boxen, text_von("seite_text", 2000)))
            daten.erase(it);
    }
    erg["daten"] = std::move(daten);

    basis::Json seite = basis::Json::array();
    // May be nullptr or no array; passender_eintrag then finds nothing, and each request still
    // gets its entry.
    const basis::Json* liste = feld(*wert, "seite");
    if (anfragen.is_array()) {
        for (std::size_t i = 0; i < anfragen.size(); ++i) {
            const basis::Json& anfrage = anfragen[i];
            basis::Json eintrag = basis::Json::object();
            const basis::Json* index = feld(anfrage, "index");
            const basis::Json* art = feld(anfrage, "art");
            // Index and kind are copied from the request, not from the answer, so the result lines
            // up with the requests whatever the page sends. The remaining keys start as a complete
            // "not found" entry that stands unless vorschlagen fills it.
            eintrag["index"] = index ? *index : basis::Json(static_cast<std::int64_t>(i));
            eintrag["art"] = art ? *art : basis::Json("");
            eintrag["gefunden"] = false;
            eintrag["selektor"] = "";
            eintrag["varianten"] = basis::Json::array();
            eintrag["text"] = "";
            const basis::Json* e = passender_eintrag(liste, i, anfrage, true);
            // A place proposed: its selector, its variants and its text as the price reader reads it.
            const auto vorschlagen = [&](const basis::Json& k) {
                const basis::Json* sel = feld(k, "selektor");
                const auto s = sel ? selektor_von(*sel) : std::nullopt;
                // Leaves before anything is written, so a candidate without a usable selector does
                // not spoil the entry for the next one.
                if (!s) return false;
                const basis::Json text = text_gekappt(k, "text", 140);
                const QString markiert = text.is_string() ? QString::fromStdString(text.get<std::string>()) : QString();
                eintrag["gefunden"] = true;
                eintrag["selektor"] = s->toStdString();
                basis::Json varianten = basis::Json::array();
                if (const basis::Json* v = feld(k, "varianten"); v && v->is_array()) {
                    for (const basis::Json& alt : *v) {
                        // The limit counts the variants kept, not those looked at: blank,
                        // oversized and repeated ones take no place.
                        if (static_cast<qsizetype>(varianten.size()) >= HOECHSTENS_VARIANTEN) break;
                        const auto a = selektor_von(alt);
                        if (a && std::find(varianten.begin(), varianten.end(), alt) == varianten.end()) varianten.push_back(alt);
                    }
                }
                eintrag["varianten"] = std::move(varianten);
                // The text was cut to 140 characters in its marked form; lesetext runs on what is
                // left.
                eintrag["text"] = text.is_string() ? basis::Json(preise::lesetext(markiert).toStdString()) : text;
                return true;
            };
            // A price's place is the first the price reader takes as a price field's: never an old
            // price, a rate, a deposit or a base price beside it.
            const auto nimmt = [](const basis::Json& k) {
                const basis::Json text = text_gekappt(k, "text", 140);
                if (!text.is_string()) return false;
                const QString markiert = QString::fromStdString(text.get<std::string>());
                // Tested on the marked text, before lesetext rewrites it for the price search.
                if (preise::nur_altpreis(markiert)) return false;
                // The same fixed selector text is passed for each candidate, so the verdict
                // depends on the candidate's text and not on its real selector. A zero amount is
                // no price: "0,00 €" is refused.
                const auto betrag = preise::find_verified_price(preise::lesetext(markiert), u".price").betrag;
                return betrag && *betrag > 0;
            };
            // Nor a place whose amount the page shows as old: its box names it old or holds it alone
            // in a side role ("statt 129,00 €"), or, for a value the markup holds (a meta's
            // `content`), the page strikes that amount through beside the price a person reads.
            const auto alt_gezeigt = [&](const basis::Json& k) {
                const basis::Json text = text_gekappt(k, "text", 140);
                if (!text.is_string()) return false;
                const auto betrag =
                    preise::find_verified_price(preise::lesetext(QString::fromStdString(text.get<std::string>())), u".price").betrag;
                // Without a positive amount there is nothing to compare with the page's old
                // prices, so the place does not count as old here.
                if (!betrag || !(*betrag > 0)) return false;
                const basis::Json umfeld = text_gekappt(k, "umfeld", 600);
                if (umfeld.is_string() && !preise::im_umfeld_preis(*betrag, QString::fromStdString(umfeld.get<std::string>())))
                    return true;
                const basis::Json* attribut = feld(k, "attribut");
                // Only a literal true leads on to the struck boxes; for a visible element the
                // surrounding text above has already decided.
                if (!attribut || !attribut->is_boolean() || !attribut->get<bool>()) return false;
                for (const QString& box : boxen) {
                    const preise::Preisfund sichtbar = preise::trefferpreis({}, box);
                    // datenpreis weighs the markup's amount against the price visible in this box
                    // and the struck ones. An answer other than the amount put in means that the
                    // page shows another price as current: for a `content` of 129 and a result of
                    // 99, the place counts as old. One such box is enough.
                    if (preise::datenpreis(betrag, sichtbar, boxen) != betrag) return true;
                }
                return false;
            };
            const basis::Json* kandidaten = e ? feld(*e, "kandidaten") : nullptr;
            if (e && e->at("gefunden").get<bool>()) {
                bool genommen = false;
                if (kandidaten && kandidaten->is_array()) {
                    // Counts the objects among the candidates; entries of other types use up no
                    // turn. The ninth object is not examined, which bounds the price reading per
                    // request. The tests run in order, with vorschlagen last because it writes
                    // into the entry, and the first candidate to pass them ends the search, so the
                    // script's ranking decides between several good ones.
                    int n = 0;
                    for (const basis::Json& k : *kandidaten)
                        if (k.is_object() && ++n <= 8 && nimmt(k) && !alt_gezeigt(k) && vorschlagen(k)) {
                            genommen = true;
                            break;
                        }
                }
                // Where the reader takes none as a price field's, the page's own best stays the
                // proposal, unless the page shows it as old; the user sees its text and checks it.
                if (!genommen && !alt_gezeigt(*e)) vorschlagen(*e);
            }
            seite.push_back(std::move(eintrag));
        }
    }
    erg["seite"] = std::move(seite);
    // Both are null when the page reported nothing or a word the tables do not know.
    erg["sperre"] = art_text(feld(*wert, "sperre"), SPERRE_TEXT());
    erg["zustand"] = art_text(feld(*wert, "zustand"), ZUSTAND_TEXT());
    erg["ueberschrift"] = text_gekappt(*wert, "ueberschrift", 300);
    return erg;
}

// Walks the key table rather than the record, so the order comes from the table and record keys
// unknown to it are not proposed.
basis::Json vorschlag_aus_daten(const basis::Json& daten, bool alle) {
    basis::Json vorschlaege = basis::Json::array();
    if (!daten.is_object()) return vorschlaege;
    // Lists and objects give "", which the loop below treats like a missing key.
    const auto text_von = [&](const QString& schluessel) -> QString {
        const auto it = daten.find(schluessel.toStdString());
        if (it == daten.end() || it->is_null()) return {};
        if (it->is_string()) return QString::fromStdString(it->get<std::string>());
        if (it->is_number() || it->is_boolean()) return basis::json_wert_text(*it, basis::JsonStil::python);
        return {};
    };
    // Splits a tier text at "|" and drops blank parts, so "4,99 | 4,49 |" counts as two steps.
    const auto stufen = [&](const QString& schluessel) {
        QStringList teile;
        for (const QString& t : text_von(schluessel).split(QLatin1Char('|'))) {
            const QString s = basis::trimmen(t);
            if (!s.isEmpty()) teile << s;
        }
        return teile;
    };
    const QStringList preise = stufen(QStringLiteral("staffelpreis"));
    const QStringList mengen = stufen(QStringLiteral("staffelmenge"));
    // Compares counts only: two prices against three quantities fail, and then neither tier key is
    // offered, since a price without its quantity says nothing.
    const bool staffel_paar_ok = !preise.isEmpty() && preise.size() == mengen.size();

    // Two lists keep the table's order within each group: price, streichpreis and staffelpreis
    // come first, then name, brand and the rest.
    basis::Json preisfelder = basis::Json::array();
    basis::Json andere = basis::Json::array();
    for (const Datenschluessel& k : DATEN_SCHLUESSEL()) {
        if (!k.vorschlagen && !alle) continue;
        const QString w = text_von(k.schluessel);
        if (w.isEmpty()) continue;
        // An image address from a page is offered only as a web address.
        if (k.schluessel == QLatin1String("image") && !basis::ist_web_adresse(w)) continue;
        if ((k.schluessel == QLatin1String("staffelpreis") || k.schluessel == QLatin1String("staffelmenge")) && !staffel_paar_ok) continue;
        basis::Json v = basis::Json::object();
        v["name"] = k.feldname.toStdString();
        // The leading "@" makes this a data way, which extract_js tells apart from a selector by
        // that sign alone.
        v["selektor"] = (QLatin1Char('@') + k.schluessel).toStdString();
        v["selektor_alt"] = basis::Json::array();
        v["ist_preis"] = k.preis;
        v["wert"] = w.toStdString();
        (k.preis ? preisfelder : andere).push_back(std::move(v));
    }
    for (auto& v : andere) preisfelder.push_back(std::move(v));
    return preisfelder;
}

// Repacks the map daten_pruefen returns as JSON, so that both overloads follow one set of rules.
basis::Json vorschlag_aus_daten(const std::map<QString, QString>& daten, bool alle) {
    basis::Json d = basis::Json::object();
    for (const auto& [k, v] : daten) d[k.toStdString()] = v.toStdString();
    return vorschlag_aus_daten(d, alle);
}

QString auto_viele_js(const basis::Json& felder) {
    // Only a non-empty list is asked for field by field; an empty one asks for nothing.
    const basis::Json anfragen = felder.is_array() && !felder.empty() ? erkennen_anfragen(felder) : basis::Json::array();
    // The checker needs this same request list. For an empty one, auto_viele_pruefen returns an
    // empty array.
    return einsetzen(AUTO_VIELE_VORLAGE, {{QStringLiteral("WUENSCHE"), anfragen}});
}

basis::Json auto_viele_pruefen(const QVariant& antwort, const basis::Json& anfragen) {
    const auto wert = json_von(antwort);
    // Points into `wert`, which must outlive the loop. nullptr makes passender_eintrag report
    // nothing for each request, so an unreadable answer needs no branch of its own.
    const basis::Json* liste = wert && wert->is_array() ? &*wert : nullptr;
    basis::Json aus = basis::Json::array();
    if (!anfragen.is_array()) return aus;
    for (std::size_t i = 0; i < anfragen.size(); ++i) {
        const basis::Json& anfrage = anfragen[i];
        basis::Json eintrag = basis::Json::object();
        const basis::Json* index = feld(anfrage, "index");
        eintrag["index"] = index ? *index : basis::Json(static_cast<std::int64_t>(i));
        eintrag["gefunden"] = false;
        eintrag["selektor"] = "";
        eintrag["text"] = "";
        const basis::Json* e = passender_eintrag(liste, i, anfrage, false);
        if (e && e->at("gefunden").get<bool>()) {
            const basis::Json* sel = feld(*e, "selektor");
            if (const auto s = sel ? selektor_von(*sel) : std::nullopt) {
                eintrag["gefunden"] = true;
                eintrag["selektor"] = s->toStdString();
                // Kept as the page sent it apart from the cut; unlike the detection's texts it
                // does not go through lesetext.
                eintrag["text"] = text_gekappt(*e, "text", 120);
            }
        }
        aus.push_back(std::move(eintrag));
    }
    return aus;
}

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be private to its translation unit.
const QString AUTO_JS = skript(u"webjs/skripte/preisstelle_finden.js");

// The script's "null" for no place found ends in nullopt just as an unreadable answer does, so
// callers cannot tell the two apart.
std::optional<basis::Json> auto_pruefen(const QVariant& antwort) {
    const auto wert = json_von(antwort);
    if (!wert || !wert->is_object()) return std::nullopt;
    const basis::Json* sel = feld(*wert, "selektor");
    const auto s = sel ? selektor_von(*sel) : std::nullopt;
    if (!s) return std::nullopt;
    basis::Json e = basis::Json::object();
    e["selektor"] = s->toStdString();
    e["text"] = text_gekappt(*wert, "text", 90);
    return e;
}

}  // namespace webjs
