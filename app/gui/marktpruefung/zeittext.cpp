#include "marktpruefung/zeittext.h"

#include "basis/anzeige.h"
#include "basis/uhr.h"
#include "basis/zahlen.h"
#include "marktpruefung/lauf.h"
#include "sprache/sprache.h"

#include <algorithm>
#include <cmath>

using sprache::t;

namespace marktpruefung {

namespace {

qint64 minuten(double sekunden) { return basis::runden_ganz(sekunden / 60.0); }

}  // namespace

QString marktcheck_zeittext(const Marktlauf* lauf, int erledigt, int gesamt) {
    const double jetzt = double(basis::monoton_ms()) / 1000.0;
    const double start = (lauf && lauf->gestartet != 0) ? lauf->gestartet : jetzt;
    const double verstrichen = std::max(0.0, std::trunc(jetzt - start));

    if (erledigt > 0 && gesamt > erledigt) {
        const double rest = std::trunc(verstrichen / erledigt * double(gesamt - erledigt));
        return t("Verstrichen: {v} min · Restzeit ca. {r} min",
                 {{u"v", basis::ganz_anzeige(std::max<qint64>(1, minuten(verstrichen)))},
                  {u"r", basis::ganz_anzeige(std::max<qint64>(1, minuten(rest)))}});
    }
    if (verstrichen < 60) return t("Verstrichen: unter 1 min");
    return t("Verstrichen: {v} min", {{u"v", basis::ganz_anzeige(minuten(verstrichen))}});
}

}  // namespace marktpruefung
