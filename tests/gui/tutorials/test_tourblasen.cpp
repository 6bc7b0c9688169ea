// The tours' bubbles in German: see tourblasen.h.
#include "tourblasen.h"

namespace {

class TestTourblasenDeutsch final : public tourblasen::TestTourblasen {
public:
    TestTourblasenDeutsch() : TestTourblasen("de") {}
};

}  // namespace

QTEST_MAIN(TestTourblasenDeutsch)
#include "moc_tourblasen.cpp"
