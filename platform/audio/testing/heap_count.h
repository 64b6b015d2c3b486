#pragma once
// Counts the heap calls made on watched threads. Linking this into a test
// program replaces its global operator new and delete.

namespace audio::testing {

// Counts every allocation and release this thread makes from now on.
void watch_this_thread();
long heap_calls();
void reset_heap_calls();

}  // namespace audio::testing
