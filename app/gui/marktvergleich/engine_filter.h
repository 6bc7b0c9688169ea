#pragma once
// The comparison window filters its kept hits of the automatic product search through the
// search's own filter, so a hit is judged alike wherever it is shown.

#include "suchmaschine/relevanz.h"

namespace marktvergleich {

using suchmaschine::AUSREISSER_GRUND;
using suchmaschine::filtern;

}  // namespace marktvergleich
