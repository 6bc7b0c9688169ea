// Following a theme switch: new palette everywhere, the tiles laid out again from the data in
// hand, same scroll position.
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
        // The cases keep their derivation; only their colour follows the palette.
        if (_aufbau_faelle)
            for (Handlungsfall& fall : *_aufbau_faelle) fall.farbe = theme::farbtext(*farben, fallrolle(fall.status));
        _kacheln_legen();
        // Bound to the window: dropped when it is gone before the turn comes.
        basis::einmal(0, this, [this, position] { _scroll_wiederherstellen(position); });
        theme::titelleiste_faerben(this, dunkel);
    });
}

}  // namespace auswertungen
