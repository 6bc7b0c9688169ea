#pragma once
// A choice whose closed field keeps to the width its layout gives it: a current text longer
// than the field is elided in the middle (so "gastro-ein…f.de" and "gastro-ein…d.de" stay
// apart), with the whole text as tool tip, while the open list is as wide as its longest
// entry.

#include <QComboBox>
#include <QString>

class QEvent;
class QPaintEvent;
class QStyleOptionComboBox;

namespace theme {

// The most a choice of a filter bar may take, whatever its current text.
inline constexpr int AUSWAHL_HOECHSTBREITE = 180;

class Kurzwahl : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    // A choice of retailers cuts its text as every retailer's name is cut
    // (vokabular::haendler_gekuerzt, the other entries as neighbours).
    void haendler_setzen(bool an);
    // The count after a name ("shop.de  (12)") taken off, the name alone.
    static QString ohne_anzahl(const QString& text);

    // The current text as the closed field shows it at its present width.
    QString gezeigter_text() const;
    // Whether that is shorter than the current text.
    bool gekuerzt() const { return gezeigter_text() != currentText(); }
    // The tool tip the field shows: the whole current text when it is elided (above the
    // field's own tool tip), else the field's own tool tip.
    QString tooltip_text() const;
    // The width the open list needs for its longest entry, with its frame and scroll bar.
    int listenbreite() const;

    void showPopup() override;
    // Never beyond the maximum width: QComboBox asks for its longest entry, and a layout that
    // reads the hint unbounded would give up room the field cannot take.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    bool event(QEvent* ereignis) override;

private:
    // From the option the painting has already filled in.
    int textfeld_breite(const QStyleOptionComboBox& option) const;
    QString gezeigter_text(const QStyleOptionComboBox& option) const;
    // The tool tip of an elided field.
    QString ganzer_tooltip() const;
    bool haendler_ = false;
};

}  // namespace theme
