#include "mainwindow/zoomtabelle.h"

#include "mainwindow/tabellenklassen.h"
#include "mainwindow/vokabular.h"

#include <QResizeEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>

#include <algorithm>

namespace mainwindow {

namespace {

int begrenzt(int prozent) {
    return std::clamp(prozent, ZoomTabelle::ZOOM_MIN, ZoomTabelle::ZOOM_MAX);
}

} // namespace

ZoomTabelle::ZoomTabelle(QWidget* parent) : QTableWidget(parent) {
    einrichten();
}

ZoomTabelle::ZoomTabelle(int zeilen, int spalten, QWidget* parent) : QTableWidget(zeilen, spalten, parent) {
    einrichten();
}

void ZoomTabelle::einrichten() {
    // The cell delegate reads the zoomed font from the table, so the table is its parent.
    setItemDelegate(new ZoomZellDelegate(this));
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &ZoomTabelle::_horizontalbereich_fixieren);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ZoomTabelle::_ruecksprung_aktualisieren);

    // The overlay for frozen columns works on the table's own model and selection, so an
    // index or a selection made in it is the same cell of the table.
    fixieransicht = new QTableView(this);
    fixieransicht->setObjectName(QStringLiteral("fixierteArtikelspalten"));
    fixieransicht->setModel(model());
    fixieransicht->setSelectionModel(selectionModel());
    fixieransicht->setFocusPolicy(Qt::NoFocus);
    fixieransicht->verticalHeader()->hide();
    fixieransicht->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixieransicht->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixieransicht->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _fix_haken = new HakenDelegate(theme::Palette{}, fixieransicht);
    fixieransicht->setItemDelegateForColumn(SPALTE_HAKEN, _fix_haken);
    fixieransicht->hide();
}

void ZoomTabelle::auswahl_farben_setzen(const theme::Palette& farben) {
    if (const auto akzent = farben.find(QStringLiteral("akzent")); akzent != farben.end())
        _fokusfarbe = QColor(akzent->second);
    if (_fix_haken) _fix_haken->farben_setzen(farben);
    viewport()->update();
    if (fixieransicht) fixieransicht->viewport()->update();
}

void ZoomTabelle::zoom_setzen(int prozent) {
    _zoom = begrenzt(prozent);
}

void ZoomTabelle::_horizontalbereich_fixieren(int /*_minimum*/, int /*maximum*/) {}

void ZoomTabelle::_ruecksprung_aktualisieren() {}

void ZoomTabelle::_fixierung_aktualisieren() {}

void ZoomTabelle::resizeEvent(QResizeEvent* ereignis) {
    QTableWidget::resizeEvent(ereignis);
    _fixierung_aktualisieren();
    _ruecksprung_aktualisieren();
}

void ZoomTabelle::scrollContentsBy(int dx, int dy) {
    QTableWidget::scrollContentsBy(dx, dy);
    _ruecksprung_aktualisieren();
}

void ZoomTabelle::wheelEvent(QWheelEvent* ereignis) {
    if (ereignis->modifiers() & Qt::ControlModifier) {
        // One step per event whatever the angle; no vertical movement counts as down.
        const int schritt = ereignis->angleDelta().y() > 0 ? 10 : -10;
        emit zoomGeaendert(begrenzt(_zoom + schritt));
        ereignis->accept();
        return;
    }
    QTableWidget::wheelEvent(ereignis);
}

} // namespace mainwindow
