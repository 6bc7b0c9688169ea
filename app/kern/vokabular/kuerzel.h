#pragma once
// Button and menu texts read a single "&" as the marker of a keyboard shortcut. Names that come
// from the user or from outside ("H&M", a search term "A&B") must show as they are.

#include <QString>

namespace vokabular {

// `text` with every "&" doubled, so a button or menu entry shows it literally and gets no
// shortcut from it.
inline QString ohne_kuerzel(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace vokabular
