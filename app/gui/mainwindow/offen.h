#pragma once
// Commands and checks of units that are not part of this edition yet. The window is fully
// built and wired already; a command whose unit is missing says so in a box under its caption
// (the text of its button or menu entry, as the user knows it), every other operation does
// nothing yet. Each unit that arrives takes its entries out of here into its own component,
// and makes its place reachable in wege/wege.cpp, so that messages and questions may lead
// there.

#include <QString>

#include <optional>

class QWidget;

namespace mainwindow {

class Offen {
public:
    // `eltern`: the window the boxes belong to.
    explicit Offen(QWidget* eltern) : eltern_(eltern) {}

    // Tells the user in a box that the command `befehl` (its translated caption) is not built yet.
    void noch_nicht_gebaut(const QString& befehl);

private:
    QWidget* eltern_ = nullptr;
};

}  // namespace mainwindow
