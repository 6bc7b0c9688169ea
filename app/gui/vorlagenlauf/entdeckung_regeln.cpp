// Template discovery without a page: findings, layout signatures and matching, layout keys,
// the assignment of a page without a price, the candidate scoring and discovery's fields.
#include "vorlagenlauf/entdeckung.h"
#include "basis/anzeige.h"
#include "vorlagenlauf/intern.h"
#include "vorlagenlauf/vorlagenlauf.h"

#include "basis/text.h"
#include "db/datenbank.h"
#include "db/feldliste.h"
#include "webjs/skriptdatei.h"

#include <algorithm>
#include <tuple>

namespace vorlagenlauf {

using namespace intern;
using basis::Json;

namespace {

// These texts are the keys of the page findings and the values feldart is compared with, so they
// must match the kinds used there.
const QString PREIS = QStringLiteral("preis");
const QString BEZEICHNUNG = QStringLiteral("bezeichnung");
const QString NUMMER = QStringLiteral("nummer");
const QString STAFFEL = QStringLiteral("staffel");
const QString STAFFELMENGE = QStringLiteral("staffelmenge");
// Discovery's names of the two identity fields.
const char* const NAMENSFELD = "Bezeichnung beim Händler";
// Both names serve twice: to look up the article's stored value in widerspricht and to name the
// fields discovery builds. They must stay equal in both uses, or the identity guard would ask for
// a field under another name.
const char* const NUMMERNFELD = "Artikelnummer des Händlers";

// Whether a finding's text contradicts what the article's identity field of that name last held.
bool widerspricht(const char* feldname, const Json& fund, const Json& formbasis) {
    // identitaetskonflikt compares a field record with a text, so a minimal record carrying just
    // the name and the price flag is made for it.
    Json feld = Json::object();
    feld["name"] = feldname;
    feld["ist_preis"] = false;
    return identitaetskonflikt(feld, Json(s(text_von(fund, "text"))), formbasis);
}

// The page finding of a kind; null when the kind is not on the page.
const Json& seitenfund(const Json& seite, const QString& art) { return glied(seite, s(art)); }

// A list member as texts (non-texts dropped); none when it is no list.
QStringList textliste(const Json& satz, std::string_view schluessel) {
    QStringList liste;
    const Json& w = glied(satz, schluessel);
    if (!w.is_array()) return liste;
    for (const Json& e : w) {
        if (e.is_string()) liste << q(e.get<std::string>());
    }
    return liste;
}

// A page finding's paths: its selector, then its alternatives; empty ones dropped, each once.
QStringList seitenwege(const Json& fund) {
    QStringList wege;
    const auto nehmen = [&](const QString& w) {
        if (!w.isEmpty() && !wege.contains(w)) wege << w;
    };
    nehmen(text_von(fund, "selektor"));
    for (const QString& w : textliste(fund, "varianten")) nehmen(w);
    return wege;
}

Json fundsatz(const QString& selektor, const Json& varianten, const QString& text, const char* quelle) {
    Json f = Json::object();
    f["selektor"] = s(selektor);
    f["varianten"] = varianten;
    f["text"] = s(text);
    f["quelle"] = quelle;
    return f;
}

// A leading @ marks a key of the structured data instead of an element path, for example @sku. The
// page's paths for the same kind go along as alternatives, so the finding still carries an element
// position when the page shows one.
Json datenfund(const QString& schluessel, const Json& daten, const Json& seite, const QString& art) {
    return fundsatz(u'@' + schluessel, basis::json_liste(seitenwege(seitenfund(seite, art))),
                    datenwert(daten, schluessel.toUtf8().constData()), "daten");
}

Json seitenfund_satz(const Json& fund) {
    return fundsatz(text_von(fund, "selektor"), basis::json_liste(textliste(fund, "varianten")),
                    text_von(fund, "text"), "seite");
}

// An empty object counts as no finding, just like null.
bool leer_oder_null(const Json& w) { return w.is_null() || (w.is_object() && w.empty()); }

int ganz(const Json& satz, std::string_view schluessel) {
    const Json& w = glied(satz, schluessel);
    return w.is_number_integer() ? w.get<int>() : 0;
}

// An empty text means that the variant's own paths read nothing for this field, whether the entry
// is missing or holds an empty text.
QString bestes_von(const std::map<QString, QString>& bestes, int v, int f) {
    const auto it = bestes.find(feldschluessel(v, f));
    return it == bestes.end() ? QString() : it->second;
}

// The ways of a variant field for the layout match: its paths and its kind's data keys.
QStringList feldwege(const Json& feld, const QString& art) {
    // The data keys are added for the field's kind even if the variant never stored them, so a
    // page value taken from structured data can still confirm the field. A number field accepts
    // any of its three keys.
    QStringList wege;
    wege << text_von(feld, "selektor");
    wege << db::wegliste(feld, "selektor_alt");
    if (art == PREIS) wege << QStringLiteral("@price");
    else if (art == BEZEICHNUNG) wege << QStringLiteral("@name");
    else if (art == NUMMER) wege << QStringLiteral("@sku") << QStringLiteral("@gtin") << QStringLiteral("@mpn");
    else if (art == STAFFEL) wege << QStringLiteral("@staffelpreis");
    else if (art == STAFFELMENGE) wege << QStringLiteral("@staffelmenge");
    return wege;
}

// The front entry is the signature of the most stable path, because dom_rollensignaturen sorts
// before it collects.
QString erste_signatur(const Json& rollen, const QString& rolle) {
    const Json& liste = glied(rollen, s(rolle));
    return liste.is_array() && !liste.empty() && liste.front().is_string() ? q(liste.front().get<std::string>())
                                                                            : QString();
}

}  // namespace

const QStringList& LAYOUTROLLEN() {
    static const QStringList rollen = {PREIS, BEZEICHNUNG, NUMMER, STAFFEL, STAFFELMENGE};
    return rollen;
}

// ---- Recogniser answer and findings ----------------------------------------------------

Json seitenfunde(const Json& antwort) {
    Json karte = Json::object();
    const Json& liste = glied(antwort, "seite");
    if (!liste.is_array()) return karte;
    for (const Json& e : liste) {
        // Later code takes the mere presence of a kind in this map as proof that the page shows
        // it, so entries not found or without a selector must not get in.
        if (!e.is_object() || !wahr_von(e, "gefunden")) continue;
        if (text_von(e, "selektor").isEmpty()) continue;
        const Json& art = glied(e, "art");
        if (!art.is_string()) continue;
        karte[art.get<std::string>()] = e;
    }
    return karte;
}

// Numbers and booleans are turned into text, while lists and objects give an empty text like a
// missing value. Callers therefore need just one test for emptiness.
QString datenwert(const Json& daten, const char* schluessel) {
    const Json& w = glied(daten, schluessel);
    if (w.is_string()) return q(w.get<std::string>());
    if (w.is_number() || w.is_boolean()) return basis::json_wert_text(w, basis::JsonStil::kompakt);
    return QString();
}

// For a number field the field's own name picks the data key. A name containing "ean" gives gtin,
// one containing "hersteller" gives mpn, and any other takes sku when the data has one, otherwise
// gtin. An EAN field is thus never filled with the shop's sku.
Json strukturiert(const Json& feld, const QString& art, const Json& daten, const Json& seite) {
    const QString name = basis::falten(text_von(feld, "name"));
    QString schluessel;
    if (art == PREIS) schluessel = QStringLiteral("price");
    else if (art == STAFFEL) schluessel = QStringLiteral("staffelpreis");
    else if (art == STAFFELMENGE) schluessel = QStringLiteral("staffelmenge");
    else if (art == BEZEICHNUNG) schluessel = QStringLiteral("name");
    else if (art == QLatin1String("verfuegbar")) schluessel = QStringLiteral("availability");
    else if (art == NUMMER) {
        if (name.contains(u"ean") || name.contains(u"gtin")) schluessel = QStringLiteral("gtin");
        else if (name.contains(u"hersteller") || name.contains(u"mpn")) schluessel = QStringLiteral("mpn");
        else if (!datenwert(daten, "sku").isEmpty()) schluessel = QStringLiteral("sku");
        else schluessel = QStringLiteral("gtin");
    }
    // Kinds without a data key, such as a base price, and keys without a value end here with null,
    // on which fund_fuer turns to the page.
    if (schluessel.isEmpty() || datenwert(daten, schluessel.toUtf8().constData()).isEmpty()) return Json();
    return datenfund(schluessel, daten, seite, art);
}

Json fund_fuer(const Json& feld, const Json& daten, const Json& seite) {
    const QString art = feldart(feld);
    if (art.isEmpty()) return Json();
    Json f = strukturiert(feld, art, daten, seite);
    if (!f.is_null()) return f;
    const Json& kandidat = seitenfund(seite, art);
    if (leer_oder_null(kandidat)) return Json();
    return seitenfund_satz(kandidat);
}

// Unlike strukturiert there is no stored field whose name could select the number, so the first
// key with a value wins: with sku empty and gtin filled, the finding is @gtin. A kind without a
// data value falls through to the page finding.
Json entdeckungsfund(const QString& art, const Json& daten, const Json& seite) {
    QString schluessel;
    if (art == PREIS) schluessel = QStringLiteral("price");
    else if (art == BEZEICHNUNG) schluessel = QStringLiteral("name");
    else if (art == STAFFEL) schluessel = QStringLiteral("staffelpreis");
    else if (art == STAFFELMENGE) schluessel = QStringLiteral("staffelmenge");
    else if (art == QLatin1String("verfuegbar")) schluessel = QStringLiteral("availability");
    else if (art == NUMMER) {
        for (const char* k : {"sku", "gtin", "mpn"}) {
            if (!datenwert(daten, k).isEmpty()) {
                schluessel = QString::fromLatin1(k);
                break;
            }
        }
    }
    if (!schluessel.isEmpty() && !datenwert(daten, schluessel.toUtf8().constData()).isEmpty())
        return datenfund(schluessel, daten, seite, art);
    const Json& kandidat = seitenfund(seite, art);
    if (leer_oder_null(kandidat)) return Json();
    return seitenfund_satz(kandidat);
}

Json identitaetsfund(const QString& art, const Json& daten, const Json& seite) {
    // The alternatives stay empty here, unlike in datenfund, so an identity taken from the data
    // brings no element paths of the page with it.
    if (art == BEZEICHNUNG && !datenwert(daten, "name").isEmpty())
        return fundsatz(QStringLiteral("@name"), Json::array(), datenwert(daten, "name"), "daten");
    if (art == NUMMER) {
        for (const char* k : {"sku", "gtin", "mpn"}) {
            const QString w = datenwert(daten, k);
            if (!w.isEmpty()) return fundsatz(u'@' + QString::fromLatin1(k), Json::array(), w, "daten");
        }
    }
    const Json& kandidat = seitenfund(seite, art);
    if (leer_oder_null(kandidat)) return Json();
    return seitenfund_satz(kandidat);
}

// ---- Request and reading ---------------------------------------------------------------

QString sperrtext(const Json& sperre, const QString& profil) {
    const QString art = text_von(sperre, "art");
    if (art.isEmpty()) return QString();
    if (art == QLatin1String("anmeldung")) return grund_text(laufgrund::ANMELDUNG, {{u"profil", profil}});
    if (art == QLatin1String("markt")) return grund_text(laufgrund::MARKT, {{u"profil", profil}});
    if (art == QLatin1String("zugriff")) return grund_text(laufgrund::ZUGRIFF, {{u"profil", profil}});
    const QString text = text_von(sperre, "text");
    return text.isEmpty() ? laufgrund::BLOCKIERT.toString() : text;
}

bool preis_gueltig(const Json& daten, const Json& seite) {
    const QString preis = datenwert(daten, "price");
    // The structured price is wrapped as a finding because zahl reads findings. A text without a
    // number does not decide the matter; the price seen on the page is still tried.
    if (!preis.isEmpty() && zahl(fundsatz(QStringLiteral("@price"), Json::array(), preis, "daten"))) return true;
    const Json& sichtbar = seitenfund(seite, PREIS);
    return !leer_oder_null(sichtbar) && zahl(sichtbar).has_value();
}

// This gives 1000, 1450 and 1900 ms for rounds 1, 2 and 3.
int wiederholung_ms(int runde) { return 550 + 450 * runde; }

const QString& ERKENNEN_SCROLL_JS() { return webjs::skript(u"vorlagenlauf/skripte/erkennen_rollen.js"); }

// ---- Layout signatures -----------------------------------------------------------------

Json dom_rollensignaturen(const Json& seite) {
    Json karte = Json::object();
    for (const QString& rolle : LAYOUTROLLEN()) {
        const Json& fund = seitenfund(seite, rolle);
        QStringList kandidaten;
        kandidaten << text_von(fund, "selektor") << textliste(fund, "varianten");
        QStringList wege;
        for (const QString& w : kandidaten) {
            // Paths starting with @ name structured data and have no position on the page, so they
            // say nothing about its layout.
            if (w.isEmpty() || w.startsWith(u'@') || wege.contains(w)) continue;
            // A score of -1000 or less rules a path out altogether instead of merely ranking it
            // last.
            if (weg_punkte(Json(s(w))) > -1000) wege << w;
        }
        // The sort is stable, so paths with equal scores keep the recogniser's order, in which the
        // selector precedes its alternatives. The first signature becomes part of the layout key
        // and must not vary between pages of one layout.
        std::stable_sort(wege.begin(), wege.end(), [](const QString& a, const QString& b) {
            return weg_punkte(Json(s(a))) > weg_punkte(Json(s(b)));
        });
        QStringList signaturen;
        for (const QString& w : wege) {
            // Different paths can reduce to the same signature; it is kept once, at the rank of
            // its best path.
            const QString sig = db::Datenbank::_selektor_signatur(w);
            if (!sig.isEmpty() && !signaturen.contains(sig)) signaturen << sig;
        }
        // A role without a signature is left out instead of stored as an empty list.
        // layout_geeignet relies on this when it tests for mere presence.
        if (!signaturen.isEmpty()) karte[s(rolle)] = basis::json_liste(signaturen);
    }
    return karte;
}

// A set is enough on the variant's side, since the match only asks whether the page's best
// signature occurs among the variant's. Ranking matters for the page alone.
std::map<QString, std::set<QString>> vorlagen_dom_signaturen(const Json& variante) {
    std::map<QString, std::set<QString>> karte;
    const Json& felder = glied(variante, "felder");
    if (!felder.is_array()) return karte;
    for (const Json& feld : felder) {
        const QString art = feldart(feld);
        if (art.isEmpty()) continue;
        QStringList wege;
        wege << text_von(feld, "selektor") << db::wegliste(feld, "selektor_alt");
        for (const QString& w : wege) {
            if (w.isEmpty() || w.startsWith(u'@')) continue;
            const QString sig = db::Datenbank::_selektor_signatur(w);
            if (!sig.isEmpty()) karte[art].insert(sig);
        }
    }
    return karte;
}

int vorhandene_layoutvariante(const Json& felder, const Json& funde, const Json& seite, const Json& varianten) {
    // The match has two stages. Signatures first exclude variants whose structure differs, then
    // the paths actually found must confirm price and identity. kern holds the one stable path per
    // kind for that second stage.
    std::map<QString, QString> kern;
    if (felder.is_array() && funde.is_array()) {
        // The two lists run in parallel; taking the shorter length keeps the loop within both if
        // they differ.
        const std::size_t n = std::min(felder.size(), funde.size());
        for (std::size_t i = 0; i < n; ++i) {
            const QString art = feldart(felder[i]);
            const QString weg = leer_oder_null(funde[i]) ? QString() : stabiler_weg(funde[i]);
            // If two fields share a kind, the later path replaces the earlier one.
            if (!art.isEmpty() && !weg.isEmpty()) kern[art] = weg;
        }
    }
    // Without a usable path for the price no variant can be confirmed, so the search ends before
    // any comparison.
    if (!kern.count(PREIS)) return -1;
    const bool gestaffelt = kern.count(STAFFEL) != 0;
    const Json rollen = dom_rollensignaturen(seite);
    if (!varianten.is_array()) return -1;
    int v = -1;
    for (const Json& variante : varianten) {
        // The position advances before any of the skips below, so it stays in step with varianten
        // and can be returned as an index.
        ++v;
        const Json& vfelder = glied(variante, "felder");
        std::set<QString> arten;
        if (vfelder.is_array()) {
            for (const Json& feld : vfelder) {
                const QString a = feldart(feld);
                if (!a.isEmpty()) arten.insert(a);
            }
        }
        // A page with tier prices and a variant without them, or the reverse, are different
        // layouts even if all other paths agree.
        if ((arten.count(STAFFEL) != 0) != gestaffelt) continue;
        const auto signaturen = vorlagen_dom_signaturen(variante);
        const auto hat = [&](const QString& rolle, const QString& sig) {
            const auto it = signaturen.find(rolle);
            return it != signaturen.end() && it->second.count(sig) != 0;
        };
        const QString preis_sig = erste_signatur(rollen, PREIS);
        // A price known only from structured data has no signature. The check is then skipped and
        // the decision left to the path comparison below.
        if (!preis_sig.isEmpty() && !hat(PREIS, preis_sig)) continue;
        bool identitaet_geprueft = false, identitaet_gleich = false;
        // Only roles with a signature on both sides are compared, and one agreement is enough: a
        // differing name position with an equal number position passes. If neither role can be
        // compared, the variant is not excluded.
        for (const QString& rolle : {BEZEICHNUNG, NUMMER}) {
            const QString sig = erste_signatur(rollen, rolle);
            if (sig.isEmpty() || !signaturen.count(rolle)) continue;
            identitaet_geprueft = true;
            identitaet_gleich = identitaet_gleich || hat(rolle, sig);
        }
        if (identitaet_geprueft && !identitaet_gleich) continue;
        if (gestaffelt) {
            const QString sig = erste_signatur(rollen, STAFFEL);
            if (!sig.isEmpty() && !hat(STAFFEL, sig)) continue;
        }
        std::set<QString> bestaetigt;
        if (vfelder.is_array()) {
            for (const Json& feld : vfelder) {
                const QString a = feldart(feld);
                const auto it = kern.find(a);
                // Here the whole path must agree, not just its signature. If the page's path for
                // the price is @price, a variant with quite different price selectors still
                // confirms it, because feldwege adds that key.
                if (it != kern.end() && feldwege(feld, a).contains(it->second)) bestaetigt.insert(a);
            }
        }
        // Price and at least one identity kind must be confirmed, plus the tier price on a tiered
        // page. The first variant to meet this wins, so the order of the list decides between
        // several.
        if (bestaetigt.count(PREIS) && (bestaetigt.count(BEZEICHNUNG) || bestaetigt.count(NUMMER)) &&
            (!gestaffelt || bestaetigt.count(STAFFEL)))
            return v;
    }
    return -1;
}

// ---- Learning a layout -----------------------------------------------------------------

Layoutschluessel layoutschluessel(const Json& rollensignaturen, const QString& art) {
    Layoutschluessel schluessel;
    for (const QString& rolle : LAYOUTROLLEN()) {
        const QString sig = erste_signatur(rollensignaturen, rolle);
        if (!sig.isEmpty()) schluessel.emplace_back(rolle, sig);
    }
    // The kind of page is part of the key, so a single-price page and a tiered page with the same
    // signatures collect evidence separately.
    schluessel.emplace_back(QStringLiteral("seitenart"), art.isEmpty() ? QStringLiteral("unbekannt") : art);
    // Sorting makes equal layouts give equal keys whatever the order of the roles. With signatures
    // P for the price and B for the name on a single-price page, the key is (bezeichnung, B),
    // (preis, P), (seitenart, einzel).
    std::sort(schluessel.begin(), schluessel.end());
    schluessel.erase(std::unique(schluessel.begin(), schluessel.end()), schluessel.end());
    return schluessel;
}

bool layout_geeignet(const Json& rollensignaturen) {
    return rollensignaturen.contains("preis") &&
           (rollensignaturen.contains("nummer") || rollensignaturen.contains("bezeichnung"));
}

QString auto_vorlagenname(const Json& varianten) {
    std::set<QString> namen;
    if (varianten.is_array()) {
        for (const Json& v : varianten) namen.insert(text_von(v, "name"));
    }
    // Gaps are filled: with numbers 1 and 3 taken the result ends in 2. The loop ends because the
    // set of names is finite.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Automatisch erkannt ") + QString::number(n);
        if (!namen.count(name)) return name;
    }
}

