#pragma once
// The text of a page's price element or hit tile as the page scripts hand it over: the text a
// person sees, with what they see of its structure marked by four characters of Unicode's
// private use area (the scripts take them out of the page's own text first):
//   STRICH_ANFANG … ALT_ENDE  around a price a person sees struck through ("<del>", a
//                           line-through style, a line drawn over it, a struck box around it);
//   ALT_ANFANG … ALT_ENDE   around a price named old by its markup only ("class=old-price");
//   CENT_GRENZE             before one or two digits set apart right after digits: the cents
//                           of the amount before ("89<sup>99</sup>"), or a footnote's mark after
//                           an amount with its cents ("12,99<sup>1</sup>").
// The page decides no amount; these functions turn the marked text into the text the price
// reader reads, and into the text windows and stored evidence show.

#include <QString>
#include <QStringView>

#include "preise/preistext.h"

#include <initializer_list>
#include <optional>
#include <vector>

namespace preise {

inline constexpr char16_t ALT_ANFANG = u'\uE000';
inline constexpr char16_t ALT_ENDE = u'\uE001';
inline constexpr char16_t CENT_GRENZE = u'\uE002';
inline constexpr char16_t STRICH_ANFANG = u'\uE003';

// Whether `text` holds any of the four marks.
bool hat_marken(QStringView text);

// The text the price reader reads. Cents set apart are joined to the amount before them with
// the decimal separator its grouping leaves free ("89"+"99" → "89,99", "1.299"+"00" →
// "1.299,00", "1,299"+"00" → "1,299.00", "5'609"+"95" → "5'609.95"); after an amount that has
// its cents already they are a footnote's mark and left out ("12,99¹ €" is 12,99 €). A struck
// part is never read: a person reads the price that is not crossed out, and where only a struck
// price is shown beside other text ("<s>29,99 €</s> ausverkauft") none; a struck price with
// nothing else in the text is its element's own (an old price's place) and stays. A part named old by its markup only is
// dropped where the rest of the text still reads as an amount (with a currency where the old
// part had one); where nothing else holds an amount it is kept, since a person sees it as the
// only price shown (a shop's "regular-price" class on an article without an offer). Unpaired
// marks are taken out.
QString lesetext(QStringView markiert);

// What a person sees, with the marks taken out: the cents joined as in lesetext, a footnote's
// mark set apart by a blank, old parts kept and set apart by a blank. For display; stored texts that are read again take lesetext.
QString sichttext(QStringView markiert);

// The price of a search hit or a tile from the marked texts a page script handed over: the text
// of its price element read as a price field's (unless all it shows is struck through and a tile
// text is there), else the tile's text read as a field that names
// no price (a size or a count in it is no price, nor, in a tile that names a currency, a number
// not written as an amount: a title's "Leuchte 25" beside "statt 1.299,00 €"); a tile that names
// no currency gives its one amount with cents ("Weizenmehl Type 405 AKTION! 3.96"). Nothing
// where no text gives a price.
// Every hit reader takes its amount from here.
Preisfund trefferpreis(QStringView preis_text, QStringView kachel_text = {});

// The tax note of the amount trefferpreis takes from the same texts: gross where "inkl. MwSt.",
// "brutto" or "inc. VAT" stands by it (the nearest amount within a few characters), net where
// "zzgl. MwSt.", "netto", "exkl." or "ex. VAT" does. Where another amount of its text carries
// the other note and the two contradict (the net one above the gross one), the note is unclear
// and neither is set. All false where the reader takes no amount.
struct Steuervermerk {
    bool brutto = false;
    bool netto = false;
    bool unklar = false;
};
Steuervermerk steuervermerk(QStringView preis_text, QStringView kachel_text = {});

// The amount of the text's struck-through or old part, where it has one.
std::optional<double> altbetrag(QStringView markiert);

// Whether the only amount `markiert` shows is struck through or old ("<s>99,99 €</s>" alone).
bool nur_altpreis(QStringView markiert);

// Whether the marked text `markiert` shows the amount `betrag` as an old price: in a struck or
// old part, or with an old or recommended price's word in the amount's own phrase ("statt
// 1.299,00 €", "UVP 899,00 €", "29,99 € UVP"; a line break, a bracket, "|", ";", "·", "•" or
// another amount ends the phrase).
bool als_alt_gezeigt(QStringView markiert, double betrag);

// The price of a hit or a page whose structured data name `daten`: the data's value, unless one
// of the marked texts `markiert` (the price element, the tile or the page, the boxes around
// struck prices) shows that amount as old (als_alt_gezeigt) and `sichtbar`, the price a person
// reads there, is another one; the data then name the old price and `sichtbar` holds.
std::optional<double> datenpreis(std::optional<double> daten, const Preisfund& sichtbar,
                                 std::initializer_list<QStringView> markiert);
std::optional<double> datenpreis(std::optional<double> daten, const Preisfund& sichtbar,
                                 const std::vector<QString>& markiert);

// The price a page shows in place of its data's price `daten` where it shows that amount as
// old: the price `preis_text` and `kachel_text` read (its price element, its tile) where `daten`
// is old in any of them, in `boxen` (the boxes around its struck prices, as the page scripts hand
// them over) or in `seite` (its text); else the price of the first box that shows `daten` as old
// itself. With the marked text the price was read from. Nothing where the data's price stands.
struct Seitenpreis {
    Preisfund fund;
    QString markiert;
};
std::optional<Seitenpreis> statt_datenpreis(std::optional<double> daten, const QString& preis_text,
                                            const QString& kachel_text, const std::vector<QString>& boxen,
                                            const QString& seite);

// Whether the box around a price element, its marked text `umfeld`, lets the element's amount
// `betrag` stand as the price: not where the box shows `betrag` as old (als_alt_gezeigt) or holds
// it alone in a side role ("statt 129,00 €", "UVP 129,00 €"). Another price read there, or
// another amount, lets it stand: the box's elements part what its text joins. An empty box
// says nothing: true.
bool im_umfeld_preis(double betrag, QStringView umfeld);

}  // namespace preise
