/*
 * Builds the pages of the settings dialog from titled or plain boxes. Each block fills its grid
 * downwards through a shared row counter, which every adding method moves on. The page builder
 * then stacks the finished boxes in a scroll area, and that hands their ownership to Qt's parent
 * chain.
 */
#include "einstellungen/einstellungen.h"

#include "basis/text.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace einstellungen {

Einstellungsblock::Einstellungsblock(const QString& titel) {
    if (titel.isEmpty())
        kasten = new QWidget;
    else
        kasten = new QGroupBox(titel);
    gitter = new QGridLayout(kasten);
    gitter->setColumnStretch(1, 1);
}

Einstellungsblock::~Einstellungsblock() {
    // The guard is null if Qt already deleted the box; a box with a parent belongs to that parent.
    if (kasten && !kasten->parent())
        delete kasten.data();
}

QLabel* Einstellungsblock::hinweiszeile(const QString& text, int spalte, int spalten) {
    auto* zeile = new QLabel(text);
    // Plain text keeps characters such as `<` in a hint from being read as markup.
    zeile->setTextFormat(Qt::PlainText);
    zeile->setWordWrap(true);
    zeile->setProperty("rolle", QStringLiteral("hinweis"));
    gitter->addWidget(zeile, _zeile, spalte, 1, spalten);
    ++_zeile;
    return zeile;
}

QLabel* Einstellungsblock::feld(const QString& text, QWidget* bedienelement, const std::optional<QString>& hinweis) {
    auto* beschriftung = new QLabel(text);
    beschriftung->setTextFormat(Qt::PlainText);
    beschriftung->setBuddy(bedienelement);
    gitter->addWidget(beschriftung, _zeile, 0);
    gitter->addWidget(bedienelement, _zeile, 1);
    // Advancing before the hint puts it below the control: with `_zeile` at 3, the control takes
    // row 3, the hint row 4, and 5 is free next.
    ++_zeile;
    if (hinweis)
        hinweiszeile(*hinweis, 1, 1);
    return beschriftung;
}

void Einstellungsblock::voll(QWidget* bedienelement, const std::optional<QString>& hinweis) {
    gitter->addWidget(bedienelement, _zeile, 0, 1, 2);
    ++_zeile;
    if (hinweis)
        hinweiszeile(*hinweis, 0, 2);
}

QLabel* Einstellungsblock::hinweis(const QString& text) { return hinweiszeile(text, 0, 2); }

void Einstellungsblock::abstand(int hoehe) {
    gitter->setRowMinimumHeight(_zeile, hoehe);
    ++_zeile;
}

QScrollArea* _reiter(const QList<Einstellungsblock*>& bloecke) {
    auto* seite = new QWidget;
    auto* aufbau = new QVBoxLayout(seite);
    aufbau->setContentsMargins(2, 8, 2, 2);
    aufbau->setSpacing(12);
    // Adding a box makes it a child of the page, so it outlives its block.
    for (Einstellungsblock* block : bloecke)
        aufbau->addWidget(block->kasten);
    // The stretch takes the spare height, keeping short pages at the top.
    aufbau->addStretch();
    auto* flaeche = new QScrollArea;
    flaeche->setWidgetResizable(true);
    flaeche->setFrameShape(QFrame::NoFrame);
    // No Tab stop of its own, where nothing would show the focus: the page scrolls to the
    // control that takes it.
    flaeche->setFocusPolicy(Qt::NoFocus);
    flaeche->setWidget(seite);
    return flaeche;
}

}  // namespace einstellungen
