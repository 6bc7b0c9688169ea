#pragma once
// Marks, while it lives, that this process does something on a file's behalf (an import writes
// the store beside it), for every process on the same data: a shared lock on the file that the
// system ends with its holder, also when it is killed, so a file left behind never counts as
// held. Setting it writes nothing into the file and flushes nothing; looking at it opens an
// existing file only and takes nothing, so work that runs often may ask at every step.
//
// Linux: a read lock of the open file on byte 0 (fcntl), which every holder takes and a look
// tests with a write lock; several holders may hold it at once. Windows: LockFileEx, likewise.

#include <QString>
#include <QtGlobal>

namespace plattform {

class Haltemarke {
public:
    // Creates the file `datei` where it is missing and holds the mark on it.
    explicit Haltemarke(const QString& datei);
    ~Haltemarke();
    Haltemarke(const Haltemarke&) = delete;
    Haltemarke& operator=(const Haltemarke&) = delete;

    // Whether the mark could be set (the folder takes the file, the system its lock).
    bool gesetzt() const;

    // Whether any mark on `datei` is held right now, by another process or by another mark of
    // this one. False where the file is missing or cannot be opened.
    static bool gehalten(const QString& datei);

private:
#ifdef Q_OS_WIN
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace plattform
