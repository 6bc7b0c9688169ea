#pragma once
// The finished message of the error `arbeit` throws, for comparing error texts in a table of
// cases: the message of a `Art` (basis::Fehler or one of its kinds), "<kein Fehler>" when
// nothing is thrown. Any other exception passes on and fails the test.
//
//   QCOMPARE(testbib::fehler_von([&] { senden(auftrag); }), meldung);
//   QCOMPARE(testbib::fehler_von<basis::Eingabefehler>([&] { vorbereiten(); }), meldung);

#include "basis/fehler.h"

#include <QString>

namespace testbib {

template <typename Art = basis::Fehler, typename F>
QString fehler_von(F arbeit) {
    try {
        arbeit();
    } catch (const Art& e) {
        return e.meldung();
    }
    return QStringLiteral("<kein Fehler>");
}

}  // namespace testbib
