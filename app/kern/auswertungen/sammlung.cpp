/*
 * Collects the dashboard's data in parts and hands each part to a callback as soon as it is
 * complete. Stand turns an order into a list of reading tasks and holds the intermediate results
 * they share under one mutex. Sammlung runs each task in a thread with its own read-only
 * connection, while der_reihe_nach_sammeln() runs the same list on the caller's connection. The
 * part with the cases has no task: it is derived by whichever task supplies its second input.
 * sammeln() chooses between the two ways and merges the parts into one result.
 */
#include "auswertungen/sammlung.h"

#include "benachrichtigungen/preisereignisse.h"
#include "db/datenbank.h"
#include "db/zuverlaessigkeit.h"

#include <QFileInfo>

#include <atomic>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

namespace auswertungen {

namespace {

// Counts the worker threads of all Sammlung objects in the process, not of one.
std::atomic<int> laufend{0};

}  // namespace

// Owned jointly by the Sammlung and its threads. The constructor settles the order, the periods
// and the task list before a thread exists; later changes go through `sperre` or the atomics.
struct Sammlung::Stand {
    using Aufgabe = std::function<void(Stand&, db::Datenbank&)>;

    Sammelauftrag auftrag;
    Filterwerte w;
    QDateTime bis, seit, vor_seit;
    Je_teil je_teil;
    Bei_fehler bei_fehler;
    std::vector<Aufgabe> aufgaben;
    int teile = 0;

    // Checked by the readers' statements; set by abbrechen() and by the first error.
    std::atomic<bool> abbruch{false};
    std::mutex sperre;
    // Under `sperre`: nothing more is reported.
    bool schweigen = false;
    std::shared_ptr<const Sammelteil> markt;
    std::map<QString, QString> luecken;  // for the cases: group states of the articles without a market price
    // The four reads of the part verlauf: the period's events and reliability, the previous
    // period's reliability and event count.
    std::shared_ptr<const Preisereignisse> ereignisse;
    std::optional<db::Zuverlaessigkeit> zuverlaessigkeit, vorher_zuverlaessigkeit;
    std::optional<qint64> vorher_ereignisse;
    bool faelle_begonnen = false;
    std::optional<std::latch> bereit;
    std::atomic<int> beendet{0};

    Stand(const Sammelauftrag& a, Je_teil je, Bei_fehler fehler)
        : auftrag(a), w(filter_lesen(a.filter)), je_teil(std::move(je)), bei_fehler(std::move(fehler)) {
        // The cases are computed from these two parts, so asking for the cases alone yields three
        // parts from five tasks: one for the market, four for the history.
        if (auftrag.teile & teil::faelle) auftrag.teile |= teil::markt | teil::verlauf;
        bis = auftrag.jetzt;
        seit = bis.addDays(-w.tage);
        // The two periods are equally long and adjoin at `seit`: with 30 days they start 30 and 60
        // days before `bis`.
        vor_seit = seit.addDays(-w.tage);
        const unsigned t = auftrag.teile;
        for (const unsigned einzeln : {teil::markt, teil::verlauf, teil::index, teil::faelle})
            if (t & einzeln) ++teile;
        if (t & teil::markt) aufgaben.push_back(&Stand::markt_lesen);
        if (t & teil::verlauf) {
            aufgaben.push_back(&Stand::ereignisse_lesen);
            aufgaben.push_back([](Stand& s, db::Datenbank& db) {
                auto z = db.zuverlaessigkeit_auswerten(s.w.tage, s.w.bereich, s.w.shop, s.w.profil, s.seit, s.bis);
                s.verlauf_teil([&] { s.zuverlaessigkeit = std::move(z); });
            });
            aufgaben.push_back([](Stand& s, db::Datenbank& db) {
                auto z = db.zuverlaessigkeit_auswerten(s.w.tage, s.w.bereich, s.w.shop, s.w.profil, s.vor_seit, s.seit);
                s.verlauf_teil([&] { s.vorher_zuverlaessigkeit = std::move(z); });
            });
            aufgaben.push_back([](Stand& s, db::Datenbank& db) {
                const auto n = static_cast<qint64>(
                    _ereignisse_filtern(benachrichtigungen::preisereignisse(db, s.vor_seit, s.seit, s.w.schwelle),
                                        s.auftrag.filter, s.seit)
                        .size());
                s.verlauf_teil([&] { s.vorher_ereignisse = n; });
            });
        }
        if (t & teil::index) aufgaben.push_back(&Stand::index_lesen);
    }

