#include "haendlerkatalog/katalog.h"

namespace haendlerkatalog {

std::vector<Haendler> als_dicts() { return {}; }

}  // namespace haendlerkatalog
