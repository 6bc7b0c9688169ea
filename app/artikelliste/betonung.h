#pragma once
// The emphasis of a cell of the one-row-per-source view by its column: font, alignment and
// text colour. A fill builds the emphasis of every column once and applies it to each cell,
// so all cells of a column share one font and one brush.

#include "theme/farben.h"

#include <QBrush>
#include <QFont>
#include <QTableWidget>
#include <QTableWidgetItem>

#include <functional>
#include <optional>

namespace artikelliste {

struct Betonung {
    std::optional<QFont> schrift;
    std::optional<Qt::Alignment> ausrichtung;
    std::optional<QBrush> farbe;

    void anwenden(QTableWidgetItem& zelle) const;
};

// The emphasis of column `spalte`, from the table's font `tabellenschrift` and the palette.
Betonung betonung_fuer(int spalte, const QFont& tabellenschrift, const theme::Palette& farben);

// A cell whose tooltip is made the first time it is asked for, from the cell's text: a fill
// writes many thousand cells whose tooltips are rarely shown. A tooltip set on the cell
// itself wins.
class Tippzelle : public QTableWidgetItem {
public:
    using Erzeuger = std::function<QString(const QString& text)>;
    static constexpr int TYP = QTableWidgetItem::UserType + 1;
    Tippzelle(const QString& text, Erzeuger erzeuger) : QTableWidgetItem(text, TYP), erzeuger_(std::move(erzeuger)) {}
    // A copy keeps the kind (the base class's copy would not) and what it made already.
    Tippzelle(const Tippzelle& andere)
        : QTableWidgetItem(TYP), erzeuger_(andere.erzeuger_), tipp_(andere.tipp_) {
        QTableWidgetItem::operator=(andere);
    }
    Tippzelle& operator=(const Tippzelle&) = default;
    // With the data and flags of `vorlage`.
    Tippzelle(const QTableWidgetItem& vorlage, Erzeuger erzeuger) : QTableWidgetItem(TYP), erzeuger_(std::move(erzeuger)) {
        QTableWidgetItem::operator=(vorlage);
    }

    QVariant data(int rolle) const override {
        if (rolle != Qt::ToolTipRole) return QTableWidgetItem::data(rolle);
        QVariant gesetzt = QTableWidgetItem::data(rolle);
        if (gesetzt.isValid() || !erzeuger_) return gesetzt;
        if (!tipp_) tipp_ = erzeuger_(text());
        return tipp_->isEmpty() ? QVariant() : QVariant(*tipp_);
    }
    QTableWidgetItem* clone() const override { return new Tippzelle(*this); }

private:
    Erzeuger erzeuger_;
    mutable std::optional<QString> tipp_;
};

// Puts `neu` at (zeile, spalte). A cell of the same kind already there takes over everything
// `neu` holds (all its data, flags and tooltip maker) instead of being deleted and made anew:
// a refill of many thousand rows then frees and allocates far less. Nothing of the old cell
// survives. Otherwise the table gets a copy of `neu`.
void platzieren(QTableWidget& tabelle, int zeile, int spalte, const QTableWidgetItem& neu);

// The brush of a palette role; none when the palette lacks it.
std::optional<QBrush> pinsel(const theme::Palette& farben, const char* rolle);

}  // namespace artikelliste
