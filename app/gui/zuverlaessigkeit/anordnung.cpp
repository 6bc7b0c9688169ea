// The cockpit's responsive grid ("weit", "mittel", "schmal" by the viewport's width) and its
// maximise toggle.
#include "zuverlaessigkeit/zuverlaessigkeit_dialog.h"

#include "sprache/sprache.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShowEvent>

#include <algorithm>
#include <array>

using sprache::t;

namespace zuverlaessigkeit {

// Places the cards and the five group frames in one grid and rearranges them when the viewport's
// width crosses a threshold. Show and resize events pass that width on, and the grid is rebuilt
// only if the resulting mode differs from the stored one. The toggle and the window-state event
// keep the button's text in step with the window.
void ZuverlaessigkeitsDialog::_anordnung_anpassen() { _anordnung_fuer(scroll->viewport()->width()); }

void ZuverlaessigkeitsDialog::_anordnung_fuer(int breite) {
    const int w = std::max(1, breite);
    const QString modus = w >= 1250  ? QStringLiteral("weit")
                          : w >= 720 ? QStringLiteral("mittel")
                                     : QStringLiteral("schmal");
    // Dragging within one mode moves nothing; the narrow column count is decided on entry only.
    if (modus == _layoutmodus) return;
    // Emptying the grid deletes layout items only; the frames themselves live on and are added
    // again below.
    _layoutmodus = modus;
    while (raster->count() > 0) delete raster->takeAt(0);
    // A grid keeps its column stretches after its items are gone. Coming from "mittel", column 5
    // would otherwise still claim a share of the width in "weit", with nothing in it.
    for (int spalte = 0; spalte < 6; ++spalte) raster->setColumnStretch(spalte, 0);

    const int n = static_cast<int>(kartenrahmen.size());
    const std::array<QFrame*, 5> gruppen = {balkengruppe, trendgruppe, shopgruppe, fehlergruppe, reparaturrahmen};
    if (modus == QLatin1String("weit")) {
        for (int k = 0; k < n; ++k) {
            raster->addWidget(kartenrahmen[k], 0, k, 1, 1);
            raster->setColumnStretch(k, 1);
        }
        raster->addWidget(balkengruppe, 1, 0, 1, 3);
        raster->addWidget(trendgruppe, 1, 3, 1, 2);
        raster->addWidget(shopgruppe, 2, 0, 1, 3);
        raster->addWidget(fehlergruppe, 2, 3, 1, 2);
        raster->addWidget(reparaturrahmen, 3, 0, 1, 5);
    } else if (modus == QLatin1String("mittel")) {
        // Card k spans two of six columns, three cards to a row: k = 4 lands in row 1, column 2.
        // The charts start at row 2, so up to six cards fit above them.
        for (int k = 0; k < n; ++k) raster->addWidget(kartenrahmen[k], k / 3, 2 * (k % 3), 1, 2);
        for (int spalte = 0; spalte < 6; ++spalte) raster->setColumnStretch(spalte, 1);
        raster->addWidget(balkengruppe, 2, 0, 1, 3);
        raster->addWidget(trendgruppe, 2, 3, 1, 3);
        raster->addWidget(shopgruppe, 3, 0, 1, 6);
        raster->addWidget(fehlergruppe, 4, 0, 1, 6);
        raster->addWidget(reparaturrahmen, 5, 0, 1, 6);
    } else {
        const int c = w >= 430 ? 2 : 1;
        for (int spalte = 0; spalte < c; ++spalte) raster->setColumnStretch(spalte, 1);
        for (int k = 0; k < n; ++k) raster->addWidget(kartenrahmen[k], k / c, k % c, 1, 1);
        // Rows the cards fill, rounded up: 5 cards in 2 columns give (5 + 1) / 2 = 3, so the
        // groups start at row 3.
        const int b = (n + c - 1) / c;
        for (int j = 0; j < static_cast<int>(gruppen.size()); ++j) raster->addWidget(gruppen[j], b + j, 0, 1, c);
    }
}

void ZuverlaessigkeitsDialog::_vollbild_umschalten() {
    if (isMaximized()) {
        showNormal();
        btn_vollbild->setText(t("Maximieren"));
    } else {
        showMaximized();
        btn_vollbild->setText(t("Verkleinern"));
    }
}

void ZuverlaessigkeitsDialog::resizeEvent(QResizeEvent* ereignis) {
    QDialog::resizeEvent(ereignis);
    // A resize event may arrive before the scroll area exists.
    if (scroll) _anordnung_anpassen();
}

void ZuverlaessigkeitsDialog::showEvent(QShowEvent* ereignis) {
    QDialog::showEvent(ereignis);
    _anordnung_anpassen();
}

void ZuverlaessigkeitsDialog::changeEvent(QEvent* ereignis) {
    QDialog::changeEvent(ereignis);
    // Also catches a maximise or restore that did not come through the button, such as one from
    // the title bar.
    if (ereignis->type() == QEvent::WindowStateChange && btn_vollbild)
        btn_vollbild->setText(isMaximized() ? t("Verkleinern") : t("Maximieren"));
}

}  // namespace zuverlaessigkeit
