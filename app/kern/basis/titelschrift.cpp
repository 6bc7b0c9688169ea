#include "basis/titelschrift.h"

#include "basis/text.h"

#include <string>

namespace basis {

QString titelschrift(const QString& text) {
    QString aus;
    bool davor_buchstabe = false;
    // By code point, so letters outside the basic plane change case too.
    for (const char32_t c : codepunkte(text)) {
        const QString zeichen = aus_codepunkten(std::u32string(1, c));
        const bool buchstabe = QChar::isLetter(c);
        aus += buchstabe ? (davor_buchstabe ? klein(zeichen) : gross(zeichen)) : zeichen;
        davor_buchstabe = buchstabe;
    }
    return aus;
}

}  // namespace basis
