#include "auswertungen/animation.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QVariantAnimation>
#include <QWidget>

namespace auswertungen {

namespace {

// The widget property that holds the newest animation.
constexpr char ANIM_REF[] = "_anim_ref";

}  // namespace

QVariantAnimation* _animation(QWidget* widget, std::function<void(double)> rueckruf, int dauer) {
    auto* animation = new QVariantAnimation(widget);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(dauer);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation,
                     [rueckruf = std::move(rueckruf)](const QVariant& wert) { rueckruf(wert.toDouble()); });
    widget->setProperty(ANIM_REF, QVariant::fromValue(QPointer<QObject>(animation)));
    QTimer::singleShot(0, animation, [animation] { animation->start(); });
    return animation;
}

QVariantAnimation* anim_ref(const QWidget* widget) {
    if (!widget) return nullptr;
    const QVariant wert = widget->property(ANIM_REF);
    if (!wert.canConvert<QPointer<QObject>>()) return nullptr;
    return qobject_cast<QVariantAnimation*>(wert.value<QPointer<QObject>>().data());
}

int _textbreite(const QPainter& painter, const QString& text) { return painter.fontMetrics().horizontalAdvance(text); }

}  // namespace auswertungen
