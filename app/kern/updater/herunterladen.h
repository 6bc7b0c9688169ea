#pragma once
// Receiving a program update and what comes before installing it: the download against the
// signed size and digest, the check of the file on disk, the copy of the database before the
// update, and handing the file to the installer (Windows) or leaving it for the package
// manager (Linux).
//
// The fields come from the verified update manifest; the download checks again that they
// have the form it relies on (a plain file name, the service's path for it, a size, a digest).

#include <QString>

#include <functional>

namespace db {
class Datenbank;
}

namespace updater {

// The manifest's fields that the download uses.
struct Updatedatei {
    QString datei;   // file name as signed, e.g. "Kelvaro-Setup-1.2.0.exe"
    QString url;     // its path on the document service: "/v1/update/datei/" + datei
    qint64 groesse = 0;
    QString sha256;  // 64 lower-case hexadecimal digits
};

struct Ladequelle {
    QString basis;  // the document service's base address (https); empty: the build's
    int zeitlimit_s = 60;   // for connecting and for each wait for data; none for the whole
    qint64 max_bytes = 629145600;  // the largest installer the service may offer
};

// Bytes received so far and the announced size, once per block of at most 1 MiB. Called on
// the downloading thread; an exception it throws (a cancel) ends the download unchanged.
using Fortschritt = std::function<void(qint64 gelesen, qint64 gesamt)>;

// The per-user folder that holds downloaded updates (mode 0700), created when missing.
// basis::Laufzeitfehler when it cannot be made or is no plain folder of its own.
QString update_ordner();

// Where the file of `datei` lies once downloaded. Creates the update folder.
QString installer_pfad(const Updatedatei& datei);

// True when `pfad` is an existing regular file of exactly `groesse` bytes with that SHA-256
// digest; the size is compared before anything is read. basis::Laufzeitfehler when the file
// exists but cannot be read.
bool installer_pruefen(const QString& pfad, qint64 groesse, const QString& sha256);

// Downloads the file into "<name>.part" beside its place, counting and hashing the blocks as
// they arrive, and renames it into place only when size and digest match; every failure
// deletes the partial file and leaves an earlier file of that name as it was. Returns the
// path. Throws basis::Eingabefehler for fields of the wrong form, a body larger than announced
// and a wrong size or digest; basis::Laufzeitfehler when the download failed (no connection,
// an error status, a time-out, a broken transfer, the partial file cannot be written) or the
// final rename failed. Blocks: run it in a pool job, never on the GUI thread.
QString herunterladen(const Updatedatei& datei, const Fortschritt& fortschritt = {}, const Ladequelle& quelle = {});

// "sicherungen/kelvaro-vor-update.db" in the data folder, whether it exists or not.
QString datenbank_sicherung_pfad();

// Copies the open database with SQLite's online backup to a temporary name beside the copy
// and renames it into place; returns the copy's path. A failure leaves the previous copy.
// GUI thread (the connection's).
QString datenbank_sichern(db::Datenbank& datenbank);

// What handing over the checked file did.
struct Installation {
    bool gestartet = false;  // the installer runs; the program should quit now
    QString meldung;         // for the user: what happens next, or where the package lies
};

// Checks the file at `pfad` once more and hands it on: on Windows the installer is started
// with its silent switches; on Linux nothing is started and the message says where the
// checked package lies and that the package manager installs it. basis::Eingabefehler when
// the file is missing or changed (nothing is started), basis::Laufzeitfehler when the
// installer cannot be started.
Installation installer_starten(const QString& pfad, qint64 groesse, const QString& sha256);

}  // namespace updater
