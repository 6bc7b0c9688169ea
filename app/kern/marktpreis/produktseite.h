#pragma once
// Whether a loaded page still shows the product address a market check opens: a shop that
// redirects a market to its home page, a search or another product must not lend that page's
// price to the article. Pure text comparison; nothing is loaded or kept.

#include <QStringView>

namespace marktpreis {

// True when both addresses are http(s) addresses with a host, share the retailer domain
// (db::domain_von), and their paths (percent-decoded, without query, fragment and trailing
// "/") are both non-empty and equal, or, when the shorter one has at least 24 characters, one
// contains the other. False otherwise.
bool gleiche_produktseite(QStringView seitenadresse, QStringView produktadresse);

}  // namespace marktpreis
