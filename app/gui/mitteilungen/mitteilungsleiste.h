#pragma once
// The notices bar under the main window's header: one notice at a time, with its link and
// the "Gelesen" button. The background services fill the list of open notices, which the
// window's services own; the bar shows its first entry, asks once per check about a critical
// notice, opens a notice's web link and remembers read notices in the settings.

#include "basis/json.h"
#include "theme/farben.h"

#include <QFrame>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace db {
class Datenbank;
}

namespace mitteilungen {

// The ids marked read (`mitteilungen_gelesen`), oldest first, as a JSON array; an absent,
// empty or unreadable value, or one that is no list, gives an empty array.
basis::Json gelesene_ids(db::Datenbank& db);
// A notice's id as stored; null when it has none.
basis::Json kennung(const basis::Json& mitteilung);
// A field of a notice record as text; missing or null gives the empty text.
QString feld(const basis::Json& mitteilung, const char* name);

class Mitteilungsleiste : public QFrame {
    Q_OBJECT

public:
    // `offen`: the window's open notices (records with id, wichtigkeit, titel, text, link),
    // which must outlive the bar; `farben`: the active palette, read at every showing. The
    // bar starts hidden.
    Mitteilungsleiste(db::Datenbank& db, std::vector<basis::Json>& offen,
                      std::function<const theme::Palette&()> farben, QWidget* eltern);

    // Shows the first open notice, or hides the bar when none is open.
    void _mitteilung_anzeigen();
    // Opens the current notice's link (http/https only).
    void _mitteilung_link_oeffnen();
    // Remembers the current notice as read and shows the next one.
    void _mitteilung_gelesen();
    // Forgets which critical notices had their box: after a new successful check an unread
    // critical notice asks again.
    void kritische_vergessen() { kritische_gezeigt_.clear(); }

private:
    db::Datenbank& db_;
    std::vector<basis::Json>& offen_;
    std::function<const theme::Palette&()> farben_;
    QLabel* text_ = nullptr;
    QPushButton* link_ = nullptr;
    QPushButton* schliessen_ = nullptr;
    std::optional<basis::Json> aktuelle_;
    // Ids of critical notices already shown in a box since the last successful check.
    std::vector<basis::Json> kritische_gezeigt_;
};

}  // namespace mitteilungen
