#include "platform/sys/prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace sys {

void prefault(void* p, std::size_t bytes) noexcept {
    if (!p || bytes == 0) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t from = (at + page - 1) / page * page;
    const std::uintptr_t to = (at + bytes) / page * page;
    // Contents stay; without the kernel's support the pages fault in as
    // before.
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    // A hypervisor can still trap the first write through this process's
    // own mapping (about 20 us a page): one write a page here takes that
    // before the real-time thread runs.
    for (std::size_t i = 0; i < bytes; i += page) {
        volatile char* c = static_cast<char*>(p) + i;
        *c = *c;
    }
}

}  // namespace sys
