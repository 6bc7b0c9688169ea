#pragma once
// The places of the interface that a message or a question may send the user to. A text
// names a place (a ribbon button, a header button, a settings tab) only while this program
// version builds it, and a question offers to go there only then: anything else ends in a
// command that merely says it is not available. The unit that builds a place switches it on
// in the table of wege.cpp, together with plugging in its command.

namespace wege {

enum class Ziel {
    // The settings dialog (header button "Einstellungen") with its tabs.
    einstellungen,
    // Händler → Preisstelle: the retailer's templates, checked against its articles.
    preisstelle,
    // Händler → Händler öffnen: the shop window of the chosen retailer from the main window.
    haendler_oeffnen,
};

// Whether the user can get to `ziel` in this program version.
bool erreichbar(Ziel ziel);

// For tests: overrides the table for `ziel` until the next call with that place, or until
// `_zuruecksetzen`.
void _setzen(Ziel ziel, bool erreichbar);
void _zuruecksetzen();

}  // namespace wege
