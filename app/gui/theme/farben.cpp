/*
 * Holds the colours of the light and the dark mode and turns them into the application's style
 * sheet. anwenden() is the entry for a mode switch: it records the mode, has stylesheet() build
 * the text and hands that to the application. stylesheet() merges the chosen palette with the
 * values from symbole() into one table, and ausfuellen() puts them into the template's
 * placeholders. The recorded mode is the only state that changes; ist_dunkel() and
 * aktuelle_palette() read it, so code that paints by itself can use the same colours through
 * farbtext().
 */
#include "theme/farben.h"

#include "theme/symboldateien.h"

#include <QApplication>

namespace theme {

// The names are the link to the template: "grund" here fills every "{grund}" in VORLAGE_TEXT and
// is also the key farbtext() looks up. A renamed role therefore has to be renamed in both
// palettes, in the template and at the callers of farbtext(). The values go into the sheet as
// plain text, so each must be a colour as a style sheet spells it. Some roles only work as pairs:
// "akzent_schrift" is the text on an "akzent" surface, as on the main button, and has to stay
// readable there.
const Palette HELL = {
    {"grund", "#f5f7fa"},         {"flaeche", "#ffffff"},       {"flaeche_alt", "#f1f4f8"},
    {"rand", "#e2e6ec"},          {"rand_stark", "#c6ccd6"},    {"schrift", "#0f1319"},
    {"schrift_leise", "#57606e"}, {"schrift_zart", "#66707d"},  {"akzent", "#0b62d4"},
    {"akzent_dunkel", "#0a52b0"}, {"akzent_schrift", "#ffffff"}, {"auswahl", "#dceafb"},
    {"gut", "#12703f"},           {"warnung", "#96580a"},       {"fehler", "#c0342a"},
    {"hinweis_grund", "#edf1f7"}, {"fehler_grund", "#fbeceb"},
};

// Has the same 17 names as HELL; a name present in only one of them would leave its placeholder
// unfilled in the other mode. The values are not simply inverted. "akzent_schrift" changes from
// white to nearly black because the accent is lighter here, while "akzent_dunkel" is the darker
// accent in both modes. "flaeche_alt" is a little darker than "flaeche" in the light palette but a
// little lighter here, so code should go by the role and not assume which of two surfaces is the
// brighter one.
const Palette DUNKEL = {
    {"grund", "#0d1117"},         {"flaeche", "#161b22"},       {"flaeche_alt", "#1d232c"},
    {"rand", "#272e38"},          {"rand_stark", "#3a434f"},    {"schrift", "#e9edf3"},
    {"schrift_leise", "#9aa3b1"}, {"schrift_zart", "#85909f"},  {"akzent", "#4d9bff"},
    {"akzent_dunkel", "#3d87e6"}, {"akzent_schrift", "#0b1017"}, {"auswahl", "#16304f"},
    {"gut", "#5cc088"},           {"warnung", "#d9a557"},       {"fehler", "#ec8378"},
    {"hinweis_grund", "#1b212a"}, {"fehler_grund", "#2a1a18"},
};

namespace {

// Mode applied last; a plain flag, GUI thread only.
bool dunkel_aktiv = false;

// Rule order matters: between equally specific selectors the later one wins
// (e.g. :selected after :hover, the "gefahr" colour after the :disabled look).
const char* const VORLAGE_TEXT = R"QSS(
/* Base and containers */
QWidget {{
    background-color: {grund};
    color: {schrift};
    font-family: "Segoe UI", sans-serif;
    font-size: 10pt;
}}
QDialog, QMainWindow {{ background-color: {grund}; }}
QLabel {{ background-color: transparent; }}
/* Pure containers have no surface of their own. */
Flussbereich, QWidget#namensblock, QWidget#bandplatz {{ background-color: transparent; }}

/* Labels by role */
QLabel[rolle="marke"] {{ font-size: 12pt; font-weight: 600; color: {schrift_leise}; padding-right: 2px; }}
QLabel[rolle="gross"] {{ font-size: 19pt; font-weight: 600; padding: 0; }}
QLineEdit[rolle="gross"] {{ font-size: 12pt; padding: 6px 10px; }}
QLabel[rolle="ziffer"] {{
    background-color: {akzent};
    color: {akzent_schrift};
    border-radius: 11px;
    font-size: 9pt;
    font-weight: 700;
    padding: 2px 0;
}}
QLabel[rolle="ueberschrift"] {{ font-size: 13pt; font-weight: 600; padding: 2px 0 6px 0; }}
QLabel[rolle="feldname"] {{ font-weight: 600; padding-top: 2px; }}
QLabel[rolle="hinweis"] {{ color: {schrift_zart}; font-size: 9pt; }}

/* Header bar, page tabs and ribbon */
QFrame[rolle="leiste"] {{ background-color: {flaeche}; border: none; border-bottom: 1px solid {rand}; }}
QFrame[rolle="leiste"] QPushButton {{ background-color: transparent; }}
QFrame[rolle="kopftrenner"] {{ background-color: {rand}; border: none; }}
QLabel[rolle="wortmarke"] {{ font-size: 13pt; font-weight: 700; letter-spacing: 0.6px; color: {schrift}; padding: 0; }}
QLabel[rolle="unterzeile"] {{ font-size: 8pt; letter-spacing: 0.3px; color: {schrift_zart}; padding: 0; }}
QFrame[rolle="reiterzeile"] {{ background-color: transparent; border: none; border-bottom: 1px solid {rand}; }}
/* Page tabs show the active one by its underline, not only by colour. */
QPushButton[rolle="reiter"] {{
    background-color: transparent;
    border: none;
    border-bottom: 2px solid transparent;
    border-radius: 0;
    padding: 6px 14px 10px 14px;
    margin: 0;
    color: {schrift_leise};
    font-weight: 500;
    text-align: center;
}}
QPushButton[rolle="reiter"]:hover {{ color: {schrift}; background-color: {flaeche_alt}; }}
QPushButton[rolle="reiter"]:checked {{
    color: {akzent};
    font-weight: 600;
    border-bottom: 2px solid {akzent};
    background-color: transparent;
}}
QFrame[rolle="band"] {{ background-color: transparent; border: none; }}
QLabel[rolle="bandgruppe"] {{ background-color: transparent; color: {schrift_zart}; font-size: 8pt; font-weight: 600; padding: 0 2px; }}
QFrame[rolle="leiste"] QPushButton:hover {{ background-color: {flaeche_alt}; }}
QFrame[rolle="leiste"] QPushButton[rolle="haupt"] {{ background-color: {akzent}; }}
QFrame[rolle="leiste"] QPushButton[rolle="haupt"]:hover {{ background-color: {akzent_dunkel}; }}
/* More specific than the general disabled look, so it must repeat it: the faint disabled text
   is unreadable on the accent colour. */
QFrame[rolle="leiste"] QPushButton[rolle="haupt"]:disabled {{ background-color: {rand}; }}

/* Cards */
QFrame[rolle="karte"] {{ background-color: {flaeche}; border: 1px solid {rand}; border-radius: 10px; }}
QFrame[rolle="karte"] QLabel {{ background-color: transparent; }}
QLabel[rolle="kartentitel"] {{
    color: {schrift_zart};
    font-size: 8pt;
    font-weight: 700;
    letter-spacing: 0.7px;
    text-transform: uppercase;
}}
QLabel[rolle="kartenname"] {{ font-size: 11pt; font-weight: 600; }}
QLabel[rolle="angabe"] {{ font-weight: 600; }}
/* Shown also without a picture, so that the card keeps its height. */
QLabel[rolle="bild"] {{
    background-color: {flaeche_alt};
    border: 1px solid {rand};
    border-radius: 8px;
    color: {schrift_zart};
    font-size: 8pt;
}}

/* Group boxes and tab widgets */
QGroupBox {{
    background-color: {flaeche};
    border: 1px solid {rand};
    border-radius: 10px;
    margin-top: 16px;
    padding: 14px 14px 12px 14px;
    font-weight: 600;
}}
QGroupBox::title {{
    subcontrol-origin: margin;
    subcontrol-position: top left;
    left: 12px;
    padding: 0 6px;
    background-color: {grund};
    color: {schrift_leise};
    font-size: 8pt;
    font-weight: 700;
    letter-spacing: 1px;
    text-transform: uppercase;
}}
QTabWidget::pane {{ border: none; border-top: 1px solid {rand}; top: -1px; }}
QTabBar {{ qproperty-drawBase: 0; }}
QTabBar::tab {{
    background-color: transparent;
    color: {schrift_leise};
    border: none;
    border-bottom: 2px solid transparent;
    padding: 9px 18px;
    margin-right: 2px;
    font-weight: 600;
}}
QTabBar::tab:hover {{ color: {schrift}; }}
QTabBar::tab:selected {{ color: {akzent}; border-bottom: 2px solid {akzent}; }}
QTabBar::tab:focus {{ outline: none; }}
/* The selected tab's line is its mark already: the keyboard's focus underlines its title. */
QTabBar::tab:selected:focus {{ text-decoration: underline; }}
/* The narrow detail column would cut a caption off with the general padding. */
QTabWidget[rolle="detailreiter"] QTabBar::tab {{ padding-left: 8px; padding-right: 8px; margin-right: 0; }}

/* Combo boxes and their lists */
/* A plain list: otherwise a style sheet limits the drop-down to a few rows. */
QComboBox {{ combobox-popup: 0; }}
QComboBox QAbstractItemView {{
    background-color: {flaeche};
    color: {schrift};
    border: 1px solid {rand_stark};
    border-radius: 6px;
    padding: 4px;
    outline: none;
    selection-background-color: {auswahl};
    selection-color: {schrift};
}}
QComboBox QAbstractItemView::item {{ min-height: 26px; padding: 3px 6px; border-radius: 4px; }}
QComboBox QAbstractItemView::item:hover {{ background-color: {hinweis_grund}; }}
QComboBox QAbstractItemView::item:selected {{ background-color: {auswahl}; color: {schrift}; }}

/* Input fields */
QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox, QTimeEdit {{
    background-color: {flaeche};
    color: {schrift};
    border: 1px solid {rand};
    border-radius: 6px;
    padding: 8px 10px;
    selection-color: {akzent_schrift};
    selection-background-color: {akzent};
}}
QLineEdit:hover, QSpinBox:hover, QDoubleSpinBox:hover, QComboBox:hover, QTimeEdit:hover {{ border-color: {rand_stark}; }}
QLineEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus, QTimeEdit:focus {{ border: 1px solid {akzent}; }}
QComboBox::drop-down {{
    subcontrol-origin: padding;
    subcontrol-position: center right;
    width: 26px;
    border: none;
    background-color: transparent;
}}
QComboBox::down-arrow {{ image: {pfeil_ab}; width: 12px; height: 12px; margin-right: 8px; }}
QDialogButtonBox {{ dialog-close-icon: {kreuz}; }}
QSpinBox::up-button, QDoubleSpinBox::up-button, QTimeEdit::up-button {{
    subcontrol-origin: border;
    subcontrol-position: top right;
    width: 26px;
    border: none;
    border-left: 1px solid {rand};
    border-top-right-radius: 6px;
    background-color: transparent;
}}
QSpinBox::down-button, QDoubleSpinBox::down-button, QTimeEdit::down-button {{
    subcontrol-origin: border;
    subcontrol-position: bottom right;
    width: 26px;
    border: none;
    border-left: 1px solid {rand};
    border-bottom-right-radius: 6px;
    background-color: transparent;
}}
QSpinBox::up-button:hover, QSpinBox::down-button:hover, QDoubleSpinBox::up-button:hover, QDoubleSpinBox::down-button:hover, QTimeEdit::up-button:hover, QTimeEdit::down-button:hover {{ background-color: {flaeche_alt}; }}
QSpinBox::up-arrow, QDoubleSpinBox::up-arrow, QTimeEdit::up-arrow {{ image: {plus}; width: 12px; height: 12px; }}
QSpinBox::down-arrow, QDoubleSpinBox::down-arrow, QTimeEdit::down-arrow {{ image: {minus}; width: 12px; height: 12px; }}
QLineEdit:disabled, QSpinBox:disabled, QDoubleSpinBox:disabled, QComboBox:disabled, QTimeEdit:disabled {{ color: {schrift_leise}; background-color: {flaeche_alt}; }}
/* A field that cannot be edited looks so, as a disabled one does, though its text can be copied. */
QLineEdit:read-only {{ color: {schrift_leise}; background-color: {flaeche_alt}; }}
QLineEdit::placeholder {{ color: {schrift_zart}; }}
/* Text views take the keyboard for scrolling and their links: their frame shows the focus. */
QTextEdit, QPlainTextEdit {{ border: 1px solid {rand_stark}; border-radius: 4px; }}
QTextEdit:focus, QPlainTextEdit:focus {{ border-color: {akzent}; }}
/* A link that takes the keyboard: a ring around it while it has the focus. */
QLabel[verweis="true"] {{ border: 1px solid transparent; border-radius: 3px; padding: 0 2px; }}
QLabel[verweis="true"]:focus {{ border-color: {akzent}; }}
QComboBox[zustand="bestanden"] {{ color: {gut}; font-weight: 600; }}
QComboBox[zustand="teilweise"] {{ color: {warnung}; font-weight: 600; }}
QComboBox[zustand="fehlgeschlagen"] {{ color: {fehler}; font-weight: 600; }}
QComboBox[zustand="ungeprueft"] {{ color: {schrift_leise}; }}
/* Flat table rows would cut the text off at the bottom. */
QComboBox[kompakt="true"] {{ padding-top: 2px; padding-bottom: 2px; }}

/* Buttons */
QPushButton {{
    background-color: {flaeche};
    color: {schrift};
    border: 1px solid {rand};
    border-radius: 6px;
    padding: 8px 14px;
    font-weight: 500;
}}
QPushButton:hover {{ background-color: {flaeche_alt}; border-color: {rand_stark}; }}
QPushButton:pressed {{ background-color: {auswahl}; }}
QPushButton:disabled {{ color: {schrift_leise}; border-color: transparent; background-color: {flaeche_alt}; }}
QPushButton[rolle="haupt"] {{
    background-color: {akzent};
    color: {akzent_schrift};
    border: 1px solid {akzent};
    font-weight: 600;
}}
QPushButton[rolle="haupt"]:hover {{ background-color: {akzent_dunkel}; border-color: {akzent_dunkel}; }}
QPushButton[rolle="haupt"]:disabled {{ background-color: {rand}; border-color: {rand}; color: {schrift_leise}; }}
/* Small and flat, so that they do not compete with the action buttons. */
QPushButton[rolle="zoomknopf"] {{
    padding: 0;
    border: 1px solid transparent;
    border-radius: 5px;
    background-color: transparent;
    color: {schrift_leise};
    font-size: 15px;
    font-weight: 600;
}}
QPushButton[rolle="zoomknopf"]:hover {{ background-color: {flaeche_alt}; border-color: {rand}; }}
QPushButton[rolle="zoomknopf"]:pressed {{ background-color: {auswahl}; }}
QLabel[rolle="kopfstatus"] {{ background-color: transparent; color: {schrift_leise}; padding: 6px 8px; font-weight: 400; }}
QPushButton[rolle="gefahr"] {{ color: {fehler}; }}
QPushButton[rolle="gefahr"]:hover {{ border-color: {fehler}; background-color: {fehler_grund}; }}
QPushButton[rolle="filterchip"] {{
    background-color: {auswahl};
    color: {schrift};
    border-color: {rand_stark};
    border-radius: 12px;
    padding: 4px 10px;
    font-size: 9pt;
}}
QPushButton[rolle="filterchip"]:hover {{ border-color: {akzent}; }}
QPushButton:focus, QCheckBox:focus, QTabBar::tab:selected:focus {{ outline: none; border-color: {akzent}; }}
/* A main button's border already has the accent colour: its focus ring takes the text colour. */
QPushButton[rolle="haupt"]:focus {{ border-color: {schrift}; background-color: {akzent_dunkel}; }}

/* Tables and headers */
QTableWidget, QTableView#fixierteArtikelspalten, QTableView[rolle="lesetabelle"] {{
    background-color: {flaeche};
    alternate-background-color: {flaeche_alt};
    border: 1px solid {rand};
    border-radius: 10px;
    gridline-color: {rand};
    outline: none;
}}
QTableWidget:focus, QTableView[rolle="lesetabelle"]:focus {{ border-color: {akzent}; }}
QTableWidget::item, QTableView#fixierteArtikelspalten::item, QTableView[rolle="lesetabelle"]::item {{ padding: 8px 8px; border: none; }}
/* Leads the eye along the row of a wide list. */
QTableWidget::item:hover, QTableView#fixierteArtikelspalten::item:hover, QTableView[rolle="lesetabelle"]::item:hover {{ background-color: {hinweis_grund}; }}
QTableWidget::item:selected, QTableView#fixierteArtikelspalten::item:selected, QTableView[rolle="lesetabelle"]::item:selected {{ background-color: {auswahl}; color: {schrift}; }}
QTableWidget::indicator, QTableView#fixierteArtikelspalten::indicator, QTableView[rolle="lesetabelle"]::indicator {{
    width: 16px;
    height: 16px;
    border: 1.5px solid {rand_stark};
    border-radius: 4px;
    background-color: {flaeche};
}}
QTableWidget::indicator:hover, QTableView#fixierteArtikelspalten::indicator:hover, QTableView[rolle="lesetabelle"]::indicator:hover {{ border-color: {akzent}; }}
QTableWidget::indicator:checked, QTableView#fixierteArtikelspalten::indicator:checked, QTableView[rolle="lesetabelle"]::indicator:checked {{
    background-color: {akzent};
    border-color: {akzent};
    image: {haken};
}}
QHeaderView {{ background-color: transparent; }}
QHeaderView::section {{
    background-color: {flaeche};
    color: {schrift_zart};
    border: none;
    border-bottom: 1px solid {rand};
    border-right: 1px solid {rand};
    padding: 11px 8px;
    font-size: 8pt;
    font-weight: 700;
    letter-spacing: 0.7px;
    text-transform: uppercase;
}}
/* Shows which column is about to be sorted. */
QHeaderView::section:hover {{ color: {schrift}; background-color: {hinweis_grund}; }}
QTableCornerButton::section {{ background-color: {flaeche_alt}; border: none; }}

