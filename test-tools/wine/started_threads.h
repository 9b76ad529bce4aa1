// The exit of a Windows test program waits, through this, until every thread
// of the process has finished starting (test-tools/wine/started_threads.cpp).
#pragma once

namespace wine_harness {

// Returns once the loader has started every thread the process has now, or
// after half a minute with a message naming the first one that never started.
void waitForStartingThreads();

} // namespace wine_harness
