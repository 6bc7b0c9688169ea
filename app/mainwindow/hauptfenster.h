#pragma once
// The main window. It owns the program's one long-lived database object, which every
// component receives from it. Construction does not show the window: start-up shows it after
// the terms gate, or never in quiet mode.
//
// One class, one file per concern; later units add their own files (table, detail pane,
// ribbon, runs, ...).

#include <QMainWindow>

#include <memory>

namespace db {
class Datenbank;
}

class Hauptfenster : public QMainWindow {
    Q_OBJECT
public:
    // Opens the database at its default path right after storing `still`. Throws
    // basis::Laufzeitfehler with a finished German message when it cannot be opened.
    explicit Hauptfenster(bool still = false, QWidget* parent = nullptr);
    ~Hauptfenster() override;

    // Quiet mode: started unattended (`--auto`); no dialog asks anything.
    bool still() const { return still_; }

    // The quiet scheduled run: marks that the application quits once the run and its
    // follow-up work are done, and starts the run over all articles 500 ms later. Returns at
    // once; does not show the window.
    void stiller_lauf();

    // Starts a price run; `alle` over all articles, `automatisch` as the unattended run.
    void abfragen(bool alle = false, bool automatisch = false);

    // Whether the application is to quit once the current run is done.
    bool beenden_nach_lauf() const { return beenden_nach_lauf_; }

    std::unique_ptr<db::Datenbank> db;

signals:
    // A price run and its follow-up work have ended.
    void lauf_beendet();
    // The window asks the application to quit with `code` (after a quiet run).
    void beenden_angefordert(int code);

private:
    void nach_lauf();

    bool still_ = false;
    bool beenden_nach_lauf_ = false;
};
