#pragma once
// Reading the fields of a hit record: records come from page scripts and the matcher, so a
// field may be missing or of another type; such a field reads as empty.

#include "basis/json.h"

#include <QString>

#include <cmath>

namespace suchen {

inline QString feld_text(const basis::Json& satz, const char* name) {
    if (!satz.is_object()) return {};
    const auto it = satz.find(name);
    if (it == satz.end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>());
}

// The score as a whole number; 0 when missing or not a finite number.
inline qint64 feld_punkte(const basis::Json& satz) {
    if (!satz.is_object()) return 0;
    const auto it = satz.find("punkte");
    if (it == satz.end() || !it->is_number()) return 0;
    const double wert = it->get<double>();
    return std::isfinite(wert) ? static_cast<qint64>(std::llround(wert)) : 0;
}

// The identity display record of a hit against the article comparison record, texts
// translated: stufe, grund, code, warnen, badge, kurz, erklaerung.
basis::Json zuordnungsanzeige(const basis::Json& treffer, const basis::Json& vergleich);

inline void text_setzen(basis::Json& satz, const char* name, const QString& wert) { satz[name] = wert.toStdString(); }

}  // namespace suchen
