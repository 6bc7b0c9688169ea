#pragma once
// Small helpers shared by the template run's files.

#include "basis/json.h"
#include "db/zeile.h"
#include "vorlagen/laufgruende.h"

#include <QString>

#include <string_view>

namespace vorlagenlauf::intern {

// The reasons the run stores, in German; what shows them translates them.
namespace laufgrund = vorlagen::laufgrund;
using vorlagen::grund_text;

inline QString q(const std::string& s) { return QString::fromStdString(s); }

// A member of a record; null when the record is no object or lacks the key.
inline const basis::Json& glied(const basis::Json& satz, std::string_view schluessel) {
    static const basis::Json leer;
    if (!satz.is_object()) return leer;
    const auto it = satz.find(schluessel);
    return it == satz.end() ? leer : *it;
}

// A text member; the empty text when it is missing or no text.
inline QString text_von(const basis::Json& satz, std::string_view schluessel) {
    const basis::Json& w = glied(satz, schluessel);
    return w.is_string() ? q(w.get<std::string>()) : QString();
}

inline bool wahr_von(const basis::Json& satz, std::string_view schluessel) {
    return basis::json_wahr(glied(satz, schluessel));
}

inline std::string s(const QString& text) { return text.toStdString(); }

// The field key "v:f" of field f of variant v.
inline QString feldschluessel(int v, int f) { return QString::number(v) + u':' + QString::number(f); }

// Calls `tun(v, f, feld)` for field f of variant v of every variant's field list, in order;
// variants without a field list still count for the numbering.
template <typename Tun>
void jedes_feld(const basis::Json& varianten, Tun&& tun) {
    if (!varianten.is_array()) return;
    int v = 0;
    for (const basis::Json& variante : varianten) {
        const basis::Json& felder = glied(variante, "felder");
        if (felder.is_array()) {
            int f = 0;
            for (const basis::Json& feld : felder) tun(v, f++, feld);
        }
        ++v;
    }
}

// A column of an article row as text; the empty text when the row lacks it or it is NULL.
inline QString zeile_text(const db::Zeile& zeile, QAnyStringView spalte) {
    return zeile.hat(spalte) ? db::als_text(zeile.wert(spalte)) : QString();
}
inline qint64 zeile_id(const db::Zeile& zeile) {
    return zeile.hat("id") ? db::als_ganz(zeile.wert("id")).value_or(0) : 0;
}

}  // namespace vorlagenlauf::intern
