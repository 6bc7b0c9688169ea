#pragma once
// Opens the matcher's dictionary of abbreviations and synonyms, modally. `probetext` is the
// text first shown in the trial field. True when an entry was changed, which the matcher
// already reads by then.

#include <QString>

class QWidget;

namespace db {
class Datenbank;
}

namespace abkuerzungen {

bool woerterbuch_bearbeiten(db::Datenbank& datenbank, QWidget* eltern = nullptr, const QString& probetext = {});

}  // namespace abkuerzungen
