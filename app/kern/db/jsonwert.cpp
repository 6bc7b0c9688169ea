#include "db/jsonwert.h"

#include <cstdint>
#include <limits>

namespace db {

std::optional<Wert> json_als_wert(const basis::Json& wert) {
    using T = basis::Json::value_t;
    switch (wert.type()) {
    case T::null: return Wert();
    case T::string: return Wert(QString::fromStdString(wert.get_ref<const std::string&>()));
    case T::boolean: return Wert(qint64(wert.get<bool>() ? 1 : 0));
    case T::number_integer: return Wert(qint64(wert.get<std::int64_t>()));
    case T::number_unsigned: {
        const auto u = wert.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) return Wert(qint64(u));
        return Wert(static_cast<double>(u));
    }
    case T::number_float: return Wert(wert.get<double>());
    default: return std::nullopt;
    }
}

}  // namespace db
