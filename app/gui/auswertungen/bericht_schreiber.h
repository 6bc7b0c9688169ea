#pragma once
// The PDF evaluation report: 16:9 slides drawn on a fixed canvas of 1600 x 900 units (one
// unit is one device pixel of the 120-dpi page), in a light palette of its own whatever the
// dashboard's theme. One writer writes one report from the dashboard's data as they stand
// when it starts: the overview, the data collection, the market analysis, then as many
// top-cases slides as the conspicuity rows need.
//
//   const bool geschrieben = Berichtschreiber(fenster, pfad).schreiben();
//
// Each drawing sets the pen and brush it needs, and the font unless the painter has it
// already; nothing saves or restores the painter's state.

#include "auswertungen/bericht_regeln.h"
#include "auswertungen/preisindextrend.h"
#include "theme/farben.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPdfWriter;
class QSaveFile;

namespace auswertungen {

class AuswertungenFenster;
class Diagramm;

// How long the parts of one report took, for the bench.
struct Berichtzeiten {
    double erste_folien_ms = 0.0;       // opening and the first three slides
    std::vector<double> top_folien_ms;  // each top-cases slide
    double abschluss_ms = 0.0;          // ending the painter, which completes the file
};

// How text_zeichnen draws a text: point size, colour, weight, alignment, word wrap.
struct Textart {
    int groesse = 11;
    std::optional<QColor> farbe;  // none: the report's text colour
    bool fett = false;
    Qt::Alignment ausrichtung = Qt::AlignLeft | Qt::AlignVCenter;
    bool umbrechen = false;
};

class Berichtschreiber {
public:
    // The report's own palette, independent of the dashboard's theme.
    static const theme::Palette _PDF;

    // Reads nothing yet: the dashboard's data are read when the report starts.
    Berichtschreiber(AuswertungenFenster& fenster, QString pfad);
    ~Berichtschreiber();
    Berichtschreiber(const Berichtschreiber&) = delete;
    Berichtschreiber& operator=(const Berichtschreiber&) = delete;

    // Writes the whole report to the path (created or replaced). The report goes to a
    // temporary file beside it that replaces the path only when the report is complete: a
    // report that fails or throws leaves a file there as it was. False when the file cannot
    // be opened or the painter cannot start on it, or when afterwards no non-empty regular
    // file stands there. Errors while drawing are not caught.
    bool schreiben(Berichtzeiten* zeiten = nullptr);

    // The steps of schreiben, for drawing single pieces: `oeffnen` starts the page and the
    // painter (false: no painter) and reads the report data; `beenden` ends the painter, puts
    // the file in place and checks it. A writer that goes without `beenden` leaves the path
    // untouched.
    bool oeffnen();
    bool beenden();

    // ---- Primitives (canvas units; sizes in points) ----
    // "Segoe UI", else "DejaVu Sans" (so output without Segoe UI is the same everywhere).
    static QFont font(int groesse, bool fett = false);
    // Draws `inhalt` into `rect`, cut off at its edges (callers shorten texts with elide).
    void text_zeichnen(const QRectF& rect, const QString& inhalt, const Textart& art = {});
    // A rounded card; none: `surface` fill, `border` outline.
    void karte(const QRectF& rect, std::optional<QColor> fuellung = std::nullopt,
               std::optional<QColor> rand = std::nullopt, double radius = 14.0);
    // A new page (the first slide takes the writer's first page) with background, top band,
    // title, subtitle when there is one, date line, brand mark and page number.
    void neue_folie(const QString& titel, const QString& untertitel = QString());
    // A key-figure box: the name in capitals, the value in `farbe` (none: `text`), the extra
    // line when there is one. A value wider than the box takes a smaller type.
    void kpi(const QRectF& rect, const QString& name, const QString& wert, const QString& zusatz = QString(),
             std::optional<QColor> farbe = std::nullopt);
    // A card with a section title in its top 40 units.
    void abschnitt(const QRectF& rect, const QString& titel);
    // A chart widget as a picture rendered at the rectangle's size (at least 20 x 20 pixels)
    // and drawn into it.
    void bild(Diagramm& widget, const QRectF& rect);
    // `inhalt` elided at the right to `breite` (at least 10), measured on the page at
    // `groesse` in normal weight.
    QString elide(const QString& inhalt, double breite, int groesse = 9);
    // The metrics on the page of the font at `groesse`, regular or bold.
    const QFontMetricsF& masse(int groesse, bool fett = false);
    // A table: header band, rows with every second one tinted and a rule under each, cells
    // elided to their column; columns are fractions of the width, those from `rechts_ab` on
    // right-aligned, the `status_spalte` coloured by its word and bold.
    void tabelle(const QRectF& rect, const QStringList& spalten, const QList<QStringList>& zeilen,
                 const std::vector<double>& breiten, std::optional<int> rechts_ab = std::nullopt,
                 std::optional<int> status_spalte = std::nullopt);

    // The chart at w x h pixels on white, in its final state: a running reveal is stopped,
    // the progress set to full and the widget resized (nothing restored).
    static QImage _chart_bild(Diagramm& widget, int w, int h);

    // ---- Slides ----
    void folie_uebersicht();
    void folie_erfassung();
    void folie_markt();
    void folien_top(Berichtzeiten* zeiten = nullptr);

    // The colour of a role of the report palette.
    QColor farbe(Berichtfarbe rolle) const;

    // Colours of the run.
    QColor bg, surface, surface_muted, text, muted, border, primary, danger, warning, success;
    // Slides opened so far.
    int seite = 0;

    // The report data, read once by oeffnen.
    Berichtkennzahlen zahlen;
    Indexreihen indexreihen;
    // The conspicuity rows, built with the market slide; they point into the dashboard's data.
    std::optional<Auffaelligkeitszeilen> daten;

private:
    AuswertungenFenster& f_;
    QString pfad_;
    // The file being written; it outlives the PDF writer that writes into it.
    std::unique_ptr<QSaveFile> ziel_;
    std::unique_ptr<QPdfWriter> writer_;
    // Ended before the writer goes.
    QPainter p_;
    // Parent of the report's chart widgets: they die with the report, their reveal with them.
    QWidget halter_;
    // Fonts made for the page, by size and weight: a font made anew for every text would be
    // looked up in the font database again each time.
    const QFont& seitenschrift(int groesse, bool fett);
    std::map<std::pair<int, bool>, QFont> schriften_;
    // The font last given to the painter: QPainter::setFont resolves even the same font anew.
    std::optional<std::pair<int, bool>> gesetzte_schrift_;
    // Metrics on the page per point size, and the cells elided so far per size and width: a
    // report repeats its retailer names, dashes and status words thousands of times.
    std::map<std::pair<int, bool>, QFontMetricsF> masse_;
    std::map<std::pair<int, int>, QHash<QString, QString>> elidiert_;
};

}  // namespace auswertungen
