#pragma once
// Column access with a default, for code that reads rows of older databases or partial
// records: a column the row lacks, or one that holds NULL, reads as the default. An empty
// text or a 0 is a value and comes back unchanged.

#include "db/zeile.h"

#include <QAnyStringView>
#include <QString>

#include <optional>

namespace db {

inline Wert wert_oder(const Zeile& zeile, QAnyStringView spalte, Wert standard = Wert()) {
    const int stelle = zeile.stelle_von(spalte);
    if (stelle < 0) return standard;
    const Wert& w = zeile[stelle];
    return ist_null(w) ? standard : w;
}

// The value as text (als_text), or `standard` when missing or NULL.
inline QString text_oder(const Zeile& zeile, QAnyStringView spalte, const QString& standard = QString()) {
    const int stelle = zeile.stelle_von(spalte);
    if (stelle < 0 || ist_null(zeile[stelle])) return standard;
    return als_text(zeile[stelle]);
}

// The value as a whole number, or `standard` when missing, NULL or not a whole number.
inline qint64 ganz_oder(const Zeile& zeile, QAnyStringView spalte, qint64 standard = 0) {
    const int stelle = zeile.stelle_von(spalte);
    if (stelle < 0) return standard;
    return als_ganz(zeile[stelle]).value_or(standard);
}

// The value as a number, or `standard` when missing, NULL or not readable as one.
inline double zahl_oder(const Zeile& zeile, QAnyStringView spalte, double standard = 0.0) {
    const int stelle = zeile.stelle_von(spalte);
    if (stelle < 0) return standard;
    return als_zahl(zeile[stelle]).value_or(standard);
}

}  // namespace db
