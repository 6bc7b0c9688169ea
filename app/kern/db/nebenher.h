#pragma once
// A read on a second, read-only connection to the file while the program's own connection
// reads something else: both take the same committed state, which shortens the wait.

#include "db/datenbank.h"
#include "db/verbindung.h"

#include <QFileInfo>

#include <exception>
#include <future>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <type_traits>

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

}  // namespace db
