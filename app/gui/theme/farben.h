#pragma once
// Light and dark palettes and the application style sheet built from them.

#include <QString>

#include <array>
#include <map>

class QApplication;

namespace theme {

// Role name -> colour text ("#rrggbb", lower-case hex). Read by role: farben.at("akzent").
using Palette = std::map<QString, QString>;

// The 17 colour roles in their documented order.
inline constexpr std::array<const char*, 17> ROLLEN = {
    "grund",       "flaeche",      "flaeche_alt",    "rand",    "rand_stark", "schrift",
    "schrift_leise", "schrift_zart", "akzent",       "akzent_dunkel", "akzent_schrift",
    "auswahl",     "gut",          "warnung",        "fehler",  "hinweis_grund", "fehler_grund"};

extern const Palette HELL;
extern const Palette DUNKEL;

// Theme members. An object that paints with theme colours derives from Farbtraeger
// (next to QObject); one that needs the mode too also from Modustraeger. The palette
// hand-over (farben_weitergeben) finds them in a window's object tree by these bases.
// Alternatively a QObject may carry a property "farben" (QVariant of Palette) and/or
// "dunkel" (bool); the hand-over sets those as well.
class Farbtraeger {
public:
    virtual ~Farbtraeger() = default;
    // Store the new palette and repaint.
    virtual void farben_setzen(const Palette& farben) = 0;
};

class Modustraeger {
public:
    virtual ~Modustraeger() = default;
    virtual void dunkel_setzen(bool dunkel) = 0;
};

// The constant palette of a mode (the constant itself, not a copy).
const Palette& palette(bool dunkel);

// The colour text of a palette role; empty when the palette lacks it.
QString farbtext(const Palette& farben, const char* rolle);
QString farbtext(const Palette& farben, const QString& rolle);

// Mode applied last by anwenden (false before the first call).
bool ist_dunkel();
// Palette of the mode applied last.
const Palette& aktuelle_palette();

// The style-sheet template with single-brace placeholders ({grund}, {pfeil_ab}, ...).
const QString& vorlage();

// Fills the template with the mode's palette and the glyph file references
// ("none" for each glyph when no GUI application exists).
QString stylesheet(bool dunkel);

// Remembers the mode and sets the filled sheet on the application.
void anwenden(QApplication* app, bool dunkel);

} // namespace theme
