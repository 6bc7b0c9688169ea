#pragma once
// The terms of use as a signed document of the maker's document service: fetching the current
// terms and deciding whether a terms document, fetched or cached, is complete, well-formed,
// meant for this program and signed with the notices key.
//
// laden() blocks and runs in a pool job; nothing here keeps or stores anything. The messages
// are German texts through `t`, as for every signed document.

#include "basis/json.h"

#include <QString>

#include <array>
#include <optional>

namespace agb {

// The terms' address under the build's document service.
QString AGB_URL();

// Byte cap of the answer; character cap of the text and of each information field.
inline constexpr qint64 MAX_BYTES = 262144;
// Version of the terms text shipped with the program.
inline constexpr qint64 BUNDLED_VERSION = 1;

// Settings keys of the cached verified document and of the consent record.
inline constexpr const char* CACHE_SCHLUESSEL = "agb_dokument";
inline constexpr const char* ZUGESTIMMT_VERSION = "agb_zugestimmt_version";
inline constexpr const char* ZUGESTIMMT_STAND = "agb_zugestimmt_stand";
inline constexpr const char* ZUGESTIMMT_ZEIT = "agb_zugestimmt_am";

// The optional texts beside the terms, in their order.
inline constexpr std::array<const char*, 3> INFO_FELDER = {"datenschutz", "agb_en", "datenschutz_en"};

// Checks a parsed terms document completely and returns a copy (its "signatur" included, so
// the copy can be cached and checked again); throws basis::Eingabefehler with the first failing
// check's message. Empty `schluessel_hex`: the build's notices key.
basis::Json dokument_pruefen(const basis::Json& daten, const QString& schluessel_hex = QString());

struct Quelle {
    QString url = AGB_URL();
    QString schluessel_hex;  // empty: the build's notices key
    int zeitlimit_ms = 10000;
};

// The verified current terms; nullopt for 404 (none published). Throws basis::Laufzeitfehler
// for another error status or no connection, basis::Eingabefehler for a body that is too large
// or no valid terms document ("AGB-Datei ist ungültig."). Blocks; never on the GUI thread.
std::optional<basis::Json> laden(const Quelle& quelle = {});

}  // namespace agb