// ---- Assignment without a price --------------------------------------------------------

std::optional<OhnePreis> ohne_preis_waehlen(const Json& varianten, const std::map<QString, QString>& bestes,
                                            const Json& zustand, const Json& seite, const Json& daten,
                                            const Json& formbasis, const QString& vorlage_name) {
    // A candidate carries its own copy of the field list, since the identity fields are redirected
    // per variant and the stored variants must stay unchanged. identitaet counts the kinds found,
    // from 0 to 2; automatisch counts the fields taken over from a finding.
    struct Kandidat {
        int nummer;
        Json felder;
        int identitaet;
        int automatisch;
        int form;
    };
    std::vector<Kandidat> kandidaten;
    const bool hat_zustand = !text_von(zustand, "art").isEmpty();
    if (!varianten.is_array()) return std::nullopt;
    int v = -1;
    for (const Json& variante : varianten) {
        ++v;
        Json liste = Json::array();
        std::set<QString> identitaet;
        int uebernommen = 0;
        const Json& felder = glied(variante, "felder");
        if (felder.is_array()) {
            int f = -1;
            for (const Json& feld : felder) {
                // The field's position counts every entry of the list, because together with the
                // variant's position it forms the key into bestes.
                ++f;
                Json kopie = feld;
                const QString art = feldart(feld);
                if (art == BEZEICHNUNG || art == NUMMER) {
                    // The variant's own path read this field on the page, so its selectors are
                    // left as they are.
                    if (!bestes_von(bestes, v, f).isEmpty()) {
                        identitaet.insert(art);
                    } else {
                        const Json fund = identitaetsfund(art, daten, seite);
                        if (!fund.is_null() && !text_von(fund, "text").isEmpty()) {
                            // The first path becomes the selector and the rest the alternatives.
                            // If there is no path the field keeps what it stored, and the kind
                            // still counts as found because the page gave its text.
                            const QStringList wege = ausweichwege(feld, fund);
                            if (!wege.isEmpty() && kopie.is_object()) {
                                kopie["selektor"] = s(wege.first());
                                kopie["selektor_alt"] = basis::json_liste(wege.mid(1));
                            }
                            identitaet.insert(art);
                            ++uebernommen;
                        }
                    }
                }
                liste.push_back(std::move(kopie));
            }
        }
        const int form = form_score(variante, formbasis, vorlage_name);
        // Without a price, a variant needs both name and number, or a page state together with a
        // form score of at least 8. A variant with only the name found and a score of 9 is
        // admitted when the page reports a state and rejected when it does not.
        if (identitaet.size() == 2 || (hat_zustand && form >= 8))
            kandidaten.push_back({v, std::move(liste), int(identitaet.size()), uebernommen, form});
    }
    if (kandidaten.empty()) return std::nullopt;
    // More identity kinds win, then the higher form score, then the shorter field list, whose size
    // is negated for that. With two kinds and score 5 each, four fields beat six, as -4 is greater
    // than -6. On a full tie the earlier variant stays first.
    std::stable_sort(kandidaten.begin(), kandidaten.end(), [](const Kandidat& a, const Kandidat& b) {
        return std::make_tuple(a.identitaet, a.form, -int(a.felder.size())) >
               std::make_tuple(b.identitaet, b.form, -int(b.felder.size()));
    });
    Kandidat& k = kandidaten.front();
    OhnePreis wahl;
    wahl.nummer = k.nummer;
    wahl.felder = std::move(k.felder);
    wahl.automatisch = k.automatisch > 0;
    const QString name = text_von(varianten[std::size_t(k.nummer)], "name");
    // With a known page state the reason names that state, using a general text when the state has
    // none. Otherwise the identity alone led to the variant, and the reason says it was assigned.
    if (hat_zustand) {
        const QString text = text_von(zustand, "text");
        wahl.grund = grund_text(laufgrund::BEIBEHALTEN, {{u"zustand", text.isEmpty() ? laufgrund::OHNE_PRODUKTDATEN.toString() : text},
                                                     {u"vorlage", name}});
    } else {
        wahl.grund = grund_text(laufgrund::ZUGEORDNET, {{u"vorlage", name}});
    }
    return wahl;
}

