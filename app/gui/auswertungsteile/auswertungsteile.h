#pragma once
// The building blocks that the evaluation dialogs (market position, reliability cockpit)
// share: labels styled by their role, key-figure cards, titled group frames, read-only
// tables, captioned filter lists in a filter row, and the area, retailer and profile lists
// filled from the database. Texts are translated by the caller.

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class Flussbereich;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QAbstractItemModel;
class QTableView;
class QTableWidget;
class QWidget;

namespace db {
class Datenbank;
}

namespace auswertungsteile {

// A plain-text label whose style-sheet role is `rolle` ("gross", "hinweis", "feldname", ...).
QLabel* beschriftung(const QString& text, const char* rolle, QWidget* eltern = nullptr);

// A card frame (role "karte", side margins `seitenrand`, 10 above and below) with the value
// label "—" (role "gross") above the wrapping caption (role "hinweis"); parentless until it is
// placed. Returns (frame, value label).
std::pair<QFrame*, QLabel*> karte(const QString& text, int seitenrand);

// A card frame (margins 12, 10) with the title (role "feldname") above `inhalt`, which takes
// the extra height; parentless until it is placed. The frame takes `inhalt`.
QFrame* gruppe(const QString& titel, QWidget* inhalt);

// A parentless read-only table with these headers: whole rows selected, alternating rows, no
// row numbers, columns sized to their contents with the last one stretched.
QTableWidget* lesetabelle(const QStringList& spalten, int mindesthoehe);
// The same over a model, whose headers it shows, for tables of many rows made when shown:
// rows of one height, the style of the read-only tables (role "lesetabelle"). The model is
// not taken over.
QTableView* leseansicht(QAbstractItemModel* modell, int mindesthoehe, QWidget* eltern = nullptr);

// The filter bar: a frame (role "filterleiste", margins 12, 8) under `eltern` holding one
// wrapping row (gap 10) for the filters and buttons.
struct Filterleiste {
    QFrame* rahmen = nullptr;
    Flussbereich* zeile = nullptr;
};
Filterleiste filterleiste(QWidget* eltern);

// A caption (role "feldname") above a new list, in a field at least 145 wide appended to
// `zeile`; `abstand` between them, the style's default when negative. Returns the list.
QComboBox* filterfeld(Flussbereich* zeile, const QString& name, int abstand = -1);

// Fills an empty period list with "7 Tage", "30 Tage", "90 Tage", "12 Monate" and "Gesamter
// Verlauf" (the number of days as data, 0 for the whole history) and selects "30 Tage".
void zeitraeume_fuellen(QComboBox* zeitraum);

// Fills empty lists: "Alle Bereiche", "Alle Händler" and "Alle Profile" with the empty text as
// data, then every area, retailer domain and browser profile name as text and data.
void filter_fuellen(db::Datenbank& db, QComboBox* bereich, QComboBox* shop, QComboBox* profil);

// Lays the card frames out in `spalten` columns of `raster`, row by row, after taking every item
// out; the frames stay alive and are reused. The used columns share the width equally, the
// others up to `hoechstens` get no stretch.
void karten_legen(QGridLayout* raster, const QList<QFrame*>& karten, int spalten, int hoechstens);

}  // namespace auswertungsteile
