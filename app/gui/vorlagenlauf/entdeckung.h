#pragma once
// Template discovery, the page-free half: what the page recogniser answered, turned into
// page findings and finding records; layout signatures of a page and of a variant; the
// match against a stored variant; the key of a new layout; the assignment of a page
// without a price; the scoring of variants on the recogniser's findings; and the field
// list that discovery builds from a page. None of them touches a page or the store.
//
// Records (basis::Json):
//   page finding  {index, art, gefunden, selektor, varianten, text}
//   `seite`       object: field kind -> page finding (found ones with a selector only)
//   finding       {selektor, varianten, text, quelle}; quelle "daten" or "seite"
//   `funde`       array parallel to a field list; null where no finding was used

#include "basis/json.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace vorlagenlauf {

// The five roles by which layouts are compared, in their order.
const QStringList& LAYOUTROLLEN();

// ---- Recogniser answer and findings ----------------------------------------------------

// The map of page findings by kind from a checked recogniser answer (its `seite` list):
// found entries with a non-empty selector; a later entry of a kind replaces an earlier one.
basis::Json seitenfunde(const basis::Json& antwort);

// A member of `daten` as text; "" when missing, null or empty.
QString datenwert(const basis::Json& daten, const char* schluessel);

// The finding from structured data for field `feld` of kind `art`, or null.
basis::Json strukturiert(const basis::Json& feld, const QString& art, const basis::Json& daten,
                         const basis::Json& seite);
// The finding for a template field: structured data first, then the page; null when none.
basis::Json fund_fuer(const basis::Json& feld, const basis::Json& daten, const basis::Json& seite);
// Discovery's finding for one kind (number: the first of sku, gtin, mpn that is present).
basis::Json entdeckungsfund(const QString& art, const basis::Json& daten, const basis::Json& seite);
// The identity finding of the assignment without a price ("bezeichnung" or "nummer").
basis::Json identitaetsfund(const QString& art, const basis::Json& daten, const basis::Json& seite);

// ---- Request and reading ---------------------------------------------------------------

// The run's reason text for a block page (`sperre` {art, text}); "" when `art` is empty.
QString sperrtext(const basis::Json& sperre, const QString& profil);
// Whether the page shows a price that can be read: a structured price with an amount, or a
// page price finding with a number.
bool preis_gueltig(const basis::Json& daten, const basis::Json& seite);
// The wait before repeat `runde` (1, 2, 3) of a discovery request.
int wiederholung_ms(int runde);
// The scroll that makes lazily loaded price blocks appear.
const QString& ERKENNEN_SCROLL_JS();

// ---- Layout signatures -----------------------------------------------------------------

// Page role signatures: role -> list of signatures, most stable path first (object in role
// order; roles without a usable path are missing).
basis::Json dom_rollensignaturen(const basis::Json& seite);
// Variant signatures: kind -> set of signatures over all fields of that kind.
std::map<QString, std::set<QString>> vorlagen_dom_signaturen(const basis::Json& variante);

// The position in `varianten` of the first variant with the page's layout, or -1.
int vorhandene_layoutvariante(const basis::Json& felder, const basis::Json& funde, const basis::Json& seite,
                              const basis::Json& varianten);

// ---- Learning a layout -----------------------------------------------------------------

using Layoutschluessel = std::vector<std::pair<QString, QString>>;
// The layout key: (role, best signature) per role on the page and ("seitenart", art),
// sorted. `art` "" counts as "unbekannt".
Layoutschluessel layoutschluessel(const basis::Json& rollensignaturen, const QString& art);
// Whether a page may become a layout: a price role and a name or number role.
bool layout_geeignet(const basis::Json& rollensignaturen);
// "Automatisch erkannt N" with the smallest N no variant of the list is named.
QString auto_vorlagenname(const basis::Json& varianten);

// ---- Assignment without a price --------------------------------------------------------

struct OhnePreis {
    int nummer = -1;         // the chosen variant's position
    basis::Json felder;      // its fields, identity fields redirected where found
    bool automatisch = false;  // an identity field was taken over from a finding
    QString grund;
};
// The variant a page without a price belongs to, or nullopt when none qualifies.
std::optional<OhnePreis> ohne_preis_waehlen(const basis::Json& varianten, const std::map<QString, QString>& bestes,
                                            const basis::Json& zustand, const basis::Json& seite,
                                            const basis::Json& daten, const basis::Json& formbasis,
                                            const QString& vorlage_name);

// ---- Candidate scoring (checking runs) -------------------------------------------------

struct Erkennungslage {
    bool staffel_erkannt = false;
    bool hat_name = false;
    bool hat_nummer = false;
};
// What the page shows besides the templates' own reading.
Erkennungslage erkennungslage(const basis::Json& daten, const basis::Json& seite, const basis::Json& varianten,
                              const std::map<QString, QString>& bestes);
// Whether the page shows another product: the name or number it shows contradicts the
// article's stored value, and neither of the two agrees with it.
bool seite_fremd(const basis::Json& daten, const basis::Json& seite, const basis::Json& formbasis);
// The run's reason text for a page `seite_fremd` refuses.
QString fremde_seite_grund();
// The admitted candidates, best first (records with the eleven candidate keys).
basis::Json kandidaten_bewerten(const basis::Json& varianten, const std::map<QString, QString>& bestes,
                                const std::map<QString, basis::Json>& treffer, const basis::Json& daten,
                                const basis::Json& seite, const Erkennungslage& lage);
// The result message of an adopted candidate.
QString anpassungsgrund(const basis::Json& beste, const QString& variantenname, const QStringList& lernmeldungen);

// ---- Discovery -------------------------------------------------------------------------

struct Entdeckung {
    enum Ausgang { kein_preis, keine_identitaet, felder_gefunden };
    Ausgang ausgang = kein_preis;
    basis::Json felder = basis::Json::array();
    basis::Json funde = basis::Json::array();
    QString art;  // "staffel" or "einzel"
};
// The fields discovery builds from a page. `formbasis`: the article's stored fields, for the
// identity guard.
Entdeckung entdeckte_felder(const basis::Json& daten, const basis::Json& seite, const basis::Json& formbasis);
// A known layout's field list with the discovered fields put in by field key.
basis::Json felder_zusammenfuehren(const basis::Json& variantenfelder, const basis::Json& entdeckt);

}  // namespace vorlagenlauf
