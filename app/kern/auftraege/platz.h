#pragma once
// The job slot of a periodic check: at most one job of a kind at a time. The slot holds the
// job's signal holder from the start until the handler empties it.
//
//   if (!auftraege::im_platz_starten<auftraege::AGBAuftrag>(_agb_auftrag, this, &auftraege::AGBSignale::fertig,
//                                                           [this](const QVariant& d) { _agb_fertig(d); }))
//       return;  // one is running

#include <QObject>
#include <QThreadPool>

#include <memory>
#include <utility>

namespace auftraege {

// Builds the job `A`, fills `platz`, connects `signal` of its holder to `handler` in the
// context of `kontext` (so no report reaches a destroyed receiver) and starts it on the
// global pool. False, and nothing started, while `platz` still holds a job.
template <typename A, typename S, typename Signal, typename Handler>
bool im_platz_starten(std::shared_ptr<S>& platz, QObject* kontext, Signal signal, Handler&& handler) {
    if (platz) return false;
    auto* auftrag = new A();
    platz = auftrag->signale;
    QObject::connect(auftrag->signale.get(), signal, kontext, std::forward<Handler>(handler));
    QThreadPool::globalInstance()->start(auftrag);
    return true;
}

}  // namespace auftraege
