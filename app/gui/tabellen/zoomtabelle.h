#pragma once
// The main window's article table: a QTableWidget with
// - a zoom of 70 to 160 percent that scales fonts, header style, row height and column widths
//   from remembered values at 100 percent (the base widths never drift while zooming);
// - frozen leading columns, drawn by an overlay view on the table's own model and selection
//   that lies over the table's left edge;
// - the current row painted as selected while at most one cell is selected, a frame round the
//   current cell, and a floating button that brings the current row back into view.
// Ctrl with the mouse wheel only asks for a zoom step (zoomGeaendert); whoever listens applies
// it with zoom_setzen.

#include "theme/farben.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QSet>
#include <QStyleOptionViewItem>
#include <QTableWidget>

#include <map>
#include <optional>

class QFontMetrics;
class QHeaderView;
class QModelIndex;
class QPaintEvent;
class QPainter;
class QPushButton;
class QRect;
class QResizeEvent;
class QTableView;
class QWheelEvent;

namespace tabellen {

// Keeps the captions of a table's header readable: each caption is cut at the right with "…"
// where its section is narrower (as ZoomTabelle::kopftext_kuerzen does), and whenever the
// header is shown or its style or font changes, a section narrower than its caption's need
// is widened to it. Only widens; the user may still narrow a column by hand.
void kopf_lesbar_halten(QHeaderView* kopf);

class ZoomTabelle : public QTableWidget {
    Q_OBJECT

signals:
    // The zoom in percent the user asked for, already limited to 70..160.
    void zoomGeaendert(int prozent);

public:
    static constexpr int ZOOM_MIN = 70;
    static constexpr int ZOOM_MAX = 160;

    explicit ZoomTabelle(QWidget* parent = nullptr);
    ZoomTabelle(int zeilen, int spalten, QWidget* parent = nullptr);

    // Replaces the horizontal header (hides the base's non-virtual setter, which the main
    // window calls through this class). The table's own reactions to width changes and moves
    // are connected to the new header first, so they run before any handler connected later.
    void setHorizontalHeader(QHeaderView* kopf);

    // A header caption as a section `breite` pixels wide shows it in `metrik`: each line cut at
    // the right with "…" where it does not fit, so a narrow column still shows how its caption
    // begins. Every header of the table (its own, a replacement, the frozen view's) draws its
    // captions so.
    static QString kopftext_kuerzen(const QString& text, const QFontMetrics& metrik, int breite);
    // Gives `kopf` that way of drawing its captions (once; again does nothing).
    static void kopf_kuerzen_lassen(QHeaderView* kopf);

    // ---- zoom and base widths ----
    int zoom() const { return _zoom; }
    // _zoom / 100.0, at least 0.01.
    double zoom_faktor() const;
    // Shown width of a base width at the current zoom, rounded, at least 20.
    int anzeigebreite_aus_basis(double breite) const;
    // Base width of a shown width at the current zoom, rounded, at least 20.
    int basisbreite_aus_anzeige(double breite) const;
    // Forgets every remembered base width.
    void spaltenbasis_zuruecksetzen();
    // Takes the current widths (those above 0) as base widths; nothing while the lock is set.
    void spaltenbasis_aktualisieren();
    // True while the table itself rescales its column widths for a zoom change, so width
    // reactions can tell those widths from the user's.
    bool breiten_werden_skaliert() const { return _zoom_breiten_sperre; }
    // Applies a zoom: limited to 70..160 (a fraction is dropped), same value applies again.
    void zoom_setzen(int prozent);
    void zoom_setzen(double prozent);
    // The remembered base width of a logical column, if any (unrounded, at 100 percent).
    std::optional<double> basisbreite(int spalte) const;
    const std::map<int, double>& basisbreiten() const { return _basis_spaltenbreiten; }

