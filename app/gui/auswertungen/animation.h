#pragma once
// The reveal animation every evaluation chart runs after new data, and the text measure the
// charts lay their texts out with.
//
//   _p = 0.0;
//   _animation(this, [this](double v) { _setp(v); });
//
// The animation is a child of the widget, so no step can reach a destroyed widget; the newest
// one is kept on the widget (anim_ref), where a picture taken for a report stops it before it
// sets the progress to full.

#include <QString>

#include <functional>

class QPainter;
class QVariantAnimation;
class QWidget;

namespace auswertungen {

// Duration of the reveal in milliseconds.
inline constexpr int ANIMATIONSDAUER = 680;

// Runs `rueckruf` with the progress from 0.0 to 1.0 over `dauer` ms on the OutCubic curve; the
// last value is exactly 1.0. Starts on the next turn of the event loop, not inside this call,
// so a paint right after setzen shows the start state. An animation still running is left to
// run on; the widget's anim_ref then names the new one.
QVariantAnimation* _animation(QWidget* widget, std::function<void(double)> rueckruf, int dauer = ANIMATIONSDAUER);

// The animation started last for `widget`; none when there is none (or it was deleted).
QVariantAnimation* anim_ref(const QWidget* widget);

// Horizontal advance of `text` in the painter's current font.
int _textbreite(const QPainter& painter, const QString& text);

}  // namespace auswertungen