    // Calls the callback under `sperre`, so parts arrive one at a time, though from different
    // threads. The callback must not call abbrechen() or destroy the Sammlung: the first locks the
    // same mutex again, the second also joins the thread it runs on.
    void liefern(std::shared_ptr<const Sammelteil> t) {
        const std::lock_guard halten(sperre);
        if (!schweigen) je_teil(std::move(t));
    }

    void fehlschlag(std::exception_ptr fehler) {
        const std::lock_guard halten(sperre);
        // Stops the other readers' statements. The errors they then raise find `schweigen` set and
        // are dropped, so only the first one is reported.
        abbruch = true;
        if (schweigen) return;
        schweigen = true;
        bei_fehler(fehler);
    }

    void markt_lesen(db::Datenbank& db) {
        auto t = std::make_shared<Sammelteil>();
        t->teil = teil::markt;
        t->daten.mp = db.marktposition_auswerten(w.bereich, w.shop, w.profil);
        t->daten.artikel_gruppen = db.anzahl_gruppen();
        t->daten.haendler = static_cast<qint64>(db.alle_domains().size());
        std::map<QString, QString> staende;
        if (auftrag.teile & teil::faelle) staende = luecken_staende(db, t->daten.mp);
        {
            const std::lock_guard halten(sperre);
            markt = t;
            luecken = std::move(staende);
        }
        // Called after the lock is released, because liefern() takes the same mutex. Once `markt`
        // is set, the events' thread may derive the cases and deliver them before this part
        // arrives, so receivers must not rely on the order.
        liefern(t);
        faelle_wenn_bereit(db);
    }

    // The events of the period as preisereignisse gives them, those of sources that pass the
    // filter.
    void ereignisse_lesen(db::Datenbank& db) {
        auto ev = std::make_shared<Preisereignisse>(benachrichtigungen::preisereignisse(db, seit, bis, w.schwelle));
        std::erase_if(*ev, [this](const benachrichtigungen::Preisereignis& e) { return !quelle_passt(w, e); });
        verlauf_teil([&] { ereignisse = ev; });
        faelle_wenn_bereit(db);
    }

    // One of the reads of the part verlauf is in (`ablegen` stores it under the lock); the
    // last of them hands the part on.
    void verlauf_teil(const std::function<void()>& ablegen) {
        std::shared_ptr<Sammelteil> t;
        {
            const std::lock_guard halten(sperre);
            ablegen();
            // The previous period's count is an optional, so a period with 0 events still counts
            // as read. As each read stores its result once and under the lock, only the last of
            // the four gets past this line.
            if (!ereignisse || !zuverlaessigkeit || !vorher_zuverlaessigkeit || !vorher_ereignisse) return;
            t = std::make_shared<Sammelteil>();
            t->teil = teil::verlauf;
            t->daten.ev = *ereignisse;
            // Assigns the base part only; the previous period's fields belong to the derived type
            // and follow separately.
            static_cast<db::Zuverlaessigkeit&>(t->daten.health) = *zuverlaessigkeit;
            t->daten.health._vorperiode = *vorher_zuverlaessigkeit;
            t->daten.health._preisereignisse_vorperiode = *vorher_ereignisse;
        }
        liefern(std::move(t));
    }

