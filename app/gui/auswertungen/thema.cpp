// Following a theme switch: new palette everywhere, the data gathered again and every tile
// built anew in the new colours, same scroll position.
#include "auswertungen/auswertungen_fenster.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "theme/einrichtung.h"
#include "theme/farben.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace auswertungen {

void AuswertungenFenster::thema_aktualisieren(bool dunkel_neu) {
    basis::geschuetzt("Auswertungen: Thema", [&] {
        dunkel = dunkel_neu;
        farben = &theme::palette(dunkel);
        theme::farben_weitergeben(this, dunkel);
        titel->setStyleSheet(QStringLiteral("color:") + theme::farbtext(*farben, "schrift") +
                             QStringLiteral(";font-size:19px;font-weight:800"));
        _filter_markierung_aktualisieren();
        const int position = roll->verticalScrollBar()->value();
        _resize_timer->stop();
        // The whole rebuild, as every other change: the snapshot is gathered afresh, so the
        // window shows the store as it is now, and nothing built in the old colours stays.
        _neu_aufbauen();
        // Bound to the window: dropped when it is gone before the turn comes.
        basis::einmal(0, this, [this, position] { _scroll_wiederherstellen(position); });
        theme::titelleiste_faerben(this, dunkel);
    });
}

}  // namespace auswertungen
