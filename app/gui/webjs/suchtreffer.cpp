/*
 * Builds the script that finds hits on a result page without a template, and rebuilds its answer
 * into a record of fixed shape. The answer is parsed, its state is matched against the known ones,
 * and each hit is checked on its own and copied key by key. Tax note and store need are worked out
 * here from the tile's text by the price reader. A bad field is emptied or left out, a hit without
 * title is dropped, and an unreadable answer still gives a complete record without hits.
 */
#include "webjs/suchtreffer.h"

#include "basis/url.h"
#include "preise/seitentext.h"
#include "webjs/antwort.h"
#include "webjs/einsetzen.h"
#include "webjs/seitentext.h"
#include "webjs/skriptdatei.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace webjs {

const QString GENERISCH_VORLAGE = mit_preistext(skript(u"webjs/skripte/suchtreffer_lesen.js"));

// The keys are also the list of known states: generische_treffer_lesen turns a state without an
// entry here into "nicht_erkannt". A new state of the script therefore needs a line here, with an
// empty text if there is nothing to tell the user.
const std::map<QString, QString> ZUSTAND_TEXT = {
        {QStringLiteral("ok"), QString()},
        {QStringLiteral("zustimmung"),
         QString::fromUtf8("Ein Cookie-Hinweis verdeckt die Trefferliste. Einmal im Reiter „Händler“ mit Rechtsklick "
                           "auf diesen Händler „Öffnen und anmelden“ wählen und den Hinweis bestätigen – danach klappt es "
                           "dauerhaft.")},
        {QStringLiteral("begriff_fehlt"),
         QString::fromUtf8("Der Suchbegriff kam beim Händler nicht an – die hinterlegte Suchadresse passt vermutlich "
                           "nicht mehr. Über „Suche“ im Reiter „Händler“ lässt sie sich neu einrichten.")},
        {QStringLiteral("keine_treffer"), QString::fromUtf8("Der Händler meldet selbst, dass er dazu nichts hat.")},
        {QStringLiteral("nichts_passendes"),
         QString::fromUtf8("Der Händler zeigte nur Artikel, die nicht zum Suchbegriff passen – Werbekacheln oder "
                           "Empfehlungen. Bei Großhandel ist das fast immer ein Zeichen dafür, dass das Sortiment "
                           "erst nach Anmeldung sichtbar wird: einmal im Reiter „Händler“ mit Rechtsklick auf diesen "
                           "Händler „Öffnen und anmelden“ wählen und anmelden, danach erneut suchen.")},
        {QStringLiteral("leer"),
         QString::fromUtf8("Die Seite blieb leer. Häufigste Ursachen: der Händler verlangt eine Anmeldung, oder er "
                           "lehnt den Zugriff ab.")},
        {QStringLiteral("nicht_erkannt"),
         QString::fromUtf8("Die Seite wurde geladen, aber es war keine Trefferliste darin zu erkennen. "
                           "Möglicherweise hat der Händler seine Suchseite umgebaut.")},
};

// Absent and empty `eigenschaften` give the script the same empty list. `hoechstens` is passed on
// as it is, without the replacement of 0 by 30 that the template reader makes.
QString generische_treffer_js(qint64 hoechstens, const QString& begriff,
                              const std::optional<QStringList>& eigenschaften, bool nur_bestaetigt) {
    basis::Json anfrage = basis::Json::object();
    anfrage["hoechstens"] = hoechstens;
    anfrage["begriff"] = begriff.toStdString();
    basis::Json liste = basis::Json::array();
    if (eigenschaften)
        for (const QString& e : *eigenschaften) liste.push_back(e.toStdString());
    anfrage["eigenschaften"] = liste;
    anfrage["nur_bestaetigt"] = nur_bestaetigt;
    return einsetzen(GENERISCH_VORLAGE, {{QStringLiteral("VORLAGE"), anfrage}});
}

