#pragma once
// Temporary entries of long jobs (a copy of the database, a staging folder, half an archive)
// that a killed process leaves behind. While a job works, it holds a lock "<entry>.lock"
// beside each of its temporaries; the next run of that job and the start's tidying remove
// every entry of the job's name pattern whose lock no running process holds.
//
//   basis::Arbeitsrest rest(ordner, QStringLiteral("_pruef_"), QStringLiteral(".db"));
//   ... write rest.pfad() ...
//   rest.behalten();               // renamed into place: nothing to remove
//   basis::reste_entfernen(ordner, {QStringLiteral("_pruef_*.db")});   // the next run
//   basis::rest_entfernen(aufgezeichneter_pfad);                          // a recorded name

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLockFile;

namespace basis {

class Arbeitsrest {
public:
    // A new name `ordner` + "/" + `stamm` + random letters + `endung` whose lock this holds;
    // nothing else is created. basis::Laufzeitfehler when the lock cannot be written: said of
    // `anzeige` (the file the temporary is for, as the user chose it) when given, with the
    // reason (schreibfehler), else of the lock file.
    Arbeitsrest(const QString& ordner, const QString& stamm, const QString& endung, const QString& anzeige = QString());
    // Holds the lock of a temporary whose name is fixed by its job (`pfad` itself).
    explicit Arbeitsrest(const QString& pfad, const QString& anzeige = QString());
    // Removes the entry (a file with its SQLite companions, or a folder with its content)
    // unless it was kept, then releases the lock.
    ~Arbeitsrest();
    Arbeitsrest(const Arbeitsrest&) = delete;
    Arbeitsrest& operator=(const Arbeitsrest&) = delete;

    const QString& pfad() const { return pfad_; }
    // The entry is in its place under another name, or handed on: it stays.
    void behalten() { behalten_ = true; }

private:
    void sperren(const QString& anzeige);

    QString pfad_;
    std::unique_ptr<QLockFile> sperre_;
    bool behalten_ = false;
};

// Removes the entries directly in `ordner` whose names match one of `muster` (wildcards as
// QDir takes them) and whose lock is free, with the files SQLite keeps beside them and their
// lock files. Returns how many entries went; errors are ignored. Never follows a link.
// `vorher`, when given, sees each such entry first, while its lock is held.
int reste_entfernen(const QString& ordner, const QStringList& muster,
                    const std::function<void(const QString& pfad)>& vorher = {});

// Removes the one entry `pfad` as reste_entfernen removes a match (with the files SQLite keeps
// beside it and its lock file, unless its lock is held), its name taken as it stands: for a
// temporary whose name a note recorded, which may hold "*", "?", "[" or "]". Whether an entry
// went.
bool rest_entfernen(const QString& pfad);

}  // namespace basis
