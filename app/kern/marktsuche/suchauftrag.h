#pragma once
// The supermarket chain's plain-HTTP search as a pool job: one search per cookie candidate
// (one browser profile's cookies of the chain), each attempt logged, the best hit list
// reported once. A diagnostic tool; the market search itself reads the chain as page text.
//
// The job owns its signal holder (shared with the starter, as the jobs of `auftraege` do), made
// on the constructing thread; the job emits from the pool thread, so a receiver on the GUI
// thread gets the answer queued. Start it through `starten`, which hands the answer to the
// receiver's thread only while the receiver lives:
//
//   marktsuche::starten(new marktsuche::ReweAuftrag(begriff, kandidaten), this,
//                       [this](const std::vector<basis::Json>& treffer) { ... });

#include "basis/json.h"
#include "http/http.h"

#include <QHash>
#include <QObject>
#include <QRunnable>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThreadPool;

namespace marktsuche {

// One browser profile and its cookies of the chain's domain; `cookies` empty (nullopt) for
// the placeholder candidate, a search without cookies.
struct Kandidat {
    QString profil;
    std::optional<http::Kopfliste> cookies;
    bool operator==(const Kandidat&) const = default;
};

// The placeholder candidate ("(keine)", no cookies).
Kandidat platzhalter_kandidat();

// The candidates of the profiles in `profile` (in that order) from each profile's cookies:
// a profile without cookies is logged as such and left out; profiles whose `_rdfa` cookie has
// the same value appear once, under the first of them; a profile without `_rdfa` stands on its
// own. Never empty: the placeholder candidate alone when no profile qualifies.
std::vector<Kandidat> kandidaten_waehlen(const QStringList& profile, const QHash<QString, http::Kopfliste>& cookies);

class ReweSignale : public QObject {
    Q_OBJECT
signals:
    // The hit list as QVariant::fromValue(basis::Json array).
    void fertig(const QVariant& treffer);
};

class ReweAuftrag : public QRunnable {
public:
    // The search of one candidate: term and cookies (empty for the placeholder). Tests put a
    // fake in; it runs on the pool thread.
    using Suche = std::function<std::vector<basis::Json>(const QString& begriff, const http::Kopfliste& cookies)>;

    // Copies `kandidaten`, or takes the placeholder candidate alone when it is empty.
    // Construct on the thread that receives the answer (normally the GUI thread).
    ReweAuftrag(QString begriff, const std::vector<Kandidat>& kandidaten, Suche suche = {});
    // Tries the candidates in order until one yields a priced hit, logs each attempt, and
    // emits `fertig` once with the first priced list, else the longest (the earlier one on
    // equal length). A failing search gives that candidate no hits.
    void run() override;

    const QString _begriff;
    const std::vector<Kandidat> _kandidaten;
    const std::shared_ptr<ReweSignale> signale;

private:
    const Suche suche_;
};

// Starts `auftrag` on `pool` (the global pool when null). `antwort` runs once on the
// thread of `empfaenger` with the hit list, and never once `empfaenger` is gone.
void starten(ReweAuftrag* auftrag, QObject* empfaenger,
             std::function<void(const std::vector<basis::Json>& treffer)> antwort, QThreadPool* pool = nullptr);

// The hit list out of the signal's value (an empty list for anything else).
std::vector<basis::Json> treffer_aus(const QVariant& wert);

}  // namespace marktsuche
