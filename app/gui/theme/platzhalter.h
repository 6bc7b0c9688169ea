#pragma once
// A line edit's placeholder that never shows cut: of several forms, longest first, the field
// shows the longest that fits its text area whole, chosen anew whenever the field is shown or
// its width or font changes (a field not shown yet has the first form).

#include <QStringList>

class QLineEdit;

namespace theme {

// Installs the choice on `feld` (null: nothing) and makes it at once; `formen` longest first,
// the last one shown also when none fits (an empty last form: then no hint rather than a cut
// one). A further call replaces the forms.
void platzhalter_formen(QLineEdit* feld, const QStringList& formen);

// The longest of `formen` that `feld` shows whole at its present width (the last one when
// none does); empty without forms.
QString passender_platzhalter(const QLineEdit* feld, const QStringList& formen);

// Gives `feld` the room its whole placeholder needs: its minimum width becomes that width, at
// most `hoechstens` px (a maximum width below it is raised); layouts that stretch it may give
// more. Where the field is still narrower than its placeholder, the whole placeholder stands
// below its own tool tip; checked anew on every size and font,
// and by a further call after a new placeholder.
void platzhalter_ganz(QLineEdit* feld, int hoechstens = 320);

}  // namespace theme
