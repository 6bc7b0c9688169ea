/*
 * Runs a blocking retailer search as a pool job and carries its reports back to the receiver's
 * thread. A job is built with its request and search function, connected, and then started;
 * connecting later could miss reports. While it runs, the search reports through the signal
 * carrier and polls the cancel flag, and its record travels to the end handler wrapped in a
 * QVariant. An invalid QVariant stands for failure all along that path, so exceptions stay inside
 * the job.
 */
#include "marktvergleich/suchjob.h"

#include "auftraege/auftraege.h"
#include "basis/fehler.h"
#include "suchmaschine/lauf.h"

#include <QPointer>
#include <QThreadPool>

#include <exception>

namespace marktvergleich {

// Only the wrapper is tested, not the content: an empty record is still a result, and only a
// missing or foreign value gives nullopt.
std::optional<basis::Json> ergebnis_aus(const QVariant& wert) {
    if (!wert.isValid() || !wert.canConvert<basis::Json>()) return std::nullopt;
    return wert.value<basis::Json>();
}

Suche automatische_suche() {
    return [](const basis::Json& anfrage, const std::vector<haendler::Haendler>& haendler_liste, const basis::Json& optionen,
              const Fortschritt& fortschritt, const Abbruchfrage& abbruch) {
        return suchmaschine::suche(anfrage, haendler_liste, optionen, fortschritt, abbruch);
    };
}

std::shared_ptr<EngineAuftrag> EngineAuftrag::neu(basis::Json anfrage, std::vector<haendler::Haendler> haendler_liste,
                                                  basis::Json optionen, Suche suche) {
    // The constructor is private, which rules out std::make_shared; this way a job cannot exist
    // outside a shared pointer.
    return std::shared_ptr<EngineAuftrag>(
        new EngineAuftrag(std::move(anfrage), std::move(haendler_liste), std::move(optionen), std::move(suche)));
}

EngineAuftrag::EngineAuftrag(basis::Json anfrage_, std::vector<haendler::Haendler> haendler_liste_,
                             basis::Json optionen_, Suche suche)
    : anfrage(std::move(anfrage_)),
      haendler_liste(std::move(haendler_liste_)),
      optionen(std::move(optionen_)),
      signale(auftraege::detail::signale_neu<EngineSignale>()),
      suche_(std::move(suche)) {
    // The shared pointers own the job; the pool must not delete it behind them.
    setAutoDelete(false);
}

void EngineAuftrag::abbrechen() noexcept {
    // Relaxed order is enough, because the flag announces no other data; the search only has to
    // see it at some later check.
    _abbruch.store(true, std::memory_order_relaxed);
}

bool EngineAuftrag::abgebrochen() const noexcept {
    return _abbruch.load(std::memory_order_relaxed);
}

void EngineAuftrag::run() {
    // Reads and sets in one atomic step, so of two simultaneous calls only one gets past.
    if (gelaufen_.exchange(true)) return;
    // A plain pointer suffices, as the job holds the carrier for as long as it exists itself.
    EngineSignale* const traeger = signale.get();

    const Fortschritt fortschritt = [traeger](const QString& domain, const QString& status, int anzahl) {
        // A report that cannot be delivered is dropped: it must never stop the search.
        try {
            if (traeger) emit traeger->haendler(domain, status, anzahl);
        } catch (...) {
        }
    };
    // Refers to the job by its bare address, so the search may use it only until it returns.
    const Abbruchfrage abbruch = [this] { return abgebrochen(); };

    QVariant ergebnis;
    try {
        // With an empty search function the value stays invalid, and the end is reported like that
        // of a failed search.
        if (suche_) ergebnis = QVariant::fromValue(suche_(anfrage, haendler_liste, optionen, fortschritt, abbruch));
    } catch (...) {
        // A failed search ends without a value; the dialog reports it.
        ergebnis = QVariant();
    }
    try {
        // Kept outside the first try block, so that an exception thrown while reporting is not
        // taken for a failed search and the end is not sent twice.
        if (traeger) emit traeger->fertig(ergebnis);
    } catch (...) {
    }
}

void starten(const std::shared_ptr<EngineAuftrag>& auftrag, QThreadPool* pool) {
    if (!auftrag) return;
    (pool ? pool : QThreadPool::globalInstance())->start([auftrag] { auftrag->run(); });
}

void verbinden(const EngineAuftrag& auftrag, QObject* empfaenger,
               std::function<void(const QString& domain, const QString& status, int anzahl)> haendler,
               std::function<void(const std::optional<basis::Json>& ergebnis)> fertig) {
    // Without a receiver nothing is connected, yet the job can still be started and runs unheard.
    if (!empfaenger) return;
    const QPointer<QObject> ziel(empfaenger);
    // Queued on the receiver even when emitted on its own thread, so the order stays that of
    // emission; the connection goes with the receiver, and the pointer is checked again on
    // delivery.
    if (haendler)
        QObject::connect(
            auftrag.signale.get(), &EngineSignale::haendler, empfaenger,
            basis::geschuetzt_als("marktvergleich::haendler",
                                  [ziel, haendler = std::move(haendler)](const QString& domain, const QString& status,
                                                                         int anzahl) {
                                      if (ziel) haendler(domain, status, anzahl);
                                  }),
            Qt::QueuedConnection);
    // The end connection removes itself after its first delivery, while the one for retailers has
    // to stay for many. The cast is needed because combining the two flags yields an int.
    if (fertig)
        QObject::connect(
            auftrag.signale.get(), &EngineSignale::fertig, empfaenger,
            basis::geschuetzt_als("marktvergleich::fertig",
                                  [ziel, fertig = std::move(fertig)](const QVariant& wert) {
                                      if (ziel) fertig(ergebnis_aus(wert));
                                  }),
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

}  // namespace marktvergleich
