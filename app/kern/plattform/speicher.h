#pragma once
// How the C library handles memory the program frees.

namespace plattform {

// glibc keeps small freed blocks apart and merges them only when a larger block is asked for,
// all at once: after the article list let go of the cells of a hundred thousand rows, that one
// request held the window up to 0.2 s, whichever part of the program made it. Merged as they
// are freed, no single request pays for millions of them. Call once, early in main; nothing
// with another C library.
void freigaben_sofort_zusammenlegen();

}  // namespace plattform
