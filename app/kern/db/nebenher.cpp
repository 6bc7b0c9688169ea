/*
 * Cuts the span between the smallest and largest id, not the rows, so gaps in the ids make ranges
 * with unequal numbers of rows.
 */
#include "db/nebenher.h"

#include <algorithm>
#include <thread>

namespace db {

std::vector<IdBereich> id_bereiche(Verbindung& con, std::string_view tabelle, int hoechstens) {
    // hardware_concurrency may report 0; the clamp still leaves one part.
    const qint64 teile = std::clamp<qint64>(std::thread::hardware_concurrency(), 1, std::max(1, hoechstens));
    const QString name = QString::fromLatin1(tabelle.data(), static_cast<qsizetype>(tabelle.size()));
    const auto erste = als_ganz(con.wert(QStringLiteral("SELECT MIN(id) FROM %1").arg(name)));
    const auto letzte = als_ganz(con.wert(QStringLiteral("SELECT MAX(id) FROM %1").arg(name)));
    if (!erste || !letzte) return {};
    // Counted without sign, so that any span of ids fits.
    const quint64 spanne = static_cast<quint64>(*letzte) - static_cast<quint64>(*erste);
    // Ids 1 to 10 in four parts: span 9, width 3, giving 1-3, 4-6, 7-9 and 10-10.
    const quint64 breite = spanne / static_cast<quint64>(teile) + 1;
    std::vector<IdBereich> bereiche;
    quint64 anfang = 0;
    // Stops early when there are fewer ids than parts, so no range starts beyond the last id.
    for (qint64 i = 1; i < teile && static_cast<quint64>(i) * breite <= spanne; ++i) {
        const quint64 ende = static_cast<quint64>(i) * breite;
        bereiche.push_back({static_cast<qint64>(static_cast<quint64>(*erste) + anfang),
                            static_cast<qint64>(static_cast<quint64>(*erste) + ende - 1)});
        anfang = ende;
    }
    bereiche.push_back({static_cast<qint64>(static_cast<quint64>(*erste) + anfang), *letzte});
    return bereiche;
}

}  // namespace db