/* Check boxes, menus, lists and the rest */
QCheckBox::indicator, QGroupBox::indicator {{
    width: 16px;
    height: 16px;
    border: 1.5px solid {rand_stark};
    border-radius: 4px;
    background-color: {flaeche};
}}
QCheckBox::indicator:hover, QGroupBox::indicator:hover {{ border-color: {akzent}; }}
QCheckBox::indicator:checked, QGroupBox::indicator:checked {{
    background-color: {akzent};
    border-color: {akzent};
    image: {haken};
}}
/* A box with a caption has no border of its own to show the focus: its caption takes the accent
   colour and is underlined, which costs a form of boxes no room. */
QCheckBox:focus {{ color: {akzent}; text-decoration: underline; }}
QCheckBox:disabled {{ color: {schrift_leise}; }}
QMenu {{ background-color: {flaeche}; border: 1px solid {rand_stark}; border-radius: 8px; padding: 4px; }}
QMenu::item {{ padding: 7px 22px 7px 14px; border-radius: 5px; }}
QMenu::item:selected {{ background-color: {auswahl}; color: {schrift}; }}
QMenu::item:disabled {{ color: {schrift_leise}; }}
QMenu::separator {{ height: 1px; background-color: {rand}; margin: 4px 8px; }}
QListWidget {{ background-color: {flaeche}; border: 1px solid {rand}; border-radius: 8px; padding: 4px; }}
QListWidget::item {{ padding: 6px; border-radius: 3px; }}
QListWidget::item:selected {{ background-color: {auswahl}; color: {schrift}; }}
QProgressBar {{
    background-color: {flaeche_alt};
    border: 1px solid {rand};
    border-radius: 6px;
    height: 18px;
    text-align: center;
    color: {schrift};
}}
/* The centred "n von m" text stands on the filled part and on the rest alike: a light fill
   with an accent edge keeps it readable on both. */
