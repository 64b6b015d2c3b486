/*
 * Replaces the program's global operator new and delete with versions that count as they hand on
 * to malloc and free. A thread's calls are tallied only while watched() holds for it, but live
 * blocks are counted on every thread, since a block may be freed by a different thread from the
 * one that took it.
 */
#include "platform/audio/testing/heap_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_heap_calls{0};
std::atomic<long> g_live_blocks{0};
thread_local bool t_watched = false;
std::atomic<bool> g_others_watched{false};
thread_local bool t_excluded = false;

}  // namespace

#if Z950_HEAP_COUNTING
namespace {

bool watched() {
    return t_watched || (g_others_watched.load(std::memory_order_relaxed) && !t_excluded);
}

void* counted_new(std::size_t n) {
    if (watched()) g_heap_calls.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would read here as out of memory, so an empty request takes
    // one byte.
    if (void* p = std::malloc(n ? n : 1)) {
        g_live_blocks.fetch_add(1, std::memory_order_relaxed);
        return p;
    }
    throw std::bad_alloc();
}

void counted_delete(void* p) noexcept {
    if (p && watched()) g_heap_calls.fetch_add(1, std::memory_order_relaxed);
    if (p) g_live_blocks.fetch_sub(1, std::memory_order_relaxed);
    std::free(p);
}

}  // namespace

void* operator new(std::size_t n) {
    return counted_new(n);
}
void* operator new[](std::size_t n) {
    return counted_new(n);
}
void operator delete(void* p) noexcept {
    counted_delete(p);
}
void operator delete[](void* p) noexcept {
    counted_delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
    counted_delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    counted_delete(p);
}
#endif

namespace audio::testing {

void watch_this_thread() {
    t_watched = true;
}
void watch_other_threads() {
    // stop_watching_others() leaves this exclusion in place, and t_watched overrides it.
    t_excluded = true;
    g_others_watched = true;
}
void stop_watching_others() {
    g_others_watched = false;
}
long heap_calls() {
    return g_heap_calls.load();
}
void reset_heap_calls() {
    g_heap_calls = 0;
}
long live_blocks() {
    return g_live_blocks.load();
}

}  // namespace audio::testing
