#pragma once
// Marks, in the data folder, that a process of the program is reading pages in a price run:
// every process on the same data sees it, whatever its runtime folder, so two processes never
// drive the same profiles and database at once. A lock file held by the running process; one
// left behind by a process that is gone counts as free. One written on another machine is
// taken as held (that machine may be running on a shared folder): copies of the data folder
// (backups, packages) leave the file out.

#include <QString>

#include <memory>

class QLockFile;

namespace plattform {

class Laufsperre {
public:
    // The lock file `name` ("kelvaro-lauf.lock" for a price run) in `ordner` (the folder of the
    // database).
    explicit Laufsperre(const QString& ordner, const QString& name = QStringLiteral("kelvaro-lauf.lock"));
    ~Laufsperre();
    Laufsperre(const Laufsperre&) = delete;
    Laufsperre& operator=(const Laufsperre&) = delete;

    // Takes the lock without waiting; true when this object holds it now (also when it
    // held it already). False when another process (or another object) holds it, or the
    // folder cannot take the file.
    bool nehmen();
    void freigeben();
    bool gehalten() const;

    // The process id of the holder named in the file, 0 when none is known.
    qint64 halter() const;

    QString datei() const { return datei_; }

private:
    QString datei_;
    std::unique_ptr<QLockFile> sperre_;
};

}  // namespace plattform
