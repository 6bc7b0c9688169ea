#pragma once
// The counter line of the filter bar. Its parts ("5 von 20 Artikeln", "12 von 40 Quellen",
// "3 Artikel geändert") stand joined by the counter's separator; where the row leaves less
// room than the whole line needs, the line drops parts from its end, down to its first part,
// and its tool tip says the whole line. text() is always the whole line.

#include <QLabel>
#include <QString>

namespace artikelliste {

class Zaehlerzeile : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    // The line as it shows at the present width.
    QString gezeigter_text() const;
    bool gekuerzt() const { return gezeigter_text() != text(); }

    // The whole line's width; the first part's as the least.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    bool event(QEvent* ereignis) override;

private:
    // The width of `zeile` with the label's margins, rounded up.
    int breite_fuer(const QString& zeile) const;
};

}  // namespace artikelliste
