#pragma once
// What the comparison window's tests share: a fresh data folder with its database and the
// scripted prompt service, and a stored-shop reader that answers at once with a fixed list, so
// a window's readiness is settled when its constructor returns.

#include "marktvergleich/marktvergleich_dialog.h"

#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"

namespace marktvergleich::testhilfe {

struct Umgebung {
    testbib::Datenordner ordner;
    db::Datenbank datenbank{ordner.datei(QStringLiteral("roaming/test.db"))};
    testbib::Antworten antworten;
};

inline MarktvergleichDialog::Shopleser sofort(browser::Shopliste shops = {}) {
    return [shops](const QString&, QObject*, std::function<void(const browser::Shopliste&)> antwort) { antwort(shops); };
}

}  // namespace marktvergleich::testhilfe
