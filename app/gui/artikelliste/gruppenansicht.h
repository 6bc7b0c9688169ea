#pragma once
// Row rules of the grouped article list (one row per own article number, its sources below it
// when the group is unfolded): availability of a group, tier marks and tier lines of the price
// tooltips, the fold-arrow hit zone, the content of one source row and how it is written into
// the table. None of it needs the list object, so the list fill and the tests use the same
// functions without a window.

#include "db/gruppen.h"
#include "db/zeile.h"
#include "theme/farben.h"

#include <QBrush>
#include <QFont>
#include <QRect>
#include <QTableWidgetItem>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace db {
class Datenbank;
}

class QTableWidget;

namespace artikelliste {

// Leads the name of a source row: eight blanks, "└─", two blanks.
inline const QString BAUM_PRAEFIX = QStringLiteral("        \u2514\u2500  ");
// Begins every price mark behind a price.
inline const QString MARKEN_PRAEFIX = QStringLiteral("  \u00b7 ");
// Stands for a missing price.
inline const QString STRICH = QStringLiteral("\u2014");
// The text, or the dash when it is empty.
inline QString oder_strich(const QString& text) { return text.isEmpty() ? STRICH : text; }
// Width of the fold arrow's zone at the left of a group's name cell, in pixels at 100 % zoom.
inline constexpr int PFEIL_ZONE = 28;
// Longest availability text shown in a group row, in characters.
inline constexpr int VERFUEGBARKEIT_LAENGE = 28;
// A source holds its group's best price when its comparison price differs from it by less than
// this: both come out of separate computations of the same figures.
inline constexpr double BESTPREIS_TOLERANZ = 0.0001;

// Availability of a group row: its text and the colour text of its palette role. The first
// matching rule wins: stale prices, the availability read from a page, all sources priced,
// some priced, none.
std::pair<QString, QString> verfuegbarkeit(const db::Gruppe& gruppe, const theme::Palette& farben);

// The mark behind a tier price: empty for no quantity, "  · Staffel ab 10" for "10+",
// "  · Staffel 5-9" otherwise; the words in the interface's language, the quantity as stored.
QString staffelzusatz(const QString& menge);

// One line per tier, "quantity: price" in German notation, joined by line breaks.
QString staffel_zeilen(const db::Stufen& staffeln);

// Whether a click at viewport x coordinate `x` lies in the fold-arrow zone of the name cell
// `zelle` (its rectangle in the same viewport). The zone grows with the list zoom in percent,
// as the arrow's text does: 28 pixels at 100 %, both edges included. The y coordinate does
// not count.
bool pfeil_getroffen(const QRect& zelle, int x, int zoom = 100);

// What one source row below its group shows, before it becomes table items.
struct Quellenzeile {
    qint64 id = 0;
    QStringList texte;          // one per column of the grouped view (17)
    QString name;               // display name without the tree prefix (copied alone)
    QString url;                // tooltip of every cell but a priced price cell (plain text)
    QString preis_tooltip;      // tooltip of the price cell (plain text); empty without a read price
    bool bester_preis = false;  // the source holds the group's best price (bold)
    bool gelesen_ok = false;    // the last reading succeeded
};

// Builds the source row of `quelle` (a row of table `artikel`) in group `gruppe`.
// `haendler_name` and `shopnummer` are the retailer's own product name and article number read
// from the source's fields (empty when none); `heim_waehrung` is the active market's currency.
Quellenzeile quellenzeile_bauen(const db::Zeile& quelle, const db::Gruppe& gruppe, const QString& haendler_name,
                                const QString& shopnummer, const QString& heim_waehrung);

// A fresh, unchecked check item in column SPALTE_HAKEN of row `zeile`.
void haken_setzen(QTableWidget& tabelle, int zeile);

// Writes `inhalt` into row `zeile` of `tabelle` as fresh items in the colours of `farben`:
// muted text, right-aligned figures, the best price in bold, the name's copy text without the
// tree prefix, the tooltips through fremdtext_tooltip, then a fresh check item that carries the
// source's id (UserRole) and id list (UserRole + 1) and no group key.
void quellenzeile_schreiben(QTableWidget& tabelle, int zeile, const Quellenzeile& inhalt, const theme::Palette& farben);

// The last read value, trimmed, of the source's first field named `feldname`; empty for a
// source without id or without such a field.
QString feldwert(db::Datenbank& datenbank, const db::Zeile& quelle, const QString& feldname);
// The same from a source's field rows.
QString feldwert(const std::vector<db::Zeile>& felder, const QString& feldname);

// The fixed words of group rows, translated once per fill.
struct Gruppentexte {
    Gruppentexte();
    QString netto, brutto, von, aktion, staffel, quellen_tipp, verfuegbar_tipp;
    int notiz = 0;  // column of "Notiz"
};

// What one group row shows, before it becomes table items. The tooltips of the price and
// retailer cells are made when shown (gruppen_tooltip).
struct Gruppenzeile {
    QStringList texte;     // one per column of the grouped view (17)
    QStringList kopien;    // the copied text per column (the name without its fold arrow)
    QStringList tooltips;  // the fixed tooltips per column; empty: none
    QString verfuegbar_farbe;   // colour text of the availability cell
    bool vk_gut = false;        // the own price holds the first place
    bool quellen_links = false; // the sources cell is aligned left (the group has sources)
};

// Builds the group row of `gruppe`. `haendler_bezeichnung` is the retailer's designation of
// the group's single source (ignored for other groups), `offen` whether the group is
// unfolded, `verfuegbar` what verfuegbarkeit() gives for the group.
Gruppenzeile gruppenzeile_bauen(const db::Gruppe& gruppe, const QString& haendler_bezeichnung, bool offen,
                                const std::pair<QString, QString>& verfuegbar, const Gruppentexte& texte);

// The tooltip of column `spalte` of the group row of `gruppe` for the own price, the best and
// the highest price and the cheapest retailer (plain text for the own price, literal-text form
// for the others, which carry addresses and page texts); empty for other columns.
QString gruppen_tooltip(const db::Gruppe& gruppe, int spalte, const QString& heim_waehrung);

// The look of a group row's cells, built once per fill from the table's font: one pattern
// cell per column holding its font, alignment, colour and fixed tooltip.
struct Gruppenlook {
    Gruppenlook(const QFont& tabellenschrift, const theme::Palette& farben, const Gruppentexte& texte);
    std::vector<QTableWidgetItem> vorlagen;
    QBrush gut;
};

}  // namespace artikelliste
