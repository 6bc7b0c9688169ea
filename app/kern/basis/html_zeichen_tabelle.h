#pragma once
// The data table behind html_zeichen_dekodieren; only html_zeichen.cpp and its tests use it.

#include <cstddef>

namespace basis::html_intern {

struct Zeichenname {
    const char* name;  // with its ";" where HTML5 lists it so; the legacy names also without
    char32_t erstes;
    char32_t zweites;  // 0 when the reference stands for one character only
};

extern const Zeichenname ZEICHENNAMEN[];
extern const std::size_t ZEICHENNAMEN_ANZAHL;

}  // namespace basis::html_intern
