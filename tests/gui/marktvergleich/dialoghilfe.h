#pragma once
// What the comparison window's tests share: a stored-shop reader that answers at once with a
// fixed list, so a window's readiness is settled when its constructor returns.

#include "marktvergleich/marktvergleich_dialog.h"

namespace marktvergleich::testhilfe {

inline MarktvergleichDialog::Shopleser sofort(browser::Shopliste shops = {}) {
    return [shops](const QString&, QObject*, std::function<void(const browser::Shopliste&)> antwort) { antwort(shops); };
}

}  // namespace marktvergleich::testhilfe
