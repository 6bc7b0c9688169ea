#pragma once
// Building an article package from the database: one record per source (master data and
// field markings, by choice the last prices and the whole history), the shop templates and
// variants of the sources' retailer domains, and by choice the settings. It only reads.
//
// Two forms share the record builder: paket_bauen() gives the whole package as one value
// (small packages, tests); paket_bauen_in_datei() writes it record by record into a file,
// for packages that do not fit in memory as one value (a safety copy with all history).

#include "basis/abbruch.h"
#include "basis/json.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace db {
class Datenbank;
class Zeile;
}  // namespace db

namespace paket {

// What a package carries besides the sources' master data and fields. The values are
// written into `enthaelt` as given; `mit_verlauf` left unset counts as off and is written
// as null.
struct Bauoptionen {
    bool mit_preisen = false;
    std::optional<bool> mit_verlauf;
    bool mit_vorlagen = true;
    bool mit_einstellungen = false;
};

// The package of the sources `artikel_liste` (full rows of table `artikel`, in export
// order). Database errors pass to the caller; nothing is changed.
basis::Json paket_bauen(db::Datenbank& db, const std::vector<db::Zeile>& artikel_liste,
                        const QString& absender = QString(), const Bauoptionen& optionen = {});

// The same package written straight into `ziel`, record by record, with the bytes of
// json_text(paket_bauen(...), kompakt); in both `erstellt` is the time building began.
// Opens its own read-only connection to the database file `datenbankpfad`, so it may run
// in a pool job while the program's connection stays on the GUI thread; the rows may come
// from that connection. `fortschritt(fertig, gesamt)` is called after every source (may be
// empty). A set `*abbruch` ends the work with basis::Abgebrochen; then, and on any error,
// no file is left and an earlier file under `ziel` stays as it was. Returns the number of
// records written.
size_t paket_bauen_in_datei(const QString& datenbankpfad, const std::vector<db::Zeile>& artikel_liste,
                            const QString& absender, const Bauoptionen& optionen, const QString& ziel,
                            const std::function<void(size_t fertig, size_t gesamt)>& fortschritt = {},
                            const std::atomic<bool>* abbruch = nullptr);

}  // namespace paket
