#pragma once
// A read on a second, read-only connection to the file while the program's own connection
// reads something else: both take the same committed state, which shortens the wait.

#include "db/datenbank.h"
#include "db/verbindung.h"

#include <QFileInfo>

#include <exception>
#include <functional>
#include <future>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

namespace db {

// Runs `neben(Verbindung&)` on a second connection while `hier()` runs on datenbank.con,
// and gives what `neben` read. Nothing is read there while the own connection holds
// uncommitted changes (the second one would not see them) or for a database that is no
// file; and what was read is not given when the second read fails or another writer
// changed `tabellen` in between. In each of these cases: nullopt, and the caller reads on
// its own connection. An exception of `hier` passes after the second read has ended.
template <typename Neben, typename Hier>
auto nebenher_lesen(Datenbank& datenbank, std::initializer_list<std::string_view> tabellen, Neben neben, Hier hier)
    -> std::optional<std::invoke_result_t<Neben&, Verbindung&>> {
    if (datenbank.con.in_transaktion() || !QFileInfo(datenbank.pfad).isFile()) {
        hier();
        return std::nullopt;
    }
    const Datenstand vorher = datenbank.con.datenstand(tabellen);
    auto gelesen = std::async(std::launch::async, [pfad = datenbank.pfad, neben]() mutable {
        Verbindung leser = Verbindung::nur_lesen(pfad);
        return neben(leser);
    });
    // Waits for the reader also when this read fails (the future's destructor joins).
    hier();
    std::optional<std::invoke_result_t<Neben&, Verbindung&>> ergebnis;
    try {
        ergebnis = gelesen.get();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!(datenbank.con.datenstand(tabellen) == vorher)) return std::nullopt;
    return ergebnis;
}

// A range of row ids, both ends included.
struct IdBereich {
    qint64 erste = 0;
    qint64 letzte = 0;
};

// The ids of `tabelle` (a table name of the program's own, never outside input) cut into
// ranges of equal width, up to one per processor and at most `hoechstens`; none for an empty
// table.
std::vector<IdBereich> id_bereiche(Verbindung& con, std::string_view tabelle, int hoechstens = 4);

namespace detail {
template <typename Leser, typename Teil>
void teile_ab(Datenbank& datenbank, std::initializer_list<std::string_view> tabellen, const Leser& lesen,
              const std::vector<IdBereich>& bereiche, size_t i, std::vector<Teil>& teile,
              const std::function<void()>& hier) {
    if (i == bereiche.size()) {
        hier();
        return;
    }
    auto neben = nebenher_lesen(
        datenbank, tabellen, [&lesen, b = bereiche[i]](Verbindung& con) { return lesen(con, b); },
        [&] { teile_ab(datenbank, tabellen, lesen, bereiche, i + 1, teile, hier); });
    teile[i] = neben ? std::move(*neben) : lesen(datenbank.con, bereiche[i]);
}
}  // namespace detail

// What `lesen(Verbindung&, const IdBereich&)` gives for every range, read at once: `hier()`
// and then the first range on the own connection, each other range on a second connection
// (nebenher_lesen, with its checks on `tabellen`); a range that cannot be read beside is read
// on the own connection after the others. The parts in the order of `bereiche`.
template <typename Leser>
auto in_teilen_lesen(Datenbank& datenbank, std::initializer_list<std::string_view> tabellen,
                     const std::vector<IdBereich>& bereiche, const Leser& lesen, const std::function<void()>& hier)
    -> std::vector<std::invoke_result_t<const Leser&, Verbindung&, const IdBereich&>> {
    std::vector<std::invoke_result_t<const Leser&, Verbindung&, const IdBereich&>> teile(bereiche.size());
    if (bereiche.empty()) {
        hier();
        return teile;
    }
    detail::teile_ab(datenbank, tabellen, lesen, bereiche, 1, teile, [&] {
        hier();
        teile[0] = lesen(datenbank.con, bereiche[0]);
    });
    return teile;
}

}  // namespace db
