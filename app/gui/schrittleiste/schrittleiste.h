#pragma once
// The step bar under the article list's filter bar: the next set-up step of the guided tours
// as a text and a button, and "Ausblenden", which hides the bar for good. The tours give it
// its steps; until one does, the bar waits hidden.

#include <QFrame>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

namespace db {
class Datenbank;
}

namespace schrittleiste {

class Schrittleiste : public QFrame {
    Q_OBJECT

public:
    // `melden`: one line into the window's status line.
    Schrittleiste(db::Datenbank& db, std::function<void(const QString&)> melden, QWidget* eltern);

    // Shows the bar when the setting "schrittleiste" is exactly "1" and it has a step (a text
    // or a button text), else hides it.
    void schritte_anzeigen();
    // Stores the setting "0" and hides the bar; a failed store leaves it and says why.
    void schrittleiste_ausblenden();

private:
    db::Datenbank& db_;
    std::function<void(const QString&)> melden_;
    QLabel* text_ = nullptr;
    QPushButton* schritt_ = nullptr;
};

}  // namespace schrittleiste
