#pragma once
// Waiting for the shop window's view in web tests.

#include "bib/webtest.h"
#include "shopfenster/shopfenster.h"

#include <QLabel>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace testbib {

// Waits until the window's view has finished a load of `adresse` (the address as the view
// reports it) and the window has reacted to it.
inline bool shopfenster_geladen(shopfenster::ShopFenster& f, const QString& adresse, int zeit_ms = 20000) {
    return warten_bis(
        [&] {
            return f.ansicht->url().toString() == adresse && !f.ansicht->page()->isLoading() &&
                   f.browsermeldung->text().contains(QStringLiteral("ist im Profil"));
        },
        zeit_ms);
}

}  // namespace testbib
