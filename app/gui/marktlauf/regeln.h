#pragma once
// The market run's rules that need no page: its constants and reason texts, the identity
// test, the price status, the fall-back merge, the counters, the orders of hit lists, the
// de-duplication, the completion of a read hit, the rating of a product page, the search
// engine plan, its quota and ranking, and the judging of a candidate product page. Every
// function works on the hit records it is given (shared, changed in place where it says so)
// and keeps no state.

#include "basis/json.h"
#include "websuche/websuche.h"
#include "marktlauf/lauf.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace marktlauf {

// Page time-outs, page limits, enough-hits thresholds and time budgets, in ms where named so.
inline constexpr int SUCHSEITE_TIMEOUT_MS = 12000;
inline constexpr int DETAIL_TIMEOUT_MS = 12000;
inline constexpr int MAX_PRODUKTSEITEN = 6;
inline constexpr int MAX_SHOP_PRODUKTSEITEN_MIT_SUCHFALLBACK = 3;
inline constexpr int MAX_SUCHSEITEN = 3;
inline constexpr int GENUG_BESTAETIGT = 3;
inline constexpr int GENUG_BRAUCHBAR = 5;
inline constexpr int HAENDLER_BUDGET_MS = 15000;
inline constexpr int GESAMT_BUDGET_MS = 210000;
inline constexpr int MINDEST_LADEN_MS = 1500;
// Hits read from one page, result entries taken from one engine list.
inline constexpr int HOECHSTENS_TREFFER = 25;
// Characters of evidence a verified or engine-found hit keeps as `rohtext`.
inline constexpr int ROHTEXT_HOECHSTENS = 400;

// Phrases (already in comparison form) that mark an entry as no product, in their order.
const QStringList& KEIN_PRODUKT_MARKER();
// Page text that asks for a market, branch or delivery area; page text that asks for a login.
// Case-insensitive, Unicode-aware, found anywhere in a text.
const QRegularExpression& STANDORT_RE();
const QRegularExpression& ANMELDUNG_RE();
// The run's own reason texts (German source texts) by state code.
const std::map<QString, QString>& EIGENE_GRUENDE();
// The translated reason text of a state code: the run's own table first, then the page
// scripts' table; empty for a code neither knows or whose text is empty.
QString t_grund(const QString& zustand);

// Reading a hit record: a member as text (missing, null: ""; other values in their text
// form), whether a member counts as set.
QString feld(const basis::Json& satz, const char* name);
bool gesetzt(const basis::Json& satz, const char* name);
// A whole number rounded half to even.
int halb_gerade(double wert);

// What the identity test needs of the wanted product, computed once per run.
struct Identitaet {
    QStringList marke_toks;    // word tokens of the brand
    QStringList produkt_toks;  // identity words of the product designation
    QString kopf;              // last of produkt_toks, "" without
    QString pflicht;           // brand, else kopf, else the term
};
// From the trimmed term, brand and product designation.
Identitaet identitaet(const QString& begriff, const QString& marke, const QString& produkt);
// Whether the texts name the wanted product and no other brand.
bool _passt_identitaet(const Identitaet& id, const QStringList& texte, const QString& marke_feld = QString());

// Confirmed: eig_bestaetigt set, eig_widerspruch not. Usable: _geprueft set, eig_widerspruch
// not, and confirmed when only confirmed hits count.
bool bestaetigt(const basis::Json& satz);
bool brauchbar(const basis::Json& satz, bool nur_bestaetigt);
int _zaehle_bestaetigt(const Trefferliste& liste);
int _zaehle_brauchbar(const Trefferliste& liste, bool nur_bestaetigt);
// With wanted properties: at least GENUG_BESTAETIGT confirmed; without: at least
// GENUG_BRAUCHBAR usable.
bool _genug_treffer(const Trefferliste& liste, bool mit_eigenschaften, bool nur_bestaetigt);
// The confirmed hits, in order (the same records).
Trefferliste nur_bestaetigte(const Trefferliste& liste);

// A hit without price and without a known reason (location, login) gets preis_status
// "nicht_verfuegbar" unless it has a status already. In place.
void _preis_status_setzen(const Trefferliste& liste);
// `gefundene` followed by the fall-back hits whose address is new and which are not
// contradicted; `rueckfall` is emptied; price status set; in the merge order.
Trefferliste _mit_rueckfall(const Trefferliste& gefundene, Trefferliste& rueckfall);

// Stable orders (ascending keys, as named):
// at the budget end: contradicted last, fit (passgenauigkeit, else punkte) high first, priced
// first, cheaper first;
void budget_sortieren(Trefferliste& liste);
// after verification: contradicted last, confirmed first, passgenauigkeit high first, priced
// first, cheaper first;
void pruef_sortieren(Trefferliste& liste);
// after the fall-back merge: as after verification, the fit being passgenauigkeit, else punkte;
void rueckfall_sortieren(Trefferliste& liste);
// without own article: priced first, cheaper first.
void preis_sortieren(Trefferliste& liste);

