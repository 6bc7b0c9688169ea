#pragma once
// How far the set-up of the data has come, derived from the sources and their fields alone,
// and the step bar's text for it. No widget, no database: the bar hands in what the article
// list has read.

#include "db/datenbank.h"
#include "db/zeile.h"
#include "theme/farben.h"

#include <QString>

#include <vector>

namespace schrittleiste {

// The set-up stages in their order; the first four are the bar's crumbs.
enum class Stufe {
    artikel_anlegen = 1,  // no source at all
    preis_festlegen = 2,  // sources that do not know where their price stands
    abfragen = 3,         // sources never read
    pflegen = 4,          // sources whose last reading had a problem
    eingerichtet = 5,     // nothing left to do
};

struct Stand {
    Stufe stufe = Stufe::artikel_anlegen;
    // The articles (own numbers) among the sources that the stage's own test found (0 for
    // stages 1 and 5).
    qint64 anzahl = 0;
    // Translated, the count filled in.
    QString titel;
    QString hinweis;
    QString knopf;
};

// Whether the source does not know yet where its price stands: none of its fields but the
// product image has a selector (`felder` by source id; a source without an entry, or without
// a usable id, has none). The stage's count and the source its button opens both ask this;
// a source set up by a transferred template without a template name of its own knows it.
bool preisstelle_offen(const db::Zeile& quelle, const db::Datenbank::Felderkarte& felder);

// The stage over every source (`quellen`, rows with at least `id` and `letzter_status`) and
// their fields (`felder`, by source id; a source without an entry has none). The first stage
// whose test finds sources decides: no source; a source without a selector in a field other
// than the product image; a source never read; a source with a problem as the state filter
// "Nur mit Problemen" judges it (vokabular::status_mit_problem); else everything is set up.
Stand stand_bestimmen(const std::vector<db::Zeile>& quellen, const db::Datenbank::Felderkarte& felder);

// The counts behind it, without a text (so they may be worked out on a worker), and the
// stage they give: stand_bestimmen(q, f) is stand_aus(stufen_zaehlen(q, f)).
struct Stufenzahlen {
    bool quellen = false;
    qint64 ohne_preisstelle = 0;
    qint64 nie_gelesen = 0;
    qint64 mit_problem = 0;
};
Stufenzahlen stufen_zaehlen(const std::vector<db::Zeile>& quellen, const db::Datenbank::Felderkarte& felder);
Stand stand_aus(const Stufenzahlen& zahlen);

// The label's rich text: the four crumbs on the first line (done ones ticked in `gut`, the
// current one bold, later ones in `schrift_leise`, all else in `schrift_leise` too), the
// stage's title in bold on the second. Stage 5 shows every crumb done.
QString leistentext(const Stand& stand, const theme::Palette& farben);
// The same on one line for a low window: the current stage's number and name, then the
// title; the crumbs of the other stages are left to the full text.
QString leistentext_kurz(const Stand& stand);

}  // namespace schrittleiste
