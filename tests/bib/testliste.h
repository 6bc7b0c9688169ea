#pragma once
// An article list whose loader runs the test's own function instead of reading the
// database, so a test drives reloads through the real reload entry and counts them.

#include "artikelliste/artikelliste.h"

#include <functional>

namespace testbib {

class Testliste : public artikelliste::Artikelliste {
public:
    using Artikelliste::Artikelliste;
    // Runs at every reload; none: the reload only counts.
    std::function<void()> lader;
    int ladungen = 0;

private:
    void _tabelle_laden() override {
        ++ladungen;
        if (lader) lader();
    }
};

}  // namespace testbib
