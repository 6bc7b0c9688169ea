#pragma once
// The reads a reload of the article list starts from: every source, the fields of every
// source and the groups built from them. They are kept while the database stands as it
// stood when they were read, so typing in the search field, filtering, sorting and folding
// do not read and group tens of thousands of sources again. After a write to the sources,
// their fields or the price history through the list's own connection only the rows written
// are read again, with the groups they belong to, where the connection can name them all
// and no source came or went or moved in the list order; otherwise everything is read anew.

#include "basis/bote.h"
#include "db/datenbank.h"
#include "db/gruppen.h"
#include "db/verbindung.h"
#include "db/zeile.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace artikelliste {

// Source id -> its fields in their order.
using Felderkarte = db::Datenbank::Felderkarte;

class Listenpuffer {
public:
    // Built on the window's thread: the reads beside it answer there.
    explicit Listenpuffer(db::Datenbank& db);
    ~Listenpuffer();

    // Every source in list order.
    std::shared_ptr<const std::vector<db::Zeile>> quellen();
    std::shared_ptr<const Felderkarte> felder();
    // The groups of `auswahl`, rows taken from quellen(); kept for the same sources in the
    // same order.
    std::shared_ptr<const std::vector<db::Gruppe>> gruppen(const std::vector<db::Zeile>& auswahl);

    // The groups kept and the source ids they were built from, where they stand as built (no
    // source written since waits to have its group built again); none otherwise. A worker
    // that works out the groups of a choice of sources takes them where the choice is the same.
    struct GehalteneGruppen {
        std::vector<qint64> ids;
        std::shared_ptr<const std::vector<db::Gruppe>> gruppen;
    };
    std::optional<GehalteneGruppen> gehaltene_gruppen() const;
    // Groups built elsewhere (a worker) out of the sources `ids` of the read `aus`: kept as
    // gruppen() keeps its own, where `aus` is still the read held.
    void gruppen_merken(const std::shared_ptr<const std::vector<db::Zeile>>& aus, std::vector<qint64> ids,
                        std::shared_ptr<const std::vector<db::Gruppe>> gruppen);
    // The source ids of `quellen` in their order (0 for a row without one).
    static std::vector<qint64> ids_von(const std::vector<db::Zeile>& quellen);

    // What the columns' bounds need of every source: the retailers (the retailer column's cut
    // keeps them apart), the first word of each area, and a few of the own numbers with the
    // most characters (the widest number is one of them). Worked out once per read of the
    // sources, so a reload that reads nothing anew walks no row for them.
    struct Umfang {
        QStringList haendler;
        QStringList bereichswoerter;
        QStringList laengste_nummern;
    };
    std::shared_ptr<const Umfang> umfang();

    // What another part of the window works out of every source and its fields at each reload
    // (the checks, the step bar's stage): worked out on the worker beside a read done there,
    // else at the first asking, and kept with the read it came from. `rechnen` may run on
    // either thread and reads nothing but its arguments.
    using Auswertung = std::function<std::shared_ptr<const void>(const std::vector<db::Zeile>&, const Felderkarte&)>;
    std::size_t auswertung_anmelden(Auswertung rechnen);
    // The result of the one so numbered for quellen() and felder() as they stand.
    std::shared_ptr<const void> auswertung(std::size_t nummer);

    // Where a reload would read every source and field anew (another connection wrote, an
    // import of this process among them), reads them on a second, read-only connection in a
    // worker, piece by piece of source ids, each piece taking the rows held where they are
    // unchanged before the next is read (no second whole copy of the rows is ever held), and
    // keeps them once they are in, so the reload that follows finds them read;
    // then `fertig` runs on the window's thread, told whether the rows differ from those held
    // (false: the other connection wrote elsewhere; all stays as it was). It runs at once, told
    // true, where nothing needs reading or the read cannot be beside (a store that is no file,
    // uncommitted changes of the own connection); a read that failed is dropped, told true (the
    // reload reads itself then). A write of the own connection while it ran is read again row
    // by row as any own write; one of another connection starts the read again, up to three
    // reads in all. A call while a read runs only adds its `fertig` to that read's.
    // With `mit_gruppen` the worker also builds the groups of every source, which the grouped
    // list with nothing filtered then finds built.
    void vorab_lesen(std::function<void(bool geaendert)> fertig, bool mit_gruppen = false);
    // True while such a read runs.
    bool liest() const { return liest_; }
    // The sources and fields held are those of the store as it stands: quellen(), felder()
    // and auswertung() read nothing.
    bool aktuell();
    // Runs on the worker once a read of vorab_lesen has read, before it comes in (tests).
    void _nach_dem_lesen(std::function<void()> haken) { nach_dem_lesen_ = std::move(haken); }
    // How often the groups were built on the window's thread, and every source read there.
    std::size_t gruppenbauten() const { return gruppenbauten_; }
    std::size_t volllesungen() const { return volllesungen_; }
    // PRAGMA data_version of the own connection differs from the one of the last read: another
    // connection has committed since (to any table). False before the first read.
    bool fremd_geschrieben();