// ---- Candidate scoring -----------------------------------------------------------------

Erkennungslage erkennungslage(const Json& daten, const Json& seite, const Json& varianten,
                              const std::map<QString, QString>& bestes) {
    Erkennungslage lage;
    const Json& staffel = seitenfund(seite, STAFFEL);
    // Structured data must give both the tier price and its quantity, whereas on the page a tier
    // price with a readable number is enough.
    lage.staffel_erkannt = (!datenwert(daten, "staffelpreis").isEmpty() && !datenwert(daten, "staffelmenge").isEmpty()) ||
                           (!leer_oder_null(staffel) && zahl(staffel).has_value());
    std::set<QString> exakt;
    if (varianten.is_array()) {
        int v = -1;
        for (const Json& variante : varianten) {
            ++v;
            const Json& felder = glied(variante, "felder");
            if (!felder.is_array()) continue;
            int f = -1;
            for (const Json& feld : felder) {
                ++f;
                // A kind counts as shown if any variant's own paths read it, even when neither the
                // data nor the recogniser found it.
                if (!bestes_von(bestes, v, f).isEmpty()) exakt.insert(feldart(feld));
            }
        }
    }
    lage.hat_name = !datenwert(daten, "name").isEmpty() || seite.contains("bezeichnung") || exakt.count(BEZEICHNUNG);
    lage.hat_nummer = !datenwert(daten, "sku").isEmpty() || !datenwert(daten, "gtin").isEmpty() ||
                      !datenwert(daten, "mpn").isEmpty() || seite.contains("nummer") || exakt.count(NUMMER);
    return lage;
}

