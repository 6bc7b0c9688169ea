#include "fenster/rollrahmen.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace fenster {

Rollrahmen rollrahmen(QWidget* fenster, const QMargins& raender, int abstand) {
    Rollrahmen rahmen;
    rahmen.aussen = new QVBoxLayout(fenster);
    rahmen.aussen->setContentsMargins(raender);
    rahmen.aussen->setSpacing(abstand);

    rahmen.flaeche = new QScrollArea(fenster);
    rahmen.flaeche->setObjectName(QStringLiteral("rollflaeche"));
    rahmen.flaeche->setFrameShape(QFrame::NoFrame);
    // The content is stretched to the visible area and scrolls only below its own minimum.
    rahmen.flaeche->setWidgetResizable(true);
    auto* innen = new QWidget(rahmen.flaeche);
    innen->setObjectName(QStringLiteral("rollinhalt"));
    rahmen.inhalt = new QVBoxLayout(innen);
    rahmen.inhalt->setContentsMargins(0, 0, 0, 0);
    rahmen.inhalt->setSpacing(abstand);
    rahmen.flaeche->setWidget(innen);
    rahmen.aussen->addWidget(rahmen.flaeche, 1);
    return rahmen;
}

}  // namespace fenster