QProgressBar::chunk {{ background-color: {auswahl}; border: 1px solid {akzent}; border-radius: 5px; }}
QFrame[rolle="statusfeld"] {{
    background-color: {hinweis_grund};
    border: 1px solid {rand};
    border-left: 4px solid {akzent};
    border-radius: 6px;
}}
QFrame[rolle="filterleiste"] {{ background-color: {flaeche_alt}; border: 1px solid {rand}; border-radius: 8px; }}
QSplitter::handle {{ background-color: {rand}; width: 2px; }}
QScrollArea {{ background-color: transparent; border: none; }}
QScrollArea > QWidget > QWidget {{ background-color: transparent; }}
QToolTip {{ background-color: {flaeche}; color: {schrift}; border: 1px solid {rand_stark}; padding: 5px; }}
QScrollBar:vertical {{ background-color: transparent; width: 11px; margin: 2px; }}
QScrollBar::handle:vertical {{ background-color: {rand_stark}; border-radius: 5px; min-height: 30px; }}
QScrollBar::add-line, QScrollBar::sub-line {{ height: 0; width: 0; }}
QScrollBar:horizontal {{ background-color: transparent; height: 11px; margin: 2px; }}
QScrollBar::handle:horizontal {{ background-color: {rand_stark}; border-radius: 5px; min-width: 30px; }}
/* The style's own groove is nearly invisible on the dark surfaces; draw it in border colours. */
QSlider::groove:horizontal {{ height: 4px; background-color: {rand_stark}; border-radius: 2px; }}
QSlider::sub-page:horizontal {{ background-color: {akzent}; border-radius: 2px; }}
QSlider::handle:horizontal {{
    width: 12px;
    margin: -5px 0;
    background-color: {flaeche};
    border: 2px solid {akzent};
    border-radius: 7px;
}}
QSlider::handle:horizontal:disabled {{ border-color: {rand_stark}; }}
)QSS";