bool seite_fremd(const Json& daten, const Json& seite, const Json& formbasis) {
    bool widerspruch = false, bestaetigt = false;
    const std::pair<const QString&, const char*> arten[] = {{BEZEICHNUNG, NAMENSFELD}, {NUMMER, NUMMERNFELD}};
    for (const auto& [art, feldname] : arten) {
        const Json fund = identitaetsfund(art, daten, seite);
        // An identity that is missing or blank speaks neither for nor against the article.
        if (text_von(fund, "text").trimmed().isEmpty()) continue;
        if (widerspricht(feldname, fund, formbasis)) widerspruch = true;
        else bestaetigt = true;
    }
    // One agreement outweighs a contradiction: a changed name with a matching number is still the
    // same product. A contradicting name with no number shown makes the page foreign, and a page
    // showing neither is not foreign.
    return widerspruch && !bestaetigt;
}

QString fremde_seite_grund() {
    return laufgrund::FREMDE_SEITE.toString();
}

Json kandidaten_bewerten(const Json& varianten, const std::map<QString, QString>& bestes,
                         const std::map<QString, Json>& treffer, const Json& daten, const Json& seite,
                         const Erkennungslage& lage) {
    const bool identitaet = lage.hat_name && lage.hat_nummer;
    std::vector<Json> kandidaten;
    if (!varianten.is_array()) return Json::array();
    int v = -1;
    for (const Json& variante : varianten) {
        ++v;
        Json felder = Json::array(), funde = Json::array();
        QStringList fehlend;
        int preis_ok = 0, automatisch = 0, exakt = 0, gelesen = 0, pflicht = 0;
        // Either the variant's declared kind or a single tier field makes it a tiered variant for
        // the scoring.
        bool hat_preis = false, ist_staffel = text_von(variante, "art") == STAFFEL;
        const Json& liste = glied(variante, "felder");
        if (liste.is_array()) {
            int f = -1;
            for (const Json& gespeichert : liste) {
                ++f;
                Json feld = gespeichert;
                hat_preis = hat_preis || wahr_von(gespeichert, "ist_preis");
                ist_staffel = ist_staffel || feldart(gespeichert) == STAFFEL;
                // Image fields are carried along but not counted as required. A null is added to
                // funde for them, since the two lists must stay parallel for the layout match.
                if (db::ist_produktbild_feld(gespeichert)) {
                    felder.push_back(std::move(feld));
                    funde.push_back(Json());
                    continue;
                }
                ++pflicht;
                QString text = bestes_von(bestes, v, f);
                Json fund;
                // A field read by its own path keeps its selectors, and its entry in funde stays
                // null. Only fields that read nothing are looked up among the recogniser's
                // findings.
                if (!text.isEmpty()) {
                    ++exakt;
                } else {
                    fund = fund_fuer(gespeichert, daten, seite);
                    if (!fund.is_null()) {
                        text = text_von(fund, "text");
                        const QStringList wege = ausweichwege(gespeichert, fund);
                        // Without any path the field keeps what it stored.
                        if (!wege.isEmpty() && feld.is_object()) {
                            feld["selektor"] = s(wege.first());
                            feld["selektor_alt"] = basis::json_liste(wege.mid(1));
                        }
                        ++automatisch;
                    }
                }
                const QString name = text_von(gespeichert, "name");
                if (!text.isEmpty() && wahr_von(gespeichert, "ist_preis")) {
                    // A price counts as read only if a number can be taken from it. For a value
                    // from the variant's own path there is no finding, so the hit stored under the
                    // same field key is examined instead.
                    Json bezug = fund;
                    if (bezug.is_null()) {
                        const auto it = treffer.find(feldschluessel(v, f));
                        if (it != treffer.end()) bezug = it->second;
                    }
                    if (zahl(bezug)) {
                        ++preis_ok;
                        ++gelesen;
                    } else {
                        // Text was there but gave no number, so the field is listed as open with
                        // that cause, unlike a field for which nothing was found.
                        fehlend << vorlagen::offenes_feld(laufgrund::OFFEN_KEINE_ZAHL, name);
                    }
                } else if (!text.isEmpty()) {
                    ++gelesen;
                } else {
                    fehlend << name;
                }
                felder.push_back(std::move(feld));
                funde.push_back(std::move(fund));
            }
        }
        // A variant that has price fields but could read none is dropped, however well its other
        // fields fit. One without any price field passes this test.
        if (hat_preis && preis_ok == 0) continue;
        bool datenpreis = false;
        for (const Json& feld : felder) datenpreis = datenpreis || text_von(feld, "selektor") == QLatin1String("@price");
        // A price taken from the page by an element path could belong to something else there, so
        // both name and number must be shown. A price field pointing to the structured data needs
        // no such support.
        if (hat_preis && !datenpreis && !identitaet) continue;
        // On a page with tier prices a tiered variant gains 20 and others nothing. On a page
        // without them a tiered variant loses 12 and others gain 4.
        const int artbonus = lage.staffel_erkannt ? (ist_staffel ? 20 : 0) : (ist_staffel ? -12 : 4);
        // For a single-price variant on a page without tiers, with price and name read exactly and
        // the number taken from a finding, this is 10 + 6 + 2 + 3 + 4 = 25. If the number is
        // missing instead, it is 10 + 6 + 0 + 2 + 4 - 0.25 = 21.75.
        const double punkte =
            10.0 * preis_ok + 3.0 * exakt + 2.0 * automatisch + gelesen + artbonus - 0.25 * double(fehlend.size());
        Json k = Json::object();
        k["nummer"] = v;
        k["felder"] = std::move(felder);
        k["funde"] = std::move(funde);
        k["preis_ok"] = preis_ok;
        k["gelesen"] = gelesen;
        k["auto"] = automatisch;
        k["exakt"] = exakt;
        k["fehlend"] = basis::json_liste(fehlend);
        k["punkte"] = punkte;
        k["pflichtfelder"] = pflicht;
        // A variant with nothing but image fields has no required field and is never complete,
        // although nothing is listed as open.
        k["vollstaendig"] = pflicht > 0 && fehlend.isEmpty();
        kandidaten.push_back(std::move(k));
    }
    std::stable_sort(kandidaten.begin(), kandidaten.end(), [](const Json& a, const Json& b) {
        const auto schluessel = [](const Json& k) {
            // Equal points are decided by more exactly read fields, then by the shorter field
            // list. The stable sort leaves the earlier variant first if all three agree.
            return std::make_tuple(glied(k, "punkte").get<double>(), ganz(k, "exakt"), -int(glied(k, "felder").size()));
        };
        return schluessel(a) > schluessel(b);
    });
    Json aus = Json::array();
    for (Json& k : kandidaten) aus.push_back(std::move(k));
    return aus;
}

