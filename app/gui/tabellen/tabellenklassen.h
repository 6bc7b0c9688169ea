#pragma once
// Small helper classes of the article table: the running frame round copied cells, the header
// with the select-all box, the delegate of the check-mark column and the delegate of the other
// cells.
//
// The check box of the cells and the select-all box of the header look the same: a 16 x 16
// rounded box, empty (surface colour, strong border) when unchecked, filled with the accent and
// carrying a white dash (partly checked) or a white check mark (checked). It keeps its size at
// every zoom.

#include "theme/farben.h"

#include <QColor>
#include <QHeaderView>
#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVariant>
#include <QWidget>

#include <functional>

class QAbstractItemModel;
class QFontMetrics;
class QTableView;
class QEvent;
class QMouseEvent;
class QPaintEvent;
class QPainter;

namespace tabellen {

// A frame laid over the table's viewport round the cells that were just copied. It never takes
// the mouse (clicks reach the cells below) and starts hidden; the copy command places, shows
// and hides it.
class KopierRahmen : public QWidget {
    Q_OBJECT

public:
    // `viewport` becomes the parent; `farbe` may also be given as "#rrggbb" text.
    KopierRahmen(QWidget* viewport, const QColor& farbe);

    // One step of the running dashes: the dash offset goes 0, 2, 4, 6, 0, ... and only the
    // frame itself repaints.
    void phase_weiter();

    QColor farbe() const { return _farbe; }
    int phase() const { return _phase; }

protected:
    // A white underlay along the border with the coloured dashes on top, so the gaps show
    // white on light and dark cells alike. Nothing is filled.
    void paintEvent(QPaintEvent* ereignis) override;

private:
    QColor _farbe;
    int _phase = 0;
};

// The palette both check boxes paint with: the header's select-all box and the check-mark
// column's boxes must look the same, so they keep it the same way.
class Boxfarben {
public:
    explicit Boxfarben(const theme::Palette& farben) : _farben(farben) {}
    const theme::Palette& farben() const { return _farben; }

protected:
    void _farben_uebernehmen(const theme::Palette& farben) { _farben = farben; }
    theme::Palette _farben;
};

// The article table's header. Section 0 (the check-mark column) carries the select-all box;
// a press anywhere in it hands over to `umschalten`, every other section acts as a standard
// header. The header does not know the rows: the two callbacks answer for it.
class AuswahlKopf : public QHeaderView, public Boxfarben {
    Q_OBJECT

public:
    using Umschalten = std::function<void()>;
    using Zustand = std::function<Qt::CheckState()>;

    // `tabelle` becomes the parent. Either callback may be empty.
    AuswahlKopf(Qt::Orientation orientierung, QWidget* tabelle, Umschalten umschalten, Zustand zustand,
                const theme::Palette& farben);

    // Takes a new palette and repaints the header at once.
    void farben_setzen(const theme::Palette& farben);

    // The select-all state to show: the callback's answer, Qt::Unchecked without a callback.
    Qt::CheckState zustand() const;

protected:
    // Every section as the base header paints it; section 0 gets the select-all box on top.
    void paintSection(QPainter* maler, const QRect& rechteck, int nummer) const override;
    void mousePressEvent(QMouseEvent* ereignis) override;

private:
    Umschalten _umschalten;
    Zustand _zustand;
};

// Delegate of the check-mark column: paints its own rounded box in place of the style's
// indicator and turns a click into a change of the check state.
class HakenDelegate : public QStyledItemDelegate, public Boxfarben {
    Q_OBJECT

public:
    explicit HakenDelegate(const theme::Palette& farben, QObject* parent = nullptr);

    // Replaces the palette; does not repaint (the callers repaint their views).
    void farben_setzen(const theme::Palette& farben);

    // A check-state value as its number: 0 unchecked, 1 partly checked, 2 checked. Integers
    // come back unchanged (no clamping), an enumerator gives its integer, an empty value and
    // anything else 0.
    static int _stand_int(const QVariant& stand);
    static int _stand_int(Qt::CheckState stand) { return static_cast<int>(stand); }
    static int _stand_int(int stand) { return stand; }

    // Draws the box for the check-state value `stand`, centred in `rechteck`.
    void _box_zeichnen(QPainter* maler, const QRect& rechteck, const QVariant& stand) const;

