#pragma once
// The browser component's waits: nested event loops on the program's clock, so tests can
// run them in no time, while other handlers of the program go on running.

namespace browser {

// A wait a caller gives in milliseconds: cut toward zero, never below `mindestens`.
int wartezeit(double ms, int mindestens);

// Runs the event loop for `ms` milliseconds of the program's clock.
void warten(int ms);

}  // namespace browser
