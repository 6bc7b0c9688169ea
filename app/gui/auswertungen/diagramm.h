#pragma once
// What the painted evaluation charts share: the palette, read by role at every paint; the
// reveal progress `_p` and its setter; the empty-state text; and the nearest-dot search of
// the charts that show a tool tip per dot.

#include "theme/farben.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QToolTip>
#include <QWidget>

#include <optional>

class QPainter;

namespace auswertungen {

class Diagramm : public QWidget, public theme::Farbtraeger {
    Q_OBJECT

public:
    // Stores the new palette and repaints.
    void farben_setzen(const theme::Palette& neue_farben) override;

    // One step of the reveal: stores the progress and asks for a paint (update, never a
    // synchronous repaint, so steps that arrive before the next paint cost one paint).
    void _setp(double v);

    theme::Palette farben;
    // Reveal progress: 1.0 until data arrives, so a chart painted without data is whole.
    double _p = 1.0;

protected:
    Diagramm(const theme::Palette& farben, QWidget* parent);

    // The palette colour of `rolle`; black when the palette lacks the role.
    QColor farbe(const char* rolle) const;

    // Sets the progress to 0 and starts the shared animation towards 1.
    void aufdecken();

    // The centred empty-state text in the faint colour.
    void leer_malen(QPainter& maler, const QString& text) const;

    // On a dot: shows `text` as its tool tip unless that dot's tip shows already.
    template <class Kennung>
    void _hinweis_zeigen(std::optional<Kennung>& hover, const Kennung& kennung, const QString& text, const QPoint& ort) {
        if (kennung != hover || !QToolTip::isVisible()) {
            hover = kennung;
            QToolTip::showText(ort, text, this);
        }
        setCursor(Qt::PointingHandCursor);
    }
    // Off every dot: hides the tip a hovered dot showed.
    template <class Kennung>
    void _hinweis_weg(std::optional<Kennung>& hover) {
        if (hover) {
            QToolTip::hideText();
            hover.reset();
        }
        setCursor(Qt::ArrowCursor);
    }
};

// Squared distance within which a mouse move counts as pointing at a dot (10 px).
inline constexpr double TREFFER_QUADRAT = 100.0;

// Index of the record of `punkte` (with members x and y) nearest `stelle` by squared distance,
// the first one on a tie; -1 when `punkte` is empty. `abstand` gets the squared distance.
template <class Punkt>
qsizetype naechster_punkt(const QList<Punkt>& punkte, const QPointF& stelle, double& abstand) {
    qsizetype beste = -1;
    for (qsizetype i = 0; i < punkte.size(); ++i) {
        const double dx = punkte[i].x - stelle.x();
        const double dy = punkte[i].y - stelle.y();
        const double d = dx * dx + dy * dy;
        if (beste < 0 || d < abstand) {
            beste = i;
            abstand = d;
        }
    }
    return beste;
}

}  // namespace auswertungen
