#include "plattform/speicher.h"

// Any header of the C library tells whether it is glibc.
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace plattform {

void freigaben_sofort_zusammenlegen() {
#ifdef __GLIBC__
    // No block size kept apart ("fast bins"): every free merges with its free neighbours.
    mallopt(M_MXFAST, 0);
#endif
}

}  // namespace plattform