    // The cell's background, selection and focus look without the style's indicator and
    // without text, then the box (checkable items only), then the current-cell frame.
    void paint(QPainter* maler, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // A left-button release anywhere in a checkable cell toggles it through the model (only a
    // checked cell becomes unchecked); a double click is swallowed; nothing else is handled,
    // no key included. `option` is not used.
    bool editorEvent(QEvent* ereignis, QAbstractItemModel* modell, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

// Delegate of all other cells; the article table passes itself as the parent so that the cell
// font follows the table's zoom and the current row and cell are highlighted. Without a parent
// table it paints as the base delegate does.
class ZoomZellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints with the table's active-row option, then the current cell's frame on top.
    void paint(QPainter* maler, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The item's own font (family, weight, style) at the point size of the table's font.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// Cuts the text of a retailer's cell as every retailer's name is cut (vokabular::
// haendler_gekuerzt, the names set for the cell's column as its neighbours) to the room the
// option's style gives the text. `option` is one that initStyleOption filled.
void haendlertext_einpassen(QStyleOptionViewItem& option);

// The role of a retailer's cell that holds the bare name where the cell shows more (the tree's
// mark before it, a profile after it): only the name is cut, the rest stays whole.
inline constexpr int HAENDLERNAME_ROLLE = Qt::UserRole + 77;

// The names of the retailers behind column `spalte` of `modell`, the neighbours its cells'
// cut keeps apart. Whoever fills the model sets them from the data it fills from, again on
// every change of that data; a paint only looks them up. Forgotten with the model.
void haendlernamen_setzen(const QAbstractItemModel* modell, int spalte, const QStringList& namen);
// As set (sorted, each once), or none.
const QStringList& haendlernamen(const QAbstractItemModel* modell, int spalte);

// The least width of a column of retailers' names: about twelve characters of `masse` and
// the cell's margins, so a cut name still reads.
int haendlerspalte_mindestbreite(const QFontMetrics& masse);
// The width of a column of retailers' names whose widest cell needs `noetig` pixels: that, but
// at most about eighteen characters of `masse`, so a long domain gives way (cut as every
// retailer's name is) to the columns beside it.
int haendlerspalte_breite(const QFontMetrics& masse, int noetig);

// `text` within `breite` pixels of `masse`, whole words dropped from its end and "…" after the
// last one kept ("20,75 · Staffel…"); the first word alone is cut as usual.
QString wortweise_gekuerzt(const QString& text, const QFontMetrics& masse, int breite);

// The width of `zeichen` characters of an ordinary article name and the "…" after them in
// `masse`: a floor that keeps so many characters of a cut name, where the font's average letter
// would keep fewer (capitals, digits and blanks are not that letter).
int textbreite(const QFontMetrics& masse, int zeichen);
// What a cell of `tabelle` takes from its column's width beside its text: the style's padding
// and the text's margins.
int zellrand(const QTableView* tabelle);

// A column whose text may be cut where the room is short: from its cells' width (at most
// `hoechstens` pixels where that is above 0) down to `boden`, never below its title's width.
struct Kuerzbar {
    int spalte;
    int boden;
    int hoechstens = 0;
};

// Column `spalte` of `tabelle` takes the room the other columns leave (as a stretched section
// does) but never less than `boden` pixels: below that it keeps `boden` and the table scrolls
// sideways, so neither it nor the columns after it leave the view unseen. Checked again when
// the view or another column changes its width. While its cells are cut, the columns `weichend`
// give way, the first before the next, from their titles' widths down to their cells' (each title
// then shows its short title, see KURZTITEL_ROLLE): that costs no word. Where it would still fall
// below its floor, the columns `kuerzbar` give way, the first before the next, down to their
// floors, their texts cut.
void dehnspalte_mit_boden(QTableView* tabelle, int spalte, int boden, const QList<int>& weichend = {},
                          const QList<Kuerzbar>& kuerzbar = {});

// The role of a column's header that holds a shorter title (a whole word) for when the
// column is narrower than its title: shown then in place of cutting the title mid-word.
inline constexpr int KURZTITEL_ROLLE = Qt::UserRole + 78;

// A horizontal header whose titles of several words break into two lines, the break where
// the longer line is the shortest: a column of short numbers needs no more width than its
// title's longer half. The header is as high as its highest title; a single word stands
// centred in that height. A column narrower than its title shows its short title where the
// model gives one.
class Umbruchkopf : public QHeaderView {
    Q_OBJECT

public:
    explicit Umbruchkopf(QWidget* tabelle);

    // The least width at which column `nummer`'s title shows whole: that of its short title
    // where there is one, else its whole title's.
    int titel_mindestbreite(int nummer) const;

    // `text` in two lines, split at the space that leaves the longer line the shortest in
    // `masse`; a single word as it is.
    static QString zweizeilig(const QString& text, const QFontMetrics& masse);

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int nummer) const override;
    QSize sectionSizeFromContents(int nummer) const override;

private:
    QSize _titelgroesse(int nummer, const QString* text) const;
};

// Puts an Umbruchkopf on `tabelle` and polishes the table and the new header, so that what is
// measured next is in the font the style sheet gives their cells and titles.
Umbruchkopf* umbruchkopf_einsetzen(QTableView* tabelle);

// For a table exactly as high as its rows: the height grows by the horizontal scroll bar while
// that shows (set to show as needed), and shrinks again when it goes.
void hoehe_mit_leiste(QTableView* tabelle);

// Delegate of a column of retailers' names in a plain table: paints as the base does, with
// the name cut so; the size hint keeps the whole name.
class HaendlerDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* maler, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace tabellen
