#pragma once
// The status line of a dialog: a frame with a 4-pixel left border and a semi-bold text,
// both in the colour of the message's kind.

#include "theme/farben.h"

#include <QString>

#include <QLabel>
#include <QMargins>

class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace theme {

// A one-message status label that wraps a long message at word boundaries and, inside a long
// run such as a file path, after its separators ("/", ".", "_", "-" ...), never in the middle
// of a name; text() keeps the message as it was set.
class Meldungszeile : public QLabel {
public:
    using QLabel::QLabel;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int breite) const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    int zeilen_hoehe(int breite) const;
    QRect textfeld() const;
};

struct Statusfeld {
    QFrame* feld = nullptr;        // property rolle "statusfeld"
    QVBoxLayout* aufbau = nullptr; // room for further lines under `zeile`
    QLabel* zeile = nullptr;       // plain text, word-wrapped: messages may carry page texts
};

// A status frame for `eltern` holding one message line.
Statusfeld statusfeld_bauen(QWidget* eltern, const QMargins& raender = QMargins(12, 8, 12, 8));

// The palette role of a message kind: "gut", "warnung" and "fehler" have their own,
// anything else ("neutral" too) takes "akzent".
QString statusrolle(const QString& art);

// Colours `feld` and `zeile` for `art` and shows `text` in `zeile`; a missing widget is
// left alone.
void status_melden(QFrame* feld, QLabel* zeile, const Palette& farben, const QString& text, const QString& art);

}  // namespace theme
