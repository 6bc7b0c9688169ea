#pragma once
// What the comparison window's tests share: a fresh data folder with its database and the
// scripted prompt service, and a stored-shop reader that answers at once with a fixed list, so
// a window's readiness is settled when its constructor returns.

#include "marktvergleich/marktvergleich_dialog.h"

#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "haendler/markt.h"

namespace marktvergleich::testhilfe {

struct Umgebung {
    testbib::Datenordner ordner;
    db::Datenbank datenbank{ordner.datei(QStringLiteral("roaming/test.db"))};
    testbib::Antworten antworten;
};

// A set-up market whose built-in offers were all declined: a window's seeding adds nothing,
// and the retailer list holds exactly what a test stores.
inline void ohne_grundstock(db::Datenbank& datenbank) {
    haendler::onboarding_abschliessen(datenbank, QStringLiteral("DE"), QStringLiteral("food"), {});
}

// The titles of the boxes asked so far, in order.
inline QStringList titel(const testbib::Antworten& antworten) {
    QStringList liste;
    for (const auto& g : antworten.gefragt()) liste << g.titel;
    return liste;
}

inline MarktvergleichDialog::Shopleser sofort(browser::Shopliste shops = {}) {
    return [shops](const QString&, QObject*, std::function<void(const browser::Shopliste&)> antwort) { antwort(shops); };
}

}  // namespace marktvergleich::testhilfe
