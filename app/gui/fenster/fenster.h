#pragma once
// Every top-level dialog of the program, message boxes included, gets its own taskbar button
// and is raised and activated once it has been shown, without any code in the dialog: one
// event filter on the application object does it. Every window shows the program icon.

#include <QObject>

#include <functional>

class QCoreApplication;
class QDialog;
class QEvent;
class QWidget;

namespace fenster {

// The wait cursor for the lifetime of the object; restored also when the block throws.
// Scopes nest: each one takes back its own level.
class Sanduhr {
public:
    Sanduhr();
    ~Sanduhr();
    Sanduhr(const Sanduhr&) = delete;
    Sanduhr& operator=(const Sanduhr&) = delete;
};

class TaskleistenDialogFilter : public QObject {
    Q_OBJECT

public:
    // `anpassen` adjusts one dialog's native window; the platform's adjustment unless a test
    // passes a recording one.
    using Anpassung = std::function<void(QWidget*)>;

    explicit TaskleistenDialogFilter(QObject* eltern = nullptr, Anpassung anpassen = {});

    // Never consumes or changes an event.
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

signals:
    // After the deferred step has adjusted, raised and activated a shown dialog.
    void vorbereitet(QDialog* dialog);

private:
    void vorbereiten(QDialog* dialog);

    Anpassung anpassen_;
};

// Creates the filter as a child of `anwendung`, installs it there and returns it; the
// application keeps it for its whole life.
TaskleistenDialogFilter* taskleisten_dialoge_installieren(QCoreApplication* anwendung);

// Gives the application the program icon, and once the cached logo's decode ends after the
// first windows took the shipped icon in its place, the logo to the application and to every
// window then open, also those that set the icon themselves, while `kontext` (the application)
// lives.
void programm_icon_setzen(QObject* kontext);

}  // namespace fenster
