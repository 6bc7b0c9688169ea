#pragma once
// Marks that an instance of the program is running, for the whole life of the process. The
// normal start only sets the marker (a second instance starts all the same); the quiet start
// asks whether another instance runs and leaves then, so that two processes never drive the
// same browser profiles.
//
// Windows: a named mutex. Linux: a lock file in the user's runtime folder (XDG_RUNTIME_DIR, else
// a private folder under the temporary folder with mode 0700) on which every marker holds a
// shared lock; another marker's lock is what `andere_instanz_laeuft` sees. The lock ends with
// the process, also when it crashes, so a stale file never counts as an instance.

#include <QString>
#include <QtGlobal>

namespace plattform {

class Instanzmarke {
public:
    explicit Instanzmarke(const QString& name = QStringLiteral("Kelvaro.SingleInstance"));
    ~Instanzmarke();
    Instanzmarke(const Instanzmarke&) = delete;
    Instanzmarke& operator=(const Instanzmarke&) = delete;

    // Whether the marker could be set; false when the runtime folder is unusable.
    bool gesetzt() const;

    // Whether another marker of the same name is held right now, normally by another process
    // (Windows: whether one existed when this marker was made).
    bool andere_instanz_laeuft() const;

    // Linux: the lock file; empty elsewhere or when the marker could not be set.
    QString datei() const;

private:
#ifdef Q_OS_WIN
    void* handle_ = nullptr;
    bool andere_ = false;  // the mutex existed already when this marker was made
#else
    int fd_ = -1;
    QString datei_;
#endif
};

// The folder for the marker on Linux: XDG_RUNTIME_DIR when it is an absolute, existing folder,
// else "<temp>/kelvaro-<uid>", created with mode 0700 and used only when it is a real folder
// owned by this user (its mode is then tightened to 0700). Empty when neither is usable.
QString laufzeitordner();

}  // namespace plattform
