#pragma once
// The small sliding switch between the light and the dark appearance: checked means dark.
// It paints itself from a palette and holds no theme logic; changes are reported through the
// button's own toggled signal.

#include "theme/farben.h"

#include <QAbstractButton>

class QPaintEvent;

namespace theme {

class Themenschalter : public QAbstractButton, public Farbtraeger {
    Q_OBJECT

public:
    static constexpr int HOEHE = 24;
    static constexpr int BREITE = 46;

    explicit Themenschalter(const Palette& farben, QWidget* parent = nullptr);

    // Colour roles used for painting: akzent, rand_stark, schrift_leise.
    Palette farben;

    // Stores the palette and repaints; the checked state stays as it is.
    void farben_setzen(const Palette& farben) override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    QColor farbe(const char* rolle) const;
};

}  // namespace theme
