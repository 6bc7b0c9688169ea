#pragma once
// The main window's article table: a QTableWidget whose zoom (70 to 160 percent) is asked for
// with Ctrl and the mouse wheel. The table only reports the wished zoom through zoomGeaendert;
// whoever listens (the main window's zoom control) applies it with zoom_setzen.
//
// This is the class frame: signal, constructors, the zoom value and the three event overrides.
// Scaling fonts and widths, the frozen leading columns and the back-to-selection button are
// added by the article table widgets later; their hooks are empty until then.

#include <QTableWidget>

class QResizeEvent;
class QWheelEvent;

namespace mainwindow {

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
};

} // namespace mainwindow
