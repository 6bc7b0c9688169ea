#pragma once
// Where the tests' fixtures lie (tests/daten of the source tree). The place is handed over at
// run time, so that no test source carries the checkout's absolute path and a clone at another
// place still finds its compiled tests in the compiler cache.
//
//   QFile f(testbib::testdaten(u"/web/www.shop-a.test/produkt.html"));
//
// The environment variable KELVARO_TESTDATEN overrides the place the build recorded.

#include <QString>
#include <QStringView>

namespace testbib {

// The fixture folder followed by `rest` (which starts with "/" where it names something inside).
QString testdaten(QStringView rest = {});

}  // namespace testbib
