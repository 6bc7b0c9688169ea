#pragma once
// The main window's article table: a QTableWidget whose zoom (70 to 160 percent) is asked for
// with Ctrl and the mouse wheel. The table only reports the wished zoom through zoomGeaendert;
// whoever listens (the main window's zoom control) applies it with zoom_setzen.
//
// This is the class frame: signal, constructors, the zoom value, the (hidden) frozen-column
// view, the palette hand-over and the three event overrides. Scaling fonts and widths, placing
// the frozen leading columns and the back-to-selection button are added by the article table
// widgets later; their hooks are empty until then.

#include "theme/farben.h"

#include <QColor>
#include <QTableWidget>

class QResizeEvent;
class QTableView;
class QWheelEvent;

namespace mainwindow {

class HakenDelegate;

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

    // The view over the frozen leading columns: a child of the table named
    // "fixierteArtikelspalten" on the table's own model and selection model, so its rows,
    // columns and selection are the table's. Hidden until leading columns are frozen.
    QTableView* fixieransicht = nullptr;

    // Takes the palette: the focus frame's colour ("akzent") and the colours of the frozen
    // view's check boxes; repaints both viewports.
    void auswahl_farben_setzen(const theme::Palette& farben);
    QColor fokusfarbe() const { return _fokusfarbe; }

    // True while the table itself rescales its column widths for a zoom change, so width
    // reactions can tell those widths from the user's.
    bool breiten_werden_skaliert() const { return _zoom_breiten_sperre; }

    int zoom() const { return _zoom; }
    // Limits the percent to 70..160 and keeps it. (Scaling fonts, header, row height and
    // column widths follows with the zoom logic.)
    void zoom_setzen(int prozent);

public slots:
    // Receiver of the horizontal scroll bar's range change; both values may be left out.
    void _horizontalbereich_fixieren(int _minimum = 0, int maximum = 0);
    // Places or hides the back-to-selection button. Connected to signals with arguments,
    // which it ignores.
    void _ruecksprung_aktualisieren();

protected:
    void resizeEvent(QResizeEvent* ereignis) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* ereignis) override;

private:
    void einrichten();
    // Brings the frozen-column overlay in line with the table.
    void _fixierung_aktualisieren();

    int _zoom = 100;
    bool _zoom_breiten_sperre = false;
    QColor _fokusfarbe;
    HakenDelegate* _fix_haken = nullptr;
};

} // namespace mainwindow
