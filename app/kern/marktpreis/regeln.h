#pragma once
// The rules that turn the price readings of one market page into one market price, and that
// compare prices and market names between the markets of a market check. Pure functions: no
// state, no output, no storage; the same inputs give the same result in one interface
// language. None of them throws for the inputs the market check gives.

#include "basis/json.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <set>

namespace marktpreis {

// Comparison key of a market or profile name: fully case-folded ("ß" -> "ss"), the runs of
// [a-z0-9äöüß] joined by one blank, everything else dropped ("Markt Köln-Süd (Filiale 12)"
// -> "markt köln süd filiale 12", "Café" -> "caf"). Empty for an empty name or one made of
// other characters only. Never fails.
QString _marktname_schluessel(QStringView name);
QString _marktname_schluessel(const basis::Json& name);  // null and non-texts as their text form

// The amount of a price value (a price text, a number, or null) as preise::zahl_aus_daten
// reads it; nullopt unless it is above 0. The currency plays no part. Never fails.
std::optional<double> _preis_betrag(const basis::Json& wert);
std::optional<double> _preis_betrag(QStringView wert);

// Whether two amounts name the same price: a difference of at most max(0.02, 1.5 % of the
// higher one), or a quotient within 0.012 of a VAT factor (1.07, 1.19). Bounds inclusive and
// computed in doubles as written, so the rounding of the operations decides at a bound
// (1.00 / 1.02 do not agree). Missing or zero on either side: false. Symmetric.
bool _preise_vertraeglich(std::optional<double> a, std::optional<double> b);

// One market's price decision.
struct Preisentscheidung {
    QString preis;         // the chosen source's `preis` as text; empty: no price chosen
    bool konflikt = false; // the usable sources contradict each other
    QString nachweis;      // how it was decided; empty when no source had a usable price

    bool operator==(const Preisentscheidung&) const = default;
    // {preis, konflikt, nachweis} in this order.
    basis::Json als_json() const;
};

// Pack quantities named in a product text: the numbers n from 2 to 100 of the
// non-overlapping matches of "\b(\d{1,3})\s*[x×]\s*\d" in the case-folded text
// ("24 x 0,5 l, 12 x 1 l" -> {12, 24}; "6er Pack", "1 x 500 g" -> {}).
std::set<int> packmengen(QStringView produkttext);

// Decides one market's price from its price sources. `quellen` is a list of records with
// `art` ("preisstelle", "sichtbar", "produktdaten"; anything else ranks last), `preis` (text,
// numbers accepted) and `quelle` (the translated label); null counts as an empty list, and
// entries that are no records or have no usable amount are passed over. The leading source
// (lowest rank, stable) wins when every other usable source agrees with it; with exactly two
// usable sources whose quotient is within 0.03 of a pack quantity of `produkttext`, the
// higher one is the pack price; otherwise it is a conflict whose evidence lists every usable
// reading. The caller's records are not changed. Never fails.
Preisentscheidung marktcheck_preisentscheidung(const basis::Json& quellen, QStringView produkttext = {});

}  // namespace marktpreis
