#pragma once
// The table of the articles with the largest deviation, as a model over the evaluation's
// rows: a cell's text, tooltip and colour are made when the view asks for them, so that a
// refresh over thousands of articles costs no more than handing the rows over.

#include "db/marktposition.h"
#include "theme/farben.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

namespace marktposition {

class Abweichungsmodell : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit Abweichungsmodell(QObject* eltern = nullptr);

    // New rows, with the palette of the distance colours; the view shows them at once.
    void setzen(std::vector<db::MarktpositionZeile> zeilen, const theme::Palette& farben);
    const std::vector<db::MarktpositionZeile>& zeilen() const { return zeilen_; }

    // The text of a cell as shown ("—" for an empty one).
    QString text(int zeile, int spalte) const;

    int rowCount(const QModelIndex& eltern = {}) const override;
    int columnCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle) const override;
    QVariant headerData(int abschnitt, Qt::Orientation richtung, int rolle) const override;

private:
    QStringList koepfe_;
    std::vector<db::MarktpositionZeile> zeilen_;
    theme::Palette farben_;
};

}  // namespace marktposition
