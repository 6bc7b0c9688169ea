#pragma once
// Small glyph pictures the application style sheet refers to by file: the drop-down chevron,
// the plus and minus of step buttons and the tick of checked indicators. Each is drawn once per
// colour into a per-user cache folder and reused by later builds of the sheet and later runs.

#include <QString>

#include <utility>
#include <vector>

class QPainter;

namespace theme {

// Draws straight lines with the painter's current pen on a g x g logical canvas.
using Symbolzeichner = void (*)(QPainter& maler, int g);

void chevron_zeichnen(QPainter& maler, int g);
void plus_zeichnen(QPainter& maler, int g);
void minus_zeichnen(QPainter& maler, int g);
void haken_zeichnen(QPainter& maler, int g);
void kreuz_zeichnen(QPainter& maler, int g);

// The glyph folder "kelvaro_symbole" inside the user's private runtime/temporary folder
// (Linux: plattform::laufzeitordner(), a folder of this user only; Windows: the per-user
// temporary folder). Worked out on every call; creates nothing. Empty when no private
// folder is usable.
QString symbol_ordner();

// Path (forward slashes) of the glyph file "<name>_<farbe without leading '#'>.png", drawn
// and saved first when nothing exists at that path. An existing file is used unchanged.
// A file that cannot be saved is not reported; the path is returned all the same.
// Empty when the glyph folder is unusable (refused, or cannot be created) or the name parts
// are not plain file-name text.
QString _symbol_datei(const QString& name, const QString& farbe, Symbolzeichner zeichnen,
                     int groesse = 18);

// The image values for the style sheet, in this order: pfeil_ab, plus, minus, haken, kreuz
// (the mark of a dialog's close button, in the theme's colour rather than the style's black).
// Each is "url(<path>)", or "none" without a GUI application or without a usable folder.
// The tick is always white; it is drawn at size 16, the others at 18.
std::vector<std::pair<QString, QString>> symbole(const QString& farbe);

}  // namespace theme
