#pragma once
// What of a window the user really sees: the button with a given text, and the part of a
// widget its window shows.

#include <QAbstractButton>
#include <QRect>
#include <QString>
#include <QWidget>

namespace testbib {

// The first button in `fenster` whose text is `text`; nullptr when there is none.
inline QAbstractButton* knopf_mit_text(QWidget* fenster, const QString& text) {
    for (QAbstractButton* k : fenster->findChildren<QAbstractButton*>())
        if (k->text() == text) return k;
    return nullptr;
}

// The part of `w` (in its own coordinates) that its window shows: clipped by every parent,
// a scroll area's viewport included.
inline QRect sichtbar(QWidget* w) {
    const QPoint ort = w->mapTo(w->window(), QPoint(0, 0));
    QRect teil = w->rect().translated(ort);
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        teil &= p->rect().translated(p->mapTo(p->window(), QPoint(0, 0)));
    return (teil & w->window()->rect()).translated(-ort);
}

}  // namespace testbib