// The de-duplication key: the trimmed, lower-cased url, else "t:" and the normalised title.
QString dubletten_schluessel(const basis::Json& satz);
// The first hit per key, in order; null handles and records that are no objects dropped.
Trefferliste _ohne_dubletten(const Trefferliste& liste);

// The per-retailer result; `gross_eintrag` is the stored entry's wholesale flag, merged with
// the catalogue's.
Shopergebnis shopergebnis(const QString& domain, const Trefferliste& treffer, const QString& grund,
                          const QString& zustand, bool gross_eintrag);
Zusammenfassung zusammenfassung(const QString& begriff, const std::vector<Shopergebnis>& ergebnisse,
                                bool abgebrochen);

// Whether a read hit may stand for the retailer at `domain`: its address is empty, or http(s)
// on a host of that retailer.
bool auf_haendler(const basis::Json& satz, const QString& domain);
// Completes a read hit: preis, waehrung, domain, shop (display name of `domain`), promotion.
void vervollstaendigen(basis::Json& satz, const QString& domain);
// Promotion facts and reason of a hit, in place; returns the record.
basis::Json& _aktion_markieren(basis::Json& eintrag);
// Whether the hit's title marks it as no product (recipe, guide, category ...).
bool _ist_kein_produkt(const basis::Json& e);
// Rates the wanted properties on the hit's title and rohtext: eig_bestaetigt,
// eig_widerspruch, the findings added to gruende; with `begriff` (a run without own article)
// also passgenauigkeit = fit times factor.
void eigenschaften_bewerten(basis::Json& satz, const QStringList& eigenschaften,
                            const std::optional<QString>& begriff);
// "  (n Einträge auf der Seite passten nicht zum Suchbegriff.)" in the interface language; "" for 0.
QString verworfen_hinweis(int verworfen);

// Rates a verified hit again on its product page's property text: findings replaced,
// _geprueft set, rohtext the evidence; with `begriff` also passgenauigkeit.
void seite_bewerten(basis::Json& satz, const QString& eigenschaftstext, const QStringList& eigenschaften,
                    const std::optional<QString>& begriff);

// The engine plan: (engine, search text) pairs, at most MAX_SUCHSEITEN.
using Plan = std::vector<std::pair<QString, QString>>;
Plan maschinen_plan(const QStringList& maschinen, const QStringList& suchvarianten, const QString& begriff,
                    bool mit_eigenschaften);
// The time-out of a page load with `rest_ms` of the retailer's budget left: the page's own
// `basis_timeout`, never more than the rest; none (no load starts) with MINDEST_LADEN_MS or less.
std::optional<qint64> lade_frist(double rest_ms, int basis_timeout);
// Candidate pages the engine at `pos` may open: the ceiling of the free product pages over
// the engines left, at least 1.
int detail_quota(int detailseiten, int plan_groesse, int pos);
// Whether the result entry lies on the retailer (host labels, not substrings).
bool gleicher_shop(const websuche::Treffer& eintrag, const QString& domain);
// Ranking key (larger first): product path mark, no editorial mark, fit.
struct Rang {
    int produkt = 0;
    int redaktion = 0;
    int pg = 0;
    auto operator<=>(const Rang&) const = default;
};
Rang rang(const websuche::Treffer& e, const QString& begriff);
// The candidates of one engine list: on the retailer, fitting `pflicht`, ranked, not opened
// yet, at most `quota`.
QList<websuche::Treffer> kandidaten_waehlen(const QList<websuche::Treffer>& gefunden, const QString& domain,
                                            const QString& pflicht, const QString& begriff,
                                            const QSet<QString>& geoeffnet, int quota);

// Whether a page that ended at `endadresse` (after every redirect) lies on the retailer
// `domain`: a web address whose host is the domain or below it (host labels).
bool seite_beim_haendler(const QString& endadresse, const QString& domain);

// Judges a candidate product page from its checked detection result ({daten, seite}); the raw
// hit record of an accepted page, nullopt for a rejected one. With `domain`, the page is judged
// by where it ended (`endadresse`, the address the page shows after its redirects): one that
// ended outside the retailer is rejected, and an accepted one keeps that address as its `url`.
std::optional<basis::Json> kandidat_beurteilen(const basis::Json& erkennung, const websuche::Treffer& kandidat,
                                               const Identitaet& id, const QStringList& eigenschaften,
                                               const QString& begriff, const QString& domain = QString(),
                                               const QString& endadresse = QString());
// The reason of a retailer the engines found nothing for either.
QString aufgabe_grund(const QString& urzustand, int urverworfen);

}  // namespace marktlauf
