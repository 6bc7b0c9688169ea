/*
 * Decides what a market run makes of its hits, as plain functions that keep nothing between calls
 * but constant tables. Records are changed in place through shared handles, and the flags
 * `eig_bestaetigt`, `eig_widerspruch` and `_geprueft` carry a rating from one function to the
 * next: the raters set them, the counters, filters and orders read them. For the web searches, the
 * plan pairs engines with search terms, the candidate choice filters and ranks an engine's list,
 * and the judgement of an opened page turns it into a hit record or rejects it. Finished hits are
 * gathered into a retailer's result, and these results into the run's summary.
 */
#include "marktlauf/regeln.h"

#include "basis/anzeige.h"
#include "basis/text.h"
#include "basis/url.h"
#include "basis/zahlen.h"
#include "haendler/katalog.h"
#include "matcher/eigenschaften.h"
#include "matcher/passung.h"
#include "matcher/woerter.h"
#include "matcher/worttreffer.h"
#include "vokabular/laufzustaende.h"
#include "preise/aktion.h"
#include "preise/preistext.h"
#include "preise/seitentext.h"
#include "sprache/sprache.h"
#include "webjs/suchtreffer.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace marktlauf {

namespace {

constexpr QRegularExpression::PatternOptions MUSTER_OPTIONEN =
    QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::CaseInsensitiveOption;

// One static object, so that the references and pointers handed out to it stay valid after the
// call.
const basis::Json& leerer_satz() {
    static const basis::Json leer = basis::Json::object();
    return leer;
}

// A shared handle's record; a null handle reads as an empty record.
const basis::Json& satz_von(const Treffer& t) { return t ? *t : leerer_satz(); }

std::string utf8(const QString& text) { return text.toStdString(); }

// A member as a number; anything that is no number (booleans included) gives none.
std::optional<double> zahl(const basis::Json& satz, const char* name) {
    if (!satz.is_object()) return std::nullopt;
    const auto it = satz.find(name);
    // A null price ends here too, which is why a member holding null and a missing member mean the
    // same to the orders.
    if (it == satz.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

// The first set one of `passgenauigkeit` and (when `mit_punkten`) `punkte`, else 0.
double passung(const basis::Json& satz, bool mit_punkten) {
    // A fit of 0 counts as not set: with `passgenauigkeit` 0 and `punkte` 70 the result is 70 when
    // points are allowed, otherwise 0.
    if (const auto pg = zahl(satz, "passgenauigkeit"); pg && *pg != 0.0) return *pg;
    if (mit_punkten)
        if (const auto p = zahl(satz, "punkte"); p && *p != 0.0) return *p;
    return 0.0;
}

// The price key shared by every order: priced first, then cheaper first.
std::pair<int, double> preis_schluessel(const basis::Json& satz) {
    // Pairs compare by their first part, so 2.49 gives (0, 2.49), 2.99 gives (0, 2.99) and no
    // price gives (1, 0.0), which sorts last instead of passing for a price of zero.
    const auto p = zahl(satz, "preis");
    return {p ? 0 : 1, p.value_or(0.0)};
}

// Computes each key once, sorts the pairs and moves the handles back. Equal keys keep their former
// order, so a list sorted before by another rule keeps that order within ties.
template <typename Schluessel>
void stabil_sortieren(Trefferliste& liste, Schluessel schluessel) {
    using Key = decltype(schluessel(leerer_satz()));
    std::vector<std::pair<Key, Treffer>> paare;
    paare.reserve(liste.size());
    // std::move is only a cast here; the handle is emptied inside emplace_back, after the key was
    // read from its record.
    for (Treffer& t : liste) paare.emplace_back(schluessel(satz_von(t)), std::move(t));
    // Compares the keys alone. Comparing whole pairs would settle ties by the handles' addresses,
    // and the order would change from run to run.
    std::stable_sort(paare.begin(), paare.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < paare.size(); ++i) liste[i] = std::move(paare[i].second);
}

basis::Json textliste(const QStringList& texte) {
    basis::Json liste = basis::Json::array();
    for (const QString& t : texte) liste.push_back(utf8(t));
    return liste;
}

bool liste_haelt(const basis::Json& liste, const std::string& text) {
    return std::any_of(liste.begin(), liste.end(),
                       [&](const basis::Json& e) { return e.is_string() && e.get_ref<const std::string&>() == text; });
}

// Whether `host` lies on the retailer. A domain written with "www." in front still means the
// whole retailer, as engine results and hit addresses name hosts without it.
bool host_auf_domain(const QString& host, const QString& domain) {
    if (host.isEmpty()) return false;
    if (basis::host_gehoert_zu(host, domain)) return true;
    const QString d = basis::klein(basis::trimmen(domain));
    return d.startsWith(QStringLiteral("www.")) && basis::host_gehoert_zu(host, QStringView(d).mid(4));
}

// Looked for anywhere in a lower-cased address, so entries must be lower case. "/p/" needs both
// slashes, while "/prod" also covers longer path names that begin with it.
const QStringList& PRODUKT_PFADE() {
    static const QStringList liste = {
        QStringLiteral("/p/"),    QStringLiteral("/produkt"), QStringLiteral("/product"),      QStringLiteral("/artikel"),
        QStringLiteral("/pd/"),   QStringLiteral("/dp/"),     QStringLiteral("productdetail"), QStringLiteral("/prod"),
    };
    return liste;
}

// Matched like the product paths. "rezept" has no slash in front and so also hits inside a name
// such as "/pizza-rezepte".
const QStringList& REDAKTION_PFADE() {
    static const QStringList liste = {
        QStringLiteral("rezept"), QStringLiteral("/ratgeber"), QStringLiteral("/magazin"), QStringLiteral("/blog"),
        QStringLiteral("/news"),  QStringLiteral("/tipps"),    QStringLiteral("/service"), QStringLiteral("/inspiration"),
    };
    return liste;
}

bool enthaelt_eines(const QString& text, const QStringList& teile) {
    return std::any_of(teile.begin(), teile.end(), [&](const QString& t) { return text.contains(t); });
}

// ist_befund recognises property findings by these endings. They must agree with the wording of
// the reasons the property rating returns, or old findings would remain beside new ones in
// seite_bewerten.
const QString BESTAETIGT_ENDE = QStringLiteral(" bestätigt");
const QString UNVERIFIZIERT_ENDE = QStringLiteral(" nicht verifiziert");
const QString WIDERSPROCHEN_ENDE = QStringLiteral(" widersprochen");

bool ist_befund(const basis::Json& eintrag) {
    if (!eintrag.is_string()) return false;
    const QString text = QString::fromStdString(eintrag.get<std::string>());
    return text.endsWith(BESTAETIGT_ENDE) || text.endsWith(UNVERIFIZIERT_ENDE) || text.endsWith(WIDERSPROCHEN_ENDE);
}

matcher::Tags als_tags(const QStringList& eigenschaften) {
    return matcher::Tags(eigenschaften.begin(), eigenschaften.end());
}

// The first field record of `art` that the page script found, its text trimmed; "" for none.
QString gefundener_text(const basis::Json& seite, const char* art) {
    for (const basis::Json& f : seite) {
        if (!f.is_object() || feld(f, "art") != QLatin1String(art)) continue;
        const auto g = f.find("gefunden");
        // Only a real boolean true counts; a field record with the number 1 or the text "true" is
        // passed over.
        if (g == f.end() || !g->is_boolean() || !g->get<bool>()) continue;
        // The first record found decides, even when its text is empty; later ones of the same kind
        // are not consulted.
        return basis::trimmen(feld(f, "text"));
    }
    return QString();
}

}  // namespace

// Compared with the normalised title as substrings, so an entry must be written in the form
// matcher::normalisieren yields, or it can't match. "rezept" already covers "rezepte".
const QStringList& KEIN_PRODUKT_MARKER() {
    static const QStringList liste = {
        QStringLiteral("selber machen"),    QStringLiteral("selbst machen"),   QStringLiteral("so gelingt"),
        QStringLiteral("so gelingts"),      QStringLiteral("rezept"),          QStringLiteral("rezepte"),
        QStringLiteral("ratgeber"),         QStringLiteral("magazin"),         QStringLiteral("blog"),
        QStringLiteral("journal"),          QStringLiteral("online kaufen"),   QStringLiteral("online bestellen"),
        QStringLiteral("direkt online"),    QStringLiteral("jetzt entdecken"), QStringLiteral("mehr erfahren"),
        QStringLiteral("zur kategorie"),    QStringLiteral("alle produkte"),   QStringLiteral("alle artikel"),
        QStringLiteral("sortiment"),        QStringLiteral("produktuebersicht"), QStringLiteral("uebersicht"),
        QStringLiteral("kategorie"),        QStringLiteral("unsere marken"),   QStringLiteral("markenwelt"),
        QStringLiteral("inspiration"),
    };
    return liste;
}

// Tells from a page's texts that a price depends on a chosen market or delivery area. "PLZ
// eingeben" matches, a bare "PLZ" does not; both "Marktwahl" and "Markt wählen" do.
const QRegularExpression& STANDORT_RE() {
    static const QRegularExpression re(
        QStringLiteral("markt\\s*w[äa]hl|standort|filiale|marktauswahl|liefergebiet|lieferadresse|"
                       "plz\\s*(eingeben|w[äa]hl)"),
        MUSTER_OPTIONEN);
    return re;
}

// Tells that a price is shown after signing in. The word limits let "Login" match but not
// "Loginbereich"; "nur für Kunden" matches with any white space between its words.
const QRegularExpression& ANMELDUNG_RE() {
    static const QRegularExpression re(
        QStringLiteral("anmeld|einloggen|\\blogin\\b|\\bregistr|nach\\s+anmeldung|"
                       "nur\\s+f[üu]r\\s+(kunden|angemeldete|mitglieder|gesch[äa]ftskunden)"),
        MUSTER_OPTIONEN);
    return re;
}

// Reasons by state code, in the source language; t_grund translates them when asked, so the table
// itself stays independent of the language in use.
const std::map<QString, QString>& EIGENE_GRUENDE() {
    static const std::map<QString, QString> tabelle = {
        {QStringLiteral("nicht_erreichbar"),
         QStringLiteral("Der Händler konnte technisch nicht geprüft werden (Seite nicht geladen oder Zugriff "
                        "abgelehnt). Das ist keine Aussage über sein Sortiment.")},
        {QStringLiteral("zeitueberschreitung"),
         QStringLiteral("Der Händler konnte technisch nicht rechtzeitig geprüft werden. Das ist keine Aussage über "
                        "sein Sortiment.")},
        {QStringLiteral("nicht_frisch"), vokabular::laufzustand::NICHT_FRISCH.toString()},
        {QStringLiteral("keine_suche"), QStringLiteral("Für diesen Händler ist keine Suchadresse hinterlegt.")},
        {QStringLiteral("haendler_zeitbudget"),
         QStringLiteral("Das Zeitbudget für diesen Händler wurde erreicht – er wurde nur teilweise geprüft. Bereits "
                        "gefundene Treffer bleiben erhalten. Keine Aussage über den Rest des Sortiments.")},
    };
    return tabelle;
}

// Looks in this run's own table first and in the page script's table second, so an own text wins
// for a code both contain. A code found in neither gives an empty text, with no replacement
// wording.
QString t_grund(const QString& zustand) {
    QString text;
    if (const auto it = EIGENE_GRUENDE().find(zustand); it != EIGENE_GRUENDE().end()) text = it->second;
    if (text.isEmpty())
        if (const auto it = webjs::ZUSTAND_TEXT.find(zustand); it != webjs::ZUSTAND_TEXT.end()) text = it->second;
    return text.isEmpty() ? QString() : sprache::t(text);
}

QString feld(const basis::Json& satz, const char* name) { return basis::json_feld_text(satz, name); }

bool gesetzt(const basis::Json& satz, const char* name) {
    if (!satz.is_object()) return false;
    const auto it = satz.find(name);
    return it != satz.end() && basis::json_wahr(*it);
}

// Turns a rating into an int without leaving its range, since casting a double outside it is
// undefined. 3e9 becomes 2147483647; infinity and NaN become 0.
int halb_gerade(double wert) {
    if (!std::isfinite(wert)) return 0;
    const double r = basis::runden(wert);
    if (r >= 2147483647.0) return 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int literal, so its negation
    // would not be an int.
    if (r <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(r);
}

// Derives the words a hit must show. `pflicht` is the brand if given, else the last identity word
// of the product, else the whole term: with no brand and the identity words "frische" and
// "vollmilch" it is "vollmilch".
Identitaet identitaet(const QString& begriff, const QString& marke, const QString& produkt) {
    Identitaet id;
    const QString b = basis::trimmen(begriff);
    const QString m = basis::trimmen(marke);
    const QString p = basis::trimmen(produkt);
    id.marke_toks = matcher::_tokens(m);
    if (!p.isEmpty()) id.produkt_toks = matcher::begriff_teile(p).ident;
    id.kopf = id.produkt_toks.isEmpty() ? QString() : id.produkt_toks.last();
    id.pflicht = !m.isEmpty() ? m : !id.kopf.isEmpty() ? id.kopf : b;
    return id;
}

// Checks the product words first, then the brand. One product word is enough, or the words run
// together as _geklebt finds them, whereas the brand needs all its words. An identity without
// product and brand words accepts every text.
bool _passt_identitaet(const Identitaet& id, const QStringList& texte, const QString& marke_feld) {
    const QStringList toks = matcher::_tokens(texte.join(u' '));
    if (!id.produkt_toks.isEmpty()) {
        const bool wort = std::any_of(id.produkt_toks.begin(), id.produkt_toks.end(),
                                      [&](const QString& w) { return matcher::_wort_treffer(toks, w); });
        if (!wort && !matcher::_geklebt(id.produkt_toks, toks)) return false;
    }
    if (id.marke_toks.isEmpty()) return true;
    const auto alle_in = [&](const QStringList& ziel) {
        return std::all_of(id.marke_toks.begin(), id.marke_toks.end(),
                           [&](const QString& w) { return matcher::_wort_treffer(ziel, w); });
    };
    if (alle_in(toks)) return true;
    // A missing brand is no proof against the hit. If "Alpha" is wanted and the texts do not
    // mention it, an empty brand field still passes, while a field reading "Beta" rejects.
    if (marke_feld.isEmpty()) return true;
    // The texts lack the wanted brand: only a brand field that names another one rejects.
    const QStringList feld_toks = matcher::_tokens(marke_feld);
    // A field that yields no words names no other brand and is treated like an empty one.
    if (feld_toks.isEmpty()) return true;
    return alle_in(feld_toks);
}

// A contradiction outweighs a confirmation, so a record carrying both flags is not confirmed.
bool bestaetigt(const basis::Json& satz) { return gesetzt(satz, "eig_bestaetigt") && !gesetzt(satz, "eig_widerspruch"); }

// Needs `_geprueft`, so a hit that was merely listed does not count as usable until it has been
// confirmed from the list or its page has been rated.
bool brauchbar(const basis::Json& satz, bool nur_bestaetigt) {
    return gesetzt(satz, "_geprueft") && !gesetzt(satz, "eig_widerspruch") &&
           (!nur_bestaetigt || gesetzt(satz, "eig_bestaetigt"));
}

int _zaehle_bestaetigt(const Trefferliste& liste) {
    return static_cast<int>(std::count_if(liste.begin(), liste.end(), [](const Treffer& t) { return t && bestaetigt(*t); }));
}

int _zaehle_brauchbar(const Trefferliste& liste, bool nur_bestaetigt) {
    return static_cast<int>(
        std::count_if(liste.begin(), liste.end(), [&](const Treffer& t) { return t && brauchbar(*t, nur_bestaetigt); }));
}

// With wanted properties only confirmed hits count and `nur_bestaetigt` plays no part; without
// them, checked and uncontradicted hits are enough. The loops over product pages and engines stop
// on this answer.
bool _genug_treffer(const Trefferliste& liste, bool mit_eigenschaften, bool nur_bestaetigt) {
    if (mit_eigenschaften) return _zaehle_bestaetigt(liste) >= GENUG_BESTAETIGT;
    return _zaehle_brauchbar(liste, nur_bestaetigt) >= GENUG_BRAUCHBAR;
}

Trefferliste nur_bestaetigte(const Trefferliste& liste) {
    Trefferliste aus;
    for (const Treffer& t : liste)
        if (t && bestaetigt(*t)) aus.push_back(t);
    return aus;
}

// Gives hits without a price a status where nothing else explains the gap. The list is const but
// its records are not: the mark shows in every list that shares the hit.
void _preis_status_setzen(const Trefferliste& liste) {
    for (const Treffer& t : liste) {
        if (!t || !t->is_object()) continue;
        basis::Json& s = *t;
        // A price of 0 is still a price here; only a missing member or null goes on.
        if (const auto p = s.find("preis"); p != s.end() && !p->is_null()) continue;
        if (gesetzt(s, "standort_noetig") || gesetzt(s, "anmeldung_noetig")) continue;
        // A status already set is kept, while null, as kandidat_beurteilen may leave it, is
        // filled.
        const auto st = s.find("preis_status");
        if (st == s.end() || st->is_null()) s["preis_status"] = "nicht_verfuegbar";
    }
}

// Adds the reserve hits to those found and leaves the reserve empty, so it can't be added twice.
// With A found and a reserve of A, B and a contradicted C, the result holds A and B. Hits without
// an address can't be compared and are added as they are.
Trefferliste _mit_rueckfall(const Trefferliste& gefundene, Trefferliste& rueckfall) {
    Trefferliste ergebnis = gefundene;
    const Trefferliste zurueck = std::move(rueckfall);
    // A moved-from vector has no guaranteed content; the assignment makes it surely empty.
    rueckfall = Trefferliste();
    QSet<QString> bekannt;
    for (const Treffer& t : ergebnis)
        if (const QString u = feld(satz_von(t), "url"); !u.isEmpty()) bekannt.insert(u);
    for (const Treffer& t : zurueck) {
        if (!t) continue;
        const QString u = feld(*t, "url");
        if ((!u.isEmpty() && bekannt.contains(u)) || gesetzt(*t, "eig_widerspruch")) continue;
        if (!u.isEmpty()) bekannt.insert(u);
        ergebnis.push_back(t);
    }
    _preis_status_setzen(ergebnis);
    rueckfall_sortieren(ergebnis);
    return ergebnis;
}

// Contradicted hits go last, then the better fit leads, then priced before unpriced, then the
// cheaper. A fit of 90 at 3.00 stands before a fit of 80 at 1.00. Confirmation has no say in this
// order.
void budget_sortieren(Trefferliste& liste) {
    stabil_sortieren(liste, [](const basis::Json& s) {
        const auto [ohne, preis] = preis_schluessel(s);
        return std::make_tuple(gesetzt(s, "eig_widerspruch") ? 1 : 0, -passung(s, true), ohne, preis);
    });
}

// Confirmation comes before fit: a confirmed hit with fit 60 stands ahead of an unconfirmed one
// with 95. Fit is negated because keys sort ascending. Points are not consulted.
void pruef_sortieren(Trefferliste& liste) {
    stabil_sortieren(liste, [](const basis::Json& s) {
        const auto [ohne, preis] = preis_schluessel(s);
        return std::make_tuple(gesetzt(s, "eig_widerspruch") ? 1 : 0, gesetzt(s, "eig_bestaetigt") ? 0 : 1,
                               -passung(s, false), ohne, preis);
    });
}

// Like pruef_sortieren, but a hit without a fit is ranked by its points, so shop hits and web
// search hits can be ordered in one list.
void rueckfall_sortieren(Trefferliste& liste) {
    stabil_sortieren(liste, [](const basis::Json& s) {
        const auto [ohne, preis] = preis_schluessel(s);
        return std::make_tuple(gesetzt(s, "eig_widerspruch") ? 1 : 0, gesetzt(s, "eig_bestaetigt") ? 0 : 1,
                               -passung(s, true), ohne, preis);
    });
}

void preis_sortieren(Trefferliste& liste) { stabil_sortieren(liste, preis_schluessel); }

// The address identifies a hit, regardless of case; only without one does the title. The prefix
// "t:" keeps title keys apart from addresses. Hits with neither share one key, so just the first
// of them survives _ohne_dubletten.
QString dubletten_schluessel(const basis::Json& satz) {
    const QString url = basis::klein(basis::trimmen(feld(satz, "url")));
    if (!url.isEmpty()) return url;
    return QStringLiteral("t:") + matcher::normalisieren(feld(satz, "titel"));
}

// The first of several equal hits stays, so the list should be sorted with the preferred one in
// front before it comes here. Null handles and records that are no objects are dropped.
Trefferliste _ohne_dubletten(const Trefferliste& liste) {
    Trefferliste aus;
    QSet<QString> gesehen;
    for (const Treffer& t : liste) {
        if (!t || !t->is_object()) continue;
        const QString schluessel = dubletten_schluessel(*t);
        if (gesehen.contains(schluessel)) continue;
        gesehen.insert(schluessel);
        aus.push_back(t);
    }
    return aus;
}

Shopergebnis shopergebnis(const QString& domain, const Trefferliste& treffer, const QString& grund,
                          const QString& zustand, bool gross_eintrag) {
    const std::optional<haendler::Haendler> zeile = haendler::nach_domain(domain);
    Shopergebnis e;
    e.domain = domain;
    e.shop = haendler::anzeigename(domain);
    // Either source is enough: the caller's entry can mark the retailer even when the catalogue
    // has no row for the domain.
    e.gross = gross_eintrag || (zeile && zeile->gross);
    e.hinweis = zeile ? zeile->hinweis : QString();
    e.treffer = _ohne_dubletten(treffer);
    e.grund = grund;
    e.zustand = zustand;
    return e;
}

// Counts the results handed in, not the retailers planned. Of three results with one empty,
// `geprueft` is 3, `mit_treffern` is 2 and `ohne_treffer` names one domain; the last two add up to
// the first.
Zusammenfassung zusammenfassung(const QString& begriff, const std::vector<Shopergebnis>& ergebnisse,
                                bool abgebrochen) {
    Zusammenfassung z;
    z.begriff = begriff;
    z.geprueft = static_cast<int>(ergebnisse.size());
    for (const Shopergebnis& e : ergebnisse) {
        if (e.treffer.empty())
            z.ohne_treffer.append(e.domain);
        else
            ++z.mit_treffern;
    }
    z.abgebrochen = abgebrochen;
    z.ergebnisse = ergebnisse;
    return z;
}

// A hit without an address passes, as nothing shows it to belong elsewhere.
bool auf_haendler(const basis::Json& satz, const QString& domain) {
    const QString url = basis::trimmen(feld(satz, "url"));
    return url.isEmpty() || seite_beim_haendler(url, domain);
}

// Turns the raw texts of a hit into price, currency and shop fields. `preis_aus_daten` chooses the
// way: a price from the page's data is weighed against the tile's visible price, a price read as
// text is parsed together with the tile.
void vervollstaendigen(basis::Json& satz, const QString& domain) {
    if (!satz.is_object()) return;
    const QString text = feld(satz, "preis_text");
    std::optional<double> preis;
    QString waehrung;
    if (gesetzt(satz, "preis_aus_daten")) {
        // The data's value gives way where the hit's tile shows it struck through.
        const QString kachel = feld(satz, "kachel_text");
        const preise::Preisfund sichtbar = preise::trefferpreis({}, kachel);
        preis = preise::datenpreis(preise::zahl_aus_daten(QStringView(text)), sichtbar, {kachel});
        // The tile's currency applies only where the resulting amount equals the tile's; a
        // differing value from the data is taken as EUR.
        waehrung = preis == sichtbar.betrag && !sichtbar.waehrung.isEmpty() ? sichtbar.waehrung : QStringLiteral("EUR");
    } else {
        // What the page script handed over, read as every hit is read.
        const preise::Preisfund fund = preise::trefferpreis(text, feld(satz, "kachel_text"));
        preis = fund.betrag;
        waehrung = fund.waehrung;
    }
    // A missing price is written as null instead of being left out, so a value from an earlier
    // pass does not survive.
    satz["preis"] = preis ? basis::Json(*preis) : basis::Json();
    satz["waehrung"] = waehrung.isEmpty() ? basis::Json() : basis::Json(utf8(waehrung));
    satz["domain"] = utf8(domain);
    satz["shop"] = utf8(haendler::anzeigename(domain));
    // Must follow the price, because the special offer is judged from the `preis` just written.
    _aktion_markieren(satz);
}

// Judges whether the price is a special offer and writes the outcome into the record.
// `streichpreis` is input and output at once: its raw text is replaced by the recognised number or
// null, so a second call starts from that number.
basis::Json& _aktion_markieren(basis::Json& eintrag) {
    if (!eintrag.is_object()) return eintrag;
    const std::optional<double> preis = zahl(eintrag, "preis");
    const auto sp = eintrag.find("streichpreis");
    const basis::Json streich = sp == eintrag.end() ? basis::Json("") : *sp;
    const QString aktion_text = feld(eintrag, "aktion_text");
    preise::AktionOptionen optionen;
    optionen.staffel = gesetzt(eintrag, "staffel");
    const preise::Aktion akt = preise::aktion_erkennen(preis, streich, aktion_text, optionen);

    eintrag["aktion"] = akt.aktion;
    eintrag["ist_staffel"] = akt.staffel;
    eintrag["streichpreis"] = akt.streichpreis ? basis::Json(*akt.streichpreis) : basis::Json();
    eintrag["rabatt"] = akt.rabatt ? basis::Json(*akt.rabatt) : basis::Json();
    eintrag["aktion_hinweis"] = utf8(akt.hinweis);
    // The fields above are written either way, so a record without an offer holds false or null
    // there; only the reason is left out.
    if (!akt.aktion) return eintrag;

    QString hin;
    // A discount of 0 says nothing and takes the other branch, where the hint or, without one,
    // "Sonderpreis" stands. A discount of 20 with a former price of 2.49 reads "Aktion: −20 %
    // (statt 2,49 €)".
    if (akt.rabatt && *akt.rabatt != 0) {
        hin = QStringLiteral("Aktion: \u2212%1 %").arg(basis::ganz_anzeige(*akt.rabatt));
        if (akt.streichpreis && *akt.streichpreis != 0.0)
            hin += QStringLiteral(" (statt %1 €)").arg(preise::format_de(akt.streichpreis));
    } else {
        hin = QStringLiteral("Aktion: ") + (akt.hinweis.isEmpty() ? QStringLiteral("Sonderpreis") : akt.hinweis);
    }
    auto& gruende = eintrag["gruende"];
    // Indexing creates a missing member as null; this makes a list of it before anything is
    // appended.
    if (!gruende.is_array()) gruende = basis::Json::array();
    const std::string h = utf8(hin);
    // Marking the same record again with an unchanged offer must not repeat its reason.
    if (!liste_haelt(gruende, h)) gruende.push_back(h);
    return eintrag;
}

// Sorts out guide, category and recipe entries by title: "Pizza selber machen" contains a marker.
// An entry without a title is not judged and so is not called a non-product.
bool _ist_kein_produkt(const basis::Json& e) {
    const QString titel = matcher::normalisieren(feld(e, "titel"));
    if (titel.isEmpty()) return false;
    const QStringList& marker = KEIN_PRODUKT_MARKER();
    return std::any_of(marker.begin(), marker.end(), [&](const QString& m) { return titel.contains(m); });
}

// Rates a hit from what the list showed. It leaves `_geprueft` alone, unlike seite_bewerten,
// because the product page has not been opened, and it adds its findings to the existing reasons
// without removing older ones.
void eigenschaften_bewerten(basis::Json& satz, const QStringList& eigenschaften,
                            const std::optional<QString>& begriff) {
    if (!satz.is_object()) return;
    const QString titel = feld(satz, "titel");
    const QString rohtext = feld(satz, "rohtext");
    const matcher::Eigenschaftsbewertung b = matcher::eigenschaft_bewertung(als_tags(eigenschaften), {titel, rohtext});
    satz["eig_bestaetigt"] = b.alle;
    satz["eig_widerspruch"] = b.widerspruch;
    basis::Json gruende = gesetzt(satz, "gruende") && satz["gruende"].is_array() ? satz["gruende"] : basis::Json::array();
    for (const QString& g : b.gruende)
        if (!liste_haelt(gruende, utf8(g))) gruende.push_back(utf8(g));
    satz["gruende"] = std::move(gruende);
    // The factor from the property rating scales the fit: 80 with a factor of 0.5 is stored as 40.
    // Without a term the stored fit stays untouched.
    if (begriff) satz["passgenauigkeit"] = halb_gerade(matcher::passgenauigkeit_text(*begriff, titel, rohtext) * b.faktor);
}

QString verworfen_hinweis(int verworfen) {
    // The two leading spaces set the note off from the reason it is appended to; an empty result
    // leaves that reason unchanged.
    if (verworfen == 0) return QString();
    return QStringLiteral("  (") +
           sprache::t_n("{n} Eintrag auf der Seite passte nicht zum Suchbegriff.",
                        "{n} Einträge auf der Seite passten nicht zum Suchbegriff.", verworfen) +
           u')';
}

// Rates a hit again once its product page was read and marks it as checked. Both flags are
// overwritten, so the page can withdraw a confirmation the list seemed to give. An empty page text
// still counts as a check, made on title and list text alone.
void seite_bewerten(basis::Json& satz, const QString& eigenschaftstext, const QStringList& eigenschaften,
                    const std::optional<QString>& begriff) {
    if (!satz.is_object()) return;
    const QString titel = feld(satz, "titel");
    // Title and list text stand in front, so when the stored text is shortened below, the page's
    // text is what gets lost first.
    const QString nachweis =
        basis::trimmen(titel + u' ' + feld(satz, "rohtext") + u' ' + basis::trimmen(eigenschaftstext));
    const matcher::Eigenschaftsbewertung b = matcher::eigenschaft_bewertung(als_tags(eigenschaften), {nachweis});
    satz["eig_bestaetigt"] = b.alle;
    satz["eig_widerspruch"] = b.widerspruch;
    satz["_geprueft"] = true;
    // Shortened only for storage; the rating above and the fit below use the full text.
    satz["rohtext"] = utf8(basis::anfang_codepunkte(nachweis, ROHTEXT_HOECHSTENS));

    // The list's own reasons stay; earlier property findings give way to the page's.
    basis::Json gruende = basis::Json::array();
    if (const auto it = satz.find("gruende"); it != satz.end() && it->is_array())
        for (const basis::Json& g : *it)
            if (!ist_befund(g)) gruende.push_back(g);
    for (const QString& g : b.gruende)
        if (!liste_haelt(gruende, utf8(g))) gruende.push_back(utf8(g));
    satz["gruende"] = std::move(gruende);
    if (begriff) satz["passgenauigkeit"] = halb_gerade(matcher::passgenauigkeit_text(*begriff, titel, nachweis) * b.faktor);
}

// Gives each engine, by position, one search term. With properties, "milch bio", "milch
// laktosefrei" and "milch" for the term "milch" give bio, laktosefrei, bio: the bare term is left
// out, as it asks for no property. Without properties the variants are used from the last to the
// first.
Plan maschinen_plan(const QStringList& maschinen, const QStringList& suchvarianten, const QString& begriff,
                    bool mit_eigenschaften) {
    const QStringList varianten = suchvarianten.isEmpty() ? QStringList{begriff} : suchvarianten;
    QStringList zuordnung;
    if (mit_eigenschaften) {
        const QString b = basis::klein(basis::trimmen(begriff));
        QStringList eig;
        for (const QString& v : varianten)
            if (basis::klein(basis::trimmen(v)) != b) eig.append(v);
        // If every variant equals the bare term, they are used after all, so the first element
        // read below exists.
        if (eig.isEmpty()) eig = varianten;
        zuordnung = {eig[0], eig.size() > 1 ? eig[1] : eig[0], eig[0]};
    } else {
        QStringList breit(varianten.rbegin(), varianten.rend());
        const qsizetype n = breit.size();
        // The limits repeat the last entry when there are fewer than three: variants A, B give B,
        // A, A, and a single variant serves all three places.
        zuordnung = {breit[0], breit[std::min<qsizetype>(1, n - 1)], breit[std::min<qsizetype>(2, n - 1)]};
    }
    Plan plan;
    // The shortest of engines, terms and page limit decides. Without engines the plan is empty,
    // and the fallback ends at its first check.
    const qsizetype anzahl = std::min<qsizetype>({maschinen.size(), zuordnung.size(), MAX_SUCHSEITEN});
    for (qsizetype i = 0; i < anzahl; ++i) plan.emplace_back(maschinen[i], zuordnung[i]);
    return plan;
}

std::optional<qint64> lade_frist(double rest_ms, int basis_timeout) {
    // Written as a negation so that a remaining time that is not a number also refuses the load,
    // as does one exactly at the minimum.
    if (!(rest_ms > MINDEST_LADEN_MS)) return std::nullopt;
    // A page may not outlast the time left: with 4200 ms remaining, if that is above the minimum,
    // a time-out of 12000 ms shrinks to 4200.
    return qint64(std::min<double>(basis_timeout, rest_ms));
}

// Divides the free product pages among the engines still to come, rounding up. With 5 free pages
// and 3 engines the first gets (5 + 2) / 3 = 2, then 3 pages and 2 engines give 2, and the last
// gets 1. The result is at least 1 even with no page free, so the caller must check the limit
// first.
int detail_quota(int detailseiten, int plan_groesse, int pos) {
    const int freie = MAX_PRODUKTSEITEN - detailseiten;
    const int offene = std::max(1, plan_groesse - pos);
    return std::max(1, (freie + offene - 1) / offene);
}

bool gleicher_shop(const websuche::Treffer& eintrag, const QString& domain) {
    const QString wirt = basis::klein(basis::trimmen(eintrag.shop));
    // An entry that names no host is rejected even if its address would fit.
    if (wirt.isEmpty() || !host_auf_domain(wirt, domain)) return false;
    // The page is loaded from the address, not from the host the script named beside it.
    return seite_beim_haendler(eintrag.url, domain);
}

// Each part is scored so that more is better, because the candidates are sorted in descending
// order. An address with "/p/123" gets 1 and 1; "/magazin/rezept-pizza" gets 0 for the product
// path and 0 for being editorial.
Rang rang(const websuche::Treffer& e, const QString& begriff) {
    const QString u = basis::klein(e.url);
    Rang r;
    r.produkt = enthaelt_eines(u, PRODUKT_PFADE()) ? 1 : 0;
    r.redaktion = enthaelt_eines(u, REDAKTION_PFADE()) ? 0 : 1;
    r.pg = matcher::passgenauigkeit_text(begriff, e.titel, e.url);
    return r;
}

// Picks the result entries worth opening: on the retailer, fitting the required word in title or
// address, best rank first. `pflicht` decides who may stay, `begriff` only the ranking.
QList<websuche::Treffer> kandidaten_waehlen(const QList<websuche::Treffer>& gefunden, const QString& domain,
                                            const QString& pflicht, const QString& begriff,
                                            const QSet<QString>& geoeffnet, int quota) {
    std::vector<std::pair<Rang, websuche::Treffer>> kandidaten;
    for (const websuche::Treffer& e : gefunden)
        if (gleicher_shop(e, domain) && matcher::passt_zum_begriff(pflicht, {e.titel, e.url}))
            kandidaten.emplace_back(rang(e, begriff), e);
    // Entries of equal rank keep the order in which the engine listed them.
    std::stable_sort(kandidaten.begin(), kandidaten.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<websuche::Treffer> aus;
    for (const auto& [r, e] : kandidaten) {
        if (static_cast<int>(aus.size()) >= quota) break;
        // Skipped entries do not use up the quota; with a quota of 2 and the best one already
        // opened, the second and third are taken.
        if (e.url.isEmpty() || geoeffnet.contains(e.url)) continue;
        aus.append(e);
    }
    return aus;
}

// The address must be a web address and its host must lie on the retailer. Listed hits, engine
// results and the address a page ended at are all measured by this one rule.
bool seite_beim_haendler(const QString& endadresse, const QString& domain) {
    return basis::ist_web_adresse(endadresse) && host_auf_domain(basis::url_host(endadresse), domain);
}

// Builds a hit record from an opened candidate page, or gives none when the page left the
// retailer, shows no usable title or does not match the identity. An empty `domain` switches the
// first check off.
std::optional<basis::Json> kandidat_beurteilen(const basis::Json& erkennung, const websuche::Treffer& kandidat,
                                               const Identitaet& id, const QStringList& eigenschaften,
                                               const QString& begriff, const QString& domain,
                                               const QString& endadresse) {
    // A page that a redirect took to another site shows that site's product and price.
    if (!domain.isEmpty() && !seite_beim_haendler(endadresse, domain)) return std::nullopt;
    const basis::Json leer_liste = basis::Json::array();
    const basis::Json* daten = &leerer_satz();
    const basis::Json* seite = &leer_liste;
    if (erkennung.is_object()) {
        if (const auto it = erkennung.find("daten"); it != erkennung.end() && it->is_object()) daten = &*it;
        if (const auto it = erkennung.find("seite"); it != erkennung.end() && it->is_array()) seite = &*it;
    }

    QString preis_text = basis::trimmen(feld(*daten, "price"));
    // Remembered with the text, because vervollstaendigen reads a price from data and one from the
    // visible page in different ways.
    const bool preis_aus_daten = !preis_text.isEmpty();
    if (!preis_aus_daten) preis_text = gefundener_text(*seite, "preis");

    const QString name = basis::trimmen(feld(*daten, "name"));
    const QString roher_titel = basis::trimmen(kandidat.titel);
    QString titel = name;
    if (titel.isEmpty()) titel = gefundener_text(*seite, "bezeichnung");
    // The engine's own title is the last resort. One containing "›" or starting with "http" shows
    // an address or path, not a product name, and is refused.
    if (titel.isEmpty() && !roher_titel.isEmpty() && !roher_titel.contains(u'›') &&
        !basis::klein(roher_titel).startsWith(QStringLiteral("http")))
        titel = roher_titel;

    const QString eigenschaftstext = basis::trimmen(feld(*daten, "eigenschaftstext"));
    const QString marke = basis::trimmen(feld(*daten, "brand"));
    QStringList feldtexte;
    for (const basis::Json& f : *seite) feldtexte.append(feld(f, "text"));
    const QString seiten_texte = feldtexte.join(u' ');

    // The engine's title is not among these texts: the page itself has to show the product, even
    // when its title had to be borrowed.
    if (titel.isEmpty() || !_passt_identitaet(id, {name, marke, eigenschaftstext, seiten_texte}, marke))
        return std::nullopt;

    // Properties are judged on title, brand and property text. The other field texts are left out,
    // so a word in one of them confirms or contradicts nothing unless it served as the title.
    const QString nachweis = basis::trimmen(QStringList{titel, marke, eigenschaftstext}.join(u' '));
    const matcher::Eigenschaftsbewertung b = matcher::eigenschaft_bewertung(als_tags(eigenschaften), {nachweis});

    bool standort = false;
    bool anmeldung = false;
    basis::Json preis_status;
    // Only a missing price needs explaining. A needed location goes before a needed sign-in, so
    // "Markt wählen oder einloggen" sets just `standort_noetig`; if neither is found, the status
    // says the price is not available. With a price, the status stays null.
    if (preis_text.isEmpty()) {
        QStringList teile{feld(*daten, "availability"), eigenschaftstext, roher_titel};
        teile += feldtexte;
        const QString hinweis = teile.join(u' ');
        standort = STANDORT_RE().match(hinweis).hasMatch();
        anmeldung = !standort && ANMELDUNG_RE().match(hinweis).hasMatch();
        if (!standort && !anmeldung) preis_status = "nicht_verfuegbar";
    }

    // Holds the texts as read; `preis` is not set here, as vervollstaendigen derives it from
    // `preis_text`.
    basis::Json satz = basis::Json::object();
    satz["titel"] = utf8(titel);
    satz["preis_text"] = utf8(preis_text);
    satz["preis_aus_daten"] = preis_aus_daten;
    satz["standort_noetig"] = standort;
    satz["anmeldung_noetig"] = anmeldung;
    satz["preis_status"] = preis_status;
    // The address the page ended at, so the stored hit leads to the page whose price was read, not
    // to the link before its redirects.
    satz["url"] = utf8(domain.isEmpty() ? kandidat.url : endadresse);
    satz["marke"] = utf8(feld(*daten, "brand"));
    satz["artikelnummer"] = utf8(feld(*daten, "sku"));
    satz["ean"] = utf8(feld(*daten, "gtin"));
    satz["streichpreis"] = utf8(feld(*daten, "streichpreis"));
    satz["aktion_text"] = utf8(feld(*daten, "aktion_text"));
    satz["staffel"] = utf8(feld(*daten, "staffel"));
    satz["quelle_merkmale"] = utf8(sprache::t("über Suchmaschine gefunden"));
    satz["eig_bestaetigt"] = b.alle;
    satz["eig_widerspruch"] = b.widerspruch;
    satz["_geprueft"] = true;
    // The properties are passed into the fit itself here, and no factor is applied to the result.
    satz["passgenauigkeit"] = matcher::passgenauigkeit_text(begriff, titel, nachweis, eigenschaften);
    satz["gruende"] = textliste(b.gruende);
    satz["rohtext"] = utf8(basis::anfang_codepunkte(nachweis, ROHTEXT_HOECHSTENS));
    return satz;
}

// Joins the shop's own reason with the note that the web searches found nothing either, so the
// text still tells why the shop search failed. The count belongs to the shop's list, not to the
// engines' results.
QString aufgabe_grund(const QString& urzustand, int urverworfen) {
    const QString zustand = urzustand.isEmpty() ? QStringLiteral("nicht_erkannt") : urzustand;
    QString text = t_grund(zustand) + QStringLiteral("  ") +
                   sprache::t("Auch die Suche über Suchmaschinen (DuckDuckGo, Bing, Google) brachte für diesen "
                              "Händler nichts.");
    return text + verworfen_hinweis(urverworfen);
}

}  // namespace marktlauf
