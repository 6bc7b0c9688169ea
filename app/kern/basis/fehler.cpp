/*
 * Catches what escapes a piece of work and carries its text to the user. geschuetzt runs the work,
 * gewortet puts a caught exception into words, and fehler_melden hands them to the installed
 * reporter or to stderr. Reporter and wording are program-wide and share one mutex, which is held
 * while they are copied or replaced, not while they run.
 */
#include "basis/fehler.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace basis {

namespace {
QMutex melder_sperre;
Fehlermelder& melder_ref() {
    static Fehlermelder melder;
    return melder;
}
Fehlerwortlaut& wortlaut_ref() {
    static Fehlerwortlaut wortlaut;
    return wortlaut;
}

// The installed wording, or fehlertext when none is installed or the wording itself fails.
QString gewortet(const std::exception& e) {
    Fehlerwortlaut wortlaut;
    {
        // The copy is called after the lock is gone, so a wording may itself use the setters or
        // fehler_melden; with the lock held that would deadlock, as a QMutex is not recursive.
        QMutexLocker lock(&melder_sperre);
        wortlaut = wortlaut_ref();
    }
    if (wortlaut) {
        try {
            return wortlaut(e);
        } catch (...) {
        }
    }
    return fehlertext(e);
}
}  // namespace

QString fehlertext(const std::exception& e) {
    if (auto* f = dynamic_cast<const Fehler*>(&e)) return f->meldung();
    return QString::fromUtf8(e.what());
}

void fehlermelder_setzen(Fehlermelder melder) {
    QMutexLocker lock(&melder_sperre);
    melder_ref() = std::move(melder);
}

void fehlerwortlaut_setzen(Fehlerwortlaut wortlaut) {
    QMutexLocker lock(&melder_sperre);
    wortlaut_ref() = std::move(wortlaut);
}

void fehler_melden(const QString& ort, const QString& meldung) {
    Fehlermelder melder;
    {
        QMutexLocker lock(&melder_sperre);
        melder = melder_ref();
    }
    if (melder) {
        try {
            melder(ort, meldung);
            return;
        } catch (...) {
            // A reporter that fails must not take the program down; fall back to stderr.
        }
    }
    std::fprintf(stderr, "Kelvaro: %s: %s\n", ort.toUtf8().constData(), meldung.toUtf8().constData());
    std::fflush(stderr);
}

bool geschuetzt(const char* ort, const std::function<void()>& arbeit) {
    // A null `ort` is reported as "?".
    const QString o = QString::fromUtf8(ort ? ort : "?");
    try {
        arbeit();
        return true;
    } catch (const std::exception& e) {
        fehler_melden(o, gewortet(e));
    } catch (...) {
        fehler_melden(o, QStringLiteral("Unbekannter Fehler."));
    }
    return false;
}

}  // namespace basis
