#pragma once
// Limits of the operating system on a child process: the memory it may take and the processor
// time it may use, so that work on outside data (decoding a picture) cannot grow without end
// in a process the program started, and the child ends with the program. Linux sets resource
// limits in the child before its program runs (and no core file) and has the kernel end the
// child when the thread that started it ends (the program killed included); Windows puts the
// child into a job object with a memory and a time limit, which also ends the child once the
// Begrenzung goes, and with it the program.
//
//   plattform::Begrenzung grenzen({200LL * 1024 * 1024, 5});
//   QProcess prozess;
//   grenzen.vorbereiten(prozess);
//   prozess.start(programm, argumente);
//   if (!prozess.waitForStarted() || !grenzen.anwenden(prozess)) { prozess.kill(); ... }
//   // only now hand the child its work

#include <QtGlobal>

class QProcess;

namespace plattform {

struct Kindgrenzen {
    // Memory the child may take: Windows caps its committed memory, Linux its address space
    // at this plus room for the mapped program and libraries.
    qint64 speicher_bytes = 0;
    // Processor time, in whole seconds; past it the child is ended. Linux: the soft limit,
    // which a child that takes work after work may move on within `cpu_gesamt_sekunden`.
    int cpu_sekunden = 0;
    // Processor time of the child's whole life (0: cpu_sekunden). Linux: the hard limit, which
    // the child can never raise; Windows: the job's limit.
    int cpu_gesamt_sekunden = 0;

    // The processor time of the whole life, with 0 read as above.
    int lebenszeit_sekunden() const { return cpu_sekunden > cpu_gesamt_sekunden ? cpu_sekunden : cpu_gesamt_sekunden; }
};

class Begrenzung {
public:
    explicit Begrenzung(Kindgrenzen grenzen);
    ~Begrenzung();
    Begrenzung(const Begrenzung&) = delete;
    Begrenzung& operator=(const Begrenzung&) = delete;

    // Before QProcess::start, on the thread that starts the child and lives at least as long as
    // it: the limits Linux sets in the child before its program runs.
    void vorbereiten(QProcess& prozess);
    // After the start, before the child gets its work: true when the limits hold for it
    // (Windows assigns it to the job here). A false answer leaves the child unlimited: end it.
    bool anwenden(QProcess& prozess);

private:
    Kindgrenzen grenzen_;
    void* job_ = nullptr;  // Windows: the job object's handle
};

}  // namespace plattform