// Replaces "{name}" by its value and "{{" / "}}" by single braces, in one pass.
QString ausfuellen(const QString& vorlage, const std::map<QString, QString>& werte) {
    // The template doubles its literal braces because a style sheet needs braces for its rule
    // blocks and single ones mark the placeholders. "QDialog {{ color: {schrift}; }}" becomes
    // "QDialog { color: #0f1319; }" with the light palette. The text is read once from left to
    // right and the result is only ever appended to, so the order of the entries in `werte` has no
    // influence.
    QString aus;
    // Room for a quarter more than the template, 25000 characters for one of 20000, so that longer
    // values rarely force the string to grow. It is no limit: a longer result only costs another
    // allocation.
    aus.reserve(vorlage.size() + vorlage.size() / 4);
    const qsizetype n = vorlage.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = vorlage.at(i);
        // The doubled brace has to be tested before the single one. Otherwise the first brace of
        // "{{ color: {rand}; }}" would start a name reaching to the next closing brace, no entry
        // would match, and both braces would stay in the sheet. The check of i + 1 against n keeps
        // a brace at the very end of the template from reading past it.
        if (c == u'{' && i + 1 < n && vorlage.at(i + 1) == u'{') {
            aus += u'{';
            // Skips the second brace of the pair, which would otherwise be read as the start of a
            // placeholder. In "{{{rand}" the first two braces give one literal brace and the third
            // opens the name.
            ++i;
        } else if (c == u'}' && i + 1 < n && vorlage.at(i + 1) == u'}') {
            aus += u'}';
            // A placeholder takes its own closing brace with it, so in "{rand}}}" only the last
            // two braces arrive here and give the one that closes the rule.
            ++i;
        } else if (c == u'{') {
            // The name is what stands between the braces: for "{rand}" starting at 10 the closing
            // brace is at 15, and mid(11, 4) yields "rand". It is compared exactly, so a space
            // inside the braces or a different case finds nothing. Without any closing brace the
            // lookup is skipped and the case is handled like an unknown name.
            const qsizetype ende = vorlage.indexOf(u'}', i + 1);
            const auto treffer =
                ende < 0 ? werte.end() : werte.find(vorlage.mid(i + 1, ende - i - 1));
            if (treffer != werte.end()) {
                aus += treffer->second;
                // Moves to the closing brace, and the loop's own step goes past it. The inserted
                // value is never scanned, so braces inside a value reach the sheet unchanged and a
                // value cannot refer to another placeholder.
                i = ende;
            } else {
                // An unknown name is no error: only the opening brace is copied and the scan goes
                // on with the next character, so "{foo}" comes out as "{foo}". A misspelt role in
                // the template thus shows up as literal text in the finished sheet, which is the
                // place to look when a rule has no effect.
                aus += c;
            }
        } else {
            // Also takes a single closing brace that belongs to no placeholder; it is kept as it
            // stands.
            aus += c;
        }
    }
    return aus;
}

}  // namespace

