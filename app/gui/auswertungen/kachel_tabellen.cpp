// The dashboard's tables: one read-only look, rows of finished texts with the numbers on the
// right, a tile table exactly as high as its rows, and opening an article in the main window.

#include "auswertungen/auswertungen_fenster.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "sprache/sprache.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTableWidget>

namespace auswertungen {

using sprache::t;

// The shared look, without rows and without a parent. Columns follow their content and the last
// takes the spare width; with the horizontal bar off, text that does not fit ends in an ellipsis.
// Callers may change single columns afterwards, as _tab_widget does.
QTableWidget* AuswertungenFenster::_tabelle(const QStringList& spalten) {
    auto* tab = new QTableWidget(0, static_cast<int>(spalten.size()));
    tab->setHorizontalHeaderLabels(spalten);
    tab->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tab->setSelectionMode(QAbstractItemView::NoSelection);
    tab->setFocusPolicy(Qt::NoFocus);
    tab->verticalHeader()->setVisible(false);
    tab->setAlternatingRowColors(true);
    tab->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tab->horizontalHeader()->setStretchLastSection(true);
    tab->setShowGrid(false);
    tab->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tab->setWordWrap(false);
    tab->setTextElideMode(Qt::ElideRight);
    return tab;
}

// Columns from index rechts_ab on are right-aligned: with 2, columns 0 and 1 stay left. The row
// count comes first because an item can only be placed in an existing cell. The table owns the
// items.
void AuswertungenFenster::_tab_fuellen(QTableWidget* tab, const QList<QStringList>& zeilen, int rechts_ab) {
    tab->setRowCount(static_cast<int>(zeilen.size()));
    for (int r = 0; r < zeilen.size(); ++r) {
        for (int c = 0; c < zeilen[r].size(); ++c) {
            // Items show their text as it is: cells never interpret markup.
            auto* zelle = new QTableWidgetItem(zeilen[r][c]);
            if (c >= rechts_ab) zelle->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            tab->setItem(r, c, zelle);
        }
    }
}

// Returns a label when there are no rows and a table otherwise, so a caller that needs the table
// must cast and check.
QWidget* AuswertungenFenster::_tab_widget(const QStringList& spalten, const QList<QStringList>& zeilen, int rechts_ab,
                                         const std::optional<QString>& leer, std::optional<int> stretch_spalte) {
    if (zeilen.isEmpty()) {
        auto* hinweis = new QLabel(leer && !leer->isEmpty() ? *leer : t("Keine Daten im Zeitraum."));
        hinweis->setTextFormat(Qt::PlainText);
        hinweis->setProperty("rolle", "hinweis");
        hinweis->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return hinweis;
    }
    QTableWidget* tab = _tabelle(spalten);
    // An absent or out-of-range column leaves the last one stretching. Otherwise that is switched
    // off, so that only the chosen column takes the spare width.
    if (stretch_spalte && *stretch_spalte >= 0 && *stretch_spalte < tab->columnCount()) {
        tab->horizontalHeader()->setStretchLastSection(false);
        tab->horizontalHeader()->setSectionResizeMode(*stretch_spalte, QHeaderView::Stretch);
    }
    _tab_fuellen(tab, zeilen, rechts_ab);
    tab->resizeRowsToContents();
    // Summed only after the rows are filled and resized: a header of 24 and three rows of 30 give
    // 24 + 6 + 90 = 120. Rows added later would not change the fixed height.
    int hoehe = tab->horizontalHeader()->sizeHint().height() + 6;
    for (int r = 0; r < tab->rowCount(); ++r) hoehe += tab->rowHeight(r);
    tab->setFixedHeight(hoehe);
    tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return tab;
}

// Closes the window's open dialogs, nested ones included, and moves the window behind the others
// before the article is opened.
void AuswertungenFenster::_artikel_aufrufen(const QString& kennung) {
    if (!_oeffnen || kennung.isEmpty()) return;
    for (QDialog* dialog : findChildren<QDialog*>())
        if (dialog->isVisible()) dialog->accept();
    lower();
    // After the click and the closing dialogs have been handled.
    QPointer<AuswertungenFenster> fenster(this);
    // Both are checked again because window or callback may be gone by the time the event loop
    // gets here.
    basis::einmal(0, this, [fenster, kennung] {
        if (fenster && fenster->_oeffnen) fenster->_oeffnen(kennung);
    });
}

}  // namespace auswertungen
