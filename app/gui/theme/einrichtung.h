#pragma once
// Set-up of controls shared by all dialogs, the palette hand-over on a theme switch, the
// native title bar, and the application-wide event filter that enforces three rules:
// the mouse wheel never changes a value control, a captioned button is never smaller than its
// caption needs, and every top-level window gets the current theme's title bar when shown.

#include <QList>
#include <QObject>
#include <QSize>

#include <initializer_list>

class QAbstractButton;
class QAbstractSpinBox;
class QComboBox;
class QCompleter;
class QCoreApplication;
class QEvent;
class QWidget;

namespace theme {

// Rows a combo box's drop-down shows before it scrolls.
inline constexpr int KLAPPLISTE_ZEILEN = 14;

// Up/down arrow buttons on every spin box given (null entries are skipped).
void zahlfelder_einrichten(std::initializer_list<QAbstractSpinBox*> felder);
void zahlfelder_einrichten(const QList<QAbstractSpinBox*>& felder);

// KLAPPLISTE_ZEILEN visible rows, and a drop-down list at least as wide as the combo box's
// minimum width and never narrower than 180 px.
void klappliste_einrichten(std::initializer_list<QComboBox*> felder);
void klappliste_einrichten(const QList<QComboBox*>& felder);

// The width at which `feld` shows its current text whole: the text, its frame, padding and
// drop-down button as the style (and the style sheet) lays them out.
int klappliste_textbreite(const QComboBox* feld);
// The same for the widest of its entries: the width at which every entry shows whole.
int klappliste_eintragsbreite(const QComboBox* feld);

// A click outside the completer's open list closes the list and still reaches what it was
// aimed at in the same window (the next field takes the focus, a button is pressed), where
// QCompleter alone would swallow it and leave the focus in the completed field. Null: nothing.
void vervollstaendigung_einrichten(QCompleter* vervollstaendigung);

// `wunsch` bounded to the available area of the screen `eltern` stands on (the primary one
// without a parent), so a window's first size never runs off a small screen.
QSize auf_bildschirm(QSize wunsch, const QWidget* eltern = nullptr);

// Raises each control's minimum width to its size-hint width + 10 px (never lowers it).
void beschriftung_sichern(std::initializer_list<QWidget*> bedienelemente);
void beschriftung_sichern(const QList<QWidget*>& bedienelemente);

// Hands the palette of the mode to `wurzel` and every object below it that carries theme
// members (Farbtraeger / Modustraeger, or the properties "farben" / "dunkel"), and schedules
// a repaint of every widget among them. Null root: nothing.
void farben_weitergeben(QObject* wurzel, bool dunkel);

// Sets the native title bar of the top-level window to the mode (no effect off Windows).
void titelleiste_faerben(QWidget* fenster, bool dunkel);

// Installs one Massregel on the application (at most once per application object).
void regeln_anwenden(QCoreApplication* anwendung);

class Massregel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool eventFilter(QObject* gegenstand, QEvent* ereignis) override;

    // Raises the button's maximum, then minimum, width and height to its size hint; the
    // limits are only ever raised.
    static void platz_sichern(QAbstractButton* knopf);
};

}  // namespace theme