// Hands out a reference to one of the two constants, so nothing is copied and the reference stays
// good while the program runs. The palettes are filled during static initialisation, whose order
// between source files is not fixed, so a static object elsewhere must not call this from its
// constructor.
const Palette& palette(bool dunkel) { return dunkel ? DUNKEL : HELL; }

// For role names written as literals; Latin-1 is enough because the role names are plain ASCII.
// The lookup itself is left to the overload below.
QString farbtext(const Palette& farben, const char* rolle) { return farbtext(farben, QString::fromLatin1(rolle)); }

QString farbtext(const Palette& farben, const QString& rolle) {
    // find() and not operator[]: the palette is constant and an unknown role must not add an
    // entry. The caller gets an empty string for it, from which QColor makes an invalid colour, so
    // a wrong role name does not stop the program.
    const auto it = farben.find(rolle);
    return it == farben.end() ? QString() : it->second;
}

// False until anwenden() has run for the first time, so the light mode is the default.
bool ist_dunkel() { return dunkel_aktiv; }

// The reference belongs to the mode at the time of the call. One kept across a switch still shows
// the old colours, so painting code should ask again each time or be handed the new palette.
const Palette& aktuelle_palette() { return palette(dunkel_aktiv); }

const QString& vorlage() {
    // Converted on the first call and kept from then on, so later mode switches reuse it and the
    // returned reference stays valid. It is the raw template, with doubled braces and open
    // placeholders, and cannot be set as a style sheet before ausfuellen() has worked on it.
    static const QString text = QString::fromUtf8(VORLAGE_TEXT);
    return text;
}

