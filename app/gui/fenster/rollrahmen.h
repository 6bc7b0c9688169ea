#pragma once
// The frame of a window whose content may be taller or wider than a small screen: the content
// lies in a frameless scroll area that takes all the spare room, and the rows below it (the
// window's buttons) stay outside, so they are reachable whatever the screen. On a screen large
// enough the scroll area shows no bars and the content lays out as it would without it.
//
//   const fenster::Rollrahmen rahmen = fenster::rollrahmen(this, QMargins(14, 12, 14, 12), 9);
//   rahmen.inhalt->addWidget(...);   // title, panes, tables, the work area
//   rahmen.aussen->addWidget(knoepfe);  // stays visible

#include <QMargins>

class QDialogButtonBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace fenster {

struct Rollrahmen {
    QVBoxLayout* aussen = nullptr;   // the window's own layout; holds the scroll area first
    QScrollArea* flaeche = nullptr;  // object name "rollflaeche"
    QVBoxLayout* inhalt = nullptr;   // the content's layout, no margins of its own
};

// Gives `fenster` (which has no layout yet) its layout with `raender` and `abstand`, and puts
// the scroll area into it with stretch 1. The content's layout spaces by `abstand` too.
Rollrahmen rollrahmen(QWidget* fenster, const QMargins& raender, int abstand);

// A frameless scroll area around the word-wrapped `text` for a box that must give way to a
// table beside it on a low screen: it asks for the height the whole text needs at its width,
// can shrink to `zeilen` lines (or the whole text when that is less) and then scrolls, never
// sideways. A changed text asks for its new height. The object name is "rolltext". With
// `hoechstens_zeilen` above 0 it asks for no more than that many lines, so a box beside it
// whose whole text matters more gets its room first.
QScrollArea* rolltext(QLabel* text, int zeilen, QWidget* eltern = nullptr, int hoechstens_zeilen = 0);

// The same around any `teil` of a window that must give way to a part below it on a low
// screen (a page the user works in): it asks for the height the whole part needs at its
// width, can shrink to `hoehe` pixels and then scrolls, never sideways. The object name is
// "rollteil".
QScrollArea* rollteil(QWidget* teil, int hoehe, QWidget* eltern = nullptr);

// The row with the one button "Schließen" that closes `fenster` as the title bar's box does;
// never the default button, so Enter in a field does not close the window.
QDialogButtonBox* schliessleiste(QWidget* fenster);

}  // namespace fenster
