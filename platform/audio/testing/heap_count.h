#pragma once
// Counts the heap calls made on watched threads, and the blocks every thread
// holds. Linking this into a test program replaces its global operator new
// and delete; where a sanitizer's runtime linked into the program defines
// them itself (clang's), nothing is counted and Z950_HEAP_COUNTING is 0.

#if defined(__clang__) && defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define Z950_HEAP_COUNTING 0
#endif
#endif
#ifndef Z950_HEAP_COUNTING
#define Z950_HEAP_COUNTING 1
#endif

namespace audio::testing {

// Counts every allocation and release this thread makes from now on.
void watch_this_thread();
// Counts those of every thread but this one (a driver's own threads), until
// stop_watching_others.
void watch_other_threads();
void stop_watching_others();
long heap_calls();
void reset_heap_calls();
// Blocks taken with operator new and not yet given back, on every thread.
long live_blocks();

}  // namespace audio::testing