// Depends on its argument alone and not on the recorded mode, so the sheet of either mode can be
// built without switching to it. Every call fills the template anew; nothing is cached here.
QString stylesheet(bool dunkel) {
    const Palette& farben = palette(dunkel);
    // A copy, because the symbol entries are added to it while the palettes stay constant.
    std::map<QString, QString> werte(farben.begin(), farben.end());
    // Adds the entries for the image placeholders, such as "{haken}" and "{pfeil_ab}", which no
    // palette contains. They are requested with the quiet text colour of the same mode, so they
    // have to be fetched again for each mode. at() throws if "schrift_leise" is missing, unlike
    // farbtext(), which returns an empty string. An entry named like a colour role would replace
    // that colour throughout the sheet, so the two sets of names must stay apart.
    for (const auto& [name, wert] : symbole(farben.at(QStringLiteral("schrift_leise"))))
        werte[name] = wert;
    return ausfuellen(vorlage(), werte);
}

// May be called again with the mode already in force: the sheet is built once more, compared and
// then left alone. Without an application object only the mode is recorded, which is enough for
// ist_dunkel() and aktuelle_palette(). Colours that widgets took from a palette themselves are not
// touched here; only what the style sheet governs changes.
void anwenden(QApplication* app, bool dunkel) {
    // Recorded before the sheet is set: setStyleSheet() makes widgets handle style changes while
    // it is still running, and any of them that asks ist_dunkel() or aktuelle_palette() then must
    // already get the new mode.
    dunkel_aktiv = dunkel;
    const QString text = stylesheet(dunkel);
    // Setting a sheet repolishes every widget; the same sheet again changes nothing.
    if (app && app->styleSheet() != text)
        app->setStyleSheet(text);
}

}  // namespace theme
