// The tours' bubbles in English: see tourblasen.h.
#include "tourblasen.h"

namespace {

class TestTourblasenEnglisch final : public tourblasen::TestTourblasen {
public:
    TestTourblasenEnglisch() : TestTourblasen("en") {}
};

}  // namespace

QTEST_MAIN(TestTourblasenEnglisch)
#include "moc_tourblasen.cpp"
