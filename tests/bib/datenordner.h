#pragma once
// A private data folder for one test: every place the program (or Qt, or the web engine) might
// write user data lies inside a fresh temporary directory while the object lives.
//
//   void init() { ordner = std::make_unique<testbib::Datenordner>(); }
//   void cleanup() { ordner.reset(); }
//
// or simply `testbib::Datenordner ordner;` at the top of a test function.
//
// While it lives:
//   APPDATA          = <pfad>/roaming
//   LOCALAPPDATA     = <pfad>/local
//   HOME             = <pfad>/home
//   XDG_DATA_HOME    = <pfad>/home/.local/share
//   XDG_CACHE_HOME   = <pfad>/home/.cache
//   XDG_CONFIG_HOME  = <pfad>/home/.config
//   XDG_RUNTIME_DIR  = <pfad>/laufzeit  (mode 0700, as the toolkit demands of a runtime folder)
//   TMPDIR, TMP, TEMP = <pfad>/tmp      (QDir::tempPath() on Linux and on Windows)
// All these folders exist. The runtime and temporary folders are per user, not per test, in a
// real session: the theme's glyph files and the instance marker land there, and a test must
// neither leave files behind nor find another test's. A session bus found only through the
// runtime folder is out of reach meanwhile; tests that need a bus get their own address.
// On destruction every variable gets back its former value (or is unset again if it was
// unset), then the folder and its content are removed. Objects may nest; destroy them in
// reverse order (as scopes do).
//
// Throws std::runtime_error when no temporary folder can be made.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <utility>
#include <vector>

namespace testbib {

class Datenordner {
public:
    Datenordner();
    ~Datenordner();
    Datenordner(const Datenordner&) = delete;
    Datenordner& operator=(const Datenordner&) = delete;

    QString pfad() const;     // the temporary root
    QString roaming() const;  // APPDATA
    QString lokal() const;    // LOCALAPPDATA
    QString home() const;     // HOME
    QString laufzeit() const; // XDG_RUNTIME_DIR
    QString temp() const;     // TMPDIR, TMP, TEMP
    // `relativ` below the root, e.g. datei("roaming/Kelvaro/x.db"); creates no file.
    QString datei(const QString& relativ) const;

private:
    QTemporaryDir tmp_;
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> gesichert_;
};

// A data folder whose main window counts as started before: the tutorials' offer at the
// first start would open a modal dialog of its own while a test waits.
struct Fensterordner : Datenordner {
    Fensterordner();
};

}  // namespace testbib