    // ---- frozen leading columns ----
    // The view over the frozen leading columns: a child of the table named
    // "fixierteArtikelspalten" on the table's own model and selection model, so its rows,
    // columns and selection are the table's. Hidden until leading columns are frozen.
    QTableView* fixieransicht = nullptr;
    // Freezes the given logical columns, shown left to right in this order. Negative, too
    // large, hidden and repeated indices are dropped; an empty list lifts the freezing.
    void fixierte_spalten_setzen(const QList<int>& spalten);
    const QList<int>& fixierte_spalten() const { return _fixierte_spalten; }

    // The logical columns that hold retailers' names: their cells are cut as every retailer's
    // name is (tabellen::haendlertext_einpassen), in both views.
    void haendlerspalten_setzen(const QSet<int>& spalten);
    const QSet<int>& haendlerspalten() const { return _haendlerspalten; }

    // ---- current row and back-to-selection button ----
    // Takes the palette: the focus frame's colour ("akzent") and the colours of the frozen
    // view's check boxes; repaints both viewports.
    void auswahl_farben_setzen(const theme::Palette& farben);
    QColor fokusfarbe() const { return _fokusfarbe; }
    // A copy of `option` that carries State_Selected for a cell of the current row while at
    // most one index is selected; the incoming option is never changed.
    QStyleOptionViewItem aktive_zeile_option(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // More than one cell selected, counted as selectedIndexes() counts them (the selectable and
    // enabled cells of every selection range, hidden ones included), but read from the ranges
    // and stopped at the second cell, so a selection of every row costs no list of indexes.
    bool mehrere_zellen_gewaehlt() const;
    // Draws the 2-pixel frame in the focus colour inside `rechteck`; the painter's state is kept.
    void aktuelle_zelle_umrahmen(QPainter* maler, const QRect& rechteck) const;
    // Floating button on the viewport's top right, shown while the current row is out of view.
    QPushButton* btn_zur_auswahl = nullptr;

public slots:
    // Receiver of the horizontal scroll bar's range change: the range starts at the frozen
    // width. Both values may be left out.
    void _horizontalbereich_fixieren(int _minimum = 0, int maximum = 0);
    // Places or hides the back-to-selection button. Connected to signals with arguments,
    // which it ignores.
    void _ruecksprung_aktualisieren();
    // Brings the current row to the vertical middle, keeping the horizontal position, the
    // selection and the current cell.
    void zur_auswahl_scrollen();

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* ereignis) override;

private:
    class Fixieransicht;
    class Zeichenrunde;

    void einrichten();
    void kopf_verbinden(QHeaderView* kopf);
    // Brings the frozen-column overlay in line with the table.
    void _fixierung_aktualisieren();
    void _fixierte_breite_geaendert(int logisch, int _alt, int neu);
    void _spaltenbreite_als_basis_merken(int spalte, int _alt, int neu);
    void _kopfzoom_anwenden(double faktor);
    void _auswahl_zeichnung_aktualisieren();
    void _aktuelle_zelle_geaendert(int zeile, int _spalte, int vorige_zeile, int _vorige_spalte);
    // The frozen entries that exist in the model and are not hidden, in their order.
    QList<int> wirksame_fixierte() const;
    int fixierte_breite(const QList<int>& spalten) const;
    void beide_neu_zeichnen();

    int _zoom = 100;
    QFont _basis_schrift;
    QFont _basis_kopfschrift;
    int _basis_zeilenhoehe = 34;
    double _basis_kopfpunkt = 8.0;
    int _basis_kopfpolster_y = 11;
    int _basis_kopfpolster_x = 8;
    double _basis_kopfabstand = 0.7;
    std::map<int, double> _basis_spaltenbreiten;
    bool _zoom_breiten_sperre = false;
    QColor _fokusfarbe;
    QList<int> _fixierte_spalten;
    QSet<int> _haendlerspalten;
    bool _fix_scroll_sperre = false;
    bool _fix_breiten_sperre = false;
    QList<QMetaObject::Connection> _kopf_verbindungen;
    // While one of the two views paints: whether more than one cell is selected, decided once
    // for all cells of that paint.
    mutable std::optional<bool> _mehrfach_beim_zeichnen;
};

}  // namespace tabellen
