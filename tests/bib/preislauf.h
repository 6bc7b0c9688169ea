#pragma once
// One real price run over postings of single sources, as the run takes them: each with a
// price field ".preis" and a name field "h1", read on the program's clock driven by
// `pumpen` while the pages load for real; the retailers' pacing passes quickly on that clock.

#include "basis/json.h"

#include <QString>

#include <map>

namespace testbib {

// A posting of the source `adresse` (article `id`, fields id*10+1 and id*10+2) in browser
// profile `profil` ("" is the default one).
basis::Json preisposten(qint64 id, const QString& adresse, const QString& profil = QString());

// Runs the postings; per article id the price field's status and value ("ok 1,19 €"),
// "<kein Ergebnis>" when the run gave none. Empty when the run did not end.
std::map<qint64, QString> preislauf(const basis::Json& posten);

}  // namespace testbib
