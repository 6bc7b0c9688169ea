#pragma once
// One real price run over postings of single sources, as the run takes them: each with a
// price field ".preis" and a name field "h1", read on the program's clock driven by
// `pumpen` while the pages load for real; the retailers' pacing passes quickly on that clock.

#include "basis/json.h"

#include <QString>

#include <functional>
#include <map>

namespace testbib {

// A posting of the source `adresse` (article `id`) in browser profile `profil` ("" is the
// default one), with the fields f*10+1 and f*10+2, f being `felder_von` or else `id` (two
// postings of one article share their fields).
basis::Json preisposten(qint64 id, const QString& adresse, const QString& profil = QString(), qint64 felder_von = 0);

// Runs the postings; per article id the price field's status and value ("ok 1,19 €"),
// "<kein Ergebnis>" when the run gave none. Empty when the run did not end. `mit_betrag` adds
// the amount the run stored, as " = 1.19" (" = -" for none). While `unfertig`, where given,
// says so, the page still works on what the run waits for (a file its script or worker fetches
// late, then shows) and the program's clock stands (Pumpart::steht).
std::map<qint64, QString> preislauf(const basis::Json& posten, bool mit_betrag = false,
                                    std::function<bool()> unfertig = {});

}  // namespace testbib
