/*
 * Ends the program with the entry's signature on stderr; an NDEBUG build returns instead once
 * let_missing_links_pass has set the relaxed atomic flag.
 */
#include "app/link_table.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {
std::atomic<bool> g_missing_links_pass{false};
}

void let_missing_links_pass() {
    g_missing_links_pass.store(true, std::memory_order_relaxed);
}

void missing_link_called(const char* signature) {
#ifdef NDEBUG
    if (g_missing_links_pass.load(std::memory_order_relaxed)) return;
#endif
    std::fprintf(stderr, "link entry not installed: %s\n", signature);
    std::abort();
}