    // What is held, brought up to the store's stand or not: the sources, the fields, the columns'
    // bounds and the result numbered `nummer` of them (null where none is held for them). For
    // a part of the window that asks while another connection's write waits to be read beside
    // the window.
    std::shared_ptr<const std::vector<db::Zeile>> gehaltene_quellen() const { return quellen_; }
    std::shared_ptr<const Felderkarte> gehaltene_felder() const { return felder_; }
    std::shared_ptr<const Umfang> gehaltener_umfang();
    std::shared_ptr<const void> gehaltene_auswertung(std::size_t nummer) const;

    // Frees what was read before the last change on a worker thread, once a fill has let go
    // of it: tens of thousands of records take a while to free, and the window need not wait.
    void entsorgen();

private:
    // Brings what was read up to the data's stand: keeps it, reads the written rows again or
    // forgets it.
    void abgleichen();
    // Reads again what `aenderungen` name, into new records; false, changing nothing, where
    // that is not enough or not worth it.
    bool nachlesen(const std::vector<db::Zeilenaenderung>& aenderungen);
    // The kept groups with those of gruppen_offen_ built again from `auswahl` (whose source
    // ids are `ids`, the same as at the kept build); null where that is not worth it.
    std::shared_ptr<const std::vector<db::Gruppe>> _gruppen_nachbauen(const std::vector<db::Zeile>& auswahl,
                                                                      const std::vector<qint64>& ids);
    // vorab_lesen after a write of the own connection that was read again row by row: what
    // the window works out of every row (umfang(), the registered results) is worked out for
    // the rows now held on a worker, then those who wait are called, told true.
    void _auswerten_nebenher();
    // Keeps a read that is no longer current until entsorgen() frees it.
    void ablegen(std::shared_ptr<const void> alt);
    // The read of vorab_lesen, the `versuch`th in a row, and the call of those who wait.
    void _vorab_lesen(bool mit_gruppen, int versuch);
    void _rufen(bool geaendert);

    db::Datenbank& db_;
    std::optional<db::Datenstand> stand_;
    // The workers' way back to this buffer: an answer that comes after the buffer has gone,
    // or while the program quits, is dropped on the worker.
    std::unique_ptr<QObject> anker_;
    basis::Bote bote_;
    // A read of vorab_lesen runs, and who waits for it.
    bool liest_ = false;
    std::vector<std::function<void(bool)>> wartende_;
    std::function<void()> nach_dem_lesen_;
    std::shared_ptr<const std::vector<db::Zeile>> quellen_;
    std::shared_ptr<const Felderkarte> felder_;
    std::vector<qint64> gruppen_ids_;
    std::shared_ptr<const std::vector<db::Gruppe>> gruppen_;
    // Sources whose groups are to be built again before gruppen_ is given out (ascending).
    std::vector<qint64> gruppen_offen_;
    std::vector<std::shared_ptr<const void>> abgelegt_;
    std::size_t gruppenbauten_ = 0;
    std::size_t volllesungen_ = 0;
    // umfang() and the read of the sources it was worked out from; not held, so that read is
    // still freed by entsorgen().
    std::shared_ptr<const Umfang> umfang_;
    std::weak_ptr<const std::vector<db::Zeile>> umfang_quellen_;
    // Each result with the read it was worked out from; not held, as umfang_.
    struct Ausgewertet {
        Auswertung rechnen;
        std::shared_ptr<const void> ergebnis;
        std::weak_ptr<const std::vector<db::Zeile>> quellen;
        std::weak_ptr<const Felderkarte> felder;
    };
    std::vector<Ausgewertet> auswertungen_;
};

}  // namespace artikelliste