    // The cases need the market position and the current period's events: the second of the
    // two to finish derives them on its connection.
    void faelle_wenn_bereit(db::Datenbank& db) {
        std::shared_ptr<const Sammelteil> m;
        std::shared_ptr<const Preisereignisse> ev;
        {
            const std::lock_guard halten(sperre);
            // Both threads can find both inputs present when they get here; `faelle_begonnen` lets
            // only the first one through.
            if (!(auftrag.teile & teil::faelle) || !markt || !ereignisse || faelle_begonnen) return;
            faelle_begonnen = true;
            m = markt;
            ev = ereignisse;
        }
        auto t = std::make_shared<Sammelteil>();
        t->teil = teil::faelle;
        t->entstehungen_text = db.einstellung(ENTSTEHUNGEN_SCHLUESSEL, QStringLiteral("{}"));
        t->quittierungen_text = db.einstellung(QUITTIERUNGEN_SCHLUESSEL, QStringLiteral("{}"));
        // The derivation gets no connection, so the flag checked by the statements cannot stop it;
        // an abort is therefore noticed here, before it starts.
        if (abbruch) return;
        // `luecken` is written before `markt` is set and not after.
        t->faelle = faelle_aus_daten(m->daten.mp, *ev, luecken, fallkarte_lesen(t->entstehungen_text),
                                     fallkarte_lesen(t->quittierungen_text), auftrag.faelle, auftrag.jetzt);
        liefern(std::move(t));
    }

    void index_lesen(db::Datenbank& db) {
        auto t = std::make_shared<Sammelteil>();
        t->teil = teil::index;
        // Passes the order's time instead of reading the clock, so the index period starts from
        // the same moment as the other parts.
        t->daten.index = preisindex_reihen(db.con, Indexfilter{w.zeitraum, w.bereich, w.shop, w.profil}, auftrag.jetzt);
        liefern(std::move(t));
    }

