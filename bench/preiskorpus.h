#pragma once
// A fixed corpus of price texts as retailer pages show them, for timing the price
// reading: German and other formats, labels, old and current prices, base prices, tiers,
// quantities, article numbers, junk and long blank or digit runs. The same every run.

#include <QString>

#include <vector>

namespace bench {

struct Preisprobe {
    QString text;
    QString selektor;  // CSS selector or structured-data key ("@offers.price")
    bool strukturiert = false;
};

// Built once on first use (not timed) and shared; at least 10,000 samples.
const std::vector<Preisprobe>& preiskorpus();

}  // namespace bench
