#pragma once
// The guided-tour overlay: laid over a whole host window, it dims everything but the control
// of the current step, frames that control in the accent colour and explains it in a speech
// bubble with a step counter and the buttons end, back and forward (on the last step
// "Fertig"). It follows the host's size. The host's attributes are asked for the target anew
// at every measurement (at once, and again 0 and 80 ms after a step is shown, on the program's
// clock), so a step may point at a control that is made, shown or replaced later.
//
//   auto* tour = new rundgang::Rundgang(dialog, {{[dialog] { return dialog->feld_nummer; },
//                                                 t("Nummer"), t("Hier die Nummer eintragen.")}},
//                                       farben, [] { /* tour over */ });
//   tour->starten();

#include "theme/farben.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;

namespace rundgang {

struct Schritt {
    // The control to light up; a function that throws or gives null counts as no target.
    std::function<QWidget*()> ziel;
    QString titel;
    QString text;
    // Runs before the step is shown (to open a folded area, say); its errors are ignored.
    std::function<void()> vor;
};

class Rundgang : public QWidget {
    Q_OBJECT

public:
    // A child of `wirt` covering it, hidden until `starten`. `fertig` is called once when the
    // tour ends in any way. The bubble uses the roles `flaeche`, `akzent` and `schrift`.
    Rundgang(QWidget* wirt, std::vector<Schritt> schritte, const theme::Palette& farben,
             std::function<void()> fertig = {});
    ~Rundgang() override;

    // Nothing without steps; otherwise shows the overlay over the host, raises it and shows
    // the first step.
    void starten();
    // Removes the event filter from the host, hides the overlay, deletes it (later, so that
    // a button of its own may call this), gives the keyboard to `eingabe_danach` or back to the
    // control that had it when the tour began (where that has gone, to the window's first field,
    // layouthilfe::erstes_feld) and calls `fertig`. A second call does nothing.
    void beenden();

    // Paging: past the last step ends the tour; back from the first does nothing.
    void weiter();
    void zurueck();

    // Where the keyboard goes when the tour ends, whoever started it (a form's first field);
    // unset, or where that control cannot take it, back to where it was when the tour began.
    std::function<QWidget*()> eingabe_danach;

    int schritt() const { return nummer_; }
    int anzahl() const { return static_cast<int>(schritte_.size()); }
    bool beendet() const { return beendet_; }
    // The highlighted area in the overlay's coordinates; empty when the step has no visible
    // target.
    QRect loch() const { return loch_; }

    QFrame* blase = nullptr;
    QLabel* titel_label = nullptr;
    // The explanation, shown whole: the bubble is sized to it within the host, and only a text
    // longer than the host's height scrolls in here.
    QScrollArea* text_rolle = nullptr;
    QLabel* text_label = nullptr;
    QLabel* zaehler = nullptr;
    QPushButton* btn_zurueck = nullptr;
    QPushButton* btn_weiter = nullptr;
    QPushButton* btn_beenden = nullptr;

protected:
    bool eventFilter(QObject* gegenstand, QEvent* ereignis) override;
    void paintEvent(QPaintEvent* ereignis) override;
    void mousePressEvent(QMouseEvent* ereignis) override;
    void keyPressEvent(QKeyEvent* ereignis) override;
    // Tab stays with the tour: it must not hand the keyboard to a control behind the veil.
    bool focusNextPrevChild(bool weiter) override;

private:
    void _zeigen();
    void _messen();
    // Scrolls the nearest scroll area inside the host to `ziel`; `nachwarten`: and lets the
    // scroll take effect before the measurement.
    void _sichtbar_machen(QWidget* ziel, bool nachwarten = true);
    QRect _rect_von(QWidget* ziel) const;
    void _blase_setzen();
    // The bubble `breite` wide, its text area as high as the text or `hoechstens`; the text's
    // full height.
    int _texthoehe_setzen(int breite, int hoechstens);

    QPointer<QWidget> wirt_;
    QPointer<QWidget> vorher_;
    std::vector<Schritt> schritte_;
    theme::Palette farben_;
    std::function<void()> fertig_;
    int nummer_ = 0;
    QRect loch_;
    bool beendet_ = false;
    bool misst_ = false;
};

}  // namespace rundgang