QString anpassungsgrund(const Json& beste, const QString& variantenname, const QStringList& lernmeldungen) {
    const QStringList fehlend = textliste(beste, "fehlend");
    const QString text = grund_text(fehlend.isEmpty() ? laufgrund::ANGEPASST : laufgrund::ANGEPASST_OFFEN,
                              {{u"vorlage", variantenname},
                               {u"gelesen", vorlagen::grund_zahl(ganz(beste, "gelesen"))},
                               {u"felder", vorlagen::grund_zahl(ganz(beste, "pflichtfelder"))},
                               {u"offen", fehlend.mid(0, 3).join(QStringLiteral(", "))}});
    return vorlagen::grund_mit_gelerntem(text, lernmeldungen);
}

// ---- Discovery -------------------------------------------------------------------------

Entdeckung entdeckte_felder(const Json& daten, const Json& seite, const Json& formbasis) {
    Entdeckung e;
    Json preis = entdeckungsfund(PREIS, daten, seite);
    Json name = entdeckungsfund(BEZEICHNUNG, daten, seite);
    Json nummer = entdeckungsfund(NUMMER, daten, seite);
    // A name or number that contradicts the article does not count as identity.
    if (!name.is_null() && widerspricht(NAMENSFELD, name, formbasis)) name = Json();
    if (!nummer.is_null() && widerspricht(NUMMERNFELD, nummer, formbasis)) nummer = Json();
    // The price is tested before the identity, so a page lacking both reports kein_preis. That
    // outcome matters to the caller, which then tries the assignment without a price.
    if (preis.is_null() || !zahl(preis)) {
        e.ausgang = Entdeckung::kein_preis;
        return e;
    }
    if (name.is_null() && nummer.is_null()) {
        e.ausgang = Entdeckung::keine_identitaet;
        return e;
    }
    struct Zeile {
        const QString& art;
        const char* name;
        bool ist_preis;
    };
    static const QString GRUNDPREIS = QStringLiteral("grundpreis"), VERFUEGBAR = QStringLiteral("verfuegbar");
    // The order of this table is the order of the resulting field list.
    const Zeile tabelle[] = {{PREIS, "Preis", true},
                             {BEZEICHNUNG, NAMENSFELD, false},
                             {NUMMER, NUMMERNFELD, false},
                             {STAFFEL, "Staffelpreis", true},
                             {STAFFELMENGE, "Staffelmenge", false},
                             {GRUNDPREIS, "Grundpreis", true},
                             {VERFUEGBAR, "Verfügbarkeit", false}};
    bool staffel = false;
    for (const Zeile& z : tabelle) {
        Json fund;
        if (z.art == PREIS && !preis.is_null()) fund = preis;
        else if (z.art == BEZEICHNUNG && !name.is_null()) fund = name;
        else if (z.art == NUMMER && !nummer.is_null()) fund = nummer;
        else fund = entdeckungsfund(z.art, daten, seite);
        if (fund.is_null()) continue;
        // A tier price or base price without a readable number is left out, and the remaining
        // fields are still built.
        if (z.ist_preis && !zahl(fund)) continue;
        // There is no stored field to fall back on here, so ausweichwege is given one without any
        // paths.
        const Json leer = Json{{"selektor", ""}, {"selektor_alt", Json::array()}};
        const QStringList wege = ausweichwege(leer, fund);
        // A field without a path could not be read again later. It is skipped before either list
        // grows, which keeps felder and funde the same length.
        if (wege.isEmpty()) continue;
        Json f = Json::object();
        f["name"] = z.name;
        f["selektor"] = s(wege.first());
        f["selektor_alt"] = basis::json_liste(wege.mid(1));
        f["ist_preis"] = z.ist_preis;
        staffel = staffel || feldart(f) == STAFFEL;
        e.felder.push_back(std::move(f));
        e.funde.push_back(std::move(fund));
    }
    // The kind depends on whether a tier price field was really built, not on tiers being merely
    // suggested by the page. It later becomes the seitenart part of the layout key.
    e.art = staffel ? STAFFEL : QStringLiteral("einzel");
    e.ausgang = Entdeckung::felder_gefunden;
    return e;
}