namespace {

constexpr qsizetype MAX_ANTWORT = 8 * 1024 * 1024;

// The cap counts UTF-16 units of the QString, not bytes, so the UTF-8 text returned can be longer
// in bytes than `hoechst`. Missing and non-text values give the empty text, which lets the callers
// use get<std::string>() without a check.
basis::Json text_feld(const basis::Json& t, const char* name, qsizetype hoechst) {
    const auto it = t.find(name);
    if (it == t.end() || !it->is_string()) return "";
    const QString s = QString::fromStdString(it->get<std::string>());
    return s.left(hoechst).toStdString();
}

// Strict on the type: the number 1 and the text "true" are false. The result is always a JSON
// boolean, so get<bool>() on it cannot throw.
basis::Json wahr_feld(const basis::Json& t, const char* name) {
    const auto it = t.find(name);
    return it != t.end() && it->is_boolean() && it->get<bool>();
}

// Cuts first and checks the shortened text, so the address returned is the one that passed.
basis::Json adresse_feld(const basis::Json& t, const char* name) {
    basis::Json s = text_feld(t, name, 4096);
    return basis::ist_web_adresse(QString::fromStdString(s.get<std::string>())) ? s : basis::Json("");
}

// One hit rebuilt from known keys only, in the order of its kind; nullopt for a hit without title.
std::optional<basis::Json> treffer_pruefen(const basis::Json& t) {
    if (!t.is_object()) return std::nullopt;
    basis::Json titel = text_feld(t, "titel", 220);
    if (titel.get<std::string>().empty()) return std::nullopt;
    const bool aus_daten = wahr_feld(t, "preis_aus_daten").get<bool>();
    qint64 pass = 0;
    // Rounded, then held to 0 to 100: 87.6 gives 88, 140 gives 100 and -3 gives 0. A value that is
    // no number stays 0.
    if (const auto it = t.find("passgenauigkeit"); it != t.end() && it->is_number())
        pass = std::clamp<qint64>(std::llround(it->get<double>()), 0, 100);
    basis::Json gruende = basis::Json::array();
    // Keeps the first 16 texts; entries of another type are skipped and use up no place.
    if (const auto it = t.find("gruende"); it != t.end() && it->is_array())
        for (const auto& g : *it)
            if (g.is_string() && gruende.size() < 16) gruende.push_back(g);

    // The fields from here on are grouped in lambdas because the two kinds of hit, from page data
    // and from links, write the same groups in a different sequence.
    basis::Json h = basis::Json::object();
    h["titel"] = titel;
    h["preis_text"] = text_feld(t, "preis_text", aus_daten ? 64 : 300);
    // The tile's text as a person reads it, marked as the market search's tiles are: the
    // program's price reader takes the amount from it, and a data hit's value gives way where
    // the tile shows it struck through.
    if (t.contains("kachel_text")) h["kachel_text"] = text_feld(t, "kachel_text", 2000);
    h["preis_aus_daten"] = aus_daten;
    h["url"] = adresse_feld(t, "url");
    // The tax note is the price reader's, of the amount it takes from the tile's text. A tile
    // whose only amounts are base prices may show its price only with a chosen store.
    const auto steuer = [&] {
        // Reads the tile from the rebuilt hit, not from `t`, so `kachel_text` has to be stored
        // before this runs. The key is set only if the answer had it, hence the fallback to an
        // empty text.
        const QString kachel = QString::fromStdString(h.value("kachel_text", std::string()));
        const preise::Steuervermerk vermerk = preise::steuervermerk({}, kachel);
        h["preis_brutto"] = vermerk.brutto;
        h["preis_netto"] = vermerk.netto;
        h["steuer_unklar"] = vermerk.unklar;
        // Needs a tile text, no amount usable as the hit's price, and a base price as the single
        // price found. An empty tile proves nothing and leaves the decision to the page's own
        // flag, which this can add to but never take back.
        const bool nur_grundpreis = !kachel.isEmpty() && !preise::trefferpreis({}, kachel).betrag &&
                                    preise::einziger_preis(preise::lesetext(kachel)).grundpreis;
        h["standort_noetig"] = wahr_feld(t, "standort_noetig").get<bool>() || nur_grundpreis;
    };
    const auto identitaet = [&] {
        h["marke"] = text_feld(t, "marke", 200);
        h["artikelnummer"] = text_feld(t, "artikelnummer", 200);
        h["ean"] = text_feld(t, "ean", 64);
        h["quelle_merkmale"] = text_feld(t, "quelle_merkmale", 64);
    };
    const auto bewertung = [&] {
        h["passgenauigkeit"] = pass;
        h["gruende"] = gruende;
        h["eig_bestaetigt"] = wahr_feld(t, "eig_bestaetigt");
        h["eig_widerspruch"] = wahr_feld(t, "eig_widerspruch");
    };
    // A data hit without tile text gets no `preis_brutto`, `preis_netto` or `steuer_unklar` at
    // all, and `standort_noetig` only if the answer named it. Whoever reads the hits has to expect
    // these keys to be absent; link hits carry all four.
    if (aus_daten) {
        identitaet();
        bewertung();
        h["rohtext"] = text_feld(t, "rohtext", 300);
        // A data hit merged with a link hit to the same product keeps what the link added: its
        // tile's text, and with it the tax note, and the need of a store.
        if (!h.value("kachel_text", std::string()).empty())
            steuer();
        else if (t.contains("standort_noetig"))
            h["standort_noetig"] = wahr_feld(t, "standort_noetig");
    } else {
        steuer();
        bewertung();
        identitaet();
        h["rohtext"] = text_feld(t, "rohtext", 300);
    }
    return h;
}

}  // namespace

// The record is filled with defaults first, so the early return and the full path hand out the
// same five keys. Unlike the template reader's limit, a `hoechstens` of 0 or less gives no hits
// here.
basis::Json generische_treffer_lesen(const QVariant& antwort, qint64 hoechstens) {
    basis::Json ergebnis = basis::Json::object();
    ergebnis["zustand"] = "nicht_erkannt";
    ergebnis["treffer"] = basis::Json::array();
    ergebnis["verworfen"] = 0;
    ergebnis["titel"] = "";
    ergebnis["adresse"] = "";
    const auto gelesen = antwort::lesen(antwort, MAX_ANTWORT);
    if (!gelesen || !gelesen->is_object()) return ergebnis;
    const basis::Json& r = *gelesen;

    const QString zustand = QString::fromStdString(text_feld(r, "zustand", 32).get<std::string>());
    // An unknown state keeps the default, so the state returned has an entry in ZUSTAND_TEXT and
    // can be looked up directly.
    if (ZUSTAND_TEXT.count(zustand)) ergebnis["zustand"] = zustand.toStdString();
    if (const auto it = r.find("treffer"); it != r.end() && it->is_array()) {
        for (const auto& t : *it) {
            // The limit counts accepted hits: with a limit of 2 and a first entry without title,
            // the second and third are taken.
            if (static_cast<qint64>(ergebnis["treffer"].size()) >= hoechstens) break;
            if (auto h = treffer_pruefen(t)) ergebnis["treffer"].push_back(std::move(*h));
        }
    }
    // This is the script's own count; hits dropped by treffer_pruefen are not added to it. A
    // negative number becomes 0.
    if (const auto it = r.find("verworfen"); it != r.end() && it->is_number_integer())
        ergebnis["verworfen"] = std::max<qint64>(0, it->get<qint64>());
    ergebnis["titel"] = text_feld(r, "titel", 120);
    ergebnis["adresse"] = adresse_feld(r, "adresse");
    return ergebnis;
}

}  // namespace webjs
