#pragma once
// The way of the Tab key through a window, as a keyboard user walks it: from the control that
// has the focus, Tab after Tab, until the focus comes back to where it started. Each stop is
// drawn while it has the focus and again once the focus has moved on; a stop whose two
// pictures are the same shows no focus.
//
//   QVERIFY(QTest::qWaitForWindowActive(&dialog));
//   const QList<testbib::Tabstopp> weg = testbib::tabweg(&dialog);
//   QCOMPARE(weg.first().widget, erstes_feld);
//   for (const auto& stopp : weg) QVERIFY2(stopp.zeigt_fokus, qPrintable(stopp.name));

#include <QApplication>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QWidget>

namespace testbib {

struct Tabstopp {
    QPointer<QWidget> widget;
    bool zeigt_fokus = false;
    QString name;  // class, object name and position, for messages
};

inline QString tabname(const QWidget* w) {
    if (!w) return QStringLiteral("(keines)");
    const QPoint ort = w->mapTo(w->window(), QPoint(0, 0));
    return QString::fromLatin1(w->metaObject()->className()) + u':' + w->objectName() + u'@' + QString::number(ort.x()) +
           u',' + QString::number(ort.y());
}

// The stops in the order Tab reaches them, the one focused at the start first; at most
// `hoechstens` presses. A window whose way never comes back ends after that many.
inline QList<Tabstopp> tabweg(QWidget* fenster, int hoechstens = 120) {
    QList<Tabstopp> weg;
    QWidget* anfang = fenster->focusWidget();
    if (!anfang) return weg;
    QWidget* jetzt = anfang;
    QImage mit_fokus = jetzt->grab().toImage();
    for (int i = 0; i < hoechstens; ++i) {
        QTest::keyClick(jetzt, Qt::Key_Tab);
        QApplication::processEvents();
        QWidget* danach = QApplication::focusWidget();
        // Moved on inside the control (from link to link of a text).
        if (danach == jetzt) continue;
        Tabstopp stopp;
        stopp.widget = jetzt;
        stopp.name = tabname(jetzt);
        // Drawn again now that the focus has left it.
        stopp.zeigt_fokus = jetzt->grab().toImage() != mit_fokus;
        weg.append(stopp);
        if (!danach || danach == anfang) break;
        jetzt = danach;
        mit_fokus = jetzt->grab().toImage();
    }
    return weg;
}

inline QString tabnamen(const QList<Tabstopp>& weg) {
    QStringList namen;
    for (const Tabstopp& s : weg) namen << s.name + (s.zeigt_fokus ? QString() : QStringLiteral(" (unsichtbar)"));
    return namen.join(QStringLiteral("\n  "));
}

}  // namespace testbib