Json felder_zusammenfuehren(const Json& variantenfelder, const Json& entdeckt) {
    const auto schluessel = [](const Json& feld) {
        // A field whose kind is not recognised is matched by its folded name, so such fields are
        // replaced only by one of the same name.
        const QString art = feldart(feld);
        return art.isEmpty() ? basis::falten(text_von(feld, "name")) : art;
    };
    // A vector is used instead of a map because the fields left over are appended in the order
    // they were found.
    std::vector<std::pair<QString, Json>> offen;  // discovery order
    if (entdeckt.is_array()) {
        for (const Json& f : entdeckt) {
            const QString k = schluessel(f);
            const auto it = std::find_if(offen.begin(), offen.end(), [&](const auto& p) { return p.first == k; });
            // A later field of the same key replaces the earlier one, as a map would.
            if (it != offen.end()) it->second = f;
            else offen.emplace_back(k, f);
        }
    }
    Json liste = Json::array();
    if (variantenfelder.is_array()) {
        for (const Json& feld : variantenfelder) {
            const QString k = schluessel(feld);
            const auto it = std::find_if(offen.begin(), offen.end(), [&](const auto& p) { return p.first == k; });
            if (it != offen.end()) {
                liste.push_back(it->second);
                // A discovered field is used up by the first variant field with its key. If the
                // variant holds preis, nummer, nummer and discovery found preis, nummer,
                // verfuegbar, the result is the found price, the found number, the variant's
                // second number and, appended at the end, the availability.
                offen.erase(it);
            } else {
                liste.push_back(feld);
            }
        }
    }
    for (auto& [k, f] : offen) liste.push_back(f);
    return liste;
}

}  // namespace vorlagenlauf
