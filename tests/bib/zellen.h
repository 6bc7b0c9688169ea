#pragma once
// What a table row or a list shows, as texts to compare.
#include <QComboBox>
#include <QStringList>
#include <QTableWidget>

namespace testbib {

// The texts of row `r`, "<leer>" for a cell without item.
inline QStringList zeilentexte(const QTableWidget* t, int r) {
    QStringList texte;
    for (int c = 0; c < t->columnCount(); ++c)
        texte << (t->item(r, c) ? t->item(r, c)->text() : QStringLiteral("<leer>"));
    return texte;
}

// The same over a model, from its display role.
inline QStringList zeilentexte(const QAbstractItemModel* m, int r) {
    QStringList texte;
    for (int c = 0; c < m->columnCount(); ++c) texte << m->data(m->index(r, c), Qt::DisplayRole).toString();
    return texte;
}

// Each entry as "text=data".
inline QStringList eintraege(const QComboBox* liste) {
    QStringList texte;
    for (int i = 0; i < liste->count(); ++i) texte << liste->itemText(i) + u'=' + liste->itemData(i).toString();
    return texte;
}

}  // namespace testbib
