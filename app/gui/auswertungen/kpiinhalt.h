#pragma once
// The body of a key-figure tile: a big figure that counts up from zero to its target as soon
// as the tile is built, and a smaller sub text below it.

#include "theme/farben.h"

#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class QLabel;

namespace auswertungen {

class KpiInhalt : public QWidget {
    Q_OBJECT

public:
    using Format = std::function<QString(double)>;

    // `ziel`: a number (a truth value counts as one), counted up from 0 in `fmt` (default: the
    // nearest whole number, halves to even, with thousands grouping); any other value is shown
    // as text at once, without animation.
    // `text`: the sub text, shown as rich text when it carries markup (line breaks, change
    // notes). It is the tiles' own markup: every part taken from data must arrive
    // HTML-escaped.
    // The figure's colour: `farbe` when not empty, else the palette's `schrift`, else black.
    KpiInhalt(const QVariant& ziel, const QString& text, Format fmt = {}, const QString& farbe = QString(),
              const theme::Palette* farben = nullptr, QWidget* parent = nullptr);

    // One count-up step: the figure shows the target times `v`.
    void _setp(double v);

    // The default format: the nearest whole number (halves to even) with thousands grouping.
    static QString standardformat(double wert);

    QVariant _ziel;
    Format _fmt;
    QLabel* gross = nullptr;
    QLabel* unter = nullptr;

private:
    bool ziel_ist_zahl() const;
};

}  // namespace auswertungen
