#pragma once
// How the process takes the signals the system sends for its own writes.

namespace plattform {

// A write beyond the limit on the size of a file (ulimit -f) fails with EFBIG, which the
// program reports in its own words, instead of ending the process (Linux ignores SIGXFSZ;
// Windows has no such signal). Call once, early in main: a child process inherits it.
void dateigrenze_als_fehler();

}  // namespace plattform
