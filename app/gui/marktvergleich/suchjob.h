#pragma once
// The comparison dialog's automatic search over many retailers as a task of the application's
// thread pool. The search blocks while it reads web pages, so it never runs on the GUI thread.
//
// Ownership: the job and its signal carrier are shared (std::shared_ptr). `starten` hands the
// pool a task that holds the job until `run` has returned; the dialog holds it as long as it
// wants to cancel it. The carrier has no Qt parent, belongs to the thread that built the job
// and is deleted there whichever side drops it last. The cancel flag is the only value both
// threads touch; it is atomic.
//
// Reports: `haendler` for each retailer's outcome, then `fertig` once. `verbinden` delivers them
// queued to a receiver, checked through a QPointer, so a closed dialog gets nothing and the job
// still ends normally:
//
//   _engine_auftrag = marktvergleich::EngineAuftrag::neu(anfrage, liste, optionen, suche);
//   marktvergleich::verbinden(*_engine_auftrag, this,
//       [this](const QString& d, const QString& s, int n) { _engine_haendler(d, s, n); },
//       [this](const std::optional<basis::Json>& e) { _engine_fertig(e); });
//   marktvergleich::starten(_engine_auftrag);
//
// and on close: `_engine_auftrag->abbrechen()`.

#include "basis/json.h"
#include "haendler/katalog.h"

#include <QObject>
#include <QRunnable>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThreadPool;

namespace marktvergleich {

// One retailer's outcome: its domain, a status key of AMPEL and the number of candidates.
using Fortschritt = std::function<void(const QString& domain, const QString& status, int anzahl)>;
// Answers whether the search is to stop.
using Abbruchfrage = std::function<bool()>;
// The automatic product search: blocks until done, calls `fortschritt` on its own thread once
// per retailer, asks `abbruch` between its steps and returns early (with a result record) once
// it answers true. Returns the result record (`treffer`, `haendler_status`, `browser_offen`,
// `begriff`); may throw.
using Suche = std::function<basis::Json(const basis::Json& anfrage, const std::vector<haendler::Haendler>& haendler_liste,
                                        const basis::Json& optionen, const Fortschritt& fortschritt,
                                        const Abbruchfrage& abbruch)>;

// The program's automatic product search over plain HTTP (suchmaschine::suche), the window's
// default.
Suche automatische_suche();

class EngineSignale : public QObject {
    Q_OBJECT
signals:
    void haendler(const QString& domain, const QString& status, int anzahl);
    // The result record as QVariant::fromValue(basis::Json); the invalid QVariant() when the
    // search failed (see `ergebnis_aus`).
    void fertig(const QVariant& ergebnis);
};

// The result record out of `fertig`'s value; nullopt for a failed search.
std::optional<basis::Json> ergebnis_aus(const QVariant& wert);

class EngineAuftrag : public QRunnable {
public:
    // A new job, not yet started; build it on the thread that receives the reports (the GUI
    // thread). Pool-owned deletion is off: the shared pointers own it.
    static std::shared_ptr<EngineAuftrag> neu(basis::Json anfrage, std::vector<haendler::Haendler> haendler_liste,
                                              basis::Json optionen, Suche suche);

    // Asks the search to stop at its next check. Any thread, any time, any number of times;
    // neither waits for the job nor removes it from the pool.
    void abbrechen() noexcept;
    bool abgebrochen() const noexcept;

    // Runs the search once and emits `fertig` exactly once: with the result record, or without
    // a value when the search threw. A handler's failure never stops the search. A second call
    // does nothing.
    void run() override;

    const basis::Json anfrage;
    const std::vector<haendler::Haendler> haendler_liste;
    const basis::Json optionen;
    const std::shared_ptr<EngineSignale> signale;

private:
    EngineAuftrag(basis::Json anfrage, std::vector<haendler::Haendler> haendler_liste, basis::Json optionen,
                  Suche suche);

    const Suche suche_;
    std::atomic<bool> _abbruch{false};
    std::atomic<bool> gelaufen_{false};
};

// Starts `auftrag` on `pool` (the application-wide one when null) at the default priority; the
// pool's task keeps the job alive until `run` has returned.
void starten(const std::shared_ptr<EngineAuftrag>& auftrag, QThreadPool* pool = nullptr);

// Delivers the job's reports to `empfaenger`'s thread, queued and in order, and only while it
// lives. Either handler may be empty. Connect before `starten`.
void verbinden(const EngineAuftrag& auftrag, QObject* empfaenger,
               std::function<void(const QString& domain, const QString& status, int anzahl)> haendler,
               std::function<void(const std::optional<basis::Json>& ergebnis)> fertig);

}  // namespace marktvergleich
