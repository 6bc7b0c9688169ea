#pragma once
// Remembered layout of dialogs: a dialog's window geometry and a splitter's state, kept as
// hexadecimal text in the settings so the next opening looks as the user left it; emptying a
// layout that is rebuilt row by row; button widths and list-box choices.

#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;
class QComboBox;
class QDialog;
class QVariant;
class QLayout;
class QSplitter;
class QObject;

namespace db {
class Datenbank;
}

namespace layouthilfe {

// Room kept for a window manager's frame (title bar and borders) before the frame is known.
inline constexpr int RAHMENRESERVE = 60;

// Takes every item out of `layout`: widgets are hidden and deleted later, nested layouts
// emptied the same way and deleted later, spacers dropped. Null does nothing.
void layout_leeren(QLayout* layout);

// Without a database nothing happens. Otherwise the geometry stored under `schluessel` is
// restored (an unreadable value is ignored and the dialog keeps its size), and every time the
// dialog finishes, accepted or not, its geometry is stored again under the same key; an error
// while storing is ignored. `db` must outlive the dialog.
void fenster_groesse_merken(QDialog* fenster, db::Datenbank* db, const QString& schluessel);

// Keeps a window within the available geometry of its screen each time it is shown: one
// larger than that area is made as small as its layout allows, and one standing partly
// outside is moved in, so its buttons are always reachable. The frame counts as the window
// system draws it: a window manager's frame becomes known only after the window shows, and
// the window is fitted again then, and again when it leaves the maximised or full-screen
// state. A user's own moves are left as they are. `ziel` is one window, or the application
// for every window and dialog (as the program does at its start).
void im_bildschirm_halten(QObject* ziel);

// Two things every window needs to be worked from the keyboard and the mouse, each time it is
// shown: a window or dialog that opens without the keyboard (there is no window manager to give
// it, or it gave none) asks for it, so Esc, Tab and the shortcuts reach it at once; and a
// dialog's size grip never covers a button: the row of a button it reaches into ends with a gap
// as wide as the grip (as griff_freihalten does). Installed on the application, it also lets
// Tab leave every table and list (the arrow keys move inside), and every control that takes the
// focus by the keyboard (Tab, a shortcut) or the program is brought into view in the scroll
// areas around it (ins_bild_holen); a click or a window given back the keys scrolls nothing.
// `ziel` is one window, or the application for every window (as the program does at its start).
void bedienbar_halten(QObject* ziel);

// Where the keyboard starts in `fenster` when the user was nowhere in it yet (or where they were
// has gone): its first field to type in, in Tab order (a line, a number, an editable list box, a
// text), else its first table or list; nullptr when it has neither.
QWidget* erstes_feld(QWidget* fenster);

// Scrolls every scroll area around `w` so that `w` is in view, with a margin where the view
// has room for one.
void ins_bild_holen(QWidget* w);

// `hoehe` as the window's minimum height where its screen has room for it and a window
// frame; on a smaller screen the minimum is lowered so that the frame, too, stays on the
// screen, but not below what the window's layout needs. Set again each time the window is
// shown (it may be shown on another screen). Call it once the window's layout is built.
void mindesthoehe_setzen(QWidget* fenster, int hoehe);

// Keeps the dialog's size grip off the last widget of `zeile`, the button row at the dialog's
// foot: where the grip reaches into the row, the row ends with a gap as wide as the grip.
// Call it after the row's last widget is added.
void griff_freihalten(QDialog* dialog, QBoxLayout* zeile);

// Keeps a word-wrapped label's minimum height at the lines its text takes at its width, so a
// splitter or a tab widget above it, which ask only the minimum, leave it its lines and do not
// squeeze the widgets beside it below theirs. Follows the label's width and its text.
void umbruch_hoehe_halten(QLabel* text);

// The keyboard's Tab walks the controls of `layout` in the order they stand in it, nested layouts
// and the layouts of container widgets included, however the controls were created: the order
// a user reads the form in. Controls outside `layout` keep their places before and after.
void tabfolge_wie_angeordnet(QLayout* layout);

// Lets each field show the start of its text: setText leaves the cursor at the end, and a
// text longer than the field is shown from there.
void anfang_zeigen(std::initializer_list<QLineEdit*> felder);

// Holds a master-data field to the length that the import, a package and a restore take for it
// (db::textgrenze), so that nothing typed here makes the user's own backup refused later. A
// stored text already longer keeps its length: opening and saving it untouched changes nothing.
// What is typed or pasted past the cap is left out with a word at the field (a tool tip shown
// at once and kept as the field's tool tip while the text stands at the cap), which names the
// cap and where the text was cut.
void textgrenze_setzen(QLineEdit* feld, QStringView spalte);

// Without a database only `standard` is applied (when given). Otherwise the state stored under
// `schluessel` is restored; when there is none, it is no hexadecimal text or the splitter
// refuses it, `standard` is applied (when given). From then on the state is stored 400 ms after
// the last move of a handle (through the program's clock; the wait is the splitter's child
// "_merk_takt"). `db` must outlive the splitter.
void teiler_merken(QSplitter* teiler, db::Datenbank* db, const QString& schluessel,
                   const std::optional<QList<int>>& standard = std::nullopt);

// The bytes of a hexadecimal text: digit pairs in either case, ASCII whitespace only before,
// between and after pairs. nullopt for a text without pairs (nothing stored), a lone digit, a
// blank inside a pair or any other character (QByteArray::fromHex would skip those silently).
std::optional<QByteArray> hex_lesen(const QString& text);

// Raises the button's minimum width to its size-hint width when it has a text; never
// lowers it, so a button keeps the width of its longest caption.
void _breite_sichern(QAbstractButton* knopf);

// Makes the entry whose data equals `wert` current, else entry 0.
void _auswahl_setzen(QComboBox* feld, const QVariant& wert);

}  // namespace layouthilfe
