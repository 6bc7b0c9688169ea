#pragma once
// The text a retailer's cell shows at the width its column has now: cut as every retailer's
// name is where the view's delegate cuts so, else elided as a plain cell is.
#include "tabellen/tabellenklassen.h"
#include "tabellen/zoomtabelle.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

namespace testbib {

inline QString gezeigter_haendler(QAbstractItemView* ansicht, const QModelIndex& zelle) {
    struct Sonde : QStyledItemDelegate {
        QString text(QAbstractItemView* ansicht, const QModelIndex& zelle) const {
            QStyleOptionViewItem option;
            option.initFrom(ansicht->viewport());
            option.widget = ansicht;
            option.font = ansicht->font();
            option.rect = ansicht->visualRect(zelle);
            initStyleOption(&option, zelle);
            QAbstractItemDelegate* eigener = ansicht->itemDelegateForColumn(zelle.column());
            const auto* zoom = qobject_cast<tabellen::ZoomTabelle*>(ansicht);
            if (qobject_cast<tabellen::HaendlerDelegate*>(eigener) ||
                (!eigener && zoom && zoom->haendlerspalten().contains(zelle.column()))) {
                tabellen::haendlertext_einpassen(option);
                return option.text;
            }
            const QStyle* stil = ansicht->style();
            const QRect feld = stil->subElementRect(QStyle::SE_ItemViewItemText, &option, ansicht);
            const int rand = stil->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ansicht) + 1;
            return QFontMetrics(option.font).elidedText(option.text, option.textElideMode, feld.width() - 2 * rand);
        }
    };
    return Sonde().text(ansicht, zelle);
}

}  // namespace testbib
