#pragma once
// Work windows: dialogs that stay open beside the main window while the user goes on working,
// at most one per text key (compared exactly). The main window keeps one register; commands
// bring an open window forward or show a new one and hear once when it finishes.

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace arbeitsfenster {

class Register : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Brings the window open under `schluessel` to the front; false when none is open (a
    // destroyed one is dropped from the register).
    bool _arbeitsfenster_aktivieren(const QString& schluessel);
    // Shows `fenster` as the work window of `schluessel` (non-modal, deleted on close) and
    // calls `beendet` once with its result code when it finishes, after the key is free again.
    // When a window is open under the key already, that one comes to the front, `fenster` is
    // closed and deleted without its callback, and the open one is returned.
    QDialog* _arbeitsfenster_zeigen(const QString& schluessel, QDialog* fenster,
                                    std::function<void(int ergebnis, QDialog* fenster)> beendet = {});
    // Whether a window is open under a key that begins with `praefix`.
    bool offen_mit(const QString& praefix) const;
    // Closes every open window as cancelled (each reports its end as usual), for a change
    // that replaces the data they show.
    void alle_schliessen();

private:
    QMap<QString, QPointer<QWidget>> fenster_;
};

}  // namespace arbeitsfenster
