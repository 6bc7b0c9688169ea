// Operations of the detail pane that are not part of this edition yet. A command among them
// reports that through the status line; the others do nothing yet. Each issue that builds
// one replaces its entry here.
#include "detailbereich/detailbereich.h"

#include "mainwindow/vokabular.h"
#include "sprache/sprache.h"

using sprache::t;

namespace detailbereich {

void Detailbereich::noch_nicht_gebaut(const QString& name) { emit melden(mainwindow::noch_nicht_gebaut_text(name)); }

void Detailbereich::_bild_klick() {}
void Detailbereich::_messnachweis_knopf_aktualisieren(const QList<qint64>&) {}
void Detailbereich::detail_anzeigen() {}
void Detailbereich::messnachweise_zeigen() { noch_nicht_gebaut(t("Nachweise")); }

}  // namespace detailbereich