    // One worker thread: its own reader, its read transaction begun before the start returns.
    void laufen(const QString& pfad, const Aufgabe& aufgabe) {
        std::exception_ptr fehler;
        {
            std::optional<db::Datenbank> leser;
            try {
                leser.emplace(db::Datenbank::NurLesen{}, pfad);
                leser->con.abbruch_bei(&abbruch);
                leser->con.ausfuehren(u"BEGIN");
                // The transaction takes its snapshot at its first read.
                leser->con.wert(u"SELECT COUNT(*) FROM sqlite_master");
            } catch (...) {
                fehler = std::current_exception();
            }
            // Counts down even when opening failed, or the constructor would wait forever. In
            // write-ahead mode, what the constructing thread writes after that wait is in none of
            // the parts.
            bereit->count_down();
            if (!fehler) {
                try {
                    aufgabe(*this, *leser);
                } catch (...) {
                    fehler = std::current_exception();
                }
            }
        }
        // Reported outside the block, when the reader has already been destroyed.
        if (fehler) fehlschlag(fehler);
    }
};

Sammlung::Sammlung(const QString& pfad, const Sammelauftrag& auftrag, Je_teil je_teil, Bei_fehler bei_fehler)
    : s_(std::make_shared<Stand>(auftrag, std::move(je_teil), std::move(bei_fehler))) {
    // Must exist before the first thread starts, as each one counts it down. Without tasks it
    // starts at 0 and the wait below returns at once.
    s_->bereit.emplace(static_cast<std::ptrdiff_t>(s_->aufgaben.size()));
    faeden_.reserve(s_->aufgaben.size());
    for (std::size_t i = 0; i < s_->aufgaben.size(); ++i) {
        // Counted before the thread exists, so that its own decrement cannot come first.
        ++laufend;
        try {
            faeden_.emplace_back([s = s_, pfad, aufgabe = s_->aufgaben[i]] {
                s->laufen(pfad, aufgabe);
                ++s->beendet;
                --laufend;
            });
        } catch (...) {
            // No thread to be had: the ones started stop, nobody waits for the rest.
            --laufend;
            // The destructor does not run when a constructor throws, and destroying a joinable
            // std::thread ends the program, so the started threads are stopped and joined here.
            abbrechen();
            s_->bereit->count_down(static_cast<std::ptrdiff_t>(s_->aufgaben.size() - i));
            warten();
            throw;
        }
    }
    s_->bereit->wait();
}

// Once this returns no callback runs any more, so callbacks may refer to locals that outlive the
// object.
Sammlung::~Sammlung() {
    abbrechen();
    warten();
}

// Waits for a callback in progress, since that holds `sperre`; afterwards none begins. It does not
// wait for the threads to end.
void Sammlung::abbrechen() {
    const std::lock_guard halten(s_->sperre);
    s_->schweigen = true;
    s_->abbruch = true;
}

// May be called repeatedly: sammeln() waits explicitly and the destructor then finds nothing left
// to join.
void Sammlung::warten() {
    for (std::thread& faden : faeden_)
        if (faden.joinable()) faden.join();
}

// True once each thread is through its task, whether it delivered, failed or was aborted; the
// threads may still need joining. Without tasks it is true at once.
bool Sammlung::beendet() const { return s_->beendet.load() == static_cast<int>(faeden_.size()); }

// Includes the parts added for the cases. A run that fails or is aborted may deliver fewer.
int Sammlung::teile() const { return s_->teile; }

int Sammlung::laufende_faeden() { return laufend.load(); }

// Other connections see only committed data in a file, so an open transaction or a database
// without a file rules the parallel way out.
bool nebenher_lesbar(db::Datenbank& db) {
    // Without the write-ahead log the readers' transactions would hold the program's writes
    // back for as long as they read.
    return !db.con.in_transaktion() && QFileInfo(db.pfad).isFile() &&
           db::als_text(db.con.wert(u"PRAGMA journal_mode")).compare(u"wal", Qt::CaseInsensitive) == 0;
}

namespace {

// Each part writes only its own fields, so the result does not depend on the order of arrival.
void uebernehmen(Sammelergebnis& e, const Sammelteil& t) {
    switch (t.teil) {
    case teil::markt:
        e.daten.mp = t.daten.mp;
        e.daten.artikel_gruppen = t.daten.artikel_gruppen;
        e.daten.haendler = t.daten.haendler;
        break;
    case teil::verlauf:
        e.daten.ev = t.daten.ev;
        e.daten.health = t.daten.health;
        break;
    case teil::index: e.daten.index = t.daten.index; break;
    case teil::faelle: e.faelle = t; break;
    default: break;
    }
}

}  // namespace

// Uses Stand without threads, latch or laufen(), so an exception from a task goes straight to the
// caller. With all parts ordered they arrive as market, cases, history, index: the events are read
// before the other three history reads.
void der_reihe_nach_sammeln(db::Datenbank& db, const Sammelauftrag& auftrag,
                            const std::function<void(std::shared_ptr<const Sammelteil>)>& je_teil) {
    Sammlung::Stand stand(auftrag, je_teil, [](std::exception_ptr fehler) { std::rethrow_exception(fehler); });
    for (const Sammlung::Stand::Aufgabe& aufgabe : stand.aufgaben) aufgabe(stand, db);
}

Sammelergebnis sammeln(db::Datenbank& db, const Sammelauftrag& auftrag) {
    Sammelergebnis ergebnis;
    std::mutex sperre;
    const auto je_teil = [&](std::shared_ptr<const Sammelteil> t) {
        const std::lock_guard halten(sperre);
        uebernehmen(ergebnis, *t);
    };
    if (!nebenher_lesbar(db)) {
        der_reihe_nach_sammeln(db, auftrag, je_teil);
        return ergebnis;
    }
    std::exception_ptr fehler;
    {
        Sammlung sammlung(db.pfad, auftrag, je_teil, [&](std::exception_ptr f) { fehler = f; });
        sammlung.warten();
    }
    // Read only after the block has joined the threads, one of which may have set it. The error is
    // raised again on the calling thread, and parts already merged are discarded.
    if (fehler) std::rethrow_exception(fehler);
    return ergebnis;
}

}  // namespace auswertungen
