#pragma once
// Errors towards the user. The text is the finished German message; callers show it
// unchanged. Eingabefehler: bad input, a foreign or damaged file or document.
// Laufzeitfehler: a missing component, an unreachable server, a broken environment.

#include <QString>

#include <functional>
#include <stdexcept>

namespace basis {

class Fehler : public std::runtime_error {
public:
    explicit Fehler(const QString& meldung)
        : std::runtime_error(meldung.toStdString()), meldung_(meldung) {}
    const QString& meldung() const noexcept { return meldung_; }

private:
    QString meldung_;
};

class Eingabefehler : public Fehler {
public:
    using Fehler::Fehler;
};

class Laufzeitfehler : public Fehler {
public:
    using Fehler::Fehler;
};

// Marks a message no user meets: a fault of the program itself (a broken invariant, a call out
// of order, a pattern of its own that does not compile) or one caught before anything shows
// it. It stays German, outside the catalogue; every other message a user can meet goes
// through `sprache::t` where it is made.
inline QString intern(const char* text_utf8) {
    return QString::fromUtf8(text_utf8);
}

// The German text of any exception, for reports.
QString fehlertext(const std::exception& e);

// Where the guard reports a caught error. The application installs one that shows a
// message box, writes the status line, or prints to standard error in quiet mode;
// the default prints to standard error. `ort` names the slot or timer for the log.
using Fehlermelder = std::function<void(const QString& ort, const QString& meldung)>;
void fehlermelder_setzen(Fehlermelder melder);

// Report an error through the installed reporter.
void fehler_melden(const QString& ort, const QString& meldung);

// How the guard words a caught exception for the user. Start-up installs the program's rule
// (texts in SQLite's or the operating system's words get a German sentence first); the
// default is fehlertext.
using Fehlerwortlaut = std::function<QString(const std::exception& e)>;
void fehlerwortlaut_setzen(Fehlerwortlaut wortlaut);

// The one guard for Qt slots, timers and script callbacks: runs `arbeit`, catches
// every exception, reports it and returns false; the program goes on.
bool geschuetzt(const char* ort, const std::function<void()>& arbeit);

// Wraps a callable so that every call runs under `geschuetzt`, for connect() and timers.
template <typename F>
auto geschuetzt_als(const char* ort, F f) {
    return [ort, f = std::move(f)](auto&&... args) mutable {
        geschuetzt(ort, [&] { f(std::forward<decltype(args)>(args)...); });
    };
}

// The same for a slot that takes none of the signal's arguments (Qt drops them).
template <typename F>
auto geschuetzt_ohne_argumente(const char* ort, F f) {
    return [ort, f = std::move(f)]() mutable { geschuetzt(ort, f); };
}

}  // namespace basis
